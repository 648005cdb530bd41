#pragma once
// The rack module that edits a chain's reverb (group 21) and echo (group
// 40) together: one power switch for both, and for each a bypass, preset,
// A/B and reset button, a preset name, knobs and a two-ring display. The
// echo's "presets" are eleven echo types; choosing one puts an echo of that
// type into the chain (the tempo types measure their delay at the echo's
// own rate). User-interface thread only.
#include <string>

#include "effectui/rack/rack_module.h"
#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"

namespace rx {

class CReverbEchoModule : public CAudioFXModule {
 public:
  static constexpr int kEchoTypes = 11;
  // The echo types in menu order and their string-table texts.
  static constexpr AudioEffectId kEchoTypeIds[kEchoTypes] = {46, 49, 48, 47, 50, 51, 53, 55, 43, 44, 45};
  static constexpr int kEchoTypeTexts[kEchoTypes] = {40255, 40256, 40257, 40258, 40259, 40260,
                                                     40261, 40262, 40263, 40264, 40265};

  CReverbEchoModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CReverbEchoModule() override;

  TModuleID GetModuleId() const override { return kReverbEchoModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  // 1: echo type "None" and the reverb's preset 1.
  void Reset(int mode) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT, int) override {}
  BOOL OnControlChanged(void* control, int index) override;
  BOOL OnKnobChanged(UINT id, int value) override;

  CAudioEffect* Reverb() const { return effect_; }
  CAudioEffect* Echo() const { return secondEffect_; }
  // The command of an echo type's menu item (menu index 0..10).
  int EchoTypeCommand(int index) const { return FirstPresetCommand() + reverbPresets_ + index; }
  JN_UniButton& Power() { return power_; }
  JN_UniButton& ReverbBypass() { return part_[0].bypass; }
  JN_UniButton& EchoBypass() { return part_[1].bypass; }
  JN_UniButton& ReverbReset() { return part_[0].reset; }
  JN_UniButton& EchoReset() { return part_[1].reset; }
  JN_UniButton& ReverbAB() { return part_[0].ab; }
  JN_UniButton& EchoAB() { return part_[1].ab; }
  JN_Static& ReverbPresetName() { return part_[0].text; }
  JN_Static& EchoPresetName() { return part_[1].text; }
  CJonKnob& ReverbKnob(int i) { return reverbKnobs_[i]; }
  CJonKnob& EchoKnob(int i) { return echoKnobs_[i]; }
  CDualRingCtrl& ReverbRings() { return part_[0].rings; }
  CDualRingCtrl& EchoRings() { return part_[1].rings; }
  void ApplyReverbPreset(int index);
  void ApplyEchoType(int index);

 private:
  struct Part {
    JN_UniButton preset, ab, reset, bypass;
    JN_Static text;
    CDualRingCtrl rings;
    ModuleSnapshot a, b;
    int savedAB = 0;
  };
  CAudioEffect*& EffectOf(int part) { return part == 0 ? effect_ : secondEffect_; }
  void OnPower();
  void SwitchOnBeforeChange(int part);
  void RefreshReverb();
  void RefreshEcho();
  void ShowEchoName();
  int EchoTypeIndex() const;
  void OnAB(int part);
  void ShowEchoMenu();

  JN_UniButton power_;
  Part part_[2];
  CJonKnob reverbKnobs_[4];  // room size, time, mix, colour: parameters 0..3
  CJonKnob echoKnobs_[3];    // mix, delay, feedback: parameters 0..2
  HMENU echoMenu_ = nullptr;
  int reverbPresets_ = 0;
  std::string echoNames_[kEchoTypes];
};

}  // namespace rx
