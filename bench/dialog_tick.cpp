// One 50-ms display tick of the FFT processor at FFT size 4096, on the
// user-interface thread: the meter, the three curve requests (the filter
// curve and the two spectra turned into magnitudes) and the graph's
// repaint, against QPainter drawing the same three polylines of 2048 points
// (the filter curve over its three-pixel outline, as the dialog draws it)
// into a QImage of the graph's size in the same run. Prints min, p50 and
// p99 of each and the ratio of the medians (target <= 2, p99 under 5 ms).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_common.h"
#include "effects/dsp/fft_interface.h"
#include "effects/restoration/restoration_effects.h"
#include "effectui/fftproc/realtime_filter_window.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
// Qt last: its "slots" keyword would clash with the engine's records.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace {

constexpr int N = 4096;
int kRuns = 300;  // a first argument asks for another count (a profile)

struct Stats {
  double min, median, p99;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front() * 1e3, v[v.size() / 2] * 1e3, v[(v.size() * 99) / 100] * 1e3};
}

void Fill(CAudioEffect* filter, int id, float scale) {
  auto* data = static_cast<float*>(filter->GetBufferData(id, N + 2, nullptr));
  if (data == nullptr) return;
  for (int i = 0; i < N / 2; ++i) {
    const float fall = scale * std::pow(10.0f, -4.0f * i / (N / 2)) * (1.0f + 0.5f * std::sin(i * 0.05f));
    data[2 * i] = fall;
    data[2 * i + 1] = 0.5f * fall;
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc > 1 && std::atoi(argv[1]) > 0) kRuns = std::atoi(argv[1]);
  QApplication app(argc, argv);
  RegisterStandardControls();
  InstallFftProcessorDialog();
  CCompoundDenoisDehiss compound(203);
  if (compound.CreateEngineInterface() != 0 || compound.Interface()->Configure(N, 1) < 0) {
    std::fprintf(stderr, "no engine\n");
    return 1;
  }
  CVirtualFFT_Filter* filter = compound.Filter();
  filter->SetOn(true);
  filter->SetFlags(EFFECT_LOCAL_PLAYING);  // the spectra are delivered while it plays
  Fill(filter, 13, 0.5f);
  Fill(filter, 30, 0.2f);

  std::vector<double> ours, reference;
  int fftSize = 0;
  rx::ui::win::SetModalLoopHook([&](HWND dlg) {
    auto* d = dynamic_cast<CDSP9*>(CWnd::FromHandlePermanent(dlg));
    if (d == nullptr) return;
    HWND graph = d->graph().GetSafeHwnd();
    RECT r{};
    GetClientRect(graph, &r);
    fftSize = d->graph().LastCount() * 2;
    // The reference: the same three curves as polylines made once.
    QImage image(r.right, r.bottom, QImage::Format_RGB32);
    QPolygonF lines[3];
    for (int c = 0; c < 3; ++c)
      for (int x = 0; x < r.right; ++x)
        lines[c] << QPointF(x, r.bottom * (0.2 + 0.2 * c + 0.1 * std::sin(x * 0.03 + c)));
    const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 255), QColor(255, 180, 0)};
    for (int run = 0; run < kRuns + 10; ++run) {
      const auto a = bench::Clock::now();
      d->OnDisplayTick();
      RedrawWindow(graph, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      const auto b = bench::Clock::now();
      {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(8, 24, 40));
        p.setPen(QPen(QColor(100, 0, 0), 3));
        p.drawPolyline(lines[0]);
        for (int c = 0; c < 3; ++c) {
          p.setPen(colours[c]);
          p.drawPolyline(lines[c]);
        }
      }
      const auto e = bench::Clock::now();
      if (run < 10) continue;  // warm-up
      ours.push_back(bench::Seconds(a, b));
      reference.push_back(bench::Seconds(b, e));
    }
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  EffectDialogContext request;
  request.kind = 9;
  (void)filter->OpenDialog(&request);
  rx::ui::win::SetModalLoopHook(nullptr);
  RemoveFftProcessorDialog();
  if (ours.empty()) {
    std::fprintf(stderr, "the dialog did not open\n");
    return 1;
  }
  const Stats o = Summarise(ours), q = Summarise(reference);
  std::printf("dialog tick (FFT %d, %d runs): ours min %.3f ms p50 %.3f ms p99 %.3f ms | QPainter min %.3f ms "
              "p50 %.3f ms p99 %.3f ms | ratio %.2f\n",
              fftSize, kRuns, o.min, o.median, o.p99, q.min, q.median, q.p99, o.median / q.median);
  return 0;
}
