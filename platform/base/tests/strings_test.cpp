#include "platform/base/strings.h"

#include <gtest/gtest.h>

namespace rx::platform {

class StringTable : public ::testing::Test {
 protected:
  void TearDown() override { SetStringTableLanguage("en"); }
};

TEST_F(StringTable, EnglishTextsWithEscapes) {
  EXPECT_EQ(StringTableText(179), "restorix");
  EXPECT_EQ(StringTableText(21224),
            "Writing error in file \n%s\n(To save: %ld Bytes Saved: %ld Bytes)\nCheck if another programme is "
            "currently using this file.");
  EXPECT_EQ(StringTableText(625), "\"%v\" supports 2 Stereo Tracks only!");
  EXPECT_EQ(StringTableText(40409), "Camcorder ");  // trailing blank kept
  EXPECT_EQ(StringTableText(40075 + 14), "Net droning 60Hz");
  EXPECT_EQ(StringTableText(40002), "Hard");
}

TEST_F(StringTable, UnknownIdGivesAClearFallback) {
  EXPECT_FALSE(HasStringTableText(1234567));
  EXPECT_EQ(StringTableText(1234567), "[string 1234567]");
  EXPECT_EQ(StringTableText(-5), "[string -5]");
}

TEST_F(StringTable, GermanFallsBackToEnglishForMissingTexts) {
  EXPECT_FALSE(SetStringTableLanguage("fr"));
  EXPECT_EQ(StringTableLanguage(), "en");
  ASSERT_TRUE(SetStringTableLanguage("DE"));
  EXPECT_EQ(StringTableText(21248), "Abbrechen");
  EXPECT_EQ(StringTableText(333), "\xC3\x9C" "berschreiben");  // UTF-8
  EXPECT_EQ(StringTableText(179), "restorix");
  EXPECT_EQ(StringTableText(24197), "No applause found.");
  EXPECT_EQ(StringTableText(96)[0], 'D');  // day before month
  SetStringTableLanguage("en");
  EXPECT_EQ(StringTableText(21248), "Cancel");
  EXPECT_NE(StringTableText(96)[0], 'D');
}

}  // namespace rx::platform
