// The MDI client window and the MDI frame and child classes.
#include "platform/ui/win/mdi.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/ui/menu/cmdui.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/docview.h"

namespace {

// The limit fits the frame's message map, whose OnActivateChild range ends at
// AFX_IDM_FIRST_MDICHILD + 8, and the one-digit mnemonics &1 to &9. Raise it only together with
// that range.
constexpr int kMaxListed = 9;  // children listed in the Window menu

// What one MDICLIENT window remembers. WM_CREATE stores it and WM_NCDESTROY erases it, so it lives
// as long as its window takes messages.
struct ClientState {
  HMENU windowMenu = nullptr;
  UINT idFirstChild = AFX_IDM_FIRST_MDICHILD;
  // Null while no child is active. Activate is the one place that sets it.
  HWND active = nullptr;
  // Belongs to the client rather than to one child: it tells whether the active child is
  // maximised, and the next child to become active takes the state over.
  bool maximized = false;
  HWND leaving = nullptr;  // being destroyed: no longer a candidate
  // RefreshWindowMenu deletes this many items from the end of the menu, so no other code may
  // append items behind the list.
  int listed = 0;          // items (with the separator) we added to the Window menu
};

// A std::map keeps its elements in place, so a ClientState pointer stays valid while states of
// other clients come and go.
std::map<HWND, ClientState>& States() {
  static std::map<HWND, ClientState> states;
  return states;
}

// Null for a window that is no MDI client, and for a client before WM_CREATE or after
// WM_NCDESTROY.
ClientState* StateOf(HWND client) {
  auto it = States().find(client);
  return it == States().end() ? nullptr : &it->second;
}

// The MDI children in z-order (top first).
std::vector<HWND> Children(HWND client, const ClientState& s, bool visibleOnly) {
  std::vector<HWND> out;
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    // A child being destroyed can still be linked under the client here; without this test it
    // could be chosen as its own successor or be listed again.
    if (h == s.leaving) continue;
    if (!(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_MDICHILD)) continue;
    if (visibleOnly && !(GetWindowLongPtr(h, GWL_STYLE) & WS_VISIBLE)) continue;
    out.push_back(h);
  }
  return out;
}

