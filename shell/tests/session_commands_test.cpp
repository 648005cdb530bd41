// "Save session..." and "Load session..." as the user reaches them: the
// command sent to the real main frame, the file dialog answered in place of
// the user, the project windows closed and brought back from the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/writefault.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/recentfiles.h"
#include "shell/document/vel4_doc.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/open_file.h"
#include "shell/view/project_window.h"
#include "shell/view/vel4_view.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SessionCommandsTest : public ProjectFrameTest {
 protected:
  SessionCommandsTest() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      if (q.kind == ui::DialogQuestion::Kind::kFileSave && q.text != "Save session...") {
        // A project saved before its line is written is kept beside itself.
        q.paths = {dir_ + "kept-" + q.initialName};
        return 1;
      }
      if (q.kind == ui::DialogQuestion::Kind::kFileOpen || q.kind == ui::DialogQuestion::Kind::kFileSave) {
        dialogs_.push_back(q);
        if (chosen_.empty()) return 0;
        q.paths = {chosen_};
        return 1;
      }
      shown_.push_back(q.text);
      return 1;
    });
    // The program's own recent-file list, emptied of earlier runs.
    app_->LoadStdProfileSettings(16);
    ASSERT_NE(app_->m_pRecentFileList, nullptr);
    ClearRecent();
    dir_ = rx::ScratchFolder() + "/rx-session-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir_);
    saved_ = Settings();
  }
  void TearDown() override {
    ui::SetDialogAnswerer([](const ui::DialogQuestion& q) -> std::optional<int> {
      return q.text.find("was changed") != std::string::npos ? 2 : 1;
    });
    CloseAllProjekte(0);
    ui::testing::Pump();
    ProjectFrameTest::TearDown();
    ui::SetDialogAnswerer({});
    Settings() = saved_;
    std::filesystem::remove_all(dir_);
  }

  void ClearRecent() {
    for (int i = app_->m_pRecentFileList->GetSize(); i-- > 0;) app_->m_pRecentFileList->Remove(i);
  }
  std::vector<std::string> Recent() const {
    std::vector<std::string> names;
    const CRecentFileList& list = *app_->m_pRecentFileList;
    for (int i = 0; i < list.GetSize(); ++i)
      if (!list[i].IsEmpty()) names.emplace_back(static_cast<const char*>(list[i]));
    return names;
  }

  void Command(unsigned id) { Send(id); }

  // A WAV written by sox: a tenth of a second of a sine.
  std::string SoxWave(const char* name) {
    const std::string path = dir_ + name + ".wav";
    const std::string cmd = "sox -n -r 44100 -c 1 -b 16 " + path + " synth 0.1 sine 440 vol 0.8 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
  }

  static CWnd* FrameOf(const ProjektInfo* p) { return p != nullptr ? static_cast<CWnd*>(p->pi_Window) : nullptr; }

  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  std::string dir_, chosen_;
  std::vector<ui::DialogQuestion> dialogs_;
  std::vector<std::string> shown_;
  ProgramSettings saved_;
};

