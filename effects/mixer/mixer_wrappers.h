#pragma once
// Effects that stand for the built-in effects of the mixer's master section,
// so that a chain, the rack and chain files can hold, order and open them
// like any other effect. A wrapper has no parameters: processing runs the
// master section's effect of its slot, its dialog is the section's editor.
#include "effects/framework/audio_effect.h"

class CVelWrapper : public CAudioEffect {
 public:
  explicit CVelWrapper(uint32_t capabilities, const TAFXStreamInfo* stream = nullptr)
      : CAudioEffect(0, capabilities, stream) {
    SetEffectIdField(300);
  }
  const char* GetEffectName() override { return "Velmora 6.0 wrapper basis class"; }
  AudioEffectId GetEffectId(int = 0) override { return 300; }
};

class CVelFXWrapper : public CVelWrapper {
 public:
  // One row of the wrapper table: what distinguishes the eleven wrappers.
  struct Kind {
    AudioEffectId id;
    const char* name;
    int slot;  // TrackFxSlotId
    uint32_t capabilities;
  };
  CVelFXWrapper(const Kind& kind, const TAFXStreamInfo* stream) : CVelWrapper(kind.capabilities, stream), kind_(kind) {
    SetEffectIdField(kind.id);
  }
  const char* GetEffectName() override { return kind_.name; }
  AudioEffectId GetEffectId(int = 0) override { return kind_.id; }
  int Slot() const { return kind_.slot; }
  // Audio thread: the master section's effect of the slot on the stereo
  // block; 0 in every case.
  int ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) override;
  // The master section's editor of the slot for the context's arrangement:
  // 2, or -2 without an open arrangement.
  int OpenDialog(EffectDialogContext* context) override;

 private:
  Kind kind_;
};

// The wrapper rows, ids 302 to 312 (null for another id).
const CVelFXWrapper::Kind* FindMixerWrapperKind(AudioEffectId id);
// Binds ids 302 to 312 in the effect factory.
void RegisterMixerWrappers();
