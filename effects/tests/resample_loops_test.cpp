#include "effects/resample/resample_loops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "effects/resample/resample_settings.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/dither.h"
#include "engine/storage/cursor.h"
#include "engine/storage/cursor_crossfade.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"

namespace {

using namespace rx;

class ResampleLoops : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitSystemBase(), 1);
    SetPageLimit(15);
    SetDitherSettings({0.0f, kDitherNone});  // no dither: exact values
    SetupDitherNoise();
    ProcessRunFlag.store(1);
    SpliceFadeLength = 0;
  }
  void TearDown() override {
    for (SampleInfo* s : samples_) DeleteSample(nullptr, s, 0);
    FreeSystemBase();
    ProcessRunFlag.store(1);  // the program starts with it set
    SpliceFadeLength = 0;
  }
  // Channels 1 (mono) or 2 (interleaved stereo); value(frame, channel).
  SampleInfo* Make(int64_t frames, int channels, int bits, const std::function<float(int64_t, int)>& value) {
    SampleRequest req;
    req.frames = frames;
    req.bits = bits;
    req.flags = kSiRam | (channels == 2 ? kSiStereo : kSiMono);
    SampleInfo* s = CreateSample(nullptr, req, "", 1);
    if (s == nullptr) return nullptr;
    samples_.push_back(s);
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) WriteVPointerSample(vp, value(i, c));
    FreeVPointer(vp, __FILE__, __LINE__);
    return s;
  }
  static std::vector<float> Values(SampleInfo* s) {
    std::vector<float> v(static_cast<size_t>(s->si_Size));
    VPointer* vp = CreateVPointerAuto(s, 0, 0, __FILE__, __LINE__, 0);
    for (float& x : v) x = ReadVPointerSample(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    return v;
  }
  std::vector<SampleInfo*> samples_;
};

float Ramp(int64_t i, int) { return static_cast<float>(i * 10); }

TEST_F(ResampleLoops, LinearAtUnityDropsTheFirstSample) {
  SampleInfo* src = Make(200, 1, 16, Ramp);
  SampleInfo* dst = Make(150, 1, 16, [](int64_t, int) { return -1.0f; });
  ResampleLinear16(src, dst, 0, 0, 1.0);
  const std::vector<float> out = Values(dst);
  for (int k = 0; k < 150; ++k) ASSERT_EQ(out[k], (k + 1) * 10.0f) << k;
  // The 8-bit loop leaves the last destination frame as it was.
  SampleInfo* src8 = Make(50, 1, 8, [](int64_t i, int) { return static_cast<float>(i); });
  SampleInfo* dst8 = Make(20, 1, 8, [](int64_t, int) { return -7.0f; });
  ResampleLinear8(src8, dst8, 0, 0, 1.0);
  const std::vector<float> out8 = Values(dst8);
  EXPECT_EQ(out8[0], Values(src8)[1]);
  EXPECT_EQ(out8[19], -7.0f);
}

TEST_F(ResampleLoops, LinearRangeLengthAndStereoPositions) {
  SampleInfo* src = Make(1000, 2, 16, [](int64_t i, int c) { return c ? -static_cast<float>(i) : static_cast<float>(i); });
  SampleInfo* dst = Make(1000, 2, 16, [](int64_t, int) { return 5.0f; });
  ResampleLinear16Range(src, dst, 100, 300, 10, 0, 0, 0.5);
  const std::vector<float> out = Values(dst);
  EXPECT_EQ(out[2 * 9], 5.0f);  // before destStart
  // Output k lies at input 100 + (k + 1) x 2.
  for (int k = 0; k < 100; ++k) {
    ASSERT_EQ(out[2 * (10 + k)], 100.0f + 2 * (k + 1)) << k;
    ASSERT_EQ(out[2 * (10 + k) + 1], -(100.0f + 2 * (k + 1))) << k;
  }
  EXPECT_EQ(out[2 * 110], 5.0f);  // (300 - 100) x 0.5 = 100 frames written
}

