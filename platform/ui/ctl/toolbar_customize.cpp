// The toolbar's own customise dialog.
#include <string>
#include <vector>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/ctl/toolbar.h"
#include "platform/ui/dlg/dialog.h"

namespace rx::ui::ctl {
namespace {

// Runs a modal dialog over a working copy of the toolbar's buttons and hands the copy back only if
// it differs from the start. RunCustomizeDialog puts this state on its stack and passes it through
// WM_INITDIALOG; CustomizeProc then finds it in the window's user data. Each accepted edit changes
// `current` and calls Fill, which rebuilds both lists, so list rows and vector indices stay in
// step. The catalogue and texts are only borrowed, which works because the dialog ends before the
// call returns.
struct CustomizeState {
  HWND toolbar = nullptr;
  const std::vector<TBBUTTON>* catalogue = nullptr;
  const std::vector<std::string>* texts = nullptr;
  std::vector<TBBUTTON> start;    // as the dialog found them
  std::vector<TBBUTTON> current;  // as the user made them
  std::vector<int> available;     // catalogue index per left row; -1 the separator
};

bool IsSeparator(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }

// Looks the name up by command id. A button missing from the catalogue, or with an empty text
// there, is shown by its number, such as "Button 42".
std::string TextOf(const CustomizeState& st, const TBBUTTON& b) {
  if (IsSeparator(b)) return "Separator";
  for (size_t i = 0; i < st.catalogue->size(); ++i)
    if ((*st.catalogue)[i].idCommand == b.idCommand && i < st.texts->size() && !(*st.texts)[i].empty())
      return (*st.texts)[i];
  return "Button " + std::to_string(b.idCommand);
}

// Rebuilds both list boxes from the state and selects row `currentSel` on the right; -1 selects
// nothing.
void Fill(HWND dlg, CustomizeState& st, int currentSel) {
  HWND left = GetDlgItem(dlg, kCustomizeAvailable), right = GetDlgItem(dlg, kCustomizeCurrent);
  SendMessage(left, LB_RESETCONTENT, 0, 0);
  SendMessage(right, LB_RESETCONTENT, 0, 0);
  // Row 0 is the separator, offered however many the toolbar has. Each further row pushes its
  // catalogue index together with its string: if entry 0 is already on the bar, row 1 maps to 1.
  st.available = {-1};
  SendMessage(left, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Separator"));
  for (size_t i = 0; i < st.catalogue->size(); ++i) {
    const TBBUTTON& b = (*st.catalogue)[i];
    bool onBar = false;
    // Separators on the bar are left out of the comparison, so their command ids can't hide a real
    // button.
    for (const TBBUTTON& c : st.current) onBar = onBar || (!IsSeparator(c) && c.idCommand == b.idCommand);
    if (onBar) continue;
    st.available.push_back(static_cast<int>(i));
    SendMessage(left, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TextOf(st, b).c_str()));
  }
  for (const TBBUTTON& b : st.current) SendMessage(right, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TextOf(st, b).c_str()));
  if (currentSel >= 0) SendMessage(right, LB_SETCURSEL, static_cast<WPARAM>(currentSel), 0);
}

// The parent's answer to an insert or delete at `index`: TRUE allows it.
bool ParentAllows(const CustomizeState& st, UINT code, int index, const TBBUTTON& b) {
  NMTOOLBAR nm;
  nm.iItem = index;
  nm.tbButton = b;
  return NotifyParentEx(st.toolbar, &nm.hdr, code) != 0;
}

// Handles the dialog's buttons. Each edit is checked against the list bounds first, and adding and
// removing also need the parent's consent.
INT_PTR CustomizeProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* st = reinterpret_cast<CustomizeState*>(GetWindowLongPtr(dlg, GWLP_USERDATA));
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtr(dlg, GWLP_USERDATA, lParam);
    Fill(dlg, *reinterpret_cast<CustomizeState*>(lParam), -1);
    return TRUE;
  }
  // The state pointer is null until WM_INITDIALOG stores it, so earlier messages go unhandled.
  if (msg != WM_COMMAND || !st) return FALSE;
  // LB_GETCURSEL answers -1 when nothing is selected, which the cases below test for.
  const int sel = static_cast<int>(SendDlgItemMessage(dlg, kCustomizeCurrent, LB_GETCURSEL, 0, 0));
  const int count = static_cast<int>(st->current.size());
  switch (LOWORD(wParam)) {
    case kCustomizeAdd: {
      const int row = static_cast<int>(SendDlgItemMessage(dlg, kCustomizeAvailable, LB_GETCURSEL, 0, 0));
      if (row < 0 || row >= static_cast<int>(st->available.size())) return TRUE;
      TBBUTTON b;
      if (st->available[static_cast<size_t>(row)] < 0) b.fsStyle = TBSTYLE_SEP;
      else b = (*st->catalogue)[static_cast<size_t>(st->available[static_cast<size_t>(row)])];
      // Before the chosen toolbar button, else at the end.
      const int at = sel >= 0 && sel < count ? sel : count;
      if (!ParentAllows(*st, TBN_QUERYINSERT, at, b)) return TRUE;
      st->current.insert(st->current.begin() + at, b);
      // Selects the new button, so the next one added goes in before it.
      Fill(dlg, *st, at);
      return TRUE;
    }
    case kCustomizeRemove:
      if (sel < 0 || sel >= count) return TRUE;
      if (!ParentAllows(*st, TBN_QUERYDELETE, sel, st->current[static_cast<size_t>(sel)])) return TRUE;
      st->current.erase(st->current.begin() + sel);
      // `count` is still the size before the removal. Of four buttons, removing row 1 keeps row 1
      // selected, removing row 3 selects row 2; removing the only one leaves -1.
      Fill(dlg, *st, sel < count - 1 ? sel : sel - 1);
      return TRUE;
    case kCustomizeUp:
    case kCustomizeDown: {
      const int to = LOWORD(wParam) == kCustomizeUp ? sel - 1 : sel + 1;
      // `sel` needs its own test: with nothing selected, moving down gives 0 for `to`, which looks
      // valid.
      if (sel < 0 || to < 0 || to >= count) return TRUE;
      std::swap(st->current[static_cast<size_t>(sel)], st->current[static_cast<size_t>(to)]);
      Fill(dlg, *st, to);
      return TRUE;
    }
    case kCustomizeReset: {
      NMHDR reset;
      NotifyParentEx(st->toolbar, &reset, TBN_RESET);
      st->current = st->start;
      Fill(dlg, *st, -1);
      return TRUE;
    }
    // Closing keeps the edits either way; Reset is the way to undo them.
    case IDOK:
    case IDCANCEL:
      EndDialog(dlg, IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}

// Compares order, command ids and whether each is a separator. Other fields are ignored, so lists
// differing only in state or image count as the same.
bool SameButtons(const std::vector<TBBUTTON>& a, const std::vector<TBBUTTON>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].idCommand != b[i].idCommand || IsSeparator(a[i]) != IsSeparator(b[i])) return false;
  return true;
}

}  // namespace

