// The document's colour-display switch and the "Remove applause" entry:
// the display words they change and when the menu offers them.
#include "shell/services/document_commands.h"

#include <gtest/gtest.h>

#include "engine/project/objects.h"
#include "engine/tests/project_test_util.h"
#include "shell/services/applause_command.h"
#include "engine/services/settings_flags.h"
#include "shell/services/storage_colourwave.h"

namespace rx {
namespace {

// Each test starts from two display words that SetUp writes to the program ini and then loads with
// ReadColourWaveformSetting, so the stored words and the loaded switch agree. The tests run a
// command through RunDocumentCommand and compare the words that Word reads back with the menu
// state that State returns. A word written straight to the ini changes the switch's answer only
// after another load.
class DocumentCommands : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    WriteProgramIniInt("Special", "ObjectDef1", 0x20045451);
    WriteProgramIniInt("Special", "ObjectDef2", 0x20047451);
    ReadColourWaveformSetting();
  }
  static uint32_t Word(const char* key) { return static_cast<uint32_t>(ReadProgramIniInt("Special", key, 0)); }
  // An id that GetDocumentCommandState refuses fails the test here, so the unknown command below
  // is queried without this helper.
  static DocumentCommandState State(ProjektInfo* p, int id) {
    DocumentCommandState s;
    EXPECT_TRUE(GetDocumentCommandState(p, id, &s));
    return s;
  }
};

// The bit is 0x10000000: 0x20045451 becomes 0x30045451 and back. The two words differ in 0x2000,
// so copying one over the other would be noticed.
TEST_F(DocumentCommands, TheColourDisplaySwitchSetsAndClearsOneBitInBothWords) {
  ProjektInfo* arr = Arrangement("a.VIP", 1);
  ASSERT_NE(arr, nullptr);
  EXPECT_FALSE(IsColourWaveformOn());
  EXPECT_TRUE(State(arr, kCmdColourWaveform).enabled);
  EXPECT_FALSE(State(arr, kCmdColourWaveform).checked);
  ASSERT_TRUE(RunDocumentCommand(arr, kCmdColourWaveform));
  EXPECT_EQ(Word("ObjectDef1"), 0x30045451u);
  EXPECT_EQ(Word("ObjectDef2"), 0x30047451u);
  EXPECT_TRUE(IsColourWaveformOn());
  EXPECT_TRUE(State(arr, kCmdColourWaveform).checked);
  ASSERT_TRUE(RunDocumentCommand(nullptr, kCmdColourWaveform));  // no window to repaint
  EXPECT_EQ(Word("ObjectDef1"), 0x20045451u);
  EXPECT_EQ(Word("ObjectDef2"), 0x20047451u);
  // On in one word counts as on; switching off clears both.
  WriteProgramIniInt("Special", "ObjectDef2", 0x30047451);
  EXPECT_FALSE(IsColourWaveformOn());  // the words are read at start, not on every question
  ReadColourWaveformSetting();
  EXPECT_TRUE(IsColourWaveformOn());
  ASSERT_TRUE(RunDocumentCommand(arr, kCmdColourWaveform));
  EXPECT_EQ(Word("ObjectDef1"), 0x20045451u);
  EXPECT_EQ(Word("ObjectDef2"), 0x20047451u);
}

TEST_F(DocumentCommands, RemoveApplauseIsOfferedForAFirstTrackWithAnObject) {
  ProjektInfo* wave = Wave("w", 44100);
  ProjektInfo* arr = Arrangement("b.VIP", 1, 44100, 44100);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(arr, nullptr);
  // The arrangement has its one track but no object yet.
  EXPECT_FALSE(State(arr, kCmdRemoveApplause).enabled);
  EXPECT_FALSE(State(nullptr, kCmdRemoveApplause).enabled);
  SetActiveProject(wave);
  // InsertNewObject is given no source, so the wave is made the active project around the call.
  ASSERT_NE(InsertNewObject(arr, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
  SetActiveProject(nullptr);
  EXPECT_TRUE(State(arr, kCmdRemoveApplause).enabled);
  EXPECT_FALSE(State(arr, kCmdRemoveApplause).checked);
  DocumentCommandState s;
  // An id that is neither command is refused by both the query and the run.
  EXPECT_FALSE(GetDocumentCommandState(arr, 33272, &s));
  EXPECT_FALSE(RunDocumentCommand(arr, 33272));
}

}  // namespace
}  // namespace rx
