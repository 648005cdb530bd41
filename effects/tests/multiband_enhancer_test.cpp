// The multiband stereo enhancer: the factory's preset, latency, meters,
// graph points, the engine rows and blocks at the reported latency.
#include "effects/enhancers/multiband_enhancer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp_alloc_probe.h"
#include "run_flag_guard.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/graph_plot.h"
#include "effects/compute/crossover_design.h"
#include "effects/compute/goniometer.h"
#include "effects/compute/remez.h"
#include "effects/compute/stereo_blocks.h"
#include "engine/storage/progress.h"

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
  // reported latency. Offline the split reads its input ahead in portions
  // and adds no delay of its own; in real time it splits each block as it
  // comes and its delay is part of the latency.
  struct Case {
    bool realTime;
    int32_t block;
    int32_t latency;
  };
  const Case cases[] = {{false, 1024, 1735}, {false, 100, 1735}, {false, 300, 1735}, {false, 256, 1735},
                        {true, 1024, 57},    {true, 100, 57}};
  for (const Case& c : cases) {
    auto e = Made(7);
    e->SetBypass(true);
    TAFXStreamInfo stream = e->GetStreamInfo();
    stream.flags = c.realTime ? (stream.flags | 0x80u) : (stream.flags & ~0x80u);
    e->SetStreamInfo(stream);
    ASSERT_EQ(e->CreateEngineInterface(), 0);
    e->Interface()->ConfigureForStream(2);
    ASSERT_GT(e->Interface()->SplitDelay(), 0);
    ASSERT_EQ(e->GetLatency(nullptr), c.latency);
    EXPECT_EQ(e->Interface()->LiveDelay(), c.realTime ? e->Interface()->SplitDelay() : 0);
    uint32_t noise = 99;
    std::vector<float> in, out;
    std::vector<float> block(2 * static_cast<size_t>(c.block));
    for (int b = 0; b < 8 + 4096 / c.block; ++b) {
      for (float& x : block) {
        noise = noise * 1664525u + 1013904223u;
        x = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
      }
      in.insert(in.end(), block.begin(), block.end());
      DspAllocProbe probe;
      ASSERT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), c.block * 8, nullptr), 0);
      EXPECT_EQ(probe.Allocations(), 0u) << "block " << b;
      out.insert(out.end(), block.begin(), block.end());
    }
    const size_t lag = 2 * static_cast<size_t>(c.latency);
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_NEAR(out[i], i >= lag ? in[i - lag] : 0.0f, 1e-5f) << c.realTime << " " << c.block << " " << i;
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

namespace {

// The enhancer's dialog as the user interface would give it.
struct FakeEnhancerDialog : EngineDialog {
  static inline int made = 0, answer = 1, modal = 0;
  bool HasWindow() const override { return false; }
  bool IsVisible() const override { return false; }
  void ConfirmOk() override {}
  void DestroyWindow() override {}
  bool AttachEffect(CAudioEffect*) override { return true; }
  int DoModal() override {
    ++modal;
    return answer;
  }
  static EngineDialog* Make(EngineDialogSlot slot, CDSPEngine*) {
    if (slot != kDialogEnhancer) return nullptr;
    ++made;
    return new FakeEnhancerDialog;
  }
};

TEST(MultibandEnhancer, DialogIsMadeOnceAndAnswersItsResult) {
  // The fake's counts start afresh, also when the test is repeated.
  FakeEnhancerDialog::made = FakeEnhancerDialog::modal = 0;
  {
    // No dialog from the user interface: it cannot open, cleanly.
    auto e = Made(7);
    EXPECT_EQ(e->OpenDialog(nullptr), 3);
  }
  SetEngineDialogFactory(&FakeEnhancerDialog::Make);
  {
    auto e = Made(7);
    FakeEnhancerDialog::answer = 1;
    EXPECT_EQ(e->OpenDialog(nullptr), 2);
    FakeEnhancerDialog::answer = 2;
    EXPECT_EQ(e->OpenDialog(nullptr), 3);
    EXPECT_EQ(FakeEnhancerDialog::made, 1);  // kept by the engine
    EXPECT_EQ(FakeEnhancerDialog::modal, 2);
    // The engine's enhancer buffers, which the dialog draws from, exist
    // for the split: taps and curves of all three bands.
    EnhancerState* st = e->Interface()->Engine()->Enhancer();
    ASSERT_NE(st, nullptr);
    EXPECT_GE(st->workLength, 4102);
    EXPECT_TRUE(st->work[0].Present());
    EXPECT_TRUE(st->taps[5].Present());
    EXPECT_TRUE(st->curves[11].Present());
  }
  SetEngineDialogFactory(nullptr);
}

}  // namespace

