// The curve window's axes, visible ranges, magnification, owner requests
// and drawing with the mouse.
#include <algorithm>
#include <cmath>

#include "effectui/curves/hv_freehand.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

// Both of these modes place x by its logarithm; any other mode is treated as linear.
bool Logarithmic(int mode) { return mode == HV_Freehand::kAxisLog || mode == HV_Freehand::kAxisNotes; }
// A logarithmic axis cannot reach 0 Hz: its lower end stops here.
constexpr double kLogFloor = 1e-3;

// The logarithms of a visible range's ends, kept for the next call: a
// paint maps every column through the same range.
struct LogRange {
  // The callers pass a lower end of at least kLogFloor, so the -1 here matches no real range and
  // the first call computes.
  double a = -1, b = -1, logA = 0, span = 0;
};
// The result refers to the one shared record, which the next call with another range overwrites.
// Use it before calling again.
const LogRange& LogOf(double a, double b) {
  static LogRange last;  // user-interface thread only
  if (a != last.a || b != last.b) {
    last.a = a;
    last.b = b;
    last.logA = std::log(a);
    last.span = std::log(b) - last.logA;
  }
  return last;
}

}  // namespace

// A paintW_ of 0 or more takes the place of the window's own width. Without a window the rectangle
// stays zero and the width is 0, so callers test for w < 2 before dividing by w - 1.
int HV_Freehand::ClientWidth() const {
  if (paintW_ >= 0) return paintW_;
  RECT c{};
  if (GetSafeHwnd()) ::GetClientRect(m_hWnd, &c);
  return c.right;
}

int HV_Freehand::ClientHeight() const {
  if (paintH_ >= 0) return paintH_;
  RECT c{};
  if (GetSafeHwnd()) ::GetClientRect(m_hWnd, &c);
  return c.bottom;
}

// The column is not clamped: an x outside the visible range gives a column left of 0 or right of
// the last one. On a linear range of 0 to 100 in a window 201 wide, 50 gives 0.5 * 200 = column
// 100.
int HV_Freehand::XToPixel(double x) const {
  const int w = ClientWidth();
  if (w < 2) return 0;
  double t;
  if (Logarithmic(xMode_)) {
    // The upper end is held a little above the lower one, so the logarithmic span is never 0 and
    // the division below stays finite.
    const double a = std::max<double>(axes_[0].lo, kLogFloor), b = std::max<double>(axes_[0].hi, a * 1.0001);
    const LogRange& l = LogOf(a, b);
    t = (std::log(std::max(x, kLogFloor)) - l.logA) / l.span;
  } else {
    t = (x - axes_[0].lo) / (axes_[0].hi - axes_[0].lo);
  }
  return static_cast<int>(t * (w - 1));
}

// Goes the other way from XToPixel but holds the column inside the window, so a pointer dragged
// outside reads the nearest end. Halfway along a logarithmic range of 20 to 20000 lies sqrt(20 *
// 20000), about 632, and not 10010.
double HV_Freehand::PixelToX(int px) const {
  const int w = ClientWidth();
  const double t = w > 1 ? std::clamp(static_cast<double>(px) / (w - 1), 0.0, 1.0) : 0.0;
  if (Logarithmic(xMode_)) {
    const double a = std::max<double>(axes_[0].lo, kLogFloor), b = std::max<double>(axes_[0].hi, a * 1.0001);
    const LogRange& l = LogOf(a, b);
    return std::exp(l.logA + t * l.span);
  }
  return axes_[0].lo + t * (axes_[0].hi - axes_[0].lo);
}

int HV_Freehand::IndexAtPixel(int px, int n) const {
  const int w = ClientWidth();
  if (n < 2 || w < 2) return 0;
  // The whole range shown linearly keeps the exact integer spread.
  if (!Logarithmic(xMode_) && axes_[0].lo == axes_[0].min && axes_[0].hi == axes_[0].max)
    return static_cast<int>(static_cast<int64_t>(px) * (n - 1) / (w - 1));
  // The n values are spread over the whole range, not the visible one, so the fraction is taken
  // from min and max. With a whole range of 0 to 100, 50 to 100 visible and 101 values, column 0
  // reads 50 and gives index 50.
  const double f = (PixelToX(px) - axes_[0].min) / (axes_[0].max - axes_[0].min);
  return std::clamp(static_cast<int>(std::lround(f * (n - 1))), 0, n - 1);
}

// Like IndexAtPixel, but the part between two values is kept. With 5 values in a window 9 wide,
// column 3 gives 3 * 4 / 8 = 1.5 where IndexAtPixel gives 1.
double HV_Freehand::PlaceAtPixel(int px, int n) const {
  const int w = ClientWidth();
  if (n < 2 || w < 2) return 0;
  if (!Logarithmic(xMode_) && axes_[0].lo == axes_[0].min && axes_[0].hi == axes_[0].max)
    return static_cast<double>(px) * (n - 1) / (w - 1);
  const double f = (PixelToX(px) - axes_[0].min) / (axes_[0].max - axes_[0].min);
  return std::clamp(f * (n - 1), 0.0, static_cast<double>(n - 1));
}

