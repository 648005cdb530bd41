// The offline denoise run on real wave projects: the noise spectrum of a
// noise sample (kept while nothing that made it changed), the subtraction
// of one block, and the run that denoises a range in place through the
// shared offline run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_run.h"
#include "effects/tests/offline_fft_fixture.h"
#include "engine/core/memory.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/import/sampledata.h"
#include "engine/playback/output_units.h"
#include "engine/project/projects.h"
#include "engine/storage/progress.h"
#include "engine/tests/project_test_util.h"

namespace {

using namespace rx;

std::vector<int16_t> Noise(int64_t frames, int amplitude, uint32_t seed) {
  std::mt19937 g(seed);
  std::uniform_int_distribution<int> d(-amplitude, amplitude);
  std::vector<int16_t> v(static_cast<size_t>(frames));
  for (auto& x : v) x = static_cast<int16_t>(d(g));
  return v;
}

std::vector<int16_t> Tone(int64_t frames, double cycles, int amplitude) {
  std::vector<int16_t> v(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) v[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * cycles * i));
  return v;
}

double Rms(const std::vector<int16_t>& v, size_t from, size_t to) {
  double s = 0.0;
  for (size_t i = from; i < to; ++i) s += static_cast<double>(v[i]) * v[i];
  return std::sqrt(s / static_cast<double>(to - from));
}

int g_analyses = 0;
std::vector<std::string> g_messages;

class OfflineDenoise_ : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    FreeOfflineSpectralBuffers();
    FreeNoiseSpectra();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineSettings().Resolution = 2048;
    OfflineSettings().Filter_Precision = 3;
    OfflineBuffers() = OfflineSpectralBuffers{};
    OfflineTestState() = SpectralTestState{};
    OfflineDenoise() = OfflineDenoiseParams{};
    OfflineDenoiseDynamics() = DenoiseDynamics{};
    LastDenoiseRun() = DenoiseRunSnapshot{};
    ProcessRunFlag.store(1);
    g_analyses = 0;
    g_messages.clear();
    SpectralRunHooks h;
    h.begin = [](int32_t id, int64_t, int32_t, int32_t) {
      if (id == kAnalysingNoiseTextId) ++g_analyses;
    };
    h.message = [](const char* text) { g_messages.emplace_back(text); };
    SetSpectralRunHooks(h);
  }
  void TearDown() override {
    SetSpectralRunHooks(SpectralRunHooks{});
    FreeOfflineSpectralBuffers();
    FreeNoiseSpectra();
    ProjectTest::TearDown();
  }
  ProjektInfo* MonoWave(const char* name, const std::vector<int16_t>& v) {
    ProjektInfo* w = Wave(name, static_cast<int64_t>(v.size()));
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, v.data(), static_cast<int64_t>(v.size()) * 2));
    return w;
  }
  static std::vector<int16_t> Values(ProjektInfo* w, int track = 0) {
    std::vector<int16_t> v(static_cast<size_t>(w->pi_Length));
    EXPECT_TRUE(ReadSampleValues(GetProjektSample(w, track), 0, v.data(), w->pi_Length * 2));
    return v;
  }
};

TEST_F(OfflineDenoise_, ANoisyToneLosesItsNoiseAndKeepsTheTone) {
  constexpr int64_t kFrames = 40000;
  const std::vector<int16_t> noise = Noise(kFrames, 1500, 1);
  const std::vector<int16_t> tone = Tone(kFrames, 0.02, 8000);
  std::vector<int16_t> mixed(kFrames);
  const std::vector<int16_t> other = Noise(kFrames, 1500, 2);  // the same kind of noise, not the same values
  for (int64_t i = 0; i < kFrames; ++i) mixed[i] = static_cast<int16_t>(tone[i] + other[i]);
  struct Case {
    int16_t attack, release, smooth, mix;
    int32_t precision;
  };
  // Smoothing across frequency (smooth above 1) spreads a pure tone's gain
  // over its neighbours: it is checked on noise alone below.
  for (const Case c : {Case{0, 0, 0, 40, 3}, Case{1, 10, 1, 40, 3}, Case{1, 10, 1, 40, 7}, Case{0, 0, 0, 40, 10},
                       Case{0, 0, 0, 40, 2}, Case{0, 0, 0, 40, 4}, Case{0, 0, 0, 40, 8}}) {
    SCOPED_TRACE(c.precision * 1000 + c.smooth);
    OfflineSettings().Filter_Precision = c.precision;
    OfflineDenoiseDynamics().attack = c.attack;
    OfflineDenoiseDynamics().release = c.release;
    OfflineDenoiseDynamics().smooth = c.smooth;
    OfflineDenoiseDynamics().mix = c.mix;
    ProjektInfo* n = MonoWave("noise", noise);
    ProjektInfo* t = MonoWave("target", mixed);
    ASSERT_EQ(RunOfflineDenoise(t, n, 0, kFrames), 1);
    const std::vector<int16_t> out = Values(t);
    std::vector<int16_t> residual(kFrames);
    for (int64_t i = 0; i < kFrames; ++i) residual[i] = static_cast<int16_t>(out[i] - tone[i]);
    // Inside the range, away from its edges: the noise falls to well under
    // half, the tone stays within a few percent.
    const double before = Rms(other, 5000, 35000), after = Rms(residual, 5000, 35000);
    EXPECT_LT(after, before * 0.5);
    EXPECT_NEAR(Rms(out, 5000, 35000), Rms(tone, 5000, 35000), Rms(tone, 5000, 35000) * 0.08);
    EXPECT_TRUE(LastDenoiseRun().taken);
    CloseProjekt(t, 0);
    CloseProjekt(n, 0);
  }
}

