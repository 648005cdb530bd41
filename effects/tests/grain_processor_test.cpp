// The grain table of the stretch modes: fades, resampling, the full table
// and the output writers.
#include "effects/tempo/grain_processor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace rx::tempo;

// A source whose frame p holds (p, -p).
int32_t RampRead(void*, float* destination, int64_t pos, int32_t n) {
  // Each sample names the source frame it came from, so a value in a grain shows where the grain
  // was read. The return is always the full `n`: this source never runs short or fails.
  for (int32_t i = 0; i < n; ++i) {
    destination[2 * i] = static_cast<float>(pos + i);
    destination[2 * i + 1] = -static_cast<float>(pos + i);
  }
  return n;
}

// A source of constant 1.0 frames.
int32_t OneRead(void*, float* destination, int64_t, int32_t n) {
  // With ones as input, a sample in the grain is the fade gain itself, and a sample in the output
  // is the summed gain of the grains that overlap there.
  std::fill(destination, destination + 2 * n, 1.0f);
  return n;
}

GrainRequest Request(int64_t source, int64_t output, int32_t length) {
  GrainRequest r;
  r.sourceStart = source;
  r.outputStart = output;
  r.length = length;
  // Source end and slot length lie far beyond the positions used here, so neither bound cuts a
  // grain unless a test lowers it.
  r.sourceEnd = 1 << 30;
  r.slotLength = 1 << 30;
  return r;
}

TEST(GrainProcessor, FadesAreCutToTheGrainAndShapedLinearly) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(4));
  const GrainSource one{nullptr, OneRead};
  struct Case {
    int32_t length, fadeIn, fadeOut, wantIn, wantOut;
  };
  // Fades longer than the grain are each cut to its length on their own, so 500 and 300 both
  // become 100 and overlap over the whole grain. A grain of length 0 is still added, with both
  // fades at 0.
  for (const Case& c : {Case{100, 500, 300, 100, 100}, Case{100, 10, 20, 10, 20}, Case{0, 5, 5, 0, 0}}) {
    GrainRequest r = Request(0, 0, c.length);
    r.fadeIn = c.fadeIn;
    r.fadeOut = c.fadeOut;
    ASSERT_EQ(p.AddGrain(r, {}, nullptr, one), kGrainAdded);
    const Grain& g = p.grain(0);
    EXPECT_EQ(g.fadeIn, c.wantIn) << c.length;
    EXPECT_EQ(g.fadeOut, c.wantOut) << c.length;
    // Emptying the table puts the next case's grain at index 0 again.
    p.Clear();
  }
  // Frame v of a 10-frame fade-in is v / 10; the fade-out ends at 1 / 20.
  GrainRequest r = Request(0, 0, 100);
  r.fadeIn = 10;
  r.fadeOut = 20;
  ASSERT_EQ(p.AddGrain(r, {}, nullptr, one), kGrainAdded);
  const Grain& g = p.grain(0);
  EXPECT_FLOAT_EQ(g.data[0], 0.0f);
  EXPECT_FLOAT_EQ(g.data[2 * 3], 0.3f);
  EXPECT_FLOAT_EQ(g.data[2 * 50 + 1], 1.0f);
  // The 20-frame fade-out begins at frame 80 with full gain, 20 / 20, and falls to (100 - 99) / 20
  // at the last frame, so it does not reach zero inside the grain.
  EXPECT_FLOAT_EQ(g.data[2 * 80], 1.0f);
  EXPECT_FLOAT_EQ(g.data[2 * 99 + 1], 1.0f / 20.0f);
  // With the no-fade flag nothing is faded.
  p.Clear();
  // The request still carries its fades of 10 and 20; the flag overrides them.
  r.noFade = true;
  ASSERT_EQ(p.AddGrain(r, {}, nullptr, one), kGrainAdded);
  EXPECT_EQ(p.grain(0).fadeIn, 0);
  EXPECT_FLOAT_EQ(p.grain(0).data[0], 1.0f);
}

