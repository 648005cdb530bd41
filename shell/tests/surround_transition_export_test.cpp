// Exporting the first two tracks as a surround transition: Shift on the
// window's "Surround mode" command with the option set writes the file the
// user names, in the layout the transition reader takes, and nothing
// otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/storage/envelope_range.h"
#include "io/services/surround_transitions.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

namespace ut = ui::testing;

int OptionTable(int id) { return id == kOptionSaveSurroundTransitions ? 1 : 0; }

std::string ReadText(const std::string& path) {
  std::string bytes;
  return platform::ReadWholeFile(path, bytes) ? bytes : std::string("<none>");
}

class SurroundTransitionExportTest : public viewtest::ViewMouseTest {
 protected:
  void SetUp() override {
    viewtest::ViewMouseTest::SetUp();
    folder_ = GetPresetFolder("");
    ASSERT_TRUE(platform::CreateFolderTree(folder_));
    // One second at 8000 Hz makes the transition 40000 samples long.
    vip_ = Arrangement("export", 2, 8000, 100000);
    for (int t = 0; t < 2; ++t) GetTrackByIndex(vip_, t)->si_MixFlags |= kTrackSurround;
    view_ = ShowWhole(vip_, 800, 400);
    view_->RunLayout();
    previous_ = platform::SetUserBridge(&bridge_);
  }
  void TearDown() override {
    (void)platform::SetUserBridge(previous_);
    SetShellStateHooks({});
    for (const std::string& f : written_) std::remove(f.c_str());
    viewtest::ViewMouseTest::TearDown();
  }
  void Point(int track, int envelope, int64_t position, float value) {
    ASSERT_NE(AddLanePoint(&GetTrackByIndex(vip_, track)->si_Envelopes[envelope], position, value), nullptr);
  }
  // "Surround mode" from the window, with or without the option and Shift.
  void SurroundMode(bool option, bool shift) {
    SetShellStateHooks({option ? &OptionTable : nullptr, nullptr});
    if (shift) ut::KeyDown(VK_SHIFT);
    frame_->SendMessage(WM_COMMAND, 33796, 0);
    ut::Pump();
    if (shift) ut::KeyUp(VK_SHIFT);
  }
  int FileDialogsAsked() {
    int n = 0;
    for (const auto& q : bridge_.Questions()) n += q.kind == platform::ScriptedUserBridge::Asked::kFileDialog;
    return n;
  }
  std::string Answer(const std::string& name, const std::string& written) {
    const std::string path = folder_ + written;
    std::remove(path.c_str());
    written_.push_back(path);
    bridge_.QueueFileDialogAnswer({folder_ + name});
    return path;
  }

  std::string folder_;
  std::vector<std::string> written_;
  ProjektInfo* vip_ = nullptr;
  CVel4View* view_ = nullptr;
  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* previous_ = nullptr;
};

TEST_F(SurroundTransitionExportTest, ShiftOnSurroundModeWritesTheTracksAsTransitionLists) {
  // Track 1 leaves: X from the left to the right, volume from full to off;
  // track 2 comes in on Y. A point past the transition is left out.
  Point(0, 1, 0, -32768.0f);
  Point(0, 1, 10000, 0.0f);
  Point(0, 1, 40000, 32767.0f);
  Point(0, 1, 40001, 0.0f);
  Point(0, 0, 0, 32767.0f);
  Point(0, 0, 40000, -32768.0f);
  Point(1, 3, 20000, 16384.0f);
  Point(1, 0, 30000, 32767.0f);
  const std::string path = Answer("Fly", "Fly.sut");
  SurroundMode(true, true);
  ASSERT_EQ(FileDialogsAsked(), 1);
  EXPECT_EQ(ReadText(path),
            "[SurroundListA]\n"
            "pointA000=0.000000 0.000000\n"
            "pointA001=0.250000 0.500000\n"
            "pointA002=1.000000 0.999985\n"
            "\n"
            "[SurroundListB]\n"
            "[SurroundListC]\n"
            "[SurroundListD]\n"
            "pointD000=0.500000 0.750000\n"
            "\n"
            "[SurroundListE]\n"
            "pointE000=0.000000 0.666656\n"
            "pointE001=1.000000 0.000000\n"
            "\n"
            "[SurroundListF]\n"
            "pointF000=0.750000 0.666656\n"
            "\n");

  // The extension is ".sut" whatever the user typed.
  const std::string again = Answer("Fly.SUT", "Fly.sut");
  SurroundMode(true, true);
  EXPECT_NE(ReadText(again).find("pointA002=1.000000 0.999985\n"), std::string::npos);
}

TEST_F(SurroundTransitionExportTest, ALongPathIsThinnedAndKeepsItsLastPoint) {
  // 1200 points within the transition: every second one is written, and
  // the last.
  for (int k = 0; k < 1200; ++k) Point(1, 1, k * 33, 0.0f);
  const std::string path = Answer("Long.sut", "Long.sut");
  SurroundMode(true, true);
  const std::string text = ReadText(path);
  int listed = 0;
  for (size_t at = text.find("pointC"); at != std::string::npos; at = text.find("pointC", at + 1)) ++listed;
  EXPECT_EQ(listed, 601);
  EXPECT_NE(text.find("pointC000=0.000000 0.500000\n"), std::string::npos);
  EXPECT_NE(text.find("pointC001=0.001650 0.500000\n"), std::string::npos) << "point 2 follows point 0";
  EXPECT_NE(text.find("pointC599=0.988350 0.500000\n"), std::string::npos) << "point 1198";
  EXPECT_NE(text.find("pointC600=0.989175 0.500000\n\n"), std::string::npos) << "point 1199, the last";
}

TEST_F(SurroundTransitionExportTest, WithoutTheOptionShiftOrSurroundTracksNothingIsAsked) {
  struct Case {
    const char* what;
    bool option, shift, secondSurround;
  } const cases[] = {
      {"no option", false, true, true},
      {"no Shift", true, false, true},
      {"second track not in surround", true, true, false},
  };
  Point(0, 1, 0, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge_.ClearQuestions();
    SampleInfo* second = GetTrackByIndex(vip_, 1);
    second->si_MixFlags = c.secondSurround ? second->si_MixFlags | kTrackSurround : second->si_MixFlags & ~kTrackSurround;
    SurroundMode(c.option, c.shift);
    EXPECT_EQ(FileDialogsAsked(), 0);
  }
  // Cancel in the dialog writes nothing either.
  GetTrackByIndex(vip_, 1)->si_MixFlags |= kTrackSurround;
  bridge_.QueueFileDialogAnswer({});
  SurroundMode(true, true);
  EXPECT_EQ(FileDialogsAsked(), 1);
  EXPECT_FALSE(platform::FileExists(folder_ + "test.sut"));
}

}  // namespace
}  // namespace rx
