// The main window's own commands as a user reaches them: menu commands
// sent to the real main frame (mouse modes, toolbar commands) and files
// dropped on it and on an arrangement's window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <thread>
#include <chrono>

#include "effectui/services/visualisation_opening.h"
#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effectui/visual/visu_window.h"
#include "effects/services/project_chains.h"
#include "engine/core/lists.h"
#include "engine/edit/object_walk.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_io.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "engine/services/strings.h"
#include "guikit/framework/skin_data.h"
#include "shell/services/option_table.h"
#include "shell/video/video_window.h"
#include "shell/tests/wave_project_mode.h"
#include "shell/tests/window_redraws.h"
#include "shell/document/doc_template.h"
#include "shell/frame/analyser_commands.h"
#include "shell/frame/caption_bar.h"
#include "shell/frame/frame_commands.h"
#include "shell/frame/project_window_menus.h"
#include "shell/document/vel4_doc.h"
#include "platform/ui/menu/menu.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/menu_commands.h"
#include "shell/frame/switch_commands.h"
#include "shell/frame/colour_commands.h"
#include "shell/frame/project_placements.h"
#include "platform/ui/win/mdi.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/strings.h"
#include "platform/ui/win/shell.h"
#include "shell/app/language_library.h"
#include "shell/app/use_counts.h"
#include "shell/app/vel4_app.h"
#include "shell/services/play_options_dialog.h"
#include "engine/project/project_shell.h"
#include "engine/playback/dither.h"
#include "engine/playback/transport.h"
#include "shell/settings/ini_access.h"
#include "shell/settings/settings_groups.h"
#include "shell/objecteditor/default_arrangement.h"
#include "platform/ui/ctl/control_constants.h"
#include "shell/frame/uni_toolbar.h"
#include "shell/services/main_frame.h"
#include "engine/services/settings_flags.h"
#include "shell/services/track_cursor.h"
#include "shell/settings/program_settings.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/project_window.h"
#include "shell/view/vel4_view.h"
#include "shell/view/value_editor.h"
#include "shell/tests/program_folder_files.h"
#include "shell/tests/short_wav.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

// What a command's update handler tells its menu item or button: the check
// state (-1 when not set), the enabled state (enabled unless told) and how
// often it was told.
struct UpdateProbe : ::CCmdUI {
  int check = -1;
  BOOL enabled = TRUE;
  int enables = 0;
  void SetCheck(int c) override { check = c; }
  void Enable(BOOL on) override {
    enabled = on;
    ++enables;
  }
};

// The Edit menu's Undo and Redo.
constexpr unsigned kCmdUndo = 32968, kCmdRedo = 32969;

class FrameCommandsTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
    ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
    app_ = new CWinApp("restorix-frame-commands-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->MoveWindow(0, 0, 900, 600);
    frame_->DragAcceptFiles(TRUE);
    frame_->ShowWindow(SW_SHOW);
    SetProjectViewClass(RUNTIME_CLASS(CVel4View));
    tmpl_ = MakeProjectWindowTemplate();
    InstallProjectWindows(tmpl_);
    ResetFrameModeState();
    savedMode_ = Settings().MouseMode;
    savedOld_ = Settings().MouseModeOld;
    savedDraw_ = Settings().MouseModeP;
    savedFlags2_ = GetSettingsFlags(2);
    Settings().MouseModeOld = 0;
    Settings().MouseModeP = 1;
  }
  void TearDown() override {
    ui::SetDialogAnswerer([](const ui::DialogQuestion& q) -> std::optional<int> {
      return q.text.find("was changed") != std::string::npos ? 2 : 1;
    });
    CloseAllProjekte(0);
    ui::testing::Pump();
    RemoveProjectWindows();
    SetProjectViewClass(nullptr);
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    ui::SetDialogAnswerer({});
    Settings().MouseMode = savedMode_;
    Settings().MouseModeOld = savedOld_;
    Settings().MouseModeP = savedDraw_;
    SetSettingsFlags(2, savedFlags2_);
    for (const std::string& f : files_) projecttest::RemoveWithCompanions(f);
    ProjectTest::TearDown();
  }

  void Command(unsigned id) {
    frame_->SendMessage(WM_COMMAND, id, 0);
    ui::testing::Pump();
  }

  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = rx::ScratchFolder() + "/rx-framecmd-" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    files_.push_back(path);
    return path;
  }
  std::string Wav(const std::string& name) { return File(name, testwav::ShortMonoWav()); }

  static int Count(ListHeader* list) {
    int n = 0;
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p; p = ListNextAs(p)) ++n;
    return n;
  }
  static int Objects(ProjektInfo* p) {
    int n = 0;
    objectwalk::ForEachObjectOf(p, false, [&](ProjektInfo*, PlayListEntry*, bool) { ++n; });
    return n;
  }

  // An arrangement in its window whose first track shows [20000, 30000)
  // and whose second track is out of sight: `inSight` objects inside the
  // visible time (with `reaching`, the last one starts before it and ends
  // inside), `later` ones after it, `hiddenTrack` ones on the second track.
  ProjektInfo* CrowdedArrangement(int inSight, int later, int hiddenTrack, bool reaching) {
    ProjektInfo* wave = Wave("source", 200000);
    ProjektInfo* arrangement = Arrangement("crowded", 2, 44100, 200000);
    if (wave == nullptr || arrangement == nullptr || ShowProjectInWindow(arrangement) == nullptr) return nullptr;
    SetActiveProject(arrangement);
    ui::testing::Pump();
    std::vector<SampleInfo*> tracks;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) tracks.push_back(t);
    if (tracks.size() != 2) return nullptr;
    for (int i = 0; i < inSight; ++i) {
      const int64_t start = reaching && i == inSight - 1 ? 19900 : 20000 + i * 200;
      if (projecttest::PlaceObject(tracks[0], wave, start, start + 150) == nullptr) return nullptr;
    }
    for (int i = 0; i < later; ++i)
      if (projecttest::PlaceObject(tracks[0], wave, 40000 + i * 200, 40150 + i * 200) == nullptr) return nullptr;
    for (int i = 0; i < hiddenTrack; ++i)
      if (projecttest::PlaceObject(tracks[1], wave, 20000 + i * 200, 20150 + i * 200) == nullptr) return nullptr;
    arrangement->pi_ActiveDisplay = 0;
    arrangement->pi_VisibleStartChannels[0] = 0;
    arrangement->pi_VisibleEndChannels[0] = 1;
    for (SampleInfo* t : tracks) {
      t->si_Views[0].vm_First = 20000;
      t->si_Views[0].vm_Last = 30000;
    }
    return arrangement;
  }

  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CVelMultiDocTemplate* tmpl_ = nullptr;
  std::vector<std::string> shown_, files_;
  int savedMode_ = 0, savedOld_ = 0, savedDraw_ = 0;
  uint32_t savedFlags2_ = 0;
};

