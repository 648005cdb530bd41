[Declipping]
Samples=-7
dB=nan
Smooth=99999999999
Flags=x
