// The automation lane list: empty with the shipped table, opened afresh
// for the selected object by its command, not at all without an object or
// a project in the mixer; with listed rows the check boxes switch the
// lanes on and off and a click steps how a lane is shown.
#include "effectui/dialogs/dynamic_fx_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "effects/tests/wave_layouts.h"
#include "effectui/services/effect_dialog_commands.h"
#include "engine/playback/object_positions.h"
#include "engine/project/project_io.h"
#include "engine/services/automation_store.h"
#include "engine/playback/playback_globals.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"
#include "guikit/tests/recorded_controls.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx;

class LaneList : public wavetest::RangeRunTest {
 protected:
  LaneList() : RangeRunTest("lanelist") {}
  void SetUp() override {
    ui::testing::ResetEnvironment();
    RangeRunTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(main_.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 100, 50, 800, 600, nullptr, nullptr));
    app_.m_pMainWnd = &main_;
    source_ = wavetest::MakeLayout(Folder(), "source.rap", 1, 5000, 16, wavetest::Units::kSixteenBit,
                                   [](int, int64_t i) { return static_cast<double>(i % 100); });
    NewProjectRequest r;
    r.kind = kProjektVirtual;
    r.length = 5000;
    r.rate = 44100;
    r.channels = 1;
    r.flags = kSiRam | kSiMono;
    r.name = "mix.VIP";
    r.folder = Folder();
    arrangement_ = CreateProjekt(&r);
    ASSERT_TRUE(source_ && arrangement_);
    SampleInfo* track = ListFirstAs<SampleInfo>(&arrangement_->pi_Samples);
    first_ = projecttest::PlaceObject(track, source_, 0, 1000);
    second_ = projecttest::PlaceObject(track, source_, 2000, 3000);
    ASSERT_TRUE(first_ && second_);
    SelectProjectMixState(arrangement_);
  }
  void TearDown() override {
    CloseAutomationLaneList();
    ui::testing::Pump();
    SelectProjectMixState(nullptr);
    app_.m_pMainWnd = nullptr;
    main_.DestroyWindow();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    RangeRunTest::TearDown();
  }
  static void Select(PlayListEntry* o, bool on) {
    o->ple_Flags = on ? (o->ple_Flags | kObjectSelected) : (o->ple_Flags & ~kObjectSelected);
  }
  // A press on an item's check box or text, or beside the items.
  static void Press(CDynamicFXDlg* w, int item, bool onBox, UINT msg = WM_LBUTTONDOWN) {
    HWND list = w->list().GetSafeHwnd();
    RECT r{};
    int x = 100, y = 140;
    if (item >= 0) {
      r.left = LVIR_BOUNDS;
      ASSERT_TRUE(SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)));
      x = onBox ? r.left + 4 : r.left + 60;
      y = (r.top + r.bottom) / 2;
    }
    SendMessage(list, msg, 0, MAKELPARAM(x, y));
    if (msg == WM_LBUTTONDOWN) SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  static uint32_t Flags(PlayListEntry* o, int32_t lane) {
    const RubberBand* b = FindAutomationLane(o, lane);
    return b != nullptr ? b->laneFlags : 0xFFFFFFFFu;
  }

  CWinApp app_{"restorix-lane-list-test"};
  CWnd main_;
  ProjektInfo* source_ = nullptr;
  ProjektInfo* arrangement_ = nullptr;
  PlayListEntry* first_ = nullptr;
  PlayListEntry* second_ = nullptr;
};

// With the table as shipped no row is offered: the list is empty and
// presses change no lane and take no snapshot.
TEST_F(LaneList, TheShippedTableListsNothingAndClicksChangeNothing) {
  Select(first_, true);
  ASSERT_EQ(RunEffectDialogCommand(arrangement_, 33054), 1);
  CDynamicFXDlg* w = OpenLaneListWindow();
  ASSERT_NE(w, nullptr);
  rx::recordedcontrols::ExpectRecordedControls(w->GetSafeHwnd(), "effectui/tests", "lane-list-opened");
  EXPECT_EQ(w->object(), first_);
  EXPECT_EQ(w->list().GetItemCount(), 0);
  const int undo = arrangement_->pi_UndoCount;
  Press(w, -1, false);
  Press(w, -1, false, WM_LBUTTONDBLCLK);
  for (int32_t lane : {0, 1, 2, 3, 6, 13}) EXPECT_EQ(FindAutomationLane(first_, lane), nullptr) << lane;
  EXPECT_EQ(arrangement_->pi_UndoCount, undo);
  // It stands at the main window's left edge, its bottom on the main window's.
  RECT frame{}, own{};
  GetWindowRect(main_.GetSafeHwnd(), &frame);
  GetWindowRect(w->GetSafeHwnd(), &own);
  EXPECT_EQ(own.left, frame.left);
  EXPECT_EQ(own.bottom, frame.bottom);
  EXPECT_TRUE(IsWindowVisible(w->GetSafeHwnd()));
}