TEST_F(OfflineDenoise_, SmoothingAcrossFrequencyStillRemovesBroadbandNoise) {
  constexpr int64_t kFrames = 30000;
  OfflineDenoiseDynamics().smooth = 4;
  ProjektInfo* n = MonoWave("noise", Noise(kFrames, 1500, 23));
  const std::vector<int16_t> other = Noise(kFrames, 1500, 24);
  ProjektInfo* t = MonoWave("target", other);
  ASSERT_EQ(RunOfflineDenoise(t, n, 0, kFrames), 1);
  EXPECT_LT(Rms(Values(t), 5000, 25000), Rms(other, 5000, 25000) * 0.5);
}

TEST_F(OfflineDenoise_, MixZeroAndSilentNoiseLeaveTheMaterialAsItWas) {
  constexpr int64_t kFrames = 20000;
  const std::vector<int16_t> material = Noise(kFrames, 6000, 3);
  struct Case {
    int16_t mix;
    int noiseAmplitude;
    int16_t smooth;
  };
  // With silent noise every gain is 1, and smoothing a flat curve across
  // frequency must leave it flat: a block mean that summed one bin more
  // than it divided by raised the whole material.
  for (const Case c : {Case{0, 1500, 0}, Case{40, 0, 0}, Case{40, 0, 4}, Case{40, 0, 12}}) {
    SCOPED_TRACE(c.mix * 100 + c.smooth);
    OfflineDenoiseDynamics().mix = c.mix;
    OfflineDenoiseDynamics().attack = OfflineDenoiseDynamics().release = 0;
    OfflineDenoiseDynamics().smooth = c.smooth;
    ProjektInfo* n = MonoWave("noise", Noise(kFrames, c.noiseAmplitude, 4));
    ProjektInfo* t = MonoWave("target", material);
    ASSERT_EQ(RunOfflineDenoise(t, n, 0, kFrames), 1);
    const std::vector<int16_t> out = Values(t);
    int worst = 0;
    for (int64_t i = 0; i < kFrames; ++i) worst = std::max(worst, std::abs(out[i] - material[i]));
    EXPECT_LE(worst, 2);  // the bank's own error and the truncation to 16 bits
    CloseProjekt(t, 0);
    CloseProjekt(n, 0);
  }
}