TEST_F(ResampleLoops, SincWithoutTapsIsLinear) {
  SampleInfo* src = Make(3000, 1, 16, [](int64_t i, int) { return std::round(8000.0f * std::sin(i * 0.05f)); });
  for (double x : {0.75, 1.5}) {
    SampleInfo* lin = Make(6000, 1, 16, [](int64_t, int) { return 0.0f; });
    SampleInfo* sinc = Make(6000, 1, 16, [](int64_t, int) { return 0.0f; });
    ResampleLinear16Range(src, lin, 0, 2000, 0, 0, 0, x);
    if (x <= 1) {
      ResampleSincDown(src, sinc, 0, 2000, 0, 0, 0, x, 0);
    } else {
      ResampleSincUp(src, sinc, 0, 2000, 0, 0, 0, x, 0);
    }
    const std::vector<float> a = Values(lin), b = Values(sinc);
    const int n = static_cast<int>(2000 * x);
    // The linear loop's output k lies at (k + 1) / x, the sinc loop's at
    // k / x; beyond that they differ only in the 20-bit truncation of the
    // linear step (and past the range's last frame, which the sinc loop
    // holds where the linear one reads on).
    EXPECT_EQ(b[0], 0.0f);
    for (int k = 1; k < n && k / x <= 1999.0; ++k) ASSERT_NEAR(a[k - 1], b[k], 3.0f) << "x " << x << " at " << k;
    EXPECT_EQ(b[n + 1], 0.0f);
  }
}

TEST_F(ResampleLoops, SincKeepsLowTonesAndWritesItsCount) {
  SampleInfo* src = Make(4000, 2, 16, [](int64_t i, int c) {
    return std::round(10000.0f * static_cast<float>(std::sin(i * 0.02 + c)));
  });
  for (const auto& [x, up] : {std::pair{0.5, false}, std::pair{2.0, true}}) {
    SampleInfo* dst = Make(9000, 2, 16, [](int64_t, int) { return 0.0f; });
    if (up) {
      ResampleSincUp(src, dst, 0, 3000, 0, 0, 0, x, 32);
    } else {
      ResampleSincDown(src, dst, 0, 3000, 0, 0, 0, x, 32);
    }
    const std::vector<float> out = Values(dst);
    const int n = static_cast<int>(3000 * x);
    float peak = 0;
    for (int k = n / 4; k < n; ++k) peak = std::max(peak, std::fabs(out[2 * k]));
    EXPECT_NEAR(peak, 10000.0f, 600.0f) << x;
    EXPECT_NE(out[2 * (n - 1)], 0.0f);
    EXPECT_EQ(out[2 * n + 2], 0.0f);
  }
}

// The sinc loops put what is at input frame i at output frame i x: an
// impulse and a step edge land there within a frame, whatever the taps
// (the filter's delay of taps / 2 is taken up, not dropped as taps
// results). And they read only the range: a steady level between loud
// frames just outside it comes out steady, at unity gain, to its last frame.
TEST_F(ResampleLoops, SincOutputLandsWhereItsInputWasAndReadsOnlyTheRange) {
  constexpr int64_t kLeft = 100, kFrames = 2000, kImpulse = 700, kEdge = 1300;
  const struct {
    double x;
    int taps;
  } cases[] = {{1.0, 24}, {1.0, 8}, {0.5, 24}, {0.8, 32}, {1.25, 24}, {2.0, 24}, {2.0, 1}, {441.0 / 480.0, 24}};
  auto run = [&](SampleInfo* src, SampleInfo* dst, double x, int taps) {
    if (x > 1.0) {
      ResampleSincUp(src, dst, kLeft, kLeft + kFrames, 0, 0, 0, x, taps);
    } else {
      ResampleSincDown(src, dst, kLeft, kLeft + kFrames, 0, 0, 0, x, taps);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << ", " << c.taps << " taps");
    const int64_t n = static_cast<int64_t>(kFrames * c.x);
    // An impulse (wide enough to pass the low-pass going down) and, later,
    // a step from 0 to 8000; frames outside the range are loud.
    SampleInfo* src = Make(kLeft + kFrames + 50, 1, 16, [](int64_t i, int) {
      if (i < kLeft || i >= kLeft + kFrames) return -30000.0f;
      const int64_t f = i - kLeft;
      if (f >= kImpulse - 1 && f <= kImpulse + 1) return f == kImpulse ? 20000.0f : 10000.0f;
      return f >= kEdge ? 8000.0f : 0.0f;
    });
    SampleInfo* dst = Make(n + 10, 1, 16, [](int64_t, int) { return 0.0f; });
    run(src, dst, c.x, c.taps);
    const std::vector<float> out = Values(dst);
    int64_t peak = 0;
    for (int64_t k = 1; k < n; ++k)
      if (out[k] > out[peak]) peak = k;
    EXPECT_NEAR(static_cast<double>(peak), kImpulse * c.x, 1.0);
    int64_t rise = 0;  // the first frame past half the step
    for (int64_t k = static_cast<int64_t>((kImpulse + 50) * c.x); k < n && rise == 0; ++k)
      if (out[k] >= 4000.0f) rise = k;
    EXPECT_NEAR(static_cast<double>(rise), kEdge * c.x, 1.0);
    // To the last frame the level of the range's end, nothing of the loud
    // frames behind it.
    for (int64_t k = static_cast<int64_t>((kEdge + 60) * c.x); k < n; ++k) ASSERT_NEAR(out[k], 8000.0f, 2.0f) << k;
    EXPECT_EQ(out[n], 0.0f);
    // The start: the level the range starts with, not the frames before it.
    for (int64_t k = 0; k < static_cast<int64_t>((kImpulse - 60) * c.x); ++k) ASSERT_NEAR(out[k], 0.0f, 2.0f) << k;
  }
}