// A saved session lists the main window, the wave project, "[End]" and the
// tool windows' keys; loaded after every window was closed it opens the
// project again and puts its window where it was.
TEST_F(SessionCommandsTest, SavedSessionBringsBackTheProjectWindowsWhereTheyWere) {
  const std::string wav = SoxWave("take");
  ProjektInfo* wave = OpenFileByType(wav, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(wave, nullptr);
  ui::testing::Pump();
  CWnd* frame = FrameOf(wave);
  ASSERT_NE(frame, nullptr);
  WINDOWPLACEMENT placed{};
  placed.length = sizeof placed;
  placed.showCmd = SW_SHOWNORMAL;
  placed.rcNormalPosition = {30, 40, 430, 340};
  ASSERT_TRUE(::SetWindowPlacement(frame->m_hWnd, &placed));
  ui::testing::Pump();
  WINDOWPLACEMENT before{};
  ASSERT_TRUE(::GetWindowPlacement(frame->m_hWnd, &before));
  Settings().SmallMixerWindowLeft = 17;
  Settings().TimeWindowBottom = 99;

  chosen_ = dir_ + "desk.session";
  Command(32986);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].kind, ui::DialogQuestion::Kind::kFileSave);
  EXPECT_EQ(dialogs_[0].text, "Save session...");
  EXPECT_NE(dialogs_[0].filter.find("*.vel"), std::string::npos) << dialogs_[0].filter;
  const std::string file = dir_ + "desk.vel";
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  ASSERT_EQ(Recent(), std::vector<std::string>{file}) << "the extension is forced to .vel";
  const std::string shownPath = std::string(wave->pi_Folder) + wave->pi_Name;
  const std::string text = ReadAll(file);
  const size_t main = text.find("MainWindow "), line = text.find("\"" + shownPath + "\" "),
               end = text.find("\r\n[End]\r\n"), factors = text.find("[Factors]");
  EXPECT_EQ(main, 0u) << text;
  ASSERT_NE(line, std::string::npos) << text;
  ASSERT_NE(end, std::string::npos) << text;
  ASSERT_NE(factors, std::string::npos) << text;
  EXPECT_LT(line, end);
  EXPECT_LT(end, factors);
  for (const char* key : {"VisualisationEnabled=0", "MixerLeft=17", "MixerEnabled=0", "TimeBottom=99",
                          "TimeEnabled=0"}) {
    EXPECT_NE(text.find(std::string("\r\n") + key + "\r\n", factors), std::string::npos) << key << "\n" << text;
  }
  for (const std::string& name : FilesInFolder())
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << "nothing temporary is left beside the session: " << name;

  CloseAllProjekte(0);
  ui::testing::Pump();
  ASSERT_TRUE(ListIsEmpty(&SysBase->sb_Projekts));
  Settings().SmallMixerWindowLeft = 500;
  Settings().TimeWindowBottom = 5;
  dialogs_.clear();
  ClearRecent();
  chosen_ = file;
  Command(32985);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].kind, ui::DialogQuestion::Kind::kFileOpen);
  EXPECT_EQ(dialogs_[0].text, "Load session...");
  EXPECT_EQ(Recent(), std::vector<std::string>{file});
  ProjektInfo* back = nullptr;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
      if (FrameOf(p) != nullptr) back = p;
    }
  }
  ASSERT_NE(back, nullptr) << "the project came back in a window";
  WINDOWPLACEMENT after{};
  ASSERT_TRUE(::GetWindowPlacement(FrameOf(back)->m_hWnd, &after));
  EXPECT_EQ(after.rcNormalPosition.left, before.rcNormalPosition.left);
  EXPECT_EQ(after.rcNormalPosition.top, before.rcNormalPosition.top);
  EXPECT_EQ(after.rcNormalPosition.right, before.rcNormalPosition.right);
  EXPECT_EQ(after.rcNormalPosition.bottom, before.rcNormalPosition.bottom);
  EXPECT_EQ(Settings().SmallMixerWindowLeft, 17);
  EXPECT_EQ(Settings().TimeWindowBottom, 99);
}

