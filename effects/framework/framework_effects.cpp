#include "effects/framework/framework_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CNULLEffect::CNULLEffect() : CAudioEffect(0x2, 0x3, nullptr) { SetEffectIdField(3); }

CAFXShortFloatConverter::CAFXShortFloatConverter(const TAFXStreamInfo* stream) : CAudioEffect(0, 0x2393, stream) {
  SetEffectIdField(15);
}

int CAFXShortFloatConverter::DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord,
                                       EffectWorkBufferSet* buffers) {
  // A 16-bit output is never produced by narrowing float data.
  if ((GetProcessingFormat() & 1) && GetOutputFormat() != 0 && !(GetOutputFormat() & 1))
    SetProcessingFormat(GetOutputFormat());
  return CAudioEffect::DoProcess(buffer, bytes, tempoRecord, buffers);
}

CAFXMonoStereoConverter::CAFXMonoStereoConverter() : CAudioEffect(0, 0x238B, nullptr) { SetEffectIdField(17); }

// ---------------------------------------------------------------------------

CVirtualAudioEffect::CVirtualAudioEffect(uint32_t capabilities, const TAFXStreamInfo* stream)
    : CAudioEffect(0x2, capabilities, stream) {}

CAudioEffect* CVirtualAudioEffect::GetWorkingEffect(bool addReference) {
  if (compound_ && addReference) compound_->AddReference();
  return compound_;
}

CAudioEffect* CVirtualAudioEffect::BeginEditCopyInChain(CAudioEffect* chain, bool) {
  if (!compound_) return nullptr;
  CAudioEffect* copy = compound_->BeginEditCopyInChain(chain, false);
  return copy ? copy->FindEffect(GetEffectId(), 64) : nullptr;
}

int CVirtualAudioEffect::CommitEditCopy() { return compound_ ? compound_->CommitEditCopy() : afx::kNoMemory; }

CAudioEffect* CVirtualAudioEffect::CancelEditCopy(CAudioEffect**) {
  CAudioEffect* compound = compound_;
  if (!compound) return nullptr;
  compound->AddReference();
  CAudioEffect* untouched = compound->CancelEditCopy(nullptr);
  CAudioEffect* member = untouched ? untouched->FindEffect(GetEffectId(), 64) : nullptr;
  compound->Release();
  return member;
}

bool CVirtualAudioEffect::HasEditCopy() { return compound_ && compound_->HasEditCopy(); }

bool CVirtualAudioEffect::Lock(int reason, int ignored) {
  CAudioEffect* compound = compound_;
  if (!compound) return false;
  compound->AddReference();
  const bool r = compound->Lock(reason, ignored);
  compound->Release();
  return r;
}

bool CVirtualAudioEffect::Unlock(int reason) {
  CAudioEffect* compound = compound_;
  if (!compound) return false;
  compound->AddReference();
  const bool r = compound->Unlock(reason);
  compound->Release();
  return r;
}

// ---------------------------------------------------------------------------

bool ConvertAfxSamples(const uint8_t* in, int inFormat, uint8_t* out, int outFormat, int32_t frames) {
  if (inFormat < 4 || inFormat > 7 || outFormat < 4 || outFormat > 7 || !in || !out || frames < 0) return false;
  const bool inFloat = inFormat & 1, inStereo = inFormat & 2;
  const bool outFloat = outFormat & 1, outStereo = outFormat & 2;
  auto read = [&](int32_t i) -> float {
    if (inFloat) {
      float v;
      std::memcpy(&v, in + 4 * static_cast<size_t>(i), 4);
      return v;
    }
    int16_t v;
    std::memcpy(&v, in + 2 * static_cast<size_t>(i), 2);
    return v / 32768.0f;
  };
  auto write = [&](int32_t i, float v) {
    if (outFloat) {
      std::memcpy(out + 4 * static_cast<size_t>(i), &v, 4);
    } else {
      const float s = std::clamp(std::round(v * 32768.0f), -32768.0f, 32767.0f);
      const int16_t w = static_cast<int16_t>(s);
      std::memcpy(out + 2 * static_cast<size_t>(i), &w, 2);
    }
  };
  // Widening writes more than it reads: go backwards so that in-place works
  // for equal-width calls and nothing is read after being overwritten.
  for (int32_t f = frames - 1; f >= 0; --f) {
    float l, r;
    if (inStereo) {
      l = read(2 * f);
      r = read(2 * f + 1);
    } else {
      l = r = read(f);
    }
    if (outStereo) {
      write(2 * f, l);
      write(2 * f + 1, r);
    } else {
      write(f, inStereo ? (l + r) * 0.5f : l);
    }
  }
  return true;
}
