[Declipping]
Samples=5
dB=-0.5
Smooth=3
Flags=1