// Each stage of the dynamics starts at its bound: time smoothing with an
// attack or a release of 1, the isolated-bin clean-up with smooth 1, the
// smoothing across frequency with smooth 2; the mix leaves the dry signal
// out from 40 dB on (a mix beyond it is the same).
TEST_F(OfflineDenoise_, EachDynamicsStageStartsAtItsBound) {
  constexpr int64_t kFrames = 20000;
  const std::vector<int16_t> noise = Noise(kFrames, 1500, 5);
  const std::vector<int16_t> tone = Tone(kFrames, 0.02, 6000), other = Noise(kFrames, 1500, 6);
  std::vector<int16_t> mixed(kFrames);
  for (int64_t i = 0; i < kFrames; ++i) mixed[i] = static_cast<int16_t>(tone[i] + other[i]);
  struct Dynamics {
    int16_t attack, release, smooth, mix;
  };
  auto run = [&](const Dynamics& d) {
    OfflineDenoiseDynamics().attack = d.attack;
    OfflineDenoiseDynamics().release = d.release;
    OfflineDenoiseDynamics().smooth = d.smooth;
    OfflineDenoiseDynamics().mix = d.mix;
    ProjektInfo* n = MonoWave("noise", noise);
    ProjektInfo* t = MonoWave("target", mixed);
    EXPECT_EQ(RunOfflineDenoise(t, n, 0, kFrames), 1);
    const std::vector<int16_t> out = Values(t);
    CloseProjekt(t, 0);
    CloseProjekt(n, 0);
    return out;
  };
  const struct {
    const char* what;
    Dynamics a, b;
    bool same;
  } rows[] = {
      {"attack 1 against none", {1, 0, 0, 40}, {0, 0, 0, 40}, false},
      {"release 1 against none", {0, 1, 0, 40}, {0, 0, 0, 40}, false},
      {"smooth 1 against none", {0, 0, 1, 40}, {0, 0, 0, 40}, false},
      {"smooth 2 against 1", {0, 0, 2, 40}, {0, 0, 1, 40}, false},
      {"mix 39 against 40", {0, 0, 0, 39}, {0, 0, 0, 40}, false},
      {"mix 45 against 40", {0, 0, 0, 45}, {0, 0, 0, 40}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(run(r.a) == run(r.b), r.same);
  }
}

TEST_F(OfflineDenoise_, TheNoiseSpectrumIsKeptOnlyWhileItsProjectAndFramingStayTheSame) {
  constexpr int64_t kFrames = 12000;
  ProjektInfo* n = MonoWave("noise", Noise(kFrames, 1500, 5));
  ProjektInfo* t = MonoWave("target", Noise(kFrames, 3000, 6));
  ASSERT_EQ(RunOfflineDenoise(t, n, 0, kFrames), 1);
  EXPECT_EQ(g_analyses, 1);
  ASSERT_EQ(RunOfflineDenoise(t, n, 0, kFrames), 1);
  EXPECT_EQ(g_analyses, 1) << "an unchanged noise sample is analysed once";
  // An edit of the noise sample counts as a change.
  ++n->pi_ChangeCount;
  ASSERT_EQ(RunOfflineDenoise(t, n, 0, kFrames), 1);
  EXPECT_EQ(g_analyses, 2);
  // Another project in the same place of the noise-sample list.
  ProjektInfo* other = MonoWave("other noise", Noise(kFrames, 200, 7));
  ASSERT_EQ(OfflineDenoise().noiseSampleIndex, OfflineDenoise().analysedSampleIndex);
  const float before = OfflineDenoise().spectrumMean[100];
  ASSERT_EQ(RunOfflineDenoise(t, other, 0, kFrames), 1);
  EXPECT_EQ(g_analyses, 3);
  EXPECT_LT(OfflineDenoise().spectrumMean[100], before * 0.5f) << "the quieter sample's spectrum is used";
  // The framing.
  OfflineSettings().Filter_Precision = 4;
  ASSERT_EQ(RunOfflineDenoise(t, other, 0, kFrames), 1);
  EXPECT_EQ(g_analyses, 4);
  OfflineSettings().Resolution = 4096;
  ASSERT_EQ(RunOfflineDenoise(t, other, 0, kFrames), 1);
  EXPECT_EQ(g_analyses, 5);
}

TEST_F(OfflineDenoise_, EveryRunStartsItsSmoothingFromSilence) {
  constexpr int64_t kFrames = 16000;
  OfflineDenoiseDynamics().attack = 80;
  OfflineDenoiseDynamics().release = 90;
  OfflineDenoiseDynamics().smooth = 0;
  const std::vector<int16_t> material = Noise(kFrames, 5000, 8);
  ProjektInfo* n = MonoWave("noise", Noise(kFrames, 2000, 9));
  ProjektInfo* a = MonoWave("first", material);
  ProjektInfo* b = MonoWave("second", material);
  ASSERT_EQ(RunOfflineDenoise(a, n, 0, kFrames), 1);
  ASSERT_EQ(RunOfflineDenoise(b, n, 0, kFrames), 1);
  // Equal material gives equal results: the first run's gains do not
  // carry into the second.
  EXPECT_EQ(Values(a), Values(b));
}

TEST_F(OfflineDenoise_, ChannelLayoutsOfNoiseAndTarget) {
  constexpr int64_t kFrames = 12000;
  // A mono noise sample gives both channels its spectrum.
  ProjektInfo* mono = MonoWave("mono noise", Noise(kFrames, 1500, 10));
  ProjektInfo* split = Wave("split target", kFrames, 44100, 16, kSiRam, 2);
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(split->pi_Mode, 2);
  for (int track = 0; track < 2; ++track) {
    const std::vector<int16_t> v = Noise(kFrames, 4000, 11 + track);
    ASSERT_TRUE(WriteSampleValues(GetProjektSample(split, track), 0, v.data(), kFrames * 2));
  }
  ASSERT_EQ(RunOfflineDenoise(split, mono, 0, kFrames), 1);
  const OfflineDenoiseParams& p = OfflineDenoise();
  for (int32_t i = 0; i < 1024; ++i) {
    ASSERT_EQ(p.spectrumLeft[i], p.spectrumMean[i]);
    ASSERT_EQ(p.spectrumRight[i], p.spectrumMean[i]);
  }
  // A split stereo noise sample: each channel its own spectrum, the mean of
  // both for a mono target.
  ProjektInfo* stereo = Wave("stereo noise", kFrames, 44100, 16, kSiRam, 2);
  const std::vector<int16_t> quiet = Noise(kFrames, 300, 13), loud = Noise(kFrames, 3000, 14);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(stereo, 0), 0, quiet.data(), kFrames * 2));
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(stereo, 1), 0, loud.data(), kFrames * 2));
  ProjektInfo* target = MonoWave("mono target", Noise(kFrames, 4000, 15));
  ASSERT_EQ(RunOfflineDenoise(target, stereo, 0, kFrames), 1);
  EXPECT_GT(p.spectrumRight[200], p.spectrumLeft[200] * 5.0f);
  EXPECT_FLOAT_EQ(p.spectrumMean[200], (p.spectrumLeft[200] + p.spectrumRight[200]) * 0.5f);
  EXPECT_EQ(p.secondChannel, 1);
  // The same two channels interleaved in one stereo sample.
  ProjektInfo* interleaved = Wave("interleaved noise", kFrames, 44100, 16, kSiRam | kSiStereo, 2);
  ASSERT_NE(interleaved, nullptr);
  ASSERT_EQ(GetProjektSample(interleaved, 0)->si_Channels, 2);
  std::vector<int16_t> frames(static_cast<size_t>(kFrames) * 2);
  for (size_t i = 0; i < static_cast<size_t>(kFrames); ++i) {
    frames[2 * i] = quiet[i];
    frames[2 * i + 1] = loud[i];
  }
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(interleaved, 0), 0, frames.data(), kFrames * 4));
  const std::vector<float> splitLeft(p.spectrumLeft, p.spectrumLeft + 1024),
      splitRight(p.spectrumRight, p.spectrumRight + 1024);
  ASSERT_EQ(RunOfflineDenoise(target, interleaved, 0, kFrames), 1);
  EXPECT_NEAR(p.spectrumLeft[200], splitLeft[200], splitLeft[200] * 1e-3f);
  EXPECT_NEAR(p.spectrumRight[200], splitRight[200], splitRight[200] * 1e-3f);
}

