// The dynamics of engine kind 7: the effect's input runs through delay-line
// bank 0, which offline reads the look-ahead ahead of time and in real time
// holds its output back instead, then through the processor.
#include <algorithm>
#include <cmath>

#include "effects/dsp/dsp_engine.h"
#include "effects/compute/level_meters.h"

namespace {

// The numbers are the effect's own parameter indices, so they must not be renumbered to close the
// gaps.
enum DynamicsParameter : int32_t {
  kCenter = 0, kRatio = 1, kThreshold = 2, kAttack = 4, kRelease = 5, kTyp = 6, kVolband = 7, kBypass = 8,
  kSoft = 9, kLimitThres = 10, kCompGain = 11, kExpanThres = 12, kExpanRatio = 13, kTimeMode = 14, kCompMode = 15,
  kPrevLen = 30, kVersion = 31,
};

}  // namespace

// The look-ahead the processor may hold: the effect's preview length in
// the detector modes that look ahead, none in the others.
static int32_t PreviewFrames(EngineEffectLink* e, int16_t mode) {
  // Modes 4 to 6 give 0. In the others the length is cut to whole frames within 0 to 12000, so
  // 15000 becomes 12000.
  return (mode < 4 || mode > 6) ? std::clamp(static_cast<int32_t>(e->GetEngineParameter(kPrevLen)), 0, 12000) : 0;
}

// Overwrites just the fields that have a parameter; the rest of the settings keep what the caller
// put there. Whole-number values lose their fraction.
void ReadDynamicsParameters(EngineEffectLink* e, AdvancedDynamicsSettings* s) {
  if (e == nullptr || s == nullptr) return;
  s->attack = e->GetEngineParameter(kAttack);
  s->release = e->GetEngineParameter(kRelease);
  s->center = e->GetEngineParameter(kCenter);
  s->expan_thres = e->GetEngineParameter(kExpanThres);
  s->ratio = e->GetEngineParameter(kRatio);
  s->expan_ratio = e->GetEngineParameter(kExpanRatio);
  s->threshold = e->GetEngineParameter(kThreshold);
  s->limit_thres = e->GetEngineParameter(kLimitThres);
  s->soft = e->GetEngineParameter(kSoft);
  s->typ = static_cast<int32_t>(e->GetEngineParameter(kTyp));
  // The step through int32_t matters: converting a negative float directly to an unsigned type is
  // undefined, while a negative int32_t wraps in a defined way.
  s->comp_mode = static_cast<uint32_t>(static_cast<int32_t>(e->GetEngineParameter(kCompMode)));
  s->time_mode = static_cast<int16_t>(e->GetEngineParameter(kTimeMode));
  s->volband = e->GetEngineParameter(kVolband);
  s->comp_gain = e->GetEngineParameter(kCompGain);
}

// UpdateDynamicsState uses this to hand the effect the values as they stand after
// SetupAdvancedDynamicsState.
void WriteDynamicsParameters(EngineEffectLink* e, const AdvancedDynamicsSettings& s) {
  if (e == nullptr) return;
  e->SetEngineParameter(kAttack, s.attack);
  e->SetEngineParameter(kRelease, s.release);
  e->SetEngineParameter(kCenter, s.center);
  e->SetEngineParameter(kExpanThres, s.expan_thres);
  e->SetEngineParameter(kRatio, s.ratio);
  e->SetEngineParameter(kExpanRatio, s.expan_ratio);
  e->SetEngineParameter(kThreshold, s.threshold);
  e->SetEngineParameter(kLimitThres, s.limit_thres);
  e->SetEngineParameter(kSoft, s.soft);
  e->SetEngineParameter(kTyp, static_cast<float>(s.typ));
  e->SetEngineParameter(kCompMode, static_cast<float>(s.comp_mode));
  e->SetEngineParameter(kTimeMode, static_cast<float>(s.time_mode));
  e->SetEngineParameter(kCompGain, s.comp_gain);
}

// Splits n + e frames into portions of at most n and returns how many were stored, never more than
// maxPortions. For n 512 and e 100 they are 512 and 100.
int32_t DynamicsResetPortions(int32_t n, int32_t e, int32_t* portions, int32_t maxPortions) {
  if (n < 1 || portions == nullptr || maxPortions < 1) return 0;
  e = std::max(e, 0);
  int32_t count = 0;
  const auto push = [&](int32_t v) {
    if (v > 0 && count < maxPortions) portions[count++] = v;
  };
  if (n >= e) {
    push(n);
    push(e);
    return count;
  }
  // The odd remainder goes first and whole blocks follow: n 256 and e 1000 give 232 and then four
  // times 256. If e is a multiple of n the remainder is 0 and push drops it.
  const int32_t k = (n + e) / n;
  push(n + e - k * n);
  for (int32_t i = 0; i < k; ++i) push(n);
  return count;
}

