// mix_lanes_run: the EQ and dynamics of many stereo tracks, one track at a
// time against side by side in vector lanes, on the same blocks.
//
//   mix_lanes_run [--tracks N] [--blocks B] [--runs R]
//
// Each track: peaking bands at +3 and -2 dB (the mix benchmark's), a 2:1
// compressor at -18 dB with a new track's times, 1024-frame blocks of a
// tone, in runs of tracks as the mix takes them. Prints per kernel the
// nanoseconds per track and block, min and median of the runs, and the
// ratio of the medians. The min is the figure to compare on a busy machine.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_common.h"
#include "effects/compute/dynamics_state.h"
#include "engine/mixing/channel_eq.h"
#include "engine/mixing/dynamics_kernels.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/mix_state.h"
#include "platform/dsp/eq_design.h"

namespace {

constexpr int kFrames = 1024;
constexpr int kRun = rx::kMixLaneTracks;

struct Tracks {
  std::vector<rx::ChannelEq> eq;
  std::vector<rx::DynamicsSettings> dynamics;
  std::vector<std::vector<float>> blocks;
};

Tracks Make(int n) {
  Tracks t;
  t.eq.resize(n);
  t.dynamics.resize(n);
  t.blocks.resize(n);
  for (int k = 0; k < n; ++k) {
    rx::ChannelEq& eq = t.eq[k];
    eq = rx::ChannelEq{};
    eq.bands[0] = {0.0f, 100.0f, 0.7f, rx::dsp::EQ_LOW_SHELF};
    eq.bands[1] = {3.0f, 1000.0f, 1.0f, rx::dsp::EQ_PEAK};
    eq.bands[2] = {0.0f, 10000.0f, 0.7f, rx::dsp::EQ_HIGH_SHELF};
    eq.bands[3] = {-2.0f, 5000.0f, 1.0f, rx::dsp::EQ_PEAK};
    rx::dsp::DesignEQBands(eq.bands, eq.sections, 4, 44100);
    rx::DynamicsSettings& d = t.dynamics[k];
    d = rx::StandardDynamicsDefault();  // a new track's
    d.Threshold = -18.0f;
    d.Ratio = 2.0f;
    SetupDynamicsState(&d, 2, 44100, 0);
    t.blocks[k].resize(2 * kFrames);
  }
  return t;
}

// Tracks [first, first + count) get block `block` of their tone.
void Refill(Tracks& t, int block, int first, int count) {
  for (int k = first; k < first + count; ++k) {
    for (int i = 0; i < kFrames; ++i) {
      const double x = static_cast<double>(block * kFrames + i);
      t.blocks[k][2 * i] = static_cast<float>(0.3 * std::sin(0.01 * (k + 1) * x));
      t.blocks[k][2 * i + 1] = static_cast<float>(0.3 * std::sin(0.013 * (k + 1) * x));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int n = 128, blocks = 50, runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--tracks") == 0) n = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--blocks") == 0) blocks = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  std::vector<double> times[4];  // EQ alone, EQ lanes, dynamics alone, dynamics lanes
  for (int r = 0; r < runs; ++r) {
    for (int kind = 0; kind < 4; ++kind) {
      Tracks t = Make(n);
      double spent = 0.0;
      std::vector<rx::EqLaneTrack> eq(n);
      std::vector<rx::DynamicsLaneTrack> dyn(n);
      for (int b = 0; b < blocks; ++b) {
        // As the mix has them: a run of tracks just rendered, then their
        // kernels while the blocks are in the cache.
        for (int first = 0; first < n; first += kRun) {
          const int count = std::min(kRun, n - first);
          Refill(t, b, first, count);
          for (int k = first; k < first + count; ++k) {
            eq[k] = {&t.eq[k], t.blocks[k].data(), false, false};
            dyn[k] = {&t.dynamics[k], t.blocks[k].data()};
          }
          const auto t0 = bench::Clock::now();
          switch (kind) {
            case 0:
              for (int k = first; k < first + count; ++k)
                (void)rx::ProcessCleanTrackEqFloat(&t.eq[k], t.blocks[k].data(), kFrames, 2, 2);
              break;
            case 1: rx::ProcessTrackEqFloatLanes(eq.data() + first, count, kFrames); break;
            case 2:
              for (int k = first; k < first + count; ++k)
                rx::ProcessDynamicsFloat(&t.dynamics[k], t.blocks[k].data(), kFrames);
              break;
            default: rx::ProcessDynamicsFloatLanes(dyn.data() + first, count, kFrames); break;
          }
          spent += bench::Seconds(t0, bench::Clock::now());
        }
      }
      times[kind].push_back(1e9 * spent / (static_cast<double>(blocks) * n));
    }
  }
  std::printf("%d tracks, %d blocks of %d frames, %d runs: ns per track and block (min / median)\n", n, blocks,
              kFrames, runs);
  const char* names[2] = {"EQ", "dynamics"};
  for (int k = 0; k < 2; ++k) {
    const std::vector<double>& alone = times[2 * k];
    const std::vector<double>& lanes = times[2 * k + 1];
    std::printf("%-9s one at a time %8.0f / %8.0f   in lanes %8.0f / %8.0f   ratio %.2f\n", names[k],
                bench::Min(alone), bench::Median(alone), bench::Min(lanes), bench::Median(lanes),
                bench::Median(alone) / bench::Median(lanes));
  }
  return 0;
}
