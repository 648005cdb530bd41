/*
 * Lets the user pick two wave output devices and keeps the picks as device numbers in the program
 * ini. ShowAuxDevices stops the play and registers controls and template before the modal run.
 * OnInitDialog then selects the stored devices, and OnCommand writes a changed pick back at once.
 * GetAuxDevice reads the same keys for the dialog.
 */
#include "shell/services/aux_devices_dialog.h"

#include <algorithm>

#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "platform/audio/wave.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kBoxes[2] = {462, 463};
constexpr const char* kKeys[2] = {"AuxDevice1", "AuxDevice2"};

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("AUX Play Devices", 220, 80);
  Static(t, 1000, "AUX Device 1:", 8, 10, 60);
  Combo(t, kBoxes[0], 70, 8, 140);
  Static(t, 1001, "AUX Device 2:", 8, 30, 60);
  Combo(t, kBoxes[1], 70, 28, 140);
  Push(t, 57670, "&Help", 8, 58);
  OkCancel(t, 58, "Break");
  Register(kAuxInfoDialog, std::move(t));
}

}  // namespace

// Gives -1 just for an index other than 0 and 1. With three devices a stored 5 gives 2; with no
// device the upper bound is held at 0, so the clamp range stays valid.
int GetAuxDevice(int which) {
  if (which < 0 || which > 1) return -1;
  const int stored = platform::GetProfileInt(platform::kProgramIni, "Special", kKeys[which], 0);
  // A device that is gone falls back to the last one there is.
  return std::clamp(stored, 0, std::max(audio::WaveOutDeviceCount() - 1, 0));
}

CAuxInfo::CAuxInfo(CWnd* parent) : CBeautyDialog(kAuxInfoDialog, parent, BDF_PROGRAM_DEFAULT) {}

BOOL CAuxInfo::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  const int devices = audio::WaveOutDeviceCount();
  for (int i = 0; i < 2; ++i) {
    // Devices are added in number order, because OnCommand stores the list index as the device
    // number.
    for (int device = 0; device < devices; ++device) {
      char name[128] = {};
      (void)GetWaveOutDeviceName(device, name, sizeof name, 0);
      ::SendDlgItemMessage(d, kBoxes[i], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    ::SendDlgItemMessage(d, kBoxes[i], CB_SETCURSEL, GetAuxDevice(i), 0);
  }
  return TRUE;
}

BOOL CAuxInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == CBN_SELCHANGE && (id == kBoxes[0] || id == kBoxes[1])) {
    const int sel = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), id, CB_GETCURSEL, 0, 0));
    // The comparison yields 0 or 1 and so picks the key of the box that changed.
    if (sel >= 0) platform::WriteProfileInt(platform::kProgramIni, "Special", kKeys[id == kBoxes[1]], sel);
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

int ShowAuxDevices() {
  StopPlayback(0x11);
  RegisterStandardControls();
  RegisterTemplate();
  CAuxInfo dialog(nullptr);
  ModalGuard guard(-1);
  return static_cast<int>(dialog.DoModal());
}

}  // namespace rx
