#pragma once
// Where a child window stands in its parent's client coordinates: what a
// dialog needs to draw into the place a template reserved for a picture,
// or to lay its controls out again. User-interface thread only.
#include "platform/ui/wintypes.h"

namespace rx {

// The child's window rectangle in the parent's client coordinates.
[[nodiscard]] RECT ChildRectInParent(HWND parent, HWND child);
// The same for the dialog's item `id`; false (and `out` untouched) when
// the dialog has no such item.
[[nodiscard]] bool DlgItemRectInDialog(HWND dialog, int id, RECT* out);

}  // namespace rx
