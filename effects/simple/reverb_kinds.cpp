/*
 * Runs stereo blocks through a small comb and allpass reverb built here, or passes them to the
 * room engine, as the vintage mode says. Parameter changes are worked out into a whole design and
 * handed over; a block takes one design and keeps it to its end. The delay memory lives from local
 * play start to local play stop, and a block that finds none, or too little, stays unchanged.
 * Filter states and line positions belong to the block path, which clears them when a design
 * brings new lines.
 */
#include "effects/simple/reverb_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/framework/effect_memory.h"
#include "effects/simple/graph_points.h"

namespace {

// Offsets of the lines in units of 1/37 of the first reflection.
constexpr int kPrimes[12] = {0, 5, 11, 13, 23, 29, 37, 43, 2, 3, 7, 17};

struct RoomPreset {
  const char* name;
  float values[10];  // ids 0, 1, 2, 3, 5, 6, 7, 8, 9, 10
};
// Matches the columns of the room values one by one. Id 4, the full dry mix, has no column, so no
// room carries a value for it.
constexpr int32_t kPresetIds[10] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10};
constexpr RoomPreset kRooms[13] = {
    {"default room", {35, 4000, 0.45f, 0.3f, 2, 0.5f, 0.6f, 0.4f, 1, 0.6f}},
    {"small room A", {25, 2300, 0.6f, 0.4f, 1, 0.3f, 0.6f, 0.6f, 0.7f, 0.3f}},
    {"small room B", {25, 2000, 0.6f, 0.5f, 2, 0.35f, 0.35f, 0.7f, 0.9f, 0.4f}},
    {"medium room", {18, 2900, 0.5f, 0.35f, 2, 0.5f, 0.5f, 0.8f, 1, 0.15f}},
    {"large room", {35, 2900, 0.5f, 0.4f, 2, 0.6f, 0.6f, 0.6f, 1, 0.15f}},
    {"large hall", {25, 5500, 0.5f, 0.32f, 3, 0.45f, 0.35f, 0.65f, 1, 0.25f}},
    {"cathedral", {40, 7200, 0.38f, 0.35f, 4, 0.9f, 0.3f, 0.75f, 0.65f, 0.18f}},
    {"studio plate A", {25, 6000, 0.5f, 0.4f, 5, 0.6f, 0.65f, 0.5f, 0.9f, 0.2f}},
    {"studio plate B", {25, 6000, 0.45f, 0.6f, 6, 0.5f, 1, 0.5f, 0.95f, 0.5f}},
    {"spring reverb A", {25, 6000, 0.5f, 0.4f, 7, 0.2f, 0.85f, 0.5f, 0, 0.2f}},
    {"spring reverb B", {25, 6000, 0.5f, 0.5f, 8, 0.2f, 1, 0.5f, 1, 0.7f}},
    {"surround A", {15, 1500, 1, 0.25f, 3, 0.1f, 0.9f, 0.15f, 1, 0.1f}},
    {"surround B", {35, 1500, 1, 0.55f, 2, 0.1f, 0.9f, 0.55f, 1, 0.35f}},
};

// The line lengths of a first reflection of `r` ms at `rate`.
void LengthsOf(double r, int32_t rate, int32_t* lengths) {
  for (int k = 0; k < 12; ++k)
    lengths[k] = static_cast<int32_t>(std::floor(r / 1000.0 * (1.0 + kPrimes[k] / 37.0) * rate));
  // The four allpasses share one length, 0.7 of the first reflection: 308 samples in the same
  // example.
  for (int k = 12; k < CReverb::kLines; ++k) lengths[k] = static_cast<int32_t>(std::floor(r / 1000.0 * rate * 0.7));
}

// Limits the reflection in a design and sizes the memory at play start; the two uses must agree,
// or a design could outgrow the memory. At 44100 the sixteen lines need just under 44,000 floats.
constexpr double kLongestReflectionMs = 50.0;

}  // namespace

CReverb::CReverb(bool defineParameters, const TAFXStreamInfo* stream, uint32_t switchWord)
    : CAudioEffect(switchWord, 0x3, stream) {
  SetEffectIdField(22);
  // A derived kind passes false and declares its own set afterwards; declaring here too would add
  // the ids a second time.
  if (defineParameters) {
    DeclareParameters(false);
    AddRoomPresets();
    Reset();
  }
}

CReverb::~CReverb() { FreeDelayMemory(); }

