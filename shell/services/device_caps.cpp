/*
 * Builds, fills and reads the controls that the capability dialogs have in common. Three tables
 * tie the format grid together: row r is kRates[r], column b is kBits[b], and kGridIds[r][b] is
 * the check box of that pair, so the builder and the filler walk them alike. The Add functions put
 * controls into a template before the dialog exists; FillDeviceCaps and ShowWdmChoice then write
 * into the open dialog, and TakeWdmChoice carries the radio choice back into the shared transport
 * settings.
 */
#include "shell/services/device_caps.h"

#include "engine/playback/transport.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/shell.h"

namespace rx {
namespace {

constexpr int32_t kRates[7] = {192000, 96000, 88200, 48000, 44100, 32000, 22050};
constexpr int kBits[3] = {16, 24, 32};
constexpr int kGridIds[7][3] = {{3908, 3911, 3915}, {3909, 3912, 3916}, {3907, 3913, 3917}, {3910, 3914, 3918},
                                {133, 134, 137},    {138, 139, 140},    {141, 142, 143}};
constexpr uint32_t kFlags4Wdm = 0x4000;

}  // namespace

void AddDeviceCapsControls(dlgt::DialogTemplate& t, short gridTop) {
  dlgt::Static(t, 209, "", 8, 6, 240);
  dlgt::Static(t, 210, "", 8, 18, 60);
  dlgt::Static(t, 213, "", 80, 18, 60);
  dlgt::Static(t, 215, "", 150, 18, 60);
  for (int r = 0; r < 7; ++r) {
    for (int b = 0; b < 3; ++b) {
      dlgt::Check(t, kGridIds[r][b], "", static_cast<short>(60 + 50 * b), static_cast<short>(gridTop + 12 * r), 40);
    }
  }
}

void AddWdmChoice(dlgt::DialogTemplate& t, short y) {
  dlgt::Radio(t, 4754, "MME", 8, y, 40, true);
  dlgt::Radio(t, 4755, "WDM", 50, y, 40, false);
  dlgt::Static(t, 3921, "", 96, y, 150);
}

void FillDeviceCaps(HWND d, const char* name, const std::function<bool(const audio::WaveFormat&)>& accepts) {
  if (name != nullptr) ::SetDlgItemText(d, 209, name);
  // Driver version, maker and product: the device layer reports none.
  ::SetDlgItemText(d, 210, "0.0");
  ::SetDlgItemText(d, 213, "0");
  ::SetDlgItemText(d, 215, "0");
  for (int r = 0; r < 7; ++r) {
    for (int b = 0; b < 3; ++b) {
      audio::WaveFormat format;
      format.channels = 2;
      format.sampleRate = kRates[r];
      format.bitsPerSample = static_cast<uint16_t>(kBits[b]);
      // Bytes of one stereo frame: 24 bits give 2 * 24 / 8 = 6, and at 44100 Hz that makes 264600
      // bytes a second below.
      format.blockAlign = static_cast<uint16_t>(2 * kBits[b] / 8);
      format.avgBytesPerSec = static_cast<uint32_t>(kRates[r]) * format.blockAlign;
      ::CheckDlgButton(d, kGridIds[r][b], accepts(format) ? BST_CHECKED : BST_UNCHECKED);
    }
  }
}

void ShowWdmChoice(HWND d) {
  const bool wdm = (GetTransportSettings().flags4 & kFlags4Wdm) != 0;
  ::CheckRadioButton(d, 4754, 4755, wdm ? 4755 : 4754);
  ::SetDlgItemText(d, 3921, wdm ? "WDM compatibility is active" : "WDM compatibility is not active");
}

void TakeWdmChoice(HWND d) {
  TransportSettings& t = GetTransportSettings();
  if (::IsDlgButtonChecked(d, 4755) == BST_CHECKED) {
    // Sets or clears this one bit in place, so that the rest of flags4 keeps its value.
    t.flags4 |= kFlags4Wdm;
  } else {
    t.flags4 &= ~kFlags4Wdm;
  }
}

void OpenSystemMixer(HWND owner, const char* parameters) {
  ::ShellExecute(owner, "open", "sndvol.exe", parameters, nullptr, SW_SHOWNORMAL);
}

}  // namespace rx
