// restorix's start and its main window: the command-line switches, the
// refusal without a sound device, each program's own temporary folder, the
// restart's moving of the settings, the frame with its caption, menu bar
// and bars, the first placement on narrow and wide screens, and a close
// that a project refusing to close stops.
// Before any Qt header: the recording records have a member named "slots".
#include "guikit/tests/recorded_picture.h"
#include "engine/recording/record_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <QClipboard>
#include <QGuiApplication>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/work_files.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/statusbar.h"
#include "shell/app/start_steps.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/toolbar.h"
#include "guikit/framework/skin_data.h"
#include "platform/ui/gdi/gdi.h"
#include "shell/frame/command_routing.h"
#include "shell/frame/maximised_mode.h"
#include "shell/frame/status_line.h"
#include "shell/frame/uni_toolbar.h"
#include "shell/frame/window_placement.h"
#include "shell/menus/accel_list_dialog.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/shortcut_table.h"
#include "shell/services/main_frame.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/ini_access.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

std::string Folder(const char* what) {
  const std::string f = rx::ScratchFolder() + "/rx-start-" + std::string(what) + "-" + std::to_string(::getpid());
  fs::remove_all(f);
  fs::create_directories(f);
  return f;
}

TEST(StartSteps, CommandLineSwitches) {
  const struct Case {
    std::vector<std::string> args;
    StartSwitch expected;
  } cases[] = {
      {{}, StartSwitch::kNone},
      {{"-register"}, StartSwitch::kRegister},
      {{"/REGISTER"}, StartSwitch::kRegister},
      {{"-unregister"}, StartSwitch::kUnregister},
      {{"-register", "x.wav"}, StartSwitch::kFiles},
      {{"-e"}, StartSwitch::kNoFiles},
      {{"/Edit", "x.wav"}, StartSwitch::kNoFiles},
      {{"/L"}, StartSwitch::kLogOn},
      {{"x.wav", "/L"}, StartSwitch::kLogOn},
      {{"a.wav", "b.hdp"}, StartSwitch::kFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(ClassifyCommandLine(c.args), c.expected);
  }
}

// No wave-out device: message 382 and no start; one (the null output
// counts) starts without a word.
TEST(StartSteps, NoSoundDeviceStopsTheStartWithMessage382) {
  platform::ScriptedUserBridge bridge;
  bridge.SetUiThreadToCurrent();
  platform::UserBridge* previous = platform::SetUserBridge(&bridge);
  StartDevices& devices = GetStartDevices();
  const StartDevices saved = devices;
  for (const int count : {1, 0}) {
    SCOPED_TRACE(count);
    devices.waveOutDevices = [count] { return count; };
    EXPECT_EQ(CheckSoundDevices(), count > 0);
    const auto asked = bridge.Questions();
    ASSERT_EQ(asked.size(), count > 0 ? 0u : 1u);
    if (count == 0) {
      EXPECT_NE(asked[0].text.find("No Soundcard found !"), std::string::npos) << asked[0].text;
      EXPECT_EQ(asked[0].text.find("%v"), std::string::npos) << "the program's name is filled in";
    }
  }
  devices = saved;
  platform::SetUserBridge(previous);
}

// Two programs at once: the start and the exit of the second leave the
// first one's temporary (undo) files alone.
TEST(StartSteps, EachProgramEmptiesOnlyItsOwnTemporaryFolder) {
  const std::string base = Folder("temp");
  SetTempFilesSetting(base);
  SetTempFolderInstance("instance-1");
  const std::string first = GetTempFolder();
  std::ofstream(first + "undo.tmp") << "kept";
  SetTempFolderInstance("instance-2");
  DeleteTempFiles(true);
  const std::string second = GetTempFolder();
  EXPECT_NE(first, second);
  std::ofstream(second + "mine.tmp") << "x";
  DeleteTempFiles(false);
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(fs::exists(first + "undo.tmp"));
  SetTempFolderInstance({});
  DeleteTempFiles(true);
  EXPECT_TRUE(fs::exists(first + "undo.tmp")) << "the shared folder is never emptied";
  SetTempFilesSetting({});
  fs::remove_all(base);
}

// A program killed before its exit leaves its folder behind: the next start
// removes it, and leaves those of programs still running.
TEST(StartSteps, TheStartRemovesTheFoldersOfEndedPrograms) {
  const std::string base = Folder("stale");
  SetTempFilesSetting(base);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string shared = base + "/restorix Temporary Files/";
  for (const std::string& name : {"instance-" + std::to_string(child), std::string("instance-1"), std::string("keep")}) {
    fs::create_directories(shared + name);
    std::ofstream(shared + name + "/undo.tmp") << "x";
  }
  StartInstanceTempFolder();
  EXPECT_FALSE(fs::exists(shared + "instance-" + std::to_string(child))) << "its program has ended";
  EXPECT_TRUE(fs::exists(shared + "instance-1/undo.tmp")) << "process 1 runs";
  EXPECT_TRUE(fs::exists(shared + "keep/undo.tmp")) << "not a program's folder";
  EXPECT_TRUE(fs::exists(shared + "instance-" + std::to_string(::getpid())));
  // The run's work files are noted in its journal in the shared folder,
  // which its end removes.
  const std::string journal = shared + "rx-work-" + std::to_string(::getpid());
  platform::NoteWorkFile(base + "/take.wav.rxtmp-000001");
  EXPECT_TRUE(fs::exists(journal));
  EndInstanceTempFolder();
  EXPECT_FALSE(fs::exists(shared + "instance-" + std::to_string(::getpid())));
  EXPECT_FALSE(fs::exists(journal));
  SetTempFilesSetting({});
  fs::remove_all(base);
}

// The restart moves the settings and the bar layout aside; an old ".bak"
// gives way, a missing file is skipped.
TEST(StartSteps, RestartMovesTheSettingsAside) {
  const std::string f = Folder("restart");
  std::ofstream(f + "/restorix.ini") << "[Factors]\nA=1\n";
  std::ofstream(f + "/restorix_TB.ini") << "[General-Summary]\nBars=0\n";
  std::ofstream(f + "/restorix.bak") << "old";
  MoveSettingsAsideForRestart(f + "/restorix.ini");
  EXPECT_FALSE(fs::exists(f + "/restorix.ini"));
  EXPECT_FALSE(fs::exists(f + "/restorix_TB.ini"));
  std::ifstream bak(f + "/restorix.bak");
  std::string line;
  std::getline(bak, line);
  EXPECT_EQ(line, "[Factors]");
  EXPECT_TRUE(fs::exists(f + "/restorix_TB.bak"));
  MoveSettingsAsideForRestart(f + "/restorix.ini");  // nothing left to move
  EXPECT_TRUE(fs::exists(f + "/restorix.bak"));
  fs::remove_all(f);
}

TEST(StartSteps, TooltipsNameTheShortcut) {
  EXPECT_EQ(TooltipWithShortcut("Save", "Ctrl+S"), "Save [Ctrl+S]");
  EXPECT_EQ(TooltipWithShortcut("Save", ""), "Save");
}

class StartFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    AddMainMenuResources();
    folder_ = Folder("frame");
    ini_ = folder_ + "/restorix.ini";
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    frame_->SetToolbarIni(ToolbarIniPath(ini_));
  }
  void TearDown() override {
    SetCloseAllProjectsHook({});
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    fs::remove_all(folder_);
  }
  CMainFrame* frame_ = nullptr;
  std::string folder_, ini_;
};

