#pragma once
// Declicking and decrackling through the outside library, which runs at
// most three instances: the compound chain with its two facade members, the
// two single effects, and the one table that hands the instances out.
#include <cstdint>

#include "effects/chains/chain_core.h"
#include "effects/framework/framework_effects.h"

class CDeclickDecrackChain;

// What the instance table knows of an owner: where its input comes from.
class CDeclickDecrackBase {
 public:
  virtual ~CDeclickDecrackBase() = default;
  // The next `bytes` bytes of float input, or null.
  virtual uint8_t* GetInputBlock(int32_t bytes, uint32_t flags) = 0;
  // The compound chain, when the owner is one (asked for every block, so
  // answered without a type query).
  virtual CDeclickDecrackChain* AsDeclickChain() { return nullptr; }
};

// Instance table operations (one table for the whole program).
// Not on the audio thread (they take the table's lock, allocate and free):
// play start and stop.
int AcquireDscrInstance(CDeclickDecrackBase* owner);
int ReleaseDscrInstance(CDeclickDecrackBase* owner);
// The slot an owner holds (0..2), or -1 (also while it waits).
int GetDscrSlot(const CDeclickDecrackBase* owner);
// Frees the table's buffers and queue (program end).
void ShutdownDscrInstanceTable();

// Audio thread: neither allocates nor waits for the table's lock. The
// owner's next `length` bytes of output, 0 on success.
int ProcessDscr(CDeclickDecrackBase* owner, uint8_t* out, int32_t length, float amount, int level);
// ProcessDscr with the decrackle level as a continuous value (0..4) and the
// declicker's sensitivity (0..100).
int ProcessDscrTuned(CDeclickDecrackBase* owner, uint8_t* out, int32_t length, float amount, float level,
                     float sensitivity);
// How far a block reads ahead of its output at most: one block of the
// library and its delay, in stereo float frames. The latency the effects
// report.
inline constexpr int32_t kDscrReadAheadFrames = (14336 + 2048) / 8;

class CVirtualDeclicker : public CVirtualAudioEffect {
 public:
  explicit CVirtualDeclicker(const TAFXStreamInfo* stream);
  AudioEffectId GetEffectId(int = 0) override { return 212; }
  const char* GetEffectName() override { return "Declicker"; }
  bool HasAudibleSetting(int flag) override;
};

class CVirtualDecrackler : public CVirtualAudioEffect {
 public:
  explicit CVirtualDecrackler(const TAFXStreamInfo* stream);
  AudioEffectId GetEffectId(int = 0) override { return 222; }
  const char* GetEffectName() override { return "Decrackler"; }
  bool HasAudibleSetting(int flag) override;
};

class CDeclickDecrackChain : public CCompoundEffChain, public CDeclickDecrackBase {
 public:
  explicit CDeclickDecrackChain(const TAFXStreamInfo* stream = nullptr);
  AudioEffectId GetEffectId(int = 0) override { return 210; }
  const char* GetEffectName() override { return "Declicker/Decrackler"; }
  uint8_t* GetInputBlock(int32_t bytes, uint32_t flags) override;
  CDeclickDecrackChain* AsDeclickChain() override { return this; }
  // kDscrReadAheadFrames.
  int GetLatency(void* query) override;
  int OnLocalPlayStart() override;
  int OnLocalPlayStop() override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  bool IsActive() override;
  void BeforeFill() override;
  // Whether the declicker works harder around the user's click markers.
  bool UsesClickMarkers();
  CAudioEffect* Declicker() { return FindEffect(211, 0x58); }
  CAudioEffect* Decrackler() { return FindEffect(221, 0x58); }
};

class CEasyAlgoDscr : public CAudioEffect, public CDeclickDecrackBase {
 public:
  CEasyAlgoDscr(AudioEffectId id, const TAFXStreamInfo* stream);
  uint8_t* GetInputBlock(int32_t bytes, uint32_t flags) override;
  int GetLatency(void* query) override;
  int OnLocalPlayStart() override;
  int OnLocalPlayStop() override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;

 protected:
  virtual void GetSettings(float* amount, float* level) = 0;
};

class CDeclicker : public CEasyAlgoDscr {
 public:
  explicit CDeclicker(const TAFXStreamInfo* stream = nullptr, bool define = true);
  const char* GetEffectName() override { return "declicker"; }

 protected:
  void GetSettings(float* amount, float* level) override;
};

class CDecrackler : public CEasyAlgoDscr {
 public:
  explicit CDecrackler(const TAFXStreamInfo* stream = nullptr, bool define = true);
  const char* GetEffectName() override { return "decrackler"; }

 protected:
  void GetSettings(float* amount, float* level) override;
};
