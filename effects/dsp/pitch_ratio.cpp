/*
 * Converts frequency ratios to semitones and back; ratio 2 gives about 12.
 */
#include "effects/dsp/pitch_ratio.h"

#include <cmath>

double RatioToSemitones(double ratio) { return std::log10(ratio) * 39.863137; }

double SemitonesToRatio(double semitones) { return std::pow(std::pow(2.0, 0.08333333333333333), semitones); }