// The frame carries the caption with its three step buttons, the menu bar
// of menu 3, the four skinned toolbars and the text bar, and no system
// menu bar.
TEST_F(StartFrameTest, TheFrameHasItsCaptionMenuBarAndBars) {
  EXPECT_EQ(::GetMenu(frame_->m_hWnd), nullptr);
  CSkinCaptionBar& caption = frame_->CaptionBar();
  ASSERT_NE(caption.m_hWnd, nullptr);
  EXPECT_EQ(caption.Mnemonics(), (std::vector<char>{'F', 'E', 'V', 'P', 'R', 'C', 'D', 'O', 'W', 'H'}));
  EXPECT_EQ(caption.MenuEntryAt(caption.MenuEntryRect(1).left + 1), 1);
  EXPECT_EQ(caption.MenuEntryAt(caption.MenuEntryRect(9).right + 1), -1);
  const RECT b0 = caption.StepButtonRect(0, 1000), b2 = caption.StepButtonRect(2, 1000);
  EXPECT_LT(b0.right, b2.left);
  EXPECT_LE(b2.bottom, caption.CaptionHeight());
  const unsigned ids[4] = {kBarMain, kBarPosition, kBarRange, kBarMouseMode};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(frame_->GetControlBar(ids[i]), &frame_->ToolBar(i)) << ids[i];
    EXPECT_GT(frame_->ToolBar(i).GetCount(), 0) << ids[i];
  }
  EXPECT_EQ(frame_->GetControlBar(kBarText), &frame_->TextToolBar());
  EXPECT_EQ(frame_->ToolBar(0).CommandToIndex(ID_FILE_SAVE), 2);
}

// The four toolbars and the text bar share the row under the menu bar, each
// right of the one before; a window too narrow for them goes on in a
// second row; the rows come back from the stored layout after a restart.
TEST_F(StartFrameTest, TheToolbarsLieSideBySide) {
  frame_->ShowWindow(SW_SHOW);
  frame_->MoveWindow(0, 0, 1200, 700);
  frame_->RecalcLayout();
  CWnd* bars[5] = {&frame_->ToolBar(0), &frame_->ToolBar(1), &frame_->ToolBar(2), &frame_->ToolBar(3),
                   &frame_->TextToolBar()};
  auto rectOf = [](CWnd* w) {
    RECT r{};
    ::GetWindowRect(w->m_hWnd, &r);
    return r;
  };
  auto checkOneRow = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int i = 1; i < 5; ++i) {
      EXPECT_EQ(rectOf(bars[i]).top, rectOf(bars[0]).top) << i;
      EXPECT_EQ(rectOf(bars[i]).left, rectOf(bars[i - 1]).right) << i;
    }
    EXPECT_EQ(rectOf(bars[4]).right - rectOf(bars[4]).left, 380);
  };
  checkOneRow("first start");
  // Narrower than the row: the text bar moves to a row of its own below.
  frame_->MoveWindow(0, 0, 600, 700);
  frame_->RecalcLayout();
  EXPECT_GE(rectOf(bars[4]).top, rectOf(bars[0]).bottom);
  EXPECT_EQ(rectOf(bars[4]).left, rectOf(bars[0]).left);
  SaveToolbarLayout(frame_, ToolbarIniPath(ini_));
  frame_->DestroyWindow();
  ui::testing::Pump();
  frame_ = new CMainFrame;
  ASSERT_TRUE(frame_->LoadFrame(179));
  bars[0] = &frame_->ToolBar(0);
  bars[1] = &frame_->ToolBar(1);
  bars[2] = &frame_->ToolBar(2);
  bars[3] = &frame_->ToolBar(3);
  bars[4] = &frame_->TextToolBar();
  // Stored with one bar per row, they would stack; the stored rows hold.
  frame_->DockControlBar(&frame_->ToolBar(1));
  LoadToolbarLayout(frame_, ToolbarIniPath(ini_));
  frame_->ShowWindow(SW_SHOW);
  frame_->MoveWindow(0, 0, 1200, 700);
  frame_->RecalcLayout();
  checkOneRow("after a restart");
}

