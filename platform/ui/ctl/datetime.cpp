// The date-time picker: the value, its range, the display format and the
// stepping of one field at a time belong to a hidden Qt date-time editor;
// the window draws its text, a drop-down arrow or (with DTS_UPDOWN) an
// up-down child, and tells its parent about changes. The month calendar the
// arrow opens on other systems is not shown here: the arrow reports
// DTN_DROPDOWN and DTN_CLOSEUP, which is what the framework and the skinned
// picker act on.
#include <QDateTimeEdit>
#include <memory>
#include <string>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/ctl/datetime_header.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx::ui::ctl {

namespace {

struct PickerState {
  std::unique_ptr<QDateTimeEdit> editor;
  HWND upDown = nullptr;
  bool dropped = false;
  bool none = false;  // DTS_SHOWNONE: no value
};

StateTable<PickerState>& Pickers() {
  static StateTable<PickerState> t;
  return t;
}

QDateTime FromSystemTime(const SYSTEMTIME& st) {
  return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

SYSTEMTIME ToSystemTime(const QDateTime& t) {
  SYSTEMTIME st;
  const QDate d = t.date();
  const QTime c = t.time();
  st.wYear = WORD(d.year());
  st.wMonth = WORD(d.month());
  st.wDayOfWeek = WORD(d.dayOfWeek() % 7);
  st.wDay = WORD(d.day());
  st.wHour = WORD(c.hour());
  st.wMinute = WORD(c.minute());
  st.wSecond = WORD(c.second());
  st.wMilliseconds = WORD(c.msec());
  return st;
}

// The platform's picture letters as Qt's: the same for days, months, years,
// hours, minutes and seconds; "t"/"tt" (the AM/PM mark) become "A"/"AP".
// Quoted text passes unchanged.
QString QtFormat(const char* format) {
  QString out;
  bool quoted = false;
  for (const char* p = format; *p; ++p) {
    if (*p == '\'') quoted = !quoted;
    if (!quoted && *p == 't') {
      if (p[1] == 't') {
        out += QStringLiteral("AP");
        ++p;
      } else {
        out += QLatin1Char('A');
      }
      continue;
    }
    out += QLatin1Char(*p);
  }
  return out;
}

QString StyleFormat(DWORD style) {
  if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return QStringLiteral("HH:mm:ss");
  if (style & DTS_LONGDATEFORMAT) return QStringLiteral("dddd, d MMMM yyyy");
  return QStringLiteral("dd.MM.yyyy");
}

int ArrowWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

RECT ArrowRect(HWND hwnd) {
  RECT c{};
  GetClientRect(hwnd, &c);
  return RECT{c.right - ArrowWidth(), c.top, c.right, c.bottom};
}

void NotifyChange(HWND hwnd, PickerState* s) {
  NMDATETIMECHANGE nm;
  nm.dwFlags = s->none ? DWORD(GDT_NONE) : DWORD(GDT_VALID);
  nm.st = ToSystemTime(s->editor->dateTime());
  NotifyParentEx(hwnd, &nm.nmhdr, DTN_DATETIMECHANGE);
}

// One step of the current field, reported when the value moved.
void Step(HWND hwnd, PickerState* s, int steps) {
  const QDateTime before = s->editor->dateTime();
  s->editor->stepBy(steps);
  if (s->editor->dateTime() == before) return;
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyChange(hwnd, s);
}

void SetDropped(HWND hwnd, PickerState* s, bool dropped) {
  if (s->dropped == dropped) return;
  s->dropped = dropped;
  NMHDR hdr;
  NotifyParentEx(hwnd, &hdr, dropped ? DTN_DROPDOWN : DTN_CLOSEUP);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, PickerState* s, HDC dc) {
  RECT c{};
  GetClientRect(hwnd, &c);
  const DWORD style = DWORD(GetWindowLongPtr(hwnd, GWL_STYLE));
  const bool enabled = !(style & WS_DISABLED);
  FillRect(dc, &c, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  RECT text = c;
  text.left += 2;
  if (!(style & DTS_UPDOWN)) {
    RECT a = ArrowRect(hwnd);
    text.right = a.left;
    FillRect(dc, &a, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &a, s->dropped ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
    const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
    const POINT tri[3] = {{cx - 3, cy - 1}, {cx + 4, cy - 1}, {cx, cy + 3}};
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tri, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
  } else if (s->upDown) {
    RECT u{};
    GetWindowRect(s->upDown, &u);
    text.right -= u.right - u.left;
  }
  HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  const std::string shown = s->none ? std::string() : s->editor->text().toStdString();
  DrawText(dc, shown.c_str(), -1, &text,
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((style & DTS_RIGHTALIGN) ? DT_RIGHT : DT_LEFT));
  SelectObject(dc, oldFont);
}

bool InRange(const PickerState* s, const QDateTime& t) {
  return t >= s->editor->minimumDateTime() && t <= s->editor->maximumDateTime();
}

}  // namespace

LRESULT DateTimeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  PickerState* s = EnterStatefulProc(Pickers(), hwnd, msg, wParam, lParam, &result);
  if (!s) return result;
  switch (msg) {
    case WM_NCCREATE:
      s->editor = std::make_unique<QDateTimeEdit>(QDateTime::currentDateTime());
      s->editor->setAttribute(Qt::WA_DontShowOnScreen);
      s->editor->setDisplayFormat(StyleFormat(DWORD(GetWindowLongPtr(hwnd, GWL_STYLE))));
      s->editor->setCurrentSectionIndex(0);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
      const DWORD style = DWORD(GetWindowLongPtr(hwnd, GWL_STYLE));
      if (style & DTS_UPDOWN) {
        RECT c{};
        GetClientRect(hwnd, &c);
        const int w = ArrowWidth();
        // The picker's own first child: skinned pickers take it over.
        s->upDown = CreateWindowEx(0, kUpDownClass, "", WS_CHILD | WS_VISIBLE | (style & WS_DISABLED),
                                   c.right - w, 0, w, c.bottom, hwnd, nullptr, nullptr, nullptr);
        if (!s->upDown) return -1;
        SendMessage(s->upDown, UDM_SETRANGE32, WPARAM(-1000000), 1000000);
        SendMessage(s->upDown, UDM_SETPOS32, 0, 0);
      }
      return 0;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr && hdr->hwndFrom == s->upDown && hdr->code == UDN_DELTAPOS) {
        Step(hwnd, s, reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
        return TRUE;  // the up-down keeps its position: the picker holds the value
      }
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      return 0;
    case DTM_GETSYSTEMTIME: {
      auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (!out) return LRESULT(GDT_ERROR);
      if (s->none) return LRESULT(GDT_NONE);
      *out = ToSystemTime(s->editor->dateTime());
      return LRESULT(GDT_VALID);
    }
    case DTM_SETSYSTEMTIME: {
      if (wParam == GDT_NONE) {
        if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & DTS_SHOWNONE)) return FALSE;
        s->none = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      }
      const auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (wParam != GDT_VALID || !st) return FALSE;
      const QDateTime t = FromSystemTime(*st);
      // An impossible date or one outside the range is refused, not clamped.
      if (!t.isValid() || !InRange(s, t)) return FALSE;
      s->editor->setDateTime(t);
      s->none = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case DTM_GETRANGE: {
      auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (!out) return 0;
      out[0] = ToSystemTime(s->editor->minimumDateTime());
      out[1] = ToSystemTime(s->editor->maximumDateTime());
      return LRESULT(GDTR_MIN | GDTR_MAX);
    }
    case DTM_SETRANGE: {
      const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (!in) return FALSE;
      const QDateTime lo = (wParam & GDTR_MIN) ? FromSystemTime(in[0]) : s->editor->minimumDateTime();
      const QDateTime hi = (wParam & GDTR_MAX) ? FromSystemTime(in[1]) : s->editor->maximumDateTime();
      if (!lo.isValid() || !hi.isValid() || hi < lo) return FALSE;
      s->editor->setDateTimeRange(lo, hi);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case DTM_SETFORMAT: {
      const char* f = reinterpret_cast<const char*>(lParam);
      s->editor->setDisplayFormat(f && *f ? QtFormat(f) : StyleFormat(DWORD(GetWindowLongPtr(hwnd, GWL_STYLE))));
      s->editor->setCurrentSectionIndex(0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case DTM_GETMONTHCAL:
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const RECT a = ArrowRect(hwnd);
      if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & DTS_UPDOWN) && p.x >= a.left && p.x < a.right) SetDropped(hwnd, s, !s->dropped);
      return 0;
    }
    case WM_KEYDOWN: {
      const int sections = s->editor->sectionCount();
      int index = s->editor->currentSectionIndex();
      switch (int(wParam)) {
        case VK_UP: Step(hwnd, s, 1); break;
        case VK_DOWN: Step(hwnd, s, -1); break;
        case VK_LEFT: if (index > 0) s->editor->setCurrentSectionIndex(index - 1); break;
        case VK_RIGHT: if (index + 1 < sections) s->editor->setCurrentSectionIndex(index + 1); break;
        case VK_F4: if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & DTS_UPDOWN)) SetDropped(hwnd, s, !s->dropped); break;
        case VK_ESCAPE: SetDropped(hwnd, s, false); break;
        default: break;
      }
      return 0;
    }
    case WM_KILLFOCUS:
      SetDropped(hwnd, s, false);
      break;
    case WM_ENABLE:
      if (s->upDown) EnableWindow(s->upDown, BOOL(wParam));
      break;
    case WM_SIZE:
      if (s->upDown) {
        const int w = ArrowWidth();
        SetWindowPos(s->upDown, nullptr, LOWORD(lParam) - w, 0, w, HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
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
