// Scroll bar, up-down, trackbar and progress controls keep their range and
// position and answer the messages callers read them with; the status bar,
// tooltip, tab, list view and tree view classes exist so that templates
// naming them create windows, and answer fonts and text.
#include <algorithm>

#include "platform/ui/ctl/control_internal.h"

namespace rx::ui::ctl {

namespace {

struct RangeState {
  int min = 0;
  int max = 100;
  int pos = 0;
  UINT page = 0;
  int line = 1;
  int step = 10;
  HWND buddy = nullptr;
};

StateTable<RangeState>& Ranges() {
  static StateTable<RangeState> t;
  return t;
}

int Clamp(const RangeState* s, int v) {
  const int lo = std::min(s->min, s->max), hi = std::max(s->min, s->max);
  return std::clamp(v, lo, hi);
}

void PaintBar(HWND hwnd, const RangeState* s, bool progress) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(progress ? COLOR_BTNFACE : COLOR_3DFACE));
    const int span = std::max(1, s->max - s->min);
    const bool vert = GetWindowLongPtr(hwnd, GWL_STYLE) & (progress ? PBS_VERTICAL : TBS_VERT);
    const int len = vert ? rc.bottom : rc.right;
    const int at = static_cast<int>(static_cast<long long>(s->pos - s->min) * len / span);
    if (progress) {
      RECT bar = vert ? RECT{0, rc.bottom - at, rc.right, rc.bottom} : RECT{0, 0, at, rc.bottom};
      FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    } else {
      RECT channel = vert ? RECT{rc.right / 2 - 2, 4, rc.right / 2 + 2, rc.bottom - 4}
                          : RECT{4, rc.bottom / 2 - 2, rc.right - 4, rc.bottom / 2 + 2};
      DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
      RECT thumb = vert ? RECT{2, at - 4, rc.right - 2, at + 4} : RECT{at - 4, 2, at + 4, rc.bottom - 2};
      FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
  }
  EndPaint(hwnd, &ps);
}

LRESULT Common(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFont(hwnd, msg, wParam, lParam, &result)) return result;
  if (msg == WM_NCDESTROY) Ranges().Drop(hwnd);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RangeState* s = Ranges().Get(hwnd);
  switch (msg) {
    case WM_CREATE:
      s->max = 100;
      break;
    case SBM_SETPOS: {
      const int old = s->pos;
      s->pos = Clamp(s, static_cast<int>(wParam));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS:
      return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      s->min = static_cast<int>(wParam);
      s->max = static_cast<int>(lParam);
      s->pos = Clamp(s, s->pos);
      return s->pos;
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->max;
      return 0;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return s->pos;
      if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        s->max = si->nMax;
      }
      if (si->fMask & SIF_PAGE) s->page = si->nPage;
      if (si->fMask & SIF_POS) s->pos = si->nPos;
      s->pos = Clamp(s, s->pos);
      if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return FALSE;
      if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = s->page;
      if (si->fMask & SIF_POS) si->nPos = s->pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->pos;
      return TRUE;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    default:
      break;
  }
  return Common(hwnd, msg, wParam, lParam);
}

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RangeState* s = Ranges().Get(hwnd);
  switch (msg) {
    case WM_CREATE: {
      // The default range runs from 100 down to 0.
      s->min = 100;
      s->max = 0;
      s->pos = 0;
      const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
      if (style & UDS_AUTOBUDDY) s->buddy = GetWindow(hwnd, GW_HWNDPREV);
      break;
    }
    case UDM_SETRANGE:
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
      return MAKELONG(s->pos, 0);
    case UDM_GETPOS32:
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = FALSE;
      return s->pos;
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      s->buddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    default:
      break;
  }
  return Common(hwnd, msg, wParam, lParam);
}

LRESULT TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RangeState* s = Ranges().Get(hwnd);
  switch (msg) {
    case WM_CREATE:
      s->max = 100;
      s->page = 20;
      break;
    case WM_PAINT:
      PaintBar(hwnd, s, false);
      return 0;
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
      s->min = static_cast<short>(LOWORD(static_cast<uintptr_t>(lParam)));
      s->max = static_cast<short>(HIWORD(static_cast<uintptr_t>(lParam)));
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
    case WM_KEYDOWN: {
      int pos = s->pos;
      UINT code = TB_ENDTRACK;
      switch (wParam) {
        case VK_LEFT: case VK_UP: pos -= s->line; code = TB_LINEUP; break;
        case VK_RIGHT: case VK_DOWN: pos += s->line; code = TB_LINEDOWN; break;
        case VK_PRIOR: pos -= static_cast<int>(s->page); code = TB_PAGEUP; break;
        case VK_NEXT: pos += static_cast<int>(s->page); code = TB_PAGEDOWN; break;
        case VK_HOME: pos = s->min; code = TB_TOP; break;
        case VK_END: pos = s->max; code = TB_BOTTOM; break;
        default: return 0;
      }
      s->pos = Clamp(s, pos);
      InvalidateRect(hwnd, nullptr, TRUE);
      const UINT scroll =
          (GetWindowLongPtr(hwnd, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
      if (HWND parent = NotifyTarget(hwnd)) {
        SendMessage(parent, scroll, code, reinterpret_cast<LPARAM>(hwnd));
        SendMessage(parent, scroll, TB_ENDTRACK, reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    }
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
      PaintBar(hwnd, s, true);
      return 0;
    case PBM_SETRANGE: {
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
      return wParam ? s->min : s->max;
    }
    case PBM_SETPOS:
    case PBM_DELTAPOS:
    case PBM_STEPIT: {
      const int old = s->pos;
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

LRESULT StatusBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Common(hwnd, msg, wParam, lParam);
}
LRESULT TooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Common(hwnd, msg, wParam, lParam);
}
LRESULT TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Common(hwnd, msg, wParam, lParam);
}
LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Common(hwnd, msg, wParam, lParam);
}
LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Common(hwnd, msg, wParam, lParam);
}

}  // namespace rx::ui::ctl
