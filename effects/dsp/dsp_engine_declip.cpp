// The real-time declipper of engine kind 15: the input goes through the
// trackers into an output ring, whose delayed content leaves the block; the
// dry input waits in a second ring of the same delay for bypass and the
// inverse output.
#include <algorithm>
#include <cmath>

#include "effects/dsp/declip.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/compute/level_meters.h"

namespace {

// Repairs land in the output ring, counted back from the sample the
// tracker has just seen.
class RingRepair : public ClipRepairSink {
 public:
  RingRepair(DelayLineBank* bank, int32_t channel, int64_t floatsPerFrame, float gain)
      : bank_(bank), channel_(channel), step_(floatsPerFrame), gain_(gain) {}
  void At(int64_t currentFloat) { current_ = currentFloat; }
  void WriteRepair(const float* values, int32_t count) override {
    const int64_t len = bank_->ringLength;
    float* ring = bank_->start[channel_];
    for (int32_t i = 0; i < count; ++i) {
      int64_t idx = (current_ - static_cast<int64_t>(count - i) * step_) % len;
      if (idx < 0) idx += len;
      ring[idx] = values[i] * gain_;
    }
  }

 private:
  DelayLineBank* bank_;
  int32_t channel_;
  int64_t step_;
  float gain_;
  int64_t current_ = 0;
};

DeclipSettings SettingsOf(EngineEffectLink* e) {
  return MakeDeclipSettings(e->GetEngineParameter(2), e->GetEngineParameter(1), e->GetEngineParameter(0),
                            e->GetEngineParameter(5), e->GetEngineParameter(4), e->GetEngineParameter(3),
                            e->GetEngineParameter(6));
}

float PeakDb(float peak) { return peak > 0.0f ? std::max(-140.0f, 20.0f * std::log10(peak / 32767.0f)) : -140.0f; }

}  // namespace

// Runs the trackers of one channel over `frames` frames just written to the
// output ring from `first` (a float index into the ring).
static void DeclipChannelBlock(DelayLineBank* out, int32_t channel, const float* input, int32_t frames, bool planar,
                               DeclipEngineState* state, int64_t first) {
  const int64_t fpf = planar ? 1 : 2;
  for (int64_t side = 0; side < fpf; ++side) {
    ClipTracker* tracker = &state->trackers[(2 * channel + side) % (2 * kEngineMaxChannels)];
    RingRepair sink(out, channel, fpf, state->settings.outputGain);
    for (int32_t f = 0; f < frames; ++f) {
      const int64_t at = first + f * fpf + side;
      sink.At(at);
      TrackClipSample(tracker, state->settings, input[f * fpf + side], &sink);
    }
  }
}