TEST_F(ResampleLoops, SpliceKeepsLengthPitchAndChannels) {
  SpliceFadeLength = 20;
  // Left positive, right negative: a swapped pair would show at once.
  auto value = [](int64_t i, int c) {
    const float v = std::round(3000.0f + 2000.0f * static_cast<float>(std::sin(i * 0.1)));
    return c ? -v : v;
  };
  SampleInfo* src = Make(2000, 2, 16, value);
  for (double x : {0.6, 1.7, 1.0}) {
    SampleInfo* dst = Make(4000, 2, 16, [](int64_t, int) { return 0.0f; });
    SpliceStretch16(src, dst, 0, 0, x);
    const std::vector<float> out = Values(dst);
    const int64_t end = static_cast<int64_t>(x * 4000);  // output values
    for (int64_t i = 0; i + 1 < end; i += 2) {
      ASSERT_GT(out[i], 0.0f) << "x " << x << " frame " << i / 2;
      ASSERT_LT(out[i + 1], 0.0f) << "x " << x << " frame " << i / 2;
    }
    if (end < 8000) {
      EXPECT_EQ(out[end], 0.0f) << x;
    }
    if (x == 1.0) {
      EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 4000), Values(src));
    }
  }
}

TEST_F(ResampleLoops, HugeSpliceFactorWritesNothing) {
  SampleInfo* src = Make(100, 1, 16, Ramp);
  SampleInfo* dst = Make(100, 1, 16, [](int64_t, int) { return 3.0f; });
  for (double x : {250.5, 1000.0}) {
    SpliceStretch16(src, dst, 0, 0, x);
    SpliceStretch16Range(src, dst, 0, 100, 0, 0, 0, x);
    SpliceStretch8(src, dst, 0, 0, x);
  }
  for (float v : Values(dst)) ASSERT_EQ(v, 3.0f);
}

TEST_F(ResampleLoops, StoppedRunWritesNothingMore) {
  SampleInfo* src = Make(100, 1, 16, Ramp);
  SampleInfo* dst = Make(100, 1, 16, [](int64_t, int) { return 3.0f; });
  ProcessRunFlag.store(0);
  ResampleLinear16(src, dst, 0, 0, 1.0);
  ResampleSincDown(src, dst, 0, 100, 0, 0, 0, 0.5, 8);
  SpliceStretch16(src, dst, 0, 0, 0.5);
  for (float v : Values(dst)) ASSERT_EQ(v, 3.0f);
}

// ---- shared values without a dialog ---------------------------------------------------------

TEST(ResampleSettingsTest, AlgorithmNamesAndPermissions) {
  const struct {
    int index;
    const char* text;
    int kind;
  } cases[] = {{1, "Resample", 0}, {2, "Standard", 2}, {8, "Multiband beatmarker stretching", 6}, {5, nullptr, 1}};
  for (const auto& c : cases) {
    int kind = -1;
    const char* name = GetStretchAlgorithmName(c.index, &kind);
    ASSERT_NE(name, nullptr);
    if (c.text) {
      EXPECT_STREQ(name, c.text);
    }
    EXPECT_EQ(kind, c.kind);
  }
  for (int index : {0, 9, -1}) {
    int kind = -1;
    EXPECT_EQ(GetStretchAlgorithmName(index, &kind), nullptr);
    EXPECT_EQ(kind, 0);
  }
  const struct {
    int flags, kind, allowed;
  } allowed[] = {{0x100, 5, 1}, {0x1, 5, 0}, {0x1, 7, 0}, {0x1, 4, 1}, {0, 6, 1}, {0xFF, 8, 1}};
  for (const auto& a : allowed) EXPECT_EQ(IsStretchAlgorithmAllowed(a.flags, a.kind), a.allowed);
}