// A stereo target split over two tracks is denoised channel by channel
// with the print's own spectrum of each: the loud right channel loses its
// loud noise as the quiet left loses its quiet one (the mean of both would
// leave much of the right's standing).
TEST_F(OfflineDenoise_, ASplitStereoTargetTakesEachChannelsOwnSpectrum) {
  constexpr int64_t kFrames = 12000;
  ProjektInfo* stereo = Wave("stereo print", kFrames, 44100, 16, kSiRam, 2);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(stereo, 0), 0, Noise(kFrames, 300, 21).data(), kFrames * 2));
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(stereo, 1), 0, Noise(kFrames, 3000, 22).data(), kFrames * 2));
  ProjektInfo* target = Wave("split stereo target", kFrames, 44100, 16, kSiRam, 2);
  ASSERT_EQ(target->pi_Mode, 2);
  ASSERT_EQ(GetProjektSample(target, 0)->si_Channels, 1);
  const std::vector<int16_t> left = Noise(kFrames, 300, 23), right = Noise(kFrames, 3000, 24);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(target, 0), 0, left.data(), kFrames * 2));
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(target, 1), 0, right.data(), kFrames * 2));
  ASSERT_EQ(RunOfflineDenoise(target, stereo, 0, kFrames), 1);
  const size_t from = 4096, to = static_cast<size_t>(kFrames) - 4096;
  const double leftShare = Rms(Values(target, 0), from, to) / Rms(left, from, to);
  const double rightShare = Rms(Values(target, 1), from, to) / Rms(right, from, to);
  std::printf("noise left after the run: %.3f of the left, %.3f of the right\n", leftShare, rightShare);
  EXPECT_LT(rightShare, 0.25);
  EXPECT_LT(rightShare, leftShare * 2.0 + 0.05);
}

