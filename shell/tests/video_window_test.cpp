// The video window: its frame clock (period, caption, correction from the
// audio, frame skipping), its size commands, and frames that follow the
// clock while it plays and the seeks while it stands.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/services/settings_flags.h"
#include "platform/base/files.h"
#include "platform/ui/testing/fixture.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "shell/tests/video_test_files.h"
#include "shell/video/video_clock.h"
#include "shell/video/video_link.h"
#include "shell/video/video_window.h"

namespace rx {
namespace {

TEST(VideoClock, PeriodAndCaption) {
  struct Case {
    double fps;
    int period;
    const char* caption;
  } cases[] = {
      {30000.0 / 1001.0, 33, "clip.avi  [29.97 fps]"},
      {25.0, 40, "clip.avi  [25 fps]"},
      {0.0, 100, "clip.avi"},  // no internal decoder: 10 frames a second
      {75.0, 40, "clip.avi  [75 fps]"},
      {150.0, 40, "clip.avi"},
      // The rate's limits: from 0.1 and up to 60 as it is, a caption
      // below 100 only.
      {0.1, 10000, "clip.avi  [0.10 fps]"},
      {0.05, 100, "clip.avi  [0.05 fps]"},
      {60.0, 16, "clip.avi  [60 fps]"},
      {60.5, 40, "clip.avi  [60.50 fps]"},
      {99.5, 40, "clip.avi  [99.50 fps]"},
      {100.0, 40, "clip.avi"},
      {-1.0, 100, "clip.avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    EXPECT_EQ(VideoFramePeriodMs(c.fps), c.period);
    EXPECT_EQ(VideoWindowCaption("clip.avi", c.fps), c.caption);
  }
}

TEST(VideoClock, CorrectionFromTheAudio) {
  struct Case {
    double video;
    int audio;
    double after;
    bool jump;
  } cases[] = {
      {1120, 1000, 1118, false}, {1090, 1000, 1089, false}, {1080, 1000, 1080, false},
      {880, 1000, 882, false},   {910, 1000, 911, false},   {1151, 1000, 1000, true},
      {849, 1000, 1000, true},
      // Each limit itself and one beyond it.
      {1150, 1000, 1148, false}, {850, 1000, 852, false},  {1110, 1000, 1109, false},
      {1111, 1000, 1109, false}, {890, 1000, 891, false},  {889, 1000, 891, false},
      {1081, 1000, 1080, false}, {920, 1000, 920, false},  {919, 1000, 920, false},
      {1000, 1000, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.video);
    const ClockSync s = SyncClock(c.video, c.audio);
    EXPECT_DOUBLE_EQ(s.videoTime, c.after);
    EXPECT_EQ(s.jump, c.jump);
    EXPECT_EQ(s.difference, static_cast<int>(c.video - c.audio));
  }
}

// 80 ms of drawing at 25 frames a second: two of every three ticks skip.
TEST(VideoClock, PrioritisedPlaySkipsTicks) {
  int last = -1, next = 0, drawn = 0;
  for (int tick = 0; tick < 30; ++tick) {
    if (SkipTick(last, next, 80, 25.0)) {
      ++next;
    } else {
      last = next++;
      ++drawn;
    }
  }
  EXPECT_EQ(drawn, 10);
  // Fast drawing skips nothing.
  last = -1, next = 0, drawn = 0;
  for (int tick = 0; tick < 30; ++tick) {
    if (SkipTick(last, next, 10, 25.0)) {
      ++next;
    } else {
      last = next++;
      ++drawn;
    }
  }
  EXPECT_EQ(drawn, 30);
  // The tick skips when the frame drawn last plus the drawing time in
  // frames reaches the next frame, the limit included.
  struct Case {
    int last, next, drawMs;
    double fps;
    bool skip;
  };
  for (const Case& c : {Case{0, 1, 40, 25.0, true}, Case{0, 1, 39, 25.0, false}, Case{3, 5, 80, 25.0, true},
                        Case{3, 6, 80, 25.0, false}, Case{10, 11, 20, 50.0, true}, Case{-1, 0, 0, 25.0, false}}) {
    EXPECT_EQ(SkipTick(c.last, c.next, c.drawMs, c.fps), c.skip) << c.last << " " << c.next << " " << c.drawMs;
  }
}

std::string Clip(const char* name, const char* size) {
  return videotest::TestVideo(name, std::string("-f lavfi -i testsrc=size=") + size + ":rate=25:duration=3");
}

class VideoWindowTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    InstallVideoWindow();
    project_ = std::make_unique<ProjektInfo>();
    std::memset(static_cast<void*>(project_.get()), 0, sizeof(ProjektInfo));
    project_->pi_Kind = kProjektVirtual;
    project_->pi_Rate = 44100;
    project_->pi_Length = 44100 * 10;
    project_->pi_SpeedFactor = 1.0;
    project_->pi_LinkFlags = kLinkActive | kLinkInternal | kLinkVideoWindow | kLinkSynchronous;
  }
  void TearDown() override {
    CVideoWindow::Instance().StopVideoWindowPlayback();
    if (CVideoWindow::Instance().Exists()) CVideoWindow::Instance().DestroyWindow();
    ForgetVideoProject(project_.get());
    WindowTest::TearDown();
  }
  void Link(const std::string& path) {
    std::snprintf(project_->pi_MediaPath, sizeof project_->pi_MediaPath, "%s", path.c_str());
    ASSERT_EQ(OpenProjectVideo(path, project_.get()), 0);
    project_->pi_LinkFlags |= kLinkOpen;
  }
  std::unique_ptr<ProjektInfo> project_;
};

TEST_F(VideoWindowTest, SizeCommandsSetTheClientArea) {
  Link(Clip("window_pal.avi", "720x576"));
  CVideoWindow& w = CVideoWindow::Instance();
  ASSERT_TRUE(w.OpenVideoWindow(project_.get(), nullptr));
  struct Case {
    UINT command;
    int cx, cy;
  } cases[] = {{33898, 360, 288}, {33899, 180, 144}, {33897, 720, 576}, {33900, 1440, 1152}};
  for (const Case& c : cases) {
    w.SetVideoSize(c.command);
    ui::testing::Pump();
    RECT r;
    w.GetClientRect(&r);
    EXPECT_EQ(r.right - r.left, c.cx) << c.command;
    EXPECT_EQ(r.bottom - r.top, c.cy) << c.command;
    EXPECT_TRUE(w.IsVideoSize(c.command));
  }
  // The caption names the file and its rate, and the overlay when it is on.
  const uint32_t flags7 = GetSettingsFlags(7);
  for (bool overlay : {false, true}) {
    w.DestroyWindow();
    SetSettingsFlagBits(7, 0x20, overlay);
    ASSERT_TRUE(w.OpenVideoWindow(project_.get(), nullptr));
    ui::testing::Pump();
    char caption[128];
    ::GetWindowText(w.m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, overlay ? "window_pal.avi  [25 fps]  [Overlay]" : "window_pal.avi  [25 fps]");
  }
  SetSettingsFlags(7, flags7);
}

// Where the window opens: without a saved place at the screen's left
// edge, 4 in, its bottom 54 above the screen's (at the top when it is too
// tall for that); a saved place as it was, held on the screen.
TEST_F(VideoWindowTest, ItOpensAboveTheScreensBottomOrWhereItWasSaved) {
  Link(Clip("window_small.avi", "320x240"));
  CVideoWindow& w = CVideoWindow::Instance();
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* what;
    RECT saved;       // left 0x8000: none
    int frameHeight;  // of a clip of its own, 0: the small clip's 240
    RECT want;        // bottom -1: 54 above the screen's bottom
  };
  const Case cases[] = {
      {"no place", {0x8000, 0, 0, 0}, 0, {4, 0, 0, -1}},
      {"too tall for the screen", {0x8000, 0, 0, 0}, screen, {4, 0, 0, 0}},
      {"saved", {30, 40, 430, 340}, 0, {30, 40, 430, 340}},
      {"saved off the screen", {-10, -20, 290, 180}, 0, {0, 0, 300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.frameHeight > 0) {
      // The frame's size decides; a clip as tall as the screen makes it so.
      ForgetVideoProject(project_.get());
      Link(Clip("window_tall.avi", ("320x" + std::to_string(c.frameHeight)).c_str()));
    }
    ASSERT_TRUE(w.OpenVideoWindow(project_.get(), c.saved.left == 0x8000 ? nullptr : &c.saved));
    ui::testing::Pump();
    RECT r;
    w.GetWindowRect(&r);
    if (c.saved.left == 0x8000) {
      RECT client;
      w.GetClientRect(&client);
      EXPECT_EQ(client.bottom - client.top, c.frameHeight > 0 ? c.frameHeight : 240);
      EXPECT_EQ(r.left, c.want.left);
      EXPECT_EQ(r.top, c.want.bottom == -1 ? screen - (r.bottom - r.top) - 54 : c.want.top);
    } else {
      EXPECT_EQ(r.left, c.want.left);
      EXPECT_EQ(r.top, c.want.top);
      EXPECT_EQ(r.right, c.want.right);
      EXPECT_EQ(r.bottom, c.want.bottom);
    }
    w.DestroyWindow();
  }
}

// A main window that keeps the commands it is sent or posted.
class CommandLog : public CWnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  std::vector<UINT> commands;
};

