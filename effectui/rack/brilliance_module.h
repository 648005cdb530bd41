#pragma once
// The rack module of the brilliance enhancer (effect 239): a strength
// fader with its percentage, a bypass switch (checked while the effect is
// bypassed or off: the opposite sense of the other modules' power
// switches), presets, reset, high quality and soft switches, and the
// effect's input and output spectra while it runs. It is also the
// enhancer's own dialog. User-interface thread only.
#include "effectui/curves/hv_freehand.h"
#include "effectui/rack/rack_module.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/old_fader.h"

namespace rx {

class CBrillianceEnhancerModule : public CAudioFXModule {
 public:
  static constexpr AudioEffectId kEffectId = 239;
  static constexpr DWORD kRefreshMs = 100;
  CBrillianceEnhancerModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CBrillianceEnhancerModule() override;

  TModuleID GetModuleId() const override { return kBrillianceEnhancerModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  // 1: preset 0 (the effect itself is not reset).
  void Reset(int mode) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT id, int position) override;
  // The spectrum display's curve 0 (input) or 1 (output) from the effect.
  BOOL OnControlChanged(void* control, int index) override;
  BOOL OnKnobChanged(UINT, int) override { return FALSE; }
  // At most once per 100 ms: both spectra again.
  void UpdateMeters() override;

  JN_UniButton& Bypass() { return bypass_; }
  JN_UniButton& HighQuality() { return quality_; }
  JN_UniButton& Soft() { return soft_; }
  JN_UniButton& ResetButton() { return reset_; }
  JN_Fader& Strength() { return fader_; }
  JN_Static& StrengthText() { return strengthText_; }
  JN_Static& PresetName() { return presetText_; }
  HV_Freehand& Spectrum() { return display_; }
  void ApplyPreset(int index);

 private:
  void OnBypass();
  void SwitchOnBeforeChange();
  void ShowStrength();
  void RedrawSpectra();

  JN_UniButton bypass_, preset_, reset_, quality_, soft_;
  JN_Static presetText_, strengthText_;
  JN_Fader fader_;
  HV_Freehand display_;
  DWORD lastRefresh_ = 0;
  bool refreshed_ = false;
};

}  // namespace rx