// Temporary modes return to the mode they left; one that may not be
// returned to (curve, zoom, ...) leaves the older one remembered.
TEST_F(FrameCommandsTest, TemporaryMouseModesReturnToTheModeBefore) {
  struct Step {
    unsigned command;
    int mode;
  };
  const struct {
    const char* what;
    int start;
    std::vector<Step> steps;
  } cases[] = {
      {"cut on and off", 2, {{33578, 4096}, {33578, 2}}},
      {"after curve mode, the mode before it", 2, {{33578, 4096}, {33578, 2}, {33012, 4}, {33578, 4096}, {33578, 2}}},
      {"zoom from universal", 2054, {{33302, 512}, {33302, 2054}}},
      {"cut from zoom keeps the older mode", 1, {{33302, 512}, {33578, 4096}, {33578, 1}}},
      {"delete", 6, {{33758, 0x4000}, {33758, 6}}},
      {"stretch from universal", 2054, {{33740, 10246}, {33740, 2054}}},
      {"stretch from object mode", 2, {{33740, 8198}, {33740, 2}}},
      {"volume curve", 6, {{33137, 32}, {33137, 6}}},
      {"scrubbing", 2, {{33198, 128}, {33198, 2}}},
      {"old scheme and back to universal", 2, {{33353, 0}, {33353, 2054}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFrameModeState();
    SetMouseMode(c.start);
    for (const Step& s : c.steps) {
      Command(s.command);
      EXPECT_EQ(Settings().MouseMode, s.mode) << "after " << s.command;
    }
  }
  EXPECT_TRUE(shown_.empty());
}

// What each mouse-mode command leaves behind, all three settings at once:
// the mode, the older right-button scheme ("MouseModeOld") that 33009 and
// 33353 switch on and the other mode commands switch off, and the wave
// draw mode that the temporary modes set back to the range.
TEST_F(FrameCommandsTest, EachMouseModeCommandLeavesItsModeSchemeAndDrawMode) {
  const struct {
    const char* what;
    unsigned command;
    bool arrangement;
    int mode, old, draw;               // before
    int wantMode, wantOld, wantDraw;  // after
  } cases[] = {
      {"right key", 33009, false, 2054, 0, 8, 0, 1, 8},
      {"field without a project", 33010, false, 2, 1, 8, 6, 1, 1},
      {"field in an arrangement", 33010, true, 2, 1, 8, 1, 0, 8},
      {"object", 33011, false, 0, 1, 8, 2, 0, 8},
      {"volume", 33012, false, 0, 1, 8, 4, 0, 8},
      {"object/volume", 33013, false, 0, 1, 8, 6, 0, 8},
      {"universal", 33351, false, 0, 1, 8, 2054, 0, 8},
      {"mark objects", 33307, false, 2, 1, 8, 256, 0, 8},
      {"old scheme off", 33353, false, 0, 1, 8, 2054, 0, 8},
      {"old scheme on", 33353, false, 2054, 0, 8, 0, 1, 8},
      {"cut", 33578, false, 2, 1, 8, 4096, 1, 8},
      {"zoom", 33302, false, 2, 1, 8, 512, 1, 1},
      {"scrubbing", 33198, false, 2, 1, 8, 128, 1, 1},
      {"delete", 33758, false, 2, 1, 8, 0x4000, 1, 1},
      {"stretch", 33740, false, 2, 1, 8, 8198, 1, 1},
      {"volume curve", 33137, false, 2, 1, 8, 32, 1, 1},
      {"pan curve", 33139, false, 2, 1, 8, 64, 1, 1},
      {"draw wave on", 33135, false, 2 | 0x280, 1, 1, 2, 0, 8},
      {"draw wave off", 33135, false, 2, 1, 8, 2, 0, 1},
      {"wave volume", 33136, false, 2, 1, 1, 2, 0, 16},
      {"wave field", 33138, false, 2, 1, 16, 2, 1, 1},
  };
  // In a wave project the volume curve item is the wave volume drawing:
  // the draw mode toggles between 16 and 1 and the scrub and zoom bits go.
  const struct {
    int mode, draw;
    int wantMode, wantDraw;
  } waveCases[] = {{2 | 0x280, 1, 2, 16}, {2, 16, 2, 1}};
  ProjektInfo* arrangement = Arrangement("modes", 1);
  ASSERT_NE(arrangement, nullptr);
  ASSERT_NE(ShowProjectInWindow(arrangement), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetActiveProject(c.arrangement ? arrangement : nullptr);
    ui::testing::Pump();
    ASSERT_EQ(GetActiveProject() != nullptr, c.arrangement);
    ResetFrameModeState();
    SetMouseMode(c.mode);
    Settings().MouseModeOld = c.old;
    Settings().MouseModeP = c.draw;
    Command(c.command);
    EXPECT_EQ(Settings().MouseMode, c.wantMode);
    EXPECT_EQ(Settings().MouseModeOld, c.wantOld);
    EXPECT_EQ(Settings().MouseModeP, c.wantDraw);
  }
  ProjektInfo* wave = Wave("modes-wave", 1000);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(ShowProjectInWindow(wave), nullptr);
  for (const auto& c : waveCases) {
    SCOPED_TRACE(testing::Message() << "wave project, mode " << c.mode << " draw " << c.draw);
    SetActiveProject(wave);
    ResetFrameModeState();
    SetMouseMode(c.mode);
    Settings().MouseModeOld = 1;
    Settings().MouseModeP = c.draw;
    Command(33137);
    EXPECT_EQ(Settings().MouseMode, c.wantMode);
    EXPECT_EQ(Settings().MouseModeP, c.wantDraw);
    EXPECT_EQ(Settings().MouseModeOld, 1);
  }
  SetActiveProject(nullptr);
  EXPECT_TRUE(shown_.empty());
}

// The volume curve item with Shift held draws the pan curve instead, but
// only while option 65 is set; the option alone, or Shift alone, leaves
// the volume curve.
TEST_F(FrameCommandsTest, ShiftMakesTheVolumeCurveItemThePanCurveUnderOption65) {
  ReadOptionTable(rx::ScratchFolder() + "/rx-framecmd-no-ini-" + std::to_string(getpid()) + ".ini");
  const struct {
    int option;
    bool shift;
    int wantMode;
  } cases[] = {{1, true, 64}, {2, true, 64}, {1, false, 32}, {0, true, 32}, {0, false, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << (c.shift ? " with Shift" : ""));
    ASSERT_EQ(SetOptionValue(65, c.option), c.option);
    ResetFrameModeState();
    SetMouseMode(2);
    if (c.shift) ui::testing::KeyDown(VK_SHIFT);
    Command(33137);
    if (c.shift) ui::testing::KeyUp(VK_SHIFT);
    EXPECT_EQ(Settings().MouseMode, c.wantMode);
  }
  (void)SetOptionValue(65, 0);
}

TEST_F(FrameCommandsTest, ModeItemsAreCheckedByTheEffectiveMode) {
  SetMouseMode(4096);
  EXPECT_TRUE(ui::win::IsCommandEnabled(frame_, 33578));
  using Probe = UpdateProbe;
  const struct {
    int mode;
    unsigned id;
    int check;
  } cases[] = {{4096, 33578, 1}, {2, 33578, 0}, {2, 33011, 1}, {2054, 33351, 1}, {0x2000 | 6, 33740, 1},
               {128 | 2, 33198, 1}, {64, 33139, 1}, {0, 33009, 1}};
  for (const auto& c : cases) {
    SetMouseMode(c.mode);
    Probe probe;
    probe.m_nID = c.id;
    (void)probe.DoUpdate(frame_, FALSE);
    EXPECT_EQ(probe.check, c.check) << "mode " << c.mode << " item " << c.id;
    EXPECT_TRUE(probe.enabled);
  }
}

// Every mouse-mode item's check and enabling on each side of its rule,
// without a project, in an arrangement and in a wave project (where the
// arrangement's modes are not offered and the wave draw modes decide).
// Most items check the effective mode, which with the older scheme on is
// 0 whatever mode is stored.
TEST_F(FrameCommandsTest, EveryMouseModeItemIsCheckedAndEnabledByItsRule) {
  using Probe = UpdateProbe;
  enum Where { kNone, kArrangement, kWave };
  const struct {
    Where where;
    unsigned id;
    int mode, draw, old;
    bool enabled;
    int check;  // -1: not looked at
  } cases[] = {
      {kNone, 33009, 0, 1, 0, true, 1},         {kNone, 33009, 2, 1, 0, true, 0},
      {kNone, 33010, 1, 1, 0, true, 1},         {kNone, 33010, 2, 1, 0, true, 0},
      {kNone, 33011, 2, 1, 0, true, 1},         {kNone, 33011, 4, 1, 0, true, 0},
      {kArrangement, 33011, 2, 1, 0, true, 1},  {kWave, 33011, 2, 1, 0, false, -1},
      {kNone, 33012, 4, 1, 0, true, 1},         {kNone, 33012, 6, 1, 0, true, 0},
      {kWave, 33012, 4, 1, 0, false, -1},       {kNone, 33013, 6, 1, 0, true, 1},
      {kNone, 33013, 4, 1, 0, true, 0},         {kWave, 33013, 6, 1, 0, false, -1},
      {kNone, 33351, 2054, 1, 0, true, 1},      {kNone, 33351, 6, 1, 0, true, 0},
      {kWave, 33351, 2054, 1, 0, false, -1},    {kNone, 33578, 4096, 1, 0, true, 1},
      {kNone, 33578, 2, 1, 0, true, 0},         {kWave, 33578, 4096, 1, 0, false, -1},
      {kNone, 33302, 512, 1, 0, true, 1},       {kNone, 33302, 2, 1, 0, true, 0},
      {kNone, 33198, 128 | 2, 1, 0, true, 1},   {kNone, 33198, 2, 1, 0, true, 0},
      {kNone, 33758, 0x4000, 1, 0, true, 1},    {kNone, 33758, 2, 1, 0, true, 0},
      {kNone, 33740, 0x2000 | 6, 1, 0, true, 1}, {kNone, 33740, 6, 1, 0, true, 0},
      {kWave, 33740, 0x2000 | 6, 1, 0, false, -1},
      {kNone, 33137, 32, 1, 0, true, 1},        {kNone, 33137, 2, 1, 0, true, 0},
      {kWave, 33137, 2, 16, 0, true, 1},        {kWave, 33137, 0x80 | 2, 16, 0, true, 0},
      {kWave, 33137, 2, 1, 0, true, 0},
      {kNone, 33139, 64, 1, 0, true, 1},        {kNone, 33139, 2, 1, 0, true, 0},
      {kWave, 33139, 64, 1, 0, false, 0},
      {kNone, 33307, 256, 1, 0, true, 1},       {kNone, 33307, 2, 1, 0, true, 0},
      {kNone, 33353, 0, 1, 1, true, 1},         {kNone, 33353, 0, 1, 0, true, 0},
      {kNone, 33353, 2, 1, 1, true, 1},  // the older scheme reports mode 0 whatever is stored
      {kWave, 33353, 0, 1, 1, false, -1},
      {kArrangement, 33135, 2, 8, 0, false, 0}, {kNone, 33135, 2, 8, 0, true, 1},
      {kNone, 33135, 0x200 | 2, 8, 0, true, 0}, {kNone, 33135, 2, 1, 0, true, 0},
      {kWave, 33135, 2, 8, 0, true, 1},
      {kNone, 33136, 2, 16, 0, true, 1},        {kNone, 33136, 0x80 | 2, 16, 0, true, 0},
      {kNone, 33136, 2, 1, 0, true, 0},
      {kNone, 33138, 2, 1, 0, true, 1},         {kNone, 33138, 2, 8, 0, true, 0},
      {kNone, 33138, 0x200 | 2, 1, 0, true, 0},
  };
  ProjektInfo* arrangement = Arrangement("items", 1);
  ProjektInfo* wave = Wave("items-wave", 1000);
  ASSERT_NE(arrangement, nullptr);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(ShowProjectInWindow(arrangement), nullptr);
  ASSERT_NE(ShowProjectInWindow(wave), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.id << " mode " << c.mode << " draw " << c.draw << " old "
                                    << c.old << " in " << (c.where == kNone ? "none" : c.where == kWave ? "wave" : "arrangement"));
    SetActiveProject(c.where == kNone ? nullptr : c.where == kWave ? wave : arrangement);
    ASSERT_EQ(GetActiveProject(), c.where == kNone ? nullptr : c.where == kWave ? wave : arrangement);
    SetMouseMode(c.mode);
    Settings().MouseModeP = c.draw;
    Settings().MouseModeOld = c.old;
    Probe probe;
    probe.m_nID = c.id;
    (void)probe.DoUpdate(frame_, FALSE);
    EXPECT_EQ(probe.enabled != FALSE, c.enabled);
    if (c.check >= 0) {
      EXPECT_EQ(probe.check, c.check);
    }
  }
  SetActiveProject(nullptr);
}

// The bar commands need the new toolbar style; in the classic one each
// says so and leaves the bars as they are.
TEST_F(FrameCommandsTest, BarCommandsNeedTheNewToolbarStyle) {
  const std::string need = ResString(358);
  // In the new style the customise commands open the bar's own customise
  // dialog (cancelled here); the resets open nothing.
  ui::testing::ModalGuard cancel([](HWND h) { ::EndDialog(h, IDCANCEL); });
  const struct {
    unsigned id;
    int dialogs;
  } cases[] = {{33512, 1}, {33513, 1}, {33515, 1}, {33516, 1}, {33520, 0},
               {33522, 0}, {33523, 0}, {33525, 0}, {33526, 0}};
  for (const auto& c : cases) {
    SetSettingsFlagBits(2, 0x8, false);
    shown_.clear();
    const int before = cancel.loopsStarted();
    Command(c.id);
    ASSERT_EQ(shown_.size(), 1u) << c.id;
    EXPECT_EQ(shown_[0], need) << c.id;
    EXPECT_EQ(cancel.loopsStarted(), before) << c.id;
    SetSettingsFlagBits(2, 0x8, true);
    shown_.clear();
    Command(c.id);
    EXPECT_TRUE(shown_.empty()) << c.id;
    EXPECT_EQ(cancel.loopsStarted(), before + c.dialogs) << c.id;
  }
  EXPECT_EQ(cancel.watchdogFired(), 0);
  // The reset gives the bar the buttons of its resource again.
  CUniToolBar& bar = frame_->ToolBar(0);
  const int buttons = bar.GetCount();
  Command(33520);
  EXPECT_EQ(bar.GetCount(), buttons);
}

// The toolbar style item is checked in the classic style, by the new
// style's bit of the second flag word alone (the same bit of the third
// word says nothing of it).
TEST_F(FrameCommandsTest, TheToolbarStyleItemIsCheckedInTheClassicStyle) {
  using Probe = UpdateProbe;
  const struct {
    bool newStyle, thirdWordBit;
    int check;
  } cases[] = {{false, false, 1}, {false, true, 1}, {true, false, 0}, {true, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "new style " << c.newStyle << ", third word's bit " << c.thirdWordBit);
    SetSettingsFlagBits(2, 0x8, c.newStyle);
    SetSettingsFlagBits(3, 0x8, c.thirdWordBit);
    Probe probe;
    probe.m_nID = 33517;
    (void)probe.DoUpdate(frame_, FALSE);
    EXPECT_EQ(probe.check, c.check);
    EXPECT_TRUE(probe.enabled);
    EXPECT_GT(probe.enables, 0);
  }
  SetSettingsFlagBits(3, 0x8, false);
}

// The reset commands after every bar was customised (its first button
// taken away): "reset all" gives each of the four bars the buttons of its
// resource again, in their order; a bar's own reset gives that bar back
// and leaves the others as the user made them.
TEST_F(FrameCommandsTest, TheResetsGiveBackEveryBarTheyNameAndNoOther) {
  SetSettingsFlagBits(2, 0x8, true);
  auto ids = [](CUniToolBar& bar) {
    std::vector<unsigned> out;
    for (int i = 0; i < bar.GetCount(); ++i) out.push_back(bar.GetItemID(i));
    return out;
  };
  auto customise = [&] {
    for (int i = 0; i < 4; ++i) {
      CUniToolBar& bar = frame_->ToolBar(i);
      ASSERT_EQ(ids(bar), ToolbarButtons(bar.ResourceId())) << "bar " << i << " as made";
      ASSERT_TRUE(bar.SendMessage(TB_DELETEBUTTON, 0) != 0) << "bar " << i;
      ASSERT_NE(ids(bar), ToolbarButtons(bar.ResourceId())) << "bar " << i << " customised";
    }
  };
  const struct {
    unsigned id;
    int bar;  // -1: every bar
  } cases[] = {{33520, -1}, {33522, 0}, {33523, 1}, {33525, 3}, {33526, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    for (int i = 0; i < 4; ++i) (void)frame_->ToolBar(i).ResetToolbarButtons();
    customise();
    if (HasFatalFailure()) return;
    shown_.clear();
    Command(c.id);
    EXPECT_TRUE(shown_.empty());
    for (int i = 0; i < 4; ++i) {
      CUniToolBar& bar = frame_->ToolBar(i);
      const bool reset = c.bar < 0 || c.bar == i;
      EXPECT_EQ(ids(bar) == ToolbarButtons(bar.ResourceId()), reset) << "bar " << i;
      if (!reset) {
        EXPECT_EQ(static_cast<size_t>(bar.GetCount()) + 1, ToolbarButtons(bar.ResourceId()).size()) << "bar " << i;
      }
    }
  }
}

TEST_F(FrameCommandsTest, OnlyTheFirstDroppedArrangementOpens) {
  const std::string wav = Wav("one.wav");
  const std::string first = File("first.vip", "not an arrangement");
  const std::string second = File("second.vip", "not an arrangement either");
  RECT client{};
  ::GetClientRect(frame_->m_hWnd, &client);
  ui::testing::DropFiles(frame_->m_hWnd, POINT{client.right / 2, client.bottom - 40}, {wav, first, second});
  ui::testing::Pump();
  // The first arrangement was read (and refused for what it holds); the
  // second and the WAV were left alone.
  std::string all;
  for (const std::string& s : shown_) all += s + "\n";
  EXPECT_NE(all.find(first), std::string::npos) << all;
  EXPECT_EQ(all.find(second), std::string::npos) << all;
  EXPECT_EQ(Count(&SysBase->sb_Projekts), 0);
  shown_.clear();
  // Without an arrangement among them, the WAV opens in a window of its own.
  ui::testing::DropFiles(frame_->m_hWnd, POINT{client.right / 2, client.bottom - 40}, {wav});
  ui::testing::Pump();
  EXPECT_EQ(Count(&SysBase->sb_Projekts), 1);
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

TEST_F(FrameCommandsTest, ADropOnAnArrangementsViewInsertsThereAndOnItsFrameOpensNothing) {
  ProjektInfo* arrangement = NewVirtualProject();
  ASSERT_NE(arrangement, nullptr);
  ASSERT_NE(ShowProjectInWindow(arrangement), nullptr);
  ui::testing::Pump();
  const HWND view = GetProjectViewWindow(arrangement);
  ASSERT_NE(view, nullptr);
  const std::string wav = Wav("insert.wav");
  const int wavesBefore = Count(&SysBase->sb_Projekts);

  // On the arrangement's own frame (its caption): nothing opens.
  RECT frameRect{};
  ::GetWindowRect(::GetParent(view), &frameRect);
  DropFilesOnMainFrame({wav}, POINT{frameRect.left + 40, frameRect.top + 4});
  ui::testing::Pump();
  EXPECT_EQ(Objects(arrangement), 0);
  EXPECT_EQ(Count(&SysBase->sb_Projekts), wavesBefore);

  // On its view: the file becomes an object of that arrangement.
  RECT viewRect{};
  ::GetWindowRect(view, &viewRect);
  DropFilesOnMainFrame({wav}, POINT{(viewRect.left + viewRect.right) / 2, (viewRect.top + viewRect.bottom) / 2});
  ui::testing::Pump();
  EXPECT_EQ(Objects(arrangement), 1);
  EXPECT_EQ(Count(&SysBase->sb_PLProjekts), 1);

  // On a control inside the view (as a track's own controls are): the view
  // is found above it, and the file goes into the arrangement too.
  RECT client{};
  ::GetClientRect(view, &client);
  const HWND control = ::CreateWindowEx(0, "Button", "", WS_CHILD | WS_VISIBLE, client.right / 2 - 20,
                                        client.bottom / 2 - 10, 40, 20, view, nullptr, nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  ui::testing::Pump();
  RECT controlRect{};
  ::GetWindowRect(control, &controlRect);
  const POINT onControl{(controlRect.left + controlRect.right) / 2, (controlRect.top + controlRect.bottom) / 2};
  ASSERT_EQ(::WindowFromPoint(onControl), control) << "the view is " << view;
  DropFilesOnMainFrame({Wav("inside.wav")}, onControl);
  ui::testing::Pump();
  ::DestroyWindow(control);
  EXPECT_EQ(Objects(arrangement), 2);
}

TEST_F(FrameCommandsTest, DroppedNotesAndUnknownFilesAreNeverRun) {
  const std::string notes = File("readme.txt", "text");
  const std::string lib = File("plugin.so", std::string("\x7f" "ELF", 4) + std::string(60, '\0'));
  OpenDroppedFile(notes, true);
  EXPECT_TRUE(shown_.empty());
  // A library is refused like any file of no known kind.
  OpenDroppedFile(lib, true);
  EXPECT_EQ(shown_.size(), 1u);
  EXPECT_EQ(Count(&SysBase->sb_Projekts) + Count(&SysBase->sb_PLProjekts), 0);
}

// Entering and leaving the universal mode repaints an arrangement unless 40
// or more objects lie in sight: objects on tracks out of sight or beyond
// the visible time do not count.
TEST_F(FrameCommandsTest, UniversalModeRepaintCountsOnlyTheObjectsInSight) {
  const struct {
    const char* what;
    int inSight, later, hiddenTrack;
    bool reaching, repainted;
  } cases[] = {
      {"few in sight, many later", 5, 60, 0, false, true},
      {"few in sight, many on a hidden track", 3, 0, 50, false, true},
      {"39 in sight", 39, 10, 10, false, true},
      {"40 in sight", 40, 0, 0, false, false},
      {"an object reaching into sight counts", 40, 0, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arrangement = CrowdedArrangement(c.inSight, c.later, c.hiddenTrack, c.reaching);
    ASSERT_NE(arrangement, nullptr);
    EXPECT_EQ(CountObjectsInSight(arrangement), c.inSight);
    int repaints = 0, otherModes = 0;
    // Marked for the next paint.
    GetShellHooks().refreshWindow = [&](ProjektInfo* p, int flags) {
      repaints += p == arrangement;
      otherModes += p == arrangement && flags != 1;
    };
    SetMouseMode(2);
    Command(33351);  // into the universal mode
    EXPECT_EQ(repaints, c.repainted ? 1 : 0);
    repaints = 0;
    Command(33011);  // and out of it
    EXPECT_EQ(repaints, c.repainted ? 1 : 0);
    EXPECT_EQ(otherModes, 0);
    GetShellHooks().refreshWindow = nullptr;
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// An object is in sight when it overlaps the visible section by a sample:
// one that ends where the section starts, or starts where it ends, is not.
TEST_F(FrameCommandsTest, AnObjectIsInSightWhenItOverlapsTheSectionByASample) {
  const struct {
    int64_t start, end;
    int inSight;
  } cases[] = {{19000, 20000, 0}, {19000, 20001, 1}, {29999, 31000, 1}, {30000, 31000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    ProjektInfo* arrangement = CrowdedArrangement(0, 0, 0, false);  // the section runs from 20000 to 30000
    ASSERT_NE(arrangement, nullptr);
    ProjektInfo* wave = Wave("edge", 200000);
    ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&arrangement->pi_Samples), wave, c.start, c.end),
              nullptr);
    EXPECT_EQ(CountObjectsInSight(arrangement), c.inSight);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// The curve-drawing modes and the older two-button scheme repaint the
// window themselves, however crowded it is: on leaving the universal mode,
// and the scheme's way back into it always.
TEST_F(FrameCommandsTest, CurveModesAndTheOldSchemeRepaintACrowdedWindowThemselves) {
  ProjektInfo* arrangement = CrowdedArrangement(60, 0, 0, false);
  ASSERT_NE(arrangement, nullptr);
  int repaints = 0, otherModes = 0;
  // Marked for the next paint.
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int flags) {
    repaints += p == arrangement;
    otherModes += p == arrangement && flags != 1;
  };
  const struct {
    const char* what;
    int start, old;  // the mode and the old-scheme switch before
    unsigned command;
    int mode, repainted;
  } cases[] = {
      {"volume curve from universal", 2054, 0, 33137, 32, 1},
      {"volume curve back to universal", 32, 0, 33137, 2054, 0},
      {"panorama curve from universal", 2054, 0, 33139, 64, 1},
      {"panorama curve from object mode", 2, 0, 33139, 64, 0},
      {"old scheme from universal", 2054, 0, 33353, 0, 1},
      {"old scheme from object mode", 2, 0, 33353, 0, 0},
      {"old scheme back to universal", 0, 1, 33353, 2054, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFrameModeState();
    if (c.mode == 2054 && c.command != 33353) {
      // The curve mode was entered from the universal mode.
      SetMouseMode(2054);
      Command(c.command);
    }
    SetMouseMode(c.start);
    Settings().MouseModeOld = c.old;
    repaints = 0;
    Command(c.command);
    EXPECT_EQ(Settings().MouseMode, c.mode);
    EXPECT_EQ(repaints, c.repainted);
  }
  EXPECT_EQ(otherModes, 0);
  GetShellHooks().refreshWindow = nullptr;
}

// Files dropped on the main window by the kind their bytes show, whatever
// their names say: movies and Windows Media files reach their imports,
// which refuse them by name here; a play list opens what it names.
TEST_F(FrameCommandsTest, DroppedMoviesMediaFilesAndPlayListsAreToldApart) {
  const auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const auto le = [](uint64_t v, int bytes) {
    std::string b;
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  const std::string asfHeader("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
  const std::string streamProps("\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65", 16);
  const std::string audioMedia("\x40\x9E\x69\xF8\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B", 16);
  const std::string videoMedia("\xC0\xEF\x19\xBC\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B", 16);
  // A header object holding one stream properties object of that type.
  const auto asf = [&](const std::string& media) {
    const std::string object = streamProps + le(56, 8) + media + std::string(16, '\0');
    return asfHeader + le(30 + object.size(), 8) + le(1, 4) + "\x01\x02" + object + std::string(64, '\0');
  };
  const std::string wavA = Wav("listed-a.wav"), wavB = Wav("listed-b.wav");
  const std::string selfList = rx::ScratchFolder() + "/rx-framecmd-" + std::to_string(getpid()) + "-self.m3u";
  const std::string quickTime = ResString(375);
  const std::string wrongFormat = ResString(21270);
  const struct {
    const char* name;
    std::string bytes;
    const char* shownPart;  // in the one message, null: no message
    int projects;
  } cases[] = {
      {"movie.mov", be32(20) + "ftypqt  " + std::string(8, '\0'), "", 0},
      {"movie.dat", be32(16) + "moov" + std::string(8, '\0'), "", 0},
      {"clip.mp4.bin", be32(20) + "ftypisom" + std::string(8, '\0'), nullptr, 0},
      {"song.wma", asf(audioMedia), "Windows Media", 0},
      {"video.asf", asf(videoMedia), "Audio-Stream", 0},
      // Each audio file opens with the view that shows it.
      {"list.m3u", "#EXTM3U\n" + wavA + "\n\n" + wavB + "\n", nullptr, 4},
      {"empty.m3u", "#EXTM3U\n", "names no files", 0},
      {"self.m3u", selfList + "\n" + wavA + "\n", nullptr, 2},
  };
  RECT client{};
  ::GetClientRect(frame_->m_hWnd, &client);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File(c.name, c.bytes);
    shown_.clear();
    ui::testing::DropFiles(frame_->m_hWnd, POINT{client.right / 2, client.bottom - 40}, {path});
    ui::testing::Pump();
    const std::string first = shown_.empty() ? "" : shown_.front();
    if (std::string(c.name).find("movie") == 0) {
      ASSERT_EQ(shown_.size(), 1u);
      EXPECT_EQ(first, quickTime);
    } else if (c.shownPart != nullptr) {
      ASSERT_EQ(shown_.size(), 1u);
      EXPECT_NE(first.find(c.shownPart), std::string::npos) << first;
      EXPECT_EQ(first.find(wrongFormat), std::string::npos) << first;
    } else if (c.projects == 0) {
      // Not a QuickTime movie: refused as a format of no reader here.
      ASSERT_EQ(shown_.size(), 1u);
      EXPECT_NE(first.find(wrongFormat), std::string::npos) << first;
    } else {
      EXPECT_TRUE(shown_.empty()) << first;
    }
    EXPECT_EQ(Count(&SysBase->sb_Projekts) + Count(&SysBase->sb_PLProjekts), c.projects);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// A dropped play list whose files are partly gone opens the ones there and
// names the missing ones together, once; one naming only missing files
// (and itself) opens nothing and says so once.
TEST_F(FrameCommandsTest, ADroppedPlayListWithMissingFilesNamesThemOnce) {
  const std::string wav = Wav("kept.wav");
  const std::string goneA = rx::ScratchFolder() + "/rx-framecmd-" + std::to_string(getpid()) + "-gone-a.wav";
  const std::string goneB = rx::ScratchFolder() + "/rx-framecmd-" + std::to_string(getpid()) + "-gone-b.wav";
  const std::string self = rx::ScratchFolder() + "/rx-framecmd-" + std::to_string(getpid()) + "-gone.m3u";
  const struct {
    const char* name;
    std::string lines;
    int projects;
  } cases[] = {
      {"partly-gone.m3u", goneA + "\n" + wav + "\n" + goneB + "\n", 2},  // the file and its view
      {"gone.m3u", goneA + "\n" + self + "\n" + goneB + "\n", 0},
  };
  RECT client{};
  ::GetClientRect(frame_->m_hWnd, &client);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string list = File(c.name, "#EXTM3U\n" + c.lines);
    shown_.clear();
    ui::testing::DropFiles(frame_->m_hWnd, POINT{client.right / 2, client.bottom - 40}, {list});
    ui::testing::Pump();
    EXPECT_EQ(Count(&SysBase->sb_Projekts) + Count(&SysBase->sb_PLProjekts), c.projects);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_NE(shown_[0].find(goneA), std::string::npos) << shown_[0];
    EXPECT_NE(shown_[0].find(goneB), std::string::npos) << shown_[0];
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// The view font, the time display's font and the default colours are
// reached from the main window's Options menu, chosen as a user chooses
// them: each item carries out its command.
TEST_F(FrameCommandsTest, TheOptionsMenuHoldsTheFontAndDefaultColourItems) {
  AddMainMenuResources();
  ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
  ReloadCaptionBarMenu(frame_->m_hWnd);
  CSkinCaptionBar& caption = frame_->CaptionBar();
  const std::vector<char>& letters = caption.Mnemonics();
  const auto options = std::find(letters.begin(), letters.end(), 'O');
  ASSERT_NE(options, letters.end());
  const int entry = static_cast<int>(options - letters.begin());
  const ui::dlg::MenuResource* menu = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(kMainMenuResource));
  ASSERT_NE(menu, nullptr);
  ui::dlg::MenuResource shown = (*menu)[static_cast<size_t>(entry)].entries;
  RemoveUnusedMenuCommands(shown);
  // The position among the items the keys step over (separators are not).
  const auto position = [&](unsigned id) {
    int at = 0;
    for (const ui::dlg::MenuResourceItem& item : shown) {
      if (item.id == id) return at;
      if ((item.flags & MF_SEPARATOR) == 0 && !item.text.empty()) ++at;
    }
    return -1;
  };

  const ProgramSettings saved = Settings();
  std::vector<std::string> askedFonts;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind == ui::DialogQuestion::Kind::kFont) askedFonts.push_back(q.fontFace);
    return q.kind == ui::DialogQuestion::Kind::kFont ? 0 : 1;
  });
  Settings().ViewFontName = "Liberation Serif";
  Settings().TimeWindowFontName = "DejaVu Sans Mono";
  const uint32_t defaultSample = [this] {
    const ProgramSettings before = Settings();
    Command(33588);
    const uint32_t c = Settings().Colours.ForeGround;
    Settings() = before;
    return c;
  }();
  const struct {
    unsigned id;
    const char* askedFont;  // the font the question starts from; null: no font asked
  } cases[] = {{32950, "Liberation Serif"}, {33141, "DejaVu Sans Mono"}, {33588, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const int at = position(c.id);
    ASSERT_GE(at, 0) << "not in the Options menu";
    askedFonts.clear();
    Settings().Colours.ForeGround = defaultSample ^ 0x00FFFFu;
    ui::testing::ModalGuard guard([&](HWND) {
      for (int k = 0; k <= at; ++k) ui::testing::Key(VK_DOWN);
      ui::testing::Key(VK_RETURN);
    });
    caption.OpenMenuBarPopup(entry);
    ui::testing::Pump();
    EXPECT_EQ(guard.watchdogFired(), 0);
    if (c.askedFont != nullptr) {
      ASSERT_EQ(askedFonts.size(), 1u);
      EXPECT_EQ(askedFonts[0], c.askedFont);
      EXPECT_EQ(Settings().Colours.ForeGround, defaultSample ^ 0x00FFFFu);
    } else {
      EXPECT_TRUE(askedFonts.empty());
      EXPECT_EQ(Settings().Colours.ForeGround, defaultSample);
    }
  }
  Settings() = saved;
}

// The fonts chosen: the view font goes to the settings with its height,
// sizes above 11 points come down to 11, every project is redrawn and the
// next dialog starts from it; the time display's font name keeps at most
// 29 characters.
TEST_F(FrameCommandsTest, TheChosenFontsReachTheSettings) {
  const ProgramSettings saved = Settings();
  std::string face;
  int tenths = 0;
  std::vector<std::string> asked;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind != ui::DialogQuestion::Kind::kFont) return 1;
    asked.push_back(q.fontFace);
    q.fontFace = face;
    q.fontPointSize = tenths;
    return 1;
  });
  ProjektInfo* wave = Wave("font-wave", 4410);
  ProjektInfo* arrangement = Arrangement("font-arrangement", 1);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(arrangement, nullptr);
  std::map<ProjektInfo*, int> redrawn;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int) { ++redrawn[p]; };
  const auto choose = [&](const char* name, int pointTenths) {
    face = name;
    tenths = pointTenths;
    redrawn.clear();
    Command(32950);
    return Settings().ViewFontHeight;
  };
  const int32_t eleven = choose("DejaVu Sans", 110);
  EXPECT_EQ(Settings().ViewFontName, "DejaVu Sans");
  EXPECT_LT(eleven, 0) << "a character height";
  EXPECT_EQ(redrawn[wave], 1);
  EXPECT_EQ(redrawn[arrangement], 1);
  const int32_t ten = choose("Liberation Serif", 100);
  EXPECT_EQ(Settings().ViewFontName, "Liberation Serif");
  EXPECT_GT(ten, eleven) << "ten points are smaller";
  EXPECT_EQ(choose("DejaVu Sans", 120), eleven) << "12 points come down to 11";
  EXPECT_EQ(asked.back(), "Liberation Serif") << "the dialog starts from the font chosen last";
  GetShellHooks().refreshWindow = nullptr;

  const struct {
    std::string chosen, kept;
  } names[] = {
      {std::string(29, 'a'), std::string(29, 'a')},
      {std::string(29, 'b') + "c", std::string(29, 'b')},
      {"Mono", "Mono"},
  };
  for (const auto& n : names) {
    face = n.chosen;
    tenths = 120;
    Command(33141);
    EXPECT_EQ(Settings().TimeWindowFontName, n.kept);
  }
  Settings() = saved;
}

// Menus made again (the shortcut editor's OK, a hidden command) go to every
// open project window and onto the main window while one is active; the
// menu they replace is destroyed; with no project window left the main
// window shows its own menu again, and with no project open nothing is made.
TEST_F(FrameCommandsTest, ProjectWindowsShareTheMenuMadeAgainAndTheEmptyFrameKeepsItsOwn) {
  AddMainMenuResources();
  ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
  // The skinned caption bar is the menu bar; the window system's stays off.
  CSkinCaptionBar& bar = frame_->CaptionBar();
  const auto inForce = [&] {
    EXPECT_EQ(::GetMenu(frame_->m_hWnd), nullptr);
    return bar.MenuInForce();
  };
  const auto holds = [](HMENU m, unsigned id) { return ::GetMenuState(m, id, MF_BYCOMMAND) != static_cast<UINT>(-1); };
  const std::vector<uint32_t> savedHidden = HiddenMenuCommands();

  const HMENU before = ProjectWindowMenu();
  ReloadProjectMenus();
  EXPECT_EQ(ProjectWindowMenu(), before) << "no project open: no menu made";
  EXPECT_EQ(inForce(), nullptr);

  ProjektInfo* arrangement = NewVirtualProject();
  ASSERT_NE(arrangement, nullptr);
  ASSERT_NE(ShowProjectInWindow(arrangement), nullptr);
  ProjektInfo* wave = Wave("menu-wave", 4410);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(ShowProjectInWindow(wave), nullptr);
  ui::testing::Pump();
  const auto docMenu = [](ProjektInfo* p) {
    CVel4View* view = GetProjectView(p);
    auto* doc = view != nullptr ? dynamic_cast<CVel4Doc*>(view->GetDocument()) : nullptr;
    return doc != nullptr ? doc->GetDefaultMenu() : nullptr;
  };

  HiddenMenuCommands() = {33588};
  ReloadProjectMenus();
  const HMENU first = ProjectWindowMenu();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, before);
  for (ProjektInfo* p : {arrangement, wave}) EXPECT_EQ(docMenu(p), first);
  EXPECT_EQ(inForce(), first);
  EXPECT_TRUE(holds(first, 32950));
  EXPECT_FALSE(holds(first, 33588)) << "the hidden command stays out";
  if (before != nullptr) {
    EXPECT_FALSE(::IsMenu(before));
  }

  HiddenMenuCommands().clear();
  ReloadProjectMenus();
  const HMENU second = ProjectWindowMenu();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_FALSE(::IsMenu(first)) << "the replaced menu is destroyed";
  for (ProjektInfo* p : {arrangement, wave}) EXPECT_EQ(docMenu(p), second);
  EXPECT_TRUE(holds(inForce(), 33588));

  // Switching between the windows keeps the shared menu on the frame.
  ::SendMessage(frame_->m_hWndMDIClient, WM_MDINEXT, 0, 0);
  ui::testing::Pump();
  EXPECT_EQ(inForce(), second);

  // A popup the bar opens from the shared menu is the shared menu's own:
  // closing it leaves it there for the next opening and the other windows.
  const HMENU file = ::GetSubMenu(second, 0);
  ASSERT_NE(file, nullptr);
  const int items = ::GetMenuItemCount(file);
  for (int round = 0; round < 2; ++round) {
    ui::testing::ModalGuard guard([](HWND) { ui::testing::Key(VK_ESCAPE); });
    bar.OpenMenuBarPopup(0);
    ui::testing::Pump();
    EXPECT_EQ(guard.loopsStarted(), 1) << "round " << round;
    EXPECT_TRUE(::IsMenu(file)) << "round " << round;
    EXPECT_EQ(::GetSubMenu(second, 0), file);
    EXPECT_EQ(::GetMenuItemCount(file), items);
  }

  CloseAllProjekte(0);
  ui::testing::Pump();
  EXPECT_EQ(inForce(), nullptr) << "the empty frame shows its own menu";
  HiddenMenuCommands() = savedHidden;
}

// The language commands through the frame: the English library replaces
// the language the program started in, and the default resources bring
// that language back; a library that cannot be loaded says so and leaves
// the program's own texts in use.
TEST_F(FrameCommandsTest, LanguageLibraryCommandsSwitchTheTextsAndBack) {
  const std::string saved = platform::StringTableLanguage();
  ASSERT_TRUE(platform::SetStringTableLanguage("de"));
  const struct {
    const char* what;
    unsigned command;        // 0: the library of `language` is asked for
    const char* language;
    const char* text;        // string 13 afterwards
    bool loaded, refused;
  } steps[] = {
      {"library", 32988, nullptr, "Load project...", true, false},
      {"library again", 32988, nullptr, "Load project...", true, false},
      {"default", 32987, nullptr, "Projekt laden...", false, false},
      {"default again", 32987, nullptr, "Projekt laden...", false, false},
      {"library", 32988, nullptr, "Load project...", true, false},
      {"a library not there", 0, "fr", "Projekt laden...", false, true},
      {"library after the failure", 32988, nullptr, "Load project...", true, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    shown_.clear();
    if (s.command != 0) {
      Command(s.command);
    } else {
      EXPECT_FALSE(SwitchLanguageLibrary(true, s.language));
    }
    EXPECT_EQ(ResString(13), s.text);
    EXPECT_EQ(IsLanguageLibraryLoaded(), s.loaded);
    if (s.refused) {
      ASSERT_EQ(shown_.size(), 1u);
      EXPECT_EQ(shown_[0], "Language.dll kann nicht geladen werden");
    } else {
      EXPECT_TRUE(shown_.empty()) << shown_.front();
    }
  }
  EXPECT_TRUE(SwitchLanguageLibrary(false));
  EXPECT_EQ(platform::StringTableLanguage(), "de");
  (void)platform::SetStringTableLanguage(saved);
}

// The analyser commands through the frame, on the record an analyser
// window hands out; the number questions answered in the real dialog.
class AnalyserCommandsTest : public FrameCommandsTest {
 protected:
  void SetUp() override {
    FrameCommandsTest::SetUp();
    SetAnalyserAccess({[this] { return &record_; }, [this](int meter) { applied_.push_back(meter); },
                       [this](int type) { types_.push_back(type); record_.type = type; }});
  }
  void TearDown() override {
    SetAnalyserAccess({});
    FrameCommandsTest::TearDown();
  }
  // Runs the command with the number dialog answered by `answer`; the
  // number the dialog proposed comes back.
  std::string Answer(unsigned id, const char* answer) {
    std::string proposed;
    ui::testing::ModalGuard typist([&](HWND h) {
      proposed = ::GetDlgItemString(h, 1002);
      ::SetDlgItemText(h, 1002, answer);
      ::PostMessage(h, WM_COMMAND, IDOK, 0);
    });
    Command(id);
    EXPECT_EQ(typist.loopsStarted(), 1);
    EXPECT_EQ(typist.watchdogFired(), 0);
    return proposed;
  }
  VisuSettings record_;
  std::vector<int> applied_, types_;
};

TEST_F(AnalyserCommandsTest, MeterTimesKeepTheFallAboveTheResponse) {
  const struct {
    const char* what;
    unsigned id;
    int responseBefore, fallBefore;
    int response, fall;
  } cases[] = {
      {"Fast lifts a short fall", 33732, 333, 150, 100, 200},
      {"Slow keeps a fall already long enough", 33734, 100, 1100, 1000, 1100},
      {"Average", 33733, 100, 2000, 333, 2000},
      {"quick decay under a slow response", 33850, 1000, 2000, 1000, 1100},
      {"slow decay", 33854, 100, 200, 100, 1736},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    record_.type = 2;
    record_.peakDecay = c.responseBefore;
    record_.peakHoldDownDecay = c.fallBefore;
    applied_.clear();
    Command(c.id);
    EXPECT_EQ(record_.peakDecay, c.response);
    EXPECT_EQ(record_.peakHoldDownDecay, c.fall);
    EXPECT_EQ(applied_, std::vector<int>{1});
  }
}

// Each preset item of the meter times and bounds is checked exactly while
// the record holds its value, and the group's "User defined..." item
// exactly while it holds none of them; one beside a preset value checks
// only the user item.
TEST_F(AnalyserCommandsTest, EachPresetItemIsCheckedForItsValueAndTheUserItemForAnyOther) {
  using Probe = UpdateProbe;
  const auto checked = [&](unsigned id) {
    Probe p;
    p.m_nID = id;
    (void)p.DoUpdate(frame_, FALSE);
    return p.check == 1;
  };
  const struct Group {
    const char* what;
    int32_t VisuSettings::*field;
    std::vector<std::pair<unsigned, int32_t>> presets;
    unsigned user;  // 0: none
  } groups[] = {
      {"response", &VisuSettings::peakDecay, {{33732, 100}, {33733, 333}, {33734, 1000}}, 33862},
      {"fall", &VisuSettings::peakHoldDownDecay, {{33850, 434}, {33851, 868}, {33854, 1736}}, 33853},
      {"hold", &VisuSettings::peakHold, {{33841, 500}, {33840, 10000}, {33848, -1}}, 33843},
      {"minimum", &VisuSettings::peakMin, {{33884, -10}, {33715, -30}, {33716, -60}, {33717, -90}}, 0},
      {"maximum", &VisuSettings::peakMax, {{33931, -6}, {33718, 0}, {33714, 6}}, 0},
  };
  record_.type = 2;
  for (const Group& g : groups) {
    std::vector<int32_t> values;
    for (const auto& [id, value] : g.presets) {
      values.push_back(value);
      values.push_back(value + 1);
      values.push_back(value - 1);
    }
    for (const int32_t value : values) {
      SCOPED_TRACE(testing::Message() << g.what << " " << value);
      record_.*g.field = value;
      bool anyPreset = false;
      for (const auto& [id, preset] : g.presets) {
        EXPECT_EQ(checked(id), value == preset) << id;
        anyPreset = anyPreset || value == preset;
      }
      if (g.user != 0) {
        EXPECT_EQ(checked(g.user), !anyPreset);
      }
    }
  }
}

TEST_F(AnalyserCommandsTest, UserFallTimeIsScaledPer10dB) {
  record_.type = 2;
  record_.peakDecay = 10;
  record_.peakHoldDownDecay = 868;
  EXPECT_EQ(Answer(33853, "100"), "1000");
  EXPECT_EQ(record_.peakHoldDownDecay, 86);
  EXPECT_EQ(Answer(33853, "100"), "99");
}

TEST_F(AnalyserCommandsTest, BandCountIsLimitedByTheAnalyserType) {
  const struct {
    int type;
    const char* answer;
    int bands;
  } cases[] = {{4, "2000", 1024}, {3, "2000", 512}, {4, "3", 5}, {3, "64", 64}};
  for (const auto& c : cases) {
    record_.type = c.type;
    record_.fftSize = 2048;
    record_.flags = 0x10;
    applied_.clear();
    (void)Answer(33863, c.answer);
    EXPECT_EQ(record_.analyzerBands, c.bands) << c.type << " " << c.answer;
    EXPECT_EQ(applied_, std::vector<int>{0});
  }
}

TEST_F(AnalyserCommandsTest, ASetUpOfAnotherTypeSwitchesTheTypeFirst) {
  VisuSettings saved;
  saved.type = 4;
  saved.flags = 0x12;
  saved.analyzerBands = 256;
  saved.fftSize = 4096;
  const std::string path = File("setup.vis", "");
  SaveVisuSettings(saved, nullptr, VisSlot{}, path, 0, 1);
  record_.type = 2;
  record_.palette = "Fire";
  ASSERT_TRUE(LoadVisualisationSetup(path));
  EXPECT_EQ(types_, std::vector<int>{4});
  EXPECT_EQ(record_.type, 4);
  EXPECT_EQ(record_.analyzerBands, 256);
  EXPECT_EQ(record_.fftSize, 4096);
  EXPECT_TRUE(record_.palette.empty());
  EXPECT_EQ(applied_, std::vector<int>{0});
  // The same type again: no switch.
  types_.clear();
  ASSERT_TRUE(LoadVisualisationSetup(path));
  EXPECT_TRUE(types_.empty());
}

TEST_F(AnalyserCommandsTest, WithoutAnAnalyserTheItemsAreDisabledAndDoNothing) {
  SetAnalyserAccess({});
  EXPECT_FALSE(ui::win::IsCommandEnabled(frame_, 33732));
  Command(33863);
  EXPECT_TRUE(shown_.empty());
}

// Every option item of the analyser menu is offered for the types it
// serves, some only with the logarithmic bands (flag 0x10), the grey line
// colour item only without a palette.
TEST_F(AnalyserCommandsTest, EachOptionItemIsOfferedForTheTypesItServes) {
  const auto enabled = [&](unsigned id) {
    UpdateProbe p;
    p.m_nID = id;
    (void)p.DoUpdate(frame_, FALSE);
    return p.enables > 0 && p.enabled == TRUE;
  };
  struct Row {
    std::vector<unsigned> ids;
    std::vector<int> types, typesWithLogBands;  // the types offering it
  };
  const std::vector<int> allButBits = {0, 1, 2, 3, 4, 6}, spectra = {3, 4}, peaks = {2, 3}, bounds = {2, 3, 4};
  const Row rows[] = {
      {{33713, 33712, 33732, 33733, 33734, 33968}, allButBits, allButBits},
      {{33862}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
      {{33731}, {2, 4}, {2, 3, 4}},
      {{33735, 33736, 33737, 33738, 33739, 33958}, spectra, spectra},
      {{33727, 33728, 33729, 33863}, {}, spectra},
      {{33836, 33930, 33855, 39765}, {2}, {2}},
      {{33839, 33841, 33840, 33848, 33843, 33850, 33851, 33854, 33853}, peaks, peaks},
      {{33884, 33715, 33716, 33717, 33931}, bounds, bounds},
      {{33718, 33714}, {0, 2, 3, 4}, {0, 2, 3, 4}},
  };
  for (const Row& row : rows) {
    for (const unsigned id : row.ids) {
      for (const bool logBands : {false, true}) {
        const std::vector<int>& offering = logBands ? row.typesWithLogBands : row.types;
        for (const int type : {0, 1, 2, 3, 4, 6, 8}) {
          record_.type = type;
          record_.flags = logBands ? 0x10 : 0;
          const bool want = std::find(offering.begin(), offering.end(), type) != offering.end();
          EXPECT_EQ(enabled(id), want) << id << " type " << type << (logBands ? " with log bands" : "");
        }
      }
    }
  }
  record_.type = 2;
  record_.palette = "warm";
  EXPECT_FALSE(enabled(33731)) << "a palette colours the lines";
  EXPECT_TRUE(enabled(33713));
}

// Each type item switches the analyser to its own type, is checked while
// the analyser has that type and no other item is; the item of the type
// the analyser has already changes nothing.
TEST_F(AnalyserCommandsTest, EachTypeItemSwitchesToItsOwnType) {
  const auto checked = [&](unsigned id) {
    UpdateProbe p;
    p.m_nID = id;
    (void)p.DoUpdate(frame_, FALSE);
    return p.check == 1;
  };
  const std::pair<unsigned, int> items[] = {{33708, 0}, {33709, 1}, {33710, 2}, {33711, 3}, {33719, 4},
                                            {33969, 6}, {33970, 7}, {33971, 8}, {33984, 9}};
  for (const auto& [id, type] : items) {
    SCOPED_TRACE(id);
    record_.type = type == 2 ? 3 : 2;
    types_.clear();
    Command(id);
    EXPECT_EQ(types_, std::vector<int>{type});
    for (const auto& [other, otherType] : items) EXPECT_EQ(checked(other), other == id) << other;
    Command(id);
    EXPECT_EQ(types_, std::vector<int>{type}) << "the same type again";
  }
}

// The flag items toggle their bit and apply it (to the meters or only the
// drawing) and are checked by it; the peak hold by the bit clear, the
// non-linear scale only on a phase or peak meter.
TEST_F(AnalyserCommandsTest, EachFlagItemTogglesItsBitAndIsCheckedByIt) {
  const auto checked = [&](unsigned id) {
    UpdateProbe p;
    p.m_nID = id;
    (void)p.DoUpdate(frame_, FALSE);
    return p.check == 1;
  };
  const struct {
    unsigned id;
    int32_t bit;
    int apply;
    bool checkedWhenClear;
    int type;  // one that offers the item
  } items[] = {{33713, 0x2, 0, false, 2},   {33712, 0x4, 0, false, 2},   {33731, 0x8, 1, false, 2},
               {33735, 0x10, 1, false, 3},  {33836, 0x400, 1, false, 2}, {33930, 0x4000, 1, false, 2},
               {33855, 0x2000, 1, false, 2}, {33839, 0x800, 1, true, 3}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.id);
    record_.type = item.type;
    record_.flags = 0x1;
    applied_.clear();
    EXPECT_EQ(checked(item.id), item.checkedWhenClear);
    Command(item.id);
    EXPECT_EQ(record_.flags, 0x1 | item.bit);
    EXPECT_EQ(applied_, std::vector<int>{item.apply});
    EXPECT_EQ(checked(item.id), !item.checkedWhenClear);
    Command(item.id);
    EXPECT_EQ(record_.flags, 0x1);
  }
  record_.flags = 0x4000;
  const std::pair<int, bool> scale[] = {{0, false}, {1, true}, {2, true}, {3, false}, {4, false}};
  for (const auto& [type, on] : scale) {
    record_.type = type;
    EXPECT_EQ(checked(33930), on) << "type " << type;
  }
}

// The analyser's type items switch the window's type and check by it; the
// band combining and the two-bit choice are each one value of their bits.
TEST_F(AnalyserCommandsTest, TypeCombiningAndChoiceItemsSetTheirBits) {
  using Probe = UpdateProbe;
  const auto probe = [&](unsigned id) {
    Probe p;
    p.m_nID = id;
    (void)p.DoUpdate(frame_, FALSE);
    return p;
  };
  record_.type = 2;
  record_.flags = 0x01000000;
  Command(33719);
  EXPECT_EQ(types_, std::vector<int>{4});
  EXPECT_EQ(record_.flags & 0x01000000, 0) << "a type change unfreezes";
  EXPECT_EQ(probe(33719).check, 1);
  EXPECT_EQ(probe(33710).check, 0);
  const struct {
    unsigned id;
    int32_t before, after;
  } cases[] = {{33728, 0x10 | 0x40, 0x10 | 0x20}, {33727, 0x10 | 0x60, 0x10}, {33729, 0x10 | 0x300, 0x10 | 0x340},
               {33739, 0x10, 0x310},           {33738, 0x310, 0x10},          {33737, 0x100, 0x200}};
  for (const auto& c : cases) {
    record_.flags = c.before;
    applied_.clear();
    Command(c.id);
    EXPECT_EQ(record_.flags, c.after) << c.id;
    EXPECT_EQ(applied_, std::vector<int>{0}) << c.id;
    EXPECT_EQ(probe(c.id).check, 1) << c.id;
  }
  // Combining needs the logarithmic bands; off a spectrum analyser neither is offered.
  record_.flags = 0;
  EXPECT_FALSE(probe(33728).enabled);
  EXPECT_TRUE(probe(33737).enabled);
  record_.type = 2;
  EXPECT_FALSE(probe(33737).enabled);
  EXPECT_TRUE(probe(39765).enabled);
  EXPECT_FALSE(probe(33708).check);
}

// "FFT parameters..." edits the FFT set-up of the spectrum window activated
// last in its dialog: a value spun, a size and a window chosen, OK keeps
// them (the window takes them); Cancel keeps nothing; a meter offers no
// such set-up. "Reset" and "One more like the last" go to the windows.
TEST_F(AnalyserCommandsTest, TheFftParametersEditTheSpectrumWindowsSetUp) {
  const auto spin = [](HWND h, int delta) {
    NMUPDOWN n;
    n.hdr.hwndFrom = ::GetDlgItem(h, 687);
    n.hdr.idFrom = 687;
    n.hdr.code = UDN_DELTAPOS;
    n.iDelta = delta;
    ::SendMessage(h, WM_NOTIFY, 687, reinterpret_cast<LPARAM>(&n));
  };
  const auto pick = [](HWND h, int id, LPARAM data) {
    HWND list = ::GetDlgItem(h, id);
    const int count = static_cast<int>(::SendMessage(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (::SendMessage(list, CB_GETITEMDATA, i, 0) == data) ::SendMessage(list, CB_SETCURSEL, i, 0);
  };
  struct Case {
    const char* what;
    int32_t size, overlap, window;  // the record before
    int spins;                      // up-down steps (one step down is a delta of 1)
    LRESULT chooseSize, chooseWindow;  // -2: no change
    UINT button;
    int32_t size2, overlap2, window2;  // the record after
    std::string overlapShown;
  } cases[] = {
      {"50 spun on wraps to 0", 2048, 50, 2, -1, -2, -2, IDOK, 2048, 0, 2, "0 %"},
      {"0 spun back wraps to 50", 4096, 0, -1, 1, -2, -2, IDOK, 4096, 50, -1, "50 %"},
      {"a size and a window chosen", 2048, 25, 2, 0, 16384, -1, IDOK, 16384, 25, -1, "25 %"},
      {"no size becomes 2048", 0, 10, 1, 0, -2, -2, IDOK, 2048, 10, 1, "10 %"},
      {"Cancel keeps the record", 2048, 50, 2, -1, 256, 0, IDCANCEL, 2048, 50, 2, "0 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record_.type = 3;
    record_.fftSize = c.size;
    record_.fftOverlap = c.overlap;
    record_.fftSmoothingId = c.window;
    applied_.clear();
    std::string title, shown;
    bool testEnabled = true;
    ui::testing::ModalGuard user([&](HWND h) {
      char text[80] = {};
      ::GetWindowText(h, text, sizeof text);
      title = text;
      testEnabled = ::IsWindowEnabled(::GetDlgItem(h, 189)) != FALSE;
      if (c.spins != 0) spin(h, c.spins);
      ::GetDlgItemText(h, 3941, text, sizeof text);
      shown = text;
      if (c.chooseSize != -2) pick(h, 3940, c.chooseSize);
      if (c.chooseWindow != -2) pick(h, 484, c.chooseWindow);
      // Escape does not end it before the button does.
      ::PostMessage(h, WM_COMMAND, c.button, 0);
    });
    Command(33958);
    EXPECT_EQ(user.loopsStarted(), 1);
    EXPECT_EQ(title, "Visualisation - FFT parameters");
    EXPECT_FALSE(testEnabled) << "Test only while playing";
    EXPECT_EQ(shown, c.overlapShown);
    EXPECT_EQ(record_.fftSize, c.size2);
    EXPECT_EQ(record_.fftOverlap, c.overlap2);
    EXPECT_EQ(record_.fftSmoothingId, c.window2);
    EXPECT_EQ(applied_, c.button == IDOK ? std::vector<int>{0} : std::vector<int>{});
  }
  // A peak meter has no FFT set-up: nothing opens.
  record_.type = 2;
  ui::testing::ModalGuard none([](HWND h) { ::PostMessage(h, WM_COMMAND, IDCANCEL, 0); });
  Command(33958);
  EXPECT_EQ(none.loopsStarted(), 0);
  // Without windows the reset and the further window do nothing, silently.
  for (unsigned id : {33837u, 33838u}) {
    shown_.clear();
    Command(id);
    EXPECT_TRUE(shown_.empty()) << id;
  }
}

// "Analyzer window" opens the playback group's spectroscope, and closes it
// when pressed again.
TEST_F(AnalyserCommandsTest, TheAnalyzerWindowCommandOpensAndClosesTheSpectroscope) {
  using Probe = UpdateProbe;
  // Which of the window items are checked: only the analyser window's own,
  // while its window is open.
  const auto checked = [&] {
    std::vector<unsigned> on;
    for (unsigned id : {33275u, 33837u, 33838u}) {
      Probe p;
      p.m_nID = id;
      (void)p.DoUpdate(frame_, FALSE);
      if (p.check == 1) on.push_back(id);
    }
    return on;
  };
  ASSERT_EQ(FindVisualisationDialog(0, 0), nullptr);
  EXPECT_EQ(checked(), std::vector<unsigned>{});
  shown_.clear();
  Command(33275);
  EXPECT_TRUE(shown_.empty()) << (shown_.empty() ? "" : shown_[0]);
  CWnd* window = FindVisualisationDialog(0, 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindVisualisationDialog(3, 0), window) << "a spectroscope";
  EXPECT_EQ(OpenPlaybackVisuWindows().size(), 1u);
  EXPECT_EQ(checked(), std::vector<unsigned>{33275u});
  Command(33275);
  EXPECT_EQ(FindVisualisationDialog(0, 0), nullptr);
  EXPECT_EQ(checked(), std::vector<unsigned>{});
  EXPECT_EQ(PlaybackVisuGroup().RegisteredCount(), 0) << "the window's analyser left the group";
  // A window open but hidden is open all the same: the command closes it
  // rather than opening a second one.
  Command(33275);
  window = FindVisualisationDialog(0, 0);
  ASSERT_NE(window, nullptr);
  window->ShowWindow(SW_HIDE);
  ASSERT_EQ(FindVisualisationDialog(0, 1), nullptr);
  Command(33275);
  EXPECT_EQ(FindVisualisationDialog(0, 0), nullptr);
  EXPECT_EQ(OpenPlaybackVisuWindows().size(), 0u);
}

class SwitchCommandsTest : public FrameCommandsTest {
 protected:
  void SetUp() override {
    FrameCommandsTest::SetUp();
    saved_ = Settings();
    for (int w = 1; w <= 6; ++w) words_[w - 1] = GetSettingsFlags(w);
    dither_ = GetDitherSettings();
  }
  void TearDown() override {
    Settings() = saved_;
    for (int w = 1; w <= 6; ++w) SetSettingsFlags(w, words_[w - 1]);
    SetDitherSettings(dither_);
    SetConfiguredTimeDisplay(3, 0);
    FrameCommandsTest::TearDown();
  }
  using Probe = UpdateProbe;
  int CheckOf(unsigned id) {
    Probe p;
    p.m_nID = id;
    (void)p.DoUpdate(frame_, FALSE);
    EXPECT_TRUE(p.enabled) << id;
    return p.check;
  }
  ProgramSettings saved_;
  uint32_t words_[6] = {};
  DitherSettings dither_;
};

// Each item sets its value through the main frame, is then checked, and
// the item of the value it replaced no longer is.
TEST_F(SwitchCommandsTest, EachItemSetsItsValueAndIsCheckedByIt) {
  const auto flags = [](int w) { return [w] { return static_cast<int64_t>(GetSettingsFlags(w)); }; };
  const struct {
    const char* what;
    unsigned id, other;  // other: the item checked before, 0 for a toggle
    std::function<int64_t()> read;
    int64_t after;
    int checkAfter;
  } cases[] = {
      {"float playback", 33259, 33258, [] { return static_cast<int64_t>(GetSettingsFlags(1) & 0x40); }, 0, 1},
      {"16-bit playback", 33258, 33259, [] { return static_cast<int64_t>(GetSettingsFlags(1) & 0x40); }, 0x40, 1},
      {"16-bit in and out", 33552, 33551, [] { return static_cast<int64_t>(GetSettingsFlags(2) & 0x300); }, 0x200, 1},
      {"32-bit output", 33550, 33552, [] { return static_cast<int64_t>(GetTransportSettings().flags2 & 0x300); }, 0x100, 1},
      {"neither", 33551, 33550, [] { return static_cast<int64_t>(GetSettingsFlags(2) & 0x300); }, 0, 1},
      {"move later objects of the track", 33359, 33358, [] { return int64_t{Settings().ObjectMode}; }, 2, 1},
      {"curves linked to objects", 33080, 33359, [] { return int64_t{Settings().ObjectMode}; }, 64, 1},
      {"dash-dot-dot grid", 32895, 32892, [] { return int64_t{GridLineStyle()}; }, 4, 1},
      {"dash-dot grid", 32896, 32895, [] { return int64_t{GridLineStyle()}; }, 3, 1},
      {"no grid lines", 33363, 32896, [] { return int64_t{GridLineStyle()}; }, 5, 1},
      {"200 px video", 33222, 33220, [] { return int64_t{Settings().VideoHeight}; }, 200, 1},
      {"MP3 DVD 192", 42346, 42028, [] { return int64_t{Settings().CDMediumType}; }, 16, 1},
      {"Audio CD 74", 42030, 42346, [] { return int64_t{Settings().CDMediumType}; }, 2, 1},
      {"meter in bytes", 42037, 42038, [] { return int64_t{Settings().CDMediumFlags & 1}; }, 1, 1},
      {"first switch", 33956, 0, [f = flags(1)] { return f() & 0x1; }, 0, 0},
      {"second switch: checked while clear", 33957, 0, [f = flags(1)] { return f() & 0x2; }, 0, 1},
      {"load display", 33274, 0, [f = flags(1)] { return f() & 0x4000000; }, 0, 0},
      {"tooltips off", 33553, 0, [f = flags(2)] { return f() & 0x400; }, 0x400, 0},
      {"colour switch", 33589, 0, [f = flags(2)] { return f() & 0x2000; }, 0x2000, 0},
  };
  // A known start: float playback, 32-bit output, mode 1, solid grid, 50 px,
  // 80 min CD in minutes, both program switches and the load display on.
  SetSettingsFlags(1, (GetSettingsFlags(1) & ~0x40u) | 0x1 | 0x2 | 0x4000000);
  SetSettingsFlags(2, (GetSettingsFlags(2) & ~0x2700u) | 0x0);
  Settings().ObjectMode = 1;
  Settings().VideoHeight = 50;
  Settings().CDMediumType = 0;
  Settings().CDMediumFlags = 0;
  Command(32892);
  // The grid and the video strip are in every project's window: each one
  // is laid out and painted at once when they change.
  ProjektInfo* wave = Wave("switch-wave", 1000);
  ProjektInfo* vip = Arrangement("switch-vip", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRedraws waveRedraws(wave), vipRedraws(vip);
    Command(c.id);
    const bool everyWindow = c.id == 32895 || c.id == 32896 || c.id == 33363 || c.id == 33222;
    for (const WindowRedraws* r : {&waveRedraws, &vipRedraws}) {
      EXPECT_EQ(r->modes, everyWindow ? std::vector<int>{0} : std::vector<int>{});
    }
    EXPECT_EQ(c.read(), c.after);
    EXPECT_EQ(CheckOf(c.id), c.checkAfter);
    if (c.other != 0) {
      EXPECT_EQ(CheckOf(c.other), 0) << c.other;
    }
  }
  EXPECT_TRUE(shown_.empty());
}

// Every item of a group of choices sets its own value and is then the one
// item of its group checked.
TEST_F(SwitchCommandsTest, EveryChoiceOfAGroupSetsItsOwnValue) {
  struct Group {
    const char* what;
    std::function<int64_t()> read;
    std::vector<std::pair<unsigned, int64_t>> items;
  };
  const Group groups[] = {
      {"object move mode", [] { return int64_t{Settings().ObjectMode}; },
       {{33358, 1}, {33359, 2}, {33360, 4}, {33361, 8}, {33670, 16}, {33672, 32}, {33080, 64}}},
      {"grid lines", [] { return int64_t{GridLineStyle()}; },
       {{32892, 0}, {32893, 1}, {32894, 2}, {32895, 4}, {32896, 3}, {33363, 5}}},
      {"video height", [] { return int64_t{Settings().VideoHeight}; },
       {{33219, 25}, {33220, 50}, {33221, 100}, {33222, 200}}},
      {"CD meter medium", [] { return int64_t{Settings().CDMediumType}; },
       {{42028, 0}, {42029, 1}, {42030, 2}, {42031, 3}, {42032, 4}, {42033, 5}, {42034, 6}, {42035, 7},
        {42036, 8}, {42345, 15}, {42346, 16}}},
      {"rows of the configured display", [] { return int64_t{Settings().TimeDisplays.count[1]}; },
       {{33354, 1}, {33355, 2}, {33356, 3}, {33357, 4}, {33793, 5}}},
      {"unit of the configured row", [] { return int64_t{Settings().TimeDisplays.rows[1][2]}; },
       {{33785, 0}, {33786, 1}, {33787, 2}, {33788, 3}, {33789, 4}, {33790, 5}, {33791, 6}, {33792, 7},
        {33794, 8}, {33810, 9}, {33811, 10}, {33967, 17}, {33983, 18}, {33986, 19}, {33987, 20}, {33988, 21},
        {33990, 22}, {34494, 23}}},
  };
  SetConfiguredTimeDisplay(1, 2);
  for (const Group& g : groups) {
    // Backwards, so that no item finds its value there already.
    for (auto it = g.items.rbegin(); it != g.items.rend(); ++it) {
      SCOPED_TRACE(testing::Message() << g.what << " " << it->first);
      Command(it->first);
      EXPECT_EQ(g.read(), it->second);
      for (const auto& [other, value] : g.items) EXPECT_EQ(CheckOf(other), other == it->first ? 1 : 0) << other;
    }
  }
}

// Each medium and unit command of the CD meter counts one use of the
// meter's medium among the functions; other switches count nothing there.
TEST_F(SwitchCommandsTest, TheCdMetersMediumAndUnitCommandsCountTheirUse) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("rx-cdmeter-uses-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const char* kept = std::getenv("RESTORIX_HOME");
  const std::string keptHome = kept != nullptr ? kept : "";
  setenv("RESTORIX_HOME", folder.c_str(), 1);
  // A run's start: the stored statistics this run's events merge into.
  ResetUsageStatisticsRun(1000);
  UnpackUsageStatistics();
  PackUsageStatistics(true);
  for (unsigned id : {42030u, 42346u, 42037u, 42038u, 33222u, 32895u}) Command(id);
  WriteUsageStatistics();
  std::ifstream in(folder / "crm.ini", std::ios::binary);
  platform::IniFile ini;
  ini.Parse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  EXPECT_EQ(ini.GetInt("Functions", "CDMeter Medium changed", 0), 4);
  ResetUsageStatisticsRun();
  if (keptHome.empty()) unsetenv("RESTORIX_HOME");
  else setenv("RESTORIX_HOME", keptHome.c_str(), 1);
  fs::remove_all(folder);
}

// The time display's menu sets the row count and the units of the row the
// display chose; other displays and rows keep theirs.
TEST_F(SwitchCommandsTest, TimeDisplayItemsChangeOnlyTheConfiguredRow) {
  const TimeDisplayRows before = Settings().TimeDisplays;
  SetConfiguredTimeDisplay(1, 2);
  const struct {
    unsigned id;
    int count, unit;
  } cases[] = {{33793, 5, -1}, {33354, 1, -1}, {34494, -1, 23}, {33811, -1, 10}, {33785, -1, 0}, {33967, -1, 17}};
  for (const auto& c : cases) {
    Command(c.id);
    if (c.count >= 0) {
      EXPECT_EQ(Settings().TimeDisplays.count[1], c.count) << c.id;
    }
    if (c.unit >= 0) {
      EXPECT_EQ(Settings().TimeDisplays.rows[1][2], c.unit) << c.id;
    }
    EXPECT_EQ(CheckOf(c.id), 1) << c.id;
  }
  TimeDisplayRows expected = before;
  expected.count[1] = 1;
  expected.rows[1][2] = 17;
  EXPECT_EQ(Settings().TimeDisplays, expected);
  EXPECT_EQ(CheckOf(33786), 0);
  SetConfiguredTimeDisplay(0, 0);
  EXPECT_EQ(CheckOf(33785), 1) << "display 0's first row shows unit 0";
  EXPECT_EQ(CheckOf(33967), 0);
}

TEST_F(SwitchCommandsTest, DitherItemNamesTypeAndOutputWidth) {
  const struct {
    const char* what;
    bool sixteenBitPlayback;
    int type;
    uint32_t flags2, flags6;
    const char* current;
    const char* text;
  } cases[] = {
      {"16-bit playback", true, kDitherTriangular, 0, 0, "Dither...\tShift+D", "Dither... (16 Bit internal)\tShift+D"},
      {"float, triangular", false, kDitherTriangular, 0, 0, "Dither...", "Dither... (Triang.)"},
      {"an old group goes", false, kDitherRectangular, 0, 0, "Dither... (Triang.)\tD", "Dither... (Linear)\tD"},
      {"16 bit in and out", false, kDitherNone, 0x200, 0x80000000u, "Dither...", "Dither... (-----,16 Bit in/out)"},
      {"16 bit out", false, kDitherTriangular, 0, 0x80000000u, "Dither... (x)", "Dither... (Triang.,16 Bit out)"},
      {"a bracket inside the text stays", false, kDitherTriangular, 0, 0, "Dither (a) now", "Dither (a) now (Triang.)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetSettingsFlagBits(1, 0x40, c.sixteenBitPlayback);
    SetSettingsFlags(2, (GetSettingsFlags(2) & ~0x300u) | c.flags2);
    SetSettingsFlags(6, c.flags6);
    DitherSettings d = GetDitherSettings();
    d.type = c.type;
    SetDitherSettings(d);
    EXPECT_EQ(DitherMenuText(c.current), c.text);
  }
}

// The dither item opens the dither dialog from the main frame without a project.
TEST_F(SwitchCommandsTest, DitherItemOpensTheDitherDialog) {
  ui::testing::ModalGuard cancel([](HWND h) { ::EndDialog(h, IDCANCEL); });
  Command(33261);
  EXPECT_EQ(cancel.loopsStarted(), 1);
}

// "Video window" opens and closes the video window; without a video of
// known size the size items do nothing and stay disabled.
TEST_F(SwitchCommandsTest, VideoWindowCommandOpensAndCloses) {
  const int height = Settings().VideoHeight;
  ASSERT_FALSE(CVideoWindow::Instance().Exists());
  Command(42237);
  EXPECT_TRUE(CVideoWindow::Instance().Exists());
  EXPECT_EQ(CheckOf(42237), 1);
  for (unsigned id : {33897u, 33900u, 33898u, 33899u}) {
    Command(id);
    Probe p;
    p.m_nID = id;
    (void)p.DoUpdate(frame_, FALSE);
    EXPECT_FALSE(p.enabled) << id;
    EXPECT_EQ(p.check, 0) << id;
  }
  Command(42237);
  EXPECT_FALSE(CVideoWindow::Instance().Exists());
  EXPECT_EQ(CheckOf(42237), 0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(Settings().VideoHeight, height);
}

// Colour items: the dialog opens with the stored colour, OK stores the
// choice, Cancel keeps the old one. An analyser colour goes to the window's
// record and the window applies it; a view colour goes to the settings.
TEST_F(AnalyserCommandsTest, ColourItemsStoreTheChosenColour) {
  const ColourSet savedColours = Settings().Colours;
  uint32_t proposed = 0;
  int answer = 1;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind != ui::DialogQuestion::Kind::kColor) return 1;
    proposed = q.color;
    q.color = 0x123456;
    return answer;
  });
  // Each on an analyser type that offers it.
  const struct {
    unsigned id;
    uint32_t VisuSettings::*member;
    int type;
  } analyser[] = {{32995, &VisuSettings::gridColor, 2},  {32996, &VisuSettings::backColor, 2},
                  {32997, &VisuSettings::waveColor, 0},  {33856, &VisuSettings::peakColor2, 2},
                  {33857, &VisuSettings::peakColor1, 4}, {33858, &VisuSettings::peakColor0, 2},
                  {33894, &VisuSettings::rmsColor, 2}};
  for (const auto& c : analyser) {
    record_.type = c.type;
    record_.*c.member = 0xABCDEF;
    applied_.clear();
    answer = 0;
    Command(c.id);
    EXPECT_EQ(record_.*c.member, 0xABCDEFu) << "cancelled " << c.id;
    EXPECT_TRUE(applied_.empty());
    answer = 1;
    Command(c.id);
    EXPECT_EQ(proposed, 0xABCDEFu) << c.id;
    EXPECT_EQ(record_.*c.member, 0x123456u) << c.id;
    EXPECT_EQ(applied_, std::vector<int>{0}) << c.id;
  }
  // Every view colour, and the windows it redraws when it changed: the
  // arrangements' own colours only the arrangements', the others every
  // project's of both lists.
  ProjektInfo* projects[] = {Wave("colour-wave", 4410), Arrangement("colour-first", 1),
                             Arrangement("colour-second", 1)};
  for (ProjektInfo* p : projects) ASSERT_NE(p, nullptr);
  // Each window is laid out and painted at once in the new colour.
  std::map<ProjektInfo*, int> redrawn;
  int later = 0;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int flags) {
    if (flags == 0) ++redrawn[p];
    else ++later;
  };
  const struct {
    unsigned id;
    uint32_t ColourSet::*member;
    bool arrangementsOnly;
  } view[] = {{32930, &ColourSet::ForeGround, false},
              {32931, &ColourSet::BackGround, false},
              {33707, &ColourSet::Envelopes, false},
              {33002, &ColourSet::Window, false},
              {32965, &ColourSet::Grid, false},
              {33591, &ColourSet::VipBackground, true},
              {33720, &ColourSet::VipBackground2, true},
              {33594, &ColourSet::VipBackgroundCrossFade, true},
              {33595, &ColourSet::VipBackgroundTransparent, true},
              {33721, &ColourSet::BackGround2, false},
              {33722, &ColourSet::SelectedObjectColor, false},
              {33723, &ColourSet::SelectedObjectColor2, false},
              {33741, &ColourSet::HighlightCrossFadeBackGround, false},
              {33742, &ColourSet::RulerTextColor, false},
              {32992, &ColourSet::RubberBands, false},
              {33233, &ColourSet::PanoramaRubberBands, false},
              {33143, &ColourSet::TimeWindowFont, false},
              {33142, &ColourSet::TimeWindowBack, false}};
  for (const auto& c : view) {
    SCOPED_TRACE(c.id);
    Settings().Colours.*c.member = 0x0000FF;
    redrawn.clear();
    answer = 0;
    Command(c.id);
    EXPECT_EQ(Settings().Colours.*c.member, 0x0000FFu) << "cancelled";
    EXPECT_TRUE(redrawn.empty()) << "cancelled";
    answer = 1;
    Command(c.id);
    EXPECT_EQ(proposed, 0x0000FFu);
    EXPECT_EQ(Settings().Colours.*c.member, 0x123456u);
    EXPECT_EQ(redrawn[projects[0]], c.arrangementsOnly ? 0 : 1) << "the wave";
    EXPECT_EQ(redrawn[projects[1]], 1) << "the first arrangement";
    EXPECT_EQ(redrawn[projects[2]], 1) << "the last arrangement";
    // The same colour chosen again changes nothing to redraw.
    redrawn.clear();
    Command(c.id);
    EXPECT_TRUE(redrawn.empty()) << "unchanged";
  }
  EXPECT_EQ(later, 0) << "no window left for a later paint";
  GetShellHooks().refreshWindow = nullptr;
  Settings().Colours = savedColours;
}

// Restoring the default colours puts the program's colours back on the
// settings and on the objects of every arrangement, whatever they had, and
// hands the analyser its meter settings again; colours the set-up does not
// offer stay.
TEST_F(AnalyserCommandsTest, DefaultColoursReachTheSettingsAndEveryObject) {
  const ColourSet savedColours = Settings().Colours;
  const struct {
    uint32_t ColourSet::*member;
    uint32_t after;
  } colours[] = {{&ColourSet::ForeGround, 0xFF8081},      {&ColourSet::BackGround, 0xC1C1C1},
                 {&ColourSet::BackGround2, 0xF80503},     {&ColourSet::Envelopes, 0x000000},
                 {&ColourSet::VipBackground2, 0xC0B6B6},  {&ColourSet::Grid, 0x707070},
                 {&ColourSet::OsciGridColor, 0xC0C0C0},   {&ColourSet::TimeWindowFont, 0xD2D2D2},
                 {&ColourSet::OsciPeakColor0, 0x5B9C3C},  {&ColourSet::OsciPeakColor2, 0x0B36F0},
                 {&ColourSet::DlgBackGround, 0x135790},   {&ColourSet::RulerTextColor, 0x135790}};
  for (const auto& c : colours) Settings().Colours.*c.member = 0x135790;

  ProjektInfo* wave = Wave("colours", 4410);
  ASSERT_NE(wave, nullptr);
  std::vector<PlayListEntry*> objects;
  for (int a = 0; a < 2; ++a) {
    ProjektInfo* arrangement = Arrangement(a == 0 ? "first" : "second", 2);
    ASSERT_NE(arrangement, nullptr);
    int track = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t), ++track) {
      PlayListEntry* o = projecttest::PlaceObject(t, wave, 0, 1000);
      ASSERT_NE(o, nullptr);
      o->ple_Colour1 = 0x010101u * static_cast<uint32_t>(a + 2 * track + 1);
      o->ple_Colour = 0x135790;
      objects.push_back(o);
    }
  }
  ASSERT_EQ(objects.size(), 4u);

  shown_.clear();
  applied_.clear();
  EXPECT_TRUE(ui::win::IsCommandEnabled(frame_, 33588));
  Command(33588);
  for (const auto& c : colours) EXPECT_EQ(Settings().Colours.*c.member, c.after) << c.after;
  for (const PlayListEntry* o : objects) {
    EXPECT_EQ(o->ple_Colour1, 0xFF8081u);
    EXPECT_EQ(o->ple_Colour, 0xC1C1C1u);
  }
  EXPECT_EQ(applied_, std::vector<int>{1});
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  Settings().Colours = savedColours;
}

// The font items ask with the font in force and keep what OK gives: the
// view font no larger than 11 points, on the settings and as the font the
// next question starts from; Cancel keeps everything.
TEST_F(FrameCommandsTest, FontItemsAskWithThePresentFontAndKeepTheChoice) {
  const ProgramSettings saved = Settings();
  std::vector<std::pair<std::string, int>> asked;
  std::string face;
  int size = 0, answer = 1;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind != ui::DialogQuestion::Kind::kFont) return 1;
    asked.emplace_back(q.fontFace, q.fontPointSize);
    q.fontFace = face;
    q.fontPointSize = size;
    return answer;
  });
  Settings().ViewFontName = "Liberation Serif";
  Settings().ViewFontHeight = -12;
  const struct {
    const char* face;
    int size, answer;
    const char* askedFace;
    int askedSize;
    const char* keptFace;
    int keptHeight;
  } view[] = {
      {"DejaVu Sans", 140, 1, "Liberation Serif", 90, "DejaVu Sans", -15},  // 14 pt is cut to 11
      {"Liberation Mono", 80, 0, "DejaVu Sans", 113, "DejaVu Sans", -15},
      {"Liberation Mono", 80, 1, "DejaVu Sans", 113, "Liberation Mono", -11},
  };
  for (const auto& c : view) {
    asked.clear();
    face = c.face;
    size = c.size;
    answer = c.answer;
    Command(32950);
    ASSERT_EQ(asked.size(), 1u) << c.face;
    EXPECT_EQ(asked[0].first, c.askedFace);
    EXPECT_EQ(asked[0].second, c.askedSize) << c.face;
    EXPECT_EQ(Settings().ViewFontName, c.keptFace);
    EXPECT_EQ(Settings().ViewFontHeight, c.keptHeight) << c.face;
  }

  Settings().TimeWindowFontName = "Arial";
  const struct {
    std::string face;
    int answer;
    std::string askedFace, kept;
  } time[] = {
      {"DejaVu Sans Mono", 1, "Arial", "DejaVu Sans Mono"},
      {"Liberation Sans", 0, "DejaVu Sans Mono", "DejaVu Sans Mono"},
      {std::string(31, 'M'), 1, "DejaVu Sans Mono", std::string(29, 'M')},
  };
  for (const auto& c : time) {
    asked.clear();
    face = c.face;
    size = 200;
    answer = c.answer;
    Command(33141);
    ASSERT_EQ(asked.size(), 1u) << c.face;
    EXPECT_EQ(asked[0].first, c.askedFace);
    EXPECT_EQ(Settings().TimeWindowFontName, c.kept);
  }
  EXPECT_EQ(Settings().ViewFontName, "Liberation Mono") << "the time display's font is its own";
  Settings() = saved;
}

