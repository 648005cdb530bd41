# The rack's own strip below the modules.
ORDER = 1000
SECTION = 'audiofxrack'
HEIGHT = 30
CONTROLS = [
    ('button', 'ResetBtn', (8, 6, 68, 24), {}),
    ('button', 'HelpBtn', (480, 6, 510, 24), {}),
    ('button', 'OKBtn', (518, 6, 588, 24), {}),
    ('button', 'CloseBtn', (596, 6, 632, 24), {}),
]
