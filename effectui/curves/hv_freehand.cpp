#include "effectui/curves/hv_freehand.h"

#include <algorithm>
#include <cmath>

#include "guikit/legacy/skin_description.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/messages.h"

void HV_Freehand::Setup(int, int, double xMinimum, double xMaximum, double yMinimum, double yMaximum,
                        const rx::CDIB* background, const RECT& rect) {
  axes_[0].min = xMinimum;
  axes_[0].max = xMaximum > xMinimum ? xMaximum : xMinimum + 1;
  axes_[1].min = yMinimum;
  axes_[1].max = yMaximum > yMinimum ? yMaximum : yMinimum + 1;
  axes_[0].lo = axes_[0].min, axes_[0].hi = axes_[0].max, axes_[1].lo = axes_[1].min, axes_[1].hi = axes_[1].max;
  background_.Free();
  if (!background || !rx::CopySkinRect(&background_, background, rect.left, rect.top, rect.right, rect.bottom))
    background_.Free();
  setUp_ = true;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void HV_Freehand::SetCurveLegend(int curve, int penWidth, COLORREF colour, float factor, const char* name,
                                 const char*) {
  if (!Valid(curve)) return;
  curves_[curve].penWidth = std::max(penWidth, 1);
  curves_[curve].colour = colour;
  curves_[curve].factor = factor;
  curves_[curve].name = name ? name : "";
}

bool HV_Freehand::SetCurveColours(int curve, int penWidth, int outlineWidth, COLORREF colour,
                                  COLORREF outlineColour, COLORREF selectionColour,
                                  COLORREF selectionOutlineColour) {
  if (!Valid(curve)) return false;
  Line& line = curves_[curve];
  line.penWidth = std::max(penWidth, 1);
  line.outlineWidth = std::max(outlineWidth, 0);
  line.colour = colour;
  line.outlineColour = outlineColour;
  line.selectionColour = selectionColour;
  line.selectionOutlineColour = selectionOutlineColour;
  return true;
}

void HV_Freehand::SetCurveStyle(int curve, int style) {
  if (curve < 0 || curve >= curveCount_) return;
  if (curves_[curve].style == style) return;
  curves_[curve].style = style;
  RedrawAll();
}

void HV_Freehand::SetCurveCount(int count) { curveCount_ = std::clamp(count, 1, kCurves); }

void HV_Freehand::SetGrid(double xStep, double yStep) {
  xStep_ = xStep > 0 ? xStep : 0;
  yStep_ = yStep > 0 ? yStep : 0;
}

void HV_Freehand::SetGridStyle(int axis, int minDivisions, int maxDivisions, COLORREF colour, COLORREF zeroColour,
                               int mode) {
  if (axis != 0 && axis != 1) return;
  grids_[axis] = AutoGrid{std::max(minDivisions, 1), std::max(maxDivisions, std::max(minDivisions, 1)), colour,
                          zeroColour};
  (axis == 0 ? xMode_ : yMode_) = mode;
  RedrawAll();
}

double HV_Freehand::AutoStep(int axis) const {
  const AutoGrid& g = grids_[axis];
  const double lo = axis == 0 ? axes_[0].lo : axes_[1].lo, hi = axis == 0 ? axes_[0].hi : axes_[1].hi;
  const double w = hi - lo;
  if (!(w > 0) || g.maxDivisions <= 0) return 0;
  const double d = g.minDivisions, big = g.maxDivisions;
  double step = std::pow(10.0, std::floor(std::log10(d * w))) / d;
  for (int i = 0; i < 64 && w / step > big; ++i) step *= 2;
  for (int i = 0; i < 64 && w / step < d; ++i) step /= 2;
  if (axis == 1 && yMode_ == kAxisDb) {
    // dB lines at 1, 2 or 5 times a power of ten.
    const double decade = std::pow(10.0, std::floor(std::log10(step)));
    const double m = step / decade;
    step = decade * (m < 1.75 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10);
  }
  return step;
}

std::vector<double> HV_Freehand::GridValues(int axis) const {
  std::vector<double> values;
  if ((axis != 0 && axis != 1) || grids_[axis].maxDivisions <= 0) return values;
  const double lo = axis == 0 ? axes_[0].lo : axes_[1].lo, hi = axis == 0 ? axes_[0].hi : axes_[1].hi;
  if (!(hi > lo)) return values;
  constexpr int kMaxLines = 2000;
  if (axis == 0 && (xMode_ == kAxisLog || xMode_ == kAxisNotes)) {
    // From 0 upwards: the decades' steps (10, 20 ... 90, 100, 200 ...), finer
    // when less than a decade shows; with note names the semitones, wider
    // apart the more semitones show.
    constexpr double kReference = 440.0;
    auto semitone = [&](double v) {
      return kReference * std::pow(2.0, std::round(12.0 * std::log2(std::max(v, 1e-9) / kReference)) / 12.0);
    };
    const double decades = std::log10(std::max(hi, 1.0)) - std::log10(std::max(lo, 1.0));
    const double semitones = 12.0 * std::log2(hi / kReference) - 12.0 * std::log2(std::max(lo, 1e-9) / kReference);
    double v = 0;
    for (int i = 0; i < kMaxLines; ++i) {
      double next;
      if (xMode_ == kAxisNotes) {
        if (v == 0) {
          next = semitone(std::max(lo, 1e-9));
        } else {
          const double f = semitones < 12    ? std::pow(2.0, 1.0 / 12)
                           : semitones < 24  ? std::pow(2.0, 1.0 / 6)
                           : semitones < 48  ? std::pow(2.0, 1.0 / 4)
                           : semitones < 72  ? std::pow(2.0, 1.0 / 3)
                           : semitones < 132 ? std::sqrt(2.0)
                                             : 2.0;
          next = v * f;
          if (next <= v) next = v + 1;
          next = semitone(next);
          if (next <= v) next = semitone(v * std::pow(2.0, 1.0 / 12) * 1.0001);
        }
      } else if (v == 0) {
        next = 10;
      } else {
        double increment = std::pow(10.0, std::floor(std::log10(v)));
        if (v > 10 && decades < 1) increment /= std::pow(2.0, std::round(std::log2(1.0 / decades)));
        next = v + increment;
        if (next > 1) next = std::trunc(next);
        if (next <= v) next = v + 1;
      }
      v = next;
      if (v > hi) break;
      if (v >= lo) values.push_back(v);
    }
    return values;
  }
  const double step = AutoStep(axis);
  if (!(step > 0)) return values;
  // From 0 up to the top, then down from below 0 to the bottom.
  if (hi >= 0)
    for (int i = 0; i < kMaxLines; ++i) {
      const double v = i * step;
      if (v > hi) break;
      if (v >= lo) values.push_back(v);
    }
  for (int i = 1; i < kMaxLines; ++i) {
    const double v = -i * step;
    if (v < lo) break;
    if (v <= hi) values.push_back(v);
  }
  return values;
}

int HV_Freehand::CurveData(int curve, int request, float* values, int count) {
  if (!Valid(curve) || !values || count <= 0) return 0;
  Line& line = curves_[curve];
  if (request == 1) {
    const int n = std::min(count, static_cast<int>(line.values.size()));
    std::copy_n(line.values.begin(), n, values);
    return n;
  }
  if (!(request & 0x22)) return 0;
  // A stroke in progress is the user's: a refresh must not undo it.
  if (curve == 0 && drawing_ != 0) return 0;
  line.values.assign(values, values + count);
  curveCount_ = std::max(curveCount_, curve + 1);
  ++redraws_;
  if (GetSafeHwnd()) Invalidate(FALSE);
  return count;
}

void HV_Freehand::Paint(HDC hdc) {
  CDC dc;
  dc.Attach(hdc);
  RECT c{};
  GetClientRect(&c);
  if (background_.HasBitmap())
    background_.Draw(&dc, 0, 0);
  else
    dc.FillSolidRect(&c, RGB(8, 24, 40));
  const int w = c.right, h = c.bottom;
  // The size for the mappings while painting, so they ask for it once.
  paintW_ = w, paintH_ = h;
  indexCount_ = -1;  // axes and ranges may have changed since the last paint
  auto yOf = [&](double v) { return AxisToPixelY(v); };
  if (setUp_ && w > 1 && h > 1) {
    CPen grid(PS_SOLID, 1, RGB(40, 70, 100));
    CPen* old = dc.SelectObject(&grid);
    if (yStep_ > 0 && grids_[1].maxDivisions <= 0)
      for (double v = std::ceil(axes_[1].lo / yStep_) * yStep_; v <= axes_[1].hi; v += yStep_) {
        dc.MoveTo(0, yOf(v));
        dc.LineTo(w, yOf(v));
      }
    if (xStep_ > 0 && grids_[0].maxDivisions <= 0)
      for (double x = std::ceil(axes_[0].lo / xStep_) * xStep_; x <= axes_[0].hi; x += xStep_) {
        const int px = XToPixel(x);
        dc.MoveTo(px, 0);
        dc.LineTo(px, h);
      }
    for (int axis = 0; axis < 2; ++axis) {
      const AutoGrid& g = grids_[axis];
      if (g.maxDivisions <= 0) continue;
      CPen line(PS_SOLID, 1, g.colour), zero(PS_SOLID, 1, g.zeroColour);
      for (double v : GridValues(axis)) {
        dc.SelectObject(v == 0.0 ? &zero : &line);
        if (axis == 0) {
          const int px = XToPixel(v);
          dc.MoveTo(px, 0);
          dc.LineTo(px, h);
        } else {
          dc.MoveTo(0, yOf(v));
          dc.LineTo(w, yOf(v));
        }
      }
      dc.SelectObject(&grid);
    }
    DrawScales(dc, w, h);
    // From the last curve down, so curve 0 lies on top; the markers over all.
    for (int c = curveCount_ - 1; c >= 0; --c) DrawCurve(dc, curves_[c], w);
    for (int c = curveCount_ - 1; c >= 0; --c) DrawMarker(dc, curves_[c], w, h);
    dc.SelectObject(old);
  }
  paintW_ = paintH_ = -1;
  dc.Detach();
}

void HV_Freehand::MapColumns(int w, int n, bool steps) {
  if (indexCount_ == n && indexSteps_ == static_cast<int>(steps) && static_cast<int>(columnIndex_.size()) == w)
    return;
  columnIndex_.resize(static_cast<size_t>(w));
  columnWeight_.assign(static_cast<size_t>(w), 0.0f);
  for (int px = 0; px < w; ++px) {
    const double place = PlaceAtPixel(px, n);
    // Where columns lie closer than the values (zoomed in), a column
    // between two values takes the line between them, or with steps the
    // value before it; elsewhere each column shows one value.
    const double next = PlaceAtPixel(px + 1 < w ? px + 1 : px - 1, n);
    const bool between = std::fabs(next - place) < 1.0;
    int i;
    if (between || steps) {
      i = std::clamp(static_cast<int>(std::floor(place + 1e-9)), 0, n - 1);
      if (between && !steps && i < n - 1) columnWeight_[static_cast<size_t>(px)] = static_cast<float>(place - i);
    } else {
      i = IndexAtPixel(px, n);
    }
    columnIndex_[static_cast<size_t>(px)] = i;
  }
  indexCount_ = n;
  indexSteps_ = static_cast<int>(steps);
}

void HV_Freehand::DrawCurve(CDC& dc, const Line& line, int w) {
  const int n = static_cast<int>(line.values.size());
  const int style = line.style & (kStyleLine | kStyleDots | kStyleOutline | kStyleSteps);
  if (n < 2 || style == 0) return;
  MapColumns(w, n, (style & kStyleSteps) != 0);
  // One polyline per curve: a line call per column costs far more.
  points_.resize(static_cast<size_t>(w));
  const double factor = line.factor;
  for (int px = 0; px < w; ++px) {
    const size_t k = static_cast<size_t>(px);
    const int i = columnIndex_[k];
    int y = ValueToPixelY(line.values[static_cast<size_t>(i)] * factor, line.scale);
    if (const float t = columnWeight_[k]; t > 0.0f) {
      const int next = ValueToPixelY(line.values[static_cast<size_t>(i) + 1] * factor, line.scale);
      y = static_cast<int>(std::lround(y + (next - y) * static_cast<double>(t)));
    }
    points_[k] = POINT{px, y};
  }
  if ((style & kStyleDots) != 0) {
    for (const POINT& p : points_) dc.SetPixel(p, line.colour);
    return;
  }
  if ((style & kStyleOutline) != 0 && line.outlineWidth > 0) {
    CPen outline(PS_SOLID, line.outlineWidth, line.outlineColour);
    CPen* old = dc.SelectObject(&outline);
    dc.Polyline(points_.data(), w);
    dc.SelectObject(old);
  }
  CPen pen(PS_SOLID, line.penWidth, line.colour);
  CPen* old = dc.SelectObject(&pen);
  dc.Polyline(points_.data(), w);
  dc.SelectObject(old);
}

LRESULT HV_Freehand::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (columns_) {
      // The paint covers the position line.
      ErasePositionLine(false);
      PaintColumns(dc);
    } else {
      Paint(dc);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
  }
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_SIZE && columns_) {
    // New columns: the owner sends the curves again.
    const LRESULT r = CStatic::WindowProc(msg, wParam, lParam);
    Layout();
    NotifyAll(kNotifyReload);
    return r;
  }
  if (msg == HV_Slider::RangeChangedMessage()) {
    OnSliderRangeChanged(wParam, reinterpret_cast<HWND>(lParam));
    return 0;
  }
  if (msg == WM_MOUSEWHEEL) {
    if (columns_)
      ColumnWheel(wParam, lParam);
    else
      Wheel(wParam, lParam);
    return 0;
  }
  // Curves sent through the per-column exchange are edited in their columns.
  if (columns_ ? ColumnMouse(msg, wParam, lParam) : Mouse(msg, lParam)) return 0;
  return CStatic::WindowProc(msg, wParam, lParam);
}
