#pragma once
// The in-memory templates of the program's dialogs: a caption frame in the
// program's dialog font and one line per control kind, so that every
// dialog, whichever layer makes it, lays its items out alike. Registered
// once in the program module.
#include <string>

#include "platform/ui/dlg/resources.h"

namespace rx::dlgt {

using ui::dlg::DialogTemplate;

// A modeless dialog's frame has no modal border.
DialogTemplate Frame(const char* caption, short cx, short cy, bool modeless = false);
void OkCancel(DialogTemplate& t, short y, const char* cancelText = "Cancel");
void Static(DialogTemplate& t, int id, const char* text, short x, short y, short cx, short cy = 8);
void Push(DialogTemplate& t, int id, const char* text, short x, short y, short cx = 50, short cy = 14);
void Check(DialogTemplate& t, int id, const char* text, short x, short y, short cx = 120);
// The first radio button of a group starts it.
void Radio(DialogTemplate& t, int id, const char* text, short x, short y, short cx, bool first);
void Edit(DialogTemplate& t, int id, short x, short y, short cx = 50, bool readOnly = false);
// A drop-down list; `editable` lets the user type into it, `dropHeight` is
// the height of its open list.
void Combo(DialogTemplate& t, int id, short x, short y, short cx, bool editable = false, short dropHeight = 80);
void Trackbar(DialogTemplate& t, int id, short x, short y, short cx, short cy, bool vertical);
void Frame(DialogTemplate& t, int id, short x, short y, short cx, short cy);
// A frame with its title.
void Group(DialogTemplate& t, int id, const char* text, short x, short y, short cx, short cy);
// Registers a template under its id unless one is there.
void Register(UINT id, DialogTemplate t);

}  // namespace rx::dlgt
