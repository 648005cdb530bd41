// The dehisser's graph as it paints into an off-screen surface laid out
// like its dialog: grid, kHz labels, the curve groups of the display
// choice, partial repaints, and the roll-off line written into the filter
// curve.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effectui/graphs/analysis_graph.h"
#include "effectui/graphs/offline_graph.h"
#include "engine/core/records.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/surface.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"

namespace {

constexpr COLORREF kGreen = RGB(0, 128, 0), kYellow = RGB(255, 255, 0), kCyan = RGB(0, 255, 255),
                   kBlue = RGB(0, 0, 255);

COLORREF At(const QImage& img, int x, int y) {
  const uint32_t p = reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

class DehissGraph : public ::testing::Test {
 protected:
  static constexpr GraphRect kRect{40, 30, 400, 230};
  QImage img{460, 260, QImage::Format_RGB32};
  HDC dc = nullptr;

  void SetUp() override {
    FreeOfflineSpectralBuffers();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
    OfflineSpectralSettings& s = OfflineSettings();
    // The dehisser's first-opening view.
    s.Resolution = 2048;
    s.Freq_lin_vs_log = 1;
    s.dB_lin_vs_log = 2;
    s.Zoomy = 500;
    s.Max_Range = 30;
    s.Min_Range = -114;
    s.Number_Figures = 3;
    s.Edit_Mode = 2;
    s.Gitter = 2;
    s.range = 1;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    OfflineSpectralBuffers& b = OfflineBuffers();
    b.viewResolution = 2048;
    b.spectrumMin = 0.01f;
    b.spectrumMax = 1000.0f;
    // Spectrum high, result in the middle, threshold low: three bands (the
    // curves' last segment reaches bin N/2).
    for (int k = 0; k <= 1024; ++k) {
      b.inStatic[k] = 500.0f;
      b.outStatic[k] = 5.0f;
      b.filterStart[k] = 0.05f;
    }
    img.fill(0xFF808080u);
    dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
    ASSERT_NE(dc, nullptr);
    InitDehissGraph(nullptr, nullptr, 2048, RGB(192, 192, 192));
    OfflineGraph().graph.layout.workingRect = kRect;
    OfflineGraph().graph.mapping.sampleRate = 44100;
  }
  void TearDown() override {
    FreeOfflineGraphObjects();
    ReleaseSurfaceDC(dc);
    FreeOfflineSpectralBuffers();
  }
  int CountIn(COLORREF c, int x0, int x1, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += At(img, x, y) == c;
    return n;
  }
  // Runs of `c` along a row or a column of the plot.
  int Runs(COLORREF c, bool alongRow, int at) const {
    int runs = 0;
    bool in = false;
    const int from = alongRow ? kRect.left : kRect.top, to = alongRow ? kRect.right : kRect.bottom;
    for (int i = from; i <= to; ++i) {
      const bool hit = (alongRow ? At(img, i, at) : At(img, at, i)) == c;
      runs += hit && !in;
      in = hit;
    }
    return runs;
  }
};

// The labels of the frequency divisions: 0 Hz "0", below 1 kHz two
// decimals, from 1 kHz one decimal.
TEST_F(DehissGraph, FrequencyLabelsReadKilohertz) {
  struct Case {
    int rate;
    int division;
    const char* text;
  };
  OfflineSettings().range = 0;  // the full axis exactly: division k at k/6 of Nyquist
  for (const Case c : {Case{6000, 0, "0"}, Case{6000, 1, "0.50"}, Case{6000, 4, "2.0"}, Case{44100, 3, "11.0"}}) {
    SCOPED_TRACE(c.text);
    OfflineGraph().graph.mapping.sampleRate = c.rate;
    ASSERT_TRUE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
    KHzTick ticks[8];
    ASSERT_EQ(KHzAxisTicks(OfflineGraph().graph, 0, 1, ticks, 8), 7);
    EXPECT_STREQ(ticks[c.division].text, c.text);
    EXPECT_EQ(ticks[c.division].textY, kRect.top - 16);
  }
  // Note names chosen: no frequency labels.
  OfflineSettings().Notes_vs_kHz = 2;
  ASSERT_TRUE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
  KHzTick ticks[8];
  EXPECT_EQ(KHzAxisTicks(OfflineGraph().graph, 0, OfflineGraph().graph.filterView.Notes_vs_kHz, ticks, 8), 0);
}

// The graph takes the sample rate of the dialog's project, 44100 without a
// project or with a project of no rate, and an FFT size of at least 2.
TEST_F(DehissGraph, InitTakesTheProjectsRateAndTheFFTSize) {
  rx::ProjektInfo project{};
  const struct Case {
    rx::ProjektInfo* project;
    int rate, fftSize, wantRate, wantFFT;
  } cases[] = {
      {nullptr, 0, 2048, 44100, 2048},  {&project, 0, 4096, 44100, 4096}, {&project, 48000, 1, 48000, 2},
      {&project, 22050, 2, 22050, 2},   {&project, -1, 0, 44100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.fftSize);
    project.pi_Rate = c.rate;
    InitDehissGraph(nullptr, c.project, c.fftSize, RGB(192, 192, 192));
    const SpectrumGraph& g = OfflineGraph().graph;
    EXPECT_EQ(g.mapping.sampleRate, c.wantRate);
    EXPECT_EQ(g.info.fftSize, c.wantFFT);
    EXPECT_EQ(g.layout.hzTicks, 6);
    EXPECT_EQ(g.layout.levelDivisions, 6);
    EXPECT_EQ(g.mapping.zoomLevel, 0);
  }
}

// Grid 2 draws divisions + 1 lines each way; another grid value none.
TEST_F(DehissGraph, GridTwoDrawsSevenLinesEachWay) {
  for (const int grid : {2, 1}) {
    SCOPED_TRACE(grid);
    OfflineSettings().Gitter = static_cast<int16_t>(grid);
    img.fill(0xFF808080u);
    ASSERT_TRUE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
    // A row and a column between grid lines and away from the curves.
    const int row = kRect.top + (kRect.bottom - kRect.top) / 12;
    const int column = kRect.left + (kRect.right - kRect.left) / 12;
    EXPECT_EQ(Runs(kGreen, true, row), grid == 2 ? 7 : 0);
    EXPECT_EQ(Runs(kGreen, false, column), grid == 2 ? 7 : 0);
  }
}

// A whole repaint draws its plot the same whatever drawing mode the
// caller's DC was left in.
TEST_F(DehissGraph, TheWholePlotIsTheSameWhateverTheDcsDrawingMode) {
  ASSERT_TRUE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
  const QImage copied = img.copy();
  for (const int mode : {R2_NOT, R2_XORPEN, R2_NOTCOPYPEN}) {
    SCOPED_TRACE(mode);
    img.fill(0xFF808080u);
    SetROP2(dc, mode);
    ASSERT_TRUE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
    SetROP2(dc, R2_COPYPEN);
    int differ = 0;
    for (int y = kRect.top; y <= kRect.bottom; ++y)
      for (int x = kRect.left; x <= kRect.right; ++x) differ += At(img, x, y) != At(copied, x, y);
    EXPECT_EQ(differ, 0);
  }
}

// Display choice 1 shows the spectrum alone; 2 the spectrum, the result
// and the threshold (three curve sets).
TEST_F(DehissGraph, DisplayChoiceChoosesTheCurveGroups) {
  struct Case {
    int16_t sets, choice;
    bool spectrum, result, threshold;
  };
  for (const Case c : {Case{3, 1, true, false, false}, Case{3, 2, true, true, true}, Case{1, 3, false, true, false},
                       Case{2, 2, false, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.sets << " " << c.choice);
    OfflineSettings().Number_Figures = c.sets;
    OfflineSettings().Edit_Mode = c.choice;
    img.fill(0xFF808080u);
    ASSERT_TRUE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
    const int l = kRect.left + 1, r = kRect.right - 1, t = kRect.top + 1, b = kRect.bottom - 1;
    EXPECT_EQ(CountIn(kYellow, l, r, t, b) > 100, c.spectrum);
    EXPECT_EQ(CountIn(kCyan, l, r, t, b) > 100, c.result);
    EXPECT_EQ(CountIn(kBlue, l, r, t, b) > 100, c.threshold);
  }
}

// A full repaint clears the label strips; a partial one redraws only its
// stretch of the plot and leaves the labels and everything else alone.
TEST_F(DehissGraph, PartialRepaintTouchesOnlyItsColumns) {
  // Stretches inside, at each edge of the plot, beyond each edge (held to
  // the plot) and of one column.
  struct Stretch {
    int x0, x1, first, last;
  };
  const Stretch stretches[] = {{150, 220, 150, 220},
                               {kRect.left + 1, kRect.left + 30, kRect.left + 1, kRect.left + 30},
                               {kRect.right - 30, kRect.right - 1, kRect.right - 30, kRect.right - 1},
                               {kRect.left - 10, kRect.left + 20, kRect.left, kRect.left + 20},
                               {kRect.right - 20, kRect.right + 10, kRect.right - 20, kRect.right},
                               {200, 200, 200, 200}};
  for (const Stretch& st : stretches) {
    SCOPED_TRACE(testing::Message() << st.x0 << ".." << st.x1);
    OfflineSpectralBuffers& b = OfflineBuffers();
    for (int k = 0; k <= 1024; ++k) b.inStatic[k] = 500.0f;
    img.fill(0xFF808080u);
    ASSERT_TRUE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
    EXPECT_EQ(At(img, 30, kRect.top - 18), RGB(192, 192, 192)) << "label strip cleared";
    EXPECT_EQ(At(img, 3, kRect.top), RGB(128, 128, 128)) << "left of the strip untouched";
    // The plot is black between its grid lines, below the label strip too.
    for (const POINT p : {POINT{kRect.left + 3, kRect.bottom - 3}, POINT{kRect.right - 3, kRect.bottom - 3},
                          POINT{kRect.right - 3, kRect.top + 30}, POINT{kRect.left + 3, kRect.top + 30}})
      EXPECT_EQ(At(img, p.x, p.y), RGB(0, 0, 0)) << "the plot at " << p.x << "," << p.y;
    const QImage before = img.copy();
    for (int k = 0; k < 1024; ++k) b.inStatic[k] = 50.0f;
    ASSERT_TRUE(DrawDehissGraphInto(dc, st.x0, st.x1, 2048, 1));
    int changedInside = 0, changedFirst = 0, changedLast = 0;
    bool outsideSame = true;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const bool same = At(img, x, y) == At(before, x, y);
        if (x >= st.first && x <= st.last && y >= kRect.top && y <= kRect.bottom) {
          changedInside += !same;
          changedFirst += !same && x == st.first;
          changedLast += !same && x == st.last;
        } else if (!same && outsideSame) {
          outsideSame = false;
          ADD_FAILURE() << "changed outside the stretch at " << x << "," << y;
        }
      }
    EXPECT_GT(changedInside, 0) << "the stretch shows the new spectrum";
    EXPECT_GT(changedFirst, 0) << "its first column";
    EXPECT_GT(changedLast, 0) << "its last column";
  }
}

// Each set-up of the graph counts the paints made since, from none: a
// dialog opened again starts its count again.
TEST_F(DehissGraph, EachSetUpCountsItsPaintsFromNone) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FreeOfflineGraphObjects();
    InitDehissGraph(nullptr, nullptr, 2048, RGB(192, 192, 192));
    OfflineGraph().graph.layout.workingRect = kRect;
    EXPECT_EQ(OfflineGraph().paints, 0);
    ASSERT_TRUE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
    ASSERT_TRUE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
    EXPECT_EQ(OfflineGraph().paints, 2);
  }
}