// The children in creation order for the Window menu (the layer's ids grow).
void RefreshWindowMenu(HWND client, ClientState& s) {
  HMENU menu = s.windowMenu;
  // The menu may have been destroyed since the list was added. Its items went with it, so the
  // count restarts at zero.
  if (!menu || !IsMenu(menu)) {
    s.listed = 0;
    return;
  }
  // Takes the old list off from the end, one item per round, and stops early if the menu has
  // become shorter than expected.
  for (int i = 0; i < s.listed; ++i) {
    const int count = GetMenuItemCount(menu);
    if (count <= 0) break;
    DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
  }
  s.listed = 0;
  // Hidden children get no entry, so a child that is shown later needs another refresh;
  // ActivateFrame asks for one.
  std::vector<HWND> kids = Children(client, s, true);
  // The z-order changes with each activation, while the control ids do not, so entries keep their
  // places. OnActivateChild repeats this filter and sort and must stay in step with it.
  std::sort(kids.begin(), kids.end(),
            [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
  if (kids.empty()) return;
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  s.listed = 1;
  int n = 0;
  for (HWND h : kids) {
    if (n == kMaxListed) break;
    char title[256] = {};
    if (auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(h))) {
      const CString listed = child->GetWindowListText();
      std::snprintf(title, sizeof title, "%s", listed.GetString());
    } else {
      GetWindowText(h, title, sizeof title);
    }
    char text[300];
    // The third child, titled "Report", becomes "&3 Report" with the command id idFirstChild + 2.
    std::snprintf(text, sizeof text, "&%d %s", n + 1, title);
    const UINT id = s.idFirstChild + static_cast<UINT>(n);
    AppendMenu(menu, MF_STRING | (h == s.active ? MF_CHECKED : MF_UNCHECKED), id, text);
    ++s.listed;
    ++n;
  }
}

// Makes child the active one, or none when it is null. The old child is told first, while it still
// counts as active, then the state changes, then the new child is told. Both get the same
// WM_MDIACTIVATE pair (old, new) and find their role by comparing handles.
void Activate(HWND client, ClientState& s, HWND child) {
  // A remembered handle whose window is gone counts as no active child, so nothing is sent to it.
  HWND old = s.active && IsWindow(s.active) ? s.active : nullptr;
  // Activating the active child again changes nothing: no messages, no new z-order, no focus
  // change and no menu refresh.
  if (child == old) return;
  const bool wasMaximized = s.maximized && old;
  if (old) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  // Set before the new child hears of it, because its handler updates the frame's title, which
  // asks the client for the active child.
  s.active = child;
  if (child) {
    // The maximised state moves on to the new child: the old one returns to its normal size, and
    // s.maximized stays true.
    if (wasMaximized) {
      ShowWindow(old, SW_RESTORE);
      ShowWindow(child, SW_MAXIMIZE);
    }
    // Raising the child puts it first in what Children returns; Next, Tile and Cascade build on
    // that order.
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    HWND frame = GetParent(client);
    // Focus moves only while the frame is the active window, so activating a child in the
    // background does not take the keyboard. The frame's OnSetFocus passes the focus on to a
    // visible child later.
    if (frame && GetActiveWindow() == frame && IsWindowVisible(child)) SetFocus(child);
  } else {
    s.maximized = false;
  }
  RefreshWindowMenu(client, s);
}

// Steps through the visible children in z-order. With A, B, C from the top and A active, a forward
// step raises B and sends A to the back, giving B, C, A; the next step reaches C. A step back
// raises the rearmost child, which undoes a forward step. A null from means the active child.
void Next(HWND client, ClientState& s, HWND from, bool previous) {
  std::vector<HWND> kids = Children(client, s, true);
  if (!from) from = s.active;
  if (kids.size() < 2 || !from) return;
  HWND target;
  if (previous) {
    // If from is itself the rearmost, the one in front of it is taken; the size check above
    // guarantees that there is one.
    target = kids.back() == from ? kids[kids.size() - 2] : kids.back();
  } else {
    auto it = std::find(kids.begin(), kids.end(), from);
    // Wraps to the top child when from is the last one, or is not listed because it is hidden.
    target = (it == kids.end() || it + 1 == kids.end()) ? kids.front() : *(it + 1);
  }
  Activate(client, s, target);
  // The one left goes to the back, so that the next step reaches the others.
  if (!previous) SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Lays the visible children that are not minimised side by side, or one above the other with
// MDITILE_HORIZONTAL. The list is in z-order, so the topmost gets the first strip.
void Tile(HWND client, ClientState& s, WPARAM flags) {
  std::vector<HWND> kids;
  for (HWND h : Children(client, s, true)) {
    if (IsIconic(h)) continue;
    if ((flags & MDITILE_SKIPDISABLED) && !IsWindowEnabled(h)) continue;
    kids.push_back(h);
  }
  if (kids.empty()) return;
  // The maximised child has to return to its normal state before it gets its strip, and the client
  // must forget the state, or the next WM_SIZE would maximise it again.
  if (s.maximized && s.active) ShowWindow(s.active, SW_RESTORE);
  s.maximized = false;
  RECT rc;
  GetClientRect(client, &rc);
  const int n = static_cast<int>(kids.size());
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  for (int i = 0; i < n; ++i) {
    if (flags & MDITILE_HORIZONTAL) {
      // Both edges come from the same formula, so neighbours meet without a gap and the rounding
      // rest is spread. A height of 100 for three children gives edges 0, 33, 66 and 100, so
      // strips of 33, 33 and 34.
      const int top = h * i / n, bottom = h * (i + 1) / n;
      MoveWindow(kids[static_cast<size_t>(i)], 0, top, w, bottom - top, TRUE);
    } else {
      const int left = w * i / n, right = w * (i + 1) / n;
      MoveWindow(kids[static_cast<size_t>(i)], left, 0, right - left, h, TRUE);
    }
  }
}

void Cascade(HWND client, ClientState& s) {
  std::vector<HWND> kids;
  for (HWND h : Children(client, s, true))
    if (!IsIconic(h)) kids.push_back(h);
  if (kids.empty()) return;
  if (s.maximized && s.active) ShowWindow(s.active, SW_RESTORE);
  s.maximized = false;
  RECT rc;
  GetClientRect(client, &rc);
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  const int n = static_cast<int>(kids.size());
  // Leaves room for the offsets, so the last window ends at the client's edge: with a width of
  // 800, a step of 30 and five children, each is 800 - 120 = 680 wide and the last starts at 120.
  // With many children the minimum of 100 by 60 wins, and the last ones reach past the edge.
  const int w = std::max(100, static_cast<int>(rc.right) - step * (n - 1));
  const int h = std::max(60, static_cast<int>(rc.bottom) - step * (n - 1));
  // From the back to the front: the active child ends on top, at the last step.
  for (int i = 0; i < n; ++i) {
    HWND k = kids[static_cast<size_t>(n - 1 - i)];
    SetWindowPos(k, HWND_TOP, step * i, step * i, w, h, SWP_NOACTIVATE);
  }
}

// Works in two stages: creation and destruction manage the state, and the second switch handles
// the messages that need it. A message that arrives while there is no state goes to the default
// procedure.
LRESULT MdiClientProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      ClientState s;
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // Without creation parameters the defaults stay: no Window menu, and ids from
      // AFX_IDM_FIRST_MDICHILD.
      if (cs && cs->lpCreateParams) {
        const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        s.windowMenu = ccs->hWindowMenu;
        s.idFirstChild = ccs->idFirstChild;
      }
      States()[h] = s;
      return 0;
    }
    case WM_NCDESTROY:
      // StateOf finds nothing after this, so the message itself ends in the default procedure
      // below.
      States().erase(h);
      break;
    default:
      break;
  }
  ClientState* s = StateOf(h);
  if (!s) return DefWindowProc(h, msg, wParam, lParam);
  switch (msg) {
    case WM_MDIACTIVATE: {
      HWND child = reinterpret_cast<HWND>(wParam);
      // Null and windows that are not direct children of this client are ignored, so this message
      // cannot be used to clear the active child.
      if (child && GetParent(child) == h) Activate(h, *s, child);
      return 0;
    }
    case WM_MDIGETACTIVE:
      // The caller may pass null when it does not want the maximised state. Without an active
      // child the answer is FALSE.
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = s->maximized && s->active ? TRUE : FALSE;
      return reinterpret_cast<LRESULT>(s->active);
    case WM_MDINEXT:
      Next(h, *s, reinterpret_cast<HWND>(wParam), lParam != 0);
      return 0;
    case WM_MDIMAXIMIZE: {
      HWND child = reinterpret_cast<HWND>(wParam);
      if (!child || GetParent(child) != h) return 0;
      // The maximised flag describes the active child, so the child must become active before the
      // flag is set.
      if (child != s->active) Activate(h, *s, child);
      ShowWindow(child, SW_MAXIMIZE);
      s->maximized = true;
      return 0;
    }
    case WM_MDIRESTORE: {
      HWND child = reinterpret_cast<HWND>(wParam);
      if (!child || GetParent(child) != h) return 0;
      ShowWindow(child, SW_RESTORE);
      // Restoring a child that is not active leaves the active one's state alone.
      if (child == s->active) s->maximized = false;
      return 0;
    }
    case WM_MDITILE:
      Tile(h, *s, wParam);
      return TRUE;
    case WM_MDICASCADE:
      Cascade(h, *s);
      return TRUE;
    case WM_MDIICONARRANGE:
      return 0;
    case WM_MDIDESTROY: {
      HWND child = reinterpret_cast<HWND>(wParam);
      // The state is not touched here: the destruction comes back as WM_PARENTNOTIFY, which picks
      // the successor and refreshes the list.
      if (child && GetParent(child) == h) DestroyWindow(child);
      return 0;
    }
    // Swaps the frame's menu bar and the popup that holds the child list, and returns the former
    // bar. A null bar keeps the current one, but a null Window menu does replace the old one, and
    // the list is then shown nowhere.
    case WM_MDISETMENU: {
      HWND frame = GetParent(h);
      HMENU old = GetMenu(frame);
      auto frameMenu = reinterpret_cast<HMENU>(wParam);
      auto windowMenu = reinterpret_cast<HMENU>(lParam);
      // The child list leaves the old Window menu before another takes it.
      if (windowMenu != s->windowMenu) {
        if (s->windowMenu && IsMenu(s->windowMenu)) {
          for (int i = 0; i < s->listed; ++i) {
            const int count = GetMenuItemCount(s->windowMenu);
            if (count > 0) DeleteMenu(s->windowMenu, static_cast<UINT>(count - 1), MF_BYPOSITION);
          }
        }
        s->listed = 0;
        s->windowMenu = windowMenu;
      }
      if (frameMenu && frameMenu != old) {
        SetMenu(frame, frameMenu);
        DrawMenuBar(frame);
      }
      // Runs even when both menus stay the same, so the list is rebuilt on each WM_MDISETMENU.
      RefreshWindowMenu(h, *s);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
      RefreshWindowMenu(h, *s);
      return reinterpret_cast<LRESULT>(GetMenu(GetParent(h)));
    case WM_PARENTNOTIFY:
      // The child's handle still works at this point, so its extended style can tell an MDI child
      // from another window in the client.
      if (LOWORD(wParam) == WM_DESTROY) {
        HWND gone = reinterpret_cast<HWND>(lParam);
        if (GetWindowLongPtr(gone, GWL_EXSTYLE) & WS_EX_MDICHILD) {
          s->leaving = gone;
          if (s->active == gone) {
            const bool wasMax = s->maximized;
            // Cleared before Activate, which would otherwise restore the dying child on the way;
            // wasMax keeps the state for the successor.
            s->maximized = false;
            // The list is in z-order, so the successor is the topmost visible child that remains.
            std::vector<HWND> rest = Children(h, *s, true);
            // With none left the child hears that nothing follows it, and
            // its frame goes back to its own menu.
            Activate(h, *s, rest.empty() ? nullptr : rest.front());
            if (wasMax && !rest.empty()) {
              ShowWindow(rest.front(), SW_MAXIMIZE);
              s->maximized = true;
            }
          }
          // Needed for an inactive child too, whose entry must go although Activate did not run.
          // It has to come before leaving is cleared, since Children skips the child by that
          // field.
          RefreshWindowMenu(h, *s);
          s->leaving = nullptr;
        }
      }
      return 0;
    case WM_SIZE:
      if (s->maximized && s->active) {
        // The maximised child keeps filling the client.
        ShowWindow(s->active, SW_RESTORE);
        ShowWindow(s->active, SW_MAXIMIZE);
      }
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

// May be called again for each frame that creates a client: a class that is already registered is
// left as it is.
void RegisterMdiClientClass() {
  WNDCLASS probe;
  if (GetClassInfo(nullptr, "MDICLIENT", &probe)) return;
  WNDCLASS wc;
  wc.lpfnWndProc = &MdiClientProc;
  // A system colour given as a class brush is its index plus one, by the Windows convention.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1));
  wc.lpszClassName = "MDICLIENT";
  RegisterClass(&wc);
}

// ---- MDI frame ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
ON_COMMAND_EX_RANGE(AFX_IDM_FIRST_MDICHILD, AFX_IDM_FIRST_MDICHILD + 8, OnActivateChild)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

void CMDIFrameWnd::OnSetFocus(CWnd* old) {
  CMDIChildWnd* child = MDIGetActive();
  if (child != nullptr && child->m_hWnd != nullptr && ::IsWindowVisible(child->m_hWnd)) {
    child->SetFocus();
    return;
  }
  CFrameWnd::OnSetFocus(old);
}

BOOL CMDIFrameWnd::OnCreateClient(CREATESTRUCT* cs, CCreateContext*) {
  HMENU bar = cs->hMenu;
  // The Window popup is found by its commands. With no such popup the client is created without a
  // child list.
  HMENU window = bar ? GetWindowMenuPopup(bar) : nullptr;
  return CreateClient(cs, CMenu::FromHandle(window));
}

BOOL CMDIFrameWnd::CreateClient(CREATESTRUCT*, CMenu* windowMenu) {
  RegisterMdiClientClass();
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = windowMenu ? windowMenu->m_hMenu : nullptr;
  // Must be the id at which the frame's OnActivateChild range starts, or the listed children could
  // not be picked.
  ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  // The structure is local: the client copies its values while it handles WM_CREATE, before this
  // call returns.
  m_hWndMDIClient = CreateWindowEx(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                   WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, rc.right, rc.bottom,
                                   m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_PANE_FIRST)),
                                   nullptr, &ccs);
  return m_hWndMDIClient != nullptr;
}

