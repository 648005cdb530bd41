// The crash guard through the real main window: an exception that escapes
// a handler of the main window's heartbeat opens the crash guard dialog,
// which saves copies of the open projects beside their originals (never
// over them) and ends the program or lets the loop go on; a worker's
// failure is only logged. And the synchronisation log the heartbeat
// writes, which tells the user once when it cannot be written and keeps
// its lines until it can.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/lists.h"
#include "engine/projectfile/project_binding.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/folders.h"
#include "platform/base/tests/test_files_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "shell/app/crash_dialog.h"
#include "shell/app/crash_guard.h"
#include "shell/app/vel4_app.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/services/main_frame.h"
#include "engine/core/runtime.h"
#include "shell/tests/scratch_home.h"

namespace rx {
namespace {

using platform::testutil::Slurp;

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class CrashDialogTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    home_.emplace("crashdialog");
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
    ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
    app_ = new CVel4App;
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->MoveWindow(0, 0, 900, 600);
    frame_->ShowWindow(SW_SHOW);
    SetCrashGuardExit([this](int code) { exits_.push_back(code); });
  }
  void TearDown() override {
    for (int h : handlers_) RemoveHeartbeatHandler(h);
    SetCrashGuardExit({});
    CloseAllProjekte(0);
    ui::testing::Pump();
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    ui::SetDialogAnswerer({});
    home_.reset();
    ProjectTest::TearDown();
  }

  // A heartbeat step of the main window whose first `failures` runs throw.
  void FailingHeartbeat(int failures) {
    handlers_.push_back(AddHeartbeatHandler([this, failures](uint32_t) {
      if (++beats_ <= failures) throw std::runtime_error("the handler broke");
    }));
  }
  void Tick() { ui::testing::Advance(40); }

  static std::vector<std::string> ListTexts(HWND dialog) {
    const HWND list = ::GetDlgItem(dialog, 260);
    std::vector<std::string> out;
    const int n = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[512] = {};
      ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  }

  std::optional<ScratchHome> home_;
  CVel4App* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  std::vector<std::string> shown_;
  std::vector<int> exits_, handlers_;
  int beats_ = 0;
};

TEST_F(CrashDialogTest, AFailingHandlerOffersCopiesBesideTheOriginalsAndTheLoopGoesOn) {
  // A saved arrangement with unsaved changes, and a wave project in memory
  // that never had a file.
  ProjektInfo* mix = NewVirtualProject();
  ASSERT_NE(mix, nullptr);
  std::snprintf(mix->pi_Folder, sizeof mix->pi_Folder, "%s", Folder().c_str());
  std::snprintf(mix->pi_Name, sizeof mix->pi_Name, "Mix.VIP");
  const std::string original = Folder() + "Mix.VIP";
  ASSERT_NE(projectfile::WriteProjektFile(mix, original, false, 0, nullptr), 0);
  const std::string originalBytes = Slurp(original);
  mix->pi_ChangeCount = 1;
  ProjektInfo* take = Wave("take.rap", 4410);
  ASSERT_NE(take, nullptr);
  take->pi_HasFile = 0;

  std::string crashText;
  std::vector<std::string> list;
  ui::testing::ModalGuard user([&](HWND h) {
    crashText = ::GetDlgItemString(h, 288);
    list = ListTexts(h);
    const HWND l = ::GetDlgItem(h, 260);
    ::SendMessage(l, LB_SETSEL, TRUE, -1);  // everything, headings too
    if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // a look under Xvfb
      for (int i = 0; i < 20; ++i) ui::testing::Pump();
      EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-crash.png'").c_str()), 0);
    }
    ::PostMessage(h, WM_COMMAND, 595, 0);
    ::PostMessage(h, WM_COMMAND, 92, 0);
  });
  FailingHeartbeat(1);
  Tick();
  ASSERT_EQ(user.loopsStarted(), 1);
  EXPECT_EQ(user.watchdogFired(), 0);
  EXPECT_NE(crashText.find("the handler broke"), std::string::npos) << crashText;
  EXPECT_EQ(list, (std::vector<std::string>{"(VIP)", "   Mix.VIP *", "(RAP)", "   take.rap"}));

  // Copies beside the originals; the original file is untouched and the
  // projects stay on their own files.
  const std::string mixCopy = Folder() + "Mix (rescued).VIP";
  const std::string takeCopy = home_->path() + "/Rescued/take (rescued).rap";
  EXPECT_TRUE(std::filesystem::exists(mixCopy));
  EXPECT_TRUE(std::filesystem::exists(takeCopy));
  EXPECT_EQ(Slurp(original), originalBytes);
  EXPECT_EQ(std::string(mix->pi_Name), "Mix.VIP");
  EXPECT_EQ(take->pi_HasFile, 0);
  std::string all;
  for (const std::string& s : shown_) all += s + "\n";
  EXPECT_NE(all.find(mixCopy), std::string::npos) << all;
  EXPECT_NE(all.find("Software may be unstable"), std::string::npos) << all;

  // The report is in the crash log; "Continue" kept the program running
  // and the next beat runs as before.
  const std::string log = Slurp(CrashLogPath());
  EXPECT_NE(log.find("Exception 0xe06d7363 \"the handler broke\""), std::string::npos) << log;
  EXPECT_TRUE(exits_.empty());
  Tick();
  EXPECT_EQ(beats_, 2);
  EXPECT_EQ(user.loopsStarted(), 1);

  // A second rescue never writes over the first.
  EXPECT_EQ(RescueCopyPath(mix), Folder() + "Mix (rescued 2).VIP");
}

