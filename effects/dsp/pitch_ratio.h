#pragma once
// Frequency ratio <-> semitones for the resampling and pitch dialogs.
// Pure functions, any thread.

// log10(ratio) * 39.863137 (12 / log10 2, rounded). A ratio of 0 or below
// passes the logarithm's answer on (minus infinity, not a number).
double RatioToSemitones(double ratio);
// (2^(1/12))^semitones, as two powers.
double SemitonesToRatio(double semitones);