namespace {

// The taps a design leaves in "kof1" and "kof2", and the tap counts the
// latency is reported from.
TEST(MultibandEnhancer, CrossoverDesignIsKeptByTheEffect) {
  struct Case {
    float freq1;
    int32_t taps1, taps2;
    int32_t latency;
  };
  const Case cases[] = {
      {400, 107, 5, 1735},       // the defaults
      {1000, 43, 5, 1703},       // a higher first crossover is shorter, and so is the latency
  };
  for (const Case& c : cases) {
    auto e = Made(7);
    e->SetParameterValueById(1, c.freq1, false, true);
    ASSERT_EQ(e->CreateEngineInterface(), 0);
    e->Interface()->ConfigureForStream(2);
    EXPECT_EQ(e->GetParameterValueById(24), static_cast<float>(c.taps1)) << c.freq1;
    EXPECT_EQ(e->GetParameterValueById(25), static_cast<float>(c.taps2)) << c.freq1;
    EXPECT_EQ(e->GetLatency(nullptr), c.latency) << c.freq1;
    const double f[2] = {c.freq1 / 44100.0, 8000.0 / 44100.0};
    CrossoverDesign d[2];
    DesignCrossoverEdges(f, 2, 2, kCrossoverEnhancer, d);
    // Crossover 1 the windowed sinc; the short crossover 2 Parks-McClellan.
    std::vector<float> want1(static_cast<size_t>(c.taps1)), want2(static_cast<size_t>(c.taps2));
    DesignWindowedSincLowpass(want1.data(), c.taps1, static_cast<float>(d[0].pass), static_cast<float>(d[0].stop), 0);
    ASSERT_GE(DesignRemezLowpass(want2.data(), c.taps2, static_cast<float>(d[1].pass), static_cast<float>(d[1].stop),
                                 0, 500), 0);
    int32_t n1 = 0, n2 = 0;
    const auto* kof1 = static_cast<const float*>(e->GetBufferData(0, 500, &n1));
    const auto* kof2 = static_cast<const float*>(e->GetBufferData(1, 500, &n2));
    ASSERT_TRUE(kof1 != nullptr && kof2 != nullptr && n1 == 500 && n2 == 500);
    for (int32_t i = 0; i < 500; ++i) {
      EXPECT_EQ(kof1[i], i < c.taps1 ? want1[static_cast<size_t>(i)] : 0.0f) << i;
      EXPECT_EQ(kof2[i], i < c.taps2 ? want2[static_cast<size_t>(i)] : 0.0f) << i;
    }
  }
}

// A user's stop of an offline run clears the program's run flag: from the
// next block on the enhancer leaves the material as it was (the run's tail
// untouched, its head processed); run again it processes once more. A
// playing stream never stops on the flag.
TEST(MultibandEnhancer, AClearedRunFlagLeavesTheRestOfAnOfflineRunUntouched) {
  const RunFlagRestored restore;
  for (const bool realTime : {false, true}) {
    SCOPED_TRACE(realTime ? "real time" : "offline");
    auto e = Made(7);
    e->SetParameterValueById(13, 200.0f);  // the middle band twice as wide: every block changes
    TAFXStreamInfo stream = e->GetStreamInfo();
    stream.flags = realTime ? (stream.flags | 0x80u) : (stream.flags & ~0x80u);
    e->SetStreamInfo(stream);
    ASSERT_EQ(e->CreateEngineInterface(), 0);
    e->Interface()->ConfigureForStream(2);
    uint32_t noise = 5;
    std::vector<float> block(2 * 1024), in;
    // Answers whether the block came out as it went in.
    const auto run = [&] {
      for (size_t i = 0; i < block.size(); i += 2) {
        noise = noise * 1664525u + 1013904223u;
        block[i] = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
        block[i + 1] = 0.3f * block[i];
      }
      in = block;
      EXPECT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8192, nullptr), 0);
      return block == in;
    };
    rx::ProcessRunFlag.store(1);
    for (int b = 0; b < 6; ++b) EXPECT_FALSE(run()) << "head block " << b;
    rx::ProcessRunFlag.store(0);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(run(), !realTime) << "block " << b << " after the stop";
    rx::ProcessRunFlag.store(1);
    for (int b = 0; b < 4; ++b) EXPECT_FALSE(run()) << "block " << b << " after the restart";
  }
}

}  // namespace