// Each opening of the graph makes its pens and brushes; freeing them gives
// every one back, however often the dialog opens and closes.
TEST_F(DehissGraph, FreeingTheGraphDeletesEveryObjectItMade) {
  FreeOfflineGraphObjects();
  const size_t none = LiveGdiObjectCount();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    InitDehissGraph(nullptr, nullptr, 2048, RGB(192, 192, 192));
    const OfflineFilterGraphState& st = OfflineGraph();
    const size_t made = static_cast<size_t>(std::count_if(std::begin(st.objects), std::end(st.objects),
                                                          [](HGDIOBJ h) { return h != nullptr; }));
    EXPECT_GT(made, 0u);
    EXPECT_GE(LiveGdiObjectCount(), none + made);
    FreeOfflineGraphObjects();
    EXPECT_EQ(LiveGdiObjectCount(), none);
    for (HGDIOBJ h : st.objects) EXPECT_EQ(h, nullptr);
  }
}

// A working rectangle without width or height paints nothing; one pixel
// each way does.
TEST_F(DehissGraph, NothingIsPaintedIntoARectangleWithoutArea) {
  const int16_t L = kRect.left, T = kRect.top, R = kRect.right, B = kRect.bottom;
  const struct {
    const char* what;
    GraphRect rect;
    bool painted;
  } cases[] = {
      {"no width", {L, T, L, B}, false},
      {"no height", {L, T, R, T}, false},
      {"turned over", {R, B, L, T}, false},
      {"one pixel each way", {L, T, static_cast<int16_t>(L + 1), static_cast<int16_t>(T + 1)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OfflineGraph().graph.layout.workingRect = c.rect;
    img.fill(0xFF808080u);
    EXPECT_EQ(DrawDehissGraphInto(dc, c.rect.left, c.rect.right, 2048, 1), c.painted);
    if (!c.painted) {
      EXPECT_EQ(At(img, L + 10, T + 10), RGB(128, 128, 128));
    }
  }
  OfflineGraph().graph.layout.workingRect = kRect;
}

TEST_F(DehissGraph, NothingIsPaintedWithoutBuffersOrPens) {
  FreeOfflineSpectralBuffers();
  EXPECT_FALSE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  FreeOfflineGraphObjects();
  EXPECT_FALSE(DrawDehissGraphInto(dc, kRect.left, kRect.right, 2048, 1));
  EXPECT_EQ(At(img, kRect.left + 10, kRect.top + 10), RGB(128, 128, 128));
}

// Fc 1000 Hz at 44.1 kHz, -12 dB per octave: the line is flat at a quarter
// of the height (plus 3 rows) up to the pixel of bin 4096 x 1000 / 44100
// and then falls 0.15 of the height per octave; the filter curve follows
// it over all N/2 bins, raised by the level figure.
TEST_F(DehissGraph, RollOffLineAndFilterCurve) {
  for (const int32_t n : {2048, 4096}) {
    SCOPED_TRACE(n);
    OfflineSettings().Resolution = n;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    OfflineBuffers().viewResolution = n;
    OfflineSettings().levelFigure = 0.0f;
    OfflineSpectralSettings& s = OfflineSettings();
    s.Freq_lin_vs_log = 2;
    s.Zoomx = 1;
    s.Scrollx = 1.0f;
    ComputeOfflineGraphMapping();
    const SpectrumGraph& g = OfflineGraph().graph;
    const float H = kRect.bottom - kRect.top;
    const float y0 = kRect.top + 3 + 0.25f * H;
    MakeRollOffLine(1000, -12, 44100);
    const std::vector<float>& line = OfflineGraph().line;
    ASSERT_EQ(line.size(), static_cast<size_t>(kRect.right - kRect.left + 2));
    const float x1 = g.BinToX(4096.0f * 1000 / 44100);
    EXPECT_NEAR(g.BinAtOffset(x1 - kRect.left), 92.88f, 0.01f);
    const int c1 = static_cast<int>(x1) - kRect.left;
    for (int c = 0; c < c1; ++c) ASSERT_EQ(line[c], y0) << c;
    const float xOctave = g.BinToX(2 * 4096.0f * 1000 / 44100);
    const int c2 = static_cast<int>(xOctave) - kRect.left;
    EXPECT_NEAR(line[c2] - y0, 0.15f * H * (c2 + kRect.left - x1) / (xOctave - x1), 1e-3f);
    EXPECT_EQ(line.back(), 0.0f) << "the spare entry stays empty";

    // Through the command: the axis shown does not change the curve.
    s.Freq_lin_vs_log = 1;
    s.levelFigure = 6.0f;
    float* f = OfflineBuffers().filterStatic;
    std::fill(f, f + n / 2, 1.0f);
    ApplyRollOffFilter(1000, -12);
    EXPECT_EQ(s.Freq_lin_vs_log, 1);
    ComputeOfflineFilterScale();
    const GraphMapping& m = g.mapping;
    const float flat = std::pow(10.0f, (m.zeroGainY - y0) / (m.gainPixelsPerDb * 20)) * std::pow(10.0f, 0.3f);
    for (int k : {5, 30, 60}) EXPECT_NEAR(f[k], flat, flat * 1e-4f) << k;
    const float octaveDb = 20 * std::log10(f[372] / f[186]);
    EXPECT_NEAR(octaveDb, -0.15f * H / m.gainPixelsPerDb, 0.25f);
    EXPECT_LT(f[n / 2 - 1], f[1000]) << "the curve falls to its last bin";
    EXPECT_NE(f[n / 2 - 1], 1.0f);
  }
}

// Between two columns of the line the curve follows the straight piece
// joining them: every bin that lies within one column of the falling part
// stands between that column's level and the next one's, not past it.
TEST_F(DehissGraph, TheFilterCurveFollowsTheLineBetweenItsColumns) {
  OfflineSettings().Resolution = 4096;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineBuffers().viewResolution = 4096;
  OfflineSpectralSettings& s = OfflineSettings();
  s.Freq_lin_vs_log = 2;
  s.Zoomx = 1;
  s.Scrollx = 1.0f;
  ComputeOfflineGraphMapping();
  MakeRollOffLine(1000, -24, 44100);
  const std::vector<float> line = OfflineGraph().line;
  float* f = OfflineBuffers().filterStatic;
  std::fill(f, f + 2048, 0.0f);
  BuildFilterCurveFromLine(line.data());
  const SpectrumGraph& g = OfflineGraph().graph;
  const GraphMapping& m = g.mapping;
  const int corner = static_cast<int>(g.BinToX(4096.0f * 1000 / 44100)) - kRect.left;
  int checked = 0;
  for (int d = 200; d < 2047; ++d) {
    const float from = g.BinToX(static_cast<float>(d)) - kRect.left, to = g.BinToX(d + 1.0f) - kRect.left;
    const int c = static_cast<int>(std::floor(from));
    if (c <= corner || c + 1 >= static_cast<int>(line.size()) - 1 || to > c + 1) continue;
    ASSERT_GT(f[d], 0.0f) << d;
    const float y = m.zeroGainY - m.gainPixelsPerDb * 20.0f * std::log10(f[d]);
    EXPECT_GE(y, line[c] - 1e-3f) << "bin " << d << " column " << c;
    EXPECT_LE(y, line[c + 1] + 1e-3f) << "bin " << d << " column " << c;
    ++checked;
  }
  EXPECT_GT(checked, 500);
}

// The corner and slope are kept within their ranges.
TEST_F(DehissGraph, RollOffLimitsItsValues) {
  struct Case {
    int32_t corner, slope, usedCorner;
  };
  for (const Case c : {Case{5, 0, 20}, Case{50000, -500, 2000}}) {
    std::fill(OfflineBuffers().filterStatic, OfflineBuffers().filterStatic + 1024, 1.0f);
    ApplyRollOffFilter(c.corner, c.slope);
    const std::vector<float> got(OfflineBuffers().filterStatic, OfflineBuffers().filterStatic + 1024);
    std::fill(OfflineBuffers().filterStatic, OfflineBuffers().filterStatic + 1024, 1.0f);
    ApplyRollOffFilter(c.usedCorner, c.slope >= 0 ? -1 : -200);
    EXPECT_EQ(got, std::vector<float>(OfflineBuffers().filterStatic, OfflineBuffers().filterStatic + 1024));
  }
}


// However narrow the graph and steep the slope, the roll-off never lifts a
// bin above the flat level of its line: it only falls from the corner on.
TEST_F(DehissGraph, RollOffNeverRisesAboveItsFlatLevel) {
  struct Case {
    int16_t width;
    int32_t slope;
  };
  for (const Case c : {Case{1, -12}, Case{1, -200}, Case{7, -24}, Case{360, -200}, Case{360, -12}}) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.slope);
    OfflineGraph().graph.layout.workingRect = {40, 30, static_cast<int16_t>(40 + c.width), 230};
    // Bins the line does not reach keep their 0.
    float* f = OfflineBuffers().filterStatic;
    std::fill(f, f + 1024, 0.0f);
    ApplyRollOffFilter(1000, c.slope);
    ComputeOfflineFilterScale();
    const GraphMapping& m = OfflineGraph().graph.mapping;
    const float y0 = 30 + 3 + 0.25f * 200;
    const float flat = std::pow(10.0f, (m.zeroGainY - y0) / (m.gainPixelsPerDb * 20));
    EXPECT_LE(*std::max_element(f, f + 1024), flat * 1.0001f);
    // (One column holds the whole axis at width 1, its bend included.)
    if (c.width > 1) {
      EXPECT_NEAR(f[5], flat, flat * 1e-4f) << "far below the corner";
    }
  }
}

