#include "effects/tempo/dspc4_stretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <functional>

#include "tone_measure.h"
#include "engine/core/records.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"

TEST(Dspc4Stretch, PlanFollowsQualityAndRate) {
  struct Case {
    int32_t rate, quality;
    int32_t block, window;
  } cases[] = {{22050, 1, 128, 511}, {44100, 1, 256, 1023}, {44100, 3, 1024, 2047}, {44100, 5, 4096, 4095},
               {22050, 4, 1024, 2047}, {22050, 5, 2048, 2047}};
  for (const Case& c : cases) {
    const Dspc4Plan p = PlanDspc4Stretch(10000, 1.5, c.rate, c.quality);
    EXPECT_EQ(p.blockLength, c.block) << c.rate << " " << c.quality;
    EXPECT_EQ(p.windowLength, c.window) << c.rate << " " << c.quality;
    EXPECT_EQ(p.half, (c.window - 1) / 2);
    // Hann grains half a grain apart; the matched stretch lies inside the
    // crossfade.
    EXPECT_EQ(p.grainLength, c.window + 1);
    EXPECT_EQ(p.outputHop, (c.window + 1) / 2);
    EXPECT_NEAR(p.inputHop, p.outputHop / p.stretch, 1e-9);
    EXPECT_LE(p.compared, p.outputHop);
    EXPECT_GE(p.seek, p.outputHop / 2);
  }
  EXPECT_EQ(PlanDspc4Stretch(1001, 1.5, 44100, 3).outLength, 1502);
  EXPECT_EQ(PlanDspc4Stretch(1000, 0.3333, 44100, 3).outLength, 333);
}

TEST(Dspc4Stretch, WritesTheStretchedLengthAndNoMore) {
  const auto before = rx::ProcessRunFlag.load();
  rx::ProcessRunFlag.store(1);
  const int32_t rate = 22050;
  for (double ratio : {0.8, 1.0, 1.25, 2.0}) {
    const int64_t length = 20001;
    const Dspc4Plan plan = PlanDspc4Stretch(length, ratio, rate, 1);
    EXPECT_EQ(plan.outLength, static_cast<int64_t>(length * ratio + 0.5));
    std::vector<int> hits(static_cast<size_t>(plan.outLength + 1000), 0);
    float peak = 0.0f;
    ASSERT_TRUE(RunDspc4Stretch(
        plan, length, [&](int64_t i) { return static_cast<float>(std::sin(2 * 3.14159265358979 * 440.0 * i / rate)); },
        [&](int64_t j, float v) {
          ASSERT_GE(j, 0);
          ASSERT_LT(j, plan.outLength);
          ++hits[static_cast<size_t>(j)];
          if (j > plan.outLength / 4 && j < 3 * plan.outLength / 4) peak = std::max(peak, std::fabs(v));
        }));
    // Every output sample is written once, up to the stretched length.
    int64_t written = 0;
    for (int64_t j = 0; j < plan.outLength; ++j) {
      EXPECT_LE(hits[static_cast<size_t>(j)], 1) << j;
      written += hits[static_cast<size_t>(j)];
    }
    EXPECT_GT(written, plan.outLength * 9 / 10) << ratio;
    // The windows keep a steady tone near its level.
    EXPECT_NEAR(peak, 1.0f, 0.25f) << ratio;
  }
  // A cleared continue flag stops before anything is written.
  rx::ProcessRunFlag.store(0);
  int writes = 0;
  const Dspc4Plan plan = PlanDspc4Stretch(20000, 1.5, rate, 1);
  ASSERT_TRUE(RunDspc4Stretch(plan, 20000, [](int64_t) { return 1.0f; }, [&](int64_t, float) { ++writes; }));
  EXPECT_EQ(writes, 0);
  rx::ProcessRunFlag.store(before);
}

// A time stretch must leave a steady tone's pitch alone. Grains folded into
// a block of C values and read back around a period of C + 1, jumping the
// input by C samples at each re-fold, gave a 1 kHz tone about 20/C high
// (quality 1 near 8 %, 3 near 2 %, 5 near 0.5 %).
TEST(Dspc4Stretch, KeepsThePitch) {
  const auto before = rx::ProcessRunFlag.load();
  rx::ProcessRunFlag.store(1);
  const int32_t rate = 44100;
  const double tone = 1000.0;
  const int64_t length = 2 * rate;
  const std::vector<float> in = tone_test::Tone(tone, rate, length, 0.5f);
  for (int32_t quality : {1, 3, 5}) {
    for (double ratio : {0.8, 1.25, 2.0}) {
      const Dspc4Plan plan = PlanDspc4Stretch(length, ratio, rate, quality);
      std::vector<float> out(static_cast<size_t>(2 * plan.outLength), 0.0f);
      ASSERT_TRUE(RunDspc4Stretch(
          plan, length, [&](int64_t i) { return in[static_cast<size_t>(2 * i)]; },
          [&](int64_t j, float v) { out[static_cast<size_t>(2 * j)] = out[static_cast<size_t>(2 * j + 1)] = v; }));
      // Away from the ramps at both ends the tone is the input's.
      const double f = tone_test::CrossingFrequency(out, plan.outLength / 8, plan.outLength - plan.outLength / 8, rate);
      EXPECT_NEAR(f, tone, tone * 0.002) << "quality " << quality << " ratio " << ratio;
    }
  }
  rx::ProcessRunFlag.store(before);
}

