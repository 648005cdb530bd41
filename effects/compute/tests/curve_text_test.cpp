// The filter curve as text: what the reader makes of typed and foreign
// texts, and the exporter's lines, read back by the reader.
#include "effects/compute/curve_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A comma inside a number is a decimal sign, so "1000,5" reads as 1000.5, while other characters
// such as ';' or 'x' merely separate numbers. A '#' ends the useful part of its line, and a line
// with fewer than two numbers yields no pair.
TEST(CurveText, TheReaderTakesAnyTextOfPairs) {
  struct Case {
    const char* text;
    std::vector<CurveTextPair> pairs;
  } cases[] = {
      {"100\t2\n#x\n1000,5 0.5", {{100, 2}, {1000.5, 0.5}}},
      {"100\t2\r\n200\t3\r\n", {{100, 2}, {200, 3}}},         // clipboard lines
      {"  50 ; 1.5e-1  trailing 99\n", {{50, 0.15}}},         // a third number is ignored
      {"# only a comment\n\n12\n", {}},                      // no second number
      {"7 8 # note 9 10\n-3,25x+4", {{7, 8}, {-3.25, 4}}},
      {"abc\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const std::vector<CurveTextPair> got = ParseCurveText(c.text);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the parsed
    // size.
    ASSERT_EQ(got.size(), c.pairs.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].frequency, c.pairs[i].frequency) << c.text << " pair " << i;
      EXPECT_DOUBLE_EQ(got[i].factor, c.pairs[i].factor) << c.text << " pair " << i;
    }
  }
}

TEST(CurveText, AnExportHoldsOneLinePerBinFromZeroHertz) {
  std::vector<float> values(1024);
  // 0.5, 0.75 and 1.0 have short exact decimal forms, so they can come back from the text
  // unchanged.
  for (size_t i = 0; i < values.size(); ++i) values[i] = 0.5f + 0.25f * static_cast<float>(i % 3);
  const std::string clip = FormatCurveText(values.data(), 1024, 44100, true);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. Bins are 44100 / 2048 = 21.5332 Hz apart.
  EXPECT_EQ(clip.rfind("0\t0.5\r\n21.5332\t0.75\r\n", 0), 0u);
  size_t lines = 0;
  for (size_t at = 0; (at = clip.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 1024u);
  const std::string file = FormatCurveText(values.data(), 1024, 44100, false);
  EXPECT_EQ(file.rfind("0\t0.5\n", 0), 0u);
  EXPECT_NE(file.find("\n\n# first row: frequency in Hz \t  second row: amplification factor"), std::string::npos);
  for (const std::string& text : {clip, file}) {
    const auto pairs = ParseCurveText(text);
    ASSERT_EQ(pairs.size(), 1024u);
    // Bin 1023 lies at 22028.467 Hz and is written as 22028.5, an error of about 0.033.
    EXPECT_NEAR(pairs[1023].frequency, 1023.0 * 44100 / 2048, 0.05);  // six digits
    EXPECT_DOUBLE_EQ(pairs[1023].factor, values[1023]);
  }
  EXPECT_TRUE(FormatCurveText(nullptr, 10, 44100, true).empty());
  EXPECT_TRUE(FormatCurveText(values.data(), 0, 44100, true).empty());
}

}  // namespace
