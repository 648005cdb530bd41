// The date-time picker: the value, its range, the display format and the
// stepping of one field at a time belong to a hidden Qt date-time editor;
// the window draws its text, a drop-down arrow or (with DTS_UPDOWN) an
// up-down child, and tells its parent about changes. The arrow opens a month
// calendar popup below the picker (DTN_DROPDOWN); a day chosen there becomes
// the date, the time of day kept, and a click outside closes it
// (DTN_CLOSEUP).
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
  HWND calendar = nullptr;  // the month popup, made when first dropped
  QDate month;              // the first day of the month it shows
  bool dropped = false;
  bool none = false;  // DTS_SHOWNONE: no value
  // The range the program set (or the picker's own, 1752 to 9999). Kept
  // here because the editor pins its range to the shown day whenever its
  // format has no date fields, which would refuse every other day.
  QDateTime lo, hi;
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

// The month popup: a title row with the previous and next month at its ends,
// then six weeks from Monday.
constexpr const char* kCalendarClass = "rx.DateTimeCalendar";
constexpr const char* kPickerProp = "rx.dtp.picker";
constexpr int kCellWidth = 22, kCellHeight = 16, kTitleHeight = 20, kWeeks = 6;
constexpr int kCalendarWidth = 7 * kCellWidth, kCalendarHeight = kTitleHeight + kWeeks * kCellHeight;

LRESULT CalendarProc(HWND, UINT, WPARAM, LPARAM);

QDate FirstShown(const QDate& month) { return month.addDays(1 - month.dayOfWeek()); }