// Freehand drawing on the FFT filter's graph, through the stroke steps the
// dialog calls.
class OfflineDrawing : public DehissGraph {
 protected:
  void SetUp() override {
    DehissGraph::SetUp();
    InitOfflineGraph(nullptr, RGB(192, 192, 192));
    OfflineGraph().graph.layout.workingRect = kRect;
    ClearOfflineDrawing();
    OfflineSettings().Threshold = -100;  // magnitude 1.0
  }
  void Stroke(const std::vector<POINT>& points) {
    OfflineFilterGraphState::Stroke& k = OfflineGraph().stroke;
    OfflineGraphMouseDown(nullptr, points[0].x, points[0].y);
    k.mouseDown = true;
    for (const POINT& p : points) OfflineGraphMouseMove(nullptr, p.x, p.y);
    ApplyOfflineDrawing();
    OfflineGraphMouseUp(nullptr, 0, 0);
    k.mouseDown = k.strokeContinues = false;
  }
};

TEST_F(OfflineDrawing, StrokesWriteTheCurveOfTheEditMode) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  struct Case {
    int16_t editMode;
    float in;
    bool belowThreshold;
  };
  for (const Case c : {Case{2, 500.0f, false}, Case{3, 500.0f, false}, Case{3, 0.5f, true}}) {
    SCOPED_TRACE(testing::Message() << c.editMode << " " << c.in);
    OfflineSettings().Edit_Mode = c.editMode;
    std::fill(b.inStatic, b.inStatic + 1025, c.in);
    std::fill(b.outStatic, b.outStatic + 1025, 1.0f);
    std::fill(b.filterStatic, b.filterStatic + 1025, 0.25f);
    const int y = 120;
    Stroke({{100, y}, {140, y}, {180, y}});
    SpectrumGraph& g = OfflineGraph().graph;
    const int bin = static_cast<int>(g.BinAtOffset(140.0f - kRect.left));
    const int untouched = static_cast<int>(g.BinAtOffset(250.0f - kRect.left));
    if (c.editMode == 2) {
      const float gain = std::pow(10.0f, (g.mapping.zeroGainY - y) / (20 * g.mapping.gainPixelsPerDb));
      EXPECT_NEAR(b.filterStatic[bin], gain, gain * 1e-4f);
      EXPECT_NEAR(b.outStatic[bin], gain * c.in, gain * c.in * 1e-4f);
    } else if (!c.belowThreshold) {
      EXPECT_NEAR(g.LevelToY(b.outStatic[bin], false), y, 0.01f);
      EXPECT_NEAR(b.filterStatic[bin], b.outStatic[bin] / c.in, 1e-6f);
    } else {
      EXPECT_EQ(b.outStatic[bin], c.in) << "below the threshold Out stays In";
      EXPECT_EQ(b.filterStatic[bin], 1.0f);
    }
    EXPECT_EQ(b.filterStatic[untouched], 0.25f);
    EXPECT_EQ(b.outStatic[untouched], 1.0f);
  }
}

