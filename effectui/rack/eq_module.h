#pragma once
// The rack module of the ten-band graphic equaliser (effect 101): a fader
// and a curve point per band, power, preset menu and name, A/B compare,
// band linking (a dragged band pulls its neighbours by half) and reset.
// User-interface thread only.
#include "effectui/rack/rack_module.h"
#include "effectui/services/graphic_eq_ctrl.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/old_fader.h"

namespace rx {

class CEQModule : public CAudioFXModule {
 public:
  static constexpr AudioEffectId kEffectId = 101;
  static constexpr int kBands = 10;
  CEQModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CEQModule() override;

  TModuleID GetModuleId() const override { return kEQModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  // 1: the effect reset, then preset 0.
  void Reset(int mode) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT id, int position) override;
  BOOL OnControlChanged(void* control, int index) override;
  BOOL OnKnobChanged(UINT, int) override { return FALSE; }

  // Tests and the rack: the controls.
  JN_Fader& Band(int i) { return bands_[i]; }
  CGraphicEQCtrl& Curve() { return curve_; }
  JN_UniButton& Power() { return power_; }
  JN_UniButton& Link() { return link_; }
  JN_UniButton& AB() { return ab_; }
  JN_UniButton& ResetButton() { return reset_; }
  JN_UniButton& PresetButton() { return preset_; }
  JN_Static& PresetName() { return presetText_; }
  void ApplyPreset(int index);

 private:
  void OnPower();
  void OnPowerChecked() override { OnPower(); }
  void ShowPresetName();
  void SetCurveFromEffect();

  JN_Fader bands_[kBands];
  JN_UniButton power_, preset_, link_, ab_, reset_;
  JN_Static presetText_;
  CGraphicEQCtrl curve_;
  int dragBand_ = -1;
  int dragStart_[3] = {0, 0, 0};  // bands b - 1, b, b + 1 when the drag began
  int savedLink_ = 0, savedAB_ = 0;
};

}  // namespace rx
