// The dynamics of engine kind 7: look-ahead reading, the real-time hold,
// settings of older versions, and the level adjustment of the declipper.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/dsp_engine.h"
#include "engine_test_link.h"

namespace {

// The portions add up to n + e. With e above n the odd remainder comes first and full blocks
// follow: 4096 + 12000 = 16096 = 3808 + 3 * 4096. With e below n the block itself comes first and
// e after it. An n of 0 gives no portions, whatever e is.
TEST(DynamicsEngine, ResetPortions) {
  struct Case {
    int32_t n, e;
    std::vector<int32_t> portions;
  } cases[] = {{4096, 12000, {3808, 4096, 4096, 4096}},
               {2048, 0, {2048}},
               {4096, 2000, {4096, 2000}},
               {5000, 12000, {2000, 5000, 5000, 5000}},
               {0, 12000, {}}};
  for (const Case& c : cases) {
    int32_t out[16];
    const int32_t n = DynamicsResetPortions(c.n, c.e, out, 16);
    EXPECT_EQ(std::vector<int32_t>(out, out + n), c.portions) << c.n;
  }
}

// One engine wired to a simulated signal source, with a curve that should leave samples unchanged,
// so a test can compare output and input directly. The engine is given the addresses of link and
// out, so out must not be resized after construction.
struct DynamicsFixture {
  CDSPEngine engine{7, 1, 0, 2048};
  SignalLink link;
  std::vector<float> out;
  explicit DynamicsFixture(int32_t block, bool realTime) {
    link.blockSamples = block;
    link.realTime = realTime;
    // A neutral curve: slope 1, no gate, no ceiling, no detector delay.
    link.parameters = {{0, 0}, {1, 1}, {2, -100}, {4, 10}, {5, 100}, {6, 4}, {9, 1}, {10, 0},
                       {11, 0}, {12, 0}, {13, 1}, {14, 4}, {15, 32}, {30, 0}, {31, 8900}};
    engine.SetServedEffect(&link);
    engine.SetPlanar(1);
    engine.ConfigureBuffers(-1, -1);
    engine.UpdateDynamicsState();
    // The sine stays within 0.5 of zero, so a sample the engine never wrote still shows as -9.
    out.assign(static_cast<size_t>(block), -9.0f);
    engine.Banks()->floatDestinations[0] = out.data();
    link.signal.resize(200000);
    for (size_t i = 0; i < link.signal.size(); ++i) link.signal[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
  }
};

TEST(DynamicsEngine, OfflineReadsTheLookAheadFirst) {
  DynamicsFixture f(4096, false);
  // The second argument is true for the first block of a run only, and the last one matches
  // link.realTime.
  f.engine.ProcessDynamicsBlock(true, true, 4096, false);
  EXPECT_EQ(f.link.reads, (std::vector<int32_t>{3808, 4096, 4096, 4096}));
  for (int i = 0; i < 4096; ++i) ASSERT_FLOAT_EQ(f.out[static_cast<size_t>(i)], f.link.signal[static_cast<size_t>(i)]) << i;
  // The probe starts after the first block, so only the steady run has to do without allocations.
  DspAllocProbe probe;
  for (int b = 1; b < 4; ++b) {
    f.engine.ProcessDynamicsBlock(true, false, 4096, false);
    // Output frame b * 4096 + 100 equals the input frame of the same number: the look-ahead is
    // read early and adds no delay.
    ASSERT_FLOAT_EQ(f.out[100], f.link.signal[static_cast<size_t>(b * 4096 + 100)]);
  }
  EXPECT_EQ(probe.Allocations(), 0u);
}

TEST(DynamicsEngine, SmallOfflineBlocksReadTheWholeLookAhead) {
  for (int32_t block : {1, 64, 100}) {
    SCOPED_TRACE(block);
    DynamicsFixture f(block, false);
    f.engine.ProcessDynamicsBlock(true, true, block, false);
    int64_t read = 0;
    for (int32_t n : f.link.reads) read += n;
    // Even a block of 1 frame must fetch all 12001 frames on its first call; the next call then
    // reads just its own size.
    EXPECT_EQ(read, block + 12000);
    for (int i = 0; i < block; ++i) ASSERT_FLOAT_EQ(f.out[static_cast<size_t>(i)], f.link.signal[static_cast<size_t>(i)]);
    f.engine.ProcessDynamicsBlock(true, false, block, false);
    EXPECT_EQ(f.link.reads.back(), block);
    ASSERT_FLOAT_EQ(f.out[0], f.link.signal[static_cast<size_t>(block)]);
  }
}

TEST(DynamicsEngine, RealTimeHoldsTheReaderAtTheRingStart) {
  DynamicsFixture f(2048, true);
  const DelayLineBank& bank = f.engine.Banks()->banks[0];
  std::vector<bool> atStart;
  // Six blocks make 12288 frames, less than the 14048 of one block plus 12000 look-ahead. The
  // seventh brings 14336, and the reader leaves the start.
  for (int b = 0; b < 7; ++b) {
    f.engine.ProcessDynamicsBlock(true, b == 0, 2048, true);
    atStart.push_back(bank.markedRead[0] == bank.start[0]);
  }
  EXPECT_EQ(f.link.reads[0], 2048);
  EXPECT_EQ(atStart, (std::vector<bool>{true, true, true, true, true, true, false}));
}

TEST(DynamicsEngine, OlderSettingsBecomeTypeSeven) {
  struct Case {
    float version;
    float typ;
  } cases[] = {{7000, 7}, {8900, 4}};
  for (const Case& c : cases) {
    DynamicsFixture f(2048, false);
    f.link.parameters[31] = c.version;
    f.link.parameters[15] = 0;
    // The constructor already ran an update with version 8900, so this second one has to pick up
    // the changed parameters. It also writes converted values back into the link, which is why the
    // link is checked as well as the published state.
    f.engine.UpdateDynamicsState();
    EXPECT_EQ(f.link.parameters[6], c.typ);
    EXPECT_EQ(f.link.parameters[31], c.version < 8000 ? 8920.0f : c.version);
    EXPECT_EQ(f.engine.DynamicsProcessor(0)->Published().typ, static_cast<int32_t>(c.typ));
  }
}

TEST(DynamicsEngine, CompressorLowersLoudPassages) {
  DynamicsFixture f(2048, false);
  f.link.parameters[0] = -20;   // centre
  f.link.parameters[12] = -60;  // second threshold below it
  f.link.parameters[1] = 4;     // ratio
  f.link.parameters[14] = 1;    // envelope detector
  f.engine.UpdateDynamicsState();
  float peak = 0.0f;
  for (int b = 0; b < 20; ++b) {
    f.engine.ProcessDynamicsBlock(true, b == 0, 2048, false);
    // Blocks 0 to 10 are left out so that the detector has settled before the peak is taken.
    if (b > 10)
      for (float v : f.out) peak = std::max(peak, std::fabs(v));
  }
  // -6 dB in: -20 + 14 / 4 = -16.5 dB out.
  EXPECT_NEAR(20 * std::log10(peak), -16.5, 1.5);
}

}  // namespace
