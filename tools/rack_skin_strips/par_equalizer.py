# The parametric equaliser module: power, presets and mode buttons, the
# filter types, twelve number fields, four faders, the volume knob, two
# meters and the band curve.
ORDER = 15
SECTION = 'par_equalizer'
TITLE = 'PARAMETRIC EQ'
HEIGHT = 150
SCALE = [(632, 0), (500, -20), (304, -60)]
_BUTTONS = [('toggle', 'powerswitch', 'ON'), ('button', 'PresetBtn', 'PRESET'), ('button', 'ResetBtn', 'RESET'),
            ('toggle', 'ModeFreqBtn', 'HZ'), ('toggle', 'ModeDbBtn', 'DB'), ('toggle', 'ModeQualityBtn', 'Q'),
            ('toggle', 'EditBtn', 'EDIT'), ('toggle', 'LP1Btn', 'LP1'), ('toggle', 'LP2Btn', 'LP2'),
            ('toggle', 'LP3Btn', 'LP3'), ('toggle', 'HP1Btn', 'HP1'), ('toggle', 'HP2Btn', 'HP2'),
            ('toggle', 'HP3Btn', 'HP3')]
CONTROLS = [(kind, key, (4, 6 + i * 14, 44, 18 + i * 14), {'label': label})
            for i, (kind, key, label) in enumerate(_BUTTONS[:3])] + [
    (kind, key, (48 + (i % 5) * 30, 6 + (i // 5) * 14, 76 + (i % 5) * 30, 18 + (i // 5) * 14), {'label': label})
    for i, (kind, key, label) in enumerate(_BUTTONS[3:])] + [
    ('text', 'PresetTxt', (48, 34, 200, 48), {}),
    ('text', 'PositionModul', (48, 50, 250, 134), {}),
] + [('edit', 'EQ%d_%s' % (band + 1, kind), (48 + k * 52, 50 + band * 21, 98 + k * 52, 69 + band * 21), {})
     for band in range(4) for k, kind in enumerate(('FREQ', 'DB', 'Q'))] + [
    ('vfader', 'EQBand%d' % (band + 1), (206 + band * 12, 50, 216 + band * 12, 134), {'thumb': (10, 8)})
    for band in range(4)] + [
    ('knob', 'par_eq_VolKnb', (258, 96, 296, 130), {'label': 'VOL'}),
    ('display', 'PointField', (304, 8, 632, 116), {}),
    ('meter', 'PeakMeterIn', (304, 120, 632, 128), {'scale': SCALE}),
    ('meter', 'PeakMeterOut', (304, 132, 632, 140), {'scale': SCALE}),
]
LINES = ['EQFader=10,8', 'FontSize=11', 'ParaEQEdtColor=255,255,0', 'ParaEQEdtBG=10,89,138']
