# The declicker and decrackler module: the two halves on the first row,
# the click-marker row below.
ORDER = 70
SECTION = 'DeclickerDecrackler'
TITLE = 'DECLICKER / DECRACKLER'
HEIGHT = 130
CONTROLS = [
    ('toggle', 'PowerBtnDeclicker', (8, 8, 58, 24), {'label': 'DECLICK'}),
    ('button', 'PresetBtnDeclicker', (8, 30, 58, 46), {'label': 'PRESET'}),
    ('text', 'PresetTxtDeclicker', (66, 8, 246, 24), {}),
    ('hfader', 'DeclickerFader', (66, 30, 246, 46), {'thumb': (10, 16)}),
    ('text', 'TxtDeclicker', (254, 30, 294, 46), {}),
    ('toggle', 'BtnTest', (302, 8, 352, 24), {'label': 'TEST'}),
    ('meter', 'PeakdBDiff', (364, 8, 376, 122), {}),
    ('toggle', 'PowerBtnDecrackler', (386, 8, 436, 24), {'label': 'CRACKLE'}),
    ('button', 'PresetBtnDecrackler', (386, 30, 436, 46), {'label': 'PRESET'}),
    ('text', 'PresetTxtDecrackler', (444, 8, 632, 24), {}),
    ('hfader', 'DecracklerFader', (444, 30, 588, 46), {'thumb': (10, 16)}),
    ('text', 'TxtDecrackler', (592, 30, 632, 46), {}),
    ('toggle', 'BtnUseMarkerDeclicker', (8, 76, 58, 92), {'label': 'MARKERS'}),
    ('button', 'BtnSetClickMarker', (66, 76, 116, 92), {'label': 'SET'}),
    ('button', 'BtnDeleteMarker', (124, 76, 174, 92), {'label': 'DELETE'}),
    ('button', 'BtnDeleteAll', (182, 76, 232, 92), {'label': 'DEL ALL'}),
    ('button', 'BtnSearchClicks', (240, 76, 294, 92), {'label': 'SEARCH'}),
    ('hfader', 'DeclickerMarkerFader', (66, 100, 246, 116), {'thumb': (10, 16)}),
    ('meter', 'PeakdBDiffMarker', (340, 60, 352, 122), {}),
]
LINES = ['FaderThumb=0,0,10,16', 'FaderThumbMarker=0,0,10,16']