// The analyser colour items are offered by the window's type.
TEST_F(AnalyserCommandsTest, AnalyserColourItemsFollowTheType) {
  const struct {
    int type;
    int32_t flags;
    const char* palette;
    unsigned id;
    bool enabled;
  } cases[] = {
      {6, 0, "", 32996, false},  {3, 0, "", 32996, true},    {3, 0, "", 32997, false},  {3, 0x10, "", 32997, true},
      {8, 0, "", 32997, true},   {2, 0, "", 33856, true},    {2, 0, "Fire", 33856, false}, {3, 0, "", 33857, false},
      {3, 0x10, "", 33858, true}, {3, 0, "", 33894, false},  {0, 0, "", 32995, true},
  };
  for (const auto& c : cases) {
    record_.type = c.type;
    record_.flags = c.flags;
    record_.palette = c.palette;
    EXPECT_EQ(ui::win::IsCommandEnabled(frame_, c.id) != FALSE, c.enabled) << c.id << " type " << c.type;
  }
  SetAnalyserAccess({});
  EXPECT_FALSE(ui::win::IsCommandEnabled(frame_, 32995));
}

// Commands whose dialog or service this version lacks say so and open
// nothing; the others act from the main frame without any project.
TEST_F(FrameCommandsTest, OpenersActOrRefuseWithoutAProject) {
  const std::string refusal = " is not part of this version yet. Nothing was changed.";
  const struct {
    unsigned id;
    const char* area;
  } refused[] = {{33975, "Batch processing"},
                 {33060, "The synchronisation settings"},
                 {33228, "The pre-roll dialog"},
                 {33158, "The transport console"},
                 {42342, "The voice-over dialog"},
                 {33140, "The big time display"},
                 {39721, "The track-bouncing quality dialog"},
                 {33942, "The automatic parameter analysis"},
                 {33944, "The automatic parameter analysis"},
                 {33945, "The automatic parameter analysis"},
                 {ID_APP_ABOUT, "The about dialog"},
                 {33759, "This wizard"},
                 {34271, "Online services"}};
  const int before = Count(&SysBase->sb_PLProjekts) + Count(&SysBase->sb_Projekts);
  for (const auto& c : refused) {
    shown_.clear();
    EXPECT_TRUE(ui::win::IsCommandEnabled(frame_, c.id)) << c.id;
    Command(c.id);
    ASSERT_EQ(shown_.size(), 1u) << c.id;
    EXPECT_EQ(shown_[0], std::string(c.area) + refusal);
  }
  EXPECT_EQ(Count(&SysBase->sb_PLProjekts) + Count(&SysBase->sb_Projekts), before);

  ASSERT_FALSE(IsPlayDialogOpen());
  Command(5157);
  EXPECT_TRUE(IsPlayDialogOpen());
  Command(5157);
  EXPECT_FALSE(IsPlayDialogOpen());
  Command(32954);
  EXPECT_TRUE(IsPlayDialogOpen());
  Command(32954);
  EXPECT_FALSE(IsPlayDialogOpen());

  shown_.clear();
  Command(32907);
  EXPECT_EQ(Count(&SysBase->sb_PLProjekts), before + 1) << "a new arrangement";
  EXPECT_TRUE(shown_.empty());

  // No tutorial video is installed: the items are off.
  for (unsigned id : {33783u, 33784u, 39828u}) EXPECT_FALSE(ui::win::IsCommandEnabled(frame_, id)) << id;
}

