#include "effectui/graphs/band_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "guikit/framework/toolkit_state.h"

COLORREF BandCurveFill(int kind) {
  switch (kind) {
    case 1:
    case 3:
    case 4: return RGB(0, 20, 142);
    case 2:
    case 5: return RGB(144, 0, 18);
    case 6: return RGB(0, 147, 14);
    case 7: return RGB(243, 4, 243);
    case 8: return RGB(166, 166, 166);
    default: return RGB(0, 0, 0);
  }
}

void DrawBandCurve(HDC dc, const BandGraph& bg, const float* curve, int leftLimit, int rightLimit,
                   int32_t fftLength, BandCurvePoints* given, int kind) {
  if (bg.graph == nullptr || curve == nullptr) return;
  std::unique_ptr<BandCurvePoints> own;
  BandCurvePoints* pts = given;
  if (pts == nullptr) {
    own = std::make_unique<BandCurvePoints>();
    pts = own.get();
  }
  *pts = BandCurvePoints{};
  const bool alpha = rx::QVGUIUtils().GetAlphaBlend() != nullptr;
  const GraphRect& r = bg.graph->layout.workingRect;
  const int left = r.left, top = r.top, bottom = r.bottom;
  const double width = r.right - r.left;
  const int span = bg.highestBin - bg.lowestBin;
  const double logHalf = fftLength > 2 ? std::log(fftLength / 2.0) : 0.0;
  int lastColumn = -1;
  for (int k = 1; k <= span; ++k) {
    const int i = std::max(0, bg.lowestBin + k - 1);
    const int j = bg.lowestBin + k;
    if (i + 1 >= bg.highestBin || i + 1 >= 1024) break;
    const double y = bg.graph->LevelToY(curve[i + 1], false);
    double x = 0.0;
    if (bg.xScale == 1) {
      x = (bg.capAtWidth && j >= bg.highestBin) ? width : width * k / span;
    } else {
      if (logHalf <= 0.0) break;
      x = width * std::log(static_cast<double>(j)) / logHalf * bg.zoom - (bg.zoom * bg.offset - bg.shift);
      if (x < 0.0) x = 0.0;
      if (bg.capAtWidth) x = j > bg.highestBin + 1 ? width : std::min(x, width);
    }
    const int column = static_cast<int>(x);
    if (left + x < leftLimit || left + x > rightLimit || column >= BandCurvePoints::kColumns) continue;
    if (column <= lastColumn + 1) {
      if (column > lastColumn) {
        pts->x[column] = x;
        pts->y[column] = y;
      }
    } else {
      // A gap of several columns: joined by a straight line so the outline
      // has no holes.
      if (lastColumn < 0) {
        lastColumn = std::max(0, static_cast<int>(x) - 1);
        pts->x[lastColumn] = lastColumn;
        pts->y[lastColumn] = bg.graph->LevelToY(curve[i], false);
      }
      const double x0 = pts->x[lastColumn], y0 = pts->y[lastColumn];
      for (int c = lastColumn + 1; c <= column; ++c) {
        const double f = x > x0 ? (c - x0) / (x - x0) : 1.0;
        pts->x[c] = c == column ? x : c;
        pts->y[c] = y0 + (y - y0) * std::clamp(f, 0.0, 1.0);
      }
    }
    lastColumn = std::max(lastColumn, column);
  }
  if (!alpha) return;
  if (given != nullptr) {
    HBRUSH fill = CreateSolidBrush(BandCurveFill(kind));
    for (int c = 0; c < BandCurvePoints::kColumns; ++c) {
      if (pts->x[c] == 0.0) continue;  // an empty column has nothing to fill
      const RECT cell{left + c, static_cast<LONG>(pts->y[c]), left + c + 1, bottom};
      FillRect(dc, &cell, fill);
    }
    DeleteObject(fill);
  }
  HGDIOBJ previous = nullptr;
  if (kind >= 1 && kind <= 3) {
    HPEN pen = bg.outline[kind == 2 ? 1 : 0];
    if (pen != nullptr) previous = SelectObject(dc, pen);
  }
  const int end = kind == 0 ? 798 : 799;
  for (int n = 1; n <= end; ++n) {
    const double x = pts->x[n], y = pts->y[n];
    if (x == 0.0 || y == 0.0 || y <= top || y >= bottom) continue;
    if (pts->x[n - 1] == 0.0 && pts->y[n - 1] == 0.0) continue;
    MoveToEx(dc, left + static_cast<int>(pts->x[n - 1]), static_cast<int>(pts->y[n - 1]), nullptr);
    LineTo(dc, left + static_cast<int>(x), static_cast<int>(y));
  }
  if (previous != nullptr) SelectObject(dc, previous);
}

void DrawLevelAxis(HDC dc, const BandGraph& bg, int levelSteps, int gridMode, int flags) {
  if (bg.graph == nullptr || levelSteps <= 0) return;
  const GraphRect& r = bg.graph->layout.workingRect;
  const double d = static_cast<double>(r.top - r.bottom) / levelSteps;
  char text[32];
  int w = 19;
  for (int k = 0; k <= levelSteps; ++k) {
    const int row = static_cast<int>(r.top - k * d);
    const float s = bg.graph->LevelDbAtY(static_cast<float>(row));
    const bool line = (flags & 1) ? k != 0 : (flags & 4) ? (k > 0 && k < levelSteps) : true;
    if (gridMode == 2 && line) {
      MoveToEx(dc, r.left, row, nullptr);
      LineTo(dc, r.right, row);
    }
    if (s > -10.0f)
      std::snprintf(text, sizeof text, "%#.1f", s);
    else
      std::snprintf(text, sizeof text, "%d", static_cast<int>(std::max(s, -2.0e9f)));
    w = (s == 0.0f ? 18 : 19) - (s >= 0.0f ? 3 : 0) + (s < -100.0f ? 6 : 0);
    const int y = k == 0 ? row - 2 : k == levelSteps ? row - 8 : row - 3;
    TextOut(dc, r.left - w - 1, y, text, static_cast<int>(std::strlen(text)));
  }
  if (flags & 4) TextOut(dc, r.left - w + 2, static_cast<int>(r.top - (levelSteps + 1) * d - 10), "dB", 2);
}
