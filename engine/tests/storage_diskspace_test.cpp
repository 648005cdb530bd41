// The byte counts and grouped numbers of the file layer's messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/storage/storage_diskspace.h"

namespace rx {
namespace {

TEST(ByteSizeText, KilobytesBelowTwoMegabytesMegabytesBelowTwoGigabytes) {
  struct Case {
    int64_t bytes;
    const char* text;
  };
  const Case cases[] = {
      {-1, "???"},
      {0, "0.0 KB"},
      {1023, "1.0 KB"},
      {10239, "10.0 KB"},  // 9.999 KB: below 10, one decimal
      {10240, "10 KB"},
      {2097151, "2048 KB"},
      {2097152, "2.0 MB"},
      // Megabytes count whole kilobytes, gigabytes whole megabytes: the
      // part below them does not round the shown value up.
      {10433535, "9.9 MB"},
      {10485760, "10 MB"},
      {2147483647, "2048 MB"},
      {2147483648, "2.0 GB"},
      {10683940863, "9.9 GB"},
      {int64_t{40} * 1073741824, "40 GB"},
      {-2048, "-2.0 KB"},
      {-2097152, "-2.0 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

TEST(ByteSizeText, GroupedNumbersInThreesWithTheirSign) {
  struct Case {
    int64_t value;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1.000"}, Case{1234567, "1.234.567"},
                        Case{1000000000000, "1.000.000.000.000"}, Case{-1500, "-1.500"}}) {
    EXPECT_EQ(FormatGroupedNumber64(c.value), c.text) << c.value;
  }
}

}  // namespace
}  // namespace rx