TEST_F(OfflineDenoise_, RunsThatCannotDenoiseChangeNothingAndSaySo) {
  constexpr int64_t kFrames = 8000;
  const std::vector<int16_t> material = Noise(kFrames, 4000, 16);
  struct Case {
    const char* what;
    int32_t precision;
    int32_t resolution;
    bool emptyNoise;
    const char* message;
  };
  for (const Case c : {Case{"unknown precision", 6, 2048, false, kRunPrecisionText},
                       Case{"precision 1 of an old set-up", 1, 2048, false, kRunPrecisionText},
                       Case{"no FFT size", 3, 3000, false, kRunPrecisionText},
                       Case{"a noise layout without a rule", 3, 2048, true, kNoiseLayoutText}}) {
    SCOPED_TRACE(c.what);
    g_messages.clear();
    OfflineSettings().Filter_Precision = c.precision;
    OfflineSettings().Resolution = c.resolution;
    ProjektInfo* t = MonoWave("target", material);
    ProjektInfo* n = MonoWave("noise", Noise(kFrames, 1000, 17));
    // More streams than the one it holds: no rule reads such a layout.
    if (c.emptyNoise) n->pi_Mode = 3;
    EXPECT_EQ(RunOfflineDenoise(t, n, 0, kFrames), 0);
    n->pi_Mode = 1;
    EXPECT_EQ(Values(t), material);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], c.message);
    EXPECT_FALSE(LastDenoiseRun().taken);
    CloseProjekt(t, 0);
    CloseProjekt(n, 0);
  }
}

TEST_F(OfflineDenoise_, TheEstimateReadsAtMostAMillionSamples) {
  // Quiet noise for a million samples, then loud: only the quiet part counts.
  constexpr int64_t kQuiet = kMaxNoiseSamples, kFrames = kQuiet + 200000;
  std::vector<int16_t> v = Noise(kFrames, 100, 18);
  for (int64_t i = kQuiet; i < kFrames; ++i) v[i] = static_cast<int16_t>(v[i] * 200);
  ProjektInfo* capped = MonoWave("long noise", v);
  v.resize(kQuiet);
  ProjektInfo* exact = MonoWave("quiet noise", v);
  ProjektInfo* t = MonoWave("target", Noise(8000, 4000, 19));
  ASSERT_EQ(RunOfflineDenoise(t, exact, 0, 8000), 1);
  const std::vector<float> quiet(OfflineDenoise().spectrumMean, OfflineDenoise().spectrumMean + 1024);
  ASSERT_EQ(RunOfflineDenoise(t, capped, 0, 8000), 1);
  for (int32_t i = 0; i < 1024; ++i) ASSERT_FLOAT_EQ(OfflineDenoise().spectrumMean[i], quiet[i]) << i;
}

