#include "platform/base/textcodec.h"

#include <gtest/gtest.h>

namespace rx::platform {

TEST(TextCodec, Cp1252RoundTripsEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  bool lossless = false;
  EXPECT_EQ(Utf8ToCp1252(utf8, &lossless), all);
  EXPECT_TRUE(lossless);
}

TEST(TextCodec, KnownCharacters) {
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");   // euro sign
  EXPECT_EQ(Cp1252ToUtf8("\xE4"), "\xC3\xA4");       // a umlaut
  EXPECT_EQ(Utf8ToCp1252("\xC3\x9C"), "\xDC");       // U umlaut
  bool lossless = true;
  EXPECT_EQ(Utf8ToCp1252("a\xE2\x9C\x93z", &lossless), "a?z");  // check mark has no 8-bit form
  EXPECT_FALSE(lossless);
  EXPECT_FALSE(FitsCp1252("\xE2\x9C\x93"));
  EXPECT_TRUE(FitsCp1252("\xE2\x82\xAC \xC3\xA4"));
}

TEST(TextCodec, Utf16OfEveryPlane) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"Caf\xC3\xA9 \xE2\x82\xAC", u"Caf\u00E9 \u20AC"},
      {"\xF0\x9D\x84\x9E", std::u16string{char16_t(0xD834), char16_t(0xDD1E)}},  // G clef, a surrogate pair
      {"a\xC3z", u"a\uFFFDz"},                                                     // cut sequence
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
}

TEST(TextCodec, DecodeText8PrefersValidUtf8) {
  EXPECT_EQ(DecodeText8("\xEF\xBB\xBF" "caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(DecodeText8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(DecodeText8("caf\xE9"), "caf\xC3\xA9");  // not UTF-8: Windows-1252
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));              // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));          // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));              // cut short
}

}  // namespace rx::platform

namespace {

TEST(TextCodec, CutsEndOutsideCharacters) {
  struct Case {
    const char* text;
    size_t limit, length;
  };
  const Case cases[] = {
      {"abc", 5, 3},
      {"abc", 3, 3},
      {"ab\xC3\xA4", 3, 2},              // a 2-byte a-umlaut would be split
      {"ab\xC3\xA4", 4, 4},
      {"a\xE2\x82\xAC", 2, 1},           // the euro sign, cut after its lead byte
      {"a\xE2\x82\xAC", 3, 1},           // and after its second byte
      {"\xF0\x9F\x8E\xB5x", 3, 0},       // a 4-byte character cannot start a 3-byte cut
      {"\xF0\x9F\x8E\xB5x", 4, 4},
      {"ab\x80\x80\x80\x80\x80", 4, 4},  // not UTF-8: bytes count one each
      {"ab\xFF\x80", 3, 3},
      {"\xC3\xA4\x80\x80", 3, 3},        // a whole character, then stray bytes
  };
  for (const Case& c : cases)
    EXPECT_EQ(rx::platform::Utf8CutLength(c.text, c.limit), c.length) << c.text << " " << c.limit;
}

}  // namespace
