#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/import/sampledata.h"
#include "engine/storage/cursor.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// Values read and written by position go to the sample file past the page
// cache; they must agree with what cursors see through the cache.
class CacheCoherence : public projecttest::ProjectTest {
 protected:
  static float CursorValue(SampleInfo* s, int64_t index) {
    VPointer* vp = CreateVPointer(s, index, 0, 2, __FILE__, __LINE__, 0);
    const float v = ReadVPointerSample16(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    return v;
  }
  static void CursorWrite(SampleInfo* s, int64_t index, float value) {
    VPointer* vp = CreateVPointer(s, index, kCursorWrite, 2, __FILE__, __LINE__, 0);
    WriteVPointerSample16(vp, value);
    FreeVPointer(vp, __FILE__, __LINE__);
  }
};

TEST_F(CacheCoherence, PositionReadsAndWritesAgreeWithCursors) {
  ProjektInfo* w = Wave("Coherent.wav", 200000, 44100, 16, kSiDisk | kSiWaveFile);
  ASSERT_NE(w, nullptr);
  SampleInfo* s = GetProjektSample(w, 0);
  ASSERT_NE(s, nullptr);

  // A value only the cache holds is what a position read gives.
  CursorWrite(s, 150000, 1234.0f);
  int16_t v = 0;
  ASSERT_TRUE(ReadSampleValues(s, 150000 * 2, &v, 2));
  EXPECT_EQ(v, 1234);

  // A position write is what a cursor then reads, and no later write-back
  // of the cached page puts the old value back.
  EXPECT_FLOAT_EQ(CursorValue(s, 150001), 0.0f);
  const int16_t fresh[2] = {-77, 99};
  ASSERT_TRUE(WriteSampleValues(s, 150000 * 2, fresh, 4));
  EXPECT_FLOAT_EQ(CursorValue(s, 150000), -77.0f);
  EXPECT_FLOAT_EQ(CursorValue(s, 150001), 99.0f);
  FlushProjektPages(w);
  int16_t back[2] = {0, 0};
  ASSERT_TRUE(ReadSampleValues(s, 150000 * 2, back, 4));
  EXPECT_EQ(back[0], -77);
  EXPECT_EQ(back[1], 99);
}

}  // namespace
}  // namespace rx
