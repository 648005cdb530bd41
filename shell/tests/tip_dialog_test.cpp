// The tip of the day as the user opens it from the main frame: the tips of
// "tips.txt" one after the other, going on where the last opening stopped,
// starting over with a new file, and the show-at-start box kept in the
// program ini.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/testing/harness.h"
#include "shell/dialogs/tip_dialog.h"
#include "shell/dialogs/tips_file.h"
#include "shell/services/recorder_window.h"
#include "shell/services/settings_flags.h"
#include "shell/settings/ini_access.h"
#include "shell/tests/program_folder_files.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

constexpr unsigned kTipCommand = 33232;

class TipDialogTest : public ProjectFrameTest {
 protected:
  TipDialogTest() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return IDOK;
    });
    ClearTipKeys();
  }
  void TearDown() override {
    ClearTipKeys();
    ui::SetDialogAnswerer({});
    ProjectFrameTest::TearDown();
  }
  static void ClearTipKeys() {
    for (const char* key : {"StartUp", "FilePos", "TimeStamp"}) (void)WriteIniString("Tip", key, nullptr);
  }

  // What one opening showed: the first tip, then one more per press of
  // "Next Tip"; the box's state and whether "Next Tip" could be pressed.
  struct Opening {
    std::vector<std::string> tips;
    bool boxTicked = false, nextEnabled = false;
    double whiteShare = 0;  // of the tip text's field, at the opening
  };
  // Opens the dialog from the frame, presses "Next Tip" `nexts` times, sets
  // the box to `tick` (unless nullopt) and ends with `end`.
  Opening Open(int nexts, std::optional<bool> tick = std::nullopt, int end = IDOK) {
    Opening seen;
    ui::testing::ModalGuard user([&](HWND h) {
      seen.boxTicked = ::IsDlgButtonChecked(h, CTipDlg::kShowAtStart) == BST_CHECKED;
      seen.nextEnabled = ::IsWindowEnabled(::GetDlgItem(h, CTipDlg::kNextTip)) != FALSE;
      seen.tips.push_back(::GetDlgItemString(h, CTipDlg::kTipText));
      seen.whiteShare = WhiteShare(::GetDlgItem(h, CTipDlg::kTipText));
      for (int i = 0; i < nexts; ++i) {
        ::SendMessage(h, WM_COMMAND, CTipDlg::kNextTip, 0);
        seen.tips.push_back(::GetDlgItemString(h, CTipDlg::kTipText));
      }
      if (tick) ::CheckDlgButton(h, CTipDlg::kShowAtStart, *tick ? BST_CHECKED : BST_UNCHECKED);
      ::PostMessage(h, WM_COMMAND, end, 0);
    });
    Send(kTipCommand);
    EXPECT_EQ(user.loopsStarted(), 1);
    EXPECT_EQ(user.watchdogFired(), 0);
    return seen;
  }
  static double WhiteShare(HWND field) {
    const QImage shot = ui::testing::Snapshot(field);
    if (shot.isNull() || shot.width() == 0) return 0;
    int white = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) white += ui::testing::PixelAt(shot, x, y) == 0xFFFFFF ? 1 : 0;
    return static_cast<double>(white) / (shot.width() * shot.height());
  }
  ProgramFolderFiles install_;
  std::vector<std::string> shown_;
};

const char kTips[] =
    "; tips of the test\r\n"
    "First tip\r\n"
    "\r\n"
    " an indented line is no tip\n"
    "\tnor one after a tab\n"
    "Second tip\n"
    "Third tip";  // the last line without a line break

