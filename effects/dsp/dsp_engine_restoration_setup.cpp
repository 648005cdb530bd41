// Set-up of the compound restoration: the per-length buffers, the effect
// references and the settings a block reads through the bridge, the engine's
// own buffers, the adaptive-floor call, the noise estimate and the filter
// curve scaling.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/frame_layout.h"
#include "effects/dsp/fft_restoration.h"
#include "effects/framework/audio_effect.h"
#include "engine/core/memory.h"

// An index outside 0 to kEngineRefCount - 1 is ignored. The pointer is only stored, and a null one
// unbinds the effect: ReadRestorationParams then leaves that effect's settings as they are.
void CDSPEngine::SetEffectReference(EngineEffectRef ref, CAudioEffect* effect) {
  if (ref >= 0 && ref < kEngineRefCount) refs_[ref] = effect;
}

// Without a hook ScaleNoiseProfile takes playback as stopped.
void CDSPEngine::SetPlaybackRunningHook(bool (*running)()) { playbackRunning_ = running; }

// Can be called again, for instance after a change of length: the state records are made only when
// absent, while the buffers, rings and bindings are brought to the current FFTLength(). A missing
// record or a length out of range returns at once; a failed buffer only clears the result, and the
// rest is still prepared.
bool CDSPEngine::PrepareRestoration(int32_t slots) {
  if (!HasGroup(kGroupFFT)) return false;
  if (restoration_ == nullptr) {
    restoration_ = rx::AllocRecord<RestorationEngineState>(rx::mem::kRestoreWork);
    if (restoration_ == nullptr) return false;
    InitAdaptiveState(&restoration_->adaptive);
  }
  if (settings_ == nullptr) return false;
  if (pipeline_ == nullptr) {
    pipeline_ = rx::AllocRecord<BlockPipelineState>(rx::mem::kRestoreWork);
    if (pipeline_ == nullptr) return false;
    pipeline_->sourceFormat = 1;
  }
  RestorationEngineState& r = *restoration_;
  const int32_t n = FFTLength();
  if (n < 8 || n > kRestorationMaxFFT) return false;
  bool ok = true;
  // Room for the longest transform, whatever n is now, so these requests are the same at each
  // call.
  constexpr int64_t kMaxHalf = kRestorationMaxFFT / 2 + 2;
  // Ensure stands to the left of && so that it runs even after an earlier failure; with ok first,
  // the remaining buffers would be skipped.
  ok = r.workingPrint.Ensure(kMaxHalf) && ok;
  ok = r.peakFlags.Ensure(kMaxHalf) && ok;
  ok = r.bandScratch.Ensure(kMaxHalf) && ok;
  for (ShapedPrintCache& c : r.shapedPrint) {
    ok = c.shaped.Ensure(kMaxHalf) && ok;
    ok = c.source.Ensure(kMaxHalf) && ok;
    // Forces ShapedNoisePrint to shape the print anew on its next use instead of answering the one
    // kept from before this set-up.
    c.valid = 0;
  }
  ok = r.thresholdCurve.Ensure(n / 2 + 2) && ok;
  ok = r.ownPrint.Ensure(n + 2) && ok;
  ok = r.filterCurve.Ensure(n + 2) && ok;
  DenoiserValues& dn = settings_->denoiser;
  ok = dn.print1.Ensure(n + 2) && ok;
  ok = dn.print2.Ensure(n + 2) && ok;
  ok = dn.analysis.Ensure(n + 2) && ok;
  // A new length starts from a curve of ones, which changes no bin it multiplies. A repeat call at
  // the same length keeps the values already there.
  if (r.filterCurve.Present() && r.preparedLength != n)
    std::fill(r.filterCurve.data, r.filterCurve.data + r.filterCurve.floats, 1.0f);
  for (SpectralHistoryRing& ring : r.history) {
    if (ring.slots == nullptr) ok = InitHistoryRing(slots, &ring, n, 5) && ok;
    else ok = ResizeHistoryRing(slots, &ring, n) && ok;
  }
  // The bridge prepares its buffers for n first, because the binding that follows fetches pointers
  // and counts from it.
  if (bridge_ != nullptr) bridge_->PrepareBuffers(n);
  BindRestorationBuffers();
  if (analysis_ != nullptr) AllocAnalysisBuffers();
  // The transform calls use this object only when its size equals the frame length, and otherwise
  // take the general routines.
  if (realFFT_ != nullptr && realFFT_->Size() != n) realFFT_->Init(n);
  r.preparedLength = n;
  // The stage flags move only when every step succeeded; after a failure they keep their former
  // values.
  if (ok) {
    stagesReady_ = 1;
    stagesPending_ = 0;
  }
  return ok;
}