// The commands as the menu and the keys send them to the window: the sizes
// act on the window itself, the media link goes on to the main window
// (which opens the dialog); the ids beside the sizes do nothing.
TEST_F(VideoWindowTest, CommandsSentToTheWindow) {
  Link(Clip("window_pal.avi", "720x576"));
  CWinApp app("restorix-test");
  CommandLog main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  app.m_pMainWnd = &main;
  CVideoWindow& w = CVideoWindow::Instance();
  ASSERT_TRUE(w.OpenVideoWindow(project_.get(), nullptr));
  const struct {
    UINT command;
    int cx, cy;
    bool toMain;
  } cases[] = {{33898, 360, 288, false},  {33896, 360, 288, false}, {33899, 180, 144, false},
               {33897, 720, 576, false},  {33900, 1440, 1152, false}, {33901, 1440, 1152, false},
               {32972, 1440, 1152, true}, {32971, 1440, 1152, false}, {32973, 1440, 1152, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    main.commands.clear();
    ::SendMessage(w.m_hWnd, WM_COMMAND, c.command, 0);
    ui::testing::Pump();
    RECT r;
    w.GetClientRect(&r);
    EXPECT_EQ(r.right - r.left, c.cx);
    EXPECT_EQ(r.bottom - r.top, c.cy);
    EXPECT_EQ(main.commands, c.toMain ? std::vector<UINT>{32972} : std::vector<UINT>{});
  }
  w.DestroyWindow();
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

// The one video window lives through the run; each opening is owned by
// the main window there is now, or by none, never by the main window of an
// earlier opening (which may be gone: its creation then failed).
TEST_F(VideoWindowTest, EachOpeningIsOwnedByThePresentMainWindow) {
  Link(Clip("window_small.avi", "320x240"));
  CVideoWindow& w = CVideoWindow::Instance();
  for (const bool anotherMain : {false, true}) {
    SCOPED_TRACE(anotherMain ? "another main window" : "no main window");
    CWinApp app("restorix-test");
    CWnd first, second;
    ASSERT_TRUE(first.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    app.m_pMainWnd = &first;
    ASSERT_TRUE(w.OpenVideoWindow(project_.get(), nullptr));
    EXPECT_EQ(::GetWindow(w.m_hWnd, GW_OWNER), first.m_hWnd);
    w.DestroyWindow();
    app.m_pMainWnd = nullptr;
    if (anotherMain) {
      ASSERT_TRUE(
          second.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
      app.m_pMainWnd = &second;
    }
    ASSERT_TRUE(w.OpenVideoWindow(project_.get(), nullptr));
    EXPECT_EQ(::GetWindow(w.m_hWnd, GW_OWNER), anotherMain ? second.m_hWnd : nullptr);
    w.DestroyWindow();
    if (anotherMain) second.DestroyWindow();
    first.DestroyWindow();
  }
}

class VideoWindowOverlay : public VideoWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    VideoWindowTest::SetUp();
    flags7_ = GetSettingsFlags(7);
    SetSettingsFlagBits(7, 0x20, GetParam());
  }
  void TearDown() override {
    VideoWindowTest::TearDown();
    SetSettingsFlags(7, flags7_);
  }
  uint32_t flags7_ = 0;
};

// Through GDI and through the surface alike.
INSTANTIATE_TEST_SUITE_P(Paths, VideoWindowOverlay, ::testing::Bool());

TEST_P(VideoWindowOverlay, FramesFollowTheClockAndTheSeeks) {
  Link(Clip("window_small.avi", "320x240"));
  CVideoWindow& w = CVideoWindow::Instance();
  ASSERT_TRUE(w.OpenVideoWindow(project_.get(), nullptr));
  ui::testing::Pump();
  // Standing: a seek draws its frame at once.
  const int before = w.FramesPresented();
  w.SeekVideoWindow(1000.0);
  EXPECT_EQ(w.FramesPresented(), before + 1);
  EXPECT_DOUBLE_EQ(w.VideoTime(), 1000.0);
  const QImage first = ui::testing::Snapshot(w.m_hWnd);
  // Playing: the clock runs at 40 ms a frame and frames reach the window.
  ASSERT_EQ(w.StartVideoWindowPlayback(project_.get()), 0);
  EXPECT_TRUE(w.TimerRunning());
  EXPECT_EQ(w.PeriodMs(), 40);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) {
    ui::testing::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  w.StopVideoWindowPlayback();
  ui::testing::Pump();
  EXPECT_GE(w.FramesPresented(), before + 5);
  EXPECT_GT(w.VideoTime(), 1400.0);
  EXPECT_LT(w.VideoTime(), 2000.0);
  EXPECT_NE(ui::testing::Snapshot(w.m_hWnd), first);
  // The audio corrects the clock: 120 ms ahead moves it back by 2 ms.
  const double t = w.VideoTime();
  EXPECT_NEAR(SyncVideoWithAudio(project_.get(), static_cast<int64_t>(MsToSamplesF(project_.get(), t - 120))), 120, 1);
  EXPECT_NEAR(w.VideoTime(), t - 2, 1.0);
}

// The link closed while the monitor plays with video play prioritised: the
// window's closing waits for its timer, whose tick takes the frame lock
// that the closing link holds. The timer must give up its tick, not wait
// for the lock for ever.
TEST_F(VideoWindowTest, ClosingTheLinkWhilePlayingEndsTheTimer) {
  Link(Clip("window_small.avi", "320x240"));
  CVideoWindow& w = CVideoWindow::Instance();
  ASSERT_TRUE(w.OpenVideoWindow(project_.get(), nullptr));
  const uint32_t flags4 = GetSettingsFlags(4);
  SetSettingsFlagBits(4, 0x10000, true);
  ASSERT_EQ(w.StartVideoWindowPlayback(project_.get()), 0);
  std::mutex doneLock;
  std::condition_variable doneSignal;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> g(doneLock);
    if (!doneSignal.wait_for(g, std::chrono::seconds(10), [&] { return done; })) {
      std::fprintf(stderr, "closing the link waited for the video timer for ever\n");
      std::_Exit(1);
    }
  });
  {
    std::lock_guard<std::recursive_mutex> frames(VideoFrameLock());
    // Long enough for the next tick to want the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    CloseProjectVideo(project_.get());
  }
  {
    std::lock_guard<std::mutex> g(doneLock);
    done = true;
  }
  doneSignal.notify_all();
  watchdog.join();
  SetSettingsFlags(4, flags4);
  EXPECT_FALSE(w.TimerRunning());
  EXPECT_FALSE(w.Exists());
  EXPECT_EQ(project_->pi_LinkFlags & kLinkOpen, 0u);
}

