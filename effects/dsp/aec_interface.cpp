/*
 * Binds one engine to one effect: the static helpers turn the effect's numbered properties into
 * format, rate and block length with fallbacks, and the overrides answer the engine's callbacks
 * from the same effect.
 */
#include "effects/dsp/aec_interface.h"

#include <algorithm>

#include "effects/framework/audio_effect.h"

CAECInterface::CAECInterface(int32_t kind, CAudioEffect* effect) : effect_(effect) {
  engine_ = new (std::nothrow) CDSPEngine(kind, 1, 0, 2048);
  if (engine_ != nullptr) engine_->SetServedEffect(this);
}

CAECInterface::~CAECInterface() { delete engine_; }

bool CAECInterface::StreamFormat(CAudioEffect* effect, int32_t* channels, bool* asFloat) {
  int32_t format = 0;
  if (effect != nullptr) effect->GetProperty(11, &format);
  // Returns before either output is written, so callers must check the result; format 3 gives two
  // float channels, format 2 two that are not float.
  if (format == 0) return false;
  *channels = (format & 2) != 0 ? 2 : 1;
  *asFloat = (format & 1) != 0;
  return true;
}

int32_t CAECInterface::StreamRate(CAudioEffect* effect) {
  int32_t rate = 0;
  if (effect != nullptr) effect->GetProperty(1, &rate);
  return rate > 0 ? rate : 44100;
}

int32_t CAECInterface::LongestBlock(CAudioEffect* effect) {
  int32_t block = 0;
  if (effect != nullptr) effect->GetProperty(17, &block);
  return std::max(block, 8192);
}

float CAECInterface::GetEngineParameter(int32_t id) {
  if (effect_ == nullptr) return 0.0f;
  float mn = 0, mx = 0, def = 0;
  // An id without a range reads 0, except id 8, which then reports the bypass state.
  if (!effect_->GetParameterRangeById(id, &mn, &mx, &def)) return id == 8 && effect_->IsBypassed() ? 1.0f : 0.0f;
  return effect_->GetParameterValueById(id);
}

void CAECInterface::SetEngineParameter(int32_t id, float value) {
  if (effect_ != nullptr) effect_->SetParameterValueById(id, value, false, true);
}

// Without an effect this answers 0, not StreamRate's fallback of 44100.
int32_t CAECInterface::GetSampleRate() { return effect_ != nullptr ? StreamRate(effect_) : 0; }

bool CAECInterface::IsEffectBypassed() { return effect_ != nullptr && effect_->IsBypassed(); }