// Undoes PrepareRestoration for the two state records. Rings and buffers go before the record that
// holds their pointers, and the nulled pointers make a second call do nothing. The settings
// records and the bridge stay; FreeSettingsRecords takes those.
void CDSPEngine::ReleaseRestoration() {
  if (restoration_ != nullptr) {
    RestorationEngineState& r = *restoration_;
    for (SpectralHistoryRing& ring : r.history) FreeHistoryRing(&ring);
    for (EngineBuffer* b : {&r.workingPrint, &r.peakFlags, &r.bandScratch, &r.thresholdCurve, &r.ownPrint, &r.filterCurve})
      b->Free();
    for (ShapedPrintCache& c : r.shapedPrint) {
      c.shaped.Free();
      c.source.Free();
    }
    rx::FreeRecord(restoration_, rx::mem::kRestoreWork);
    restoration_ = nullptr;
  }
  if (pipeline_ != nullptr) {
    rx::FreeRecord(pipeline_, rx::mem::kRestoreWork);
    pipeline_ = nullptr;
  }
}

// Either allocation may fail on its own, which is why users test settings_ and bridge_ separately.
void CDSPEngine::MakeSettingsRecords() {
  settings_ = rx::AllocRecord<EngineSettingsRecords>(rx::mem::kRestoreWork);
  if (settings_ != nullptr) {
    // In the spectral stage's formulas a strength of 35 gives an adaptive scale of 10^0 = 1, and a
    // mix of 6 leaves a residual of 10^(-6/20), about 0.5.
    settings_->dehisser.ampfaktor = 35.0f;
    settings_->dehisser.mix = 6.0f;
    // A strength of 50 subtracts 0.4 * 2^2.5, about 2.26 times the print; a mix of 12 leaves about
    // a quarter of what is removed.
    settings_->denoiser.ampfaktor = 50.0f;
    settings_->denoiser.mix = 12.0f;
    std::strcpy(settings_->denoiser.noisePrintName, "Default");
  }
  bridge_ = new (std::nothrow) CDSPParamBridge(this);
}

void CDSPEngine::FreeSettingsRecords() {
  delete bridge_;
  bridge_ = nullptr;
  if (settings_ != nullptr) {
    // PrepareRestoration sized these three buffers; they must be freed while the record holding
    // them still exists.
    settings_->denoiser.print1.Free();
    settings_->denoiser.print2.Free();
    settings_->denoiser.analysis.Free();
    rx::FreeRecord(settings_, rx::mem::kRestoreWork);
    settings_ = nullptr;
  }
}

// Makes the next run forget the last one: with reset at 1 the smoothing state is loaded from the
// first frame's own gain, and with the counter at 0 the look-ahead holds back output until its
// ring has filled again.
void CDSPEngine::WriteStageDefaults() {
  if (restoration_ != nullptr) {
    restoration_->smoothing.reset = 1;
    restoration_->smoothing.blockCounter = 0;
  }
  if (control_ != nullptr) control_->words[6] = 1;  // the next block primes a new run
}

