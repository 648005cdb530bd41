#pragma once
// Where a dialog's controls are and which row of a list view the pointer
// of the last message is over: shared by dialogs that lay out or hit-test
// their children themselves. User-interface thread.
#include "platform/ui/win/winapi.h"

namespace rx {

// The child control's rectangle in the dialog's client coordinates. FALSE
// (the rectangle untouched) when the dialog, the control or the rectangle
// is missing.
[[nodiscard]] BOOL GetDlgItemClientRect(HWND dialog, int id, RECT* rect);

// The row of the dialog's list view `listId` under the position of the
// last message: the rows in view are tested from the top one to top + rows
// per page (the last row included); the point in the list's client
// coordinates goes to `at` when given. -1 when there is no such control or
// no row is hit.
[[nodiscard]] int GetListItemUnderCursor(HWND dialog, int listId, POINT* at);

}  // namespace rx
