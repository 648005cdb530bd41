# The declipper module (strip and controls share the section).
ORDER = 40
SECTION = 'Declipper'
TITLE = 'DECLIPPER'
HEIGHT = 120
SCALE = [(632, 0), (468, -20), (304, -60)]
CONTROLS = [
    ('toggle', 'PowerBtn', (8, 8, 58, 24), {'label': 'ON'}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {'label': 'PRESET'}),
    ('button', 'ResetBtn', (8, 52, 58, 68), {'label': 'RESET'}),
    ('button', 'GetClipLevelBtn', (8, 84, 88, 100), {'label': 'FIND'}),
    ('toggle', 'Enable0dBLimitBtn', (96, 84, 176, 100), {'label': '0 DB'}),
    ('toggle', 'InversHearingBtn', (184, 84, 264, 100), {'label': 'INVERSE'}),
    ('button', 'VolMaxResetBtn', (420, 8, 512, 24), {'label': 'MAX RESET'}),
    ('text', 'PresetTxt', (66, 8, 296, 24), {}),
    ('knob', 'declip_ClipLevKnb', (96, 30, 136, 70), {'label': 'CLIP'}),
    ('knob', 'declip_OutLevKnb', (184, 30, 224, 70), {'label': 'OUT'}),
    ('edit', 'ClipLevelEdit', (140, 40, 180, 56), {}),
    ('edit', 'OutLevelEdit', (228, 40, 268, 56), {}),
    ('text', 'VolInMaxTxt', (520, 8, 570, 24), {}),
    ('text', 'VolOutMaxTxt', (578, 8, 628, 24), {}),
    ('meter', 'PeakMeterIn', (304, 30, 632, 44), {'scale': SCALE}),
    ('meter', 'PeakMeterOut', (304, 50, 632, 64), {'scale': SCALE}),
    ('meter', 'ClipMeter', (304, 70, 632, 84), {'scale': SCALE}),
]
LINES = ['FontSize=11', 'EditColor=255,255,0', 'EditBG=10,89,138']
