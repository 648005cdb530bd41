// The default window procedure and the fixed system tables (colours,
// metrics, work area, cursors).
#include <QCursor>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/ui/gdi/surface.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/menu/menubar.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui::win {
namespace {

// The classic colour scheme: the Parts were drawn against it.
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25, unused
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

// Screen and work area: fixed under the offscreen platform (tests), the real
// primary screen otherwise.
QRect ScreenRect(bool workArea) {
  // Under the offscreen platform, or when no primary screen exists, the code falls through to the
  // fixed sizes below, so layouts there don't depend on the machine.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    if (QScreen* s = QGuiApplication::primaryScreen())
      return workArea ? s->availableGeometry() : s->geometry();
  }
  // The fixed work area is 30 pixels shorter than the screen (1024 - 994), so callers can tell the
  // two rectangles apart.
  return workArea ? QRect(0, 0, 1280, 994) : QRect(0, 0, 1280, 1024);
}

// Pairs a system cursor id with the Qt shape that displays it.
struct CursorEntry {
  uintptr_t id;
  Qt::CursorShape shape;
};
// This table decides which cursors exist: LoadCursor refuses an id that is not listed, and
// SetCursor shows a blank pointer for a handle it can't find here. A new system cursor needs just
// one more entry.
constexpr CursorEntry kCursors[] = {
    {IDC_ARROW, Qt::ArrowCursor},       {IDC_IBEAM, Qt::IBeamCursor},
    {IDC_WAIT, Qt::WaitCursor},         {IDC_CROSS, Qt::CrossCursor},
    {IDC_UPARROW, Qt::UpArrowCursor},   {IDC_SIZENWSE, Qt::SizeFDiagCursor},
    {IDC_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZEWE, Qt::SizeHorCursor},
    {IDC_SIZENS, Qt::SizeVerCursor},    {IDC_SIZEALL, Qt::SizeAllCursor},
    {IDC_NO, Qt::ForbiddenCursor},      {IDC_HAND, Qt::PointingHandCursor},
    {IDC_APPSTARTING, Qt::BusyCursor},  {IDC_HELP, Qt::WhatsThisCursor},
};
// The handle last given to SetCursor, kept on every platform so that GetCursor and SetCursor's
// return value work offscreen too.
HCURSOR g_cursor = nullptr;
int g_cursorShowCount = 0;

// A cursor handle is the id itself, cast. There is no object behind it to own or free, and
// comparing handles compares ids.
HCURSOR CursorHandle(uintptr_t id) { return reinterpret_cast<HCURSOR>(id); }

// Picks the cursor for a point outside the client area: a sizing arrow along the frame, the plain
// arrow for every other hit code. TRUE tells the sender of WM_SETCURSOR that the cursor has been
// set.
LRESULT SetCursorForHit(LRESULT hit) {
  uintptr_t id = IDC_ARROW;
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      id = IDC_SIZEWE;
      break;
    case HTTOP:
    case HTBOTTOM:
      id = IDC_SIZENS;
      break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      id = IDC_SIZENWSE;
      break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      id = IDC_SIZENESW;
      break;
    default:
      break;
  }
  SetCursor(CursorHandle(id));
  return TRUE;
}

// The maximised MDI child's icon opens its window menu; its buttons
// minimise, restore and close it. False when the point is on none of them.
bool PressMaximisedChildButton(HWND frame, const MenuBarParts& parts, QPoint at, QPoint origin) {
  // The order must match parts.buttons: index 0 minimises, 1 restores, 2 closes.
  static constexpr WPARAM kButtonCommands[3] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
  for (int i = 0; i < 3; ++i)
    if (parts.buttons[i].contains(at)) {
      SendMessage(parts.child, WM_SYSCOMMAND, kButtonCommands[i], 0);
      return true;
    }
  // The buttons are tried first. A press on neither button nor icon is handed back, so the caller
  // can go on to look for a menu item there.
  if (!parts.icon.contains(at)) return false;
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tCtrl+F4");
  // With TPM_RETURNCMD the call returns the chosen command instead of posting it, and 0 when the
  // menu is dismissed. The SC_ values used as item ids can therefore be sent on unchanged. The
  // icon's position is relative to the window, so the frame's screen origin is added.
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN,
                                                       origin.x() + parts.icon.left(),
                                                       origin.y() + parts.icon.bottom() + 3, 0, frame, nullptr));
  DestroyMenu(menu);
  // The child may have been destroyed while the menu was open, hence the check. A dismissed menu
  // still counts as a handled press, so the result is true either way.
  if (chosen && IsWindow(parts.child)) SendMessage(parts.child, WM_SYSCOMMAND, chosen, 0);
  return true;
}

}  // namespace