// A stroke across the whole plot reaches every bin it passes, the top ones
// included, for both frequency axes and every display set.
TEST_F(OfflineDrawing, AStrokeAcrossThePlotWritesEveryBinUpToTheTop) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  struct Case {
    int16_t axis;  // 1 linear, 2 logarithmic
    int16_t set;
  };
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{1, 2}, Case{1, 3}}) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " set " << c.set);
    OfflineSettings().Freq_lin_vs_log = c.axis;
    OfflineSettings().Mode = c.set;
    OfflineSettings().Edit_Mode = 2;
    float* filter = c.set == 1 ? b.filterStatic : c.set == 2 ? b.filterStart : b.filterEnd;
    float* in = c.set == 1 ? b.inStatic : c.set == 2 ? b.inStart : b.inEnd;
    std::fill(in, in + 1024, 500.0f);
    std::fill(filter, filter + 1024, 0.25f);
    ClearOfflineDrawing();
    std::vector<POINT> points;
    for (int x = kRect.left + 1; x < kRect.right; x += 20) points.push_back({x, 120});
    points.push_back({kRect.right - 1, 120});
    Stroke(points);
    SpectrumGraph& g = OfflineGraph().graph;
    const int width = kRect.right - kRect.left;
    const int first = static_cast<int>(g.BinAtOffset(2.0f)), last = static_cast<int>(g.BinAtOffset(width - 3.0f));
    ASSERT_GT(last, 1024 * 9 / 10);
    int untouched = 0;
    for (int k = first; k <= last && k < 1024; ++k) untouched += filter[k] == 0.25f;
    EXPECT_EQ(untouched, 0) << "bins " << first << ".." << last;
    EXPECT_NE(filter[last], 0.25f);
  }
}

