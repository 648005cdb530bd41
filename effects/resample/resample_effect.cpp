/*
 * Plays a source at a variable speed by linear interpolation between neighbouring stereo frames,
 * in float or 16-bit. DoProcess settles the ratio, runs the block function for the sample format
 * and then filters the result in place. The phase and the frame read last stay in the effect from
 * block to block, and input not used goes back to the FIFO, so consecutive blocks join without a
 * gap. The low cut is designed once for the whole program under a mutex; AllocateEngine takes a
 * private copy, which lets DoProcess filter without that lock. The factor and pitch parameters
 * express the same speed, and CommitParameterChanges derives one from the other.
 */
#include "effects/resample/resample_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "effects/framework/sample_fifo.h"
#include "engine/services/eq_kernels.h"

namespace {

// The ends of the factor's range; the pitch range in the constructor is worked out from the same
// two numbers, so they have to change together.
constexpr float kMinimumFactor = 0.00001f;
constexpr float kMaximumFactor = 10.0f;
// 1 / log10(2^(1/12)): semitones per decade of speed.
constexpr double kSemitonesPerDecade = 39.863137;

// The low cut every resample effect takes a copy of when it starts.
struct SharedLowCut {
  // Guards the three members below; they are read and written only with it held.
  std::mutex lock;
  rx::dsp::EqBandParams bands[2] = {};
  rx::dsp::EqFilterSection sections[2] = {};
  bool designed = false;
};

// A function-local static is built on first use, and that is thread-safe, so the order of static
// initialisation does not matter.
SharedLowCut& LowCut() {
  static SharedLowCut shared;
  return shared;
}

// Each output frame lies between the frame read last and the one after it,
// so a block needs a frame more than it plays. Slower than 1 a play that
// starts with blocks of a few frames (an in-place chain gives no more than
// the block) runs short in its first blocks only: the frames it cannot
// reach then hold the frame read last while the read position moves on,
// so that from the first block that has its frames on the output is the
// one a full first block gives. At 1 or faster the input never catches up:
// that stays a failure.
bool HoldsWhenStarved(float ratio) { return std::fabs(ratio) < 1.0f; }

}  // namespace

// The answer can be out of date once the lock is released, so CopyLowCut tests the flag again
// under its own lock.
bool IsResampleLowCutDesigned() {
  SharedLowCut& s = LowCut();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.designed;
}

void ResetResampleLowCut() {
  SharedLowCut& s = LowCut();
  std::lock_guard<std::mutex> guard(s.lock);
  s.designed = false;
  std::memset(s.bands, 0, sizeof s.bands);
  std::memset(s.sections, 0, sizeof s.sections);
}

CResampleEff::CResampleEff(const TAFXStreamInfo* stream) : CAudioEffect(2, 0x89, stream) {
  SetEffectIdField(149);
  const double semitone = std::log(std::pow(2.0, 1.0 / 12.0));
  AddParameter(kResampleFactorId, "resample factor", kMinimumFactor, kMaximumFactor, 1.0f, 0);
  // The factor range in semitones: log(0.00001) / semitone is about -199.3 and log(10) / semitone
  // about 39.9. A factor of 1 is pitch 0, so the two defaults agree.
  AddParameter(kResamplePitchId, "pitch factor", static_cast<float>(std::log(0.00001) / semitone),
               static_cast<float>(std::log(10.0) / semitone), 0.0f, 0);
  AddParameter(kResampleAlgorithmId, "resample algorithm", 0.0f, 2.0f, 0.0f, 0);
  AddParameter(kResampleLowCutId, "low cut frequency", -20000.0f, 20000.0f, 0.0f, 1);
  AddParameter(kResampleAutomationId, "flag automation", 0.0f, 1.0f, 0.0f, 0);
  CAudioEffect::Reset();
}

CResampleEff::~CResampleEff() { FreeLowCut(); }

