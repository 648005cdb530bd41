/*
 * Runs the grain routines on small synthetic signals whose results can be worked out by hand. The
 * tests cover number and window helpers first, then laying a grain into an output, finding the lag
 * between two grains, locating transients and rebuilding a frame with the phase vocoder. Audio is
 * interleaved stereo in the laying, lag and transient tests, so a frame index is doubled to reach
 * its left value. Buffers are often prefilled with a marker value, which separates entries that
 * were written from those left alone. No state passes from one test to another.
 */
#include "effects/compute/grain_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Mode 0 rounds down, mode 1 rounds up and mode 2 rounds to the nearest with halves away from
// zero, so -2.5 gives -3, -2 and -3. Values outside the 32-bit range end at its limits instead of
// wrapping.
TEST(GrainRoutines, RoundToIntModes) {
  struct Case {
    double x, mode;
    int32_t expected;
  } cases[] = {
      {2.5, 0, 2}, {2.5, 1, 3}, {2.5, 2, 3}, {-2.5, 2, -3}, {-2.5, 0, -3}, {-2.5, 1, -2}, {3.0, 0, 3}, {3.0, 1, 3},
      {-3.0, 0, -3}, {1e12, 2, 2147483647}, {-1e12, 0, -2147483647 - 1}, {2147483646.9, 2, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.x, c.mode), c.expected) << c.x << " mode " << c.mode;
}

// The factor is 2^(-semitones / 12), so going up an octave halves it and going down an octave
// doubles it. Whole octaves must come out exact, hence the plain equality.
TEST(GrainRoutines, SemitoneRateFactors) {
  EXPECT_EQ(SemitonesToRateFactor(-12.0), 2.0);
  EXPECT_EQ(SemitonesToRateFactor(12.0), 0.5);
  EXPECT_DOUBLE_EQ(SemitonesToRateFactor(0.0), 1.0);
  EXPECT_NEAR(SemitonesToRateFactor(7.0), 1.0 / std::pow(2.0, 7.0 / 12.0), 1e-12);
}

TEST(GrainRoutines, HammingTaper) {
  std::vector<float> t(7, -1.0f);
  // The second argument is the centre index and the third the half-width w. Entries from centre -
  // w to centre + w are written, 2w + 1 in all, so here only 2 to 4 change.
  MakeHammingTaper(t.data(), 3, 1);
  EXPECT_FLOAT_EQ(t[2], 0.08f);
  EXPECT_FLOAT_EQ(t[3], 1.0f);
  EXPECT_FLOAT_EQ(t[4], 0.08f);
  EXPECT_EQ(t[1], -1.0f);
  EXPECT_EQ(t[5], -1.0f);
  // A half-width of 3 around index 3 fills all seven entries exactly; one more would run off the
  // buffer.
  MakeHammingTaper(t.data(), 3, 3);
  EXPECT_FLOAT_EQ(t[0], 0.08f);
  EXPECT_FLOAT_EQ(t[2], 0.77f);  // 0.46 cos(pi / 3) + 0.54
  EXPECT_FLOAT_EQ(t[1], 0.31f);  // 0.46 cos(2 pi / 3) + 0.54
  EXPECT_FLOAT_EQ(t[5], t[1]);
}

// Interleaved stereo in which the left value is 100 plus the frame number and the right its
// negative, so any output value tells which source frame it came from.
std::vector<float> Ramp(int32_t frames) {
  std::vector<float> v(2 * static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    v[2 * i] = static_cast<float>(100 + i);
    v[2 * i + 1] = static_cast<float>(-100 - i);
  }
  return v;
}

