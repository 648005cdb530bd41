// The curve window's set-up in the terms its owners speak: axis mode codes,
// grid styles, whole and visible ranges, curve legends and pens, all kept in
// the per-column model the window draws and edits; and its message routing.
#include "effectui/curves/hv_freehand.h"

#include <algorithm>
#include <cmath>

#include "effectui/curves/hv_freehand_exchange.h"
#include "effectui/curves/hv_freehand_grid.h"
#include "guikit/legacy/skin_description.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

// The flag bits an axis mode code decides; the others (ruler, column
// peaks) stay as the owner set them.
constexpr int kModeBits = 0x01 | FreehandAxis::kFlagLog | FreehandAxis::kFlagDb | 0x80 | FreehandAxis::kFlagReadoutDb;

}  // namespace

// The first two arguments are ignored. The window keeps its own copy of the background's
// rectangle, so the caller's picture is not needed afterwards; without a picture, or when the copy
// fails, it is left without a background.
void HV_Freehand::Setup(int, int, double xMinimum, double xMaximum, double yMinimum, double yMaximum,
                        const rx::CDIB* background, const RECT& rect) {
  // The negated test also catches a maximum that is not a number. An empty range such as 5 to 5
  // becomes 5 to 6, which keeps the width above zero for later divisions.
  if (!(xMaximum > xMinimum)) xMaximum = xMinimum + 1;
  if (!(yMaximum > yMinimum)) yMaximum = yMinimum + 1;
  axes_[0].SetRanges(xMinimum, xMaximum);
  axes_[1].SetRanges(yMinimum, yMaximum);
  UpdateLogMappings();
  background_.Free();
  if (!background || !rx::CopySkinRect(&background_, background, rect.left, rect.top, rect.right, rect.bottom))
    background_.Free();
  setUp_ = true;
  RedrawAll();
}

// Only stores: neither a redraw nor a reload is asked for, so a visible curve needs RedrawAll from
// the caller. A factor of 0 keeps the present one, and null texts become empty.
bool HV_Freehand::SetCurveLegend(int curve, int penWidth, COLORREF colour, float factor, const char* name,
                                 const char* description) {
  if (!Valid(curve)) return false;
  Line& line = curves_[curve];
  line.penWidth = std::max(penWidth, 1);
  line.colour = colour;
  if (factor != 0) line.factor = factor;
  line.shortLegend = name ? name : "";
  line.longLegend = description ? description : "";
  return true;
}

bool HV_Freehand::SetCurveColours(int curve, int penWidth, int outlineWidth, COLORREF colour,
                                  COLORREF outlineColour, COLORREF selectionColour,
                                  COLORREF selectionOutlineColour) {
  if (!Valid(curve)) return false;
  Line& line = curves_[curve];
  line.penWidth = std::max(penWidth, 1);
  // The outline may have width 0, while the pen itself is at least 1 wide.
  line.outlineWidth = std::max(outlineWidth, 0);
  line.colour = colour;
  line.outlineColour = outlineColour;
  line.selectionColour = selectionColour;
  line.selectionOutlineColour = selectionOutlineColour;
  return true;
}

void HV_Freehand::SetCurveStyle(int curve, int style) {
  if (curve < 0 || curve >= curveCount_) return;
  // An unchanged style returns early, which spares the owner a needless reload.
  if (curves_[curve].style == style) return;
  curves_[curve].style = style;
  // Steps change the columns between the owner's values: loaded again.
  Notify(curve, kNotifyReload);
  RedrawAll();
}

// Curves beyond the new count keep their settings in curves_ and have them again when the count
// grows. Nothing is redrawn here.
void HV_Freehand::SetCurveCount(int count) { curveCount_ = std::clamp(count, 1, kCurves); }

void HV_Freehand::SetGrid(double xStep, double yStep) {
  for (int axis = 0; axis < 2; ++axis) {
    const double step = axis == 0 ? xStep : yStep;
    FreehandAxis& a = axes_[axis];
    a.autoStep = false;
    // A step of zero or less, or one that is not a number, is stored as 0.
    a.step = step > 0 ? static_cast<float>(step) : 0.0f;
    a.grid = a.grid0 = RGB(40, 70, 100);
    a.scale = a.scale0 = kScaleTextColour;
  }
  RedrawAll();
}

void HV_Freehand::SetGridStyle(int axis, int minDivisions, int maxDivisions, COLORREF colour, COLORREF zeroColour,
                               int mode) {
  if (axis != 0 && axis != 1) return;
  minDivisions = std::max(minDivisions, 1);
  // The present flags are passed through unchanged, and SetAxisMode then replaces only the mode
  // bits. Its redraw argument is false, so one redraw follows and no reload is requested.
  // Divisions of 0 and -3 become 1 and 1.
  SetAxisAutoScale(axis, minDivisions, std::max(maxDivisions, minDivisions), colour, zeroColour, axes_[axis].flags);
  SetAxisMode(axis, mode, false);
  RedrawAll();
}

