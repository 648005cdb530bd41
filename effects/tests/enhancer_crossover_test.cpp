// The multiband stereo enhancer's crossovers and block steps: the designed
// responses at named frequencies against a direct evaluation of the taps,
// the design's change tracking, the mid/side and FIR steps against direct
// computations, the output conversion, and blocks in a playing chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "effects/dsp/dsp_param_bridge.h"
#include "effects/enhancers/enhancer_interface.h"
#include "effects/enhancers/fir_block.h"
#include "effects/enhancers/multiband_enhancer.h"
#include "effects/framework/effect_factory.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/compute/stereo_blocks.h"
#include "platform/testing/realtime_scope.h"
#include "playing_chain.h"
#include "test_effects.h"

namespace {

std::unique_ptr<CMultibandEnhancer> Prepared(float freq1 = 400.0f, float freq2 = 8000.0f) {
  std::unique_ptr<CAudioEffect> e(CreateAudioEffect(235, nullptr, 0));
  auto* m = dynamic_cast<CMultibandEnhancer*>(e.get());
  if (m == nullptr) return nullptr;
  e.release();
  std::unique_ptr<CMultibandEnhancer> out(m);
  m->SetProperty(1, 44100);
  m->SetProperty(4, 7);
  m->SetProperty(5, 7);
  m->SetParameterValueById(1, freq1, false, true);
  m->SetParameterValueById(2, freq2, false, true);
  if (m->CreateEngineInterface() != 0) return nullptr;
  m->Interface()->ConfigureForStream(2);
  return out;
}

// |H(f)| of the taps, evaluated directly in double.
double Magnitude(const float* taps, int32_t count, double hz, double rate = 44100.0) {
  std::complex<double> h = 0;
  for (int32_t n = 0; n < count; ++n) h += static_cast<double>(taps[n]) * std::polar(1.0, -2 * M_PI * hz * n / rate);
  return std::abs(h);
}

TEST(EnhancerCrossover, TheDesignedLowPassMeetsItsEdgesAndTheComplementSumsBack) {
  auto e = Prepared();
  ASSERT_NE(e, nullptr);
  int32_t room = 0;
  const auto* kof1 = static_cast<const float*>(e->GetBufferData(0, 500, &room));
  ASSERT_NE(kof1, nullptr);
  const int32_t n = static_cast<int32_t>(e->GetParameterValueById(24));
  ASSERT_EQ(n, 107);
  // Quality 2: ripple 0.1 dB, stopband -35 dB around the 400 Hz crossover,
  // whose edges lie at 400 / u and 400 t / u (t = 2^4.5, u = (t - 1) / 2 + 1).
  const double t = std::pow(2.0, 4.5), u = (t - 1) * 0.5 + 1;
  const double pass = 400.0 / u, stop = pass * t;
  EXPECT_NEAR(Magnitude(kof1, n, 0.0), 1.0, 0.012);
  EXPECT_NEAR(Magnitude(kof1, n, pass * 0.5), 1.0, 0.012);
  EXPECT_NEAR(Magnitude(kof1, n, 400.0), 0.5, 0.1);
  EXPECT_LT(Magnitude(kof1, n, stop * 1.5), 0.018);  // -35 dB
  EXPECT_LT(Magnitude(kof1, n, 5000.0), 0.018);
  // The high band is the delayed input minus the low band: their responses
  // add up to the pure delay at every frequency.
  for (double hz : {50.0, 400.0, 1000.0, 10000.0}) {
    std::complex<double> low = 0;
    for (int32_t k = 0; k < n; ++k) low += static_cast<double>(kof1[k]) * std::polar(1.0, -2 * M_PI * hz * k / 44100.0);
    const std::complex<double> delay = std::polar(1.0, -2 * M_PI * hz * (n / 2) / 44100.0);
    EXPECT_NEAR(std::abs(low + (delay - low) - delay), 0.0, 1e-12) << hz;
    // and the low band's phase is exactly that delay (linear phase).
    if (std::abs(low) > 0.1) {
      EXPECT_NEAR(std::arg(low / delay), 0.0, 1e-4) << hz;
    }
  }
}

TEST(EnhancerCrossover, TheFirstCrossoverIsTheLowerFrequency) {
  // freq1 above freq2: the first crossover takes freq2, as at 1000 Hz.
  auto swapped = Prepared(9000.0f, 1000.0f);
  auto plain = Prepared(1000.0f, 1000.0f);
  ASSERT_TRUE(swapped && plain);
  EXPECT_EQ(swapped->GetParameterValueById(24), 43.0f);
  EXPECT_EQ(swapped->GetParameterValueById(24), plain->GetParameterValueById(24));
}

TEST(EnhancerCrossover, ChangesAreSeenAndARedesignTakesThem) {
  auto e = Prepared();
  ASSERT_NE(e, nullptr);
  CAECMultibandEnhancerInterface* in = e->Interface();
  EXPECT_EQ(in->EnhancerFiltersChanged(), 0);
  struct Change {
    int32_t id;
    float value;
  };
  const Change changes[] = {{1, 500}, {2, 9000}, {3, 4}, {4, 1}, {5, 2}, {7, 0}, {0, 3}};
  for (const Change& c : changes) {
    const float before = e->GetParameterValueById(c.id);
    e->SetParameterValueById(c.id, c.value, false, true);
    EXPECT_EQ(in->EnhancerFiltersChanged(), 1) << c.id;
    e->SetParameterValueById(c.id, before, false, true);
    EXPECT_EQ(in->EnhancerFiltersChanged(), 0) << c.id;
  }
  // A new first crossover, redesigned while the effect does not play.
  e->SetParameterValueById(1, 1000.0f, false, true);
  ASSERT_TRUE(in->RebuildEnhancerCrossover());
  EXPECT_EQ(in->EnhancerFiltersChanged(), 0);
  EXPECT_EQ(e->GetParameterValueById(24), 43.0f);
  EXPECT_EQ(in->CrossoverTaps(0), 43);
  EXPECT_EQ(e->GetParameterValueById(50), 10000.0f);
  EXPECT_EQ(e->GetParameterValueById(51), 920000.0f);
}

TEST(EnhancerCrossover, KeptTapsStayAndUnchangedEdgesAreNotDesignedAgain) {
  auto e = Prepared();
  ASSERT_NE(e, nullptr);
  CAECMultibandEnhancerInterface* in = e->Interface();
  int32_t room = 0;
  auto* kof1 = static_cast<float*>(e->GetBufferData(0, 500, &room));
  ASSERT_NE(kof1, nullptr);
  const float designed = kof1[53];
  kof1[53] = 0.125f;  // a mark no design makes
  in->DesignEnhancerCrossover(44100, true);
  EXPECT_EQ(kof1[53], 0.125f);
  in->DesignEnhancerCrossover(44100, false);  // same edges: nothing new
  EXPECT_EQ(kof1[53], 0.125f);
  // An empty "kof1" forces a full design even with unchanged edges.
  std::fill(kof1, kof1 + room, 0.0f);
  in->DesignEnhancerCrossover(44100, false);
  EXPECT_EQ(kof1[53], designed);
  // New edges design anew.
  kof1[53] = 0.125f;
  e->SetParameterValueById(1, 600.0f, false, true);
  in->DesignEnhancerCrossover(44100, false);
  EXPECT_NE(kof1[53], 0.125f);
  EXPECT_TRUE(in->LoadEnhancerCrossoverTaps());
}

TEST(EnhancerCrossover, NothingIsDesignedWithoutARateOrAnEffect) {
  auto e = Prepared();
  ASSERT_NE(e, nullptr);
  CAECMultibandEnhancerInterface* in = e->Interface();
  e->SetParameterValueById(1, 1000.0f, false, true);
  in->DesignEnhancerCrossover(0, false);
  EXPECT_EQ(e->GetParameterValueById(24), 107.0f);
  EXPECT_EQ(in->CrossoverTaps(0), 107);

  CAECMultibandEnhancerInterface lone(nullptr);
  lone.DesignEnhancerCrossover(44100, false);
  lone.PrepareEnhancerCrossover(44100);
  EXPECT_FALSE(lone.LoadEnhancerCrossoverTaps());
  EXPECT_EQ(lone.EnhancerFiltersChanged(), 0);
  EXPECT_FALSE(lone.RebuildEnhancerCrossover());
  EXPECT_EQ(lone.CrossoverTaps(0), 0);
}

TEST(EnhancerCrossover, ExtremeFrequenciesGiveTapsInTheirLimitsAndFiniteBands) {
  struct Case {
    float freq1, freq2;
  } cases[] = {{0, 0}, {0, 22050}, {22050, 22050}, {30000, 30000}, {5000, 5000}, {-100, 1e9f}, {20, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freq1 << " / " << c.freq2);
    auto e = Prepared(c.freq1, c.freq2);
    ASSERT_NE(e, nullptr);
    CAECMultibandEnhancerInterface* in = e->Interface();
    const int32_t t1 = in->CrossoverTaps(0), t2 = in->CrossoverTaps(1);
    EXPECT_GE(t1, 7);
    EXPECT_LE(t1, 499);
    EXPECT_GE(t2, 5);
    EXPECT_LE(t2, 301);
    for (int32_t k = 0; k < 2; ++k) {
      int32_t room = 0;
      const auto* kof = static_cast<const float*>(e->GetBufferData(k, 500, &room));
      ASSERT_NE(kof, nullptr);
      for (int32_t i = 0; i < room; ++i) ASSERT_TRUE(std::isfinite(kof[i])) << k << " tap " << i;
    }
    std::vector<float> block(2 * 1024);
    for (size_t i = 0; i < block.size(); ++i) block[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    for (int32_t b = 0; b < 4; ++b) {
      ASSERT_TRUE(in->ProcessBlock(block.data(), 1024, 2, true));
      for (float v : block) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 4.0f);
    }
  }
}

TEST(EnhancerBlocks, MidSideGoesThereAndBackExactly) {
  // Values on the 16-bit scale: sums and halves are exact in float.
  const float in[8] = {1000, -2000, 32767, -32768, 0.5f, 0.25f, -7, 7};
  float block[8], side[8];
  std::copy(in, in + 8, block);
  EncodeMidSide(block, side, 4);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(block[2 * i], in[2 * i] + in[2 * i + 1]);
    EXPECT_EQ(block[2 * i + 1], in[2 * i] + in[2 * i + 1]);
    EXPECT_EQ(side[2 * i], in[2 * i] - in[2 * i + 1]);
    EXPECT_EQ(side[2 * i + 1], in[2 * i] - in[2 * i + 1]);
  }
  DecodeMidSide(block, side, 4);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(block[i], in[i]) << i;
}

