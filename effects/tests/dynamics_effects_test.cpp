// The advanced dynamics and declipper effects: latency, knobs, graph
// points, presets, the factory and blocks through their engines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dynamics/dynamics_effects.h"
#include "effects/dynamics/multiband_effect.h"
#include "effects/framework/effect_factory.h"

namespace {

TEST(DynamicsEffects, Latency) {
  struct Case {
    int32_t rate;
    float attack, release;
    int32_t preview, timeMode, compMode, latency;
  } cases[] = {
      {44100, 20, 50, 12000, 1, 4, 982},       {44100, 20, 50, 12000, 6, 4, 0},
      {44100, 10000, 10000, 12000, 1, 4, 12000}, {44100, 10000, 10000, 5000, 1, 4, 5100},
      {48000, 20, 50, 12000, 1, 4, 960 + 108}, {44100, 20, 50, 12000, 3, 4, 882},
      {44100, 20, 50, 12000, 1, 0, 882},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdvancedDynamicsLatency(c.rate, c.attack, c.release, c.preview, c.timeMode, c.compMode), c.latency)
        << c.rate << " " << c.timeMode;
  CVelDynamics d;
  d.SetProperty(1, 44100);
  d.SetParameterValueById(14, 1);
  TAFXLatencyQuery q;
  EXPECT_EQ(d.GetLatency(&q), 882 + 100);
  EXPECT_EQ(q.latency, 982);
  EXPECT_EQ(q.outputLatency, 0);
}

TEST(DynamicsEffects, FactoryPresetsKnobsAndGraphPoints) {
  std::unique_ptr<CAudioEffect> made(CreateAudioEffect(400, nullptr, 0));
  auto* d = dynamic_cast<CVelDynamics*>(made.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetEffectId(), 400);
  EXPECT_STREQ(d->GetEffectName(), "Advanced Dynamics");
  EXPECT_EQ(d->GetParameterValueById(6), 3.0f);  // preset "Default", not the declared 7

  const int32_t* changed = d->SetGraphPoint(1, 120);
  EXPECT_EQ(changed[0], 21);
  EXPECT_EQ(changed[1], -1);
  EXPECT_FLOAT_EQ(d->GetParameterValueById(21), -30.0f);
  EXPECT_EQ(d->GetGraphPoint(1), 120.0f);
  EXPECT_EQ(d->SetGraphPoint(2, 5)[0], -1);

  d->SetParameterValueById(6, 3);
  d->SetParameterValueById(22, 5);
  EXPECT_EQ(d->GetEngineObject(1, nullptr), 0);
  EXPECT_FLOAT_EQ(d->GetParameterValueById(1), 0.5f);
  EXPECT_EQ(d->GetEngineObject(9, nullptr), -1);

  struct Mode {
    float in, out;
  } modes[] = {{2, 5}, {5, 5}, {1, 4}, {3, 6}, {7, 7}};
  for (const Mode& m : modes) {
    d->SetParameterValueById(14, m.in);
    d->ConvertOldParameters();
    EXPECT_EQ(d->GetParameterValueById(14), m.out) << m.in;
  }
}

TEST(DynamicsEffects, DeclipperPresetsAndMeasurement) {
  std::unique_ptr<CAudioEffect> made(CreateAudioEffect(193, nullptr, 0));
  auto* d = dynamic_cast<CAEDeclipper*>(made.get());
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->GetEffectName(), "Declipper");
  d->ApplyPreset(4);  // "... (Classic Music)" asks for 1 sample: held at the minimum 2
  EXPECT_EQ(d->GetParameterValueById(0), 2.0f);
  EXPECT_FLOAT_EQ(d->GetParameterValueById(1), -1.5f);

  SetDeclipMaterialPeakHook(nullptr);
  const float before = d->GetParameterValueById(7);
  EXPECT_EQ(d->GetEngineObject(1, nullptr), -2);
  EXPECT_EQ(d->GetParameterValueById(7), before);
  SetDeclipMaterialPeakHook([](CAudioEffect*, float* peak) {
    *peak = 0.5f;
    return true;
  });
  EXPECT_EQ(d->GetEngineObject(1, nullptr), 0);
  EXPECT_NEAR(d->GetParameterValueById(7), -6.1206, 1e-3);
  SetDeclipMaterialPeakHook(nullptr);
  // Its own delay is 600 samples; with the blocks given as they play, the
  // engine's look-ahead (and the level adjustment's limiter) come on top.
  EXPECT_EQ(kDeclipDelay, 600);
  TAFXLatencyQuery q;
  const int32_t latency = d->GetLatency(&q);
  ASSERT_NE(d->Interface(), nullptr);
  EXPECT_EQ(latency, d->Interface()->LiveDelay());
  EXPECT_EQ(q.latency, 600 + 1422 + 50);
}

