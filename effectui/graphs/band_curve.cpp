/*
 * Reduces magnitude curves to one point per pixel column and builds a three-band graph from them,
 * with its grid, labels and outlines. SetupEnhancerGraph has to run first: it lays out the plot
 * and makes the pens and brush that FreeEnhancerGraph deletes. PaintEnhancerGraph then stores the
 * sample rate and level range and hands over to DrawEnhancerBands, which draws background and
 * axes, runs the curves through DrawBandCurve and finally outlines the points recorded on the way.
 * Those points live in the graph structure, so the outline pass needs no second reduction. Without
 * alpha blending the bands appear as outlines only.
 */
#include "effectui/graphs/band_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <vector>

#include "guikit/framework/layer.h"
#include "guikit/framework/toolkit_state.h"

// Kinds 1 and 3 share one colour, so the enhancer's bass and high bands are filled alike and only
// its mid band (kind 2) stands out.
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
    // Ends before the curve's 1024 values run out, even if the displayed range is set wider.
    if (i + 1 >= bg.highestBin || i + 1 >= 1024) break;
    const double y = bg.graph->LevelToY(curve[i + 1], false);
    double x = 0.0;
    if (bg.xScale == 1) {
      x = (bg.capAtWidth && j >= bg.highestBin) ? width : width * k / span;
    } else {
      if (logHalf <= 0.0) break;
      // Bin 1 has logarithm 0 and lands on the left edge. With FFT length 2048, width 500, zoom 1
      // and no offset or shift, bin 2 lands at 500 * ln 2 / ln 1024 = 50 and bin 3 at about 79,
      // which is why low bins leave gaps to be joined below.
      x = width * std::log(static_cast<double>(j)) / logHalf * bg.zoom - (bg.zoom * bg.offset - bg.shift);
      if (x < 0.0) x = 0.0;
      if (bg.capAtWidth) x = j > bg.highestBin + 1 ? width : std::min(x, width);
    }
    const int column = static_cast<int>(x);
    // Also keeps the column index inside the 800-entry arrays. A skipped bin does not move
    // lastColumn, so the next accepted one is still joined to the last recorded point.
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
        // No point recorded yet: the line starts one column to the left, at the level of the
        // preceding bin.
        lastColumn = std::max(0, static_cast<int>(x) - 1);
        pts->x[lastColumn] = lastColumn;
        pts->y[lastColumn] = bg.graph->LevelToY(curve[i], false);
      }
      const double x0 = pts->x[lastColumn], y0 = pts->y[lastColumn];
      for (int c = lastColumn + 1; c <= column; ++c) {
        // Share of the way from the last point to this one. From column 0 to x = 50, column 25
        // gets f = 0.5 and a level halfway between. The test x > x0 avoids a division by zero.
        const double f = x > x0 ? (c - x0) / (x - x0) : 1.0;
        pts->x[c] = c == column ? x : c;
        pts->y[c] = y0 + (y - y0) * std::clamp(f, 0.0, 1.0);
      }
    }
    lastColumn = std::max(lastColumn, column);
  }
  // The points are complete here, so a caller without blending can still outline them itself.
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
    // A previous column counts as empty only when both its values are 0, because x alone may be 0
    // for a real point on the left edge.
    if (pts->x[n - 1] == 0.0 && pts->y[n - 1] == 0.0) continue;
    MoveToEx(dc, left + static_cast<int>(pts->x[n - 1]), static_cast<int>(pts->y[n - 1]), nullptr);
    LineTo(dc, left + static_cast<int>(x), static_cast<int>(y));
  }
  if (previous != nullptr) SelectObject(dc, previous);
}