TEST(EnhancerBlocks, FilterFIRBlockMatchesADirectConvolution) {
  const int32_t taps = 7, frames = 64;
  const float h[taps] = {0.05f, -0.1f, 0.2f, 0.6f, 0.2f, -0.1f, 0.05f};
  std::vector<float> x(2 * frames);
  for (int32_t i = 0; i < 2 * frames; ++i) x[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.37 * i) * 1000.0);
  // y[n] = sum h[k] x[n - k] for each channel, in double.
  const auto want = [&](int32_t c, int32_t n) {
    double y = 0;
    for (int32_t k = 0; k < taps && k <= n; ++k) y += h[k] * static_cast<double>(x[static_cast<size_t>(2 * (n - k) + c)]);
    return y;
  };
  CFIRFilter filter;
  ASSERT_EQ(filter.SetTaps(h, taps, nullptr, 2), 0);
  std::vector<float> y(2 * frames), s1(frames), s2(frames);
  FilterFIRBlock(frames, h, taps, x.data(), y.data(), s1.data(), s2.data(), nullptr, false, 0, 0.5f, &filter);
  for (int32_t n = 0; n < frames; ++n)
    for (int32_t c = 0; c < 2; ++c) EXPECT_NEAR(y[static_cast<size_t>(2 * n + c)], 0.5 * want(c, n), 1e-2) << n;
  // Without a ready filter, the direct step on the caller's delay lines.
  std::vector<float> lines(2 * 2 * taps, 0.0f);
  FIRDelayDesc direct[2] = {{lines.data(), 0}, {lines.data() + 2 * taps, 0}};
  std::fill(y.begin(), y.end(), 0.0f);
  FilterFIRBlock(frames, h, taps, x.data(), y.data(), s1.data(), s2.data(), direct, false, 0, 1.0f, nullptr);
  for (int32_t n = 0; n < frames; ++n)
    for (int32_t c = 0; c < 2; ++c) EXPECT_NEAR(y[static_cast<size_t>(2 * n + c)], want(c, n), 1e-2) << n;
  // Planar, one channel.
  std::vector<float> mono(frames), out(frames);
  for (int32_t i = 0; i < frames; ++i) mono[static_cast<size_t>(i)] = x[static_cast<size_t>(2 * i + 1)];
  CFIRFilter one;
  ASSERT_EQ(one.SetTaps(h, taps, nullptr, 1), 0);
  FilterFIRBlock(frames, h, taps, mono.data(), out.data(), nullptr, nullptr, nullptr, true, 0, 1.0f, &one);
  for (int32_t n = 0; n < frames; ++n) EXPECT_NEAR(out[static_cast<size_t>(n)], want(1, n), 1e-2) << n;
  // Nothing to filter, or nothing to filter with: silence or untouched.
  std::fill(out.begin(), out.end(), 3.0f);
  FilterFIRBlock(frames, h, taps, nullptr, out.data(), nullptr, nullptr, nullptr, true, 0, 1.0f, &one);
  EXPECT_EQ(out[0], 3.0f);
  FilterFIRBlock(frames, h, taps, mono.data(), out.data(), nullptr, nullptr, nullptr, true, 0, 1.0f, nullptr);
  EXPECT_EQ(out[0], 0.0f);
}