// A step button clicked posts its command to the frame.
TEST_F(StartFrameTest, AStepButtonPostsItsCommand) {
  frame_->ShowWindow(SW_SHOW);
  frame_->RecalcLayout();
  ui::testing::MessageSpy spy(frame_->m_hWnd);
  CSkinCaptionBar& caption = frame_->CaptionBar();
  RECT rc;
  ::GetClientRect(caption.m_hWnd, &rc);
  const RECT b = caption.StepButtonRect(1, rc.right);
  ::SendMessage(caption.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2));
  ui::testing::Pump();
  const MSG* command = spy.Last(WM_COMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->wParam, kCmdStepCleaning);
}

// The caption as the user first sees it on a frame 1000 pixels wide: the
// title, the three step buttons with the first one lit, the minimise,
// maximise and close buttons at the right end, and the menu bar under it.
TEST_F(StartFrameTest, TheCaptionLooksAsRecorded) {
  frame_->ShowWindow(SW_SHOW);
  frame_->MoveWindow(0, 0, 1000, 600);
  frame_->RecalcLayout();
  ui::testing::Pump();
  CSkinCaptionBar& caption = frame_->CaptionBar();
  rx::recordedpicture::ExpectRecordedPicture(caption.m_hWnd, "shell/tests", "caption-bar");
}

// Every caption element a user clicks: each step button posts its own
// command, the window buttons lie right of them, each answers its own hit
// (the step buttons 104 to 106, the close 79, minimise 78 and maximise 98
// buttons), and the minimise button takes the window down.
TEST_F(StartFrameTest, EachCaptionElementIsHitAndDoesItsOwnThing) {
  frame_->ShowWindow(SW_SHOW);
  frame_->MoveWindow(0, 0, 1000, 600);
  frame_->RecalcLayout();
  CSkinCaptionBar& caption = frame_->CaptionBar();
  RECT rc;
  ::GetClientRect(caption.m_hWnd, &rc);
  const auto middle = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  const unsigned commands[3] = {33938, 33939, 33940};
  int rightmostStep = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RECT b = caption.StepButtonRect(i, rc.right);
    EXPECT_EQ(caption.HitTestCaption(middle(b), rc.right), 104 + i);
    rightmostStep = std::max(rightmostStep, static_cast<int>(b.right));
    ui::testing::MessageSpy spy(frame_->m_hWnd);
    ::SendMessage(caption.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(middle(b).x, middle(b).y));
    ui::testing::Pump();
    const MSG* command = spy.Last(WM_COMMAND);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->wParam, commands[i]);
  }
  for (const int e : {kCaptionClose, kCaptionMinimise, kCaptionMaximise}) {
    SCOPED_TRACE(e);
    const RECT b = caption.WindowButtonRect(e, rc.right);
    EXPECT_GT(b.right - b.left, 0);
    EXPECT_GE(b.left, rightmostStep) << "right of the step buttons";
    EXPECT_LE(b.bottom, caption.CaptionHeight());
    EXPECT_EQ(caption.HitTestCaption(middle(b), rc.right), e);
  }
  EXPECT_EQ(caption.HitTestCaption(POINT{5, 2}, rc.right), 0) << "the title";
  const RECT minimise = caption.WindowButtonRect(kCaptionMinimise, rc.right);
  ::SendMessage(caption.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(middle(minimise).x, middle(minimise).y));
  ui::testing::Pump();
  EXPECT_TRUE(::IsIconic(frame_->m_hWnd));
  frame_->ShowWindow(SW_RESTORE);
  ui::testing::Pump();
}

// A project that refuses to close keeps the frame; the bar layout and the
// placement are stored either way.
TEST_F(StartFrameTest, AProjectRefusingToCloseKeepsTheProgramRunning) {
  frame_->ShowWindow(SW_SHOW);
  int asked = 0;
  SetCloseAllProjectsHook([&] { return ++asked == 1 ? 0 : 1; });
  ::SendMessage(frame_->m_hWnd, WM_CLOSE, 0, 0);
  ui::testing::Pump();
  ASSERT_TRUE(IsWindow(frame_->m_hWnd)) << "still running";
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(RuntimeFlags.load() & kRuntimeClosing, 0u) << "not closing while a project stays";
  platform::ClearProfileCache();
  EXPECT_GT(platform::GetProfileInt(ToolbarIniPath(ini_), "General-Summary", "Bars", 0), 0);
  const HWND hwnd = frame_->m_hWnd;
  frame_ = nullptr;  // the window's end deletes the frame
  ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  ui::testing::Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_NE(RuntimeFlags.load() & kRuntimeClosing, 0u) << "the program is closing";
  SetRuntimeFlag(kRuntimeClosing, false);
}

