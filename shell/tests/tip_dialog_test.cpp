// The tip of the day as the user opens it from the main frame: the tips of
// "tips.txt" one after the other, going on where the last opening stopped,
// starting over with a new file, and the show-at-start box kept in the
// program ini.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/projectfile/project_file.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/recentfiles.h"
#include "shell/dialogs/install_config.h"
#include "engine/core/runtime.h"
#include "platform/ui/testing/harness.h"
#include "shell/dialogs/tip_dialog.h"
#include "shell/dialogs/tips_file.h"
#include "shell/dialogs/start_dialog.h"
#include "guikit/controls/shell_values.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/dialogs/tutorial_material.h"
#include "shell/tests/template_layout.h"
#include "shell/document/popup_commands.h"
#include "platform/ui/win/shell.h"
#include "platform/ui/gdi/gdi.h"
#include "shell/services/recorder_window.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/ini_access.h"
#include "shell/tests/program_folder_files.h"
#include "shell/tests/short_wav.h"
#include "shell/tests/project_frame_fixture.h"
#include "guikit/tests/guikit_test_files.h"
#include "shell/view/vel4_view.h"
#include "platform/testing/scratch_folder.h"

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
      // A file dialog by what it lists; nothing is chosen in it.
      shown_.push_back(q.kind == ui::DialogQuestion::Kind::kFileOpen ? "open " + q.filter : q.text);
      return IDOK;
    });
    ClearTipKeys();
  }
  void TearDown() override {
    CloseAll();
    for (const std::string& f : temp_) projecttest::RemoveWithCompanions(f);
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
  // The application's recent files, newest first.
  void Recent(const std::vector<std::string>& paths) {
    delete app_->m_pRecentFileList;
    app_->m_pRecentFileList = new CRecentFileList(57616, "Recent File List", "File%d", 8);
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) app_->m_pRecentFileList->Add(it->c_str());
  }
  std::vector<std::string> RecentPaths() const {
    std::vector<std::string> out;
    for (int i = 0; i < app_->m_pRecentFileList->GetSize(); ++i)
      if (!(*app_->m_pRecentFileList)[i].IsEmpty()) out.emplace_back((*app_->m_pRecentFileList)[i].GetString());
    return out;
  }
  // The rows of list 279: text and item data.
  static std::vector<std::pair<std::string, int>> Rows(HWND dialog) {
    std::vector<std::pair<std::string, int>> rows;
    const HWND list = ::GetDlgItem(dialog, CTipDlg::kRecentList);
    const int n = list != nullptr ? static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < n; ++i) {
      char text[512] = {};
      (void)::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      rows.emplace_back(text, static_cast<int>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    }
    return rows;
  }
  std::string TempFile(const std::string& name, const std::string& bytes) {
    const std::string path = rx::ScratchFolder() + "/rx-tipdlg-" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    temp_.push_back(path);
    return path;
  }
  std::string Wav(const std::string& name) { return TempFile(name, testwav::ShortMonoWav()); }
  static int Count(ListHeader* list) {
    int n = 0;
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p; p = ListNextAs(p)) ++n;
    return n;
  }
  static std::vector<std::string> WaveFiles() {
    std::vector<std::string> out;
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p))
      out.push_back(GetProjektFileName(p));
    return out;
  }
  void CloseAll() {
    (void)CloseAllProjekte(0);
    ui::testing::Pump();
  }
  std::string Said() const {
    std::string all;
    for (const std::string& s : shown_) all += s + "\n";
    return all;
  }

  ProgramFolderFiles install_;
  std::vector<std::string> shown_, temp_;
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
      {"a damaged place before the start", stamp, -7, 1},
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

