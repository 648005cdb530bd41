# The compressor modules (simple and advanced share the layout).
ORDER = 50
SECTION = 'compressor'
TITLE = 'COMPRESSOR'
HEIGHT = 130
CONTROLS = [
    ('toggle', 'PowerBtn', (8, 8, 58, 24), {'label': 'ON'}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {'label': 'PRESET'}),
    ('toggle', 'ABBtn', (8, 52, 58, 68), {'label': 'A/B'}),
    ('button', 'ResetBtn', (8, 74, 58, 90), {'label': 'RESET'}),
    ('text', 'PresetTxt', (66, 8, 306, 24), {}),
] + [('knob', key, (66 + 50 * i, 40, 106 + 50 * i, 80), {'label': label})
     for i, (key, label) in enumerate((('TresholdKnb', 'THRESH'), ('RatioKnb', 'RATIO'), ('AttackKnb', 'ATTACK'),
                                       ('ReleaseKnb', 'RELEASE'), ('GainKnb', 'GAIN')))] + [
    ('display', 'SensorArea', (316, 8, 476, 122), {}),
    ('meter', 'PeakMeterLeft', (486, 10, 632, 22), {}),
    ('meter', 'PeakMeterRight', (486, 26, 632, 38), {}),
    ('meter', 'ReductionMeterLeft', (486, 60, 632, 72), {}),
    ('meter', 'ReductionMeterRight', (486, 76, 632, 88), {}),
]
LINES = ['SensorArea_CrossColor=240,240,240']
