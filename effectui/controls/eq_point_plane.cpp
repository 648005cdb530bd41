/*
 * A control with draggable points over a plot, and the small dialog that edits one point's two
 * numbers. Points are stored as values in the x and y ranges; painting and hit testing map them to
 * pixels, and mouse moves map back. WindowProc drives the gestures: HitTest picks a point and
 * records it in `dragIndex_`, moves pass through AcceptPointValue and SetPoint, and EndDrag closes
 * the drag. Changes are reported through PointChanged and a message posted to the parent window.
 */
#include "effectui/controls/eq_point_plane.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void CopyText(char* to, size_t size, const char* from) {
  if (from == nullptr) from = "";
  std::snprintf(to, size, "%s", from);
}

// The divisor of a mapping, never zero: an empty range or plot maps every
// value onto its first edge instead of dividing by zero.
float Span(float a, float b) { return b - a != 0.0f ? b - a : 1.0f; }

constexpr UINT kEditX = 1066, kEditY = 102;
constexpr UINT kTextIds[4] = {1064, 1065, 1062, 1063};

}  // namespace

CPointField::CPointField(CWnd* owner, DrawCallback callback) : owner_(owner), callback_(callback) {}

CPointField::~CPointField() = default;

// Takes the host's screen rectangle as the plot, in this control's client coordinates once its
// window exists; before that the corners stay screen coordinates. It also sets both maxima to the
// pixel size, so ranges are to be set after attaching.
void CPointField::AttachToHost(CWnd* host, int, int flags, int transparency) {
  flags_ = flags;
  transparency_ = transparency;
  if (host == nullptr) return;
  RECT r{};
  host->GetWindowRect(&r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  if (GetSafeHwnd() != nullptr) {
    ::ScreenToClient(GetSafeHwnd(), &corners[0]);
    ::ScreenToClient(GetSafeHwnd(), &corners[1]);
  }
  plotRect_ = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  xMax_ = static_cast<float>(r.right - r.left);
  yMax_ = static_cast<float>(r.bottom - r.top);
}

// A null entry keeps the picture already there. A handle that is no bitmap ends the loading with
// 0, though the ones before it stay loaded. The handles are used at each paint and must live as
// long as the field.
int CPointField::LoadPointBitmaps(const HBITMAP* bitmaps, int count) {
  if (bitmaps == nullptr) return 0;
  count = std::clamp(count, 0, kMaxPoints);
  for (int i = 0; i < count; ++i) {
    if (bitmaps[i] == nullptr) continue;
    BITMAP info{};
    if (GetObject(bitmaps[i], sizeof info, &info) == 0) return 0;
    pictures_[i] = Picture{bitmaps[i], info.bmWidth / 2, info.bmHeight / 2};
    hitRadius_ = std::max<int>(info.bmWidth, info.bmHeight);
  }
  return count;
}

void CPointField::SetXRange(float minimum, float maximum, int, int) {
  xMin_ = minimum;
  xMax_ = maximum;
}

// Any `mappingValid` but 1 makes ValueToPixel answer (0, 0) for every point.
void CPointField::SetYRange(float minimum, float maximum, int mappingValid, int) {
  yMin_ = minimum;
  yMax_ = maximum;
  mappingValid_ = mappingValid;
}

// A range may run backwards, such as 100 to 0: std::clamp needs its lower bound first, hence min
// and max.
PointValue CPointField::Clamped(PointValue v) const {
  v.x = std::clamp(v.x, std::min(xMin_, xMax_), std::max(xMin_, xMax_));
  v.y = std::clamp(v.y, std::min(yMin_, yMax_), std::max(yMin_, yMax_));
  return v;
}

int CPointField::AddPoint(int bitmapIndex, PointValue value) {
  const int n = Count();
  if (n >= kMaxPoints) return -1;
  Point& p = points_[n];
  p = Point{};
  const PointValue v = Clamped(value);
  p.x = v.x;
  p.y = v.y;
  p.bitmapIndex = std::clamp(bitmapIndex, 0, kMaxPoints - 1);
  count_ = n + 1;
  return n;
}

void CPointField::SetDefault(int index, PointValue value) {
  if (!Valid(index)) return;
  points_[index].defaultX = value.x;
  points_[index].defaultY = value.y;
}

void CPointField::SetWheel(int index, int value) {
  if (Valid(index)) points_[index].wheel = value;
}

int CPointField::GetWheel(int index) const { return Valid(index) ? points_[index].wheel : 0; }

void CPointField::SetPointTexts(int index, const char* name, const char* xLabel, const char* yLabel,
                                COLORREF infoFill, COLORREF infoText) {
  if (!Valid(index)) return;
  CopyText(points_[index].name, kTextSize, name);
  CopyText(points_[index].xLabel, kTextSize, xLabel);
  CopyText(points_[index].yLabel, kTextSize, yLabel);
  infoFill_ = infoFill;
  infoText_ = infoText;
}

void CPointField::SetPointValueTexts(int index, float x, float y) {
  if (!Valid(index)) return;
  std::snprintf(points_[index].xText, kTextSize, "%.1f", x);
  std::snprintf(points_[index].yText, kTextSize, "%.1f", y);
}

void CPointField::SetPoint(int index, PointValue value) {
  if (!Valid(index)) return;
  const PointValue v = Clamped(value);
  points_[index].x = v.x;
  points_[index].y = v.y;
}

// Clamps the stored point to the current range before reading it, hence not const: a point at 80
// reads 50 after the range shrank to 0..50, and stays at 50 if the range widens again.
PointValue CPointField::GetPoint(int index) {
  if (!Valid(index)) return {};
  SetPoint(index, PointValue{points_[index].x, points_[index].y});
  return PointValue{points_[index].x, points_[index].y};
}

void CPointField::SetHidden(int index, bool hidden) {
  if (Valid(index)) points_[index].hidden = hidden ? 1 : 0;
}

void CPointField::SetAxisTexts(const char* xName, const char* yName, const char* xUnit, const char* yUnit) {
  const char* texts[4] = {xName, yName, xUnit, yUnit};
  for (int i = 0; i < 4; ++i) CopyText(axisTexts_[i], sizeof axisTexts_[i], texts[i]);
}

// Pixel rows grow downwards, so y counts from the maximum: with a plot 200 pixels high from 0 and
// a range of -20..20, the value 10 lands at 200 / 40 * (20 - 10) = 50.
POINT CPointField::ValueToPixel(PointValue v) const {
  if (mappingValid_ != 1) return POINT{0, 0};
  const RECT& r = plotRect_;
  const float px = r.left + (r.right - r.left) / Span(xMin_, xMax_) * (v.x - xMin_);
  const float py = r.top + (r.bottom - r.top) / Span(yMin_, yMax_) * (yMax_ - v.y);
  return POINT{std::clamp(static_cast<int>(px), static_cast<int>(std::min(r.left, r.right)),
                          static_cast<int>(std::max(r.left, r.right))),
               std::clamp(static_cast<int>(py), static_cast<int>(std::min(r.top, r.bottom)),
                          static_cast<int>(std::max(r.top, r.bottom)))};
}

// The inverse, but unclamped: a pixel outside the plot gives a value outside the range, which
// SetPoint limits later.
PointValue CPointField::PixelToValue(POINT p) const {
  const RECT& r = plotRect_;
  const float w = r.right - r.left != 0 ? static_cast<float>(r.right - r.left) : 1.0f;
  const float h = r.bottom - r.top != 0 ? static_cast<float>(r.bottom - r.top) : 1.0f;
  return PointValue{xMin_ + (xMax_ - xMin_) / w * static_cast<float>(p.x - r.left),
                    yMax_ + (yMax_ - yMin_) / h * static_cast<float>(r.top - p.y)};
}

// Finds the visible point nearest to a client position. A hit has side effects the callers build
// on: the mouse pointer jumps to the point's centre, `*where` becomes that centre in screen
// coordinates, and `dragIndex_` holds the point. A miss leaves `*where` alone and `dragIndex_` at
// -1.
int CPointField::HitTest(POINT* where) {
  dragIndex_ = -1;
  if (where == nullptr) return -1;
  // Squared distances avoid a root. The limit is 1.41 times the radius: with 10, a point 14 pixels
  // away (196 < 200) is hit, one 15 away (225) is not. On a tie the lower index wins.
  int64_t best = 2LL * hitRadius_ * hitRadius_;
  int found = -1;
  POINT at{};
  for (int i = 0; i < Count(); ++i) {
    if (points_[i].hidden) continue;
    const POINT p = ValueToPixel(PointValue{points_[i].x, points_[i].y});
    const int64_t dx = p.x - where->x, dy = p.y - where->y;
    const int64_t d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      found = i;
      at = p;
    }
  }
  if (found < 0) return -1;
  if (GetSafeHwnd() != nullptr) ::ClientToScreen(GetSafeHwnd(), &at);
  ::SetCursorPos(at.x, at.y);
  *where = at;
  dragIndex_ = found;
  return found;
}

