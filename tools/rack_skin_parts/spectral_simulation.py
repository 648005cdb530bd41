# The spectral simulation (sound clone) module.
ORDER = 70
SECTION = 'SpectralSimulation'
HEIGHT = 110
CONTROLS = [
    ('toggle', 'BypassBtn', (8, 8, 58, 24), {}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {}),
    ('button', 'LearnBtn', (8, 52, 58, 68), {}),
    ('button', 'SaveBtn', (8, 74, 58, 90), {}),
    ('button', 'EditBtn', (66, 74, 116, 90), {}),
    ('text', 'PresetTxt', (66, 8, 296, 24), {}),
    ('text', 'MixTxt', (230, 38, 296, 56), {}),
    ('hfader', 'MixFader', (66, 34, 222, 60), {'thumb': (12, 26)}),
    ('knob', 'VolumeKnb', (256, 64, 296, 104), {}),
    ('display', 'SpectrumDisplay', (304, 8, 632, 102), {}),
]
LINES = ['MixFaderThumb=12,26']
