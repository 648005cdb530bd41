#pragma once
// The distortion of an object, a track or the master section, edited live:
// the amount (percent) and the threshold (dB) of its transfer table. Every
// change is heard at once; OK keeps the values, Cancel puts the old ones
// back.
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

class CDistortion : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 2154,
    kAmountFader = 1001, kThresholdFader = 1000, kAmountEdit = 498, kThresholdEdit = 281,
    kGraph = 508, kLevelMeter = 2417, kPresetList = 1002, kLoad = 190, kSave = 191, kDelete = 194,
    kTest = 189, kResetMeters = 236, kReset = 2280, kBypass = 301, kHelp = 57670,
    kCreateCopy = 302, kCrossfade = 4054, kDestructOptions = 4144, kTestSolo = 192,
  };
  // kind: 2 object, 3 track, 4 (and 6) master, 5 a context without switch;
  // context: the object for kind 2.
  CDistortion(rx::ProjektInfo* project, DynamicsState* slot, int kind, int trackIndex, void* context);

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
  void PositionFaders();
  void Apply();
  void Redraw();
  void EditLeft(int id);
  void Bypass();

  rx::ProjektInfo* project_;
  DynamicsState* slot_;
  int kind_;
  int trackIndex_;
  void* context_;
  DynamicsSettings& s_;
  TransferGraphPlace place_;
  EffectPresetList presets_;
  bool initialised_ = false;
};

// Runs the dialog on a live slot. 1 after OK, 0 otherwise; without a
// project nothing opens, and the slot is recomputed as it was.
int OpenDistortionDialog(rx::ProjektInfo* project, DynamicsState* slot, int kind, int trackIndex, void* context);

DynamicsSettings& DistortionDialogSettings();
void ResetDistortionDialogRun();