TEST_F(OfflineDenoise_, TheEstimateOfSilenceIsZeroAndOfFloatsOnTheSixteenBitScale) {
  OfflineSettings().Resolution = 1024;
  std::vector<float> x(20000);
  std::mt19937 g(20);
  std::uniform_real_distribution<float> d(-0.1f, 0.1f);
  for (float& v : x) v = d(g);
  std::vector<float> scaled(x);
  for (float& v : scaled) v *= 32768.0f;
  struct Case {
    std::vector<float> values;
    bool isFloat;
  };
  std::vector<std::vector<float>> out;
  for (const Case& c : {Case{std::vector<float>(20000, 0.0f), false}, Case{x, true}, Case{scaled, false}}) {
    MemoryStream s(c.values, c.isFloat);
    std::vector<float> spectrum(512, 0.0f);
    ASSERT_EQ(EstimateNoiseSpectrum(&s, 20000, 1, 0, spectrum.data()), kNoiseEstimated);
    out.push_back(spectrum);
  }
  for (float v : out[0]) ASSERT_EQ(v, 0.0f);
  for (int32_t i = 0; i < 512; ++i) ASSERT_NEAR(out[1][i], out[2][i], out[2][i] * 1e-4f + 1e-3f);
  EXPECT_GT(out[1][100], 0.0f);
  // An interleaved pair: the channel offset picks the channel.
  std::vector<float> pair(40000);
  for (int32_t i = 0; i < 20000; ++i) {
    pair[2 * i] = scaled[i];
    pair[2 * i + 1] = 0.0f;
  }
  MemoryStream s(pair);
  std::vector<float> left(512, 0.0f), right(512, 0.0f);
  ASSERT_EQ(EstimateNoiseSpectrum(&s, 20000, 2, 0, left.data()), kNoiseEstimated);
  ASSERT_EQ(EstimateNoiseSpectrum(&s, 20000, 2, 1, right.data()), kNoiseEstimated);
  for (int32_t i = 0; i < 512; ++i) {
    ASSERT_NEAR(left[i], out[2][i], out[2][i] * 1e-4f + 1e-3f);
    ASSERT_EQ(right[i], 0.0f);
  }
  // Too short for a single value (the last frame of a range is never
  // read): an estimate of nothing, all zeros, not a division by no frames.
  for (int64_t length : {0, 1}) {
    MemoryStream tiny(scaled);
    std::vector<float> nothing(512, 5.0f);
    ASSERT_EQ(EstimateNoiseSpectrum(&tiny, length, 1, 0, nothing.data()), kNoiseEstimated) << length;
    for (float v : nothing) ASSERT_EQ(v, 0.0f) << length;
  }
  // A stream that cannot be read.
  MemoryStream broken(scaled);
  broken.FailAtRead(3);
  std::vector<float> none(512, 0.0f);
  EXPECT_EQ(EstimateNoiseSpectrum(&broken, 20000, 1, 0, none.data()), kNoiseUnreadable);
}

// Reads that come down to a single value: the first frame takes one, and a
// range may end one value into a hop. That value is read and counted, and
// nothing past it (the last value of a range is never read).
TEST_F(OfflineDenoise_, ASingleValueLeftToReadIsReadAndCounted) {
  OfflineSettings().Resolution = 1024;  // hops of 341 values
  struct Case {
    int64_t length;
    const char* why;
  };
  for (const Case& c : {Case{2, "only the first frame's one value"}, Case{3, "one value into the first hop"},
                        Case{344, "one value into the second hop"}, Case{343, "a full hop, then nothing"}}) {
    // A pulse on the last value read; a loud one on the first never read
    // must leave the estimate as it is without it.
    std::vector<std::vector<float>> spectra;
    for (float unread : {30000.0f, 0.0f}) {
      std::vector<float> v(static_cast<size_t>(c.length) + 8, 0.0f);
      v[static_cast<size_t>(c.length - 2)] = 1000.0f;
      v[static_cast<size_t>(c.length - 1)] = unread;
      MemoryStream s(v);
      std::vector<float> spectrum(512, 0.0f);
      ASSERT_EQ(EstimateNoiseSpectrum(&s, c.length, 1, 0, spectrum.data()), kNoiseEstimated) << c.why;
      EXPECT_EQ(s.firstRead(), 0) << c.why;
      EXPECT_EQ(s.lastRead(), c.length - 1) << c.why;
      spectra.push_back(spectrum);
    }
    EXPECT_GT(*std::max_element(spectra[0].begin(), spectra[0].end()), 0.0f) << c.why;
    EXPECT_EQ(spectra[0], spectra[1]) << c.why;
  }
}

// Isolated open bins among closed ones (musical noise) close where their
// clean level lies below the threshold of the view's size; a view of 2048
// points never closes them, and a loud bin stays open.
TEST_F(OfflineDenoise_, IsolatedOpenBinsCloseByTheViewsThreshold) {
  constexpr int32_t n = 4096, half = n / 2;
  struct Case {
    int32_t view;
    float clean;
    int open;  // 1 a single bin, 2 a pair
    float after;
  } cases[] = {
      {2048, 1.0f, 1, 1.0f},      {4096, 1.0f, 1, 0.00001f}, {4096, 1.0f, 2, 0.00001f},
      {8192, 1.0f, 1, 0.00001f}, {8192, 1000.0f, 1, 1.0f},  {8192, 1000.0f, 2, 1.0f},
  };
  OfflineDenoiseDynamics().smooth = 1;
  for (const Case& c : cases) {
    std::vector<float> gain(half + 1, 0.00001f), scratch(half + 1), clean(half + 1, c.clean);
    for (int k = 0; k < c.open; ++k) gain[200 + k] = 1.0f;
    OfflineSettings().Resolution = c.view;
    DenoiseFrameArrays w;
    w.gain = gain.data();
    w.scratch = scratch.data();
    w.clean = clean.data();
    CleanGainIsolatedBins(n, w);
    for (int k = 0; k < c.open; ++k) EXPECT_FLOAT_EQ(gain[200 + k], c.after) << c.view << " " << c.clean << " " << k;
    EXPECT_FLOAT_EQ(gain[199], 0.00001f);
  }
}

