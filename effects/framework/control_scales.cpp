/*
 * Converts between parameter values and control positions from 0 to 240, and sorts effect ids into
 * families. The range is read from the effect on each call, and the effect and parameter id then
 * pick the scale: logarithmic, inverted, table-mapped or plain linear. Reading a position and
 * setting one pick in the same order, so that one undoes the other up to rounding. The code keeps
 * no state of its own.
 */
#include "effects/framework/control_scales.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kStep = 0.004166667;  // 1/240 as the controls use it

// Dehisser parameter 1: slider values and parameter values.
constexpr double kDehisserSlider[] = {0, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, -1};
// Pairs entry by entry with the slider table: slider 25 stands for value 16. The closing -1 breaks
// the rising order, which is how MapByTable finds the end.
constexpr double kDehisserValue[] = {0, 10, 11, 12, 13, 14, 16, 18, 20, 23, 26, 30, -1};

int LinearPosition(double value, double minimum, double maximum) {
  // Equal bounds would divide by zero below.
  if (!(maximum != minimum)) return 0;
  // Adding 0.5 before truncating rounds to the nearest position: 0.3 in 0 to 1 gives 72.5, so 72.
  // Values outside the range are not clamped and give positions outside 0 to 240.
  return static_cast<int>(std::trunc((value - minimum) / (maximum - minimum) * 240.0 + 0.5));
}

double LinearValue(int position, double minimum, double maximum) {
  return minimum + (maximum - minimum) * position * kStep;
}

// These parameters run backwards, so callers mirror the position as 240 minus the linear one.
bool IsInverted(AudioEffectId effect, int32_t id, bool withEnhancer) {
  return (effect == 193 && id == 2) || (withEnhancer && effect == 235 && (id == 15 || id == 16 || id == 17));
}

bool IsLogarithmic(AudioEffectId effect, int32_t id) {
  return effect == 102 && (id == 12 || id == 22 || id == 32 || id == 42);
}

}  // namespace

bool IsCompoundDenoiserId(AudioEffectId id) { return id == 203 || id == 353 || id == 363; }
bool IsDenoiserId(AudioEffectId id) { return id == 200 || id == 350 || id == 360; }
bool IsDehisserId(AudioEffectId id) { return id == 201 || id == 351 || id == 361; }
bool IsFftFilterId(AudioEffectId id) { return id == 202 || id == 352 || id == 362; }
bool IsSpectralMemberId(AudioEffectId id) { return IsDenoiserId(id) || IsDehisserId(id) || IsFftFilterId(id); }

// Each family has three consecutive member ids with the compound id right after them; 3 is the id
// of the no-effect effect.
AudioEffectId GetCompoundIdOfMember(AudioEffectId id) {
  if (id >= 200 && id <= 202) return 203;
  if (id >= 350 && id <= 352) return 353;
  if (id >= 360 && id <= 362) return 363;
  return 3;
}

// Counts back from the compound id: 353 gives denoiser 350, and the next two functions give 351
// and 352.
AudioEffectId GetDenoiserIdOfCompound(AudioEffectId id) { return IsCompoundDenoiserId(id) ? id - 3 : 3; }
AudioEffectId GetDehisserIdOfCompound(AudioEffectId id) { return IsCompoundDenoiserId(id) ? id - 2 : 3; }
AudioEffectId GetFftFilterIdOfCompound(AudioEffectId id) { return IsCompoundDenoiserId(id) ? id - 1 : 3; }
bool IsTempoPitchOrResampleId(AudioEffectId id) { return id == 148 || id == 149; }
bool IsTempoPitchContainerId(AudioEffectId id) { return id == 150; }

int32_t GetMainParameterId(CAudioEffect* effect) {
  if (!effect) return -1;
  switch (effect->GetEffectId()) {
    case 102: return 30;
    case 201: case 350: return 1;
    case 212: case 222: return 0;
    case 235: return 13;
    case 238: return 111;
    default: return -1;
  }
}

int32_t GetLevelParameterId(CAudioEffect* effect) {
  if (!effect) return -1;
  switch (effect->GetEffectId()) {
    case 201: return 11;
    case 212: case 222: return 16386;
    case 350: return 12;
    default: return -1;
  }
}

int GetParameterSliderPosition(CAudioEffect* effect, int32_t id, char* name, int nameSize) {
  if (!effect) return -1;
  float lo, hi, def;
  if (!effect->GetParameterRangeById(id, &lo, &hi, &def)) return -1;
  // Copied only once the range is known, so a failed call leaves the caller's buffer untouched;
  // snprintf cuts a long name and still terminates it.
  if (name && nameSize > 0) std::snprintf(name, static_cast<size_t>(nameSize), "%s", effect->GetParameterNameById(id));
  const double value = effect->GetParameterValueById(id);
  const AudioEffectId eid = effect->GetEffectId();
  if (IsLogarithmic(eid, id)) return ValueToLogSlider(value, lo, hi);
  if (IsInverted(eid, id, true)) return 240 - LinearPosition(value, lo, hi);
  // The value is turned into slider units first: 16 becomes 25, which in a range of 0 to 30 is
  // position 200.
  if (eid == 201 && id == 1)
    return LinearPosition(MapByTable(value, kDehisserValue, kDehisserSlider), lo, hi);
  return LinearPosition(value, lo, hi);
}