// Each opener item shows what it names, answered with Cancel: the load
// commands each their own file dialog (the filter's first pattern tells
// which), the dialogs their window, the versions' missing services their
// refusal. Nothing is made.
TEST_F(FrameCommandsTest, EachOpenerShowsTheDialogOrFileChoiceItNames) {
  const struct {
    unsigned id;
    const char* shows;  // the first pattern of a file dialog, a dialog's caption or a message
  } cases[] = {
      {32897, "*.rap"},
      {32898, "*.hdp"},
      {32803, "*.wav;*.aif;"},
      {32805, "*.wav;*.aif;"},
      {32983, "*.wav;*.bwf;"},
      {ID_FILE_OPEN, "*.wav;*.bwf;"},
      {290, "Playback capabilities"},
      {33232, "Tip of the day"},
      {33815, "Color settings"},
      {32948, "Display / Object characteristics in virtual Projects"},
      {33598, "Buffer and cache settings"},
      {33279, "Wave generator"},
      {33636, "SMPTE generator"},
      {33535, "CD and DVD functions is not part of this version yet."},
      {42025, "CD and DVD functions is not part of this version yet."},
      {33760, "This wizard is not part of this version yet."},
      {33762, "This wizard is not part of this version yet."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::string> seen;
    ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
      if (q.kind == ui::DialogQuestion::Kind::kFileOpen) {
        const size_t bar = q.filter.find('|');
        const size_t end = q.filter.find('|', bar + 1);
        seen.push_back(bar == std::string::npos ? q.filter : q.filter.substr(bar + 1, end - bar - 1));
      } else {
        seen.push_back(q.text.substr(0, q.text.find(" Nothing")));
      }
      return 0;
    });
    ui::testing::ModalGuard cancel([&](HWND h) {
      char caption[128] = {};
      ::GetWindowText(h, caption, sizeof caption);
      seen.push_back(caption);
      ::EndDialog(h, IDCANCEL);
    });
    const int before = Count(&SysBase->sb_PLProjekts) + Count(&SysBase->sb_Projekts);
    Command(c.id);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].substr(0, std::strlen(c.shows)), c.shows);
    EXPECT_EQ(Count(&SysBase->sb_PLProjekts) + Count(&SysBase->sb_Projekts), before);
  }
}

