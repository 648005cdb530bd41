#pragma once
// The rack module of the real-time dehisser: noise level and reduction
// knobs, an adaptive mode in which the level follows the measured hiss and
// the knob sets an offset, audio type and quality menus, listening to the
// removed hiss, presets and power. Without a dehisser in the chain the
// module makes no control at all.
//
// User-interface thread only.
#include <string>

#include "effectui/rack/rack_module.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"

namespace rx {

class CDehisserModule : public CAudioFXModule {
 public:
  static constexpr const char* kStripSection = "Dehisser";
  // The controls' keys are written "dehisser" in skins; the reader matches
  // section names without regard to case, so the strip's section serves.

  CDehisserModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CDehisserModule() override;

  TModuleID GetModuleId() const override { return kDehisserModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  void Reset(int mode) override;
  void UpdateControlValues() override;
  void UpdateModeControls() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT, int) override {}
  BOOL OnControlChanged(void*, int) override { return FALSE; }
  BOOL OnKnobChanged(UINT id, int value) override;
  // Listening to the removed hiss ends with OK.
  void OnOK() override;
  void UpdateMeters() override;

  // The texts of the choice tables (the string table's, else English); ""
  // outside them.
  [[nodiscard]] static std::string AudioTypeText(int value);
  [[nodiscard]] static std::string QualityText(int value);

  JN_UniButton& PowerButton() { return power_; }
  JN_UniButton& RemovedHissButton() { return removedHiss_; }
  JN_UniButton& AdaptiveButton() { return adaptive_; }
  JN_UniButton& PresetButton() { return preset_; }
  CJonKnob& NoiseLevelKnob() { return levelKnob_; }
  CJonKnob& NoiseReductionKnob() { return reductionKnob_; }
  JN_Static& NoiseLevelText() { return levelText_; }
  JN_Static& NoiseLevelOffsetText() { return offsetText_; }
  JN_Static& NoiseReductionText() { return reductionText_; }
  JN_Static& PresetLabel() { return presetText_; }
  JN_Static& AudioTypeTxt() { return audioTypeText_; }
  JN_Static& QualityTxt() { return qualityText_; }
  // The first command of the audio type and quality popups.
  [[nodiscard]] int AudioTypeFirstCommand() const { return audioTypeFirst_; }
  [[nodiscard]] int QualityFirstCommand() const { return qualityFirst_; }

 private:
  void OnPowerButton();
  void OnPresetButton();
  void ApplyPresetIndex(int index);
  void OnRemovedHissButton();
  void OnChoiceButton(int32_t parameter, HMENU menu, int first, int count, JN_UniButton& button);
  void OnAdaptiveButton();
  void SetAudioType(int index);
  void SetQuality(int index);
  void UpdateNoiseLevel();
  void SwitchOnFirst();
  [[nodiscard]] bool Adaptive() const;
  void ShowReduction();

  JN_UniButton power_, reset_, preset_, removedHiss_, audioType_, quality_, adaptive_;
  JN_Static presetText_, levelText_, reductionText_, audioTypeText_, qualityText_;
  JN_Static rangeOn_, rangeOff_, offsetText_;
  CJonKnob levelKnob_, reductionKnob_;
  int powerId_ = 0, resetId_ = 0, presetId_ = 0, removedHissId_ = 0, audioTypeId_ = 0, qualityId_ = 0,
      adaptiveId_ = 0;
  int levelKnobId_ = 0, reductionKnobId_ = 0;
  int audioTypeFirst_ = 0, qualityFirst_ = 0;
  HMENU audioTypeMenu_ = nullptr, qualityMenu_ = nullptr;
  bool created_ = false;
};

}  // namespace rx
