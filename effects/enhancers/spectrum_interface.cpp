#include "effects/enhancers/spectrum_interface.h"

#include <cmath>

#include "effects/dsp/frame_layout.h"
#include "effects/framework/audio_effect.h"
#include "engine/core/locks.h"

void CAECSpectrIntInterface::OnPlayStart() {
  restart_ = true;
  if (engine_ == nullptr) return;
  // The stages are rebuilt here rather than by the first block, which must
  // not allocate.
  const float size = effect_ != nullptr ? effect_->GetParameterValueById(5) : 512.0f;
  StopStages(false);
  ResetStream(static_cast<int32_t>(std::lround(size)));
  PrepareStages();
  const int32_t quality = effect_ != nullptr ? static_cast<int32_t>(effect_->GetParameterValueById(15)) : 11;
  engine_->SetupFFTMode(MapQualityToEngineMode(quality), 6);
}

void CAECSpectrIntInterface::StopStages(bool force) {
  if (engine_ == nullptr) return;
  if (prepared_ || force) engine_->FreeStageBuffers();
  prepared_ = false;
}

int CAECSpectrIntInterface::GetModeLatency(int32_t mode, int32_t fftLength, int32_t* kind, int32_t* bytes) {
  const int32_t half = fftLength / 2;
  int32_t k = 0, b = 0;
  switch (mode) {
    case 3: k = 2000; b = half * 4; break;
    case 4: case 6: case 9: case 11: k = 2000; b = half * 4 - 4; break;
    case 7: k = 3000; b = half * 16; break;
    case 8: k = 3000; b = half * 8; break;
    default: return 0;
  }
  if (kind != nullptr) *kind = k;
  if (bytes != nullptr) *bytes = b;
  return 1;
}

int CAECSpectrIntInterface::GetModeLatency(int32_t* kind, int32_t* bytes) const {
  if (engine_ == nullptr) return 0;
  return GetModeLatency(engine_->FrameMode(), engine_->FFTLength(), kind, bytes);
}

void CAECSpectrIntInterface::ResetStream(int32_t fftLength) {
  if (engine_ == nullptr) return;
  inUse_ = true;
  if (fftLength != engine_->FFTLength()) engine_->SetFFTLength(fftLength);
  engine_->ResetStream(CDSPEngine::kStreamSpectrum);
}

void CAECSpectrIntInterface::PrepareStages() {
  if (engine_ == nullptr || prepared_) return;
  engine_->Reconfigure();
  prepared_ = true;
}

int CAECSpectrIntInterface::ProcessBlock(uint8_t* data, int32_t bytes, int32_t format) {
  if (engine_ == nullptr) return 0;
  rx::DSPLock lock(__FILE__, __LINE__);
  inUse_ = true;
  engine_->SetEngineMode(11);
  if (data == nullptr || bytes <= 0 || (format != 6 && format != 7)) return 1;
  restart_ = false;
  // The designer's edits are played by the spectral stage of path 6; until
  // it runs over the history ring the block passes unchanged, at the
  // effect's reported latency taken by the chain.
  return 1;
}