// Every tool-window key of a session comes back on loading it: the mixer's
// and the time display's rectangles, each of the ten playback and five
// record analyser slots, the last as the first; the time display's rows
// only when the file says it was open.
TEST_F(SessionCommandsTest, EveryToolWindowKeyComesBack) {
  ProgramSettings& s = Settings();
  int32_t* const rectangle[] = {&s.SmallMixerWindowLeft, &s.SmallMixerWindowRight, &s.SmallMixerWindowTop,
                                &s.SmallMixerWindowBottom, &s.TimeWindowLeft,        &s.TimeWindowRight,
                                &s.TimeWindowTop,          &s.TimeWindowBottom};
  const char* const keys[] = {"MixerLeft", "MixerRight", "MixerTop", "MixerBottom",
                              "TimeLeft",  "TimeRight",  "TimeTop",  "TimeBottom"};
  for (int i = 0; i < 8; ++i) *rectangle[i] = 101 + i;
  for (int k = 0; k < kPlaybackVisSlots; ++k) s.PlaybackVis[k].gridColor = 0x010101u * static_cast<uint32_t>(k + 1);
  for (int k = 0; k < kRecordVisSlots; ++k) s.RecordVis[k].gridColor = 0x020202u * static_cast<uint32_t>(k + 1);
  s.TimeDisplays.count[0] = 1;
  s.TimeDisplays.count[3] = 5;
  s.TimeDisplays.rows[3][4] = 23;
  const ProgramSettings written = s;

  chosen_ = dir_ + "tools.vel";
  Command(32986);
  const std::string text = ReadAll(chosen_);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NE(text.find("\r\n" + std::string(keys[i]) + "=" + std::to_string(101 + i) + "\r\n"), std::string::npos)
        << keys[i] << "\n" << text;
  }

  for (int32_t* r : rectangle) *r = 0;
  for (VisuSettings& v : s.PlaybackVis) v.gridColor = 0;
  for (VisuSettings& v : s.RecordVis) v.gridColor = 0;
  s.TimeDisplays = TimeDisplayRows{};
  Command(32985);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(*rectangle[i], 101 + i) << keys[i];
  for (int k = 0; k < kPlaybackVisSlots; ++k) EXPECT_EQ(s.PlaybackVis[k].gridColor, written.PlaybackVis[k].gridColor) << k;
  for (int k = 0; k < kRecordVisSlots; ++k) EXPECT_EQ(s.RecordVis[k].gridColor, written.RecordVis[k].gridColor) << k;
  EXPECT_EQ(s.TimeDisplays, TimeDisplayRows{}) << "the time display was not open";

  // The same file saying the time display was open brings its rows.
  std::string open = text;
  const size_t at = open.find("\r\nTimeEnabled=0\r\n");
  ASSERT_NE(at, std::string::npos);
  open.replace(at + 2, 13, "TimeEnabled=1");
  std::ofstream(chosen_, std::ios::binary | std::ios::trunc) << open;
  Command(32985);
  EXPECT_EQ(s.TimeDisplays, written.TimeDisplays);
}

// Cancel in either dialog writes, reads and lists nothing.
TEST_F(SessionCommandsTest, CancelDoesNothing) {
  for (unsigned id : {32986u, 32985u}) {
    SCOPED_TRACE(id);
    dialogs_.clear();
    chosen_.clear();
    const ProgramSettings held = Settings();
    Command(id);
    EXPECT_EQ(dialogs_.size(), 1u);
    EXPECT_TRUE(FilesInFolder().empty());
    EXPECT_TRUE(Recent().empty());
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Settings().SmallMixerWindowLeft, held.SmallMixerWindowLeft);
    EXPECT_EQ(Settings().TimeWindowLeft, held.TimeWindowLeft);
  }
}

// A disk that fails while the session is written: the user is told, the
// recent-file list stays as it was, and the chosen name holds what it held
// before (nothing, or the old session), with nothing left beside it.
TEST_F(SessionCommandsTest, AFailedWriteLeavesNoFileAndNoRecentEntry) {
  struct Fault {
    const char* name;
    bool shortWrite;
    const char* old;  // the file under the chosen name before, or null
  };
  const Fault faults[] = {
      {"disk full, no file before", false, nullptr},
      {"short write, no file before", true, nullptr},
      {"disk full over an old session", false, "MainWindow 0 0 0 0 0 1 0 1 0 1\r\n[End]\r\n"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    chosen_ = dir_ + "broken.vel";
    if (f.old != nullptr) std::ofstream(chosen_, std::ios::binary) << f.old;
    shown_.clear();
    ClearRecent();
    {
      platform::ScopedWriteFault fault(0, f.shortWrite);
      Command(32986);
    }
    ASSERT_FALSE(shown_.empty()) << "the failure is reported";
    EXPECT_TRUE(Recent().empty());
    if (f.old == nullptr) {
      EXPECT_TRUE(FilesInFolder().empty()) << FilesInFolder().front();
    } else {
      EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"broken.vel"});
      EXPECT_EQ(ReadAll(chosen_), f.old);
    }
  }
}