std::vector<double> HV_Freehand::GridValues(int axis) const {
  std::vector<double> values;
  if (axis != 0 && axis != 1) return values;
  const std::vector<FreehandGridLine> lines =
      axis == 0 ? FreehandXGrid(axes_[0], std::max(lastCount_, 2), plot_, 440.0) : FreehandYGrid(axes_[1], plot_);
  values.reserve(lines.size());
  for (const FreehandGridLine& l : lines) values.push_back(l.value);
  return values;
}

int HV_Freehand::AxisMode(int axis) const {
  const int f = Axis(axis).flags;
  if (axis == 1) return (f & FreehandAxis::kFlagDb) != 0 ? kAxisDb : kAxisLinear;
  // The whole mask has to match, as some of its bits alone do not mean notes. This test comes
  // before the logarithmic one, so notes win when both would fit.
  if ((f & FreehandAxis::kSemitoneGrid) == FreehandAxis::kSemitoneGrid) return kAxisNotes;
  return (f & FreehandAxis::kFlagLog) != 0 ? kAxisLog : kAxisLinear;
}

void HV_Freehand::SetAxisMode(int axis, int mode, bool redraw) {
  if (axis != 0 && axis != 1) return;
  int bits;
  // A code that does not belong to the axis falls back to linear: kAxisDb on the x axis, for
  // example, gives 0x01.
  if (axis == 1)
    bits = mode == kAxisDb ? FreehandAxis::kFlagDb : 0x01;
  else
    bits = mode == kAxisNotes ? FreehandAxis::kSemitoneGrid : mode == kAxisLog ? FreehandAxis::kFlagLog : 0x01;
  FreehandAxis& a = axes_[axis];
  a.flags = (a.flags & ~kModeBits) | bits;
  // A logarithmic axis cannot start at 0: its lower ends stay above.
  UpdateLogMappings();
  // With redraw false the caller also takes over the reload request, not just the repaint.
  if (redraw) {
    NotifyAll(kNotifyReload);
    RedrawAll();
  }
}

void HV_Freehand::SetWholeRanges(double xMinimum, double xMaximum, double yMinimum, double yMaximum) {
  const double ends[2][2] = {{xMinimum, xMaximum}, {yMinimum, yMaximum}};
  for (int axis = 0; axis < 2; ++axis) {
    FreehandAxis& a = axes_[axis];
    if (ends[axis][1] > ends[axis][0]) a.min = ends[axis][0], a.max = ends[axis][1];
    // The old view is fitted into the new whole range. A view of 20 to 40 becomes 30 to 40 in a
    // whole range of 30 to 200; in 50 to 200 both ends clamp to 50, so the whole range is shown.
    // An empty or reversed new range leaves the axis's old one in place.
    double lo = std::clamp(a.lo, a.min, a.max), hi = std::clamp(a.hi, a.min, a.max);
    if (hi <= lo) lo = a.min, hi = a.max;
    a.lo = a.min, a.hi = a.max;  // a full view first, so the range below is taken whole
    (void)a.SetVisibleRange(lo, hi);
    SyncSlider(axis);
  }
  // Both axes are finished before the owner is asked for data, so its answer meets the final
  // ranges.
  UpdateLogMappings();
  NotifyAll(kNotifyReload);
  RedrawAll();
}

void HV_Freehand::GetWholeRange(int axis, double* minimum, double* maximum) const {
  if (minimum) *minimum = Axis(axis).min;
  if (maximum) *maximum = Axis(axis).max;
}

bool HV_Freehand::SetVisibleRange(int axis, double minimum, double maximum) {
  if (axis != 0 && axis != 1) return false;
  const FreehandAxis& a = axes_[axis];
  // The request is cut to the whole range before the zoom test: 10 to 1000 in a whole range of 0
  // to 100 is judged as 10 to 100. With a total of 20000 the narrowest view accepted is 2.
  minimum = std::max(minimum, a.min);
  maximum = std::min(maximum, a.max);
  // Zoom stops at 1:10000 of the whole range.
  if (!(maximum > minimum) || (maximum - minimum) * FreehandAxis::kMaxZoom < a.Total()) return false;
  // An unchanged view counts as success but asks for no reload.
  if (minimum == a.lo && maximum == a.hi) return true;
  const bool moved = SetVisibleRange(axis, minimum, maximum, false, false);
  UpdateLogMappings();
  NotifyAll(kNotifyReload);
  RedrawAll();
  return moved;
}

void HV_Freehand::GetVisibleRange(int axis, double* minimum, double* maximum) const {
  if (minimum) *minimum = Axis(axis).lo;
  if (maximum) *maximum = Axis(axis).hi;
}

bool HV_Freehand::SetCurveScale(int curve, float factor) {
  // False also when the factor is already in use, unlike SetVisibleRange; a factor near 0 is
  // refused because it would flatten the curve.
  if (!Valid(curve) || std::fabs(factor) < 1e-6f || std::fabs(curves_[curve].factor - factor) < 1e-6f) return false;
  curves_[curve].factor = factor;
  Notify(curve, kNotifyReload);
  RedrawAll();
  return true;
}

