// The clip-state machine, the cubic bridge, the real-time declipper of the
// engine and the offline declipper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/declip.h"
#include "effects/dsp/declip_offline.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/dynamics/dynamics_effects.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "engine_test_link.h"
#include "playing_chain.h"

namespace {

class RecordingSink : public ClipRepairSink {
 public:
  std::vector<int32_t> counts;
  std::vector<float> last;
  void WriteRepair(const float* values, int32_t count) override {
    counts.push_back(count);
    last.assign(values, values + count);
  }
};

// Three quiet samples, the sample before the run, `run` samples beyond the
// level and a falling tail.
std::vector<float> ClippedRun(float before, std::vector<float> run, std::vector<float> tail = {20000, 10000, 5000, 0}) {
  std::vector<float> s = {100, 200, 300, before};
  s.insert(s.end(), run.begin(), run.end());
  s.insert(s.end(), tail.begin(), tail.end());
  return s;
}

TEST(Declip, StateMachineRepairsOnlyWhatTheRulesAllow) {
  struct Case {
    const char* name;
    std::vector<float> signal;
    int32_t confirm, window, mode;
    std::vector<int32_t> repaired;  // lengths of the repaired runs
  } cases[] = {
      {"1000 samples repaired", ClippedRun(300, std::vector<float>(1000, 32000)), 2, 0, 0, {1000}},
      {"1001 samples left", ClippedRun(300, std::vector<float>(1001, 32000)), 2, 0, 0, {}},
      // Not even the tail of the same plateau is "repaired".
      {"1500 samples left whole", ClippedRun(300, std::vector<float>(1500, 32000)), 2, 1, 0, {}},
      {"a run after a long one", [] {
         std::vector<float> s = ClippedRun(300, std::vector<float>(1200, 32000));
         const std::vector<float> next = ClippedRun(300, {32000, 32000, 32000});
         s.insert(s.end(), next.begin(), next.end());
         return s;
       }(), 2, 0, 0, {3}},
      {"shorter than confirm", ClippedRun(300, {32000, 32000}), 3, 0, 0, {}},
      // After the other sign the run only starts with its second sample.
      {"after a zero sample", ClippedRun(0, {32000, 32000, 32000}), 3, 0, 0, {3}},
      {"after the other sign", ClippedRun(-300, {32000, 32000, 32000}), 3, 0, 0, {}},
      {"end window 0 ends at the first sample back", ClippedRun(300, {32000, 32000, 32000, 32000, 32000}), 2, 0, 0, {5}},
      {"end window 1 waits for a falling pair", ClippedRun(300, {32000, 32000, 32000, 32000, 32000}), 2, 1, 0, {6}},
      {"mode 1, flat run", ClippedRun(300, {32767, 32767, 32767, 32767, 32767}), 2, 0, 1, {5}},
      {"mode 1, rounded run", ClippedRun(300, {31000, 31500, 32000, 32500, 32700}), 2, 0, 1, {}},
      {"mode 2, rounded run", ClippedRun(300, {31000, 31500, 32000, 32500, 32700}), 2, 0, 2, {}},
      {"mode 0, rounded run", ClippedRun(300, {31000, 31500, 32000, 32500, 32700}), 2, 0, 0, {5}},
      {"negative run", ClippedRun(-300, {-32000, -32000, -32000}, {-20000, -10000, -5000, 0}), 2, 1, 0, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeclipSettings s;
    s.clipLevel = 30000;
    s.confirmLength = c.confirm;
    s.endWindow = c.window;
    s.signatureMode = c.mode;
    auto t = std::make_unique<ClipTracker>();
    RecordingSink sink;
    for (float x : c.signal) TrackClipSample(t.get(), s, x, &sink);
    EXPECT_EQ(sink.counts, c.repaired);
  }
}

// Values that are no number are refused: the fields keep their defaults
// (a cast of NaN to an integer is undefined).
TEST(Declip, SettingsRefuseValuesThatAreNoNumber) {
  const DeclipSettings d;
  const DeclipSettings s = MakeDeclipSettings(NAN, NAN, NAN, NAN, NAN, NAN, NAN);
  EXPECT_EQ(s.clipLevel, d.clipLevel);
  EXPECT_EQ(s.outputGain, d.outputGain);
  EXPECT_EQ(s.confirmLength, d.confirmLength);
  EXPECT_EQ(s.endWindow, d.endWindow);
  EXPECT_EQ(s.signatureMode, d.signatureMode);
  EXPECT_FALSE(s.adjustLevel);
  EXPECT_FALSE(s.inverse);
  const DeclipSettings i = MakeDeclipSettings(-INFINITY, INFINITY, INFINITY, -INFINITY, INFINITY, 0, 0);
  EXPECT_EQ(i.clipLevel, d.clipLevel);
  EXPECT_EQ(i.confirmLength, d.confirmLength);
  // Levels far below -15 dB are reached; below the lowest they are held.
  EXPECT_NEAR(MakeDeclipSettings(-15.02f, 0, 2, 1, 0, 0, 0).clipLevel, 32768.0 * std::pow(10.0, -15.02 / 20), 0.05);
  EXPECT_NEAR(MakeDeclipSettings(-40.0f, 0, 2, 1, 0, 0, 0).clipLevel, 327.68, 0.01);
  EXPECT_NEAR(MakeDeclipSettings(-200.0f, 0, 2, 1, 0, 0, 0).clipLevel, 32768.0 * std::pow(10.0, kDeclipMinLevelDb / 20),
              0.01);
}

TEST(Declip, BridgeFollowsTheKnotsAndFallsBackToALine) {
  // A cubic through four of its own points is reproduced everywhere.
  auto f = [](float t) { return t * t * t - 2 * t + 5; };
  float out[8];
  InterpolateClipCubic(out, 8, -3, f(-3), -1, f(-1), 5, f(5), 8, f(8));
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], f(static_cast<float>(i)), 1e-3) << i;
  // Coinciding knots (n - s at -1 or -3, or s = 0) make a line from the
  // sample before the run to the one after it, never NaN.
  for (float knot : {-1.0f, -3.0f, 4.0f}) {
    InterpolateClipCubic(out, 4, -3, 0, -1, 10, knot, 99, 4, 60);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], 10 + 50 * (i + 1) / 5.0f) << knot;
  }
  // End window of 0 ends a run at the first sample back; its bridge takes
  // the nearest valid window (1) for its third knot, never two coinciding
  // knots: the same curve as window 1 over the same run.
  const std::vector<float> run = {100, 200, 300, 3000, 32000, 32000, 32000, 32000, 20000, 10000, 5000, 0};
  std::vector<float> bridges[2];
  for (int32_t window : {0, 1}) {
    DeclipSettings s;
    s.clipLevel = 30000;
    s.endWindow = window;
    auto t = std::make_unique<ClipTracker>();
    RecordingSink sink;
    for (float x : run) TrackClipSample(t.get(), s, x, &sink);
    ASSERT_EQ(sink.counts.size(), 1u) << window;
    bridges[window] = sink.last;
  }
  ASSERT_EQ(bridges[0].size(), 4u);  // ended at 20000
  ASSERT_EQ(bridges[1].size(), 5u);  // ended at 10000, the window falling
  InterpolateClipCubic(out, 4, -3, 200, -1, 3000, 3, 32000, 4, 20000);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(bridges[0][i], out[i]) << i;
}