// The frame's EDL import asks for its list (Cancel makes nothing). Its
// conversion: a setting that names no existing program asks for nothing;
// otherwise the user's pick (Cancel starts nothing) goes to the converter
// after "-f0", each an argument of its own, never through a shell.
TEST_F(FrameCommandsTest, TheEdlConversionHandsThePickedFileToTheConverter) {
  const std::string dir = rx::ScratchFolder() + "/rx-framecmd-" + std::to_string(getpid()) + "-edl $(touch pwned)/";
  std::filesystem::create_directories(dir);
  const std::string out = dir + "args";
  const std::string script = dir + "convert.sh";
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                           "mv \"$0.tmp\" '" << out << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  int dialogs = 0;
  std::string pick;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind != ui::DialogQuestion::Kind::kFileOpen) {
      shown_.push_back(q.text);
      return 1;
    }
    ++dialogs;
    if (pick.empty()) return 0;
    q.paths = {pick};
    return 1;
  });
  const auto waitForArgs = [&] {
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> args;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
  };
  const struct {
    const char* setting;  // null: the key is removed
    const char* pick;
    int dialogs;
    bool started;
  } cases[] = {{nullptr, "", 0, false},
               {"/nonexistent/converter", "", 0, false},
               {"SCRIPT", "", 1, false},
               {"SCRIPT", "list one.edl", 1, true}};
  // The EDL import asks for its list; Cancel makes no project.
  const int projects = Count(&SysBase->sb_PLProjekts) + Count(&SysBase->sb_Projekts);
  Command(33504);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Count(&SysBase->sb_PLProjekts) + Count(&SysBase->sb_Projekts), projects);
  for (const auto& c : cases) {
    const std::string setting = c.setting == nullptr ? "" : std::string(c.setting) == "SCRIPT" ? script : c.setting;
    ASSERT_TRUE(WriteIniString("Setup", "EDLconvertPath", c.setting == nullptr ? nullptr : setting.c_str()));
    pick = *c.pick != 0 ? dir + c.pick : "";
    dialogs = 0;
    std::filesystem::remove(out);
    Command(42298);
    EXPECT_EQ(dialogs, c.dialogs) << setting;
    if (c.started) {
      EXPECT_EQ(waitForArgs(), (std::vector<std::string>{"-f0", pick}));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_FALSE(std::filesystem::exists(out)) << setting;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  (void)WriteIniString("Setup", "EDLconvertPath", nullptr);
  std::filesystem::remove_all(dir);
}

// The master-chain command gives the active arrangement the chain it lacks;
// the update command counts itself into fresh statistics, packed with the
// unpacked file left beside them, and ends with the update library's
// report: none ships, so nothing is handed on.
TEST_F(FrameCommandsTest, MasterChainAndUpdateCommandsActInsteadOfRefusing) {
  ProjektInfo* arrangement = NewVirtualProject();
  ASSERT_NE(arrangement, nullptr);
  ASSERT_NE(ShowProjectInWindow(arrangement), nullptr);
  ui::testing::Pump();
  ASSERT_EQ(GetActiveProject(), arrangement);
  effects::DeleteMasterAudioFXChain(arrangement);
  CAudioEffect** chain = effects::GetMasterFxChain(arrangement, false);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(*chain, nullptr);
  Command(33943);
  EXPECT_NE(*effects::GetMasterFxChain(arrangement, false), nullptr);
  EXPECT_TRUE(shown_.empty()) << shown_.front();

  // Statistics of a folder of their own: other runs share the user's.
  const std::string folder = rx::ScratchFolder() + "/rx-framecmd-" + std::to_string(getpid()) + "-stats";
  std::filesystem::create_directories(folder);
  struct HomeKept {
    std::string folder, kept = std::getenv("RESTORIX_HOME") != nullptr ? std::getenv("RESTORIX_HOME") : "";
    bool had = std::getenv("RESTORIX_HOME") != nullptr;
    ~HomeKept() {
      ResetUsageStatisticsRun(0);
      if (had) setenv("RESTORIX_HOME", kept.c_str(), 1);
      else unsetenv("RESTORIX_HOME");
      std::filesystem::remove_all(folder);
    }
  } homeKept{folder};
  setenv("RESTORIX_HOME", folder.c_str(), 1);
  ASSERT_EQ(platform::SettingsFolder(), folder);
  ResetUsageStatisticsRun(1700000000);
  UnpackUsageStatistics();
  PackUsageStatistics(true);
  ASSERT_TRUE(std::filesystem::exists(folder + "/crm.dat"));
  RecordUsageEvent("Before The Update.fct");
  for (int run = 1; run <= 2; ++run) {
    shown_.clear();
    Command(39822);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], "Could not locate QvAutoUpdate.dll");
    ASSERT_TRUE(std::filesystem::exists(folder + "/crm.ini"));
    ASSERT_TRUE(std::filesystem::exists(folder + "/crm.dat"));
    platform::IniFile ini;
    ASSERT_TRUE(ini.Load(folder + "/crm.ini"));
    // What a merge took in is not merged again by the next one.
    EXPECT_EQ(ini.GetString("AUTOUPDATE", "RunAutoUpdate", ""), std::to_string(run));
    EXPECT_EQ(ini.GetString("Functions", "Before The Update", ""), "1");
    EXPECT_EQ(ini.GetString("SESSIONS", "EndCount", ""), std::to_string(run));
  }
}

