# The stereo enhancer module: volume faders over -100..8 dB, level meters
# over -60..0 dB (controls written in the lower-case section name, which
# the skin reader matches).
ORDER = 90
SECTION = 'StereoFX'
TITLE = 'STEREO ENHANCER'
HEIGHT = 140
VOLUME = [(196, 8), (152, 0), (108, -20), (86, -40), (66, -100)]
LEVEL = [(18, 0), (60, -20), (118, -60)]
CONTROLS = [
    ('toggle', 'PowerBtn', (8, 8, 58, 24), {'label': 'ON'}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {'label': 'PRESET'}),
    ('button', 'ResetBtn', (8, 52, 58, 68), {'label': 'RESET'}),
    ('toggle', 'VolumeLinkBtn', (8, 74, 58, 90), {'label': 'LINK'}),
    ('toggle', 'MultibandBtn', (8, 96, 58, 112), {'label': 'MB'}),
    ('text', 'PresetTxt', (66, 8, 296, 24), {}),
    ('hfader', 'volleftfader', (66, 34, 206, 50), {'thumb': (10, 16), 'scale': VOLUME}),
    ('hfader', 'volrightfader', (66, 56, 206, 72), {'thumb': (10, 16), 'scale': VOLUME}),
    ('text', 'VolLeftTxt', (214, 34, 262, 50), {}),
    ('text', 'VolRightTxt', (214, 56, 262, 72), {}),
    ('hfader', 'EnhancerFader', (66, 80, 262, 96), {'thumb': (10, 16)}),
    ('hfader', 'PanoramaFader', (66, 104, 262, 120), {'thumb': (10, 16)}),
    ('vfader', 'MaximizerFader', (270, 30, 286, 122), {'thumb': (16, 10)}),
    ('display', 'EnhancerDisplay', (296, 8, 416, 122), {}),
    ('display', 'StereoMeterDisplay', (424, 8, 544, 122), {}),
    ('meter', 'PeakMeterLeft', (556, 12, 570, 122), {'scale': LEVEL}),
    ('meter', 'PeakMeterRight', (580, 12, 594, 122), {'scale': LEVEL}),
]
LINES = ['volfaderthumb=0,0,10,16', 'EnhancerFaderThumb=0,0,10,16', 'PanoramaFaderThumb=0,0,10,16',
         'MaximizerFaderThumb=0,0,16,10', 'EnhancerDisplay_CrossColor=240,240,240',
         'StereoMeterDisplayColor=255,10,10']