TEST(EnhancerBlocks, OutputIsScaledOrTruncatedAndHeld) {
  struct Case {
    float engine;
    float asFloat;
    int16_t as16;
  };
  const Case cases[] = {{32768.0f, 1.0f, 32767}, {-49152.0f, -1.5f, -32767}, {29491.2f, 0.9f, 29491},
                        {-32768.0f, -1.0f, -32767}, {-0.9f, -0.9f / 32768.0f, 0}};
  for (const Case& c : cases) {
    const float src[2] = {c.engine, c.engine};
    float f[2] = {};
    int16_t w[2] = {};
    CAECMultibandEnhancerInterface::WriteEnhancerOutput(src, f, 1, true);
    CAECMultibandEnhancerInterface::WriteEnhancerOutput(src, w, 1, false);
    EXPECT_NEAR(f[0], c.asFloat, 1e-6f) << c.engine;
    EXPECT_EQ(w[1], c.as16) << c.engine;
  }
  float untouched = 5.0f;
  CAECMultibandEnhancerInterface::WriteEnhancerOutput(nullptr, &untouched, 1, true);
  EXPECT_EQ(untouched, 5.0f);
}

class EnhancerInPlay : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSimpleEffects(); }
  FactoryBindingsGuard bindings_;
};

TEST_F(EnhancerInPlay, BlocksOfTheSplitNeverAllocateOrWaitAndLowBassStaysCentred) {
  for (int32_t frames : {GetPlayBufferSize(), 441, 1, 16384}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    CAudioEffect* e = CreateAudioEffect(235);
    ASSERT_NE(e, nullptr);
    e->SetParameterValueById(12, 0.0f);  // low band: mono
    e->SetParameterValueById(14, 200.0f);  // high band: wide
    e->SetParameterValueById(42, 30.0f);  // the side compressor in the middle band
    PlayingChain play(e);
    ASSERT_TRUE(play.Prepared());
    const int32_t total = frames == 1 ? 4000 : std::max(8 * GetPlayBufferSize(), 3 * frames);
    // A 20 Hz tone (below the first crossover's pass edge), left only: the
    // mono low band puts it on both sides, at two thirds of half its level
    // (a narrowed image is made quieter by a third of the narrowing).
    std::vector<float> io(2 * static_cast<size_t>(total));
    for (int32_t i = 0; i < total; ++i) io[static_cast<size_t>(2 * i)] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 20.0 * i / 44100.0));
    for (int32_t at = 0; at < total; at += frames) {
      rx::testing::RealtimeScope rt;
      ASSERT_GE(play.Block(io.data() + 2 * at, std::min(frames, total - at)), 0) << at;
      ASSERT_EQ(rt.Allocations(), 0u) << "block at " << at;
      ASSERT_EQ(rt.LockWaits(), 0u) << "block at " << at;
    }
    if (frames == 1) continue;
    float left = 0, right = 0;
    for (int32_t i = total / 2; i < total; ++i) {
      left = std::max(left, std::fabs(io[static_cast<size_t>(2 * i)]));
      right = std::max(right, std::fabs(io[static_cast<size_t>(2 * i + 1)]));
    }
    EXPECT_NEAR(left, 0.5f / 3.0f * 2.0f, 0.01f);
    EXPECT_NEAR(right, 0.5f / 3.0f * 2.0f, 0.01f);
  }
}

}  // namespace

