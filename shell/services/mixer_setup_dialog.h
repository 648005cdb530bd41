#pragma once
// The mixer set-up page of an arrangement's properties: how many tracks,
// submix and aux busses it should have, the master mode and how tracks are
// spread over the devices, with named ".mis" presets. OK applies the set-up
// to the project; a page button closes with OK and opens another page.
//
// User-interface thread only.
#include <string>

#include "engine/mixing/mixer_setup.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"

namespace rx {

struct ProjektInfo;

inline constexpr UINT kMixerSetupDialog = 2143;

class CMixerSetup : public CBeautyDialog {
 public:
  explicit CMixerSetup(CWnd* parent = nullptr);

  MixerSetupData data;
  std::string presetName;
  bool masterDynamicsOff = true;  // the hidden box 767
  bool pagesEnabled = true;       // 3819 and its neighbours (arrangements only)
  UINT pageCommand = 0;           // posted to the main window after closing

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowAll();
  void TakeAll();
  void ShowMasterState();
  void ShowDeviceState();
  void FillPresets();
  void LoadPreset(const std::string& name, uint32_t flags);
  void SaveAsk();
  void DeleteChosen();

  CColorButton buttons_[16];
  CColoredFrame frames_[3];
};

// Runs the set-up on an arrangement (null result for a wave project or one
// in wave-view mode): IDOK / IDCANCEL, or 0 when nothing was shown.
int RunMixerSetupDialog(ProjektInfo* project);

}  // namespace rx
