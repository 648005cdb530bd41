// Reading the program's built dialog templates in tests: the controls a
// template holds, looked up by id and held against the dialog's list of
// them, and the slips of layout a user sees at once (a control out of its
// dialog, one of a column or a row a unit off).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/winapi.h"

namespace rx::template_checks {

// The control with `id` in `t`, null when there is none or when several
// share the id (an id must name one control for GetDlgItem).
inline const ui::dlg::DialogItem* TemplateControl(const ui::dlg::DialogTemplate& t, int id) {
  const ui::dlg::DialogItem* found = nullptr;
  for (const ui::dlg::DialogItem& i : t.items) {
    if (i.id != id) continue;
    if (found != nullptr) return nullptr;
    found = &i;
  }
  return found;
}

// Controls that line up with each other: the same window class and, for
// buttons, the same kind (push, check, radio, frame).
inline std::string LayoutKind(const ui::dlg::DialogItem& i) {
  std::string c;
  for (char ch : i.className) c += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  if (c != "button") return c;
  const DWORD type = i.style & 0x0F;
  if (type == BS_GROUPBOX) return "frame";
  if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) return "check";
  if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return "radio";
  return "push";
}

// The slips of `t`'s layout, one line each: a control reaching out of the
// client area, and two controls of one kind whose left edges, top edges,
// right edges (in one column) or sizes differ by one dialog unit. Such a
// difference is never meant: controls of one column or row share their
// edge, and a step that small is no step a user can see.
inline std::vector<std::string> TemplateLayoutSlips(const ui::dlg::DialogTemplate& t) {
  std::vector<std::string> out;
  auto name = [](const ui::dlg::DialogItem& i) { return "control " + std::to_string(i.id) + " \"" + i.text + "\""; };
  auto near = [](int a, int b) { return std::abs(a - b) == 1; };
  for (const ui::dlg::DialogItem& i : t.items) {
    // A combo box's height is that of its open list, which may overlap the edge.
    const int cy = LayoutKind(i) == "combobox" ? 12 : i.cy;
    // Hidden marks of a size to come may lie beyond the edge.
    if ((i.style & WS_VISIBLE) != 0 && (i.x < 0 || i.y < 0 || i.x + i.cx > t.cx || i.y + cy > t.cy)) out.push_back(name(i) + " reaches out of the dialog");
  }
  for (size_t a = 0; a < t.items.size(); ++a) {
    for (size_t b = a + 1; b < t.items.size(); ++b) {
      const ui::dlg::DialogItem& p = t.items[a];
      const ui::dlg::DialogItem& q = t.items[b];
      if (LayoutKind(p) != LayoutKind(q)) continue;
      const std::string both = name(p) + " and " + name(q);
      if (near(p.x, q.x)) out.push_back(both + ": left edges " + std::to_string(p.x) + " / " + std::to_string(q.x));
      // A label sits a unit or two below the top of the field it names, so
      // the top edges of texts say nothing.
      if (near(p.y, q.y) && LayoutKind(p) != "static") out.push_back(both + ": top edges " + std::to_string(p.y) + " / " + std::to_string(q.y));
      if (p.x == q.x && near(p.x + p.cx, q.x + q.cx))
        out.push_back(both + ": right edges " + std::to_string(p.x + p.cx) + " / " + std::to_string(q.x + q.cx));
      if (p.cy == q.cy && near(p.cx, q.cx) && (p.y == q.y || p.x == q.x))
        out.push_back(both + ": widths " + std::to_string(p.cx) + " / " + std::to_string(q.cx));
      if (p.cx == q.cx && near(p.cy, q.cy) && (p.y == q.y || p.x == q.x))
        out.push_back(both + ": heights " + std::to_string(p.cy) + " / " + std::to_string(q.cy));
    }
  }
  return out;
}

// One control as a dialog's description lists it: its id, its kind (as
// LayoutKind names it) and its text, null when the text is not given. A
// text without "&" is compared without the mnemonic's mark.
struct ListedControl {
  int id;
  const char* kind;
  const char* text;
};

// Where `t` differs from the description: the caption (null: not given),
// the client size in dialog units (0: not given) and each listed control,
// one line each.
inline std::vector<std::string> TemplateDifferences(const ui::dlg::DialogTemplate& t, const char* caption, short cx,
                                                    short cy, const std::vector<ListedControl>& controls) {
  std::vector<std::string> out;
  if (caption != nullptr && t.caption != caption) out.push_back("caption \"" + t.caption + "\"");
  if (cx > 0 && (t.cx != cx || t.cy != cy)) out.push_back("size " + std::to_string(t.cx) + " x " + std::to_string(t.cy));
  for (const ListedControl& c : controls) {
    const ui::dlg::DialogItem* i = TemplateControl(t, c.id);
    const std::string at = "control " + std::to_string(c.id);
    if (i == nullptr) {
      out.push_back(at + " is missing or not alone with its id");
      continue;
    }
    if (LayoutKind(*i) != c.kind) out.push_back(at + " is a " + LayoutKind(*i) + ", not a " + c.kind);
    if (c.text == nullptr) continue;
    std::string text = i->text;
    if (std::string(c.text).find('&') == std::string::npos) {
      std::string bare;
      for (char ch : text)
        if (ch != '&') bare += ch;
      text = bare;
    }
    if (text != c.text) out.push_back(at + " reads \"" + i->text + "\", not \"" + c.text + "\"");
  }
  return out;
}

// Both of the above in one text for a failure message, empty when `t`
// matches its description and lines its controls up.
inline std::string TemplateFaults(const ui::dlg::DialogTemplate& t, const char* caption, short cx, short cy,
                                  const std::vector<ListedControl>& controls) {
  std::string list;
  for (const std::string& d : TemplateDifferences(t, caption, cx, cy, controls)) list += "\n  " + d;
  for (const std::string& d : TemplateLayoutSlips(t)) list += "\n  " + d;
  return list;
}

}  // namespace rx::template_checks