// The manual opens through the desktop only when it is there.
TEST_F(FrameCommandsTest, TheManualOpensOnlyWhenItExists) {
  std::vector<std::vector<std::string>> started;
  ui::win::SetDesktopLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return 100u;  // a started program
  });
  const std::string manual = platform::ProgramFolder() + "/manual.pdf";
  ASSERT_FALSE(std::ifstream(manual).good()) << "a manual beside the tests";
  Command(39694);
  EXPECT_TRUE(started.empty());
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find(manual), std::string::npos);
  std::ofstream(manual) << "%PDF-1.4\n";
  files_.push_back(manual);
  shown_.clear();
  Command(39694);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].back(), manual);
  EXPECT_TRUE(shown_.empty());
  ui::win::SetDesktopLauncher({});
}

// The community, blog and synthesizer pages open what the installation and
// skin files name, but only as web addresses or documents that exist: a
// value of another scheme, a program or a missing file opens nothing and is
// said. The installation file wins over "install.cfg" for the web pages;
// for the synthesizer page "install.cfg" wins when it holds the key, and
// "notfound" means there is no page.
TEST_F(FrameCommandsTest, ConfiguredPagesOpenOnlyWebAddressesAndDocuments) {
  const ProgramFolderFiles installFiles;  // no other test's files beside the program meanwhile
  std::vector<std::vector<std::string>> started;
  ui::win::SetDesktopLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return 100u;
  });
  const std::string program = platform::ProgramFolder() + "/";
  const std::string skin = rx::ScratchFolder() + "/rx-framecmd-" + std::to_string(getpid()) + "-skin/";
  std::filesystem::create_directories(skin + "Default");
  SetSkinFolder(skin);
  for (const char* name : {"install.cfg", "installation.ini"})
    ASSERT_FALSE(std::filesystem::exists(program + name)) << "an installation file beside the tests: " << name;
  const std::string page = File("page.html", "<html></html>");
  const std::string script = File("run.sh", "#!/bin/sh\n");
  const struct Case {
    unsigned id;
    std::string install;       // "install.cfg", empty: none
    std::string installation;  // "installation.ini", empty: none
    std::string surface;       // the skin description, empty: none
    std::string opened;        // empty: nothing
    bool refused;
  } cases[] = {
      {42335, "", "", "", "https://restorix.example/community", false},
      {42336, "", "", "", "https://restorix.example/blog", false},
      {42335, "[WEB]\r\nCommunityLink=https://install.example/c\r\n", "", "", "https://install.example/c", false},
      {42336, "[Web]\r\nBlogServiceLink=http://install.example/b\r\n",
       "[WEB]\r\nBlogServiceLink=HTTPS://override.example/b\r\n", "", "HTTPS://override.example/b", false},
      {42335, "[WEB]\r\nCommunityLink=javascript:alert(1)\r\n", "", "", "", true},
      {42336, "", "[WEB]\r\nBlogServiceLink=file:///etc/passwd\r\n", "", "", true},
      {42335, "[WEB]\r\nCommunityLink=" + page + "\r\n", "", "", page, false},
      {42336, "[WEB]\r\nBlogServiceLink=" + script + "\r\n", "", "", "", true},
      {42335, "[WEB]\r\nCommunityLink=" + page + ".missing.html\r\n", "", "", "", true},
      {39805, "", "", "", "", false},
      {39805, "", "", "[WEB]\r\nSynthUrl=notfound\r\n", "", false},
      {39805, "", "", "[WEB]\r\nSynthUrl=https://skin.example/synth\r\n", "https://skin.example/synth", false},
      {39805, "[WEB]\r\nSynthUrl=https://install.example/synth\r\n", "",
       "[WEB]\r\nSynthUrl=https://skin.example/synth\r\n", "https://install.example/synth", false},
      {39805, "[WEB]\r\nSynthUrl=notfound\r\n", "", "[WEB]\r\nSynthUrl=https://skin.example/synth\r\n", "", false},
      {39805, "[WEB]\r\nOther=1\r\n", "", "[WEB]\r\nSynthUrl=https://skin.example/synth\r\n",
       "https://skin.example/synth", false},
      {39805, "", "", "[WEB]\r\nSynthUrl=https://skin.example/a b\r\n", "", true},
  };
  size_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(++index);
    std::filesystem::remove(program + "install.cfg");
    std::filesystem::remove(program + "installation.ini");
    std::filesystem::remove(skin + "Surface.ini");
    if (!c.install.empty()) std::ofstream(program + "install.cfg", std::ios::binary) << c.install;
    if (!c.installation.empty()) std::ofstream(program + "installation.ini", std::ios::binary) << c.installation;
    if (!c.surface.empty()) std::ofstream(skin + "Surface.ini", std::ios::binary) << c.surface;
    platform::ClearProfileCache();
    started.clear();
    shown_.clear();
    EXPECT_TRUE(ui::win::IsCommandEnabled(frame_, c.id));
    Command(c.id);
    if (c.opened.empty()) {
      EXPECT_TRUE(started.empty());
    } else {
      ASSERT_EQ(started.size(), 1u);
      EXPECT_EQ(started[0].back(), c.opened);
    }
    EXPECT_EQ(shown_.size(), c.refused ? 1u : 0u);
  }

  // The kinds choose the files: the base file alone, the installation file
  // alone, both, the program ini as the installation file, the skin's
  // "surface.ini" as the base; file names in another case are found.
  const struct Kind {
    uint32_t kind;
    const char* installationName;
    bool installation, programIni, skinFile;
    const char* value;
  } kinds[] = {
      {kInstallSettingsBase, "installation.ini", true, true, false, "base"},
      {kInstallSettingsWeb, "installation.ini", true, false, false, "installation"},
      {kInstallSettingsWeb, "Installation.INI", true, false, false, "installation"},
      {kInstallSettingsWeb, "installation.ini", false, false, false, "base"},
      {0x3000A, "installation.ini", false, false, false, "default"},
      {0x30007, "installation.ini", true, true, false, "program"},
      {0x1000B, "installation.ini", false, false, true, "skin"},
      {0x1000B, "installation.ini", true, false, true, "installation"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(::testing::Message() << std::hex << k.kind << " " << k.value);
    for (const char* name : {"installation.ini", "Installation.INI"}) std::filesystem::remove(program + name);
    std::ofstream(program + "install.cfg", std::ios::binary) << "[WEB]\r\nKey=base\r\n";
    if (k.installation)
      std::ofstream(program + k.installationName, std::ios::binary) << "[WEB]\r\nKey=installation\r\n";
    std::filesystem::remove(skin + "Default/surface.ini");
    if (k.skinFile) std::ofstream(skin + "Default/surface.ini", std::ios::binary) << "[WEB]\r\nKey=skin\r\n";
    (void)WriteIniString("WEB", "Key", k.programIni ? "program" : nullptr);
    platform::ClearProfileCache();
    EXPECT_EQ(ReadInstallSetting(k.kind, "WEB", "Key", "default"), k.value);
  }
  (void)WriteIniString("WEB", "Key", nullptr);
  std::filesystem::remove(program + "Installation.INI");
  std::filesystem::remove(program + "install.cfg");
  std::filesystem::remove(program + "installation.ini");
  std::filesystem::remove_all(skin);
  SetSkinFolder("");
  platform::ClearProfileCache();
  ui::win::SetDesktopLauncher({});
}

