#pragma once
// The rack module of the noise-print denoiser (effect 350 of the compound
// 353): broadband-noise or hum mode, the noise print (chosen, taken, played,
// kept as a user print), the ".nrd" settings files, audio type, quality,
// the noise-sample length and a display that shows the noise-print
// spectrum or a scrolling spectrogram of the denoiser's work. The module
// does no processing: every setting is a parameter or an operation of the
// effect, and the module keeps its controls in line with it.
//
// User-interface thread only.
#include <string>
#include <vector>

#include "effectui/rack/noise_colour_view.h"
#include "effectui/rack/rack_module.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/user_bitmap_ctrl.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/cdc.h"

class CVirtualDenoiser;

namespace rx {

// One item of the noise-print popup: its position in the effect's list
// (its command is 34600 + index, also past left-out names), its text and
// whether a separator goes before it.
struct NoisePrintMenuItem {
  int32_t index = 0;
  std::string text;
  bool checked = false;
  bool separatorBefore = false;
};
// The items of the effect's noise-print names: with show mode 0 the prints
// of the other mains frequency are left out; a user print ("_User" at the
// end) is shown without the suffix; a separator goes where the user or
// temporary ("NoisePrint...") property changes.
std::vector<NoisePrintMenuItem> NoisePrintMenuItems(const std::vector<std::string>& names,
                                                    const std::string& current, int32_t mainsFrequency,
                                                    int32_t showMode);
// A noise-print name as the module shows it: without a "_User" suffix.
std::string ShownNoisePrintName(const std::string& name);

class CDenoiserModule : public CAudioFXModule {
 public:
  enum Button : int {
    kPowerBtn,
    kLowCutFilterBtn,
    kReducedNoiseBtn,
    kPickSampleBtn,
    kPlaySampleBtn,
    kAutoLengthSampleBtn,
    kPresetBtn,
    kPresetSaveBtn,
    kResetBtn,
    kWizardBtn,
    kNoiseSampleSaveBtn,
    kNoiseSampleBtn,
    kNoiseSamplePlayBtn,
    kAudioTypeBtn,
    kAntiNoiseModeBtn,
    kAntiHumModeBtn,
    kQualityBtn,
    kNoiseHumTrackingBtn,
    kSpecgramBtn,
    kButtons
  };
  enum Text : int {
    kNoiseLevelSmallTxt,
    kPresetTxt,
    kNoiseLevelTxt,
    kNoiseReductionTxt,
    kNoiseSampleTxt,
    kAudioTypeTxt,
    kQualityTxt,
    kHumTrackingLabel,    // hum mode
    kNoiseTrackingLabel,  // noise mode
    kLevelRangeLabel,     // hum mode and plain noise mode
    kAdaptiveRangeLabel,  // adaptive noise mode
    kTexts
  };
  static constexpr AudioEffectId kEffectId = 350;
  static constexpr int kReservedMenuIds = 32;

  CDenoiserModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CDenoiserModule() override;

  TModuleID GetModuleId() const override { return kDenoiserModule; }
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
  void Refresh(int a, int b) override;
  void OnOK() override;
  void OnCancel() override;
  void ApplyEditValues(UINT which) override;
  // The length field is the module's single field (0).
  int EditFieldOf(UINT controlId) const override {
    return lengthEdit_.GetSafeHwnd() && lengthEdit_.GetDlgCtrlID() == static_cast<int>(controlId) ? 0 : -1;
  }
  // The length field's colours: the disabled text colour while it is read
  // only or disabled.
  bool EditFieldColours(UINT controlId, COLORREF* text, COLORREF* background) const override;
  int CheckDemonstrationSwitch() override;
  void UpdateMeters() override;

  // The spectrogram callback's work: the picture into the rectangle while
  // the denoiser is not switched off.
  void DrawSpectrogram(HDC dc, const RECT* rect);

