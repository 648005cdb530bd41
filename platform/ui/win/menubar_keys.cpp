// Keyboard use of the menu bar: F10, a bare Alt, or Alt and a letter. An
// invisible child of the frame takes the focus while the bar is in use, so
// the keys reach the bar before any accelerator or control of the frame.
#include "platform/ui/menu/menu.h"
#include "platform/ui/menu/menubar.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui::win {
namespace {

constexpr const char* kBarKeysClass = "RxMenuBarKeys";

struct BarKeys {
  HWND keys = nullptr;  // the invisible child that holds the focus
  HWND top = nullptr;
  HWND previousFocus = nullptr;
  int hot = -1;
  bool opening = false;  // a popup is up and has the focus
};
BarKeys* g_bar = nullptr;

void ShowHot(HWND top, int index) {
  if (WindowObj* t = Find(top)) {
    t->menuHot = index;
    t->frameDirty = true;
    RequestPump();
  }
}

bool ItemScreenRect(HWND top, int index, RECT* screen) {
  WindowObj* t = Find(top);
  if (!t || !t->menu) return false;
  const QRect bar = MenuBarLayout(t).items;
  if (!(t = Find(top))) return false;
  RECT item{};
  if (!rx::ui::menu::MenuBarItemRect(
          t->menu, RECT{bar.left(), bar.top(), bar.left() + bar.width(), bar.top() + bar.height()}, index, &item))
    return false;
  const QPoint origin = ScreenOrigin(t);
  *screen = RECT{item.left + origin.x(), item.top + origin.y(), item.right + origin.x(), item.bottom + origin.y()};
  return true;
}

void Leave() {
  BarKeys* bar = g_bar;
  if (!bar) return;
  g_bar = nullptr;
  ShowHot(bar->top, -1);
  if (IsWindow(bar->top)) SendMessage(bar->top, WM_EXITMENULOOP, FALSE, 0);
  const HWND keys = bar->keys;
  if (bar->previousFocus && IsWindow(bar->previousFocus) && GetFocus() == keys) SetFocus(bar->previousFocus);
  delete bar;
  // Not destroyed here: this may run inside the window's own procedure.
  if (IsWindow(keys)) PostMessage(keys, WM_CLOSE, 0, 0);
}

// Opens the popup of the hot item; Left and Right inside it walk along the
// bar, Esc returns to the bar, anything else ends the bar's use.
void OpenHot() {
  while (g_bar) {
    RECT screen{};
    WindowObj* t = Find(g_bar->top);
    if (!t || !t->menu || !ItemScreenRect(g_bar->top, g_bar->hot, &screen)) return Leave();
    ShowHot(g_bar->top, g_bar->hot);
    g_bar->opening = true;
    const auto exit = rx::ui::menu::TrackMenuBarItem(g_bar->top, t->menu, g_bar->hot, screen);
    if (!g_bar) return;
    g_bar->opening = false;
    t = Find(g_bar->top);
    if (!t || !t->menu) return Leave();
    switch (exit) {
      case rx::ui::menu::BarExit::kPrevious:
      case rx::ui::menu::BarExit::kNext:
        g_bar->hot = rx::ui::menu::MenuBarNeighbour(
            t->menu, g_bar->hot, exit == rx::ui::menu::BarExit::kNext ? +1 : -1);
        if (g_bar->hot < 0) return Leave();
        continue;
      case rx::ui::menu::BarExit::kEscaped:
        ShowHot(g_bar->top, g_bar->hot);
        if (IsWindow(g_bar->keys)) SetFocus(g_bar->keys);
        return;
      case rx::ui::menu::BarExit::kClosed:
      case rx::ui::menu::BarExit::kOther:  // this bar's popups ask for no other item
        return Leave();
    }
  }
}

LRESULT BarKeysProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!g_bar || g_bar->keys != hwnd) return DefWindowProc(hwnd, msg, wParam, lParam);
  WindowObj* t = Find(g_bar->top);
  HMENU menu = t ? t->menu : nullptr;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!menu) {
        Leave();
        return 0;
      }
      switch (wParam) {
        case VK_LEFT:
        case VK_RIGHT:
          g_bar->hot = rx::ui::menu::MenuBarNeighbour(menu, g_bar->hot, wParam == VK_RIGHT ? +1 : -1);
          if (g_bar->hot < 0) Leave();
          else ShowHot(g_bar->top, g_bar->hot);
          break;
        case VK_DOWN:
        case VK_UP:
        case VK_RETURN:
          OpenHot();
          break;
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10:
          Leave();
          break;
        default:
          break;
      }
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR: {
      if (wParam < 0x21 || !menu) return 0;
      const int index = rx::ui::menu::MenuBarMnemonic(menu, static_cast<UINT>(wParam));
      if (index < 0) {
        MessageBeep(0);
        return 0;
      }
      g_bar->hot = index;
      OpenHot();
      return 0;
    }
    case WM_KILLFOCUS:
      // A click elsewhere ends the bar's use; its own popups do not.
      if (!g_bar->opening) Leave();
      return 0;
    case WM_CANCELMODE:
      Leave();
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void EnterMenuBar(HWND top, int index, bool open) {
  WindowObj* t = Find(top);
  if (!t || !t->menu || index < 0 || index >= GetMenuItemCount(t->menu)) return;
  if (g_bar) {
    // Already in use (a mnemonic typed while the bar is highlighted).
    g_bar->hot = index;
    if (open) OpenHot();
    else ShowHot(top, index);
    return;
  }
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc;
    wc.lpfnWndProc = BarKeysProc;
    wc.lpszClassName = kBarKeysClass;
    registered = RegisterClass(&wc) != 0;
  }
  auto* bar = new BarKeys;
  bar->top = top;
  bar->hot = index;
  bar->previousFocus = GetFocus();
  g_bar = bar;
  SendMessage(top, WM_ENTERMENULOOP, FALSE, 0);
  bar->keys = CreateWindowEx(0, kBarKeysClass, "", WS_CHILD, 0, 0, 0, 0, top, nullptr, nullptr, nullptr);
  if (!g_bar || !bar->keys) return Leave();
  SetFocus(bar->keys);
  ShowHot(top, index);
  if (open) OpenHot();
}

}  // namespace rx::ui::win
