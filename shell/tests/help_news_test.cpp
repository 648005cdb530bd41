// The main window's answers to the help-assistant and news panels, sent to
// the real frame as the panels send them: where the panel opens, an item's
// action from its "helpwizard.ini" (only safe targets are opened), the
// item tip shown once per item, the news clicks counted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/tests/project_test_util.h"
#include "io/online/message_panel.h"
#include "engine/project/project_io.h"
#include "platform/base/profile.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/shell.h"
#include "platform/zip/zip.h"
#include "shell/app/use_counts.h"
#include "shell/dialogs/tooltip.h"
#include "shell/frame/help_news.h"
#include "shell/help/help_wizard_ctrl.h"
#include "shell/services/main_frame.h"
#include "shell/tests/program_folder_files.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

TEST(HelpAssistantPlace, OpensDownwardsOnlyWithRoomBelowAndStaysOnTheArea) {
  const RECT area{0, 0, 1280, 1000};
  struct Case {
    POINT at;
    int x, y, style;
  } cases[] = {
      {{100, 1000 - 250}, 100, 750 - 400, 5},  // 250 above the bottom: upwards
      {{100, 1000 - 350}, 100, 650, 1},        // 350 above: downwards
      {{100, 1000 - 300}, 100, 700 - 400, 5},  // exactly 300 is not more
      {{1200, 100}, 1280 - 240, 100, 1},       // past the right edge: moved left
  };
  for (const Case& c : cases) {
    const HelpAssistantPlace p = PlaceHelpAssistant(c.at, area, 240, 400);
    EXPECT_EQ(p.x, c.x) << c.at.y;
    EXPECT_EQ(p.y, c.y) << c.at.y;
    EXPECT_EQ(p.style, c.style) << c.at.y;
  }
}