TEST_F(CrashDialogTest, ExitEndsTheProgramAndAFailureInsideTheHandlingWritesNoSecondReport) {
  (void)NewVirtualProject();
  int nested = -1;
  ui::testing::ModalGuard user([&](HWND h) {
    // Saving with nothing selected is told and ends nothing.
    ::SendMessage(h, WM_COMMAND, 595, 0);
    nested = CrashGuardFilter(0xC0000005, "inside the crash handling");
    ::PostMessage(h, WM_COMMAND, IDOK, 0);
  });
  FailingHeartbeat(1);
  Tick();
  ASSERT_EQ(user.loopsStarted(), 1);
  EXPECT_EQ(nested, 0);  // handed on: the guard does not run inside itself
  EXPECT_EQ(exits_, std::vector<int>{-1});
  ASSERT_FALSE(shown_.empty());
  EXPECT_EQ(shown_[0], "No project selected !");
  const std::string log = Slurp(CrashLogPath());
  EXPECT_EQ(Occurrences(log, "Exception 0x"), 1u) << log;
  EXPECT_EQ(log.find("inside the crash handling"), std::string::npos) << log;
}

TEST_F(CrashDialogTest, AWorkersFailureIsLoggedWithoutADialog) {
  ui::testing::ModalGuard user([](HWND h) { ::PostMessage(h, WM_COMMAND, IDOK, 0); });
  int verdict = -1;
  std::thread worker([&] {
    NameCrashGuardThread("Playback");
    verdict = CrashGuardFilter(0xE06D7363, "a worker broke");
  });
  worker.join();
  ui::testing::Pump();
  EXPECT_EQ(verdict, 1);  // handled
  EXPECT_EQ(user.loopsStarted(), 0);
  EXPECT_TRUE(exits_.empty());
  const std::string log = Slurp(CrashLogPath());
  EXPECT_NE(log.find("Playback Thread"), std::string::npos) << log;
  EXPECT_NE(log.find("a worker broke"), std::string::npos) << log;
}

// The heartbeat writes the queued text; a log that cannot be written is
// told once per failing stretch, keeps its lines (within its limit, the
// loss counted into the log) and is written as soon as it can be.
TEST_F(CrashDialogTest, TheSyncLogIsWrittenByTheHeartbeatAndAFailureIsToldOnce) {
  handlers_.push_back(InstallSyncLogWriter());
  const std::string path = SyncLogPath();
  const auto queue = [](const std::string& s) { QueueSyncLogText(s.data(), s.size()); };
  queue("line 1\r\n");
  Tick();
  EXPECT_EQ(Slurp(path), "line 1\r\n");
  EXPECT_EQ(PendingSyncLogBytes(), 0u);

  // A folder where the file should be: cannot be written.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  queue("line 2\r\n");
  Tick();
  Tick();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("Sync.log"), std::string::npos) << shown_[0];
  EXPECT_NE(shown_[0].find("cannot be written"), std::string::npos) << shown_[0];
  EXPECT_NE(Slurp(CrashLogPath()).find("cannot be written"), std::string::npos);
  queue("line 3\r\n");
  EXPECT_EQ(PendingSyncLogBytes(), 16u);
  std::filesystem::remove(path);
  Tick();
  EXPECT_EQ(Slurp(path), "line 2\r\nline 3\r\n");
  EXPECT_EQ(shown_.size(), 1u);

  // Over the limit while it fails: the oldest text goes and is counted.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  queue(std::string(kSyncLogLimit - 10, 'a'));
  Tick();
  EXPECT_EQ(shown_.size(), 2u) << "a new failing stretch is told again";
  queue(std::string(30, 'b'));
  EXPECT_EQ(PendingSyncLogBytes(), kSyncLogLimit);
  std::filesystem::remove(path);
  Tick();
  const std::string written = Slurp(path);
  EXPECT_EQ(written.rfind("\r\n[20 bytes of this log were lost while it could not be written]\r\n", 0), 0u)
      << written.substr(0, 100);
  EXPECT_EQ(written.size() - written.find(']') - 3, kSyncLogLimit);
  EXPECT_EQ(written.substr(written.size() - 30), std::string(30, 'b'));
}

}  // namespace
}  // namespace rx
