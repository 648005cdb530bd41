// The engine's input analysis: the analysis block's sizes, the dispatch of
// its selectors, the level control of quiet material and the pitch marks
// of a sung tone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/tempo/pitch_marks.h"
#include "effects/tempo/tempo_analysis.h"
#include "effects/tests/sung_tone.h"

namespace {

using namespace rx::tempo;

constexpr double kPi = 3.14159265358979323846;

// Runs the pitch analysis over a signal in blocks, then a stretch of
// silence so that the marks reach its end.
void Analyse(SpectralAnalysisBlock* block, const std::vector<float>& stereo, int32_t blockFrames) {
  const int64_t frames = static_cast<int64_t>(stereo.size() / 2);
  const std::vector<float> silence(static_cast<size_t>(2 * blockFrames), 0.0f);
  const int64_t end = frames + 4 * block->longLength;
  for (int64_t at = 0; at < end; at += blockFrames) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(blockFrames, end - at));
    // The part of this block that still lies in the signal, 0 once past its end. With 88200 frames
    // in blocks of 2048, the block at 88064 has 136 real frames and 1912 of silence, which start
    // at position 88200, so the positions passed on have no gap.
    const int32_t real = static_cast<int32_t>(std::clamp<int64_t>(frames - at, 0, n));
    if (real > 0) AnalysePitchMarks(block, stereo.data() + 2 * at, nullptr, real, false, at);
    if (n > real) AnalysePitchMarks(block, silence.data(), nullptr, n - real, false, at + real);
  }
}

// The sizes double from 48000 to 96000 and halve at 22050. The gate is on in the two cases with a
// nonzero version, although the options passed in are 0.
TEST(SpectralAnalysis, SizesFollowTheRateAndAVersionSwitchesTheGateOn) {
  struct Case {
    int32_t rate;
    int32_t version;
    int32_t q, p, hop;
    bool gate;
  } cases[] = {{44100, 0, 4096, 1024, 32, false}, {48000, 1, 4096, 1024, 32, true}, {96000, 0, 8192, 2048, 64, false},
               {22050, 2, 2048, 512, 16, true}};
  for (const Case& c : cases) {
    SpectralAnalysisBlock block;
    const PitchAnalysisSettings settings{0, c.rate, c.version};
    ASSERT_TRUE(InitPitchAnalysis(&block, &settings)) << c.rate;
    EXPECT_EQ(block.longLength, c.q) << c.rate;
    EXPECT_EQ(block.shortLength, c.p) << c.rate;
    EXPECT_EQ(block.hop, c.hop) << c.rate;
    EXPECT_DOUBLE_EQ(block.decimation, static_cast<double>(c.q) / c.p);
    EXPECT_EQ((block.options & kAnalysisLevelGate) != 0, c.gate) << c.rate;
    EXPECT_DOUBLE_EQ(block.thresholdDb, -50.0);
    EXPECT_FLOAT_EQ(block.window[0], 0.0f);
    EXPECT_FLOAT_EQ(block.window[c.p - 1], 0.0f);
    // The tracker starts one hop before position 0, so at -32 for 44100 Hz.
    EXPECT_EQ(block.tracker.analysed, -c.hop);
    // A second set-up at another rate remakes what no longer fits.
    const PitchAnalysisSettings other{kAnalysisFine, 96000, 0};
    // The block is still set up from the first call and is not freed in between. kAnalysisFine
    // also moves the threshold from -50 to -90 dB.
    ASSERT_TRUE(InitPitchAnalysis(&block, &other));
    EXPECT_EQ(block.shortLength, 2048);
    EXPECT_DOUBLE_EQ(block.thresholdDb, -90.0);
    FreePitchAnalysis(&block);
    EXPECT_EQ(block.marks, nullptr);
    // Sizes come from the stream's rate: none, nothing set up.
    const PitchAnalysisSettings noRate{0, 0, c.version};
    // This runs on a freed block: a failed set-up has to leave marks and window null, not half
    // allocated.
    EXPECT_FALSE(InitPitchAnalysis(&block, &noRate));
    EXPECT_EQ(block.marks, nullptr);
    EXPECT_EQ(block.window, nullptr);
  }
  SpectralAnalysisBlock untouched;
  EXPECT_FALSE(InitPitchAnalysis(&untouched, nullptr));
  EXPECT_EQ(untouched.longLength, 0);
}