// The monitor's right-click menu on real projects, which it offers only
// while they are open.
class VideoWindowMenuTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    RegisterStandardControls();
    InstallVideoWindow();
  }
  void TearDown() override {
    if (CVideoWindow::Instance().Exists()) CVideoWindow::Instance().DestroyWindow();
    for (ProjektInfo* p : linked_) ForgetVideoProject(p);
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    ProjectTest::TearDown();
  }
  // A project of the kind with the PAL clip open in the monitor.
  ProjektInfo* Linked(bool arrangement) {
    ProjektInfo* p = arrangement ? Arrangement("menu", 2, 44100, 441000) : Wave("menu", 441000);
    if (p == nullptr) return nullptr;
    const std::string clip = Clip("menu_pal.avi", "720x576");
    std::snprintf(p->pi_MediaPath, sizeof p->pi_MediaPath, "%s", clip.c_str());
    p->pi_LinkFlags = kLinkActive | kLinkInternal | kLinkVideoWindow;
    EXPECT_EQ(OpenProjectVideo(clip, p), 0);
    p->pi_LinkFlags |= kLinkOpen;
    linked_.push_back(p);
    return p;
  }
  // Right-click into the monitor, `downs` times Down and Enter (none:
  // Esc); whether a menu came up.
  static bool Choose(int downs) {
    bool up = false;
    {
      ui::testing::ModalGuard guard([&](HWND) {
        up = up || GetTrackingMenuWindow() != nullptr;
        for (int k = 0; k < downs; ++k) ui::testing::Key(VK_DOWN);
        ui::testing::Key(downs > 0 ? VK_RETURN : VK_ESCAPE);
      });
      ui::testing::Click(CVideoWindow::Instance().m_hWnd, POINT{20, 20}, ui::testing::kRight);
      ui::testing::Pump();
    }
    ui::testing::Pump();
    return up;
  }
  std::vector<ProjektInfo*> linked_;
};

