#pragma once
// The list of record devices that the record dialogs show.
// User-interface thread.
#include "platform/ui/win/winapi.h"

namespace rx {

// Fills combo box `controlId` of `dialog` with the name of every wave-in
// device and selects `device` (an index past the list selects the first).
// inputMode is the track's input mode (1 left, 2 right, 4 stereo, 8 mono);
// a one-channel mode marks the names with the channel. The count of names.
int FillInputDeviceList(HWND dialog, int controlId, int inputMode, int device);

}  // namespace rx
