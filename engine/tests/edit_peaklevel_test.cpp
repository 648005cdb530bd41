// The peak of a sample range: mono, one channel of stereo, both channels,
// read value by value or from the overview.
#include <gtest/gtest.h>

#include <vector>

#include "engine/import/sampledata.h"
#include "engine/project/overview.h"
#include "engine/services/edit_peaklevel.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

class PeakLevelTest : public projecttest::ProjectTest {};

TEST_F(PeakLevelTest, MonoRangesOnTheirOwnAndOnFullScale) {
  ProjektInfo* mono = Wave("mono", 100);
  std::vector<int16_t> v(100, 10);
  v[20] = -32768;
  v[60] = 5000;
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(mono, 0), 0, v.data(), 200));
  SampleInfo* s = GetProjektSample(mono, 0);
  struct Case {
    int64_t from, to;
    double peak;
  } cases[] = {{0, 100, 32768}, {21, 100, 5000}, {61, 100, 10}, {50, 50, 0}, {90, 10, 0}, {95, 500, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(MeasurePeakLevel(mono, s, c.from, c.to, 0, 0), c.peak) << c.from;
    EXPECT_EQ(MeasurePeakLevel(mono, s, c.from, c.to, 0, 1), c.peak / 32768.0) << c.from;
  }
  // A mono track has no channel to choose; a track flagged unmeasurable none.
  EXPECT_EQ(MeasurePeakLevel(mono, s, 0, 100, kChannelModeRight, 0), 32768.0);
  double l = -1, r = -1;
  EXPECT_FALSE(MeasureStereoPeakLevels(mono, s, 0, 50, &l, &r, 0));
  EXPECT_EQ(l, 0.0);
  s->si_Flags2 |= 0x20;
  EXPECT_EQ(MeasurePeakLevel(mono, s, 0, 100, 0, 0), 0.0);
}

TEST_F(PeakLevelTest, StereoChannelsAndWidths) {
  ProjektInfo* stereo = Wave("stereo", 50, 44100, 16, kSiRam | kSiStereo, 1);
  SampleInfo* s = GetProjektSample(stereo, 0);
  ASSERT_EQ(s->si_Channels, 2);
  std::vector<int16_t> v(100, 0);
  v[2 * 5] = 300;         // left
  v[2 * 15 + 1] = -700;   // right
  ASSERT_TRUE(WriteSampleValues(s, 0, v.data(), 200));
  double l = 0, r = 0;
  EXPECT_TRUE(MeasureStereoPeakLevels(stereo, s, 0, 50, &l, &r, 0));
  EXPECT_EQ(l, 300.0);
  EXPECT_EQ(r, 700.0);
  EXPECT_TRUE(MeasureStereoPeakLevels(stereo, s, 6, 50, &l, &r, 0));
  EXPECT_EQ(l, 0.0);
  EXPECT_FALSE(MeasureStereoPeakLevels(stereo, s, 40, 40, &l, &r, 0));
  EXPECT_EQ(MeasurePeakLevel(stereo, s, 0, 50, kChannelModeLeft, 0), 300.0);
  EXPECT_EQ(MeasurePeakLevel(stereo, s, 0, 50, kChannelModeRight, 0), 700.0);
  EXPECT_EQ(MeasurePeakLevel(stereo, s, 0, 50, 0, 0), 700.0);

  // 8-bit on 0..128, float on 2^23 natively and as stored on full scale.
  ProjektInfo* eight = Wave("eight", 10, 44100, 8);
  const int8_t b[10] = {0, 0, -128, 5, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(eight, 0), 0, b, 10));
  EXPECT_EQ(MeasurePeakLevel(eight, GetProjektSample(eight, 0), 0, 10, 0, 0), 128.0);
  EXPECT_EQ(MeasurePeakLevel(eight, GetProjektSample(eight, 0), 0, 10, 0, 1), 1.0);
  ProjektInfo* flt = Wave("float", 10, 44100, 32);
  const float f[10] = {0, 0, 0, -0.5f, 0.25f, 0, 0, 0, 0, 0};
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(flt, 0), 0, f, 40));
  EXPECT_EQ(MeasurePeakLevel(flt, GetProjektSample(flt, 0), 0, 10, 0, 0), 0.5 * 8388608.0);
  EXPECT_EQ(MeasurePeakLevel(flt, GetProjektSample(flt, 0), 0, 10, 0, 1), 0.5);
}

// Up to 32000 frames every value is read; one frame more and the whole
// blocks in between come from the overview. Both give the same peak, for
// mono and for either channel of stereo, and a peak hidden in the middle
// of a long range is found only through the overview's value.
TEST_F(PeakLevelTest, LongRangesReadTheOverviewAndAgreeWithTheValues) {
  for (bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    const int64_t frames = 70000;
    ProjektInfo* p = Wave(stereo ? "long2" : "long1", frames, 44100, 16, kSiRam | (stereo ? kSiStereo : kSiMono), 1);
    SampleInfo* s = GetProjektSample(p, 0);
    const int ch = stereo ? 2 : 1;
    std::vector<int16_t> v(static_cast<size_t>(frames * ch));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    v[static_cast<size_t>(20000 * ch)] = 12000;             // left / mono, in a whole block
    if (stereo) v[static_cast<size_t>(20500 * 2 + 1)] = -15000;  // right
    ASSERT_TRUE(WriteSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
    BuildPeakSample(s, 0, s->si_Size, 0, nullptr, 0);
    struct Case {
      int64_t from, to;
    } cases[] = {{100, 32100}, {100, 32101}, {7, 60000}, {0, 70000}, {19990, 51991}};
    for (const Case& c : cases) {
      for (int mode : {0, 1, 2}) {
        // Reference: every value.
        double expect = 0;
        for (int64_t f = c.from; f < c.to; ++f) {
          for (int k = 0; k < ch; ++k) {
            if (stereo && mode == kChannelModeRight && k == 0) continue;
            if (stereo && mode == kChannelModeLeft && k == 1) continue;
            expect = std::max(expect, std::abs(static_cast<double>(v[static_cast<size_t>(f * ch + k)])));
          }
        }
        EXPECT_EQ(MeasurePeakLevel(p, s, c.from, c.to, mode, 0), expect) << c.from << "-" << c.to << " m" << mode;
      }
    }
    // A value only the overview holds (block 200, frames 25600..25728) is
    // seen by a range of more than 32000 frames only.
    const int16_t marked = 20000;
    ASSERT_TRUE(WriteSampleValues(s->si_Peak, 200 * ch, &marked, 2));
    EXPECT_LT(MeasurePeakLevel(p, s, 4000, 36000, 0, 0), 20000.0);
    EXPECT_EQ(MeasurePeakLevel(p, s, 4000, 36001, 0, 0), 20000.0);
    // While the overview is being built every value is read.
    p->pi_Flags |= kPiOverviewInvalid;
    EXPECT_LT(MeasurePeakLevel(p, s, 4000, 36001, 0, 0), 20000.0);
    p->pi_Flags &= ~kPiOverviewInvalid;
  }
}

}  // namespace
}  // namespace rx