TEST_F(OfflineDenoise_, NoiseAnalysisFramings) {
  struct Case {
    int32_t precision, n, l, hop;
  };
  for (const Case c : {Case{10, 2048, 3071, 1536}, Case{3, 2048, 2048, 683}, Case{4, 2048, 2047, 512},
                       Case{7, 2048, 8192, 1170}, Case{2, 2048, 8192, 1024}, Case{8, 4096, 16384, 2048},
                       Case{5, 2048, 8191, 1170}}) {
    SCOPED_TRACE(c.precision);
    int32_t l = 0, hop = 0;
    ASSERT_TRUE(NoiseAnalysisFraming(c.precision, c.n, &l, &hop));
    EXPECT_EQ(l, c.l);
    EXPECT_EQ(hop, c.hop);
  }
  for (int32_t p : {0, 1, 6, 9, 11, -3}) EXPECT_FALSE(NoiseAnalysisFraming(p, 2048, nullptr, nullptr)) << p;
}

TEST_F(OfflineDenoise_, WorkArraysFitTheirSizeAndAreFreedOnce) {
  const int64_t before = MemTypeTotal(static_cast<MemType>(kMemWorkBuffer));
  ASSERT_TRUE(AllocNoiseSpectra(2048));
  EXPECT_EQ(NoiseSpectraCapacity(), 36768 / 4);
  EXPECT_EQ(MemTypeTotal(static_cast<MemType>(kMemWorkBuffer)) - before, 13 * 36768);
  // A run of 16384 points needs more than the fixed size: the arrays grow.
  ASSERT_TRUE(AllocNoiseSpectra(16384));
  EXPECT_EQ(NoiseSpectraCapacity(), 16386);
  FreeNoiseSpectra();
  FreeNoiseSpectra();
  EXPECT_EQ(MemTypeTotal(static_cast<MemType>(kMemWorkBuffer)), before);
  EXPECT_EQ(OfflineDenoise().spectrumMean, nullptr);
}

TEST_F(OfflineDenoise_, TheTestRefillPlaysTheMarkedRangeDenoised) {
  constexpr int64_t kFrames = 30000;
  const std::vector<int16_t> noise = Noise(kFrames, 1500, 21);
  ProjektInfo* n = MonoWave("noise", noise);
  ProjektInfo* t = MonoWave("target", Noise(kFrames, 1500, 22));  // noise only: the test plays near silence
  t->pi_RangeInfo.ri_Left = 0;
  t->pi_RangeInfo.ri_Right = kFrames;
  OfflineDenoiseNoiseSample() = n;
  OfflineDenoiseDynamics().attack = OfflineDenoiseDynamics().release = OfflineDenoiseDynamics().smooth = 0;
  AudioOutUnit unit;
  EXPECT_EQ(FillDenoiseTestBuffer(&unit, nullptr, 0), 0) << "a unit without a project";
  unit.project = t;
  unit.framesPerBuffer = 4096;
  BeginOfflineSpectralTest(kRunDenoise, 2, 0);
  std::vector<uint8_t> block(8192);
  double level = 0.0;
  int64_t count = 0;
  for (int call = 0; call < 12; ++call) {
    ASSERT_EQ(FillDenoiseTestBuffer(&unit, block.data(), static_cast<int>(block.size())), 1);
    if (call < 4) continue;  // the stream's lag
    for (size_t i = 0; i < block.size(); i += 2) {
      const int16_t v = static_cast<int16_t>(block[i] | (block[i + 1] << 8));
      level += static_cast<double>(v) * v;
      ++count;
    }
  }
  EndOfflineSpectralTest();
  OfflineDenoiseNoiseSample() = nullptr;
  EXPECT_EQ(g_analyses, 1) << "the noise sample is analysed for the first buffer only";
  EXPECT_LT(std::sqrt(level / count), Rms(noise, 0, kFrames) * 0.5);
  EXPECT_FALSE(LastDenoiseRun().taken) << "a test buffer takes no snapshot";
}

}  // namespace

