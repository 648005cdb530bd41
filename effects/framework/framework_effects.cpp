/*
 * Sets up the framework's own effects, picks the processing format of the sample converter and
 * forwards the calls of a compound member's facade. The facade processes no audio itself: locks
 * and edit copies go to the compound chain set through SetCompoundChain, and a chain that comes
 * back is searched for the facade's own id. Until a compound is set, the forwarded calls answer
 * null, false or an error code.
 */
#include "effects/framework/framework_effects.h"

CNULLEffect::CNULLEffect() : CAudioEffect(0x2, 0x3, nullptr) { SetEffectIdField(3); }

CAFXShortFloatConverter::CAFXShortFloatConverter(const TAFXStreamInfo* stream) : CAudioEffect(0, 0x2393, stream) {
  SetEffectIdField(15);
}

// The switch happens before the base class runs. Processing format 3 with output format 2 becomes
// 2, while an output format of 0 changes nothing.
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

// With addReference the caller receives a reference it has to release; without it the pointer is
// only borrowed.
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
  // The facade owns no reference, so this one keeps the compound alive through the call and the
  // lookup after it.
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