int64_t g_onsetsSeen = 0;
void FakeBeatAnalysis(const float*, const int16_t*, int32_t frames, int64_t blockStart, BeatInputRings* rings) {
  // The sum is of frames, not onsets, and it is never reset. The later comparison with frames
  // therefore also proves that the fake ran exactly once.
  g_onsetsSeen += frames;
  // Two slots are written, so the ring must have a length of at least 2.
  if (rings && rings->positions && rings->length > 1) {
    rings->positions[0] = blockStart + 100;
    rings->positions[1] = 0;
  }
}

TEST(SpectralAnalysis, TheSelectorChoosesTheAnalysis) {
  SpectralAnalysisBlock block;
  const PitchAnalysisSettings settings{0, 44100, 0};
  ASSERT_TRUE(InitPitchAnalysis(&block, &settings));
  const std::vector<float> tone = SungTone(44100, 220.0, 0.5, 0.0);
  const int32_t frames = static_cast<int32_t>(tone.size() / 2);
  int64_t ring[100] = {};
  BeatInputRings rings;
  rings.positions = ring;
  rings.length = 100;
  // Without a beat analysis installed no onsets are found.
  RunInputAnalysis(&block, kBeatInputAnalysis, tone.data(), nullptr, frames, 0, &rings);
  RunInputAnalysis(&block, kNoInputAnalysis, tone.data(), nullptr, frames, 0, &rings);
  EXPECT_EQ(ring[0], 0);
  EXPECT_EQ(block.markCount, 0);
  // The installed analysis is not tied to this block, so it is taken out again right after the one
  // run that needs it. Left in place, it would go on serving later beat runs.
  SetBeatInputAnalysis(&FakeBeatAnalysis);
  RunInputAnalysis(&block, kBeatInputAnalysis, tone.data(), nullptr, frames, 5000, &rings);
  SetBeatInputAnalysis(nullptr);
  // The block start of 5000 plus the 100 that the fake adds, which shows that the start position
  // is handed through.
  EXPECT_EQ(ring[0], 5100);
  EXPECT_EQ(g_onsetsSeen, frames);
  EXPECT_EQ(block.markCount, 0);
  RunInputAnalysis(&block, kPitchInputAnalysis, tone.data(), nullptr, frames, 0, &rings);
  // Half a second at 220 Hz has about 110 periods. The bound is loose because no silence follows
  // to bring the marks up to the end of the tone.
  EXPECT_GT(block.markCount, 50);
  FreePitchAnalysis(&block);
}