// Falls back to 1 (16-bit) when the property cannot be read or is negative. Other values pass
// through and are refused by SetProcessingKind.
int CResampleEff::ProcessingKind() {
  int32_t kind = 1;
  if (GetProperty(3, &kind) < 0 || kind < 0) kind = 1;
  return kind;
}

// Sets the phase to one whole frame, 1.0 or 0x10000 in 16.16 fixed point, so that the first output
// first loads a real source frame as the previous one. From phase 0 at ratio 0.5 the first output
// would instead be blended from silence. With an unknown kind the state stays zeroed.
int CResampleEff::SetProcessingKind(int kind) {
  ResetReadState();
  if (kind == 2) {
    floatPhase_ = 1.0f;
    return 0;
  }
  if (kind == 1) {
    fixedPhase_ = 0x10000;
    return 0;
  }
  return afx::kBadDefinition;
}

// Leaves the phase at 0, which is not yet a starting position: SetProcessingKind has to follow
// before a new play.
int CResampleEff::ResetReadState() {
  floatPhase_ = 0.0f;
  fixedPhase_ = 0;
  prevLeft_ = prevRight_ = 0.0f;
  prevLeft16_ = prevRight16_ = 0;
  return 0;
}

int CResampleEff::AllocateEngine() {
  const int r = SetProcessingKind(ProcessingKind());
  // The design is picked up here only, so a later change reaches this effect at its next
  // AllocateEngine.
  if (IsResampleLowCutDesigned()) CopyLowCut();
  return r < 0 ? afx::kWrongState : afx::kCreated;
}

int CResampleEff::FreeEngine() {
  ResetReadState();
  FreeLowCut();
  return 0;
}

// Reuses arrays it already has, and keeps both or neither: if one allocation fails, the other is
// released too. DoProcess filters only when both are there. If the design was dropped since the
// caller asked, the copy is zeroed and the result is still 0.
int CResampleEff::CopyLowCut() {
  if (!lowCutBands_) lowCutBands_.reset(new (std::nothrow) rx::dsp::EqBandParams[2]());
  if (!lowCutSections_) lowCutSections_.reset(new (std::nothrow) rx::dsp::EqFilterSection[2]());
  if (!lowCutBands_ || !lowCutSections_) {
    FreeLowCut();
    return afx::kNoMemory;
  }
  SharedLowCut& s = LowCut();
  {
    // The design may be changed from the user-interface thread meanwhile.
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.designed) {
      std::memcpy(lowCutBands_.get(), s.bands, sizeof s.bands);
      std::memcpy(lowCutSections_.get(), s.sections, sizeof s.sections);
    } else {
      std::memset(lowCutBands_.get(), 0, sizeof s.bands);
      std::memset(lowCutSections_.get(), 0, sizeof s.sections);
    }
  }
  // Works on the effect's own copy, so the shared lock is no longer needed.
  rx::ResetFilterStates(lowCutSections_.get(), 2, 3);
  return 0;
}

int CResampleEff::FreeLowCut() {
  lowCutBands_.reset();
  lowCutSections_.reset();
  return 0;
}

// Automation counts even at factor 1 and pitch 0. The small tolerance keeps float rounding from
// passing as a setting.
bool CResampleEff::HasAudibleSetting(int) {
  return std::fabs(ParameterValue(kResampleFactorId) - 1.0f) >= 1e-6f ||
         std::fabs(ParameterValue(kResamplePitchId)) >= 1e-6f || ParameterValue(kResampleAutomationId) > 0.5f;
}

void CResampleEff::OnReset() {
  TAFXFillContext* c = GetFillContext();
  if (!c) return;
  ResetFillContext(c);
  c->restartRequest = 1;
  if (HasFlag(EFFECT_ENGINE_RUNNING)) InitFillContext(c, false);
}

void CResampleEff::UpdateAutomationLinks() {
  const bool on = ParameterValue(kResampleAutomationId) > 0.5f;
  for (int32_t lane : {4, 14, 15, 16}) EnableSourceAutomation(lane, 0, 4, on);
}

