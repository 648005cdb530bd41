// Scroll bars: the model every bar keeps, the bars of a window's frame, the
// drawing and mouse tracking they share with the scroll bar control, and
// scrolling of a window's client area.
#include "platform/ui/win/scrollbar.h"

#include <QPainter>
#include <algorithm>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/surface.h"
#include "platform/ui/win/scrollbar_internal.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui::win {
namespace {

// Where the parts of a bar lie along its length.
struct Geometry {
  int len = 0;
  int arrow = 0;
  // Two arrows and the track add up to len.
  int track = 0;  // between the arrows
  int thumb = 0;
  int thumbAt = 0;  // start of the thumb
};

// All results are pixels along the bar. Range 0..99, page 20, position 40, length 132 and
// thickness 16 give arrows of 16, a track of 100 and a thumb of 20; the thumb has 80 pixels of
// room for 80 positions, so it starts at 16 + 40 = 56.
Geometry Measure(const ScrollModel& m, int len, int thickness, int pos) {
  Geometry g;
  g.len = len;
  // On a bar too short for two square arrows, they share the length and the track shrinks to
  // nothing or one pixel.
  g.arrow = std::min(thickness, len / 2);
  g.track = std::max(0, len - 2 * g.arrow);
  // Computed in 64 bits, as max - min + 1 can exceed an int.
  const long long range = static_cast<long long>(m.max) - m.min + 1;
  // Without a page size the thumb is as long as the bar is thick.
  int thumb = thickness;
  if (m.page > 0 && range > 0) thumb = static_cast<int>(g.track * static_cast<long long>(m.page) / range);
  // A huge range would shrink the thumb to nothing, so it keeps at least 8 pixels, or the whole
  // track where that is shorter.
  g.thumb = std::min(g.track, std::max(thumb, std::min(8, g.track)));
  const long long span = static_cast<long long>(m.MaxPos()) - m.min;
  const int room = g.track - g.thumb;
  // The clamp needs min <= MaxPos(), which ApplyScrollInfo maintains. With no span the thumb sits
  // at the start of the track.
  const long long at = span > 0 ? room * (static_cast<long long>(std::clamp(pos, m.min, m.MaxPos())) - m.min) / span : 0;
  g.thumbAt = g.arrow + static_cast<int>(at);
  return g;
}

// The position of a thumb whose start is at `thumbAt`, rounded to the nearest.
int PosAt(const ScrollModel& m, const Geometry& g, int thumbAt) {
  // The inverse of the thumb placement in Measure. With a room of 80 pixels for 10 positions, an
  // offset of 43 gives (430 + 40) / 80 = 5 and an offset of 45 gives 6.
  const int room = g.track - g.thumb;
  const long long span = static_cast<long long>(m.MaxPos()) - m.min;
  if (room <= 0 || span <= 0) return m.min;
  // A pointer dragged beyond the track's ends stays at the first or last position.
  const long long off = std::clamp(thumbAt - g.arrow, 0, room);
  return static_cast<int>(m.min + (off * span + room / 2) / room);
}

// Up and down also stand for left and right on a horizontal bar.
enum Part { kNowhere, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

Part PartAt(const Geometry& g, int p) {
  if (p < 0 || p >= g.len) return kNowhere;
  // Each test relies on the ones before it: the arrows are ruled out first, so whatever lies
  // before or behind the thumb is track.
  if (p < g.arrow) return kLineUp;
  if (p >= g.len - g.arrow) return kLineDown;
  if (p < g.thumbAt) return kPageUp;
  if (p < g.thumbAt + g.thumb) return kThumb;
  return kPageDown;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// The bar's rectangle in window coordinates (for SB_CTL: the control's client
// rectangle) and whether it runs vertically.
bool BarRect(WindowObj* w, int bar, QRect* r, bool* vertical) {
  if (bar == SB_CTL) {
    *r = QRect(w->client.topLeft(), w->client.size());
    *vertical = (w->style & SBS_VERT) != 0;
    return true;
  }
  // QRect::right() and bottom() name the last pixel inside, so + 1 puts the bar directly beyond
  // the client area. A bar whose style bit is missing has no rectangle, and callers then skip it.
  if (bar == SB_VERT && (w->style & WS_VSCROLL)) {
    *r = QRect(w->client.right() + 1, w->client.top(), GetSystemMetrics(SM_CXVSCROLL), w->client.height());
    *vertical = true;
    return true;
  }
  if (bar == SB_HORZ && (w->style & WS_HSCROLL)) {
    *r = QRect(w->client.left(), w->client.bottom() + 1, w->client.width(), GetSystemMetrics(SM_CYHSCROLL));
    *vertical = false;
    return true;
  }
  return false;
}

void Redraw(HWND hwnd, int bar) {
  if (bar == SB_CTL) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  // Window bars lie outside the client area, so the frame is marked for repainting instead of
  // invalidating client pixels.
  if (WindowObj* w = Find(hwnd)) {
    w->frameDirty = true;
    RequestPump();
  }
}

// WM_VSCROLL / WM_HSCROLL: a control tells its parent, a window bar its window.
void Notify(HWND hwnd, int bar, UINT code, int pos) {
  // The message carries only 16 bits of the position: 70000 arrives as 4464. During a drag the
  // full value can be read with GetScrollInfo and SIF_TRACKPOS.
  const WPARAM wp = MAKEWPARAM(static_cast<int>(code), pos & 0xFFFF);
  if (bar == SB_CTL) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    SendMessage(parent, (StyleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL, wp, reinterpret_cast<LPARAM>(hwnd));
    return;
  }
  // A zero lParam tells the receiver that the message comes from the window's own bar, not from a
  // control.
  SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, wp, 0);
}

// The press in progress; a null hwnd means there is none.
struct Track {
  HWND hwnd = nullptr;
  int bar = SB_VERT;
  Part part = kNowhere;
  int grab = 0;    // pointer offset from the thumb's start
  POINT pointer{};  // where the pointer is now (screen)
};
// There is one for all windows. Message handlers can change it during Notify, so the functions
// below work on a copy or look at it again afterwards.
Track g_track;

// An arrow or the track held down repeats its scroll: first after a pause,
// then quickly, a page only while the thumb has not reached the pointer.
constexpr UINT_PTR kRepeatTimer = 0xFFFF5C01u;
constexpr UINT kRepeatDelayMs = 400;
constexpr UINT kRepeatRateMs = 50;

// The thumb has no code here; callers deal with it before they ask.
UINT CodeOf(Part part) {
  switch (part) {
    case kLineUp: return SB_LINEUP;
    case kLineDown: return SB_LINEDOWN;
    case kPageUp: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
  }
}

// The pointer's offset along the bar and the bar's geometry for a screen point.
bool Locate(HWND hwnd, int bar, POINT screen, int* along, Geometry* g, ScrollModel** model) {
  // The outputs are set only when this returns true. The model pointer leads into the window
  // object, so it must not be used after a message that may destroy the window.
  WindowObj* w = Find(hwnd);
  ScrollModel* m = ScrollModelOf(hwnd, bar);
  QRect r;
  bool vertical = false;
  if (!w || !m || !BarRect(w, bar, &r, &vertical)) return false;
  // Screen to window coordinates, then to the bar's own corner.
  const QPoint local = QPoint(screen.x, screen.y) - ScreenOrigin(w) - r.topLeft();
  *along = vertical ? local.y() : local.x();
  *g = Measure(*m, vertical ? r.height() : r.width(), vertical ? r.width() : r.height(),
               m->tracking ? m->trackPos : m->pos);
  *model = m;
  return true;
}

void RepeatScroll(HWND hwnd, UINT, UINT_PTR, DWORD) {
  const Track t = g_track;
  // The timer stops itself once the press has ended or belongs to another window; EndScrollTrackOf
  // clears only g_track and leaves the timer to this check.
  if (t.hwnd != hwnd || t.part == kThumb || t.part == kNowhere) {
    KillTimer(hwnd, kRepeatTimer);
    return;
  }
  // Setting the same timer id again replaces the long first delay with the fast rate. It comes
  // before Notify, whose handler may end the press or destroy the window.
  SetTimer(hwnd, kRepeatTimer, kRepeatRateMs, &RepeatScroll);
  int along = 0;
  Geometry g;
  ScrollModel* m = nullptr;
  // Off the pressed part this tick is skipped but the timer runs on, so scrolling resumes when the
  // pointer comes back. A page scroll stops this way once the thumb lies under the pointer.
  if (!Locate(hwnd, t.bar, t.pointer, &along, &g, &m) || PartAt(g, along) != t.part) return;
  Notify(hwnd, t.bar, CodeOf(t.part), 0);
}

// Made on first use and shared from then on, so callers must not delete it. The bitmap has one bit
// per pixel, so the brush takes its two colours from the text and background colours of the DC it
// paints on.
HBRUSH DitherBrush() {
  static HBRUSH brush = [] {
    const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH b = CreatePatternBrush(bits);
    DeleteObject(bits);
    return b;
  }();
  return brush;
}

void Arrow(HDC dc, const RECT& r, int direction, bool enabled) {
  // direction: 0 up, 1 down, 2 left, 3 right
  HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Four lines of 1, 3, 5 and 7 pixels, starting at the tip, build the triangle.
  for (int k = 0; k < 4; ++k) {
    RECT line{};
    switch (direction) {
      case 0: line = RECT{cx - k, cy - 2 + k, cx + k + 1, cy - 1 + k}; break;
      case 1: line = RECT{cx - k, cy + 1 - k, cx + k + 1, cy + 2 - k}; break;
      case 2: line = RECT{cx - 2 + k, cy - k, cx - 1 + k, cy + k + 1}; break;
      default: line = RECT{cx + 1 - k, cy - k, cx + 2 - k, cy + k + 1}; break;
    }
    FillRect(dc, &line, ink);
  }
}

// Translates a Qt region into the result codes ScrollWindowEx returns.
int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

ScrollModel* ScrollModelOf(HWND hwnd, int bar) {
  WindowObj* w = Find(hwnd);
  // The bar number is used as an array index, so SB_BOTH must be turned away here.
  if (!w || bar < SB_HORZ || bar > SB_CTL) return nullptr;
  return &w->scroll[bar];
}

// The order matters: the range limits the page, and both limit the position.
int ApplyScrollInfo(ScrollModel* m, const SCROLLINFO* info) {
  if (!m || !info) return 0;
  if (info->fMask & SIF_RANGE) {
    m->min = info->nMin;
    // A maximum below the minimum collapses to a single position, which keeps the range valid for
    // the clamp below.
    m->max = std::max(info->nMin, info->nMax);
  }
  const long long range = static_cast<long long>(m->max) - m->min + 1;
  if (info->fMask & SIF_PAGE) m->page = info->nPage;
  if (static_cast<long long>(m->page) > range) m->page = static_cast<UINT>(range);
  if (info->fMask & SIF_POS) m->pos = info->nPos;
  // Runs even if only the range or page changed. With range 0..99 and position 80, a new page of
  // 50 lowers the last position to 50, and the bar moves there.
  m->pos = std::clamp(m->pos, m->min, m->MaxPos());
  // During a drag the thumb belongs to the mouse, so a handler that sets the position does not
  // pull it away from the pointer.
  if (!m->tracking) m->trackPos = m->pos;
  return m->pos;
}

BOOL ReadScrollInfo(const ScrollModel* m, SCROLLINFO* info) {
  if (!m || !info || !(info->fMask & SIF_ALL)) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = m->min;
    info->nMax = m->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = m->page;
  if (info->fMask & SIF_POS) info->nPos = m->pos;
  // Outside a drag the tracking position is simply the current one.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = m->tracking ? m->trackPos : m->pos;
  return TRUE;
}

void PaintScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollModel& m, bool enabled, HBRUSH track) {
  const int len = vertical ? r.bottom - r.top : r.right - r.left;
  const int thickness = vertical ? r.right - r.left : r.bottom - r.top;
  if (len <= 0 || thickness <= 0) return;
  // The same choice of position as in Locate, so the thumb is hit where it is drawn.
  const Geometry g = Measure(m, len, thickness, m.tracking ? m.trackPos : m.pos);
  // Turns a stretch along the bar into a rectangle across its full thickness; `to` is exclusive.
  auto span = [&](int from, int to) {
    return vertical ? RECT{r.left, r.top + from, r.right, r.top + to} : RECT{r.left + from, r.top, r.left + to, r.bottom};
  };
  const bool scrollable = enabled && m.Scrollable();
  RECT body = span(g.arrow, g.len - g.arrow);
  if (track) {
    FillRect(dc, &body, track);
  } else {
    // The dither brush picks up these colours; the caller's are put back afterwards.
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    const COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &body, DitherBrush());
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
  }
  const RECT arrows[2] = {span(0, g.arrow), span(g.len - g.arrow, g.len)};
  for (int i = 0; i < 2; ++i) {
    RECT a = arrows[i];
    FillRect(dc, &a, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &a, EDGE_RAISED, BF_RECT);
    // Each arrow greys on its own, but both do so when the bar is disabled or has nothing to
    // scroll.
    const bool on = scrollable && !(m.disabled & (i == 0 ? ESB_DISABLE_LTUP : ESB_DISABLE_RTDN));
    Arrow(dc, a, vertical ? i : 2 + i, on);
  }
  // One disabled arrow leaves the thumb in place; only both together remove it.
  if (scrollable && g.track > 0 && m.disabled != ESB_DISABLE_BOTH) {
    RECT t = span(g.thumbAt, g.thumbAt + g.thumb);
    FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
  }
}

