/*
 * Paints windows from skin pictures and runs a control that picks an X/Y pair over a blended
 * picture. The dialog and the plain window offer a message first to their drag state, then paint
 * the border on WM_NCPAINT and the inside on WM_ERASEBKGND, and pass the rest to the base class.
 * The control keeps values, fractions, crosshair and blend in step: the setters go from value to
 * position through Recalc, the mouse goes from position to value through ValuesFromPosition, and
 * both end in Blend and a repaint.
 */
#include "guikit/legacy/legacy_paint.h"
#include "guikit/legacy/bitmap_windows.h"

#include "guikit/legacy/skin_description.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

void MoveBy(CWnd* window, const RECT& rect, BOOL repaint, int dx, int dy) {
  if (!window || !window->GetSafeHwnd()) return;
  window->MoveWindow(rect.left + dx, rect.top + dy, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

int MetricOr(int index, int fallback) {
  const int v = GetSystemMetrics(index);
  return v == 0 ? fallback : v;
}

// The macros keep the sign: during a captured drag the mouse can be left of or above the window,
// which gives negative coordinates.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The wheel goes to the window under the cursor, which may be another one.
void ForwardWheel(WPARAM wParam) {
  POINT cursor{};
  GetCursorPos(&cursor);
  HWND under = WindowFromPoint(cursor);
  if (under) ::SendMessage(under, WM_QVGUI_MOUSEWHEEL, WPARAM(GET_WHEEL_DELTA_WPARAM(wParam)), 0);
}

}  // namespace

// Skin rectangles count from the outer corner, child positions from inside frame and caption,
// hence the subtraction: a rectangle at (10, 50) with a caption lands at (7, 28). The size is
// kept.
void PlaceAtSkinRect(CWnd* window, const RECT& rect, BOOL repaint, BOOL hasCaption) {
  MoveBy(window, rect, repaint, -kSkinFrame, -kSkinFrame - (hasCaption ? kSkinCaption : 0));
}

void PlaceAtSkinRectMetrics(CWnd* window, const RECT& rect, BOOL repaint, BOOL hasCaption) {
  const int frame = MetricOr(SM_CXDLGFRAME, kSkinFrame);
  const int caption = MetricOr(SM_CYCAPTION, kSkinCaption);
  MoveBy(window, rect, repaint, -frame, -frame - (hasCaption ? caption : 0));
}

void PlaceMeterAtSkinRect(CWnd* window, const RECT& rect, BOOL repaint) {
  MoveBy(window, rect, repaint, -kSkinFrame, -kSkinFrame);
}

bool CSkinDragState::Handle(CWnd* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (draggable) {
        window->SetCapture();
        start = PointOf(lParam);
        dragging = TRUE;
      }
      return false;
    case WM_MOUSEMOVE:
      if (!dragging) return false;
      {
        // Both points are in client coordinates and the window moves with the mouse, so start
        // needs no update: pressed at x 10 and now at 14, the window moves 4 right and the cursor
        // is at 10 again.
        const POINT p = PointOf(lParam);
        RECT r{};
        window->GetWindowRect(&r);
        CWnd* parent = window->GetParent();
        // MoveWindow wants parent client coordinates for a child window but screen coordinates for
        // a top-level one.
        if (parent && (window->GetStyle() & WS_CHILD)) parent->ScreenToClient(&r);
        window->MoveWindow(r.left + p.x - start.x, r.top + p.y - start.y, r.right - r.left, r.bottom - r.top, TRUE);
      }
      *result = 0;
      return true;
    case WM_LBUTTONUP:
      if (dragging) {
        ReleaseCapture();
        dragging = FALSE;
      }
      return false;
    case WM_MOUSEWHEEL:
      ForwardWheel(wParam);
      *result = 1;
      return true;
    default:
      return false;
  }
}

