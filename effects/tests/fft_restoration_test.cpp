// The compound restoration of the FFT engine: the denoiser law, the block
// pipeline over every frame layout, the dehisser and filter stage, the
// adaptive floor, the parameter bridge and the filter-curve scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/frame_layout.h"
#include "effects/dsp/rack_displays.h"
#include "effects/dsp/fft_restoration.h"
#include "effects/framework/audio_effect.h"
#include "platform/testing/realtime_scope.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Plays a float signal to the engine in hop-sized pieces.
class SignalLink : public EngineEffectLink {
 public:
  std::vector<float> signal;  // mono, or interleaved pairs when stereo
  bool stereo = false;
  size_t position = 0;
  int32_t blockSamples = 512;
  std::vector<float> piece[2];
  int32_t GetEffectBlockSamples() override { return blockSamples; }
  bool ReadFillInput(int32_t samples, int32_t, bool, ChannelBufferSet* out) override {
    const int ch = stereo ? 2 : 1;
    for (int c = 0; c < ch; ++c) {
      piece[c].assign(static_cast<size_t>(samples), 0.0f);
      for (int32_t i = 0; i < samples; ++i) {
        const size_t at = (position + static_cast<size_t>(i)) * static_cast<size_t>(ch) + static_cast<size_t>(c);
        piece[c][static_cast<size_t>(i)] = at < signal.size() ? signal[at] : 0.0f;
      }
      out->channels[c] = piece[c].data();
    }
    out->count = ch;
    position += static_cast<size_t>(samples);
    return true;
  }
  void RequestEngineUpdate(uint32_t) override {}
};

// A kind-2 engine set up for one frame mode and block length.
struct Rig {
  SignalLink link;
  CDSPEngine engine{2, 1, 0, 2048};
  explicit Rig(int32_t frameMode = 3, int32_t block = 512, int32_t n = 2048) {
    link.blockSamples = block;
    engine.SetServedEffect(&link);
    engine.SetFFTLength(n);
    engine.Reconfigure();
    engine.SetupFFTMode(frameMode, 0);
    EXPECT_TRUE(engine.PrepareRestoration());
    engine.ResetStream(CDSPEngine::kStreamFFT);
    RestorationParams& p = engine.Params();
    p.denoiserOn = p.dehisserOn = p.filterOn = false;
  }
  // Runs the whole signal through; the output is aligned with the input.
  std::vector<float> Run(size_t frames, int32_t samplesPerFrame = 1) {
    const int32_t block = link.blockSamples;
    std::vector<float> out(frames * static_cast<size_t>(samplesPerFrame) + static_cast<size_t>(block * samplesPerFrame));
    engine.PrimeRun(samplesPerFrame);
    for (size_t at = 0; at < frames; at += static_cast<size_t>(block)) {
      engine.SetDestinations(nullptr, out.data() + at * static_cast<size_t>(samplesPerFrame));
      engine.RunBlock(block, samplesPerFrame);
    }
    out.resize(frames * static_cast<size_t>(samplesPerFrame));
    return out;
  }
  // Takes the print of both channels from a noise signal.
  void TakePrint(const std::vector<float>& noise) {
    int32_t got = 0;
    float* p1 = engine.Bridge()->GetBuffer(11, 0, &got);
    float* p2 = engine.Bridge()->GetBuffer(12, 0, &got);
    ASSERT_NE(p1, nullptr);
    ASSERT_TRUE(engine.EstimateNoisePrint(noise.data(), static_cast<int64_t>(noise.size()), 1, p1));
    std::copy(p1, p1 + engine.FFTLength() / 2, p2);
    engine.PublishNoisePrints();  // as every writer of the prints does
  }
};