// The usage statistics of one run in a settings folder of their own: made
// at the start as the program's start makes them, and read back from the
// archive once the run is merged and packed as at its exit.
class ScratchStatistics {
 public:
  explicit ScratchStatistics(const char* name)
      : folder_(std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    if (const char* kept = std::getenv("RESTORIX_HOME")) keptHome_ = kept;
    setenv("RESTORIX_HOME", folder_.c_str(), 1);
    ResetUsageStatisticsRun(1'700'000'000);
    UnpackUsageStatistics();
    PackUsageStatistics(true);
  }
  ~ScratchStatistics() {
    ResetUsageStatisticsRun();
    if (keptHome_.empty()) {
      unsetenv("RESTORIX_HOME");
    } else {
      setenv("RESTORIX_HOME", keptHome_.c_str(), 1);
    }
    std::filesystem::remove_all(folder_);
  }
  ScratchStatistics(const ScratchStatistics&) = delete;
  ScratchStatistics& operator=(const ScratchStatistics&) = delete;

  // The run's exit, then the stored statistics.
  platform::IniFile Stored() {
    SetUsageStatisticsClock(1'700'000'100);
    WriteUsageStatistics();
    PackUsageStatistics(true);
    const std::filesystem::path out = folder_ / "unpacked";
    std::filesystem::remove_all(out);
    platform::IniFile ini;
    EXPECT_EQ(zip::UnpackAll((folder_ / "crm.dat").string(), out.string()), zip::ZipResult::kOk);
    std::ifstream in(out / "crm.ini", std::ios::binary);
    ini.Parse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    return ini;
  }

 private:
  std::filesystem::path folder_;
  std::string keptHome_;
};

class HelpNewsTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
    app_ = new CWinApp("restorix-help-news-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->MoveWindow(0, 0, 900, 600);
    frame_->ShowWindow(SW_SHOW);
    ui::win::SetDesktopLauncher([this](const std::vector<std::string>& argv) {
      started_.push_back(argv.back());
      return 42u;
    });
    ini_ = rx::ScratchFolder() + "/rx-helpwizard-" + std::to_string(getpid()) + ".ini";
    doc_ = rx::ScratchFolder() + "/rx-helpwizard-" + std::to_string(getpid()) + ".pdf";
    std::ofstream(doc_) << "%PDF";
    std::ofstream(ini_) << "[SECTION_1]\nLNK_ACTIONFLAG=2\nLNK_ACTION=https://example.org/guide\n"
                        << "[SECTION_2]\nLNK_ACTIONFLAG=2\nLNK_ACTION=/bin/sh\n"
                        << "[SECTION_3]\nLNK_ACTIONFLAG=2\nLNK_ACTION=" << doc_ << "\n"
                        << "[SECTION_4]\nLNK_ACTIONFLAG=5\nLNK_ACTION=33009\n"
                        << "[SECTION_5]\nLNK_ACTION=whatever\n"
                        << "[SECTION_6]\nLNK_ACTIONFLAG=2\nLNK_ACTION=file:///etc/passwd\n"
                        << "[Videos]\n4=intro.avi\n7=7\n";
    FrameHelpNews() = HelpNewsState{};
    FrameHelpNews().iniFile = ini_;
    FrameHelpNews().tooltip = &tip_;
    TheNewsCounters() = NewsCounters{};
  }
  void TearDown() override {
    FrameHelpNews() = HelpNewsState{};
    SelectProjectMixState(nullptr);
    ui::win::SetDesktopLauncher({});
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    std::remove(ini_.c_str());
    std::remove(doc_.c_str());
    ProjectTest::TearDown();
  }
  LRESULT Send(unsigned msg, const void* w, LPARAM l = 0) {
    return frame_->SendMessage(msg, reinterpret_cast<WPARAM>(w), l);
  }

  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CToolTip tip_;
  std::string ini_, doc_;
  std::vector<std::string> started_;
};

TEST_F(HelpNewsTest, AClickedItemRunsItsActionAndOnlySafeTargetsOpen) {
  struct Case {
    int id;
    int kind;
    bool rack;
    std::vector<std::string> opened;
  } cases[] = {
      {1, 2, false, {"https://example.org/guide"}},
      {2, 2, false, {}},  // a program is not a document
      {3, 2, false, {rx::ScratchFolder() + "/rx-helpwizard-" + std::to_string(getpid()) + ".pdf"}},
      {4, 1, false, {}},  // the video entry wins over kind 5; no video file here
      {5, 0, true, {}},   // no kind: the effect rack's item
      {6, 2, false, {}},  // another scheme
      {7, 0, true, {}},   // a video entry naming its own id is none
  };
  // Without a mixer project nothing runs.
  const int first = 1;
  Send(kMsgHelpItemClicked, &first);
  EXPECT_TRUE(started_.empty());
  ProjektInfo* p = Wave("help", 100);
  SelectProjectMixState(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const HelpItemAction a = ReadHelpItemAction(ini_, c.id);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.forRack, c.rack);
    started_.clear();
    Send(kMsgHelpItemClicked, &c.id);
    ui::testing::Pump();
    EXPECT_EQ(started_, c.opened);
  }
  // A null pointer or id 0 does nothing.
  const int zero = 0;
  EXPECT_EQ(Send(kMsgHelpItemClicked, nullptr), 0);
  EXPECT_EQ(Send(kMsgHelpItemClicked, &zero), 0);
}

TEST_F(HelpNewsTest, TheTipOfAnItemShowsOnceWhileTheMouseRestsOnIt) {
  ::SetCursorPos(100, 100);  // the upper half of the frame
  HelpAssistantItem a{11, 18, "Remove clicks"};
  HelpAssistantItem b{12, 18, "Remove hiss"};
  Send(kMsgHelpItemHover, &a);
  EXPECT_EQ(tip_.ShownText(), "Remove clicks");
  EXPECT_EQ(FrameHelpNews().tipPlacement, 0);
  EXPECT_EQ(FrameHelpNews().tipPoint.x, 120);
  EXPECT_EQ(FrameHelpNews().tipPoint.y, 109);
  tip_.Cancel();  // whatever hid it, resting on the same item does not show it again
  Send(kMsgHelpItemHover, &a);
  EXPECT_EQ(tip_.ShownText(), "");
  ::SetCursorPos(100, 500);  // the lower half: opens upwards
  Send(kMsgHelpItemHover, &b);
  EXPECT_EQ(tip_.ShownText(), "Remove hiss");
  EXPECT_EQ(FrameHelpNews().tipPlacement, 16);
  EXPECT_EQ(FrameHelpNews().tipPoint.y, 500 - 36);
  Send(kMsgHelpItemHover, nullptr);  // off the items
  EXPECT_EQ(tip_.ShownText(), "");
  HelpAssistantItem none{0, 18, "x"};
  Send(kMsgHelpItemHover, &b);  // still remembered: nothing
  EXPECT_EQ(tip_.ShownText(), "");
  Send(kMsgHelpItemHover, &none);
  Send(kMsgHelpItemHover, &b);
  EXPECT_EQ(tip_.ShownText(), "Remove hiss");
  Send(kMsgFrameClicked, nullptr);
  EXPECT_EQ(tip_.ShownText(), "");
}