// Classifies a screen point by trying areas in a fixed order: client, sizing frame, menu bar,
// caption, scroll bars, and the border for whatever is left. The order matters because the later
// areas overlap the earlier ones: the sizing frame, for example, must win over the outer pixels of
// a scroll bar.
int DefaultNcHitTest(WindowObj* w, QPoint screen) {
  // From here on everything is relative to the window's top-left corner, which is also how
  // w->client is stored.
  const QPoint local = screen - ScreenOrigin(w);
  const int W = w->rect.width(), H = w->rect.height();
  if (local.x() < 0 || local.y() < 0 || local.x() >= W || local.y() >= H) return HTNOWHERE;
  if (w->client.contains(local)) return HTCLIENT;
  // A maximised or minimised window can't be sized by its edges, so its frame pixels fall through
  // to the tests below.
  if (w->style & WS_THICKFRAME && !(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    const int f = GetSystemMetrics(SM_CXFRAME);
    // The diagonal grips reach further along each edge than the frame is thick: 19 + 4 = 23
    // pixels. In a window 300 high, a point at (2, 10) lies on the left edge within 23 pixels of
    // the top and gives HTTOPLEFT, while (2, 100) gives HTLEFT.
    const int corner = GetSystemMetrics(SM_CYCAPTION) + f;
    const bool left = local.x() < f, right = local.x() >= W - f;
    const bool top = local.y() < f, bottom = local.y() >= H - f;
    if (left || right || top || bottom) {
      const bool nearTop = local.y() < corner, nearBottom = local.y() >= H - corner;
      const bool nearLeft = local.x() < corner, nearRight = local.x() >= W - corner;
      // Corners are tested before plain edges, since a point in a corner also satisfies at least
      // one edge test.
      if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
      if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
      if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
      if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
      if (left) return HTLEFT;
      if (right) return HTRIGHT;
      if (top) return HTTOP;
      return HTBOTTOM;
    }
  }
  if (MenuBarRect(w).contains(local)) return HTMENU;
  const QRect in = NonClientInsets(w->style, w->exStyle);
  // WS_CAPTION consists of two bits, so both are compared; testing for a nonzero result would also
  // accept a window that has only a border.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    const int capH = (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                                      : GetSystemMetrics(SM_CYCAPTION);
    // Finds the caption's first row by going back up from the top inset, past the edge styles and
    // the caption itself. With a top inset of 25 and a client edge, 25 - 19 - 2 = 4, so the
    // caption covers rows 4 to 22.
    const int frameTop = in.top() - capH - ((w->exStyle & WS_EX_CLIENTEDGE) ? 2 : 0) -
                         ((w->exStyle & WS_EX_STATICEDGE) ? 1 : 0);
    if (local.y() >= frameTop && local.y() < frameTop + capH) {
      const int btn = GetSystemMetrics(SM_CXSIZE);
      // The close button takes the last 18 pixels before the right inset. With a width of 200 and
      // an inset of 4 it starts at x = 178. Without WS_SYSMENU that area is ordinary caption.
      if ((w->style & WS_SYSMENU) && local.x() >= W - in.right() - btn) return HTCLOSE;
      return HTCAPTION;
    }
  }
  // QRect::right() is the last column inside the rectangle, so the bar begins one further on.
  // Limiting the rows to those of the client area leaves out the square where two scroll bars
  // meet, which ends up as HTBORDER.
  if ((w->style & WS_VSCROLL) && local.x() >= w->client.right() + 1 &&
      local.y() >= w->client.top() && local.y() <= w->client.bottom())
    return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && local.y() >= w->client.bottom() + 1 &&
      local.x() >= w->client.left() && local.x() <= w->client.right())
    return HTHSCROLL;
  return HTBORDER;
}

}  // namespace rx::ui::win