std::vector<float> WhiteNoise(size_t n, float rms, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> d(0.0f, rms);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

double RmsDb(const std::vector<float>& v, size_t from, size_t to) {
  double s = 0.0;
  for (size_t i = from; i < to; ++i) s += static_cast<double>(v[i]) * v[i];
  return 10.0 * std::log10(s / static_cast<double>(to - from) + 1e-30);
}

// One frame through the stage with the spectrum given (no transforms).
struct StageRig {
  CDSPEngine engine{2, 1, 0, 2048};
  int32_t n;
  std::vector<float> spectrum, print, mag, spare;
  explicit StageRig(int32_t length = 2048) : n(length) {
    engine.SetFFTLength(n);
    engine.Reconfigure();
    engine.SetupFFTMode(3, 0);
    EXPECT_TRUE(engine.PrepareRestoration());
    spectrum.assign(static_cast<size_t>(n) + 2, 0.0f);
    print.assign(static_cast<size_t>(n) / 2, 1.0f);
    mag.assign(static_cast<size_t>(n) + 12, 0.0f);
    spare = mag;
    RestorationParams& p = engine.Params();
    p.denoiserOn = true;
    p.dehisserOn = p.filterOn = false;
    // Work mode 1, plain audio type 0: no harmonic floor, no clean-up; a flat
    // print has no peaks, so only k is halved and bins 0, 1 are quietened.
    p.workMode = 1;
    p.humTracking = false;
    p.audioType = 0;
    p.workQuality = 0.0f;
  }
  void Run(SpectralHistoryRing* ring = nullptr) {
    CDSPEngine& e = engine;
    e.Restoration()->smoothing.blockCounter++;
    e.Restoration()->smoothing.reset = 1;
    e.ProcessRestorationChannel(spectrum.data(), e.AnalysisBuffer(0, CDSPEngine::kRestCopy), n, n / 2, mag.data(),
                                spare.data(), e.AnalysisBuffer(0, CDSPEngine::kRestGainCopy),
                                e.AnalysisBuffer(0, CDSPEngine::kRestGain), print.data(),
                                e.AnalysisBuffer(0, CDSPEngine::kRestSmoothing), 1.0f, 1.0f, 3, ring, -1);
  }
  void Fill(float re) {
    for (int32_t i = 0; i < n / 2; ++i) {
      spectrum[2 * i] = re;
      spectrum[2 * i + 1] = 0.0f;
    }
  }
};

TEST(SpectralLaw, StrengthMixInversionIslandsAndLookAhead) {
  struct K {
    float strength, k;
  } ks[] = {{0, 0.4f}, {50, 2.2627f}, {100, 12.8f}};
  for (const K& c : ks) {
    SCOPED_TRACE(c.strength);
    EXPECT_NEAR(DenoiserOverSubtraction(c.strength), c.k, 1e-3);
    // Through the stage: |X| 20 over a print of 1 with k halved by the
    // work mode leaves the gain 1 - k / 40 (mix 40: the bare gain).
    StageRig r;
    r.engine.Params().strength = c.strength;
    r.engine.Params().mix = 40.0f;
    r.Fill(20.0f);
    r.Run();
    EXPECT_NEAR(r.spectrum[2 * 100], 20.0f * (1.0f - c.k / 40.0f), 2e-3);
  }
  struct Mix {
    float mix;
    bool invert;
    float expected;  // output of a bin whose gain is 0 (print far above it), input 10
  } mixes[] = {{39.9f, false, 10.0f * 0.010116f}, {40.0f, false, 0.0f}, {12.0f, false, 10.0f * 0.251189f},
               {12.0f, true, 10.0f}};
  for (const Mix& c : mixes) {
    SCOPED_TRACE(c.mix);
    StageRig r;
    r.engine.Params().mix = c.mix;
    r.engine.Params().invert = c.invert;
    std::fill(r.print.begin(), r.print.end(), 100.0f);
    r.Fill(10.0f);
    r.Run();
    EXPECT_NEAR(r.spectrum[2 * 300], c.expected, 1e-4);
  }
  EXPECT_NEAR(ResidualLevel(39.9f), 0.0101f, 1e-4);

  // One open bin between closed ones with a small residual: closed at 2048,
  // never at 1024.
  for (int32_t n : {1024, 2048}) {
    SCOPED_TRACE(n);
    StageRig r(n);
    CDSPEngine& e = r.engine;
    e.Restoration()->smoothing.cleanUpLevel = 1;
    std::vector<float> gain(static_cast<size_t>(n) + 2, 0.0f), copy = gain, residual(static_cast<size_t>(n) + 2, 0.0f);
    gain[100] = 0.5f;
    residual[100] = 10.0f;
    e.RemoveIsolatedBins(gain.data(), copy.data(), residual.data());
    EXPECT_EQ(gain[100] == 0.5f, n == 1024);
  }

  // Work quality 1 with five slots: the output frame is the oldest, four
  // blocks back, the one the synthesis stands at once the run has analysed
  // a frame for every slot (RestorationChain.TheLookAheadPutsEachFrameBack-
  // WhereItWasTaken shows the whole run in step).
  StageRig r;
  r.engine.Params().workQuality = 1.0f;
  r.engine.Params().mix = 40.0f;
  std::fill(r.print.begin(), r.print.end(), 0.0f);
  std::vector<float> outputs;
  for (int b = 0; b < 9; ++b) {
    r.Fill(1000.0f * static_cast<float>(b + 1));
    r.Run(&r.engine.Restoration()->history[0]);
    outputs.push_back(r.spectrum[2 * 200]);
  }
  for (int b = 4; b < 9; ++b) EXPECT_FLOAT_EQ(outputs[static_cast<size_t>(b)], 1000.0f * static_cast<float>(b - 3)) << b;
}

// In work mode 1 a bin of the print is a peak, and is subtracted twice,
// only when it stands strictly above 1.25 times the bins two below and two
// above it (and 1.01 times its neighbours). Bin 100 of a flat print of 1 is
// 5: with |X| 20, strength 0 (k 0.4, halved) and mix 40 its gain is
// 1 - 0.2 x P / 20, 0.95 for P = 5 and 0.9 for a peak's P = 10.
TEST(SpectralLaw, APrintPeakStandsStrictlyAboveTheBinsTwoAway) {
  const struct {
    const char* what;
    float below, above;  // bins 98 and 102
    bool peak;
  } cases[] = {
      {"1.25 times the bin two below", 4.0f, 1.0f, false},
      {"a little more than that", 3.99f, 1.0f, true},
      {"1.25 times the bin two above", 1.0f, 4.0f, false},
      {"a little more than that", 1.0f, 3.99f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what << " (" << c.below << ", " << c.above << ")");
    StageRig r;
    r.engine.Params().strength = 0.0f;
    r.engine.Params().mix = 40.0f;
    r.print[100] = 5.0f;
    r.print[98] = c.below;
    r.print[102] = c.above;
    r.Fill(20.0f);
    r.Run();
    EXPECT_NEAR(r.spectrum[2 * 100], 20.0f * (c.peak ? 0.9f : 0.95f), 2e-3);
  }
}

TEST(SpectralSignals, PrintFromTheEstimateAgainstNoiseAndSine) {
  constexpr size_t kLen = 44100 * 2;
  const float noiseRms = 0.001f;  // -60 dBFS
  const std::vector<float> printNoise = WhiteNoise(44100, noiseRms, 7);
  const std::vector<float> noise = WhiteNoise(kLen, noiseRms, 11);
  struct Case {
    float strength, mix;
    double minDrop, maxDrop;
  } cases[] = {{100, 12, 11, 13}, {100, 40, 40, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mix);
    Rig rig;
    rig.TakePrint(printNoise);
    RestorationParams& p = rig.engine.Params();
    p.denoiserOn = true;
    p.strength = c.strength;
    p.mix = c.mix;
    rig.link.signal = noise;
    const std::vector<float> out = rig.Run(kLen);
    const double drop = RmsDb(noise, 22050, kLen) - RmsDb(out, 22050, kLen);
    EXPECT_GT(drop, c.minDrop);
    EXPECT_LT(drop, c.maxDrop);
  }
  // A -6 dBFS 1 kHz sine over the noise keeps its level at strength 50.
  Rig rig;
  rig.TakePrint(printNoise);
  RestorationParams& p = rig.engine.Params();
  p.denoiserOn = true;
  p.strength = 50;
  p.mix = 12;
  std::vector<float> sine(kLen);
  for (size_t i = 0; i < kLen; ++i) sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * kPi * 1000.0 * i / 44100.0));
  rig.link.signal = sine;
  for (size_t i = 0; i < kLen; ++i) rig.link.signal[i] += noise[i];
  const std::vector<float> out = rig.Run(kLen);
  EXPECT_NEAR(RmsDb(out, 22050, kLen), RmsDb(sine, 22050, kLen), 0.5);
}