// The step d is negative, so subtracting it moves down the screen: with top 10, bottom 210 and 4
// steps, d is -50 and the rows are 10, 60, 110, 160 and 210. Each label shows the level that
// LevelDbAtY returns for its row.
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
    // Values above -10 get one decimal, lower ones are cut to whole numbers. The lower bound of
    // -2.0e9 keeps an extremely low or infinite negative level within the range of int.
    if (s > -10.0f)
      std::snprintf(text, sizeof text, "%#.1f", s);
    else
      std::snprintf(text, sizeof text, "%d", static_cast<int>(std::max(s, -2.0e9f)));
    // An estimated text width that right-aligns the labels: 0 gives 15, -12 gives 19 and -120
    // gives 25 pixels.
    w = (s == 0.0f ? 18 : 19) - (s >= 0.0f ? 3 : 0) + (s < -100.0f ? 6 : 0);
    // The top label sits slightly lower and the bottom one higher than the rest relative to their
    // rows.
    const int y = k == 0 ? row - 2 : k == levelSteps ? row - 8 : row - 3;
    TextOut(dc, r.left - w - 1, y, text, static_cast<int>(std::strlen(text)));
  }
  if (flags & 4) TextOut(dc, r.left - w + 2, static_cast<int>(r.top - (levelSteps + 1) * d - 10), "dB", 2);
}

// ---- The multiband stereo enhancer's band graph ----

namespace {
constexpr int32_t kEnhancerFft = 2048;
constexpr COLORREF kEnhancerBackground = RGB(21, 29, 50);
constexpr COLORREF kEnhancerFrame = RGB(66, 93, 140);
constexpr COLORREF kEnhancerGrid = RGB(66, 93, 138);
constexpr COLORREF kEnhancerLabel = RGB(166, 185, 217);
constexpr COLORREF kMidCurve = RGB(144, 0, 18), kMidOutline = RGB(255, 25, 25);
constexpr COLORREF kOuterCurve = RGB(0, 20, 141), kOuterOutline = RGB(169, 228, 255);
constexpr COLORREF kSplitLine = RGB(255, 230, 0);
constexpr int kLevelSteps = 4;

void FrameLabelStrip(HDC dc, const GraphRect& r, HPEN pen) {
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, r.left, r.bottom + 5, nullptr);
  LineTo(dc, r.right - 1, r.bottom + 5);
  LineTo(dc, r.right - 1, r.bottom + 17);
  LineTo(dc, r.left, r.bottom + 17);
  LineTo(dc, r.left, r.bottom + 5);
  SelectObject(dc, old);
}

// Grid lines at round frequencies and their kHz labels in the label strip.
void DrawFrequencyGrid(HDC dc, const EnhancerBandGraph& g) {
  const GraphRect& r = g.Plot();
  const int width = g.Width();
  if (width <= 0) return;
  std::vector<double> marks;
  if (g.Linear()) {
    for (int i = 1; i < 6; ++i) marks.push_back(g.sampleRate / 2.0 * i / 6.0);
  } else {
    for (double f : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) marks.push_back(f);
  }
  char text[32];
  int lastLabelEnd = r.left - 1;
  for (double f : marks) {
    const int x = r.left + CrossoverFrequencyToX(f, g.Linear(), width, g.sampleRate);
    // Drops marks outside the plot, such as 20000 Hz at a sample rate of 32000.
    if (x <= r.left || x >= r.right) continue;
    MoveToEx(dc, x, r.top, nullptr);
    LineTo(dc, x, r.bottom);
    FormatKHzLabel(f, text, sizeof text);
    const int n = static_cast<int>(std::strlen(text));
    SIZE size{};
    GetTextExtentPoint32(dc, text, n, &size);
    const int at = x - size.cx / 2;
    // A label that would touch its neighbour or pass the right edge is left out, but its grid line
    // has been drawn.
    if (at <= lastLabelEnd + 2 || at + size.cx >= r.right) continue;
    TextOut(dc, at, r.bottom + 5, text, n);
    lastLabelEnd = at + size.cx;
  }
}

// Segments between the recorded points, from the second on, left out where
// a point is empty or lies on the bottom line.
void DrawEnhancerOutline(HDC dc, const EnhancerBandGraph& g, const BandCurvePoints& p, HPEN pen) {
  const GraphRect& r = g.Plot();
  HGDIOBJ old = SelectObject(dc, pen);
  for (int k = 2; k < BandCurvePoints::kColumns; ++k) {
    const double x = p.x[k], y = p.y[k];
    if (x == 0.0 || y == 0.0 || static_cast<int>(y) == r.bottom) continue;
    if (p.x[k - 1] == 0.0 || p.y[k - 1] == 0.0) continue;
    MoveToEx(dc, r.left + static_cast<int>(p.x[k - 1]), static_cast<int>(p.y[k - 1]), nullptr);
    LineTo(dc, r.left + static_cast<int>(x), static_cast<int>(y));
  }
  SelectObject(dc, old);
}