using namespace rx::ui::win;

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null procedure means default handling, so a caller can chain to a previous procedure without
  // checking it.
  if (!proc) return DefWindowProc(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // This pointer holds only as long as the window does. Messages sent below run window procedures
  // that may destroy it, so cases that need the window afterwards look it up again by handle or
  // use just the handle.
  WindowObj* w = Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // A null name leaves the text as it is. TRUE lets the creation go on.
      if (cs && cs->lpszName) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // The rectangle comes in as the window's and leaves as the client area's, shrunk in place by
      // the frame insets and then by the height of the menu bar.
      const QRect in = NonClientInsets(w->style, w->exStyle);
      r->left += in.left();
      r->top += in.top();
      r->right -= in.right();
      r->bottom -= in.bottom();
      r->top += MenuBarRect(w).height();
      // A window smaller than its frame gets an empty client area, not an inverted one: a width of
      // 5 with insets of 4 on both sides gives left 4 and right 1, and right is raised to 4.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_NCHITTEST:
      return DefaultNcHitTest(w, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_NCPAINT:
      DefaultNcPaint(w);
      return 0;
    case WM_NCACTIVATE:
      if ((w->style & WS_CAPTION) == WS_CAPTION) {
        // Nothing is drawn here: the frame is marked dirty and a pump is requested, so the caption
        // is repainted later.
        w->frameDirty = true;
        RequestPump();
      }
      return TRUE;
    case WM_ERASEBKGND: {
      HBRUSH br = w->cls->wc.hbrBackground;
      // Without a class brush the background stays as it is, and 0 reports that it was not erased.
      if (!br) return 0;
      const auto v = reinterpret_cast<uintptr_t>(br);
      // A class may give a colour index plus one in place of a brush; the offset keeps index 0
      // distinct from a null brush. The value 6, for instance, becomes index 5, COLOR_WINDOW.
      // Values from 1 to 31 are read this way, anything larger as a real handle.
      if (v >= 1 && v <= kSysColors.size()) br = GetSysColorBrush(static_cast<int>(v - 1));
      RECT rc{0, 0, w->client.width(), w->client.height()};
      FillRect(reinterpret_cast<HDC>(wParam), &rc, br);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair runs even though nothing is drawn, because it is what marks the pending paint as
      // done.
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->text = text ? text : "";
      // A top-level window's caption is also its title on the screen
      // (window lists, task bars, the window manager's frame).
      if (w->parent == nullptr && w->widget != nullptr) w->widget->setWindowTitle(QString::fromStdString(w->text));
      if ((w->style & WS_CAPTION) == WS_CAPTION) {
        w->frameDirty = true;
        RequestPump();
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      // Without room for the terminator nothing may be written.
      if (!buf || wParam == 0) return 0;
      // wParam counts the terminator, so at most wParam - 1 bytes are copied. If the cut would
      // fall inside a character, it moves back to that character's start: for the three bytes of
      // "aé" and a wParam of 3, n starts at 2, where a continuation byte lies, and drops to 1, so
      // only "a" is returned.
      size_t n = std::min<size_t>(w->text.size(), wParam - 1);
      // Never cut a UTF-8 sequence in half.
      while (n > 0 && n < w->text.size() && (static_cast<unsigned char>(w->text[n]) & 0xC0) == 0x80)
        --n;
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      // This is a length in bytes, not characters. A buffer one byte larger receives the whole
      // text from WM_GETTEXT.
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      // Closing means destroying unless the window's own procedure handles WM_CLOSE and keeps it
      // from getting here.
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command don't belong to its code, so they are masked off:
      // 0xF063 is handled as 0xF060, SC_CLOSE.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // Sent as WM_CLOSE instead of destroying the window directly, so that the window can
          // still ask the user or refuse.
          SendMessage(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          // An MDI child's maximised state is its client's to end.
          if (w->parent && IsMdiClient(w->parent) && IsZoomed(hwnd))
            SendMessage(w->parent, WM_MDIRESTORE, reinterpret_cast<WPARAM>(hwnd), 0);
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          // For an MDI child the request goes to the MDI client, which manages the maximised state
          // of its children; other windows change their own state.
          if (w->parent && IsMdiClient(w->parent))
            SendMessage(w->parent, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hwnd), 0);
          else
            ShowWindow(hwnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          if (w->parent && IsMdiClient(w->parent))
            SendMessage(w->parent, WM_MDIRESTORE, reinterpret_cast<WPARAM>(hwnd), 0);
          else
            ShowWindow(hwnd, SW_RESTORE);
          break;
        case SC_KEYMENU: {
          // lParam 0: the bar's first item is highlighted; else the item
          // that character marks opens.
          if (!w->menu || (w->style & WS_CHILD)) break;
          if (lParam == 0) {
            // Starting at -1 and stepping by +1 finds the first item the bar can go to.
            EnterMenuBar(hwnd, rx::ui::menu::MenuBarNeighbour(w->menu, -1, +1), false);
            break;
          }
          const int index = rx::ui::menu::MenuBarMnemonic(w->menu, static_cast<UINT>(lParam));
          // A character that marks no item is answered with a beep.
          if (index < 0) MessageBeep(0);
          else EnterMenuBar(hwnd, index, true);
          break;
        }
        default:
          break;
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      // WM_MOVE and WM_SIZE are derived from this message, so a procedure that handles it without
      // passing it on gets neither from here. The 0x1000 bit suppresses the first, the 0x0800 bit
      // the second.
      if (!(pos->flags & 0x1000)) {
        // WM_MOVE reports the corner of the client area, not of the window, so the client offset
        // is added to the window's position.
        QPoint cp = w->rect.topLeft() + w->client.topLeft();
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(cp.x(), cp.y()));
      }
      if (!(pos->flags & 0x0800)) {
        // The WM_MOVE handler may have destroyed the window.
        if (!(w = Find(hwnd))) return 0;
        WPARAM kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                      : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                 : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(w->client.width(), w->client.height()));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
        HWND f = GetFocus();
        // Focus already inside this window, on one of its controls for example, is left where it
        // is; moving it would lose the user's place on each activation.
        if (!f || TopLevelOf(f) != hwnd) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->parent && (w->style & WS_CHILD)) {
        // The parent is asked first, and its nonzero answer wins over this window's own style. As
        // parents that are children do the same, the question climbs to the top-level window.
        if (LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
      }
      return (w->exStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_SETCURSOR: {
      if (w->parent && (w->style & WS_CHILD)) {
        // A parent that sets the cursor ends the matter; the child's own choice applies only when
        // the parent returns 0.
        if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      }
      // Hit codes can be negative: HTERROR is -2 and arrives as 0xFFFE in the low word. Without
      // the signed cast it would read as 65534 and match nothing.
      const auto hit = static_cast<LRESULT>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))));
      if (hit == HTCLIENT) {
        if (w->cls->wc.hCursor) {
          SetCursor(w->cls->wc.hCursor);
          return TRUE;
        }
        // A class without a cursor leaves the current one alone, so that the window can choose its
        // own.
        return FALSE;
      }
      if (hit == HTERROR) {
        // The high word holds the mouse message behind this one. The beep is for presses only;
        // moving over such a window stays silent.
        const UINT mouseMsg = HIWORD(static_cast<uintptr_t>(lParam));
        if (mouseMsg == WM_LBUTTONDOWN || mouseMsg == WM_RBUTTONDOWN) MessageBeep(0);
      }
      return SetCursorForHit(hit);
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
    case WM_HELP:
      // Unhandled, these go to the parent.
      if (w->parent && (w->style & WS_CHILD)) return SendMessage(w->parent, msg, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN:
      switch (static_cast<LRESULT>(wParam)) {
        case HTCAPTION:
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTBOTTOM:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
          StartSystemTrack(hwnd, static_cast<LRESULT>(wParam),
                           QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
          break;
        case HTCLOSE:
          // A press on a frame button becomes a system command, so a window can intercept it in
          // the same place as the keyboard and menu commands.
          SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
          break;
        case HTVSCROLL:
        case HTHSCROLL:
          StartScrollTrack(hwnd, static_cast<LRESULT>(wParam) == HTVSCROLL ? SB_VERT : SB_HORZ,
                           POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          break;
        case HTMINBUTTON:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
          break;
        case HTMAXBUTTON:
          SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
          break;
        case HTMENU: {
          const MenuBarParts parts = MenuBarLayout(w);
          // Working out the layout may have ended the window, so it is looked up again before its
          // origin is read.
          if (!(w = Find(hwnd))) return 0;
          const QRect& bar = parts.items;
          const QPoint origin = ScreenOrigin(w);
          // The bar's rectangles are relative to the window, while the message carries screen
          // coordinates.
          const POINT at{GET_X_LPARAM(lParam) - origin.x(), GET_Y_LPARAM(lParam) - origin.y()};
          if (parts.child && PressMaximisedChildButton(hwnd, parts, QPoint(at.x, at.y), origin)) break;
          // The RECT's right and bottom edges are exclusive, so they are built from width and
          // height: a bar at 4 with a width of 192 ends at 196, where QRect::right() would say
          // 195.
          const int index = rx::ui::menu::MenuBarItemAt(
              w->menu, RECT{bar.left(), bar.top(), bar.left() + bar.width(), bar.top() + bar.height()}, at, nullptr);
          // The keys can walk on along the bar from a popup the mouse opened.
          if (index >= 0) EnterMenuBar(hwnd, index, true);
          break;
        }
        default:
          break;
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // A quick second press on a scroll bar is one more press.
      if (static_cast<LRESULT>(wParam) == HTVSCROLL || static_cast<LRESULT>(wParam) == HTHSCROLL) {
        StartScrollTrack(hwnd, static_cast<LRESULT>(wParam) == HTVSCROLL ? SB_VERT : SB_HORZ,
                         POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      if (static_cast<LRESULT>(wParam) == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      // The keys arrive at the window with the focus, often a control, so the command goes to its
      // top-level window. F10 acts only without Shift, and only on the first press: auto-repeat
      // from a held key would enter the menu bar again and again.
      if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
        SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (wParam == VK_F10 && GetKeyState(VK_SHIFT) >= 0 && !(lParam & KF_REPEAT_BIT))
        SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSKEYUP: {
      // Packed into a MSG because AltReleasedAlone takes one; the time and the point are left
      // zero.
      MSG up{hwnd, msg, wParam, lParam, 0, {}};
      if (AltReleasedAlone(up)) SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    // Control characters and the space, codes up to 0x20, are ignored. What is passed on is thus
    // never 0, which SC_KEYMENU would take as a request to highlight the first item.
    case WM_SYSCHAR:
      // Alt and a letter opens the menu-bar item the letter marks.
      if (wParam >= 0x21) SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_CANCELMODE:
      // A capture held by another window is not this window's to release.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOR: {
      const auto* info = reinterpret_cast<const CTLCOLORINFO*>(lParam);
      // WM_CTLCOLOR carries its data in a structure and can't be answered without it. The other
      // messages of this group carry the DC in wParam.
      if (msg == WM_CTLCOLOR && !info) return 0;
      // The specific messages are numbered in the same order as the CTLCOLOR_ codes, so the
      // distance from the first one is the code: WM_CTLCOLOREDIT is one past WM_CTLCOLORMSGBOX and
      // gives 1, CTLCOLOR_EDIT.
      const UINT kind = msg == WM_CTLCOLOR ? info->nCtlType : msg - WM_CTLCOLORMSGBOX;
      HDC dc = msg == WM_CTLCOLOR ? info->hDC : reinterpret_cast<HDC>(wParam);
      const bool field = kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
      if (kind == CTLCOLOR_SCROLLBAR) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
      // The brush returned is the shared one from GetSysColorBrush, so the control that asked must
      // not delete it.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU carries screen coordinates, so the client point is converted. The
      // non-client message below has screen coordinates already and passes them on as they are.
      ClientToScreen(hwnd, &pt);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_NCRBUTTONUP:
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
      return 0;
    case WM_SETREDRAW:
      // Redraw off: the window keeps showing but is left out of painting.
      if (wParam) {
        // Turned on, a hidden window becomes visible as well: its widget
        // shows with it, or the window would count as shown while off the
        // screen and no ShowWindow could bring it back.
        w->style |= WS_VISIBLE;
        if (w->parent && w->widget->isHidden()) w->widget->show();
        // Whatever changed while redraw was off was not painted, so the whole client area is
        // invalidated.
        InvalidateWindowArea(w, QRegion(w->client), true, false);
      } else {
        w->style &= ~WS_VISIBLE;
      }
      return 0;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(w->cls->wc.hIcon);
    default:
      return 0;
  }
}

// ---- System tables -------------------------------------------------------------------------

DWORD GetSysColor(int index) {
  // An unknown index gives 0, which is also black; callers can't tell the two apart.
  // GetSysColorBrush does report it, with null.
  if (index < 0 || static_cast<size_t>(index) >= kSysColors.size()) return 0;
  return kSysColors[static_cast<size_t>(index)];
}

// Brushes are created on first use and then shared by all callers, who don't own them.
HBRUSH GetSysColorBrush(int index) {
  static std::array<HBRUSH, kSysColors.size()> brushes{};
  if (index < 0 || static_cast<size_t>(index) >= kSysColors.size()) return nullptr;
  HBRUSH& b = brushes[static_cast<size_t>(index)];
  // A type of 0 means that the cached handle no longer names a GDI object, for instance because a
  // caller deleted the brush; a new one is then made.
  if (!b || GetObjectType(reinterpret_cast<HGDIOBJ>(b)) == 0) b = CreateSolidBrush(GetSysColor(index));
  return b;
}

// Sizes that depend on the screen are read afresh on each call; the rest are constants.
// DefaultNcHitTest uses several of them, so a change here also moves the areas that react to the
// mouse.
int GetSystemMetrics(int index) {
  const QRect screen = ScreenRect(false);
  const QRect work = ScreenRect(true);
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
      return screen.width();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return screen.height();
    case SM_XVIRTUALSCREEN:
      return screen.x();
    case SM_YVIRTUALSCREEN:
      return screen.y();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXFULLSCREEN:
      return work.width();
    case SM_CYFULLSCREEN:
      // The 19 is the caption height returned above for SM_CYCAPTION, and the two must change
      // together. Offscreen this gives 994 - 19 = 975.
      return work.height() - 19;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
      return 18;
    case SM_CYSMCAPTION:
    case SM_CYSMSIZE:
      return 15;
    case SM_CXSMSIZE:
      return 12;
    case SM_CXMAXTRACK:
      return screen.width() + 12;
    case SM_CYMAXTRACK:
      return screen.height() + 12;
    case SM_CXMAXIMIZED:
      // The 8 extra pixels equal the sizing frame of 4 on both sides, so offscreen the result is
      // 1280 + 8 = 1288.
      return work.width() + 8;
    case SM_CYMAXIMIZED:
      return work.height() + 8;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
      return 1;
    case SM_SWAPBUTTON:
      return 0;
    default:
      // An unsupported metric gives 0, the same as one whose value really is 0.
      return 0;
  }
}

// The work area is the one setting supported. Any other action, or a null pointer, returns FALSE
// and writes nothing.
BOOL SystemParametersInfo(UINT action, UINT, void* pvParam, UINT) {
  if (action == SPI_GETWORKAREA && pvParam) {
    // The edges are computed from width and height because RECT excludes its right and bottom:
    // offscreen the result is 0, 0, 1280, 994.
    const QRect r = ScreenRect(true);
    *static_cast<RECT*>(pvParam) = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
  }
  return FALSE;
}

// ---- Cursors -------------------------------------------------------------------------------

HCURSOR LoadCursor(HINSTANCE, uintptr_t id) {
  // The instance is ignored, as only the system cursors of the table can be loaded. An unknown id
  // gives null.
  for (const CursorEntry& e : kCursors)
    if (e.id == id) return CursorHandle(id);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  // Offscreen the handle is only recorded and Qt is left alone.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    // Blank is the starting value, so a null or unknown handle hides the pointer.
    Qt::CursorShape shape = Qt::BlankCursor;
    for (const CursorEntry& e : kCursors)
      if (CursorHandle(e.id) == cursor) shape = e.shape;
    // Qt keeps override cursors on a stack. Replacing the top entry when there is one keeps
    // repeated calls from piling up entries that nobody would restore.
    if (QGuiApplication::overrideCursor())
      QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
      QGuiApplication::setOverrideCursor(QCursor(shape));
  }
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

// Returns the count after the change, so a first hide from 0 gives -1.
int ShowCursor(BOOL show) { return show ? ++g_cursorShowCount : --g_cursorShowCount; }

namespace {
// The hook lives in a function so that it is constructed on first use, whatever the order of
// static initialisation.
std::function<void(UINT)>& BeepHook() {
  static std::function<void(UINT)> hook;
  return hook;
}
}  // namespace

// Replaces any earlier hook. An empty function brings back the application's own beep.
void rx::ui::win::SetMessageBeepHook(std::function<void(UINT)> hook) { BeepHook() = std::move(hook); }

BOOL MessageBeep(UINT type) {
  // The hook is copied before it is called, so it can replace or clear itself while it runs.
  if (const auto hook = BeepHook()) {
    hook(type);
    return TRUE;
  }
  QApplication::beep();
  return TRUE;
}