TEST(SpectralSignals, AdaptiveFloorFollowsTheNoise) {
  // The dehisser's adaptive threshold and the denoiser's adaptive factor
  // both take level off steady noise, stay finite and report an output level.
  const std::vector<float> noise = WhiteNoise(44100, 0.0005f, 21);
  for (bool dehisser : {true, false}) {
    SCOPED_TRACE(dehisser);
    Rig rig;
    rig.TakePrint(noise);
    RestorationParams& p = rig.engine.Params();
    p.dehisserOn = dehisser;
    p.dhAdaptive = true;
    p.dhMix = 30.0f;
    p.denoiserOn = !dehisser;
    p.adaptive = true;
    p.workMode = 0;
    p.mix = 20.0f;
    rig.link.signal = noise;
    const std::vector<float> out = rig.Run(noise.size());
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(RmsDb(noise, 22050, noise.size()) - RmsDb(out, 22050, noise.size()), 3.0);
    EXPECT_GT(rig.engine.Restoration()->adaptive.outputLevel, 0.0f);
  }
}

TEST(SpectralPipeline, SingleSourcePrintSelector) {
  // Selectors 0, 1 and 4 name a print; any other runs no restoration.
  const std::vector<float> noise = WhiteNoise(30000, 0.001f, 31);
  struct Case {
    int32_t selector;
    bool restored;
  } cases[] = {{0, true}, {1, true}, {7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    Rig rig;
    rig.TakePrint(noise);
    rig.engine.Pipeline()->singleSource = 1;
    rig.engine.Pipeline()->printSelector = c.selector;
    RestorationParams& p = rig.engine.Params();
    p.denoiserOn = true;
    p.strength = 100;
    p.mix = 40;
    rig.link.signal = noise;
    const std::vector<float> out = rig.Run(noise.size());
    const double drop = RmsDb(noise, 8192, noise.size()) - RmsDb(out, 8192, noise.size());
    if (c.restored) EXPECT_GT(drop, 20.0);
    else EXPECT_NEAR(drop, 0.0, 0.01);
  }
}

TEST(SpectralPipeline, IdentityOverLayoutsPrimingAndDelivery) {
  // All stages off: every layout returns its input (aligned) within one
  // 16-bit step, the long folded layouts (spans above N, whose frames alias)
  // as well, at the FFT lengths the effects use.
  struct LayoutCase {
    int32_t mode;
    int32_t n;
  } layouts[] = {{2, 2048},  {3, 2048},  {4, 2048},  {5, 2048},  {6, 2048},  {7, 2048},  {9, 2048},
                 {10, 2048}, {11, 2048}, {12, 2048}, {13, 2048}, {14, 2048}, {15, 2048}, {16, 2048},
                 {17, 2048}, {18, 2048}, {19, 2048}, {2, 4096},  {7, 4096},  {10, 4096}, {5, 512},
                 {10, 512}};
  for (const LayoutCase& c : layouts) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " N " << c.n);
    Rig rig(c.mode, 512, c.n);
    const std::vector<float> in = WhiteNoise(40000, 0.1f, 3);
    rig.link.signal = in;
    const std::vector<float> out = rig.Run(in.size());
    float worst = 0.0f;
    for (size_t i = 12000; i < in.size() - 8192; ++i) worst = std::max(worst, std::fabs(out[i] - in[i]));
    EXPECT_LT(worst, 1.0f / 32768.0f) << "layout " << MapFrameModeToLayout(c.mode);
  }
  // A second run over the same input gives the same output.
  {
    Rig rig(3, 512);
    RestorationParams& p = rig.engine.Params();
    p.dehisserOn = true;
    rig.link.signal = WhiteNoise(20000, 0.1f, 4);
    const std::vector<float> first = rig.Run(20000);
    rig.link.position = 0;
    EXPECT_EQ(rig.Run(20000), first);
  }
  // Stereo source, layout 3: both halves come back.
  {
    Rig rig(3, 512);
    rig.link.stereo = true;
    rig.link.signal = WhiteNoise(2 * 20000, 0.1f, 5);
    const std::vector<float> out = rig.Run(20000, 2);
    float worst = 0.0f;
    for (size_t i = 2 * 4096; i < out.size() - 8192; ++i) worst = std::max(worst, std::fabs(out[i] - rig.link.signal[i]));
    EXPECT_LT(worst, 1.0f / 32768.0f);
  }
  // Layout 3, N 2048, blocks of 512: priming makes two frames, later calls
  // 0 or 1, and no call allocates.
  {
    Rig rig(3, 512);
    rig.link.signal = WhiteNoise(40000, 0.1f, 9);
    std::vector<float> out(512);
    EXPECT_EQ(rig.engine.PrimeRun(1), 2);
    rig.engine.SetDestinations(nullptr, out.data());
    DspAllocProbe probe;
    int made = 0;
    for (int b = 0; b < 40; ++b) {
      const int32_t frames = rig.engine.RunBlock(512, 1);
      EXPECT_TRUE(frames == 0 || frames == 1) << b;
      made += frames;
    }
    EXPECT_EQ(probe.Allocations(), 0u);
    EXPECT_NEAR(made, 40 * 512 / 683, 1);
  }
  // Delivery to 16 bits truncates and limits to +-32767.
  {
    Rig rig(3, 512);
    BlockPipelineState& io = *rig.engine.Pipeline();
    float* ring = rig.engine.Output()->outputRings[0].data;
    const float values[] = {40000.0f, -32768.0f, 1.9f, -1.9f, -40000.0f};
    const int16_t expected[] = {32767, -32767, 1, -1, -32767};
    std::copy(std::begin(values), std::end(values), ring);
    io.produced = io.startDelay = io.target = 0;
    io.outputRead = 0;
    io.sourceFormat = 0;
    io.deliverCount = 5;
    int16_t words[5] = {};
    rig.engine.SetDestinations(words, nullptr);
    rig.engine.ProcessBlock(nullptr, nullptr, 3, 1, 0, 1, 0, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(words[i], expected[i]) << i;
  }
}