// The command while a list is open closes it (one change counted) and
// opens a fresh one for the object selected now; closing it clears it.
TEST_F(LaneList, TheCommandWhileOpenGivesAFreshWindowForTheSelectedObject) {
  Select(first_, true);
  ASSERT_EQ(RunEffectDialogCommand(arrangement_, 33054), 1);
  CDynamicFXDlg* old = OpenLaneListWindow();
  ASSERT_NE(old, nullptr);
  HWND oldWindow = old->GetSafeHwnd();
  Select(first_, false);
  Select(second_, true);
  const int changes = arrangement_->pi_ChangeCount;
  ASSERT_EQ(RunEffectDialogCommand(arrangement_, 33054), 1);
  CDynamicFXDlg* fresh = OpenLaneListWindow();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(IsWindow(oldWindow));
  EXPECT_EQ(fresh->object(), second_);
  EXPECT_EQ(arrangement_->pi_ChangeCount, changes + 1);
  SendMessage(fresh->GetSafeHwnd(), WM_COMMAND, CDynamicFXDlg::kCloseCommand, 0);
  EXPECT_EQ(OpenLaneListWindow(), nullptr);
  EXPECT_EQ(arrangement_->pi_ChangeCount, changes + 2);
}

// Space in the list plays the mixer's project and stops it again, as it
// does everywhere in the program; the list does not take it as a press.
TEST_F(LaneList, SpacePlaysAndStopsTheMixersProject) {
  playtest::NullTransport transport;
  transport.SetUp();
  Select(first_, true);
  CDynamicFXDlg* w = OpenAutomationLaneList(first_);
  ASSERT_NE(w, nullptr);
  HWND list = w->list().GetSafeHwnd();
  SendMessage(list, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_NE(Playback().playing.load(), 0);
  EXPECT_EQ(Playback().playProject.load(), arrangement_);
  SendMessage(list, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(Playback().playing.load(), 0);
  transport.TearDown();
}

// Without a selected object, a project in the mixer or a main window the
// command opens nothing and says nothing.
TEST_F(LaneList, NothingWithoutAnObjectAMixerProjectOrAMainWindow) {
  const struct {
    const char* what;
    bool selected, mixer, main;
  } cases[] = {{"no object selected", false, true, true}, {"no mixer project", true, false, true},
               {"no main window", true, true, false}, {"a wave project", true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Select(first_, c.selected);
    SelectProjectMixState(c.mixer ? arrangement_ : nullptr);
    app_.m_pMainWnd = c.main ? &main_ : nullptr;
    bridge_.ClearQuestions();
    const bool wave = std::string(c.what) == "a wave project";
    EXPECT_EQ(RunEffectDialogCommand(wave ? source_ : arrangement_, 33054), 0);
    EXPECT_EQ(OpenLaneListWindow(), nullptr);
    EXPECT_TRUE(bridge_.Questions().empty());
  }
  app_.m_pMainWnd = &main_;
  SelectProjectMixState(arrangement_);
}

// With rows listed: an active lane is checked, a shown one selected; the
// check box of a clear item makes and activates the lane (a snapshot)
// and shows it; a press on the text steps shown -> second state -> not
// shown; the check box of a checked item deactivates it; a double click on
// the box toggles the mark alone.
TEST_F(LaneList, ListedRowsSwitchAndStepTheirLanes) {
  std::vector<LaneTableRow> rows(ShippedLaneRows().begin(), ShippedLaneRows().end());
  ASSERT_EQ(rows.size(), 13u);
  rows[1].listed = 1;  // lane 0
  rows[2].listed = 1;  // lane 1
  rows[2].nameString = 21602;
  rows[3].listed = 1;  // lane 2, of another kind
  rows[3].group = 7;
  RubberBand* shown = FindAutomationLane(first_, 1, true);
  ASSERT_NE(shown, nullptr);
  shown->laneFlags = 0x1 | 0x2;
  Select(first_, true);
  CDynamicFXDlg* w = OpenAutomationLaneList(first_, rows);
  ASSERT_NE(w, nullptr);
  CRFXListCtrl& list = w->list();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_FALSE(list.IsChecked(0));
  EXPECT_TRUE(list.IsChecked(1));
  EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
  EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));

  struct Step {
    const char* what;
    int item;
    bool onBox;
    UINT msg;
    uint32_t lane0, lane1;  // flags afterwards (0xFFFFFFFF: no lane)
    bool checked0, checked1;
    int snapshots;  // undo steps the press takes: one a switch
  };
  const Step steps[] = {
      {"box of the clear item", 0, true, WM_LBUTTONDOWN, 0x3, 0x3, true, true, 1},
      {"text: second state", 0, false, WM_LBUTTONDOWN, 0x13, 0x3, true, true, 0},
      {"text: not shown", 0, false, WM_LBUTTONDOWN, 0x12, 0x3, true, true, 0},
      {"text: shown again", 0, false, WM_LBUTTONDOWN, 0x3, 0x3, true, true, 0},
      {"box of a checked item", 1, true, WM_LBUTTONDOWN, 0x3, 0x1, true, false, 1},
      {"double click on the box", 1, true, WM_LBUTTONDBLCLK, 0x3, 0x1, true, true, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const int undo = arrangement_->pi_UndoCount;
    Press(w, s.item, s.onBox, s.msg);
    EXPECT_EQ(Flags(first_, 0), s.lane0);
    EXPECT_EQ(Flags(first_, 1), s.lane1);
    EXPECT_EQ(list.IsChecked(0), s.checked0);
    EXPECT_EQ(list.IsChecked(1), s.checked1);
    EXPECT_EQ(arrangement_->pi_UndoCount - undo, s.snapshots);
  }
  // Deactivating the first; a press beside the items selects them all.
  Press(w, 0, true);
  EXPECT_EQ(Flags(first_, 0) & 0x2, 0u);
  EXPECT_FALSE(list.IsChecked(0));
  Press(w, -1, false);
  EXPECT_EQ(list.GetSelectedCount(), 2u);
  EXPECT_EQ(FindAutomationLane(first_, 2), nullptr) << "a row of another kind is not offered";
}

}  // namespace