// Takes one block from the effect's input through the delay lines and the processor to the
// effect's output. A reset also refills the delay lines.
void CDSPEngine::ProcessDynamicsBlock(bool asFloat, bool reset, int32_t frames, bool realTime) {
  if (banks_ == nullptr || bandSplit_ == nullptr || frames <= 0) return;
  const bool planar = planar_ != 0;
  // Floats per frame in one band buffer: 1 when each channel has its own, 2 when frames are
  // interleaved. Every count in samples below is frames times this.
  const int32_t fpf = planar ? 1 : 2;
  const int32_t channels = channelCount_;
  DelayLineBank* bank = &banks_->banks[0];
  float* bands[kEngineMaxChannels] = {};
  for (int32_t c = 0; c < channels; ++c) {
    EngineBuffer& b = bandSplit_->channels[c].bands[0];
    // Checked for all channels before any input is read, so an early return consumes nothing.
    if (b.floats < static_cast<int64_t>(frames) * fpf || bank->start[c] == nullptr) return;  // not made for it
    bands[c] = b.data;
  }
  const int32_t a = LookAhead();
  if (reset) {
    // Offline, a reset over 512 frames with a look-ahead of 1000 writes 1512 frames, in portions
    // of 488, 512 and 512, and then reads back 512. In real time no extra frames can be fetched,
    // so the hold supplies the distance.
    const int32_t e = realTime ? 0 : a;
    for (int32_t c = 0; c < channels; ++c) DelayLineBank::ResetChannel(bank, c);
    if (realTime) DelayLineStartHold(bank, a);
    // frames + e in all: the first portion, then whole blocks (a look-ahead
    // of 12000 over small blocks takes far more portions than a list holds).
    int32_t firstPortion = frames;
    (void)DynamicsResetPortions(frames, e, &firstPortion, 1);
    int64_t remaining = static_cast<int64_t>(frames) + e;
    for (int32_t k = 0; remaining > 0; ++k) {
      // Portions are at most one block long, so the band buffers hold them.
      const int32_t n = k == 0 ? firstPortion : static_cast<int32_t>(std::min<int64_t>(frames, remaining));
      remaining -= n;
      // Only the first portion carries the reset flag, here and in the delay-line write; the later
      // ones must continue where it ended.
      ReadEffectInput(served_, bands, n, asFloat, k == 0);
      for (int32_t c = 0; c < channels; ++c) DelayLineWrite(n, bands[c], 0, k == 0, planar, bank, c);
    }
  } else {
    ReadEffectInput(served_, bands, frames, asFloat, false);
    for (int32_t c = 0; c < channels; ++c) DelayLineWrite(frames, bands[c], 0, false, planar, bank, c);
  }
  // The delayed signal goes into the same band buffers that brought the input, so all writes to
  // the bank must be finished by now.
  for (int32_t c = 0; c < channels; ++c) DelayLineReadWithHold(frames, bands[c], reset, planar, bank, c, realTime);

  const int32_t samples = frames * fpf;
  AdvancedDynamicsProcessor* processor = dynamics_[0];
  // A missing effect counts as bypassed. Bypass skips just the processor: the signal has already
  // gone through the delay lines and is still written out below.
  const bool bypassed = served_ == nullptr || served_->GetEngineParameter(kBypass) >= 0.5f;
  if (!bypassed && processor != nullptr) {
    // Requested ahead of BeginBlock so that the request is already pending when this block begins.
    if (reset) processor->RequestReset();
    DynamicsProcessorState* state = processor->BeginBlock();
    const int32_t preview = PreviewFrames(served_, state->s.time_mode);
    (void)RunDynamicsProcessor(state, bands, samples, channels, preview * fpf, planar ? 1 : 0,
                                       &dynRings_[0], served_->Statistics(), false);
  }
  for (int32_t c = 0; c < channels; ++c) WriteEffectOutput(bands[c], frames, asFloat, planar, c);
  // Measured after the processor has worked on the bands in place, so this is the output level,
  // also under bypass.
  dynamicsOutputDb_ = MeasureBlockLevel(nullptr, samples, 0, 1.0f, channels, bands, nullptr);
}

// The delay in frames, worked out from the published settings. The processor counts samples, so an
// interleaved delay of 480 is returned as 240.
int32_t CDSPEngine::DynamicsProcessorDelay() const {
  AdvancedDynamicsProcessor* processor = dynamics_[0];
  if (processor == nullptr || served_ == nullptr) return 0;
  const AdvancedDynamicsSettings s = processor->Published();
  const int32_t fpf = planar_ != 0 ? 1 : 2;
  // The declipper's level adjustment may hold up to 12000 samples.
  const int32_t most = kind_ == 15 ? 12000 : PreviewFrames(served_, s.time_mode) * fpf;
  return AdvancedDynamicsDelay(s, planar_ != 0 ? 1 : 0, dynRings_[0].capacity, most, nullptr) / fpf;
}

// Brings the effect's parameters, the derived settings and the processor into step: read, set up,
// write back, publish.
void CDSPEngine::UpdateDynamicsState() {
  if (served_ == nullptr) return;
  if (served_->GetEngineParameter(kVersion) < 8000.0f) {
    // Settings of an older program: their curve is the configured type 7.
    served_->SetEngineParameter(kTyp, 7.0f);
    // Raising the stored version makes the conversion happen once; otherwise each later update
    // would force the type back to 7.
    served_->SetEngineParameter(kVersion, 8920.0f);
  }
  AdvancedDynamicsProcessor* processor = dynamics_[0];
  if (processor == nullptr) return;
  DynamicsProcessorState st;
  // Starting from the published settings preserves the fields that ReadDynamicsParameters does not
  // fill.
  st.s = processor->Published();
  ReadDynamicsParameters(served_, &st.s);
  SetupAdvancedDynamicsState(&st, planar_ != 0 ? channelCount_ : 0, served_->GetSampleRate());
  WriteDynamicsParameters(served_, st.s);
  // Published last, so the processor receives the settings only once the setup has completed them.
  processor->Publish(st.s);
}
