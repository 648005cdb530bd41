#pragma once
// Template lines of the two generator dialogs, so that they lay their
// controls out alike. Radio rows take the tab stop on their first button
// only, so that Tab moves between groups and the arrows within one.
// Any thread: builds data only.
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog_items.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/winapi.h"

namespace generator_lines {

inline constexpr auto& Item = rx::MakeDialogItem;
inline rx::ui::dlg::DialogItem Label(const char* text, int x, int y, int cx) {
  return rx::MakeDialogItem("Static", -1, text, x, y + 2, cx, 9, 0);
}
inline rx::ui::dlg::DialogItem Group(const char* text, int x, int y, int cx, int cy) {
  return rx::MakeDialogItem("Button", -1, text, x, y, cx, cy, BS_GROUPBOX);
}
inline rx::ui::dlg::DialogItem Edit(int id, int x, int y, int cx) {
  return rx::MakeDialogItem("Edit", id, "", x, y, cx, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
}
inline rx::ui::dlg::DialogItem Radio(int id, const char* text, int x, int y, int cx, bool first) {
  return rx::MakeDialogItem("Button", id, text, x, y, cx, 10,
                            BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0u));
}
inline rx::ui::dlg::DialogItem Push(int id, const char* text, int x, int y, DWORD style = BS_PUSHBUTTON) {
  return rx::MakeDialogItem("Button", id, text, x, y, 50, 14, style | WS_TABSTOP);
}

}  // namespace generator_lines
