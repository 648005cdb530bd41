#include "effectui/curves/hv_freehand.h"

#include <algorithm>
#include <cmath>

#include "guikit/legacy/skin_description.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/messages.h"

void HV_Freehand::Setup(int, int, double xMinimum, double xMaximum, double yMinimum, double yMaximum,
                        const rx::CDIB* background, const RECT& rect) {
  x0_ = xMinimum;
  x1_ = xMaximum > xMinimum ? xMaximum : xMinimum + 1;
  y0_ = yMinimum;
  y1_ = yMaximum > yMinimum ? yMaximum : yMinimum + 1;
  vx0_ = x0_, vx1_ = x1_, vy0_ = y0_, vy1_ = y1_;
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
    if (yStep_ > 0)
      for (double v = std::ceil(vy0_ / yStep_) * yStep_; v <= vy1_; v += yStep_) {
        dc.MoveTo(0, yOf(v));
        dc.LineTo(w, yOf(v));
      }
    if (xStep_ > 0)
      for (double x = std::ceil(vx0_ / xStep_) * xStep_; x <= vx1_; x += xStep_) {
        const int px = XToPixel(x);
        dc.MoveTo(px, 0);
        dc.LineTo(px, h);
      }
    // From the last curve down, so curve 0 lies on top.
    for (int c = curveCount_ - 1; c >= 0; --c) DrawCurve(dc, curves_[c], w);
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
    Paint(dc);
    ::EndPaint(m_hWnd, &ps);
    return 0;
  }
  if (msg == WM_ERASEBKGND) return 1;
  if (Mouse(msg, lParam)) return 0;
  return CStatic::WindowProc(msg, wParam, lParam);
}
