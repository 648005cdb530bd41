#pragma once
// The rack module of the four-band parametric equaliser (effect 102). Two
// faces in one strip: the cover face (power, presets, volume, meters and
// the band curve) and the detail face (four faders, twelve number fields,
// the fader-mode and filter-type buttons). The band curve is a point field
// with one point per band: x the band's frequency on a logarithmic axis, y
// its gain plus the volume, the point's value its Q. Switching the module
// off bypasses the effect.
//
// User-interface thread only.
#include <memory>

#include "effects/dsp/rack_displays.h"
#include "effectui/rack/rack_module.h"
#include "guikit/controls/point_plane.h"
#include "guikit/framework/small_interfaces.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/old_fader.h"
#include "guikit/legacy/old_meter.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/cdc.h"

namespace rx {

class CParEQModule : public CAudioFXModule, public CIQV_PointFieldInterface {
 public:
  enum Button : int {
    kPowerSwitch,
    kPresetBtn,
    kResetBtn,
    kModeFreqBtn,
    kModeDbBtn,
    kModeQualityBtn,
    kEditBtn,
    kLP1Btn,
    kLP2Btn,
    kLP3Btn,
    kHP1Btn,
    kHP2Btn,
    kHP3Btn,
    kButtons
  };
  // What the faders show.
  enum FaderMode : int { kFrequencyMode = 1, kGainMode = 2, kQualityMode = 3 };
  // The number field kinds the band-field handler takes.
  enum Field : int { kGainField = 16, kFrequencyField = 32, kQualityField = 64 };
  static constexpr AudioEffectId kEffectId = 102;
  static constexpr int kBands = 4;

  CParEQModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CParEQModule() override;

  TModuleID GetModuleId() const override { return kParEQModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  void Reset(int mode) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT id, int position) override;
  BOOL OnControlChanged(void*, int) override { return FALSE; }
  BOOL OnKnobChanged(UINT id, int value) override;
  // A number field that lost the focus: its field kind and band
  // (kind | band); 0 takes every field the user typed in.
  void ApplyEditValues(UINT which) override;
  int EditFieldOf(UINT controlId) const override;
  bool EditFieldColours(UINT controlId, COLORREF* text, COLORREF* background) const override;
  void UpdateMeters() override;
  // A typed number of a band's field (16 gain, 32 frequency, 64 Q).
  void OnBandField(int field, int band);

  // The band curve's client side.
  void PaintBackground(CWnd* owner, HDC dc) override;
  void OnPointChanged(int x, int y, int index) override;

  // Tests.
  JN_UniButton& ButtonAt(Button b) { return buttons_[b]; }
  JN_UniButton& Cover() { return cover_; }
  JN_Fader& Fader(int band) { return faders_[band]; }
  CEdit& NumberField(int field, int band);
  JN_Static& PresetLabel() { return presetText_; }
  CJonKnob& VolumeKnob() { return volume_; }
  CScaledPeakMeter& InMeter() { return meterIn_; }
  CScaledPeakMeter& OutMeter() { return meterOut_; }
  CQV_PointField* PointField() { return field_.get(); }
  [[nodiscard]] const ParEQCurveScale& CurveScale() const { return scale_; }
  [[nodiscard]] int Mode() const { return faderMode_; }
  [[nodiscard]] bool DetailsShown() const { return detailsShown_; }
  // The parameter a fader shows in the current mode.
  [[nodiscard]] int32_t FaderParameter(int band) const;

 private:
  bool Checked(Button b) const { return buttons_[b].GetSafeHwnd() && buttons_[b].GetCheck() != 0; }
  void Check(Button b, bool on) {
    if (buttons_[b].GetSafeHwnd()) buttons_[b].SetCheck(on ? 1 : 0);
  }
  int ButtonOf(UINT id) const;
  void SwitchOnFirst();
  void OnPower();
  void ShowFace(bool details);
  void SetFaderMode(int mode);
  void ShowNumberFields();
  void ShowFadersKnobAndPreset();
  void ShowPresetName();
  void UpdateCurve();
  void CreateCurve(ControlIdCounters* ids);
  void ApplyPreset(int index);

  JN_UniButton buttons_[kButtons];
  int buttonIds_[kButtons] = {};
  JN_UniButton cover_;
  int coverId_ = 0;
  std::unique_ptr<CDIB> coverPicture_;
  JN_Static presetText_, position_;
  std::unique_ptr<CQV_PointField> field_;
  bool fieldHasPoints_ = false;
  ParEQCurveScale scale_;
  CEdit fields_[kBands][3];  // frequency, gain, Q of each band
  CFont font_;
  CJonKnob volume_;
  int volumeId_ = 0;
  JN_Fader faders_[kBands];
  int faderIds_[kBands] = {};
  CScaledPeakMeter meterIn_, meterOut_;
  int faderMode_ = kGainMode;
  bool detailsShown_ = false;
  bool detailsWereShown_ = false;
};

// The colours of the number fields, for the rack's edit colouring.
struct ParEQFieldStyle {
  COLORREF text = RGB(255, 255, 0);
  COLORREF background = RGB(10, 89, 138);
};
const ParEQFieldStyle& GetParEQFieldStyle();

}  // namespace rx