TEST(ResampleSettingsTest, ProcessingLengthAndRateFollowTheProjectKind) {
  ProjektInfo source{};
  source.pi_Rate = 32000;
  ProjektInfo p{};
  ListInit(&p.pi_Samples, &p.pi_Mode);
  p.pi_Rate = 44100;
  p.pi_RangeInfo.ri_Left = 100;
  p.pi_RangeInfo.ri_Right = 350;
  SampleInfo track{};
  ListInit(&track.si_Objects, &track.si_ObjectCount);
  ListAddTail(&p.pi_Samples, &track.node, &p.pi_Mode, 0);
  PlayListEntry object{};
  object.ple_Kind = kEntryObject;
  object.ple_SourceOffset = 1000;
  object.ple_SourceEnd = 1800;
  object.ple_PI = &source;
  ListAddTail(&track.si_Objects, &object.node, &track.si_ObjectCount, 0);
  const struct {
    int32_t kind;
    uint32_t flags;
    uint32_t objectFlags;
    int64_t length;
    int rate;
  } cases[] = {
      {kProjektWave, 0, 1, 250, 44100},            // the marked range
      {kProjektVirtual, kPiWaveView, 1, 250, 32000},  // shown as its wave: the range
      {kProjektVirtual, 0, 1, 800, 32000},         // the selected object's source extent and rate
      {kProjektVirtual, 0, 0, 0, 44100},           // nothing selected
  };
  for (const auto& c : cases) {
    p.pi_Kind = c.kind;
    p.pi_Flags = c.flags;
    object.ple_Flags = c.objectFlags;
    EXPECT_EQ(GetProcessingLength(&p), c.length) << c.kind << " " << c.flags << " " << c.objectFlags;
    EXPECT_EQ(GetProcessingSampleRate(&p), c.rate) << c.kind << " " << c.flags << " " << c.objectFlags;
  }
}

TEST(ResampleSettingsTest, SnapshotComparesEveryValue) {
  RememberResampleSettings();
  EXPECT_EQ(ResampleSettingsUnchanged(), 1);
  ResampleSettings.sincTaps += 1;
  EXPECT_EQ(ResampleSettingsUnchanged(), 0);
  RememberResampleSettings();
  ResampleSettings.formant = 0.5f;
  EXPECT_EQ(ResampleSettingsUnchanged(), 0);
  ResampleSettings = ResampleSettingsValues{};
  RememberResampleSettings();
  EXPECT_EQ(GetProcessingLength(nullptr), 0);
  EXPECT_EQ(GetProcessingSampleRate(nullptr), 0);
}

}  // namespace

