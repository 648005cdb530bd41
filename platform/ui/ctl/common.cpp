// Scroll bar, up-down, trackbar and progress controls keep their range and
// position and answer the messages callers read them with; the status bar
// keeps its parts and texts, the tab control its tabs and selection.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/gdi/geometry.h"
#include "platform/ui/win/scrollbar_internal.h"

namespace rx::ui::ctl {

namespace {

// One entry serves an up-down, a trackbar or a progress bar, and each uses only some of the
// fields: `buddy` and `autoBuddy` belong to the up-down, `step` to the progress bar, `page`,
// `line` and the mouse fields to the trackbar. `min` may be greater than `max`, which is how an
// up-down runs backwards, so code that needs an ordered pair has to sort the two first.
struct RangeState {
  int min = 0;
  int max = 100;
  int pos = 0;
  UINT page = 0;
  int line = 1;
  int step = 10;
  HWND buddy = nullptr;
  bool autoBuddy = false;  // the buddy is the control before this one, found on first use
  // Trackbar mouse: the thumb being dragged (`grab`: the pointer's offset from
  // its centre) or a press in the channel that paged.
  bool dragging = false;
  bool paging = false;
  bool pageBack = false;  // the held page goes towards the minimum
  int grab = 0;
  POINT pointer{};  // the pointer while the button is down (client)
};

// The entries are keyed by window handle, so every control that uses this table finds its own
// state from the handle alone. Common drops the entry when the window goes.
StateTable<RangeState>& Ranges() {
  static StateTable<RangeState> t;
  return t;
}

// Wide, so that a step of a large page or line size cannot wrap round.
int Clamp(const RangeState* s, long long v) {
  // std::clamp needs its low bound first, so the ends are sorted before use. With a range of 100
  // down to 0, a value of 120 gives 100 and -5 gives 0.
  const int lo = std::min(s->min, s->max), hi = std::max(s->min, s->max);
  return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

// Trackbar geometry: the channel runs between the centres of the thumb at
// its two ends; the thumb is 10 pixels across the run.
constexpr int kThumbHalf = 5;

struct TrackGeometry {
  bool vert = false;
  RECT client{};
  int from = 0, to = 0;  // channel ends along the run
  int at = 0;            // the thumb's centre
  RECT channel{}, thumb{};
};

// Painting, hit testing, dragging and the two rectangle messages all take their geometry from
// here, so what is drawn and what reacts to the mouse cannot drift apart. Nothing is cached: a new
// size or position takes effect at the next call.
TrackGeometry MeasureTrack(HWND hwnd, const RangeState* s) {
  TrackGeometry g;
  GetClientRect(hwnd, &g.client);
  g.vert = GetWindowLongPtr(hwnd, GWL_STYLE) & TBS_VERT;
  const int len = g.vert ? g.client.bottom : g.client.right;
  const int across = g.vert ? g.client.right : g.client.bottom;
  g.from = kThumbHalf + 3;
  // In a control too short for the thumb the run collapses to one point instead of turning
  // negative, and the thumb stays at `from`.
  g.to = std::max(g.from, len - kThumbHalf - 3);
  const long long span = static_cast<long long>(s->max) - s->min;
  // An empty or reversed range puts the thumb at the start and avoids dividing by zero. For a
  // client 200 wide, a range of 0 to 100 and a position of 50, the channel ends are 8 and 192 and
  // the centre is 8 + 50 * 184 / 100 = 100. The product is taken in 64 bits because a wide range
  // times the run can exceed an int.
  g.at = g.from + (span > 0 ? static_cast<int>((static_cast<long long>(s->pos) - s->min) * (g.to - g.from) / span) : 0);
  const int mid = across / 2;
  g.channel = g.vert ? RECT{mid - 2, g.from - 3, mid + 2, g.to + 3} : RECT{g.from - 3, mid - 2, g.to + 3, mid + 2};
  g.thumb = g.vert ? RECT{2, g.at - kThumbHalf, across - 2, g.at + kThumbHalf}
                   : RECT{g.at - kThumbHalf, 2, g.at + kThumbHalf, across - 2};
  return g;
}

// The position whose thumb centre is nearest to `along`.
int TrackPosAt(const TrackGeometry& g, const RangeState* s, int along) {
  const long long span = static_cast<long long>(s->max) - s->min;
  const int run = g.to - g.from;
  // Neither a run without length nor a range without extent can be divided by, so both answer with
  // the minimum.
  if (run <= 0 || span <= 0) return s->min;
  const long long off = std::clamp(along - g.from, 0, run);
  // Adding half the run before the division rounds to the nearest position instead of down. With a
  // run of 184 and a range of 0 to 100, an offset of 93 gives (9300 + 92) / 184 = 51.
  return static_cast<int>(s->min + (off * span + run / 2) / run);
}

// Draws either a progress bar or a trackbar from the same state, chosen by `progress`; the
// progress branch returns before any trackbar geometry is measured.
void PaintBar(HWND hwnd, HDC dc, const RangeState* s, bool progress) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, GetSysColorBrush(progress ? COLOR_BTNFACE : COLOR_3DFACE));
  if (progress) {
    // The floor of 1 keeps the division below valid when both ends of the range are equal. With a
    // range of 0 to 100, a position of 30 and a length of 200, the bar is 60 pixels long.
    const int span = std::max(1, s->max - s->min);
    const bool vert = GetWindowLongPtr(hwnd, GWL_STYLE) & PBS_VERTICAL;
    const int len = vert ? rc.bottom : rc.right;
    const int at = static_cast<int>(static_cast<long long>(s->pos - s->min) * len / span);
    // A vertical bar grows upwards, so its top edge is measured back from the bottom of the client
    // area.
    RECT bar = vert ? RECT{0, rc.bottom - at, rc.right, rc.bottom} : RECT{0, 0, at, rc.bottom};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    return;
  }
  TrackGeometry g = MeasureTrack(hwnd, s);
  DrawEdge(dc, &g.channel, EDGE_SUNKEN, BF_RECT);
  FillRect(dc, &g.thumb, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &g.thumb, EDGE_RAISED, BF_RECT);
}

// The procedures here end in this call for messages they do not answer themselves. After
// WM_NCDESTROY has passed through it, a RangeState pointer fetched earlier for the window must not
// be used again.
LRESULT Common(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCDESTROY) Ranges().Drop(hwnd);
  return ControlDefProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// The control keeps its range in the window's SB_CTL model, which the
// frame's scroll bars share, with their drawing and mouse tracking.
LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without a model there is nothing to read or change, so every message then gets the default
  // handling. The code below relies on `m` being set.
  win::ScrollModel* m = win::ScrollModelOf(hwnd, SB_CTL);
  if (!m) return Common(hwnd, msg, wParam, lParam);
  const bool vert = GetWindowLongPtr(hwnd, GWL_STYLE) & SBS_VERT;
  // Turns the older single-value messages into the SCROLLINFO form, so that they go through the
  // same ApplyScrollInfo call as SBM_SETSCROLLINFO. `mask` says which arguments count; callers
  // pass 0 for the others.
  auto apply = [&](UINT mask, int lo, int hi, int pos, BOOL redraw) {
    SCROLLINFO si;
    si.fMask = mask;
    si.nMin = lo;
    si.nMax = hi;
    si.nPos = pos;
    const int now = win::ApplyScrollInfo(m, &si);
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return now;
  };
  switch (msg) {
    case SBM_SETPOS: {
      const int old = m->pos;
      apply(SIF_POS, 0, 0, static_cast<int>(wParam), lParam != 0);
      return old;
    }
    case SBM_GETPOS:
      return m->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      // The reply to a range change is the position from before it, so it has to be read before
      // `apply` runs.
      const int old = m->pos;
      apply(SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = m->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = m->max;
      return 0;
    case SBM_ENABLE_ARROWS: {
      // Only the two arrow bits are compared and stored. The reply tells whether anything changed,
      // and an unchanged state causes no repaint.
      const UINT arrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      if (arrows == m->disabled) return FALSE;
      m->disabled = arrows;
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case SBM_SETSCROLLINFO: {
      const int pos = win::ApplyScrollInfo(m, reinterpret_cast<const SCROLLINFO*>(lParam));
      if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
      return pos;
    }
    case SBM_GETSCROLLINFO:
      return win::ReadScrollInfo(m, reinterpret_cast<SCROLLINFO*>(lParam));
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintWith(hwnd, [&](HDC dc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH br = CtlColor(hwnd, dc, WM_CTLCOLORSCROLLBAR);
        // The default brush means the classic dithered track.
        if (br == GetSysColorBrush(COLOR_SCROLLBAR)) br = nullptr;
        win::PaintScrollBar(dc, rc, vert, *m, IsWindowEnabled(hwnd), br);
      });
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Mouse messages carry client coordinates, while the tracking code is handed a screen point.
      // Tracking then runs in the code shared with the frame's scroll bars.
      ClientToScreen(hwnd, &pt);
      win::StartScrollTrack(hwnd, SB_CTL, pt);
      return 0;
    }
    case WM_KEYDOWN: {
      UINT code;
      switch (wParam) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      // A key does not move the bar itself. The parent gets the scroll code and is expected to set
      // the new position with a message such as SBM_SETPOS. The control's handle in lParam tells
      // it apart from the parent's own scroll bar, which sends 0 there.
      if (HWND parent = NotifyTarget(hwnd))
        SendMessage(parent, vert ? WM_VSCROLL : WM_HSCROLL, code, reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    case WM_KEYUP:
      // The key that scrolled ends the scroll when it comes up.
      switch (wParam) {
        case VK_UP: case VK_LEFT: case VK_DOWN: case VK_RIGHT:
        case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
          if (HWND parent = NotifyTarget(hwnd))
            SendMessage(parent, vert ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(hwnd));
          break;
        default:
          break;
      }
      return 0;
    default:
      break;
  }
  return Common(hwnd, msg, wParam, lParam);
}

namespace {

// One step of an up-down control: asks the parent (UDN_DELTAPOS, which may
// refuse), moves, updates an integer buddy and reports the new position.
void UpDownStep(HWND hwnd, RangeState* s, int delta) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
  if (s->min > s->max) delta = -delta;  // a reversed range counts down
  NMUPDOWN nm;
  // The notice goes out while `pos` still holds the old value, so the parent sees where the step
  // starts and how far it would go.
  nm.iPos = s->pos;
  nm.iDelta = delta;
  if (NotifyParentEx(hwnd, &nm.hdr, UDN_DELTAPOS)) return;
  const int lo = std::min(s->min, s->max), hi = std::max(s->min, s->max);
  // The delta is read back from the structure because the parent may have altered it while
  // handling the notice.
  int pos = s->pos + nm.iDelta;
  // Running past an end goes to the opposite end with UDS_WRAP and stops at the near end without
  // it. In a range of 0 to 100, a step of -1 from 0 gives 100 or 0. The second case ends at the
  // unchanged-position test below, so neither the buddy nor the parent hears of it.
  if (pos < lo) pos = (style & UDS_WRAP) ? hi : lo;
  if (pos > hi) pos = (style & UDS_WRAP) ? lo : hi;
  if (pos == s->pos) return;
  s->pos = pos;
  if ((style & UDS_SETBUDDYINT) && s->buddy) {
    // The buddy's text is set before the scroll messages are sent, so a parent that reads the
    // buddy in its handler finds the new number.
    const std::string t = std::to_string(pos);
    SetWindowText(s->buddy, t.c_str());
  }
  if (HWND parent = NotifyTarget(hwnd)) {
    const UINT scroll = (style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    // The position travels in the high word, so only its low 16 bits arrive; UDM_GETPOS32 returns
    // the whole value.
    SendMessage(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(hwnd));
    SendMessage(parent, scroll, MAKEWPARAM(SB_ENDSCROLL, pos), reinterpret_cast<LPARAM>(hwnd));
  }
}

}  // namespace

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RangeState* s = Ranges().Get(hwnd);
  // The search waits until the buddy is asked for or about to be used. The flag is cleared first,
  // so it is done at most once, and a null result is kept too.
  if (s->autoBuddy && (msg == UDM_GETBUDDY || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)) {
    s->autoBuddy = false;
    s->buddy = GetWindow(hwnd, GW_HWNDPREV);
  }
  switch (msg) {
    case WM_CREATE: {
      // The default range runs from 100 down to 0.
      s->min = 100;
      s->max = 0;
      s->pos = 0;
      // A dialog puts its controls in order only after creating each one.
      const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
      // Only the wish is recorded here. The window before this one in the order is looked up
      // later, at the top of this procedure.
      s->autoBuddy = style & UDS_AUTOBUDDY;
      break;
    }
    case UDM_SETRANGE:
      // The lower end is in the high word and the upper end in the low word, the opposite of
      // TBM_SETRANGE. The casts to short keep the sign, so a word of 0xFFFF means -1. The position
      // is not clamped here; the next step or UDM_SETPOS brings it into the range.
      s->min = static_cast<short>(HIWORD(static_cast<uintptr_t>(lParam)));
      s->max = static_cast<short>(LOWORD(static_cast<uintptr_t>(lParam)));
      return 0;
    case UDM_SETRANGE32:
      s->min = static_cast<int>(wParam);
      s->max = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(s->max, s->min);
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->max;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = s->pos;
      s->pos = Clamp(s, msg == UDM_SETPOS ? static_cast<short>(LOWORD(static_cast<uintptr_t>(lParam)))
                                          : static_cast<int>(lParam));
      return old;
    }
    case UDM_GETPOS:
      // The high word of the reply is the error flag, and 0 there means the position is valid.
      return MAKELONG(s->pos, 0);
    case UDM_GETPOS32:
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = FALSE;
      return s->pos;
    case UDM_SETBUDDY: {
      // A buddy given explicitly, even null, cancels the pending automatic search, which would
      // otherwise overwrite it.
      s->autoBuddy = false;
      HWND old = s->buddy;
      s->buddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      const bool horz = GetWindowLongPtr(hwnd, GWL_STYLE) & UDS_HORZ;
      // The upper (or right) arrow counts up.
      const bool up = horz ? GET_X_LPARAM(lParam) >= rc.right / 2 : GET_Y_LPARAM(lParam) < rc.bottom / 2;
      // The delta is given as for a rising range and UpDownStep turns it round for a reversed one.
      // With the default 100 to 0, the lower arrow at position 0 therefore moves to 1, and the
      // upper arrow is stopped at 0 unless UDS_WRAP is set.
      UpDownStep(hwnd, s, up ? 1 : -1);
      return 0;
    }
    case WM_PAINT:
      return PaintWith(hwnd, [&](HDC dc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        const bool horz = GetWindowLongPtr(hwnd, GWL_STYLE) & UDS_HORZ;
        // The halves split at the same midpoint as the press test above, so the arrow that looks
        // pressed is the one that counts.
        RECT a = horz ? RECT{0, 0, rc.right / 2, rc.bottom} : RECT{0, 0, rc.right, rc.bottom / 2};
        RECT b = horz ? RECT{rc.right / 2, 0, rc.right, rc.bottom} : RECT{0, rc.bottom / 2, rc.right, rc.bottom};
        for (RECT* r : {&a, &b}) {
          FillRect(dc, r, GetSysColorBrush(COLOR_BTNFACE));
          DrawEdge(dc, r, EDGE_RAISED, BF_RECT);
        }
      });
    default:
      break;
  }
  return Common(hwnd, msg, wParam, lParam);
}

namespace {

// WM_HSCROLL or WM_VSCROLL to the parent; the thumb's codes carry the position.
void TrackNotify(HWND hwnd, UINT code, int pos) {
  HWND parent = NotifyTarget(hwnd);
  if (!parent) return;
  const UINT scroll = (GetWindowLongPtr(hwnd, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  // The mask keeps the low 16 bits, so -1 is sent as 0xFFFF. A parent that needs the full position
  // asks with TBM_GETPOS.
  SendMessage(parent, scroll, MAKEWPARAM(static_cast<int>(code), pos & 0xFFFF), reinterpret_cast<LPARAM>(hwnd));
}

// A press held in the channel pages again, first after a pause, then
// quickly, while the thumb has not reached the pointer.
constexpr UINT_PTR kPageTimer = 0xFFFF5C02u;
constexpr UINT kPageDelayMs = 400;
constexpr UINT kPageRateMs = 100;

// One repeat of a held press. It returns true only if the thumb moved; a page size of 0 or a thumb
// already at the end of the range gives false.
bool PageTowardsPointer(HWND hwnd, RangeState* s) {
  const TrackGeometry g = MeasureTrack(hwnd, s);
  const int along = g.vert ? s->pointer.y : s->pointer.x;
  // Paging stops when the thumb covers the pointer or has jumped past it, and does not turn back.
  // Without the direction test, a page larger than the remaining distance would make the thumb
  // swing to and fro across the pointer.
  if (PtInRect(&g.thumb, s->pointer) || (along < g.at) != s->pageBack) return false;
  // The factor is a long long because `page` is unsigned: an int of -1 times it would wrap to a
  // huge positive number instead of going back.
  const int pos = Clamp(s, s->pos + (s->pageBack ? -1LL : 1LL) * s->page);
  if (pos == s->pos) return false;
  s->pos = pos;
  InvalidateRect(hwnd, nullptr, TRUE);
  TrackNotify(hwnd, s->pageBack ? TB_PAGEUP : TB_PAGEDOWN, 0);
  return true;
}

void RepeatPage(HWND hwnd, UINT, UINT_PTR, DWORD) {
  // A tick can arrive after the state has gone or the press has ended, so the entry is looked up
  // afresh and the timer removes itself in that case.
  RangeState* s = Ranges().Find(hwnd);
  if (!s || !s->paging) {
    KillTimer(hwnd, kPageTimer);
    return;
  }
  // Setting the same timer id again replaces the first long delay with the short rate. It comes
  // before the page step because the parent's handler may end the press; the KillTimer that
  // follows from that must come last, or the timer would be started again.
  SetTimer(hwnd, kPageTimer, kPageRateMs, &RepeatPage);
  PageTowardsPointer(hwnd, s);
}

}  // namespace

LRESULT TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RangeState* s = Ranges().Get(hwnd);
  switch (msg) {
    case WM_CREATE:
      s->max = 100;
      // A page is a fifth of the default range. Breaking out instead of returning lets the default
      // procedure see WM_CREATE as well.
      s->page = 20;
      break;
    case WM_PAINT:
      return PaintWith(hwnd, [hwnd, s](HDC dc) { PaintBar(hwnd, dc, s, false); });
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case TBM_GETPOS:
      return s->pos;
    case TBM_SETPOS:
      s->pos = Clamp(s, static_cast<int>(lParam));
      if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETRANGEMIN:
      return s->min;
    case TBM_GETRANGEMAX:
      return s->max;
    case TBM_SETRANGE:
      // Here the low word is the minimum. Both words are signed, so ranges from -32768 to 32767
      // fit; wider ones need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      s->min = static_cast<short>(LOWORD(static_cast<uintptr_t>(lParam)));
      s->max = static_cast<short>(HIWORD(static_cast<uintptr_t>(lParam)));
      // A narrower range pulls the position in with it: at 80, a new range of 0 to 50 leaves the
      // position at 50.
      s->pos = Clamp(s, s->pos);
      if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMIN:
      s->min = static_cast<int>(lParam);
      s->pos = Clamp(s, s->pos);
      return 0;
    case TBM_SETRANGEMAX:
      s->max = static_cast<int>(lParam);
      s->pos = Clamp(s, s->pos);
      return 0;
    case TBM_SETPAGESIZE: {
      const int old = static_cast<int>(s->page);
      s->page = static_cast<UINT>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return static_cast<LRESULT>(s->page);
    case TBM_SETLINESIZE: {
      const int old = s->line;
      s->line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return s->line;
    case TBM_SETTICFREQ:
    case TBM_CLEARTICS:
    case TBM_SETTIC:
      return TRUE;
    case TBM_GETTHUMBRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = MeasureTrack(hwnd, s).thumb;
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = MeasureTrack(hwnd, s).channel;
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      const TrackGeometry g = MeasureTrack(hwnd, s);
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int along = g.vert ? pt.y : pt.x;
      if (PtInRect(&g.thumb, pt)) {
        // The thumb follows the pointer until the button comes up.
        s->dragging = true;
        // Keeping the offset stops the thumb from jumping to the pointer when the drag starts.
        // With the centre at 100 and a press at 103 the offset is 3, so moving the pointer to 113
        // puts the centre near 110.
        s->grab = along - g.at;
        SetCapture(hwnd);
      } else {
        // A press in the channel moves a page towards the pointer, and
        // again while it is held.
        s->paging = true;
        // The direction is fixed for the whole press, and the repeats compare against it. Moving
        // the pointer to the other side of the thumb pauses paging and does not reverse it.
        s->pageBack = along < g.at;
        s->pointer = pt;
        SetCapture(hwnd);
        const int before = s->pos;
        s->pos = Clamp(s, s->pos + (s->pageBack ? -1LL : 1LL) * s->page);
        if (s->pos != before) InvalidateRect(hwnd, nullptr, TRUE);
        // The first press reports its page code even if the thumb was already at the end, whereas
        // the timed repeats report only real moves.
        TrackNotify(hwnd, s->pageBack ? TB_PAGEUP : TB_PAGEDOWN, 0);
        // `paging` is tested again because the parent has just run its handler and may have taken
        // the capture away, which clears the flag. Starting the timer then would repeat a press
        // that is over.
        if (s->paging) SetTimer(hwnd, kPageTimer, kPageDelayMs, &RepeatPage);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      // Only the point is stored here; the timer does the paging. Paging that has caught up with
      // the pointer resumes when the pointer moves further along the same way.
      if (s->paging) s->pointer = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (s->dragging) {
        const TrackGeometry g = MeasureTrack(hwnd, s);
        const int along = g.vert ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        const int pos = Clamp(s, TrackPosAt(g, s, along - s->grab));
        // Several pixels can map to one position, so the parent hears of a drag only when the
        // position really changes.
        if (pos != s->pos) {
          s->pos = pos;
          InvalidateRect(hwnd, nullptr, TRUE);
          TrackNotify(hwnd, TB_THUMBTRACK, pos);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->dragging || s->paging) {
        // ReleaseCapture brings WM_CAPTURECHANGED back into this procedure, which clears both
        // flags, so the kind of press is remembered first. The parent gets the final thumb
        // position after a drag, and TB_ENDTRACK after either kind.
        const bool dragged = s->dragging;
        s->dragging = s->paging = false;
        KillTimer(hwnd, kPageTimer);
        if (GetCapture() == hwnd) ReleaseCapture();
        if (dragged) TrackNotify(hwnd, TB_THUMBPOSITION, s->pos);
        TrackNotify(hwnd, TB_ENDTRACK, 0);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends the press without a notice to the parent. A drag
      // keeps the position it had reached.
      s->dragging = s->paging = false;
      KillTimer(hwnd, kPageTimer);
      return 0;
    case WM_KEYDOWN: {
      // The sum is formed in 64 bits and clamped afterwards, so a large line or page size stops at
      // the end of the range.
      long long pos = s->pos;
      UINT code = TB_ENDTRACK;
      switch (wParam) {
        case VK_LEFT: case VK_UP: pos -= s->line; code = TB_LINEUP; break;
        case VK_RIGHT: case VK_DOWN: pos += s->line; code = TB_LINEDOWN; break;
        case VK_PRIOR: pos -= s->page; code = TB_PAGEUP; break;
        case VK_NEXT: pos += s->page; code = TB_PAGEDOWN; break;
        case VK_HOME: pos = s->min; code = TB_TOP; break;
        case VK_END: pos = s->max; code = TB_BOTTOM; break;
        default: return 0;
      }
      s->pos = Clamp(s, pos);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The position is stored before the notice goes out, so a parent that answers with
      // TBM_GETPOS reads the new one. The notice is sent even when the thumb was already at the
      // end.
      TrackNotify(hwnd, code, 0);
      return 0;
    }
    case WM_KEYUP:
      // The key that moved the thumb ends the move when it comes up.
      switch (wParam) {
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
          TrackNotify(hwnd, TB_ENDTRACK, 0);
          break;
        default:
          break;
      }
      return 0;
    default:
      break;
  }
  return Common(hwnd, msg, wParam, lParam);
}

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RangeState* s = Ranges().Get(hwnd);
  switch (msg) {
    case WM_CREATE:
      s->max = 100;
      s->step = 10;
      break;
    case WM_PAINT:
      return PaintWith(hwnd, [hwnd, s](HDC dc) { PaintBar(hwnd, dc, s, true); });
    case PBM_SETRANGE: {
      // The old range is packed for the reply before it is overwritten; each end is cut to 16
      // bits. The new ends are read as unsigned words, 0 to 65535, unlike the trackbar's signed
      // ones.
      const LRESULT old = MAKELONG(s->min, s->max);
      s->min = LOWORD(static_cast<uintptr_t>(lParam));
      s->max = HIWORD(static_cast<uintptr_t>(lParam));
      s->pos = Clamp(s, s->pos);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = MAKELONG(s->min, s->max);
      s->min = static_cast<int>(wParam);
      s->max = static_cast<int>(lParam);
      s->pos = Clamp(s, s->pos);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case PBM_GETRANGE: {
      if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) {
        r->iLow = s->min;
        r->iHigh = s->max;
      }
      // The reply is the low end when wParam is nonzero and the high end otherwise, whether or not
      // a structure was passed to be filled.
      return wParam ? s->min : s->max;
    }
    case PBM_SETPOS:
    case PBM_DELTAPOS:
    case PBM_STEPIT: {
      const int old = s->pos;
      // The three messages differ only in the target they compute. A set or delta beyond the range
      // is clamped, while a step wraps: in a range of 0 to 100 with a step of 10, 95 goes to 105
      // and then to 5. Landing exactly on 100 does not wrap, so the full bar can be seen.
      int pos = msg == PBM_SETPOS ? static_cast<int>(wParam)
                : msg == PBM_DELTAPOS ? s->pos + static_cast<int>(wParam)
                                      : s->pos + s->step;
      // Stepping past the end wraps round to the start.
      if (msg == PBM_STEPIT && pos > s->max) pos = s->min + (pos - s->max);
      s->pos = Clamp(s, pos);
      if (s->pos != old) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case PBM_GETPOS:
      return s->pos;
    case PBM_SETSTEP: {
      const int old = s->step;
      s->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR:
      return static_cast<LRESULT>(0xFF000000u);  // CLR_DEFAULT: the previous colour was the default
    default:
      break;
  }
  return Common(hwnd, msg, wParam, lParam);
}

// ---- Status bar and tab ---------------------------------------------------------------------

namespace {

// The vectors run in parallel. For a status bar `rights` and `texts` have the same length, at
// least 1; for a tab control `texts` and `params` do. An insertion or removal in one must be
// matched in its partner. `cur` is the selected tab, or -1 if there is none.
struct PartsState {
  std::vector<int> rights{-1};   // right edges of the parts; -1 reaches the end
  std::vector<std::string> texts{std::string()};
  std::vector<LPARAM> params;    // tab items' data
  int cur = -1;
};

StateTable<PartsState>& Parts() {
  static StateTable<PartsState> t;
  return t;
}

// With no buffer the reply is the full length, otherwise the number of characters copied. The text
// is cut to leave room for the terminator: "Settings" into 5 bytes gives "Sett" and returns 4.
LRESULT CopyText(const std::string& t, char* buf, size_t size) {
  if (!buf || size == 0) return static_cast<LRESULT>(t.size());
  const size_t n = std::min(t.size(), size - 1);
  std::memcpy(buf, t.data(), n);
  buf[n] = 0;
  return static_cast<LRESULT>(n);
}

// The caller must pass an index below the number of parts. With edges 100, 200 and -1 in a client
// 300 wide, part 1 spans 100 to 200 and part 2 spans 200 to 300.
RECT PartRect(HWND hwnd, const PartsState* s, size_t i) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int left = i == 0 ? 0 : s->rights[i - 1];
  const int right = s->rights[i] < 0 ? rc.right : s->rights[i];
  return RECT{left, 0, right, rc.bottom};
}

constexpr int kTabWidth = 80;
constexpr int kTabHeight = 20;

// Tabs have one fixed width whatever their text, so tab 2 spans 160 to 240. The mouse handler
// divides by the same width and depends on this.
RECT TabRect(size_t i) {
  const int left = static_cast<int>(i) * kTabWidth;
  return RECT{left, 0, left + kTabWidth, kTabHeight};
}

}  // namespace

LRESULT StatusBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PartsState* s = Parts().Get(hwnd);
  switch (msg) {
    case SB_SETPARTS: {
      const auto* rights = reinterpret_cast<const int*>(lParam);
      // The limit matches the one-byte part index in the text messages, which reaches parts 0 to
      // 255. An empty list is refused below, so part 0 is there for WM_SETTEXT.
      const size_t n = std::min<WPARAM>(wParam, 256);
      if (!rights || n == 0) return FALSE;
      s->rights.assign(rights, rights + n);
      // Keeps `texts` in step with the edges: parts that remain keep their text, new ones start
      // empty, and surplus texts are lost.
      s->texts.resize(n);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto* out = reinterpret_cast<int*>(lParam);
      // No more than the caller's count is copied, but the reply is the full number of parts, so a
      // null pointer can be used just to ask for it.
      for (size_t i = 0; out && i < std::min<size_t>(wParam, s->rights.size()); ++i) out[i] = s->rights[i];
      return static_cast<LRESULT>(s->rights.size());
    }
    case SB_SETTEXT: {
      // Only the low byte names the part; the drawing style that callers may add in the higher
      // bits is ignored.
      const size_t part = wParam & 0xFF;
      if (part >= s->texts.size()) return FALSE;
      const char* t = reinterpret_cast<const char*>(lParam);
      s->texts[part] = t ? t : "";
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH: {
      const size_t part = wParam & 0xFF;
      if (part >= s->texts.size()) return 0;
      const auto len = static_cast<LRESULT>(s->texts[part].size());
      // The message carries no buffer size, so the caller must provide room for the text and its
      // terminator. SB_GETTEXTLENGTH returns the length without the terminator.
      if (msg == SB_GETTEXT) CopyText(s->texts[part], reinterpret_cast<char*>(lParam), s->texts[part].size() + 1);
      return len;
    }
    case SB_GETRECT: {
      if (wParam >= s->rights.size() || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = PartRect(hwnd, s, wParam);
      return TRUE;
    }
    case WM_SETTEXT: {
      // The window text doubles as the text of part 0. The default procedure is still called, so
      // that the window's own text is set too.
      s->texts[0] = lParam ? reinterpret_cast<const char*>(lParam) : "";
      InvalidateRect(hwnd, nullptr, TRUE);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_PAINT:
      return PaintWith(hwnd, [&](HDC dc) {
        HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        for (size_t i = 0; i < s->rights.size(); ++i) {
          RECT r = PartRect(hwnd, s, i);
          DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
          RECT t{r.left + 3, r.top, r.right - 3, r.bottom};
          DrawText(dc, s->texts[i].c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        // The font was only borrowed for drawing, so the previous one goes back into the device
        // context before it is handed back.
        SelectObject(dc, old);
      });
    case WM_NCDESTROY:
      Parts().Drop(hwnd);
      break;
    default:
      break;
  }
  return Common(hwnd, msg, wParam, lParam);
}

LRESULT TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PartsState* s = Parts().Get(hwnd);
  if (msg == WM_CREATE) {
    // A fresh state holds one empty entry, which suits a status bar. A tab control has to start
    // with none, or it would show a tab that has no matching `params` entry.
    s->texts.clear();
    s->rights.clear();
  }
  // The count is taken after the clearing above and before any change below, so the insertion code
  // sees the number of tabs from before the insertion.
  const size_t n = s->texts.size();
  switch (msg) {
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(n);
    case TCM_INSERTITEM: {
      const auto* item = reinterpret_cast<const TCITEM*>(lParam);
      if (!item) return -1;
      // An index past the end appends, and the reply gives the index really used.
      const size_t at = std::min<size_t>(wParam, n);
      s->texts.insert(s->texts.begin() + static_cast<std::ptrdiff_t>(at),
                      (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "");
      s->params.insert(s->params.begin() + static_cast<std::ptrdiff_t>(at),
                       (item->mask & TCIF_PARAM) ? item->lParam : 0);
      // The first tab becomes the current one. Later, a tab inserted at or before the current one
      // shifts the index so that the same tab stays selected: with 1 selected, inserting at 0
      // makes it 2.
      if (s->cur < 0) s->cur = 0;
      else if (static_cast<size_t>(s->cur) >= at && n > 0) ++s->cur;
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(at);
    }
    case TCM_SETITEM:
    case TCM_GETITEM: {
      auto* item = reinterpret_cast<TCITEM*>(lParam);
      if (!item || wParam >= n) return FALSE;
      if (msg == TCM_SETITEM) {
        if (item->mask & TCIF_TEXT) s->texts[wParam] = item->pszText ? item->pszText : "";
        if (item->mask & TCIF_PARAM) s->params[wParam] = item->lParam;
        InvalidateRect(hwnd, nullptr, TRUE);
      } else {
        // The mask selects which fields are filled. A negative cchTextMax counts as 0, and then
        // nothing is written to the text buffer.
        if (item->mask & TCIF_TEXT)
          CopyText(s->texts[wParam], item->pszText, static_cast<size_t>(std::max(0, item->cchTextMax)));
        if (item->mask & TCIF_PARAM) item->lParam = s->params[wParam];
      }
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (wParam >= n) return FALSE;
      s->texts.erase(s->texts.begin() + static_cast<std::ptrdiff_t>(wParam));
      s->params.erase(s->params.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Removing the current tab selects the first one left, or none. Removing an earlier one
      // moves the index down: with 3 selected, deleting 1 makes it 2. The parent gets no notice of
      // either.
      if (s->cur == static_cast<int>(wParam)) s->cur = s->texts.empty() ? -1 : 0;
      else if (s->cur > static_cast<int>(wParam)) --s->cur;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      s->texts.clear();
      s->params.clear();
      s->cur = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
      return s->cur;
    case TCM_SETCURSEL: {
      if (wParam >= n) return -1;
      const int old = s->cur;
      // A selection made by message changes the tab without the TCN notices; those are sent only
      // for the user's clicks and keys.
      s->cur = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETITEMRECT:
      if (wParam >= n || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = TabRect(wParam);
      return TRUE;
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // Only the top edge moves, by the height of the tab row plus 2 pixels. Both directions use
      // the same amount, so converting there and back gives the original rectangle.
      if (wParam) r->top -= kTabHeight + 2;  // display rectangle to window rectangle
      else r->top += kTabHeight + 2;
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN: {
      int to = s->cur;
      if (msg != WM_KEYDOWN) {
        SetFocus(hwnd);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (y < 0 || y >= kTabHeight || x < 0) return 0;
        // Turns the pointer into an index by the fixed width, so x = 165 gives tab 2. A point to
        // the right of the last tab gives an index the range test below rejects.
        to = x / kTabWidth;
      } else if (wParam == VK_LEFT) {
        to = s->cur - 1;
      } else if (wParam == VK_RIGHT) {
        to = s->cur + 1;
      }
      // Besides indexes outside the row, this drops a click on the current tab and all keys other
      // than left and right, for which `to` still equals the selection.
      if (to < 0 || to >= static_cast<int>(n) || to == s->cur) return 0;
      NMHDR hdr;
      // A parent answering TRUE to the changing notice keeps the current tab.
      if (NotifyParentEx(hwnd, &hdr, TCN_SELCHANGING)) return 0;
      // The selection changes between the two notices: a parent that asks with TCM_GETCURSEL reads
      // the old tab during TCN_SELCHANGING and the new one during TCN_SELCHANGE.
      s->cur = to;
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParentEx(hwnd, &hdr, TCN_SELCHANGE);
      return 0;
    }
    case WM_PAINT:
      return PaintWith(hwnd, [&](HDC dc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        RECT body{0, kTabHeight, rc.right, rc.bottom};
        DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
        HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
        SetBkMode(dc, TRANSPARENT);
        for (size_t i = 0; i < n; ++i) {
          RECT r = TabRect(i);
          // The other tabs start 2 pixels lower, so the current one stands out.
          if (static_cast<int>(i) != s->cur) r.top += 2;
          DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
          // Without DT_NOPREFIX an ampersand in a tab's text underlines the next character,
          // whereas the status bar draws it as it is.
          DrawText(dc, s->texts[i].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        SelectObject(dc, old);
      });
    case WM_NCDESTROY:
      Parts().Drop(hwnd);
      break;
    default:
      break;
  }
  return Common(hwnd, msg, wParam, lParam);
}

}  // namespace rx::ui::ctl