TEST_F(HelpNewsTest, NewsClicksCountByKindAndOpenOnlyWebPages) {
  const NewsClick clicks[] = {{1, 1, "https://example.org/news"}, {3, 1, "javascript:alert(1)"},
                              {3, 2, nullptr}, {2, 1, nullptr}, {4, 1, "https://example.org/x y"}};
  for (const NewsClick& c : clicks) EXPECT_EQ(Send(kMsgNewsEvent, reinterpret_cast<const void*>(1), reinterpret_cast<LPARAM>(&c)), 0);
  EXPECT_EQ(TheNewsCounters().clicks[0], 1);
  EXPECT_EQ(TheNewsCounters().clicks[1], 1);
  EXPECT_EQ(TheNewsCounters().clicks[2], 2);
  // Only the plain web address opened; the update is not run from a feed.
  EXPECT_EQ(started_, (std::vector<std::string>{"https://example.org/news"}));
  EXPECT_EQ(Send(kMsgNewsEvent, reinterpret_cast<const void*>(1), 0), static_cast<LRESULT>(0x80004005L));
  // Without a news panel the update notice never shows.
  EXPECT_EQ(Send(kMsgNewsEvent, reinterpret_cast<const void*>(5), 0x1 | 0x2 | 0x4 | 0x10), 0);
  EXPECT_EQ(TheNewsCounters().totals[0], 0);
}

// A clicked item counts as "Help Assistent Clicked" in the functions'
// statistics once its action ran, whatever the action made of its target;
// without a mixer project nothing runs and nothing is counted.
TEST_F(HelpNewsTest, AClickedItemThatRanIsCountedInTheStatistics) {
  ScratchStatistics statistics("rx-help-clicks-");
  const int web = 1, refused = 2;
  Send(kMsgHelpItemClicked, &web);  // no mixer project yet
  SelectProjectMixState(Wave("clicks", 100));
  Send(kMsgHelpItemClicked, &web);
  Send(kMsgHelpItemClicked, &refused);
  ui::testing::Pump();

  EXPECT_EQ(statistics.Stored().GetString("Functions", "Help Assistent Clicked", "none"), "2");
  EXPECT_EQ(started_, (std::vector<std::string>{"https://example.org/guide"}));
}