TEST(Declip, EndWindowFollowsTheRunsSign) {
  struct Case {
    std::vector<float> values;
    float sign;
    int32_t s;
    std::vector<bool> over;
  } cases[] = {
      {{5, 4, 3}, 1, 1, {false, true, true}},
      {{5, 6, 4}, 1, 1, {false, false, true}},
      {{-5, -4, -3}, -1, 1, {false, true, true}},
      {{5, 6}, 0, 3, {true, true}},
      {{7}, 1, 0, {true}},
  };
  for (const Case& c : cases) {
    float window[kDeclipMaxEndWindow + 1];
    int32_t count = 0;
    std::vector<bool> got;
    for (float v : c.values) got.push_back(IsClipRunOver(v, c.sign, window, &count, c.s));
    EXPECT_EQ(got, c.over);
  }
}

TEST(Declip, ResetChunks) {
  struct Case {
    int32_t c;
    std::vector<int32_t> chunks;
  } cases[] = {{512, {486, 512, 512, 512, 512}},
               {1000, {22, 1000, 1000, 1000}},
               {1011, {1011, 1011, 1011}},
               {2022, {2022, 2022}},
               {4096, {4096, 2022}},
               {0, {}},
               {-5, {}}};
  for (const Case& c : cases) {
    int32_t out[8];
    const int32_t n = DeclipResetChunks(c.c, out, 8);
    EXPECT_EQ(std::vector<int32_t>(out, out + n), c.chunks) << c.c;
  }
}