// Finds the Window popup by its command ids and not by its title, so a translated menu works as
// well. It searches from the right end of the bar and looks at the direct items of each popup, not
// at nested ones. Null when no popup holds a command from ID_WINDOW_NEW to ID_WINDOW_TILE_VERT.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar) {
  if (!menuBar || !IsMenu(menuBar)) return nullptr;
  const int count = GetMenuItemCount(menuBar);
  for (int i = count - 1; i >= 0; --i) {
    HMENU popup = GetSubMenu(menuBar, i);
    if (!popup) continue;
    const int items = GetMenuItemCount(popup);
    for (int k = 0; k < items; ++k) {
      const UINT id = GetMenuItemID(popup, k);
      if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_TILE_VERT) return popup;
    }
  }
  return nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
  ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child ? child->m_hWnd : nullptr), 0);
}

// Null also when the active window has no permanent CMDIChildWnd object. The maximised pointer
// goes straight to the client, which accepts null.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  HWND h = reinterpret_cast<HWND>(
      ::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
  return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(h));
}

// The zero window argument means "from the active child"; the last argument selects the direction.
void CMDIFrameWnd::MDINext() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
void CMDIFrameWnd::MDIPrev() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 1); }
void CMDIFrameWnd::MDIMaximize(CWnd* child) {
  if (child) ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
}
void CMDIFrameWnd::MDIRestore(CWnd* child) {
  if (child) ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
}
void CMDIFrameWnd::MDITile(int flags) {
  ::SendMessage(m_hWndMDIClient, WM_MDITILE, static_cast<WPARAM>(flags), 0);
}
void CMDIFrameWnd::MDICascade() { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }

