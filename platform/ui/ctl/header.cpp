// The header control: a row of column buttons, each with a text, a width, a
// justification and a data word; a click reports HDN_ITEMCLICK to the
// parent. Column drag sizing is not offered: the views of this program size
// their columns in code.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/ctl/datetime_header.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx::ui::ctl {

namespace {

// Keeps a row of columns for each header window and draws them as buttons, side by side from the
// left. Positions are not stored: ItemRect adds up the widths before a column, and painting, hit
// tests and HDM_GETITEMRECT go through it, so they agree. HeaderProc fetches the window's
// HeaderState, reads or changes it, and invalidates the window after a change. The pressed index
// links button down, painting and button up, where the click is reported.
struct Column {
  std::string text;
  int width = 0;
  int fmt = HDF_LEFT;
  LPARAM param = 0;
};

// pressed is the index of the column held down by the mouse, or -1 for none. HitItem gives the
// same -1 for a miss, so its result can be stored as it comes.
struct HeaderState {
  std::vector<Column> columns;
  int pressed = -1;
};

StateTable<HeaderState>& Headers() {
  static StateTable<HeaderState> t;
  return t;
}

// index must be below columns.size(). With widths 50, 80 and 40, index 2 gives left 130 and right
// 170.
RECT ItemRect(HWND hwnd, const HeaderState* s, size_t index) {
  RECT c{};
  GetClientRect(hwnd, &c);
  int left = 0;
  for (size_t i = 0; i < index; ++i) left += s->columns[i].width;
  return RECT{left, 0, left + s->columns[index].width, c.bottom};
}

// The right edge is exclusive: with widths 50 and 80 an x of 50 belongs to column 1. A column of
// width 0 cannot be hit.
int HitItem(HWND hwnd, const HeaderState* s, POINT p) {
  for (size_t i = 0; i < s->columns.size(); ++i) {
    const RECT r = ItemRect(hwnd, s, i);
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return int(i);
  }
  return -1;
}

// Only the fields named in the mask are touched, so insertion and HDM_SETITEM can share this: an
// insertion starts from Column's defaults, a change keeps the other values. A negative width
// becomes 0, so the edges ItemRect adds up never run backwards.
void Apply(Column& c, const HDITEM& item) {
  if (item.mask & HDI_TEXT) c.text = item.pszText ? item.pszText : "";
  if (item.mask & HDI_WIDTH) c.width = std::max(0, item.cxy);
  if (item.mask & HDI_FORMAT) c.fmt = item.fmt;
  if (item.mask & HDI_LPARAM) c.param = item.lParam;
}

void Paint(HWND hwnd, const HeaderState* s, HDC dc) {
  RECT c{};
  GetClientRect(hwnd, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (size_t i = 0; i < s->columns.size(); ++i) {
    RECT r = ItemRect(hwnd, s, i);
    DrawEdge(dc, &r, int(i) == s->pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
    RECT t{r.left + 4, r.top, r.right - 4, r.bottom};
    const int j = s->columns[i].fmt & HDF_JUSTIFYMASK;
    const UINT align = j == HDF_RIGHT ? DT_RIGHT : j == HDF_CENTER ? DT_CENTER : DT_LEFT;
    DrawText(dc, s->columns[i].text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
  }
  SelectObject(dc, oldFont);
}

}  // namespace

LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  HeaderState* s = EnterStatefulProc(Headers(), hwnd, msg, wParam, lParam, &result);
  if (!s) return result;
  const size_t n = s->columns.size();
  switch (msg) {
    case HDM_GETITEMCOUNT:
      return LRESULT(n);
    case HDM_INSERTITEM: {
      const auto* item = reinterpret_cast<const HDITEM*>(lParam);
      if (!item) return -1;
      // A position past the end appends: with 3 columns, index 10 becomes 3, and that position is
      // returned.
      const size_t at = std::min<size_t>(wParam, n);
      Column c;
      Apply(c, *item);
      s->columns.insert(s->columns.begin() + std::ptrdiff_t(at), c);
      InvalidateRect(hwnd, nullptr, TRUE);
      return LRESULT(at);
    }
    case HDM_DELETEITEM:
      if (wParam >= n) return FALSE;
      s->columns.erase(s->columns.begin() + std::ptrdiff_t(wParam));
      // Compared with the size after the erase, so a pressed index that no longer names a column
      // is dropped.
      if (s->pressed >= int(s->columns.size())) s->pressed = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case HDM_GETITEM: {
      auto* item = reinterpret_cast<HDITEM*>(lParam);
      if (!item || wParam >= n) return FALSE;
      const Column& c = s->columns[wParam];
      if (item->mask & HDI_WIDTH) item->cxy = c.width;
      if (item->mask & HDI_FORMAT) item->fmt = c.fmt;
      if (item->mask & HDI_LPARAM) item->lParam = c.param;
      if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
        // One place is kept for the terminator: cchTextMax 5 copies at most 4 characters.
        const size_t len = std::min(c.text.size(), size_t(item->cchTextMax - 1));
        c.text.copy(item->pszText, len);
        item->pszText[len] = '\0';
      }
      return TRUE;
    }
    case HDM_SETITEM: {
      const auto* item = reinterpret_cast<const HDITEM*>(lParam);
      if (!item || wParam >= n) return FALSE;
      Apply(s->columns[wParam], *item);
      NMHEADER nm;
      nm.iItem = int(wParam);
      NotifyParentEx(hwnd, &nm.hdr, HDN_ITEMCHANGED);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEMRECT:
      if (wParam >= n || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, s, wParam);
      return TRUE;
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!info) return -1;
      info->iItem = HitItem(hwnd, s, info->pt);
      info->flags = info->iItem >= 0 ? HHT_ONHEADER : HHT_NOWHERE;
      return info->iItem;
    }
    case WM_LBUTTONDOWN: {
      if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & HDS_BUTTONS)) return 0;
      s->pressed = HitItem(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (s->pressed >= 0) {
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const int pressed = s->pressed;
      if (pressed < 0) return 0;
      // The index is held in a local and the state reset before the capture is released and the
      // parent notified, so messages arriving in between find no button pressed.
      s->pressed = -1;
      ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      // A click counts only where it began, as on a push button.
      if (HitItem(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == pressed) {
        NMHEADER nm;
        nm.iItem = pressed;
        NotifyParentEx(hwnd, &nm.hdr, HDN_ITEMCLICK);
      }
      return 0;
    }
    case WM_PAINT:
      return PaintWith(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_ERASEBKGND:
      return TRUE;
    default:
      break;
  }
  return ControlDefProc(hwnd, msg, wParam, lParam);
}

}  // namespace rx::ui::ctl