// The class library's help commands reach the application's help: the
// index, the finder, help on help, and the contents for help, context help
// and the default help's index.
TEST_F(FrameCommandsTest, HelpCommandsReachTheApplicationsHelp) {
  struct HelpApp : CWinApp {
    HelpApp() : CWinApp("restorix-frame-help-test") {}
    void WinHelp(DWORD_PTR data, UINT cmd) override { asked.emplace_back(data, cmd); }
    std::vector<std::pair<DWORD_PTR, UINT>> asked;
  };
  delete app_;
  auto* app = new HelpApp;
  app_ = app;
  app_->m_pMainWnd = frame_;
  ::SetFocus(nullptr);
  const struct {
    unsigned id;
    UINT request;
  } cases[] = {{ID_HELP_INDEX, HELP_INDEX},    {ID_HELP_FINDER, HELP_FINDER},   {ID_HELP_USING, HELP_HELPONHELP},
               {ID_CONTEXT_HELP, HELP_CONTENTS}, {ID_HELP, HELP_CONTENTS},        {ID_DEFAULT_HELP, HELP_INDEX}};
  for (const auto& c : cases) {
    app->asked.clear();
    EXPECT_TRUE(ui::win::IsCommandEnabled(frame_, c.id)) << c.id;
    Command(c.id);
    ASSERT_EQ(app->asked.size(), 1u) << c.id;
    EXPECT_EQ(app->asked[0].first, 0u) << c.id;
    EXPECT_EQ(app->asked[0].second, c.request) << c.id;
  }
}

