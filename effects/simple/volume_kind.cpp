/*
 * Keeps one stereo volume in three forms that follow each other: decibels per side (ids 0 and 1),
 * linear gains (2 and 3), and balance with master (4 and 5). A notifying change is stored and then
 * carried to the other forms by Propagate. That uses Store, which clamps and never propagates, so
 * updates cannot loop.
 */
#include "effects/simple/volume_kind.h"

#include <algorithm>
#include <cmath>

namespace {

struct Range {
  float minimum, maximum, def;
};
// The ranges of the four values the effect holds itself (ids 2 to 5).
constexpr Range kHeld[4] = {{0, 4, 1}, {0, 4, 1}, {-1, 1, 0}, {0, 262140, 65535}};

bool IsHeld(int32_t id) { return id >= 2 && id <= 5; }
// Zero gain has no logarithm; -1000 lies below the range, and Store lifts it to -50 dB.
float ToDb(float gain) { return gain > 0.0f ? 20.0f * std::log10(gain) : -1000.0f; }
float ToGain(float db) { return std::pow(10.0f, db * 0.05f); }

}  // namespace

CVolume::CVolume(float leftGain, float rightGain, const TAFXStreamInfo* stream) : CAudioEffect(0, 0x3, stream) {
  SetEffectIdField(192);
  AddParameter(0, "vol left dB", -50.0f, 12.0f, 0.0f, 0);
  AddParameter(1, "vol right dB", -50.0f, 12.0f, 0.0f, 0);
  // Ids 0 and 1 are declared first because these calls also write the decibel values. The second
  // call computes balance and master from both sides.
  SetParameterValueById(2, leftGain, true);
  SetParameterValueById(3, rightGain, true);
}

bool CVolume::GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* def, int memberId,
                                    int occurrence) {
  if (!IsHeld(id)) return CAudioEffect::GetParameterRangeById(id, minimum, maximum, def, memberId, occurrence);
  const Range& r = kHeld[id - 2];
  if (minimum) *minimum = r.minimum;
  if (maximum) *maximum = r.maximum;
  if (def) *def = r.def;
  return true;
}

float CVolume::GetParameterValueById(int32_t id, TAFXAutomationQuery* query, int memberId, int occurrence) {
  switch (id) {
    case 2: return leftGain_;
    case 3: return rightGain_;
    case 4: return balance_;
    case 5: return static_cast<float>(master_);
    default: return CAudioEffect::GetParameterValueById(id, query, memberId, occurrence);
  }
}

void CVolume::Store(int32_t id, float value) {
  float lo = 0, hi = 0;
  if (!GetParameterRangeById(id, &lo, &hi, nullptr)) return;
  value = std::clamp(value, lo, hi);
  switch (id) {
    case 2: leftGain_ = value; break;
    case 3: rightGain_ = value; break;
    case 4: balance_ = value; break;
    case 5: master_ = static_cast<int32_t>(value); break;
    // The qualified call reaches the base's storage; an unqualified one would come back to the
    // override here and recurse.
    default: CAudioEffect::SetParameterValueById(id, value, false, false); break;
  }
}

void CVolume::SetParameterValueById(int32_t id, float value, bool notify, bool, int, int) {
  Store(id, value);
  if (notify) Propagate(id);
  SetFlags(EFFECT_PARAMS_CHANGED);
}

void CVolume::SetParameterValue(int index, float value, bool notify, bool clamp, int memberId, int occurrence) {
  // The held values have no index in the base, so for 2 to 5 the index is taken as the id.
  if (IsHeld(index)) {
    SetParameterValueById(index, value, notify);
    return;
  }
  CAudioEffect::SetParameterValue(index, value, false, clamp, memberId, occurrence);
  if (notify) Propagate(ParameterIdAt(index));
}

void CVolume::Propagate(int32_t p) {
  auto balanceAndMaster = [this] {
    const float l = ToGain(GetParameterValueById(0)), r = ToGain(GetParameterValueById(1));
    const float m = std::max(l, r);
    // The louder side is the reference: gains 0.5 and 1 give balance 0.5 and master 65535.
    Store(4, m > 0.0f ? (r - l) / m : 0.0f);
    Store(5, m * 65535.0f);
  };
  switch (p) {
    case 0: Store(2, ToGain(GetParameterValueById(0))); balanceAndMaster(); break;
    case 1: Store(3, ToGain(GetParameterValueById(1))); balanceAndMaster(); break;
    case 2: Store(0, ToDb(leftGain_)); balanceAndMaster(); break;
    case 3: Store(1, ToDb(rightGain_)); balanceAndMaster(); break;
    case 4:
    case 5: {
      const float m = static_cast<float>(master_) / 65535.0f, b = balance_;
      const float left = b > 0.0f ? m * (1.0f - b) : m;
      const float right = b < 0.0f ? m * (1.0f + b) : m;
      Store(0, ToDb(left));
      Store(1, ToDb(right));
      // Gains are read back from the stored decibels, so they follow the clamping: balance 1
      // leaves the left side at -50 dB, a gain of 0.00316 rather than 0.
      Store(2, ToGain(GetParameterValueById(0)));
      Store(3, ToGain(GetParameterValueById(1)));
      break;
    }
    default: break;
  }
}
