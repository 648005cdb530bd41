/*
 * Connects the effect's parameters and sample buffers to the spectral engine. MakeEngineBuffers
 * sizes everything from the chosen block length and must come before audio, since ReadFillInput
 * refuses requests larger than those buffers. For each block, RunInPlace reloads the settings and
 * gives the engine the caller's buffer as destination, while ReadFillInput supplies input as
 * separate channels.
 */
#include "effects/enhancers/brilliance_interface.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/frame_layout.h"
#include "effects/framework/audio_effect.h"

// Choices other than 2 and 3 give 512. A value of 2.6 gives 2048 when rounded and 1024 when cut;
// whole numbers give the same length either way.
int32_t CAECBrillianceInterface::BlockLengthOf(float internsolution, bool rounded) {
  const int32_t choice = rounded ? static_cast<int32_t>(std::lround(internsolution)) : static_cast<int32_t>(internsolution);
  return choice == 2 ? 1024 : choice == 3 ? 2048 : 512;
}

void CAECBrillianceInterface::LoadSettings() {
  if (engine_ == nullptr || effect_ == nullptr) return;
  BrillianceSettings& b = engine_->BrillianceParams();
  b.minFreq = effect_->GetParameterValueById(0);
  b.strength = effect_->GetParameterValueById(2);
  b.bypass = static_cast<int32_t>(effect_->GetParameterValueById(3)) != 0;
  b.originalPhase = static_cast<int32_t>(effect_->GetParameterValueById(4)) != 0;
  b.enhancedOnly = static_cast<int32_t>(effect_->GetParameterValueById(6)) != 0;
}

void CAECBrillianceInterface::MakeEngineBuffers(int32_t) {
  // Without an effect, 19 and 1.0 stand in, equal to the declared defaults, so the length is 512.
  const int32_t quality = effect_ != nullptr ? static_cast<int32_t>(effect_->GetParameterValueById(7)) : 19;
  const int32_t n = BlockLengthOf(effect_ != nullptr ? effect_->GetParameterValueById(8) : 1.0f, false);
  engine_->SetFFTLength(n);
  engine_->SetEngineMode(quality);
  engine_->Reconfigure();
  engine_->SetupFFTMode(MapQualityToEngineMode(quality), 4);
  engine_->PrepareRestoration();
  engine_->ResetStream(CDSPEngine::kStreamBrilliance);
  LoadSettings();
  // A hop is at most one FFT length.
  for (std::vector<float>& v : split_) v.assign(static_cast<size_t>(n), 0.0f);
  for (std::vector<int16_t>& v : split16_) v.assign(static_cast<size_t>(n), 0);
  lead_ = 2 * n;
}

bool CAECBrillianceInterface::RunInPlace(void* data, bool asFloat, bool reset, int32_t frames) {
  BlockPipelineState* io = engine_->Pipeline();
  if (io == nullptr) return false;
  LoadSettings();
  io->sourceFormat = asFloat ? 1 : 0;
  if (reset) {
    // Priming runs with no destination set, so it has no caller buffer to write into.
    engine_->SetDestinations(nullptr, nullptr);
    engine_->PrimeRun(channels_);
  }
  if (asFloat) engine_->SetDestinations(nullptr, static_cast<float*>(data));
  else engine_->SetDestinations(static_cast<int16_t*>(data), nullptr);
  engine_->RunBlock(frames, channels_, 4);
  // The buffer belongs to the caller, so the engine must not keep its address after the block.
  engine_->SetDestinations(nullptr, nullptr);
  return true;
}

bool CAECBrillianceInterface::ReadFillInput(int32_t samples, int32_t bytesPerSample, bool, ChannelBufferSet* out) {
  // Checked before TakeInput, so a refused request consumes no input.
  if (out == nullptr || samples < 1 || static_cast<size_t>(samples) > split_[0].size()) return false;
  const int32_t ch = channels_ == 1 ? 1 : 2;
  const int32_t width = bytesPerSample == 2 ? 2 : 4;
  const uint8_t* in = TakeInput(static_cast<int64_t>(samples) * ch * width);
  if (in == nullptr) return false;
  // For stereo, frame 3 of the second channel comes from index 3 * 2 + 1 = 7. The pointers handed
  // out refer to this object's own buffers, which the next call overwrites.
  for (int32_t c = 0; c < ch; ++c) {
    if (width == 2) {
      const auto* w = reinterpret_cast<const int16_t*>(in);
      int16_t* d = split16_[c].data();
      for (int32_t i = 0; i < samples; ++i) d[i] = w[i * ch + c];
      out->channels[c] = d;
    } else {
      const auto* f = reinterpret_cast<const float*>(in);
      float* d = split_[c].data();
      for (int32_t i = 0; i < samples; ++i) d[i] = f[i * ch + c];
      out->channels[c] = d;
    }
  }
  out->count = ch;
  return true;
}
