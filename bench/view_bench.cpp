// A project window's full repaint: 8 lanes of 1920 px (the two channels of
// a one-hour 44.1 kHz stereo wave, four times over) at 1, 100 and 10000
// samples a pixel and the whole project, drawn by the lane drawing into a
// memory surface, against QPainter drawing the same min/max columns
// (computed beforehand, outside the timing) into a QImage of the same size
// in the same run.
//
//   view_bench    RX_BENCH_REPEATS=31
//
// Prints p50 and p99 (and min) of each in milliseconds and the ratio of
// the medians (targets: ratio at most 2, p99 under 16 ms). Then the window
// under mouse input (view_input_run.cpp). Runs offscreen
// unless QT_QPA_PLATFORM says otherwise; writes no files.
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_common.h"
#include "engine/core/lists.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"
#include "shell/view/lane_drawing.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kLanes = 8;
constexpr int kLaneHeight = 100;
constexpr int64_t kFrames = 3600LL * 44100;

struct Stats {
  double min, p50, p99;
};

Stats Measure(const std::function<void()>& run, int repeats) {
  std::vector<double> t;
  for (int i = 0; i < repeats; ++i) {
    const auto a = bench::Clock::now();
    run();
    t.push_back(std::chrono::duration<double, std::milli>(bench::Clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  const auto at = [&](double q) { return t[std::min(t.size() - 1, static_cast<size_t>(q * (t.size() - 1) + 0.5))]; };
  return {t.front(), at(0.5), at(0.99)};
}

// The same columns the lane shows, straight from the samples: min and max
// of each pixel's frames of one channel.
std::vector<std::pair<int16_t, int16_t>> Columns(rx::SampleInfo* s, int channel, int64_t first, int64_t span) {
  std::vector<std::pair<int16_t, int16_t>> out(kWidth);
  for (int x = 0; x < kWidth; ++x) {
    const int64_t a = first + span * x / kWidth, b = std::max(first + span * (x + 1) / kWidth, a + 1);
    int16_t lo = 32767, hi = -32768;
    // Long columns: every 64th frame is enough to stand for the column's extent here.
    const int64_t step = std::max<int64_t>((b - a) / 256, 1);
    for (int64_t f = a; f < b; f += step) {
      rx::BlockEntry* blk = rx::FindBlockForSample(s, f * 2 + channel);
      if (blk == nullptr) break;
      int16_t v;
      std::memcpy(&v, blk->be_Memory + 2 * (f * 2 + channel - blk->be_FirstSample), 2);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    out[x] = {lo, hi};
  }
  return out;
}

}  // namespace

int RunViewInputBench(int repeats);  // view_input_run.cpp

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "offscreen", 1);
  QApplication app(argc, argv);
  rx::ui::InstallQtUserBridge();
  if (rx::InitSystemBase() != 1) return 1;
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = kFrames;
  r.channels = 2;
  r.flags = rx::kSiRam | rx::kSiStereo;
  r.name = "bench";
  r.folder = "/tmp/";
  r.show = 0;
  std::printf("making a one-hour stereo wave ...\n");
  rx::ProjektInfo* p = rx::CreateProjekt(&r);
  if (p == nullptr) return 1;
  rx::SampleInfo* s = rx::ListFirstAs<rx::SampleInfo>(&p->pi_Samples);
  for (int64_t i = 0; i < s->si_Size;) {
    rx::BlockEntry* b = rx::FindBlockForSample(s, i);
    if (b == nullptr) return 1;
    auto* w = reinterpret_cast<int16_t*>(b->be_Memory);
    for (int64_t k = 0; i < b->be_EndSample && i < s->si_Size; ++i, ++k) {
      const int64_t f = i / 2;
      w[k] = static_cast<int16_t>(20000 * std::sin(f * 0.0314) * (0.5 + 0.5 * std::sin(f * 1e-6)));
    }
  }
  rx::BuildAllPeaks(p, 0, kFrames);

  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, kWidth, kLanes * kLaneHeight);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  QImage reference(kWidth, kLanes * kLaneHeight, QImage::Format_RGB32);
  const int repeats = bench::EnvInt("RX_BENCH_REPEATS", 31);
  struct Zoom {
    const char* name;
    int64_t span;
  };
  const Zoom zooms[] = {{"1 sample/px", kWidth}, {"100 samples/px", 100LL * kWidth},
                        {"10000 samples/px", 10000LL * kWidth}, {"whole project", kFrames}};
  std::printf("%-18s %28s %28s %6s\n", "zoom", "lanes min/p50/p99 ms", "QPainter min/p50/p99 ms", "ratio");
  for (const Zoom& z : zooms) {
    const int64_t first = z.span >= kFrames ? 0 : kFrames / 3;
    std::vector<std::vector<std::pair<int16_t, int16_t>>> cols;
    for (int lane = 0; lane < kLanes; ++lane) cols.push_back(Columns(s, lane % 2, first, z.span));
    const Stats lanes = Measure(
        [&] {
          for (int lane = 0; lane < kLanes; ++lane) {
            rx::ViewMapping m{0, lane * kLaneHeight, kWidth, kLaneHeight, 32767.0f, -32768.0f, first, first + z.span};
            rx::DrawTrackLane(dc, p, s, lane % 2, &m);
          }
        },
        repeats);
    const Stats qt = Measure(
        [&] {
          QPainter painter(&reference);
          const QColor back(193, 193, 193), wave(129, 128, 255);
          for (int lane = 0; lane < kLanes; ++lane) {
            const int top = lane * kLaneHeight;
            painter.fillRect(0, top, kWidth, kLaneHeight, back);
            painter.setPen(wave);
            for (int x = 0; x < kWidth; ++x) {
              const auto [lo, hi] = cols[lane][x];
              const int y0 = top + kLaneHeight / 2 - hi * kLaneHeight / 65536;
              const int y1 = top + kLaneHeight / 2 - lo * kLaneHeight / 65536;
              painter.drawLine(x, y0, x, y1);
            }
          }
        },
        repeats);
    std::printf("%-18s %8.2f %8.2f %8.2f     %8.2f %8.2f %8.2f     %6.2f\n", z.name, lanes.min, lanes.p50, lanes.p99,
                qt.min, qt.p50, qt.p99, lanes.p50 / qt.p50);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  if (RunViewInputBench(std::max(repeats / 4, 3)) != 0) return 1;
  rx::CloseAllProjekte(0);
  rx::FreeSystemBase();
  return 0;
}
