# The reverb and echo module: the reverb at the left, the echo at the right.
ORDER = 30
SECTION = 'reverbecho'
HEIGHT = 140
CONTROLS = [('toggle', 'PowerBtn', (8, 8, 58, 24), {})]
for name, x in (('Reverb', 66), ('Echo', 386)):
    CONTROLS += [
        ('button', name + 'PresetBtn', (x, 8, x + 50, 24), {}),
        ('toggle', name + 'ABBtn', (x + 54, 8, x + 84, 24), {}),
        ('button', name + 'ResetBtn', (x + 88, 8, x + 128, 24), {}),
        ('toggle', name + 'BypassBtn', (x + 132, 8, x + 182, 24), {}),
        ('text', name + 'PresetTxt', (x, 30, x + 246, 46), {}),
    ]
knobs = [('ReverbRoomSizeKnb', 66), ('ReverbTimeKnb', 114), ('ReverbMixKnb', 162), ('ReverbColorKnb', 210),
         ('EchoMixKnb', 386), ('EchoDelayKnb', 434), ('EchoFeedbackKnb', 482)]
CONTROLS += [('knob', key, (x, 60, x + 40, 100), {}) for key, x in knobs]
CONTROLS += [('display', 'ReverbSensorArea', (260, 52, 312, 132), {}),
             ('display', 'EchoSensorArea', (534, 52, 632, 132), {})]
LINES = ['ReverbSensorArea_CrossColor=240,240,240', 'EchoSensorArea_CrossColor=240,240,240']
