#pragma once
// The echo and delay effects of the real-time chains: one class whose kinds
// differ in id, parameter ranges and defaults, over a ring of future output.
// The echo routine writes one to four echoes at multiples of the delay (or,
// with feedback at its maximum, a recursive echo); the multi-tap routine
// feeds five fixed taps from the output.
#include <cstdint>
#include <mutex>

#include "effects/framework/audio_effect.h"
#include "effects/framework/chain_block_epoch.h"

// A ring of future output values; its block comes from the effect memory.
class CRingBuffer {
 public:
  CRingBuffer() = default;
  virtual ~CRingBuffer() { Free(); }
  CRingBuffer(const CRingBuffer&) = delete;
  CRingBuffer& operator=(const CRingBuffer&) = delete;
  // Frees any old block, allocates and clears a new one; false for 0 bytes
  // or when memory ran out.
  bool Allocate(uint32_t bytes);
  void Reset(bool clear);
  void Free();
  bool Allocated() const { return data_ != nullptr; }
  uint32_t Size() const { return size_; }
  uint8_t* Data() const { return data_; }
  // The read position, in values of the kind the routine uses.
  uint32_t position = 0;

 private:
  uint32_t size_ = 0;
  uint8_t* data_ = nullptr;
};

class CEchoDelay : public CAudioEffect {
 public:
  struct Range {
    float minimum, maximum, def;
  };
  struct Kind {
    AudioEffectId id;  // the id the effect reports
    Range dryWet, delay, feedback;
    int32_t minDelay, maxDelay;  // values
    bool multiTap;
  };
  CEchoDelay(const Kind& kind, const TAFXStreamInfo* stream);
  ~CEchoDelay() override;

  AudioEffectId GetEffectId(int = 0) override { return kind_.id; }
  bool IsActive() override { return HasAudibleSetting(0) && CAudioEffect::IsActive() && !IsBypassed(); }
  int DefineParameters() override;
  // Point 0 drives the dry/wet relation, point 1 the delay length.
  const int32_t* SetGraphPoint(int index, float position) override;
  float GetGraphPoint(int index) override;
  int AllocateEngine() override { return afx::kCreated; }
  int FreeEngine() override;
  // Not on the audio thread. The ring is made at play start, at its
  // largest, so that blocks never allocate; it goes at the global stop.
  int OnGlobalPlayStart() override;
  int OnGlobalPlayStop() override;
  int OnLocalPlayStart() override;
  int OnLocalPlayStop() override;
  // Audio thread: in place; 0 (a block without a ring passes dry), or the
  // block check's error. Never allocates nor waits.
  int ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) override;

 private:
  void FreeRing();
  uint32_t EchoRingBytes(int feedback) const;
  uint32_t LargestRingBytes() const;
  void EchoFloat(float* v, int32_t n, float g, int32_t D, int F);
  void Echo16(int16_t* v, int32_t n, float g, int32_t D, int F);
  void MultiTapFloat(float* v, int32_t n, float g, int32_t D);
  void MultiTap16(int16_t* v, int32_t n, float g, int32_t D);

  Kind kind_;
  CRingBuffer ring_;
  uint32_t ringValues_ = 0;  // values in use
  int32_t ringFeedback_ = -1;
  int32_t ringKind_ = 0;     // sample kind the ring holds (multi-tap)
  std::mutex processLock_;
  int32_t changed_[2] = {-1, -1};
  // The settings a chain block runs, read at its first piece.
  rx::effects::BlockSettingsGate settingsGate_;
  float blockWet_ = 0.0f;
  int32_t blockDelay_ = 0;
  int blockFeedback_ = 0;
};

// The kind an id is made as (null for an id the family does not make).
const CEchoDelay::Kind* FindEchoKind(AudioEffectId id);

// The kinds by name: they differ only in their row of the kind table.
class CEchoFeedback : public CEchoDelay {
 public:
  using CEchoDelay::CEchoDelay;
};
class COneDelay : public CEchoDelay {
 public:
  using CEchoDelay::CEchoDelay;
};
class CReverbFeedback : public CEchoDelay {
 public:
  using CEchoDelay::CEchoDelay;
};
template <AudioEffectId kId, class Base>
class CEchoKind : public Base {
 public:
  explicit CEchoKind(const TAFXStreamInfo* stream) : Base(*FindEchoKind(kId), stream) {}
};
using CEchoNone = CEchoKind<46, CEchoFeedback>;
using CUltraShortEF = CEchoKind<43, CEchoFeedback>;
using CMediumEF = CEchoKind<44, CEchoFeedback>;
using CLongEF = CEchoKind<45, CEchoFeedback>;
using CEcho8 = CEchoKind<47, CEchoFeedback>;
using CEcho4 = CEchoKind<48, CEchoFeedback>;
using CEcho2 = CEchoKind<49, CEchoFeedback>;
using CEchoNormal = CEchoKind<50, CEchoFeedback>;
using CEchoMetallic = CEchoKind<51, CEchoFeedback>;
using COneDelayNormal = CEchoKind<53, COneDelay>;
using CMultiTapNormal = CEchoKind<55, CReverbFeedback>;