// The strips leave the caption's middle and the client area untouched. The caption strips are f by
// k on the window and b by g in the picture, so 19 picture rows are stretched to 24 when k is 24.
void PaintSkinFrame(HDC dc, CDIB& picture, int width, int height, int f, int k, int b, int g) {
  if (!dc || !picture.HasBitmap()) return;
  CDC cdc;
  cdc.Attach(dc);
  const int pw = picture.GetWidth(), ph = std::abs(picture.GetHeight());
  struct Strip {
    int x, y, w, h, sx, sy, sw, sh;
  };
  // Picture rectangles count rows from the top; the drawing call counts
  // them from the bottom of a bottom-up picture.
  const Strip strips[] = {
      {0, 0, width, f, 0, 0, pw, f},
      {0, f, f, k, 0, b, b, g},
      {width - f, f, f, k, pw - b, b, b, g},
      {f, height - f, width - 2 * f, f, f, ph - f, pw - 2 * f, f},
      {0, f + k, f, height - f - k, 0, b + g, b, ph - b - g},
      {width - f, f + k, f, height - f - k, pw - b, b + g, b, ph - b - g},
  };
  for (const Strip& s : strips) {
    if (s.w <= 0 || s.h <= 0 || s.sw <= 0 || s.sh <= 0) continue;
    // Turns a row counted from the top into one counted from the bottom: in a picture 100 high, a
    // strip of 3 rows at row 0 is asked for at 97, one at row 97 at 0.
    picture.DrawStretched(&cdc, s.x, s.y, s.w, s.h, s.sx, ph - s.sy - s.sh, s.sw, s.sh);
  }
  cdc.Detach();
}

// ---- CBitmapDialog ----------------------------------------------------------

CBitmapDialog::CBitmapDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), templateId_(templateId), parent_(parent) {}

// ownsPictures_ starts at 0 and this class never sets it; a derived class that sets it hands both
// pictures over for deletion.
CBitmapDialog::~CBitmapDialog() {
  if (ownsPictures_) {
    delete frame_;
    delete second_;
  }
}

BOOL CBitmapDialog::Create() { return CDialog::Create(templateId_, parent_); }

// Call this before Create: OnInitDialog runs during creation and takes the window size from the
// frame picture.
int CBitmapDialog::SetPictures(CDIB* frame, CDIB* second, int flags) {
  frame_ = frame;
  second_ = second;
  drag_.draggable = (flags & 1) ? TRUE : FALSE;
  return 1;
}

BOOL CBitmapDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (frame_ && frame_->HasBitmap()) {
    RECT r{};
    GetWindowRect(&r);
    if (CWnd* parent = GetParent(); parent && (GetStyle() & WS_CHILD)) parent->ScreenToClient(&r);
    MoveWindow(r.left, r.top, frame_->GetWidth(), std::abs(frame_->GetHeight()), TRUE);
  }
  return TRUE;
}

LRESULT CBitmapDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (drag_.Handle(this, msg, wParam, lParam, &result)) return result;
  // Returning 0 without calling the base keeps the system from drawing its own frame over the
  // strips; with no picture the base gets the message.
  if (msg == WM_NCPAINT && frame_ && frame_->HasBitmap()) {
    RECT w{};
    GetWindowRect(&w);
    HDC dc = ::GetWindowDC(m_hWnd);
    PaintSkinFrame(dc, *frame_, w.right - w.left, w.bottom - w.top, MetricOr(SM_CXDLGFRAME, 3),
                   MetricOr(SM_CYCAPTION, 24), kSkinFrame, kSkinCaption);
    ::ReleaseDC(m_hWnd, dc);
    return 0;
  }
  if (msg == WM_ERASEBKGND) {
    if (!frame_ || !frame_->HasBitmap()) return 1;
    RECT c{};
    GetClientRect(&c);
    CDC dc;
    dc.Attach(reinterpret_cast<HDC>(wParam));
    // The inside of the window picture: from column 3, ending 3 rows above
    // the picture's bottom (counted from the bottom row for the call).
    frame_->DrawSection(&dc, 0, 0, c.right, c.bottom, kSkinFrame, kSkinFrame, FALSE);
    dc.Detach();
    return 1;
  }
  return CDialog::WindowProc(msg, wParam, lParam);
}

// ---- CBitmapWnd -------------------------------------------------------------