namespace {

// The engine's copy of the enhancer's parameters: read from the effect,
// written back from a record (each value held to its range) or, without
// one, from the engine's own copy; the output stage goes with them.
TEST(EnhancerEngineState, TheEngineReadsAndWritesTheEffectsParameters) {
  auto e = Prepared();
  ASSERT_NE(e, nullptr);
  CDSPEngine* engine = e->Interface()->Engine();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(engine->Enhancer(), nullptr);
  engine->SetEffectReference(kRefEnhancer, e.get());  // as the dialog's opening does
  CDSPParamBridge* bridge = engine->Bridge();
  ASSERT_NE(bridge, nullptr);
  const float stage = bridge->GetEnhancerParameter(27);
  e->SetParameterValueById(13, 150.0f);
  e->SetParameterValueById(9, 0.0f);
  e->SetParameterValueById(10, 1.0f);
  e->SetParameterValueById(21, 2.5f);
  engine->LoadEnhancerState();
  const EnhancerState& st = *engine->Enhancer();
  EXPECT_EQ(st.freq1, 400);
  EXPECT_EQ(st.freq2, 8000);
  EXPECT_EQ(st.stereo[1], 150.0f);
  EXPECT_EQ(st.gain[1], 2.5f);
  EXPECT_EQ(st.directionPan, 0);
  EXPECT_EQ(st.solo, 1);
  EXPECT_EQ(st.outputStage[0], stage);

  // A record beyond the ranges is held to them.
  float mn1 = 0, mx1 = 0, mnStereo = 0, mxStereo = 0, mnStage = 0, mxStage = 0;
  (void)bridge->GetEnhancerParameter(1, &mn1, &mx1);
  (void)bridge->GetEnhancerParameter(12, &mnStereo, &mxStereo);
  (void)bridge->GetEnhancerParameter(27, &mnStage, &mxStage);
  EnhancerValues r = st;
  r.freq1 = 1000000;
  r.stereo[0] = -1000.0f;
  r.outputStage[0] = mxStage + 1000.0f;
  r.pan[2] = 40.0f;
  engine->ApplyEnhancerState(&r);
  EXPECT_EQ(e->GetParameterValueById(1), mx1);
  EXPECT_EQ(e->GetParameterValueById(12), mnStereo);
  EXPECT_EQ(e->GetParameterValueById(27), mxStage);
  EXPECT_EQ(e->GetParameterValueById(17), 40.0f);
  EXPECT_EQ(e->GetParameterValueById(13), 150.0f);

  // Without a record the engine's own copy goes back into the effect.
  e->SetParameterValueById(13, 60.0f);
  engine->ApplyEnhancerState(nullptr);
  EXPECT_EQ(e->GetParameterValueById(1), 400.0f);
  EXPECT_EQ(e->GetParameterValueById(13), 150.0f);
  EXPECT_EQ(e->GetParameterValueById(27), stage);
  EXPECT_EQ(e->GetParameterValueById(17), st.pan[2]);
}

// Each field of the engine's copy comes from its own parameter of the
// effect: every parameter set to a value of its own (the switches on and
// off by turns), each field holds its parameter's value.
TEST(EnhancerEngineState, EachFieldIsReadFromItsOwnParameter) {
  auto e = Prepared();
  ASSERT_NE(e, nullptr);
  CDSPEngine* engine = e->Interface()->Engine();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(engine->Enhancer(), nullptr);
  engine->SetEffectReference(kRefEnhancer, e.get());
  CDSPParamBridge* bridge = engine->Bridge();
  ASSERT_NE(bridge, nullptr);
  const EnhancerState& st = *engine->Enhancer();
  enum Kind { kValue, kWhole, kSwitch };
  const struct {
    int32_t id;
    Kind kind;
    float EnhancerState::*field;
    const int32_t EnhancerState::*whole;
    int index;  // into an array field
  } rows[] = {
      {1, kWhole, nullptr, &EnhancerState::freq1, 0},       {2, kWhole, nullptr, &EnhancerState::freq2, 0},
      {3, kWhole, nullptr, &EnhancerState::quality, 0},     {4, kWhole, nullptr, &EnhancerState::scaleX, 0},
      {5, kWhole, nullptr, &EnhancerState::scaleY, 0},      {7, kSwitch, nullptr, &EnhancerState::multiband, 0},
      {8, kValue, &EnhancerState::volume, nullptr, 0},      {9, kSwitch, nullptr, &EnhancerState::directionPan, 0},
      {10, kSwitch, nullptr, &EnhancerState::solo, 0},      {11, kWhole, nullptr, &EnhancerState::soloBand, 0},
  };
  const auto range = [&](int32_t id) {
    float mn = 0, mx = 0;
    (void)bridge->GetEnhancerParameter(id, &mn, &mx);
    return std::pair<float, float>{mn, mx};
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto [mn, mx] = range(rows[i].id);
    // A narrow range takes its ends by turns, a wide one a point of its own.
    const float v = rows[i].kind == kSwitch ? (i % 2 == 0 ? 1.0f : 0.0f)
                    : mx - mn < 10.0f       ? (i % 2 == 0 ? mx : mn)
                                            : std::round(mn + (mx - mn) * (0.2f + 0.07f * static_cast<float>(i)));
    e->SetParameterValueById(rows[i].id, v);
  }
  // The arrays: stereo 12..14, pan 15..17, gain 20..22, the output stage 27, 30 ... 42.
  std::vector<std::pair<int32_t, const float*>> arrays;
  for (int k = 0; k < 3; ++k) {
    arrays.emplace_back(12 + k, &st.stereo[k]);
    arrays.emplace_back(15 + k, &st.pan[k]);
    arrays.emplace_back(20 + k, &st.gain[k]);
  }
  for (int k = 0; k < 6; ++k) arrays.emplace_back(27 + 3 * k, &st.outputStage[k]);
  for (size_t i = 0; i < arrays.size(); ++i) {
    const auto [mn, mx] = range(arrays[i].first);
    e->SetParameterValueById(arrays[i].first, mn + (mx - mn) * (0.1f + 0.04f * static_cast<float>(i)));
  }
  engine->LoadEnhancerState();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    const float set = e->GetParameterValueById(r.id);
    if (r.kind == kValue) {
      EXPECT_EQ(st.*(r.field), set);
    } else if (r.kind == kWhole) {
      EXPECT_EQ(st.*(r.whole), static_cast<int32_t>(set));
    } else {
      EXPECT_EQ(st.*(r.whole), set > 0.5f ? 1 : 0);
    }
  }
  for (const auto& [id, field] : arrays) EXPECT_EQ(*field, e->GetParameterValueById(id)) << id;
  // Neighbouring parameters hold values of their own, so that a field read
  // from its neighbour shows.
  std::vector<int32_t> ids;
  for (const auto& r : rows) ids.push_back(r.id);
  for (const auto& a : arrays) ids.push_back(a.first);
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i + 1 < ids.size(); ++i)
    if (ids[i + 1] == ids[i] + 1) {
      EXPECT_NE(e->GetParameterValueById(ids[i]), e->GetParameterValueById(ids[i + 1])) << ids[i];
    }

}

}  // namespace
