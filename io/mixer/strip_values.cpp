/*
 * Converts knob positions to track values and box texts, and typed values back to positions. Each
 * display curve has an inverse that must be changed along with it, or a typed value would land the
 * knob somewhere else. The inverses mostly do not clamp, so an entry out of range stays
 * recognisable. The Format functions write nothing when given a null or zero-sized buffer.
 */
#include "io/mixer/strip_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rx {

// 0.0 gives -32768 and 0.5 gives 0. 1.0 would give 32768, one more than a 16-bit word holds, so
// the top is cut to 32767.
int32_t PanPositionToWord(double position) {
  const double w = std::trunc(std::clamp(position, 0.0, 1.0) * 65536.0 - 32768.0);
  return int32_t(std::min(w, 32767.0));
}

double PanWordToPosition(int32_t word) { return std::clamp((double(word) + 32768.0) / 65536.0, 0.0, 1.0); }

// The position is spread over 0..200 with the centre at 100, and the two halves mirror each other:
// 0.25 gives v = 50 and about -6.0, 0.75 gives about 6.0. The outermost steps jump to -90 and 90,
// since the logarithm has no finite value at the very ends.
double PanPositionToDisplay(double position) {
  const double v = position * 200.0;
  if (v < 1.0) return -90.0;
  if (v > 199.0) return 90.0;
  if (v == 100.0) return 0.0;
  return v < 100.0 ? 20.0 * std::log10(v / 100.0) : -20.0 * std::log10((200.0 - v) / 100.0);
}

void FormatPanValue(double position, char* text, size_t size) {
  if (!text || size == 0) return;
  const double d = PanPositionToDisplay(position);
  // Values within 0.05 of the centre are set to 0.0 first; a tiny negative one would otherwise
  // print as "-0.0".
  if (d <= -90.0) std::snprintf(text, size, "-90");
  else if (d >= 90.0) std::snprintf(text, size, "90");
  else std::snprintf(text, size, "%.1f", std::fabs(d) < 0.05 ? 0.0 : d);
}

double PanDisplayToPosition(double display) {
  // The ends show "-90" and "90" for the last step of the knob's travel.
  if (display <= -90.0) return display < -90.0 ? -1.0 : 0.0;
  // Exactly 90 is the right end; anything above returns 2.0, outside the knob's range on purpose.
  if (display >= 90.0) return display > 90.0 ? 2.0 : 1.0;
  const double v = display <= 0.0 ? 100.0 * std::pow(10.0, display / 20.0) : 200.0 - 100.0 * std::pow(10.0, -display / 20.0);
  return v / 200.0;
}

double GainPositionToDb(double position) { return (position - 0.5) * 24.0; }
double GainDbToPosition(double db) { return db / 24.0 + 0.5; }
// 0 dB lies at 0.5, because position 1.0 stands for level 2.
double AuxDbToPosition(double db) { return std::pow(10.0, db / 20.0) / 2.0; }
double EqGainDbToPosition(double db) { return (db + 20.0) / 40.0; }
double DynamicsRatioToPosition(double ratio) { return (ratio - 1.0) / 10.0; }
double DistortionAmountToPosition(double amount) { return (amount + 100.0) / 200.0; }
double DelayPercentToPosition(double percent) { return percent / 100.0; }

double AuxPositionToLevel(double position) { return std::clamp(position, 0.0, 1.0) * 2.0; }

double AuxPositionToDb(double position) {
  // The curve itself reaches -40 dB at 0.005 (level 0.01), so the floor joins it without a jump
  // and keeps zero out of the logarithm.
  if (position < 0.005) return -40.0;
  return 20.0 * std::log10(position * 2.0);
}

void FormatAuxValue(double position, char* text, size_t size) {
  if (!text || size == 0) return;
  // Only position 0 reads "off"; the smallest positive ones read "-40.0".
  if (position <= 0.0) std::snprintf(text, size, "off");
  else std::snprintf(text, size, "%.1f", AuxPositionToDb(position));
}

double DynamicsPositionToRatio(double position) { return 1.0 + 10.0 * position; }

void FormatDynamicsValue(double position, char* text, size_t size) {
  if (!text || size == 0) return;
  const double ratio = DynamicsPositionToRatio(position);
  if (ratio <= 1.0) std::snprintf(text, size, "off");
  else std::snprintf(text, size, "%.1f", ratio);
}

// Position 0.497 is -0.6 and becomes amount 0, while FormatDistortionValue still shows "-0.6".
int32_t DistortionPositionToAmount(double position) { return int32_t(std::trunc(position * 200.0 - 100.0)); }

void FormatDistortionValue(double position, char* text, size_t size) {
  if (!text || size == 0) return;
  const double amount = position * 200.0 - 100.0;
  if (amount == 0.0) std::snprintf(text, size, "off");
  else std::snprintf(text, size, "%.1f", amount);
}

void FormatDelayValue(double position, char* text, size_t size) {
  if (!text || size == 0) return;
  const double percent = position * 100.0;
  // From here one decimal would round up to "100.0"; the shorter "100" is written instead.
  if (percent <= 0.0) std::snprintf(text, size, "off");
  else if (percent > 99.95) std::snprintf(text, size, "100");
  else std::snprintf(text, size, "%.1f", percent);
}

// 0.5 gives 0 dB and 0.75 gives 10 dB.
double EqGainPositionToDb(double position) { return (position * 200.0 - 100.0) * 0.2; }

void FormatEqGainValue(double position, int column, char* text, size_t size) {
  if (!text || size == 0) return;
  static const char* const kBandNames[4] = {"Lo", "ML", "Hi", "MH"};
  const double db = EqGainPositionToDb(position);
  // The name appears only at exactly 0 dB; a column outside 0..3 gets "0.0" there.
  if (db == 0.0 && column >= 0 && column < 4) std::snprintf(text, size, "%s", kBandNames[column]);
  else std::snprintf(text, size, "%.1f", db);
}

double EqFrequencyPositionToHz(double position, int32_t sampleRate) {
  const double hz = std::pow(10.0, position * 3.4 + 1.0);
  // At 44100 the top is 22049 Hz, so the knob's last stretch, up to about 25119 Hz, is held there.
  // The outer max keeps the upper bound from falling below 1, as std::clamp requires.
  const double top = std::max(1.0, double(sampleRate > 0 ? sampleRate : 44100) / 2.0 - 1.0);
  return std::clamp(hz, 1.0, top);
}

double EqFrequencyHzToPosition(double hz) {
  // Written as a negated test so that NaN also ends at 0.
  if (!(hz >= 1.0)) return 0.0;
  // The factor is 1 / 3.4, undoing the exponent's span: 1000 Hz gives about 0.588.
  return (std::log10(hz) - 1.0) * 0.294117647;
}

void FormatEqFrequencyValue(double hz, char* text, size_t size) {
  if (!text || size == 0) return;
  if (hz >= 1000.0) std::snprintf(text, size, "%.1fk", hz / 1000.0);
  else std::snprintf(text, size, "%.0f", hz);
}

// 0 gives 0.1, the middle gives 1 and the top gives 10.
double EqQPositionToQ(double position) { return std::clamp(std::pow(10.0, position * 2.0 - 1.0), 0.1, 10.0); }

double EqQToPosition(double q) {
  if (!(q >= 0.1)) return 0.0;
  return (std::log10(q) + 1.0) * 0.5;
}

}  // namespace rx