void PaintWindowScrollBars(WindowObj* w, HDC windowDc) {
  for (int bar : {SB_VERT, SB_HORZ}) {
    QRect r;
    bool vertical = false;
    if (!BarRect(w, bar, &r, &vertical)) continue;
    // RECT's right and bottom are exclusive, hence the + 1 on QRect's inclusive edges.
    PaintScrollBar(windowDc, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, vertical, w->scroll[bar],
                   !(w->style & WS_DISABLED), nullptr);
  }
}

void StartScrollTrack(HWND hwnd, int bar, POINT screen) {
  int along = 0;
  Geometry g;
  ScrollModel* m = nullptr;
  if (!Locate(hwnd, bar, screen, &along, &g, &m) || !IsWindowEnabled(hwnd) || !m->Scrollable()) return;
  if (m->disabled == ESB_DISABLE_BOTH) return;
  const Part part = PartAt(g, along);
  if (part == kNowhere) return;
  if (part == kLineUp && (m->disabled & ESB_DISABLE_LTUP)) return;
  if (part == kLineDown && (m->disabled & ESB_DISABLE_RTDN)) return;
  // Stored before any message goes out, so that a handler ending the press is noticed below. The
  // grab offset matters only for the thumb.
  g_track = Track{hwnd, bar, part, along - g.thumbAt, screen};
  // Pressing the thumb sends nothing yet; the first message follows when a move changes the
  // position.
  if (part == kThumb) {
    m->tracking = true;
    m->trackPos = m->pos;
    Redraw(hwnd, bar);
    return;
  }
  Notify(hwnd, bar, CodeOf(part), 0);
  // The handler may have ended the press or destroyed the window, and then no timer may start.
  if (g_track.hwnd == hwnd) SetTimer(hwnd, kRepeatTimer, kRepeatDelayMs, &RepeatScroll);
}