BOOL CBitmapWnd::Create(const char* name, const RECT& rect, CWnd* parent, int showCommand, DWORD style) {
  static const char* const kClass = [] {
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(intptr_t(6 + 1));
    wc.lpszClassName = "RxBitmapWnd";
    RegisterClass(&wc);
    return "RxBitmapWnd";
  }();
  parent_ = parent;
  style_ = style;
  if (!CreateEx(0, kClass, name, style, rect, parent, 0)) return FALSE;
  // The placement sets show state and restored rectangle together, so a window that starts
  // maximised still knows the size to return to.
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  wp.flags = WPF_SETMINPOSITION;
  wp.showCmd = UINT(showCommand);
  wp.ptMinPosition = POINT{0, 0};
  wp.ptMaxPosition = POINT{-GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER)};
  wp.rcNormalPosition = rect;
  SetWindowPlacement(&wp);
  return TRUE;
}

int CBitmapWnd::SetPictures(CDIB* picture, CDIB* second, int flags) {
  picture_ = picture;
  second_ = second;
  flags_ = flags;
  drag_.draggable = (flags & kDraggable) ? TRUE : FALSE;
  return 1;
}

LRESULT CBitmapWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (drag_.Handle(this, msg, wParam, lParam, &result)) return result;
  if (msg == WM_NCPAINT) {
    if (flags_ == kNoFrame) return 0;
    if (flags_ != kSystemFrame && picture_ && picture_->HasBitmap()) {
      RECT w{};
      GetWindowRect(&w);
      HDC dc = ::GetWindowDC(m_hWnd);
      PaintSkinFrame(dc, *picture_, w.right - w.left, w.bottom - w.top, MetricOr(SM_CXBORDER, 3),
                     MetricOr(SM_CYCAPTION, 24), kSkinPageFrame, kSkinCaption);
      ::ReleaseDC(m_hWnd, dc);
      return 0;
    }
  }
  if (msg == WM_ERASEBKGND) {
    if (!picture_ || !picture_->HasBitmap()) return 1;
    RECT c{};
    GetClientRect(&c);
    CDC dc;
    dc.Attach(reinterpret_cast<HDC>(wParam));
    picture_->DrawSection(&dc, 0, 0, c.right, c.bottom, 0, 0, TRUE);
    dc.Detach();
    return 1;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

// ---- CDualRingCtrl ----------------------------------------------------------

CDualRingCtrl::CDualRingCtrl() : display_(static_cast<const CDIB*>(nullptr)) {
  pen_ = CreatePen(PS_SOLID, 1, 0x0AC80A);
}

CDualRingCtrl::~CDualRingCtrl() {
  if (pen_) DeleteObject(pen_);
}

void CDualRingCtrl::Setup(CDIB* base, CDIB* overlay, int left, int top, int right, int bottom, COLORREF crosshair,
                          int mode) {
  if (pen_) DeleteObject(pen_);
  pen_ = CreatePen(PS_SOLID, 1, crosshair);
  base_ = base;
  overlay_ = overlay;
  source_ = RECT{left, top, right, bottom};
  mode_ = mode;
  fx_ = fy_ = 0;
  // The copy gives display_ its size, which Blend compares with source_; when it fails, the empty
  // picture makes Blend return early.
  if (!CopySkinRect(&display_, base, left, top, right, bottom)) display_.Free();
  Recalc();
}

void CDualRingCtrl::SetXRange(int minimum, int maximum, int defaultValue) {
  x_ = Axis{minimum, maximum, defaultValue, defaultValue};
  Recalc();
}

void CDualRingCtrl::SetYRange(int minimum, int maximum, int defaultValue) {
  y_ = Axis{minimum, maximum, defaultValue, defaultValue};
  Recalc();
}

void CDualRingCtrl::SetXValue(int value) {
  if (value == x_.value) return;
  // std::clamp needs its bounds in order, but a range may run backwards: with 100 to 0 the limits
  // are swapped here, and value 25 gives the fraction -75 / -100 = 0.75 in Recalc.
  x_.value = std::clamp(value, std::min(x_.minimum, x_.maximum), std::max(x_.minimum, x_.maximum));
  Recalc();
}

void CDualRingCtrl::SetYValue(int value) {
  if (value == y_.value) return;
  y_.value = std::clamp(value, std::min(y_.minimum, y_.maximum), std::max(y_.minimum, y_.maximum));
  Recalc();
}

// The window ends up shown and can still get mouse messages, but Paint draws nothing; the brief
// hiding makes the parent repaint the area beneath.
void CDualRingCtrl::Hide() {
  visible_ = false;
  if (!m_hWnd) return;
  ShowWindow(SW_HIDE);
  ShowWindow(SW_SHOW);
  Invalidate(FALSE);
}

void CDualRingCtrl::Show() {
  visible_ = true;
  if (!m_hWnd) return;
  ShowWindow(SW_SHOW);
  Invalidate(FALSE);
}

// Goes from values to fractions, crosshair and blend. It posts nothing to the parent, so a parent
// may call the setters while handling WM_DUALRING_CHANGED without starting a loop.
void CDualRingCtrl::Recalc() {
  // A range of width 0 would divide by zero: it stands at its minimum.
  const int xr = x_.maximum - x_.minimum, yr = y_.maximum - y_.minimum;
  fx_ = xr != 0 ? float(x_.value - x_.minimum) / float(xr) : 0.0f;
  fy_ = yr != 0 ? float(y_.value - y_.minimum) / float(yr) : 0.0f;
  cross_.x = area_.left + int(float(area_.right - area_.left) * fx_);
  // Y grows upwards: 25 in a range of 0 to 100 on an area 200 high puts the crosshair at 200 - 50
  // = 150.
  cross_.y = area_.bottom - int(float(area_.bottom - area_.top) * fy_);
  Blend();
  if (m_hWnd) Invalidate(FALSE);
}

// The reverse of Recalc, for the mouse. The crosshair stays at the pixel hit, while the fractions
// come from the truncated value: x 51 of 200 in a range of 0 to 100 gives 25 and 0.25, not 0.255.
void CDualRingCtrl::ValuesFromPosition() {
  const int w = area_.right - area_.left, h = area_.bottom - area_.top;
  const int xr = x_.maximum - x_.minimum, yr = y_.maximum - y_.minimum;
  const int dx = w > 0 ? int(int64_t(cross_.x - area_.left) * xr / w) : 0;
  const int dy = h > 0 ? int(int64_t(area_.bottom - cross_.y) * yr / h) : 0;
  x_.value = x_.minimum + dx;
  y_.value = y_.minimum + dy;
  fx_ = xr != 0 ? float(dx) / float(xr) : 0.0f;
  fy_ = yr != 0 ? float(dy) / float(yr) : 0.0f;
  Blend();
  if (m_hWnd) {
    Invalidate(FALSE);
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_DUALRING_CHANGED, WPARAM(this), 0);
  }
}

