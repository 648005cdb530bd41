#pragma once
// The varispeed effect: plays its source faster or slower by a factor
// (tempo and pitch together) with linear interpolation between source
// frames, optionally followed by a fixed low cut. Ids 147 and 149 make a
// CResampleEff (it reports 149), 156 the object-chain form
// CInvResampleEffect.
//
// Parameters change on the user-interface thread; DoProcess runs on the
// thread of the chain (the playback thread in real time) and neither
// allocates nor locks.
#include <cstdint>
#include <memory>

#include "effects/framework/audio_effect.h"
#include "platform/dsp/eq_design.h"

inline constexpr int32_t kResampleFactorId = 0;
inline constexpr int32_t kResamplePitchId = 1;
inline constexpr int32_t kResampleAlgorithmId = 3;
inline constexpr int32_t kResampleLowCutId = 7;
inline constexpr int32_t kResampleAutomationId = 17;

class CResampleEff : public CAudioEffect {
 public:
  explicit CResampleEff(const TAFXStreamInfo* stream = nullptr);
  ~CResampleEff() override;

  const char* GetEffectName() override { return "Resample Effect"; }
  AudioEffectId GetEffectId(int = 0) override { return 149; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  bool HasAudibleSetting(int flag) override;
  int AllocateEngine() override;
  int FreeEngine() override;
  int CreateEngineInterface() override { return 0; }
  void OnReset() override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  int OpenDialog(EffectDialogContext*) override { return 4; }
  int OnParametersChanged(int32_t id) override;
  // The changes accumulated by ApplyParameterChanges: factor and pitch kept
  // in step, the read state restarted when the algorithm or engine changed.
  int CommitParameterChanges(uint32_t engineFlags, uint32_t changeFlags) override;
  // Switches the automation of the source's lanes with "flag automation".
  virtual void UpdateAutomationLinks();

  // 0, or -16 for a kind other than 1 (16-bit) or 2 (float).
  int SetProcessingKind(int kind);
  int ResetReadState();
  // Takes a copy of the program-wide low-cut design; -2 without one or
  // when memory ran out (then the effect runs without a low cut).
  int CopyLowCut();
  int FreeLowCut();
  // Interleaved frames of `channels` (1 or 2) from the source at `ratio`
  // source frames per output frame; 0, -8 for no buffer, -2 when the source
  // fails or the channel count is not served.
  int ResampleBlockFloat(void* out, int32_t bytes, float ratio, int channels);
  int ResampleBlock16(void* out, int32_t bytes, float ratio, int channels);

  bool HasLowCut() const { return lowCutSections_ != nullptr; }
  double Phase() const { return floatPhase_; }

 protected:
  float ParameterValue(int32_t id) { return GetParameterValueById(id); }

 private:
  int ProcessingKind();
  // Inside a block, once the frames read are used up: `src` and `end` move
  // to the next `bytes`, or when so many are not there to one frame. With
  // neither, `starved` says whether the block holds its last frame (see
  // HoldsWhenStarved); false when it fails instead.
  template <class Sample>
  bool ReadOn(const Sample** src, const Sample** end, int32_t bytes, int channels, float ratio, bool* starved);

  std::unique_ptr<rx::dsp::EqBandParams[]> lowCutBands_;
  std::unique_ptr<rx::dsp::EqFilterSection[]> lowCutSections_;
  float floatPhase_ = 1.0f;
  float prevLeft_ = 0.0f, prevRight_ = 0.0f;
  int32_t fixedPhase_ = 0x10000;
  int32_t prevLeft16_ = 0, prevRight16_ = 0;
};

class CInvResampleEffect : public CResampleEff {
 public:
  explicit CInvResampleEffect(const TAFXStreamInfo* stream = nullptr);
  AudioEffectId GetEffectId(int = 0) override { return 156; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  int OnLocalPlayStart() override;
  void UpdateAutomationLinks() override {}
};

// The program-wide low-cut design every resample effect copies at its start.
// Designed only from the user-interface thread while no resample effect
// plays; copies are taken under its lock.
bool IsResampleLowCutDesigned();
// For tests: forgets the design.
void ResetResampleLowCut();

// Binds 147, 149 and 156 in the effect factory.
void RegisterResampleEffects();
