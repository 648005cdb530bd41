#include "effects/dsp/brilliance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/compute/fft_helpers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> NoiseSpectrum(int32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, 1000.0f);
  std::vector<float> x(static_cast<size_t>(n) + 2);
  for (float& v : x) v = g(rng);
  x[1] = 0.0f;
  x[static_cast<size_t>(n) + 1] = 0.0f;
  return x;
}

// The highest bin the stage changed, -1 when none; bins below `from` are
// not looked at.
int32_t LastChangedBin(const std::vector<float>& before, const std::vector<float>& after) {
  int32_t last = -1;
  for (size_t l = 0; 2 * l + 1 < before.size(); ++l) {
    if (before[2 * l] != after[2 * l] || before[2 * l + 1] != after[2 * l + 1]) last = static_cast<int32_t>(l);
  }
  return last;
}

struct StageRun {
  explicit StageRun(int32_t n) : n(n), previous(static_cast<size_t>(n / 2)), output(static_cast<size_t>(n / 2)) {
    EXPECT_TRUE(stage.Prepare(n));
  }
  std::vector<float> Process(const BrillianceSettings& s, int32_t rate, int32_t frameMode, uint32_t seed = 1) {
    std::vector<float> x = NoiseSpectrum(n, seed);
    const BrillianceBand band = DeriveBrillianceBand(s, n, rate, frameMode);
    stage.ProcessSpectrum(x.data(), n, s, band, 4, previous.data(), output.data());
    return x;
  }
  int32_t n;
  BrillianceProcessor stage;
  std::vector<float> previous, output;
};

BrillianceSettings Strength(float strength, float minFreq = 5000.0f, bool originalPhase = true) {
  BrillianceSettings s;
  s.strength = strength;
  s.minFreq = minFreq;
  s.originalPhase = originalPhase;
  return s;
}

TEST(BrillianceBand, LevelAndGainFollowStrengthPhaseAndFrameMode) {
  struct Case {
    float strength;
    bool originalPhase;
    int32_t frameMode;
    float level;
  } cases[] = {
      {6.0f, true, 0, 6.0f * 0.5f * 0.3125f},
      {6.0f, false, 0, 6.0f * 0.5f * 0.10526316f},
      {6.0f, true, 19, 6.0f * 0.5f * 0.3125f * 1.1f},
      {6.0f, false, 19, 6.0f * 0.5f * 0.10526316f * 1.2f},
  };
  for (const Case& c : cases) {
    const BrillianceBand b = DeriveBrillianceBand(Strength(c.strength, 5000.0f, c.originalPhase), 512, 44100,
                                                  c.frameMode);
    EXPECT_FLOAT_EQ(b.level, c.level);
    EXPECT_NEAR(b.gain, std::pow(10.0f, 0.1f * c.level) - 1.0f, 1e-6f);
  }
  // A strength so small that the gain stays at or below 0.01 adds nothing.
  EXPECT_EQ(DeriveBrillianceBand(Strength(0.2f), 512, 44100, 0).gain, 0.0f);
  EXPECT_GT(DeriveBrillianceBand(Strength(0.5f), 512, 44100, 0).gain, 0.01f);
}

TEST(BrillianceBand, TopAndSourceFollowRateAndLength) {
  struct Case {
    int32_t n, rate, frameMode, top, sourceStart;
  } cases[] = {
      {512, 44100, 0, 204, 29},     // about 17.6 kHz
      {512, 44100, 19, 240, 29},
      {2048, 44100, 0, 816, 116},   // the source range stays open at long frames
      {512, 48000, 0, 187, 26},     // the same frequency at another rate
      {512, 96000, 0, 94, 13},
      {512, 22050, 19, 256, 58},    // never above the Nyquist bin
  };
  for (const Case& c : cases) {
    const BrillianceBand b = DeriveBrillianceBand(Strength(6.0f), c.n, c.rate, c.frameMode);
    EXPECT_EQ(b.top, c.top) << c.n << " " << c.rate;
    EXPECT_EQ(b.sourceStart, c.sourceStart) << c.n << " " << c.rate;
    EXPECT_LT(b.sourceStart, b.top / 2) << c.n << " " << c.rate;
  }
}

TEST(BrillianceStage, LeavesTheSpectrumAloneWhenItWouldAddNothing) {
  StageRun run(512);
  BrillianceSettings bypassed = Strength(6.0f);
  bypassed.bypass = true;
  for (const BrillianceSettings& s : {Strength(0.0f), Strength(0.2f), bypassed}) {
    EXPECT_EQ(run.Process(s, 44100, 0), NoiseSpectrum(512, 1));
  }
}

