# The brilliance enhancer module.
ORDER = 20
SECTION = 'BrillianceEnhancer'
HEIGHT = 110
CONTROLS = [
    ('toggle', 'BypassBtn', (8, 8, 58, 24), {}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {}),
    ('button', 'ResetBtn', (8, 52, 58, 68), {}),
    ('toggle', 'HighQuality', (8, 74, 58, 90), {}),
    ('toggle', 'Soft', (66, 74, 116, 90), {}),
    ('text', 'PresetTxt', (66, 8, 296, 24), {}),
    ('text', 'EnhancerTxt', (230, 38, 296, 56), {}),
    ('hfader', 'EnhancerFader', (66, 34, 222, 60), {'thumb': (12, 26)}),
    ('display', 'SpectrumDisplay', (304, 8, 632, 102), {}),
]