void DeletePen(HPEN* pen) {
  if (*pen != nullptr) DeleteObject(*pen);
  *pen = nullptr;
}
}  // namespace

// At 44100 Hz and width 500, x = 250 is 11025 Hz on the linear axis and about 689 Hz on the
// logarithmic one, where equal distances multiply the frequency by equal factors.
double CrossoverXToFrequency(double x, bool linear, int width, int sampleRate) {
  if (width <= 0) return 0.0;
  const double n = kEnhancerFft, rate = sampleRate;
  if (linear) return x * (n / 2.0) / width * rate / n;
  return rate / n * std::pow(10.0, std::log10(n / 2.0) * x / width);
}

// Cuts to a whole pixel, so converting there and back can lose up to one pixel. 100 Hz at 44100 Hz
// and width 500 is bin 4.64 and gives x = 110 on the logarithmic axis. The result is not limited
// to the width, so callers check the range.
int CrossoverFrequencyToX(double frequency, bool linear, int width, int sampleRate) {
  if (sampleRate <= 0 || width <= 0) return 0;
  const double n = kEnhancerFft, rate = sampleRate;
  if (linear) return static_cast<int>((n / rate * frequency) / (n / 2.0) * width);
  if (!(frequency > 0.0)) return 0;
  return static_cast<int>(std::log10(frequency * n / rate) * width / std::log10(n / 2.0));
}

void SetupEnhancerGraph(EnhancerBandGraph* g, int fieldWidth, int fieldHeight, int scaleX, int scaleY) {
  // Relies on the handles being null or owned by this graph, as they are after construction or an
  // earlier setup.
  FreeEnhancerGraph(g);
  GraphLayout& l = g->records.layout;
  l.workingRect = GraphRect{30, 10, static_cast<int16_t>(fieldWidth), static_cast<int16_t>(fieldHeight - 18)};
  l.homeRect = l.workingRect;
  SpectrumViewSettings& v = g->records.filterView;
  v.Resolution = kEnhancerFft;
  v.Freq_lin_vs_log = static_cast<int16_t>(scaleX == 1 ? 1 : 2);
  v.dB_lin_vs_log = static_cast<int16_t>(scaleY == 1 ? 1 : 2);
  v.Zoomx = 0;
  v.Scrollx = 0.0f;
  // The whole level range: a linear axis at its zoom of 1, a dB axis at its
  // full span.
  v.Zoomy = static_cast<int16_t>(v.dB_lin_vs_log == 1 ? 499 : 490);
  g->records.info.fftSize = kEnhancerFft;
  g->records.spektrMin = 10000.0f;
  g->records.spektrMax = 920000.0f;
  // Points into the same structure. A copy of the graph would still refer to the original's
  // records and share its pens, so it must stay in place once set up.
  g->bands.graph = &g->records;
  g->bands.xScale = v.Freq_lin_vs_log;
  g->bands.capAtWidth = true;
  g->bands.zoom = 1.0f;
  g->bands.offset = g->bands.shift = 0.0f;
  g->bands.lowestBin = 0;
  g->bands.highestBin = kEnhancerFft / 2;
  g->bands.outline[0] = CreatePen(PS_SOLID, 1, kOuterOutline);
  g->bands.outline[1] = CreatePen(PS_SOLID, 1, kMidOutline);
  g->gridPen = CreatePen(PS_SOLID, 1, kEnhancerGrid);
  g->framePen = CreatePen(PS_SOLID, 0, kEnhancerFrame);
  g->dotPen = CreatePen(PS_DOT, 1, kSplitLine);
  g->background = CreateSolidBrush(kEnhancerBackground);
}

void FreeEnhancerGraph(EnhancerBandGraph* g) {
  DeletePen(&g->bands.outline[0]);
  DeletePen(&g->bands.outline[1]);
  DeletePen(&g->gridPen);
  DeletePen(&g->framePen);
  DeletePen(&g->dotPen);
  if (g->background != nullptr) DeleteObject(g->background);
  g->background = nullptr;
}