// Copies the multiband settings from the bridge into the record. Integer fields drop the fraction
// towards zero, so 2.9 becomes 2. The answer is 1 even when nothing could be loaded, so it doesn't
// tell success.
int CDSPEngine::LoadMultibandFilterParameters() {
  if (bridge_ == nullptr || settings_ == nullptr) return 1;
  CDSPParamBridge& b = *bridge_;
  MultibandFilterLoad& m = settings_->multibandLoad;
  m.quality = static_cast<int32_t>(b.GetBandParameter("Quality"));
  m.freq1 = static_cast<int32_t>(b.GetBandParameter("freq1"));
  m.freq2 = static_cast<int32_t>(b.GetBandParameter("freq2"));
  m.freq3 = static_cast<int32_t>(b.GetBandParameter("freq3"));
  m.slope = b.GetBandParameter("Flankensteilheit");
  m.twoChannel = static_cast<int32_t>(b.GetBandParameter("TwoChannelFlag"));
  m.filterType = static_cast<int32_t>(b.GetBandParameter("FilterType"));
  m.muteChannel = static_cast<int32_t>(b.GetBandParameter("MuteChannel"));
  m.vol = b.GetMultibandParameter("vol");
  const char* factors[4] = {"faktor1", "faktor2", "faktor3", "faktor4"};
  for (int i = 0; i < 4; ++i) settings_->bandFactors[i] = b.GetMultibandParameter(factors[i]);
  // The step through 32 bits matters: converting a float directly to a 16-bit type is undefined
  // when it doesn't fit, whereas narrowing the integer just keeps the low 16 bits.
  m.scalex = static_cast<int16_t>(static_cast<int32_t>(b.GetBandParameter("scalex1")));
  m.scaley = static_cast<int16_t>(static_cast<int32_t>(b.GetBandParameter("scaley1")));
  return 1;
}

// Copies the bound effects' parameters into params_, which the spectral stage then reads. Flags
// arrive as floats and are split at 0.5.
void CDSPEngine::ReadRestorationParams() {
  RestorationParams& p = params_;
  CDSPParamBridge* b = bridge_;
  if (b == nullptr || restoration_ == nullptr) return;
  const int32_t half = FFTLength() / 2;
  // Without bound effects the settings stay as the engine's owner set them.
  if (EffectReference(kRefDenoiser) != nullptr) {
    // The flag has the opposite sense: a value of 0 switches the denoiser on.
    p.denoiserOn = b->GetDenoiserParameter("bypflag") < 0.5f;
    p.strength = b->GetDenoiserParameter("ampfaktor");
    p.mix = b->GetDenoiserParameter("mix");
    p.subBass = b->GetDenoiserParameter("SubBassFilterFlag") > 0.5f;
    p.invert = b->GetDenoiserParameter("inversflag") > 0.5f;
    p.workMode = static_cast<int32_t>(b->GetDenoiserParameterById(31));
    p.humTracking = b->GetDenoiserParameterById(32) > 0.5f;
    p.adaptive = b->GetDenoiserParameterById(33) > 0.5f;
    p.workQuality = b->GetDenoiserParameterById(34);
    p.audioType = static_cast<int32_t>(b->GetDenoiserParameterById(35));
    p.strengthAdaptive = b->GetDenoiserParameterById(39);
    // The limits keep the peak emphasis 1 + 3 * ratio / 100 between 1 and 4; a ratio of 50 gives
    // 2.5.
    p.humNoiseRatio = std::clamp(b->GetDenoiserParameter("HumNoiseRatio"), 0.0f, 100.0f);
    p.languageOptimized = b->GetDenoiserParameter("LanguageOptimizedFlag") > 0.5f;
    p.camcorder = b->GetDenoiserParameter("CamcorderNoiseFlag") > 0.5f;
  }
  if (EffectReference(kRefDehisser) != nullptr) {
    p.dehisserOn = b->GetDehisserParameterByName("bypflag") < 0.5f;
    p.dhStrength = b->GetDehisserParameterByName("ampfaktor");
    p.dhMix = b->GetDehisserParameterByName("mix");
    p.dhInvert = b->GetDehisserParameterByName("inversflag") > 0.5f;
    p.dhAudioType = static_cast<int32_t>(b->GetDehisserParameter(35));
    p.dhAdaptive = b->GetDehisserParameter(33) > 0.5f;
    p.dhWorkQuality = b->GetDehisserParameter(34);
    p.dhStrengthAdaptive = b->GetDehisserParameter(39);
  }
  if (EffectReference(kRefFFTFilter) != nullptr) {
    p.filterOn = b->GetFilterParameter(14) < 0.5f;
    // The published copy: the user-interface thread never writes into it.
    int32_t count = 0;
    // Until a curve has been published, the pointer found by BindRestorationBuffers serves.
    // Pointer and count must come from the same source, since the stage ignores a curve with fewer
    // than half the frame length in values.
    if (const float* published = noiseCurve_.Acquire(&count)) {
      p.filterCurve = published;
      p.filterCount = count;
    } else {
      p.filterCurve = restoration_->curve;
      p.filterCount = restoration_->curveCount;
    }
  }
  if (EffectReference(kRefCompound) != nullptr) p.sampleRate = b->GetSampleRate();
  (void)half;
}

