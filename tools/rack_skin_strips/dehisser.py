# The dehisser module (controls written in the lower-case section name,
# which the skin reader matches).
ORDER = 80
SECTION = 'Dehisser'
TITLE = 'DEHISSER'
HEIGHT = 110
CONTROLS = [
    ('toggle', 'PowerBtn', (8, 8, 58, 24), {'label': 'ON'}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {'label': 'PRESET'}),
    ('button', 'ResetBtn', (8, 52, 58, 68), {'label': 'RESET'}),
    ('toggle', 'RemovedHissBtn', (8, 74, 58, 90), {'label': 'HISS'}),
    ('text', 'PresetTxt', (66, 8, 296, 24), {}),
    ('knob', 'NoiseLevelKnb', (76, 34, 126, 84), {'label': 'LEVEL'}),
    ('text', 'NoiseLevelTxt', (134, 40, 184, 56), {}),
    ('text', 'NoiseLevelSmallTxt', (134, 60, 184, 72), {}),
    ('text', 'NoiseLevelRangeTxt', (134, 76, 184, 88), {}),
    ('knob', 'NoiseReductionKnb', (196, 34, 246, 84), {'label': 'REDUCTION'}),
    ('text', 'NoiseReductionTxt', (254, 40, 296, 56), {}),
    ('toggle', 'AdaptiveBtn', (304, 8, 384, 24), {'label': 'ADAPTIVE'}),
    ('button', 'AudioTypeBtn', (304, 34, 384, 50), {'label': 'AUDIO TYPE'}),
    ('text', 'AudioTypeTxt', (392, 34, 540, 50), {}),
    ('button', 'QualityBtn', (304, 60, 384, 76), {'label': 'QUALITY'}),
    ('text', 'QualityTxt', (392, 60, 540, 76), {}),
]
