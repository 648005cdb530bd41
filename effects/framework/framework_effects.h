#pragma once
// The effects that belong to the framework itself: the null effect, the two
// sample-format converters and the facade of a compound-chain member.
#include "effects/framework/audio_effect.h"

class CNULLEffect : public CAudioEffect {
 public:
  CNULLEffect();
  const char* GetEffectName() override { return "no effect"; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
};

class CAFXShortFloatConverter : public CAudioEffect {
 public:
  explicit CAFXShortFloatConverter(const TAFXStreamInfo* stream);
  const char* GetEffectName() override { return "short to float converter"; }
  AudioEffectId GetEffectId(int = 0) override { return 15; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
};

class CAFXMonoStereoConverter : public CAudioEffect {
 public:
  CAFXMonoStereoConverter();
  const char* GetEffectName() override { return "mono to stereo converter"; }
  AudioEffectId GetEffectId(int = 0) override { return 17; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
};

// Stands in a chain or a dialog for one member of a compound chain and
// forwards what matters to it. The compound chain is held without a
// reference of the facade's own.
class CVirtualAudioEffect : public CAudioEffect {
 public:
  CVirtualAudioEffect(uint32_t capabilities, const TAFXStreamInfo* stream);
  void SetCompoundChain(CAudioEffect* compound) { compound_ = compound; }
  CAudioEffect* GetCompoundChain() override { return compound_; }
  // A facade made without its compound (read from a file that stored it as
  // a member of its own) would otherwise answer the first id of its kind
  // and lose which compound it belongs to.
  void SetStandAloneId(AudioEffectId id) { SetEffectIdField(id); }

  int GetEffectClass() override { return AFX_CLASS_FACADE; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  int OnGlobalPlayStart() override { return afx::kNoMemory; }
  int OnGlobalPlayStop() override { return afx::kNoMemory; }
  int OnLocalPlayStart() override { return afx::kNoMemory; }
  int OnLocalPlayStop() override { return afx::kNoMemory; }
  CAudioEffect* GetWorkingEffect(bool addReference) override;
  int DoProcess(uint8_t*, int32_t, void*, EffectWorkBufferSet*) override { return afx::kNoMemory; }
  CAudioEffect* BeginEditCopyInChain(CAudioEffect* chain, bool keep) override;
  CAudioEffect* BeginEditCopy(CAudioEffect**, bool) override { return nullptr; }
  int CommitEditCopy() override;
  CAudioEffect* CancelEditCopy(CAudioEffect** holder) override;
  bool HasEditCopy() override;
  bool Lock(int reason, int ignored = 0) override;
  bool Unlock(int reason) override;

 private:
  CAudioEffect* compound_ = nullptr;
};
