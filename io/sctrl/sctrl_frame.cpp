/*
 * Hosts skin control trees in native windows and turns window messages into work on them. A linked
 * list of entries ties each frame handle to its control window; the window procedure looks the
 * entry up for each message and passes the work to painting, mouse, key, tooltip or in-place edit
 * routines. A mouse press can leave a repeat request, which starts the one timer shared by all
 * frames, and its ticks re-enter the mouse handling at the stored position. InitSctrl has to
 * register the window classes, and an entry has to be registered for a window, before a frame can
 * be created.
 */
#include "io/sctrl/sctrl_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/sctrl/copy_string.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_gdi.h"
#include "io/sctrl/sctrl_input.h"
#include "io/sctrl/sctrl_paint.h"
#include "io/sctrl/sctrl_tooltip.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"

namespace rx {
namespace {

// Head of the list, linked through the entries' own `next`; the list allocates and frees nothing,
// so an entry must be unregistered before its storage goes away.
SctrlWindowEntry* g_entries = nullptr;
bool g_started = false;
// The stock edit control's procedure, saved by InitSctrl; EditProc passes on to it whatever it
// does not handle itself.
WNDPROC g_editProc = nullptr;

// Auto-repeat: the timer running, the control it repeats for and where.
struct Repeat {
  HWND frame = nullptr;
  // Also the event code: the timer id is the event number, so a tick can be handed to the mouse
  // routine unchanged.
  UINT_PTR timer = 0;
  // Compared with the current hot or captured control on each tick; a difference ends the repeat.
  SctrlControl* control = nullptr;
  int x = 0, y = 0;
  // Ticks so far; 0 marks the first one, at which the initial delay is replaced by the shorter
  // running period.
  int count = 0;
} g_repeat;

// Message times in milliseconds of the last unpaired presses; 0 means there is none to pair with.
DWORD g_lastLeftDown = 0, g_lastRightDown = 0;
// What the design keys act on: bits 0 to 9 select picture parts, the top bit the control itself.
// At start only the control is selected.
uint32_t g_designMask = 0x80000000u;

// The rectangles of children are not relative to their parent, so the whole subtree has to shift
// with it. The parent-relative offsets stay as they are; DesignStep adjusts them for the moved
// control alone.
void MoveTreeBy(SctrlControl* c, int dx, int dy) {
  c->sc_rect.left += dx;
  c->sc_rect.right += dx;
  c->sc_rect.top += dy;
  c->sc_rect.bottom += dy;
  if (SctrlGroup* g = SctrlAsGroup(c); g && g->sc_children)
    for (SctrlControl* child = g->sc_children->first; child; child = child->sc_next) MoveTreeBy(child, dx, dy);
}

// Ctrl moves, Shift resizes, by 1 pixel or 10 with Alt.
void DesignStep(HWND frame, SctrlWindowEntry* e, SctrlWindow* w, int key, bool ctrl) {
  SctrlControl* c = w->sw_focus;
  const int step = GetKeyState(VK_MENU) < 0 ? 10 : 1;
  const int dx = key == VK_LEFT ? -step : key == VK_RIGHT ? step : 0;
  const int dy = key == VK_UP ? -step : key == VK_DOWN ? step : 0;
  if (c && (g_designMask & 0x80000000u)) {
    if (ctrl) {
      MoveTreeBy(c, dx, dy);
      c->sc_relx += dx;
      c->sc_rely += dy;
    } else {
      // Sizes stop at 0: a width of 3 with a step of -10 gives 0, not -7.
      SctrlSetSize(c, std::max(0, int(c->sc_width) + dx), std::max(0, int(c->sc_height) + dy));
    }
  }
  if (c)
    for (int i = 0; i < kSctrlPictureSlots; ++i) {
      if (!(g_designMask & (1u << i))) continue;
      RECT& part = c->sc_part[i];
      if (ctrl) {
        // Left and top are clamped first because right and bottom are then clamped against the new
        // values, which keeps the part from turning inside out. Left 4 and right 20 moved by -10
        // become 0 and 10.
        part.left = std::max<LONG>(0, part.left + dx);
        part.top = std::max<LONG>(0, part.top + dy);
        part.right = std::max<LONG>(part.left, part.right + dx);
        part.bottom = std::max<LONG>(part.top, part.bottom + dy);
      } else {
        part.right = std::max<LONG>(part.left, part.right + dx);
        part.bottom = std::max<LONG>(part.top, part.bottom + dy);
      }
    }
  SctrlInvalidate(w);
  SetWindowText(frame, DesignTrace(c, e).c_str());
}

// Accepts the handle of a frame or of its open in-place edit, so EditProc can get from the edit
// control to the window that owns it.
SctrlWindow* WindowOf(HWND frame) {
  for (SctrlWindowEntry* e = g_entries; e; e = e->next) {
    if (!e->window) continue;
    if (e->frame == frame || e->window->sw_hwnd == frame) return e->window;
    if (e->window->sw_edit_hwnd == frame) return e->window;
  }
  return nullptr;
}

// May be called with nothing running. Clearing the whole record also makes Tick ignore a timer
// message that was already queued.
void StopRepeat() {
  if (g_repeat.timer && g_repeat.frame) KillTimer(g_repeat.frame, g_repeat.timer);
  g_repeat = Repeat{};
}

void StartRepeat(HWND frame, SctrlWindowEntry* e, SctrlWindow* w, int event, int x, int y) {
  StopRepeat();
  g_repeat.frame = frame;
  g_repeat.timer = UINT_PTR(event);
  // Tick makes the same choice, hot before captured; the two must stay alike or each repeat would
  // end at its first tick.
  g_repeat.control = w->sw_hot ? w->sw_hot : w->sw_capture;
  g_repeat.x = x;
  g_repeat.y = y;
  // Only the delay before the first tick is chosen here: 400 ms by default, the entry's own value
  // for a repeat event, 800 ms for a slider stepped down while mode bit 0x40 is set.
  UINT delay = 400;
  if (event == SCTRL_EV_REPEAT) delay = UINT(e->firstRepeatDelay);
  else if (event == SCTRL_EV_STEP_DOWN && SctrlIsSlider(g_repeat.control) && (w->sw_mode & 0x40)) delay = 800;
  SetTimer(frame, g_repeat.timer, delay, nullptr);
}

uint32_t KeysOf(WPARAM wParam) {
  uint32_t keys = uint32_t(wParam) & (SCTRL_KEY_SHIFT | SCTRL_KEY_CONTROL);
  // Mouse messages carry Shift and Ctrl in wParam but not Alt, so Alt is read from the keyboard
  // state.
  if (GetKeyState(VK_MENU) < 0) keys |= SCTRL_KEY_ALT;
  return keys;
}

void Mouse(HWND frame, SctrlWindowEntry* e, SctrlWindow* w, UINT message, WPARAM wParam, LPARAM lParam) {
  // Any button message ends a running repeat; plain moves leave it alone, and Tick notices if they
  // led to another control.
  if (message != WM_MOUSEMOVE) StopRepeat();
  int event = int(message);
  const DWORD now = GetMessageTime();
  if (message == WM_LBUTTONDOWN) {
    // Two presses within the system's double-click time count as a double click, and the stored
    // time is then cleared so that a third press starts afresh. With a limit of 500 ms, presses at
    // 1000, 1200 and 1400 give single, double, single. The `>=` test keeps a wrapped message clock
    // from pairing presses.
    if (g_lastLeftDown && now >= g_lastLeftDown && now - g_lastLeftDown < GetDoubleClickTime()) {
      event = SCTRL_EV_LDOUBLE;
      g_lastLeftDown = 0;
    } else {
      // A message time of 0 is stored as 1, because 0 means that no press is waiting.
      g_lastLeftDown = now ? now : 1;
    }
  } else if (message == WM_RBUTTONDOWN) {
    if (g_lastRightDown && now >= g_lastRightDown && now - g_lastRightDown < GetDoubleClickTime()) {
      event = SCTRL_EV_RDOUBLE;
      g_lastRightDown = 0;
    } else {
      g_lastRightDown = now ? now : 1;
    }
  } else if (message == WM_LBUTTONDBLCLK) {
    event = SCTRL_EV_LDOUBLE;
  } else if (message == WM_RBUTTONDBLCLK) {
    event = SCTRL_EV_RDOUBLE;
  }
  // The signed macros matter: during capture the pointer can be left of or above the window, which
  // gives negative coordinates.
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  // Cleared before the call so that a value found afterwards can only come from this event.
  SctrlRepeatRequest() = 0;
  SctrlHandleMouse(w, x, y, event, KeysOf(wParam));
  // Tests the raw message, not the event, so the second press of a double click takes the capture
  // too. Without it, moves and the release outside the window would not arrive here.
  if (message == WM_LBUTTONDOWN && w->sw_capture && w->sw_hwnd) SetCapture(w->sw_hwnd);
  if (const int repeat = SctrlRepeatRequest()) {
    SctrlRepeatRequest() = 0;
    StartRepeat(frame, e, w, repeat, x, y);
  }
}

void Tick(HWND frame, SctrlWindowEntry* e, SctrlWindow* w, UINT_PTR id) {
  // Ignores ticks left over from a repeat that was stopped or replaced.
  if (id != g_repeat.timer || frame != g_repeat.frame) return;
  SctrlControl* now = w->sw_hot ? w->sw_hot : w->sw_capture;
  if (now != g_repeat.control) {
    StopRepeat();
    return;
  }
  if (g_repeat.count == 0) {
    KillTimer(frame, id);
    // A slider that has already stepped in this mode does not go on repeating; the record is
    // cleared without handling the tick.
    const bool stop = id == SCTRL_EV_STEP_DOWN && SctrlIsSlider(now) && (w->sw_mode & 0x40) &&
                      (now->sc_state & SCTRL_STATE_STEPPED);
    if (stop) {
      g_repeat = Repeat{};
      return;
    }
    // Same id, new interval: from here on the ticks come at the running period, the entry's own
    // for a repeat event and 100 ms otherwise.
    SetTimer(frame, id, id == SCTRL_EV_REPEAT ? UINT(e->repeatPeriod) : 100, nullptr);
  }
  ++g_repeat.count;
  // Uses the position of the press and no modifier keys, whatever is held down by now.
  SctrlHandleMouse(w, g_repeat.x, g_repeat.y, int(id), 0);
  // A request made while handling a tick is dropped, since the timer is already running and a
  // stale value must not remain.
  SctrlRepeatRequest() = 0;
}

// A window of its own (the mixer console, the tools window) takes its keys
// before the main frame's shortcuts do, so what it does not handle goes on
// to its owner, where the shortcuts meet it; a skinned panel inside another
// window leaves its keys to that window as before.
bool PassesKeysOn(HWND frame, const SctrlWindow* w) {
  return (w->sw_options & 0x1) != 0 || ::GetAncestor(frame, GA_ROOT) == frame;
}

// Keys are offered in a fixed order: the design-mode sequence, the entry's own callback, the
// built-in keys, then the parent. Every path returns true, so a key-down does not reach the
// default window procedure.
bool KeyDown(HWND frame, SctrlWindowEntry* e, SctrlWindow* w, WPARAM key, LPARAM lParam) {
  // Runs before anything can consume the key, because the sequence state in `taps` has to see each
  // key-down.
  const uint32_t code = TranslateMultiTapKey(WM_KEYDOWN, int(key), uint32_t(lParam), &e->taps, GetMessageTime());
  // Shift, Ctrl, Alt and then M completes on the key-down of M and leaves
  // nothing for its key-up, so both sequences are taken here.
  if (code == 0x2000004Du || code == 0x800004Du) {
    ToggleSctrlDesignMode(w);
    return true;
  }
  if (e->onKey && e->onKey(frame, WM_KEYDOWN, key, lParam)) return true;
  SctrlControl* focus = w->sw_focus;
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  switch (key) {
    case VK_RETURN:
      if (SctrlIsSlider(focus) || (focus && (focus->sc_style & SCTRL_STYLE_EDITABLE))) BeginInPlaceEdit(focus);
      else if (SctrlAsButton(focus)) SctrlSetValue(focus, -1, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
      return true;
    case VK_PRIOR:
    case VK_NEXT:
      // With mode bit 0x10 the page keys change nothing but are still consumed.
      if (w->sw_mode & 0x10) return true;
      if (SctrlAsButton(focus)) {
        SctrlSetValue(focus, -1, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
      } else if (SctrlIsSlider(focus)) {
        uint32_t flags = 0x13 | (key == VK_PRIOR ? SCTRL_STEP_UP : SCTRL_STEP_DOWN);
        // Shift wins when both Shift and Ctrl are held.
        flags |= shift ? SCTRL_STEP_FINE : ctrl ? SCTRL_STEP_COARSE : 0;
        if (w->sw_mode & 0x40) flags |= SCTRL_STEP_DISPLAY;
        SctrlSetValue(focus, -1, flags);
      }
      return true;
    case VK_END:
      // The focused control's context action, as a right click on it.
      if (focus)
        (void)SctrlHandleMouse(focus, (focus->sc_rect.left + focus->sc_rect.right) / 2,
                               (focus->sc_rect.top + focus->sc_rect.bottom) / 2, SCTRL_EV_RDOWN, 0);
      return true;
    case VK_HOME:
      if (ctrl) {
        if ((w->sw_mode & 0x20) && e->onSaveLayout) e->onSaveLayout(e);
        return true;
      }
      if (SctrlSlider* s = SctrlAsSlider(focus)) {
        double v;
        // Home switches between the default and the last other value. With default 0.5 and value
        // 0.8 the first press stores 0.8 and sets 0.5, the second brings 0.8 back. The tolerance
        // absorbs rounding in the doubles.
        if (std::fabs(s->sc_value - s->sc_default) > 1e-12) {
          s->sc_toggle_value = s->sc_value;
          v = s->sc_default;
        } else {
          v = s->sc_toggle_value;
        }
        SctrlSetValue(s, v, 0x13);
      }
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      // Arrows with Ctrl or Shift are consumed outside design mode too, so they do not move the
      // focus there.
      if (ctrl || shift) {
        if (w->sw_mode & 0x20) DesignStep(frame, e, w, int(key), ctrl);
        return true;
      }
      const int direction = key == VK_LEFT ? 1 : key == VK_RIGHT ? 2 : key == VK_UP ? 4 : 8;
      SctrlControl* next = focus ? SctrlFindNeighbour(w, focus, direction) : SctrlFindControl(w, -1, -1, -1);
      if (next) SctrlSelectControl(w, next, 0);
      return true;
    }
    default:
      // Design mode only: a digit flips its part's bit, so '3' flips 0x8, and '9' flips the top
      // bit for the control itself. '8' is not taken and is passed on like other keys.
      if ((w->sw_mode & 0x20) && ((key >= '0' && key <= '7') || key == '9')) {
        g_designMask ^= key == '9' ? 0x80000000u : (1u << (key - '0'));
        SetWindowText(frame, DesignTrace(focus, e).c_str());
        return true;
      }
      break;
  }
  if (PassesKeysOn(frame, w)) PostMessage(GetParent(frame), WM_KEYDOWN, key, lParam);
  return true;
}

LRESULT EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while the edit control is being created and while EndInPlaceEdit destroys it, because the
  // handle is not stored then; such messages go straight to the stock procedure.
  SctrlWindow* w = WindowOf(edit);
  if (w && w->sw_edit && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) {
    if (wParam == VK_ESCAPE) {
      EndInPlaceEdit(w->sw_edit, false);
      return 0;
    }
    if (wParam == VK_RETURN) {
      EndInPlaceEdit(w->sw_edit, true);
      return 0;
    }
  }
  if (w && w->sw_edit && message == WM_KILLFOCUS) {
    // The stock procedure has to finish first, because ending the edit destroys this window.
    // Losing the focus discards the text.
    LRESULT r = g_editProc ? CallWindowProc(g_editProc, edit, message, wParam, lParam) : 0;
    EndInPlaceEdit(w->sw_edit, false);
    return r;
  }
  // A single-line edit control answers a Return character with a beep, so it is dropped.
  if (w && message == WM_CHAR && wParam == VK_RETURN) return 0;
  return g_editProc ? CallWindowProc(g_editProc, edit, message, wParam, lParam) : DefWindowProc(edit, message, wParam, lParam);
}

}  // namespace

void InitSctrl(const char* skinFolder) {
  SctrlInitPictureList(SctrlSharedPictures(), skinFolder);
  const struct {
    const char* name;
    int id;
  } shared[] = {{"knob_pan.bmp", 1}, {"knob_equ.bmp", 2}, {"knob_dyn.bmp", 3}, {"knob_del.bmp", 4},
                {"knob_aux.bmp", 5}, {"knob_eqd.bmp", 6}, {"vel_time.bmp", 10}};
  for (const auto& s : shared) (void)LoadSharedPicture(s.name, s.id);
  SctrlLibraryFlags() = SCTRL_FLAG_REPORT_MISSING | SCTRL_FLAG_EDIT_APPLIES;
  // A new start forgets the clicks and repeats of the one before.
  StopRepeat();
  g_lastLeftDown = g_lastRightDown = 0;
  // Everything above is repeated on each call; the steps below run once per process, as ExitSctrl
  // does not reset this flag.
  if (g_started) return;
  g_started = true;
  ResetMixerLayout();
  SctrlSetDrawScale(1.0, 1.0);
  WNDCLASS wc;
  wc.lpfnWndProc = SctrlWindowProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.style = 3;
  wc.lpszClassName = kSctrlZoomClass;
  RegisterClass(&wc);
  wc.style = 0;
  wc.lpszClassName = kSctrlClass;
  RegisterClass(&wc);
  RegisterStandardControls();
  WNDCLASS edit;
  // Builds an own class from the stock edit class with EditProc in front, so other edit controls
  // of the program keep their behaviour.
  if (GetClassInfo(nullptr, "Edit", &edit)) {
    g_editProc = edit.lpfnWndProc;
    edit.lpfnWndProc = EditProc;
    edit.lpszClassName = kSctrlEditClass;
    RegisterClass(&edit);
  }
}

void ExitSctrl() {
  StopRepeat();
  g_lastLeftDown = g_lastRightDown = 0;
  SctrlFreePictureList(SctrlSharedPictures());
  SctrlFreeGdiObjects();
}

void RegisterSctrlWindow(SctrlWindowEntry* entry, int kind, SctrlWindow* window) {
  if (!entry) return;
  // Takes the entry out first if it is already listed; appending it a second time would turn the
  // list into a loop.
  UnregisterSctrlWindow(entry);
  // A kind has at most one entry, so an earlier holder of this kind is unlinked.
  for (SctrlWindowEntry** p = &g_entries; *p;) {
    if ((*p)->kind == kind) *p = (*p)->next;
    else p = &(*p)->next;
  }
  // The picture list survives the reset because a window may already point at it. Everything else
  // is wiped, so callbacks and repeat delays have to be set after registering.
  const SctrlPictureList keep = entry->pictures;
  *entry = SctrlWindowEntry{};
  entry->pictures = keep;
  entry->kind = kind;
  entry->window = window;
  if (window) {
    window->sw_window_kind = kind;
    // A window without pictures of its own borrows the entry's list, so the entry must outlive
    // that use.
    if (!window->sw_pictures) window->sw_pictures = &entry->pictures;
  }
  SctrlWindowEntry** tail = &g_entries;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
}

// Only unlinks: frame, window and callbacks stay in the entry. An entry that is not listed, or
// null, changes nothing.
void UnregisterSctrlWindow(SctrlWindowEntry* entry) {
  for (SctrlWindowEntry** p = &g_entries; *p; p = &(*p)->next)
    if (*p == entry) {
      *p = entry->next;
      entry->next = nullptr;
      return;
    }
}

SctrlWindowEntry* FindSctrlWindowEntry(HWND frame) {
  // Entries without a frame hold a null handle, so a null argument would otherwise match one of
  // them.
  if (!frame) return nullptr;
  for (SctrlWindowEntry* e = g_entries; e; e = e->next)
    if (e->frame == frame) return e;
  return nullptr;
}

SctrlWindowEntry* FindSctrlWindowEntryByKind(int kind) {
  for (SctrlWindowEntry* e = g_entries; e; e = e->next)
    if (e->kind == kind) return e;
  return nullptr;
}

HWND CreateSctrlFrame(SctrlWindow* w, bool resizable, bool plainCaption, const char* title, HWND parent) {
  SctrlWindowEntry* entry = nullptr;
  for (SctrlWindowEntry* e = g_entries; e; e = e->next)
    if (e->window == w) entry = e;
  // The test of `w` is needed as well, because an entry registered with a null window would match
  // a null `w`.
  if (!w || !entry) return nullptr;
  const bool caption = (w->sw_options & 0x1) != 0;
  const char* cls = kSctrlClass;
  DWORD style = 0, exStyle = 0;
  // This option overrides the rest: the frame becomes a bare child window and `resizable` and
  // `plainCaption` have no effect.
  if (w->sw_options & 0x80000) {
    style = WS_CHILD;
  } else if (resizable) {
    cls = kSctrlZoomClass;
    style = !caption ? (WS_POPUP | WS_BORDER | WS_THICKFRAME)
            : plainCaption ? (WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
                           : WS_OVERLAPPEDWINDOW;
  } else {
    style = !caption ? WS_POPUP : plainCaption ? WS_CAPTION : (WS_CAPTION | WS_SYSMENU);
    if (caption) exStyle = WS_EX_TOOLWINDOW;
  }
  // Skin size to screen pixels: 800 by 600 at a scale of 1.5 gives 1200 by 900. The position is
  // used unscaled.
  const int width = int(w->sw_size[0] * w->sw_scale_x), height = int(w->sw_size[1] * w->sw_scale_y);
  // The frame must be known before its first message arrives.
  entry->frame = nullptr;
  HWND frame = CreateWindowEx(exStyle, cls, title ? title : "", style, w->sw_pos[0], w->sw_pos[1], width, height, parent,
                              nullptr, nullptr, nullptr);
  if (!frame) return nullptr;
  entry->frame = frame;
  w->sw_hwnd = frame;
  return frame;
}

LRESULT SctrlWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  SctrlWindowEntry* e = FindSctrlWindowEntry(frame);
  SctrlWindow* w = e ? e->window : nullptr;
  // Frames without an entry, and windows being torn down, get default handling, so no
  // half-destroyed record is touched.
  if (!w || (w->sw_options & SCTRL_OPT_DESTROYING)) return DefWindowProc(frame, message, wParam, lParam);
  w->sw_hwnd = frame;
  switch (message) {
    case WM_CREATE: return 0;
    case WM_DESTROY:
      // Called while frame and window are still connected. The callback must leave the entry and
      // the window record alive, as both are used below.
      if (e->onDestroy) e->onDestroy(frame, message, wParam, lParam);
      if (g_repeat.frame == frame) StopRepeat();
      if (w->sw_edit) EndInPlaceEdit(w->sw_edit, false);
      DestroySctrlTooltip(e);
      // Later messages for this handle find no entry and take the default path.
      e->frame = nullptr;
      w->sw_hwnd = nullptr;
      return 1;
    case WM_MOVE:
      // Signed, since a window on a monitor left of or above the primary one has negative
      // coordinates.
      w->sw_pos[0] = GET_X_LPARAM(lParam);
      w->sw_pos[1] = GET_Y_LPARAM(lParam);
      break;
    case WM_SIZE:
      if (e->onSize) e->onSize(frame, message, wParam, lParam);
      break;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION && e->kind == 1 && e->onZoomToggle) {
        (void)e->onZoomToggle(frame, message, wParam, lParam);
        return 0;
      }
      break;
    case WM_ACTIVATE:
      w->sw_values_dirty = 0;
      w->sw_redraw_all = 1;
      break;
    case WM_ERASEBKGND:
      w->sw_redraw_all = 1;
      // Claims the background as erased, which avoids flicker; the flag set above asks for a full
      // redraw instead.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint run even when drawing is skipped, since otherwise the area would
      // stay invalid and WM_PAINT would keep coming.
      HDC dc = BeginPaint(frame, &ps);
      if (dc && w->sw_zoom_mode != 1) SctrlPaintWindow(w, dc);
      // Mode 1 suppresses drawing and mode 2 allows one more: this paint still draws, then the
      // mode drops to 1 and the next paint is skipped.
      if (w->sw_zoom_mode == 2) w->sw_zoom_mode = 1;
      if (e->onPaint) e->onPaint(e);
      EndPaint(frame, &ps);
      return 0;
    }
    case WM_GETMINMAXINFO:
    case WM_HELP: return 0;
    case WM_WINDOWPOSCHANGED: {
      RECT r;
      GetWindowRect(frame, &r);
      const int where = TitleBarOffScreen(r, GetDesktopWorkArea());
      if (where == 2 || where == 3) {
        const RECT work = GetDesktopWorkArea();
        // Result 3 moves the window to the left edge of the work area, result 2 keeps its
        // horizontal place; both put it at the top.
        const int x = where == 3 ? work.left : r.left;
        // Moving a window to where it stands changes nothing and only
        // comes back here.
        if (x == r.left && work.top == r.top) break;
        SetWindowPos(frame, nullptr, x, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      // Must go on to DefWindowProc, which derives WM_MOVE and WM_SIZE from this message;
      // returning here would stop the position and size handling above.
      break;
    }
    case WM_KEYDOWN: return KeyDown(frame, e, w, wParam, lParam) ? 0 : 1;
    case WM_KEYUP: {
      // Unlike on key-down the callback comes first, so a key-up it takes does not reach the
      // sequence state.
      if (e->onKeyUp && e->onKeyUp(frame, message, wParam, lParam)) return 0;
      const uint32_t code = TranslateMultiTapKey(WM_KEYUP, int(wParam), uint32_t(lParam), &e->taps, GetMessageTime());
      if (code == 0x800004Du) ToggleSctrlDesignMode(w);
      else if (PassesKeysOn(frame, w)) PostMessage(GetParent(frame), message, wParam, lParam);
      return 0;
    }
    // Keys pressed with Alt arrive as system keys, and the sequence state has to see them; the
    // result is not needed here.
    case WM_SYSKEYDOWN:
      (void)TranslateMultiTapKey(WM_SYSKEYDOWN, int(wParam), uint32_t(lParam), &e->taps, GetMessageTime());
      break;
    case WM_CHAR:
      if (e->onKey && e->onKey(frame, message, wParam, lParam)) return 0;
      break;
    case WM_COMMAND:
      // Notifications of the in-place edit are swallowed, so the entry's control callback does not
      // see them.
      if (w->sw_edit_hwnd && HWND(lParam) == w->sw_edit_hwnd) return 0;
      if (lParam == 0) {
        if (!(e->onMenuCommand && e->onMenuCommand(frame, message, wParam, 0)))
          PostMessage(GetParent(frame), message, wParam, lParam);
      } else if (e->onControlCommand) {
        e->onControlCommand(frame, message, wParam, lParam);
      }
      return 0;
    case WM_TIMER:
      // Ids in this range belong to the auto-repeat, so an entry's own timers must use ids outside
      // it.
      if (wParam >= SCTRL_EV_STEP_DOWN && wParam <= SCTRL_EV_REPEAT) Tick(frame, e, w, wParam);
      else if (e->onTimer) e->onTimer(frame, message, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      Mouse(frame, e, w, message, wParam, lParam);
      UpdateSctrlTooltip(frame, e, w, message, wParam, lParam);
      return 0;
    case WM_RBUTTONUP:
      StopRepeat();
      UpdateSctrlTooltip(frame, e, w, message, wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL: {
      // The wheel acts on the focused control, not the one under the pointer. Only the sign of the
      // delta counts, so 120 and 240 both make one call.
      SctrlControl* target = w->sw_focus;
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (target && delta != 0) {
        uint32_t flags = 0x13 | (delta > 0 ? SCTRL_STEP_UP : SCTRL_STEP_DOWN);
        const uint32_t keys = uint32_t(wParam) & 0xFFFF;
        flags |= (keys & MK_SHIFT) ? SCTRL_STEP_FINE : (keys & MK_CONTROL) ? SCTRL_STEP_COARSE : 0;
        if (w->sw_mode & 0x40) flags |= SCTRL_STEP_DISPLAY;
        SctrlSetValue(target, -1, flags);
        UpdateSctrlTooltip(frame, e, w, message, wParam, lParam);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // The capture was lost or released: the pressed look is taken back, a momentary button
      // returns to state 0, and no release callback is called.
      if (SctrlControl* c = w->sw_capture) {
        if (SctrlButton* b = SctrlAsButton(c); b && (b->sc_button_style & SCTRL_BUTTON_MOMENTARY)) b->sc_variant = 0;
        c->sc_state &= ~(SCTRL_STATE_CAPTURED | 0x10000u);
        SctrlInvalidate(c);
        w->sw_capture = nullptr;
      }
      if (SctrlControl* hot = w->sw_hot) {
        hot->sc_state &= ~SCTRL_STATE_HOT;
        SctrlInvalidate(hot);
      }
      return 0;
    default: break;
  }
  return DefWindowProc(frame, message, wParam, lParam);
}

// Opens a text field over a slider's value box or an editable control. It needs an existing native
// window and returns false for other controls. A window has one edit at a time, so an open one is
// ended first and its text discarded.
bool BeginInPlaceEdit(SctrlControl* c) {
  if (!c || !c->sc_window || !c->sc_window->sw_hwnd) return false;
  SctrlWindow* w = c->sc_window;
  if (w->sw_edit) EndInPlaceEdit(w->sw_edit, false);
  char text[64];
  RECT r;
  if (SctrlSlider* s = SctrlAsSlider(c)) {
    if (!(s->sc_slider_style & SCTRL_SLIDER_VALUE_BOX)) return false;
    // Display units are shown only when both mappings exist, since typed text has to be converted
    // back; otherwise the raw value is shown with three decimals.
    if (s->sc_to_display && s->sc_from_display) {
      double shown = s->sc_to_display(s, w->sw_project, s->sc_track, s->sc_column, float(s->sc_value));
      if (std::fabs(shown) < 0.005) shown = 0;  // a mapping's rounding shows no "-0.00"
      std::snprintf(text, sizeof text, "%.2f", shown);
    } else {
      std::snprintf(text, sizeof text, "%.3f", s->sc_value);
    }
    // The value box is relative to the control, so its corner is added to get window-wide skin
    // coordinates.
    r = RECT{c->sc_rect.left + s->sc_value_box[0], c->sc_rect.top + s->sc_value_box[1],
             c->sc_rect.left + s->sc_value_box[0] + s->sc_value_box[2],
             c->sc_rect.top + s->sc_value_box[1] + s->sc_value_box[3]};
  } else if (c->sc_style & SCTRL_STYLE_EDITABLE) {
    CopyStringN(text, c->sc_text, sizeof text);
    r = c->sc_rect;
  } else {
    return false;
  }
  // Called twice per edit: here with the initial text before the field exists, and below with null
  // once it is open. If creation fails, the second call does not come.
  if (c->sc_on_edit) c->sc_on_edit(c, text);
  const int x = int(r.left * w->sw_scale_x), y = int(r.top * w->sw_scale_y);
  HWND edit = CreateWindowEx(0, kSctrlEditClass, text, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, x, y,
                             r.right - r.left + 15, r.bottom - r.top + 5, w->sw_hwnd, nullptr, nullptr, nullptr);
  if (!edit) return false;
  // Stored before the focus moves, so that EditProc recognises the field from its first keys on.
  w->sw_edit_hwnd = edit;
  w->sw_edit = c;
  SendMessage(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  if (c->sc_on_edit) c->sc_on_edit(c, nullptr);
  return true;
}

void EndInPlaceEdit(SctrlControl* c, bool apply) {
  // Does nothing unless this control is the one being edited, so a repeated call has no effect.
  if (!c || !c->sc_window || c->sc_window->sw_edit != c) return;
  SctrlWindow* w = c->sc_window;
  HWND edit = w->sw_edit_hwnd;
  char text[101] = {};
  // Has to be read before the window is destroyed; at most 100 characters are kept.
  if (edit) GetWindowText(edit, text, sizeof text);
  // Forget the edit first: destroying it moves the focus, which would end
  // it a second time.
  w->sw_edit = nullptr;
  w->sw_edit_hwnd = nullptr;
  bool commit = false;
  if (apply) {
    if (SctrlSlider* s = SctrlAsSlider(c)) {
      // With a commit routine the raw text is stored, cut to 49 characters, and neither parsed nor
      // range-checked here.
      if (s->sc_on_commit) {
        CopyStringN(s->sc_value_text, text, kSctrlTextSize);
        commit = true;
      } else {
        char* end = nullptr;
        double v = std::strtod(text, &end);
        // Text without a leading number leaves the value alone; "0.3x" still counts as 0.3.
        if (end != text) {
          if (s->sc_from_display) v = s->sc_from_display(s, w->sw_project, s->sc_track, s->sc_column, float(v));
          // Out-of-range input is ignored, not clamped: without a mapping "0.25" is set and "1.5"
          // changes nothing.
          if (v >= 0 && v <= 1) SctrlSetValue(s, v, 0x13);
        }
      }
    } else if (c->sc_style & SCTRL_STYLE_EDITABLE) {
      if (c->sc_on_commit) {
        commit = true;
      } else {
        CopyStringN(c->sc_text, text, kSctrlTextSize);
        if (c->sc_on_change) c->sc_on_change(c, w->sw_project, c->sc_track, c->sc_column, 1000.0f);
      }
    }
  }
  if (edit) DestroyWindow(edit);
  // Runs after the field is gone, so the routine may open a new edit. `commit` is set only where
  // the routine was found non-null.
  if (commit) c->sc_on_commit(c, 0, 0);
  w->sw_redraw_all = 1;
  if (w->sw_hwnd) {
    InvalidateRect(w->sw_hwnd, nullptr, FALSE);
    // Gives the keyboard back to the skin window, which would otherwise get no keys after the
    // field is gone.
    SetFocus(w->sw_hwnd);
  }
}

uint32_t& SctrlDesignMask() { return g_designMask; }

std::string DesignTrace(const SctrlControl* c, const SctrlWindowEntry* e) {
  // The mask is spelled as the keys that toggle it: the start value gives "Move:9", with parts 0
  // and 3 added "Move:903".
  std::string mask = "Move:";
  if (g_designMask & 0x80000000u) mask += "9";
  for (int i = 0; i <= 10; ++i)
    if (g_designMask & (1u << i)) mask += i == 10 ? ':' : char('0' + i);
  if (!c) return mask;
  std::string name = "ctrl:";
  int columns = 1;
  for (const SkinSectionEntry* table : {e ? e->windowTable : nullptr, e ? e->stripTable : nullptr}) {
    if (!table) continue;
    // Row 0 counts as not found. The window's table is searched before the strip's, so it wins
    // when both hold the id.
    if (const int row = FindSectionEntryById(table, c->sc_id)) {
      name = table[row].name;
      columns = table[row].columns;
      break;
    }
  }
  const std::string column = columns > 1 ? std::to_string(c->sc_column) : "";
  char text[200];
  // A long name is cut at the buffer's size; the mask is appended afterwards and so stays
  // complete.
  std::snprintf(text, sizeof text, "%s %s:[%3d,%3d] parent:[%3d,%3d] size:[%3d,%3d]", name.c_str(), column.c_str(),
                int(c->sc_rect.left), int(c->sc_rect.top), c->sc_relx, c->sc_rely, c->sc_width, c->sc_height);
  return std::string(text) + " " + mask;
}

void ToggleSctrlDesignMode(SctrlWindow* w) {
  if (!w) return;
  // The bit that enables the design arrows, the digit keys and the layout save on Ctrl+Home.
  w->sw_mode ^= 0x20;
  SctrlSelectByLink(w, 0, 2, 0, -1, -1, -1);
  SctrlInvalidate(w);
}

// Returns 0 when enough of the title bar can be reached, 2 when it cannot but one end lies within
// the horizontal range, else 3. With a work area of 1920 by 1040, a window from 100 to 500 at top
// -40 gives 2, and one starting at 2000 gives 3.
int TitleBarOffScreen(const RECT& window, const RECT& work) {
  RECT area = work;
  // Shrinking the right and bottom edges means a title bar with only its last few pixels showing
  // there counts as out of reach; tiny areas are left as they are.
  if (area.right - area.left > 15) area.right -= 15;
  if (area.bottom - area.top > 15) area.bottom -= 15;
  // A window narrower than the close box still has a caption to keep.
  const RECT strip{window.left, window.top, std::max(window.right - 20, window.left + 1), window.top + 15};
  // Strict comparisons: a strip that merely touches the edge does not count as visible.
  const bool meets = strip.left < area.right && strip.right > area.left && strip.top < area.bottom && strip.bottom > area.top;
  if (meets) return 0;
  const bool endInside = (strip.left > area.left && strip.left < area.right) || (strip.right > area.left && strip.right < area.right);
  return endInside ? 2 : 3;
}

RECT GetDesktopWorkArea() {
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT r;
  // The system's answer is used only if the call succeeds and the area is not empty; otherwise the
  // full primary screen stands.
  if (SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0) && r.right > r.left && r.bottom > r.top) work = r;
  return work;
}

}  // namespace rx
