#pragma once
// "Compressor / Expander / Noise Gate / Limiter": the dynamics of a track,
// an object, the master or the surround section, edited live. Every change
// goes into the slot's state at once (it is heard while the mix plays);
// Cancel puts back what the slot had, except its distortion.
//
// User-interface thread only.
#include <cstdint>

#include "effects/compute/dynamics_state.h"
#include "effectui/dynamics/dynamics_values.h"
#include "effectui/dynamics/transfer_curves.h"
#include "effectui/services/effect_preset_list.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {
struct ProjektInfo;
}

class CCOMPR : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 169,
    kModeList = 935, kPresetList = 504, kLoad = 190, kSave = 191, kDelete = 194,
    kRatioFader = 940, kThresholdFader = 941, kAttackFader = 964, kReleaseFader = 943, kGainFader = 944,
    kGateFader = 932,
    kGateEdit = 277, kThresholdEdit = 271, kRatioEdit = 274, kAttackEdit = 283, kReleaseEdit = 286,
    kGainEdit = 289, kDistortionEdit = 498, kDistortionLevelEdit = 281, kDistortionBar = 279,
    kGraph = 508, kLevelMeter = 2417, kReductionMeter = 1037,
    kLinear = 142, kRatioLow = 143, kRatioThree = 144, kResetDistortion = 2280, kResetMeters = 236,
    kBypass = 301, kTest = 189, kCreateCopy = 302, kCrossfade = 4054, kDestructOptions = 4144,
    kHelp = 57670, kLookAhead = 304, kPreviewLength = 4031, kPreviewUnit = 3942, kGainLabel = 722,
  };
  // kind: 2 object, 3 track, 4 master, 5 surround, 6 master (no usage
  // event); context: the object for kind 2.
  CCOMPR(rx::ProjektInfo* project, DynamicsState* state, DynamicsState* second, int kind, int trackIndex,
         void* context);

  // Reads the edits first with bit 0; clamps, positions the faders, shows
  // the gate band and redraws the curve (which updates the slot).
  void SyncDynamicsControls(int flags);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT OnSpaceKey(int focusedCtrlId) override;

 private:
  // The writer of this dialog's preset files: its keys into the work file
  // of `write`; false when a key could not be written.
  bool WritePresetFile(PresetWrite& write) const;
  void ModeChosen(int entry);
  void EnableByMode();
  void Redraw();
  void EditLeft(int id);
  void Scrolled(HWND bar, UINT code);
  void Bypass();
  void ResetMeters();
  void ShowTexts(bool keepFocused = false);

  rx::ProjektInfo* project_;
  DynamicsState* state_;
  DynamicsState* second_;
  int kind_;
  int trackIndex_;
  void* context_;
  DynamicsSettings& s_;
  TransferGraphPlace place_;
  EffectPresetList presets_;
  bool initialised_ = false;
};

// Runs the dialog on a slot. 1 after OK, 0 otherwise; without a project
// nothing opens and the slot keeps its values.
int OpenDynamicsDialog(rx::ProjektInfo* project, DynamicsState* state, DynamicsState* second, int kind,
                       int trackIndex, void* context);

// The program-wide record and parameter sets of the dialog.
DynamicsSettings& DynamicsDialogSettings();
// The shared preset-list state of the dynamics and distortion dialogs.
PresetListState& DynamicsPresetListState();
// Back to the state of a new run (tests).
void ResetDynamicsDialogRun();

// The bypass switch of the dynamics and distortion dialogs: switches the
// effect in `slot` off or on where the dialog was opened from (the master
// for kinds 4 and 6, a track for 3, an object for 2). False when it was
// opened for none of these: the dialog then keeps the bypass itself.
// User-interface thread only.
[[nodiscard]] bool SwitchDialogEffectSlot(rx::ProjektInfo* project, int kind, int trackIndex, void* context, int slot, bool off);