// Faded frames are added to what the output holds, while the middle of the grain replaces it. A
// linear fade-in of n frames uses gains k/n and a fade-out (n - k)/n, so two grains overlapping by
// n frames sum to a gain of 1. If both fades together exceed the grain, as 4 + 4 does for 6
// frames, neither is applied.
TEST(GrainLaying, FadesMiddleAndBounds) {
  const std::vector<float> src = Ramp(64);
  struct Case {
    const char* what;
    int32_t outputFrames, start, length, fadeIn, inShape, fadeOut, outShape, position, skip;
    // expected left value of output frame i, given the output held 1.0
    float (*expected)(int32_t i);
  } cases[] = {
      {"fades longer than the grain: whole grain, no fades", 32, 4, 6, 4, 0, 4, 0, 10, 0,
       [](int32_t i) { return i >= 10 && i < 16 ? static_cast<float>(104 + i - 10) : 1.0f; }},
      {"linear fades added, middle copied", 32, 0, 8, 2, 0, 2, 0, 0, 0,
       [](int32_t i) {
         if (i == 0) return 1.0f;                       // gain 0/2
         if (i == 1) return 1.0f + 0.5f * 101.0f;       // gain 1/2
         if (i < 6) return static_cast<float>(100 + i); // copied
         if (i == 6) return 1.0f + 106.0f;              // gain 2/2
         if (i == 7) return 1.0f + 0.5f * 107.0f;       // gain 1/2
         return 1.0f;
       }},
      {"skip writes nothing", 32, 0, 8, 0, 0, 0, 0, 0, 1, [](int32_t) { return 1.0f; }},
      {"cut at the end of the output", 12, 0, 8, 0, 0, 0, 0, 8, 0,
       [](int32_t i) { return i >= 8 && i < 12 ? static_cast<float>(100 + i - 8) : 1.0f; }},
      {"cut at the end of the source", 32, 60, 8, 0, 0, 0, 0, 0, 0,
       [](int32_t i) { return i < 4 ? static_cast<float>(160 + i) : 1.0f; }},
  };
  for (const Case& c : cases) {
    // The output starts at 1.0 rather than 0, which makes adding and replacing give different
    // results. Eight spare values follow the 32 frames.
    std::vector<float> out(2 * 32 + 8, 1.0f);
    LayGrainFloat(src.data(), 64, out.data(), c.outputFrames, c.skip, c.start, c.length, c.fadeIn, c.inShape,
                  c.fadeOut, c.outShape, c.position, 0);
    for (int32_t i = 0; i < 32; ++i) EXPECT_FLOAT_EQ(out[2 * i], c.expected(i)) << c.what << " frame " << i;
    // Nothing past the output's frames.
    for (size_t i = 2 * static_cast<size_t>(c.outputFrames); i < out.size(); ++i)
      EXPECT_EQ(out[i], 1.0f) << c.what << " value " << i;
  }
}

TEST(GrainLaying, RaisedCosineAndSixteenBitLimit) {
  std::vector<int16_t> src(2 * 8, 30000), out(2 * 8, 30000);
  LayGrainInt16(src.data(), 8, out.data(), 8, 0, 0, 8, 0, 0, 2, 1, 0, 0);
  // The fade-out adds to what was there; the sum stays in range.
  EXPECT_EQ(out[2 * 6], 32767);
  EXPECT_EQ(out[2 * 5], 30000);  // copied middle
  std::vector<float> f(2 * 8, 0.0f);
  const std::vector<float> one(2 * 8, 1.0f);
  LayGrainFloat(one.data(), 8, f.data(), 8, 0, 0, 8, 3, 1, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(f[0], 0.0f);
  // Frame 1 of the three-frame fade has a gain of about 0.3455, where a linear fade would give
  // 1/3, so the two shapes can be told apart.
  EXPECT_NEAR(f[2], (1.0 - std::cos(2.0 * 3.1415926535 / 5.0)) * 0.5, 1e-6);
  EXPECT_FLOAT_EQ(f[6], 1.0f);
}

// Random samples resemble themselves only when exactly aligned, which leaves a single clear best
// lag. The fixed seed keeps the generator's sequence the same from run to run.
TEST(GrainLag, GrainAgainstItselfAndAShiftedCopy) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-10000.0f, 10000.0f);
  std::vector<float> src(2 * 8192);
  for (float& v : src) v = u(rng);
  // Starts far from the expected result to show that the search stores a value. Identical grains
  // score 0, so a smaller number means a closer match.
  double similarity = 99.0;
  EXPECT_EQ(FindBestGrainLag(src.data(), nullptr, nullptr, nullptr, 8192, false, 1000, 512, 1000, 512, 1024, 512,
                             512, 1.0, &similarity),
            0);
  EXPECT_NEAR(similarity, 0.0, 1e-9);
  // The first grain starts 20 frames later: it matches the second 20
  // frames back (the lag counts along the second grain); the stretch
  // divides the lag.
  EXPECT_EQ(FindBestGrainLag(src.data(), nullptr, nullptr, nullptr, 8192, false, 1020, 512, 1000, 512, 1024, 512,
                             512, 1.0, nullptr),
            -20);
  // The second grain now starts 20 frames later, so the raw lag is +20, and the stretch of 2 turns
  // it into 10.
  EXPECT_EQ(FindBestGrainLag(src.data(), nullptr, nullptr, nullptr, 8192, false, 1000, 512, 1020, 512, 1024, 512,
                             512, 2.0, nullptr),
            10);
  // Refused: negative position, too near the end, no grains at all.
  EXPECT_EQ(FindBestGrainLag(src.data(), nullptr, nullptr, nullptr, 8192, false, -1, 512, 1020, 512, 1024, 512, 512,
                             1.0, nullptr),
            0);
  // A refusal returns 0, the same answer as two grains that already line up, so a caller can't
  // tell them apart by the lag.
  EXPECT_EQ(FindBestGrainLag(src.data(), nullptr, nullptr, nullptr, 8192, false, 7500, 512, 1000, 512, 1024, 512,
                             512, 1.0, nullptr),
            0);
  EXPECT_EQ(FindBestGrainLag(nullptr, nullptr, nullptr, nullptr, 8192, false, 0, 512, 0, 512, 1024, 512, 512, 1.0,
                             nullptr),
            0);
}