// The recent files are listed by their place in the application's list; a
// double click or Enter on one closes the dialog as Close does and opens
// the file, and an entry that does not open leaves the list. Enter with
// nothing selected is Close.
TEST_F(TipDialogTest, ARecentFileOpensFromTheListAndOneThatFailsLeavesIt) {
  install_.Write("tips.txt", kTips);
  const std::string wav = Wav("recent.wav");
  const std::string gone = rx::ScratchFolder() + "/rx-tipdlg-" + std::to_string(getpid()) + "-gone.wav";
  enum How { kDoubleClick, kEnter };
  const struct {
    const char* what;
    int row;  // -1: none selected
    How how;
    std::vector<std::string> opened;
    std::vector<std::string> recentAfter;
    bool message;
  } cases[] = {
      {"double click", 0, kDoubleClick, {wav}, {wav, gone}, false},
      {"Enter", 0, kEnter, {wav}, {wav, gone}, false},
      {"Enter without a selection closes only", -1, kEnter, {}, {wav, gone}, false},
      {"a file that is gone leaves the list", 1, kDoubleClick, {}, {wav}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTipKeys();
    shown_.clear();
    Recent({wav, gone});
    std::vector<std::pair<std::string, int>> rows;
    bool closed = false;
    ui::testing::ModalGuard user([&](HWND h) {
      rows = Rows(h);
      const HWND list = ::GetDlgItem(h, CTipDlg::kRecentList);
      if (c.how == kDoubleClick) {
        ui::testing::DoubleClick(list, POINT{20, 15 * c.row + 7});
      } else {
        if (c.row >= 0) (void)::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(c.row), 0);
        ::SetFocus(list);
        ui::testing::Key(VK_RETURN);
      }
      closed = !::IsWindow(h) || !::IsWindowVisible(h);
      if (!closed) ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    Send(kTipCommand);
    EXPECT_EQ(user.watchdogFired(), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].first.find("recent.wav"), std::string::npos) << rows[0].first;
    EXPECT_NE(rows[1].first.find("gone.wav"), std::string::npos) << rows[1].first;
    EXPECT_EQ(rows[0].second, 0);
    EXPECT_EQ(rows[1].second, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(ReadIniInt("Tip", "StartUp", -1), 0) << "closed as with Close";
    EXPECT_EQ(WaveFiles(), c.opened);
    EXPECT_EQ(RecentPaths(), c.recentAfter);
    EXPECT_EQ(!shown_.empty(), c.message) << Said();
    CloseAll();
  }
}

// Only the entry that failed leaves the list, wherever it stands in it:
// the other entries, their order and the open projects stay as they were.
TEST_F(TipDialogTest, AFailedRecentEntryTakesNoOtherEntryWithIt) {
  install_.Write("tips.txt", kTips);
  const std::string first = Wav("first.wav");
  const std::string last = Wav("last.wav");
  const std::string gone = rx::ScratchFolder() + "/rx-tipdlg-" + std::to_string(getpid()) + "-gone.wav";
  const std::string folder = rx::ScratchFolder() + "/rx-tipdlg-" + std::to_string(getpid()) + "-folder";
  std::filesystem::create_directories(folder);
  const struct {
    const char* what;
    std::vector<std::string> recent;
    int row;
    std::vector<std::string> recentAfter;
  } cases[] = {
      {"gone at the top", {gone, first, last}, 0, {first, last}},
      {"gone in the middle", {first, gone, last}, 1, {first, last}},
      {"a folder is no file to open", {first, folder, last}, 1, {first, last}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTipKeys();
    shown_.clear();
    Recent(c.recent);
    ui::testing::ModalGuard user([&](HWND h) {
      const HWND list = ::GetDlgItem(h, CTipDlg::kRecentList);
      ui::testing::DoubleClick(list, POINT{20, 15 * c.row + 7});
      if (::IsWindow(h) && ::IsWindowVisible(h)) ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    Send(kTipCommand);
    ui::testing::Pump();
    EXPECT_EQ(user.watchdogFired(), 0);
    EXPECT_EQ(WaveFiles(), std::vector<std::string>{});
    EXPECT_EQ(RecentPaths(), c.recentAfter);
    CloseAll();
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// With no recent file yet, the demo projects that are installed are
// offered in the list (and so become recent files), the first demo on top;
// missing ones are not.
TEST_F(TipDialogTest, WithoutRecentFilesEveryInstalledDemoIsOfferedInItsOrder) {
  install_.Write("tips.txt", kTips);
  struct Demo {
    const char* folder;
    const char* file;
  };
  const Demo first{"velmora demo 2004", "velmora demo 2004.vip"}, second{"demo_9_tsr_pro", "9demo.vip"};
  const struct Case {
    const char* what;
    std::vector<Demo> installed;  // in the order they are offered
  } cases[] = {
      {"the second demo alone", {second}},
      {"the first demo alone", {first}},
      {"both demos", {first, second}},
  };
  const std::string audio = install_.folder() + "Audio";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    const bool madeAudio = !std::filesystem::exists(audio, ec);
    std::vector<std::string> made, demos;
    for (const Demo& d : c.installed) {
      const std::string folder = audio + "/" + d.folder;
      if (std::filesystem::create_directories(folder, ec)) made.push_back(folder);
      demos.push_back(folder + "/" + d.file);
      std::ofstream(demos.back()) << "demo";
    }
    Recent({});
    std::vector<std::pair<std::string, int>> rows;
    ui::testing::ModalGuard user([&](HWND h) {
      rows = Rows(h);
      ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    Send(kTipCommand);
    for (const std::string& demo : demos) std::filesystem::remove(demo, ec);
    for (const std::string& folder : made) std::filesystem::remove_all(folder, ec);
    if (madeAudio) std::filesystem::remove_all(audio, ec);
    ASSERT_EQ(rows.size(), c.installed.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_NE(rows[i].first.find(c.installed[i].file), std::string::npos) << rows[i].first;
      EXPECT_EQ(rows[i].second, static_cast<int>(i)) << "its place among the recent files: " << rows[i].first;
    }
    EXPECT_EQ(RecentPaths(), demos);
  }
}

// The buttons of the user's first steps close the dialog as Close does and
// hand their command to the main window, which carries it out.
TEST_F(TipDialogTest, WorkButtonsCloseAndHandTheirCommandToTheMainWindow) {
  install_.Write("tips.txt", kTips);
  const struct {
    const char* what;
    int button;
    unsigned command;  // reaching the main window, 0 none
    int arrangements;  // made, -1 not counted
    int preset;        // of the arrangement made
    const char* message;
    int windows;       // the command's own dialogs, cancelled
  } cases[] = {
      {"new project", CTipDlg::kNewProject, 32907, 1, -1, nullptr, 0},
      {"load project asks for the file", CTipDlg::kLoadProject, 32899, -1, -1, "open Projects (*.vip)", 0},
      {"record", CTipDlg::kRecordNow, 32903, -1, -1, nullptr, 0},
      {"load audio asks for the file", CTipDlg::kLoadAudio, 32983, 0, -1, "open Audio and project files", 0},
      {"a task with no handler here", CTipDlg::kTaskCommand, 42197, 0, -1, nullptr, 0},
      {"start working", CTipDlg::kStartWorking, 0, 0, -1, nullptr, 0},
      {"new empty arrangement", CTipDlg::kNewArrangement, 0, 1, 5, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTipKeys();
    shown_.clear();
    SetLoadAudioFilterChoice(3);
    const int before = Count(&SysBase->sb_PLProjekts);
    ui::testing::MessageSpy spy(frame_->m_hWnd);
    bool closed = false;
    int loop = 0;
    ui::testing::ModalGuard user([&](HWND h) {
      if (loop++ > 0) {
        ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ui::testing::Click(::GetDlgItem(h, c.button), POINT{5, 5});
      if (c.button == CTipDlg::kTaskCommand) ::SendMessage(h, WM_COMMAND, c.button, 0);  // not in the template
      closed = !::IsWindow(h) || !::IsWindowVisible(h);
      if (!closed) ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    Send(kTipCommand);
    ui::testing::Pump();
    EXPECT_EQ(user.watchdogFired(), 0);
    EXPECT_EQ(user.loopsStarted(), 1 + c.windows);
    EXPECT_TRUE(closed);
    EXPECT_EQ(ReadIniInt("Tip", "StartUp", -1), 0);
    std::vector<unsigned> commands;
    for (const MSG& m : spy.messages())
      if (m.message == WM_COMMAND && LOWORD(m.wParam) != kTipCommand) commands.push_back(LOWORD(m.wParam));
    EXPECT_EQ(commands, c.command != 0 ? std::vector<unsigned>{c.command} : std::vector<unsigned>{});
    if (c.arrangements >= 0) {
      EXPECT_EQ(Count(&SysBase->sb_PLProjekts), before + c.arrangements);
    }
    if (c.preset >= 0) {
      const ProjektInfo* made = ListLastAs<ProjektInfo>(&SysBase->sb_PLProjekts);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->pi_TemplateIndex, c.preset);
    }
    EXPECT_EQ(LoadAudioFilterChoice(), c.button == CTipDlg::kLoadAudio ? 1 : 3);
    if (c.message == nullptr) {
      EXPECT_TRUE(shown_.empty()) << Said();
    } else {
      EXPECT_NE(Said().find(c.message), std::string::npos) << Said();
    }
    CloseAll();
  }
  SetLoadAudioFilterChoice(1);
}

// The filter a start button asks of "Load audio file" serves that one
// command: however its dialog ends, the next load starts from the first
// filter again.
TEST_F(TipDialogTest, TheLoadCommandUsesTheFilterItWasAskedForOnce) {
  for (const int choice : {3, 2, 1}) {
    SCOPED_TRACE(choice);
    shown_.clear();
    SetLoadAudioFilterChoice(choice);
    Send(32983);
    ui::testing::Pump();
    EXPECT_NE(Said().find("open Audio and project files"), std::string::npos) << Said();
    EXPECT_EQ(LoadAudioFilterChoice(), 1);
  }
}

// Files dropped on the dialog close it and go to the main window as a drop
// there would: an arrangement among them is opened alone, an audio file in
// a window of its own, notes not at all.
TEST_F(TipDialogTest, FilesDroppedOnTheDialogOpenAsOnTheMainWindow) {
  install_.Write("tips.txt", kTips);
  const std::string wav = Wav("dropped.wav");
  const std::string vip = TempFile("dropped.vip", "not an arrangement");
  const std::string notes = TempFile("notes.txt", "a note");
  const std::string second = Wav("second.wav");
  const std::string folder = rx::ScratchFolder() + "/rx-tipdlg-" + std::to_string(getpid()) + "-dropped-folder";
  std::filesystem::create_directories(folder);
  temp_.push_back(folder);  // removed as the files are, being empty
  const struct {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> waves;
    const char* said;  // part of a message, or null for none
  } cases[] = {
      {"an audio file", {wav}, {wav}, nullptr},
      {"the arrangement only", {wav, vip}, {}, "dropped.vip"},
      {"notes are left alone", {notes}, {}, nullptr},
      {"two audio files open, the folder is named as not loadable", {wav, second, folder}, {wav, second}, "dropped-folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTipKeys();
    shown_.clear();
    bool closed = false;
    ui::testing::ModalGuard user([&](HWND h) {
      ui::testing::DropFiles(::GetDlgItem(h, CTipDlg::kTipText), POINT{10, 10}, c.files);
      closed = !::IsWindow(h) || !::IsWindowVisible(h);
      if (!closed) ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    Send(kTipCommand);
    EXPECT_EQ(user.watchdogFired(), 0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(ReadIniInt("Tip", "StartUp", -1), 0);
    EXPECT_EQ(WaveFiles(), c.waves);
    if (c.said == nullptr) {
      EXPECT_TRUE(shown_.empty()) << Said();
    } else {
      EXPECT_NE(Said().find(c.said), std::string::npos) << Said();
    }
    CloseAll();
  }
}

// The tutorial-video menu lists the videos the installation names; with
// fewer than two the first would play at once. The videos cannot be shown
// yet, so each way ends in the program's refusal; the dialog stays open.
TEST_F(TipDialogTest, TheVideoMenuListsTheInstalledVideos) {
  install_.Write("tips.txt", kTips);
  const std::string refusal = "Please insert the Installation CD and try again.";
  const struct {
    const char* what;
    std::string installCfg;
    std::vector<std::pair<std::string, UINT>> items;  // of the menu, none: no menu
  } cases[] = {
      {"nothing installed: at once", "", {}},
      {"one video: at once", "[Web]\nTutorialVideo1=Videos\\intro.avi\n", {}},
      {"two videos: a menu by file name",
       "[Web]\nTutorialVideo1=Videos\\intro.avi\nTutorialVideo3=/opt/videos/cleaning.wmv\nTutorialVideo2=\n",
       {{"intro", 34600}, {"cleaning", 34602}}},
      {"a named list wants the installation CD", "[Tutorial]\nVideoPath_1=D:\\a.avi\nVideoName_1=A\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    install_.Write("Install.cfg", c.installCfg);
    std::vector<std::pair<std::string, UINT>> items;
    bool stillOpen = false;
    int loop = 0;
    std::unique_ptr<ui::testing::MessageSpy> spy;
    ui::testing::ModalGuard user([&](HWND h) {
      if (loop++ == 0) {
        spy = std::make_unique<ui::testing::MessageSpy>(h);
        ui::testing::Click(::GetDlgItem(h, CTipDlg::kVideoMenu), POINT{5, 5});
        stillOpen = ::IsWindow(h) && ::IsWindowVisible(h);
        ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      // The menu: its items as the dialog was told of them, then the first.
      if (const MSG* init = spy->Last(WM_INITMENUPOPUP)) {
        const HMENU menu = reinterpret_cast<HMENU>(init->wParam);
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
          char text[64] = {};
          (void)::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
          items.emplace_back(text, ::GetMenuItemID(menu, i));
        }
      }
      ui::testing::Key(VK_DOWN);
      ui::testing::Key(VK_RETURN);
    });
    Send(kTipCommand);
    EXPECT_EQ(user.watchdogFired(), 0);
    EXPECT_EQ(user.loopsStarted(), c.items.empty() ? 1 : 2);
    EXPECT_EQ(items, c.items);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(shown_.size(), 1u) << Said();
    EXPECT_EQ(shown_[0], refusal);
  }
}

// The arrow buttons go on and back through the tips as a user clicks them;
// back on the first tip keeps it, on past the last wraps.
TEST_F(TipDialogTest, TheArrowsGoOnAndBackThroughTheTips) {
  install_.Write("tips.txt", kTips);
  const struct {
    const char* what;
    std::vector<int> clicks;
    std::vector<std::string> shown;  // after each click
  } cases[] = {
      {"back on the first tip keeps it", {CTipDlg::kPreviousArrow}, {"First tip"}},
      {"on, on, back", {CTipDlg::kNextArrow, CTipDlg::kNextArrow, CTipDlg::kPreviousArrow},
       {"Second tip", "Third tip", "Second tip"}},
      {"past the last and back", {CTipDlg::kNextArrow, CTipDlg::kNextArrow, CTipDlg::kNextArrow, CTipDlg::kPreviousArrow},
       {"Second tip", "Third tip", "First tip", "First tip"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTipKeys();
    std::vector<std::string> shown;
    std::string first;
    ui::testing::ModalGuard user([&](HWND h) {
      first = ::GetDlgItemString(h, CTipDlg::kTipText);
      for (int id : c.clicks) {
        const HWND arrow = ::GetDlgItem(h, id);
        if (arrow == nullptr) break;
        ui::testing::Click(arrow, POINT{4, 4});
        shown.push_back(::GetDlgItemString(h, CTipDlg::kTipText));
      }
      ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    Send(kTipCommand);
    EXPECT_EQ(user.watchdogFired(), 0);
    EXPECT_EQ(first, "First tip");
    EXPECT_EQ(shown, c.shown);
  }
}

// With the skin's pictures there, both arrows are drawn with their own
// (previous 713, next 711) in place of the template's text buttons, and
// each click on one steps one tip, though such a button tells its press
// and release too.
TEST_F(TipDialogTest, BothArrowsShowTheirPicturesWhenTheSkinHasThem) {
  install_.Write("tips.txt", kTips);
  // The pictures come with a module of their own, as a skin's would.
  ui::dlg::ResourceModule skin("tip-arrows");
  const auto solid = [&skin](UINT id, COLORREF colour) {
    constexpr int kSide = 40;
    std::string rows;
    for (int i = 0; i < kSide * kSide; ++i)
      rows += std::string{char(GetBValue(colour)), char(GetGValue(colour)), char(GetRValue(colour))};
    const std::string file = guikit_test::Bmp40(kSide, kSide, 24, 0, "", rows);
    skin.AddResource("BITMAP", id, std::vector<uint8_t>(file.begin() + 14, file.end()));
  };
  const COLORREF previous = RGB(0, 160, 0), next = RGB(200, 0, 0), pressed = RGB(0, 0, 200);
  solid(713, previous);
  solid(714, pressed);
  solid(711, next);
  solid(712, pressed);
  ui::dlg::SetResourceModule(skin.handle());
  const struct {
    int id;
    COLORREF colour;
  } arrows[] = {{CTipDlg::kPreviousArrow, previous}, {CTipDlg::kNextArrow, next}};
  std::vector<COLORREF> seen;
  std::vector<std::string> shown;
  ui::testing::ModalGuard user([&](HWND h) {
    ui::testing::Pump();
    for (const auto& a : arrows) {
      const QImage shot = ui::testing::Snapshot(::GetDlgItem(h, a.id));
      seen.push_back(shot.isNull() ? COLORREF(1) : ui::testing::PixelAt(shot, shot.width() / 2, shot.height() / 2));
    }
    for (int id : {CTipDlg::kNextArrow, CTipDlg::kNextArrow, CTipDlg::kPreviousArrow}) {
      ui::testing::Click(::GetDlgItem(h, id), POINT{4, 4});
      shown.push_back(::GetDlgItemString(h, CTipDlg::kTipText));
    }
    ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  Send(kTipCommand);
  EXPECT_EQ(seen, (std::vector<COLORREF>{previous, next}));
  EXPECT_EQ(shown, (std::vector<std::string>{"Second tip", "Third tip", "Second tip"})) << "one tip a click";
  ui::dlg::SetResourceModule(nullptr);
}

// Each kind of control asks the dialog for its colours: the tip is black
// on white, the list takes the list colours, the recent files' caption the
// highlight colours, every other control the dialog face; the caption is
// seen painted so.
TEST_F(TipDialogTest, ControlsTakeTheColoursOfTheirKind) {
  install_.Write("tips.txt", kTips);
  struct Seen {
    COLORREF text = 1, back = 1, brush = 1;
  };
  const auto brushColour = [](LRESULT brush) {
    LOGBRUSH lb{};
    return ::GetObject(reinterpret_cast<HBRUSH>(brush), sizeof lb, &lb) != 0 ? lb.lbColor : COLORREF(1);
  };
  const COLORREF face = QVGetShellValues().dialogFaceColour;
  const struct {
    const char* what;
    int id;
    UINT message;
    COLORREF text, back;
  } cases[] = {
      {"the tip", CTipDlg::kTipText, WM_CTLCOLORSTATIC, 0x000000, 0xFFFFFF},
      {"the recent list", CTipDlg::kRecentList, WM_CTLCOLORLISTBOX, ::GetSysColor(COLOR_WINDOWTEXT),
       ::GetSysColor(COLOR_WINDOW)},
      {"the recent files' caption", CTipDlg::kRecentCaption, WM_CTLCOLORSTATIC, ::GetSysColor(COLOR_HIGHLIGHTTEXT),
       ::GetSysColor(COLOR_HIGHLIGHT)},
      {"the start box", CTipDlg::kShowAtStart, WM_CTLCOLORBTN, ::GetSysColor(COLOR_BTNTEXT), face},
  };
  std::vector<Seen> seen(std::size(cases));
  uint32_t captionPixel = 0;
  ui::testing::ModalGuard user([&](HWND h) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const HWND control = ::GetDlgItem(h, cases[i].id);
      const HDC dc = ::GetDC(control);
      const LRESULT brush = ::SendMessage(h, cases[i].message, reinterpret_cast<WPARAM>(dc),
                                          reinterpret_cast<LPARAM>(control));
      seen[i] = {::GetTextColor(dc), ::GetBkColor(dc), brushColour(brush)};
      ::ReleaseDC(control, dc);
    }
    const QImage caption = ui::testing::Snapshot(::GetDlgItem(h, CTipDlg::kRecentCaption));
    if (!caption.isNull()) captionPixel = ui::testing::PixelAt(caption, caption.width() - 2, caption.height() / 2);
    ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  Send(kTipCommand);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(seen[i].text, cases[i].text);
    EXPECT_EQ(seen[i].back, cases[i].back);
    EXPECT_EQ(seen[i].brush, cases[i].back);
  }
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(captionPixel, highlight) << "the caption's free end painted in the highlight colour";
}

// A recent arrangement opens only once the open projects are closed: when
// the user keeps a changed one (Cancel to the save question) the file is
// not at fault and stays in the list; a file that is gone leaves it.
TEST_F(TipDialogTest, ARecentArrangementStaysWhenTheUserKeepsTheOpenProjects) {
  install_.Write("tips.txt", kTips);
  // An empty arrangement of the program's own file format.
  const std::string vip = TempFile("recent.vip", projectfile::WriteProjectFileBytes(projectfile::ProjectFileDocument{}));
  const std::string gone = rx::ScratchFolder() + "/rx-tipdlg-" + std::to_string(getpid()) + "-gone.vip";
  const struct {
    const char* what;
    std::string file;
    bool changed;  // the open arrangement has unsaved changes
    bool asked;    // the save question came
    bool stays;    // in the recent list
  } cases[] = {
      {"kept by the user: the entry stays", vip, true, true, true},
      {"nothing to keep: opened, it stays", vip, false, false, true},
      {"a file that is gone leaves the list", gone, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTipKeys();
    CloseAll();
    ProjektInfo* open = CreateVirtualProject(5);
    ASSERT_NE(open, nullptr);
    if (c.changed) open->pi_ChangeCount = 1;
    shown_.clear();
    Recent({c.file});
    ui::testing::ModalGuard user([&](HWND h) {
      ui::testing::DoubleClick(::GetDlgItem(h, CTipDlg::kRecentList), POINT{20, 7});
      if (::IsWindow(h) && ::IsWindowVisible(h)) ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    Send(kTipCommand);
    ui::testing::Pump();
    EXPECT_EQ(user.watchdogFired(), 0);
    EXPECT_EQ(Said().find("was changed and not saved!") != std::string::npos, c.asked) << Said();
    EXPECT_EQ(RecentPaths(), c.stays ? std::vector<std::string>{c.file} : std::vector<std::string>{});
    if (c.changed) {
      EXPECT_EQ(Count(&SysBase->sb_PLProjekts), 1) << "the kept arrangement is still open";
      for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p; p = ListNextAs(p))
        p->pi_ChangeCount = 0;
    }
  }
  CloseAll();
}

// Tutorial videos and the demo project, looked for where the installation
// puts them: on a mounted disc (the drive letter stands for any CD) or in
// the program folder.
class TutorialMaterialTest : public TipDialogTest {
 protected:
  void SetUp() override {
    TipDialogTest::SetUp();
    disc_ = rx::ScratchFolder() + "/rx-tipdlg-" + std::to_string(getpid()) + "-disc";
    other_ = disc_ + "-other";
    for (const std::string& root : {disc_, other_}) std::filesystem::create_directories(root + "/Videos");
    std::ofstream(disc_ + "/Videos/intro.avi") << "video";
    std::ofstream(other_ + "/Videos/second.avi") << "video";
    std::ofstream(other_ + "/Videos/intro.avi") << "video";
    SetCdRootsSource([this] { return roots_; });
    ui::win::SetDesktopLauncher([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return launcherResult_;
    });
  }
  void TearDown() override {
    ui::win::SetDesktopLauncher({});
    SetCdRootsSource({});
    std::error_code ec;
    std::filesystem::remove_all(disc_, ec);
    std::filesystem::remove_all(other_, ec);
    std::filesystem::remove_all(install_.folder() + "Audio/Demo-Project", ec);
    std::filesystem::remove(install_.folder() + "Audio", ec);  // only when nothing else is in it
    TipDialogTest::TearDown();
  }
  std::string disc_, other_;
  std::vector<std::string> roots_;
  std::vector<std::vector<std::string>> launched_;
  unsigned launcherResult_ = 42;
};

TEST_F(TutorialMaterialTest, FilesOnTheInstallationCdAreFoundOnTheFirstDiscThatHoldsThem) {
  const struct {
    const char* what;
    std::vector<std::string> roots;
    std::string path;
    bool found;
    std::string result;  // *path afterwards
  } cases[] = {
      {"a drive letter: the first disc that holds it", {disc_, other_}, "D:\\Videos\\intro.avi", true,
       disc_ + "/Videos/intro.avi"},
      {"passed over a disc without it", {disc_, other_}, "E:\\Videos\\second.avi", true,
       other_ + "/Videos/second.avi"},
      {"relative to the disc's root", {other_}, "Videos\\intro.avi", true, other_ + "/Videos/intro.avi"},
      {"no disc mounted", {}, "D:\\Videos\\intro.avi", false, "D:\\Videos\\intro.avi"},
      {"not on any disc", {disc_, other_}, "D:\\Videos\\none.avi", false, "D:\\Videos\\none.avi"},
      {"a place on a disc", {disc_}, disc_ + "/Videos/intro.avi", true, disc_ + "/Videos/intro.avi"},
      {"a place elsewhere is no disc", {disc_}, TempFile("local.avi", "v"), false, ""},
      {"a drive and nothing else", {disc_}, "D:\\", false, "D:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    roots_ = c.roots;
    std::string path = c.path;
    EXPECT_EQ(FindFileOnCdDrives(&path), c.found);
    EXPECT_EQ(path, c.result.empty() ? c.path : c.result);
  }
}

// Which video reads which key, from "Install.cfg" or the skin settings'
// stand-in, and what the result says.
TEST_F(TutorialMaterialTest, TutorialVideoPathsComeFromTheInstallationsKeys) {
  roots_ = {disc_};
  const std::string folder = platform::ProgramFolder();
  const struct {
    const char* what;
    std::string cfg;
    int which;
    bool result;
    std::string path;
  } cases[] = {
      {"no key: the string table's default of video 1", "", 1, true, folder + "/bitmaps/restorix_Tutorial.avi"},
      {"no key: video 2's default", "", 2, true, folder + "/bitmaps/restorix_Tutorial2.avi"},
      {"video 1 reads the second key", "[Web]\nTutorialVideo1=a.avi\nTutorialVideo2=Videos\\b.avi\n", 1, true,
       folder + "/Videos/b.avi"},
      {"video 2 reads the first key", "[Web]\nTutorialVideo1=a.avi\nTutorialVideo2=b.avi\n", 2, true,
       folder + "/a.avi"},
      {"any other reads the third", "[Web]\nTutorialVideo1=a.avi\nTutorialVideo3=c.avi\n", 7, true,
       folder + "/c.avi"},
      {"a drive letter found on the disc", "[Web]\nTutorialVideo1=x\nTutorialVideo3=D:\\Videos\\intro.avi\n", 3,
       true, disc_ + "/Videos/intro.avi"},
      {"a drive letter not found", "[Web]\nTutorialVideo1=x\nTutorialVideo3=D:\\Videos\\none.avi\n", 3, false,
       "D:\\Videos\\none.avi"},
      {"an absolute place as it stands", "[Web]\nTutorialVideo1=/opt/videos/a.avi\n", 2, true, "/opt/videos/a.avi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    install_.Write("Install.cfg", c.cfg);
    std::string path;
    EXPECT_EQ(GetTutorialVideoPath(&path, c.which), c.result);
    EXPECT_EQ(path, c.path);
  }
}

// The tutorial-video button of the dialog plays a video of the disc with
// the desktop's player; without a player the user is told which file could
// not be shown, without the disc the installation CD is asked for.
TEST_F(TutorialMaterialTest, TheVideoButtonHandsTheVideoToTheDesktopsPlayer) {
  install_.Write("tips.txt", kTips);
  const struct {
    const char* what;
    std::string cfg;
    std::vector<std::string> roots;
    unsigned launcher;
    std::vector<std::vector<std::string>> launched;
    const char* said;  // part of the one message, null none
  } cases[] = {
      {"one video on the disc plays at once", "[Web]\nTutorialVideo1=D:\\Videos\\intro.avi\n", {disc_}, 42,
       {{"xdg-open", disc_ + "/Videos/intro.avi"}}, nullptr},
      {"no player for it", "[Web]\nTutorialVideo1=D:\\Videos\\intro.avi\n", {disc_}, 2,
       {{"xdg-open", disc_ + "/Videos/intro.avi"}}, "No program to play the video"},
      {"the disc is not there", "[Web]\nTutorialVideo1=D:\\Videos\\intro.avi\n", {}, 42, {},
       "Please insert the Installation CD"},
      {"the named list from the disc",
       "[Tutorial]\nVideoPath_1=E:\\Videos\\second.avi\nVideoName_1=Second\n", {disc_, other_}, 42,
       {{"xdg-open", other_ + "/Videos/second.avi"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    launched_.clear();
    roots_ = c.roots;
    launcherResult_ = c.launcher;
    install_.Write("Install.cfg", c.cfg);
    ui::testing::ModalGuard user([&](HWND h) {
      ui::testing::Click(::GetDlgItem(h, CTipDlg::kVideoMenu), POINT{5, 5});
      ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    Send(kTipCommand);
    EXPECT_EQ(user.watchdogFired(), 0);
    EXPECT_EQ(launched_, c.launched);
    if (c.said == nullptr) {
      EXPECT_TRUE(shown_.empty()) << Said();
    } else {
      ASSERT_EQ(shown_.size(), 1u) << Said();
      EXPECT_NE(shown_[0].find(c.said), std::string::npos) << shown_[0];
    }
  }
}

// The demo project of the folder "Audio/Demo-Project": offered when it is
// installed, by its name alone; opening one that is not there says so.
TEST_F(TutorialMaterialTest, TheDemoProjectIsLookedForInItsFolder) {
  const std::string folder = install_.folder() + "Audio/Demo-Project";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/sonovia demo.vip") << "demo";
  const struct {
    const char* what;
    std::string name;
    bool there;
  } cases[] = {
      {"installed", "sonovia demo.vip", true},
      {"by its name alone", "/elsewhere/sonovia demo.vip", true},
      {"another name", "other.vip", false},
      {"no name", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadDemoProject(c.name, true), c.there);
  }
  EXPECT_TRUE(shown_.empty()) << Said();
  EXPECT_FALSE(LoadDemoProject("other.vip", false));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("The demo project \"other.vip\" is not installed"), std::string::npos) << shown_[0];
}

// The main window's tutorial commands are offered only while their video
// is installed and hand it to the desktop's player; video 1 lives in the
// program folder by default, video 3 is named by the installation.
TEST_F(TutorialMaterialTest, TheTutorialCommandsPlayTheInstalledVideos) {
  std::filesystem::create_directories(install_.folder() + "bitmaps");
  const std::string first = install_.folder() + "bitmaps/restorix_Tutorial.avi";
  const struct {
    const char* what;
    std::string cfg;
    bool firstInstalled;
    std::vector<unsigned> enabled;  // of 33783, 33784, 39828
    unsigned run;
    std::vector<std::vector<std::string>> launched;
  } cases[] = {
      {"nothing installed: all off", "", false, {}, 39828, {}},
      {"video 1 in the program folder", "", true, {33783u}, 33783, {{"xdg-open", first}}},
      {"video 3 on the disc", "[Web]\nTutorialVideo1=x\nTutorialVideo3=D:\\Videos\\intro.avi\n", false, {39828u},
       39828, {{"xdg-open", disc_ + "/Videos/intro.avi"}}},
      {"video 3 not on any disc: off", "[Web]\nTutorialVideo1=x\nTutorialVideo3=D:\\Videos\\none.avi\n", false, {},
       39828, {}},
  };
  roots_ = {disc_};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    launched_.clear();
    install_.Write("Install.cfg", c.cfg);
    std::error_code ec;
    std::filesystem::remove(first, ec);
    if (c.firstInstalled) std::ofstream(first) << "video";
    std::vector<unsigned> enabled;
    for (unsigned id : {33783u, 33784u, 39828u})
      if (ui::win::IsCommandEnabled(frame_, id)) enabled.push_back(id);
    EXPECT_EQ(enabled, c.enabled);
    Send(c.run);
    EXPECT_EQ(launched_, c.launched);
    EXPECT_TRUE(shown_.empty()) << Said();
  }
  std::error_code ec;
  std::filesystem::remove(first, ec);
}

// The installation's numbered videos through the main window: 34400 on by
// number, 34600 on only while the tip's video list was the last popup; the
// named list of section "Tutorial" before the keys of section "Web".
TEST_F(TutorialMaterialTest, TheNumberedVideoCommandsPlayTheInstallationsList) {
  const std::string intro = disc_ + "/Videos/intro.avi";
  const struct {
    const char* what;
    const char* cfg;
    int popupKind;
    unsigned run;
    std::vector<std::vector<std::string>> launched;
    const char* said;  // part of a message, or null for none
  } cases[] = {
      {"first of the named list", "[Tutorial]\nVideoPath_1=D:\\Videos\\intro.avi\n", 0, 34400,
       {{"xdg-open", intro}}, nullptr},
      {"second by the web keys", "[Web]\nTutorialVideo1=x\nTutorialVideo2=D:\\Videos\\intro.avi\n", 0, 34401,
       {{"xdg-open", intro}}, nullptr},
      {"not on the disc: the CD is asked for", "[Tutorial]\nVideoPath_1=D:\\Videos\\none.avi\n", 0, 34400, {},
       "Installation CD"},
      {"from the tip's video list", "[Tutorial]\nVideoPath_3=D:\\Videos\\intro.avi\n", 58, 34602,
       {{"xdg-open", intro}}, nullptr},
      {"the last by number", "[Tutorial]\nVideoPath_5=D:\\Videos\\intro.avi\n", 0, 34404,
       {{"xdg-open", intro}}, nullptr},
      {"the last of the tip's list", "[Tutorial]\nVideoPath_20=D:\\Videos\\intro.avi\n", 58, 34619,
       {{"xdg-open", intro}}, nullptr},
  };
  roots_ = {disc_};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    launched_.clear();
    install_.Write("Install.cfg", c.cfg);
    SetPopupCommandKind(c.popupKind);
    EXPECT_TRUE(ui::win::IsCommandEnabled(frame_, c.run));
    Send(c.run);
    EXPECT_EQ(launched_, c.launched);
    if (c.said == nullptr) {
      EXPECT_TRUE(shown_.empty()) << Said();
    } else {
      EXPECT_NE(Said().find(c.said), std::string::npos) << Said();
    }
  }
  SetPopupCommandKind(kPopupNone);
}

// The start dialog: made only while "StartUp" is 0, shown only while a
// tutorial video is installed, and unless "Show always on start" is ticked
// it does not come again.
class StartDialogTest : public TipDialogTest {
 protected:
  void SetUp() override {
    TipDialogTest::SetUp();
    std::filesystem::create_directories(install_.folder() + "bitmaps");
    video_ = install_.folder() + "bitmaps/restorix_Tutorial2.avi";
    ui::win::SetDesktopLauncher([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return 42u;
    });
  }
  void TearDown() override {
    ui::win::SetDesktopLauncher({});
    std::error_code ec;
    std::filesystem::remove(video_, ec);
    TipDialogTest::TearDown();
  }
  std::string video_;
  std::vector<std::vector<std::string>> launched_;
};

TEST_F(StartDialogTest, ShownOnceWhileAVideoIsInstalled) {
  const struct {
    const char* what;
    int startUp;  // -1 none
    bool video;
    std::optional<bool> tick;
    BOOL result;
    bool shown;
    int startUpAfter;
    int key = 0;                     // closed with this key instead of a click on "Close"
    const char* written = nullptr;   // "StartUp" as a hand or a damaged file left it
  } cases[] = {
      {"not wanted", 1, true, std::nullopt, FALSE, false, 1},
      {"wanted, but no video", 0, false, std::nullopt, TRUE, false, 0},
      {"first start: shown, then not again", -1, true, std::nullopt, TRUE, true, 1},
      {"ticked: shown again next time", 0, true, true, TRUE, true, 0},
      {"Escape ends it as Close does", -1, true, std::nullopt, TRUE, true, 1, VK_ESCAPE},
      {"Enter keeps the ticked box", 0, true, true, TRUE, true, 0, VK_RETURN},
      {"a value that is no number counts as 0", -1, true, std::nullopt, TRUE, true, 1, 0, "yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTipKeys();
    if (c.startUp >= 0) (void)WriteIniInt("Tip", "StartUp", c.startUp);
    if (c.written != nullptr) (void)WriteIniString("Tip", "StartUp", c.written);
    std::error_code ec;
    std::filesystem::remove(video_, ec);
    if (c.video) std::ofstream(video_) << "video";
    std::string title;
    bool boxTicked = true;
    ui::testing::ModalGuard user([&](HWND h) {
      char text[64] = {};
      (void)::GetWindowText(h, text, sizeof text);
      title = text;
      boxTicked = ::IsDlgButtonChecked(h, CStartupWizard::kShowAlways) == BST_CHECKED;
      if (c.tick) ::CheckDlgButton(h, CStartupWizard::kShowAlways, *c.tick ? BST_CHECKED : BST_UNCHECKED);
      if (c.key == 0) {
        ui::testing::Click(::GetDlgItem(h, IDCANCEL), POINT{5, 5});
      } else {
        // From the box: Enter on a button would press that button.
        ::SetFocus(::GetDlgItem(h, CStartupWizard::kShowAlways));
        ui::testing::Key(c.key);
      }
    });
    int result = -1;
    EXPECT_EQ(ShowStartDialog(&result), c.result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(user.watchdogFired(), 0);
    EXPECT_EQ(user.loopsStarted(), c.shown ? 1 : 0);
    if (c.shown) {
      EXPECT_EQ(title, "restorix");
      EXPECT_FALSE(boxTicked) << "the box starts unticked";
    }
    EXPECT_EQ(ReadIniInt("Tip", "StartUp", 0), c.startUpAfter);
  }
}

// Its buttons hand their command to the main window; the video buttons
// leave the dialog open, the others close it. A recent entry that does not
// open stays listed.
// The start dialog holds the controls it is known by, each with its kind
// and text, and lines them up; the buttons of the right column share it.
TEST_F(StartDialogTest, TheTemplateHoldsTheListedControlsLinedUp) {
  ClearTipKeys();
  (void)WriteIniInt("Tip", "StartUp", 1);
  EXPECT_FALSE(ShowStartDialog(nullptr));  // not wanted: the template only
  const ui::dlg::DialogTemplate* t = ui::dlg::FindDialogTemplate(kStartDialog);
  ASSERT_NE(t, nullptr);
  const std::vector<template_checks::ListedControl> controls = {
      {IDCANCEL, "push", "Close"},
      {653, "check", "Show always on start"},
      {4, "push", "Play video 1"},
      {5, "push", "Play video 2"},
      {114, "push", "Load demo project..."},
      {4484, "static", "You are starting the program for the first time."},
      {4485, "static", nullptr},
      {4486, "static", nullptr},
      {4995, "frame", nullptr},
  };
  const std::string faults = template_checks::TemplateFaults(*t, nullptr, 0, 0, controls);
  EXPECT_TRUE(faults.empty()) << faults;
  std::vector<int> column;
  for (int id : {4, 5, 114, 655}) {
    const ui::dlg::DialogItem* b = template_checks::TemplateControl(*t, id);
    ASSERT_NE(b, nullptr) << id;
    column.push_back(b->x);
    column.push_back(b->x + b->cx);
  }
  for (size_t i = 2; i < column.size(); ++i) EXPECT_EQ(column[i], column[i % 2]) << "the right column's edges";
}

TEST_F(StartDialogTest, ButtonsHandTheirCommandsToTheMainWindow) {
  std::ofstream(video_) << "video";
  const std::string gone = rx::ScratchFolder() + "/rx-tipdlg-" + std::to_string(getpid()) + "-gone.wav";
  const struct {
    const char* what;
    int button;  // 0: double click on the recent list
    std::vector<unsigned> commands;
    bool staysOpen;
  } cases[] = {
      {"video 1", CStartupWizard::kVideo2, {33784u}, true},
      {"video 2", CStartupWizard::kVideo3, {39828u}, true},
      {"new project", CStartupWizard::kNewProject, {32907u}, false},
      {"the demo project without its disc: the load dialog", CStartupWizard::kLoadDemo, {32899u}, false},
      {"a recent file that is gone", 0, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTipKeys();
    shown_.clear();
    Recent({gone});
    bool open = false;
    ui::testing::MessageSpy spy(frame_->m_hWnd);
    ui::testing::ModalGuard user([&](HWND h) {
      if (c.button != 0) {
        ui::testing::Click(::GetDlgItem(h, c.button), POINT{5, 5});
      } else {
        ui::testing::DoubleClick(::GetDlgItem(h, CStartupWizard::kRecentList), POINT{20, 7});
      }
      open = ::IsWindow(h) && ::IsWindowVisible(h);
      if (open) ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    // The commands posted are looked at, not carried out.
    EXPECT_TRUE(ShowStartDialog(nullptr));
    std::vector<unsigned> commands;
    for (const MSG& m : spy.messages())
      if (m.message == WM_COMMAND) commands.push_back(LOWORD(m.wParam));
    MSG pending;
    while (::PeekMessage(&pending, frame_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
      commands.push_back(LOWORD(pending.wParam));
    EXPECT_EQ(user.watchdogFired(), 0);
    EXPECT_EQ(open, c.staysOpen);
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(RecentPaths(), std::vector<std::string>{gone});
    // A video button's command reaches the main window while the dialog is up.
    EXPECT_EQ(launched_.size(), c.staysOpen ? 1u : 0u);
    launched_.clear();
    CloseAll();
  }
}

// The discs of the system's mount table, in its order; other file systems
// are no CD.
TEST(DiscRootsTest, OnlyOpticalFileSystemsOfTheMountTable) {
  const std::string table =
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sr0 /media/user/INSTALL\\040CD iso9660 ro,nosuid 0 0\n"
      "proc /proc proc rw 0 0\n"
      "\n"
      "/dev/sr1 /run/media/dvd udf ro 0 0\n"
      "broken-line\n";
  EXPECT_EQ(DiscRootsOfMountTable(table),
            (std::vector<std::string>{"/media/user/INSTALL CD", "/run/media/dvd"}));
  EXPECT_TRUE(DiscRootsOfMountTable("").empty());
}

// Section "Web" comes from "Install.cfg" when it holds the key asked for,
// else from "surface.ini" of the folder "bitmaps".
TEST_F(TipDialogTest, TheWebSectionFallsBackToTheSkinSettings) {
  const std::string cfg = install_.folder() + "Install.cfg";
  const std::string fallback = install_.folder() + "bitmaps/surface.ini";
  const struct {
    const char* what;
    std::string text;
    const char* key;
    std::string chosen;
  } cases[] = {
      {"no file", "", "TutorialVideo1", fallback},
      {"the key is there", "[Web]\nTutorialVideo1=a.avi\n", "TutorialVideo1", cfg},
      {"the key is empty", "[Web]\nTutorialVideo1=\n", "TutorialVideo1", fallback},
      {"another section's key", "[Tutorial]\nTutorialVideo1=a.avi\n", "TutorialVideo1", fallback},
      {"no key asked: the file is enough", "[Other]\nx=1\n", nullptr, cfg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    install_.Write("Install.cfg", c.text);
    EXPECT_EQ(GetInstallConfigPath(c.key), c.chosen);
  }
  EXPECT_EQ(GetInstallCfgPath(), cfg);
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
  // The end itself and the start are positions.
  EXPECT_TRUE(f.Seek(static_cast<int64_t>(bytes.size())));
  EXPECT_EQ(f.Position(), static_cast<int64_t>(bytes.size()));
  EXPECT_TRUE(f.Seek(0));
  EXPECT_EQ(f.Next(), "one");
}

}  // namespace
}  // namespace rx
