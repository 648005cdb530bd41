// The multiband dynamics engine: crossovers loaded, bands that add up to
// the input, solo bands, bypass and volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/band_transfer_record.h"
#include "run_flag_guard.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/multiband_state.h"
#include "engine/storage/progress.h"
#include "engine_test_link.h"

namespace {

class MultibandLink : public SignalLink {
 public:
  bool bypassed = false;
  bool IsEffectBypassed() override { return bypassed; }
};

struct MultibandFixture {
  CDSPEngine engine{8, 1, 0, 2048};
  MultibandLink link;
  // What the effect's interface hands the blocks: here filled from the
  // link by Publish, as the interface fills it from the effect.
  BandTransferRecord record;
  std::vector<float> out;
  MultibandFixture(int32_t layout, int32_t block, int32_t planar = 1) {
    link.blockSamples = block;
    link.parameters = {{0, 1}, {1, 200}, {2, 3000}, {3, 10000}, {6, static_cast<float>(layout)}, {141, 12000}};
    link.signal.resize(300000);
    uint32_t seed = 1;
    for (float& v : link.signal) {
      seed = seed * 1664525u + 1013904223u;
      v = 0.3f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) + 0.2f * std::sin(0.003f * v);
    }
    engine.SetServedEffect(&link);
    engine.SetPlanar(planar);
    engine.ConfigureBuffers(-1, -1);
    for (int32_t b = 0; b < 4; ++b) record.states[b] = engine.DynamicsProcessor(b);
    engine.Multiband()->requestedFilterType = layout;
    engine.DesignMultibandCrossover(44100, false, 1);
    out.assign(static_cast<size_t>(block * (planar != 0 ? 1 : 2)), -9.0f);
    engine.Banks()->floatDestinations[0] = out.data();
  }
  // The effect's bypass, volume, preview and solo for the blocks.
  void Publish() {
    record.bypass = link.bypassed ? 1 : 0;
    record.volumeDb = link.parameters[11];
    record.disPrevFlag = static_cast<int32_t>(link.parameters[14]);
    record.prevLen = static_cast<int32_t>(link.parameters[141]);
    engine.Multiband()->solo = link.parameters[7] == 1.0f;
    engine.Multiband()->soloBand = static_cast<int32_t>(link.parameters[12]);
  }
  // The largest difference between the output and the input scaled by g.
  float Run(int32_t blocks, float g, int32_t first = 0) {
    float worst = 0.0f;
    for (int32_t b = first; b < first + blocks; ++b) {
      engine.ProcessMultibandDynamicsBlock(true, b == 0, static_cast<int32_t>(out.size()) / (engine.Planar() ? 1 : 2),
                                           record);
      for (size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, std::fabs(out[i] - g * link.signal[b * out.size() + i]));
    }
    return worst;
  }
};

TEST(MultibandEngine, BandsAddUpToTheInput) {
  for (int32_t layout = 1; layout <= 8; ++layout) {
    SCOPED_TRACE(layout);
    // Layouts 1 to 4 planar, then interleaved stereo.
    MultibandFixture f((layout - 1) % 4 + 1, 512, layout <= 4 ? 1 : 0);
    EXPECT_LT(f.Run(1, 1.0f), 1e-5f);  // the first block is the first input
    DspAllocProbe probe;
    EXPECT_LT(f.Run(40, 1.0f), 1e-5f);
    EXPECT_EQ(probe.Allocations(), 0u);
  }
}

