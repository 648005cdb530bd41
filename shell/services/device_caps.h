#pragma once
// What the playback and the record capability dialogs share: the device's
// name and driver words, the grid of stereo formats it takes (seven rates by
// 16, 24 and 32 bits), the MME/WDM choice and the system's volume program.
// User-interface thread.
#include <functional>

#include "platform/audio/wave.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/dlg/template_builder.h"

namespace rx {

// Adds the name and driver texts at the top of the template and the format
// grid, its first row at `gridTop`.
void AddDeviceCapsControls(dlgt::DialogTemplate& t, short gridTop);
// Adds the MME/WDM radio buttons and their text at `y`.
void AddWdmChoice(dlgt::DialogTemplate& t, short y);

// Shows the device name (nothing when null), the driver words the device
// layer does not report, and a tick for every format `accepts` takes.
void FillDeviceCaps(HWND dialog, const char* name, const std::function<bool(const audio::WaveFormat&)>& accepts);
// Shows and takes the WDM compatibility word ("Flags4" 0x4000).
void ShowWdmChoice(HWND dialog);
void TakeWdmChoice(HWND dialog);

// Starts the system's volume program (with `parameters`, may be null).
void OpenSystemMixer(HWND owner, const char* parameters);

}  // namespace rx
