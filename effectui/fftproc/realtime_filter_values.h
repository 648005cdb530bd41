#pragma once
// The FFT processor's number rules: the clone strength between the
// filter's "mix" value (0..40, 20 = the curve unchanged) and the percentage
// the user sees (5..200 %), the level typed into its edit, and the graph's
// position tips. Any thread; pure functions.
#include <string>
#include <vector>

#include "effects/compute/curve_text.h"

namespace fft_processor {

// The percentage shown for strength x: 0 gives 5, 20 gives 100, 40 gives 200.
double CloneAmountPercent(double x);
// The strength x of a typed percentage v (the inverse of the above).
double CloneAmountFromPercent(double v);
// A typed level: its whole-number part (as atoi reads it), held to -40..20.
int LevelFromText(const char* text);
// |z| x factor of n (real, imaginary) pairs into out, |z| as
// sqrt(re x re + im x im) rounds it (four at a time where the processor has
// the vector unit).
void ScaleSpectrumBuffer(const float* pairs, int n, float factor, float* out);
// n bins of a curve at the sample rate (bin i at i x rate / 2n) from
// (frequency, factor) pairs in ascending frequency: each bin interpolated
// in dB between its neighbouring pairs, the values before the first and
// after the last pair held, every factor held to 1e-10..1e10 (-200 to
// +200 dB); pairs with an infinite number are left out.
// Empty for no such pairs or n below 1.
std::vector<float> InterpolateCurveDb(const std::vector<CurveTextPair>& pairs, int n, double sampleRate);
// "%.2f Hz, %.2f dB".
std::string FormatFreqDbTip(double frequency, double db);
// The note of the frequency against 440 Hz and its deviation in whole
// cents: "%s + %.0f Cent, %.2f dB", or " - " with the deviation's magnitude.
std::string FormatNoteTip(double frequency, double db);

}  // namespace fft_processor