int SetParameterFromSliderPosition(CAudioEffect* effect, int32_t id, int position, bool notify, bool clamp) {
  if (!effect) return 0;
  const AudioEffectId eid = effect->GetEffectId();
  // Answered before the range is asked for, so callers can tell no effect (3) from no range (0).
  if (eid == 3) return 3;
  float lo, hi, def;
  if (!effect->GetParameterRangeById(id, &lo, &hi, &def)) return 0;
  double value;
  // Undoes the scale chosen when reading: an inverted parameter in 0 to 1 at position 60 gets
  // about 0.75.
  if (IsLogarithmic(eid, id))
    value = LogSliderToValue(position, lo, hi);
  else if (IsInverted(eid, id, true))
    value = LinearValue(240 - position, lo, hi);
  else if (eid == 201 && id == 1)
    value = MapByTable(LinearValue(position, lo, hi), kDehisserSlider, kDehisserValue);
  else
    value = LinearValue(position, lo, hi);
  effect->SetParameterValueById(id, static_cast<float>(value), notify, clamp);
  return 1;
}

int GetSliderPositionForValue(float value, CAudioEffect* effect, int32_t id) {
  if (!effect) return -1;
  float lo, hi, def;
  if (!effect->GetParameterRangeById(id, &lo, &hi, &def)) return -1;
  const AudioEffectId eid = effect->GetEffectId();
  if (IsLogarithmic(eid, id)) return ValueToLogSlider(value, lo, hi);
  if (IsInverted(eid, id, false)) return 240 - LinearPosition(value, lo, hi);
  return LinearPosition(value, lo, hi);
}

const int32_t* SetGraphPointFromSliderPosition(CAudioEffect* effect, int point, int position) {
  if (!effect) return nullptr;
  return effect->SetGraphPoint(point, static_cast<float>(position));
}

int GetGraphPointSliderPosition(CAudioEffect* effect, int point, char* name, int nameSize) {
  // Emptied ahead of the early returns, so the buffer holds a valid string whatever the result.
  if (name && nameSize > 0) name[0] = 0;
  if (!effect) return -1;
  if (effect->GetEffectId() == 3) return 0;
  float lo, hi, def;
  if (!CAudioEffect::GetGraphPointRange(point, &lo, &hi, &def)) return -1;
  return LinearPosition(effect->GetGraphPoint(point), lo, hi);
}

double LogSliderToValue(int position, double minimum, double maximum) {
  // Position 0 means 0.0, not the minimum, and bounds without a usable logarithm give 0.0 too.
  if (position <= 0 || minimum <= 0 || minimum >= maximum) return 0.0;
  const double lmin = std::log10(minimum), lmax = std::log10(maximum);
  // Equal steps multiply the value by equal factors: from 20 to 20000, position 80 is a third of
  // three decades, so 200.
  return std::pow(10.0, lmin + (lmax - lmin) * position / 240.0);
}

int ValueToLogSlider(double value, double minimum, double maximum) {
  if (value > 0 && minimum > 0 && minimum < maximum) {
    const double lmin = std::log10(minimum), lmax = std::log10(maximum);
    return static_cast<int>(std::floor((std::log10(value) - lmin) / (lmax - lmin) * 240.0 + 0.5));
  }
  // Without a usable logarithm the value counts as a fraction of the scale: 0 gives position 0,
  // matching LogSliderToValue, and 0.5 gives 120.
  return static_cast<int>(std::floor(value * 240.0 + 0.5));
}

double MapByTable(double value, const double* x, const double* y) {
  if (!x || !y) return value;
  int i = 0;
  for (;; ++i) {
    // Tested before the entry is used, so the end mark is never interpolated. The x table must
    // contain such an entry, or the loop would read past its end.
    if (i > 0 && !(x[i] > x[i - 1])) break;
    if (x[i] >= value) {
      if (i == 0) return y[0];
      const double span = x[i] - x[i - 1];
      // For 17 between x entries 16 and 18 with y entries 25 and 26, this gives 25.5.
      return y[i - 1] + (value - x[i - 1]) * (y[i] - y[i - 1]) / span;
    }
  }
  // A value beyond the last rising entry gets the last y, with no extrapolation.
  return y[i - 1];
}