// The time display's line items pick the row that the unit items then set;
// a line the display does not have is offered disabled and changes nothing.
TEST_F(SwitchCommandsTest, TimeDisplayLineItemsPickTheRowTheUnitsSet) {
  SetConfiguredTimeDisplay(1, 0);
  Settings().TimeDisplays.count[1] = 3;
  const TimeDisplayRows before = Settings().TimeDisplays;
  Command(33802);
  EXPECT_EQ(ConfiguredTimeDisplayRow(), 2);
  EXPECT_EQ(CheckOf(33802), 1);
  Command(33790);  // unit 5
  TimeDisplayRows expected = before;
  expected.rows[1][2] = 5;
  EXPECT_EQ(Settings().TimeDisplays, expected);
  for (unsigned id : {33803u, 33804u}) {
    EXPECT_FALSE(ui::win::IsCommandEnabled(frame_, id)) << id;
    Command(id);
    EXPECT_EQ(ConfiguredTimeDisplayRow(), 2) << id;
  }
  Command(33800);
  Command(33967);  // unit 17 into row 0 now
  expected.rows[1][0] = 17;
  EXPECT_EQ(Settings().TimeDisplays, expected);
}

// The analyser set-up files through the frame's file dialogs: a saved
// set-up loads into another analyser with its type; a file that holds none
// is refused and changes nothing; a save that cannot be written says so
// and leaves the old file as it was.
TEST_F(AnalyserCommandsTest, SetUpFilesSaveAndLoadThroughTheFileDialogs) {
  std::string chosen;
  std::vector<ui::DialogQuestion::Kind> kinds;
  std::vector<std::string> proposed, titles, filters;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind == ui::DialogQuestion::Kind::kFileOpen || q.kind == ui::DialogQuestion::Kind::kFileSave) {
      kinds.push_back(q.kind);
      proposed.push_back(q.initialName);
      titles.push_back(q.text);
      filters.push_back(q.filter);
      q.paths = {chosen};
      return 1;
    }
    shown_.push_back(q.text);
    return 1;
  });
  const std::string dir = rx::ScratchFolder() + "/rx-framecmd-" + std::to_string(getpid()) + "-vis";
  std::filesystem::create_directories(dir);
  record_.type = 4;
  record_.flags = 0x12;
  record_.analyzerBands = 300;
  record_.fftSize = 8192;
  chosen = dir + "/spectrum.vis";
  Command(33860);
  ASSERT_EQ(kinds, std::vector<ui::DialogQuestion::Kind>{ui::DialogQuestion::Kind::kFileSave});
  EXPECT_EQ(proposed.back(), "preset.vis");
  EXPECT_EQ(titles.back(), "Save Visualization Setup");
  EXPECT_EQ(filters.back(), "Visualization files (*.vis)|*.vis|All files (*.*)|*.*||");
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  const std::string saved = [&] {
    std::ifstream in(chosen, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_NE(saved.find("8192"), std::string::npos) << saved;

  // Into a peak meter: the type switches first, the rest follows.
  record_ = VisuSettings{};
  record_.type = 2;
  Command(33859);
  EXPECT_EQ(kinds.back(), ui::DialogQuestion::Kind::kFileOpen);
  EXPECT_EQ(titles.back(), "Load Visualization Setup");
  EXPECT_EQ(filters.back(), "Visualization files (*.vis)|*.vis|All files (*.*)|*.*||");
  EXPECT_EQ(types_, std::vector<int>{4});
  EXPECT_EQ(record_.analyzerBands, 300);
  EXPECT_EQ(record_.fftSize, 8192);
  EXPECT_EQ(applied_, std::vector<int>{0});

  // A file without a set-up: told, nothing applied.
  chosen = File("empty.vis", "[Other]\r\nKey=1\r\n");
  const VisuSettings held = record_;
  applied_.clear();
  Command(33859);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("holds no visualisation settings"), std::string::npos) << shown_[0];
  EXPECT_EQ(record_, held);
  EXPECT_TRUE(applied_.empty());

  // A save into a folder that cannot be written: told, the old file kept.
  shown_.clear();
  const std::string locked = dir + "/locked";
  std::filesystem::create_directories(locked);
  chosen = locked + "/spectrum.vis";
  std::ofstream(chosen) << "old";
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(locked.c_str(), W_OK) != 0) {  // not as root
    Command(33860);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_NE(shown_[0].find("could not be written"), std::string::npos) << shown_[0];
    std::ifstream in(chosen);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(dir);
}

// The Window menu's horizontal tiling keeps each project window's
// placement; the restore item puts the windows back there. A project
// opened after the tiling has no placement kept and stays where it is.
TEST_F(FrameCommandsTest, TilingKeepsThePlacementsAndRestoreGivesThemBack) {
  WaveProjectMode waveWindows;  // the dropped files in windows of their own
  ForgetProjectPlacements();
  EXPECT_FALSE(ui::win::IsCommandEnabled(frame_, 33021));
  const auto frameOf = [](ProjektInfo* p) { return ::GetParent(GetProjectViewWindow(p)); };
  const auto rectOf = [](HWND h) {
    WINDOWPLACEMENT wp{};
    (void)::GetWindowPlacement(h, &wp);
    return wp.rcNormalPosition;
  };
  // One window of each project list: an arrangement and a wave project.
  ProjektInfo* a = NewVirtualProject();
  ASSERT_NE(ShowProjectInWindow(a), nullptr);
  OpenDroppedFile(Wav("placed.wav"), false);
  ui::testing::Pump();
  ProjektInfo* b = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(GetProjectViewWindow(b), nullptr);
  ::MoveWindow(frameOf(a), 10, 20, 300, 200, TRUE);
  ::MoveWindow(frameOf(b), 50, 70, 250, 150, TRUE);
  const RECT placedA = rectOf(frameOf(a)), placedB = rectOf(frameOf(b));

  Command(ID_WINDOW_TILE_HORZ);
  EXPECT_TRUE(ProjectPlacementsStored());
  const RECT tiledA = rectOf(frameOf(a)), tiledB = rectOf(frameOf(b));
  EXPECT_FALSE(tiledA.left == placedA.left && tiledA.top == placedA.top && tiledA.right == placedA.right)
      << "tiled";
  EXPECT_EQ(tiledA.right - tiledA.left, tiledB.right - tiledB.left) << "one above the other, as wide";
  EXPECT_TRUE(ui::win::IsCommandEnabled(frame_, 33021));

  OpenDroppedFile(Wav("later.wav"), false);
  ui::testing::Pump();
  ProjektInfo* later = nullptr;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p != nullptr; p = ListNextAs(p))
    if (p != b) later = p;
  ASSERT_NE(later, nullptr);
  ASSERT_NE(GetProjectViewWindow(later), nullptr);
  ::MoveWindow(frameOf(later), 5, 5, 200, 100, TRUE);
  const RECT placedLater = rectOf(frameOf(later));

  Command(33021);
  const RECT backA = rectOf(frameOf(a)), backB = rectOf(frameOf(b)), laterNow = rectOf(frameOf(later));
  EXPECT_EQ(std::vector<LONG>({backA.left, backA.top, backA.right, backA.bottom}),
            std::vector<LONG>({placedA.left, placedA.top, placedA.right, placedA.bottom}));
  EXPECT_EQ(std::vector<LONG>({backB.left, backB.top, backB.right, backB.bottom}),
            std::vector<LONG>({placedB.left, placedB.top, placedB.right, placedB.bottom}));
  EXPECT_EQ(std::vector<LONG>({laterNow.left, laterNow.top, laterNow.right, laterNow.bottom}),
            std::vector<LONG>({placedLater.left, placedLater.top, placedLater.right, placedLater.bottom}));
  ForgetProjectPlacements();
}

// "Restore original program settings" asks for the restart and closes the frame.
TEST_F(FrameCommandsTest, RestoringDefaultsRequestsTheRestartAndCloses) {
  RestartRequested = 0;
  const HWND frame = frame_->m_hWnd;  // the closed frame deletes itself
  Command(42341);
  EXPECT_EQ(RestartRequested & 1, 1u);
  EXPECT_FALSE(::IsWindow(frame)) << "the frame closed";
  RestartRequested = 0;
  frame_ = nullptr;
}

// The two new arrangements: the empty one of the start and the
// new-arrangement command, ten minutes long, and the one of a track
// template, 441000 samples; both 44100 Hz with two tracks at tempo 120 and
// 384 ticks a quarter, named after what made them.
TEST_F(FrameCommandsTest, NewArrangementsTakeTheirRateLengthTempoAndName) {
  struct Case {
    const char* what;
    std::function<ProjektInfo*()> make;
    int64_t length;
    const char* name;
  };
  const Case cases[] = {
      {"the empty arrangement", [] { return NewVirtualProject(); }, 44100LL * 600, "Project"},
      {"an arrangement from a track template", [] { return CreateVirtualProject(0); }, 441000, "NEW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseAllProjekte(0);
    ui::testing::Pump();
    ProjektInfo* a = c.make();
    ASSERT_NE(a, nullptr);
    ui::testing::Pump();
    EXPECT_EQ(a->pi_Kind, kProjektVirtual);
    EXPECT_EQ(a->pi_Rate, 44100);
    EXPECT_EQ(a->pi_Length, c.length);
    EXPECT_EQ(a->pi_Tempo, 120.0);
    EXPECT_EQ(a->pi_TicksPerQuarter, 384);
    EXPECT_EQ(a->pi_Mode, 2);
    EXPECT_EQ(std::string(a->pi_Name).rfind(c.name, 0), 0u) << a->pi_Name;
  }
  CloseAllProjekte(0);
  ui::testing::Pump();
}

// A new arrangement, as the start and the new-arrangement command make it,
// begins its history with its first state: the first edit in it (a volume
// typed into a track header) is undone by the Undo command and done again
// by Redo; a second Undo has nothing left to undo and leaves it so.
TEST_F(FrameCommandsTest, TheFirstEditOfANewArrangementIsUndoneAndRedone) {
  struct Case {
    const char* what;
    std::function<ProjektInfo*()> make;
  };
  const Case cases[] = {
      {"the empty arrangement", [] { return NewVirtualProject(); }},
      {"an arrangement from a track template", [] { return CreateVirtualProject(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseAllProjekte(0);
    ui::testing::Pump();
    ProjektInfo* a = c.make();
    ASSERT_NE(a, nullptr);
    ui::testing::Pump();
    CVel4View* view = GetProjectView(a);
    ASSERT_NE(view, nullptr);
    ::MoveWindow(::GetParent(view->m_hWnd), 0, 0, 800, 500, TRUE);
    view->RunLayout();
    SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples);
    ASSERT_NE(t, nullptr);
    const int32_t first = t->si_MixSettings.volume;
    ASSERT_EQ(OpenTrackValueEditor(view, 0, kValueEditVolume), 1);
    ::SetWindowText(GetValueEditorWindow(view), "-6");
    ui::testing::Key(VK_RETURN);
    ui::testing::Pump();
    ASSERT_EQ(GetValueEditorWindow(view), nullptr);
    const int32_t edited = t->si_MixSettings.volume;
    ASSERT_NE(edited, first);
    SetActiveProject(a);
    Command(kCmdUndo);
    EXPECT_EQ(t->si_MixSettings.volume, first) << "Undo took the first edit back";
    Command(kCmdRedo);
    EXPECT_EQ(t->si_MixSettings.volume, edited) << "Redo did it again";
    Command(kCmdUndo);
    Command(kCmdUndo);
    EXPECT_EQ(t->si_MixSettings.volume, first) << "nothing older to go back to";
    Command(kCmdRedo);
    EXPECT_EQ(t->si_MixSettings.volume, edited);
  }
}

}  // namespace
}  // namespace rx
