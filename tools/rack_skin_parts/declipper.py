# The declipper module (strip and controls share the section).
ORDER = 40
SECTION = 'Declipper'
HEIGHT = 120
SCALE = [(632, 0), (468, -20), (304, -60)]
CONTROLS = [
    ('toggle', 'PowerBtn', (8, 8, 58, 24), {}),
    ('button', 'PresetBtn', (8, 30, 58, 46), {}),
    ('button', 'ResetBtn', (8, 52, 58, 68), {}),
    ('button', 'GetClipLevelBtn', (8, 74, 88, 90), {}),
    ('toggle', 'Enable0dBLimitBtn', (96, 74, 176, 90), {}),
    ('toggle', 'InversHearingBtn', (184, 74, 264, 90), {}),
    ('button', 'VolMaxResetBtn', (8, 96, 88, 112), {}),
    ('text', 'PresetTxt', (66, 8, 296, 24), {}),
    ('knob', 'declip_ClipLevKnb', (96, 30, 136, 70), {}),
    ('knob', 'declip_OutLevKnb', (184, 30, 224, 70), {}),
    ('edit', 'ClipLevelEdit', (140, 40, 180, 56), {}),
    ('edit', 'OutLevelEdit', (228, 40, 268, 56), {}),
    ('text', 'VolInMaxTxt', (520, 96, 570, 112), {}),
    ('text', 'VolOutMaxTxt', (578, 96, 628, 112), {}),
    ('meter', 'PeakMeterIn', (304, 30, 632, 44), {'scale': SCALE}),
    ('meter', 'PeakMeterOut', (304, 50, 632, 64), {'scale': SCALE}),
    ('meter', 'ClipMeter', (304, 70, 632, 84), {'scale': SCALE}),
]
LINES = ['FontSize=11', 'EditColor=255,255,0', 'EditBG=10,89,138']