// The preset kind starts with a dry/wet mix of 0, which IsActive takes as off; the plain kind
// starts at 0.5.
void CReverb::DeclareParameters(bool presetKind) {
  AddParameter(0, "first reflection[ms]", 1, 50, presetKind ? 20.0f : 10.0f, 0);
  AddParameter(1, "max. reverb time[ms]", presetKind ? 100.0f : 20.0f, 10000, presetKind ? 1500.0f : 50.0f, 0);
  AddParameter(2, "dry/wet mix", 0, 1, presetKind ? 0.0f : 0.5f, 0);
  AddParameter(3, presetKind ? "cutoff frequency" : "cutoff freequency", 0, 1, presetKind ? 0.75f : 0.5f, 0);
  AddParameter(4, "full drymix", 0, 1, 0, 0);
  AddParameter(5, "vintage mode", 0, 12, 1, 0);
  AddParameter(6, "predelay", 0, 1, 0.5f, 0);
  AddParameter(7, "diffusion", 0, 1, 0.5f, 0);
  AddParameter(8, "er/tail mix", 0, 1, 0.5f, 0);
  AddParameter(9, "width", 0, 1, 0.5f, 0);
  AddParameter(10, "damping freq", 0, 1, 0.5f, 0);
}

void CReverb::AddRoomPresets() {
  for (const RoomPreset& p : kRooms) AddPreset(p.name, p.values, kPresetIds, 10);
}

int CReverb::DefineParameters() {
  DeclareParameters(false);
  return 0;
}

bool CReverb::IsActive() {
  // At mix 0 the dry part is 1 - 0 = 1, so this reverb would only return its input; the work is
  // skipped.
  if (std::fabs(GetParameterValueById(2)) < 1e-6f) return false;
  if (!CAudioEffect::IsActive() || IsBypassed()) return false;
  return true;
}

void CReverb::ApplyStagedRoomSettings() {
  const RoomSettings s = roomSettings_.Staged();
  // Until the first change at vintage mode 1 or above nothing has been made, and the engine keeps
  // the settings it has.
  if (s.made) room_.ApplyEffectParams(s.params, s.rate);
}

int CReverb::OnGlobalPlayStart() {
  if (IsActive()) {
    int32_t rate = 44100;
    GetProperty(1, &rate);
    room_.SetIntegerRate(rate > 0 ? rate : 44100);
    if (GetParameterValueById(5) >= 1.0f) {
      ApplyStagedRoomSettings();
      // Without its memory the engine passes the blocks dry.
      room_.Allocate();
    }
  }
  return 0;
}

int CReverb::OnGlobalPlayStop() {
  room_.Reset();
  return 0;
}

int CReverb::OnLocalPlayStart() {
  if (GetParameterValueById(5) >= 1.0f) {
    ApplyStagedRoomSettings();
    room_.ChangeSampleRate();
    // A play or an export starts from silence: the tail of what played
    // before must not reach its first blocks.
    room_.Reset();
  }
  // Room for the longest lines, so that a change while playing (or a switch
  // to this engine) never needs new memory.
  int32_t rate = 44100;
  GetProperty(1, &rate);
  int32_t lengths[kLines];
  LengthsOf(kLongestReflectionMs, rate > 0 ? rate : 44100, lengths);
  int32_t floats = 0;
  for (int32_t len : lengths) floats += len;
  // The current design may have been made at a higher rate than this one, so its own total counts
  // as well; with less memory its blocks would pass dry.
  if (!EnsureDelayMemory(std::max(floats, made_.total))) return afx::kNoMemory;
  return 0;
}

int CReverb::OnLocalPlayStop() {
  FreeDelayMemory();
  return 0;
}

// Keeps a block that is large enough, contents included. Otherwise the old one is freed first, so
// a failed allocation leaves a null pointer and size 0, the state in which ProcessBlock passes the
// sound dry.
bool CReverb::EnsureDelayMemory(int32_t floats) {
  if (floats < 1) return false;
  if (delay_ && delayFloats_ >= floats) return true;
  FreeDelayMemory();
  delay_ = static_cast<float*>(AllocEffectMemory(static_cast<int64_t>(floats) * 4));
  if (!delay_) return false;
  delayFloats_ = floats;
  std::memset(delay_, 0, static_cast<size_t>(floats) * 4);
  return true;
}

// The size handed back must be the one allocated, so the two fields change together. Clearing them
// makes a second call harmless, as when the destructor follows a play stop.
void CReverb::FreeDelayMemory() {
  if (delay_) FreeEffectMemory(delay_, static_cast<int64_t>(delayFloats_) * 4);
  delay_ = nullptr;
  delayFloats_ = 0;
}