// Fetches the print and curve pointers from the bridge and publishes copies of them. Call it again
// whenever the bridge's buffers may have moved, as PrepareRestoration does.
void CDSPEngine::BindRestorationBuffers() {
  if (restoration_ == nullptr || bridge_ == nullptr) return;
  const int32_t half = FFTLength() / 2;
  int32_t got = 0;
  PublishNoisePrints();
  restoration_->curve = bridge_->GetFilterBuffer(10, half, &got);
  // A null curve gets a count of 0, whatever the bridge reported.
  restoration_->curveCount = restoration_->curve != nullptr ? got : 0;
  PublishFilterCurve();
}

// Fills the back slot with both channels and publishes them together, so that a reader gets a
// matching pair.
void CDSPEngine::PublishNoisePrints() {
  if (restoration_ == nullptr || bridge_ == nullptr || !boundPrints_.Ready()) return;
  const int32_t half = std::min(FFTLength() / 2, BoundNoisePrints::kBins - 2);
  BoundNoisePrints* next = boundPrints_.Back();
  for (int32_t c = 0; c < 2; ++c) {
    int32_t got = 0;
    const float* print = bridge_->GetBuffer(11 + c, half, &got);
    restoration_->print[c] = print;
    // The count is held to 0..half before it becomes a size: a negative one would turn into a huge
    // copy.
    const int32_t copied = print != nullptr ? std::clamp(got, 0, half) : 0;
    if (copied > 0) std::memcpy(next->values[c], print, static_cast<size_t>(copied) * sizeof(float));
    // Bins past the copied part become zero, clearing what an earlier print left in the slot; a
    // zero print subtracts nothing there.
    std::fill(next->values[c] + copied, next->values[c] + BoundNoisePrints::kBins, 0.0f);
    // Tells a missing print from one whose values are all zero.
    next->present[c] = print != nullptr ? 1 : 0;
  }
  boundPrints_.Publish();
}

void CDSPEngine::PublishFilterCurve() {
  if (bridge_ == nullptr) return;
  int32_t got = 0;
  const float* curve = bridge_->GetFilterBuffer(10, 0, &got);
  // With no usable curve nothing is published, and the last published one stays in force.
  if (curve == nullptr || got < 1 || !noiseCurve_.Ready()) return;
  noiseCurve_.PublishCopy(curve, got);
}

// Hands the levels set by adaptive frames to the effects' parameter 38. Clearing the flags keeps a
// stale level from being written again after adaptive mode is switched off.
void CDSPEngine::WriteBackOutputLevels() {
  if (bridge_ == nullptr) return;
  if (params_.denoiserOutputSet) bridge_->SetDenoiserParameterById(38, params_.denoiserOutputLevel);
  if (params_.dehisserOutputSet) bridge_->SetDehisserParameter(38, params_.dehisserOutputLevel);
  params_.denoiserOutputSet = params_.dehisserOutputSet = false;
}

// Transforms first and second in place, so the caller's samples are replaced by spectra. Mode 0
// builds the dehisser's threshold curve; other modes pass no curve and use the denoiser's adaptive
// strength.
void CDSPEngine::UpdateAdaptiveThreshold(float* first, float* second, SpectralHistoryRing* history,
                                         AdaptiveNoiseState* state, float* magnitude, int32_t n,
                                         const float* noisePrint, int32_t mode, bool skip) {
  if (state == nullptr || first == nullptr || restoration_ == nullptr) return;
  const int32_t half = n / 2;
  if (history != nullptr && history->slots != nullptr && magnitude != nullptr) {
    const SpectralHistorySlot& s = history->slots[history->writeIndex];
    // Without a stored frame, magnitude keeps what the caller put there.
    if (s.magnitude.Present()) std::memcpy(magnitude, s.magnitude.data, static_cast<size_t>(half) * sizeof(float));
  }
  TransformForward(first, n);
  if (second != nullptr) TransformForward(second, n);
  // The print is learned only on a first call in mode 1, ahead of the tracking of the same frame.
  if (state->firstCall != 0 && noisePrint != nullptr && mode == 1 && !skip) LearnNoisePrintBands(noisePrint, half, state);
  TrackNoiseBands(first, second, half, state, 1, false);
  if (mode == 0) {
    // Here skip has no effect; in the other modes it drops the threshold step while the band
    // tracking still runs.
    BuildAdaptiveThreshold(magnitude, restoration_->thresholdCurve.data, n, state, params_.dhStrengthAdaptive, 0);
  } else if (!skip) {
    BuildAdaptiveThreshold(magnitude, nullptr, n, state, params_.strengthAdaptive, 1);
  }
}

