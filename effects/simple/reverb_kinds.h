#pragma once
// The reverb of the real-time chains. Below vintage mode 1 it runs its own
// small stereo reverb (six damped combs and two allpasses per channel over
// one delay memory); from 1 on the room reverb engine processes, in room
// v - 1 (above 8 the last). The engine's memory is made at play start; its
// settings reach the audio thread by a handover, so a block never waits.
#include <cstdint>

#include "effects/framework/audio_effect.h"
#include "effects/framework/chain_block_epoch.h"
#include "effects/framework/design_handover.h"
#include "effects/reverb/room_reverb_engine.h"

class CReverb : public CAudioEffect {
 public:
  static constexpr int kLines = 16;  // 12 combs (6 left, 6 right), 4 allpasses
  // `switchWord` as the base takes it: 0 on, 0x2 switched off.
  CReverb(bool defineParameters, const TAFXStreamInfo* stream, uint32_t switchWord = 0);
  ~CReverb() override;

  AudioEffectId GetEffectId(int = 0) override { return 22; }
  bool IsActive() override;
  int DefineParameters() override;
  int OnGlobalPlayStart() override;
  int OnGlobalPlayStop() override;
  // Makes the delay memory for the longest lines at the stream's rate, so
  // that neither blocks nor later changes allocate.
  int OnLocalPlayStart() override;
  int OnLocalPlayStop() override;
  // Audio thread. Interleaved stereo, in place: -2 for a block of 3 bytes or
  // less; 0 otherwise (without delay memory, before a play start, the
  // block passes dry). Never allocates nor waits.
  int ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int OnParametersChanged(int32_t id) override;

  const int32_t* LineLengths() const { return made_.lengths; }
  // Tests: the lock a redesign holds.
  std::mutex& DesignLock() { return design_.DesignLock(); }
  // Tests: the engine as the last block (or play start) left it.
  const rx::reverb::RoomReverbEngine& RoomEngine() const { return room_; }

 protected:
  // The ranges of the chains' preset kinds differ from the plain reverb's.
  void DeclareParameters(bool presetKind);
  void AddRoomPresets();
  int32_t changed_[2] = {-1, -1};

 private:
  // What a block runs: made on the settings thread, taken whole by a block.
  struct Design {
    int32_t lengths[kLines] = {};
    float combGain[12] = {};
    int32_t total = 0;  // sum of the line lengths
    float mix = 0.5f;
    float cutoff = 0.5f;
    uint32_t lines = 0;  // a new value: the lines start empty
    // The engine switch and the full dry mix travel with the lines, so a
    // block takes a switch and what it switched to in one step (the room
    // engine's settings are handed over before the switch that needs them).
    bool room = true;
    bool fullDry = false;
  };
  // The room engine's settings as the settings thread made them last.
  struct RoomSettings {
    rx::reverb::ReverbEffectParams params{};
    int32_t rate = 44100;
    bool made = false;
  };
  bool EnsureDelayMemory(int32_t floats);
  // Not on the audio thread, with no block running: the engine takes the
  // settings made last.
  void ApplyStagedRoomSettings();
  void FreeDelayMemory();
  void RunVintage(const Design& d, uint8_t* block, int32_t bytes, bool isFloat, bool fullDry);

  rx::reverb::RoomReverbEngine room_;
  DesignHandover<RoomSettings> roomSettings_;
  Design made_;  // settings thread
  DesignHandover<Design> design_;
  // Made and freed at play start and stop; blocks only use it.
  float* delay_ = nullptr;
  int32_t delayFloats_ = 0;
  // Audio thread.
  float combState_[12] = {};
  int32_t positions_[kLines] = {};
  uint32_t lines_ = 0;
};

// The rack's reverb: point 0 drives the dry/wet mix, point 1 the reverb time.
class CEasyReverb : public CReverb {
 public:
  CEasyReverb(bool defineParameters, const TAFXStreamInfo* stream, uint32_t switchWord = 0)
      : CReverb(defineParameters, stream, switchWord) {}
  const int32_t* SetGraphPoint(int index, float position) override;
  float GetGraphPoint(int index) override;
};

// The kind the track chains and the factory's preset ids (24 to 30) use.
// It comes up switched off, as the chain members do that the user has not
// asked for: a track or object chain sounds with it only once the user
// switches it on (its dialog does so when it opens).
class CReverbNone : public CEasyReverb {
 public:
  explicit CReverbNone(const TAFXStreamInfo* stream);
  AudioEffectId GetEffectId(int = 0) override { return 24; }
  int DefineParameters() override;
};
