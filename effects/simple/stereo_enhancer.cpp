/*
 * Mixes the two channels of a block with a width factor after applying level, phase and routing,
 * then shows the result in a graph and two peak meters. Parameter changes are turned into one set
 * of working values and handed over, and a block takes that set once for all its frames. Graph and
 * meters are filled after the mixing, so they follow the output. The graph points translate handle
 * positions into parameters and back, using the ranges in force, which the karaoke kind narrows.
 */
#include "effects/simple/stereo_enhancer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/framework/graph_plot.h"
#include "effects/compute/goniometer.h"

namespace {

struct EnhancerPreset {
  const char* name;
  float values[6];
};
constexpr EnhancerPreset kPresets[] = {
    {"None", {100, 0, 0, 0, 0, 0}},
    {"Wide", {140, 0, 0, 0, 0, 0}},
    {"Narrow", {50, 0, 0, 0, 0, 0}},
    {"Left loud", {100, 6, 0, 0, 0, 0}},
    {"Right loud", {100, 0, 6, 0, 0, 0}},
    {"Left quiet", {100, -6, 0, 0, 0, 0}},
    {"Right quiet", {100, 0, -6, 0, 0, 0}},
    {"Mono", {0, 0, 0, 0, 0, 0}},
    {"__Karaoke", {200, 0, 0, 0, 0, 0}},
    {"Side signal left", {200, 0, -50, 0, 0, 0}},
    {"Side signal right", {200, -50, 0, 0, 0, 0}},
    {"__Phase invert L", {100, 0, 0, 1, 0, 0}},
    {"Phase invert R", {100, 0, 0, 0, 1, 0}},
    {"Phase invert L+R", {100, 0, 0, 1, 1, 0}},
    {"__Copy   L ->R", {100, 0, 0, 0, 0, 1}},
    {"Copy   L<- R", {100, 0, 0, 0, 0, 2}},
    {"Switch L<->R", {100, 0, 0, 0, 0, 3}},
    {"__Left only", {100, 0, -100, 0, 0, 0}},
    {"Right only", {100, -100, 0, 0, 0, 0}},
};
// The meters, ids 7 and 8, are outputs and take no preset value.
constexpr int32_t kPresetIds[6] = {0, 1, 2, 3, 4, 5};
// A 16-bit stereo frame takes 4 bytes, which makes 512 frames.
constexpr int32_t kGraphFrames = static_cast<int32_t>(CEnhancer::kGraphBytes / 4);

// The frame's two inputs after level and routing.
template <class T>
inline void Route(T l, T r, const StereoEnhancerValues& v, float* a, float* b) {
  const float ll = static_cast<float>(l), rr = static_cast<float>(r);
  switch (v.copyMode) {
    case 1: *a = v.leftGain * ll; *b = v.rightGain * ll; break;
    case 2: *a = v.leftGain * rr; *b = v.rightGain * rr; break;
    case 3: *a = v.leftGain * rr; *b = v.rightGain * ll; break;
    default: *a = v.leftGain * ll; *b = v.rightGain * rr; break;
  }
}

// Both limits are 0 before the query, so a query that writes nothing leaves an empty range, which
// the callers' mx > mn tests catch.
float Range(CAudioEffect* e, int32_t id, float* mn, float* mx) {
  float def = 0;
  *mn = *mx = 0;
  e->GetParameterRangeById(id, mn, mx, &def);
  return def;
}

}  // namespace

void EnhanceStereo16(int16_t* frames, int32_t count, const StereoEnhancerValues& v) {
  // The factor n evens out the loudness as the width changes. Width 1 gives k = -1 and n = 4/3, so
  // inputs 3000 and 1000 become 2666 and -2666 and equal channels cancel. Width -1 gives k = 1 and
  // n = 2/3, and both outputs are 2666.
  const float k = -v.width, n = 1.0f - k / 3.0f;
  for (int32_t i = 0; i < count; ++i) {
    float a = 0, b = 0;
    // Both inputs are taken before either output is stored, since each output needs both.
    Route(frames[2 * i], frames[2 * i + 1], v, &a, &b);
    a = std::trunc(a);
    b = std::trunc(b);
    // The limit holds at neutral settings too: a sample of 32767 leaves as 32735.
    frames[2 * i] = static_cast<int16_t>(std::clamp((a + k * b) * n, -32735.0f, 32735.0f));
    frames[2 * i + 1] = static_cast<int16_t>(std::clamp((b + k * a) * n, -32735.0f, 32735.0f));
  }
}