CMenu* CMDIFrameWnd::MDISetMenu(CMenu* frameMenu, CMenu* windowMenu) {
  HMENU old = reinterpret_cast<HMENU>(
      ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(frameMenu ? frameMenu->m_hMenu : nullptr),
                    reinterpret_cast<LPARAM>(windowMenu ? windowMenu->m_hMenu : nullptr)));
  return CMenu::FromHandle(old);
}

// Null asks for the frame's own menu; a child without a menu and the closing of the last child
// both come here that way. The Window popup is looked up in the new bar, so the child list moves
// along with it.
void CMDIFrameWnd::OnUpdateFrameMenu(HMENU menuAlt) {
  HMENU menu = menuAlt ? menuAlt : m_hMenuDefault;
  if (!menu) return;
  MDISetMenu(CMenu::FromHandle(menu), CMenu::FromHandle(GetWindowMenuPopup(menu)));
}

// With no active child the frame itself is the active frame, so the result is not null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? static_cast<CFrameWnd*>(child) : this;
}

// Commands go to the active child first, which asks its view and then itself; what they leave
// unhandled reaches the frame.
BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(id, code, wParam, lParam, result))
    return TRUE;
  return CFrameWnd::OnCmdMsg(id, code, wParam, lParam, result);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  // Character entries of a table (a typed '+' or 'ö') match the character
  // message, as the plain frame's translation takes them.
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN || msg->message == WM_CHAR ||
      msg->message == WM_SYSCHAR) {
    // The child's (its template's) keys first, then the frame's.
    CMDIChildWnd* child = MDIGetActive();
    // The command goes to the frame's window even though the table is the child's; the frame's
    // OnCmdMsg then offers it to the child first.
    if (child && child->m_hAccelShared && TranslateAccelerator(m_hWnd, child->m_hAccelShared, msg)) return TRUE;
    // Under a modal window the documents stay as they are.
    const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
    // Tested after the child's table, so a template may give Ctrl+F6 another meaning. GetKeyState
    // is negative while the key is down.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F6 && GetKeyState(VK_CONTROL) < 0 && enabled) {
      if (GetKeyState(VK_SHIFT) < 0)
        MDIPrev();
      else
        MDINext();
      return TRUE;
    }
    // Sent as a system command, so the close takes the child's normal way through OnClose, where
    // CanCloseFrame can refuse. Without a child the key falls through to the frame's table.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F4 && GetKeyState(VK_CONTROL) < 0 && child && enabled) {
      child->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
      return TRUE;
    }
    if (HACCEL accel = GetDefaultAccelerator(); accel && TranslateAccelerator(m_hWnd, accel, msg)) return TRUE;
  }
  return FALSE;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CMDIChildWnd* child = MDIGetActive();
  CDocument* doc = child ? child->GetActiveDocument() : nullptr;
  // A null title is passed when there is no child, when the child has no document, or when the
  // caller wants no title added.
  UpdateFrameTitleForDocument(addToTitle && doc ? doc->GetTitle().GetString() : nullptr);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT id) {
  switch (id) {
    case ID_WINDOW_CASCADE:
      MDICascade();
      return TRUE;
    case ID_WINDOW_TILE_HORZ:
      MDITile(MDITILE_HORIZONTAL);
      return TRUE;
    case ID_WINDOW_TILE_VERT:
      MDITile(MDITILE_VERTICAL);
      return TRUE;
    case ID_WINDOW_ARRANGE:
      ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
      return TRUE;
    default:
      // FALSE marks the command as not handled, so its routing goes on.
      return FALSE;
  }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* cmdUI) { cmdUI->Enable(MDIGetActive() != nullptr); }