TEST(DynamicsEffects, BlocksRunThroughTheEngines) {
  struct Case {
    AudioEffectId id;
    int32_t format;  // 4 + bit 0 float, bit 1 stereo
  } cases[] = {{237, 7}, {237, 5}, {193, 7}, {193, 5}, {238, 7}, {238, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::unique_ptr<CAudioEffect> e(CreateAudioEffect(c.id, nullptr, 0));
    ASSERT_NE(e, nullptr);
    e->SetProperty(1, 44100);
    e->SetProperty(11, c.format);
    e->SetSwitchFlags(0, false);
    const int32_t channels = (c.format & 2) ? 2 : 1;
    std::vector<float> block(static_cast<size_t>(1024 * channels));
    if (c.id == 238) e->SetParameterValueById(110, 30);  // audible
    float peak = 0.0f;
    uint64_t allocations = 0;
    for (int b = 0; b < 40; ++b) {
      DspAllocProbe probe;
      for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * std::sin(0.02f * static_cast<float>(b * block.size() + i) / static_cast<float>(channels));
      ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), static_cast<int32_t>(block.size() * 4), nullptr), 0);
      if (b > 0) allocations += probe.Allocations();  // the first block makes the engine
      for (float v : block) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
      }
    }
    EXPECT_GT(peak, 0.2f);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(e->ProcessBlock(nullptr, 4, nullptr), -3);
  }
}

}  // namespace

namespace {

TEST(DynamicsEffects, ReductionMetersFollowTheCompressor) {
  std::unique_ptr<CAudioEffect> e(CreateAudioEffect(237, nullptr, 0));
  e->SetProperty(1, 44100);
  e->SetProperty(11, 7);
  e->SetSwitchFlags(0, false);
  // A plain compressor: -20 dB centre, ratio 4 above it.
  e->SetParameterValueById(6, 4);
  e->SetParameterValueById(0, -20);
  e->SetParameterValueById(12, -60);
  e->SetParameterValueById(1, 4);
  e->SetParameterValueById(14, 4);
  e->SetParameterValueById(15, 32);
  auto* d = dynamic_cast<CVelDynamics*>(e.get());
  ASSERT_EQ(d->CreateEngineInterface(), 0);
  d->Interface()->UpdateState();
  std::vector<float> block(2048);
  for (int b = 0; b < 20; ++b) {
    for (size_t i = 0; i < block.size(); ++i) block[i] = 0.5f * std::sin(0.05f * static_cast<float>(b * 1024 + i / 2));
    ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 2048 * 4, nullptr), 0);
  }
  EXPECT_LT(e->GetParameterValueById(17), -3.0f);  // about -10 dB of reduction at -6 dB in
  EXPECT_EQ(e->GetParameterValueById(17), e->GetParameterValueById(18));
  EXPECT_GT(e->GetParameterValueById(19), -30.0f);
}

}  // namespace

namespace {

// The output of an impulse must arrive exactly at the latency the effect
// reports, or every chain that compensates it is misaligned.
TEST(DynamicsEffects, ImpulseArrivesAtTheReportedLatency) {
  struct Case {
    AudioEffectId id;
    int32_t format;
    int32_t block;
    int32_t rate;
    int32_t parameter;  // -1 none
    float value;
  } cases[] = {
      {237, 7, 512, 44100, -1, 0},  {237, 7, 2048, 44100, -1, 0}, {237, 5, 512, 44100, -1, 0},
      {237, 7, 512, 48000, -1, 0},  {237, 7, 2048, 44100, 14, 3}, {237, 5, 512, 44100, 14, 6},
      {237, 7, 512, 44100, 15, 0},  {193, 7, 512, 44100, -1, 0},  {193, 7, 2048, 44100, -1, 0},
      {193, 5, 2048, 44100, -1, 0}, {193, 7, 512, 48000, -1, 0},  {193, 7, 512, 44100, 3, 0},
      {238, 7, 512, 44100, -1, 0},  {238, 7, 2048, 44100, -1, 0}, {238, 5, 512, 44100, -1, 0},
      {238, 7, 512, 44100, 74, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " format " << c.format << " block " << c.block << " rate " << c.rate
                                    << " parameter " << c.parameter);
    std::unique_ptr<CAudioEffect> e(CreateAudioEffect(c.id, nullptr, 0));
    ASSERT_NE(e, nullptr);
    e->SetProperty(1, c.rate);
    e->SetProperty(11, c.format);
    e->SetSwitchFlags(0, false);
    if (c.parameter >= 0) e->SetParameterValueById(c.parameter, c.value);
    if (auto* d = dynamic_cast<CVelDynamics*>(e.get())) {
      ASSERT_EQ(d->CreateEngineInterface(), 0);
      d->Interface()->UpdateState();
    }
    const int32_t channels = (c.format & 2) ? 2 : 1;
    const int32_t latency = e->GetLatency(nullptr);
    const int32_t impulseAt = 3000;
    const int32_t total = 60000;
    std::vector<float> block(static_cast<size_t>(c.block * channels));
    int32_t firstOut = -1;
    float peak = 0.0f;
    int32_t peakAt = -1;
    for (int32_t start = 0; start < total; start += c.block) {
      for (int32_t i = 0; i < c.block; ++i)
        for (int32_t ch = 0; ch < channels; ++ch)
          block[static_cast<size_t>(i * channels + ch)] = start + i == impulseAt ? 0.5f : 0.0f;
      ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), c.block * channels * 4, nullptr), 0);
      for (int32_t i = 0; i < c.block; ++i) {
        const float v = std::fabs(block[static_cast<size_t>(i * channels)]);
        if (v > 1e-4f && firstOut < 0) firstOut = start + i;
        if (v > peak) {
          peak = v;
          peakAt = start + i;
        }
      }
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_EQ(peakAt - impulseAt, latency) << "first " << firstOut - impulseAt;
  }
}

}  // namespace