int CResampleEff::OnParametersChanged(int32_t id) {
  // An id of -1 stands for all parameters, except that it leaves the shared low-cut design alone.
  if (id == kResampleFactorId || id == -1) ApplyParameterChanges(2);
  if (id == kResamplePitchId || id == -1) ApplyParameterChanges(4);
  if (id == kResampleAlgorithmId || id == -1) ApplyParameterChanges(1);
  if (id == kResampleAutomationId || id == -1) UpdateAutomationLinks();
  // The design changes only while this effect is not playing. A frequency of 0 or below withdraws
  // it; copies already taken by other effects are not touched.
  if (id == kResampleLowCutId && !HasFlag(EFFECT_LOCAL_PLAYING | EFFECT_GLOBAL_PLAYING) &&
      FindParameterIndex(kResampleLowCutId) >= 0) {
    const float f = ParameterValue(kResampleLowCutId);
    SharedLowCut& s = LowCut();
    std::lock_guard<std::mutex> guard(s.lock);
    if (f > 0.0f) {
      for (rx::dsp::EqBandParams& b : s.bands) b = {0.0f, f, 1.0f, rx::dsp::EQ_HIGH_PASS};
      std::memset(s.sections, 0, sizeof s.sections);
      // At this effect's rate: effects learn the stream's rate before they play.
      rx::dsp::DesignEQBands(s.bands, s.sections, 2, GetSampleRate());
      s.designed = true;
    } else {
      s.designed = false;
    }
  }
  return 1;
}

// The change bits are those OnParametersChanged passes: 2 for factor, 4 for pitch, 1 for
// algorithm. With both 2 and 4 set the factor wins. Factor 2 gives log10(2) x 39.863 = 12
// semitones, and pitch -12 gives 2^(-1) = 0.5. A factor of 0 or less has no logarithm, so the
// pitch then stays as it is.
int CResampleEff::CommitParameterChanges(uint32_t engineFlags, uint32_t changeFlags) {
  if (changeFlags & 2) {
    const float factor = ParameterValue(kResampleFactorId);
    if (factor > 0.0f)
      SetParameterValueById(kResamplePitchId, static_cast<float>(std::log10(factor) * kSemitonesPerDecade), false);
  } else if (changeFlags & 4) {
    const double pitch = ParameterValue(kResamplePitchId);
    SetParameterValueById(kResampleFactorId, static_cast<float>(std::pow(std::pow(2.0, 1.0 / 12.0), pitch)),
                          false);
  }
  if ((engineFlags & 4) || (changeFlags & 1)) {
    ResetReadState();
    SetProcessingKind(ProcessingKind());
    return afx::kRewindFifo;
  }
  return 0;
}

