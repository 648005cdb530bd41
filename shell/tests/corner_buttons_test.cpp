// The project window's own buttons under the program's main frame: the
// tool modes in pane 0's ruler, the command buttons and the external
// editor at the bottom right of the last pane, the output button of each
// track header. Every press goes through the real window and its command
// through the frame, as a user's click does; the project shows the result.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/tests/edit_object_util.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "engine/project/undo.h"
#include "engine/project/viewmap.h"
#include "engine/projectfile/project_binding.h"
#include "engine/tests/import_test_util.h"
#include "io/mixer/skin_elements.h"
#include "platform/audio/wave_device.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "shell/dialogs/tooltip.h"
#include "shell/document/device_commands.h"
#include "shell/services/project_view.h"
#include "shell/services/runtime.h"
#include "shell/services/track_cursor.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/button_tips.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/header_buttons.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/popup_builders.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/track_header_values.h"
#include "shell/view/vel4_view.h"
#include "shell/view/view_skin.h"
#include "shell/view/view_state_slots.h"
#include "shell/view/corner_buttons.h"

namespace rx {
namespace {

namespace ut = ui::testing;

POINT Centre(const ViewButton& b) { return POINT{b.x + b.width / 2, b.y + b.height / 2}; }

class WindowButtons : public ProjectFrameTest {
 protected:
  WindowButtons() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    if (HasFatalFailure()) return;
    ui::InstallQtUserBridge();
    // Room for the project windows the tests size: a press outside the
    // frame would reach no window.
    frame_->MoveWindow(0, 0, 1200, 900);
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
    kept_ = Settings();
    Settings().MouseMode = kModeRange;
    Settings().MouseModeOld = 0;
    Settings().ExternalProgramName1.clear();
    SetToolModeIndex(0);
  }
  void TearDown() override {
    ui::SetDialogAnswerer({});
    audio::SetWaveDevices({});
    for (int id : {91, 92, 93, 94, 95, 96, 97, 99, 100, 101}) SetViewSkinElementMissing(id, false);
    Settings() = kept_;
    SetToolModeIndex(0);
    ProjectFrameTest::TearDown();
  }
  // The project's window with a client area of w x h, laid out.
  CVel4View* Show(ProjektInfo* p, int w, int h) {
    Windowed(p);
    CVel4View* view = GetProjectView(p);
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return nullptr;
    HWND child = ::GetParent(view->m_hWnd);
    RECT outer{}, client{};
    ::GetWindowRect(child, &outer);
    ::GetClientRect(view->m_hWnd, &client);
    ::MoveWindow(child, 0, 0, outer.right - outer.left + w - client.right, outer.bottom - outer.top + h - client.bottom,
                 TRUE);
    ::UpdateWindow(view->m_hWnd);
    ut::Pump();
    view->RunLayout();
    return view;
  }
  void Press(CVel4View* view, const ViewButton& b) {
    ut::Advance(1000);
    ut::Click(view->m_hWnd, Centre(b));
    ut::Pump();
    ut::Pump();
  }

