// The FFT-filter graph, full and partial (100 columns) repaints of an
// 800 x 400 plot with three curves of a 4096-point FFT, against QPainter
// drawing the same precomputed polylines and grid into a QImage.
// Prints min, median and p99 per case and the ratio of the medians
// (target <= 2). With --show it puts the painted graph and a band curve on
// the screen for a look (under Xvfb) and waits.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_common.h"
#include "effectui/graphs/band_curve.h"
#include "effectui/graphs/filter_graph.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/ui/gdi/surface.h"

namespace {

constexpr int N = 4096;
constexpr int kRuns = 200;

// Owns the graph record, its drawing tools and the curve data. Curves hands out bare pointers into
// the vectors, so its result is good only while the fixture lives and the vectors stay unchanged.
struct Fixture {
  SpectrumGraph g;
  GraphTools tools;
  std::vector<float> in, out, filter;
  Fixture() {
    g.info.fftSize = N;
    g.layout.workingRect = {37, 20, 837, 420};
    g.layout.homeRect = g.layout.workingRect;
    g.spektrMin = 1e-6f;
    g.spektrMax = 1.0f;
    g.filterView.Freq_lin_vs_log = 2;
    g.filterView.dB_lin_vs_log = 2;
    g.filterView.Zoomy = 490;
    g.filterView.Number_Figures = 3;
    g.filterView.Edit_Mode = 2;
    g.filterView.Zoomy_Filter = 0.0f;
    g.layout.colours[kGraphBackground] = RGB(0, 0, 0);
    g.layout.colours[kGraphGrid] = RGB(0, 128, 0);
    g.layout.colours[kGraphIn1] = RGB(255, 255, 0);
    g.layout.colours[kGraphOut1] = RGB(0, 255, 255);
    g.layout.colours[kGraphFilter1] = RGB(255, 0, 0);
    // Comes after the rectangles and colours are set, since the tools are made from the layout.
    MakeGraphTools(g.layout, &tools);
    // Both ends are included, giving 2049 bins. The spectra fall by a factor of 10^4 (80 dB) from
    // first to last with a ripple between 0.5 and 1.5, and the filter swings between -9 and +9 dB,
    // so the curves are neither flat nor monotonic.
    for (int i = 0; i <= N / 2; ++i) {
      const float fall = std::pow(10.0f, -4.0f * i / (N / 2));
      const float ripple = 1.0f + 0.5f * std::sin(i * 0.05f);
      in.push_back(0.5f * fall * ripple);
      out.push_back(0.2f * fall * ripple);
      filter.push_back(std::pow(10.0f, 9.0f * std::sin(i * 0.01f) / 20.0f));
    }
  }
  ~Fixture() { FreeGraphObjects(&tools); }
  GraphCurves Curves() const { return {in.data(), out.data(), filter.data(), nullptr}; }
};

struct Stats {
  double min, median, p99;
};
// Takes its own copy to sort and turns seconds into milliseconds; the list must not be empty. With
// 200 runs the median is element 100 and p99 is element 198, so a single slowest run shows in none
// of the three figures.
Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front() * 1e3, v[v.size() / 2] * 1e3, v[(v.size() * 99) / 100] * 1e3};
}

// Each call is timed on its own, with no untimed warm-up before the first.
template <class F>
Stats Time(F&& f) {
  std::vector<double> t;
  for (int i = 0; i < kRuns; ++i) {
    const auto a = bench::Clock::now();
    f();
    t.push_back(bench::Seconds(a, bench::Clock::now()));
  }
  return Summarise(t);
}

void Print(const char* what, Stats ours, Stats ref) {
  std::printf("%-8s ours min %.3f ms median %.3f ms p99 %.3f ms | QPainter min %.3f ms median %.3f ms p99 %.3f ms | ratio %.2f\n",
              what, ours.min, ours.median, ours.p99, ref.min, ref.median, ref.p99, ours.median / ref.median);
}

}  // namespace