// Answers by comparing the lists, not by how the dialog was closed, so edits that cancel out leave
// *buttons untouched and return false.
bool RunCustomizeDialog(HWND toolbar, const std::vector<TBBUTTON>& catalogue, const std::vector<std::string>& texts,
                        std::vector<TBBUTTON>* buttons) {
  if (!buttons) return false;
  CustomizeState st;
  st.toolbar = toolbar;
  st.catalogue = &catalogue;
  st.texts = &texts;
  st.start = st.current = *buttons;
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.caption = "Customize Toolbar";
  t.cx = 280;
  t.cy = 150;
  const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
  const DWORD push = WS_VISIBLE | WS_TABSTOP;
  t.items = {
      {"Static", -1, "A&vailable buttons:", 7, 7, 100, 8, WS_VISIBLE},
      {"ListBox", kCustomizeAvailable, "", 7, 17, 100, 120, list | WS_GROUP},
      {"Button", kCustomizeAdd, "&Add ->", 112, 40, 56, 14, push | WS_GROUP},
      {"Button", kCustomizeRemove, "<- &Remove", 112, 58, 56, 14, push},
      {"Static", -1, "&Toolbar buttons:", 173, 7, 100, 8, WS_VISIBLE | WS_GROUP},
      {"ListBox", kCustomizeCurrent, "", 173, 17, 100, 120, list},
      {"Button", IDCANCEL, "&Close", 112, 17, 56, 14, 0x1 | push | WS_GROUP},
      {"Button", kCustomizeReset, "R&eset", 112, 76, 56, 14, push},
      {"Button", kCustomizeUp, "Move &Up", 112, 100, 56, 14, push},
      {"Button", kCustomizeDown, "Move &Down", 112, 118, 56, 14, push},
  };
  DialogBoxIndirectParam(nullptr, &t, GetParent(toolbar), CustomizeProc, reinterpret_cast<LPARAM>(&st));
  if (SameButtons(st.current, st.start)) return false;
  *buttons = std::move(st.current);
  return true;
}

}  // namespace rx::ui::ctl