// Samples one analysis frame covers, hence the least EstimateNoisePrint accepts. Folded layouts
// reach analysisHalfSpan to both sides of the window's centre.
int64_t CDSPEngine::NoisePrintSpan() const {
  if (fftStage_ == nullptr) return 0;
  const FFTStage& s = *fftStage_;
  const bool folded = s.layout >= 2 && s.layout <= 10;
  return folded ? 2 * static_cast<int64_t>(s.analysisHalfSpan) : s.span;
}

// Averages the magnitude spectra of overlapping frames into n / 2 values at target. With a span of
// 4096, a hop of 1024 and 8192 frames, five starts fit, 0 to 4096. On false the target is
// untouched. It allocates its work vectors on each call.
bool CDSPEngine::EstimateNoisePrint(const float* samples, int64_t frames, int32_t stride, float* target) {
  if (samples == nullptr || target == nullptr || fftStage_ == nullptr || stride < 1) return false;
  const FFTStage& s = *fftStage_;
  const int32_t n = s.fftLength, half = n / 2;
  const int32_t h = s.analysisHalfSpan;
  if (n < 8 || s.analysisCentre == nullptr || s.hop < 1) return false;
  const bool folded = s.layout >= 2 && s.layout <= 10;
  const int64_t span = NoisePrintSpan();
  // Guarantees that the loop runs at least once, so the mean never divides by zero.
  if (frames < span) return false;
  // The two extra floats hold the bin at n / 2.
  std::vector<float> frame(static_cast<size_t>(n) + 2);
  std::vector<double> sum(static_cast<size_t>(half), 0.0);
  int64_t count = 0;
  for (int64_t start = 0; start + span <= frames; start += s.hop) {
    std::fill(frame.begin(), frame.end(), 0.0f);
    // A folded span may exceed n: sample j is added to place j % n, so the sum needs the cleared
    // frame. The window pointer stands at the centre, so its index runs from -h to h - 1.
    if (folded) {
      for (int64_t j = 0; j < span; ++j)
        frame[static_cast<size_t>(j % n)] += samples[(start + j) * stride] * 32768.0f * s.analysisCentre[j - h];
    } else {
      const float q = 4.0f / static_cast<float>(s.span);
      for (int64_t j = 0; j < span; ++j) frame[static_cast<size_t>(j)] = samples[(start + j) * stride] * 32768.0f * s.analysisCentre[j] * q;
    }
    TransformForward(frame.data(), n);
    // Magnitudes are summed, not complex values, as differing phases would cancel noise between
    // frames.
    for (int32_t i = 0; i < half; ++i) sum[static_cast<size_t>(i)] += std::hypot(frame[2 * i], frame[2 * i + 1]);
    ++count;
  }
  for (int32_t i = 0; i < half; ++i) target[i] = static_cast<float>(sum[static_cast<size_t>(i)] / static_cast<double>(count));
  return true;
}

static_assert(NoiseCurveSlots::kCapacity == kRestorationMaxFFT + 2, "a slot holds the longest curve buffer");

namespace {

// The strength exponent a recorded parameter 30 stands for in the curve:
// its default 20 and a value at or below 0.0001 mean none was applied.
float AppliedExponent(float recorded) { return recorded == 20.0f || recorded <= 0.0001f ? 1.0f : recorded; }

}  // namespace

