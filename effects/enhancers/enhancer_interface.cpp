#include "effects/enhancers/enhancer_interface.h"

#include <algorithm>
#include <cmath>

#include "effectui/compute/stereo_blocks.h"
#include "effects/framework/audio_effect.h"

namespace {

// Where a parameter lands: the row (0 A, 1 B, 2 C) and the index in it,
// -1 for none. The common channel values land in all three rows.
struct RowSlot {
  int32_t id;
  int8_t a, b, c;
};
constexpr RowSlot kSlots[] = {
    {12, 0, -1, -1}, {13, -1, 0, -1}, {14, -1, -1, 1}, {15, 1, -1, -1}, {16, -1, 1, -1}, {17, -1, -1, 2},
    {20, 2, -1, -1}, {21, -1, 2, -1}, {22, -1, -1, 3}, {26, 3, -1, -1}, {27, 3, 3, 4},   {28, -1, -1, 4},
    {29, 4, -1, -1}, {30, 4, 4, 5},   {31, -1, -1, 5}, {32, 5, -1, -1}, {33, 5, 5, 6},   {34, -1, -1, 6},
    {35, 6, -1, -1}, {36, 6, 6, 7},   {37, -1, -1, 7}, {38, 7, -1, -1}, {39, 7, 7, 8},   {40, -1, -1, 8},
    {41, 8, -1, -1}, {42, -1, -1, 0}, {43, -1, -1, 9},
};
// The ids a full load reads, in the order that leaves each slot with the
// value of the parameter that the effect declares for it.
constexpr int32_t kLoadOrder[] = {26, 28, 29, 31, 32, 34, 35, 37, 38, 40, 41, 43, 12, 13, 14, 15,
                                  16, 17, 20, 21, 22, 27, 30, 33, 36, 39, 42};

const RowSlot* SlotOf(int32_t id) {
  for (const RowSlot& s : kSlots)
    if (s.id == id) return &s;
  return nullptr;
}

}  // namespace

void CAECMultibandEnhancerInterface::SetRowValue(int32_t id, float value) {
  const RowSlot* s = SlotOf(id);
  if (s == nullptr) return;
  if (s->a >= 0) rows_.a[s->a] = value;
  if (s->b >= 0) rows_.b[s->b] = value;
  if (s->c >= 0) rows_.c[s->c] = value;
}

void CAECMultibandEnhancerInterface::LoadEnhancerSettings() {
  if (effect_ == nullptr) return;
  for (int32_t id : kLoadOrder) {
    float mn = 0, mx = 0, def = 0;
    // Ids the effect does not declare read 0, as the engine reads them.
    SetRowValue(id, effect_->GetParameterRangeById(id, &mn, &mx, &def) ? effect_->GetParameterValueById(id) : 0.0f);
  }
  EnhancerSwitches s;
  s.split = effect_->GetParameterValueById(7) > 0.5f;
  s.direction = effect_->GetParameterValueById(9) > 0.5f;
  s.solo = effect_->GetParameterValueById(10) > 0.5f;
  s.soloBand = static_cast<int32_t>(effect_->GetParameterValueById(11));
  s.keepLevel = effect_->GetParameterValueById(19) != 0.0f;
  switches_ = s;
}

int CAECMultibandEnhancerInterface::OnParameterChanged(int32_t id) {
  if (engine_ == nullptr || effect_ == nullptr) return 0;
  if (id < 0) {
    LoadEnhancerSettings();
    return 0;
  }
  if (id < 12 || id > 43 || SlotOf(id) == nullptr) return 0;
  SetRowValue(id, effect_->GetParameterValueById(id));
  return 1;
}

void CAECMultibandEnhancerInterface::BandSettings(int32_t band, StereoSettings* out) const {
  const float* v = band == 1 ? rows_.a : band == 3 ? rows_.c + 1 : rows_.b;
  out->width = v[0];
  out->balance = v[1];
  out->gainDb = v[2];
  out->leftDb = v[3];
  out->rightDb = v[4];
  out->invertLeft = v[5];
  out->invertRight = v[6];
  out->routing = v[7];
}

void CAECMultibandEnhancerInterface::MakeEngineBuffers(int32_t) {
  work_.assign(static_cast<size_t>(2 * blockFrames_), 0.0f);
  LoadEnhancerSettings();
}

bool CAECMultibandEnhancerInterface::RunInPlace(void* data, bool asFloat, bool, int32_t frames) {
  // Stereo only: other layouts pass unprocessed.
  if (channels_ != 2) return true;
  const uint8_t* in = TakeInput(static_cast<int64_t>(frames) * 2 * (asFloat ? 4 : 2));
  if (in == nullptr || static_cast<size_t>(2 * frames) > work_.size()) return false;
  // The band works at full scale 1.0: float blocks in place, 16-bit blocks
  // in the work buffer.
  float* band = asFloat ? static_cast<float*>(data) : work_.data();
  if (asFloat) {
    std::copy_n(reinterpret_cast<const float*>(in), 2 * frames, band);
  } else {
    const auto* w = reinterpret_cast<const int16_t*>(in);
    for (int32_t i = 0; i < 2 * frames; ++i) band[i] = static_cast<float>(w[i]) * (1.0f / 32768.0f);
  }
  if (effect_ == nullptr || !effect_->IsBypassed()) {
    StereoSettings st;
    BandSettings(2, &st);
    ApplyStereoSettings(band, frames, &st, switches_.direction ? 1 : 0, switches_.keepLevel);
  }
  if (!asFloat) {
    auto* out = static_cast<int16_t*>(data);
    for (int32_t i = 0; i < 2 * frames; ++i)
      out[i] = static_cast<int16_t>(std::clamp(std::trunc(band[i] * 32768.0f), -32767.0f, 32767.0f));
  }
  return true;
}
