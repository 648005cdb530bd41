// The edges of the record helpers: where one bit width ends and the next
// begins, the last marker list, and names at the size of each home.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/records.h"
#include "platform/testing/expect_failure.h"

namespace rx {
namespace {

// Sample widths in memory and in files part above 16 bits: 17 to 24 bits take 4 bytes in memory
// but 3 in a file, and from 25 bits both take 4. Zero bits still count as one byte.
TEST(RecordBounds, BitWidthsChangeAtTheirFirstBit) {
  struct Case {
    int bits, width, fileWidth;
  };
  for (const Case c : {Case{0, 1, 1}, Case{9, 2, 2}, Case{17, 4, 3}, Case{24, 4, 3}, Case{25, 4, 4}}) {
    EXPECT_EQ(GetBitWidth(c.bits), c.width) << c.bits;
    EXPECT_EQ(GetFileBitWidth(c.bits), c.fileWidth) << c.bits;
  }
  struct Range {
    int bits, lo, hi;
  };
  for (const Range r : {Range{1, -1, 0}, Range{8, -128, 127}, Range{24, -8388608, 8388607},
                        Range{25, -8388608, 8388607}}) {
    // Both start at 1, a limit that no case expects, so an output left unwritten fails the test.
    int32_t lo = 1, hi = 1;
    GetSampleValueRange(r.bits, &lo, &hi);
    EXPECT_EQ(lo, r.lo) << r.bits;
    EXPECT_EQ(hi, r.hi) << r.bits;
  }
}

TEST(RecordBounds, MarkerListSelectorEndsAfterTheSecondList) {
  ProjektInfo project{};
  EXPECT_EQ(GetMarkerListCountRef(&project, 0), &project.pi_MarkerCount[0]);
  EXPECT_EQ(GetMarkerListCountRef(&project, 1), &project.pi_MarkerCount[1]);
  EXPECT_EQ(GetMarkerListCountRef(&project, 2), nullptr);
  EXPECT_EQ(GetMarkerListCountRef(&project, -1), nullptr);
  EXPECT_EQ(GetMarkerListCountRef(nullptr, 0), nullptr);
}

// Up to 29 characters stay in the record. From 30 on the full text moves to a separate block that
// keeps 127, so 128 characters lose their last one.
TEST(RecordBounds, NamesMoveToTheLongBlockAtThirtyCharacters) {
  struct Case {
    size_t length;
    bool inlineName;
    size_t kept;
  };
  for (const Case c : {Case{29, true, 29}, Case{30, false, 30}, Case{127, false, 127}, Case{128, false, 127}}) {
    SCOPED_TRACE(c.length);
    PlayListEntry object{};
    object.ple_Name = object.ple_NameBuf;
    std::string text;
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    SetObjectName(&object, text.c_str());
    EXPECT_EQ(object.ple_Name == object.ple_NameBuf, c.inlineName);
    EXPECT_EQ(std::string(object.ple_Name), text.substr(0, c.kept));
    // The inline buffer holds the first 29 characters even when the name itself lives in the long
    // block.
    EXPECT_EQ(std::string(object.ple_NameBuf), text.substr(0, 29));
    ResetObjectName(&object);
    EXPECT_EQ(object.ple_Name, object.ple_NameBuf);
  }
}

}  // namespace
}  // namespace rx
