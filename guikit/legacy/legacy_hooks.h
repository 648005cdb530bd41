#pragma once
// What the older controls ask of the effect rack and the shell, above the
// toolkit: the shell and the rack install these at start. Until then a
// control is never locked and no file dialog opens.
//
// User-interface thread only.
#include <functional>
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

// Nonzero while the rack holds the control (parent, id) locked: it then
// neither draws nor takes the mouse.
using RackControlLockedHook = std::function<int(HWND parent, int id)>;
void SetRackControlLockedHook(RackControlLockedHook hook);
[[nodiscard]] int IsRackControlLocked(HWND parent, int id);

// A save dialog: title and filter string ids, the folder and file name in
// and out. TRUE when the user confirmed.
using LegacyFileDialogHook =
    std::function<BOOL(int titleId, std::string* folder, std::string* fileName, int filterId, UINT flags)>;
void SetLegacyFileDialogHook(LegacyFileDialogHook hook);
[[nodiscard]] BOOL ShowLegacyFileDialog(int titleId, std::string* folder, std::string* fileName, int filterId,
                                        UINT flags);

}  // namespace rx
