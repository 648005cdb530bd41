// A full repaint of a 1000 x 400 curve window (offscreen): five curves of
// 2048 values each on a logarithmic frequency axis over a dB level axis,
// with the grid of both axes, the labels in their scale strips and the
// legend, against QPainter drawing the same picture into a QImage of the
// same size in the same run: the background, the same grid lines, the same
// label and legend texts, and the same five curves as polylines through the
// rows the window shows in each column. Prints min, p50 and p99 of each and
// the ratio of the medians (target <= 2, p99 under 8 ms). Writes no file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_common.h"
#include "effectui/curves/hv_freehand.h"
#include "effectui/curves/hv_freehand_grid.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/winapi.h"
// Qt last: its "slots" keyword would clash with the engine's records.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace {

constexpr int kWidth = 1000, kHeight = 400, kValues = 2048, kCurves = 5;
int kRuns = 300;  // a first argument asks for another count (a profile)

struct Stats {
  double min, median, p99;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front() * 1e3, v[v.size() / 2] * 1e3, v[(v.size() * 99) / 100] * 1e3};
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

constexpr COLORREF kColours[kCurves] = {RGB(255, 0, 0), RGB(0, 255, 255), RGB(255, 180, 0), RGB(120, 255, 120),
                                        RGB(200, 120, 255)};
const char* const kNames[kCurves] = {"Filter", "In", "Out", "Noise", "Hold"};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc > 1 && std::atoi(argv[1]) > 0) kRuns = std::atoi(argv[1]);
  QApplication app(argc, argv);
  RegisterStandardControls();

  CWnd owner;
  if (!owner.CreateEx(0, nullptr, "curves", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr)) {
    std::fprintf(stderr, "no owner window\n");
    return 1;
  }
  HV_Freehand graph;
  if (!graph.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, &owner, 100)) {
    std::fprintf(stderr, "no curve window\n");
    return 1;
  }
  // An FFT of 4096 at 44.1 kHz: 2048 bins from 10.8 Hz up.
  graph.Setup(0, 0, 44100.0 / 4096, 22050, -100, 20, nullptr, RECT{});
  graph.SetCurveCount(kCurves);
  for (int c = 0; c < kCurves; ++c) {
    graph.SetCurveLegend(c, 1, kColours[c], 1.0f, kNames[c], "");
    graph.SetCurveStyle(c, HV_Freehand::kStyleLine);
  }
  graph.SetGridStyle(0, 10, 20, RGB(66, 103, 130), RGB(66, 103, 130), HV_Freehand::kAxisLog);
  graph.SetGridStyle(1, 7, 10, RGB(66, 103, 130), RGB(190, 195, 220), HV_Freehand::kAxisDb);
  // Labels in a left strip (levels) and a bottom strip (frequencies).
  graph.SetScaleStrips(0, 34, 0, "dB", "", 0);
  graph.SetScaleStrips(1, 14, 0, "Hz", "", 0);
  if (!graph.Layout()) {
    std::fprintf(stderr, "the curve window has no columns\n");
    return 1;
  }
  std::vector<float> values[kCurves];
  for (int c = 0; c < kCurves; ++c) {
    values[c].resize(kValues);
    for (int i = 0; i < kValues; ++i)
      values[c][static_cast<size_t>(i)] =
          std::pow(10.0f, -(0.5f + 0.6f * c) * i / kValues) * (1.0f + 0.6f * std::sin(i * (0.013f + 0.004f * c)));
    (void)graph.SetCurveData(c, 2, values[c].data(), kValues);
  }
  const HWND window = graph.GetSafeHwnd();
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

  // The reference picture's contents: what the window drew at that paint.
  const RECT plot = graph.PlotRect();
  QPolygonF lines[kCurves];
  for (int c = 0; c < kCurves; ++c)
    for (int j = 0; j < graph.PointCount(); ++j)
      lines[c] << QPointF(plot.left + j, graph.Points(c)[static_cast<size_t>(j)].row);
  const std::vector<FreehandGridLine> xs = graph.DrawnGrid(0), ys = graph.DrawnGrid(1);
  if (xs.empty() || ys.empty()) {
    std::fprintf(stderr, "the window drew no grid\n");
    return 1;
  }
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QFont font("Arial");
  font.setPointSize(7);

  std::vector<double> ours, reference;
  for (int run = 0; run < kRuns + 10; ++run) {
    const auto a = bench::Clock::now();
    graph.RedrawAll();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const auto b = bench::Clock::now();
    {
      QPainter p(&image);
      p.fillRect(image.rect(), QColor(0, 0, 0));
      p.setFont(font);
      for (const FreehandGridLine& l : xs) {
        p.setPen(QColor(66, 103, 130));
        p.drawLine(l.pixel, plot.top, l.pixel, plot.bottom);
        if (!l.label.empty()) {
          p.setPen(QColor(66, 103, 130));
          p.drawText(l.pixel - 10, kHeight - 2, QString::fromStdString(l.label));
        }
      }
      for (const FreehandGridLine& l : ys) {
        p.setPen(ToQColor(l.zero ? RGB(190, 195, 220) : RGB(66, 103, 130)));
        p.drawLine(plot.left, l.pixel, plot.right, l.pixel);
        if (!l.label.empty()) p.drawText(4, l.pixel + 4, QString::fromStdString(l.label));
      }
      int x = plot.left + 2;
      for (int c = 0; c < kCurves; ++c) {
        p.setPen(ToQColor(kColours[c]));
        p.drawText(x, plot.top + 10, kNames[c]);
        x += 40;
      }
      for (int c = kCurves - 1; c >= 0; --c) {
        p.setPen(ToQColor(kColours[c]));
        p.drawPolyline(lines[c]);
      }
    }
    const auto e = bench::Clock::now();
    if (run < 10) continue;  // warm-up
    ours.push_back(bench::Seconds(a, b));
    reference.push_back(bench::Seconds(b, e));
  }
  const Stats o = Summarise(ours), q = Summarise(reference);
  std::printf("curve window repaint (%d x %d, %d curves of %d values, log axis, %zu + %zu grid lines, %d runs): "
              "ours min %.3f ms p50 %.3f ms p99 %.3f ms | QPainter min %.3f ms p50 %.3f ms p99 %.3f ms | ratio %.2f\n",
              kWidth, kHeight, kCurves, kValues, xs.size(), ys.size(), kRuns, o.min, o.median, o.p99, q.min, q.median,
              q.p99, o.median / q.median);
  graph.DestroyWindow();
  owner.DestroyWindow();
  return 0;
}