bool ScrollTrackActive() { return g_track.hwnd != nullptr; }

void ScrollTrackMouse(POINT screen, bool release) {
  const Track t = g_track;
  if (!IsLiveHandle(t.hwnd)) {
    g_track = Track{};
    return;
  }
  // Kept up to date for arrows and track too, because RepeatScroll tests this point on each tick.
  g_track.pointer = screen;
  int along = 0;
  Geometry g;
  ScrollModel* m = nullptr;
  if (t.part == kThumb && Locate(t.hwnd, t.bar, screen, &along, &g, &m)) {
    // Subtracting the grab offset keeps the thumb from jumping under the pointer. In the example
    // at Measure, a press at 60 on the thumb at 56 gives a grab of 4; moving to 70 puts the thumb
    // at 66, which is position 50.
    const int pos = PosAt(*m, g, along - t.grab);
    // Moves too small to change the position send no message.
    if (pos != m->trackPos) {
      m->trackPos = pos;
      Redraw(t.hwnd, t.bar);
      Notify(t.hwnd, t.bar, SB_THUMBTRACK, pos);
    }
  }
  if (!release) return;
  // Cleared before the closing messages, so their handlers already see the press as over.
  g_track = Track{};
  if (t.part != kThumb) KillTimer(t.hwnd, kRepeatTimer);
  if (t.part == kThumb) {
    // The model is looked up anew around each message, since a handler may destroy the window.
    // Tracking is still on here, so the handler can read the dropped position in full.
    if (ScrollModel* mm = ScrollModelOf(t.hwnd, t.bar)) Notify(t.hwnd, t.bar, SB_THUMBPOSITION, mm->trackPos);
    if (ScrollModel* mm = ScrollModelOf(t.hwnd, t.bar)) {
      mm->tracking = false;
      // The thumb falls back to the model's position: if the handler did not set a new one, it
      // returns to where the drag began.
      mm->trackPos = mm->pos;
      Redraw(t.hwnd, t.bar);
    }
  }
  if (IsLiveHandle(t.hwnd)) Notify(t.hwnd, t.bar, SB_ENDSCROLL, 0);
}