std::vector<float> Sine(int32_t n, double amplitude, double period) {
  std::vector<float> s(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * M_PI * i / period));
  return s;
}

struct DeclipEngineFixture {
  CDSPEngine engine{15, 1, 0, 2048};
  SignalLink link;
  std::vector<float> out;
  explicit DeclipEngineFixture(int32_t block) {
    link.blockSamples = block;
    link.parameters = {{0, 2}, {1, 0}, {2, -0.1f}, {3, 0}, {4, 0}, {5, 1}};
    engine.SetServedEffect(&link);
    engine.SetPlanar(1);
    engine.ConfigureBuffers(-1, -1);
    out.assign(static_cast<size_t>(block), -9.0f);
    engine.Banks()->floatDestinations[0] = out.data();
  }
};

TEST(Declip, EngineResetReadsAheadAndTheFirstBlockIsTheInput) {
  DeclipEngineFixture f(512);
  f.link.signal = Sine(20000, 0.5, 100);
  f.engine.ProcessDeclipBlock(true, true, 512);
  EXPECT_EQ(f.link.reads, (std::vector<int32_t>{486, 512, 512, 512, 512}));
  EXPECT_EQ(f.link.resets, (std::vector<bool>{true, false, false, false, false}));
  for (int i = 0; i < 512; ++i) ASSERT_FLOAT_EQ(f.out[static_cast<size_t>(i)], f.link.signal[static_cast<size_t>(i)]) << i;
  // Later blocks follow without a gap and allocate nothing.
  DspAllocProbe probe;
  f.engine.ProcessDeclipBlock(true, false, 512);
  EXPECT_EQ(probe.Allocations(), 0u);
  for (int i = 0; i < 512; ++i) ASSERT_FLOAT_EQ(f.out[static_cast<size_t>(i)], f.link.signal[static_cast<size_t>(512 + i)]);
}