namespace {

// Each loop writes exactly floor(frames x factor) frames from destStart on,
// at factors below, at and above 1 and at rate changes between common
// rates (lengths worked out by hand): the last frame is written, the frame
// after it and the frame before destStart keep their values, and each side
// stays on its side. The source's range starts inside the track.
TEST_F(ResampleLoops, EachLoopWritesFramesTimesFactorAndNotOneMore) {
  enum Loop { kLinear, kSincDown, kSincUp, kSplice };
  struct Case {
    Loop loop;
    int64_t frames;
    double x;
    int64_t written;
  } cases[] = {
      {kLinear, 300, 0.5, 150},   {kLinear, 301, 0.5, 150},    {kLinear, 200, 1.5, 300},
      {kLinear, 201, 1.5, 301},   {kLinear, 333, 0.75, 249},   {kLinear, 100, 2.5, 250},
      {kLinear, 441, 160.0 / 441.0, 160},  {kLinear, 480, 441.0 / 480.0, 441},
      {kSincDown, 300, 0.5, 150}, {kSincDown, 301, 0.5, 150},  {kSincDown, 333, 0.75, 249},
      {kSincDown, 120, 1.0 / 3.0, 40}, {kSincDown, 480, 441.0 / 480.0, 441},
      {kSincUp, 200, 1.5, 300},   {kSincUp, 201, 1.5, 301},    {kSincUp, 100, 2.5, 250},
      {kSincUp, 441, 480.0 / 441.0, 480},
      {kSplice, 300, 0.5, 150},   {kSplice, 200, 1.5, 300},    {kSplice, 100, 2.5, 250},
      {kSplice, 120, 1.0 / 3.0, 40}, {kSplice, 332, 0.75, 249},
  };
  constexpr int64_t kLeft = 7, kDest = 5;
  constexpr float kUntouched = 7.0f;
  // Left positive, right negative, never the untouched value.
  SampleInfo* src = Make(kLeft + 500, 2, 16, [](int64_t i, int c) {
    const float v = 1000.0f + 10.0f * static_cast<float>(i);
    return c ? -v : v;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE("loop " + std::to_string(c.loop) + ", " + std::to_string(c.frames) + " frames x " +
                 std::to_string(c.x));
    SampleInfo* dst = Make(kDest + c.written + 10, 2, 16, [](int64_t, int) { return kUntouched; });
    const int64_t right = kLeft + c.frames;
    switch (c.loop) {
      case kLinear: ResampleLinear16Range(src, dst, kLeft, right, kDest, 0, 0, c.x); break;
      case kSincDown: ResampleSincDown(src, dst, kLeft, right, kDest, 0, 0, c.x, 8); break;
      case kSincUp: ResampleSincUp(src, dst, kLeft, right, kDest, 0, 0, c.x, 8); break;
      case kSplice: SpliceStretch16Range(src, dst, kLeft, right, kDest, 0, 0, c.x); break;
    }
    const std::vector<float> out = Values(dst);
    auto at = [&](int64_t frame, int side) { return out[static_cast<size_t>(2 * frame + side)]; };
    for (int side : {0, 1}) {
      EXPECT_EQ(at(kDest - 1, side), kUntouched) << "side " << side;
      EXPECT_EQ(at(kDest + c.written, side), kUntouched) << "side " << side;
    }
    // Every loop gives the source's sign from the first frame to the last:
    // the sinc loops' filter meets the range's own edge frames, not silence.
    for (int64_t f = kDest; f < kDest + c.written; ++f) {
      ASSERT_NE(at(f, 0), kUntouched) << "frame " << f;
      ASSERT_NE(at(f, 1), kUntouched) << "frame " << f;
      ASSERT_GT(at(f, 0), 0.0f) << "frame " << f;
      ASSERT_LT(at(f, 1), 0.0f) << "frame " << f;
    }
  }
}

// The crossfades of the splice loops: the first cursor's value falls to 0
// as the second's rises, in Q15 steps of 2^31 / n for 8- and 16-bit
// material and in float otherwise, all three cursors moving on; an abort
// ends a fade where it is, and a missing cursor or an empty fade writes
// nothing.
TEST_F(ResampleLoops, CrossfadeCursorsFadeLinearlyAndStopWhenAborted) {
  const struct {
    int bits;
    std::vector<float> expected;  // from 10000 into -10000 over four samples
  } cases[] = {{16, {10000, 5000, 0, -5000}}, {8, {100, 50, 0, -50}}, {32, {10000, 5000, 0, -5000}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const float level = c.bits == 8 ? 100.0f : 10000.0f;
    SampleInfo* a = Make(6, 1, c.bits, [&](int64_t, int) { return level; });
    SampleInfo* b = Make(6, 1, c.bits, [&](int64_t, int) { return -level; });
    SampleInfo* d = Make(6, 1, c.bits, [](int64_t, int) { return 7.0f; });
    VPointer* va = CreateVPointerAuto(a, 0, 0, __FILE__, __LINE__, 0);
    VPointer* vb = CreateVPointerAuto(b, 0, 0, __FILE__, __LINE__, 0);
    VPointer* vd = CreateVPointerAuto(d, 0, kCursorWrite, __FILE__, __LINE__, 0);
    auto fade = c.bits == 16 ? CrossfadeCursors16 : c.bits == 8 ? CrossfadeCursors8 : CrossfadeCursorsAuto;
    EXPECT_EQ(fade(va, vb, vd, 4), 4);
    EXPECT_EQ(fade(va, nullptr, vd, 2), 0);
    EXPECT_EQ(fade(va, vb, vd, 0), 0);
    ProcessRunFlag.store(0);
    EXPECT_EQ(fade(va, vb, vd, 2), 0);
    ProcessRunFlag.store(1);
    FreeVPointer(va, __FILE__, __LINE__);
    FreeVPointer(vb, __FILE__, __LINE__);
    FreeVPointer(vd, __FILE__, __LINE__);
    std::vector<float> want = c.expected;
    want.insert(want.end(), {7.0f, 7.0f});  // the cursors stopped after the fade
    EXPECT_EQ(Values(d), want);
  }
}

}  // namespace
