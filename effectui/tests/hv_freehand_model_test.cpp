// The curve window's model: axis mappings, ranges and zoom, the layout of
// plot and strips, the exchange of curve values with the owner, the peak
// follower, the skin keys and what strokes do to the columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effectui/curves/hv_freehand_axis.h"
#include "effectui/curves/hv_freehand_edit.h"
#include "effectui/curves/hv_freehand_exchange.h"
#include "effectui/curves/hv_freehand_layout.h"
#include "effectui/curves/hv_freehand_mapping.h"
#include "effectui/curves/hv_freehand_style.h"

namespace {

TEST(FreehandModel, LogarithmicMappingPutsTheGeometricMeanInTheMiddle) {
  FreehandAxis x;
  x.flags = FreehandAxis::kFlagLog;
  x.SetRanges(20, 20000);
  x.UpdateLogMapping(1000);
  struct Case {
    double pixel, value;
  };
  for (const Case& c : {Case{0, 20}, Case{500, 632.456}, Case{1000, 20000}}) {
    SCOPED_TRACE(c.pixel);
    EXPECT_NEAR(x.PixelToValue(c.pixel, 1000), c.value, 0.01);
    EXPECT_NEAR(x.ValueToPixel(c.value, 1000), c.pixel, 0.01);
  }
  // A range whose middle is not strictly inside keeps the last fit.
  const FreehandAxisMapping before = x.view;
  x.lo = x.hi = 1;
  x.UpdateLogMapping(1000);
  EXPECT_EQ(x.view.b, before.b);
  EXPECT_EQ(x.view.a, before.a);
  // Below 1 the fit starts at 1.
  x.SetRanges(0, 1000);
  x.UpdateLogMapping(300);
  EXPECT_NEAR(x.PixelToValue(0, 300), 1, 1e-9);
  EXPECT_NEAR(x.PixelToValue(300, 300), 1000, 1e-6);
}

// The three-point fit: an arithmetic middle gives a linear scale, a middle
// on the high end the identity, any other an exponential one through the
// three points; values at or below the start give the first pixel.
TEST(FreehandModel, TheThreePointFitThroughItsEndsAndMiddle) {
  const struct {
    const char* what;
    double low, mid, high, first, last;
    double a, b, v0;
    std::vector<std::pair<double, double>> points;  // pixel, value
  } fits[] = {
      {"linear", 10, 55, 100, 0, 200, 90, 1, 10, {{0, 10}, {100, 55}, {200, 100}}},
      {"exponential", 1, 10, 100, 0, 100, 1, 100, 1, {{0, 1}, {50, 10}, {100, 100}}},
      {"the identity", 0, 100, 100, 0, 100, 1, 1, 0, {{0, 0}, {50, 0.5}, {100, 1}}},
  };
  for (const auto& f : fits) {
    SCOPED_TRACE(f.what);
    FreehandAxisMapping m;
    m.Fit(f.low, f.mid, f.high, f.first, f.last);
    EXPECT_NEAR(m.a, f.a, 1e-9);
    EXPECT_NEAR(m.b, f.b, 1e-9);
    EXPECT_NEAR(m.v0, f.v0, 1e-9);
    for (const auto& [pixel, value] : f.points) {
      EXPECT_NEAR(m.PixelToValue(pixel), value, 1e-9) << pixel;
      EXPECT_NEAR(m.ValueToPixel(value), pixel, 1e-9) << value;
    }
    EXPECT_EQ(m.ValueToPixel(f.v0 - 5), f.first) << "below the start";
  }
  // A last pixel not above the first is moved one past it; the span stays
  // the one asked for.
  const struct {
    double first, last, p1, s;
  } spans[] = {{50, 50, 51, 0}, {50, 40, 51, -10}, {50, 50.5, 50.5, 0.5}};
  for (const auto& c : spans) {
    FreehandAxisMapping m;
    m.Fit(10, 55, 100, c.first, c.last);
    EXPECT_EQ(m.p0, c.first) << c.last;
    EXPECT_EQ(m.p1, c.p1) << c.last;
    EXPECT_EQ(m.s, c.s) << c.last;
  }
}

TEST(FreehandModel, VisibleRangesZoomAndScroll) {
  struct Case {
    const char* what;
    double lo, hi;  // asked for, on 0-100
    FreehandAxis::Change change;
    float wantLo, wantHi, zoom, position;
  };
  const Case cases[] = {
      {"zero width", 50, 50, FreehandAxis::Change::None, 20, 40, 5, 25},
      {"beyond both ends", -10, 150, FreehandAxis::Change::Moved, 0, 100, 1, 0},
      {"a quarter", 25, 50, FreehandAxis::Change::Moved, 25, 50, 4, 100.0f / 3},
      {"narrower than 1/10000", 10, 10.000001, FreehandAxis::Change::ZoomReset, 10, 10.000001f, 1, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreehandAxis a;
    ASSERT_EQ(a.SetVisibleRange(20, 40), FreehandAxis::Change::Moved);
    EXPECT_EQ(a.SetVisibleRange(c.lo, c.hi), c.change);
    EXPECT_FLOAT_EQ(a.lo, c.wantLo);
    EXPECT_FLOAT_EQ(a.hi, c.wantHi);
    EXPECT_FLOAT_EQ(a.zoom, c.zoom);
    EXPECT_NEAR(a.position, c.position, 1e-4);
  }
  // Zoom steps stop at 128 and at 1.
  FreehandAxis a;
  a.zoom = 64;
  EXPECT_FALSE(!a.StepZoom(true, true));
  EXPECT_EQ(a.zoom, 128);
  EXPECT_FALSE(a.StepZoom(true, true));
  EXPECT_EQ(a.zoom, 128);
  FreehandAxis b;
  EXPECT_FALSE(b.StepZoom(false, true));
  b.zoom = 2;
  b.position = 50;
  EXPECT_TRUE(b.StepZoom(false, true));
  b.ApplyZoomAndPosition();
  EXPECT_EQ(b.zoom, 1);
  EXPECT_FLOAT_EQ(b.lo, 0);
  EXPECT_FLOAT_EQ(b.hi, 100);
  // Zooming in about the middle keeps the middle.
  FreehandAxis m;
  EXPECT_TRUE(m.StepZoom(true, true));
  m.ApplyZoomAndPosition();
  EXPECT_FLOAT_EQ(m.lo, 25);
  EXPECT_FLOAT_EQ(m.hi, 75);

  struct Target {
    const char* what;
    float lo, hi;
    int op;  // 0 zoom in at v, 1 zoom out at v, 2 scroll by v
    double v, wantLo, wantHi;
  };
  const Target targets[] = {
      {"zoom out about the middle", 40, 60, 1, 50, 20, 80},
      {"zoom in about the middle", 40, 60, 0, 50, 45, 55},
      {"zoom out off the middle", 10, 30, 1, 12, 6, 66},
      {"zoom out stops at the ends", 5, 95, 1, 50, 0, 100},
      {"scroll stops at the top", 80, 100, 2, 0.5, 80, 100},
      {"scroll stops at the bottom", 10, 30, 2, -1, 0, 20},
      {"scroll by half the width", 10, 30, 2, 0.5, 20, 40},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.what);
    FreehandAxis ax;
    ax.lo = t.lo;
    ax.hi = t.hi;
    double lo = 0, hi = 0;
    if (t.op == 2)
      ax.ScrollTarget(t.v, &lo, &hi);
    else
      ax.ZoomAtTarget(t.v, t.op == 0, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, t.wantLo);
    EXPECT_DOUBLE_EQ(hi, t.wantHi);
  }
  // The wheel's zoom: a factor of -0.1 narrows by 10 % about the pivot, -1
  // would leave nothing.
  FreehandAxis w;
  double lo = 0, hi = 0;
  w.ZoomAroundTarget(-0.1, 50, &lo, &hi);
  EXPECT_DOUBLE_EQ(lo, 5);
  EXPECT_DOUBLE_EQ(hi, 95);
  w.ZoomAroundTarget(-1, 30, &lo, &hi);
  EXPECT_EQ(w.SetVisibleRange(lo, hi), FreehandAxis::Change::None);
}

TEST(FreehandModel, LayoutTakesStripsAndSliderBarsOffThePlot) {
  struct Case {
    const char* what;
    int left, right, bottom, top;
    bool sliderX, sliderY;
    RECT plot, leftStrip, bottomStrip;
  };
  const Case cases[] = {
      {"no strips", 0, 0, 0, 0, false, false, {0, 0, 301, 201}, {}, {}},
      {"left 40, bottom 20", 40, 0, 20, 0, false, false, {40, 0, 301, 181}, {0, 0, 40, 201}, {0, 182, 301, 201}},
      {"all four", 40, 10, 20, 5, false, false, {40, 5, 291, 181}, {0, 0, 40, 201}, {0, 182, 291, 201}},
      {"both sliders", 40, 0, 20, 0, true, true, {40, 0, 285, 165}, {0, 0, 40, 185}, {0, 166, 285, 185}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreehandAxis axes[2];
    axes[0].strips[0].size = c.left;
    axes[0].strips[1].size = c.right;
    axes[1].strips[0].size = c.bottom;
    axes[1].strips[1].size = c.top;
    axes[0].sliderVisible = c.sliderX;
    axes[1].sliderVisible = c.sliderY;
    const bool exist[2] = {c.sliderX, c.sliderY};
    const FreehandLayout l = LayOutFreehand(RECT{0, 0, 300, 200}, axes, exist);
    EXPECT_EQ(l.plot.left, c.plot.left);
    EXPECT_EQ(l.plot.top, c.plot.top);
    EXPECT_EQ(l.plot.right, c.plot.right);
    EXPECT_EQ(l.plot.bottom, c.plot.bottom);
    const RECT& ls = axes[0].strips[0].rect;
    const RECT& bs = axes[1].strips[0].rect;
    EXPECT_TRUE(ls.left == c.leftStrip.left && ls.top == c.leftStrip.top && ls.right == c.leftStrip.right &&
                ls.bottom == c.leftStrip.bottom)
        << ls.left << "," << ls.top << "," << ls.right << "," << ls.bottom;
    EXPECT_TRUE(bs.left == c.bottomStrip.left && bs.top == c.bottomStrip.top && bs.right == c.bottomStrip.right &&
                bs.bottom == c.bottomStrip.bottom)
        << bs.left << "," << bs.top << "," << bs.right << "," << bs.bottom;
    if (c.sliderX) {
      EXPECT_EQ(l.sliders[0].top, 184);
      EXPECT_EQ(l.sliders[0].left, 40);
      EXPECT_EQ(l.sliders[1].left, 284);
    }
  }
}

// A plot of n columns, rows 0-100, over x 0..100 and y 0..100.
struct Plot {
  explicit Plot(int n, float yLo = 0, float yHi = 100) {
    curve.points.assign(static_cast<size_t>(n), FreehandPoint{});
    y.SetRanges(yLo, yHi);
    rect = RECT{0, 0, n, 100};
  }
  int Exchange(int type, std::vector<float>& v) {
    return ExchangeFreehandCurve(curve, x, y, rect, type, v.data(), static_cast<int>(v.size()));
  }
  FreehandCurve curve;
  FreehandAxis x, y;
  RECT rect;
};

TEST(FreehandModel, LoadingSpreadsTheOwnerValuesOverTheColumns) {
  // 1024 values on 512 columns: index i lands on column i*511/1023 + 0.5.
  {
    Plot p(512);
    std::vector<float> v(1024);
    for (int i = 0; i < 1024; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i % 100);
    ASSERT_EQ(p.Exchange(kExchangeLoad, v), 1);
    for (int i : {0, 1, 2, 3, 500, 1021, 1022, 1023}) {
      const int c = static_cast<int>(i * 511.0 / 1023 + 0.5);
      // The first index of each column is the one shown.
      int firstOfColumn = i;
      while (firstOfColumn > 0 && static_cast<int>((firstOfColumn - 1) * 511.0 / 1023 + 0.5) == c) --firstOfColumn;
      SCOPED_TRACE(i);
      EXPECT_FLOAT_EQ(p.curve.points[static_cast<size_t>(c)].row, 100.0f - static_cast<float>(firstOfColumn % 100));
    }
    // With the column peak each column shows the largest value since the
    // previous one.
    Plot q(512);
    q.y.flags |= FreehandAxis::kFlagColumnPeak;
    std::vector<float> w(1024, 10.0f);
    // Index 3 shares column 1 with index 2, so its peak shows in column 2
    // (with index 4).
    w[3] = 90;
    ASSERT_EQ(q.Exchange(kExchangeLoad, w), 1);
    EXPECT_FLOAT_EQ(q.curve.points[1].row, 90.0f);
    EXPECT_FLOAT_EQ(q.curve.points[2].row, 10.0f);
    EXPECT_FLOAT_EQ(q.curve.points[3].row, 90.0f);
  }
  // 4 values on 100 columns: written at 0, 33, 66, 99; the columns between
  // are interpolated (or hold with steps) and are not marked as values.
  for (bool steps : {false, true}) {
    SCOPED_TRACE(steps ? "steps" : "interpolated");
    Plot p(100);
    if (steps) p.curve.style |= FreehandCurve::kStyleSteps;
    std::vector<float> v{0, 30, 60, 90};
    ASSERT_EQ(p.Exchange(kExchangeLoad, v), 1);
    struct Col {
      int column;
      float interpolated, held;
      bool valued;
    };
    for (const Col& c : {Col{0, 100, 100, true}, Col{33, 70, 70, true}, Col{11, 90, 100, false},
                         Col{44, 60, 70, false}, Col{99, 10, 10, true}}) {
      SCOPED_TRACE(c.column);
      const FreehandPoint& pt = p.curve.points[static_cast<size_t>(c.column)];
      EXPECT_NEAR(pt.row, steps ? c.held : c.interpolated, 0.001);
      EXPECT_EQ((pt.flags & kPointValued) != 0, c.valued);
    }
  }
  // One value fills one column; nothing is read past the array (the value
  // after it would load as a row of -900).
  {
    Plot p(100);
    std::vector<float> v{40, 1000};
    ASSERT_EQ(ExchangeFreehandCurve(p.curve, p.x, p.y, p.rect, kExchangeLoad, v.data(), 1), 1);
    EXPECT_FLOAT_EQ(p.curve.points[0].row, 60);
    EXPECT_EQ(p.curve.points[0].flags, kPointValued);
    for (size_t c = 1; c < 100; ++c) EXPECT_EQ(p.curve.points[c].flags, 0) << c;
  }
  // A logarithmic axis: the last index stays the last.
  {
    Plot p(100);
    p.x.flags = FreehandAxis::kFlagLog;
    p.x.SetRanges(20, 20000);
    p.x.UpdateLogMapping(100);
    std::vector<float> v(8, 50.0f);
    v.push_back(-500);  // a guard past the 8 values handed over
    ASSERT_EQ(ExchangeFreehandCurve(p.curve, p.x, p.y, p.rect, kExchangeLoad, v.data(), 8), 1);
    for (const FreehandPoint& pt : p.curve.points) EXPECT_LE(pt.row, 100.0f);
  }
  // Markers stay markers and drag the bridged columns with them.
  {
    Plot p(100);
    std::vector<float> v{50, kMissingProtected, 50, 50};
    ASSERT_EQ(p.Exchange(kExchangeLoad, v), 1);
    EXPECT_EQ(p.curve.points[33].row, kMissingProtected);
    EXPECT_EQ(p.curve.points[20].row, kMissingProtected);
    EXPECT_FLOAT_EQ(p.curve.points[0].row, 50);
  }
}

// The column an index lands in is the one the load writes it to: every
// index that is the first of its column put its value's row there, and
// indices outside the visible range have none.
TEST(FreehandModel, TheColumnOfAnIndexIsWhereTheLoadWritesIt) {
  struct Case {
    const char* what;
    bool log;
    double lo, hi;  // the visible x range, total 20..20000
    int count;
  } cases[] = {{"linear, whole", false, 20, 20000, 1024},
               {"linear, zoomed", false, 5000, 6000, 1024},
               {"logarithmic, whole", true, 20, 20000, 700},
               {"few values", false, 20, 20000, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plot p(300);
    if (c.log) p.x.flags = FreehandAxis::kFlagLog;
    p.x.SetRanges(20, 20000);
    p.x.SetVisibleRange(c.lo, c.hi);
    p.x.UpdateLogMapping(300);
    std::vector<float> v(static_cast<size_t>(c.count));
    for (int i = 0; i < c.count; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i % 97);
    ASSERT_EQ(p.Exchange(kExchangeLoad, v), 1);
    int shown = 0, outside = 0, previous = -1;
    for (int i = 0; i < c.count; ++i) {
      const int column = FreehandColumnOfIndex(p.x, c.count, 300, i);
      if (column < 0) {
        ++outside;
        continue;
      }
      ASSERT_LT(column, 300) << i;
      ASSERT_GE(column, previous) << "columns run left to right, " << i;
      if (column == previous) continue;
      previous = column;
      ++shown;
      EXPECT_FLOAT_EQ(p.curve.points[static_cast<size_t>(column)].row, 100.0f - static_cast<float>(i % 97)) << i;
      EXPECT_NE(p.curve.points[static_cast<size_t>(column)].flags & kPointValued, 0) << i;
    }
    // Fewer indices than columns each have their own; more fill 100 at least.
    EXPECT_GE(shown, std::min(c.count - outside, 100));
    EXPECT_EQ(outside > 0, c.lo > 20 || c.hi < 20000);
  }
  EXPECT_EQ(FreehandColumnOfIndex(FreehandAxis{}, 0, 300, 0), -1) << "no values";
  EXPECT_EQ(FreehandColumnOfIndex(FreehandAxis{}, 10, 0, 0), -1) << "no columns";
  // A plot one column wide holds every index in it.
  Plot one(300);
  one.x.SetRanges(20, 20000);
  one.x.SetVisibleRange(20, 20000);
  one.x.UpdateLogMapping(300);
  for (const int index : {0, 9}) EXPECT_EQ(FreehandColumnOfIndex(one.x, 10, 1, index), 0) << index;
}

TEST(FreehandModel, ReadingBackTurnsColumnsIntoValues) {
  // Erased columns 10-20 of a 100-column plot read 1 000 001 at their
  // indices; protected ones 1 000 000; the rest their rows.
  Plot p(100);
  std::vector<float> v(100, 25.0f);
  ASSERT_EQ(p.Exchange(kExchangeLoad, v), 1);
  for (int c = 10; c <= 20; ++c) p.curve.points[static_cast<size_t>(c)].flags |= kPointErased;
  p.curve.points[40].flags |= kPointProtected;
  std::vector<float> back(100, -1.0f);
  ASSERT_EQ(p.Exchange(kExchangeRead, back), 1);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const float want = i >= 10 && i <= 20 ? kMissingErased : i == 40 ? kMissingProtected : 25.0f;
    EXPECT_FLOAT_EQ(back[static_cast<size_t>(i)], want);
  }
  // More values than columns: indices sharing a column are bridged to the
  // next column's value.
  Plot q(3);
  q.curve.points[0] = {100, kPointValued};  // value 0
  q.curve.points[1] = {50, kPointValued};   // 50
  q.curve.points[2] = {0, kPointValued};    // 100
  std::vector<float> five(5, -1.0f);        // columns 0, 1, 1, 2, 2 (i*2/4 + 0.5)
  ASSERT_EQ(q.Exchange(kExchangeRead, five), 1);
  const float want[5] = {0, 50, 75, 100, 100};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(five[static_cast<size_t>(i)], want[i]) << i;
}

TEST(FreehandModel, DecibelsFactorsAndReset) {
  struct Case {
    const char* what;
    int yFlags;
    float factor, yLo, yHi, value, row;
  };
  const Case cases[] = {
      {"dB, factor 1: 1.0 on the 0 dB row", FreehandAxis::kFlagDb, 1.0f, -100, 20, 1.0f, 100.0f * 20 / 120},
      {"dB, 0.1 is -20 dB", FreehandAxis::kFlagDb, 1.0f, -100, 20, 0.1f, 100.0f * 40 / 120},
      {"linear with factor 2", 1, 2.0f, 0, 100, 10.0f, 80.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plot p(10, c.yLo, c.yHi);
    p.y.flags = c.yFlags;
    p.curve.factor = c.factor;
    std::vector<float> v(10, c.value);
    ASSERT_EQ(p.Exchange(kExchangeLoad, v), 1);
    EXPECT_NEAR(p.curve.points[5].row, c.row, 1e-3);
    std::vector<float> back(10, -1.0f);
    ASSERT_EQ(p.Exchange(kExchangeRead, back), 1);
    EXPECT_NEAR(back[5], c.value, 1e-5);
  }
  // A non-positive value on a dB axis loads as the axis' total minimum.
  {
    Plot p(10, -100, 20);
    p.y.flags = FreehandAxis::kFlagDb;
    std::vector<float> v(10, 0.0f);
    ASSERT_EQ(p.Exchange(kExchangeLoad, v), 1);
    EXPECT_FLOAT_EQ(p.curve.points[3].row, 100);
  }
  // Reset: base 0 on a dB curve is 1.0; a base level of 6 on a linear one.
  {
    Plot p(10, -100, 20);
    p.y.flags = FreehandAxis::kFlagDb;
    std::vector<float> v(10, 0.3f);
    ASSERT_EQ(p.Exchange(kExchangeReset, v), 1);
    for (float f : v) EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_NEAR(p.curve.points[0].row, 100.0f * 20 / 120, 1e-3);
    Plot q(10);
    q.curve.base = 4;
    q.curve.pendingOffset = 2;
    std::vector<float> w(10, 0.0f);
    ASSERT_EQ(q.Exchange(kExchangeReset, w), 1);
    for (float f : w) EXPECT_FLOAT_EQ(f, 6.0f);
    EXPECT_EQ(q.curve.pendingOffset, 0);
  }
  // Calls that do nothing.
  struct Nothing {
    const char* what;
    int type, count;
    float xMax, yHi;
  };
  for (const Nothing& n : {Nothing{"another type", 8, 10, 100, 100}, Nothing{"no values", 2, 0, 100, 100},
                           Nothing{"empty x range", 2, 10, 0, 100}, Nothing{"empty y range", 2, 10, 100, 0}}) {
    SCOPED_TRACE(n.what);
    Plot p(10);
    p.x.max = n.xMax;
    p.y.hi = n.yHi;
    std::vector<float> v(10, 5.0f);
    EXPECT_EQ(ExchangeFreehandCurve(p.curve, p.x, p.y, p.rect, n.type, v.data(), n.count), 0);
    EXPECT_EQ(p.curve.points[0].flags, 0);
  }
}

TEST(FreehandModel, PeakFollowerHoldsThenFallsAndPassesAfterAPause) {
  FreehandPeakFollower f;
  int64_t now = 0;
  f.SetCounter([&now] { return now; }, 1000);  // milliseconds
  f.Init(0, 1, -100);
  f.SetHold(0, 25, false);
  float v = 1.0f;
  f.Process(&v, 1);
  EXPECT_FLOAT_EQ(v, 1.0f);
  for (int call = 1; call <= 25; ++call) {
    now += 10;
    v = 0.5f;
    f.Process(&v, 1);
    ASSERT_FLOAT_EQ(v, 1.0f) << "call " << call;
  }
  now += 10;
  v = 0.5f;
  f.Process(&v, 1);
  EXPECT_LT(v, 1.0f);
  EXPECT_GT(v, 0.5f);
  // A rise passes at once; a pause of more than 200 ms lets a fall through.
  now += 10;
  v = 2.0f;
  f.Process(&v, 1);
  EXPECT_FLOAT_EQ(v, 2.0f);
  now += 201;
  v = 0.25f;
  f.Process(&v, 1);
  EXPECT_FLOAT_EQ(v, 0.25f);
  // A new size starts afresh.
  std::vector<float> three{0.1f, 0.2f, 0.3f};
  now += 10;
  f.Process(three.data(), 3);
  EXPECT_EQ(f.Size(), 3);
  EXPECT_FLOAT_EQ(three[2], 0.3f);
}

// Three bins at once, each on its own course: one rising, two held for the
// hold count and then falling by the factor of the time since the last
// call (10 ms: 0.022 / ln 1.5); a pause of more than 200 ms (not 200 ms
// itself) lets every value through.
TEST(FreehandModel, PeakFollowerTreatsEveryBinOnItsOwn) {
  FreehandPeakFollower f;
  int64_t now = 0;
  f.SetCounter([&now] { return now; }, 1000);  // milliseconds
  f.Init(0, 3, -100);
  f.SetHold(0, 2, false);
  const float fall = static_cast<float>(0.022 / std::log(1.5));
  const float rise = static_cast<float>(0.022 / std::log(1.001));
  const float first = 1 - 0.5f * fall;            // the second bin's first fall
  const float second = first + (0.5f - first) * fall;
  const float longFall = static_cast<float>(0.44 / std::log(1.5));  // 200 ms: h = 0.44
  const struct {
    int64_t step;
    std::vector<float> in, out;
  } calls[] = {
      {0, {1, 1, 1}, {1, 1, 1}},
      {10, {2, 0.5f, 1.5f}, {2, 1, 1.5f}},             // a rise passes; held once
      {10, {2, 0.5f, 0.5f}, {2, 1, 1.5f}},             // held (the last bin once)
      {10, {3, 0.5f, 0.5f}, {3, first, 1.5f}},         // the hold count is over
      {10, {3, 0.5f, 0.5f}, {3, second, 1.5f - fall}}, // on from where it stood
      // 200 ms is no pause: the held bin stays, the others fall by the
      // factor of 200 ms, the last one past 0, which ends there.
      {200, {0.1f, 0.1f, 0.1f}, {3, second + (0.1f - second) * longFall, 0}},
      {201, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}},  // a pause: all pass
  };
  int row = 0;
  for (const auto& c : calls) {
    SCOPED_TRACE(row++);
    now += c.step;
    std::vector<float> v = c.in;
    f.Process(v.data(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.out[i], 1e-6) << i;
  }
  // A rise after the hold moves by the rise factor of 10 ms (above 1: at
  // once past the value), a fall to nearly nothing ends at 0.
  FreehandPeakFollower g;
  now = 0;
  g.SetCounter([&now] { return now; }, 1000);
  g.Init(0, 2, -100);
  g.SetHold(0, 0, false);
  std::vector<float> v{0.5f, 5e-9f};
  g.Process(v.data(), 2);
  now += 10;
  v = {-0.75f, 0.0f};  // |-0.75| above the previous 0.5: a rise by the factor
  g.Process(v.data(), 2);
  EXPECT_FLOAT_EQ(v[0], 0.5f + 0.25f * rise);
  EXPECT_EQ(v[1], 0.0f);
}

// The grid lines a row snaps to: the nearest line's value and row, the
// first of two equally near, the last line too, and a list that grew past
// its first size keeps every line.
TEST(FreehandModel, TheGridListAnswersTheNearestLine) {
  FreehandGridList empty;
  int row = -7;
  EXPECT_EQ(empty.Nearest(5, &row), 0.0f);
  EXPECT_EQ(row, -7);
  FreehandGridList list(2);
  list.Push(10, 1.0f);
  list.Push(30, 2.0f);
  list.Push(50, 3.0f);
  EXPECT_EQ(list.Count(), 3);
  const struct {
    int at, row;
    float value;
  } cases[] = {{-100, 10, 1.0f}, {10, 10, 1.0f}, {19, 10, 1.0f}, {20, 10, 1.0f}, {21, 30, 2.0f},
               {40, 30, 2.0f},   {41, 50, 3.0f}, {50, 50, 3.0f}, {500, 50, 3.0f}};
  for (const auto& c : cases) {
    row = -1;
    EXPECT_EQ(list.Nearest(c.at, &row), c.value) << c.at;
    EXPECT_EQ(row, c.row) << c.at;
  }
  EXPECT_EQ(list.Capacity(), 4) << "twice 2 as the second line filled it";
  // From no room the first line only makes room for one; the next is kept.
  FreehandGridList none(0);
  none.Push(5, 1.0f);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(none.Capacity(), 1);
  none.Push(7, 2.0f);
  EXPECT_EQ(none.Count(), 1);
  EXPECT_EQ(none.Capacity(), 2);
  EXPECT_EQ(none.Nearest(0), 2.0f);
  FreehandGridList many(1);
  for (int i = 0; i < 100; ++i) many.Push(3 * i, static_cast<float>(i));
  EXPECT_EQ(many.Count(), 100);
  EXPECT_GT(many.Capacity(), 100);
  EXPECT_EQ(many.Nearest(297), 99.0f);
  EXPECT_EQ(many.Nearest(0), 0.0f);
  many.Clear();
  EXPECT_EQ(many.Nearest(297), 0.0f);
}

TEST(FreehandModel, SkinKeys) {
  struct Case {
    const char* what;
    std::map<std::string, std::vector<int>> keys;
    bool all;
    int pen;
    COLORREF line0;
  };
  const std::map<std::string, std::vector<int>> full = {
      {"colFreeHandLine", {1, 2, 3}},      {"colFreeHandLine1", {0, 0, 9}},  {"colFreeHandLine2", {0, 0, 9}},
      {"colFreeHandLine3", {0, 0, 9}},     {"colFreeHandLine4", {0, 0, 9}},  {"colFreeHandBack", {5, 5, 5}},
      {"colFreeHandScaleX", {1, 1, 1}},    {"colFreeHandScaleX0", {1, 1, 1}}, {"colFreeHandGridX", {1, 1, 1}},
      {"colFreeHandGridX0", {1, 1, 1}},    {"colFreeHandScaleY", {1, 1, 1}}, {"colFreeHandScaleY0", {1, 1, 1}},
      {"colFreeHandGridY", {1, 1, 1}},     {"colFreeHandGridY0", {1, 1, 1}}, {"scaleFreeHandBorders", {40, 5, 0, 20}},
      {"widthFreeHandPen", {5}},           {"legendFreeHandLong", {1}},      {"colFreeHandHelp", {7, 7, 7}},
  };
  auto without = [&](const char* key) {
    auto m = full;
    m.erase(key);
    return m;
  };
  auto with = [&](const char* key, std::vector<int> v) {
    auto m = full;
    m[key] = std::move(v);
    return m;
  };
  auto line0 = without("colFreeHandLine");
  line0["colFreeHandLine0"] = {9, 8, 7};
  const Case cases[] = {
      {"every key", full, true, 2, RGB(1, 2, 3)},
      {"pen width 1", with("widthFreeHandPen", {1}), true, 1, RGB(1, 2, 3)},
      {"line colour from the key with 0", line0, true, 2, RGB(9, 8, 7)},
      {"no line colour at all", without("colFreeHandLine"), false, 2, RGB(255, 0, 0)},
      {"a colour out of range", with("colFreeHandLine", {1, 2, 300}), true, 2, RGB(255, 0, 0)},
      {"a colour with a fourth number", with("colFreeHandLine", {1, 2, 3, 1}), true, 2, RGB(255, 0, 0)},
      {"no pen width", without("widthFreeHandPen"), false, 1, RGB(1, 2, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreehandCurve curves[5];
    FreehandAxis axes[2];
    FreehandLook look;
    look.curves = curves;
    look.axes = axes;
    auto lookup = [&](const char* key, int v[4]) {
      auto it = c.keys.find(key);
      if (it == c.keys.end()) return 0;
      for (int i = 0; i < 4; ++i) v[i] = i < static_cast<int>(it->second.size()) ? it->second[static_cast<size_t>(i)] : 0;
      return 1;
    };
    EXPECT_EQ(LoadFreehandStyle(lookup, &look), c.all);
    EXPECT_EQ(curves[0].penWidth, c.pen);
    EXPECT_EQ(curves[0].colour, c.line0);
    EXPECT_EQ(curves[1].colour, RGB(0, 0, 9));
    EXPECT_EQ(look.background, RGB(5, 5, 5));
    EXPECT_EQ(axes[0].strips[0].size, 40);
    EXPECT_EQ(axes[1].strips[0].size, 20);
    EXPECT_EQ(axes[1].strips[1].size, 5);
    EXPECT_EQ(axes[0].strips[0].cursor, 4);
    EXPECT_TRUE(look.longLegend);
  }
}

// Each key lands in its own field (every colour differs), a component is
// taken from 0 to 255 and refused one beyond either end, the pen width is
// cut at 2, and a slider shows only for a rectangle that is not empty.
TEST(FreehandModel, EverySkinKeyLandsInItsFieldWithinItsRange) {
  std::map<std::string, std::vector<int>> keys;
  int next = 1;
  auto own = [&](const std::string& key) { keys[key] = {next, next + 1, next + 2}, next += 3; };
  for (const char* k : {"colFreeHandLine", "colFreeHandLine1", "colFreeHandLine2", "colFreeHandLine3",
                        "colFreeHandLine4", "colFreeHandBack", "colFreeHandHelp"})
    own(k);
  for (const char* axis : {"X", "Y"})
    for (const char* kind : {"colFreeHandScale", "colFreeHandGrid"}) {
      own(std::string(kind) + axis);
      own(std::string(kind) + axis + "0");
    }
  keys["scaleFreeHandBorders"] = {40, 5, 30, 20};
  keys["widthFreeHandPen"] = {2};
  keys["legendFreeHandLong"] = {0};
  keys["scaleFreeHandSliderX"] = {0, 0, 10, 10};
  keys["scaleFreeHandSliderY"] = {0, 0, 10, 10};
  auto rgb = [&](const std::string& key) {
    const std::vector<int>& v = keys.at(key);
    return RGB(v[0], v[1], v[2]);
  };
  struct Result {
    bool all;
    FreehandCurve curves[5];
    FreehandAxis axes[2];
    FreehandLook look;
  };
  auto load = [](const std::map<std::string, std::vector<int>>& m, bool sliders) {
    auto r = std::make_unique<Result>();
    r->look.curves = r->curves;
    r->look.axes = r->axes;
    r->look.longLegend = true;
    r->look.sliderExists[0] = r->look.sliderExists[1] = sliders;
    auto lookup = [&](const char* key, int v[4]) {
      auto it = m.find(key);
      if (it == m.end()) return 0;
      for (int i = 0; i < 4; ++i) v[i] = i < static_cast<int>(it->second.size()) ? it->second[static_cast<size_t>(i)] : 0;
      return 1;
    };
    r->all = LoadFreehandStyle(lookup, &r->look);
    return r;
  };
  {
    const auto r = load(keys, true);
    EXPECT_TRUE(r->all);
    EXPECT_EQ(r->curves[0].colour, rgb("colFreeHandLine"));
    for (int c = 1; c < 5; ++c) EXPECT_EQ(r->curves[c].colour, rgb("colFreeHandLine" + std::to_string(c))) << c;
    EXPECT_EQ(r->look.background, rgb("colFreeHandBack"));
    EXPECT_EQ(r->look.help, rgb("colFreeHandHelp"));
    for (int a = 0; a < 2; ++a) {
      const std::string n = a == 0 ? "X" : "Y";
      EXPECT_EQ(r->axes[a].scale, rgb("colFreeHandScale" + n)) << n;
      EXPECT_EQ(r->axes[a].scale0, rgb("colFreeHandScale" + n + "0")) << n;
      EXPECT_EQ(r->axes[a].grid, rgb("colFreeHandGrid" + n)) << n;
      EXPECT_EQ(r->axes[a].grid0, rgb("colFreeHandGrid" + n + "0")) << n;
      EXPECT_TRUE(r->look.sliderKeyRead[a]) << n;
      EXPECT_TRUE(r->look.sliderVisible[a]) << n;
    }
    // left, top, right, bottom: x takes left and right, y bottom and top.
    EXPECT_EQ(r->axes[0].strips[0].size, 40);
    EXPECT_EQ(r->axes[0].strips[1].size, 30);
    EXPECT_EQ(r->axes[1].strips[0].size, 20);
    EXPECT_EQ(r->axes[1].strips[1].size, 5);
    for (const FreehandAxis& axis : r->axes)
      for (const FreehandStrip& strip : axis.strips) EXPECT_EQ(strip.cursor, 4);
    EXPECT_EQ(r->curves[0].penWidth, 2);
    EXPECT_FALSE(r->look.longLegend);
  }
  const struct {
    std::vector<int> colour;
    bool taken;
  } colours[] = {
      {{0, 0, 0}, true},     {{255, 255, 255}, true}, {{254, 1, 128}, true},  {{256, 0, 0}, false},
      {{0, 256, 0}, false},  {{0, 0, 256}, false},    {{-1, 0, 0}, false},    {{0, -1, 0}, false},
      {{0, 0, -1}, false},   {{1, 2, 3, 0}, true},    {{1, 2, 3, -1}, false},
  };
  for (const auto& c : colours) {
    SCOPED_TRACE(::testing::PrintToString(c.colour));
    for (const char* key : {"colFreeHandLine", "colFreeHandHelp"}) {
      auto m = keys;
      m[key] = c.colour;
      const auto r = load(m, true);
      const COLORREF got = std::string(key) == "colFreeHandLine" ? r->curves[0].colour : r->look.help;
      const COLORREF before = std::string(key) == "colFreeHandLine" ? FreehandCurve{}.colour : FreehandLook{}.help;
      EXPECT_EQ(got, c.taken ? RGB(c.colour[0], c.colour[1], c.colour[2]) : before) << key;
      EXPECT_TRUE(r->all) << key;  // found, though not taken
    }
  }
  const struct {
    int width, want;
  } pens[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {9, 2}};
  for (const auto& p : pens) {
    auto m = keys;
    m["widthFreeHandPen"] = {p.width};
    EXPECT_EQ(load(m, true)->curves[0].penWidth, p.want) << p.width;
  }
  const struct {
    std::vector<int> box;  // left, top, right, bottom
    bool visible;
  } sliders[] = {{{0, 0, 1, 1}, true}, {{5, 5, 5, 9}, false}, {{5, 5, 9, 5}, false}, {{5, 5, 4, 9}, false}, {{0, 0, 0, 0}, false}};
  for (const auto& s : sliders) {
    SCOPED_TRACE(::testing::PrintToString(s.box));
    auto m = keys;
    m["scaleFreeHandSliderX"] = m["scaleFreeHandSliderY"] = s.box;
    const auto r = load(m, true);
    EXPECT_EQ(r->look.sliderVisible[0], s.visible);
    EXPECT_EQ(r->look.sliderVisible[1], s.visible);
  }
  // Without sliders their keys are not asked for: missing ones cost nothing.
  auto m = keys;
  m.erase("scaleFreeHandSliderX");
  m.erase("scaleFreeHandSliderY");
  const auto none = load(m, false);
  EXPECT_TRUE(none->all);
  EXPECT_FALSE(none->look.sliderKeyRead[0]);
  EXPECT_FALSE(none->look.sliderKeyRead[1]);
  EXPECT_FALSE(load(m, true)->all);
  // Each key missing on its own makes the load incomplete.
  for (const auto& [key, value] : keys) {
    auto less = keys;
    less.erase(key);
    if (key == "colFreeHandLine") less["colFreeHandLine0"] = value;  // the fallback stands in
    EXPECT_EQ(load(less, true)->all, key == "colFreeHandLine") << key;
  }
}

TEST(FreehandModel, StrokesEraseBumpAndSmooth) {
  // A stroke from column 100 to 110 puts 11 columns on the line, all marked.
  std::vector<FreehandPoint> pts(200, FreehandPoint{50, 0});
  EXPECT_EQ(FreehandStroke(pts, 100, 20, 110, 70, false), 11);
  for (int c = 100; c <= 110; ++c) {
    EXPECT_FLOAT_EQ(pts[static_cast<size_t>(c)].row, 20 + 5.0f * (c - 100)) << c;
    EXPECT_EQ(pts[static_cast<size_t>(c)].flags, kPointValued);
  }
  EXPECT_EQ(pts[99].flags, 0);
  EXPECT_EQ(pts[111].flags, 0);
  // Erasing marks the columns, keeping protected ones.
  pts[105].flags = kPointProtected;
  EXPECT_EQ(FreehandStroke(pts, 108, 0, 102, 0, true), 6);
  for (int c = 102; c <= 108; ++c)
    EXPECT_EQ(pts[static_cast<size_t>(c)].flags, c == 105 ? kPointProtected : kPointValued | kPointErased) << c;
  // Drawing over an erased column gives it its value back; protected ones stay.
  FreehandStroke(pts, 102, 30, 108, 30, false);
  EXPECT_EQ(pts[104].flags, kPointValued);
  EXPECT_EQ(pts[105].flags, kPointProtected);
  EXPECT_FLOAT_EQ(pts[105].row, 45);

  // Smoothing: radius 3 over 5 columns shrinks to 0, over 6 it stays 3.
  struct Smooth {
    int length;
    std::vector<float> want;
  };
  const Smooth smooths[] = {
      {5, {0, 10, 0, 10, 0}},
      {6, {0, 4, 5, 5, 6, 10}},
  };
  for (const Smooth& s : smooths) {
    SCOPED_TRACE(s.length);
    std::vector<FreehandPoint> p;
    for (int i = 0; i < s.length; ++i) p.push_back({i % 2 == 0 ? 0.0f : 10.0f, 0});
    if (s.length == 6) p[5].row = 10;
    SmoothPointRange(s.length, p.data(), 0, s.length, 3);
    for (int i = 0; i < s.length; ++i) EXPECT_NEAR(p[static_cast<size_t>(i)].row, s.want[static_cast<size_t>(i)], 1e-5) << i;
  }
  std::vector<FreehandPoint> p(10);
  SmoothPointRange(10, p.data(), 8, 5, 3);  // past the end: nothing
  // The bump pushes the curve away from the pointer, most at the pointer.
  std::vector<FreehandPoint> b(100, FreehandPoint{50, 0});
  EXPECT_TRUE(FreehandBump(b, 50, 40, 200, false));  // above the curve: pushed down
  EXPECT_NEAR(b[50].row, 52, 1e-4);
  EXPECT_NEAR(b[45].row, 51, 1e-3);
  EXPECT_NEAR(b[40].row, 50, 1e-3);
  EXPECT_FLOAT_EQ(b[39].row, 50);
  EXPECT_FALSE(FreehandBump(b, 30, 50, 200, false));  // on the curve
  EXPECT_TRUE(FreehandBump(b, 30, 60, 200, true));   // below, Ctrl: 25 columns either side, up
  EXPECT_NEAR(b[30].row, 48, 1e-4);
  EXPECT_LT(b[6].row, 50);
  EXPECT_FLOAT_EQ(b[4].row, 50);
  // At the curve's ends: the first and last columns take a bump, the one
  // past them none; a bump by the last column reaches it.
  const struct {
    int x;
    bool taken;
  } ends[] = {{-1, false}, {0, true}, {99, true}, {100, false}};
  for (const auto& e : ends) {
    std::vector<FreehandPoint> c(100, FreehandPoint{50, 0});
    EXPECT_EQ(FreehandBump(c, e.x, 40, 200, false), e.taken) << e.x;
    if (e.taken) {
      EXPECT_NEAR(c[static_cast<size_t>(e.x)].row, 52, 1e-4) << e.x;
    }
  }
  std::vector<FreehandPoint> edge(100, FreehandPoint{50, 0});
  EXPECT_TRUE(FreehandBump(edge, 97, 40, 200, false));
  EXPECT_GT(edge[99].row, 50.5f) << "two columns from the pointer of a ten-column bump";
}

}  // namespace