// Tips follow one another past comments and empty lines and wrap at the
// end; the next opening goes on behind the tip shown last.
TEST_F(TipDialogTest, NextTipsWrapAndTheNextOpeningGoesOn) {
  install_.Write("tips.txt", kTips);
  const Opening first = Open(3);
  EXPECT_EQ(first.tips, (std::vector<std::string>{"First tip", "Second tip", "Third tip", "First tip"}));
  EXPECT_TRUE(first.nextEnabled);
  EXPECT_GT(first.whiteShare, 0.8) << "the tip on white";
  EXPECT_TRUE(first.boxTicked) << "no \"StartUp\" yet: shown at start";
  EXPECT_EQ(ReadIniInt("Tip", "FilePos", -1), 31) << "behind the first tip's line";
  EXPECT_EQ(ReadIniString("Tip", "TimeStamp", ""), TipsFileStamp(TipsFilePath()));

  EXPECT_EQ(Open(0).tips, std::vector<std::string>{"Second tip"});
  // Cancel keeps the place too: it is kept whenever the dialog goes.
  EXPECT_EQ(Open(0, std::nullopt, IDCANCEL).tips, std::vector<std::string>{"Third tip"});
  EXPECT_EQ(Open(0).tips, std::vector<std::string>{"First tip"});
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

// The place stored is the old file's: a file changed since the stamp, or a
// stamp of another file, starts at its first tip; a place behind the end
// of the same file is a reading problem, said once, and the first tip shows.
TEST_F(TipDialogTest, AChangedOrShorterFileStartsOver) {
  install_.Write("tips.txt", kTips);
  const std::string stamp = TipsFileStamp(TipsFilePath());
  const struct {
    const char* what;
    std::string stamp;
    int position;
    size_t messages;
  } cases[] = {
      {"another file's stamp", "Thu Jan  1 00:00:00 1970", 31, 0},
      {"no stamp yet", "", 31, 0},
      {"the same file, a place behind its end", stamp, 5000, 1},
      {"the same file: it goes on", stamp, 31, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    (void)WriteIniString("Tip", "TimeStamp", c.stamp.empty() ? nullptr : c.stamp.c_str());
    (void)WriteIniInt("Tip", "FilePos", c.position);
    const Opening o = Open(0);
    ASSERT_EQ(o.tips.size(), 1u);
    EXPECT_EQ(o.tips[0], c.position == 31 && c.stamp == stamp ? "Second tip" : "First tip");
    ASSERT_EQ(shown_.size(), c.messages);
    if (c.messages != 0) {
      EXPECT_EQ(shown_[0], "Problems reading the file");
    }
    EXPECT_EQ(ReadIniString("Tip", "TimeStamp", ""), stamp);
  }
}

// Without a tips file the dialog says which file is missing, offers no next
// tip and keeps no place; the box still works.
TEST_F(TipDialogTest, AMissingFileIsSaidAndNothingIsKept) {
  install_.Write("tips.txt", "");
  const Opening o = Open(1, false);
  ASSERT_EQ(o.tips.size(), 2u);
  EXPECT_NE(o.tips[0].find("The file \"" + TipsFilePath() + "\" could not be opened"), std::string::npos)
      << o.tips[0];
  EXPECT_EQ(o.tips[1], o.tips[0]);
  EXPECT_FALSE(o.nextEnabled);
  EXPECT_EQ(ReadIniInt("Tip", "FilePos", -1), -1);
  EXPECT_EQ(ReadIniInt("Tip", "StartUp", -1), 1);
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

// "StartUp" is the box the other way round, written on Close only.
TEST_F(TipDialogTest, TheStartBoxIsKeptOnClose) {
  install_.Write("tips.txt", kTips);
  const struct {
    const char* what;
    std::optional<bool> tick;
    int end;
    int stored;       // "StartUp" afterwards, -1 none
    bool nextTicked;  // the box at the next opening
  } cases[] = {
      {"Cancel writes nothing", false, IDCANCEL, -1, true},
      {"unticked and closed: off at start", false, IDOK, 1, false},
      {"opened again, left as it is", std::nullopt, IDOK, 1, false},
      {"ticked again", true, IDOK, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)Open(0, c.tick, c.end);
    EXPECT_EQ(ReadIniInt("Tip", "StartUp", -1), c.stored);
    Opening next = Open(0, std::nullopt, IDCANCEL);
    EXPECT_EQ(next.boxTicked, c.nextTicked);
  }
}

// A choice button closes the dialog and the shell carries the choice out;
// the record choice is kept in "Flags" bit 0x2000 and, as long as it is,
// every closing gives a new arrangement with the record window open on it.
TEST_F(TipDialogTest, ChoicesAreCarriedOutAndTheRecordChoiceStays) {
  install_.Write("tips.txt", kTips);
  constexpr uint32_t kRecordBit = 0x2000;
  const struct {
    const char* what;
    int button;
    bool bitBefore, bitAfter;
    bool recordWindow;    // on a new arrangement of template 6
    const char* message;  // part of the one message said, or null
  } cases[] = {
      {"record", CTipDlg::kRecord, false, true, true, nullptr},
      {"closed with the record choice kept", IDOK, true, true, true, nullptr},
      {"help contents keep it too", CTipDlg::kHelpContents, true, true, true, ".hlp"},
      {"a video asks for the CD and drops it", CTipDlg::kFirstVideo, true, false, false, "Installation CD"},
      {"the second video as well", CTipDlg::kSecondVideo, true, false, false, "Installation CD"},
      {"the demo project drops it", CTipDlg::kDemoProject, true, false, false, "sonovia demo.vip"},
      {"closed without it: nothing", IDOK, false, false, false, nullptr},
      {"the help index leaves the dialog open", CTipDlg::kHelpIndex, false, false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    SetSettingsFlagBits(1, kRecordBit, c.bitBefore);
    const int before = SysBase->sb_PLProjektCount;
    int loop = 0;
    bool tipStillOpen = false;
    const ProjektInfo* recorded = nullptr;
    ui::testing::ModalGuard user([&](HWND h) {
      if (loop++ == 0) {
        ::SendMessage(h, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
        tipStillOpen = ::IsWindow(h) && ::IsWindowVisible(h);
        if (c.button == CTipDlg::kHelpIndex) ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      if (Rec* w = GetRecordWindow()) recorded = w->Project;
      ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    Send(kTipCommand);
    EXPECT_EQ(user.watchdogFired(), 0);
    EXPECT_EQ(user.loopsStarted(), c.recordWindow ? 2 : 1);
    EXPECT_EQ(SettingsFlag(1, kRecordBit), c.bitAfter);
    EXPECT_EQ(tipStillOpen, c.button == CTipDlg::kHelpIndex);
    if (c.recordWindow) {
      ASSERT_NE(recorded, nullptr);
      EXPECT_EQ(recorded->pi_Kind, kProjektVirtual);
      EXPECT_EQ(recorded->pi_TemplateIndex, 6);
      EXPECT_EQ(std::string(recorded->pi_Name).rfind("NEW", 0), 0u) << recorded->pi_Name;
      EXPECT_EQ(SysBase->sb_PLProjektCount, before + 1);
    } else {
      EXPECT_EQ(SysBase->sb_PLProjektCount, before) << "no arrangement made";
    }
    if (c.message == nullptr) {
      EXPECT_TRUE(shown_.empty()) << shown_.front();
    } else {
      ASSERT_EQ(shown_.size(), 1u);
      EXPECT_NE(shown_[0].find(c.message), std::string::npos) << shown_[0];
    }
  }
  SetSettingsFlagBits(1, kRecordBit, false);
}

std::FILE* Stream(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return nullptr;
  (void)std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// The reader alone, on the lines a tips file may hold: a tip is cut at
// 1023 characters (the rest is a line of its own), a file of comments only
// has no tip, and going back stops at the first tip.
TEST(TipsFileTest, LinesPiecesAndGoingBack) {
  const std::string longTip(1500, 'x');
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> nexts;
  } cases[] = {
      {"a long line in two pieces", longTip + "\nshort\n", {std::string(1023, 'x'), std::string(477, 'x'), "short"}},
      {"comments only", "; one\n\n ; two\n", {"", ""}},
      {"empty file", "", {""}},
      {"one tip wraps to itself", "only\n", {"only", "only"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TipsFile f;
    f.Attach(Stream(c.bytes));
    ASSERT_TRUE(f.IsOpen());
    for (const std::string& expected : c.nexts) EXPECT_EQ(f.Next(), expected);
  }

  const std::string bytes = "one\n;x\ntwo\nthree\n";
  TipsFile f;
  f.Attach(Stream(bytes));
  std::string tip;
  EXPECT_EQ(f.Next(), "one");
  EXPECT_FALSE(f.Previous(&tip)) << "the first tip has none before it";
  EXPECT_EQ(f.Position(), 4);
  EXPECT_EQ(f.Next(), "two");
  EXPECT_EQ(f.Next(), "three");
  ASSERT_TRUE(f.Previous(&tip));
  EXPECT_EQ(tip, "two");
  ASSERT_TRUE(f.Previous(&tip));
  EXPECT_EQ(tip, "one");
  EXPECT_EQ(f.Next(), "two");
  EXPECT_FALSE(f.Seek(static_cast<int64_t>(bytes.size()) + 1));
}

}  // namespace
}  // namespace rx
