// The clip-state machine, the cubic bridge, the real-time declipper of the
// engine and the offline declipper.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/declip.h"
#include "effects/dsp/declip_offline.h"
#include "effects/dsp/dsp_engine.h"
#include "engine_test_link.h"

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
  // End window of 0: the bridge of a run is the line to the first sample back.
  DeclipSettings s;
  s.clipLevel = 30000;
  s.endWindow = 0;
  auto t = std::make_unique<ClipTracker>();
  RecordingSink sink;
  for (float x : ClippedRun(300, {32000, 32000, 32000, 32000})) TrackClipSample(t.get(), s, x, &sink);
  ASSERT_EQ(sink.last.size(), 4u);
  EXPECT_FLOAT_EQ(sink.last[0], 300 + (20000 - 300) / 5.0f);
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
