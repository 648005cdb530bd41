// The hours:minutes:seconds field of the time field groups: the text a
// count is shown as, and what a typed text is read as, with its sign.
#include "shell/objecteditor/time_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace rx {
namespace {

// Without a project the rate is 44100 frames a second.
constexpr int64_t kSecond = 44100;

TEST(TimeFieldsHms, ACountIsShownWithItsSignAndReadBackWithIt) {
  struct Case {
    int64_t samples;
    const char* text;
  };
  const Case cases[] = {
      {0, "00:00:00"},
      {90 * kSecond, "00:01:30"},
      {-90 * kSecond, "-00:01:30"},
      {(3600 + 61) * kSecond, "01:01:01"},
      {-(3600 + 61) * kSecond, "-01:01:01"},
      {-kSecond / 2, "00:00:00"},  // less than a second before: no sign on a zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    EXPECT_EQ(FormatHms(nullptr, c.samples), c.text);
    // Whole seconds come back as they were.
    if (c.samples % kSecond == 0) {
      EXPECT_EQ(ParseHms(nullptr, c.text), c.samples);
    }
  }
}

TEST(TimeFieldsHms, TypedTimesAreReadWithTheirSignAndFewerFieldsCountFromTheRight) {
  struct Case {
    const char* text;
    int64_t samples;  // -1: no time
  };
  const Case cases[] = {
      {"90", 90 * kSecond},       {"1:30", 90 * kSecond},         {"-1:30", -90 * kSecond},
      {"  -0:0:5", -5 * kSecond}, {"1:00:00", 3600 * kSecond},    {"", -1},
      {"   ", -1},                {"abc", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseHms(nullptr, c.text), c.samples);
  }
}

}  // namespace
}  // namespace rx