void CDSPEngine::ProcessDeclipBlock(bool asFloat, bool reset, int32_t frames) {
  if (served_ == nullptr || declip_ == nullptr || banks_ == nullptr || bandSplit_ == nullptr || frames <= 0) return;
  DeclipEngineState* st = declip_;
  st->settings = SettingsOf(served_);
  const bool planar = planar_ != 0;
  const int64_t fpf = planar ? 1 : 2;
  const int32_t channels = channelCount_;
  DelayLineBank* dry = &banks_->banks[0];
  DelayLineBank* wet = &banks_->banks[1];
  float* inputs[kEngineMaxChannels] = {};
  for (int32_t c = 0; c < channels; ++c) {
    BandSplitChannel& ch = bandSplit_->channels[c];
    if (ch.bands[0].floats < frames * fpf || ch.bands[1].floats < frames * fpf ||
        ch.declipWork.floats < frames * fpf || dry->start[c] == nullptr || wet->start[c] == nullptr)
      return;  // not configured for this block length
    inputs[c] = ch.bands[0].data;
  }
  // A reset reads frames + 2022 in all: the first chunk, then whole blocks
  // (the last one shorter for blocks of 2022 and more). Small blocks take
  // hundreds of chunks, so they are counted here rather than listed.
  int64_t remaining = frames;
  int32_t firstChunk = frames;
  if (reset) {
    for (int32_t c = 0; c < channels; ++c) {
      DelayLineBank::ResetChannel(dry, c);
      DelayLineBank::ResetChannel(wet, c);
    }
    for (ClipTracker& t : st->trackers) ResetClipTracker(&t);
    remaining = static_cast<int64_t>(frames) + kDeclipDelay + kDeclipPreRoll;
    (void)DeclipResetChunks(frames, &firstChunk, 1);
  }
  for (int32_t k = 0; remaining > 0; ++k) {
    const int32_t n = k == 0 ? firstChunk : static_cast<int32_t>(std::min<int64_t>(frames, remaining));
    remaining -= n;
    const bool first = reset && k == 0;
    if (n * fpf > bandSplit_->channels[0].bands[0].floats) break;
    ReadEffectInput(served_, inputs, n, asFloat, first);
    for (int32_t c = 0; c < channels; ++c) {
      float* scaled = bandSplit_->channels[c].declipWork.data;
      for (int64_t i = 0; i < n * fpf; ++i) scaled[i] = inputs[c][i] * st->settings.outputGain;
      DelayLineWrite(n, inputs[c], 0, first, planar, dry, c);
      const int64_t at = wet->write[c] != nullptr ? wet->write[c] - wet->start[c] : 0;
      DelayLineWrite(n, scaled, 0, first, planar, wet, c);
      DeclipChannelBlock(wet, c, inputs[c], n, planar, st, first ? 0 : at);
    }
  }
  const bool bypassed = served_->GetEngineParameter(8) >= 0.5f;
  const float b = st->settings.outputGain;
  const int64_t n = frames * fpf;
  float inPeak = 0.0f, outPeak = 0.0f, clipPeak = 0.0f;
  float* outputs[kEngineMaxChannels] = {};
  for (int32_t c = 0; c < channels; ++c) {
    float* in = bandSplit_->channels[c].bands[0].data;
    float* out = bandSplit_->channels[c].bands[1].data;
    DelayLineRead(frames, in, reset, planar, dry, c);
    DelayLineRead(frames, out, reset, planar, wet, c);
    if (st->meterFeed) inPeak = std::max(inPeak, PeakOfFloat(in, static_cast<int32_t>(n)));
    outputs[c] = bypassed ? in : out;
    if (bypassed) continue;
    for (int64_t i = 0; i < n; ++i) {
      float shown = out[i] - in[i];  // what the declipper changed
      if (st->settings.inverse) {
        out[i] = in[i] - out[i] / b;
        shown = out[i] / b;
      }
      if (st->meterFeed) clipPeak = std::max(clipPeak, std::fabs(shown) * 0.25f);
    }
  }
  AdvancedDynamicsProcessor* adjust = dynamics_[0];
  if (!bypassed && st->settings.adjustLevel && adjust != nullptr) {
    // Restored peaks may rise above full scale: a look-ahead limiter at
    // 0 dB keeps them there.
    if (reset) adjust->RequestReset();
    (void)RunDynamicsProcessor(adjust->BeginBlock(), outputs, static_cast<int32_t>(n), channels, 12000,
                                       planar ? 1 : 0, &dynRings_[0], nullptr, true);
  }
  for (int32_t c = 0; c < channels; ++c) {
    WriteEffectOutput(outputs[c], frames, asFloat, planar, c);
    if (st->meterFeed) outPeak = std::max(outPeak, PeakOfFloat(outputs[c], static_cast<int32_t>(n)));
  }
  if (st->meterFeed) {
    st->inputDb = PeakDb(inPeak);
    st->outputDb = PeakDb(outPeak);
    st->clippingDb = PeakDb(clipPeak);
  }
}

void CDSPEngine::PrepareDeclipLevelAdjust() {
  AdvancedDynamicsProcessor* adjust = dynamics_[0];
  if (adjust == nullptr) return;
  DynamicsProcessorState st;
  st.s.typ = 4;
  st.s.time_mode = 4;  // no detector delay: only the limiter's look-ahead
  st.s.comp_mode = kDynNoCeiling | kDynLookAheadLimiter;
  st.s.limit_thres = 0.0f;
  st.s.threshold = -100.0f;
  st.s.attack = 1.0f;
  st.s.release = 100.0f;
  SetupAdvancedDynamicsState(&st, planar_ != 0 ? channelCount_ : 0, served_ != nullptr ? served_->GetSampleRate() : 0);
  adjust->Publish(st.s);
}