TEST(Declip, EngineRepairsClippedPeaksBypassAndInverse) {
  const std::vector<float> clean = Sine(20000, 1.2, 400);
  std::vector<float> clipped = clean;
  for (float& v : clipped) v = std::clamp(v, -0.9f, 0.9f);
  struct Case {
    const char* name;
    float bypass, inverse;
  } cases[] = {{"repairs", 0, 0}, {"bypass", 1, 0}, {"inverse", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeclipEngineFixture f(2048);
    f.link.signal = clipped;
    f.link.parameters[2] = 20 * std::log10(0.9f) - 0.05f;
    f.link.parameters[8] = c.bypass;
    f.link.parameters[6] = c.inverse;
    double errClipped = 0, errOut = 0;
    for (int b = 0; b < 8; ++b) {
      f.engine.ProcessDeclipBlock(true, b == 0, 2048);
      for (int i = 0; i < 2048; ++i) {
        const size_t at = static_cast<size_t>(b * 2048 + i);
        const double o = f.out[static_cast<size_t>(i)];
        if (c.inverse > 0) {
          // Only what the repair changed: nothing below the clip level.
          if (std::fabs(clipped[at]) < 0.85f) {
            ASSERT_EQ(o, 0.0) << at;
          }
          errOut += std::fabs(o);
        } else {
          errOut += (o - clean[at]) * (o - clean[at]);
        }
        errClipped += (clipped[at] - clean[at]) * (clipped[at] - clean[at]);
      }
    }
    if (c.bypass > 0) EXPECT_NEAR(errOut, errClipped, 1e-3);
    else if (c.inverse > 0) EXPECT_GT(errOut, 0.0);  // what was changed is heard
    else EXPECT_LT(errOut, errClipped * 0.2);
  }
}

// Small blocks still read the whole 2022 frames ahead at a reset, so runs
// are bridged before they are played and the delay stays what is reported.
TEST(Declip, SmallBlocksReadTheWholeLookAheadAndRepair) {
  const std::vector<float> clean = Sine(20000, 1.2, 400);
  std::vector<float> clipped = clean;
  for (float& v : clipped) v = std::clamp(v, -0.9f, 0.9f);
  for (int32_t block : {1, 3, 64, 256, 300}) {
    SCOPED_TRACE(block);
    DeclipEngineFixture f(block);
    f.link.signal = clipped;
    f.link.parameters[2] = 20 * std::log10(0.9f) - 0.05f;
    f.engine.ProcessDeclipBlock(true, true, block);
    int64_t read = 0;
    for (int32_t n : f.link.reads) read += n;
    EXPECT_EQ(read, block + 2022);
    int32_t chunks[1];
    ASSERT_EQ(DeclipResetChunks(block, chunks, 1), 1);
    EXPECT_EQ(f.link.reads.front(), chunks[0]);
    double errClipped = 0, errOut = 0;
    for (int b = 0; b * block < 8192; ++b) {
      if (b > 0) f.engine.ProcessDeclipBlock(true, false, block);
      for (int i = 0; i < block; ++i) {
        const size_t at = static_cast<size_t>(b * block + i);
        errOut += (f.out[static_cast<size_t>(i)] - clean[at]) * (f.out[static_cast<size_t>(i)] - clean[at]);
        errClipped += (clipped[at] - clean[at]) * (clipped[at] - clean[at]);
      }
    }
    EXPECT_LT(errOut, errClipped * 0.2);
  }
}

TEST(Declip, LevelAdjustmentKeepsRestoredPeaksBelowFullScale) {
  std::vector<float> clipped = Sine(40000, 1.3, 400);
  for (float& v : clipped) v = std::clamp(v, -0.98f, 0.98f);
  for (float adjust : {0.0f, 1.0f}) {
    DeclipEngineFixture f(2048);
    f.link.signal = clipped;
    f.link.parameters[2] = 20 * std::log10(0.98f) - 0.05f;
    f.link.parameters[3] = adjust;
    float peak = 0.0f;
    DspAllocProbe probe;
    for (int b = 0; b < 16; ++b) {
      f.engine.ProcessDeclipBlock(true, b == 0, 2048);
      for (float v : f.out) peak = std::max(peak, std::fabs(v));
    }
    if (adjust > 0) {
      EXPECT_LE(peak, 32767.0f / 32768.0f);
      EXPECT_GT(peak, 0.9f);
      EXPECT_EQ(probe.Allocations(), 0u);
    } else {
      EXPECT_GT(peak, 1.1f);  // restored above full scale
    }
  }
}

// A clipped sine under a little noise, so that the signal wanders back
// across the clip level before it falls for good.
std::vector<float> NoisyClippedSine(int32_t n, float level, std::vector<float>* clean) {
  *clean = Sine(n, 0.5, 331);
  uint32_t seed = 7;
  std::vector<float> clipped(clean->size());
  for (size_t i = 0; i < clean->size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    (*clean)[i] += 0.015f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    clipped[i] = std::clamp((*clean)[i], -level, level);
  }
  return clipped;
}

// The end window ("DeclipSmooth") at both ends: every window repairs the
// clipped peaks to nearer the clean signal than the clipping left them and
// adds no offset; 0 acts as the nearest valid window, not as a line.
TEST(Declip, EveryEndWindowRepairsWithoutOffset) {
  std::vector<float> clean;
  const float level = 0.18f;
  const std::vector<float> clipped = NoisyClippedSine(16 * 2048, level, &clean);
  double errClipped = 0.0;
  for (size_t i = 0; i < clipped.size(); ++i) errClipped += std::pow(clipped[i] - clean[i], 2);
  for (int32_t window : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(window);
    DeclipEngineFixture f(2048);
    f.link.signal = clipped;
    f.link.parameters[2] = 20 * std::log10(level) - 0.05f;
    f.link.parameters[5] = static_cast<float>(window);
    double err = 0.0, offset = 0.0, peak = 0.0;
    for (int b = 0; b < 16; ++b) {
      f.engine.ProcessDeclipBlock(true, b == 0, 2048);
      for (int i = 0; i < 2048; ++i) {
        const size_t at = static_cast<size_t>(b * 2048 + i);
        const double o = f.out[static_cast<size_t>(i)];
        err += (o - clean[at]) * (o - clean[at]);
        offset += o - clean[at];
        peak = std::max(peak, std::fabs(o));
      }
    }
    EXPECT_LT(err, errClipped * 0.5);
    EXPECT_LT(std::fabs(offset) / clipped.size(), 0.002);
    EXPECT_LT(peak, 0.6);  // the clean peak is 0.5: no overshoot
  }
}

float g_materialPeak = 0.0f;

// The real-time declipper repairing every clipping, at unity gain and
// without the adjustment to 0 dB.
CAudioEffect* RealtimeDeclipperForEveryClipping() {
  CAudioEffect* d = CreateAudioEffect(193, nullptr, 0);
  if (d == nullptr) return nullptr;
  d->ApplyPreset(4);
  d->SetParameterValueById(3, 0.0f);
  d->SetParameterValueById(1, 0.0f);
  return d;
}

// Material clipped at -15.02 dBFS (as after a gain change), the level
// measured from it as the dialog measures it: the declipper in a track's
// chain, prepared and run as the mix runs it, finds and repairs it at the
// play-buffer size, in single frames and in odd blocks.
TEST(Declip, AChainFindsClippingAtTheMeasuredLevelBelowFifteenDb) {
  const float level = static_cast<float>(std::pow(10.0, -15.02 / 20.0));
  const int32_t frames = 3 * 16384;
  std::vector<float> clean(static_cast<size_t>(2 * frames)), clipped(clean.size());
  for (int32_t i = 0; i < frames; ++i) {
    const double v = 0.4 * std::sin(2 * M_PI * i / 377.0) + 0.05 * std::sin(2 * M_PI * i / 91.0);
    clean[2 * i] = clean[2 * i + 1] = static_cast<float>(v);
  }
  float peak = 0.0f;
  for (size_t i = 0; i < clean.size(); ++i) {
    clipped[i] = std::clamp(clean[i], -level, level);
    peak = std::max(peak, std::fabs(clipped[i]));
  }
  g_materialPeak = peak;
  for (int32_t block : {GetPlayBufferSize(), 1, 1001}) {
    SCOPED_TRACE(block);
    CAudioEffect* d = RealtimeDeclipperForEveryClipping();
    ASSERT_NE(d, nullptr);
    SetDeclipMaterialPeakHook([](CAudioEffect*, float* p) {
      *p = g_materialPeak;
      return true;
    });
    ASSERT_EQ(d->GetEngineObject(1, nullptr), 0);
    SetDeclipMaterialPeakHook(nullptr);
    const float measured = d->GetParameterValueById(7);
    EXPECT_NEAR(measured, -15.12f, 0.01f);
    d->SetParameterValueById(2, measured);
    EXPECT_EQ(d->GetParameterValueById(2), measured);
    PlayingChain play(d);
    ASSERT_TRUE(play.Prepared());
    std::vector<float> io = clipped;
    ASSERT_TRUE(play.Run(&io, block));
    // The chain's output is late by the declipper's delay.
    const int32_t delay = d->GetLatency(nullptr);
    double errOut = 0.0, errClipped = 0.0;
    for (int32_t i = 4096; i + delay < frames; ++i) {
      const size_t at = static_cast<size_t>(2 * i);
      errOut += std::pow(io[at + 2 * static_cast<size_t>(delay)] - clean[at], 2);
      errClipped += std::pow(clipped[at] - clean[at], 2);
    }
    EXPECT_LT(errOut, errClipped * 0.2) << "delay " << delay;
  }
}

// Runs nearly as long as the longest the declipper repairs (a 14.8 Hz tone
// clipped at half its peak: about 993 samples each): in a playing chain the
// repair reaches back to the first clipped sample of every run, at the
// play-buffer size, in single frames and in odd blocks.
TEST(Declip, AChainRepairsTheWholeOfLongRuns) {
  const float level = 0.4f;
  const int32_t frames = 4 * 16384;
  std::vector<float> clipped(static_cast<size_t>(2 * frames));
  for (int32_t i = 0; i < frames; ++i) {
    const float v = static_cast<float>(0.8 * std::sin(2 * M_PI * 14.8 * i / 44100.0));
    clipped[2 * i] = clipped[2 * i + 1] = std::clamp(v, -level, level);
  }
  for (int32_t block : {GetPlayBufferSize(), 1, 1001}) {
    SCOPED_TRACE(block);
    CAudioEffect* d = RealtimeDeclipperForEveryClipping();
    ASSERT_NE(d, nullptr);
    d->SetParameterValueById(2, static_cast<float>(20.0 * std::log10(level)) - 0.01f);
    PlayingChain play(d);
    ASSERT_TRUE(play.Prepared());
    std::vector<float> io = clipped;
    ASSERT_TRUE(play.Run(&io, block));
    const int32_t delay = play.Chain()->GetLatencyFrames(true, false);
    int32_t runs = 0, left = 0, longest = 0;
    for (int32_t i = 4096; i + delay < frames;) {
      if (std::fabs(clipped[2 * i]) < level) {
        ++i;
        continue;
      }
      int32_t end = i;
      while (end < frames && std::fabs(clipped[2 * end]) >= level) ++end;
      if (end + delay >= frames) break;
      longest = std::max(longest, end - i);
      ++runs;
      // Inside the run (its first and last samples lie near the level in
      // any repair) nothing stays on the plateau.
      for (int32_t k = i + 4; k < end - 4; ++k)
        if (std::fabs(io[2 * (k + delay)]) <= level + 1e-4f) ++left;
      i = end;
    }
    EXPECT_GE(runs, 20);
    EXPECT_GT(longest, 990);
    EXPECT_LE(longest, kDeclipMaxRun);
    EXPECT_EQ(left, 0) << "samples of long runs left on the plateau, delay " << delay;
  }
}

class MemoryMaterial : public DeclipMaterial {
 public:
  std::vector<float> data;
  int32_t channels = 1;
  bool isFloat = false;
  std::vector<std::string> texts;
  int32_t Channels() override { return channels; }
  bool IsFloat() override { return isFloat; }
  bool ReadFrames(int64_t first, int32_t frames, float* out) override {
    for (int64_t i = 0; i < int64_t(frames) * channels; ++i) out[i] = data[static_cast<size_t>(first * channels + i)];
    return true;
  }
  bool WriteFrames(int64_t first, int32_t frames, const float* in) override {
    for (int64_t i = 0; i < int64_t(frames) * channels; ++i) data[static_cast<size_t>(first * channels + i)] = in[i];
    return true;
  }
  bool WriteSample(int32_t channel, int64_t frame, float value) override {
    data[static_cast<size_t>(frame * channels + channel)] = value;
    return true;
  }
  bool Progress(const char* text, double) override {
    if (texts.empty() || texts.back() != text) texts.push_back(text);
    return true;
  }
};

TEST(Declip, OfflineLevelAndRepairPasses) {
  const std::vector<float> clean = Sine(8000, 36000, 300);
  // Stereo: the left channel clipped at 30000, the right one clean and low.
  MemoryMaterial m;
  m.channels = 2;
  for (size_t i = 0; i < clean.size(); ++i) {
    m.data.push_back(std::clamp(clean[i], -30000.0f, 30000.0f));
    m.data.push_back(clean[i] * 0.1f);
  }
  OfflineDeclipSettings s;
  s.clipLevelDb = 20 * std::log10(29990.0f / 32767.0f);
  const OfflineDeclipResult r = RunOfflineDeclip(&m, s, 0, 8000);
  EXPECT_FALSE(r.stopped);
  EXPECT_GT(r.clippings, 40);
  EXPECT_LT(r.gain, 0.999f);
  EXPECT_EQ(m.texts, (std::vector<std::string>{"De-clipping (part 1 of 3)", "De-clipping (part 2 of 3)",
                                               "De-clipping (part 3 of 3)"}));
  double err = 0, before = 0;
  for (size_t i = 300; i < clean.size() - 300; ++i) {
    const double want = clean[i] * r.gain;
    err += std::pow(m.data[2 * i] - want, 2);
    before += std::pow(std::clamp(clean[i], -30000.0f, 30000.0f) * r.gain - want, 2);
    ASSERT_NEAR(m.data[2 * i + 1], clean[i] * 0.1f * r.gain, 0.05) << i;  // only scaled
  }
  EXPECT_LT(err, before * 0.2);
  EXPECT_EQ(ClippingsStatusText(r.clippings), "Clippings: " + std::to_string(r.clippings));
}

std::string g_status;

TEST(Declip, OfflineSettingsDefaultsAndStatus) {
  const OfflineDeclipSettings d = GetOfflineDeclipSettings();
  EXPECT_FLOAT_EQ(d.clipLevelDb, -0.1f);
  EXPECT_EQ(d.confirmSamples, 3);
  EXPECT_EQ(d.endWindow, 1);
  EXPECT_EQ(d.flags, 1);
  MemoryMaterial m;
  m.data = Sine(4000, 40000, 200);
  for (float& v : m.data) v = std::clamp(v, -32767.0f, 32767.0f);
  SetDeclipStatusHook([](const char* text) { g_status = text; });
  OfflineDeclipSettings s = d;
  s.flags = 0;
  SetOfflineDeclipSettings(s);
  const OfflineDeclipResult r = RunOfflineDeclip(&m, 0, 4000);
  SetDeclipStatusHook(nullptr);
  SetOfflineDeclipSettings(d);
  EXPECT_GT(r.clippings, 0);
  EXPECT_EQ(r.gain, 1.0f);
  EXPECT_EQ(g_status, "Clippings: " + std::to_string(r.clippings));
}

TEST(Declip, OfflineWithoutClippingLeavesTheMaterialAlone) {
  MemoryMaterial m;
  m.data = Sine(5000, 20000, 100);
  const std::vector<float> before = m.data;
  const OfflineDeclipResult r = RunOfflineDeclip(&m, OfflineDeclipSettings(), 0, 5000);
  EXPECT_EQ(r.clippings, 0);
  EXPECT_EQ(r.gain, 1.0f);
  EXPECT_EQ(m.data, before);
}

}  // namespace
