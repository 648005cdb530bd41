#pragma once
// Showing and hiding a dialog's control by its id, quietly nothing when the
// dialog or the control is missing (templates differ between programs).
// User-interface thread.
#include "platform/ui/wintypes.h"

namespace rx {

void ShowDlgItem(HWND dialog, int id, BOOL show);

}  // namespace rx