void EndScrollTrackOf(HWND hwnd) {
  if (g_track.hwnd == hwnd) g_track = Track{};
}

}  // namespace rx::ui::win

using namespace rx::ui::win;

namespace {

// Any value other than SB_VERT and SB_HORZ means both bars, which serves SB_BOTH in ShowScrollBar.
DWORD BarStyle(int bar) { return bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL | WS_HSCROLL; }

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (!info) return 0;
  // A control is reached by message and answers with the new position itself.
  if (bar == SB_CTL)
    return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  ScrollModel* m = ScrollModelOf(hwnd, bar);
  if (!m || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  const int pos = ApplyScrollInfo(m, info);
  // Only the range or the page decides whether there is anything to scroll, so a change of
  // position alone never shows or hides the bar.
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    const bool shown = (GetWindowLongPtr(hwnd, GWL_STYLE) & BarStyle(bar)) != 0;
    // Range 0..99 with a page of 100 fits entirely and hides the bar; a page of 99 leaves one step
    // and shows it.
    if (m->Scrollable()) {
      if (info->fMask & SIF_DISABLENOSCROLL) m->disabled = ESB_ENABLE_BOTH;
      if (!shown) ShowScrollBar(hwnd, bar, TRUE);
    } else if (info->fMask & SIF_DISABLENOSCROLL) {
      m->disabled = ESB_DISABLE_BOTH;
      if (!shown) ShowScrollBar(hwnd, bar, TRUE);
    } else if (shown) {
      ShowScrollBar(hwnd, bar, FALSE);
    }
  }
  if (redraw) Redraw(hwnd, bar);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  return ReadScrollInfo(ScrollModelOf(hwnd, bar), info);
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO get;
  get.fMask = SIF_POS;
  // The old position must be read before the new one is set, as it is the return value.
  if (!GetScrollInfo(hwnd, bar, &get)) return 0;
  SCROLLINFO set;
  set.fMask = SIF_POS;
  set.nPos = pos;
  SetScrollInfo(hwnd, bar, &set, redraw);
  return get.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO get;
  get.fMask = SIF_POS;
  // Zero stands for failure as well as for a real position of 0.
  return GetScrollInfo(hwnd, bar, &get) ? get.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  // Checked up front because the result of SetScrollInfo is a position and cannot report a bad
  // window.
  if (!ScrollModelOf(hwnd, bar)) return FALSE;
  SCROLLINFO set;
  set.fMask = SIF_RANGE;
  set.nMin = minPos;
  set.nMax = maxPos;
  SetScrollInfo(hwnd, bar, &set, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  SCROLLINFO get;
  get.fMask = SIF_RANGE;
  if (!GetScrollInfo(hwnd, bar, &get)) return FALSE;
  if (minPos) *minPos = get.nMin;
  if (maxPos) *maxPos = get.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  WindowObj* w = Find(hwnd);
  if (!w) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  const DWORD bits = BarStyle(bar);
  const DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  // With the style unchanged, the frame is not laid out again.
  if (style == w->style) return TRUE;
  SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
  // SWP_FRAMECHANGED has the frame recalculated with the new style, so the client area gives up or
  // regains the bar's space. The other flags make the zero position and size ignored.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (bar == static_cast<UINT>(SB_CTL)) return static_cast<BOOL>(SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  BOOL changed = FALSE;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != static_cast<UINT>(b) && bar != static_cast<UINT>(SB_BOTH)) continue;
    ScrollModel* m = ScrollModelOf(hwnd, b);
    if (!m) return FALSE;
    // An unchanged bar does not count; with SB_BOTH the result is TRUE if at least one of the two
    // changed.
    if (m->disabled == (arrows & ESB_DISABLE_BOTH)) continue;
    m->disabled = arrows & ESB_DISABLE_BOTH;
    changed = TRUE;
    Redraw(hwnd, b);
  }
  return changed;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags) {
  WindowObj* w = Find(hwnd);
  if (!w) return ERROR;
  EnsureSurface(w);
  // Client coordinates throughout, moved to the surface at the end.
  const QRect client(0, 0, w->client.width(), w->client.height());
  auto toQ = [](const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); };
  const QRect area = scroll ? toQ(*scroll).intersected(client) : client;
  const QRect limit = clip ? toQ(*clip).intersected(client) : client;
  // The destination of the pixels. In a client area 50 rows high, dy = -10 moves rows 10..49 to
  // rows 0..39 and leaves rows 40..49 uncovered.
  const QRect moved = area.translated(dx, dy).intersected(limit);
  const QPoint origin = w->client.topLeft();
  if (!moved.isEmpty()) {
    // Source and destination usually overlap, so the pixels are copied out before they are drawn
    // back. Source mode replaces the old pixels instead of blending with them.
    const QImage part = w->surface.copy(moved.translated(-dx, -dy).translated(origin));
    QPainter p(&w->surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(moved.translated(origin).topLeft(), part);
  }
  // A pending update moves with the pixels it belongs to.
  const QRegion areaOnSurface = QRegion(area.translated(origin));
  // Without this shift, pixels still waiting for a repaint would be moved while the repaint hit
  // their old place.
  const QRegion pending = w->update.intersected(areaOnSurface);
  if (!pending.isEmpty())
    w->update = w->update.subtracted(pending).united(
        pending.translated(dx, dy).intersected(QRegion(limit.translated(origin))));
  const QRegion uncovered = QRegion(area.intersected(limit)).subtracted(QRegion(moved));
  if ((flags & SW_INVALIDATE) && !uncovered.isEmpty())
    InvalidateWindowArea(w, uncovered.translated(origin), (flags & SW_ERASE) != 0, false);
  if (flags & SW_SCROLLCHILDREN) {
    // A copy of the list, and a fresh lookup per child, because moving a child can run handlers
    // that change the list or destroy windows.
    const std::vector<HWND> children = w->children;
    for (HWND c : children) {
      WindowObj* cw = Find(c);
      if (!cw) continue;
      if (scroll && !area.intersects(cw->rect)) continue;
      SetWindowPos(c, nullptr, cw->rect.x() + dx, cw->rect.y() + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Moving the children may have destroyed this window, so it is looked up again and `w` is not
  // used from here on.
  if (WindowObj* again = Find(hwnd)) SurfaceChanged(again);
  if (update) {
    HRGN r = rx::ui::gdi::RegionFromQRegion(uncovered);
    // The caller's region is overwritten and stays the caller's; only the temporary one is
    // deleted.
    CombineRgn(update, r, nullptr, RGN_COPY);
    DeleteObject(r);
  }
  if (updateRect) {
    const QRect b = uncovered.boundingRect();
    *updateRect = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  }
  return RegionKind(uncovered);
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // The whole client area takes its children along; the uncovered part is
  // painted (and erased) with the next paint cycle.
  const UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0u : SW_SCROLLCHILDREN);
  // A scroll that uncovers nothing returns NULLREGION, which differs from ERROR and so counts as
  // success.
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}
