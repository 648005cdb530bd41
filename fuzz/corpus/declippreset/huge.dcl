[Declipping]
dB=1e40
