// The peak of a sample range, mono and stereo.
#include <gtest/gtest.h>

#include <vector>

#include "engine/import/sampledata.h"
#include "engine/services/edit_peaklevel.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

class PeakLevelTest : public projecttest::ProjectTest {};

TEST_F(PeakLevelTest, MonoAndStereoRanges) {
  ProjektInfo* mono = Wave("mono", 100);
  std::vector<int16_t> v(100, 10);
  v[20] = -32768;
  v[60] = 5000;
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(mono, 0), 0, v.data(), 200));
  SampleInfo* s = GetProjektSample(mono, 0);
  struct Case {
    int64_t from, to;
    float peak;
  } cases[] = {{0, 100, 32768}, {21, 100, 5000}, {61, 100, 10}, {50, 50, 0}, {90, 10, 0}, {95, 500, 10}};
  for (const Case& c : cases) EXPECT_EQ(MeasurePeakLevel(s, nullptr, c.from, c.to, 0, 1), c.peak) << c.from;
  VPointer* cursor = CreateVPointerAuto(s, 0, 0, __FILE__, __LINE__, 0);
  EXPECT_EQ(MeasurePeakLevel(s, cursor, 30, 70, 0, 1), 5000.0f);
  FreeVPointer(cursor, __FILE__, __LINE__);
  float l = -1, r = -1;
  EXPECT_FALSE(MeasurePeakLevelStereo(s, nullptr, 0, 50, &l, &r));
  EXPECT_EQ(l, 0.0f);

  ProjektInfo* stereo = Wave("stereo", 50, 44100, 16, kSiRam, 2);
  std::vector<int16_t> left(50, 0), right(50, 0);
  left[5] = 300;
  right[15] = -700;
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(stereo, 0), 0, left.data(), 100));
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(stereo, 1), 0, right.data(), 100));
  SampleInfo* ls = GetProjektSample(stereo, 0);
  SampleInfo* rs = GetProjektSample(stereo, 1);
  EXPECT_TRUE(MeasurePeakLevelStereo(ls, rs, 0, 50, &l, &r));
  EXPECT_EQ(l, 300.0f);
  EXPECT_EQ(r, 700.0f);
  EXPECT_TRUE(MeasurePeakLevelStereo(ls, rs, 6, 50, &l, &r));
  EXPECT_EQ(l, 0.0f);
  EXPECT_FALSE(MeasurePeakLevelStereo(ls, rs, 40, 40, &l, &r));
}

}  // namespace
}  // namespace rx