void CDualRingCtrl::Blend() {
  if (!base_ || !overlay_) return;
  if (!display_.HasBitmap() || display_.GetBitCount() != 24 || !display_.Bits()) return;
  const int w = display_.GetWidth(), h = display_.GetHeight();
  // Both pictures must be 24-bit and hold the shown rectangle: the blend
  // reads them pixel by pixel.
  auto holds = [&](const CDIB* p) {
    return p->HasBitmap() && p->Bits() && p->GetBitCount() == 24 && p->GetHeight() > 0 && source_.left >= 0 &&
           source_.top >= 0 && source_.right <= p->GetWidth() && source_.bottom <= p->GetHeight() &&
           p->BitsSize() >= size_t(p->GetStride()) * size_t(p->GetHeight());
  };
  if (!holds(base_) || !holds(overlay_) || source_.right - source_.left != w || source_.bottom - source_.top != h) {
    std::memset(display_.Bits(), 10, display_.BitsSize());
    return;
  }
  uint8_t a[256], l[256];
  // With mode bit 0 the level factor runs from 1 to 2, else from 0 to 2: at fy_ 0.5 the value 100
  // becomes 150 or stays 100, and results above 255 are capped.
  const float fy = (mode_ & 1) ? fy_ * 0.5f + 0.5f : fy_;
  for (int v = 0; v < 256; ++v) {
    a[v] = uint8_t(int(float(v) * fx_));
    l[v] = uint8_t(std::min(255, int(float(v) * fy * 2)));
  }
  const size_t stride = size_t(display_.GetStride());
  for (int row = 0; row < h; ++row) {
    const int imageRow = source_.top + row;
    const uint8_t* b = base_->Bits() + size_t(base_->GetHeight() - 1 - imageRow) * size_t(base_->GetStride()) +
                       size_t(source_.left) * 3;
    const uint8_t* o = overlay_->Bits() +
                       size_t(overlay_->GetHeight() - 1 - imageRow) * size_t(overlay_->GetStride()) +
                       size_t(source_.left) * 3;
    uint8_t* d = display_.Bits() + size_t(h - 1 - row) * stride;
    for (int i = 0; i < w * 3; i += 3) {
      // Mixes the overlay in by fx_: with 0.5, base 100 and overlay 200 give 100 + 100 - 50 = 150.
      // For fractions of 0 to 1 the sum stays within a byte.
      for (int c = 0; c < 3; ++c) d[i + c] = uint8_t(b[i + c] + a[o[i + c]] - a[b[i + c]]);
      // A pixel's bytes are blue, green, red, so the Y value scales blue with mode bit 0 and red
      // without it.
      if (mode_ & 1) {
        d[i] = l[d[i]];
      } else {
        d[i + 2] = l[d[i + 2]];
      }
    }
  }
}

