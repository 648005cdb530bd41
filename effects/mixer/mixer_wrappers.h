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
  // The row of `id`, which must be one of 302 to 312.
  CVelFXWrapper(AudioEffectId id, const TAFXStreamInfo* stream) : CVelFXWrapper(KindOf(id), stream) {}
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
  CVelFXWrapper(const Kind& kind, const TAFXStreamInfo* stream) : CVelWrapper(kind.capabilities, stream), kind_(kind) {
    SetEffectIdField(kind.id);
  }
  static const Kind& KindOf(AudioEffectId id);
  Kind kind_;
};

// The eleven wrappers, by the slot they stand for (the table of kinds
// gives each its id, name, slot and capability word).
class CVelFXWrapperEQ final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperEQ(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(302, stream) {}
};
class CVelFXWrapperDistortion final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperDistortion(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(303, stream) {}
};
class CVelFXWrapperVolume final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperVolume(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(304, stream) {}
};
class CVelFXWrapperDirectXPre final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperDirectXPre(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(305, stream) {}
};
class CVelFXWrapperDirectXPost final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperDirectXPost(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(306, stream) {}
};
class CVelFXWrapperOldDynamics final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperOldDynamics(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(307, stream) {}
};
class CVelFXWrapperPan final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperPan(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(308, stream) {}
};
class CVelFXWrapperDelay final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperDelay(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(309, stream) {}
};
class CVelFXWrapperGain final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperGain(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(310, stream) {}
};
class CVelFXWrapperAuxSendPre final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperAuxSendPre(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(311, stream) {}
};
class CVelFXWrapperAuxSendPost final : public CVelFXWrapper {
 public:
  explicit CVelFXWrapperAuxSendPost(const TAFXStreamInfo* stream = nullptr) : CVelFXWrapper(312, stream) {}
};

// The wrapper rows, ids 302 to 312 (null for another id).
const CVelFXWrapper::Kind* FindMixerWrapperKind(AudioEffectId id);
// Binds ids 302 to 312 in the effect factory.
void RegisterMixerWrappers();
