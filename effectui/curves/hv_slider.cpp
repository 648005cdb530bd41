/*
 * Turns mouse, key and zoom commands into a window start_ to end_ inside min_ to max_ and paints
 * the result. WindowProc reduces mouse positions to along and across the track, so that the drag
 * code needs no orientation; Press stores part_, grab_ and dragCentre_, which Move reads until
 * Release. User changes store the new values first, then call Notify and Repaint, while the
 * setters repaint without telling the parent. Painting and hit testing share PixelOf and
 * HandleWidth, so a change of geometry must suit both.
 */
#include "effectui/curves/hv_slider.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "guikit/framework/skin_data.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

UINT HV_Slider::RangeChangedMessage() {
  // Windows gives the same number to everyone who registers the same string, so the parent can
  // compare against this value; the static asks once.
  static const UINT message = ::RegisterWindowMessage(kRangeChangedName);
  return message;
}

bool HV_Slider::RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASS wc{};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all; the two redraw styles repaint
    // the whole slider on a resize, since every position depends on the client size.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    // RegisterClass fails when the class exists already, and finding it with GetClassInfo then
    // counts as success.
    return ::RegisterClass(&wc) != 0 || ::GetClassInfo(nullptr, kClassName, &wc);
  }();
  return registered;
}

HV_Slider::HV_Slider() {
  RegisterWindowClass();
  (void)RangeChangedMessage();
}

HV_Slider::HV_Slider(bool arrows, bool focusRect, bool edges3d, bool keyboard, bool mirrored) : HV_Slider() {
  arrows_ = arrows;
  focusRect_ = focusRect;
  edges3d_ = edges3d;
  keyboard_ = keyboard;
  mirrored_ = mirrored;
}