double Rms(const std::vector<float>& v, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(v[i]) * v[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(LevelGate, SilencesNoiseBelowItsLevelAndHoldsQuietMaterialSteady) {
  constexpr int32_t kRate = 44100;
  struct Case {
    const char* what;
    double amplitude;  // 16-bit units
    bool noise;
    double rms;  // of the last second; negative: the input's own
  } cases[] = {
      {"noise below the silence level", 1.5, true, 0.0},
      {"quiet tone", 400.0, false, 1084.06},
      {"quiet noise", 200.0, true, 1084.06},
      {"tone at a normal level", 16000.0, false, -1.0},
  };
  for (const Case& c : cases) {
    SpectralAnalysisBlock block;
    const PitchAnalysisSettings settings{0, kRate, 1};
    ASSERT_TRUE(InitPitchAnalysis(&block, &settings));
    // Seven seconds go in and only the last is checked, which gives the level control six seconds
    // to settle.
    const size_t n = static_cast<size_t>(7 * kRate);
    std::vector<float> x(n);
    uint32_t seed = 12345;
    for (size_t i = 0; i < n; ++i) {
      if (c.noise) {
        // The unsigned product wraps modulo 2^32, and the fixed seed gives the same noise on every
        // run.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed become a value in [-1, 1). Uniform noise in that range has
        // an RMS of 1/sqrt(3), so the factor sqrt(3) makes the amplitude the RMS: 200 stays 200.
        // For the sine below, the amplitude is the peak, so 400 means an RMS of about 283.
        x[i] = static_cast<float>(c.amplitude * (static_cast<double>(seed >> 8) / (1 << 24) * 2.0 - 1.0) * std::sqrt(3.0));
      } else {
        x[i] = static_cast<float>(c.amplitude * std::sin(2.0 * kPi * 300.0 * static_cast<double>(i) / kRate));
      }
    }
    // The gate works in place, so the input is kept for the case that must come through unchanged.
    const std::vector<float> in = x;
    for (size_t at = 0; at < n; at += 1000)
      LevelGateAnalysisInput(&block, x.data() + at, static_cast<int32_t>(std::min<size_t>(1000, n - at)));
    const size_t from = n - kRate;
    if (c.rms == 0.0) {
      // Gated noise has to be exactly zero, not merely quiet.
      for (size_t i = from; i < n; ++i) ASSERT_EQ(x[i], 0.0f) << c.what << " " << i;
    } else if (c.rms < 0.0) {
      for (size_t i = from; i < n; i += 97) ASSERT_FLOAT_EQ(x[i], in[i]) << c.what << " " << i;
    } else {
      EXPECT_NEAR(Rms(x, from, n), c.rms, 0.03 * c.rms) << c.what;
    }
    FreePitchAnalysis(&block);
  }
}

TEST(PitchMarks, OneMarkPerPeriodOfASungToneAtEveryRate) {
  struct Case {
    int32_t rate;
    double f0;
    double depth;
    int32_t blockFrames;
    bool sixteenBit;
  } cases[] = {{44100, 220.0, 30.0, 4410, false}, {96000, 220.0, 30.0, 1000, false}, {44100, 140.0, 0.0, 777, true},
               {48000, 440.0, 20.0, 8192, false}};
  for (const Case& c : cases) {
    SpectralAnalysisBlock block;
    const PitchAnalysisSettings settings{0, c.rate, 0};
    ASSERT_TRUE(InitPitchAnalysis(&block, &settings));
    const double seconds = 1.2;
    const std::vector<float> tone = SungTone(c.rate, c.f0, seconds, c.depth);
    if (c.sixteenBit) {
      std::vector<int16_t> pcm(tone.size());
      for (size_t i = 0; i < tone.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(tone[i] * 32767.0));
      const int32_t frames = static_cast<int32_t>(pcm.size() / 2);
      for (int32_t at = 0; at < frames; at += c.blockFrames)
        AnalysePitchMarks(&block, nullptr, pcm.data() + 2 * at, std::min(c.blockFrames, frames - at), false, at);
      // Two channels make this 4 * longLength frames. They are fed as floats to a block that has
      // had 16-bit input so far, with positions running on from the end of the tone.
      const std::vector<float> silence(static_cast<size_t>(8 * block.longLength), 0.0f);
      AnalysePitchMarks(&block, silence.data(), nullptr, 4 * block.longLength, false, frames);
    } else {
      Analyse(&block, tone, c.blockFrames);
    }
    // The marks over the middle of the tone: one a period apart, voiced.
    const int64_t period = std::lround(c.rate / c.f0);
    const int64_t from = static_cast<int64_t>(0.25 * seconds * c.rate);
    const int64_t to = static_cast<int64_t>(0.75 * seconds * c.rate);
    std::vector<int64_t> positions;
    for (int64_t i = 0; i < block.markCount; ++i) {
      // markCount counts every mark since the set-up, while the storage is a ring. Walking from
      // mark 0 is valid only while the count stays within kPitchMarkCapacity; beyond that, the
      // early slots hold later marks and the order check fails.
      const PitchMark& m = block.marks[i % kPitchMarkCapacity];
      if (i > 0) {
        ASSERT_GT(m.position, block.marks[(i - 1) % kPitchMarkCapacity].position) << c.rate;
      }
      if (m.position < from || m.position >= to) continue;
      positions.push_back(m.position);
      EXPECT_FLOAT_EQ(m.voicing, 1.0f) << c.rate << " " << m.position;
      EXPECT_GE(m.fraction, 0.0f);
      EXPECT_LT(m.fraction, 1.0f);
    }
    // An assertion that ends the test, since front(), back() and the division by size() - 1 below
    // need at least two marks.
    ASSERT_GT(positions.size(), 10u) << c.rate;
    const double spacing = static_cast<double>(positions.back() - positions.front()) / (positions.size() - 1);
    // The vibrato averages out over whole cycles of it.
    EXPECT_NEAR(spacing, static_cast<double>(c.rate) / c.f0, 0.01 * period) << c.rate;
    for (size_t i = 1; i < positions.size(); ++i) {
      const int64_t d = positions[i] - positions[i - 1];
      // With a period of 200 the tolerance is 10 samples. A missed mark would give a gap near 400
      // and an extra one a gap near 100, so both fail.
      EXPECT_NEAR(static_cast<double>(d), static_cast<double>(period), 0.05 * period) << c.rate << " " << positions[i];
    }
    // Silence after the tone brings unvoiced marks, far apart.
    const PitchMark& last = block.marks[(block.markCount - 1) % kPitchMarkCapacity];
    EXPECT_GT(last.position, static_cast<int64_t>(seconds * c.rate)) << c.rate;
    EXPECT_EQ(last.voicing, 0.0f) << c.rate;
    FreePitchAnalysis(&block);
  }
}

TEST(PitchMarks, FollowAVoiceGlidingOverAnOctaveAndAHalf) {
  // Twelve harmonics in a little noise, gliding from 120 to 360 Hz, over a
  // fundamental a sixth as strong as the second harmonic, or none at all
  // (as on a telephone line): each mark lies one period of the moment
  // after the last.
  constexpr int32_t kRate = 44100;
  constexpr double kSeconds = 2.0;
  const int64_t frames = static_cast<int64_t>(kSeconds * kRate);
  // The pitch rises by equal ratios in equal times: 120 Hz at 0 s, about 208 Hz at 1 s and 360 Hz
  // at 2 s.
  auto f0 = [](double t) { return 120.0 * std::exp2(t / kSeconds * std::log2(3.0)); };
  for (double fundamental : {0.08, 0.0}) {
    std::vector<float> voice(static_cast<size_t>(2 * frames));
    double phase = 0.0;
    uint32_t seed = 1;
    for (int64_t i = 0; i < frames; ++i) {
      double x = 0.0;
      for (int h = 1; h <= 12; ++h) x += (h == 1 ? fundamental : 1.0 / h) * std::sin(2.0 * kPi * h * phase);
      seed = seed * 1664525u + 1013904223u;
      const double noise = (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 0.02;
      voice[static_cast<size_t>(2 * i)] = voice[static_cast<size_t>(2 * i + 1)] = static_cast<float>(0.2 * x + noise);
      // The phase is summed in cycles, sample by sample. Computing sin(2 pi f0(t) t) instead would
      // sound at another frequency than f0(t) while the pitch moves, and the expected periods
      // would not hold.
      phase += f0(static_cast<double>(i) / kRate) / kRate;
    }
    SpectralAnalysisBlock block;
    const PitchAnalysisSettings settings{0, kRate, 0};
    ASSERT_TRUE(InitPitchAnalysis(&block, &settings));
    Analyse(&block, voice, 2048);
    int32_t checked = 0;
    for (int64_t i = 1; i < block.markCount; ++i) {
      const PitchMark& m = block.marks[i % kPitchMarkCapacity];
      const double t = static_cast<double>(m.position) / kRate;
      // This leaves out the edges of the voice and also the marks in the silence that Analyse
      // appends after it.
      if (t < 0.1 || t > kSeconds - 0.1) continue;
      // The period at the later of the two marks. At 1 s it is about 212 samples, so the spacing
      // may differ by about 10.6.
      const double period = kRate / f0(t);
      const double spacing = static_cast<double>(m.position - block.marks[(i - 1) % kPitchMarkCapacity].position);
      EXPECT_NEAR(spacing, period, 0.05 * period) << fundamental << " at " << t << " s";
      ++checked;
    }
    // The glide has about 390 periods between 0.1 and 1.9 s. Without this count the test would
    // pass with hardly any marks to compare.
    EXPECT_GT(checked, 300) << fundamental;
  }
}

}  // namespace
