# The multiband dynamics module: the band display runs from x 290, its
# split handles 8 wide; the layout moves handles and meters with the splits.
ORDER = 60
SECTION = 'compressor_mb_adv2'
TITLE = 'MULTIBAND DYNAMICS'
HEIGHT = 110
CONTROLS = [
    ('toggle', 'powerswitch', (8, 8, 58, 24), {'label': 'ON'}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {'label': 'PRESET'}),
    ('toggle', 'LinkBandsBtn', (8, 52, 58, 68), {'label': 'LINK'}),
    ('toggle', 'LimiterBtn', (8, 74, 58, 90), {'label': 'LIMITER'}),
    ('toggle', 'HighQuality', (66, 74, 116, 90), {'label': 'HQ'}),
    ('button', 'ResetBtn', (124, 74, 174, 90), {'label': 'RESET'}),
    ('text', 'PresetTxt', (66, 8, 280, 24), {}),
    ('knob', 'AdvBand1', (76, 24, 116, 64), {'label': 'LOW'}),
    ('knob', 'AdvBand2', (150, 24, 190, 64), {'label': 'MID'}),
    ('knob', 'AdvBand3', (224, 24, 264, 64), {'label': 'HIGH'}),
    ('meter', 'ReductLeft', (290, 12, 372, 98), {}),
    ('text', 'DragLeft', (372, 12, 380, 98), {}),
    ('meter', 'ReductMid', (380, 12, 440, 98), {}),
    ('text', 'DragRight', (440, 12, 448, 98), {}),
    ('meter', 'ReductRight', (448, 12, 500, 98), {}),
    ('meter', 'LevLim', (516, 12, 530, 98), {}),
]
