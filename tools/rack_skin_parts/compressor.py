# The compressor modules (simple and advanced share the layout).
ORDER = 50
SECTION = 'compressor'
HEIGHT = 130
CONTROLS = [
    ('toggle', 'PowerBtn', (8, 8, 58, 24), {}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {}),
    ('toggle', 'ABBtn', (8, 52, 58, 68), {}),
    ('button', 'ResetBtn', (8, 74, 58, 90), {}),
    ('text', 'PresetTxt', (66, 8, 306, 24), {}),
] + [('knob', key, (66 + 50 * i, 40, 106 + 50 * i, 80), {})
     for i, key in enumerate(('TresholdKnb', 'RatioKnb', 'AttackKnb', 'ReleaseKnb', 'GainKnb'))] + [
    ('display', 'SensorArea', (316, 8, 476, 122), {}),
    ('meter', 'PeakMeterLeft', (486, 10, 632, 22), {}),
    ('meter', 'PeakMeterRight', (486, 26, 632, 38), {}),
    ('meter', 'ReductionMeterLeft', (486, 60, 632, 72), {}),
    ('meter', 'ReductionMeterRight', (486, 76, 632, 88), {}),
]
LINES = ['SensorArea_CrossColor=240,240,240']