BOOL CMDIFrameWnd::OnActivateChild(UINT id) {
  // The Window menu lists the visible children in creation order.
  ClientState* s = StateOf(m_hWndMDIClient);
  if (!s) return FALSE;
  // Has to give the same children in the same order as RefreshWindowMenu, or an entry would
  // activate another child than the one it names.
  std::vector<HWND> kids = Children(m_hWndMDIClient, *s, true);
  std::sort(kids.begin(), kids.end(), [](HWND a, HWND b) { return ::GetDlgCtrlID(a) < ::GetDlgCtrlID(b); });
  // The entry "&3" carries the first id plus 2 and so picks kids[2]. An id beyond the present
  // number of children is refused as not handled.
  const size_t index = id - AFX_IDM_FIRST_MDICHILD;
  if (index >= kids.size()) return FALSE;
  ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(kids[index]), 0);
  return TRUE;
}

// ---- MDI child ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_MESSAGE(WM_MDIACTIVATE, OnMdiActivateMessage)
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {
// One counter serves the children of all frames in the program. It just grows, so a later child
// sorts behind the earlier ones.
UINT g_nextChildId = 1;  // control ids keep the children's creation order
}

BOOL CMDIChildWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect,
                          CMDIFrameWnd* parent, CCreateContext* context) {
  // Without a parent the program's main window is used. Creation fails if that is no MDI frame or
  // has no client window yet.
  if (!parent) parent = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!parent || !parent->m_hWndMDIClient) return FALSE;
  // The menu and key table belong to the template and are shared by its children. They are taken
  // over before the window exists, so they are in place when it is first activated.
  if (context && context->m_pNewDocTemplate) {
    m_hMenuShared = context->m_pNewDocTemplate->m_hMenuShared;
    m_hAccelShared = context->m_pNewDocTemplate->m_hAccelTable;
  }
  m_strTitle = title ? title : "";
  RECT client;
  ::GetClientRect(parent->m_hWndMDIClient, &client);
  int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  // The default place is the client's top left corner with three quarters of its size: a client of
  // 1000 by 800 gives a child of 750 by 600.
  if (x == CW_USEDEFAULT) {
    x = y = 0;
    cx = client.right * 3 / 4;
    cy = client.bottom * 3 / 4;
  }
  // Shown by ActivateFrame, so that a frame asked to stay hidden never flashes.
  const DWORD s = (style | WS_CHILD | WS_CLIPSIBLINGS) & ~(WS_VISIBLE | WS_POPUP);
  // For a child window the menu argument of CreateEx carries the control id, by which the Window
  // menu is sorted.
  const UINT id = g_nextChildId++;
  return CreateEx(WS_EX_MDICHILD, className, title, s, x, y, cx, cy, parent->m_hWndMDIClient,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), context);
}