TEST(GrainProcessor, ResamplingByTheRatioAtUnityGain) {
  struct Case {
    int32_t frames;
    double ratio;
    int32_t out;
  };
  // The counts agree with floor((frames - 1) / ratio) + 1: 99 / 0.5 + 1 = 199, 99 / 2 rounded down
  // + 1 = 50, 100 / 0.25 + 1 = 401. No frame is made beyond the last source frame, and no input
  // gives no output.
  for (const Case& c : {Case{100, 0.5, 199}, Case{100, 2.0, 50}, Case{100, 1.0, 100}, Case{1, 0.5, 1},
                        Case{0, 0.5, 0}, Case{101, 0.25, 401}}) {
    // One spare frame keeps the buffer non-empty in the case of 0 frames.
    std::vector<int16_t> in(2 * static_cast<size_t>(c.frames) + 2);
    for (int32_t i = 0; i < c.frames; ++i) {
      in[2 * i] = static_cast<int16_t>(100 * i);
      in[2 * i + 1] = static_cast<int16_t>(-100 * i);
    }
    std::vector<int16_t> out(2 * static_cast<size_t>(ResampledGrainFrames(c.frames, c.ratio)) + 2);
    EXPECT_EQ(ResampledGrainFrames(c.frames, c.ratio), c.out) << c.ratio;
    ASSERT_EQ(ResampleGrain16(c.frames, in.data(), out.data(), c.ratio), c.out) << c.ratio;
    // Output frame o sits at source frame o x ratio, on both channels alike.
    for (int32_t o = 0; o < c.out; ++o) {
      const double at = o * (c.ratio == 1.0 ? 1.0 : c.ratio);
      // The ramp climbs 100 a frame, so a tolerance of 1 admits rounding to 16 bits but not
      // picking the nearest frame: at ratio 0.5, frame 1 must be near 50, not 0 or 100.
      EXPECT_NEAR(out[2 * o], 100.0 * at, 1.0) << c.ratio << " " << o;
      EXPECT_NEAR(out[2 * o + 1], -100.0 * at, 1.0) << c.ratio << " " << o;
    }
  }
  std::vector<float> fin = {0, 0, 1, -1, 2, -2}, fout(12);
  // Three frames at 0.5 give 2 / 0.5 + 1 = 5; output frame 1 lies halfway between (0, 0) and (1,
  // -1).
  ASSERT_EQ(ResampleGrainFloat(3, fin.data(), fout.data(), 0.5), 5);
  EXPECT_FLOAT_EQ(fout[2], 0.5f);
  EXPECT_FLOAT_EQ(fout[3], -0.5f);
}

TEST(GrainProcessor, PitchFactorResamplesTheGrainAndUnityLeavesIt) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(2));
  const GrainSource ramp{nullptr, RampRead};
  GrainDescription d;
  d.pitchFactor = 1.0;
  ASSERT_EQ(p.AddGrain(Request(10, 0, 50), d, nullptr, ramp), kGrainAdded);
  EXPECT_EQ(p.grain(0).length, 50);
  // At factor 1 the grain plays straight from the samples it read, without a resampled copy.
  EXPECT_EQ(p.grain(0).data, p.grain(0).samples.data());
  EXPECT_FLOAT_EQ(p.grain(0).data[2 * 7], 17.0f);
  d.pitchFactor = 0.5;
  ASSERT_EQ(p.AddGrain(Request(10, 100, 50), d, nullptr, ramp), kGrainAdded);
  // 49 / 0.5 + 1 = 99 frames. The output end follows the resampled length, 100 + 99, and frame 3
  // reads source position 10 + 3 x 0.5.
  EXPECT_EQ(p.grain(1).length, 99);
  EXPECT_EQ(p.grain(1).outputEnd, 199);
  EXPECT_FLOAT_EQ(p.grain(1).data[2 * 3], 11.5f);
  // The unit-factor flag keeps the grain as read.
  p.Clear();
  GrainRequest r = Request(10, 0, 50);
  // `d` still asks for factor 0.5, which would give 99 frames; the flag wins.
  r.unitFactor = true;
  ASSERT_EQ(p.AddGrain(r, d, nullptr, ramp), kGrainAdded);
  EXPECT_EQ(p.grain(0).length, 50);
}

TEST(GrainProcessor, AFullTableIsReportedAndDropsNothingSilently) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(3));
  const GrainSource one{nullptr, OneRead};
  GrainSlotState slot;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.AddGrain(Request(0, 100 * i, 100), {}, &slot, one), kGrainAdded);
  EXPECT_EQ(p.AddGrain(Request(0, 300, 100), {}, &slot, one), kGrainTableFull);
  EXPECT_EQ(p.live(), 3);
  EXPECT_EQ(slot.grainCount, 3);
  // Nothing to do: a range that ends before it starts.
  GrainRequest empty = Request(500, 0, 10);
  empty.sourceEnd = 100;
  // The table is still full, yet the empty range reports success: it is recognised before room is
  // looked for. `kGrainAdded` therefore does not prove that a grain was stored. A negative length
  // likewise gets its own result rather than the full-table one.
  EXPECT_EQ(p.AddGrain(empty, {}, &slot, one), kGrainAdded);
  EXPECT_EQ(p.AddGrain(Request(0, 0, -1), {}, &slot, one), kGrainNoMemory);
  EXPECT_EQ(p.live(), 3);
}

