// The effect rack opened with six modules to its first paint offscreen, and
// one 50-ms tick of its meters and displays, against building and painting
// as many Qt widgets (a QLabel per control window) from the same pictures,
// read from disk as the rack reads them at every opening, then one tick
// that gives every fourth label its lit picture, in the same run.
// The modules are the restoration and mastering six a user tunes while
// playing: denoiser, declicker and decrackler, dehisser, multiband
// dynamics, parametric equaliser and stereo enhancer, on a chain of their
// real effects, with the skin the program ships.
//
//   rack_bench    RX_BENCH_REPEATS=31
//
// Prints min, p50 and p99 of each in milliseconds and the ratio of the
// medians (target: at most 2). Writes no files.
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_common.h"
#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/simple/register_simple_effects.h"
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/rack/effect_rack.h"
#include "guikit/framework/skin_data.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Spread {
  double min, p50, p99;
};

Spread SpreadOf(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const size_t n = ms.size();
  return {ms.front(), ms[n / 2], ms[std::min(n - 1, static_cast<size_t>(n * 0.99))]};
}

void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

const rx::RackModuleList kModules = {rx::kDenoiserModule,        rx::kDeclickerDecracklerModule,
                                     rx::kDehisserModule,        rx::kCompressorMbAdvModule,
                                     rx::kParEQModule,           rx::kStereoEnhancerModule};

// The rack's child windows: where the Qt reference puts its labels.
std::vector<QRect> ChildRects(HWND rack) {
  std::vector<QRect> rects;
  for (HWND c = ::GetWindow(rack, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(c, &r);
    POINT tl{r.left, r.top};
    ::ScreenToClient(rack, &tl);
    rects.emplace_back(tl.x, tl.y, r.right - r.left, r.bottom - r.top);
  }
  return rects;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  rx::ui::InstallQtUserBridge();
  RegisterStandardControls();
  RegisterSimpleEffects();
  rx::SetSkinFolder(RX_SOURCE_DIR "/data/bitmaps/");

  // The declicker/decrackler pair, the denoiser with its dehisser, the
  // stereo enhancer, the multiband pair and the parametric equaliser.
  static constexpr int32_t kIds[] = {210, 203, 353, 235, 238, 400, 102};
  CAudioEffChain* chain = CreateAudioEffectChain(kIds, int(std::size(kIds)), nullptr);
  for (AudioEffectId id : {211, 221, 350, 201, 235, 238, 102}) {
    CAudioEffect* e = chain != nullptr ? chain->FindEffect(id, 8) : nullptr;
    if (e == nullptr) {
      std::printf("effect %d could not be made\n", id);
      return 1;
    }
    e->SetSwitchFlags(0, true);
  }
  CAudioEffect* slot = chain;

  // One opening ahead: the skin description is read once per run.
  if (!rx::ShowAudioFXRack(kModules, &slot)) {
    std::printf("the rack did not open\n");
    return 1;
  }
  Pump();
  const std::vector<QRect> rects = ChildRects(rx::GetAudioFXRack()->GetSafeHwnd());
  rx::CloseAudioFXRack();
  Pump();

  const int repeats = bench::EnvInt("RX_BENCH_REPEATS", 31);
  std::vector<double> ours, qt;
  for (int run = 0; run < repeats; ++run) {
    auto t0 = Clock::now();
    rx::ShowAudioFXRack(kModules, &slot);
    HWND rack = rx::GetAudioFXRack()->GetSafeHwnd();
    ::RedrawWindow(rack, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The tick of the visualisation timer: meters and displays.
    rx::UpdateAudioFXRackMeters();
    rx::RefreshAudioFXRack(0, 0);
    ::RedrawWindow(rack, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    rx::CloseAudioFXRack();
    Pump();

    t0 = Clock::now();
    {
      // The rack reads its two pictures at every opening; so does this.
      const QImage off(RX_SOURCE_DIR "/data/bitmaps/FXRack_off.bmp");
      const QImage on(RX_SOURCE_DIR "/data/bitmaps/FXRack_on.bmp");
      QWidget page;
      page.resize(off.width(), off.height());
      auto* background = new QLabel(&page);
      background->setPixmap(QPixmap::fromImage(off));
      background->setGeometry(0, 0, off.width(), off.height());
      std::vector<QLabel*> labels;
      for (const QRect& r : rects) {
        auto* label = new QLabel(&page);
        label->setGeometry(r);
        label->setPixmap(QPixmap::fromImage(off.copy(r)));
        labels.push_back(label);
      }
      QImage target(off.size(), QImage::Format_RGB32);
      page.render(&target);
      // The tick: every fourth control gets its lit picture.
      for (size_t i = 0; i < labels.size(); i += 4) labels[i]->setPixmap(QPixmap::fromImage(on.copy(rects[i])));
      page.render(&target);
    }
    qt.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  const Spread a = SpreadOf(ours), b = SpreadOf(qt);
  std::printf("rack, 6 modules, %zu child windows: open, paint, tick   min %.2f  p50 %.2f  p99 %.2f ms\n",
              rects.size(), a.min, a.p50, a.p99);
  std::printf("Qt, %zu QLabels from the same pictures, paint, tick   min %.2f  p50 %.2f  p99 %.2f ms\n",
              rects.size(), b.min, b.p50, b.p99);
  std::printf("ratio of medians: %.2f (target: at most 2)\n", a.p50 / b.p50);
  chain->Release();
  return 0;
}