int CResampleEff::DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(buffer, bytes, buffers);
  if (check < 0) return check;
  if (!GetFillContext() || !buffer) return afx::kNoMemory;
  int32_t channels = 0;
  if (GetProperty(2, &channels) < 0 || channels != 2) return afx::kNoMemory;
  const int kind = ProcessingKind();
  float ratio = 1.0f;
  float minimum, maximum, def;
  if (GetParameterRangeById(kResampleFactorId, &minimum, &maximum, &def)) {
    // Bypassed, the block still runs through the interpolator at ratio 1, so the read position
    // moves on at normal speed.
    if (!IsBypassed()) ratio = ParameterValue(kResampleFactorId);
    // A ratio of practically 0 is kept out of the clamp, which would raise it to the minimum and
    // turn a stop into a very slow play. It gives a silent block below and takes no input.
    if (std::fabs(ratio) >= 1e-6f) ratio = std::clamp(ratio, minimum, maximum);
  }
  int result = 0;
  if (std::fabs(ratio) >= 1e-6f) {
    // Reports the ratio really used, after bypass and clamp; the record may be null.
    if (auto* tempo = static_cast<TAFXTempoRecord*>(tempoRecord)) {
      tempo->ratio = ratio;
      tempo->flag = ParameterValue(kResampleAutomationId) > 0.5f ? 1 : 0;
    }
    result = kind == 2 ? ResampleBlockFloat(buffer, bytes, ratio, 2) : ResampleBlock16(buffer, bytes, ratio, 2);
    if (result < 0) return result;
  } else {
    std::memset(buffer, 0, static_cast<size_t>(bytes));
  }
  // Filtering after the speed change keeps the cutoff independent of the ratio. Silent blocks pass
  // through as well, so the filter state keeps running during a stop. The frame counts are bytes /
  // 8 for stereo float and bytes / 4 for stereo 16-bit.
  if (lowCutSections_ && lowCutBands_) {
    rx::dsp::EqFilterSection* sections[2] = {&lowCutSections_[0], &lowCutSections_[1]};
    if (kind == 2) {
      rx::ProcessEQBandsFloat(sections, lowCutBands_.get(), 2, reinterpret_cast<float*>(buffer), bytes / 8, 2, 0.0f);
    } else {
      rx::ProcessEQBands16(sections, lowCutBands_.get(), 2, reinterpret_cast<int16_t*>(buffer), bytes / 4, 2, 0.0f);
    }
  }
  return result;
}

// Called only when src has reached end, with the last frame already saved as the previous one.
// True means the caller may go on, either with fresh input or with starved set; in the starved
// case src and end are unchanged and must not be read through.
template <class Sample>
bool CResampleEff::ReadOn(const Sample** src, const Sample** end, int32_t bytes, int channels, float ratio,
                          bool* starved) {
  const int32_t frameBytes = channels * static_cast<int32_t>(sizeof(Sample));
  int32_t got = bytes;
  uint8_t* block = GetInputBlock(bytes, false, nullptr);
  if (block == nullptr) {
    // The next output needs one frame only: what is held may have it though
    // a whole block's worth is not there.
    got = frameBytes;
    block = GetInputBlock(frameBytes, false, nullptr);
  }
  if (block != nullptr) {
    *src = reinterpret_cast<const Sample*>(block);
    *end = *src + (got / frameBytes) * channels;
    return true;
  }
  *starved = HoldsWhenStarved(ratio);
  return *starved;
}

// The output lies between the previous frame and src[0], at the phase. From a fresh start at ratio
// 1.5 the phase becomes 2.5, frames 0 and 1 are consumed, and the output is halfway between frames
// 1 and 2; the next output is exactly frame 3.
int CResampleEff::ResampleBlockFloat(void* out, int32_t bytes, float ratio, int channels) {
  if (!out || bytes <= 0) return afx::kBadFormat;
  if (channels != 1 && channels != 2) return afx::kNoMemory;
  const int frameBytes = channels * 4;
  const int32_t n = bytes / frameBytes;
  const float* src = reinterpret_cast<const float*>(GetInputBlock(bytes, false, nullptr));
  // Holding the last frame covers running out inside a block only; a block that gets no input at
  // the start fails.
  if (!src) return afx::kNoMemory;
  const float* end = src + (bytes / frameBytes) * channels;
  auto* o = static_cast<float*>(out);
  bool starved = false;  // see HoldsWhenStarved
  for (int32_t k = 0; k < n; ++k) {
    floatPhase_ += ratio;
    // Once starved, the phase keeps growing past 1 and nothing is consumed. At ratio 0.5, four
    // held outputs from phase 0 leave it at 2.0; the next block's first output makes that 2.5,
    // skips two frames and is back on time.
    while (!starved && floatPhase_ >= 1.0f) {
      floatPhase_ -= 1.0f;
      prevLeft_ = src[0];
      if (channels == 2) prevRight_ = src[1];
      src += channels;
      // Refills as soon as the input is used up, not at the next step, because the interpolation
      // below reads src[0] for this very output.
      if (src == end && !ReadOn(&src, &end, bytes, channels, ratio, &starved)) return afx::kNoMemory;
    }
    if (starved) {
      o[0] = prevLeft_;
      if (channels == 2) o[1] = prevRight_;
    } else {
      o[0] = prevLeft_ + floatPhase_ * (src[0] - prevLeft_);
      if (channels == 2) o[1] = prevRight_ + floatPhase_ * (src[1] - prevRight_);
    }
    o += channels;
  }
  // Frames read but not consumed are handed back, since the next block has to go on with the one
  // right after the previous frame. Without this they would be lost and the sound would jump.
  if (!starved && src < end) WriteFifo(reinterpret_cast<const uint8_t*>(src), static_cast<int32_t>((end - src) * 4));
  return 0;
}

