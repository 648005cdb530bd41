// The multiband stereo enhancer: the factory's preset, latency, meters,
// graph points, the engine rows and blocks at the reported latency.
#include "effects/enhancers/multiband_enhancer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/graph_plot.h"
#include "effectui/compute/goniometer.h"
#include "effectui/compute/stereo_blocks.h"

namespace {

std::unique_ptr<CMultibandEnhancer> Made(int32_t format) {
  std::unique_ptr<CAudioEffect> e(CreateAudioEffect(235, nullptr, 0));
  auto* m = dynamic_cast<CMultibandEnhancer*>(e.get());
  if (m == nullptr) return nullptr;
  e.release();
  m->SetProperty(1, 44100);
  m->SetProperty(4, format);
  m->SetProperty(5, format);
  m->SetSwitchFlags(0, false);
  return std::unique_ptr<CMultibandEnhancer>(m);
}

TEST(MultibandEnhancer, FactoryPresetLatencyAndGraphPoints) {
  auto e = Made(7);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->GetEffectName(), "MB Stereo Enhancer");
  EXPECT_EQ(e->GetParameterValueById(13), 120.0f);  // "More Wide"
  EXPECT_EQ(e->GetPresetCount(), 25);
  TAFXLatencyQuery q;
  EXPECT_EQ(e->GetLatency(&q), 1735);
  EXPECT_EQ(q.latency, 1735);
  EXPECT_EQ(q.outputLatency, 1735);
  e->SetParameterValueById(7, 0.0f);
  EXPECT_EQ(e->GetLatency(nullptr), 1422);
  EXPECT_EQ(MultibandEnhancerLatency(true, 107, 5, true), 57);
  EXPECT_EQ(e->SetGraphPoint(0, 240)[0], 13);
  EXPECT_EQ(e->GetParameterValueById(13), 200.0f);
  e->SetGraphPoint(1, 120);
  EXPECT_EQ(e->GetParameterValueById(42), 50.0f);
  EXPECT_EQ(e->GetGraphPoint(1), 120.0f);
  EXPECT_EQ(e->SetGraphPoint(2, 5)[0], -1);
}

TEST(MultibandEnhancer, ParametersLandInTheirRows) {
  auto e = Made(7);
  ASSERT_EQ(e->CreateEngineInterface(), 0);
  CAECMultibandEnhancerInterface& face = *e->Interface();
  struct Case {
    int32_t id;
    float value;
    int32_t answer;
    float a, b, c;  // the slots that must hold value (NAN: not checked)
    int ai, bi, ci;
  } cases[] = {
      {12, 150, 1, 150, NAN, NAN, 0, -1, -1},  {13, 170, 1, NAN, 170, NAN, -1, 0, -1},
      {14, 30, 1, NAN, NAN, 30, -1, -1, 1},    {27, -6, 1, -6, -6, -6, 3, 3, 4},
      {39, 3, 1, 3, 3, 3, 7, 7, 8},            {42, 40, 1, NAN, NAN, 40, -1, -1, 0},
      {44, 1, 0, NAN, NAN, NAN, -1, -1, -1},   {18, 1, 0, NAN, NAN, NAN, -1, -1, -1},
  };
  for (const Case& c : cases) {
    e->SetParameterValueById(c.id, c.value, false, true);
    EXPECT_EQ(face.OnParameterChanged(c.id), c.answer) << c.id;
    if (c.ai >= 0) {
      EXPECT_EQ(face.Rows().a[c.ai], c.a) << c.id;
    }
    if (c.bi >= 0) {
      EXPECT_EQ(face.Rows().b[c.bi], c.b) << c.id;
    }
    if (c.ci >= 0) {
      EXPECT_EQ(face.Rows().c[c.ci], c.c) << c.id;
    }
  }
  EXPECT_EQ(face.OnParameterChanged(-1), 0);
  StereoSettings band3;
  face.BandSettings(3, &band3);
  EXPECT_EQ(band3.width, 30.0f);
  EXPECT_EQ(band3.routing, 3.0f);
}