int CReverb::OnParametersChanged(int32_t) {
  if (FindParameterIndex(10) < 0) return 1;  // not all parameters declared yet
  int32_t R = 44100;
  GetProperty(1, &R);
  const float vintage = GetParameterValueById(5);
  if (vintage >= 1.0f) {
    rx::reverb::ReverbEffectParams p;
    p.firstReflectionMs = GetParameterValueById(0);
    p.reverbTimeMs = GetParameterValueById(1);
    p.dryWet = GetParameterValueById(2);
    p.cutoff = GetParameterValueById(3);
    // The fraction is dropped: 3.7 selects 3.
    p.preset = static_cast<int32_t>(vintage);
    p.predelay = GetParameterValueById(6);
    p.earlyTailMix = GetParameterValueById(8);
    p.diffusion = GetParameterValueById(7);
    p.width = GetParameterValueById(9);
    p.damping = GetParameterValueById(10);
    p.fullDry = GetParameterValueById(4);
    roomSettings_.Redesign([&](RoomSettings& staged) {
      staged.params = p;
      staged.rate = R > 0 ? R : 44100;
      staged.made = true;
    });
    // Lengths, gains and line number keep the last design of the small reverb. Going back below
    // mode 1 runs the full design further down, which fills them again.
    made_.room = true;
    made_.fullDry = p.fullDry > 0.5f;
    design_.Redesign([this](Design& staged) {
      staged.room = true;
      staged.fullDry = made_.fullDry;
    });
    // Not playing: no block can run, the engine takes them now.
    if (!HasFlag(EFFECT_LOCAL_PLAYING)) ApplyStagedRoomSettings();
    return 1;
  }
  double r = GetParameterValueById(0);
  if (r > kLongestReflectionMs) r = kLongestReflectionMs;
  if (r < 0) r = 1;
  Design& d = made_;
  LengthsOf(r, R, d.lengths);
  const double T = std::clamp<double>(GetParameterValueById(1), 20.0, 10000.0);
  // Each pass through a comb loses as much as makes 60 dB over the reverb time T, whatever the
  // line's length. With T = 1000 ms at 44100, a line of 441 samples gets 10^(-3 x 441 / 44100) =
  // 0.933.
  for (int k = 0; k < 12; ++k)
    d.combGain[k] = static_cast<float>(std::pow(10.0, -3.0 * d.lengths[k] / (T / 1000.0 * R)));
  d.total = 0;
  for (int32_t len : d.lengths) d.total += len;
  d.mix = GetParameterValueById(2);
  d.cutoff = GetParameterValueById(3);
  d.room = false;
  d.fullDry = GetParameterValueById(4) > 0.5f;
  // Counts every design made here, even one with unchanged lengths, and so tells the next block to
  // empty its lines.
  ++d.lines;
  design_.Redesign([&d](Design& staged) { staged = d; });
  return 1;
}

int CReverb::ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet*) {
  if (!block || bytes <= 3) return afx::kNoMemory;
  if (!IsActive()) return 0;
  int32_t format = GetInputFormat();
  // The engine switch and the dry mix hold for the whole chain block (a
  // piece after a switch would run the other engine on half the block),
  // and come with the design: read from the controls, a block that began
  // between a control's new value and its redesign ran the new engine on
  // the old settings.
  const Design& d = design_.ForBlock();
  if (d.room) {
    bool taken = false;
    const RoomSettings& s = roomSettings_.ForBlock(&taken);
    if (taken && s.made) room_.ApplyEffectParams(s.params, s.rate);
    const bool isFloat = format & 1, stereo = format & 2;
    room_.Process(reinterpret_cast<float*>(block), bytes, stereo, isFloat);
    return 0;
  }
  // Without memory from a play start the block passes dry.
  if (!delay_ || d.total < 1 || d.total > delayFloats_) return 0;
  // Old positions may lie beyond a shorter line, and the start of each line moves with the lengths
  // before it. Position 0 is inside every line again.
  if (d.lines != lines_) {
    // New lines start empty.
    std::memset(delay_, 0, static_cast<size_t>(d.total) * 4);
    std::fill(std::begin(combState_), std::end(combState_), 0.0f);
    std::fill(std::begin(positions_), std::end(positions_), 0);
    lines_ = d.lines;
  }
  int32_t kind = 1;
  GetProperty(3, &kind);
  RunVintage(d, block, bytes, kind == 2, d.fullDry);
  return 0;
}