// The same walk as ResampleBlockFloat with a 16.16 phase: 0x10000 is one source frame, and the low
// 16 bits are the weight of the next frame.
int CResampleEff::ResampleBlock16(void* out, int32_t bytes, float ratio, int channels) {
  if (!out || bytes <= 0) return afx::kBadFormat;
  if (channels != 1 && channels != 2) return afx::kNoMemory;
  const int frameBytes = channels * 2;
  const int32_t n = bytes / frameBytes;
  const int16_t* src = reinterpret_cast<const int16_t*>(GetInputBlock(bytes, false, nullptr));
  if (!src) return afx::kNoMemory;
  const int16_t* end = src + (bytes / frameBytes) * channels;
  // The sign is dropped and the ratio cut to steps of 1/65536: 1.5 becomes 98304.
  const int32_t step = static_cast<int32_t>(std::fabs(ratio) * 65536.0f);
  auto* o = static_cast<int16_t*>(out);
  bool starved = false;  // see HoldsWhenStarved
  for (int32_t k = 0; k < n; ++k) {
    fixedPhase_ += step;
    while (!starved && fixedPhase_ >= 0x10000) {
      fixedPhase_ -= 0x10000;
      prevLeft16_ = src[0];
      if (channels == 2) prevRight16_ = src[1];
      src += channels;
      if (src == end && !ReadOn(&src, &end, bytes, channels, ratio, &starved)) return afx::kNoMemory;
    }
    if (starved) {
      o[0] = static_cast<int16_t>(prevLeft16_);
      if (channels == 2) o[1] = static_cast<int16_t>(prevRight16_);
    } else {
      // The difference of two extremes times the phase needs more than 32 bits.
      o[0] = static_cast<int16_t>(prevLeft16_ + ((static_cast<int64_t>(src[0] - prevLeft16_) * fixedPhase_) >> 16));
      if (channels == 2)
        o[1] = static_cast<int16_t>(prevRight16_ + ((static_cast<int64_t>(src[1] - prevRight16_) * fixedPhase_) >> 16));
    }
    o += channels;
  }
  if (!starved && src < end) WriteFifo(reinterpret_cast<const uint8_t*>(src), static_cast<int32_t>((end - src) * 2));
  return 0;
}

// ---------------------------------------------------------------------------

CInvResampleEffect::CInvResampleEffect(const TAFXStreamInfo* stream) : CResampleEff(stream) {
  // Replaces the id the base constructor has just set.
  SetEffectIdField(156);
  AddCapabilityFlags(0x2080);
}

int CInvResampleEffect::OnLocalPlayStart() {
  if (TAFXFillContext* c = GetFillContext()) c->flags |= 0x10;
  return 0;
}

namespace {

// Ids other than 156 get the plain effect, which is how 147 and 149 share a class. Null when
// memory runs out.
CAudioEffect* MakeResample(AudioEffectId id, const TAFXStreamInfo* stream) {
  if (id == 156) return new (std::nothrow) CInvResampleEffect(stream);
  return new (std::nothrow) CResampleEff(stream);
}

}  // namespace

void RegisterResampleEffects() {
  for (AudioEffectId id : {147, 149, 156}) RegisterAudioEffectConstructor(id, MakeResample);
}