int main(int argc, char** argv) {
  const bool show = argc > 1 && std::strcmp(argv[1], "--show") == 0;
  // Must be set before QApplication is constructed, which is when Qt picks its platform. With
  // --show the environment's own choice stands, so that a window can appear.
  if (!show) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Fixture f;
  // Larger than the plot, leaving a margin of 37 pixels on the left and 20 above for the axis
  // labels.
  QImage target(870, 460, QImage::Format_RGB32);
  target.fill(0xFF404040u);
  HDC dc = CreateSurfaceDC(&target, POINT{0, 0}, nullptr);
  SetTextColor(dc, RGB(200, 200, 200));
  const GraphRect r = f.g.layout.workingRect;

  if (show) {
    PaintFilterGraph(dc, &f.g, &f.tools, f.Curves(), r.left, r.right);
    // A band curve below it, on a graph of its own.
    QImage band(870, 200, QImage::Format_RGB32);
    band.fill(0xFF000000u);
    HDC bdc = CreateSurfaceDC(&band, POINT{0, 0}, nullptr);
    SpectrumGraph bgRecords;
    bgRecords.layout.workingRect = {37, 10, 837, 190};
    bgRecords.filterView.dB_lin_vs_log = 2;
    bgRecords.filterView.Zoomy = 490;
    bgRecords.ComputeGraphMapping(nullptr);
    BandGraph bg;
    bg.graph = &bgRecords;
    bg.xScale = 2;
    bg.lowestBin = 0;
    bg.highestBin = 512;
    bg.capAtWidth = true;
    bg.outline[0] = CreatePen(PS_SOLID, 1, RGB(120, 160, 255));
    std::vector<float> curve(1024);
    // A single peak of about 0.3 at index 60, down to half at 30 and 90, over a floor of 1e-4 that
    // keeps every value above zero.
    for (int i = 0; i < 1024; ++i) curve[i] = 0.3f / (1.0f + std::pow((i - 60.0f) / 30.0f, 2.0f)) + 1e-4f;
    BandCurvePoints points;
    rx::QVGUIUtils().EnableMsimg32(1);
    HGDIOBJ grid = SelectObject(bdc, CreatePen(PS_SOLID, 1, RGB(0, 96, 0)));
    SetTextColor(bdc, RGB(200, 200, 200));
    SetBkMode(bdc, TRANSPARENT);
    DrawLevelAxis(bdc, bg, 4, 2, 4);
    // The variable grid holds the pen that was selected before. Selecting it again returns the
    // green pen, which may be deleted only once it is no longer selected.
    DeleteObject(SelectObject(bdc, grid));
    DrawBandCurve(bdc, bg, curve.data(), 37, 837, 2048, &points, 1);
    DeleteObject(bg.outline[0]);
    ReleaseSurfaceDC(bdc);
    QImage both(870, 660, QImage::Format_RGB32);
    QPainter p(&both);
    p.drawImage(0, 0, target);
    p.drawImage(0, 460, band);
    // The painter has to finish before the image it draws on is turned into a pixmap.
    p.end();
    QLabel label;
    label.setPixmap(QPixmap::fromImage(both));
    label.setWindowTitle("graph");
    label.move(0, 0);
    label.show();
    // The second argument is the showing time in milliseconds; text that is not a number counts as
    // 0 and closes the window at once.
    QTimer::singleShot(argc > 2 ? std::atoi(argv[2]) : 4000, &app, &QApplication::quit);
    const int rc = app.exec();
    ReleaseSurfaceDC(dc);
    return rc;
  }

  // The reference draws what the graph draws, from polylines made once.
  f.g.ComputeGraphMapping(nullptr);
  f.g.ComputeGainAxis(nullptr);
  QPolygonF lines[3];
  // Built outside the timed lambda, so the reference's times hold no bin-to-pixel conversion,
  // while the graph's times cover its whole paint call. Bin 0 is left out, which makes 2048 points
  // a curve.
  for (int i = 1; i <= N / 2; ++i) {
    const float x = f.g.BinToX(static_cast<float>(i));
    lines[0] << QPointF(x, f.g.LevelToY(f.in[i], false));
    lines[1] << QPointF(x, f.g.LevelToY(f.out[i], false));
    lines[2] << QPointF(x, f.g.GainToY(20.0f * std::log10(f.filter[i])));
  }
  QImage refImage(870, 460, QImage::Format_RGB32);
  // Both columns are inclusive, hence the + 1 in the widths. The whole grid and the full polylines
  // are issued even for a partial repaint; only the clip limits what reaches the image.
  auto reference = [&](int x0, int x1) {
    QPainter p(&refImage);
    p.setClipRect(QRect(x0, 0, x1 - x0 + 1, 460));
    p.fillRect(QRect(x0, r.top, x1 - x0 + 1, r.bottom - r.top + 1), Qt::black);
    p.setPen(QColor(0, 128, 0));
    for (int i = 0; i <= 6; ++i) {
      // Multiplying before dividing puts the last line exactly on the bottom edge: i = 1 gives 86
      // and i = 6 gives 420.
      const int y = r.top + i * (r.bottom - r.top) / 6;
      p.drawLine(r.left, y, r.right, y);
      p.drawText(0, y, QString::number(-120 + 20 * i));
    }
    for (int i = 0; i <= 12; ++i) {
      const int x = r.left + i * (r.right - r.left) / 12;
      p.drawLine(x, r.top, x, r.bottom);
      p.drawText(x, r.top - 4, QString::number(i * 1000));
    }
    // The same colours, in the same order, as the fixture gives the input, output and filter
    // curves.
    const QColor pens[] = {QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 0, 0)};
    for (int c = 0; c < 3; ++c) {
      p.setPen(pens[c]);
      p.drawPolyline(lines[c]);
    }
  };
  const Stats fullOurs = Time([&] { PaintFilterGraph(dc, &f.g, &f.tools, f.Curves(), r.left, r.right); });
  const Stats fullRef = Time([&] { reference(r.left, r.right); });
  // Columns 387 to 486, which is 100 with both ends counted.
  const int x0 = r.left + 350, x1 = x0 + 99;
  const Stats partOurs = Time([&] { PaintFilterGraph(dc, &f.g, &f.tools, f.Curves(), x0, x1); });
  const Stats partRef = Time([&] { reference(x0, x1); });
  std::printf("graph_bench: N = %d, three curves, 800 x 400, %d runs each\n", N, kRuns);
  Print("full", fullOurs, fullRef);
  Print("partial", partOurs, partRef);
  // A change of the drawing layer that is meant to be faster only must
  // leave this the same.
  PaintFilterGraph(dc, &f.g, &f.tools, f.Curves(), r.left, r.right);
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < target.height(); ++y) {
    const uchar* row = target.constScanLine(y);
    // Covers the visible pixels only, 870 x 4 bytes a row, and leaves out any padding at a row's
    // end. The unsigned product wraps at 64 bits by definition.
    for (int i = 0; i < target.width() * 4; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
  }
  std::printf("pixels   FNV-1a %016llx\n", static_cast<unsigned long long>(hash));
  // Released while the image it draws into still exists; the fixture's destructor frees the graph
  // tools afterwards.
  ReleaseSurfaceDC(dc);
  return 0;
}