TEST(GrainProcessor, TransitionsMoveAndShortenTheGrain) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(4));
  const GrainSource ramp{nullptr, RampRead};
  GrainSlotState slot;
  slot.leadingTransition = 400;   // K = 200 - 100
  slot.trailingTransition = 300;  // M = 150 - 75
  GrainRequest r = Request(1000, 5000, 2000);
  r.longFade = true;
  r.shortFade = true;
  r.fadeIn = 400;
  r.fadeOut = 300;
  ASSERT_EQ(p.AddGrain(r, {}, &slot, ramp), kGrainAdded);
  const Grain& g = p.grain(0);
  // Source and output start move on by the same 100 frames, so the remaining audio keeps its place
  // in time; the length loses that 100 and another 75 at the end.
  EXPECT_EQ(g.sourceStart, 1100);
  EXPECT_EQ(g.outputStart, 5100);
  EXPECT_EQ(g.length, 2000 - 100 - 75);
  EXPECT_EQ(g.fadeIn, 200);
  EXPECT_EQ(g.fadeOut, 150);
  // The last block of a slot that starts here: a 200-sample lead-in.
  GrainSlotState start;
  start.startFlag = true;
  GrainRequest edge = Request(1000, 5000, 500);
  edge.lastBlock = true;
  ASSERT_EQ(p.AddGrain(edge, {}, &start, ramp), kGrainAdded);
  // The lead-in is taken from before the requested start, 1000 - 200, and lengthens the grain from
  // 500 to 700, with the fade-in spanning exactly the added part.
  EXPECT_EQ(p.grain(1).sourceStart, 800);
  EXPECT_EQ(p.grain(1).length, 700);
  EXPECT_EQ(p.grain(1).fadeIn, 200);
}

TEST(GrainProcessor, WritersSumOverlappingGrainsAndReleaseWrittenOnes) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(4));
  const GrainSource one{nullptr, OneRead};
  ASSERT_EQ(p.AddGrain(Request(0, 0, 100), {}, nullptr, one), kGrainAdded);
  ASSERT_EQ(p.AddGrain(Request(0, 50, 100), {}, nullptr, one), kGrainAdded);
  // The filler of 7 shows that the writer replaces the block's old content rather than adding to
  // it.
  std::vector<float> out(2 * 64, 7.0f);
  p.WriteOutputFloat(out.data(), 0, 64, 1.0f);
  EXPECT_FLOAT_EQ(out[2 * 10], 1.0f);
  EXPECT_FLOAT_EQ(out[2 * 60 + 1], 2.0f);
  EXPECT_EQ(p.live(), 2);
  // Blocks are written in ascending order, because a grain leaves the table once a block reaches
  // its end: the first ends at 100, inside this block. Buffer index 0 is the block's first frame.
  p.WriteOutputFloat(out.data(), 64, 128, 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 0], 1.0f);   // frame 64: both grains at half gain
  EXPECT_FLOAT_EQ(out[2 * 40], 0.5f);  // frame 104: only the second
  EXPECT_EQ(p.live(), 1);              // the first was written to its end
  std::vector<int16_t> out16(2 * 64, 5);
  p.WriteOutput16(out16.data(), 128, 192, 1, 1.0f);
  // Frame 128 holds the second grain alone, and its 1.0 comes out as the integer 1, not scaled up
  // to the 16-bit range.
  EXPECT_EQ(out16[2 * 0], 1);
  EXPECT_EQ(out16[2 * 30], 0);  // past the second grain
  EXPECT_EQ(p.live(), 0);
  // A grain that ended before the block goes without being written.
  ASSERT_EQ(p.AddGrain(Request(0, 0, 10), {}, nullptr, one), kGrainAdded);
  p.WriteOutputFloat(out.data(), 500, 564, 1.0f);
  EXPECT_EQ(p.live(), 0);
  // The block is cleared even when no grain falls into it; `out[0]` held 1.0 from the earlier
  // write.
  EXPECT_FLOAT_EQ(out[0], 0.0f);
}

}  // namespace
