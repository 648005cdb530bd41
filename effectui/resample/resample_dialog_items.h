#pragma once
// Template lines shared by the resample dialogs, so that they lay their
// controls out alike. User-interface thread.
#include <cstdio>
#include <string>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/dialog_items.h"
#include "platform/ui/dlg/resources.h"

namespace resample_dialog {

// A value for one of the dialogs' edits: "%ld" shows the whole number, any
// other format takes the value as a double. No shift computed as -0 shows
// as "-0.00": a zero is shown without a sign.
inline std::string FieldText(const char* format, double value) {
  char text[64];
  if (value == 0.0) value = 0.0;
  if (std::string(format) == "%ld") {
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  } else {
    std::snprintf(text, sizeof text, format, value);
  }
  return text;
}

inline rx::ui::dlg::DialogTemplate Frame(const char* caption, short cx, short cy) {
  rx::ui::dlg::DialogTemplate t;
  t.caption = caption;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = cx;
  t.cy = cy;
  return t;
}
// The dynamics and filter windows lay their rows out with the same maker
// under this name.
inline constexpr auto& Item = rx::MakeDialogItem;
inline rx::ui::dlg::DialogItem Label(int id, const char* text, short x, short y, short cx) {
  return rx::MakeDialogItem("Static", id, text, x, y + 2, cx, 9, 0);
}
inline rx::ui::dlg::DialogItem EditBox(int id, short x, short y, short cx) {
  return rx::MakeDialogItem("Edit", id, "", x, y, cx, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
}
inline rx::ui::dlg::DialogItem PushButton(int id, const char* text, short x, short y, short cx) {
  return rx::MakeDialogItem("Button", id, text, x, y, cx, 14, BS_PUSHBUTTON | WS_TABSTOP);
}
inline rx::ui::dlg::DialogItem DefaultButton(int id, const char* text, short x, short y, short cx) {
  return rx::MakeDialogItem("Button", id, text, x, y, cx, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
}
// A check-style button the dialog checks itself (the rate and quality rows).
inline rx::ui::dlg::DialogItem AutoCheck(int id, const char* text, short x, short y, short cx) {
  return rx::MakeDialogItem("Button", id, text, x, y, cx, 10, BS_CHECKBOX | WS_TABSTOP);
}
// A button that shows a checked state (the rate presets).
inline rx::ui::dlg::DialogItem RateButton(int id, const char* text, short x, short y, short cx) {
  return rx::MakeDialogItem("Button", id, text, x, y, cx, 14, BS_CHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
}
inline rx::ui::dlg::DialogItem Radio(int id, const char* text, short x, short y, short cx, bool first) {
  return rx::MakeDialogItem("Button", id, text, x, y, cx, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | (first ? WS_GROUP : 0));
}
inline rx::ui::dlg::DialogItem CheckBox(int id, const char* text, short x, short y, short cx) {
  return rx::MakeDialogItem("Button", id, text, x, y, cx, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
}
inline rx::ui::dlg::DialogItem ListBox(int id, short x, short y, short cx) {
  return rx::MakeDialogItem("ComboBox", id, "", x, y, cx, 100, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL);
}

}  // namespace resample_dialog