// Keeps the curve as base^exponent * gain, with the unscaled base held by the engine. Each call
// takes in an outside edit, derives gain and exponent from the parameters, and rebuilds from the
// base, so rounding doesn't build up over repeated changes.
void CDSPEngine::ScaleNoiseProfile(bool refreshDisplay) {
  (void)refreshDisplay;  // the filtered-spectrum display belongs to the dialogs
  if (bridge_ == nullptr) return;
  CDSPParamBridge& b = *bridge_;
  const bool playing = playbackRunning_ != nullptr && playbackRunning_();
  const bool filterFlag = EffectReference(kRefFFTFilter) != nullptr;
  if (!filterFlag && !playing) return;
  const int32_t size = FFTLength();
  int32_t got = 0;
  float* curve = b.GetFilterBuffer(10, size, &got);
  const int32_t count = curve != nullptr ? std::min({got, size, NoiseCurveSlots::kCapacity}) : 0;

  float level = b.GetFilterParameter(7);
  float applied = b.GetFilterParameter(9);
  // Limits the gain to between 0.01 and 10; the corrected level is written back even if there is
  // no curve to scale.
  const float clamped = std::clamp(level, -40.0f, 20.0f);
  if (clamped != level) {
    level = clamped;
    b.SetFilterParameter(7, level);
  }
  if (curve == nullptr || count < 1 || !noiseCurve_.Ready()) return;
  // The recorded gain is a divisor below, so zero or less counts as no gain.
  if (applied <= 0.0f) applied = 1.0f;
  const float recordedY = b.GetFilterParameter(30);
  const float appliedY = AppliedExponent(recordedY);
  float* base = noiseCurve_.Base();
  // A curve the engine did not write (a preset, a drawn edit, a file) is
  // the new base: undo the gain and exponent its parameters record.
  if (!noiseCurve_.MatchesWritten(curve, count)) {
    // With a gain of 2 and an exponent of 0.5, a curve value of 6 gives 6 / 2 = 3 and a base of
    // 3^2 = 9; forwards, 9^0.5 * 2 is 6 again.
    const float inverse = 1.0f / appliedY;
    for (int32_t i = 0; i < count; ++i) {
      // Negative values are raised to 0, since a fractional power of one is not a number.
      const float v = std::max(curve[i], 0.0f) / applied;
      base[i] = appliedY == 1.0f ? v : std::pow(v, inverse);
    }
  }

  // The level in dB as it stands: a cut of 0.5 dB is a factor of
  // 10^(-0.5/20) (not one dB more, as a shifted formula for negative levels
  // once gave).
  const float gain = std::pow(10.0f, level / 20.0f);
  bool changed = false;
  if (gain != applied) {
    applied = gain;
    b.SetFilterParameter(9, gain);
    changed = true;
  }
  float y = appliedY;
  // A recorded value at or below 0.0001 switches the exponent off: the mix is not consulted and y
  // stays 1.
  if (recordedY > 0.0001f) {
    const float mix = b.GetFilterParameter(1);
    float wanted = 1.0f;
    // Two straight lines meeting at 1 for a mix of 20: 0 gives 0.05, 10 gives 0.525 and 40 gives
    // 2.
    if (mix < 20.0f) wanted = mix * 0.0475f + 0.05f;
    else if (mix > 20.0f) wanted = (mix - 20.0f) * 0.05f + 1.0f;
    if (wanted != appliedY) {
      if (wanted != 0.0f) y = wanted;  // an exponent of 0 would flatten the curve
      b.SetFilterParameter(30, wanted);
      changed = changed || y != appliedY;
    }
  }
  // The new curve is made whole in the back slot, then shown to the
  // dialogs and handed to the stage; unchanged settings keep the buffer's
  // values bit for bit.
  float* next = noiseCurve_.Back();
  if (changed) {
    for (int32_t i = 0; i < count; ++i) next[i] = (y == 1.0f ? base[i] : std::pow(base[i], y)) * applied;
    std::memcpy(curve, next, static_cast<size_t>(count) * sizeof(float));
  } else {
    std::memcpy(next, curve, static_cast<size_t>(count) * sizeof(float));
  }
  // Lets the next call recognise this curve as the engine's own. Otherwise its scaled values would
  // be taken for an outside edit and the base worked out again from them.
  noiseCurve_.RecordWritten(curve, count);
  noiseCurve_.Publish(count);
}
