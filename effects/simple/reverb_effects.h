#pragma once
// The reverb of the real-time chains. Below vintage mode 1 it runs its own
// small stereo reverb (six damped combs and two allpasses per channel over
// one delay memory); from 1 on it hands its parameters to the room reverb
// engine and lets that process.
#include <cstdint>
#include <mutex>

#include "effects/framework/audio_effect.h"
#include "platform/dsp/room_reverb.h"

class CReverb : public CAudioEffect {
 public:
  static constexpr int kLines = 16;  // 12 combs (6 left, 6 right), 4 allpasses
  CReverb(bool defineParameters, const TAFXStreamInfo* stream);
  ~CReverb() override;

  AudioEffectId GetEffectId(int = 0) override { return 22; }
  bool IsActive() override;
  int DefineParameters() override;
  int OnGlobalPlayStart() override;
  int OnGlobalPlayStop() override;
  // Makes the delay memory, so that blocks never allocate.
  int OnLocalPlayStart() override;
  int OnLocalPlayStop() override;
  // Interleaved stereo, in place: -2 for a block of 3 bytes or less or
  // when the delay memory cannot be made; 0 otherwise.
  int ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int OnParametersChanged(int32_t id) override;

  const int32_t* LineLengths() const { return lengths_; }
  const rx::dsp::RoomReverbEngine& RoomEngine() const { return room_; }

 protected:
  // The ranges of the chains' preset kinds differ from the plain reverb's.
  void DeclareParameters(bool presetKind);
  void AddRoomPresets();
  int32_t changed_[2] = {-1, -1};

 private:
  bool EnsureDelayMemory();  // under lock_
  void FreeDelayMemory();
  void RunVintage(uint8_t* block, int32_t bytes, bool isFloat);

  rx::dsp::RoomReverbEngine room_;
  std::mutex processLock_;
  float* delay_ = nullptr;
  int32_t delayFloats_ = 0;   // allocated
  int32_t total_ = 0;         // sum of the line lengths
  int32_t lengths_[kLines] = {};
  float combGain_[12] = {};
  float combState_[12] = {};
  int32_t positions_[kLines] = {};
  float mix_ = 0.5f;
  float cutoff_ = 0.5f;
};

// The rack's reverb: point 0 drives the dry/wet mix, point 1 the reverb time.
class CEasyReverb : public CReverb {
 public:
  CEasyReverb(bool defineParameters, const TAFXStreamInfo* stream) : CReverb(defineParameters, stream) {}
  const int32_t* SetGraphPoint(int index, float position) override;
  float GetGraphPoint(int index) override;
};

// The kind the track chains and the factory's preset ids (24 to 30) use.
class CReverbNone : public CEasyReverb {
 public:
  explicit CReverbNone(const TAFXStreamInfo* stream);
  AudioEffectId GetEffectId(int = 0) override { return 24; }
  int DefineParameters() override;
};