// Posted, so the parent handles it after the current message. The index travels in 16 bits: no
// point, -1, arrives as 65535.
void CPointField::Notify(int index) {
  if (HWND parent = ::GetParent(GetSafeHwnd()))
    ::PostMessage(parent, WM_POINTFIELD_CHANGED, static_cast<WPARAM>(index & 0xFFFF), 0);
}

void CPointField::EndDrag(bool release) {
  for (Point& p : points_) p.selected = 0;
  PointChanged(-2);
  Invalidate(FALSE);
  Notify(dragIndex_);
  // Notify needed the index, and ReleaseCapture sends WM_CAPTURECHANGED at once: with `dragIndex_`
  // already -1 that handler does not end the drag a second time.
  dragIndex_ = -1;
  if (release && ::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
}

bool CPointField::EditPointValues(POINT screen, PointValue* value) {
  RegisterValueInputTemplate();
  CValueInput dialog(this, screen, *value, axisTexts_);
  if (dialog.DoModal() == IDOK) *value = dialog.Value();
  return true;  // the values as they came back: unchanged after Cancel
}

// Draws the box for the last selected point and then clears the selection, so it shows again only
// after a press or move has selected a point anew.
void CPointField::DrawPointInfo(HDC dc) {
  int last = -1;
  for (int i = 0; i < Count(); ++i)
    if (points_[i].selected) last = i;
  if (last < 0) return;
  const Point& p = points_[last];
  const POINT at = ValueToPixel(PointValue{p.x, p.y});
  const int left = std::max(0, static_cast<int>(at.x) - 85), top = std::max(0, static_cast<int>(at.y) - 50);
  const int height = (flags_ & kTallInfo) ? 39 : 25;
  HBRUSH fill = CreateSolidBrush(infoFill_);
  HPEN pen = CreatePen(PS_SOLID, 1, infoFill_ + 100);
  // 8 points in pixels, rounded; the minus asks for character height. At 96 dpi, (768 + 36) / 72
  // gives 11.
  HFONT font = CreateFont(-(8 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                          "Arial");
  HGDIOBJ oldBrush = SelectObject(dc, fill), oldPen = SelectObject(dc, pen), oldFont = SelectObject(dc, font);
  Rectangle(dc, left, top, left + 85, top + height);
  SetBkColor(dc, infoFill_);
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, infoText_);
  auto text = [&](int x, int y, const char* s) { TextOut(dc, left + x, top + y, s, static_cast<int>(std::strlen(s))); };
  text(5, 1, p.name);
  text(5, 11, p.xLabel);
  text(45, 11, p.xText);
  text(5, 25, p.yLabel);
  text(50, 25, p.yText);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(fill);
  DeleteObject(pen);
  DeleteObject(font);
  for (Point& q : points_) q.selected = 0;
}

// Builds the picture in a memory bitmap and copies it in one go, which keeps the screen from
// flickering. A callback replaces both the background and the foreground drawing; points and info
// box still come on top.
void CPointField::Paint(HDC target) {
  RECT client{};
  GetClientRect(&client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  HBITMAP buffer = CreateCompatibleBitmap(target, w, h);
  HGDIOBJ oldBuffer = SelectObject(dc, buffer);
  SetBkMode(dc, TRANSPARENT);
  if (callback_ != nullptr) {
    callback_(owner_, dc);
  } else {
    DrawBackground(dc);
    DrawForeground(dc);
  }
  HDC pictureDc = CreateCompatibleDC(target);
  BLENDFUNCTION blend{};
  // Negative means opaque, above 255 is capped. The other blend fields stay 0, so alpha in the
  // bitmap itself is not used.
  blend.SourceConstantAlpha = static_cast<BYTE>(transparency_ < 0 ? 255 : std::min(transparency_, 255));
  for (int i = 0; i < Count(); ++i) {
    const Point& p = points_[i];
    const Picture& pic = pictures_[p.bitmapIndex];
    if (p.hidden || pic.bitmap == nullptr) continue;
    const POINT at = ValueToPixel(PointValue{p.x, p.y});
    HGDIOBJ old = SelectObject(pictureDc, pic.bitmap);
    AlphaBlend(dc, at.x - pic.halfWidth, at.y - pic.halfHeight, pic.halfWidth * 2, pic.halfHeight * 2, pictureDc, 0,
               0, pic.halfWidth * 2, pic.halfHeight * 2, blend);
    SelectObject(pictureDc, old);
  }
  DeleteDC(pictureDc);
  if (!(flags_ & kNoInfo)) DrawPointInfo(dc);
  BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBuffer);
  DeleteObject(buffer);
  DeleteDC(dc);
}

LRESULT CPointField::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
      Paint(dc);
      ::EndPaint(GetSafeHwnd(), &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so erasing would just flicker.
      return 1;
    case WM_LBUTTONDOWN: {
      // Captured even on a miss, so that the button's release arrives here wherever it happens.
      SetCapture();
      POINT p = PointOf(lParam);
      const int hit = HitTest(&p);
      if (hit >= 0) points_[hit].selected = 1;
      PointChanged(-1);
      Invalidate(FALSE);
      Notify(hit);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (dragIndex_ < 0) return 0;
      // Also reached when a wheel turn or double click left `dragIndex_` set with no button down:
      // the first plain move ends that.
      if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != MK_LBUTTON) {
        EndDrag(true);
        return 0;
      }
      const int i = dragIndex_;
      PointValue v = PixelToValue(PointOf(lParam));
      // AcceptPointValue sees the raw position, before a held axis is restored. A refused move
      // leaves the point where it is, yet the parent is still told.
      if (AcceptPointValue(i, v)) {
        if (flags_ & kKeepY) v.y = points_[i].y;
        if (flags_ & kKeepX) v.x = points_[i].x;
        SetPoint(i, v);
        PointChanged(i);
        Invalidate(FALSE);
        points_[i].selected = 1;
      }
      Notify(i);
      return 0;
    }
    case WM_LBUTTONUP:
      EndDrag(true);
      return 0;
    case WM_CAPTURECHANGED:
      if (dragIndex_ >= 0) EndDrag(false);
      return 0;
    case WM_LBUTTONDBLCLK: {
      if (!(flags_ & kDoubleClickReset)) return 0;
      POINT p = PointOf(lParam);
      const int hit = HitTest(&p);
      if (hit >= 0) SetPoint(hit, PointValue{points_[hit].defaultX, points_[hit].defaultY});
      PointChanged(hit);
      Invalidate(FALSE);
      Notify(hit);
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_POINTFIELD_WHEEL: {
      POINT p{};
      ::GetCursorPos(&p);
      ::ScreenToClient(GetSafeHwnd(), &p);
      const int delta = msg == WM_MOUSEWHEEL ? GET_WHEEL_DELTA_WPARAM(wParam) : static_cast<int>(wParam);
      const int hit = HitTest(&p);
      // Turns add up until SetWheel sets the value; a standard notch is 120.
      if (hit >= 0) points_[hit].wheel += delta;
      Notify(hit);
      return 0;
    }
    case WM_RBUTTONDOWN: {
      if (!(flags_ & kRightClickInput)) return 0;
      POINT p = PointOf(lParam);
      const int hit = HitTest(&p);
      if (hit < 0) return 0;
      PointValue v{points_[hit].x, points_[hit].y};
      // HitTest turned `p` into screen coordinates, where the dialog opens. Cancel leaves `v` as
      // it was, and that value still goes through the acceptance below.
      EditPointValues(p, &v);
      if (AcceptPointValue(hit, v)) {
        SetPoint(hit, v);
        Invalidate(FALSE);
        Notify(hit);
      }
      return 0;
    }
    default:
      break;
  }
  return CStatic::WindowProc(msg, wParam, lParam);
}