  ProgramSettings kept_;
  std::vector<std::string> shown_;
};

// The layout places the tool modes in pane 0's ruler, right-aligned and
// in their order, and the command buttons left of the last pane's zoom
// buttons, the time fields stopping before them. A press on each runs its
// command through the frame: the mode, the stereo display, the surround
// (not in this version: the user is told), the volume curve, the external
// editor (which, with no object selected, selects the track's first). A
// mode's button shows checked afterwards.
TEST_F(WindowButtons, EachButtonStandsBesideThePanesAndItsPressRunsItsCommand) {
  ProjektInfo* source = Ramp("source", 44100);
  ProjektInfo* vip = Arrangement("buttons", 2, 44100, 400000);
  PlayListEntry* object = edittest::PlaceObject(vip, source, 0, 1000, 0, 20000, false);
  ASSERT_NE(object, nullptr);
  CVel4View* view = Show(vip, 760, 420);
  ASSERT_NE(view, nullptr);
  (void)SelectCurrentTrack(vip, 0, 0, 0);
  ViewButtonGroups* g = GetViewButtons(vip);
  const PaneLayout layout = LayoutProjectWindow(vip, [&] {
    RECT c{};
    ::GetClientRect(view->m_hWnd, &c);
    return c;
  }());
  view->RunLayout();
  const RECT& pane = layout.panes[0];
  for (int i = 9; i <= 14; ++i) {
    SCOPED_TRACE(i);
    const ViewButton& b = g->window[i];
    ASSERT_GT(b.height, 0);
    EXPECT_GE(b.y, pane.top - kRulerHeight);
    EXPECT_LE(b.y + b.height, pane.top);
    if (i > 9) {
      EXPECT_LT(g->window[i - 1].x + g->window[i - 1].width, b.x) << "in their order";
    }
  }
  EXPECT_EQ(g->window[14].x + g->window[14].width, pane.right - 3) << "the last one at the pane's right end";
  EXPECT_EQ(g->window[15].height, 0) << "the pane's own track-count button stands for it";
  int leftmostZoom = pane.right;
  for (int kind = 0; kind < kPaneButtonKinds; ++kind) {
    if (g->pane[kind][0].height > 0) leftmostZoom = std::min(leftmostZoom, static_cast<int>(g->pane[kind][0].x));
  }
  const ViewButton* row[4] = {&g->headerRow[11], &g->window[16], &g->window[17], &g->window[18]};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(row[i]->height, 0);
    if (i > 0) {
      EXPECT_LT(row[i - 1]->x + row[i - 1]->width, row[i]->x);
    }
  }
  EXPECT_LT(g->window[18].x + g->window[18].width, leftmostZoom);
  for (const ViewButton& field : g->timeField[0]) {
    if (field.height > 0) {
      EXPECT_LT(field.x + field.width, g->headerRow[11].x) << "a time field under a button";
    }
  }