TEST(MultibandEnhancer, MetersReadTheOutput) {
  auto e = Made(7);
  e->SetParameterValueById(13, 100.0f);  // neutral width: the block passes at its latency
  e->SetParameterValueById(7, 0.0f);
  ASSERT_EQ(e->CreateEngineInterface(), 0);
  e->Interface()->ConfigureForStream(2);
  const int32_t latency = e->GetLatency(nullptr);
  ASSERT_EQ(latency, 1422);
  std::vector<float> block(2 * 1024);
  float peakSeen = 0.0f;
  uint64_t allocations = 0;
  for (int b = 0; b < 4; ++b) {
    for (size_t i = 0; i < block.size(); i += 2) {
      block[i] = b == 0 && i == 0 ? 1.0f : 0.0f;
      block[i + 1] = b == 0 && i == 0 ? 0.5f : 0.0f;
    }
    DspAllocProbe probe;
    ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8192, nullptr), 0);
    if (b > 0) allocations += probe.Allocations();
    if (b == 0) {
      EXPECT_FLOAT_EQ(e->GetParameterValueById(45), 20.0f * std::log10(1.0f / 32768.0f));  // not yet out
    }
    if (b == 1) {
      EXPECT_FLOAT_EQ(block[2 * (latency - 1024)], 1.0f);
      EXPECT_FLOAT_EQ(block[2 * (latency - 1024) + 1], 0.5f);
      EXPECT_NEAR(e->GetParameterValueById(45), 20.0f * std::log10(32764.0f / 32768.0f), 1e-5f);
      EXPECT_NEAR(e->GetParameterValueById(46), 20.0f * std::log10(16384.0f / 32768.0f), 1e-4f);
      peakSeen = e->GetParameterValueById(45);
    }
  }
  EXPECT_NEAR(peakSeen, -0.001f, 0.0005f);
  EXPECT_EQ(allocations, 0u);
}

TEST(MultibandEnhancer, MiddleBandWidthReachesTheWholeSignal) {
  for (int32_t format : {7, 6}) {
    SCOPED_TRACE(format);
    auto e = Made(format);
    e->SetParameterValueById(7, 0.0f);   // the whole signal
    e->SetParameterValueById(13, 0.0f);  // mono
    ASSERT_EQ(e->CreateEngineInterface(), 0);
    e->Interface()->ConfigureForStream(2);
    const int32_t latency = e->GetLatency(nullptr);
    std::vector<float> out;
    for (int b = 0; b < 4; ++b) {
      std::vector<float> f(2 * 1024, 0.0f);
      std::vector<int16_t> w(2 * 1024, 0);
      for (int32_t i = 0; i < 1024; ++i) {
        f[2 * i] = 0.25f;
        w[2 * i] = 8192;
      }
      if (format == 7) ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(f.data()), 8192, nullptr), 0);
      else ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(w.data()), 4096, nullptr), 0);
      for (int32_t i = 0; i < 2048; ++i) out.push_back(format == 7 ? f[i] : w[i] / 32768.0f);
    }
    const size_t at = 2 * static_cast<size_t>(latency + 10);
    EXPECT_NEAR(out[at], out[at + 1], 1e-4f);
    EXPECT_GT(out[at], 0.05f);
    EXPECT_EQ(out[2 * static_cast<size_t>(latency - 10)], 0.0f);
  }
}

// Runs a tone through a switched-on enhancer and answers the output after
// `skip` frames, left channel.
std::vector<float> RunTone(CMultibandEnhancer* e, double hz, int32_t blocks, int32_t skip) {
  std::vector<float> out, block(2 * 1024);
  for (int32_t b = 0; b < blocks; ++b) {
    for (int32_t i = 0; i < 1024; ++i) {
      const float v = 0.25f * static_cast<float>(std::sin(2 * M_PI * hz * (b * 1024 + i) / 44100.0));
      block[static_cast<size_t>(2 * i)] = v;
      block[static_cast<size_t>(2 * i + 1)] = -v;
    }
    EXPECT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8192, nullptr), 0);
    for (int32_t i = 0; i < 1024; ++i)
      if (b * 1024 + i >= skip) out.push_back(block[static_cast<size_t>(2 * i)]);
  }
  return out;
}

float PeakOf(const std::vector<float>& v) {
  float p = 0.0f;
  for (float x : v) p = std::max(p, std::fabs(x));
  return p;
}