TEST(GrainTransients, OnsetAndQuietPosition) {
  // First pass: 10 segments of 200 samples, loud except the last, which is
  // silent; second pass: quiet, then a burst in segment 4.
  const int32_t frames = 1000;
  // Each pass holds 1000 stereo frames, or 2000 samples, so the second pass begins at sample 2 *
  // frames.
  std::vector<float> s(2 * frames + 2000, 0.0f);
  for (int32_t i = 0; i < 1800; ++i) s[i] = (i % 2 ? 1000.0f : -1000.0f);
  for (int32_t i = 0; i < 2000; ++i) s[2 * frames + i] = (i >= 800 && i < 1000) ? 5000.0f : 100.0f;
  int32_t position = -1, onset = -1;
  LocateBlockTransients(s.data(), frames, 0, 1000, false, &position, &onset);
  // The burst begins at sample 800 of the second pass, which is frame 400: results count frames,
  // not samples.
  EXPECT_EQ(onset, 400);
  EXPECT_EQ(position, 0);  // segment 9 is below 5
  LocateBlockTransients(s.data(), frames, 0, 1000, true, &position, &onset);
  EXPECT_EQ(onset, 400);
  EXPECT_EQ(position, 0);  // nothing found
}

TEST(GrainVocoder, UnitScalesGiveTheFrameBack) {
  // Phase differences accumulated from zero rebuild each bin's own phase
  // on the first frame, so the frame comes back unchanged.
  constexpr int32_t n = 256;
  // The two extra values make room for n / 2 + 1 = 129 complex bins in 258 floats.
  std::vector<float> frame(n + 2), original(n), out(n + 2);
  for (int32_t i = 0; i < n; ++i) original[i] = frame[i] = std::sin(0.3f * i) * 1000.0f + 50.0f * std::cos(1.1f * i);
  // One accumulated phase and one previous phase per bin. The vocoder carries them from frame to
  // frame, so they must be zero before a first frame.
  std::vector<float> acc(n / 2 + 1, 0.0f), last(n / 2 + 1, 0.0f);
  PhaseVocoderFrame(frame.data(), out.data(), n, n / 2, n, n / 2, acc.data(), last.data(), 1.0f, 1.0f, 0.5f, 1.0f,
                    3.14159265f * 3, 2 * 3.14159265f);
  for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(out[i], original[i], 0.05f) << i;
  // A gain applies unless keepGain is 1.
  std::copy(original.begin(), original.end(), frame.begin());
  // Without clearing both phase arrays, the second call would continue from the first one's phases
  // instead of starting afresh.
  std::fill(acc.begin(), acc.end(), 0.0f);
  std::fill(last.begin(), last.end(), 0.0f);
  PhaseVocoderFrame(frame.data(), out.data(), n, n / 2, n, n / 2, acc.data(), last.data(), 1.0f, 1.0f, 0.5f, 0.0f,
                    3.14159265f * 3, 2 * 3.14159265f);
  for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(out[i], 0.5f * original[i], 0.05f) << i;
}

}  // namespace
