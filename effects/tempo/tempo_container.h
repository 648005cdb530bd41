#pragma once
// The tempo/pitch/resample container: one tempo/pitch effect (148) and one
// resampler (149), of which exactly one works; switching hands the tempo
// over so the speed does not jump. The accessor finds, switches and sets
// the members for the dialogs and the object settings.
#include <cstdint>
#include <memory>

#include "effects/chains/chain_core.h"

namespace rx {
struct PlayListEntry;
struct ProjektInfo;
}  // namespace rx

class CTempoPitchResampleEffContainer;

// What the container's time-stretch/pitch-shift/resample dialog holds on
// to: the container it edits.
struct TempoPitchDialogLink {
  CTempoPitchResampleEffContainer* container = nullptr;
};

class CTempoPitchResampleEffContainer : public CAudioEffChain {
 public:
  explicit CTempoPitchResampleEffContainer(const TAFXStreamInfo* stream = nullptr);
  const char* GetEffectName() override { return "Tempo-Pitch/Resample effect"; }
  AudioEffectId GetEffectId(int = 0) override { return 150; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  int SetProperty(int key, int32_t value) override;
  int DefineParameters() override;
  // The dialog the user interface registers for id 150, through the
  // container's link: 2 when it ended with OK, else 3 (also when none is
  // registered where there is no window).
  int OpenDialog(EffectDialogContext* context) override;
  int OnParametersChanged(int32_t id) override;
  // The framework's pending-change and rebuild steps end in the container's
  // own two operations below.
  int CommitParameterChanges(uint32_t bits, uint32_t flags) override { return ApplyPendingChanges(bits, flags); }
  int RemoveIdleEffects(uint32_t flags) override { return RebuildChain(flags); }
  // Option bit 1 applies the effect selection: the selected member is
  // switched on and the other off, handing the tempo over (the resampler
  // takes it as a factor and as semitones). Returns 0.
  int ApplyPendingChanges(uint32_t ignored, uint32_t option);
  // When neither member works (each switched off, or on without an audible
  // setting) both go and 0 is answered; else the member count, -1 when a
  // member is itself a chain. The object chain then drops an empty
  // container.
  int RebuildChain(uint32_t ignored);

  // The link the dialog works through, made on first need; null before.
  [[nodiscard]] TempoPitchDialogLink* DialogLink() const { return dialogLink_.get(); }

 private:
  void MakeDialogLink();

  std::unique_ptr<TempoPitchDialogLink> dialogLink_;
};

constexpr int32_t kEffectSelectionParameter = 5;
// The two members the container selects between.
constexpr int32_t kTempoPitchId = 148;
constexpr int32_t kResamplerId = 149;

// Registers the container with the effect factory.
void RegisterTempoPitchEffects();

class TempoPitchResampleAccess {
 public:
  // which: 0 the tempo/pitch member, 1 the resampler, -1 the active one.
  TempoPitchResampleAccess& SetContainer(CAudioEffect* container) {
    container_ = container;
    return *this;
  }
  CAudioEffect* GetMemberEffect(int which) const;
  CAudioEffect* GetActiveEffect() const;
  void SelectResample();
  bool SelectTempoPitch();
  // While the tempo/pitch member is selected but the resampler still plays
  // (or the member sits switched off with an audible setting), the
  // selection is applied again; the member keeps its tempo and pitch.
  void ResyncTempoPitchSelection();
  // The same for a selected resampler, which keeps its factor.
  void ResyncResampleSelection();
  // The object of the project whose chain holds the active member.
  rx::PlayListEntry* FindObjectOfActiveEffect(rx::ProjektInfo* project) const;
  void SetEffectParameter(int which, int32_t parameterId, float value, uint32_t flags);
  // x near 0 counts as 1; the members keep the inverse as parameter 0.
  void SetTempoFactor(int which, float x, uint32_t flags);
  float GetEffectParameter(int which, int32_t parameterId) const;
  float GetTempoFactor(int which) const;

 private:
  // The resync of the member `selection` selects, keeping its first
  // keptParameters parameters.
  void Resync(float selection, int32_t selectedId, int32_t otherId, int keptParameters);

  CAudioEffect* container_ = nullptr;
};
