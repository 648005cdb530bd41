// The blocks of the spectral enhancers (brilliance, vocoder): the frames go
// through the forward transform, the spectral stage and back.
#include "effects/compute/fft_helpers.h"
#include "effects/dsp/dsp_engine.h"

namespace {

// The program's planned transform where it has one for n; the same
// unscaled forward spectrum either way.
bool Forward(float* block, int32_t n) { return RealFFTForward(block, n) == 0 || RadixFourRealFFT(block, n); }

}  // namespace

void CDSPEngine::ProcessBrillianceBlock(float* block, int32_t n, float* previousPhases, float* outputPhases) {
  if (block == nullptr || n != brillianceStage_.PreparedLength()) return;
  if (!Forward(block, n)) return;
  const bool sampled = brillianceDisplay_ && brillianceStage_.DisplaySampled();
  brillianceStage_.CountDisplayBlock();
  if (sampled) brillianceStage_.AccumulateDisplay(block, false);
  const int32_t rate = served_ != nullptr ? served_->GetSampleRate() : 0;
  const int32_t overlap = fftStage_ != nullptr && fftStage_->overlapCount > 0 ? fftStage_->overlapCount : 4;
  const BrillianceBand band = DeriveBrillianceBand(brillianceSettings_, n, rate, FrameMode());
  brillianceStage_.ProcessSpectrum(block, n, brillianceSettings_, band, overlap, previousPhases, outputPhases);
  if (sampled) brillianceStage_.AccumulateDisplay(block, true);
  TransformInverse(block, n);
}

void CDSPEngine::ProcessVocoderBlock(float* modulator, float* carrier, int32_t n, const float* filterCurve,
                                     float* smoothedEnvelope, int32_t channel) {
  if (modulator == nullptr || carrier == nullptr || n != vocoderStage_.PreparedLength()) return;
  if (!Forward(modulator, n) || !Forward(carrier, n)) return;
  vocoderStage_.ProcessSpectra(modulator, carrier, n, vocoderSettings_, filterCurve, smoothedEnvelope, channel);
  TransformInverse(modulator, n);
}

void CDSPEngine::RunBrillianceStage(bool stereo) {
  if (fftStage_ == nullptr || spectral_ == nullptr) return;
  FFTStage& s = *fftStage_;
  const int32_t n = s.fftLength, half = n / 2;
  float* previous = spectral_->brilliance[0].data;
  float* running = spectral_->brilliance[1].data;
  if (previous == nullptr || running == nullptr || spectral_->brilliance[0].floats < n ||
      spectral_->brilliance[1].floats < n)
    return;
  // Each channel keeps its phases in its own half of the two buffers.
  ProcessBrillianceBlock(s.channels[0].frame.data, n, previous, running);
  if (stereo) ProcessBrillianceBlock(s.secondHalfFrame.data, n, previous + half, running + half);
}