  struct Case {
    const char* what;
    const ViewButton* button;
    std::function<void()> expect;
  };
  const auto mode = [&](int want, int tool) {
    return [&, want, tool] {
      EXPECT_EQ(Settings().MouseMode & want, want);
      EXPECT_EQ(GetToolModeIndex(), tool);
      for (int i = 0; i < 6; ++i) EXPECT_EQ((g->window[9 + i].flags & kViewButtonChecked) != 0, i == tool) << i;
    };
  };
  SampleInfo* first = GetTrackByIndex(vip, 0);
  const uint32_t volumeShown = first->si_MixFlags & kTrackEnvelopeBits[0];
  const Case cases[] = {
      {"object and volume mode", &g->window[9], mode(kModeCurveObject, 0)},
      {"zoom mode", &g->window[10], mode(kModeZoom, 1)},
      {"cut mode", &g->window[11], mode(kModeCut, 2)},
      {"erase mode", &g->window[12], mode(kModeDelete, 3)},
      {"resample mode", &g->window[13], mode(kModeStretch, 4)},
      {"volume drawing", &g->window[14], mode(kModeVolumeDraw, 5)},
      {"stereo display", &g->window[16],
       [&] {
         EXPECT_EQ(vip->pi_ViewOptionSet, 1);
         EXPECT_NE(static_cast<uint32_t>(Settings().NewVipFlags) & kNewVipStereoDisplay, 0u);
         EXPECT_NE(g->window[16].flags & kViewButtonChecked, 0);
       }},
      {"stereo display again", &g->window[16],
       [&] {
         EXPECT_EQ(vip->pi_ViewOptionSet, 0);
         EXPECT_EQ(static_cast<uint32_t>(Settings().NewVipFlags) & kNewVipStereoDisplay, 0u);
       }},
      {"surround", &g->window[17],
       [&] {
         ASSERT_EQ(shown_.size(), 1u);
         EXPECT_NE(shown_[0].find("surround panner"), std::string::npos) << shown_[0];
       }},
      {"volume curve", &g->window[18],
       [&] {
         EXPECT_NE(first->si_MixFlags & kTrackEnvelopeBits[0], volumeShown);
         EXPECT_EQ((g->window[18].flags & kViewButtonChecked) != 0, (first->si_MixFlags & kTrackEnvelopeBits[0]) != 0);
       }},
      {"external editor", &g->headerRow[11],
       [&] {
         EXPECT_NE(object->ple_Flags & kObjectSelected, 0u) << "the track's first object, for the editor";
         EXPECT_EQ(g->headerRow[11].flags & kViewButtonPressed, 0) << "released again";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings().MouseMode = kModeRange;
    shown_.clear();
    const RangeInfo range = vip->pi_RangeInfo;
    view->RunLayout();
    Press(view, *c.button);
    c.expect();
    EXPECT_EQ(vip->pi_RangeInfo.ri_Left, range.ri_Left) << "no gesture started under the button";
    EXPECT_EQ(vip->pi_RangeInfo.ri_Right, range.ri_Right);
  }

  // Under a modal state the modes and the editor stay; the stereo display,
  // only a way of looking, still switches.
  Settings().MouseMode = kModeRange;
  {
    ModalGuard modal;
    ClickWindowButtons(vip, Centre(g->window[10]).x, Centre(g->window[10]).y, MK_LBUTTON);
    ClickWindowButtons(vip, Centre(g->window[16]).x, Centre(g->window[16]).y, MK_LBUTTON);
    ut::Pump();
  }
  ut::Pump();
  EXPECT_EQ(Settings().MouseMode, kModeRange);
  EXPECT_EQ(vip->pi_ViewOptionSet, 1);
}

// A wave window has the same buttons; with two panes the command buttons
// go to the lower one. A button the skin leaves out is not placed, the
// others close up, and it has no tip.
TEST_F(WindowButtons, TheSkinDecidesWhichButtonsAreThereAndTheLastPaneHoldsTheCommands) {
  ProjektInfo* wave = Wave("wave buttons", 100000, 44100, 16, kSiRam | kSiStereo, 2);
  CVel4View* view = Show(wave, 700, 400);
  ASSERT_NE(view, nullptr);
  ViewButtonGroups* g = GetViewButtons(wave);
  for (int i : {9, 14, 16, 17, 18}) EXPECT_GT(g->window[i].height, 0) << i;
  EXPECT_GT(g->headerRow[11].height, 0);
  wave->pi_Displays = 2;
  RECT client{};
  ::GetClientRect(view->m_hWnd, &client);
  const PaneLayout two = LayoutProjectWindow(wave, client);
  view->RunLayout();
  for (int i = 16; i <= 18; ++i) {
    EXPECT_GE(g->window[i].y, two.panes[1].top) << i;
    EXPECT_LT(g->window[i].y, two.panes[1].bottom) << i;
  }

  const int surroundX = g->window[17].x;
  const int stereoX = g->window[16].x;
  SetViewSkinElementMissing(kSkinSurroundButton, true);
  SetViewSkinElementMissing(kSkinToolModeButtons[3], true);
  view->RunLayout();
  EXPECT_EQ(g->window[17].height, 0);
  EXPECT_EQ(g->window[12].height, 0);
  EXPECT_EQ(g->window[16].x, surroundX) << "the stereo button moved into the gap";
  EXPECT_GT(g->window[16].x, stereoX);
  const CToolTip* tip = GetViewToolTip(wave);
  for (int i = 0; i < tip->ToolCount(); ++i) {
    EXPECT_NE(tip->ToolAt(i).type, 33796) << "a hidden button's tool";
    EXPECT_NE(tip->ToolAt(i).type, 33758) << "a hidden button's tool";
  }
  // A press where the hidden button was is the stereo button's now.
  EXPECT_TRUE(HitViewButton(&g->window[16], surroundX + 2, g->window[16].y + 2));
  EXPECT_FALSE(HitViewButton(&g->window[17], surroundX + 2, g->window[16].y + 2));
}

// The output button of a header shows the track's device (its number in the
// output list) or bus; its popup lists the devices and the buses after the
// track with the track's choice checked; a choice routes the track through
// the document's command, and an index beyond its list does nothing.
TEST_F(WindowButtons, TheOutputButtonListsTheDevicesAndBusesWithTheChoiceChecked) {
  audio::SetWaveDevices({{audio::MakeNullOutput(), audio::MakeNullOutput(), audio::MakeNullOutput()},
                         {audio::MakeNullInput()}});
  ProjektInfo* vip = Arrangement("outputs", 3, 44100, 400000);
  while (vip->pi_Mode < 3) ASSERT_NE(CreateTrackLike(vip, GetTrackByIndex(vip, 0)), nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 3;
  SampleInfo* bus = GetTrackByIndex(vip, 2);
  bus->si_TrackFlags |= kBusSubmix;
  bus->si_TrackName[0] = '\0';
  CVel4View* view = Show(vip, 700, 560);
  ASSERT_NE(view, nullptr);
  SampleInfo* t = GetTrackByIndex(vip, 0);
  t->si_OutputNumber = 1;
  view->RunLayout();
  ViewButton* b = GetTrackHeaderButtons(vip, t);
  // The track's button (an undo gives the track a record of its own).
  const auto output = [&]() -> const ViewButton& { return GetTrackHeaderButtons(vip, t)[kHbOutput]; };
  ASSERT_GT(output().height, 0);
  // A tall header: the output and the type in a row of their own under the
  // record device.
  EXPECT_GT(output().y, b[kHbRecordDevice].y + b[kHbRecordDevice].height);
  EXPECT_EQ(output().y, b[kHbTrackType].y);
  EXPECT_LT(output().x + output().width, b[kHbTrackType].x);

  struct Label {
    int32_t device;
    uint32_t busFlag;
    const char* text;
  };
  for (const Label& l : {Label{0, 0, "Out 1"}, Label{2, 0, "Out 5"}, Label{-1, 0, "Out -"}, Label{2, kBusToSubmix, "B 3"}}) {
    t->si_OutputNumber = l.device;
    t->si_TrackFlags = (t->si_TrackFlags & ~kBusToSubmix) | l.busFlag;
    EXPECT_EQ(TrackOutputLabel(t), l.text);
  }
  t->si_OutputNumber = 1;
  t->si_TrackFlags &= ~kBusToSubmix;

  // The popup as the button makes it: three devices, a separator, the bus.
  (void)SelectCurrentTrack(vip, 0, 0, 0);
  HMENU menu = MakeOutputPopup(vip, 0, -1, 0, kTrackOutputMenu);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(::GetMenuItemCount(menu), 5);
  const UINT ids[5] = {34000, 34001, 34002, 0, 36400};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    if (ids[i] == 0) {
      EXPECT_NE(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR, 0u);
      continue;
    }
    EXPECT_EQ(::GetMenuItemID(menu, i), ids[i]);
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    EXPECT_EQ((state & MF_CHECKED) != 0, ids[i] == 34001) << "the track's device";
    EXPECT_EQ(state & MF_GRAYED, 0u);
  }
  char text[64] = {};
  ::GetMenuString(menu, 4, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, " 3: (Submix Bus 1)");
  ::DestroyMenu(menu);
  EXPECT_FALSE(ShowOutputPopup(vip, TPM_LEFTBUTTON, POINT{20, 20}, nullptr, 0, -1, 0, "POPUP_NONE"))
      << "a menu nobody has";

  // Through the button: Down four times past the separator to the bus, Enter.
  const auto choose = [&](int downs) {
    bool up = false;
    {
      ut::ModalGuard guard([&](HWND) {
        up = up || GetTrackingMenuWindow() != nullptr;
        for (int k = 0; k < downs; ++k) ut::Key(VK_DOWN);
        ut::Key(VK_RETURN);
      });
      Press(view, output());
    }
    ut::Pump();
    return up;
  };
  EXPECT_TRUE(choose(4));
  EXPECT_EQ(GetTrackSubmixTarget(nullptr, t), 3) << "routed into the bus of track 3";
  EXPECT_EQ(TrackOutputLabel(t), "B 3");
  // One undo step gives the device back.
  ASSERT_GE(UndoProjektStep(vip, 0), 0);
  t = GetTrackByIndex(vip, 0);
  EXPECT_EQ(t->si_TrackFlags & kBusToSubmix, 0u);
  EXPECT_EQ(t->si_OutputNumber, 1);
  view->RunLayout();
  EXPECT_TRUE(choose(3));
  EXPECT_EQ(t->si_OutputNumber, 2) << "the third device";
  EXPECT_EQ(t->si_TrackFlags & kBusToSubmix, 0u);

  // Indexes beyond the lists: nothing changes, the items are disabled.
  for (UINT id : {34003u, 34127u, 36401u, 36527u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(RunDeviceListCommand(vip, id), 0);
    EXPECT_FALSE(DeviceListCommandRule(vip, id, nullptr));
    EXPECT_EQ(t->si_OutputNumber, 2);
    EXPECT_EQ(t->si_TrackFlags & kBusToSubmix, 0u);
  }

  // Its tip names the track.
  view->RunLayout();
  ut::MouseMove(view->m_hWnd, Centre(output()));
  ut::Pump();
  const std::string tip = GetViewToolTip(vip)->ShownText();
  EXPECT_EQ(tip.substr(0, 17), "Output of track 1") << tip;
  EXPECT_TRUE(GetViewToolTip(vip)->IsTipWindowUp()) << "the tip is on the screen";
  // Over an empty lane nothing is said and the tip goes.
  const ViewMapping& lane = GetTrackByIndex(vip, 1)->si_Views[0];
  ut::MouseMove(view->m_hWnd, POINT{lane.vm_X0 + lane.vm_Width / 2, lane.vm_Y0 + lane.vm_Height / 2});
  ut::Pump();
  EXPECT_EQ(GetViewToolTip(vip)->ShownText(), "");
  EXPECT_FALSE(GetViewToolTip(vip)->IsTipWindowUp());
}


// The snapshot buttons' snapshots go into the arrangement's file and come
// back on the buttons of the window it is loaded into, sections beyond 32
// bits whole and the panes they showed with them; a deleted one does not
// come back.
TEST_F(WindowButtons, SnapshotsGoIntoTheFileAndComeBackOnTheButtons) {
  const std::string path = importtest::TempPath("snapshots.VIP");
  const int64_t length = 9000000000LL;
  ProjektInfo* vip = Arrangement("snapshots", 2, 44100, length);
  CVel4View* view = Show(vip, 700, 420);
  ASSERT_NE(view, nullptr);
  const auto section = [](ProjektInfo* p, int pane, int64_t from, int64_t to) {
    ViewMapping* m = GetMasterMapping(p, pane);
    m->vm_First = from;
    m->vm_Last = to;
    ApplyPaneSection(p, pane, 0, 0);
  };
  vip->pi_Displays = 2;
  view->RunLayout();
  section(vip, 0, 5000000000LL, 5500000000LL);
  section(vip, 1, 100, 200000);
  TrackSnapshotCommand(vip, 1, 1);
  vip->pi_Displays = 1;
  view->RunLayout();
  section(vip, 0, 4000000000LL, 4200000000LL);
  ViewSnapshotCommand(vip, 2, 1);
  ViewSnapshotCommand(vip, 3, 1);
  ViewSnapshotCommand(vip, 3, -1);
  ASSERT_EQ(projectfile::WriteProjektFile(vip, path, false, 0, nullptr), 1);
  CloseProjekt(vip, 0);
  ut::Pump();

  ProjektInfo* back = projectfile::LoadPlayListProjekt(path, false, true, nullptr);
  ASSERT_NE(back, nullptr);
  CVel4View* again = Show(back, 700, 420);
  ASSERT_NE(again, nullptr);
  ViewButtonGroups* g = GetViewButtons(back);
  struct Held {
    int button;
    bool held;
  };
  for (const Held& h : {Held{0, false}, Held{1, true}, Held{4, false}, Held{6, true}, Held{7, false}}) {
    EXPECT_EQ((g->window[h.button].flags & 0x2) != 0, h.held) << h.button;
  }
  EXPECT_TRUE(HasTrackSnapshot(back, 1));
  EXPECT_TRUE(HasViewSnapshot(back, 2));
  EXPECT_FALSE(HasViewSnapshot(back, 3)) << "deleted before the save";

  Settings().ZoomStatusStoreFlags = 0x3000;
  Settings().StatusStoreFlags = 0x3000;
  section(back, 0, 0, 1000);
  ViewSnapshotCommand(back, 2, 0);
  EXPECT_EQ(GetMasterMapping(back, 0)->vm_First, 4000000000LL);
  EXPECT_EQ(GetMasterMapping(back, 0)->vm_Last, 4200000000LL);
  TrackSnapshotCommand(back, 1, 0);
  EXPECT_EQ(back->pi_Displays, 2) << "the panes it was stored with";
  EXPECT_EQ(GetMasterMapping(back, 0)->vm_First, 5000000000LL);
  EXPECT_EQ(GetMasterMapping(back, 0)->vm_Last, 5500000000LL);
  EXPECT_EQ(GetMasterMapping(back, 1)->vm_Last, 200000);
  ::unlink(path.c_str());
}

}  // namespace
}  // namespace rx