// A file made by hand without "[End]" and without ini sections is read to
// its last line (which has no line end); the missing "TimeEnabled" leaves
// the time display's rows as they were.
TEST_F(SessionCommandsTest, AHandMadeFileWithoutEndIsReadToItsEnd) {
  const std::string first = SoxWave("first"), last = SoxWave("last");
  chosen_ = dir_ + "hand.vel";
  std::ofstream(chosen_, std::ios::binary) << "MainWindow 0 0 0 0 0 1000 0 700 0 1\r\n"
                                           << "\"" << first << "\" 0 0 0 0 10 410 20 320 0 1\r\n"
                                           << "\"" << last << "\" 0 0 0 0 50 350 60 260 0 1";
  const TimeDisplayRows rows = Settings().TimeDisplays;
  Command(32985);
  EXPECT_EQ(Recent(), std::vector<std::string>{chosen_});
  int windows = 0;
  bool lastPlaced = false;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
      // The windows the user sees: a wave laid out in a normal window comes
      // back in an arrangement, its own window hidden behind it.
      CWnd* frame = FrameOf(p);
      if (frame == nullptr || !::IsWindowVisible(frame->m_hWnd)) continue;
      ++windows;
      WINDOWPLACEMENT wp{};
      ASSERT_TRUE(::GetWindowPlacement(frame->m_hWnd, &wp));
      if (wp.rcNormalPosition.left == 50 && wp.rcNormalPosition.top == 60 && wp.rcNormalPosition.right == 350 &&
          wp.rcNormalPosition.bottom == 260)
        lastPlaced = true;
    }
  }
  EXPECT_EQ(windows, 2);
  EXPECT_TRUE(lastPlaced) << "the last line, without a line end, placed its window";
  EXPECT_EQ(Settings().TimeDisplays, rows);
}

// A hand-made line that would hide its window, or gives a show command
// past the known ones, shows the window normally; a known one is kept; a
// window placed off the screen is moved back onto it whole.
TEST_F(SessionCommandsTest, AHandMadeLineEndsInAWindowOnTheScreen) {
  const int screenW = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), screenH = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  ASSERT_GT(screenW, 500);
  ASSERT_GT(screenH, 400);
  struct Case {
    const char* what;
    RECT placed;  // left, top, right, bottom as the line gives them
    int showCmd;
    RECT want;
    bool maximised;
  };
  const Case cases[] = {
      {"hidden", {10, 20, 410, 320}, SW_HIDE, {10, 20, 410, 320}, false},
      {"maximised", {10, 20, 410, 320}, SW_SHOWMAXIMIZED, {10, 20, 410, 320}, true},
      {"the last known command", {10, 20, 410, 320}, SW_SHOWDEFAULT, {10, 20, 410, 320}, false},
      {"an unknown command", {10, 20, 410, 320}, SW_SHOWDEFAULT + 1, {10, 20, 410, 320}, false},
      {"left of the screen", {-100, 20, 300, 320}, SW_SHOWNORMAL, {0, 20, 400, 320}, false},
      {"below the screen", {10, screenH - 100, 410, screenH + 200}, SW_SHOWNORMAL,
       {10, screenH - 300, 410, screenH}, false},
      {"wider than the screen", {-10, 20, screenW + 10, 320}, SW_SHOWNORMAL, {0, 20, screenW, 320}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseAllProjekte(0);
    ui::testing::Pump();
    const std::string wav = SoxWave("placed");
    chosen_ = dir_ + "placed.vel";
    std::ofstream(chosen_, std::ios::binary)
        << "MainWindow 0 0 0 0 0 1000 0 700 0 1\r\n"
        << "\"" << wav << "\" 0 0 0 0 " << c.placed.left << " " << c.placed.right << " " << c.placed.top << " "
        << c.placed.bottom << " 0 " << c.showCmd << "\r\n[End]\r\n";
    Command(32985);
    CWnd* frame = nullptr;
    for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
      for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
        if (FrameOf(p) != nullptr && ::IsWindowVisible(FrameOf(p)->m_hWnd)) frame = FrameOf(p);
      }
    }
    ASSERT_NE(frame, nullptr) << "a window the user sees";
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(::GetWindowPlacement(frame->m_hWnd, &wp));
    const RECT& r = wp.rcNormalPosition;
    EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}),
              (std::vector<long>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
    EXPECT_EQ(::IsZoomed(frame->m_hWnd) != FALSE, c.maximised);
  }
}

}  // namespace
}  // namespace rx