  // Tests and the rack.
  JN_UniButton& ButtonAt(Button b) { return buttons_[b]; }
  JN_Static& TextAt(Text t) { return texts_[t]; }
  CEdit& LengthEdit() { return lengthEdit_; }
  CJonKnob& NoiseLevelKnob() { return noiseLevelKnob_; }
  CJonKnob& NoiseReductionKnob() { return noiseReductionKnob_; }
  CUserBitmapCtrl& Display() { return display_; }
  NoiseSpectrogramView& Spectrogram() { return spectrogram_; }
  [[nodiscard]] bool DisplayShowsSpectrogram() const { return spectrogramShown_; }
  // The popup last built (owned) and the menus of audio type and quality.
  HMENU PopupMenu() const { return popup_; }
  HMENU AudioTypeMenu() const { return audioTypeMenu_; }
  HMENU QualityMenu() const { return qualityMenu_; }
  int32_t FirstMenuItemId() const { return firstMenuId_; }

 private:
  CVirtualDenoiser* Denoiser() const;
  bool Checked(Button b) const;
  void Check(Button b, bool on);
  void SetText(Text t, const std::string& text);
  bool Has(Button b, UINT id) const { return buttonIds_[b] == static_cast<int>(id); }
  bool IsOffOrBypassed() const { return (GetSwitchFlags() & 0x3) != 0; }
  // The noise level parameter: 39 in adaptive noise mode, else 0.
  int32_t NoiseLevelParameter() const;
  int WorkMode() const;
  std::string StringParameter(int32_t id) const;
  void SetStringParameter(int32_t id, const std::string& text);

  void SwitchOnFirst();
  void OnPower();
  void ShowNoiseLevelTexts();
  void ShowNoisePrintName();
  void ShowPresetName();
  void ShowMenuNames();
  void CheckPresetName();
  void ShowLength();
  void SpectrogramOff();
  void OnSpecgramButton();
  void OnModeButton(Button b);
  void OnTrackingButton();
  void OnReset();
  void OnPresetFiles();
  void ShowPresetPopup();
  void ShowNoisePrintPopup();
  void ShowValueMenu(Button b, HMENU menu, int32_t parameter);
  void ApplyPresetItem(int32_t index);
  void ApplyNoisePrintItem(int32_t index);
  void ApplyValueItem(UINT id);
  void RepaintDisplay();
  void SetDisplayCallback();
  // Tracks a popup below the button's right corner; the chosen command goes
  // through the rack to every module with the popup's kind set.
  void TrackPopup(HMENU menu, Button below, int32_t kind);
  void EnableControls(bool on);
  CWnd* TextWindow(Text t);

  JN_UniButton buttons_[kButtons];
  int buttonIds_[kButtons] = {};
  JN_Static texts_[kTexts];
  CEdit lengthEdit_;
  CFont lengthFont_;
  CJonKnob noiseLevelKnob_, noiseReductionKnob_;
  int noiseLevelKnobId_ = 0, noiseReductionKnobId_ = 0;
  CUserBitmapCtrl display_;
  NoiseSpectrogramView spectrogram_;
  bool spectrogramShown_ = false;
  HMENU popup_ = nullptr;
  HMENU audioTypeMenu_ = nullptr;
  HMENU qualityMenu_ = nullptr;
  int32_t firstMenuId_ = 0;
  int32_t lastMenuId_ = 0;
  std::vector<std::string> noisePrintNames_;
  std::vector<std::string> presetFiles_;  // the settings files the popup listed
  bool keepPresetName_ = false;
  bool created_ = false;
};

// The module's length field: its control id (-1 while none) and colours,
// for the rack's edit colouring.
struct DenoiserLengthFieldStyle {
  int id = -1;
  COLORREF text = RGB(255, 255, 0);
  COLORREF disabled = RGB(255, 255, 0);
  COLORREF background = RGB(10, 89, 138);
};
const DenoiserLengthFieldStyle& GetDenoiserLengthFieldStyle();

}  // namespace rx