CValueInput::CValueInput(CWnd* parent, POINT screen, PointValue value, const char (*axisTexts)[10])
    : CBeautyDialog(kTemplate, parent, kBeautyFlags), screen_(screen), value_(value) {
  if (axisTexts != nullptr)
    for (int i = 0; i < 4; ++i) CopyText(texts_[i], sizeof texts_[i], axisTexts[i]);
}

BOOL CValueInput::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  SetWindowPos(nullptr, screen_.x, screen_.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  for (int i = 0; i < 4; ++i)
    if (CWnd* c = GetDlgItem(static_cast<int>(kTextIds[i]))) c->SetWindowText(texts_[i]);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value_.x);
  if (CWnd* c = GetDlgItem(kEditX)) c->SetWindowText(text);
  std::snprintf(text, sizeof text, "%.1f", value_.y);
  if (CWnd* c = GetDlgItem(kEditY)) c->SetWindowText(text);
  return TRUE;
}

// The fields are read before the base class closes the dialog; one that does not exist keeps the
// value passed in.
void CValueInput::OnOK() {
  char text[20];
  auto read = [&](UINT id, float fallback) {
    CWnd* c = GetDlgItem(static_cast<int>(id));
    if (c == nullptr) return fallback;
    text[0] = 0;
    c->GetWindowText(text, sizeof text);
    return static_cast<float>(std::atof(text));  // no number reads as 0
  };
  value_.x = read(kEditX, value_.x);
  value_.y = read(kEditY, value_.y);
  CBeautyDialog::OnOK();
}

