/*
 * Builds dialog templates in memory: a frame is made first, the control functions append items to
 * it, and Register stores the result in the program's module. The order of the calls matters,
 * since it sets the order of the items and with it the tab order and the radio groups. Positions
 * and sizes are in dialog units, and ids are not checked for duplicates.
 */
#include "platform/ui/dlg/template_builder.h"

#include <algorithm>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"

namespace rx::dlgt {

DialogTemplate Frame(const char* caption, short cx, short cy, bool modeless) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | (modeless ? 0u : static_cast<DWORD>(DS_MODALFRAME));
  t.caption = caption;
  t.cx = cx;
  t.cy = cy;
  t.fontFace = "MS Sans Serif";
  t.pointSize = 8;
  return t;
}

// Places the buttons from the right edge, so the frame's width must be set before. With cx 200, OK
// spans 88 to 138 and Cancel 142 to 192, leaving a gap of 4 and a margin of 8. WS_GROUP on OK
// closes a radio group added just before.
void OkCancel(DialogTemplate& t, short y, const char* cancelText) {
  t.items.push_back({"Button", IDOK, "OK", static_cast<short>(t.cx - 112), y, 50, 14,
                     BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP});
  t.items.push_back({"Button", IDCANCEL, cancelText, static_cast<short>(t.cx - 58), y, 50, 14,
                     BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
}

void Static(DialogTemplate& t, int id, const char* text, short x, short y, short cx, short cy) {
  t.items.push_back({"Static", id, text, x, y, cx, cy, SS_LEFT | WS_VISIBLE | WS_GROUP});
}

void Push(DialogTemplate& t, int id, const char* text, short x, short y, short cx, short cy) {
  t.items.push_back({"Button", id, text, x, y, cx, cy, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
}

void Check(DialogTemplate& t, int id, const char* text, short x, short y, short cx) {
  t.items.push_back({"Button", id, text, x, y, cx, 10, BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP});
}

// Add the buttons of a group one after another, with `first` set on the first alone: a group runs
// until the next item with WS_GROUP, and checking one button clears the others in it.
void Radio(DialogTemplate& t, int id, const char* text, short x, short y, short cx, bool first) {
  t.items.push_back({"Button", id, text, x, y, cx, 10,
                     BS_AUTORADIOBUTTON | WS_VISIBLE | (first ? WS_GROUP | WS_TABSTOP : 0u)});
}

void Edit(DialogTemplate& t, int id, short x, short y, short cx, bool readOnly) {
  t.items.push_back({"Edit", id, "", x, y, cx, 12,
                     ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_GROUP | (readOnly ? ES_READONLY : 0u)});
}

// The item's height is that of the open list, not of the closed field.
void Combo(DialogTemplate& t, int id, short x, short y, short cx, bool editable, short dropHeight) {
  t.items.push_back({"ComboBox", id, "", x, y, cx, dropHeight,
                     (editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST) | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP});
}

void Trackbar(DialogTemplate& t, int id, short x, short y, short cx, short cy, bool vertical) {
  t.items.push_back({kTrackbarClass, id, "", x, y, cx, cy,
                     (vertical ? TBS_VERT : 0u) | WS_VISIBLE | WS_TABSTOP});
}

void Frame(DialogTemplate& t, int id, short x, short y, short cx, short cy) {
  // A group box draws its edge only: an empty static would paint over the
  // controls it frames.
  t.items.push_back({"Button", id, "", x, y, cx, cy, BS_GROUPBOX | WS_VISIBLE});
}

void Group(DialogTemplate& t, int id, const char* text, short x, short y, short cx, short cy) {
  t.items.push_back({"Button", id, text, x, y, cx, cy, BS_GROUPBOX | WS_VISIBLE});
}

void Register(UINT id, DialogTemplate t) {
  // Frames go to the bottom of the window order (the last items): the first
  // child stands on top, and a frame there would hide what it surrounds.
  std::stable_partition(t.items.begin(), t.items.end(), [](const ui::dlg::DialogItem& item) {
    // The button type is a number in the low four bits, not a flag, so it is masked and compared
    // whole. The partition is stable, so the other controls keep their tab order.
    return !(item.className == "Button" && (item.style & 0xF) == BS_GROUPBOX);
  });
  ui::dlg::ResourceModule& m = ui::dlg::ProgramModule();
  // AddDialog would overwrite the stored template in place, under pointers already handed out by
  // lookups, so the first registration wins.
  if (m.FindDialog(id) == nullptr) m.AddDialog(id, std::move(t));
}

}  // namespace rx::dlgt