void CDualRingCtrl::Paint(HDC dc) {
  if (!visible_) return;
  CDC cdc;
  cdc.Attach(dc);
  display_.Draw(&cdc, 0, 0);
  cdc.Detach();
  HGDIOBJ old = SelectObject(dc, pen_);
  // LineTo leaves out its end point, so the arms cover 3 pixels on either side of the centre, cut
  // at the area's edges.
  MoveToEx(dc, std::max<int>(area_.left, cross_.x - 3), cross_.y, nullptr);
  LineTo(dc, std::min<int>(cross_.x + 4, area_.right - 1), cross_.y);
  MoveToEx(dc, cross_.x, std::max<int>(area_.top, cross_.y - 3), nullptr);
  LineTo(dc, cross_.x, std::min<int>(cross_.y + 4, area_.bottom - 1));
  SelectObject(dc, old);
}

LRESULT CDualRingCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  if (HandleSkinPaint(m_hWnd, msg, [this](HDC dc, const RECT&) { Paint(dc); }, &painted)) return painted;
  switch (msg) {
    case WM_SIZE:
      GetClientRect(&area_);
      break;
    case WM_LBUTTONDOWN:
      SetCapture();
      cross_ = PointOf(lParam);
      dragging_ = TRUE;
      ValuesFromPosition();
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) {
        POINT p = PointOf(lParam);
        // Capture delivers moves from outside too. The inner max keeps the bounds in order when
        // the area is empty.
        p.x = std::clamp<int>(p.x, area_.left, std::max<int>(area_.left, area_.right - 1));
        p.y = std::clamp<int>(p.y, area_.top, std::max<int>(area_.top, area_.bottom - 1));
        // A move within the same pixel would repeat the blend and the message to the parent for
        // nothing.
        if (p.x != cross_.x || p.y != cross_.y) {
          cross_ = p;
          ValuesFromPosition();
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = FALSE;
        ReleaseCapture();
      }
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_LBUTTONUP, WPARAM(mode_), lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      x_.value = x_.defaultValue;
      y_.value = y_.defaultValue;
      Recalc();
      if (CWnd* parent = GetParent()) {
        // Recalc does not notify, so the reset has to.
        parent->PostMessage(WM_DUALRING_CHANGED, WPARAM(this), 0);
        parent->PostMessage(WM_LBUTTONDBLCLK, WPARAM(mode_), lParam);
      }
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