TEST(MultibandEngine, BypassVolumeAndSolo) {
  struct Case {
    const char* what;
    int32_t layout;
    bool bypass;
    float vol, mute, band;
    bool dry;  // the output is the (scaled) input
  } cases[] = {
      {"bypass", 2, true, 0, 0, 0, true},
      {"bypass keeps the volume out", 3, true, 6, 0, 0, true},
      {"volume 6 dB", 1, false, 6, 0, 0, true},
      {"volume 6 dB, one band", 4, false, 6, 0, 0, true},
      {"solo band 3 of three bands: no such band", 2, false, 0, 1, 3, true},
      {"solo band 4: the highest", 2, false, 0, 1, 4, false},
      {"solo band 1", 3, false, 0, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MultibandFixture f(c.layout, 2048);
    f.link.bypassed = c.bypass;
    f.link.parameters[11] = c.vol;
    f.link.parameters[7] = c.mute;
    f.link.parameters[12] = c.band;
    // Bypass and volume reach the blocks through the band record.
    f.Publish();
    const float g = (c.bypass && c.layout != 4) ? 1.0f : std::pow(10.0f, c.vol / 20.0f);
    if (g != 1.0f) {
      EXPECT_NEAR(g, 1.995f, 1e-3);
    }
    const float worst = f.Run(6, g);
    if (c.dry) {
      EXPECT_LT(worst, 1e-5f);
    } else {
      EXPECT_GT(worst, 1e-3f);
    }
  }
}

TEST(MultibandEngine, BlocksReadOnlyTheCachedSoloAndDesign) {
  MultibandFixture f(2, 2048);
  // Changed on the effect but not yet in the record: the blocks keep the sum.
  f.link.parameters[7] = 1;
  f.link.parameters[12] = 1;
  f.link.parameters[6] = 3;
  EXPECT_LT(f.Run(3, 1.0f), 1e-5f);
  EXPECT_EQ(f.engine.Multiband()->liveLayout.load(), 2);
  f.Publish();
  EXPECT_GT(f.Run(1, 1.0f, 3), 1e-3f);
}

TEST(MultibandEngine, BlockConvolutionCrossoversGiveTheFIRBands) {
  // The lowest band alone shows the first crossover's low pass; in the
  // four-band layout band 2 also passes the second crossover.
  struct Case {
    int32_t layout, planar, band;
  } cases[] = {{1, 1, 1}, {2, 0, 1}, {3, 1, 1}, {3, 1, 2}, {3, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " planar " << c.planar << " band " << c.band);
    MultibandFixture fir(c.layout, 2048, c.planar), fft(c.layout, 2048, c.planar);
    for (MultibandFixture* f : {&fir, &fft}) {
      f->link.parameters[7] = 1;
      f->link.parameters[12] = static_cast<float>(c.band);
      f->Publish();
    }
    ASSERT_TRUE(fft.engine.SetCrossoverMethod(0, 1));
    ASSERT_TRUE(fft.engine.SetCrossoverMethod(1, 1));
    EXPECT_FALSE(fft.engine.SetCrossoverMethod(2, 1));  // the third is FIR only
    const size_t n = fir.out.size();
    float worst = 0.0f, level = 0.0f;
    for (int32_t b = 0; b < 6; ++b) {
      DspAllocProbe probe;
      fir.engine.ProcessMultibandDynamicsBlock(true, b == 0, 2048, fir.record);
      fft.engine.ProcessMultibandDynamicsBlock(true, b == 0, 2048, fft.record);
      EXPECT_EQ(probe.Allocations(), 0u);
      for (size_t i = 0; i < n; ++i) {
        worst = std::max(worst, std::fabs(fir.out[i] - fft.out[i]));
        level = std::max(level, std::fabs(fir.out[i]));
      }
    }
    EXPECT_GT(level, 0.01f);
    EXPECT_LT(worst, 2e-5f);
    EXPECT_GT(worst, 0.0f);  // not the FIR again: the rounding differs
  }
}

TEST(MultibandEngine, WithoutTapsTheInputPasses) {
  CDSPEngine engine{8, 1, 0, 2048};
  MultibandLink link;
  link.parameters = {{6, 2}};
  link.signal.assign(4096, 0.25f);
  engine.SetServedEffect(&link);
  engine.SetPlanar(1);
  engine.ConfigureBuffers(-1, -1);
  std::vector<float> out(2048, -9.0f);
  engine.Banks()->floatDestinations[0] = out.data();
  engine.ProcessMultibandDynamicsBlock(true, true, 2048, BandTransferRecord{});
  EXPECT_EQ(out, std::vector<float>(2048, 0.25f));
}

TEST(MultibandEngine, CrossoverDesignIsKeptUnlessItChanged) {
  MultibandFixture f(3, 2048);
  MultibandState* m = f.engine.Multiband();
  EXPECT_EQ(f.link.parameters[64], m->design[0].taps);
  EXPECT_EQ(f.link.parameters[50], 10000.0f);
  EXPECT_EQ(f.link.parameters[51], 920000.0f);
  for (auto& mark : m->redesign) mark = false;
  f.engine.DesignMultibandCrossover(44100, false, 1);
  for (auto& mark : m->redesign) EXPECT_FALSE(mark.load());
  f.link.parameters[2] = 4000;
  f.engine.DesignMultibandCrossover(44100, false, 1);
  EXPECT_FALSE(m->redesign[0].load());
  EXPECT_TRUE(m->redesign[1].load());
  // FilterType 3 with the crossovers out of order.
  f.link.parameters[1] = 5000;
  f.link.parameters[2] = 1000;
  f.link.parameters[3] = 3000;
  f.engine.DesignMultibandCrossover(44100, false, 1);
  EXPECT_EQ(m->frequencies[0], 1000.0);
  EXPECT_EQ(m->frequencies[1], 1000.0);
  EXPECT_EQ(m->frequencies[2], 3000.0);
  // The factors normalise every band curve.
  for (int b = 0; b < 4; ++b) EXPECT_EQ(f.link.parameters[60 + b], m->factors[b]);
  // A long first crossover by the old design: the windowed sinc fills every
  // tap instead of leaving zeros past 500.
  f.link.parameters[140] = 1;
  f.link.parameters[0] = 4;
  f.link.parameters[1] = 40;
  f.engine.DesignMultibandCrossover(44100, false, 1);
  ASSERT_GT(m->design[0].taps, 500);
  const float* taps = m->lowTaps[0].data;
  EXPECT_NE(taps[520], 0.0f);
}

// A user's stop of an offline run clears the program's run flag: the block
// pulls no more chunks and leaves its destinations as they were, and the
// run stops there; started again, the next block goes on with the input
// where it stopped. Playback never stops on the flag.
TEST(MultibandEngine, AClearedRunFlagStopsAnOfflineBlockAndTheNextGoesOnFromThere) {
  const RunFlagRestored restore;
  for (const bool realTime : {false, true}) {
    SCOPED_TRACE(realTime ? "real time" : "offline");
    for (int32_t layout : {1, 3, 4}) {
      SCOPED_TRACE(layout);
      MultibandFixture f(layout, 512);
      f.link.realTime = realTime;
      rx::ProcessRunFlag.store(1);
      EXPECT_LT(f.Run(10, 1.0f), 1e-5f);  // the head: processed (the bands add up to the input)
      rx::ProcessRunFlag.store(0);
      for (int b = 0; b < 3; ++b) {
        std::fill(f.out.begin(), f.out.end(), -9.0f);
        f.engine.ProcessMultibandDynamicsBlock(true, false, static_cast<int32_t>(f.out.size()), f.record);
        if (realTime) {
          EXPECT_LT(std::fabs(f.out[100] - f.link.signal[(10 + b) * f.out.size() + 100]), 1e-5f) << b;
        } else {
          EXPECT_EQ(std::count(f.out.begin(), f.out.end(), -9.0f), static_cast<long>(f.out.size()))
              << "block " << b << " after the stop wrote";
        }
      }
      rx::ProcessRunFlag.store(1);
      // Offline the input waited at the stop; in real time it ran on.
      EXPECT_LT(f.Run(6, 1.0f, realTime ? 13 : 10), 1e-5f);
    }
  }
}

}  // namespace