// Rows count downwards, so the fraction is turned over. A value beyond the visible range lands on
// the first or last row. With a range of 0 to 1 and 101 rows, 0.25 gives 0.75 * 100 = row 75.
int HV_Freehand::AxisToPixelY(double v) const {
  const int h = ClientHeight();
  const double f = std::clamp((v - axes_[1].lo) / (axes_[1].hi - axes_[1].lo), 0.0, 1.0);
  // Rounded half away from zero, as lround does for these non-negative rows.
  return static_cast<int>((1.0 - f) * (h - 1) + 0.5);
}

// Takes a stored value, not an axis value: the scale is applied first and, on a dB axis, the
// conversion to dB after it. A scaled 0.5 is drawn at about -6 dB.
int HV_Freehand::ValueToPixelY(double value, float scale) const {
  const double v = value * scale;
  if (yMode_ == kAxisDb) {
    // Zero and negative values have no logarithm. The negated test also catches NaN, so all of
    // these end on the bottom row.
    if (!(v > 0)) return AxisToPixelY(axes_[1].lo);
    // A row is a fraction of a dB: the float logarithm (half the cost, a
    // millionth of a dB off) finds the same row, wherever a float reaches.
    const double db = v < 1e38 ? 20.0 * static_cast<double>(std::log10(static_cast<float>(v))) : 20.0 * std::log10(v);
    return AxisToPixelY(db);
  }
  return AxisToPixelY(v);
}

// The result is in axis units, thus dB on a dB axis; DrawTo turns it into a linear value itself. A
// window of one row or none gives the lower end.
double HV_Freehand::PixelToY(int py) const {
  const int h = ClientHeight();
  const double f = h > 1 ? 1.0 - std::clamp(static_cast<double>(py) / (h - 1), 0.0, 1.0) : 0.0;
  return axes_[1].lo + f * (axes_[1].hi - axes_[1].lo);
}

// Asks the parent window for a curve's data. With send the call returns after the parent has
// handled the message; otherwise the message is queued and the data comes later. A bad curve
// number or a missing parent window makes this a no-op.
void HV_Freehand::RefreshCurve(int curve, int mode, bool send) {
  CWnd* owner = GetParent();
  if (!Valid(curve) || owner == nullptr || owner->GetSafeHwnd() == nullptr) return;
  const auto w = reinterpret_cast<WPARAM>(m_hWnd);
  // The mode goes into the low word and the curve into the high word: mode 2 for curve 1 travels
  // as 0x00010002.
  const LPARAM l = MAKELPARAM(static_cast<WORD>(mode), static_cast<WORD>(curve));
  if (send)
    ::SendMessage(owner->GetSafeHwnd(), WM_CURVE_DATA_REQUEST, w, l);
  else
    ::PostMessage(owner->GetSafeHwnd(), WM_CURVE_DATA_REQUEST, w, l);
}

