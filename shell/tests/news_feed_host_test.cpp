// The news host of the real main frame: made only from its layout file,
// shown unless the settings switch the panel off, switched by the settings,
// its button enabled by its rule and the panel refreshed once after the
// start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/tests/project_test_util.h"
#include "guikit/framework/skin_data.h"
#include "io/online/message_panel.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/frame/help_news.h"
#include "shell/frame/news_feed_host.h"
#include "shell/services/main_frame.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/program_folder_files.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

class NewsFeedHostTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
    // A folder of each test's own: the program reads a layout once and
    // keeps it, so a folder used again would show the last test's layout.
    static int run = 0;
    skin_ = rx::ScratchFolder() + "/rx-newshost-" + std::to_string(getpid()) + "-" + std::to_string(++run);
    std::filesystem::create_directories(skin_ + "/qvgui.4.0");
    saved_ = Settings().NewsFeedSettings;
  }
  void TearDown() override {
    Close();
    SetSkinFolder("");
    Settings().NewsFeedSettings = saved_;
    std::filesystem::remove_all(skin_);
    ProjectTest::TearDown();
  }
  void WriteLayout() {
    std::ofstream(skin_ + "/qvgui.4.0/NewsFeedHostDlg.ini")
        << "[dialog]\nname = NewsFeedHost\nposition = 0 0 120 24\n"
        << "[ID_MAIN_LED]\ncreate = subclass\ntype = unknown\nposition = 2 2 80 20\n";
  }
  void Open(int settings) {
    SetSkinFolder(skin_ + "/");
    Settings().NewsFeedSettings = settings;
    app_ = new CWinApp("restorix-news-host-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    ui::testing::Pump();
  }
  void Close() {
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    frame_ = nullptr;
    delete app_;
    app_ = nullptr;
  }
  BOOL ButtonEnabled() {
    struct Probe : ::CCmdUI {
      BOOL enabled = -1;
      void Enable(BOOL on) override { enabled = on; }
    } p;
    p.m_nID = kNewsButtonId;
    (void)p.DoUpdate(frame_, FALSE);
    return p.enabled;
  }

  std::string skin_;
  int saved_ = 0;
  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

TEST_F(NewsFeedHostTest, WithoutItsLayoutThereIsNoHostAndNoPanel) {
  Open(0);
  EXPECT_EQ(FrameHelpNews().newsPanel, nullptr);
  EXPECT_EQ(FrameHelpNews().newsHost, nullptr);
  EXPECT_EQ(FindDescendantById(frame_->m_hWnd, kNewsButtonId), nullptr);
  EXPECT_EQ(ButtonEnabled(), FALSE);
  SwitchNewsPanel(false);  // nothing to hide; the choice is kept
  EXPECT_EQ(Settings().NewsFeedSettings & kNewsPanelOff, kNewsPanelOff);
}

TEST_F(NewsFeedHostTest, TheHostCarriesTheButtonAndFollowsTheSettingsSwitch) {
  WriteLayout();
  struct Case {
    int settings;
    bool shown;
  } cases[] = {{0, true}, {kNewsPanelOff, false}, {0x6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Open(c.settings);
    HelpNewsState& s = FrameHelpNews();
    ASSERT_NE(s.newsPanel, nullptr);
    ASSERT_NE(s.newsHost, nullptr);
    EXPECT_EQ(::GetParent(s.newsHost), frame_->m_hWnd);
    EXPECT_EQ(::IsWindowVisible(s.newsHost) != FALSE, c.shown);
    EXPECT_FALSE(s.newsPanel->IsShown()) << "the panel starts hidden";
    EXPECT_NE(FindDescendantById(frame_->m_hWnd, kNewsButtonId), nullptr);
    EXPECT_EQ(ButtonEnabled(), TRUE);

    SwitchNewsPanel(!c.shown);
    EXPECT_EQ(::IsWindowVisible(s.newsHost) != FALSE, !c.shown);
    EXPECT_EQ(s.newsPanel->IsShown(), !c.shown);
    EXPECT_EQ(Settings().NewsFeedSettings & kNewsPanelOff, c.shown ? kNewsPanelOff : 0);
    EXPECT_EQ(Settings().NewsFeedSettings & ~kNewsPanelOff, c.settings & ~kNewsPanelOff) << "other bits kept";

    // One refresh five minutes after the start, no second.
    ui::testing::Advance(300000);
    EXPECT_EQ(s.newsPanel->Refreshes(), 1);
    ui::testing::Advance(300000);
    EXPECT_EQ(s.newsPanel->Refreshes(), 1);
    Close();
    EXPECT_EQ(FrameHelpNews().newsPanel, nullptr) << "the frame takes its panel back";
  }
}

// The panel is made with the install date and the feed address of
// "install.cfg"; the installation file does not count for them.
TEST_F(NewsFeedHostTest, ThePanelTakesItsFeedAndInstallDateFromTheInstallation) {
  WriteLayout();
  ProgramFolderFiles files;
  const struct Case {
    std::string install, installation;
    std::string feed, date;
  } cases[] = {
      {"", "", "", ""},
      {"[Install]\r\ninstalldate=2026-12-01\r\n[WEB]\r\nNewsFeedURL=https://news.example/feed.xml\r\n", "",
       "https://news.example/feed.xml", "2026-12-01"},
      {"[install]\r\nInstallDate=20261201\r\n",
       "[Install]\r\ninstalldate=19990101\r\n[WEB]\r\nNewsFeedURL=https://other.example/\r\n", "", "20261201"},
      {"[Setup]\r\nNewsFeedURL=https://news.example/\r\ninstalldate=1\r\n", "", "", ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(++index);
    files.Write("install.cfg", c.install);
    files.Write("installation.ini", c.installation);
    Open(0);
    const CQV_NewsFeedControl* panel = FrameHelpNews().newsPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Config().feedAddress, c.feed);
    EXPECT_EQ(panel->Config().installDate, c.date);
    Close();
  }
}

}  // namespace
}  // namespace rx