TEST(SpectralDehisser, ResidualCurveLowBinsSilenceAndAdaptiveStrength) {
  struct Case {
    const char* what;
    float strength, mix;
    int32_t audioType;
    bool filter;
    int32_t bin;
    float expectedFactor;  // output / input of the bin, input magnitude 1
  } cases[] = {
      {"mix 30 leaves 0.0001", 100, 30, 0, false, 300, 0.0001f},
      {"strength 0: only the curve", 0, 6, 0, true, 300, 0.5f},
      {"type 3 keeps bin 19", 100, 6, 3, false, 19, 1.0f},
      {"type 3 attenuates bin 20", 100, 6, 3, false, 20, ResidualLevel(6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StageRig r;
    RestorationParams& p = r.engine.Params();
    p.denoiserOn = false;
    p.dehisserOn = true;
    p.dhStrength = c.strength;
    p.dhMix = c.mix;
    p.dhAudioType = c.audioType;
    std::vector<float> curve(1024, 0.5f);
    p.filterOn = c.filter;
    p.filterCurve = c.filter ? curve.data() : nullptr;
    p.filterCount = 1024;
    r.Fill(1.0f);
    r.Run();
    EXPECT_NEAR(r.spectrum[2 * c.bin], c.expectedFactor, 1e-5);
  }
  // Dehisser and filter both off: the spectrum is untouched.
  {
    StageRig r;
    r.engine.Params().denoiserOn = false;
    r.Fill(3.0f);
    r.Run();
    EXPECT_EQ(r.spectrum[2 * 500], 3.0f);
  }
  EXPECT_NEAR(ResidualLevel(30.0f), 0.0316f, 1e-4);

  // Digital silence (every part 0, guarded) is a quiet block of frozen
  // floors: the state resets.
  AdaptiveNoiseState state;
  InitAdaptiveState(&state);
  state.firstCall = 0;
  state.set1Count = 7;
  std::vector<float> silence(2050, 0.0f);
  TrackNoiseBands(silence.data(), silence.data(), 1024, &state, 1, false);
  EXPECT_EQ(state.firstCall, 1);
  EXPECT_EQ(state.set1Count, 0);

  // "StrenghtAdaptive" 0 gives the fixed-formula threshold of the measured
  // floor; +25 doubles the exponent.
  for (float strength : {0.0f, 25.0f}) {
    SCOPED_TRACE(strength);
    AdaptiveNoiseState s;
    InitAdaptiveState(&s);
    std::fill(std::begin(s.smoothed), std::end(s.smoothed), 2.0f);
    std::vector<float> threshold(1024, 0.0f);
    BuildAdaptiveThreshold(nullptr, threshold.data(), 2048, &s, strength, 0);
    const float o = 2.5f * 2.0f + 0.2f;
    const float t = 50.0f * std::log10(1.0f + o / 0.7f);
    const float expected = strength == 0.0f ? DehissThreshold(t) : DehissThreshold(2.0f * t);
    EXPECT_NEAR(threshold[500], expected, expected * 1e-3);
  }
}

// An effect that declares the given ids (range 0..100 unless said).
struct DeclaringEffect : CAudioEffect {
  explicit DeclaringEffect(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) AddParameter(id, "p", -100.0f, 2000.0f, id == 30 ? 20.0f : 0.0f, 0);
  }
};

TEST(SpectralBridge, ByIdBuffersUseCountsAndStatistics) {
  // Every engine has its bridge and the settings it falls back on.
  for (int32_t kind : {4, 7, 13}) {
    CDSPEngine plain(kind, 1, 0, 2048);
    EXPECT_NE(plain.Bridge(), nullptr) << kind;
    EXPECT_NE(plain.Settings(), nullptr) << kind;
  }
  Rig rig;
  CDSPEngine& e = rig.engine;
  CDSPParamBridge& b = *e.Bridge();
  DeclaringEffect filter({7}), denoiser({0, 1}), dynamics({0}), band({106}), bandFilter({0});
  // Without a serving effect the band names read and write nothing.
  EXPECT_EQ(b.SetBandParameter("Band", 2.7f, 0), 0.0f);
  e.SetEffectReference(kRefBandFilter, &bandFilter);
  e.SetEffectReference(kRefFFTFilter, &filter);
  e.SetEffectReference(kRefDenoiser, &denoiser);
  EXPECT_EQ(b.GetFilterParameter(5), 2048.0f);

  filter.SetOn(false);
  filter.SetBypass(true);
  b.SetFilterParameter(14, 0.3f);
  EXPECT_FALSE(filter.IsBypassed());
  EXPECT_TRUE(filter.IsOn());
  b.SetFilterParameter(14, 0.7f);
  EXPECT_TRUE(filter.IsBypassed());

  denoiser.SetBypass(true);
  b.SetDenoiserParameterById(13, 0.999f);
  EXPECT_FALSE(denoiser.IsBypassed());
  b.SetDenoiserParameterById(13, 1.0f);
  EXPECT_TRUE(denoiser.IsBypassed());
  // A name the denoiser does not declare falls back on the engine's record.
  b.SetDenoiserParameter("Length", 4095.9f);
  EXPECT_EQ(e.Settings()->denoiser.length, 4095);
  EXPECT_EQ(b.GetDenoiserParameter("Length"), 4095.0f);
  EXPECT_EQ(b.GetNoiseSpectrum("nbqkanal1", 0, nullptr), nullptr);
  EXPECT_NE(b.GetNoiseSpectrum("NBQKanal1", 0, nullptr), nullptr);

  // Mode -3 forces the divisor 2; a buffer someone holds is left alone.
  e.SetEffectReference(kRefFFTFilter, nullptr);
  int32_t count = 0;
  float* target = b.GetFilterBuffer(13, 0, &count);
  ASSERT_NE(target, nullptr);
  std::fill(target, target + count, 1.0f);
  const std::vector<float> source(16, 4.0f);
  b.AddToBuffer(source.data(), 16, 13, 3.0f, -3, 5);
  EXPECT_FLOAT_EQ(target[0], 1.0f + 3.0f / 2.0f * 4.0f);
  EXPECT_TRUE(b.AcquireBufferUse(13, true));
  b.AddToBuffer(source.data(), 16, 13, 3.0f, 2, 1);
  EXPECT_FLOAT_EQ(target[0], 7.0f);
  b.AcquireBufferUse(13, false);

  // Statistics: one taker at a time.
  EXPECT_EQ(b.AcquireStatistics(nullptr), nullptr);  // no dynamics effect
  dynamics.AddBufferParameter(43, "VelDynStatistikBuffer", 100, nullptr, 0, 0);
  e.SetEffectReference(kRefDynamics, &dynamics);
  int32_t records = 0;
  EXPECT_NE(b.AcquireStatistics(&records), nullptr);
  EXPECT_EQ(records, 20);
  EXPECT_EQ(b.AcquireStatistics(&records), nullptr);
  b.ReleaseStatistics();
  EXPECT_NE(b.AcquireStatistics(&records), nullptr);
  b.ReleaseStatistics();

  // The band filter's names fall back on the engine's record; the multiband
  // loader takes them with the band factors.
  EXPECT_EQ(b.SetBandParameter("Band", 2.7f, 0), 2.7f);
  EXPECT_EQ(e.Settings()->band.band, 2);
  EXPECT_EQ(b.SetBandParameter("band", 2.7f, 0), 0.0f);
  b.SetBandParameter("freq1", 812.9f, 0);
  EXPECT_EQ(e.LoadMultibandFilterParameters(), 1);
  EXPECT_EQ(e.Settings()->multibandLoad.freq1, 812);
  EXPECT_EQ(b.GetBrillianceParameter(17), 0.0f);
  b.SetBrillianceParameter(16, 0.25f);
  EXPECT_EQ(b.GetBrillianceParameter(16), 0.25f);

  // Band 4's "comp_mode" is id 106; band 5 reads nothing.
  band.SetParameterValueById(106, 3.0f);
  e.SetEffectReference(kRefBandFilter, &band);
  DeclaringEffect center({32});
  e.SetEffectReference(kRefBandFilter, &center);
  b.SetMultibandBandParameter("center", 440.0f, 3, 0);
  EXPECT_EQ(center.GetParameterValueById(32), 440.0f);
  b.SetMultibandBandParameter("center", 220.0f, 5, 0);
  EXPECT_EQ(center.GetParameterValueById(32), 440.0f);
  e.SetEffectReference(kRefBandFilter, &band);
  EXPECT_EQ(b.GetMultibandBandParameter("comp_mode", 4), 3.0f);
  EXPECT_EQ(b.GetMultibandBandParameter("comp_mode", 5), 0.0f);
}

TEST(SpectralBridge, OpenPageOtherKindsStringsAndRange) {
  Rig rig;
  CDSPEngine& e = rig.engine;
  CDSPParamBridge& b = *e.Bridge();
  DeclaringEffect filter({7}), dehisser({7, 8}), vocoder({7, 1209}), dynamics({31}), enhancer({1}), bound({});
  filter.SetParameterValueById(7, 1.0f);
  dehisser.SetParameterValueById(7, 2.0f);
  vocoder.SetParameterValueById(7, 3.0f);
  e.SetEffectReference(kRefFFTFilter, &filter);
  e.SetEffectReference(kRefDehisser, &dehisser);
  e.SetEffectReference(kRefVocoder, &vocoder);
  e.SetEffectReference(kRefDynamics, &dynamics);
  e.SetEffectReference(kRefEnhancer, &enhancer);

  // Exactly one open page chooses the effect; none or two answer 0.
  using P = CDSPParamBridge;
  struct PageCase {
    uint32_t pages;
    float value;
  } pages[] = {{0, 0.0f}, {P::kFilterPage, 1.0f}, {P::kDehisserPage, 2.0f}, {P::kVocoderPage, 3.0f},
               {P::kFilterPage | P::kDehisserPage, 0.0f}};
  for (const PageCase& c : pages) {
    for (P::OpenPage p : {P::kFilterPage, P::kDehisserPage, P::kVocoderPage})
      b.SetPageOpen(p, (c.pages & p) != 0);
    EXPECT_EQ(b.GetActiveParameter(7), c.value) << c.pages;
    b.SetActiveParameter(7, 9.0f);
    const float now = filter.GetParameterValueById(7) + dehisser.GetParameterValueById(7) + vocoder.GetParameterValueById(7);
    EXPECT_EQ(now, 6.0f - c.value + (c.value != 0.0f ? 9.0f : 0.0f)) << c.pages;
    filter.SetParameterValueById(7, 1.0f);
    dehisser.SetParameterValueById(7, 2.0f);
    vocoder.SetParameterValueById(7, 3.0f);
  }
  // The vocoder page switches the vocoder by id 14.
  b.SetPageOpen(P::kFilterPage, false);
  b.SetPageOpen(P::kDehisserPage, false);
  b.SetPageOpen(P::kVocoderPage, true);
  b.SetActiveParameter(14, 1.0f);
  EXPECT_TRUE(vocoder.IsBypassed());
  EXPECT_EQ(b.GetVocoderParameterByIdAlt(1200), 1.0f);
  b.SetPageOpen(P::kVocoderPage, false);

  // Names: the vocoder's whole numbers, dynamics with its fallback, enhancer ids.
  b.SetVocoderParameter("ShiftFilter", 3.7f);
  EXPECT_EQ(b.GetVocoderParameter("ShiftFilter"), 3.0f);
  EXPECT_EQ(b.GetVocoderParameter("shiftfilter"), 0.0f);
  EXPECT_EQ(b.SetDynamicsParameter("Version", 8920.0f, 0), 8920.0f);
  EXPECT_EQ(b.GetDynamicsParameter("Version"), 8920.0f);
  b.SetDynamicsParameter("comp_mode", 4.9f, 0);
  EXPECT_EQ(e.Settings()->dynamics.compMode, 4);
  EXPECT_EQ(b.GetDynamicsParameter("comp_mode"), 4.0f);
  b.SetDynamicsParameterById(8, 1.0000005f, false, false);
  EXPECT_TRUE(dynamics.IsBypassed());
  EXPECT_EQ(b.GetDynamicsParameter("bypass"), 1.0f);
  EXPECT_EQ(CDSPParamBridge::GetEnhancerParameterId("mute"), 10);
  EXPECT_EQ(CDSPParamBridge::GetEnhancerParameterId("Mute"), -1);
  EXPECT_EQ(CDSPParamBridge::GetEnhancerParameterId(nullptr), -1);
  b.SetEnhancerParameterByName("freq1", 250.0f);
  EXPECT_EQ(enhancer.GetParameterValueById(1), 250.0f);
  b.SetEnhancerParameterByName("bypass", 1.0f);
  EXPECT_TRUE(enhancer.IsBypassed());

  // Strings go into byte buffers of the bound effect only.
  EXPECT_FALSE(b.SetStringParameter(40, "Hum"));  // no bound effect
  bound.AddStringParameter(40, "Name", 2, nullptr, 0, 0);
  bound.AddBufferParameter(41, "Curve", 8, nullptr, 0, 0);
  b.SetEffect(&bound);
  EXPECT_TRUE(b.SetStringParameter(40, "Hum"));
  char text[8] = {};
  EXPECT_EQ(bound.ReadBufferParameter(text, 40, 4), 4);
  EXPECT_STREQ(text, "Hum");
  EXPECT_FALSE(b.SetStringParameter(41, "Hum"));
  EXPECT_FALSE(b.SetByteParameter(42, text, 2));
  b.SetEffect(nullptr);
  // Any name but "NoisePrintName" keeps the engine's name, cut to 255.
  DeclaringEffect denoiser({});
  e.SetEffectReference(kRefDenoiser, &denoiser);
  const std::string longName(300, 'n');
  b.SetDenoiserString("Name", longName.c_str());
  char name[300] = {};
  b.GetDenoiserString("Name", name);
  EXPECT_EQ(std::string(name), longName.substr(0, 255));

  // The dynamics curves exist only with a processor.
  EXPECT_EQ(b.GetDynamicsStateBuffer(0), nullptr);
  CDSPEngine dyn(7, 1, 0, 2048);
  ASSERT_NE(dyn.DynamicsProcessor(0), nullptr);
  AdvancedDynamicsSettings& curves = dyn.DynamicsProcessor(0)->State().s;
  EXPECT_EQ(dyn.Bridge()->GetDynamicsStateBuffer(0), curves.gainTable);
  EXPECT_EQ(dyn.Bridge()->GetDynamicsStateBuffer(2), curves.curvePoints);
  EXPECT_EQ(dyn.Bridge()->GetDynamicsStateBuffer(3), nullptr);

  // The spectrum range by its two names.
  b.SetSpectrumRange("SpektrMax", 920000.0f);
  b.SetSpectrumRange("spektrmax", 1.0f);
  EXPECT_EQ(b.GetSpectrumRange("SpektrMax"), 920000.0f);
  EXPECT_EQ(b.GetSpectrumRange("Other"), 0.0f);

  // A brilliance buffer takes no more than it holds.
  DeclaringEffect brilliance({});
  brilliance.AddBufferParameter(20, "curve", 4, nullptr, 0, 0);
  e.SetEffectReference(kRefBrilliance, &brilliance);
  const std::vector<float> ten(10, 0.5f);
  EXPECT_EQ(b.PutBrillianceBuffer(20, ten.data(), 10), 0);
  float got[4] = {};
  EXPECT_EQ(brilliance.ReadBufferParameter(got, 20, 16), 16);
  EXPECT_EQ(got[3], 0.5f);
  EXPECT_EQ(brilliance.GetBufferParameterSize(20), 16);
}

TEST(SpectralDisplays, DenoiserDrawingOutputSpectrumAndMeters) {
  struct Meter : RackMeterTarget {
    std::vector<uint32_t> flags;
    float last = 0.0f;
    void PostMeterValue(float value, uint32_t f) override {
      flags.push_back(f);
      last = value;
    }
  } meter;
  meter.flags.reserve(8);  // the probe counts the test's own allocations too
  StageRig r;
  DeclaringEffect shown({});
  shown.AddBufferParameter(30, "draw_temp", 2050, nullptr, 0, 0);
  shown.AddBufferParameter(13, "Analysebuffer", 2050, nullptr, 0, 0);
  CDSPParamBridge& b = *r.engine.Bridge();
  b.SetEffect(&shown);
  r.engine.SetMeterTarget(&meter);
  int32_t count = 0;
  float* draw = b.GetBuffer(30, 0, &count);
  float* analysis = b.GetBuffer(13, 0, &count);
  ASSERT_NE(draw, nullptr);
  ASSERT_NE(analysis, nullptr);
  std::fill(draw, draw + 2050, -1.0f);

  // No display shown: nothing is fed.
  r.Fill(4.0f);
  r.Run();
  EXPECT_EQ(draw[0], -1.0f);
  EXPECT_EQ(analysis[100], 0.0f);

  SetRackDisplayShown(kRackDenoiserDisplay, true);
  SetRackDisplayShown(kRackSpectrumDisplay, true);
  for (int32_t block = 1; block <= 4; ++block) {
    r.Fill(4.0f);
    DspAllocProbe probe;
    r.Run();
    EXPECT_EQ(probe.Allocations(), 0u) << block;
    EXPECT_EQ(meter.flags.size(), block < 4 ? 0u : 2u) << block;
  }
  // Buffer 30: per bin the output magnitude and what the denoiser took away;
  // buffer 13: the output magnitudes scaled by 2^-15.
  for (int32_t bin : {0, 1, 2, 100, 1023}) {
    const float out = std::hypot(r.spectrum[2 * bin], r.spectrum[2 * bin + 1]);
    EXPECT_NEAR(draw[2 * bin], out, 1e-5f) << bin;
    EXPECT_NEAR(draw[2 * bin + 1], std::fabs(out - 4.0f), 1e-5f) << bin;
    EXPECT_NEAR(analysis[bin], out / 32768.0f, 1e-9f) << bin;
  }
  EXPECT_LT(draw[201], 4.0f);
  EXPECT_GT(draw[201], 0.0f);
  // The filter is off: the second meter shows the output too.
  EXPECT_EQ(meter.flags, (std::vector<uint32_t>{kSpectrumOutputMeter, kSpectrumSecondMeter}));
  float peak = 0.0f;
  for (int32_t i = 1; i + 1 < 1024; ++i) peak = std::max(peak, (draw[2 * i - 2] + draw[2 * i] + draw[2 * i + 2]) / 3.0f);
  EXPECT_NEAR(meter.last, peak * kSpectrumMeterScale, 1e-2f);

  // A dialog that holds the drawing buffer keeps it as it is.
  std::fill(draw, draw + 2050, -1.0f);
  ASSERT_TRUE(b.AcquireBufferUse(30, true));
  r.Fill(4.0f);
  r.Run();
  EXPECT_EQ(draw[0], -1.0f);
  b.AcquireBufferUse(30, false);
  SetRackDisplayShown(kRackDenoiserDisplay, false);
  SetRackDisplayShown(kRackSpectrumDisplay, false);
  b.SetEffect(nullptr);
}

TEST(SpectralBridge, ScaleNoiseProfileLevelAndStrength) {
  Rig rig;
  CDSPEngine& e = rig.engine;
  DeclaringEffect filter({1, 7, 9, 30});
  filter.AddBufferParameter(10, "bufferfilter", 2048, nullptr, 0, 0);
  e.SetEffectReference(kRefFFTFilter, &filter);
  CDSPParamBridge& b = *e.Bridge();
  int32_t count = 0;
  float* curve = b.GetFilterBuffer(10, 2048, &count);
  ASSERT_NE(curve, nullptr);
  std::fill(curve, curve + 2048, 2.0f);
  filter.SetParameterValueById(1, 20.0f);  // mix 20: strength exponent 1

  // Level 25 is written back as 20.
  filter.SetParameterValueById(7, 25.0f);
  e.ScaleNoiseProfile(false);
  EXPECT_EQ(filter.GetParameterValueById(7), 20.0f);

  // 0 -> 6 dB multiplies the curve by 10^0.3, and back divides again.
  std::fill(curve, curve + 2048, 2.0f);
  filter.SetParameterValueById(7, 0.0f);
  filter.SetParameterValueById(9, 1.0f);
  e.ScaleNoiseProfile(false);
  EXPECT_FLOAT_EQ(curve[100], 2.0f);
  filter.SetParameterValueById(7, 6.0f);
  e.ScaleNoiseProfile(false);
  EXPECT_NEAR(curve[100], 2.0f * std::pow(10.0f, 0.3f), 1e-4);
  filter.SetParameterValueById(7, 0.0f);
  e.ScaleNoiseProfile(false);
  EXPECT_NEAR(curve[100], 2.0f, 1e-5);

  // Mix 20 -> 40 squares every value (the gain is 1 here).
  filter.SetParameterValueById(30, 20.0f);
  e.ScaleNoiseProfile(false);
  EXPECT_NEAR(curve[100], 2.0f, 1e-5);
  filter.SetParameterValueById(1, 40.0f);
  e.ScaleNoiseProfile(false);
  EXPECT_NEAR(curve[100], 4.0f, 1e-4);
  EXPECT_EQ(filter.GetParameterValueById(30), 2.0f);

  // A cut applies the level as given: -0.5 dB is 10^(-0.5/20). A strength
  // exponent recorded at 0.0001 or below stops before the strength step.
  std::fill(curve, curve + 2048, 1.0f);
  filter.SetParameterValueById(1, 20.0f);
  filter.SetParameterValueById(9, 1.0f);
  filter.SetParameterValueById(30, 0.0001f);
  filter.SetParameterValueById(7, -0.5f);
  e.ScaleNoiseProfile(false);
  EXPECT_NEAR(curve[100], std::pow(10.0f, -0.5f / 20.0f), 1e-6);
  EXPECT_EQ(filter.GetParameterValueById(30), 0.0001f);
  filter.SetParameterValueById(7, -50.0f);
  e.ScaleNoiseProfile(false);
  EXPECT_EQ(filter.GetParameterValueById(7), -40.0f);
}

// A filter effect with its curve, bound to a rig's engine.
struct CurveRig {
  Rig rig;
  DeclaringEffect filter{1, 7, 9, 14, 30};
  float* curve = nullptr;
  CurveRig() {
    filter.AddBufferParameter(10, "bufferfilter", 2050, nullptr, 0, 0);
    rig.engine.SetEffectReference(kRefFFTFilter, &filter);
    int32_t count = 0;
    curve = rig.engine.Bridge()->GetFilterBuffer(10, 2048, &count);
    rig.engine.BindRestorationBuffers();  // as the compound does once its members are bound
    filter.SetParameterValueById(1, 20.0f);
    filter.SetParameterValueById(9, 1.0f);
  }
  void Set(float level, float mix) {
    filter.SetParameterValueById(7, level);
    filter.SetParameterValueById(1, mix);
    rig.engine.ScaleNoiseProfile(false);
  }
};

TEST(SpectralBridge, TheScaledCurveComesFromItsBaseAndReachesTheStageWhole) {
  CurveRig r;
  ASSERT_NE(r.curve, nullptr);
  CDSPEngine& e = r.rig.engine;
  std::vector<float> base(2048);
  for (size_t i = 0; i < base.size(); ++i) base[i] = 0.01f + 4.0f * static_cast<float>(i % 97) / 96.0f;
  base[5] = 0.0f;
  std::copy(base.begin(), base.end(), r.curve);
  auto exponent = [](float mix) {
    return mix == 20.0f ? 1.0 : mix < 20.0f ? mix * 0.0475 + 0.05 : (mix - 20.0) * 0.05 + 1.0;
  };
  // Many changes back and forth: every curve is base ^ Y * g of the one
  // base, and the stage reads a copy equal to what the dialogs see.
  const float steps[][2] = {{6, 40}, {-40, 0}, {20, 33}, {-0.5f, 7}, {-12, 40}, {0, 0}};
  for (int round = 0; round < 40; ++round) {
    for (const auto& step : steps) {
      r.Set(step[0], step[1]);
      const double g = std::pow(10.0, step[0] / 20.0), y = exponent(step[1]);
      for (int32_t i : {0, 5, 17, 96, 1000, 2047}) {
        const double want = std::pow(static_cast<double>(base[static_cast<size_t>(i)]), y) * g;
        ASSERT_NEAR(r.curve[i], want, 2e-5 * want + 1e-30) << round << " " << step[0] << " " << step[1] << " bin " << i;
      }
      e.ReadRestorationParams();
      const RestorationParams& p = e.Params();
      ASSERT_NE(p.filterCurve, nullptr);
      ASSERT_NE(p.filterCurve, r.curve);
      ASSERT_GE(p.filterCount, 1024);
      ASSERT_TRUE(std::equal(r.curve, r.curve + 1024, p.filterCurve));
    }
  }
  // Back at 0 dB and mix 20 the curve is the base again (in place, the
  // repeated powers had drifted it).
  r.Set(0, 20);
  for (size_t i = 0; i < base.size(); ++i) ASSERT_NEAR(r.curve[i], base[i], 1e-6f * base[i]) << i;

  // A curve put in from outside with its recorded gain and exponent (as a
  // preset loads it) is the new base: a level step applies only the
  // difference, and the stage hears the loaded curve once it is published.
  std::fill(r.curve, r.curve + 2048, 0.25f);
  r.filter.SetParameterValueById(9, std::pow(10.0f, 0.3f));
  r.filter.SetParameterValueById(30, 2.0f);
  r.filter.SetParameterValueById(7, 6.0f);
  r.filter.SetParameterValueById(1, 40.0f);
  e.PublishFilterCurve();
  e.ReadRestorationParams();
  EXPECT_EQ(e.Params().filterCurve[300], 0.25f);
  r.Set(0.0f, 40.0f);
  EXPECT_NEAR(r.curve[300], 0.25f / std::pow(10.0f, 0.3f), 1e-6);
  r.Set(0.0f, 20.0f);
  EXPECT_NEAR(r.curve[300], std::sqrt(0.25f / std::pow(10.0f, 0.3f)), 1e-6);
}

TEST(SpectralBridge, APlayingStageNeverHearsAHalfScaledCurve) {
  // A flat base stays flat under any level and strength, so a block that
  // read a curve while it was being rescaled would see two values in it.
  // The audio thread reads as each block does; the settings thread keeps
  // changing level and strength.
  CurveRig r;
  ASSERT_NE(r.curve, nullptr);
  std::fill(r.curve, r.curve + 2048, 2.0f);
  CDSPEngine& e = r.rig.engine;
  r.Set(0, 20);
  std::atomic<bool> done{false};
  std::atomic<uint64_t> violations{0}, torn{0}, reads{0};
  std::thread audio([&] {
    while (!done.load()) {
      rx::testing::RealtimeScope rt;
      e.ReadRestorationParams();  // what every block of the stage does first
      const RestorationParams& p = e.Params();
      const float* c = p.filterCurve;
      if (c == nullptr || p.filterCount < 1024) {
        ++torn;
        continue;
      }
      // A block uses the curve it took for all its passes: it must neither
      // be uneven nor change under the block.
      const float first = c[0];
      bool even = true;
      for (int pass = 0; pass < 8 && even; ++pass)
        for (int32_t i = 0; i < 1024 && even; ++i) even = c[i] == first;
      if (!even) ++torn;
      violations += rt.Violations();
      ++reads;
    }
  });
  const float levels[] = {-40, -6, 0, 3, 20}, mixes[] = {0, 10, 20, 30, 40};
  for (int i = 0; i < 3000 || reads.load() < 1000; ++i) r.Set(levels[i % 5], mixes[(i / 5) % 5]);
  done = true;
  audio.join();
  EXPECT_EQ(torn.load(), 0u);
  EXPECT_EQ(violations.load(), 0u);
  EXPECT_GE(reads.load(), 1000u);
}

}  // namespace