// Adds each channel's reverb to its dry signal in place. The caller has checked that the design's
// total fits the delay memory; nothing here checks it again.
void CReverb::RunVintage(const Design& design, uint8_t* block, int32_t bytes, bool isFloat, bool fullDry) {
  // A mix of 0.3 gives wet 0.3 and dry 0.7, or dry 1 with the full dry mix.
  const float wet = design.mix, dry = fullDry ? 1.0f : 1.0f - design.mix;
  const float a = design.cutoff, b = 1.0f - a;
  const int32_t total = design.total;
  const int32_t* lengths = design.lengths;
  // Silence: a memory that decayed away is cleared, so denormals never build up.
  float sum = 0.0f;
  // Reads at most 128 samples spread over the memory: a total of 8792 gives a stride of 69. The
  // loop ends early once the sum shows sound.
  const int32_t stride = total / 128 + 1;
  for (int32_t i = 0; i < total && sum < 0.00001f; i += stride) sum += std::fabs(delay_[i]);
  if (sum < 0.00001f) {
    std::memset(delay_, 0, static_cast<size_t>(total) * 4);
    std::fill(std::begin(combState_), std::end(combState_), 0.0f);
  }
  int32_t start[kLines];
  // The lines lie end to end in the one memory, each starting where the one before it ends.
  for (int k = 0, s = 0; k < kLines; s += lengths[k], ++k) start[k] = s;
  // Gives the oldest sample of line k as a reference and moves the position on. The caller reads
  // it, then writes the new sample into the same slot, which comes round again after lengths[k]
  // calls.
  auto next = [&](int k) -> float& {
    float& v = delay_[start[k] + positions_[k]];
    if (++positions_[k] >= lengths[k]) positions_[k] = 0;
    return v;
  };
  auto channel = [&](float in, int combs, int allpasses) {
    float s = 0.0f;
    for (int k = combs; k < combs + 6; ++k) {
      if (lengths[k] <= 0) continue;
      float& d = next(k);
      const float v = d;
      // One-pole smoothing of the feedback: a cutoff of 1 leaves it undamped, smaller values dull
      // each repeat more. Only the feedback is smoothed; the sum takes the plain v.
      combState_[k] = v * a + b * combState_[k];
      d = in - combState_[k] * design.combGain[k];
      s += v;
    }
    s /= 6.0f;
    for (int k = allpasses; k < allpasses + 2; ++k) {
      if (lengths[k] <= 0) continue;
      float& d = next(k);
      const float v = d;
      // An input of 1 into an empty line stores 0.707 and gives -1. When the 0.707 comes out with
      // no new input, it is heard as it is and 0.5 goes back in.
      d = (s + v) * 0.70710677f;
      s = v - s;
    }
    return s;
  };
  const int32_t frames = bytes / (isFloat ? 8 : 4);
  for (int32_t i = 0; i < frames; ++i) {
    float inL, inR;
    if (isFloat) {
      // Float samples are raised to the 16-bit scale, so the silence threshold and the limits
      // below fit both formats.
      inL = reinterpret_cast<float*>(block)[2 * i] * 32768.0f;
      inR = reinterpret_cast<float*>(block)[2 * i + 1] * 32768.0f;
    } else {
      inL = reinterpret_cast<int16_t*>(block)[2 * i];
      inR = reinterpret_cast<int16_t*>(block)[2 * i + 1];
    }
    // One call per channel and frame, as each call moves its lines on by one sample.
    const float sL = channel(inL, 0, 12), sR = channel(inR, 6, 14);
    // A fifth of the other channel's reverb crosses over; the dry part stays on its own side.
    const float outL = std::clamp(wet * (0.8f * sL + 0.2f * sR) + dry * inL, -32768.0f, 32767.0f);
    const float outR = std::clamp(wet * (0.8f * sR + 0.2f * sL) + dry * inR, -32768.0f, 32767.0f);
    if (isFloat) {
      reinterpret_cast<float*>(block)[2 * i] = outL / 32768.0f;
      reinterpret_cast<float*>(block)[2 * i + 1] = outR / 32768.0f;
    } else {
      reinterpret_cast<int16_t*>(block)[2 * i] = static_cast<int16_t>(outL);
      reinterpret_cast<int16_t*>(block)[2 * i + 1] = static_cast<int16_t>(outR);
    }
  }
}

// Any index but 0 and 1 changes nothing and reports -1 twice. The returned array is a member that
// the next call overwrites.
const int32_t* CEasyReverb::SetGraphPoint(int index, float position) {
  if (index != 0 && index != 1) {
    changed_[0] = changed_[1] = -1;
    return changed_;
  }
  return SetGraphPosition(this, index == 0 ? 2 : 1, position, changed_);
}

float CEasyReverb::GetGraphPoint(int index) {
  if (index != 0 && index != 1) return 0.0f;
  return GraphPositionOf(this, index == 0 ? 2 : 1);
}

// The base gets false, so the preset kind's ranges are the only ones declared. DefineParameters
// runs this class's version here, and the rooms follow once their ids exist.
CReverbNone::CReverbNone(const TAFXStreamInfo* stream) : CEasyReverb(false, stream, 0x2) {
  SetEffectIdField(24);
  DefineParameters();
  AddRoomPresets();
  Reset();
}

int CReverbNone::DefineParameters() {
  DeclareParameters(true);
  return 0;
}