// The same mix without truncation or limit, so results may pass full scale: inputs 1 and -1 at
// width 1 give 2.67 and -2.67.
void EnhanceStereoFloat(float* frames, int32_t count, const StereoEnhancerValues& v) {
  const float k = -v.width, n = 1.0f - k / 3.0f;
  for (int32_t i = 0; i < count; ++i) {
    float a = 0, b = 0;
    Route(frames[2 * i], frames[2 * i + 1], v, &a, &b);
    frames[2 * i] = (a + k * b) * n;
    frames[2 * i + 1] = (b + k * a) * n;
  }
}

// The added 1 keeps the logarithm finite: silence reads about -90.3 dB, and a peak of 32767 reads
// 0 dB.
float StereoMeterDb(float peak16) { return 20.0f * std::log10((peak16 + 1.0f) / 32768.0f); }

float FloatPeakTo16(float peak) {
  if (peak > 0.999f && peak < 1.001f) return 32763.0f;
  return std::trunc(peak * 32767.0f);
}

void StereoPeakMeters(const uint8_t* frames, int32_t count, bool isFloat, float db[2]) {
  // Two frames at a time in four lanes (left, right, left, right): a
  // maximum does not depend on the order it is taken in.
  using v4 = float __attribute__((vector_size(16)));
  v4 lanes = {0, 0, 0, 0};
  int32_t i = 0;
  if (isFloat) {
    const auto* f = reinterpret_cast<const float*>(frames);
    for (; i + 4 <= 2 * count; i += 4) {
      v4 x;
      // Copied rather than loaded through a vector pointer, because the block need not be aligned
      // to 16 bytes.
      std::memcpy(&x, f + i, sizeof x);
      const v4 a = {std::fabs(x[0]), std::fabs(x[1]), std::fabs(x[2]), std::fabs(x[3])};
      // A NaN sample fails the comparison and leaves the lane as it was; the loop for the rest
      // behaves the same way.
      lanes = lanes < a ? a : lanes;
    }
  }
  float peak[2] = {std::max(lanes[0], lanes[2]), std::max(lanes[1], lanes[3])};
  // Takes the samples the lanes left over, and all of a 16-bit block. The index is even here, so
  // its lowest bit still names the channel: three float frames leave samples 4 and 5, left and
  // right.
  for (; i < 2 * count; ++i) {
    const float x = isFloat ? std::fabs(reinterpret_cast<const float*>(frames)[i])
                            : std::fabs(static_cast<float>(reinterpret_cast<const int16_t*>(frames)[i]));
    peak[i & 1] = std::max(peak[i & 1], x);
  }
  for (int c = 0; c < 2; ++c) db[c] = StereoMeterDb(isFloat ? FloatPeakTo16(peak[c]) : peak[c]);
}

CEnhancer::CEnhancer(const TAFXStreamInfo* stream) : CAudioEffect(0x2, 0xB, stream) {
  AddParameter(0, "enhance", 0, 200, 100, 0);
  AddParameter(1, "left vol", -100, 6, 0, 0);
  AddParameter(2, "right volume", -100, 6, 0, 0);
  AddParameter(3, "left invert", 0, 1, 0, 0);
  AddParameter(4, "right invert", 0, 1, 0, 0);
  AddParameter(5, "LRcopy", 0, 3, 0, 0);
  AddParameter(7, "VolMeterOutL", -100, 10, -100, 1);
  AddParameter(8, "VolMeterOutR", -100, 10, -100, 1);
  Reset();
  for (const EnhancerPreset& p : kPresets) AddPreset(p.name, p.values, kPresetIds, 6);
  // Makes the first working values from the defaults. The id is not used, so -1 serves for all
  // parameters.
  OnParametersChanged(-1);
}

