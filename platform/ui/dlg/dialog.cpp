// Dialog creation from templates, the dialog class and the dialog manager.
#include "platform/ui/dlg/dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog_internal.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/window_internal.h"


namespace rx::ui::dlg {
namespace {

// DefDlgProc spells this name out again when it sets and removes the property; both spellings have
// to stay equal.
constexpr const char* kStateProp = "rx.dialog.state";

// Pinned rows: average character width and height at the given size.
struct FontRow {
  const char* face;
  int pointSize;
  int cx;
  int cy;
};
// The first row also stands in for a face that is not listed, so its place matters.
constexpr FontRow kFontRows[] = {
    {"MS Sans Serif", 8, 6, 13},
    {"MS Shell Dlg", 8, 6, 13},
    {"MS Shell Dlg 2", 8, 6, 13},
    {"Microsoft Sans Serif", 8, 6, 13},
    {"Tahoma", 8, 6, 13},
    {"Arial", 8, 6, 14},
    {"Verdana", 8, 7, 13},
    {"Segoe UI", 9, 7, 15},
    {"Courier New", 8, 7, 13},
};
constexpr const char* kDialogFace = "MS Sans Serif";
constexpr int kDialogPoint = 8;

// Compares without regard to case; used for font faces and for control class names.
bool SameFace(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Rounds halves up for positive values: 60 / 8 is computed as (120 + 8) / 16 = 8.
int RoundDiv(long num, long den) { return static_cast<int>((num * 2 + den) / (den * 2)); }

// Hands the state from CreateDialogFrame to DefDlgProc, which takes it at WM_NCCREATE and sets
// this to null. Creation messages arrive on the creating thread, so one slot per thread is enough.
thread_local DialogState* t_pending = nullptr;

LRESULT CALLBACK_DefDlgProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefDlgProc(h, m, w, l); }

void EnsureDialogClass() {
  static bool done = false;
  if (done) return;
  WNDCLASS wc;
  wc.lpfnWndProc = &CALLBACK_DefDlgProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_DIALOG;
  // A class that is already registered counts as success. After a real failure the flag stays
  // false and the next dialog tries again.
  done = RegisterClass(&wc) != 0 || GetClassInfo(nullptr, WC_DIALOG, &wc);
}

// What the control wants from the keyboard. Passing the message lets it decide for that very key;
// no window means no wishes.
LRESULT DlgCode(HWND h, MSG* msg = nullptr) {
  if (!h) return 0;
  return SendMessage(h, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

void SetButtonType(HWND button, DWORD type) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
  // Leaves a button alone that already has the type, which spares a repaint.
  if ((style & BS_TYPEMASK) == type) return;
  SendMessage(button, BM_SETSTYLE, (style & 0xFFF0) | type, TRUE);
}

// Controls of a dialog in tab order; children of WS_EX_CONTROLPARENT
// windows stand in for their parent.
void Collect(HWND parent, std::vector<HWND>* out) {
  // Follows the sibling order of the windows, which PopulateDialog makes equal to the template
  // order.
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    const auto ex = static_cast<DWORD>(GetWindowLong(c, GWL_EXSTYLE));
    const DWORD st = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
    // A hidden or disabled container is listed itself instead of its children, so they drop out of
    // the tab order with it.
    if ((ex & WS_EX_CONTROLPARENT) && (st & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE) {
      Collect(c, out);
    } else {
      out->push_back(c);
    }
  }
}

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
// The control's own state: a dialog that is not shown yet still has a tab order.
bool Usable(HWND h) { return (StyleOf(h) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// The control whose text has `ch` as its mnemonic ("&x"), starting after the
// focus so that repeated presses cycle through equal mnemonics.
HWND FindMnemonic(HWND dialog, HWND focus, char ch) {
  std::vector<HWND> all;
  Collect(dialog, &all);
  if (all.empty()) return nullptr;
  const auto it = std::find(all.begin(), all.end(), focus);
  // With five controls and the focus on index 3 the search runs 4, 0, 1, 2, 3, so the focused
  // control comes last. A focus outside the list starts the search at 0.
  size_t start = it == all.end() ? 0 : static_cast<size_t>(it - all.begin()) + 1;
  const char want = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (size_t n = 0; n < all.size(); ++n) {
    HWND c = all[(start + n) % all.size()];
    // Disabled controls are still found here; DialogNavigation decides what happens to them.
    if (!(StyleOf(c) & WS_VISIBLE)) continue;
    char text[256];
    GetWindowText(c, text, sizeof text);
    for (const char* p = text; *p; ++p) {
      if (*p != '&') continue;
      // A doubled ampersand is a literal one and is stepped over. The first single ampersand
      // settles the matter for this control, match or not.
      if (p[1] == '&') {
        ++p;
        continue;
      }
      if (std::toupper(static_cast<unsigned char>(p[1])) == want) return c;
      break;
    }
  }
  return nullptr;
}

// Puts a dialog made without a framework object under the dialog manager:
// the message filter offers key messages to the windows' framework objects.
class DialogKeyFilter final : public CWnd {
 public:
  BOOL PreTranslateMessage(MSG* msg) override { return IsDialogInput(m_hWnd, msg); }
  // Once attached, the filter belongs to its window and goes with it; nothing else keeps a pointer
  // to it.
  void PostNcDestroy() override { delete this; }
};

}  // namespace

// IsDialogMessage dispatches whatever it is given for the dialog, so only keyboard and mouse
// messages are offered to it; timers, paints and the like are left to the message loop.
BOOL IsDialogInput(HWND dialog, MSG* msg) {
  if (!msg) return FALSE;
  const bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  const bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
  return (key || mouse) && IsDialogMessage(dialog, msg);
}

namespace {

void AttachKeyFilter(HWND hwnd) {
  // A window that already has a framework object is not subclassed a second time.
  if (CWnd::FromHandlePermanent(hwnd)) return;
  auto* filter = new DialogKeyFilter;
  // An unattached filter gets no PostNcDestroy and has to be deleted here.
  if (!filter->SubclassWindow(hwnd)) delete filter;
}

}  // namespace

// Average character size that dialog units are measured in. Another size scales the row: Tahoma at
// 10 points gives 6 * 10 / 8 = 7.5, rounded to 8, by 13 * 10 / 8 = 16.25, rounded to 16. Neither
// side falls below 1.
SIZE BaseUnitsFor(std::string_view face, int pointSize) {
  if (face.empty()) {
    face = kDialogFace;
    if (pointSize <= 0) pointSize = kDialogPoint;
  }
  if (pointSize <= 0) pointSize = kDialogPoint;
  const FontRow* row = &kFontRows[0];
  for (const FontRow& r : kFontRows) {
    if (SameFace(r.face, face)) {
      row = &r;
      break;
    }
  }
  if (row->pointSize == pointSize) return SIZE{row->cx, row->cy};
  return SIZE{std::max(1, RoundDiv(static_cast<long>(row->cx) * pointSize, row->pointSize)),
              std::max(1, RoundDiv(static_cast<long>(row->cy) * pointSize, row->pointSize))};
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With a base of 6 by 13, x = 7 gives 10.5, rounded to 11, and y = 14 gives 22.75, rounded
// to 23.
RECT DialogUnitsToPixels(const RECT& du, SIZE base) {
  // Rounded half away from zero, as the dialog manager has always done.
  auto scale = [](LONG v, LONG mul, LONG div) {
    const long long p = static_cast<long long>(v) * mul;
    return static_cast<LONG>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
  };
  auto mx = [&](LONG v) { return scale(v, base.cx, 4); };
  auto my = [&](LONG v) { return scale(v, base.cy, 8); };
  return RECT{mx(du.left), my(du.top), mx(du.right), my(du.bottom)};
}

// The top-level window above the active one, or null when this thread has no active window.
HWND DefaultOwner() {
  HWND active = GetActiveWindow();
  return active ? GetAncestor(active, GA_ROOT) : nullptr;
}

// Null for a window that is no dialog or whose state is already freed; callers have to test for
// it.
DialogState* StateOf(HWND dialog) { return static_cast<DialogState*>(GetProp(dialog, kStateProp)); }

// Makes the empty dialog window; PopulateDialog and InitDialog follow. It takes over the state in
// every case: a failure frees it, a success leaves it to WM_NCDESTROY.
HWND CreateDialogFrame(const DialogTemplate& tmpl, HWND parent, DialogState* state,
                       const FrameCreator& create) {
  EnsureDialogClass();
  const std::string face = tmpl.fontFace.empty() ? kDialogFace : tmpl.fontFace;
  const int points = tmpl.pointSize > 0 ? tmpl.pointSize : kDialogPoint;
  state->base = BaseUnitsFor(face, points);
  LOGFONT lf;
  // Points to pixels at 96 dpi with rounding: 8 points give (768 + 36) / 72 = 11.
  lf.lfHeight = -((points * 96 + 36) / 72);
  lf.lfWeight = 400;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
  state->font = CreateFontIndirect(&lf);

  // Kept hidden until the controls exist and WM_INITDIALOG has run; InitDialog or RunModalDialog
  // shows it.
  DWORD style = tmpl.style & ~WS_VISIBLE;
  const bool child = (style & WS_CHILD) != 0;
  // WS_CAPTION consists of two bits, one of them the plain border, so it is compared as a whole.
  if (!child && !(style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION) style |= WS_POPUP;
  // Converts corners, not sizes. With a base width of 6, x = 1 and cx = 1 give the edges 2 and 3,
  // a width of 1, while a length of 1 converted alone would give 2.
  RECT client = DialogUnitsToPixels(RECT{tmpl.x, tmpl.y, tmpl.x + tmpl.cx, tmpl.y + tmpl.cy}, state->base);
  // The template's menu becomes the dialog's menu bar, above the client area
  // the template sizes.
  HMENU menu = !child && !tmpl.menu.empty() ? LoadMenu(nullptr, tmpl.menu.c_str()) : nullptr;
  if (!child && !tmpl.menu.empty() && !menu)
    std::fprintf(stderr, "dialog: no menu resource \"%s\"\n", tmpl.menu.c_str());
  RECT frame{0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&frame, style, menu ? TRUE : FALSE, tmpl.exStyle);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  POINT at{client.left, client.top};
  if (!child) {
    if (tmpl.style & DS_CENTER || parent == nullptr) {
      RECT area{};
      // A visible owner is the area to centre in; without one, or with a hidden one, it is the
      // work area of the screen.
      if (parent && IsWindowVisible(parent)) {
        GetWindowRect(parent, &area);
      } else {
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
      }
      // A popup without an owner and with no position of its own is centred as well; any other
      // position counts from the corner of the area.
      if ((tmpl.style & DS_CENTER) || (tmpl.x == 0 && tmpl.y == 0)) {
        at.x = area.left + (area.right - area.left - width) / 2;
        at.y = area.top + (area.bottom - area.top - height) / 2;
      } else {
        at.x += area.left;
        at.y += area.top;
      }
    } else {
      // Template positions of popups count from the owner's client origin.
      ClientToScreen(parent, &at);
    }
  }
  // Saved and put back, so that a dialog made while another one is being created does not lose the
  // outer one's state.
  DialogState* outer = t_pending;
  t_pending = state;
  const char* cls = tmpl.className.empty() ? WC_DIALOG : tmpl.className.c_str();
  HWND hwnd = create ? create(tmpl.exStyle, cls, tmpl.caption.c_str(), style, at.x, at.y, width,
                              height, parent)
                     : CreateWindowEx(tmpl.exStyle, cls, tmpl.caption.c_str(), style, at.x, at.y,
                                      width, height, parent, nullptr, nullptr, nullptr);
  // An empty slot means that DefDlgProc took the state over and the window now owns it.
  const bool taken = t_pending == nullptr;
  t_pending = outer;
  if (!hwnd) {
    if (menu) DestroyMenu(menu);
    // If the state was taken, WM_NCDESTROY of the failed window has already freed it; freeing it
    // here too would do so twice.
    if (!taken) {
      if (state->font) DeleteObject(state->font);
      delete state;
    }
    return nullptr;
  }
  if (!taken) {
    // A class of the caller's that does not reach DefDlgProc at creation.
    SetProp(hwnd, kStateProp, state);
  }
  if (menu) SetMenu(hwnd, menu);
  return hwnd;
}

// Fills the frame with the template's controls. False means that one could not be made; the window
// then still exists and the caller destroys it.
bool PopulateDialog(HWND hwnd, const DialogTemplate& tmpl, const DialogInitData* initData) {
  DialogState* state = StateOf(hwnd);
  if (!state) return false;
  // Template order is tab order: each control goes below the ones before it.
  const rx::ui::win::ChildrenMadeAtBottom inTabOrder(hwnd);
  for (const DialogItem& item : tmpl.items) {
    // Corners again, as for the frame, so controls that touch in dialog units also touch in
    // pixels.
    const RECT r = DialogUnitsToPixels(
        RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, state->base);
    // The id travels in the menu argument and is cut to 16 bits, so -1 becomes 65535. Controls are
    // always children, whatever the template's style says.
    HWND c = CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(),
                            item.text.c_str(), (item.style | WS_CHILD) & ~WS_POPUP, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, hwnd,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<WORD>(item.id))),
                            nullptr, nullptr);
    if (!c) {
      if (tmpl.style & DS_NOFAILCREATE) continue;
      std::fprintf(stderr, "dialog: cannot create control %d of class \"%s\"\n", item.id,
                   item.className.c_str());
      return false;
    }
    // The first default push button of the template gives the dialog its default id; later ones do
    // not replace it.
    if (state->defId == 0 && SameFace(item.className, "Button") &&
        (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      state->defId = item.id;
    // The controls borrow the dialog's font; no repaint is needed while nothing is visible.
    if (state->font) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  }
  // Sent after the loop because entries address their controls by id and all of them have to
  // exist. An entry for a missing control is skipped.
  if (initData) {
    for (const DialogInitEntry& e : *initData)
      SendDlgItemMessage(hwnd, e.controlId, e.message, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
  }
  return true;
}

// Sends WM_INITDIALOG, then shows the dialog and places the focus. False means that the dialog was
// destroyed meanwhile, so the handle must not be used any more.
bool InitDialog(HWND hwnd, LPARAM initParam, bool visible) {
  HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  const LRESULT focus = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
  if (!IsWindow(hwnd)) return false;
  // A dialog already ended by its own initialisation stays hidden.
  if (visible && !(StateOf(hwnd) && StateOf(hwnd)->ended)) ShowWindow(hwnd, SW_SHOW);
  // A nonzero answer asks for the default focus; zero means that the procedure has placed it.
  if (focus) {
    // The dialog procedure may have disabled or hidden the first control.
    HWND target = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    if (target) SetDialogFocus(hwnd, target);
  }
  return true;
}

// Keeps one button at most drawn as the default: the focused push button, otherwise the one with
// the default id. Moving from OK to Cancel marks Cancel, and going on to a text box marks OK
// again. The default id itself does not change.
void UpdateDefaultButton(HWND dialog, HWND focus) {
  DialogState* st = StateOf(dialog);
  if (!st) return;
  HWND defButton = st->defId ? GetDlgItem(dialog, st->defId) : nullptr;
  const LRESULT code = DlgCode(focus);
  const bool onButton = focus && IsChild(dialog, focus) &&
                        (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
  HWND looksDefault = onButton ? focus : defButton;
  std::vector<HWND> all;
  Collect(dialog, &all);
  // The others lose the mark before the new one gets it, so two are never marked at the end.
  for (HWND c : all) {
    if (c == looksDefault) continue;
    if (DlgCode(c) & DLGC_DEFPUSHBUTTON) SetButtonType(c, BS_PUSHBUTTON);
  }
  if (looksDefault && (DlgCode(looksDefault) & DLGC_UNDEFPUSHBUTTON))
    SetButtonType(looksDefault, BS_DEFPUSHBUTTON);
}

// Moves the focus as the keyboard does: the text of an edit is selected, the control is remembered
// for the next activation and the default mark follows.
void SetDialogFocus(HWND dialog, HWND control) {
  if (!control) return;
  if (DlgCode(control) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  // Looked up only after SetFocus, since handlers run by the focus change may have destroyed the
  // dialog.
  if (DialogState* st = StateOf(dialog)) st->lastFocus = control;
  UpdateDefaultButton(dialog, control);
}

}  // namespace rx::ui::dlg

using namespace rx::ui::dlg;

// ---- Default procedure ----------------------------------------------------------------

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState* st = StateOf(hwnd);
  // The first message of a new dialog. Emptying the slot tells CreateDialogFrame that the window
  // owns the state.
  if (!st && msg == WM_NCCREATE && t_pending) {
    st = t_pending;
    t_pending = nullptr;
    SetProp(hwnd, "rx.dialog.state", st);
  }
  if (st && st->proc) {
    // Cleared for each message, so a procedure that handles one without calling SetDlgMsgResult
    // answers 0.
    st->msgResult = 0;
    const INT_PTR handled = st->proc(hwnd, msg, wParam, lParam);
    // The procedure may have destroyed the dialog and with it the state, so the old pointer is not
    // used again.
    st = StateOf(hwnd);
    if (handled) {
      switch (msg) {
        // For these messages the procedure's return value is itself the answer, such as a brush or
        // an item index, so msgResult is not consulted.
        case WM_INITDIALOG:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_CTLCOLOR:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
          return handled;
        default:
          // WM_NCDESTROY goes on even when handled, otherwise the state would never be freed.
          if (msg != WM_NCDESTROY) return st ? st->msgResult : 0;
      }
    }
  }
  switch (msg) {
    case WM_INITDIALOG:
      // Without a dialog procedure the first tab stop takes the focus; a
      // procedure that answered FALSE has placed it itself.
      return st && st->proc ? FALSE : TRUE;
    case WM_ERASEBKGND: {
      // The dialog is asked for its background, as its controls ask it for theirs.
      HBRUSH br = reinterpret_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      // Without a brush the default window procedure does the erasing.
      if (!br) break;
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, br);
      return TRUE;
    }
    case WM_GETFONT:
      return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    case WM_SETFONT:
      // Handing in the font already in use changes nothing, ownership included.
      if (st && reinterpret_cast<HFONT>(wParam) != st->font) {
        // A font handed in stays its owner's; the dialog's own one goes.
        if (st->font && st->ownFont) DeleteObject(st->font);
        st->font = reinterpret_cast<HFONT>(wParam);
        st->ownFont = false;
      }
      return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // A disabled Cancel button means that the dialog cannot be closed now. Without such a button
      // the command is still sent, with a null handle.
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ACTIVATE:
      // Remembers the focused control when the dialog is deactivated, so that WM_SETFOCUS can
      // return to it.
      if (st && LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(hwnd, f)) st->lastFocus = f;
      }
      break;
    case WM_SETFOCUS:
      if (st) {
        // The remembered control may have been hidden, disabled or destroyed since; the first tab
        // stop then takes its place.
        HWND target = st->lastFocus && IsChild(hwnd, st->lastFocus) && Usable(st->lastFocus)
                          ? st->lastFocus
                          : GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (target) SetDialogFocus(hwnd, target);
        return 0;
      }
      break;
    case DM_GETDEFID:
      // The high word marks a valid answer. A plain 0 means that there is no default id, and Enter
      // then falls back on IDOK.
      if (st && st->defId) return MAKELONG(st->defId, DC_HASDEFID);
      return 0;
    case DM_SETDEFID:
      if (st) {
        st->defId = static_cast<int>(wParam);
        UpdateDefaultButton(hwnd, GetFocus());
      }
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target = nullptr;
      // With a nonzero low word wParam is the control itself; otherwise it is the direction,
      // nonzero for backwards.
      if (LOWORD(static_cast<uintptr_t>(lParam))) {
        target = reinterpret_cast<HWND>(wParam);
      } else {
        target = GetNextDlgTabItem(hwnd, GetFocus(), wParam ? TRUE : FALSE);
      }
      if (target && IsChild(hwnd, target)) SetDialogFocus(hwnd, target);
      return 0;
    }
    case WM_NCDESTROY:
      if (st) {
        // The property goes first, so that a later StateOf finds nothing instead of a freed state.
        RemoveProp(hwnd, "rx.dialog.state");
        if (st->font && st->ownFont) DeleteObject(st->font);
        delete st;
      }
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Meant to be called from inside a dialog procedure, because DefDlgProc clears the value before
// each call and reads it right after.
void SetDlgMsgResult(HWND dialog, LRESULT result) {
  if (DialogState* st = StateOf(dialog)) st->msgResult = result;
}

// ---- Creation -------------------------------------------------------------------------

HWND CreateDialogIndirectParam(HINSTANCE, const DialogTemplate* tmpl, HWND parent, DLGPROC proc,
                               LPARAM initParam, const DialogInitData* initData) {
  if (!tmpl) return nullptr;
  auto* state = new DialogState;
  // Set before the window is made, so the procedure also sees the creation messages from
  // WM_NCCREATE on.
  state->proc = proc;
  HWND hwnd = CreateDialogFrame(*tmpl, parent, state, {});
  if (!hwnd) return nullptr;
  AttachKeyFilter(hwnd);
  if (!PopulateDialog(hwnd, *tmpl, initData) ||
      !InitDialog(hwnd, initParam, (tmpl->style & WS_VISIBLE) != 0)) {
    // InitDialog also fails when the procedure has destroyed the dialog itself, so the window is
    // tested first.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

HWND CreateDialogParam(HINSTANCE instance, UINT templateId, HWND parent, DLGPROC proc, LPARAM initParam) {
  const DialogTemplate* t = nullptr;
  if (instance) {
    // An instance handle restricts the search to its own module; a null instance asks
    // FindDialogTemplate instead.
    if (ResourceModule* m = ResourceModule::FromHandle(instance)) t = m->FindDialog(templateId);
  } else {
    t = FindDialogTemplate(templateId);
  }
  if (!t) return nullptr;
  return CreateDialogIndirectParam(instance, t, parent, proc, initParam, FindDialogInitData(templateId));
}

// Runs a dialog that is already created until EndDialog and destroys it at the end. Answers -1
// when the window has no dialog state, or when the loop left none and gave -1 itself.
INT_PTR rx::ui::dlg::RunModalDialog(HWND hwnd) {
  DialogState* st = StateOf(hwnd);
  if (!st) return -1;
  st->modal = true;
  INT_PTR result = -1;
  // Ended while it was being initialised: the result is already there, and the window never shows.
  if (st->ended) {
    result = st->result;
  } else {
    ShowWindow(hwnd, SW_SHOW);
    result = rx::ui::win::RunModalLoop(hwnd);
    // The state is looked up again because the dialog may have died inside the loop. Its result is
    // preferred since it has the full width, while EndModalLoop only carries an int.
    if (DialogState* after = StateOf(hwnd); after && after->ended) result = after->result;
  }
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return result;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate* tmpl, HWND parent,
                               DLGPROC proc, LPARAM initParam, const DialogInitData* initData) {
  if (!tmpl) return -1;
  if (!parent) parent = DefaultOwner();
  // A copy, because the caller's template is const. Clearing WS_VISIBLE leaves the showing to
  // RunModalDialog, after the early-end test.
  DialogTemplate hidden = *tmpl;
  hidden.style &= ~WS_VISIBLE;
  // Disabling the owner and the loop come with the modal loop; a dialog
  // ended from WM_INITDIALOG never shows.
  HWND hwnd = CreateDialogIndirectParam(instance, &hidden, parent, proc, initParam, initData);
  if (!hwnd) return -1;
  return RunModalDialog(hwnd);
}

INT_PTR DialogBoxParam(HINSTANCE instance, UINT templateId, HWND parent, DLGPROC proc, LPARAM initParam) {
  const DialogTemplate* t = nullptr;
  if (instance) {
    if (ResourceModule* m = ResourceModule::FromHandle(instance)) t = m->FindDialog(templateId);
  } else {
    t = FindDialogTemplate(templateId);
  }
  if (!t) return -1;
  return DialogBoxIndirectParam(instance, t, parent, proc, initParam, FindDialogInitData(templateId));
}

// Only notes the result, hides the window and stops the loop; destroying a modal dialog is left to
// RunModalDialog, so handlers still running can go on using the window. FALSE when the window is
// no dialog.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* st = StateOf(dialog);
  if (!st) return FALSE;
  // Stored before the loop is stopped, because RunModalDialog reads both fields as soon as the
  // loop returns.
  st->ended = true;
  st->result = result;
  if (rx::ui::win::IsInModalLoop(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    rx::ui::win::EndModalLoop(dialog, static_cast<int>(result));
  } else if (!st->modal) {
    // A modeless dialog (or one ended before its loop ran) just hides.
    ShowWindow(dialog, SW_HIDE);
  }
  return TRUE;
}

// ---- Dialog manager -------------------------------------------------------------------

namespace {

// The keyboard interface of the dialog manager: tab and group navigation,
// Enter and Escape, mnemonics. False when the key is not one of them.
bool DialogNavigation(HWND dialog, MSG* msg) {
  // Only key presses navigate; releases and characters are translated and dispatched as usual.
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  HWND focus = GetFocus();
  // When the focus lies outside the dialog, the window the key was sent to stands in for it.
  if (!focus || (focus != dialog && !IsChild(dialog, focus))) focus = msg->hwnd;
  const LRESULT code = focus == dialog ? 0 : DlgCode(focus, msg);
  // The control claims this key for itself, ahead of Tab, Enter and Escape.
  if (code & DLGC_WANTMESSAGE) return FALSE;
  const int vk = static_cast<int>(msg->wParam);
  if (msg->message == WM_KEYDOWN) {
    switch (vk) {
      case VK_TAB: {
        if (code & DLGC_WANTTAB) return FALSE;
        const bool back = GetKeyState(VK_SHIFT) < 0;
        // With the focus on the dialog itself, the search starts at the first or last tab stop.
        HWND next = GetNextDlgTabItem(dialog, focus == dialog ? nullptr : focus, back ? TRUE : FALSE);
        if (next) SetDialogFocus(dialog, next);
        return TRUE;
      }
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        // Controls such as text boxes use the arrows themselves.
        if (code & DLGC_WANTARROWS) return FALSE;
        const bool back = vk == VK_LEFT || vk == VK_UP;
        HWND next = GetNextDlgGroupItem(dialog, focus == dialog ? nullptr : focus, back ? TRUE : FALSE);
        if (next && next != focus) {
          SetDialogFocus(dialog, next);
          // An automatic radio button is chosen by moving onto it.
          if ((DlgCode(next) & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(next, BM_CLICK, 0, 0);
        }
        return TRUE;
      }
      case VK_RETURN: {
        int id = 0;
        HWND button = nullptr;
        // Enter presses a focused push button; from anywhere else it presses the default button,
        // or IDOK when there is none.
        if (focus != dialog && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
          button = focus;
          id = GetDlgCtrlID(focus);
        } else {
          const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
          id = HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<uintptr_t>(def)) : IDOK;
          button = GetDlgItem(dialog, id);
        }
        // A disabled button swallows the key with a beep. When the dialog has no such button, the
        // command is still sent with a null handle.
        if (button && !IsWindowEnabled(button)) {
          MessageBeep(0);
          return TRUE;
        }
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
      }
      case VK_ESCAPE: {
        // Swallows the automatic repeats of a held Escape, so that only the first press cancels.
        if (DialogState* st = StateOf(dialog);
            st && st->ignoreRepeatedEsc && (msg->lParam & KF_REPEAT_BIT))
          return TRUE;
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // The same rule as for WM_CLOSE: a disabled Cancel button blocks the way out.
        if (cancel && !IsWindowEnabled(cancel)) {
          MessageBeep(0);
          return TRUE;
        }
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
      }
      default:
        break;
    }
  }
  // Mnemonics: Alt+key always, a plain key when the control takes no characters.
  const bool alnum = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
  if (!alnum || GetKeyState(VK_CONTROL) < 0) return FALSE;
  // In a text box a plain letter is typing. With Alt it arrives as WM_SYSKEYDOWN and passes this
  // test.
  if (msg->message == WM_KEYDOWN && (code & DLGC_WANTCHARS)) return FALSE;
  HWND target = FindMnemonic(dialog, focus, static_cast<char>(vk));
  if (!target) return FALSE;
  const LRESULT tcode = DlgCode(target);
  // Tested before Usable, so a disabled label still leads on to its control. The search starts
  // from the label's own place in the order.
  if (tcode & DLGC_STATIC) {
    // A label hands over to the next control that takes the focus.
    HWND next = GetNextDlgTabItem(dialog, target, FALSE);
    if (next) SetDialogFocus(dialog, next);
    return TRUE;
  }
  // Not consumed: IsDialogMessage then dispatches the key normally.
  if (!Usable(target)) return FALSE;
  // A group box passes the focus on like a label. The missing DLGC_BUTTON is required too, because
  // these low style bits mean something else in other classes.
  if ((StyleOf(target) & BS_TYPEMASK) == BS_GROUPBOX && (tcode & DLGC_BUTTON) == 0) {
    HWND next = GetNextDlgTabItem(dialog, target, FALSE);
    if (next) SetDialogFocus(dialog, next);
    return TRUE;
  }
  SetDialogFocus(dialog, target);
  // Buttons are clicked besides getting the focus; other controls only get the focus.
  if (tcode & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON))
    SendMessage(target, BM_CLICK, 0, 0);
  return TRUE;
}

}  // namespace

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  // FALSE tells the caller that the message is not for this dialog and is still its own to
  // translate and dispatch.
  if (!msg || !dialog || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (DialogNavigation(dialog, msg)) return TRUE;
  // Every other message for the dialog is translated and dispatched here:
  // the caller must not do it again.
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

// Null when the dialog has no usable tab stop. Without a control, or with one that is not in the
// dialog, the answer is the first stop, or the last when going backwards.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  Collect(dialog, &all);
  std::vector<HWND> stops;
  for (HWND c : all)
    if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) stops.push_back(c);
  if (stops.empty()) return nullptr;
  if (!control) return previous ? stops.back() : stops.front();
  // Walk the full order from the control so that a control without the tab
  // stop style still has a place.
  auto it = std::find(all.begin(), all.end(), control);
  if (it == all.end()) return previous ? stops.back() : stops.front();
  const size_t n = all.size();
  size_t i = static_cast<size_t>(it - all.begin());
  // Wraps around the ends: with four controls, going back from index 0 tries (0 + 4 - 1) % 4 = 3
  // first. The last step comes back to the control itself, so a single stop answers itself.
  for (size_t step = 1; step <= n; ++step) {
    HWND c = all[previous ? (i + n - step) % n : (i + step) % n];
    if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) return c;
  }
  return control;
}

// Moves within the group of the control and wraps at its ends; the tab stop style is not asked
// for. When no other member is usable, the control itself comes back.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  Collect(dialog, &all);
  if (all.empty()) return nullptr;
  auto it = std::find(all.begin(), all.end(), control);
  if (it == all.end()) return GetNextDlgTabItem(dialog, nullptr, FALSE);
  size_t i = static_cast<size_t>(it - all.begin());
  // The group: from the last WS_GROUP at or before the control up to the next one.
  size_t first = i;
  while (first > 0 && !(StyleOf(all[first]) & WS_GROUP)) --first;
  size_t last = i;
  while (last + 1 < all.size() && !(StyleOf(all[last + 1]) & WS_GROUP)) ++last;
  const size_t n = last - first + 1;
  const size_t pos = i - first;
  // Positions count from the start of the group: in a group at indices 2 to 4, going on from 4
  // gives (2 + 1) % 3 = 0, which is index 2.
  for (size_t step = 1; step < n; ++step) {
    HWND c = all[first + (previous ? (pos + n - step) % n : (pos + step) % n)];
    if (Usable(c)) return c;
  }
  return control;
}

// ---- Units and items ------------------------------------------------------------------

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  // Uses the base units of this dialog's own font, so the same rectangle can give other pixels in
  // another dialog.
  DialogState* st = StateOf(dialog);
  if (!st || !rect) return FALSE;
  *rect = DialogUnitsToPixels(*rect, st->base);
  return TRUE;
}

// Width in the low word and height in the high word, 6 and 13, for the default font and not for
// any particular dialog.
LONG GetDialogBaseUnits() {
  const SIZE s = BaseUnitsFor("", 0);
  return MAKELONG(s.cx, s.cy);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  // A missing control answers 0, which cannot be told from a control that answers 0 itself.
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int maxCount) {
  // Emptied first, so that a missing control leaves an empty text and not the buffer's old
  // content.
  if (buffer && maxCount > 0) buffer[0] = 0;
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(GetWindowText(c, buffer, maxCount)) : 0;
}

std::string GetDlgItemString(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return {};
  std::string s(static_cast<size_t>(GetWindowTextLength(c)) + 1, '\0');
  const int n = GetWindowText(c, s.data(), static_cast<int>(s.size()));
  s.resize(static_cast<size_t>(std::max(0, n)));
  return s;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char buf[16];
  // The same bits read as signed: 0xFFFFFFFF is written as "-1".
  if (isSigned) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemText(dialog, id, buf);
}

// Returns 0 for every text it refuses, so only the translated flag tells a refusal from a real
// zero. Blanks around the number are allowed.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  const std::string s = GetDlgItemString(dialog, id);
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    // An unsigned read refuses a minus sign but accepts a plus.
    if (s[i] == '-' && !isSigned) return 0;
    negative = s[i] == '-';
    ++i;
  }
  if (i >= s.size()) return 0;
  unsigned long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    // Tested after each digit, so a long row of digits cannot overflow the 64-bit value.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // Something other than blanks follows the digits, as in "12 mm".
  if (i != s.size()) return 0;
  if (isSigned) {
    // The negative side reaches one further: -2147483648 is accepted and 2147483648 is not. A
    // negative result comes back as its bit pattern, so "-5" gives 0xFFFFFFFB.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    if (translated) *translated = TRUE;
    return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

// TRUE says that the control exists, not that it took the state.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// Goes through every id of the range, skipping those without a control. A checkId outside the
// range leaves the whole group unchecked.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id)
    SendDlgItemMessage(dialog, id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}