TEST_F(VideoWindowMenuTest, ItemsInOrderWithTheWindowsSizeChecked) {
  ProjektInfo* p = Linked(true);
  ASSERT_NE(p, nullptr);
  CVideoWindow& w = CVideoWindow::Instance();
  ASSERT_TRUE(w.OpenVideoWindow(p, nullptr));
  w.SetVideoSize(kCmdHalfVideoSize);
  ui::testing::Pump();
  HMENU menu = MakeVideoWindowMenu(p);
  ASSERT_NE(menu, nullptr);
  const struct {
    UINT id;
    const char* text;
    bool checked;
  } items[] = {{33900, "Double video size", false},
               {33897, "Original video size", false},
               {33898, "Half video size", true},
               {33899, "Quarter video size", false}};
  ASSERT_EQ(::GetMenuItemCount(menu), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(items[i].text);
    char text[64] = {};
    ::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(::GetMenuItemID(menu, i), items[i].id);
    EXPECT_STREQ(text, items[i].text);
    EXPECT_EQ((::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0, items[i].checked);
  }
  ::DestroyMenu(menu);
}

TEST_F(VideoWindowMenuTest, TheRightClickMenuSizesTheWindow) {
  for (bool arrangement : {true, false}) {
    SCOPED_TRACE(arrangement ? "arrangement" : "wave project");
    ProjektInfo* p = Linked(arrangement);
    ASSERT_NE(p, nullptr);
    CVideoWindow& w = CVideoWindow::Instance();
    ASSERT_TRUE(w.OpenVideoWindow(p, nullptr));
    ui::testing::Pump();
    const struct {
      int downs;
      int cx, cy;
    } cases[] = {{3, 360, 288}, {4, 180, 144}, {2, 720, 576}, {1, 1440, 1152}, {0, 1440, 1152}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.downs);
      EXPECT_TRUE(Choose(c.downs));
      RECT r;
      w.GetClientRect(&r);
      EXPECT_EQ(r.right - r.left, c.cx);
      EXPECT_EQ(r.bottom - r.top, c.cy);
    }
    w.DestroyWindow();
    ForgetVideoProject(p);
    linked_.clear();
    (void)CloseProjekt(p, 1);
  }
}

TEST_F(VideoWindowMenuTest, NoMenuForAProjectThatWasClosed) {
  ProjektInfo* p = Linked(true);
  ASSERT_NE(p, nullptr);
  CVideoWindow& w = CVideoWindow::Instance();
  ASSERT_TRUE(w.OpenVideoWindow(p, nullptr));
  auto gone = std::make_unique<ProjektInfo>();
  std::memset(static_cast<void*>(gone.get()), 0, sizeof(ProjektInfo));
  HMENU open = MakeVideoWindowMenu(p);
  EXPECT_NE(open, nullptr);
  if (open != nullptr) ::DestroyMenu(open);
  EXPECT_EQ(MakeVideoWindowMenu(gone.get()), nullptr);
  EXPECT_EQ(MakeVideoWindowMenu(nullptr), nullptr);
  EXPECT_FALSE(ShowVideoWindowMenu(gone.get(), 10, 10, &w));
}

}  // namespace
}  // namespace rx