BOOL CMDIChildWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = id;
  CString title = rx::ui::win::ResourceString(id);
  // Only the first line of the resource string becomes the title: "Report\nrpt" gives "Report".
  if (const int nl = title.Find('\n'); nl >= 0) title = title.Left(nl);
  // A parent that is no MDI frame turns into null here, and Create then falls back to the main
  // window.
  if (!Create(nullptr, title, style, rectDefault, dynamic_cast<CMDIFrameWnd*>(parent), context)) return FALSE;
  return TRUE;
}

// The child's direct parent is the client window, so the frame is two steps up.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  HWND client = ::GetParent(m_hWnd);
  return client ? dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(client))) : nullptr;
}

void CMDIChildWnd::MDIActivate() {
  if (CMDIFrameWnd* f = GetMDIFrame()) f->MDIActivate(this);
}
void CMDIChildWnd::MDIDestroy() {
  if (CMDIFrameWnd* f = GetMDIFrame())
    ::SendMessage(f->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void CMDIChildWnd::MDIMaximize() {
  if (CMDIFrameWnd* f = GetMDIFrame()) f->MDIMaximize(this);
}
void CMDIChildWnd::MDIRestore() {
  if (CMDIFrameWnd* f = GetMDIFrame()) f->MDIRestore(this);
}

// Shows the child, makes it active and keeps a maximised client maximised. The final refresh
// matters when the child was active already, as after being hidden: Activate then returns early
// and leaves the Window menu as it was.
void CMDIChildWnd::ActivateFrame(int cmdShow) {
  if (cmdShow == SW_HIDE) return;  // asked to stay hidden
  CMDIFrameWnd* frame = GetMDIFrame();
  BOOL maximized = FALSE;
  // Reads the state the client has before this child joins in, so a new child opens maximised if
  // the current one is.
  if (frame) frame->MDIGetActive(&maximized);
  if (cmdShow == -1) cmdShow = SW_SHOW;
  // Must come before the activation, which gives the focus to visible children only.
  ShowWindow(cmdShow);
  if (frame) {
    frame->MDIActivate(this);
    if (maximized || cmdShow == SW_MAXIMIZE || cmdShow == SW_SHOWMAXIMIZED) frame->MDIMaximize(this);
    ::SendMessage(frame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  }
}

// Does not go through WM_MDIDESTROY, but the client still learns of it by WM_PARENTNOTIFY.
BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

void CMDIChildWnd::OnClose() {
  // A refusal must come before anything is changed. The document is then told while the window
  // still exists, and the destruction comes last.
  if (!CanCloseFrame()) return;
  if (CDocument* doc = GetActiveDocument()) doc->PreCloseFrame(this);
  MDIDestroy();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* doc = GetActiveDocument();
  if (addToTitle && doc) {
    CString old;
    GetWindowText(old);
    // An unchanged title skips both the new window text and the rebuilding of the Window menu.
    if (old.Compare(doc->GetTitle()) != 0) {
      SetWindowText(doc->GetTitle());
      if (CMDIFrameWnd* f = GetMDIFrame()) ::SendMessage(f->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
  }
  // A child in the background must not put its document into the frame's title.
  if (CMDIFrameWnd* f = GetMDIFrame(); f && f->MDIGetActive() == this) f->OnUpdateFrameTitle(TRUE);
}

CString CMDIChildWnd::GetWindowListText() {
  CString text;
  GetWindowText(text);
  return text;
}

BOOL CMDIChildWnd::OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, wParam, lParam, result)) return TRUE;
  // Passes over CFrameWnd's version; the MDI frame calls that one for itself when this returns
  // FALSE.
  return CWnd::OnCmdMsg(id, code, wParam, lParam, result);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* msg) {
  // Keys go to the MDI frame's translation, which knows the child's table.
  return CWnd::PreTranslateMessage(msg);
}

// The template's table wins over one the child loaded itself.
HACCEL CMDIChildWnd::GetDefaultAccelerator() { return m_hAccelShared ? m_hAccelShared : m_hAccelTable; }

LRESULT CMDIChildWnd::OnMdiActivateMessage(WPARAM wParam, LPARAM lParam) {
  CWnd* deactivated = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
  CWnd* activated = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
  // Both children of a switch get the same pair of handles, so the comparison with its own handle
  // tells each whether it is the one coming or going.
  OnMDIActivate(reinterpret_cast<HWND>(lParam) == m_hWnd, activated, deactivated);
  return 0;
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd* activated, CWnd*) {
  CMDIFrameWnd* frame = GetMDIFrame();
  if (!frame) return;
  if (activate) {
    CDocument* doc = GetActiveDocument();
    // A document's own menu goes before the template's. If both are null, OnUpdateFrameMenu takes
    // the frame's default.
    HMENU docMenu = doc != nullptr ? doc->GetDefaultMenu() : nullptr;
    frame->OnUpdateFrameMenu(docMenu != nullptr ? docMenu : m_hMenuShared);
    if (CView* v = GetActiveView()) v->OnActivateView(TRUE, v, v);
  } else if (!activated) {
    frame->OnUpdateFrameMenu(nullptr);  // no child left: the frame's own menu
  }
  frame->OnUpdateFrameTitle(TRUE);
}
