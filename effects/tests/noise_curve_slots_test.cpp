// The FFT filter's published curve: what the reader gets for each count
// published (cut to the slot, nothing for none), every value of a copy up
// to its last, and the test that tells the curve the last scaling wrote
// from one someone else put into the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "effects/dsp/noise_curve_slots.h"

namespace {

constexpr int32_t kCap = NoiseCurveSlots::kCapacity;

std::vector<float> Ramp(int32_t n, float from) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = from + static_cast<float>(i);
  return v;
}

TEST(NoiseCurveSlotsTest, BeforeTheSlotsExistNothingIsPublishedOrRecorded) {
  auto s = std::make_unique<NoiseCurveSlots>();
  const std::vector<float> curve = Ramp(4, 1.0f);
  EXPECT_EQ(s->Back(), nullptr);
  s->Publish(4);
  s->PublishCopy(curve.data(), 4);
  s->RecordWritten(curve.data(), 4);
  EXPECT_FALSE(s->MatchesWritten(curve.data(), 4));
  int32_t n = -1;
  EXPECT_EQ(s->Acquire(&n), nullptr);
  EXPECT_EQ(n, 0);
  ASSERT_TRUE(s->Ready());
  EXPECT_NE(s->Base(), nullptr);
  EXPECT_EQ(s->Acquire(&n), nullptr) << "nothing published yet";
  EXPECT_FALSE(s->MatchesWritten(curve.data(), 4)) << "nothing written yet";
}

TEST(NoiseCurveSlotsTest, TheReaderGetsEachCopyCutToTheSlot) {
  const struct {
    int32_t count;
    int32_t seen;  // 0: nothing to read
  } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {3, 3}, {kCap - 1, kCap - 1}, {kCap, kCap}, {kCap + 1, kCap}};
  auto s = std::make_unique<NoiseCurveSlots>();
  ASSERT_TRUE(s->Ready());
  float from = 1.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const std::vector<float> curve = Ramp(std::max(c.count, 1), from);
    s->PublishCopy(curve.data(), c.count);
    int32_t n = -1;
    const float* got = s->Acquire(&n);
    EXPECT_EQ(n, c.seen);
    if (c.seen == 0) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      // Every value up to the last: a copy cut short or shifted by one
      // shows at the value it misses.
      int wrong = 0;
      for (int32_t i = 0; i < c.seen; ++i)
        if (got[i] != curve[static_cast<size_t>(i)] && ++wrong <= 3)
          ADD_FAILURE() << "value " << i << ": " << got[i] << " not " << curve[static_cast<size_t>(i)];
    }
    from += 1000.0f;  // each copy its own values
  }
  // Published by hand: the values written into the back slot.
  float* back = s->Back();
  ASSERT_NE(back, nullptr);
  back[0] = 5.0f;
  back[1] = 6.0f;
  s->Publish(2);
  int32_t n = 0;
  const float* got = s->Acquire(&n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(got[0], 5.0f);
  EXPECT_EQ(got[1], 6.0f);
  s->PublishCopy(nullptr, 2);  // no curve: the last one stays
  got = s->Acquire(&n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(got[1], 6.0f);
}

TEST(NoiseCurveSlotsTest, OnlyTheCurveLastWrittenMatches) {
  auto s = std::make_unique<NoiseCurveSlots>();
  ASSERT_TRUE(s->Ready());
  const std::vector<float> written = Ramp(3, 10.0f);
  s->RecordWritten(written.data(), 3);
  std::vector<float> firstChanged = written, lastChanged = written;
  firstChanged[0] += 1.0f;
  lastChanged[2] += 1.0f;
  const std::vector<float> longer = Ramp(4, 10.0f);
  EXPECT_TRUE(s->MatchesWritten(written.data(), 3));
  EXPECT_FALSE(s->MatchesWritten(firstChanged.data(), 3));
  EXPECT_FALSE(s->MatchesWritten(lastChanged.data(), 3));
  EXPECT_FALSE(s->MatchesWritten(written.data(), 2)) << "a shorter curve";
  EXPECT_FALSE(s->MatchesWritten(longer.data(), 4)) << "a longer curve";
  EXPECT_FALSE(s->MatchesWritten(nullptr, 3));
  s->RecordWritten(nullptr, 3);  // nothing recorded: the last stays
  EXPECT_TRUE(s->MatchesWritten(written.data(), 3));
  // A record longer than the slot is cut to it.
  const std::vector<float> huge = Ramp(kCap + 5, 0.0f);
  s->RecordWritten(huge.data(), kCap + 5);
  EXPECT_TRUE(s->MatchesWritten(huge.data(), kCap));
  EXPECT_FALSE(s->MatchesWritten(huge.data(), kCap + 5));
  s->RecordWritten(written.data(), -2);
  EXPECT_TRUE(s->MatchesWritten(written.data(), 0));
}

}  // namespace
