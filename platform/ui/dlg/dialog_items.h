#pragma once
// One control of a dialog template built in code, visible and a child;
// position and size in dialog units. Any thread: builds data only.
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/winapi.h"

namespace rx {

inline ui::dlg::DialogItem MakeDialogItem(const char* cls, int id, const char* text, int x, int y, int cx, int cy,
                                          DWORD style = 0) {
  ui::dlg::DialogItem i;
  i.className = cls;
  i.id = id;
  i.text = text;
  i.x = static_cast<short>(x);
  i.y = static_cast<short>(y);
  i.cx = static_cast<short>(cx);
  i.cy = static_cast<short>(cy);
  i.style = style | WS_VISIBLE | WS_CHILD;
  return i;
}

}  // namespace rx