void SetDropped(HWND hwnd, PickerState* s, bool dropped) {
  if (s->dropped == dropped) return;
  if (dropped && !s->calendar) {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc;
      wc.lpfnWndProc = CalendarProc;
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.lpszClassName = kCalendarClass;
      registered = RegisterClass(&wc) != 0;
    }
    s->calendar = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kCalendarClass, "",
                                 WS_POPUP | WS_BORDER, 0, 0, kCalendarWidth + 2, kCalendarHeight + 2, hwnd,
                                 nullptr, nullptr, nullptr);
    if (!s->calendar) return;  // no popup, no drop-down
    // A popup's owner is the picker's top-level window, so the popup keeps
    // its picker by name.
    SetProp(s->calendar, kPickerProp, hwnd);
  }
  s->dropped = dropped;
  NMHDR hdr;
  NotifyParentEx(hwnd, &hdr, dropped ? DTN_DROPDOWN : DTN_CLOSEUP);
  if (dropped) {
    const QDate d = s->editor->date();
    s->month = QDate(d.year(), d.month(), 1);
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    SetWindowPos(s->calendar, HWND_TOPMOST, wr.left, wr.bottom, kCalendarWidth + 2, kCalendarHeight + 2,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(s->calendar, nullptr, TRUE);
    SetCapture(s->calendar);
  } else {
    if (GetCapture() == s->calendar) ReleaseCapture();
    ShowWindow(s->calendar, SW_HIDE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void PaintCalendar(HWND popup, PickerState* s, HDC dc) {
  RECT c{};
  GetClientRect(popup, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = SelectObject(dc, FontOf(static_cast<HWND>(GetProp(popup, kPickerProp))));
  SetBkMode(dc, TRANSPARENT);
  RECT title{0, 0, kCalendarWidth, kTitleHeight};
  FillRect(dc, &title, GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const std::string name = s->month.toString(QStringLiteral("MMMM yyyy")).toStdString();
  DrawText(dc, name.c_str(), -1, &title, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  RECT prev{0, 0, kCellWidth, kTitleHeight}, next{kCalendarWidth - kCellWidth, 0, kCalendarWidth, kTitleHeight};
  DrawText(dc, "<", -1, &prev, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  DrawText(dc, ">", -1, &next, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  const QDate first = FirstShown(s->month), chosen = s->editor->date();
  for (int i = 0; i < 7 * kWeeks; ++i) {
    const QDate d = first.addDays(i);
    RECT cell{(i % 7) * kCellWidth, kTitleHeight + (i / 7) * kCellHeight, (i % 7 + 1) * kCellWidth,
              kTitleHeight + (i / 7 + 1) * kCellHeight};
    const bool pickable = d >= s->editor->minimumDate() && d <= s->editor->maximumDate();
    if (d == chosen) FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(d == chosen ? COLOR_HIGHLIGHTTEXT
                                  : (d.month() == s->month.month() && pickable) ? COLOR_WINDOWTEXT
                                                                                : COLOR_GRAYTEXT));
    const std::string day = std::to_string(d.day());
    DrawText(dc, day.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, oldFont);
}

void Paint(HWND hwnd, PickerState* s, HDC dc) {
  RECT c{};
  GetClientRect(hwnd, &c);
  const DWORD style = DWORD(GetWindowLongPtr(hwnd, GWL_STYLE));
  const bool enabled = !(style & WS_DISABLED);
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

// A format without date fields pins the editor to the shown day; the
// picker's own range is put back, so any day can still be set.
void SetFormatKeepingRange(PickerState* s, const QString& format) {
  s->editor->setDisplayFormat(format);
  s->editor->setDateTimeRange(s->lo, s->hi);
}

// A value set by the program or the calendar: within the picker's range,
// whatever day the editor was pinned to.
void SetValue(PickerState* s, const QDateTime& t) {
  s->editor->setDateTimeRange(s->lo, s->hi);
  s->editor->setDateTime(t);
}

bool InRange(const PickerState* s, const QDateTime& t) {
  return t >= s->lo && t <= s->hi;
}

LRESULT CalendarProc(HWND popup, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND picker = static_cast<HWND>(GetProp(popup, kPickerProp));
  PickerState* s = picker ? Pickers().Find(picker) : nullptr;
  if (!s || !s->editor) return DefWindowProc(popup, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      return PaintWith(popup, [&](HDC dc) { PaintCalendar(popup, s, dc); });
    case WM_ERASEBKGND:
      return TRUE;
    case WM_LBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (p.x < 0 || p.y < 0 || p.x >= kCalendarWidth || p.y >= kCalendarHeight) {
        SetDropped(picker, s, false);  // a click outside closes without a choice
        return 0;
      }
      if (p.y < kTitleHeight) {
        if (p.x < kCellWidth) s->month = s->month.addMonths(-1);
        if (p.x >= kCalendarWidth - kCellWidth) s->month = s->month.addMonths(1);
        InvalidateRect(popup, nullptr, TRUE);
        return 0;
      }
      const int i = ((p.y - kTitleHeight) / kCellHeight) * 7 + p.x / kCellWidth;
      const QDateTime chosen(FirstShown(s->month).addDays(i), s->editor->time());
      if (!InRange(s, chosen)) return 0;  // days outside the range cannot be chosen
      const bool changed = s->none || chosen != s->editor->dateTime();
      SetValue(s, chosen);
      s->none = false;
      SetDropped(picker, s, false);
      if (changed) NotifyChange(picker, s);
      return 0;
    }
    default:
      return DefWindowProc(popup, msg, wParam, lParam);
  }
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
      s->lo = s->editor->minimumDateTime();
      s->hi = s->editor->maximumDateTime();
      SetFormatKeepingRange(s, StyleFormat(DWORD(GetWindowLongPtr(hwnd, GWL_STYLE))));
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
      SetValue(s, t);
      s->none = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case DTM_GETRANGE: {
      auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (!out) return 0;
      out[0] = ToSystemTime(s->lo);
      out[1] = ToSystemTime(s->hi);
      return LRESULT(GDTR_MIN | GDTR_MAX);
    }
    case DTM_SETRANGE: {
      const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (!in) return FALSE;
      const QDateTime lo = (wParam & GDTR_MIN) ? FromSystemTime(in[0]) : s->lo;
      const QDateTime hi = (wParam & GDTR_MAX) ? FromSystemTime(in[1]) : s->hi;
      if (!lo.isValid() || !hi.isValid() || hi < lo) return FALSE;
      s->lo = lo;
      s->hi = hi;
      s->editor->setDateTimeRange(lo, hi);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case DTM_SETFORMAT: {
      const char* f = reinterpret_cast<const char*>(lParam);
      SetFormatKeepingRange(s, f && *f ? QtFormat(f) : StyleFormat(DWORD(GetWindowLongPtr(hwnd, GWL_STYLE))));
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
    case WM_DESTROY:
      if (s->calendar) {
        if (GetCapture() == s->calendar) ReleaseCapture();
        DestroyWindow(s->calendar);
        s->calendar = nullptr;
      }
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
    case WM_ERASEBKGND: {
      // The text is drawn over what erasing left, so that a subclass may
      // lay a picture under it.
      RECT c{};
      GetClientRect(hwnd, &c);
      const bool enabled = !(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_DISABLED);
      FillRect(reinterpret_cast<HDC>(wParam), &c, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
      return TRUE;
    }
    default:
      break;
  }
  return ControlDefProc(hwnd, msg, wParam, lParam);
}

}  // namespace rx::ui::ctl
