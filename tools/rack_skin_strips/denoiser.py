# The denoiser module: mode, noise-print and file buttons on the left,
# texts, the length field and two knobs in the middle, the display right.
ORDER = 60
SECTION = 'Denoiser'
TITLE = 'DENOISER'
HEIGHT = 150
_BUTTONS = ['PowerBtn', 'LowCutFilterBtn', 'ReducedNoiseBtn', 'PickSampleBtn', 'PlaySampleBtn',
            'AutoLengthSampleBtn', 'PresetBtn', 'PresetSaveBtn', 'ResetBtn', 'WizardBtn', 'NoiseSampleSaveBtn',
            'NoiseSampleBtn', 'NoiseSamplePlayBtn', 'AudioTypeBtn', 'AntiNoiseModeBtn', 'AntiHumModeBtn',
            'QualityBtn', 'NoiseHumTrackingBtn', 'SpecgramBtn']
_LABELS = ['ON', 'LCUT', 'NOISE', 'PICK', 'PLAY', 'AUTO', 'PRST', 'FILE', 'RESET', 'WIZ', 'KEEP', 'PRINT',
           'HEAR', 'TYPE', 'NOISE', 'HUM', 'QUAL', 'TRACK', 'GRAM']
_TOGGLES = {'PowerBtn', 'LowCutFilterBtn', 'ReducedNoiseBtn', 'PlaySampleBtn', 'AutoLengthSampleBtn', 'WizardBtn',
            'NoiseSamplePlayBtn', 'AntiNoiseModeBtn', 'AntiHumModeBtn', 'NoiseHumTrackingBtn', 'SpecgramBtn'}
CONTROLS = [('toggle' if key in _TOGGLES else 'button', key,
             (8 + (i % 4) * 36, 8 + (i // 4) * 22, 40 + (i % 4) * 36, 26 + (i // 4) * 22), {'label': _LABELS[i]})
            for i, key in enumerate(_BUTTONS)] + [
    ('text', 'PresetTxt', (156, 8, 296, 24), {}),
    ('text', 'NoiseSampleTxt', (156, 28, 296, 44), {}),
    ('text', 'AudioTypeTxt', (156, 48, 224, 64), {}),
    ('text', 'QualityTxt', (228, 48, 296, 64), {}),
    ('text', 'NoiseHumTrackingTxt', (156, 68, 296, 84), {}),
    ('text', 'NoiseLevelRangeTxt', (156, 88, 226, 104), {}),
    ('text', 'NoiseLevelTxt', (156, 108, 196, 124), {}),
    ('text', 'NoiseLevelSmallTxt', (156, 128, 196, 144), {}),
    ('text', 'NoiseReductionTxt', (250, 128, 296, 144), {}),
    ('edit', 'LengthSampleEdt', (230, 88, 296, 104), {}),
    ('knob', 'NoiseLevelKnb', (200, 106, 240, 138), {'label': 'LEVEL'}),
    ('knob', 'NoiseReductionKnb', (256, 104, 288, 124), {}),
    ('display', 'SpectrumDisplay', (304, 8, 632, 142), {}),
]
LINES = ['LengthSampleEdtHeight=11', 'LengthSampleEdtColor=255,255,0', 'LengthSampleEdtBG=10,89,138']
