# The ten-band graphic equaliser module.
ORDER = 10
SECTION = 'equalizer'
TITLE = 'EQUALIZER'
HEIGHT = 150
CONTROLS = [
    ('toggle', 'powerswitch', (8, 8, 58, 24), {'label': 'ON'}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {'label': 'PRESET'}),
    ('toggle', 'ABBtn', (8, 52, 58, 68), {'label': 'A/B'}),
    ('toggle', 'LinkBandsBtn', (8, 74, 58, 90), {'label': 'LINK'}),
    ('button', 'ResetBtn', (8, 96, 58, 112), {'label': 'RESET'}),
    ('text', 'PresetTxt', (66, 8, 296, 24), {}),
] + [('vfader', 'EQBand%d' % (i + 1), (70 + 22 * i, 32, 86 + 22 * i, 142), {'thumb': (16, 10)}) for i in range(10)] + [
    ('display', 'TouchscreenRect', (304, 8, 632, 142), {}),
]
LINES = ['TouchscreenRect_LineColor=240,240,240']