// The news panel through the frame: without a panel every request does
// nothing; with one, its host is shown and hidden with it, the news
// button's window shows its status line, refreshes reach it, and the update
// notice adds its counts (offers, support news, tips) to the totals only when news
// arrived and the panel has some.
TEST_F(HelpNewsTest, TheNewsPanelFollowsTheFramesRequestsOnlyWhileItExists) {
  const auto TextOf = [](const CWnd& w) {
    char text[128] = {};
    w.GetWindowText(text, sizeof text);
    return std::string(text);
  };
  CWnd host, button, inner;
  ASSERT_TRUE(host.Create(nullptr, "news host", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 40), frame_, 5673));
  ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 40), &host, 1));
  EXPECT_FALSE(NewsButtonEnabled(frame_->m_hWnd));
  ASSERT_TRUE(button.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &inner, kNewsButtonId));
  EXPECT_EQ(FindDescendantById(frame_->m_hWnd, kNewsButtonId), button.m_hWnd) << "two levels down";
  EXPECT_EQ(FindDescendantById(frame_->m_hWnd, 4711), nullptr);
  EXPECT_EQ(FindDescendantById(nullptr, kNewsButtonId), nullptr);
  EXPECT_TRUE(NewsButtonEnabled(frame_->m_hWnd));

  std::vector<std::string> shown;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    shown.push_back(q.text);
    return 1;
  });
  // No panel: nothing changes, nothing shows.
  EXPECT_EQ(SetNewsStatusText(button.m_hWnd), FALSE);
  ShowNewsFeed(false);
  EXPECT_TRUE(::IsWindowVisible(host.m_hWnd));
  EXPECT_EQ(Send(kMsgNewsEvent, reinterpret_cast<const void*>(5), 0x16), 0);
  EXPECT_TRUE(shown.empty());

  CQV_NewsFeedControl panel;
  FrameHelpNews().newsPanel = &panel;
  FrameHelpNews().newsHost = host.m_hWnd;
  ShowNewsFeed(true);
  EXPECT_TRUE(panel.IsShown());
  ShowNewsFeed(false);
  EXPECT_FALSE(::IsWindowVisible(host.m_hWnd));
  EXPECT_FALSE(panel.IsShown());
  EXPECT_EQ(SetNewsStatusText(button.m_hWnd), TRUE);
  EXPECT_EQ(TextOf(button), "No new messages.");
  Send(kMsgNewsEvent, reinterpret_cast<const void*>(4), 0);
  Send(kMsgNewsRefresh, nullptr, 0);
  EXPECT_EQ(panel.Refreshes(), 2);

  struct Case {
    bool content;
    LPARAM bits;
    const char* message;  // null: none
    int totals[3];
  } cases[] = {
      {false, 0x16, "No new messages. Please check back again later.", {0, 0, 0}},
      {true, 0x06, nullptr, {0, 0, 0}},  // the check did not run (bit 4)
      {true, 0x12, "No new messages. Please check back again later.", {0, 0, 0}},  // bit 2 missing
      {true, 0x16, "Your News Center has been updated. Please click on \"News\" to read your messages.", {2, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    panel.SetItems(c.content ? std::vector<NewsFeedItem>{{1, "a", ""}, {1, "b", ""}, {2, "offer", ""}, {3, "tip", ""}}
                             : std::vector<NewsFeedItem>{});
    shown.clear();
    TheNewsCounters() = NewsCounters{};
    EXPECT_EQ(Send(kMsgNewsEvent, reinterpret_cast<const void*>(5), c.bits), 0);
    EXPECT_EQ(shown, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    for (int k = 0; k < 3; ++k) EXPECT_EQ(TheNewsCounters().totals[k], c.totals[k]) << k;
  }
  EXPECT_EQ(SetNewsStatusText(button.m_hWnd), TRUE);
  EXPECT_EQ(TextOf(button), "4 new messages.");
  ui::SetDialogAnswerer({});
  FrameHelpNews().newsPanel = nullptr;
  FrameHelpNews().newsHost = nullptr;
}

// The news counts reach the usage statistics under their kinds' keys: kind
// 1 the offers ("Sale"), 2 the tips ("Workshop"), 3 the support news
// ("Update"); clicks when they happen, items received when the update
// notice adds them.
TEST_F(HelpNewsTest, NewsClicksAndItemsAreStoredUnderTheirKindsStatisticsKeys) {
  ScratchStatistics statistics("rx-news-counts-");
  const NewsClick clicks[] = {{1, 0, nullptr}, {2, 0, nullptr}, {2, 0, nullptr},
                              {3, 0, nullptr}, {3, 0, nullptr}, {3, 0, nullptr}, {4, 0, nullptr}};
  for (const NewsClick& c : clicks) Send(kMsgNewsEvent, reinterpret_cast<const void*>(1), reinterpret_cast<LPARAM>(&c));
  CQV_NewsFeedControl panel;
  panel.SetItems({{1, "a", ""}, {1, "b", ""}, {1, "c", ""}, {2, "d", ""}, {3, "e", ""}, {3, "f", ""}});
  FrameHelpNews().newsPanel = &panel;
  ui::SetDialogAnswerer([](const ui::DialogQuestion&) -> std::optional<int> { return 1; });
  Send(kMsgNewsEvent, reinterpret_cast<const void*>(5), 0x16);
  ui::SetDialogAnswerer({});
  FrameHelpNews().newsPanel = nullptr;

  const platform::IniFile ini = statistics.Stored();
  const struct {
    const char* key;
    const char* count;
  } stored[] = {{"NFCSaleClicked", "1"},  {"NFCWorkshopClicked", "2"},  {"NFCUpdateClicked", "3"},
                {"NFCSaleReceived", "3"}, {"NFCWorkshopReceived", "1"}, {"NFCUpdateReceived", "2"}};
  for (const auto& k : stored) EXPECT_EQ(ini.GetString("NEWSFEED", k.key, "none"), k.count) << k.key;
  EXPECT_TRUE(started_.empty());
}

// "Tasks" on a main window made with the installation's "helpwizard.ini"
// beside the program: with items the panel opens; without the file, or
// with one that lists no item, no empty panel opens and the user is told
// which file is missing or empty.
class HelpTasksCommandTest : public projecttest::ProjectTest {
 protected:
  // A main window as the program makes it, with whatever "helpwizard.ini"
  // the program folder holds then.
  CMainFrame* OpenMainWindow() {
    FrameHelpNews() = HelpNewsState{};
    app_ = new CWinApp("restorix-help-tasks-test");
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(179)) return nullptr;
    app_->m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 900, 600);
    frame->ShowWindow(SW_SHOW);
    ui::testing::Pump();
    return frame;
  }
  void CloseMainWindow(CMainFrame* frame) {
    frame->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    app_ = nullptr;
  }
  CWinApp* app_ = nullptr;
};

