#pragma once
// The rack module of the spectral simulation (the sound clone): the FFT
// filter member 362 of the compound 363. "LearnBtn" analyses the material
// and keeps the result as a filter preset, the display shows the filter
// curve with the live spectra of the input and of the filtered output, a
// fader sets the mix and a knob the output volume, the preset button loads
// ".frf" filter presets. Without the filter member the module shows only
// its strip.
//
// User-interface thread only. The spectra are filled by the engine on the
// playback thread; the display reads them only while it is their one user.
#include <cstdint>
#include <string>
#include <vector>

#include "effectui/rack/rack_module.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/old_fader.h"
#include "effectui/curves/hv_freehand.h"

namespace rx {

class CSpectralSimulationModule : public CAudioFXModule {
 public:
  enum Button : int { kBypassBtn, kPresetBtn, kLearnBtn, kSaveBtn, kEditBtn, kButtons };
  static constexpr AudioEffectId kEffectId = 362;
  static constexpr const char* kSoundCloneName = "SOUND CLONE";

  CSpectralSimulationModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CSpectralSimulationModule() override;

  TModuleID GetModuleId() const override { return kSpectralSimulationModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  void Reset(int mode) override;
  void UpdateControlValues() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT id, int position) override;
  // The curve window's exchange: the low 16 bits of `code` the request
  // (1 the user's curve into the filter, 2 the buffer drawn, 4 nothing
  // moved, 16 the user starts drawing), the high 16 bits the curve (0 the
  // filter, 1 the input, 2 the output spectrum). TRUE when a curve moved.
  BOOL OnControlChanged(void* control, int code) override;
  BOOL OnKnobChanged(UINT id, int value) override;
  // The display's refresh: at most every 100 ms; a filter change made
  // during playback is drawn again 250 ms later.
  void UpdateMeters() override;


  JN_UniButton& ButtonAt(Button b) { return buttons_[b]; }
  JN_Static& PresetLabel() { return presetText_; }
  JN_Static& MixLabel() { return mixText_; }
  JN_Fader& MixFader() { return mix_; }
  CJonKnob& VolumeKnob() { return volume_; }
  HV_Freehand& Display() { return display_; }
  HMENU PopupMenu() const { return popup_; }

 private:
  bool Checked(Button b) const { return buttons_[b].GetSafeHwnd() && buttons_[b].GetCheck() != 0; }
  void SwitchOnFirst();
  void OnPower();
  void ShowMix();
  void ShowPresetName();
  // The exchange with request 2 for curve `curve`.
  void RefreshCurve(int curve);
  void ShowPresetPopup();
  void LoadPreset(int32_t index);
  void Learn();
  std::string PresetPath() const;

  JN_UniButton buttons_[kButtons];
  int buttonIds_[kButtons] = {};
  HV_Freehand display_;
  JN_Static presetText_, mixText_;
  CJonKnob volume_;
  int volumeId_ = 0;
  JN_Fader mix_;
  int mixId_ = 0;
  HMENU popup_ = nullptr;
  std::vector<std::string> popupNames_;  // the presets the popup listed
  uint32_t lastRefresh_ = 0;
  uint32_t lastChange_ = 0;
  bool created_ = false;
};

}  // namespace rx