TEST(BrillianceStage, AddsUpToTheTopOfTheBand) {
  struct Case {
    int32_t n, rate, frameMode, lastBin;
  } cases[] = {{512, 44100, 0, 203}, {512, 44100, 19, 239}, {2048, 44100, 0, 815}, {512, 48000, 0, 186}};
  for (const Case& c : cases) {
    for (bool originalPhase : {false, true}) {
      StageRun run(c.n);
      const std::vector<float> out = run.Process(Strength(6.0f, 5000.0f, originalPhase), c.rate, c.frameMode);
      const BrillianceBand b = DeriveBrillianceBand(Strength(6.0f), c.n, c.rate, c.frameMode);
      EXPECT_EQ(LastChangedBin(NoiseSpectrum(c.n, 1), out), c.lastBin) << c.n << " " << c.rate;
      // Nothing below twice the source start (the octave above it).
      const std::vector<float> in = NoiseSpectrum(c.n, 1);
      for (int32_t l = 0; l < 2 * b.sourceStart; ++l) EXPECT_EQ(out[2 * l], in[2 * l]) << l;
    }
  }
}

TEST(BrillianceStage, AnOddTopTakesItsLastBinFromASourceBinOfThisFrame) {
  // At 48 kHz and n 512 the band ends at bin 187, so its last bin 186 comes
  // from source bin 93. That bin must be analysed in the frame that uses it:
  // a tone there reaches bin 186, and what an earlier band left in the
  // stage never sounds in silence.
  constexpr int32_t n = 512, source = 93, target = 186;
  const BrillianceSettings s = Strength(6.0f, 5000.0f, false);
  const BrillianceBand band = DeriveBrillianceBand(s, n, 48000, 0);
  ASSERT_EQ(band.top, target + 1);
  {
    StageRun run(n);
    std::vector<float> out;
    for (int frame = 0; frame < 3; ++frame) {
      // A steady tone at the source bin: its phase advances by j 2 pi / D.
      std::vector<float> x(static_cast<size_t>(n) + 2, 0.0f);
      const double phi = frame * source * 2.0 * kPi / 4.0;
      x[2 * source] = static_cast<float>(1000.0 * std::cos(phi));
      x[2 * source + 1] = static_cast<float>(1000.0 * std::sin(phi));
      run.stage.ProcessSpectrum(x.data(), n, s, band, 4, run.previous.data(), run.output.data());
      out = x;
    }
    EXPECT_NEAR(std::hypot(out[2 * target], out[2 * target + 1]), 2000.0 * band.gain, 1.0);
  }
  {
    StageRun run(n);
    run.Process(s, 44100, 0);  // a band whose sources reach past bin 93
    std::vector<float> silence(static_cast<size_t>(n) + 2, 0.0f);
    run.stage.ProcessSpectrum(silence.data(), n, s, band, 4, run.previous.data(), run.output.data());
    EXPECT_EQ(silence, std::vector<float>(static_cast<size_t>(n) + 2, 0.0f));
  }
}

TEST(BrillianceStage, AddedContentFadesInAboveALowMinimumFrequency) {
  // Q = 5 at n 512, 44.1 kHz: the ramp runs over bins 5 .. 30, the added
  // band starts at bin 10. With the running phases the added bin's
  // magnitude is exactly twice its source's.
  StageRun run(512);
  BrillianceSettings s = Strength(6.0f, 900.0f, true);
  s.enhancedOnly = true;
  const BrillianceBand b = DeriveBrillianceBand(s, 512, 44100, 0);
  ASSERT_EQ(b.sourceStart, 5);
  const std::vector<float> in = NoiseSpectrum(512, 1);
  const std::vector<float> out = run.Process(s, 44100, 0);
  for (int32_t l = 0; l < 256; ++l) {
    const float got = std::hypot(out[2 * l], out[2 * l + 1]);
    if (l < 10 || l >= 204) {
      EXPECT_EQ(got, 0.0f) << l;
      continue;
    }
    const int32_t j = l / 2;
    const float ramp = l - 5 <= 25 ? 0.04f * static_cast<float>(l - 5) : 1.0f;
    const float expected = b.gain * ramp * 2.0f * std::hypot(in[2 * j], in[2 * j + 1]);
    EXPECT_NEAR(got, expected, 1e-3f * expected + 1e-3f) << l;
  }
}

TEST(BrillianceStage, SteadySineIsMovedUpOneOctave) {
  // A sine centred on bin 40 with a hop of n / 4: the added content sits at
  // bin 80 once the phases have settled.
  constexpr int32_t n = 512;
  CDSPEngine engine(9, 1, 0, n);
  engine.SetFFTLength(n);
  engine.AllocBrillianceBuffers();
  ASSERT_EQ(engine.BrillianceStage().PreparedLength(), n);
  if (engine.Stage() != nullptr) engine.Stage()->overlapCount = 4;
  engine.BrillianceParams() = Strength(6.0f, 5000.0f, true);
  engine.BrillianceParams().enhancedOnly = true;
  std::vector<float> previous(n / 2), output(n / 2), block(n + 2);
  const double omega = 2.0 * kPi * 40.0 / n;
  std::vector<float> peak(n / 2);
  for (int frame = 0; frame < 8; ++frame) {
    for (int32_t i = 0; i < n; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * i / n);
      block[static_cast<size_t>(i)] = static_cast<float>(hann * 10000.0 * std::sin(omega * (i + frame * n / 4)));
    }
    block[n] = block[n + 1] = 0.0f;
    DspAllocProbe probe;
    engine.ProcessBrillianceBlock(block.data(), n, previous.data(), output.data());
    EXPECT_EQ(probe.Allocations(), 0u);
  }
  // The output is the added band alone: its energy lies around twice the
  // input's frequency, none is left at the input's.
  RadixFourRealFFT(block.data(), n);
  double total = 0.0, octave = 0.0, source = 0.0;
  for (int32_t l = 0; l < n / 2; ++l) {
    const double e = std::pow(std::hypot(block[2 * l], block[2 * l + 1]), 2.0);
    total += e;
    if (l >= 76 && l <= 84) octave += e;
    if (l >= 36 && l <= 44) source += e;
  }
  ASSERT_GT(total, 0.0);
  EXPECT_GT(octave / total, 0.95);
  EXPECT_LT(source / total, 1e-6);
}

