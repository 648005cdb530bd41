// Input: Qt events become messages. Hit testing, capture, focus and
// activation, the key-state table, the cursor position, double clicks,
// frame dragging and file drop.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <set>
#include <utility>

#include "platform/ui/win/window_internal.h"

namespace rx::ui::win {
namespace {

// Turns Qt's mouse, key, close and drop events into window messages and keeps the state they
// share. A mouse or key event brings the cursor and the key table up to date, finds its target and
// hands the message to DispatchInput: mouse messages go to the capture or the window hit, keys and
// the wheel to the focus or active window. A running drag or scroll takes the mouse before any of
// this targeting. SetFocus activates the top-level window first, and activation drops a focus left
// outside it. Handlers may destroy windows, so handles are looked up again after sends.
HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_active = nullptr;
// Atomic per key, so another thread can read one; the plain handles above do not allow that.
std::array<std::atomic<uint8_t>, 256> g_keys{};  // bit 7 down, bit 0 toggled
bool g_altAlone = false;  // Alt is down and no other key or button went down since
std::atomic<int32_t> g_cursorX{0}, g_cursorY{0};

struct LastClick {
  HWND hwnd = nullptr;
  UINT downMsg = 0;
  DWORD time = 0;
  QPoint pos;
  bool armed = false;
} g_lastClick;

// The character Qt reported with the latest key-down, parked until TakeTypedChar asks for it.
// valid with ch 0 means the key typed nothing, which is different from no record at all.
struct Typed {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM vk = 0;
  DWORD time = 0;
  UINT ch = 0;
  bool valid = false;
} g_typed;

// A move or size drag in progress; a null hwnd means none. startRect is the whole window in screen
// coordinates, also for a child.
struct Track {
  HWND hwnd = nullptr;
  LRESULT hit = 0;
  QPoint start;
  QRect startRect;
} g_track;

struct DropData {
  std::vector<std::string> files;
  POINT pt{};
};
// Drops handed out and not finished yet. The drag functions look a handle up here before touching
// it, so a finished or foreign one is refused.
std::set<DropData*> g_drops;

void SetKey(int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  uint8_t v = g_keys[static_cast<size_t>(vk)];
  // Pressing flips bit 0 once and auto-repeat leaves it alone. From 0x00 a press gives 0x81, the
  // release 0x01, the next press 0x80 and its release 0x00.
  if (down && !(v & 0x80)) v ^= 0x01;  // toggle on each press
  v = down ? (v | 0x80) : (v & 0x7F);
  g_keys[static_cast<size_t>(vk)] = v;
}

// Catches up with modifiers that changed while no key event came here. Only a difference calls
// SetKey.
void SyncModifiers(int modifiers) {
  auto set = [](int vk, bool down) {
    const bool was = g_keys[static_cast<size_t>(vk)] & 0x80;
    if (was != down) SetKey(vk, down);
  };
  set(VK_SHIFT, modifiers & Qt::ShiftModifier);
  set(VK_CONTROL, modifiers & Qt::ControlModifier);
  set(VK_MENU, modifiers & Qt::AltModifier);
}

WPARAM MouseKeyFlags() {
  WPARAM f = 0;
  if (g_keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (g_keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (g_keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (g_keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (g_keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

bool Within(HWND h, HWND root) { return h && (h == root || IsChild(root, h)); }

// A pixel of a layered window with a colour key lets clicks through.
bool KeyedOut(WindowObj* w, QPoint local) {
  if (!(w->exStyle & WS_EX_LAYERED) || !(w->layeredFlags & LWA_COLORKEY)) return false;
  // A point outside the drawn surface counts as solid, so the window still takes the click.
  if (!w->surface.valid(local)) return false;
  const QRgb p = w->surface.pixel(local);
  return RGB(qRed(p), qGreen(p), qBlue(p)) == w->layeredKey;
}

// Searches depth first: the first child that accepts the point wins, and the window itself is
// asked after its children. Null sends the caller on to its next candidate.
HWND HitInTree(WindowObj* w, QPoint screen, LRESULT* hit) {
  const HWND h = w->hwnd;
  // Only a top-level window arrives here disabled, as the loop below skips disabled children.
  // HTERROR later makes DeliverMouse drop the event.
  if (w->style & WS_DISABLED) {
    *hit = HTERROR;
    return h;
  }
  const QPoint origin = ScreenOrigin(w);
  const QPoint local = screen - origin;
  if (w->client.contains(local)) {
    const QPoint clientPt = local - w->client.topLeft();
    // A copy, because the hit-test handlers run in between may add or remove children.
    const std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
      WindowObj* cw = Find(c);
      if (!cw || cw->destroying || !(cw->style & WS_VISIBLE)) continue;
      if (cw->style & WS_DISABLED) continue;  // the parent gets the click
      if (cw->exStyle & WS_EX_TRANSPARENT) continue;
      if (!cw->rect.contains(clientPt)) continue;
      const QPoint childLocal = clientPt - cw->rect.topLeft();
      if (cw->hasShape && !cw->shape.contains(childLocal)) continue;
      if (HWND r = HitInTree(cw, screen, hit)) return r;
    }
  }
  // The children's handlers may have destroyed this window, so the old pointer is not used again.
  if (!(w = Find(h))) return nullptr;
  const LRESULT ht = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x(), screen.y()));
  // Lets the point fall through to a sibling or the parent behind.
  if (ht == HTTRANSPARENT || ht == HTNOWHERE) return nullptr;
  *hit = ht;
  return h;
}

HWND HitWindow(QPoint screen, LRESULT* hit) {
  const std::vector<HWND> tops = TopLevels();
  for (HWND t : tops) {
    WindowObj* w = Find(t);
    if (!w || w->destroying || !(w->style & WS_VISIBLE)) continue;
    if ((w->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
      continue;
    const QPoint local = screen - w->rect.topLeft();
    if (!QRect(QPoint(0, 0), w->rect.size()).contains(local)) continue;
    if (w->hasShape && !w->shape.contains(local)) continue;
    if (KeyedOut(w, local)) continue;
    if (HWND r = HitInTree(w, screen, hit)) return r;
  }
  return nullptr;
}

UINT ButtonMessage(int button, int kind) {  // kind 0 down, 1 up, 2 double
  const UINT base = button == Qt::RightButton ? WM_RBUTTONDOWN
                    : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                 : WM_LBUTTONDOWN;
  // The down, up and double-click messages of a button have consecutive numbers: WM_RBUTTONDOWN
  // 0x0204 plus 1 is WM_RBUTTONUP 0x0205.
  return base + static_cast<UINT>(kind);
}

int ButtonVk(int button) {
  return button == Qt::RightButton ? VK_RBUTTON : button == Qt::MiddleButton ? VK_MBUTTON
                                                                             : VK_LBUTTON;
}

void Dispatch(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt;
  GetCursorPos(&pt);
  MSG m{h, msg, wParam, lParam, Now(), pt};
  DispatchInput(m);
}

void TrackMove(QPoint screen, bool release) {
  WindowObj* w = Find(g_track.hwnd);
  if (!w) {
    g_track = Track{};
    return;
  }
  // Measured from the start of the drag, not from the last move, so a window held at its size
  // limit meets the pointer again when it returns.
  const QPoint d = screen - g_track.start;
  QRect r = g_track.startRect;
  switch (g_track.hit) {
    case HTCAPTION:
      r.translate(d);
      break;
    case HTLEFT:
      r.setLeft(r.left() + d.x());
      break;
    case HTRIGHT:
      r.setRight(r.right() + d.x());
      break;
    case HTTOP:
      r.setTop(r.top() + d.y());
      break;
    case HTBOTTOM:
      r.setBottom(r.bottom() + d.y());
      break;
    case HTTOPLEFT:
      r.setTopLeft(r.topLeft() + d);
      break;
    case HTTOPRIGHT:
      r.setTopRight(r.topRight() + d);
      break;
    case HTBOTTOMLEFT:
      r.setBottomLeft(r.bottomLeft() + d);
      break;
    case HTBOTTOMRIGHT:
      r.setBottomRight(r.bottomRight() + d);
      break;
    default:
      break;
  }
  if (g_track.hit != HTCAPTION) {
    MINMAXINFO mmi;
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    // A top-level window may change the limits; a child is held between 0 and 32768 instead.
    if (!w->parent) SendMessage(g_track.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    const int minW = w->parent ? 0 : mmi.ptMinTrackSize.x, minH = w->parent ? 0 : mmi.ptMinTrackSize.y;
    const int maxW = w->parent ? 1 << 15 : mmi.ptMaxTrackSize.x;
    const int maxH = w->parent ? 1 << 15 : mmi.ptMaxTrackSize.y;
    // The edge being dragged gives way; the opposite edge stays.
    const bool fromLeft = g_track.hit == HTLEFT || g_track.hit == HTTOPLEFT || g_track.hit == HTBOTTOMLEFT;
    const bool fromTop = g_track.hit == HTTOP || g_track.hit == HTTOPLEFT || g_track.hit == HTTOPRIGHT;
    // std::clamp needs its low bound not above the high one; should a window answer with a maximum
    // below its minimum, the minimum wins.
    const int width = std::clamp(r.width(), minW, std::max(minW, maxW));
    const int height = std::clamp(r.height(), minH, std::max(minH, maxH));
    // QRect's right() is the last pixel inside, hence the 1: with right() 299 and width 120 the
    // left becomes 180, covering 180 to 299.
    if (fromLeft) r.setLeft(r.right() + 1 - width); else r.setWidth(width);
    if (fromTop) r.setTop(r.bottom() + 1 - height); else r.setHeight(height);
    RECT sz{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    // The hit codes run in the order of the WMSZ_ codes: HTLEFT 10 becomes 1 and HTBOTTOMRIGHT 17
    // becomes 8. The handler may alter sz, and the rectangle is rebuilt from it.
    SendMessage(g_track.hwnd, WM_SIZING, static_cast<WPARAM>(g_track.hit - HTLEFT + 1),
                reinterpret_cast<LPARAM>(&sz));
    r = QRect(sz.left, sz.top, sz.right - sz.left, sz.bottom - sz.top);
  }
  if (WindowObj* again = Find(g_track.hwnd)) {
    if (again->parent) {
      // Child frames move within the parent's client coordinates.
      WindowObj* p = Find(again->parent);
      r.translate(-(ScreenOrigin(p) + p->client.topLeft()));
    }
    SetWindowPos(g_track.hwnd, nullptr, r.x(), r.y(), std::max(0, r.width()),
                 std::max(0, r.height()), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (release) {
    HWND h = g_track.hwnd;
    // Cleared before the message, so that a handler may start a new drag without having it wiped.
    g_track = Track{};
    SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
  }
}

}  // namespace

// ---- Environment --------------------------------------------------------------------

void SetCursorPosition(POINT p) {
  g_cursorX = p.x;
  g_cursorY = p.y;
}
void SetKeyDown(int vk, bool down) { SetKey(vk, down); }
void ResetKeyState() {
  for (auto& k : g_keys) k = 0;
}

// Gives the character a key-down types. Window, message, key and time must all match the parked
// record, so a posted or synthetic key-down does not pick up a character typed elsewhere.
bool TakeTypedChar(const MSG& msg, UINT* ch) {
  if (g_typed.valid && g_typed.hwnd == msg.hwnd && g_typed.msg == msg.message &&
      g_typed.vk == msg.wParam && g_typed.time == msg.time) {
    // One record serves one translation. A recorded 0 returns false here and skips the guess from
    // the key code below.
    g_typed.valid = false;
    if (!g_typed.ch) return false;
    *ch = g_typed.ch;
    return true;
  }
  // A key-down that did not come from the keyboard: the plain characters.
  const auto vk = static_cast<int>(msg.wParam);
  const bool shift = g_keys[VK_SHIFT] & 0x80;
  // Letters follow Shift alone, not Caps Lock: 'A' is 65 and gives 97, 'a', without it. A shifted
  // digit gives no character.
  if (vk >= 'A' && vk <= 'Z') {
    *ch = static_cast<UINT>(shift ? vk : vk + 32);
  } else if (vk >= '0' && vk <= '9' && !shift) {
    *ch = static_cast<UINT>(vk);
  } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK ||
             vk == VK_TAB) {
    *ch = static_cast<UINT>(vk);
  } else {
    return false;
  }
  return true;
}

void StartSystemTrack(HWND hwnd, LRESULT hit, QPoint screen) {
  WindowObj* w = Find(hwnd);
  if (!w) return;
  if (hit != HTCAPTION && !(w->style & WS_THICKFRAME)) return;
  g_track.hwnd = hwnd;
  g_track.hit = hit;
  g_track.start = screen;
  const QPoint o = ScreenOrigin(w);
  g_track.startRect = QRect(o, w->rect.size());
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
}

// ---- Activation and focus --------------------------------------------------------------------

// Windows a top-level window owns stay above it: an activated owner takes
// its visible owned windows up with it, in their order, so that a tool
// window is never hidden by a click into its owner (there may be no window
// manager to keep them in place).
static void RaiseOwnedAbove(HWND owner) {
  // Collected before anything is raised, because raising reorders the top-level windows.
  std::vector<HWND> owned;
  // Bottom first, so that the owned windows keep their order among themselves.
  const std::vector<HWND> order = TopLevels();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    WindowObj* o = Find(*it);
    if (o && *it != owner && o->owner == owner && (o->style & WS_VISIBLE) && !o->destroying) owned.push_back(*it);
  }
  // If A lies above B, B is raised first and A after it, which puts A on top again. The recursion
  // then lifts what each of them owns above it.
  for (HWND h : owned) {
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RaiseOwnedAbove(h);
  }
}

void ActivateTopLevel(HWND top, WPARAM how) {
  WindowObj* w = Find(top);
  if (!w || w->parent || top == g_active || w->destroying) return;
  HWND old = g_active;
  if (IsLiveHandle(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                reinterpret_cast<LPARAM>(top));
  }
  // The old window's handlers may have destroyed the new one.
  if (!IsLiveHandle(top)) return;
  g_active = top;
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (WindowObj* tw = Find(top); tw && tw->widget && tw->widget->isVisible() && HasRealScreen()) {
    tw->widget->raise();
    tw->widget->activateWindow();
  }
  RaiseOwnedAbove(top);
  SendMessage(top, WM_NCACTIVATE, TRUE, 0);
  SendMessage(top, WM_ACTIVATE, MAKEWPARAM(static_cast<int>(how), IsIconic(top) ? 1 : 0),
              reinterpret_cast<LPARAM>(IsLiveHandle(old) ? old : nullptr));
  // The focus never stays in a window that is no longer active.
  if (g_focus && g_active == top && !Within(g_focus, top)) SetFocus(nullptr);
}

// Takes capture, drags and focus away from a window and what lies inside it, then passes the
// activation on. A window that is merely disabled goes through the first part only.
void OnWindowDestroyed(HWND h) {
  if (Within(g_capture, h)) ReleaseCapture();
  if (g_track.hwnd && Within(g_track.hwnd, h)) g_track = Track{};
  EndScrollTrackOf(h);
  if (Within(g_focus, h)) {
    WindowObj* w = Find(h);
    HWND parent = w ? w->parent : nullptr;
    if (parent && IsLiveHandle(parent) && !(Find(parent)->style & WS_DISABLED))
      SetFocus(parent);
    else
      SetFocus(nullptr);
  }
  if (g_active == h) {
    WindowObj* w = Find(h);
    const bool disabledOnly = w && !w->destroying && (w->style & WS_VISIBLE);
    if (disabledOnly) return;  // a disabled window stays active (modal owners)
    SendMessage(h, WM_NCACTIVATE, FALSE, 0);
    SendMessage(h, WM_ACTIVATE, WA_INACTIVE, 0);
    // Cleared before the successor is activated, or ActivateTopLevel would send the leaving window
    // its deactivation a second time.
    g_active = nullptr;
    HWND next = w ? w->owner : nullptr;
    auto usable = [h](HWND c) {
      WindowObj* o = Find(c);
      return o && c != h && !o->destroying && (o->style & WS_VISIBLE) &&
             !(o->style & WS_DISABLED) && !(o->exStyle & WS_EX_NOACTIVATE);
    };
    if (!usable(next)) {
      next = nullptr;
      for (HWND t : TopLevels())
        if (usable(t)) {
          next = t;
          break;
        }
    }
    if (next) ActivateTopLevel(next, WA_ACTIVE);
  }
}

// The exchange comes last in the test, so other messages leave the flag alone, and an Alt release
// uses it up whatever the answer.
bool AltReleasedAlone(const MSG& keyUp) {
  return keyUp.message == WM_SYSKEYUP && keyUp.wParam == static_cast<WPARAM>(VK_MENU) &&
         std::exchange(g_altAlone, false);
}

// ---- Mouse -------------------------------------------------------------------------------

void DeliverMouse(HostWidget*, int type, QPoint global, int button, int buttons, int modifiers,
                  int wheelDelta, bool horizontal) {
  // type is 0 for a move, 1 press, 2 release, 3 Qt's double click, 4 wheel. Posted work runs
  // before the cursor and keys change, so it still sees the earlier state.
  RunPostedBeforeInput();
  if (button) g_altAlone = false;
  SetCursorPosition(POINT{global.x(), global.y()});
  SyncModifiers(modifiers);
  // Qt's set of held buttons corrects the table, so a release that went to another program does
  // not leave a button stuck down.
  for (int b : {int(Qt::LeftButton), int(Qt::RightButton), int(Qt::MiddleButton)}) {
    const bool down = buttons & b;
    if (bool(g_keys[static_cast<size_t>(ButtonVk(b))] & 0x80) != down) SetKey(ButtonVk(b), down);
  }
  const bool press = type == 1 || type == 3;
  const bool release = type == 2;
  if (g_track.hwnd) {
    if (type == 0 || release) TrackMove(global, release);
    return;
  }
  if (ScrollTrackActive()) {
    // A scroll bar's arrow, track or thumb has the mouse until the release.
    if (type == 0 || release) ScrollTrackMouse(POINT{global.x(), global.y()}, release);
    return;
  }
  if (type == 4) {  // the wheel goes to the focus window
    HWND target = g_focus ? g_focus : g_active;
    if (!IsLiveHandle(target)) return;
    // Keys go in the low word, the turn in the high word: one notch of 120 with Ctrl held gives
    // 0x00780008.
    const WPARAM w = MAKEWPARAM(static_cast<int>(MouseKeyFlags()), wheelDelta);
    Dispatch(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, w,
             MAKELPARAM(global.x(), global.y()));
    return;
  }
  LRESULT hit = HTCLIENT;
  HWND target = nullptr;
  // With a capture no hit test is made: hit stays HTCLIENT, so the capture window gets client
  // coordinates, negative or beyond its size when the pointer is outside.
  if (IsLiveHandle(g_capture)) {
    target = g_capture;
  } else {
    target = HitWindow(global, &hit);
  }
  if (!target) return;
  const UINT kind = press ? 0 : release ? 1 : 0;
  const UINT mouseMsg = type == 0 ? WM_MOUSEMOVE : ButtonMessage(button, static_cast<int>(kind));
  if (!g_capture) {
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(static_cast<int>(hit), static_cast<int>(mouseMsg)));
    if (!IsLiveHandle(target)) return;
  }
  if (hit == HTERROR) return;  // a disabled window takes no mouse input
  const HWND top = TopLevelOf(target);
  // The answer to WM_MOUSEACTIVATE settles two things apart: whether the top-level window is
  // activated, and whether the click is still delivered or eaten.
  if (press && top != g_active) {
    const LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                   MAKELPARAM(static_cast<int>(hit), static_cast<int>(mouseMsg)));
    if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) ActivateTopLevel(top, WA_CLICKACTIVE);
    if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    if (!IsLiveHandle(target)) return;
  }
  if (press && hit == HTCLIENT) {
    // Clicks in a child are announced to its ancestors first.
    POINT screen{global.x(), global.y()};
    for (WindowObj* c = Find(target); c && c->parent && !(c->exStyle & WS_EX_NOPARENTNOTIFY);
         c = Find(c->parent)) {
      POINT pt = screen;
      ScreenToClient(c->parent, &pt);
      SendMessage(c->parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<int>(mouseMsg), 0),
                  MAKELPARAM(pt.x, pt.y));
    }
    if (!IsLiveHandle(target)) return;
  }
  WindowObj* w = Find(target);
  UINT msg = mouseMsg;
  if (press) {
    // Our own double-click rule: same window and button, within the time and
    // the distance, and only for classes that ask for double clicks.
    const DWORD now = Now();
    // The unsigned difference stays right when the clock wraps. The metrics span the whole zone,
    // so half is allowed on either side: a metric of 4 permits 2 pixels.
    const bool dbl = g_lastClick.armed && g_lastClick.hwnd == target &&
                     g_lastClick.downMsg == mouseMsg &&
                     now - g_lastClick.time <= GetDoubleClickTime() &&
                     std::abs(global.x() - g_lastClick.pos.x()) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                     std::abs(global.y() - g_lastClick.pos.y()) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // Outside the client area double clicks need no CS_DBLCLKS. After one the record is disarmed,
    // so a quick third press is a plain press again and starts a new pair.
    if (dbl && (w->cls->wc.style & CS_DBLCLKS || hit != HTCLIENT)) {
      msg = ButtonMessage(button, 2);
      g_lastClick.armed = false;
    } else {
      g_lastClick = LastClick{target, mouseMsg, now, global, true};
    }
  }
  if (hit == HTCLIENT) {
    const QPoint pt = global - (ScreenOrigin(w) + w->client.topLeft());
    Dispatch(target, msg, MouseKeyFlags(), MAKELPARAM(pt.x(), pt.y()));
  } else {
    // The non-client messages keep the same spacing: WM_LBUTTONDOWN 0x0201 minus 0x0200 plus
    // 0x00A0 gives WM_NCLBUTTONDOWN 0x00A1. They carry the hit code and screen coordinates.
    Dispatch(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
             MAKELPARAM(global.x(), global.y()));
  }
}

// ---- Keyboard ------------------------------------------------------------------------------

namespace {
struct KeyMap {
  int qt;
  int vk;
};
// Both directions search from the top and take the first match, so order matters: VK_RETURN goes
// back to Key_Return, not Key_Enter, and VK_OEM_PLUS to Key_Plus, not Key_Equal.
constexpr KeyMap kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},        {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},   {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},       {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},        {Qt::Key_Menu, VK_APPS},       {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},  {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},      {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_Equal, VK_OEM_PLUS},
    // Shifted characters come from X as keys of their own: each is the key
    // that gives it on the US layout with Shift, so that the character
    // reaches the edits and Shift+digit reaches the accelerators. Listed
    // after the plain keys, which the way back to Qt finds first.
    {Qt::Key_Exclam, '1'},          {Qt::Key_At, '2'},             {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},          {Qt::Key_Percent, '5'},        {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},       {Qt::Key_ParenLeft, '9'},      {Qt::Key_ParenRight, '0'},
    {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Less, VK_OEM_COMMA},   {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BraceRight, VK_OEM_6},
};
}  // namespace

int VirtualKeyFromQt(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return qtKey;  // the same codes
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  for (const KeyMap& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

int QtKeyFromVirtualKey(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
  // Not a full inverse: VK_NUMPAD5 becomes plain Key_5, and needs the keypad modifier to come back
  // as VK_NUMPAD5.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + (vk - VK_NUMPAD0);
  // The number block's operators are their characters' keys on the keypad
  // (DeliverKey tells them apart by Qt's keypad modifier).
  switch (vk) {
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DIVIDE: return Qt::Key_Slash;
    case VK_DECIMAL: return Qt::Key_Period;
    default: break;
  }
  for (const KeyMap& k : kKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

void DeliverKey(HostWidget*, bool down, int qtKey, int modifiers, bool autoRepeat,
                const QString& text, quint32) {
  RunPostedBeforeInput();
  int vk = VirtualKeyFromQt(qtKey);
  // A character of another layout (an umlaut, an accent) has no key code
  // here: it still types, as a character packet.
  if (!vk && down && !text.isEmpty() && text.at(0).isPrint()) vk = VK_PACKET;
  if (!vk) return;
  // Qt gives keypad keys the same codes as the main block: Key_5 with the modifier becomes
  // VK_NUMPAD5 in place of '5'. The comma counts too, for keypads whose decimal key gives one.
  if (modifiers & Qt::KeypadModifier) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) vk = VK_NUMPAD0 + (qtKey - Qt::Key_0);
    if (qtKey == Qt::Key_Plus) vk = VK_ADD;
    if (qtKey == Qt::Key_Minus) vk = VK_SUBTRACT;
    if (qtKey == Qt::Key_Asterisk) vk = VK_MULTIPLY;
    if (qtKey == Qt::Key_Slash) vk = VK_DIVIDE;
    if (qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma) vk = VK_DECIMAL;
  }
  // Modifier keys report their own state through the event, the others
  // through the modifiers.
  int mods = modifiers;
  if (vk == VK_SHIFT) mods = down ? (mods | Qt::ShiftModifier) : (mods & ~Qt::ShiftModifier);
  if (vk == VK_CONTROL) mods = down ? (mods | Qt::ControlModifier) : (mods & ~Qt::ControlModifier);
  if (vk == VK_MENU) mods = down ? (mods | Qt::AltModifier) : (mods & ~Qt::AltModifier);
  // Read before the table changes; a second down without a release between sets the repeat bit
  // even when Qt does not mark the event.
  const bool wasDown = g_keys[static_cast<size_t>(vk)] & 0x80;
  // Alt pressed and released with nothing between enters the menu bar.
  if (down) g_altAlone = vk == VK_MENU && (!wasDown || g_altAlone);
  SyncModifiers(mods);
  SetKey(vk, down);
  HWND target = IsLiveHandle(g_focus) ? g_focus : g_active;
  if (!IsLiveHandle(target)) return;
  const bool alt = g_keys[VK_MENU] & 0x80;
  const bool ctrl = g_keys[VK_CONTROL] & 0x80;
  // Ctrl with Alt is left out so that AltGr characters arrive as ordinary keys. VK_MENU is named
  // because at its release alt already reads false, and AltReleasedAlone waits for a WM_SYSKEYUP.
  const bool sys = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU);
  const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM l = 1;
  if (alt) l |= KF_ALTDOWN_BIT;
  const bool extended = vk == VK_INSERT || vk == VK_DELETE || vk == VK_HOME || vk == VK_END ||
                        vk == VK_PRIOR || vk == VK_NEXT || (vk >= VK_LEFT && vk <= VK_DOWN) ||
                        vk == VK_DIVIDE;
  if (extended) l |= KF_EXTENDED_BIT;
  if (down && (autoRepeat || wasDown)) l |= KF_REPEAT_BIT;
  if (!down) l |= KF_REPEAT_BIT | static_cast<LPARAM>(0x80000000u);
  // Goes through DWORD so that the upper half is zero where LPARAM has 64 bits.
  l = static_cast<LPARAM>(static_cast<DWORD>(l));
  POINT pt;
  GetCursorPos(&pt);
  MSG m{target, msg, static_cast<WPARAM>(vk), l, Now(), pt};
  // The record must be stored before DispatchInput, and with the message's own time, or
  // TakeTypedChar would not find it while the key is translated.
  g_typed = Typed{};
  if (down && !text.isEmpty()) {
    // UTF-32 joins a surrogate pair into one value; characters after the first are dropped.
    const uint ch = text.toUcs4().value(0);
    if (ch) g_typed = Typed{target, msg, static_cast<WPARAM>(vk), m.time, ch, true};
  } else if (down) {
    // A record without a character keeps TakeTypedChar from guessing one from the key code.
    g_typed = Typed{target, msg, static_cast<WPARAM>(vk), m.time, 0, true};
  }
  DispatchInput(m);
  // A packet has no key of its own to be let go.
  if (vk == VK_PACKET) SetKey(vk, false);
}

// ---- File drop ----------------------------------------------------------------------------

void DeliverDrop(HostWidget*, const std::vector<std::string>& files, QPoint global) {
  LRESULT hit = HTCLIENT;
  HWND h = HitWindow(global, &hit);
  while (h && !Find(h)->acceptFiles) h = Find(h)->parent;
  if (!h || files.empty()) return;
  // The receiver frees this with DragFinish. It is entered in g_drops before the message is
  // posted, so the handle is known by the time a handler asks.
  auto* data = new DropData{files, {}};
  POINT pt{global.x(), global.y()};
  ScreenToClient(h, &pt);
  data->pt = pt;
  g_drops.insert(data);
  PostMessage(h, WM_DROPFILES, reinterpret_cast<WPARAM>(data), 0);
}

// Walks up to an accepting window as DeliverDrop does; the two must agree, or a drag would be
// welcomed where its drop is lost.
bool AcceptsDropAt(QPoint global) {
  LRESULT hit = HTCLIENT;
  HWND h = HitWindow(global, &hit);
  while (h && !Find(h)->acceptFiles) h = Find(h)->parent;
  return h != nullptr;
}

// ---- Host widget events ------------------------------------------------------------------------

namespace {
// Builds the position from the layer's own window origin, not Qt's global one, so it matches the
// rectangles used in hit testing.
QPoint GlobalOf(HostWidget* host, QPointF local) {
  WindowObj* w = Find(host->hwnd());
  if (!w) return local.toPoint();
  return ScreenOrigin(w) + local.toPoint();
}
}  // namespace

void HostWidget::mousePressEvent(QMouseEvent* e) {
  DeliverMouse(this, 1, GlobalOf(this, e->position()), e->button(), e->buttons(), e->modifiers(), 0,
               false);
}
void HostWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  DeliverMouse(this, 3, GlobalOf(this, e->position()), e->button(), e->buttons(), e->modifiers(), 0,
               false);
}
void HostWidget::mouseReleaseEvent(QMouseEvent* e) {
  DeliverMouse(this, 2, GlobalOf(this, e->position()), e->button(), e->buttons(), e->modifiers(), 0,
               false);
}
// A move names no button, so it leaves g_altAlone as it is.
void HostWidget::mouseMoveEvent(QMouseEvent* e) {
  DeliverMouse(this, 0, GlobalOf(this, e->position()), Qt::NoButton, e->buttons(), e->modifiers(),
               0, false);
}
void HostWidget::wheelEvent(QWheelEvent* e) {
  const QPoint d = e->angleDelta();
  const bool horizontal = d.y() == 0 && d.x() != 0;
  DeliverMouse(this, 4, GlobalOf(this, e->position()), Qt::NoButton, e->buttons(), e->modifiers(),
               horizontal ? d.x() : d.y(), horizontal);
}
void HostWidget::keyPressEvent(QKeyEvent* e) {
  DeliverKey(this, true, e->key(), e->modifiers(), e->isAutoRepeat(), e->text(),
             e->nativeVirtualKey());
}
void HostWidget::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;  // the repeat shows as repeated key-downs
  DeliverKey(this, false, e->key(), e->modifiers(), false, QString(), e->nativeVirtualKey());
}
void HostWidget::closeEvent(QCloseEvent* e) {
  // Qt must not close the widget itself: the posted SC_CLOSE lets the window's own handlers
  // decide.
  e->ignore();
  if (hwnd_) PostMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}
void HostWidget::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls() && AcceptsDropAt(GlobalOf(this, e->position())))
    e->acceptProposedAction();
}
void HostWidget::dropEvent(QDropEvent* e) {
  std::vector<std::string> files;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) files.push_back(u.toLocalFile().toStdString());
  DeliverDrop(this, files, GlobalOf(this, e->position()));
  e->acceptProposedAction();
}

}  // namespace rx::ui::win