// The base has already designed values with its own ranges. With the minimum at -50 dB, that level
// now counts as silence, and enhance at 200 gives width 1, so the values are made again at the
// end.
CKaraoke::CKaraoke(const TAFXStreamInfo* stream) : CEnhancer(stream) {
  SetParameterRangeById(0, 0, 200, 200);
  SetParameterRangeById(1, -50, 6, 0);
  SetParameterRangeById(2, -50, 6, 0);
  SetParameterValueById(0, 200, false, true);
  OnParametersChanged(-1);
}

int CEnhancer::RequestGraphicData(void*) {
  RegisterGraphicContext(0, 1, kGraphBytes);
  return 0;
}

int CEnhancer::DrawGraphic(int, void* deviceContext, const void* rect, const void* data, uint32_t size) {
  if (deviceContext == nullptr || rect == nullptr || data == nullptr) return -3;
  // The stack arrays hold kGraphFrames points, so larger data is cut to that many.
  const int32_t frames = std::min<int32_t>(kGraphFrames, static_cast<int32_t>(size / 4));
  int32_t xs[kGraphFrames], ys[kGraphFrames];
  const int32_t n =
      GoniometerPoints(static_cast<const int16_t*>(data), frames, *static_cast<const GraphArea*>(rect), xs, ys);
  if (n > 0) PlotGraphPixels(deviceContext, xs, ys, n, colour_);
  return -2;
}

// True once a setting differs from neutral: 100 for enhance, 0 for ids 1 to 5. The meters are left
// out, or their movement would keep the effect active.
bool CEnhancer::HasAudibleSetting(int) {
  if (std::fabs(GetParameterValueById(0) - 100.0f) >= 1e-6f) return true;
  for (int32_t id = 1; id <= 5; ++id)
    if (std::fabs(GetParameterValueById(id)) >= 1e-6f) return true;
  return false;
}

bool CEnhancer::IsActive() { return HasAudibleSetting(0) && IsOn() && !IsBypassed(); }

int CEnhancer::OnParametersChanged(int32_t) {
  StereoEnhancerValues v;
  const auto gain = [this](int32_t level, int32_t invert) {
    float mn = 0, mx = 0;
    Range(this, level, &mn, &mx);
    const float db = GetParameterValueById(level);
    // The lowest level of the range means silence, not a very small gain. Elsewhere -6 dB gives
    // 0.501, or -0.501 when inverted.
    const float g = db > mn ? std::pow(10.0f, 0.05f * db) : 0.0f;
    return GetParameterValueById(invert) > 0.5f ? -g : g;
  };
  v.leftGain = gain(1, 3);
  v.rightGain = gain(2, 4);
  float mn = 0, mx = 0;
  Range(this, 0, &mn, &mx);
  // Over the range 0 to 200, a setting of 0 gives -1, 100 gives 0 and 200 gives 1. An empty range
  // counts as neutral.
  v.width = mx > mn ? 2.0f * GetParameterValueById(0) / (mx - mn) - 1.0f : 0.0f;
  v.copyMode = static_cast<int32_t>(std::lround(GetParameterValueById(5)));
  values_.Redesign([&v](StereoEnhancerValues& staged) { staged = v; });
  return 1;
}

StereoEnhancerValues CEnhancer::Values() { return values_.Staged(); }

void CEnhancer::WriteGraph(const uint8_t* block, int32_t frames, bool isFloat) {
  // Held only while it is written: a registration on another thread, which
  // frees the graph's block, waits for the write to end.
  const GraphicDataWrite graph(this, 0);
  if (graph.Data() == nullptr) return;
  if (isFloat) {
    const auto* f = reinterpret_cast<const float*>(block);
    auto* g = reinterpret_cast<int16_t*>(graph.Data());
    const int32_t room = static_cast<int32_t>(graph.Size() / 2);
    // With 100 float frames and 2048 bytes of graph, 200 of the 1024 places are written and the
    // others set to 0.
    const int32_t used = std::min(room, 2 * frames);
    for (int32_t i = 0; i < used; ++i) g[i] = static_cast<int16_t>(std::clamp(f[i] * 32768.0f, -32768.0f, 32767.0f));
    std::fill(g + used, g + room, 0);
  } else {
    std::memcpy(graph.Data(), block, std::min<size_t>(graph.Size(), static_cast<size_t>(frames) * 4));
  }
}

