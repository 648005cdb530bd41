# The dehisser module (controls written in the lower-case section name,
# which the skin reader matches).
ORDER = 80
SECTION = 'Dehisser'
HEIGHT = 100
CONTROLS = [
    ('toggle', 'PowerBtn', (8, 8, 58, 24), {}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {}),
    ('button', 'ResetBtn', (8, 52, 58, 68), {}),
    ('toggle', 'RemovedHissBtn', (8, 74, 58, 90), {}),
    ('text', 'PresetTxt', (66, 8, 296, 24), {}),
    ('knob', 'NoiseLevelKnb', (76, 34, 126, 84), {}),
    ('text', 'NoiseLevelTxt', (134, 40, 184, 56), {}),
    ('text', 'NoiseLevelSmallTxt', (134, 60, 184, 72), {}),
    ('text', 'NoiseLevelRangeTxt', (76, 84, 126, 96), {}),
    ('knob', 'NoiseReductionKnb', (196, 34, 246, 84), {}),
    ('text', 'NoiseReductionTxt', (254, 40, 296, 56), {}),
    ('toggle', 'AdaptiveBtn', (304, 8, 384, 24), {}),
    ('button', 'AudioTypeBtn', (304, 34, 384, 50), {}),
    ('text', 'AudioTypeTxt', (392, 34, 540, 50), {}),
    ('button', 'QualityBtn', (304, 60, 384, 76), {}),
    ('text', 'QualityTxt', (392, 60, 540, 76), {}),
]