TEST(BrillianceStage, DisplayAveragesEveryFifthBlock) {
  StageRun run(512);
  std::vector<float> in(1024, -1.0f), out(1024, -1.0f);
  EXPECT_FALSE(run.stage.TakeDisplay(in.data(), out.data(), 1024));
  std::vector<float> x = NoiseSpectrum(512, 3);
  run.stage.AccumulateDisplay(x.data(), false);
  run.stage.AccumulateDisplay(x.data(), false);
  run.stage.AccumulateDisplay(x.data(), true);
  ASSERT_TRUE(run.stage.TakeDisplay(in.data(), out.data(), 1024));
  EXPECT_NEAR(in[7], std::hypot(x[14], x[15]) / 32768.0f, 1e-6f);
  EXPECT_FLOAT_EQ(in[7], out[7]);
  EXPECT_EQ(in[600], 0.0f);
  EXPECT_FALSE(run.stage.TakeDisplay(in.data(), out.data(), 1024));
}

}  // namespace

namespace {

class SineLink : public EngineEffectLink {
 public:
  double hz = 4000.0;
  int64_t position = 0;
  std::vector<float> piece;
  int32_t GetEffectBlockSamples() override { return 512; }
  bool ReadFillInput(int32_t samples, int32_t, bool, ChannelBufferSet* out) override {
    piece.resize(static_cast<size_t>(samples));
    for (int32_t i = 0; i < samples; ++i)
      piece[static_cast<size_t>(i)] =
          static_cast<float>(8000.0 * std::sin(2.0 * kPi * hz * static_cast<double>(position + i) / 44100.0));
    position += samples;
    out->channels[0] = piece.data();
    out->count = 1;
    return true;
  }
  void RequestEngineUpdate(uint32_t) override {}
  int32_t GetSampleRate() override { return 44100; }
};

// Energy share of the output within +-200 Hz of hz.
double ShareNear(const std::vector<float>& v, size_t from, double hz) {
  constexpr int32_t n = 4096;
  std::vector<float> x(n + 2);
  for (int32_t i = 0; i < n; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * i / n);
    x[static_cast<size_t>(i)] = static_cast<float>(v[from + static_cast<size_t>(i)] * hann);
  }
  RadixFourRealFFT(x.data(), n);
  double total = 0.0, near = 0.0;
  for (int32_t l = 1; l < n / 2; ++l) {
    const double e = static_cast<double>(x[2 * l]) * x[2 * l] + static_cast<double>(x[2 * l + 1]) * x[2 * l + 1];
    total += e;
    if (std::fabs(l * 44100.0 / n - hz) < 200.0) near += e;
  }
  return total > 0.0 ? near / total : 0.0;
}

std::vector<float> RunBrillianceEngine(float strength) {
  SineLink link;
  CDSPEngine engine(9, 1, 0, 2048);
  engine.SetServedEffect(&link);
  engine.SetFFTLength(512);
  engine.Reconfigure();
  engine.SetupFFTMode(3, 0);
  // The block pipeline's run state is made with the restoration's
  // preparation; the brilliance interface will make it the same way.
  EXPECT_TRUE(engine.PrepareRestoration());
  engine.ResetStream(CDSPEngine::kStreamBrilliance);
  EXPECT_EQ(engine.BrillianceStage().PreparedLength(), 512);
  engine.BrillianceParams() = Strength(strength, 5000.0f, true);
  std::vector<float> out(16384 + 512);
  engine.PrimeRun(1);
  for (size_t at = 0; at < 16384; at += 512) {
    engine.SetDestinations(nullptr, out.data() + at);
    DspAllocProbe probe;
    engine.RunBlock(512, 1, 4);
    EXPECT_EQ(probe.Allocations(), 0u);
  }
  out.resize(16384);
  return out;
}

TEST(BrillianceEngine, PipelineAddsTheOctaveAboveTheSource) {
  const std::vector<float> plain = RunBrillianceEngine(0.0f);
  const std::vector<float> bright = RunBrillianceEngine(10.0f);
  EXPECT_LT(ShareNear(plain, 8192, 8000.0), 1e-4);
  EXPECT_GT(ShareNear(plain, 8192, 4000.0), 0.99);
  EXPECT_GT(ShareNear(bright, 8192, 8000.0), 0.05);
}

}  // namespace