// A toolbar button's tip, asked by the bar as the pointer rests on it,
// names the command's shortcuts after its tooltip text.
TEST_F(StartFrameTest, ToolbarTipsNameTheShortcut) {
  CUniToolBar& bar = frame_->ToolBar(0);
  NMTTDISPINFO info;
  info.hdr.hwndFrom = bar.m_hWnd;
  info.hdr.idFrom = ID_FILE_SAVE;
  info.hdr.code = TTN_GETDISPINFO;
  ::SendMessage(::GetParent(bar.m_hWnd), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  ASSERT_NE(info.lpszText, nullptr);
  const std::string tip = info.lpszText;
  EXPECT_EQ(tip, ToolbarTipText(ID_FILE_SAVE));
  EXPECT_NE(tip.find(" [S, Ctrl+S]"), std::string::npos) << tip;
  EXPECT_EQ(tip.find('\n'), std::string::npos) << tip;
  EXPECT_NE(tip.find('['), 0u) << tip;
}

// Undo and Redo carry the arrow that lists the steps, wherever on a bar
// they stand; no other button does.
TEST_F(StartFrameTest, OnlyUndoAndRedoCarryTheArrowOfTheirSteps) {
  std::vector<unsigned> arrows;
  int bars = 0;
  for (int b = 0; b < 4; ++b) {
    CUniToolBar& bar = frame_->ToolBar(b);
    if (bar.m_hWnd == nullptr) continue;
    ++bars;
    const std::vector<unsigned>& ids = ToolbarButtons(bar.ResourceId());
    for (unsigned id : ids) {
      if (id == ID_SEPARATOR) continue;
      const int index = bar.CommandToIndex(id);
      ASSERT_GE(index, 0) << id;
      if ((bar.GetButtonStyle(index) & TBSTYLE_DROPDOWN) != 0) arrows.push_back(id);
    }
  }
  EXPECT_GE(bars, 1);
  std::sort(arrows.begin(), arrows.end());
  EXPECT_EQ(arrows, (std::vector<unsigned>{32968, 32969}));
}

// A tip names the command before its keys: the part after the prompt's
// last line break, or the whole prompt where it has none.
TEST_F(StartFrameTest, ToolbarTipsNameTheCommandBeforeItsKeys) {
  const struct {
    unsigned command;
    const char* starts;
  } cases[] = {
      {ID_FILE_SAVE, "Save the project ["},
      {32968, "The last action will be undone ["},
      {32969, "The last Undo Action will be undone [Ctrl+Y]"},
      {57634, "Copy ["},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string tip = ToolbarTipText(c.command);
    EXPECT_EQ(tip.rfind(c.starts, 0), 0u) << tip;
  }
}

// "Show tips" switched off silences the bars' tips where the pointer rests
// on a button, and switched on again brings them back.
TEST_F(StartFrameTest, ShowTipsSwitchesTheBarsTipsOffAndOn) {
  frame_->ShowWindow(SW_SHOW);
  ui::testing::Pump();
  const uint32_t saved = GetSettingsFlags(2);
  SetSettingsFlagBits(2, 0x400, false);
  CUniToolBar& bar = frame_->ToolBar(0);
  const auto centre = [&](unsigned command) {
    RECT r{};
    bar.GetItemRect(bar.CommandToIndex(command), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  ASSERT_GE(bar.CommandToIndex(ID_FILE_SAVE), 0);
  ASSERT_GE(bar.CommandToIndex(ID_FILE_OPEN), 0);
  // From the next button onto Save: the bar asks for Save's tip afresh.
  const auto tipOnHover = [&] {
    ui::testing::MouseMove(bar.m_hWnd, centre(ID_FILE_OPEN));
    ui::testing::MouseMove(bar.m_hWnd, centre(ID_FILE_SAVE));
    return ui::ctl::ToolbarTipText(bar.m_hWnd);
  };
  const struct {
    const char* what;
    bool tips;
  } steps[] = {{"shown at first", true}, {"switched off", false}, {"switched on again", true}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    if (i > 0) {
      frame_->SendMessage(WM_COMMAND, 33553, 0);
      ui::testing::Pump();
    }
    EXPECT_EQ(SettingsFlag(2, 0x400), !steps[i].tips);
    const std::string tip = tipOnHover();
    EXPECT_EQ(tip.empty(), !steps[i].tips) << tip;
  }
  SetSettingsFlags(2, saved);
}

// The main bar's pictures come from the strip the generator drew: the
// "New" page is white inside, the strip's key colour became the face colour.
TEST_F(StartFrameTest, ToolbarPicturesComeFromTheirStrip) {
  const std::string before = GetBitmapsFolder();
  SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps");
  CUniToolBar bar;
  const BOOL made = bar.CreateBar(frame_, 0x5001, 2);
  SetSkinFolder(before);
  ASSERT_TRUE(made);
  HBITMAP strip = bar.StripPicture();
  ASSERT_NE(strip, nullptr);
  BITMAP info{};
  ASSERT_NE(::GetObject(strip, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 16 * 9);
  EXPECT_EQ(info.bmHeight, 15);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, strip);
  EXPECT_EQ(::GetPixel(dc, 7, 7), RGB(255, 255, 255));    // inside the page
  EXPECT_EQ(::GetPixel(dc, 3, 1), RGB(0, 0, 0));          // its edge
  EXPECT_EQ(::GetPixel(dc, 0, 0), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(::GetPixel(dc, 8 * 16 + 7, 7), RGB(200, 30, 30));  // the record button
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  bar.DestroyWindow();
}

// A bar whose strip picture is missing still shows every button: each one
// gets a coloured square of its own, the last as well as the first, each
// inside a darker rim, neighbours in different colours.
TEST_F(StartFrameTest, WithoutItsStripEveryButtonOfABarGetsASquareOfItsOwn) {
  const std::string before = GetBitmapsFolder();
  SetSkinFolder(folder_);  // no pictures there
  CUniToolBar bar;
  const BOOL made = bar.CreateBar(frame_, 0x5001, 2);
  SetSkinFolder(before);
  ASSERT_TRUE(made);
  HBITMAP strip = bar.StripPicture();
  ASSERT_NE(strip, nullptr);
  BITMAP info{};
  ASSERT_NE(::GetObject(strip, sizeof info, &info), 0);
  ASSERT_EQ(info.bmHeight, 15);
  const int buttons = info.bmWidth / 16;
  ASSERT_GE(buttons, 3);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, strip);
  std::vector<COLORREF> faces;
  for (int i = 0; i < buttons; ++i) {
    SCOPED_TRACE(i);
    const COLORREF face = ::GetPixel(dc, i * 16 + 8, 7), rim = ::GetPixel(dc, i * 16 + 1, 7);
    EXPECT_NE(face, RGB(0, 0, 0)) << "a square";
    EXPECT_NE(rim, face) << "inside its rim";
    EXPECT_EQ(::GetPixel(dc, i * 16, 7), RGB(0, 0, 0)) << "a gap between the squares";
    if (i > 0) {
      EXPECT_NE(face, faces.back()) << "not its neighbour's colour";
    }
    faces.push_back(face);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  bar.DestroyWindow();
}

// The program's own maximised mode lays the frame over the work area and
// gives its placement back when it ends; on a screen below 778 pixels it is
// never entered. The system's maximise command reaches it as well.
TEST_F(StartFrameTest, TheMaximisedModeNeedsAScreenOf778Pixels) {
  frame_->MoveWindow(40, 30, 500, 400);
  WINDOWPLACEMENT before;
  ASSERT_TRUE(frame_->GetWindowPlacement(&before));
  MaximisedMode mode;
  EXPECT_FALSE(mode.Toggle(frame_, {1280, 777}));
  EXPECT_FALSE(mode.Active());
  WINDOWPLACEMENT now;
  ASSERT_TRUE(frame_->GetWindowPlacement(&now));
  EXPECT_EQ(now.rcNormalPosition.right - now.rcNormalPosition.left, 500);

  ASSERT_TRUE(mode.Toggle(frame_, {1280, 778}));
  EXPECT_TRUE(mode.Active());
  RECT work{};
  ASSERT_TRUE(::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  ASSERT_TRUE(frame_->GetWindowPlacement(&now));
  EXPECT_EQ(now.rcNormalPosition.right - now.rcNormalPosition.left, work.right - work.left);
  ASSERT_TRUE(mode.Toggle(frame_, {1280, 778}));
  EXPECT_FALSE(mode.Active());
  ASSERT_TRUE(frame_->GetWindowPlacement(&now));
  EXPECT_EQ(now.rcNormalPosition.left, before.rcNormalPosition.left);
  EXPECT_EQ(now.rcNormalPosition.right, before.rcNormalPosition.right);

  const bool wasActive = MainMaximisedMode().Active();
  frame_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ(MainMaximisedMode().Active(), !wasActive && CurrentScreenSize().height >= 778);
  if (MainMaximisedMode().Active()) frame_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(MainMaximisedMode().Active());
}

// The caption's maximise button switches the maximised mode, as do two
// clicks on the caption within the double-click time; clicks further apart,
// or with a button click between them, do not.
TEST_F(StartFrameTest, TheCaptionsMaximiseButtonAndDoubleClickSwitchTheMaximisedMode) {
  frame_->ShowWindow(SW_SHOW);
  frame_->RecalcLayout();
  ASSERT_FALSE(MainMaximisedMode().Active());
  const bool canEnter = CurrentScreenSize().height >= kMinMaximisedScreenHeight;
  CSkinCaptionBar& caption = frame_->CaptionBar();
  RECT rc;
  ::GetClientRect(caption.m_hWnd, &rc);
  const RECT maximise = caption.WindowButtonRect(kCaptionMaximise, rc.right);
  const POINT onMaximise{(maximise.left + maximise.right) / 2, (maximise.top + maximise.bottom) / 2};
  const POINT onTitle{rc.right / 4, caption.CaptionHeight() / 2};
  const RECT step = caption.StepButtonRect(0, rc.right);
  const POINT onStep{(step.left + step.right) / 2, (step.top + step.bottom) / 2};
  ASSERT_EQ(caption.HitTestCaption(onMaximise, rc.right), kCaptionMaximise);
  ASSERT_EQ(caption.HitTestCaption(onTitle, rc.right), 0);
  for (int e : {kCaptionMinimise, kCaptionClose}) {
    const RECT b = caption.WindowButtonRect(e, rc.right);
    EXPECT_EQ(caption.HitTestCaption({(b.left + b.right) / 2, (b.top + b.bottom) / 2}, rc.right), e);
    EXPECT_TRUE(b.right <= maximise.left || b.left >= maximise.right) << e;  // side by side
  }
  struct Click {
    POINT at;
    int pauseMs;  // before the click
  };
  struct Case {
    const char* what;
    std::vector<Click> clicks;
    bool switched;
  };
  const int apart = static_cast<int>(::GetDoubleClickTime()) + 150;
  // The frame's clock may be the tests' manual one.
  const auto pass = [](int ms) {
    if (ui::win::IsManualClock()) ui::win::AdvanceManualClock(static_cast<DWORD>(ms));
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  const Case cases[] = {
      {"the maximise button", {{onMaximise, 0}}, true},
      {"two quick clicks on the caption", {{onTitle, 0}, {onTitle, 20}}, true},
      {"one click on the caption", {{onTitle, 0}}, false},
      {"two clicks too far apart", {{onTitle, 0}, {onTitle, apart}}, false},
      {"a step button between two clicks", {{onTitle, 0}, {onStep, 10}, {onTitle, 10}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Click& k : c.clicks) {
      if (k.pauseMs > 0) pass(k.pauseMs);
      ::SendMessage(caption.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(k.at.x, k.at.y));
    }
    ui::testing::Pump();
    EXPECT_EQ(MainMaximisedMode().Active(), c.switched && canEnter);
    if (MainMaximisedMode().Active()) frame_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_FALSE(MainMaximisedMode().Active());
    // The next case's first click must not pair with this one's last.
    pass(apart);
  }
}

// The first placement: maximised on a wide screen, the skin's size on a
// screen of 1034 pixels or less; a stored width up to 10 pixels above the
// default does not maximise, 11 do.
TEST_F(StartFrameTest, TheFirstPlacementFollowsTheScreen) {
  const struct Case {
    int screenWidth;
    const char* stored;  // the "Main" keys in the ini
    int show;
  } cases[] = {
      {1280, "", 3},
      {1034, "", 0},
      {1024, "", 0},
      {1280, "MainLeftEdge=10\nMainRightEdge=1030\n", 0},
      {1280, "MainLeftEdge=10\nMainRightEdge=1031\n", 3},
      {1024, "MainLeftEdge=10\nMainRightEdge=1031\n", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + " " + c.stored);
    const std::string ini = folder_ + "/place" + std::to_string(++n) + ".ini";
    std::ofstream(ini) << "[Windows]\n" << c.stored;
    EXPECT_EQ(RestoreWindowPlacement(frame_, "Main", true, false, ini, {c.screenWidth, 768}), c.show);
    if (c.stored[0] == 0) {
      WINDOWPLACEMENT wp;
      ASSERT_TRUE(frame_->GetWindowPlacement(&wp));
      EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, 1010);
      EXPECT_EQ(wp.rcNormalPosition.bottom - wp.rcNormalPosition.top, 700);
      EXPECT_EQ(wp.rcNormalPosition.left, c.screenWidth / 2 - 505);
    }
  }
  // On a screen tall enough the first place shows its height: half the
  // screen above the task bar less half of the frame and 390 pixels.
  const std::string ini = folder_ + "/place-tall.ini";
  std::ofstream(ini) << "[Windows]\n";
  (void)RestoreWindowPlacement(frame_, "Main", true, false, ini, {1280, 1200});
  WINDOWPLACEMENT wp;
  ASSERT_TRUE(frame_->GetWindowPlacement(&wp));
  EXPECT_EQ(wp.rcNormalPosition.left, 135);
  EXPECT_EQ(wp.rcNormalPosition.top, (1200 - 28) / 2 - (700 + 390) / 2);
}

// A remembered placement keeps the frame on the screen: one wholly off it
// (an ini from a bigger screen) takes the place a first start has, clamped
// to the top; one reaching past an edge (the default above the top, a
// frame dragged up) is moved back; one larger than the screen is cut to it.
TEST_F(StartFrameTest, AStoredPlacementIsKeptOnTheScreen) {
  const struct Case {
    const char* what;
    const char* name;
    RECT stored;
    ScreenSize screen;
    RECT expected;
  } cases[] = {
      {"on the screen", "Main", {235, 100, 1245, 800}, {1280, 1024}, {235, 100, 1245, 800}},
      {"the default above the top", "Main", {135, -47, 1145, 653}, {1280, 1024}, {135, 0, 1145, 700}},
      {"past the right and bottom", "Main", {1000, 900, 2010, 1600}, {1280, 1024}, {270, 324, 1280, 1024}},
      {"beyond the right and bottom", "Main", {3000, 1500, 4010, 2200}, {1280, 1024}, {135, 0, 1145, 700}},
      {"above and left", "Main", {-2500, -1800, -1490, -1100}, {1280, 1024}, {135, 0, 1145, 700}},
      {"larger than the screen", "Main", {-200, -300, 2400, 1700}, {1280, 1024}, {0, 0, 1280, 1024}},
      {"a narrow screen", "Main", {135, 0, 1145, 700}, {1024, 768}, {14, 0, 1024, 700}},
      {"another window beyond the screen", "Tools", {5000, 5000, 5300, 5200}, {1280, 1024}, {10, 20, 310, 220}},
      // At each edge: a frame whose far side lies on it is off the screen,
      // one reaching a pixel over it is moved back.
      {"left at the right edge", "Main", {1280, 100, 2290, 800}, {1280, 1024}, {135, 0, 1145, 700}},
      {"left a pixel inside", "Main", {1279, 100, 2289, 800}, {1280, 1024}, {270, 100, 1280, 800}},
      {"top at the bottom edge", "Main", {235, 1024, 1245, 1724}, {1280, 1024}, {135, 0, 1145, 700}},
      {"top a pixel inside", "Main", {235, 1023, 1245, 1723}, {1280, 1024}, {235, 324, 1245, 1024}},
      {"right at the left edge", "Main", {-1010, 100, 0, 800}, {1280, 1024}, {135, 0, 1145, 700}},
      {"right a pixel inside", "Main", {-1009, 100, 1, 800}, {1280, 1024}, {0, 100, 1010, 800}},
      {"bottom at the top edge", "Main", {235, -700, 1245, 0}, {1280, 1024}, {135, 0, 1145, 700}},
      {"bottom a pixel inside", "Main", {235, -699, 1245, 1}, {1280, 1024}, {235, 0, 1245, 700}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Another window's first place is where it stands.
    ASSERT_TRUE(frame_->SetWindowPos(nullptr, 10, 20, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE));
    const std::string ini = folder_ + "/screen" + std::to_string(++n) + ".ini";
    const RECT& r = c.stored;
    std::ofstream(ini) << "[Windows]\n" << c.name << "LeftEdge=" << r.left << "\n" << c.name << "TopEdge=" << r.top
                       << "\n" << c.name << "RightEdge=" << r.right << "\n" << c.name << "BottomEdge=" << r.bottom << "\n";
    (void)RestoreWindowPlacement(frame_, c.name, true, false, ini, c.screen);
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(frame_->GetWindowPlacement(&wp));
    const RECT& got = wp.rcNormalPosition;
    EXPECT_EQ(std::vector<LONG>({got.left, got.top, got.right, got.bottom}),
              std::vector<LONG>({c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
  }
}

// A drag on the caption outside its buttons moves the frame by the
// pointer's way; in the maximised mode the frame stays over the work area.
TEST_F(StartFrameTest, ADragOnTheCaptionMovesTheFrame) {
  frame_->ShowWindow(SW_SHOW);
  ASSERT_TRUE(frame_->SetWindowPos(nullptr, 40, 30, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE));
  frame_->RecalcLayout();
  CSkinCaptionBar& caption = frame_->CaptionBar();
  const HWND bar = caption.m_hWnd;
  // The pointer's way in screen points; each event is given in the bar's
  // coordinates of the moment, as the window system does while it moves.
  const auto drag = [&](POINT from, POINT to) {
    const auto client = [&](POINT screen) {
      ::ScreenToClient(bar, &screen);
      return screen;
    };
    ui::testing::MouseDown(bar, client(from));
    for (int k = 1; k <= 4; ++k) {
      const POINT at{from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4};
      ui::testing::MouseMove(bar, client(at), ui::testing::kLeft);
    }
    ui::testing::MouseUp(bar, client(to));
    ui::testing::Pump();
  };
  RECT rc;
  frame_->GetWindowRect(&rc);
  POINT title{caption.CaptionHeight() * 4, caption.CaptionHeight() / 2};
  ::ClientToScreen(bar, &title);
  ASSERT_EQ(caption.HitTestCaption({caption.CaptionHeight() * 4, caption.CaptionHeight() / 2}, rc.right - rc.left), 0);
  drag(title, {title.x + 70, title.y + 45});
  RECT moved;
  frame_->GetWindowRect(&moved);
  EXPECT_EQ(moved.left, rc.left + 70);
  EXPECT_EQ(moved.top, rc.top + 45);
  EXPECT_EQ(moved.right - moved.left, rc.right - rc.left) << "the size stays";
  // A press later than the double-click time: not a second click.
  ui::testing::Advance(::GetDoubleClickTime() + 100);
  if (!MainMaximisedMode().Toggle(frame_)) GTEST_SKIP() << "the test screen is too low for the maximised mode";
  RECT over;
  frame_->GetWindowRect(&over);
  POINT again{caption.CaptionHeight() * 4, caption.CaptionHeight() / 2};
  ::ClientToScreen(bar, &again);
  drag(again, {again.x + 70, again.y + 45});
  RECT after;
  frame_->GetWindowRect(&after);
  EXPECT_EQ(std::vector<LONG>({after.left, after.top}), std::vector<LONG>({over.left, over.top}));
  (void)MainMaximisedMode().Toggle(frame_);
}

// Odd sizes take their halves on their own: a window of odd width sits one
// pixel further right than a centre computed from the difference.
TEST_F(StartFrameTest, AWindowIsCentredByHalvesTakenOnTheirOwn) {
  EXPECT_FALSE(CenterWindowOnScreen(nullptr));
  const struct Case {
    int width, height, screenWidth, screenHeight, left, top;
  } cases[] = {
      {300, 200, 1024, 768, 362, 284},
      {301, 201, 1025, 769, 362, 284},  // (1025 - 301) / 2 would be 362 too, but 769/2 - 201/2 = 284
      {301, 200, 1024, 768, 362, 284},  // the difference halved gives 361
      {2000, 1000, 1024, 768, -488, -116},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ASSERT_TRUE(frame_->SetWindowPos(nullptr, 5, 5, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_TRUE(CenterWindowOnScreen(frame_, {c.screenWidth, c.screenHeight}));
    RECT r{};
    frame_->GetWindowRect(&r);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right - r.left, c.width) << "the size stays";
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// With another program in front, a space bar held since the play began
// stops nothing until it was released once; with this program in front,
// or with "Flags" bit 0x20000000, it never stops playback.
TEST(Heartbeat, ABackgroundSpaceBarStopsOnlyAfterARelease) {
  bool down = true, own = false;
  int stops = 0;
  // The built-in "Flags" switch the stop off (bit 0x20000000); here it is on.
  const uint32_t flags = GetSettingsFlags(1);
  SetSettingsFlagBits(1, 0x20000000, false);
  SetBackgroundSpaceStopHooks({[&] { return down; }, [&] { return own; }, [&] { ++stops; }});
  BackgroundSpaceStopStep(false);
  BackgroundSpaceStopStep(true);  // the play starts with the bar held
  BackgroundSpaceStopStep(true);
  EXPECT_EQ(stops, 0) << "held since the start";
  down = false;
  BackgroundSpaceStopStep(true);
  down = true;
  BackgroundSpaceStopStep(true);
  EXPECT_EQ(stops, 1) << "released once, then pressed";
  BackgroundSpaceStopStep(false);
  BackgroundSpaceStopStep(true);  // a new play: unarmed again
  EXPECT_EQ(stops, 1);
  down = false;
  own = true;
  BackgroundSpaceStopStep(true);
  down = true;
  BackgroundSpaceStopStep(true);
  EXPECT_EQ(stops, 1) << "this program in front: its own keys handle Space";
  SetSettingsFlagBits(1, 0x20000000, true);
  own = false;
  down = false;
  BackgroundSpaceStopStep(true);
  down = true;
  BackgroundSpaceStopStep(true);
  EXPECT_EQ(stops, 1) << "switched off by the flag";
  SetSettingsFlags(1, flags);
  SetBackgroundSpaceStopHooks({});
  BackgroundSpaceStopStep(false);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The percentage is cut, never rounded up: 0.999 is 99 % until the end.
TEST(StatusLine, ProgressLinesAndFractions) {
  const struct Case {
    double fraction;
    uint32_t elapsed;
    const char* line;
  } cases[] = {
      {0.999, 500, "Saving  99% "},
      {1.0, 500, "Saving  100% "},
      {0.0, 5000, "Saving  0% "},
      {0.5, 2000, "Saving  50%    Remaining Time: 00:00:03"},
      {0.005, 9000, "Saving  0% "},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLine("Saving", c.fraction, c.elapsed), c.line) << c.fraction;
  EXPECT_DOUBLE_EQ(ProgressFraction(0.5, 2, 2), 0.75);
  EXPECT_DOUBLE_EQ(ProgressFraction(0.5, 1, 1), 0.5);
  EXPECT_DOUBLE_EQ(ProgressFraction(1.5, 1, 1), 1.0);
  EXPECT_DOUBLE_EQ(ProgressFraction(-0.1, 3, 1), 0.0);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// An update probe that notes what the route made of its item.
struct ProbeUI : CCmdUI {
  int enabled = -1;
  void Enable(BOOL on) override {
    enabled = on ? 1 : 0;
    CCmdUI::Enable(on);
  }
};

// While recording, loading, saving, burning and the recent files are
// refused at the frame (their items disabled, their commands swallowed,
// also when a shortcut sends them); other commands route on. A shortcut
// editor waiting for a key swallows every command.
TEST_F(StartFrameTest, RecordingAndKeyCaptureRefuseCommands) {
  const struct Case {
    unsigned id;
    bool blocked;
  } cases[] = {{32899, true}, {33183, true}, {57616, true}, {57631, true}, {42242, true},
               {57615, false}, {57632, false}, {kCmdStepImport, false}, {ID_APP_EXIT, false}};
  RecordState().Recording.store(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(IsCommandBlockedWhileRecording(c.id, nullptr), c.blocked);
    ProbeUI probe;
    probe.m_nID = c.id;
    const BOOL handled = probe.DoUpdate(frame_, FALSE);
    if (c.blocked) {
      EXPECT_TRUE(handled);
      EXPECT_EQ(probe.enabled, 0);
    }
  }
  // The refused ids one by one (the sixteen recent files above): each is
  // refused and its neighbours are not, unless they are refused ids too.
  constexpr unsigned kRefused[] = {
      32803, 32899, 32908, 32909, 32912, 32913, 32914, 32915, 32916, 32934, 32984, 32985, 33004, 33058, 33183,
      33203, 33236, 33279, 33366, 33377, 33378, 33504, 33511, 33538, 33871, 33975, 34477, 39687,
      // The ids whose texts only the language library carries.
      33367, 33509, 33510, 33530, 33535, 33558, 33559, 33560, 33561, 33636, 33725, 33743, 33744, 33747, 33888,
      33902, 33964, 34490, 39720, 39732, 39748, 39750, 39751, 39752, 39754, 39755, 39790, 39801, 42061, 42062,
      42241, 42242};
  static_assert(std::size(kRefused) + 16 == 76);
  const auto refused = [&](unsigned id) {
    return std::find(std::begin(kRefused), std::end(kRefused), id) != std::end(kRefused);
  };
  for (const unsigned id : kRefused) {
    for (const unsigned near : {id - 1, id, id + 1}) {
      EXPECT_EQ(IsCommandBlockedWhileRecording(near, nullptr), refused(near)) << near;
    }
  }
  RecordState().Recording.store(0);
  // A key pressed while the editor's key field waits: nothing runs, not even Exit.
  SetKeyCaptureActive([] { return true; });
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, ID_APP_EXIT, 0);
  ui::testing::Pump();
  EXPECT_TRUE(IsWindow(frame_->m_hWnd));
  SetKeyCaptureActive({});
  ProbeUI save;
  save.m_nID = ID_FILE_SAVE;
  (void)save.DoUpdate(frame_, FALSE);
  EXPECT_NE(save.enabled, 0) << "routes on once nothing refuses it";
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The list of allocated shortcuts opens through its command on the frame,
// shows every command of the main menu with the keys of the table in force
// (further keys on lines of their own), copies the list and closes on OK.
TEST_F(StartFrameTest, TheShortcutListOpensThroughItsCommandAndCopiesItsRows) {
  frame_->ShowWindow(SW_SHOW);
  ShortcutTable() = DefaultShortcutTable();
  std::string shown, caption;
  bool readOnly = false, closed = false;
  int modalKind = 0;
  ui::win::SetModalLoopHook([&](HWND h) {
    char buffer[256] = {};
    ::GetWindowText(h, buffer, sizeof buffer);
    caption = buffer;
    modalKind = GetModalGuardKind();
    const HWND edit = ::GetDlgItem(h, kAccelListEdit);
    const int length = ::GetWindowTextLength(edit);
    shown.assign(static_cast<size_t>(length) + 1, '\0');
    ::GetWindowText(edit, shown.data(), length + 1);
    shown.resize(static_cast<size_t>(length));
    readOnly = (::GetWindowLong(edit, GWL_STYLE) & ES_READONLY) != 0;
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(kAccelListCopy, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(h, kAccelListCopy)));
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
    closed = !ui::win::IsInModalLoop(h);
  });
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdShortcutListDialog, 0);
  ui::win::SetModalLoopHook({});
  EXPECT_EQ(caption, "List of allocated shortcuts");
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(closed);
  EXPECT_EQ(modalKind, -1);
  EXPECT_EQ(GetModalGuardKind(), 0);
  // The rows in menu order: a popup alone, a command without keys alone, a
  // command with keys padded to the key column.
  std::vector<std::string> rows;
  for (size_t at = 0; at < shown.size();) {
    const size_t end = shown.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every row ends with CR LF";
    rows.push_back(shown.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows[0], "File");
  const auto row = [&](const std::string& start) -> size_t {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].rfind(start, 0) == 0) return i;
    return rows.size();
  };
  const size_t exit = row("\tExit");
  ASSERT_LT(exit, rows.size());
  EXPECT_EQ(rows[exit], "\tExit");
  const size_t copy = row("\tCopy ");
  ASSERT_LT(copy + 2, rows.size());
  const std::vector<std::string> keys = ShortcutTexts(0xE122);
  ASSERT_EQ(keys.size(), 3u);
  const size_t tab = rows[copy].find('\t', 1);
  ASSERT_NE(tab, std::string::npos);
  EXPECT_EQ(rows[copy].find_first_not_of(' ', 5), tab) << "only blanks between the label and its keys";
  EXPECT_EQ(rows[copy].substr(tab + 1), keys[0]);
  EXPECT_EQ(rows[copy + 1], std::string(90, ' ') + keys[1]);
  EXPECT_EQ(rows[copy + 2], std::string(90, ' ') + keys[2]);
  EXPECT_EQ(row("Edit"), exit + 1);
  // "Copy" put the whole list on the clipboard, with the desktop's line ends.
  std::string lines = shown;
  std::erase(lines, '\r');
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), lines);
}

}  // namespace
}  // namespace rx
