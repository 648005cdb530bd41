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

void HV_Freehand::SetCurveLegend(int curve, int, COLORREF colour, float factor, const char* name, const char*) {
  if (!Valid(curve)) return;
  curves_[curve].colour = colour;
  curves_[curve].factor = factor;
  curves_[curve].name = name ? name : "";
}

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
    for (const Line& line : curves_) {
      const int n = static_cast<int>(line.values.size());
      if (n < 2) continue;
      CPen pen(PS_SOLID, 1, line.colour);
      dc.SelectObject(&pen);
      // One polyline per curve: a line call per column costs far more.
      points_.resize(static_cast<size_t>(w));
      // The column-to-value map is the same for every curve of a length.
      if (indexCount_ != n || static_cast<int>(columnIndex_.size()) != w) {
        columnIndex_.resize(static_cast<size_t>(w));
        for (int px = 0; px < w; ++px) columnIndex_[static_cast<size_t>(px)] = IndexAtPixel(px, n);
        indexCount_ = n;
      }
      for (int px = 0; px < w; ++px) {
        const int i = columnIndex_[static_cast<size_t>(px)];
        points_[static_cast<size_t>(px)] =
            POINT{px, ValueToPixelY(line.values[static_cast<size_t>(i)] * line.factor, line.scale)};
      }
      dc.Polyline(points_.data(), w);
      dc.SelectObject(&grid);
    }
    dc.SelectObject(old);
  }
  paintW_ = paintH_ = -1;
  dc.Detach();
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