LRESULT CValueInput::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The dialog has no caption, so dragging its surface moves it, with the corner kept 20 pixels up
  // and left of the cursor.
  if (msg == WM_MOUSEMOVE && (wParam & MK_LBUTTON)) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    SetWindowPos(nullptr, cursor.x - 20, cursor.y - 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return 0;
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// Adds the template once; later calls find it by its number and return. EditPointValues calls this
// before it builds the dialog.
void RegisterValueInputTemplate() {
  ui::dlg::ResourceModule& module = ui::dlg::ProgramModule();
  if (module.FindDialog(CValueInput::kTemplate) != nullptr) return;
  ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_BORDER;
  t.cx = 174;
  t.cy = 39;
  t.items = {
      {"Button", 1, "OK", 130, 4, 40, 14, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
      {"Button", 2, "&Cancel", 130, 21, 40, 14, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0},
      {"Edit", static_cast<int>(kEditX), "", 44, 4, 40, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0},
      {"Edit", static_cast<int>(kEditY), "", 44, 21, 40, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0},
      {"Static", 1064, "INPUT:", 4, 6, 38, 8, WS_VISIBLE, 0},
      {"Static", 1065, "OUTPUT:", 4, 23, 38, 8, WS_VISIBLE, 0},
      {"Static", 1062, "[dB]", 88, 6, 38, 8, WS_VISIBLE, 0},
      {"Static", 1063, "[dB]", 88, 23, 38, 8, WS_VISIBLE, 0},
  };
  module.AddDialog(CValueInput::kTemplate, t);
}

}  // namespace rx
