# The parametric equaliser module: power, presets and mode buttons, the
# filter types, twelve number fields, four faders, the volume knob, two
# meters and the band curve.
ORDER = 15
SECTION = 'par_equalizer'
HEIGHT = 150
SCALE = [(632, 0), (500, -20), (304, -60)]
_BUTTONS = [('toggle', 'powerswitch'), ('button', 'PresetBtn'), ('button', 'ResetBtn'), ('toggle', 'ModeFreqBtn'),
            ('toggle', 'ModeDbBtn'), ('toggle', 'ModeQualityBtn'), ('toggle', 'EditBtn'), ('toggle', 'LP1Btn'),
            ('toggle', 'LP2Btn'), ('toggle', 'LP3Btn'), ('toggle', 'HP1Btn'), ('toggle', 'HP2Btn'),
            ('toggle', 'HP3Btn')]
CONTROLS = [(kind, key, (8, 8 + i * 10, 40, 17 + i * 10), {}) for i, (kind, key) in enumerate(_BUTTONS[:3])] + [
    (kind, key, (48 + (i % 5) * 30, 8 + (i // 5) * 12, 76 + (i % 5) * 30, 18 + (i // 5) * 12), {})
    for i, (kind, key) in enumerate(_BUTTONS[3:])] + [
    ('text', 'PresetTxt', (48, 34, 200, 48), {}),
    ('text', 'PositionModul', (48, 52, 250, 142), {}),
] + [('edit', 'EQ%d_%s' % (band + 1, kind), (48 + k * 52, 52 + band * 22, 98 + k * 52, 72 + band * 22), {})
     for band in range(4) for k, kind in enumerate(('FREQ', 'DB', 'Q'))] + [
    ('vfader', 'EQBand%d' % (band + 1), (206 + band * 12, 52, 216 + band * 12, 142), {'thumb': (10, 8)})
    for band in range(4)] + [
    ('knob', 'par_eq_VolKnb', (258, 100, 296, 138), {}),
    ('display', 'PointField', (304, 8, 632, 116), {}),
    ('meter', 'PeakMeterIn', (304, 120, 632, 128), {'scale': SCALE}),
    ('meter', 'PeakMeterOut', (304, 132, 632, 140), {'scale': SCALE}),
]
LINES = ['EQFader=10,8', 'FontSize=11', 'ParaEQEdtColor=255,255,0', 'ParaEQEdtBG=10,89,138']
