#pragma once
// The rack module of the real-time declipper (effect 193): clipping and
// output level by knob and typed number, the search for the material's
// clipping level, the 0 dB limit, inverse hearing (what is removed), and
// input, output and clipping meters with the maxima. Typed numbers are
// taken when a field loses the focus or at the rack's OK, never at Return.
// User-interface thread only.
#include "effectui/rack/rack_module.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/old_meter.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

class CDeclipperModule : public CAudioFXModule {
 public:
  static constexpr AudioEffectId kEffectId = 193;
  static constexpr UINT kClipField = 0x100;
  static constexpr UINT kOutField = 0x200;
  static constexpr UINT kBothFields = 2;
  CDeclipperModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  // Tells the effect that its levels are no longer shown and switches
  // inverse hearing off.
  ~CDeclipperModule() override;

  TModuleID GetModuleId() const override { return kDeclipperModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  // 1: the effect reset, then preset 0.
  void Reset(int mode) override;
  void UpdateControlValues() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT, int) override {}
  BOOL OnControlChanged(void*, int) override { return FALSE; }
  BOOL OnKnobChanged(UINT id, int value) override;
  // kClipField, kOutField or kBothFields; anything else (Return's 0) does
  // nothing.
  void ApplyEditValues(UINT which) override;
  int EditFieldOf(UINT controlId) const override;
  // "EditColor" and "EditBG" of the skin section.
  bool EditFieldColours(UINT controlId, COLORREF* text, COLORREF* background) const override;
  void UpdateMeters() override;

  JN_UniButton& Power() { return power_; }
  JN_UniButton& FindLevel() { return findLevel_; }
  JN_UniButton& Limit() { return limit_; }
  JN_UniButton& InverseHearing() { return inverse_; }
  JN_UniButton& MaximaReset() { return maxReset_; }
  CEdit& ClipField() { return clipEdit_; }
  CEdit& OutField() { return outEdit_; }
  JN_Static& InputMaximum() { return inMax_; }
  JN_Static& OutputMaximum() { return outMax_; }
  CJonKnob& ClipKnob() { return clipKnob_; }

 private:
  // The waveform display's clipping mark at the effect's clipping level, on
  // the object whose chain holds the effect.
  void ShowClipLevel();
  void OnPower();
  void OnPowerChecked() override { OnPower(); }
  void ApplyPreset(int index);
  void ShowFields();
  bool TakeField(CEdit& field, int32_t parameter);
  static std::string MaximumText(CAudioEffect* effect, int32_t parameter);

  JN_UniButton power_, preset_, reset_, findLevel_, limit_, inverse_, maxReset_;
  CJonKnob clipKnob_, outKnob_;
  CEdit clipEdit_, outEdit_;
  JN_Static presetText_, inMax_, outMax_;
  CScaledPeakMeter inMeter_, outMeter_, clipMeter_;
};

// The declipper module's edit colours, which the rack gives its fields.
struct DeclipperEditColours {
  COLORREF text = RGB(255, 255, 0);
  COLORREF background = RGB(10, 89, 138);
};
const DeclipperEditColours& GetDeclipperEditColours();

}  // namespace rx