// The destructive run takes the noise sample the dialog handed over, else
// the one chosen last; a noise sample closed since then denoises nothing
// (and is never read).
TEST_F(OfflineDenoise_, TheRunTakesTheDialogsNoiseSampleAndNeverAClosedOne) {
  constexpr int64_t kFrames = 30000;
  const FxProcessor before = SetFxProcessor(kFxDenoiser, nullptr);
  InstallOfflineDenoise();
  OfflineDenoiseDynamics().attack = OfflineDenoiseDynamics().release = OfflineDenoiseDynamics().smooth = 0;
  ProjektInfo* noise = MonoWave("NoiseSample", Noise(kFrames, 1500, 31));
  ProjektInfo* closed = MonoWave("gone", Noise(kFrames, 1500, 32));
  const std::vector<int16_t> material = Noise(kFrames, 1500, 33);
  struct Case {
    const char* what;
    ProjektInfo* handed;  // the dialog's answer
    ProjektInfo* chosen;  // the last choice of the dialog
    int result;
  } const cases[] = {
      {"handed over", noise, nullptr, 1},
      {"handed over over the last choice", noise, closed, 1},
      {"the last choice", nullptr, noise, 1},
      {"handed over, since closed", closed, noise, 0},
      {"the last choice, since closed", nullptr, closed, 0},
  };
  // The targets are made first: none may take the closed one's place.
  std::vector<ProjektInfo*> targets;
  for (size_t i = 0; i < std::size(cases); ++i) targets.push_back(MonoWave("target", material));
  ASSERT_EQ(CloseProjekt(closed, 1), 1);
  ASSERT_FALSE(IsValidPhysicalPI(closed));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* t = targets[static_cast<size_t>(&c - cases)];
    OfflineDenoiseNoiseSample() = c.chosen;
    EXPECT_EQ(ProcessFxRange(nullptr, t, c.handed, nullptr, kFxDenoiser, 0, 0, kFrames, 0, 0, 0, nullptr, 1, 0,
                             nullptr, 0),
              c.result);
    const std::vector<int16_t> out = Values(t);
    if (c.result == 1) {
      EXPECT_LT(Rms(out, 4096, kFrames - 4096), Rms(material, 4096, kFrames - 4096) * 0.5);
    } else {
      EXPECT_EQ(out, material);
    }
    FreeOfflineSpectralBuffers();
    FreeNoiseSpectra();
  }
  OfflineDenoiseNoiseSample() = nullptr;
  (void)SetFxProcessor(kFxDenoiser, before);
}

// A mix below 40 dB blends the dry material at 10^(-mix/20) with the
// denoised one at the rest, in every bin: the run is linear in the two, so
// each frame is u x dry + (1 - u) x the run at 40.
TEST_F(OfflineDenoise_, AMixBelow40BlendsTheDryMaterialByItsLevel) {
  constexpr int64_t kFrames = 20000;
  const std::vector<int16_t> noise = Noise(kFrames, 1500, 7);
  const std::vector<int16_t> tone = Tone(kFrames, 0.02, 6000), other = Noise(kFrames, 1500, 8);
  std::vector<int16_t> mixed(kFrames);
  for (int64_t i = 0; i < kFrames; ++i) mixed[i] = static_cast<int16_t>(tone[i] + other[i]);
  auto run = [&](int16_t mix) {
    OfflineDenoiseDynamics().attack = OfflineDenoiseDynamics().release = 0;
    OfflineDenoiseDynamics().smooth = 0;
    OfflineDenoiseDynamics().mix = mix;
    ProjektInfo* n = MonoWave("noise", noise);
    ProjektInfo* t = MonoWave("target", mixed);
    EXPECT_EQ(RunOfflineDenoise(t, n, 0, kFrames), 1);
    const std::vector<int16_t> out = Values(t);
    CloseProjekt(t, 0);
    CloseProjekt(n, 0);
    return out;
  };
  const std::vector<int16_t> wet = run(40);
  for (int16_t mix : {0, 6, 20, 39}) {
    SCOPED_TRACE(mix);
    const double u = std::pow(10.0, -mix * 0.05);
    const std::vector<int16_t> out = run(mix);
    double worst = 0.0;
    for (int64_t i = 0; i < kFrames; ++i)
      worst = std::max(worst, std::fabs(out[i] - (u * mixed[i] + (1.0 - u) * wet[i])));
    EXPECT_LE(worst, 3.0);
  }
}
