/*
 * Checks that texts are looked up by number in the chosen language, and that the program name
 * takes the place of %v both in those texts and in what is shown through the user bridge. Language
 * and program name are set through free functions and outlast a test, so the fixture's TearDown
 * sets both again, even after a failed ASSERT. The last test installs a scripted bridge that
 * records the questions instead of showing them.
 */
#include "platform/base/strings.h"

#include <gtest/gtest.h>

#include "platform/base/userbridge.h"

namespace rx::platform {

class StringTable : public ::testing::Test {
 protected:
  void TearDown() override {
    SetStringTableLanguage("en");
    SetProgramName("");
  }
};

TEST_F(StringTable, EnglishTextsWithEscapes) {
  EXPECT_EQ(StringTableText(179), "restorix");
  // The lookup leaves %s and %ld as they are; %v is the mark it replaces.
  EXPECT_EQ(StringTableText(21224),
            "Writing error in file \n%s\n(To save: %ld Bytes Saved: %ld Bytes)\nCheck if another programme is "
            "currently using this file.");
  EXPECT_EQ(StringTableText(625), "\"restorix\" supports 2 Stereo Tracks only!");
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
  // A refused language leaves the current one in force.
  EXPECT_FALSE(SetStringTableLanguage("fr"));
  EXPECT_EQ(StringTableLanguage(), "en");
  ASSERT_TRUE(SetStringTableLanguage("DE"));
  EXPECT_EQ(StringTableText(21248), "Abbrechen");
  // The literal is split because a hex escape takes in every hex digit that follows, and the 'b'
  // would count as one.
  EXPECT_EQ(StringTableText(333), "\xC3\x9C" "berschreiben");  // UTF-8
  EXPECT_EQ(StringTableText(179), "restorix");
  EXPECT_EQ(StringTableText(24197), "No applause found.");
  EXPECT_EQ(StringTableText(96)[0], 'D');  // day before month
  // The two-button requesters' captions.
  EXPECT_EQ(StringTableText(1156), "Ja");
  EXPECT_EQ(StringTableText(1157), "Nein");
  SetStringTableLanguage("en");
  EXPECT_EQ(StringTableText(1156), "Yes");
  EXPECT_EQ(StringTableText(1157), "No");
  EXPECT_EQ(StringTableText(21248), "Cancel");
  EXPECT_NE(StringTableText(96)[0], 'D');
}

TEST_F(StringTable, ProgramNameStandsForPercentV) {
  EXPECT_EQ(ProgramName(), "restorix");
  SetProgramName("melodrom");
  EXPECT_EQ(StringTableText(625), "\"melodrom\" supports 2 Stereo Tracks only!");
  // The program's title (the main window's caption) is melodrom's too.
  EXPECT_EQ(StringTableText(179), "melodrom");
  // A percent sign without a v behind it stays as it is.
  EXPECT_EQ(ExpandProgramName("%v and %v, 100%"), "melodrom and melodrom, 100%");
  SetProgramName("%v");  // a name that would name nothing is not taken
  // The refused name does not leave "melodrom" in place either; the default comes back.
  EXPECT_EQ(ProgramName(), "restorix");
}

TEST_F(StringTable, EveryShownTextGetsTheProgramName) {
  ScriptedUserBridge scripted;
  // The scripted bridge lives on this stack, so the previous one must be back before the test
  // returns. No ASSERT stands between the two calls, as it could leave early.
  UserBridge* previous = SetUserBridge(&scripted);
  SetProgramName("discwave");
  GetUserBridge().MessageBox("\"%v\" supports 2 Stereo Tracks only!", "%v", 0);
  RequesterRequest q;
  q.text = "Quit %v?";
  q.captions = {"Leave %v", "Stay"};
  GetUserBridge().Requester(q);
  FileDialogRequest f;
  f.title = "%v projects";
  GetUserBridge().FileDialog(f);
  SetUserBridge(previous);
  const auto asked = scripted.Questions();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].text, "\"discwave\" supports 2 Stereo Tracks only!");
  EXPECT_EQ(asked[1].text, "Quit discwave?");
  // The captions are replaced in the caller's own request, so q shows the result.
  EXPECT_EQ(q.captions[0], "Leave discwave");
  EXPECT_EQ(asked[2].text, "discwave projects");
}

}  // namespace rx::platform