void DrawEnhancerBands(HDC dc, EnhancerBandGraph* g, const EnhancerBandView& view) {
  // A null grid pen means the graph has not been set up or was freed.
  if (dc == nullptr || g->gridPen == nullptr) return;
  const GraphRect& r = g->Plot();
  if (r.right <= r.left || r.bottom <= r.top) return;
  const bool alpha = rx::QVGUIUtils().GetAlphaBlend() != nullptr;
  const RECT plot{r.left, r.top, r.right, r.bottom};
  const RECT strip{r.left, r.bottom + 5, r.right, r.bottom + 18};
  FillRect(dc, &plot, g->background);
  FillRect(dc, &strip, g->background);
  FrameLabelStrip(dc, r, g->framePen);
  // The rate must be in the mapping before it is recomputed, and both before the axes and curves
  // are drawn.
  g->records.mapping.sampleRate = g->sampleRate;
  g->records.ComputeGraphMapping(nullptr);
  HGDIOBJ oldBrush = SelectObject(dc, g->background);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText = SetTextColor(dc, kEnhancerLabel);
  HGDIOBJ oldPen = SelectObject(dc, g->gridPen);
  DrawFrequencyGrid(dc, *g);
  DrawLevelAxis(dc, g->bands, kLevelSteps, 2, 1);
  SelectObject(dc, oldPen);

  // mid, bass, high: their curve, kind and whether they are emphasised.
  const float* curves[3] = {view.mid, view.bass, view.high};
  const int kinds[3] = {2, 1, 3};
  const int bandOf[3] = {2, 1, 3};
  BandCurvePoints* points[3] = {&g->points[1], &g->points[0], &g->points[2]};
  rx::CQVDCLayer composition;
  if (alpha) composition.Recreate(dc, plot, 120, true);
  HPEN midPen = CreatePen(PS_SOLID, 1, kMidCurve), outerPen = CreatePen(PS_SOLID, 1, kOuterCurve);
  for (int b = 0; b < 3; ++b) {
    *points[b] = BandCurvePoints{};
    if (curves[b] == nullptr) continue;
    // With solo on band 2, mid is blended at 120 and bass and high at 65; without solo the three
    // get 120.
    const bool emphasised = !view.solo || view.soloBand == bandOf[b];
    HGDIOBJ old = SelectObject(dc, b == 0 ? midPen : outerPen);
    DrawBandCurve(dc, g->bands, curves[b], r.left, r.right, kEnhancerFft, points[b], kinds[b]);
    SelectObject(dc, old);
    if (alpha && composition.IsValid()) {
      // The band over what is drawn so far, translucent, and the picture
      // reset to the composition for the next band.
      const rx::CQVDCLayer band(dc, plot, emphasised ? 120 : 65);
      composition.Blend(band);
      composition.Draw(dc, plot);
    }
  }
  DeleteObject(midPen);
  DeleteObject(outerPen);
  // Outlines come in a second pass so that no later band's fill covers them.
  for (int b = 0; b < 3; ++b) {
    if (curves[b] == nullptr) continue;
    const bool soloed = view.solo && view.soloBand == bandOf[b];
    HPEN pen = nullptr;
    if (alpha) {
      if (!view.solo || soloed) pen = g->bands.outline[b == 0 ? 1 : 0];
    } else {
      // Without blending, colour alone shows the solo state: soloing bass gives bass the mid
      // outline pen and the other two the outer one.
      pen = soloed || (!view.solo && b == 0) ? g->bands.outline[1] : g->bands.outline[0];
    }
    if (pen != nullptr) DrawEnhancerOutline(dc, *g, *points[b], pen);
  }
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  // The graph's own brush and pens must not stay selected in dc, since GDI cannot delete a
  // selected object.
  SelectObject(dc, oldBrush);
}

void PaintEnhancerGraph(HDC dc, EnhancerBandGraph* g, const EnhancerBandView& view, int sampleRate) {
  // A rate of 0 or less keeps the one from the last paint.
  if (sampleRate > 0) g->sampleRate = sampleRate;
  g->records.spektrMin = 10000.0f;
  g->records.spektrMax = 920000.0f;
  DrawEnhancerBands(dc, g, view);
}