TEST(MultibandEnhancer, BandSplitSumsBackAndSoloPlaysOneBand) {
  // Bypassed with the split on: the bands sum back to the input, at the
  // reported latency.
  auto e = Made(7);
  e->SetBypass(true);
  ASSERT_EQ(e->CreateEngineInterface(), 0);
  e->Interface()->ConfigureForStream(2);
  ASSERT_GT(e->Interface()->SplitDelay(), 0);
  const int32_t latency = e->GetLatency(nullptr);
  ASSERT_EQ(latency, 1735);
  EXPECT_EQ(e->Interface()->LiveDelay(), e->Interface()->SplitDelay());
  std::vector<float> impulse(2 * 1024, 0.0f), out;
  impulse[0] = 0.5f;
  impulse[1] = -0.25f;
  for (int b = 0; b < 3; ++b) {
    std::vector<float> block = b == 0 ? impulse : std::vector<float>(2 * 1024, 0.0f);
    ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8192, nullptr), 0);
    out.insert(out.end(), block.begin(), block.end());
  }
  for (size_t i = 0; i < out.size(); ++i) {
    const float want = i == 2 * static_cast<size_t>(latency) ? 0.5f : i == 2 * static_cast<size_t>(latency) + 1 ? -0.25f : 0.0f;
    ASSERT_NEAR(out[i], want, 1e-5f) << i;
  }
  // Solo on the high band: a low tone is gone, a high one stays.
  for (double hz : {100.0, 15000.0}) {
    auto s = Made(7);
    s->SetParameterValueById(13, 100.0f);
    s->SetParameterValueById(10, 1.0f);
    s->SetParameterValueById(11, 3.0f);
    ASSERT_EQ(s->CreateEngineInterface(), 0);
    s->Interface()->ConfigureForStream(2);
    const float peak = PeakOf(RunTone(s.get(), hz, 8, 4096));
    if (hz < 1000.0) {
      EXPECT_LT(peak, 0.01f) << hz;
    } else {
      // The second crossover is short: its edge reaches into the high band.
      EXPECT_GT(peak, 0.15f) << hz;
    }
  }
}

TEST(MultibandEnhancer, StereoImageDividesTheScaleFirst) {
  const int16_t frames[4] = {1000, 3000, -32768, 32767};
  const GraphArea area{0, 0, 300, 100};  // half width 150: 65536 / 150 = 436
  int32_t xs[2], ys[2];
  ASSERT_EQ(StereoImagePoints(frames, 2, area, xs, ys), 2);
  EXPECT_EQ(xs[0], 150 + 2000 / 436);
  EXPECT_EQ(ys[0], 50 - 4000 / 1310);
  EXPECT_EQ(xs[1], 150 + 65535 / 436);
  CMultibandEnhancer e;
  EXPECT_EQ(e.DrawGraphic(0, nullptr, &area, frames, 8), -3);
}

}  // namespace

namespace {

// The peak of a quiet side signal through the whole-signal path.
float SidePeak(float maxim, uint64_t* allocations) {
  auto e = Made(7);
  e->SetParameterValueById(7, 0.0f, false, true);
  e->SetParameterValueById(13, 100.0f, false, true);
  e->SetParameterValueById(42, maxim, false, true);
  EXPECT_EQ(e->CreateEngineInterface(), 0);
  e->Interface()->ConfigureForStream(2);
  std::vector<float> block(2 * 1024);
  float peak = 0.0f;
  for (int b = 0; b < 8; ++b) {
    for (int32_t i = 0; i < 1024; ++i) {
      const float v = 0.01f * static_cast<float>(std::sin(0.05 * (b * 1024 + i)));
      block[static_cast<size_t>(2 * i)] = v;
      block[static_cast<size_t>(2 * i + 1)] = -v;
    }
    DspAllocProbe probe;
    EXPECT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8192, nullptr), 0);
    if (b > 0) *allocations += probe.Allocations();
    if (b >= 4)
      for (float x : block) peak = std::max(peak, std::isfinite(x) ? std::fabs(x) : 1e9f);
  }
  return peak;
}

TEST(MultibandEnhancer, MaximiserCompressesTheMiddleBandsSide) {
  auto e = Made(7);
  ASSERT_EQ(e->CreateEngineInterface(), 0);
  e->SetParameterValueById(13, 100.0f, false, true);
  e->SetParameterValueById(42, 60.0f, false, true);
  e->Interface()->OnParameterChanged(-1);
  // E = (1 - 0) x 60 / 4 = 15 with the split on: ratio 1.6.
  EXPECT_NEAR(e->Interface()->MaximiserSettings().ratio, 1.6f, 1e-5f);
  e->SetParameterValueById(7, 0.0f, false, true);
  e->Interface()->OnParameterChanged(-1);
  EXPECT_NEAR(e->Interface()->MaximiserSettings().ratio, 1.2f, 1e-5f);
  uint64_t allocations = 0;
  const float plain = SidePeak(0.0f, &allocations), maximised = SidePeak(60.0f, &allocations);
  EXPECT_NEAR(plain, 0.01f, 1e-4f);
  EXPECT_GT(std::fabs(maximised - plain), 0.0005f);
  EXPECT_LT(maximised, 1.0f);
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
