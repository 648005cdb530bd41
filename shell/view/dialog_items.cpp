/*
 * Looks the control up afresh on each call, so no handle is kept between calls.
 */
#include "shell/view/dialog_items.h"

#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

void ShowDlgItem(HWND dialog, int id, BOOL show) {
  HWND item = dialog != nullptr ? GetDlgItem(dialog, id) : nullptr;
  if (item != nullptr) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

}  // namespace rx