TEST_F(HelpTasksCommandTest, OpensThePanelOnlyWithItemsAndSaysWhatIsMissing) {
  ui::testing::ResetEnvironment();
  ui::InstallQtUserBridge();
  std::vector<std::string> shown;
  ui::SetDialogAnswerer([&shown](const ui::DialogQuestion& q) -> std::optional<int> {
    shown.push_back(q.text);
    return IDOK;
  });
  ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
  ProgramFolderFiles files;
  const std::string ini = files.folder() + "helpwizard.ini";
  const struct Case {
    std::string file;  // empty: none
    bool opens;
    std::string said;  // a part of the message; empty: none
  } cases[] = {
      {"", false, "\"helpwizard.ini\" is not installed"},
      {"ID=1\nLevel=0\nTitle=Restore\nID=2\nLevel=1\nTitle=Remove clicks\n[Layout]\nCHeight=30\n", true, ""},
      {"[Layout]\nCHeight=30\n[Videos]\n1=intro.avi\n", false, ini + "\nlists none"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(++index);
    files.Write("helpwizard.ini", c.file);
    CMainFrame* frame = OpenMainWindow();
    ASSERT_NE(frame, nullptr);
    CHelpWizardCtrl* panel = FrameHelpNews().helpPanel;
    ASSERT_NE(panel, nullptr);
    shown.clear();
    frame->SendMessage(WM_COMMAND, kCmdHelpTasks, 0);
    ui::testing::Pump();
    EXPECT_EQ(::IsWindowVisible(panel->GetSafeHwnd()) != FALSE, c.opens);
    if (c.said.empty()) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.said), std::string::npos) << shown[0];
    }
    CloseMainWindow(frame);
  }
  FrameHelpNews() = HelpNewsState{};
  ui::SetDialogAnswerer({});
}

// The open assistant goes away with a left click on the frame, 1186, 1436
// and the program gaining the activation; losing it leaves the panel.
TEST_F(HelpTasksCommandTest, ClicksOnTheFrameAndItsMessagesPutThePanelAway) {
  ui::testing::ResetEnvironment();
  ui::InstallQtUserBridge();
  ui::SetDialogAnswerer([](const ui::DialogQuestion&) -> std::optional<int> { return IDOK; });
  ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
  ProgramFolderFiles files;
  files.Write("helpwizard.ini", "ID=1\nLevel=0\nTitle=Restore\nID=2\nLevel=1\nTitle=Remove clicks\n");
  CMainFrame* frame = OpenMainWindow();
  ASSERT_NE(frame, nullptr);
  CHelpWizardCtrl* panel = FrameHelpNews().helpPanel;
  ASSERT_NE(panel, nullptr);
  const struct {
    const char* what;
    UINT msg;
    WPARAM wParam;
    bool hides;
  } cases[] = {
      {"a left click on the frame", WM_LBUTTONDOWN, MK_LBUTTON, true},
      {"1186", kMsgFrameClicked, 0, true},
      {"1436", kMsgHideHelpAssistant, 1, true},
      {"the program activated", WM_ACTIVATEAPP, TRUE, true},
      {"the program deactivated", WM_ACTIVATEAPP, FALSE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame->SendMessage(WM_COMMAND, kCmdHelpTasks, 0);
    ui::testing::Pump();
    ASSERT_TRUE(::IsWindowVisible(panel->GetSafeHwnd()));
    frame->SendMessage(c.msg, c.wParam, MAKELPARAM(300, 300));
    ui::testing::Pump();
    EXPECT_EQ(::IsWindowVisible(panel->GetSafeHwnd()) == FALSE, c.hides);
    panel->ShowWindow(SW_HIDE);
  }
  CloseMainWindow(frame);
  FrameHelpNews() = HelpNewsState{};
  ui::SetDialogAnswerer({});
}

}  // namespace
}  // namespace rx