using namespace rx::ui::win;

// ---- Public functions ------------------------------------------------------------------------

HWND WindowFromPoint(POINT p) {
  LRESULT hit = HTCLIENT;
  return HitWindow(QPoint(p.x, p.y), &hit);
}

// Looks one level down without sending messages. Unlike the hit test for the mouse it returns
// disabled children; the parent stands for its bare client area, null for a point outside it.
HWND ChildWindowFromPoint(HWND parent, POINT clientPt) {
  WindowObj* w = Find(parent);
  if (!w) return nullptr;
  if (!QRect(QPoint(0, 0), w->client.size()).contains(QPoint(clientPt.x, clientPt.y)))
    return nullptr;
  for (HWND c : w->children) {
    WindowObj* cw = Find(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    const QPoint p(clientPt.x, clientPt.y);
    if (!cw->rect.contains(p)) continue;
    if (cw->hasShape && !cw->shape.contains(p - cw->rect.topLeft())) continue;
    return c;
  }
  return parent;
}

HWND RealChildWindowFromPoint(HWND parent, POINT clientPt) {
  return ChildWindowFromPoint(parent, clientPt);
}

HWND SetCapture(HWND hwnd) {
  if (!IsLiveHandle(hwnd)) return nullptr;
  HWND old = g_capture;
  if (old == hwnd) return old;
  // Set before WM_CAPTURECHANGED, so that the loser's handler already sees the new owner.
  g_capture = hwnd;
  if (IsLiveHandle(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return IsWindow(old) ? old : nullptr;
}

BOOL ReleaseCapture() {
  HWND old = g_capture;
  // Cleared first, so a handler that calls ReleaseCapture again finds nothing and sends nothing.
  g_capture = nullptr;
  if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return IsWindow(g_capture) ? g_capture : nullptr; }

HWND SetFocus(HWND hwnd) {
  HWND old = IsWindow(g_focus) ? g_focus : nullptr;
  if (!hwnd) {
    g_focus = nullptr;
    if (old) SendMessage(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  WindowObj* w = Find(hwnd);
  if (!w || w->destroying) return nullptr;
  const HWND top = TopLevelOf(hwnd);
  if (top != g_active) {
    ActivateTopLevel(top, WA_ACTIVE);
    // Activation handlers may set the focus themselves, so the holder is read again.
    old = IsWindow(g_focus) ? g_focus : nullptr;
  }
  if (old == hwnd) return old;
  if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (!IsLiveHandle(hwnd)) return old;
  g_focus = hwnd;
  SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  if (WindowObj* t = Find(top); t && t->widget && t->widget->isVisible()) t->widget->setFocus();
  return old;
}

HWND GetFocus() { return IsWindow(g_focus) ? g_focus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = IsWindow(g_active) ? g_active : nullptr;
  const HWND top = TopLevelOf(hwnd);
  if (top) ActivateTopLevel(top, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return IsWindow(g_active) ? g_active : nullptr; }
// The returned handle alone is not enough: SetActiveWindow returns null also when no window was
// active before, so the result is compared as well.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || GetActiveWindow() == TopLevelOf(hwnd); }
HWND GetForegroundWindow() { return GetActiveWindow(); }

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const uint8_t v = g_keys[static_cast<size_t>(vk)];
  // A held key gives a negative value, so callers may test for less than 0: 0x81 becomes 0xFF81,
  // with bit 0 as the toggle.
  return static_cast<SHORT>(((v & 0x80) ? 0xFF80 : 0) | (v & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  return (g_keys[static_cast<size_t>(vk)] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE* keys) {
  if (!keys) return FALSE;
  for (size_t i = 0; i < 256; ++i) keys[i] = g_keys[i];
  return TRUE;
}

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  pt->x = g_cursorX;
  pt->y = g_cursorY;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  SetCursorPosition(POINT{x, y});
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  WindowObj* w = Find(hwnd);
  if (!w) return;
  w->acceptFiles = accept;
  if (accept) w->exStyle |= WS_EX_ACCEPTFILES;
  else w->exStyle &= ~WS_EX_ACCEPTFILES;
  // Turned on for the whole host and not off again when accept is FALSE, since other children may
  // still take files; AcceptsDropAt decides by window.
  if (WindowObj* t = Find(TopLevelOf(hwnd)); t && t->widget) t->widget->setAcceptDrops(true);
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  auto* d = reinterpret_cast<DropData*>(drop);
  if (!g_drops.count(d)) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(d->files.size());
  if (index >= d->files.size()) return 0;
  const std::string& f = d->files[index];
  if (!buffer) return static_cast<UINT>(f.size());
  if (size == 0) return 0;
  // One byte is kept for the terminator: "a.txt" into a buffer of 5 gives "a.tx" and returns 4. A
  // null buffer above returns the length without it, here 5.
  size_t n = std::min<size_t>(f.size(), size - 1);
  std::memcpy(buffer, f.data(), n);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* pt) {
  auto* d = reinterpret_cast<DropData*>(drop);
  if (!g_drops.count(d) || !pt) return FALSE;
  *pt = d->pt;
  return TRUE;
}

void DragFinish(HDROP drop) {
  auto* d = reinterpret_cast<DropData*>(drop);
  // erase finds a handle once, so finishing a drop twice or finishing a foreign handle does
  // nothing.
  if (g_drops.erase(d)) delete d;
}