void HV_Freehand::RedrawAll() {
  // The counter rises even without a window, so it counts requests and not paints.
  ++redraws_;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void HV_Freehand::SetWheelZoom(bool enabled, int axis, double step) {
  wheel_ = enabled;
  // Any axis number other than 1 means the x axis.
  wheelAxis_ = axis == 1 ? 1 : 0;
  wheelStep_ = step;
}

bool HV_Freehand::AddFrontWindow(CWnd* window) {
  HWND w = window != nullptr ? window->GetSafeHwnd() : nullptr;
  if (w == nullptr || GetSafeHwnd() == nullptr || frontWindows_.size() >= 9) return false;
  // The sibling right behind this window, then this window behind it.
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  ::SetWindowPos(w, m_hWnd, 0, 0, 0, 0, kKeep);
  ::SetWindowPos(m_hWnd, w, 0, 0, 0, 0, kKeep);
  // The handle is kept, not the CWnd, so the caller's object may go before this window does.
  frontWindows_.push_back(w);
  return true;
}

double HV_Freehand::PixelToX(int px) const {
  const int w = PlotWidth();
  // Positions outside the plot read as its nearest edge: with the plot's left at 40 and a width of
  // 200, pixel 30 gives offset 0 and pixel 300 gives 200. The inner max keeps the clamp's bounds
  // in order when the plot has no width.
  return PixelToValue(0, std::clamp(px - static_cast<int>(plot_.left), 0, std::max(w, 0)));
}

double HV_Freehand::PixelToY(int py) const {
  const int h = PlotHeight();
  return PixelToValue(1, std::clamp(py - static_cast<int>(plot_.top), 0, std::max(h, 0)));
}

// With a dB axis from -60 to 0, a plot 120 high and its bottom at 130, the value 0.1 becomes -20
// dB, 40 above the lower end at 2 pixels per dB, so row 50. A value of 0 or less has no logarithm
// and takes the axis minimum. The row is not clamped, so values out of view land outside the plot.
int HV_Freehand::ValueToPixelY(double value, float factor) const {
  const FreehandAxis& y = axes_[1];
  if (!(y.Width() > 0)) return plot_.bottom;
  // In the exchange's own steps and precision, so a value lands on the row
  // its curve is drawn at.
  float v = static_cast<float>(value);
  if ((y.flags & FreehandAxis::kFlagDb) != 0) v = v > 0 ? 20.0f * std::log10(v) : static_cast<float>(y.min);
  // The factor applies after the conversion, so on a dB axis it scales the decibels: 0.5 turns -20
  // dB into -10 dB.
  if (std::fabs(factor - 1.0f) >= 0.000001f && std::fabs(factor) >= 0.000001f && y.flags != 0) v *= factor;
  const double g = PlotHeight() / (static_cast<double>(y.hi) - y.lo);
  return static_cast<int>(static_cast<float>(plot_.bottom - (v - y.lo) * g));
}

int HV_Freehand::ColumnOfIndex(int index, int count) const {
  const int c = FreehandColumnOfIndex(axes_[0], count, pointCount_, index);
  // The helper counts columns from the plot's left edge; its negative answer is passed on as -1
  // before the offset could turn it into a real-looking pixel.
  return c < 0 ? -1 : static_cast<int>(plot_.left) + c;
}

void HV_Freehand::DestroyPopupWindows() {
  // The read-out lives in the graph itself; a gesture in progress ends here.
  if (editing_ && GetSafeHwnd() && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  editing_ = false;
}

LRESULT HV_Freehand::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // The paint covers the position line.
    ErasePositionLine(false);
    PaintColumns(dc);
    ::EndPaint(m_hWnd, &ps);
    return 0;
  }
  // Reports the background as erased, so nothing is wiped before PaintColumns draws and the window
  // does not flicker.
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_SIZE && lastCount_ > 0) {
    // New columns: the owner sends the curves again.
    const LRESULT r = CStatic::WindowProc(msg, wParam, lParam);
    // The layout has to come before the request, so the owner's data is spread over the new
    // columns. Until a first curve is loaded, WM_SIZE skips this block and goes the ordinary way.
    Layout();
    NotifyAll(kNotifyReload);
    return r;
  }
  if (msg == HV_Slider::RangeChangedMessage()) {
    OnSliderRangeChanged(wParam, reinterpret_cast<HWND>(lParam));
    return 0;
  }
  if (msg == WM_MOUSEWHEEL) {
    ColumnWheel(wParam, lParam);
    return 0;
  }
  // ColumnMouse sees what is left and says whether it used the message; everything it declines
  // goes to the base class.
  if (ColumnMouse(msg, wParam, lParam)) return 0;
  return CStatic::WindowProc(msg, wParam, lParam);
}