void HV_Freehand::DestroyPopupWindows() {
  // The read-out lives in the graph itself; a drag in progress ends here.
  if (drawing_ != 0 && GetSafeHwnd() && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  drawing_ = 0;
}

// Any axis other than 0 means y. The ranges stay as they are, so a caller that changes the unit
// must set them too; redraw can be left off to group several changes into one repaint.
void HV_Freehand::SetAxisMode(int axis, int mode, bool redraw) {
  (axis == 0 ? xMode_ : yMode_) = mode;
  if (redraw) RedrawAll();
}

// A pair that is empty or reversed is ignored for its axis, and the old whole range stays. The
// visible ranges are then fitted into the new whole ranges, so this must run before a
// SetVisibleRange that relies on them.
void HV_Freehand::SetWholeRanges(double xMinimum, double xMaximum, double yMinimum, double yMaximum) {
  if (xMaximum > xMinimum) axes_[0].min = xMinimum, axes_[0].max = xMaximum;
  if (yMaximum > yMinimum) axes_[1].min = yMinimum, axes_[1].max = yMaximum;
  auto keep = [](double& a, double& b, double lo, double hi) {
    a = std::clamp(a, lo, hi);
    b = std::clamp(b, lo, hi);
    // Nothing of the old view may be left: 80 to 100 clamped into 0 to 50 becomes 50 to 50, and
    // the whole range is shown instead.
    if (b <= a) a = lo, b = hi;
  };
  keep(axes_[0].lo, axes_[0].hi, axes_[0].min, axes_[0].max);
  keep(axes_[1].lo, axes_[1].hi, axes_[1].min, axes_[1].max);
  RedrawAll();
}

void HV_Freehand::GetWholeRange(int axis, double* minimum, double* maximum) const {
  if (minimum) *minimum = axis == 0 ? axes_[0].min : axes_[1].min;
  if (maximum) *maximum = axis == 0 ? axes_[0].max : axes_[1].max;
}

// Cuts the request to the whole range before judging its width. A refusal leaves both range and
// picture alone. With a whole range of 0 to 20000, a width of 1 is refused and a width of 2 is
// just accepted.
bool HV_Freehand::SetVisibleRange(int axis, double minimum, double maximum) {
  const double lo = axis == 0 ? axes_[0].min : axes_[1].min, hi = axis == 0 ? axes_[0].max : axes_[1].max;
  minimum = std::max(minimum, lo);
  maximum = std::min(maximum, hi);
  // Zoom stops at 1:10000 of the whole range.
  if (!(maximum > minimum) || (maximum - minimum) * 10000.0 < (hi - lo)) return false;
  (axis == 0 ? axes_[0].lo : axes_[1].lo) = minimum;
  (axis == 0 ? axes_[0].hi : axes_[1].hi) = maximum;
  RedrawAll();
  return true;
}

void HV_Freehand::GetVisibleRange(int axis, double* minimum, double* maximum) const {
  if (minimum) *minimum = axis == 0 ? axes_[0].lo : axes_[1].lo;
  if (maximum) *maximum = axis == 0 ? axes_[0].hi : axes_[1].hi;
}

// A factor near 0 is refused, since DrawTo divides by it. The result tells whether anything
// changed; repainting is left to the caller.
bool HV_Freehand::SetCurveScale(int curve, float factor) {
  if (!Valid(curve) || std::fabs(factor) < 1e-6f || std::fabs(curves_[curve].scale - factor) < 1e-6f) return false;
  curves_[curve].scale = factor;
  return true;
}

void HV_Freehand::RedrawAll() {
  ++redraws_;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void HV_Freehand::SetWheelZoom(bool enabled, int axis, double step) {
  wheel_ = enabled;
  // Forced to 0 or 1, because Wheel swaps the axes with 1 - wheelAxis_.
  wheelAxis_ = axis == 1 ? 1 : 0;
  wheelStep_ = step;
}

void HV_Freehand::ScrollAxis(int axis, double fraction) {
  const double mn = axis == 0 ? axes_[0].min : axes_[1].min, mx = axis == 0 ? axes_[0].max : axes_[1].max;
  const double lo = axis == 0 ? axes_[0].lo : axes_[1].lo, hi = axis == 0 ? axes_[0].hi : axes_[1].hi;
  const double w = hi - lo;
  double a = lo + w * fraction, b = hi + w * fraction;
  // At an end the range is slid back with its width kept; SetVisibleRange alone would cut it and
  // so zoom in. With a whole range of 0 to 100, moving 70 to 90 by 0.75 gives 85 to 105, which
  // becomes 80 to 100.
  if (a < mn) a = mn, b = mn + w;
  if (b > mx) b = mx, a = mx - w;
  (void)SetVisibleRange(axis, a, b);
}

// Each end moves by factor times its distance from the pivot: negative narrows, positive widens.
// For 0 to 100 about 25 with -0.5 the result is 12.5 to 62.5, and 25 still lies a quarter of the
// way in.
void HV_Freehand::ZoomAxisAround(int axis, double factor, double pivot) {
  const double mn = axis == 0 ? axes_[0].min : axes_[1].min, mx = axis == 0 ? axes_[0].max : axes_[1].max;
  const double lo = axis == 0 ? axes_[0].lo : axes_[1].lo, hi = axis == 0 ? axes_[0].hi : axes_[1].hi;
  (void)SetVisibleRange(axis, std::clamp(lo + (lo - pivot) * factor, mn, mx),
                        std::clamp(hi + factor * (hi - pivot), mn, mx));
}

void HV_Freehand::Wheel(WPARAM wParam, LPARAM lParam) {
  if (!wheel_) return;
  // One notch is a delta of 120, so a forward notch gives minus wheelStep_, which zooms in or
  // scrolls x towards lower values.
  const double c = GET_WHEEL_DELTA_WPARAM(wParam) * wheelStep_ * (-1.0 / 120.0);
  const WPARAM keys = LOWORD(wParam);
  const bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
  if (ctrl || shift) {
    // Wheel messages carry screen coordinates. They are read as signed words, as a monitor left of
    // or above the primary one has negative positions.
    POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(m_hWnd, &p);
    // A forward notch narrows the range about the value under the pointer.
    if (ctrl) ZoomAxisAround(0, c, PixelToX(p.x));
    if (shift) ZoomAxisAround(1, c, PixelToY(p.y));
    return;
  }
  // The key flags of the message do not include Alt, so its state is asked for separately; the
  // high bit means held down.
  const bool alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
  const int axis = alt ? 1 - wheelAxis_ : wheelAxis_;
  // The sign is turned for y so that a forward notch moves the view up to higher values.
  ScrollAxis(axis, axis == 1 ? -c : c);
}

bool HV_Freehand::AddFrontWindow(CWnd* window) {
  HWND w = window != nullptr ? window->GetSafeHwnd() : nullptr;
  // At most nine handles are kept. Repeated windows are not looked for, and a window without a
  // handle is refused.
  if (w == nullptr || GetSafeHwnd() == nullptr || frontWindows_.size() >= 9) return false;
  // The sibling right behind this window, then this window behind it.
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  ::SetWindowPos(w, m_hWnd, 0, 0, 0, 0, kKeep);
  ::SetWindowPos(m_hWnd, w, 0, 0, 0, 0, kKeep);
  frontWindows_.push_back(w);
  return true;
}

// Writes into curve 0 the value that ValueToPixelY would show at this row, undoing each step: row
// to axis value, dB to linear, then division by the curve's factor and scale. At -6 dB with a
// combined factor of 2 the stored value is about 0.501 / 2 = 0.25.
void HV_Freehand::DrawTo(int px, int py) {
  Line& line = curves_[0];
  const int n = static_cast<int>(line.values.size());
  if (n < 2) return;
  const double axis = PixelToY(py);
  const double factor = static_cast<double>(line.factor) * line.scale;
  const double linear = yMode_ == kAxisDb ? std::pow(10.0, axis / 20.0) : axis;
  const float value = static_cast<float>(factor != 0 ? linear / factor : linear);
  // A negative lastPx_ marks the start of a stroke, so there is no earlier position to join up
  // with.
  const int from = lastPx_ < 0 ? px : lastPx_;
  const int a = std::min(from, px), b = std::max(from, px);
  const int i0 = IndexAtPixel(a, n), i1 = IndexAtPixel(b, n);
  // The bins between the last and this position, so a fast stroke leaves no gaps.
  for (int i = std::min(i0, i1); i <= std::max(i0, i1); ++i) line.values[static_cast<size_t>(i)] = value;
  lastPx_ = px;
  lastPy_ = py;
}

// Returns true when the message was used. Coordinates are signed because the captured mouse can be
// left of or above the window.
bool HV_Freehand::Mouse(UINT msg, LPARAM lParam) {
  const int px = static_cast<short>(LOWORD(lParam)), py = static_cast<short>(HIWORD(lParam));
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      if (curves_[0].values.size() < 2) return false;
      // The message itself is kept, so that moves and the release can tell which button's mode
      // applies, and 0 means no stroke.
      drawing_ = static_cast<int>(msg);
      lastPx_ = -1;
      startPx_ = px;
      startPy_ = py;
      ::SetCapture(m_hWnd);
      const int mode = msg == WM_LBUTTONDOWN ? leftMode_ : rightMode_;
      // Mode 1 draws nothing until the release, when both ends of its line are known.
      if (mode != 1) DrawTo(px, py);
      RedrawAll();
      return true;
    }
    case WM_MOUSEMOVE: {
      if (drawing_ == 0) return false;
      const int mode = drawing_ == static_cast<int>(WM_LBUTTONDOWN) ? leftMode_ : rightMode_;
      if (mode != 1) {
        DrawTo(px, py);
        RedrawAll();
      }
      return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      // Either button's release ends the stroke, and the mode comes from the button that started
      // it.
      if (drawing_ == 0) return false;
      const int mode = drawing_ == static_cast<int>(WM_LBUTTONDOWN) ? leftMode_ : rightMode_;
      if (mode == 1) {
        // A straight line: each column between press and release on the line.
        const int a = std::min(startPx_, px), b = std::max(startPx_, px);
        for (int x = a; x <= b; ++x) {
          // With b > a the divisor cannot be 0. From (10, 100) to (20, 50), column 14 gives t =
          // 0.4 and row 80; the signs also work out when the line was drawn leftwards.
          const double t = b > a ? static_cast<double>(x - startPx_) / (px - startPx_) : 0.0;
          // Makes DrawTo treat this column as a fresh start and not fill back to the column
          // before.
          lastPx_ = -1;
          DrawTo(x, static_cast<int>(std::lround(startPy_ + t * (py - startPy_))));
        }
      }
      drawing_ = 0;
      lastPx_ = -1;
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      RedrawAll();
      // Sent rather than posted, so the owner has dealt with the drawn values before this returns.
      RefreshCurve(0, kRequestDrawn, true);
      return true;
    }
    default: return false;
  }
}