// A stroke that goes on over a cleared drawing (the plot was laid out
// anew under the drag): the segment runs from the new point to the last
// one, whose own empty column takes its left neighbour's value when it lies
// more than one column into the plot; moving right, that neighbour is not
// drawn and the column stays empty.
TEST_F(OfflineDrawing, ASegmentOverAClearedDrawingEndsOnTheLastColumnFromItsLeftNeighbour) {
  OfflineFilterGraphState& st = OfflineGraph();
  struct Case {
    const char* what;
    int from, to;  // columns into the plot of the last point and the new one
    std::vector<std::pair<int, float>> line;  // columns and what they hold
  } cases[] = {
      {"leftwards onto the second column", 2, 1, {{1, 140}, {2, 140}, {3, 0}}},
      {"leftwards over three columns", 5, 1, {{1, 140}, {2, 125}, {3, 110}, {4, 95}, {5, 95}, {6, 0}}},
      {"rightwards from the first column", 1, 5, {{0, 0}, {1, 0}, {2, 125}, {3, 110}, {4, 95}, {5, 80}, {6, 0}}},
      {"rightwards from the third column", 3, 5, {{2, 0}, {3, 0}, {4, 95}, {5, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st.stroke = OfflineFilterGraphState::Stroke{};
    ClearOfflineDrawing();
    const int x0 = kRect.left + c.from, x1 = kRect.left + c.to;
    // The two points lie on the line y = 80 + 15 (x1 - x) from the new one,
    // whichever way the drag runs: y 80 at column 5, 140 at column 1.
    const auto y = [](int column) { return 80 + 15 * (5 - column); };
    st.stroke.mouseDown = true;
    OfflineGraphMouseMove(nullptr, x0, y(c.from));
    ClearOfflineDrawing();
    OfflineGraphMouseMove(nullptr, x1, y(c.to));
    for (const auto& [column, value] : c.line) EXPECT_FLOAT_EQ(st.line[column], value) << "column " << column;
  }
  st.stroke = OfflineFilterGraphState::Stroke{};
}

// Points on the plot's edge draw nothing; a plot far right in its window
// (beyond x = 1000) takes strokes like any other.
TEST_F(OfflineDrawing, EdgesAndWidePlots) {
  OfflineFilterGraphState& st = OfflineGraph();
  for (const POINT p : {POINT{kRect.left, 100}, POINT{kRect.right, 100}, POINT{150, kRect.top}, POINT{150, kRect.bottom}}) {
    ClearOfflineDrawing();
    st.stroke.mouseDown = true;
    OfflineGraphMouseMove(nullptr, p.x, p.y);
    EXPECT_EQ(std::count(st.line.begin(), st.line.end(), 0.0f), static_cast<long>(st.line.size()));
    EXPECT_FALSE(st.stroke.strokeContinues);
  }
  st.stroke = OfflineFilterGraphState::Stroke{};
  st.graph.layout.workingRect = {900, 20, 1500, 220};
  ClearOfflineDrawing();
  ASSERT_EQ(st.line.size(), 602u);
  Stroke({{1300, 100}, {1400, 110}});
  EXPECT_EQ(st.line[400], 100.0f);
  EXPECT_EQ(st.line[500], 110.0f);
  EXPECT_NEAR(st.line[450], 105.0f, 1e-4f) << "filled between the points";
}

// The release of a stroke in the dialog's window: the capture goes, the
// window is marked for a repaint, and the stroke's last point and ends are
// cleared for the next one.
class OfflineRelease : public rx::ui::testing::WindowTest {};

TEST_F(OfflineRelease, TheReleaseRepaintsTheWindowAndEndsTheStroke) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "graph", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  HWND w = window.GetSafeHwnd();
  ::UpdateWindow(w);
  rx::ui::testing::Pump();
  RECT r{};
  ASSERT_FALSE(::GetUpdateRect(w, &r, FALSE)) << "nothing to repaint before the release";
  ::SetCapture(w);
  OfflineFilterGraphState::Stroke& k = OfflineGraph().stroke;
  k.lastX = 50, k.strokeFrom = 40, k.strokeTo = 60;
  OfflineGraphMouseUp(w, 0, 0);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_TRUE(::GetUpdateRect(w, &r, FALSE));
  EXPECT_EQ(k.lastX, 0);
  EXPECT_EQ(k.strokeFrom, 0);
  EXPECT_EQ(k.strokeTo, 0);
  k = OfflineFilterGraphState::Stroke{};
  window.DestroyWindow();
}

// The FFT filter's graph as it paints into a surface laid out like its
// dialog: the plot on the frame, the labels in margins of 34, 34, 20 and 10
// pixels around it, each label row where its look puts it.
class FilterGraphLook : public DehissGraph {
 protected:
  static constexpr COLORREF kFace = RGB(192, 192, 192), kUntouched = RGB(128, 128, 128);
  void SetUp() override {
    DehissGraph::SetUp();
    InitOfflineGraph(nullptr, kFace);
    OfflineGraph().graph.layout.workingRect = kRect;
    OfflineGraph().graph.mapping.sampleRate = 44100;
    OfflineSpectralSettings& s = OfflineSettings();
    s.Gitter = 1;
    s.Notes_vs_kHz = 1;
    s.Number_Figures = 1;  // the filter curve alone
    s.Mode = 1;
    std::fill(OfflineBuffers().filterStatic, OfflineBuffers().filterStatic + 1025, 1.0f);
    SetTextColor(dc, RGB(0, 0, 0));
  }
  // The box of the pixels in x0..x1, y0..y1 that `ink` accepts; left > right
  // when there are none.
  template <typename Ink>
  QRect Box(int x0, int x1, int y0, int y1, Ink ink) const {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (ink(At(img, x, y))) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
  }
};

TEST_F(FilterGraphLook, MarginsAndLabelPlaces) {
  const int L = kRect.left, T = kRect.top, R = kRect.right, B = kRect.bottom, W = R - L;
  ASSERT_TRUE(PaintOfflineGraphInto(dc, L, R));
  if (const char* keep = std::getenv("RX_GRAPH_PICTURE")) img.save(keep);
  // The painted area ends where the margins end.
  EXPECT_EQ(At(img, L - 35, T + 50), kUntouched);
  EXPECT_EQ(At(img, R + 34, T + 50), kUntouched);
  EXPECT_EQ(At(img, L + 50, T - 21), kUntouched);
  EXPECT_EQ(At(img, L + 50, B + 10), kUntouched);
  for (const POINT p : {POINT{L - 34, B + 9}, POINT{R + 33, B + 9}, POINT{L - 34, T - 20}, POINT{R + 33, T - 20}})
    EXPECT_EQ(At(img, p.x, p.y), kFace) << p.x << "," << p.y;
  EXPECT_EQ(At(img, L + 5, T + 5), RGB(0, 0, 0)) << "the plot";
  // Frequency labels in the top margin: the first starts on the plot's left
  // edge, the last at half the left margin plus the plot's width.
  auto dark = [](COLORREF c) { return GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96; };
  const QRect first = Box(L - 34, L + 12, T - 20, T - 1, dark);
  ASSERT_FALSE(first.isNull());
  EXPECT_GE(first.left(), L);
  EXPECT_LE(first.left(), L + 2);
  const QRect last = Box(L / 2 + W - 6, R + 33, T - 20, T - 1, dark);
  ASSERT_FALSE(last.isNull());
  EXPECT_GE(last.left(), L / 2 + W);
  EXPECT_LE(last.left(), L / 2 + W + 4);  // the glyph's own bearing
  // Level labels (blue) left of the plot: the first row's text starts on
  // the top edge, the last one's 15 pixels above the bottom.
  auto blue = [](COLORREF c) { return GetBValue(c) > 128 && GetRValue(c) < 96 && GetGValue(c) < 96; };
  const QRect levels = Box(L - 34, L - 1, T - 20, B + 9, blue);
  ASSERT_FALSE(levels.isNull());
  EXPECT_GE(levels.top(), T);
  EXPECT_LE(levels.top(), T + 3);
  EXPECT_LE(levels.bottom(), B - 15 + 12);
  EXPECT_GE(levels.bottom(), B - 15 + 4);
  // Gain labels (red) right of the plot from R + 7, and "0.0" on the row of
  // 0 dB from R + 8.
  auto red = [](COLORREF c) { return GetRValue(c) > 128 && GetGValue(c) < 96 && GetBValue(c) < 96; };
  const QRect gains = Box(R, R + 33, T - 20, B + 9, red);
  ASSERT_FALSE(gains.isNull());
  EXPECT_GE(gains.left(), R + 7);
  EXPECT_LE(gains.left(), R + 9);
  const int zero = static_cast<int>(OfflineGraph().graph.mapping.zeroGainY + 0.01f);
  const QRect zeroLabel = Box(R, R + 33, zero - 5, zero + 6, red);
  ASSERT_FALSE(zeroLabel.isNull());
  EXPECT_GE(zeroLabel.left(), R + 8);
  EXPECT_LE(zeroLabel.left(), R + 10);
  // The flat filter lies on the row of 0 dB, which sits where the gain range
  // puts it (no snapping to the grid).
  EXPECT_EQ(zero, static_cast<int>(std::floor(T + 30.0f * (B - T) / 144.0f + 0.5f)));
  EXPECT_EQ(At(img, L + W / 2, zero), RGB(255, 0, 0));
}

// The frequency labels take the text colour of the dialog's surface,
// whatever it is.
TEST_F(FilterGraphLook, FrequencyLabelsTakeTheSurfacesTextColour) {
  const int L = kRect.left, T = kRect.top, R = kRect.right;
  for (const COLORREF colour : {RGB(0, 0, 0), RGB(0, 160, 0), RGB(255, 255, 255), RGB(200, 0, 200)}) {
    SCOPED_TRACE(testing::Message() << std::hex << colour);
    img.fill(0xFF808080u);
    SetTextColor(dc, colour);
    ASSERT_TRUE(PaintOfflineGraphInto(dc, L, R));
    const QRect labels = Box(L - 34, R + 33, T - 20, T - 1, [&](COLORREF c) { return c == colour; });
    ASSERT_FALSE(labels.isNull());
    EXPECT_LE(labels.left(), L + 2);
    EXPECT_GE(labels.right(), R - 20);
  }
}

// A partial repaint redraws only its columns; the rest of the graph and
// the margins stay as they were.
// The gain rows run from 30 divisions below the range to 30 above it, each
// one drawn that falls inside the plot: a range whose 0 dB line lies far
// below (or above) the plot shows the rows of 32 to 38 divisions (or -38
// to -32) only. 200 pixels in 8 divisions are rows 25 pixels apart.
TEST_F(FilterGraphLook, TheGainRowsReachThirtyDivisionsBeyondTheGainRange) {
  const int T = kRect.top, B = kRect.bottom, R = kRect.right;
  const struct {
    float max, min;
    int rows;
  } ranges[] = {{30, -114, 8}, {30, 24, 7}, {-24, -30, 7}};
  auto red = [](COLORREF c) { return GetRValue(c) > 128 && GetGValue(c) < 96 && GetBValue(c) < 96; };
  for (const auto& g : ranges) {
    SCOPED_TRACE(testing::Message() << g.max << " .. " << g.min << " dB");
    OfflineSettings().Max_Range = g.max;
    OfflineSettings().Min_Range = g.min;
    img.fill(kUntouched);
    ASSERT_TRUE(PaintOfflineGraphInto(dc, kRect.left, R));
    // The labels right of the plot, counted as runs of rows with ink.
    int runs = 0;
    bool in = false;
    for (int y = T - 20; y < B + 10; ++y) {
      bool ink = false;
      for (int x = R + 1; x < R + 34 && !ink; ++x) ink = red(At(img, x, y));
      runs += ink && !in;
      in = ink;
    }
    EXPECT_EQ(runs, g.rows);
  }
}

TEST_F(FilterGraphLook, PartialRepaintTouchesOnlyItsColumns) {
  const int L = kRect.left, R = kRect.right;
  struct Stretch {
    int x0, x1, first, last;
  };
  const Stretch stretches[] = {{150, 220, 150, 220},  {L + 1, L + 30, L + 1, L + 30}, {R - 30, R - 1, R - 30, R - 1},
                               {L - 10, L + 20, L, L + 20}, {R - 20, R + 10, R - 20, R}, {200, 200, 200, 200}};
  for (const Stretch& st : stretches) {
    SCOPED_TRACE(testing::Message() << st.x0 << ".." << st.x1);
    std::fill(OfflineBuffers().filterStatic, OfflineBuffers().filterStatic + 1025, 1.0f);
    img.fill(kUntouched);
    ASSERT_TRUE(PaintOfflineGraphInto(dc, L, R));
    const QImage before = img.copy();
    std::fill(OfflineBuffers().filterStatic, OfflineBuffers().filterStatic + 1025, 0.25f);
    ASSERT_TRUE(PaintOfflineGraphInto(dc, st.x0, st.x1));
    int changedInside = 0, changedFirst = 0, changedLast = 0;
    bool outsideSame = true;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const bool same = At(img, x, y) == At(before, x, y);
        if (x >= st.first && x <= st.last) {
          changedInside += !same;
          changedFirst += !same && x == st.first;
          changedLast += !same && x == st.last;
        } else if (!same && outsideSame) {
          outsideSame = false;
          ADD_FAILURE() << "changed outside the stretch at " << x << "," << y;
        }
      }
    EXPECT_GT(changedInside, 0) << "the stretch shows the new filter";
    EXPECT_GT(changedFirst, 0) << "its first column";
    EXPECT_GT(changedLast, 0) << "its last column";
  }
}

}  // namespace
