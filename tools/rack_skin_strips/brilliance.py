# The brilliance enhancer module.
ORDER = 20
SECTION = 'BrillianceEnhancer'
TITLE = 'BRILLIANCE'
HEIGHT = 110
CONTROLS = [
    ('toggle', 'BypassBtn', (8, 8, 58, 24), {'label': 'BYPASS'}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {'label': 'PRESET'}),
    ('button', 'ResetBtn', (8, 52, 58, 68), {'label': 'RESET'}),
    ('toggle', 'HighQuality', (8, 74, 58, 90), {'label': 'HQ'}),
    ('toggle', 'Soft', (66, 74, 116, 90), {'label': 'SOFT'}),
    ('text', 'PresetTxt', (66, 8, 296, 24), {}),
    ('text', 'EnhancerTxt', (230, 38, 296, 56), {}),
    ('hfader', 'EnhancerFader', (66, 34, 222, 60), {'thumb': (12, 26)}),
    ('display', 'SpectrumDisplay', (304, 8, 632, 102), {}),
]
