/*
 * Rebuilds a combo box from the audio layer's device list, adding entries in device order because
 * the final selection uses the device number as the entry's position.
 */
#include "shell/services/input_device_list.h"

#include <string>

#include "engine/recording/record_input.h"
#include "platform/audio/wave.h"
#include "platform/ui/ctl/control_constants.h"

namespace rx {

int FillInputDeviceList(HWND dialog, int controlId, int inputMode, int device) {
  HWND list = GetDlgItem(dialog, controlId);
  if (!list) return 0;
  SendMessage(list, CB_RESETCONTENT, 0, 0);
  const int count = IO_GetInputDeviceCount();
  const char* channel = inputMode == 1 ? " (L)" : inputMode == 2 ? " (R)" : "";
  for (int i = 0; i < count; ++i) {
    audio::WaveCaps caps;
    std::string name = IO_GetInputDevCaps(i, &caps) == audio::kWaveNoError ? caps.name : "";
    // A failed query or blank name still gets an entry, keeping later positions aligned; device 0
    // becomes "Input 1".
    if (name.empty()) name = "Input " + std::to_string(i + 1);
    name += channel;
    SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  // A negative device also falls back to entry 0.
  SendMessage(list, CB_SETCURSEL, device >= 0 && device < count ? device : 0, 0);
  return count;
}

}  // namespace rx