int CEnhancer::ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(block, bytes, buffers);
  if (check < 0) return check;
  int32_t channels = 2, kind = 1;
  GetProperty(2, &channels);
  GetProperty(3, &kind);
  if (channels != 2) return -2;
  // An inactive effect leaves here, before the format is checked, so it accepts formats it could
  // not process.
  if (block == nullptr || !IsActive()) return 0;
  if (kind != 1 && kind != 2) return -2;
  const bool isFloat = kind == 2;
  // 1024 bytes are 256 frames of 16-bit or 128 of float; a partial frame at the end stays as it
  // was.
  const int32_t frames = bytes / (2 * (isFloat ? 4 : 2));
  const StereoEnhancerValues& v = values_.ForBlock();
  if (isFloat) {
    EnhanceStereoFloat(reinterpret_cast<float*>(block), frames, v);
  } else {
    EnhanceStereo16(reinterpret_cast<int16_t*>(block), frames, v);
  }
  WriteGraph(block, frames, isFloat);
  float db[2];
  StereoPeakMeters(block, frames, isFloat, db);
  SetParameterValueById(7, db[0], false, true);
  SetParameterValueById(8, db[1], false, true);
  return 0;
}


const int32_t* CEnhancer::SetGraphPoint(int index, float position) {
  changed_[0] = changed_[1] = changed_[2] = -1;
  float mn = 0, mx = 0;
  if (index == 0) {
    Range(this, 0, &mn, &mx);
    // Position 120 of 240 sets 100 in the range 0 to 200.
    SetParameterValueById(0, mn + (mx - mn) * position / 240.0f, true, true);
    changed_[0] = 0;
  } else if (index == 1) {
    float lmn = 0, lmx = 0, rmn = 0, rmx = 0;
    Range(this, 1, &lmn, &lmx);
    Range(this, 2, &rmn, &rmx);
    const float lo = std::max({-12.0f, lmn, rmn}), hi = std::min({6.0f, lmx, rmx});
    const float l = GetParameterValueById(1), r = GetParameterValueById(2);
    const float louder = std::max(l, r);
    // With left at 0 dB and right at -6, position 200 stands for -12 + 18 x 200 / 240 = 3 dB. The
    // step is 3, giving 3 and -3, so the balance is kept.
    const float step = lo + (hi - lo) * position / 240.0f - louder;
    // Only the second call notifies, when both levels are in place; a listener would otherwise see
    // one moved without the other.
    SetParameterValueById(1, l + step, false, true);
    SetParameterValueById(2, r + step, true, true);
    changed_[0] = 1;
    changed_[1] = 2;
  }
  return changed_;
}

float CEnhancer::GetGraphPoint(int index) {
  float mn = 0, mx = 0;
  if (index == 0) {
    Range(this, 0, &mn, &mx);
    return mx > mn ? std::trunc((GetParameterValueById(0) - mn) * 240.0f / (mx - mn)) : 0.0f;
  }
  if (index != 1) return 0.0f;
  float lmn = 0, lmx = 0, rmn = 0, rmx = 0;
  Range(this, 1, &lmn, &lmx);
  Range(this, 2, &rmn, &rmx);
  const float lo = std::max({-12.0f, lmn, rmn}), hi = std::min({6.0f, lmx, rmx});
  // Levels outside the handle's span show at its ends: -40 dB reads as position 0, and 3 dB as
  // 200.
  const float louder = std::clamp(std::max(GetParameterValueById(1), GetParameterValueById(2)), lo, hi);
  return hi > lo ? std::trunc((louder - lo) * 240.0f / (hi - lo)) : 0.0f;
}
