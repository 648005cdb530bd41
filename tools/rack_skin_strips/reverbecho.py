# The reverb and echo module: the reverb at the left, the echo at the right.
ORDER = 30
SECTION = 'reverbecho'
HEIGHT = 140
TITLE = 'REVERB  ECHO'
CONTROLS = [('toggle', 'PowerBtn', (8, 8, 58, 24), {'label': 'ON'})]
for name, x in (('Reverb', 66), ('Echo', 386)):
    CONTROLS += [
        ('button', name + 'PresetBtn', (x, 8, x + 50, 24), {'label': 'PRESET'}),
        ('toggle', name + 'ABBtn', (x + 54, 8, x + 84, 24), {'label': 'A/B'}),
        ('button', name + 'ResetBtn', (x + 88, 8, x + 128, 24), {'label': 'RESET'}),
        ('toggle', name + 'BypassBtn', (x + 132, 8, x + 182, 24), {'label': 'BYPASS'}),
        ('text', name + 'PresetTxt', (x, 30, x + 246, 46), {}),
    ]
knobs = [('ReverbRoomSizeKnb', 66, 'ROOM'), ('ReverbTimeKnb', 114, 'TIME'), ('ReverbMixKnb', 162, 'MIX'),
         ('ReverbColorKnb', 210, 'COLOR'), ('EchoMixKnb', 386, 'MIX'), ('EchoDelayKnb', 434, 'DELAY'),
         ('EchoFeedbackKnb', 482, 'FEEDB')]
CONTROLS += [('knob', key, (x, 60, x + 40, 100), {'label': label}) for key, x, label in knobs]
CONTROLS += [('display', 'ReverbSensorArea', (260, 52, 312, 132), {}),
             ('display', 'EchoSensorArea', (534, 52, 632, 132), {})]
LINES = ['ReverbSensorArea_CrossColor=240,240,240', 'EchoSensorArea_CrossColor=240,240,240']