// A range shorter than one grain still has grains of its own length: a
// grain reaching past the range would read silence there, and the stretched
// output would end in a gap. Every stretch of the output keeps the tone's
// level, at the qualities whose grains are longer than the range.
TEST(Dspc4Stretch, RangesShorterThanAGrainEndWithoutAGap) {
  const auto before = rx::ProcessRunFlag.load();
  rx::ProcessRunFlag.store(1);
  const int32_t rate = 44100;
  const struct {
    int64_t length;
    int32_t quality;
    double ratio;
  } cases[] = {{600, 1, 1.5}, {600, 1, 2.0}, {2000, 5, 1.5}, {4000, 5, 2.0}, {3000, 3, 0.8}, {64, 1, 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " frames, quality " << c.quality << ", ratio " << c.ratio);
    const Dspc4Plan plan = PlanDspc4Stretch(c.length, c.ratio, rate, c.quality);
    EXPECT_EQ(plan.outLength, static_cast<int64_t>(static_cast<double>(c.length) * c.ratio + 0.5));
    std::vector<float> out(static_cast<size_t>(plan.outLength), 0.0f);
    ASSERT_TRUE(RunDspc4Stretch(
        plan, c.length, [&](int64_t i) { return 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / rate)); },
        [&](int64_t j, float v) { out[static_cast<size_t>(j)] = v; }));
    // Every stretch of a millisecond and a half (over a period of the tone)
    // has the tone's level: 0.5 / sqrt(2), within a third.
    const int64_t piece = std::min<int64_t>(66, plan.outLength / 2);
    for (int64_t at = 0; at + piece <= plan.outLength; at += piece / 2) {
      double energy = 0.0;
      for (int64_t j = at; j < at + piece; ++j) energy += static_cast<double>(out[j]) * out[j];
      ASSERT_GT(std::sqrt(energy / static_cast<double>(piece)), 0.5 / std::sqrt(2.0) * 0.66) << "at " << at;
    }
  }
  rx::ProcessRunFlag.store(before);
}

namespace {

class Dspc4Tracks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rx::InitSystemBase(), 1);
    rx::SetPageLimit(15);
    rx::ProcessRunFlag.store(1);
  }
  void TearDown() override {
    for (rx::SampleInfo* s : samples_) rx::DeleteSample(nullptr, s, 0);
    rx::FreeSystemBase();
    rx::ProcessRunFlag.store(1);  // the program starts with it set
  }
  rx::SampleInfo* MakeStereo16(int64_t frames, const std::function<float(int64_t, int)>& value) {
    rx::SampleRequest req;
    req.frames = frames;
    req.bits = 16;
    req.flags = rx::kSiRam | rx::kSiStereo;
    rx::SampleInfo* s = rx::CreateSample(nullptr, req, "", 1);
    if (!s) return nullptr;
    samples_.push_back(s);
    rx::VPointer* vp = rx::CreateVPointerAuto(s, 0, rx::kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < frames; ++i)
      for (int c = 0; c < 2; ++c) rx::WriteVPointerSample(vp, value(i, c));
    rx::FreeVPointer(vp, __FILE__, __LINE__);
    return s;
  }
  std::vector<rx::SampleInfo*> samples_;
};

}  // namespace

TEST_F(Dspc4Tracks, StereoChannelsAreStretchedOneByOne) {
  const int64_t frames = 8000;
  rx::SampleInfo* src = MakeStereo16(frames, [](int64_t i, int c) {
    return c == 0 ? static_cast<float>(8000.0 * std::sin(2 * 3.14159265358979 * 440.0 * i / 22050)) : 0.0f;
  });
  rx::SampleInfo* dst = MakeStereo16(2 * frames, [](int64_t, int) { return 1000.0f; });
  ASSERT_NE(src, nullptr);
  ASSERT_NE(dst, nullptr);
  for (int channel : {0, 1})
    EXPECT_EQ(DSPC4TimeStretch(src, dst, 0, 0, frames, 0, 0, 1.5, 22050, 0, 1, 2, channel), 1);
  const int64_t out = PlanDspc4Stretch(frames, 1.5, 22050, 1).outLength;
  rx::VPointer* vp = rx::CreateVPointerAuto(dst, 0, 0, __FILE__, __LINE__, 0);
  float peakLeft = 0.0f, peakRight = 0.0f;
  for (int64_t i = 0; i < 2 * frames; ++i) {
    const float l = rx::ReadVPointerSample(vp), r = rx::ReadVPointerSample(vp);
    if (i >= out) {
      ASSERT_EQ(l, 1000.0f) << i;  // nothing beyond the stretched length
      ASSERT_EQ(r, 1000.0f) << i;
    } else if (i > out / 4 && i < 3 * out / 4) {
      peakLeft = std::max(peakLeft, std::fabs(l));
      peakRight = std::max(peakRight, std::fabs(r));
    }
  }
  rx::FreeVPointer(vp, __FILE__, __LINE__);
  EXPECT_NEAR(peakLeft, 8000.0f, 2000.0f);
  EXPECT_LE(peakRight, 2.0f);
  EXPECT_EQ(DSPC4TimeStretch(nullptr, dst, 0, 0, frames, 0, 0, 1.5, 22050, 0, 1, 2, 0), 0);
}
