// Delay-line sizing of the time-domain kinds and the stream restart of the
// FFT kinds.
#include <algorithm>

#include "effects/dsp/declip.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"

// Sizes the rings of the served kind, sets the delay of its lines, then allocates its work
// buffers. Answers the work length s, which is also stored for StageLength, or 0 without banks and
// for a kind not listed. In kinds 7, 6 and 15 a negative delay picks the default.
int32_t CDSPEngine::ConfigureBuffers(int32_t delay, int32_t reserve) {
  if (banks_ == nullptr) return 0;
  const int32_t b = ServedBlockSamples();
  int32_t s = 0;
  switch (kind_) {
    case 8:
      s = std::max(2 * b, 4102);
      delay = 12000;  // the multiband kind never asks its effect
      for (int32_t line = 0; line < 9; ++line) SetBankRingLength(line, s + 38096, 0);
      if (bandSplit_ != nullptr) bandSplit_->bandLength = s;
      SetLineDelay(delay);
      AllocMultibandBuffers();
      break;
    case 7:
      if (delay < 0) delay = 12000;
      s = std::max(2 * b, 4102);
      SetBankRingLength(8, s + 40096, 0);
      SetBankRingLength(0, s + 38096, 0);
      if (bandSplit_ != nullptr) bandSplit_->bandLength = s;
      SetLineDelay(delay);
      AllocDynamicsBuffers();
      break;
    case 6:
      // A defaulted delay also replaces the caller's reserve. With b = 1024, s is 4102 and each
      // ring in the list gets 4102 + 8000 + 28192 = 40294.
      if (delay < 0) {
        delay = 4000;
        reserve = 4000;
      }
      if (reserve < 0) reserve = 4000;
      s = std::max(2 * b, 4102);
      for (int32_t line : {0, 1, 2, 3, 4, 5, 8}) SetBankRingLength(line, s + 2 * reserve + 28192, 0);
      SetBankRingLength(6, 0, 0);
      SetBankRingLength(7, 0, 0);
      if (enhancer_ != nullptr) enhancer_->workLength = s;
      SetLineDelay(delay);
      AllocEnhancerBuffers();
      break;
    case 15: {
      // A run is repaired when it ends, in the output ring: the ring's delay
      // must hold the longest run it repairs and the samples that end it.
      static_assert(4000 >= kDeclipMaxRun + kDeclipMaxEndWindow + 2);
      if (delay < 0) delay = 4000;
      const int32_t f = mono_ != 0 ? 1 : 2;
      // Block, floor and ring all scale with f: b = 4096 at f = 2 gives s = 8192 and rings of 8192
      // + 22096 = 30288.
      s = std::max(f * b, f * 2048 + 6);
      for (int32_t line : {0, 1, 8}) SetBankRingLength(line, s + f * 11048, 0);
      if (bandSplit_ != nullptr) bandSplit_->bandLength = s;
      SetLineDelay(delay);
      AllocDeclipperBuffers();
      break;
    }
    default:
      return 0;
  }
  return s;
}

void CDSPEngine::SetLineDelay(int32_t delay) {
  if (banks_ == nullptr) return;
  int32_t lines = 0;
  switch (kind_) {
    case 8: lines = 8; break;
    case 7: lines = 1; break;
    case 6: lines = 6; break;
    case 15: lines = 2; break;
    default: return;
  }
  for (int32_t line = 0; line < lines; ++line) banks_->banks[line].delay = delay;
  engineDelay_.store(delay, std::memory_order_relaxed);
}

int32_t CDSPEngine::StageLength() const {
  if (kind_ == 6) return enhancer_ != nullptr ? enhancer_->workLength : 0;
  return bandSplit_ != nullptr ? bandSplit_->bandLength : 0;
}

void CDSPEngine::ResetStream(StreamVariant variant) {
  // A locked stream skips the whole restart, so streamRestarted_ is not raised either.
  if (streamLocked_) return;
  const int32_t n = FFTLength();
  // The transform is set up again only when its size differs from the current FFT length.
  if (variant == kStreamFFT && realFFT_ != nullptr && realFFT_->Size() != n) realFFT_->Init(n);
  if (spectral_ != nullptr) spectral_->blockLength = n;
  if (control_ != nullptr) control_->words[16] = -1000;
  if (output_ != nullptr) {
    for (int32_t& c : output_->counters) c = 0;
    output_->gain = 1.0f;
  }
  if (fftStage_ != nullptr) fftStage_->blockCounter = 0;
  if (variant == kStreamFFT) {
    // A new run primes the pipeline again from silence.
    if (control_ != nullptr) control_->words[6] = 1;
    if (pipeline_ != nullptr) {
      pipeline_->target = 0;
      pipeline_->produced = 0;
      pipeline_->outputRead = pipeline_->outputWrite = 0;
    }
    if (bridge_ != nullptr && settings_ != nullptr) {
      // Both values are read anew through the bridge, so that the run does not start from a gain
      // stored earlier.
      settings_->filter.vol2 = bridge_->GetFilterParameter(7);
      settings_->dehisser.ampfaktor = bridge_->GetDehisserParameter(0);
    }
  }
  streamRestarted_ = true;
}
