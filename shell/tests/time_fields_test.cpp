// The hours:minutes:seconds field of the time field groups: the text a
// count is shown as, and what a typed text is read as, with its sign.
#include "shell/objecteditor/time_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/records.h"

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
      {-kSecond, "-00:00:01"},     // one whole second before keeps its sign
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
      {"   ", -1},                {"abc", -1},                    {"-", -1},
      {"1 : 30", 90 * kSecond},   {"1:\t30", 90 * kSecond},       {"1-30", -1},
      // At most three fields, each with a number in it.
      {"1:00:00:00", -1},         {"1::30", -1},                  {":30", -1},
      {"1:30:", -1},
      // A field takes ten digits, no more than 1000000009.
      {"1000000009", 1000000009 * kSecond}, {"1000000010", -1},  {"0:0:1000000009", 1000000009 * kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseHms(nullptr, c.text), c.samples);
  }
}

// The fields count at the project's rate (44100 without one); a time whose
// count of samples would not fit is no time, one second less still is.
TEST(TimeFieldsHms, TimesCountAtTheProjectsRateUpToTheLargestCount) {
  ProjektInfo project{};
  struct Case {
    int32_t rate;
    const char* text;
    int64_t samples;
    const char* shown;  // null: not shown again
  };
  // 4294967298 s at 2147483647 Hz is the last whole second that fits.
  constexpr int64_t kTop = 4294967298;
  const Case cases[] = {
      {48000, "1:30", 90 * 48000, "00:01:30"},
      {48000, "-0:0:1", -48000, "-00:00:01"},
      {0, "1:30", 90 * kSecond, "00:01:30"},
      {-1, "1:30", 90 * kSecond, "00:01:30"},
      {2147483647, "1193046:28:18", kTop * 2147483647, nullptr},
      {2147483647, "-1193046:28:18", -kTop * 2147483647, nullptr},
      {2147483647, "1193046:28:19", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " " + c.text);
    project.pi_Rate = c.rate;
    EXPECT_EQ(ParseHms(&project, c.text), c.samples);
    if (c.shown != nullptr) {
      EXPECT_EQ(FormatHms(&project, c.samples), c.shown);
    }
  }
}

}  // namespace
}  // namespace rx
