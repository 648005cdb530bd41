#pragma once
// Measuring owner-drawn items for a dialog: a control's item goes to the
// control it belongs to. Menu items are measured by the toolkit menus, which
// do not exist yet: they are left to the caller's default handling.
#include "platform/ui/ctl/control_constants.h"

class CWnd;

namespace rx {

// True when the control answered.
bool MeasureMenuItem(CWnd* window, int ctrlId, MEASUREITEMSTRUCT* item);

}  // namespace rx
