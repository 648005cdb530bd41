# The spectral simulation (sound clone) module.
ORDER = 70
SECTION = 'SpectralSimulation'
TITLE = 'SOUND CLONE'
HEIGHT = 110
CONTROLS = [
    ('toggle', 'BypassBtn', (8, 8, 58, 24), {'label': 'BYPASS'}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {'label': 'PRESET'}),
    ('button', 'LearnBtn', (8, 52, 58, 68), {'label': 'LEARN'}),
    ('button', 'SaveBtn', (8, 74, 58, 90), {'label': 'SAVE'}),
    ('button', 'EditBtn', (66, 74, 116, 90), {'label': 'EDIT'}),
    ('text', 'PresetTxt', (66, 8, 296, 24), {}),
    ('text', 'MixTxt', (230, 38, 296, 56), {}),
    ('hfader', 'MixFader', (66, 34, 222, 60), {'thumb': (12, 26)}),
    ('knob', 'VolumeKnb', (256, 64, 296, 96), {'label': 'VOL'}),
    ('display', 'SpectrumDisplay', (304, 8, 632, 102), {}),
]
LINES = ['MixFaderThumb=12,26']