BOOL HV_Slider::Create(const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, kClassName, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// Trims each end against its own limit: in a range of 0 to 10 a window of -2 to 5 becomes 0 to 5.
void HV_Slider::ClampWindow() {
  start_ = std::max(start_, min_);
  end_ = std::min(end_, max_);
}

// Orders the mark, then cuts it to the range. The second end is pulled along, so a mark wholly
// outside shrinks to a point at the limit: 12 to 15 in a range of 0 to 10 becomes 10 to 10.
void HV_Slider::ClampMark() {
  if (markStart_ > markEnd_) std::swap(markStart_, markEnd_);
  if (markStart_ < min_) {
    markStart_ = min_;
    markEnd_ = std::max(markEnd_, markStart_);
  }
  if (markEnd_ > max_) {
    markEnd_ = max_;
    markStart_ = std::min(markStart_, markEnd_);
  }
}

void HV_Slider::Repaint() {
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void HV_Slider::SetRange(double a, double b) {
  min_ = std::min(a, b);
  max_ = std::max(a, b);
  // For an inverted slider 20 to 100 is stored as -100 to -20. The pair holds both results before
  // either member is written.
  if (inverted_) std::tie(min_, max_) = std::pair(-max_, -min_);
  ClampWindow();
  Repaint();
}

void HV_Slider::SetWindow(double start, double end) {
  // The arguments come in the caller's sign, so 2 to 5 is stored as -5 to -2 when inverted; Start
  // and End hand back the stored sign.
  start_ = inverted_ ? -end : start;
  end_ = inverted_ ? -start : end;
  ClampWindow();
  Repaint();
}

void HV_Slider::SetMark(double start, double end) {
  markStart_ = inverted_ ? -end : start;
  markEnd_ = inverted_ ? -start : end;
  ClampMark();
  Repaint();
}

void HV_Slider::ShowMark(bool on) {
  if (markShown_ == on) return;
  markShown_ = on;
  Repaint();
}

void HV_Slider::SetVertical(bool vertical) {
  // The two flags have opposite meanings, so unequal values mean that the orientation is already
  // the one asked for.
  if (horizontal_ != vertical) return;
  horizontal_ = !vertical;
  Repaint();
}

void HV_Slider::SetInverted(bool on) {
  if (inverted_ == on) return;
  inverted_ = on;
  // Negating reverses the order, so each pair also swaps to keep the smaller value first. Applying
  // it twice gives the old values back.
  auto flip = [](double& a, double& b) { std::tie(a, b) = std::pair(-b, -a); };
  flip(min_, max_);
  flip(start_, end_);
  flip(markStart_, markEnd_);
  Repaint();
}

void HV_Slider::SetColors(COLORREF body, COLORREF arrow, COLORREF face, COLORREF background) {
  body_ = body, arrow_ = arrow, face_ = face, background_ = background;
  Repaint();
}

bool HV_Slider::CreateZoomButtons() {
  // Set before anything can fail, because HandleWidth depends on it: at a thickness of 16 the
  // handles shrink from 12 to 6 pixels.
  buttons_ = true;
  // The pictures lie beside the skin description; without them no button
  // is made and the slider keeps the geometry of one with buttons.
  const std::string path = rx::GetSkinDescriptionPath();
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  auto found = [&](const char* name) {
    // With an error code a file system failure reads as a missing picture instead of throwing.
    std::error_code e;
    return std::filesystem::exists(dir / (std::string(name) + ".jpg"), e) ||
           std::filesystem::exists(dir / (std::string(name) + ".bmp"), e);
  };
  if (!found("hv_slider_buttons_standard") || !found("hv_slider_buttons_pressed")) return false;
  if (!GetSafeHwnd()) return false;
  const UINT ids[4] = {kZoomPlusH, kZoomMinusH, kZoomPlusV, kZoomMinusV};
  const char* texts[4] = {"+", "-", "+", "-"};
  for (int i = 0; i < 4; ++i) {
    zoomButtons_[i] = std::make_unique<CButton>();
    zoomButtons_[i]->Create(texts[i], WS_CHILD | BS_PUSHBUTTON, RECT{0, 0, 14, 14}, this, ids[i]);
  }
  return true;
}

// Without a window the rectangle stays zero, and StepCount then gives 0, which Move, Key and Zoom
// test before dividing.
int HV_Slider::Length() const {
  RECT c{};
  if (GetSafeHwnd()) ::GetClientRect(m_hWnd, &c);
  return horizontal_ ? c.right : c.bottom;
}

int HV_Slider::Thickness() const {
  RECT c{};
  if (GetSafeHwnd()) ::GetClientRect(m_hWnd, &c);
  return horizontal_ ? c.bottom : c.right;
}

int HV_Slider::HandleWidth() const { return buttons_ ? Thickness() * 3 / 8 : Thickness() * 3 / 4; }

// The pixels a handle can travel: a 200 by 16 client without buttons has handles of 12 and leaves
// 176 steps. It goes negative when the slider is shorter than two handles.
int HV_Slider::StepCount() const { return Length() - 2 * HandleWidth(); }

// Gives the near edge of the start handle for a value, rounded to a pixel: 0.25 of a range 0 to 1
// over 176 steps is 44. The end handle is drawn one handle width further on, so equal values put
// the handles side by side. An empty range maps to 0.
int HV_Slider::PixelOf(double v) const {
  const double span = max_ - min_;
  if (span == 0) return 0;
  return static_cast<int>(StepCount() * (v - min_) / span + 0.5);
}

// SendMessage returns after the parent has handled the code, so callers must have stored the new
// values before this call.
void HV_Slider::Notify(int code) {
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  if (parent && parent->GetSafeHwnd())
    ::SendMessage(parent->GetSafeHwnd(), RangeChangedMessage(), static_cast<WPARAM>(code),
                  reinterpret_cast<LPARAM>(m_hWnd));
}

void HV_Slider::Press(int along, int across) {
  if (GetSafeHwnd()) ::SetFocus(m_hWnd);
  Repaint();
  if (dragging_) return;
  const int d = HandleWidth(), t = Thickness();
  const int a = PixelOf(start_), b = PixelOf(end_);
  if (across < 0 || across >= t) return;
  // The parts are 0 for the start handle, 1 for the end handle and 2 for the body. With d = 12, a
  // = 44 and b = 100 the start handle covers 44 to 55 and the end handle 112 to 123.
  int part = -1, centre = 0;
  if (along >= a && along < a + d) {
    part = 0;
    centre = a + d / 2;
  } else if (along >= b + d && along < b + 2 * d) {
    part = 1;
    centre = b + d + d / 2;
  } else if (along > a + d && along < b + d) {
    part = 2;
    centre = (a + d + b + d) / 2;
  }
  if (part < 0) return;
  dragging_ = true;
  part_ = part;
  // The distance from the part's centre is kept, so that the part does not jump to the pointer on
  // the first move.
  grab_ = along - centre;
  dragCentre_ = start_ + (end_ - start_) * 0.5;
  // Capture keeps the moves and the button release coming when the pointer leaves the slider.
  if (GetSafeHwnd()) ::SetCapture(m_hWnd);
}

// Works back from the centre of the dragged part to a value. With d = 12, 176 steps and a range of
// 0 to 1, a start handle centred on pixel 94 has its edge at 88 and gives 0.5.
void HV_Slider::Move(int along) {
  if (!dragging_) return;
  const int d = HandleWidth(), s = StepCount();
  if (s <= 0) return;
  const double span = max_ - min_;
  const int pos = along - grab_;
  int code;
  if (part_ == 0) {
    start_ = min_ + static_cast<double>(pos - d / 2) / s * span;
    // A mirrored drag puts the other end equally far from the centre stored by Press: around 0.5,
    // a start of 0.2 gives an end of 0.8. It must come before start_ is limited by end_.
    if (mirrored_) end_ = std::min(std::max(2 * dragCentre_ - start_, start_), max_);
    start_ = std::min(std::max(start_, min_), end_);
    code = kStartMoved;
  } else if (part_ == 1) {
    // The end handle's centre lies one and a half handle widths after the pixel of its value.
    end_ = min_ + static_cast<double>(pos - 3 * d / 2) / s * span;
    if (mirrored_) start_ = std::min(std::max(2 * dragCentre_ - end_, min_), end_);
    end_ = std::min(std::max(end_, start_), max_);
    code = kEndMoved;
  } else {
    const double w = end_ - start_;
    const double g = min_ + static_cast<double>(pos - d) / s * span;
    start_ = g - w / 2;
    end_ = g + w / 2;
    // At a limit the body stops with its width kept: a width of 0.4 around 0.1 in a range from 0
    // becomes 0 to 0.4.
    if (start_ <= min_) start_ = min_, end_ = min_ + w;
    if (end_ >= max_) end_ = max_, start_ = max_ - w;
    code = kBothMoved;
  }
  Notify(code);
  Repaint();
}

void HV_Slider::Release() {
  if (!dragging_) return;
  // Cleared before the parent hears of it, so that its handler finds the drag over.
  dragging_ = false;
  Notify(kDragEnded);
  if (GetSafeHwnd() && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  Repaint();
}

void HV_Slider::DoubleClick(int along, int) {
  if (dragging_) return;
  const int d = HandleWidth();
  if (!(along > PixelOf(start_) + d && along < PixelOf(end_) + d)) return;
  // The flag alone is not enough: if the window was changed after the whole range was shown, this
  // is a new window to save. So 0.2 to 0.5 goes to the whole range and back, but a change in
  // between is saved in its place.
  if (!wholeShown_ || start_ != min_ || end_ != max_) {
    if (!(start_ == min_ && end_ == max_ && !wholeShown_)) savedStart_ = start_, savedEnd_ = end_;
    else savedStart_ = min_, savedEnd_ = max_;
    start_ = min_;
    end_ = max_;
    wholeShown_ = true;
  } else {
    start_ = savedStart_;
    end_ = savedEnd_;
    wholeShown_ = false;
  }
  Notify(kBothMoved);
  Repaint();
}

void HV_Slider::Key(int vk) {
  if (!keyboard_ || (::GetKeyState(VK_CONTROL) & 0x8000) != 0) return;
  const int up = horizontal_ ? VK_RIGHT : VK_DOWN, down = horizontal_ ? VK_LEFT : VK_UP;
  if (vk != up && vk != down) return;
  const int steps = StepCount();
  if (steps <= 0 || max_ == min_) return;
  // One step is one pixel of handle travel. Both ends are rounded to that grid first: over 100
  // steps of a range 0 to 10, a start of 2.04 is step 20, and one step up gives 2.1.
  const double step = (max_ - min_) / steps;
  int s = static_cast<int>((start_ - min_) / step + 0.5), e = static_cast<int>((end_ - min_) / step + 0.5);
  const int by = vk == up ? 1 : -1;
  int code;
  if ((::GetKeyState(VK_LSHIFT) & 0x8000) != 0) {
    s += by;
    code = kStartMoved;
  } else if ((::GetKeyState(VK_RSHIFT) & 0x8000) != 0) {
    e += by;
    code = kEndMoved;
  } else {
    s += by;
    e += by;
    code = kBothMoved;
  }
  s = std::clamp(s, 0, steps);
  e = std::clamp(e, 0, steps);
  start_ = min_ + s * step;
  end_ = min_ + e * step;
  Notify(code);
  Repaint();
}

void HV_Slider::Zoom(bool plus) {
  const int steps = StepCount();
  if (steps <= 0 || max_ == min_) return;
  const double step = (max_ - min_) / steps;
  int s = static_cast<int>((start_ - min_) / step + 0.5), e = static_cast<int>((end_ - min_) / step + 0.5);
  const int w = e - s;
  if (plus) {
    // Half of the cut comes off each side: 40 steps at a factor of 0.5 lose 10 at both ends. At a
    // factor of 1 they would meet, and s goes back by one.
    int f = static_cast<int>(w * zoomFactor_) / 2;
    if (w <= 1) f = 0;
    e -= f;
    s += f;
    if (s == e) s -= 1;
  } else {
    int f = static_cast<int>(w * zoomFactor_);
    // A tiny window would give no growth by the factor, so it gains two steps on each side.
    if (w <= 1 || f == 0) f = 2;
    s -= f;
    e += f;
  }
  s = std::clamp(s, 0, steps);
  e = std::clamp(e, 0, steps);
  start_ = min_ + s * step;
  end_ = min_ + e * step;
  Notify(kBothMoved);
  Repaint();
}

void HV_Slider::Paint(HDC hdc) {
  CDC dc;
  dc.Attach(hdc);
  RECT c{};
  GetClientRect(&c);
  if (!horizontal_) ClampWindow();
  const int d = HandleWidth(), t = Thickness();
  const int a = PixelOf(start_), b = PixelOf(end_);
  // Along the track and across it, for either orientation.
  auto rect = [&](int a0, int c0, int a1, int c1) {
    return horizontal_ ? RECT{a0, c0, a1, c1} : RECT{c0, a0, c1, a1};
  };
  CBrush black(RGB(0, 0, 0));
  auto box = [&](const RECT& r, COLORREF fill, bool outline) {
    dc.FillSolidRect(&r, fill);
    if (outline) dc.FrameRect(&r, &black);
  };
  box(c, background_, true);
  const int inset = buttons_ ? 2 : 0;
  box(rect(a, inset, a + d, t - inset), face_, true);
  box(rect(b + d, inset, b + 2 * d, t - inset), face_, true);
  // The body reaches one pixel into both handles and is drawn after them, so that the outlines
  // coincide.
  if (b + d + 1 > a + d - 1) box(rect(a + d - 1, buttons_ ? 2 : 0, b + d + 1, buttons_ ? t - 2 : t), body_, true);
  if (markShown_ && markStart_ < end_ && markEnd_ > start_) {
    // The mark is cut to the visible window and shifted by d, because the body starts one handle
    // width after the start pixel.
    RECT m = rect(d + std::max(PixelOf(markStart_), a), 1, d + std::min(PixelOf(markEnd_), b), t - 1);
    dc.FillSolidRect(&m, 0x96FFFF);
  }
  // The handle must go back to WindowProc, which still needs it for EndPaint.
  dc.Detach();
}

LRESULT HV_Slider::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The casts keep the sign: during a captured drag the pointer can be left of or above the
  // slider.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  const int along = horizontal_ ? x : y, across = horizontal_ ? y : x;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    // Paint fills the whole client area, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    // Without this a dialog takes the arrow keys to move the focus and Key gets none.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: Press(along, across); return 0;
    case WM_MOUSEMOVE: Move(along); return 0;
    case WM_LBUTTONUP: Release(); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(along, across); return 0;
    case WM_KEYDOWN: Key(static_cast<int>(wParam)); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Repaint(); break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kZoomPlusH:
        case kZoomPlusV: Zoom(true); return 0;
        case kZoomMinusH:
        case kZoomMinusV: Zoom(false); return 0;
        default: break;
      }
      break;
    default: break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}
