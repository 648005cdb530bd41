// The project window's own buttons under the program's main frame: the
// tool modes in pane 0's ruler, the command buttons and the external
// editor at the bottom right of the last pane, the output button of each
// track header. Every press goes through the real window and its command
// through the frame, as a user's click does; the project shows the result.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/tests/edit_object_util.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "engine/project/undo.h"
#include "engine/project/view_options.h"
#include "engine/project/viewmap.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/tests/import_test_util.h"
#include "guikit/skin/skin_elements.h"
#include "platform/audio/wave_device.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "shell/dialogs/tooltip.h"
#include "shell/document/device_commands.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/services/track_cursor.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/tests/wave_project_mode.h"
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
#include "shell/view/track_headers.h"
#include "shell/view/markers.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/section_bars.h"
#include "engine/recording/punch_markers.h"
#include "engine/services/cd_markers.h"
#include "engine/mixing/surround_setup.h"
#include "engine/core/time_units.h"
#include "shell/services/main_frame.h"
#include "shell/view/track_switches.h"

#include <QImage>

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
  // Each pane button shown carries its sign: the zoom in and out buttons
  // "+" and "-" always, the others where the pane has them.
  const char* const signs[kPaneButtonKinds] = {"V", "2", "+", "-", "h", "v"};
  for (int kind = 0; kind < kPaneButtonKinds; ++kind) {
    if (g->pane[kind][0].height > 0) leftmostZoom = std::min(leftmostZoom, static_cast<int>(g->pane[kind][0].x));
    if (g->pane[kind][0].height > 0 || kind == 2 || kind == 3) {
      EXPECT_STREQ(g->pane[kind][0].text, signs[kind]) << "pane button " << kind;
    }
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
         // "Surround mode": the second track plays through the surround panner.
         EXPECT_TRUE(shown_.empty());
         SampleInfo* second = GetTrackByIndex(vip, 1);
         ASSERT_NE(second, nullptr);
         EXPECT_NE(second->si_MixFlags & kTrackSurround, 0u);
       }},
      {"volume curve", &g->window[18],
       [&] {
         EXPECT_NE(first->si_MixFlags & kTrackEnvelopeBits[0], volumeShown);
         EXPECT_EQ((g->window[18].flags & kViewButtonChecked) != 0, (first->si_MixFlags & kTrackEnvelopeBits[0]) != 0);
       }},
      {"external editor", &g->headerRow[11],
       [&] {
         EXPECT_NE(object->ple_Flags & kObjectSelected, 0u) << "the track's first object, for the editor";
         // Down for 100 ms, let go by the heartbeat, not by a sleep.
         EXPECT_NE(g->headerRow[11].flags & kViewButtonPressed, 0) << "still down";
         RunHeartbeat(::GetTickCount() + 100);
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
  for (const Label& l : {Label{0, 0, "Out 1"}, Label{2, 0, "Out 5"}, Label{-1, 0, "Out -"}, Label{2, kBusToSubmix, " B3"}}) {
    t->si_OutputNumber = l.device;
    t->si_TrackFlags = (t->si_TrackFlags & ~kBusToSubmix) | l.busFlag;
    EXPECT_EQ(TrackOutputLabel(t), l.text);
  }
  // A box wider than 30 px names the bus track, within 29 characters.
  SampleInfo* busTrack = GetTrackByIndex(vip, 2);
  const std::string busName = busTrack->si_TrackName;
  for (const auto& [name, text] : {std::pair{"Drums", " B3: Drums"}, std::pair{"", " B3: "},
                                   std::pair{"A bus with a much longer name", " B3: A bus with a much longer"}}) {
    std::snprintf(busTrack->si_TrackName, sizeof busTrack->si_TrackName, "%s", name);
    EXPECT_EQ(TrackOutputLabel(t, 31, vip), text);
    EXPECT_EQ(TrackOutputLabel(t, 30, vip), " B3") << "no room for the name";
  }
  std::snprintf(busTrack->si_TrackName, sizeof busTrack->si_TrackName, "%s", busName.c_str());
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
  EXPECT_EQ(TrackOutputLabel(t), " B3");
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
  // Saved in two panes: a snapshot of one keeps its one.
  vip->pi_Displays = 2;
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
  back->pi_Displays = 2;
  // Moved away from what the file's own panes brought back, so that only
  // the snapshot can put the second pane's section back.
  section(back, 1, 300, 5000);
  ViewSnapshotCommand(back, 2, 0);
  EXPECT_EQ(back->pi_Displays, 1) << "the one pane it was stored with";
  EXPECT_EQ(GetMasterMapping(back, 0)->vm_First, 4000000000LL);
  EXPECT_EQ(GetMasterMapping(back, 0)->vm_Last, 4200000000LL);
  TrackSnapshotCommand(back, 1, 0);
  EXPECT_EQ(back->pi_Displays, 2) << "the panes it was stored with";
  EXPECT_EQ(GetMasterMapping(back, 0)->vm_First, 5000000000LL);
  EXPECT_EQ(GetMasterMapping(back, 0)->vm_Last, 5500000000LL);
  EXPECT_EQ(GetMasterMapping(back, 1)->vm_First, 100);
  EXPECT_EQ(GetMasterMapping(back, 1)->vm_Last, 200000);
  ::unlink(path.c_str());
}

// What a track-state snapshot puts into the file's "stve" record of its
// pane and slot: an arrangement's visible tracks in words 8 and 12 and its
// value range in 64 and 68, a wave's value range in 8 and 12; the section
// in 16 and 20 and the used flag (pane 0 only) in 24. The loaded project
// shows it on its button again.
TEST_F(WindowButtons, ASnapshotsTracksAndValueRangeStandInTheirWordsOfTheFile) {
  const auto record = [](const std::string& bytes, int pane, int slot) -> std::string {
    for (size_t at = bytes.find("stve"); at != std::string::npos; at = bytes.find("stve", at + 4)) {
      if (at + 8 + 72 > bytes.size()) break;
      const std::string body = bytes.substr(at + 8, 72);
      if (projectfile::GetU32(reinterpret_cast<const uint8_t*>(body.data())) == static_cast<uint32_t>(pane) &&
          projectfile::GetU32(reinterpret_cast<const uint8_t*>(body.data()) + 4) == static_cast<uint32_t>(slot)) {
        return body;
      }
    }
    return {};
  };
  const auto word = [](const std::string& body, size_t offset) {
    return static_cast<int32_t>(projectfile::GetU32(reinterpret_cast<const uint8_t*>(body.data()) + offset));
  };
  struct Case {
    const char* what;
    bool arrangement;
    int32_t at8, at12, at64, at68;
  };
  const Case cases[] = {
      {"arrangement", true, 1, 3, 70, -30},
      {"wave", false, 70, -30, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = importtest::TempPath(c.arrangement ? "words.VIP" : "words.RAP");
    ProjektInfo* p = c.arrangement ? Arrangement("words", 4, 44100, 400000) : Wave("words", 400000);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(Show(p, 700, 420), nullptr);
    if (c.arrangement) {
      p->pi_VisibleStartChannels[0] = 1;
      p->pi_VisibleEndChannels[0] = 3;
    }
    ViewMapping* m = GetMasterMapping(p, 0);
    m->vm_First = 1000;
    m->vm_Last = 250000;
    m->vm_ValueTop = 70;
    m->vm_ValueBottom = -30;
    TrackSnapshotCommand(p, 2, 1);
    ASSERT_EQ(projectfile::WriteProjektFile(p, path, false, 0, nullptr), 1);
    std::string bytes;
    {
      std::FILE* f = std::fopen(path.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
      std::fclose(f);
    }
    const std::string stored = record(bytes, 0, 2);
    ASSERT_EQ(stored.size(), 72u);
    EXPECT_EQ(word(stored, 8), c.at8);
    EXPECT_EQ(word(stored, 12), c.at12);
    EXPECT_EQ(word(stored, 16), 1000);
    EXPECT_EQ(word(stored, 20), 250000);
    EXPECT_EQ(word(stored, 24), 1);
    EXPECT_EQ(word(stored, 64), c.at64);
    EXPECT_EQ(word(stored, 68), c.at68);
    const std::string empty = record(bytes, 0, 1);
    ASSERT_EQ(empty.size(), 72u);
    EXPECT_EQ(word(empty, 24), 0) << "a slot without a snapshot";
    CloseProjekt(p, 0);
    ut::Pump();
    // The loaded project has the snapshot on its button again (a wave in a
    // window of its own, not in a view).
    WaveProjectMode waveWindows;
    ProjektInfo* back = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(Show(back, 700, 420), nullptr);
    EXPECT_TRUE(HasTrackSnapshot(back, 2));
    EXPECT_FALSE(HasTrackSnapshot(back, 1));
    CloseProjekt(back, 0);
    ut::Pump();
    ::unlink(path.c_str());
  }
}

// Presses `keys` in the menu the action opens, then Enter (none: Escape);
// whether a menu was up.
bool ChooseInMenu(const std::vector<int>& keys, const std::function<void()>& open) {
  bool up = false;
  {
    ut::ModalGuard guard([&](HWND) {
      up = up || GetTrackingMenuWindow() != nullptr;
      for (int k : keys) ut::Key(k);
      ut::Key(keys.empty() ? VK_ESCAPE : VK_RETURN);
    });
    ut::Advance(1000);
    open();
    ut::Pump();
  }
  ut::Pump();
  return up;
}

std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    (void)::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    texts.emplace_back(text);
  }
  return texts;
}

// The marker bar's menu lists at most 100 markers, ids from 34300 on, the
// last one listed the hundredth, columns every 40 items of the menu; a
// punch-out marker names its kind without a name.
TEST_F(WindowButtons, TheMarkerBarListsAtMostAHundredMarkersInColumns) {
  ProjektInfo* vip = Arrangement("many markers", 2, 44100, 400000);
  ASSERT_NE(Show(vip, 760, 420), nullptr);
  for (int n = 0; n < 101; ++n) {
    MarkerListEntry* e = SetMarker(vip, n + 1, false, false, 1000 + 100 * n, false);
    ASSERT_NE(e, nullptr) << n;
    if (n == 99) e->ml_TypeBits |= kMarkerPunchOut;
  }
  HMENU menu = MakeLocatorPopup(vip);
  ASSERT_NE(menu, nullptr);
  const std::vector<std::string> texts = MenuTexts(menu);
  const int items = ::GetMenuItemCount(menu);
  const int first = items - 100;  // the first marker item
  ASSERT_GT(first, 0);
  EXPECT_NE(::GetMenuState(menu, static_cast<UINT>(first - 1), MF_BYPOSITION) & MF_SEPARATOR, 0u);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const int at = first + i;
    EXPECT_EQ(::GetMenuItemID(menu, at), kFirstMarkerItem + static_cast<UINT>(i));
    EXPECT_EQ((::GetMenuState(menu, static_cast<UINT>(at), MF_BYPOSITION) & MF_MENUBARBREAK) != 0, at % 40 == 0);
  }
  EXPECT_EQ(texts[static_cast<size_t>(items - 1)], FormatPositionInProjektUnit(vip, 1000 + 100 * 99) + "  Punch Out Marker");
  EXPECT_EQ(texts[static_cast<size_t>(items - 2)].substr(0, texts[static_cast<size_t>(items - 2)].find("  ")),
            FormatPositionInProjektUnit(vip, 1000 + 100 * 98));
  ::DestroyMenu(menu);
}

// Under the header column: the marker bar's menu lists every kind of
// marker by its position and jumps to the one chosen; the grid's menu
// switches snapping; the lock holds the markers. Each through a click on
// the real window.
TEST_F(WindowButtons, TheMarkerBarListsTheMarkersAndJumpsAndTheGridAndLockButtonsAct) {
  ProjektInfo* vip = Arrangement("markers", 2, 44100, 400000);
  CVel4View* view = Show(vip, 760, 420);
  ASSERT_NE(view, nullptr);
  struct Made {
    int64_t at;
    int kind;  // -1 plain, -2 punch-in, else the CD kind
    const char* name;
    const char* shown;
  };
  const Made made[] = {{44100, -1, "Intro", "  Marker: Intro"},
                       {88200, 0, "Song", "  CD Track Index 1   Song"},
                       {132300, 1, "Piano", "  CD Sub Index 2   Piano"},
                       {176400, 2, "Gap", "  CD Pause Index   Gap"},
                       {220500, -2, "Take", "  Punch In Marker"}};
  int n = 1;
  for (const Made& m : made) {
    MarkerListEntry* e = m.kind >= 0 ? AddCdMarker(vip, m.at, m.kind, m.name)
                                     : SetMarker(vip, n++, false, false, m.at, false);
    ASSERT_NE(e, nullptr);
    SetMarkerName(e, m.name);
    if (m.kind == -2) e->ml_TypeBits |= kMarkerPunchIn;
  }
  view->RunLayout();
  ViewButtonGroups* g = GetViewButtons(vip);
  const RECT& pane = view->Layout().panes[0];
  for (int entry : {kHeaderRowLocator, kHeaderRowGrid, kHeaderRowMarkerLock}) {
    SCOPED_TRACE(entry);
    const ViewButton& b = g->headerRow[entry];
    ASSERT_GT(b.height, 0);
    EXPECT_LT(b.x + b.width, pane.left) << "under the header column";
    EXPECT_EQ(b.y + b.height, pane.bottom - 1) << "in the pane's bottom margin";
  }

  HMENU menu = MakeLocatorPopup(vip);
  ASSERT_NE(menu, nullptr);
  const std::vector<std::string> texts = MenuTexts(menu);
  const int items = ::GetMenuItemCount(menu);
  ASSERT_GE(items, 6);
  EXPECT_NE(::GetMenuState(menu, static_cast<UINT>(items - 6), MF_BYPOSITION) & MF_SEPARATOR, 0u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const int at = items - 5 + i;
    EXPECT_EQ(texts[static_cast<size_t>(at)], FormatPositionInProjektUnit(vip, made[i].at) + made[i].shown);
    EXPECT_EQ(::GetMenuItemID(menu, at), kFirstMarkerItem + static_cast<UINT>(i));
  }
  EXPECT_NE(FindMenuWithCommand(menu, 33150), nullptr) << "its own items stand above";
  ::DestroyMenu(menu);

  // The last item, chosen from the button's menu: the cursor jumps there.
  vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = 0;
  EXPECT_TRUE(ChooseInMenu({VK_UP}, [&] { ut::Click(view->m_hWnd, Centre(g->headerRow[kHeaderRowLocator])); }));
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 220500);
  EXPECT_EQ(GetLocatorPopupPane(), 0);
  // A right press opens it too.
  EXPECT_TRUE(ChooseInMenu({}, [&] {
    ut::Click(view->m_hWnd, Centre(g->headerRow[kHeaderRowLocator]), ut::kRight);
  }));

  // The grid's first item switches snapping.
  const uint32_t snap = vip->pi_SnapFlags & 1;
  EXPECT_TRUE(ChooseInMenu({VK_DOWN}, [&] { ut::Click(view->m_hWnd, Centre(g->headerRow[kHeaderRowGrid])); }));
  EXPECT_NE(vip->pi_SnapFlags & 1, snap);

  // The right button on the ruler: the marker menu in its upper half, the
  // grid's in the lower half, where the punch markers stand.
  const int rulerTop = pane.top - kRulerHeight;
  vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = 0;
  EXPECT_TRUE(ChooseInMenu({VK_UP}, [&] {
    ut::Click(view->m_hWnd, POINT{pane.left + 60, rulerTop + 3}, ut::kRight);
  }));
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 220500);
  EXPECT_TRUE(ChooseInMenu({VK_DOWN}, [&] {
    ut::Click(view->m_hWnd, POINT{pane.left + 60, pane.top - 3}, ut::kRight);
  }));
  EXPECT_EQ(vip->pi_SnapFlags & 1, snap) << "snapping switched back";

  // The lock: checked with the project's markers locked, and off again;
  // no menu.
  ViewButton& lock = g->headerRow[kHeaderRowMarkerLock];
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    ut::Advance(1000);
    ut::Click(view->m_hWnd, Centre(lock));
    ut::Pump();
    EXPECT_EQ((vip->pi_Flags & kPiMarkersLocked) != 0, on);
    EXPECT_EQ((lock.flags & kViewButtonChecked) != 0, on);
  }
}

// The tips of the buttons that had none: a header's track-type and
// record-device buttons name their track, the marker bar and the grid
// say what their click opens.
TEST_F(WindowButtons, TheHeaderMenuButtonsAndTheMarkerBarTellWhatTheyOpen) {
  ProjektInfo* vip = Arrangement("tips", 2, 44100, 400000);
  CVel4View* view = Show(vip, 760, 420);
  ASSERT_NE(view, nullptr);
  ViewButtonGroups* g = GetViewButtons(vip);
  ViewButton* header = GetTrackHeaderButtons(vip, GetTrackByIndex(vip, 1));
  ASSERT_NE(header, nullptr);
  struct Case {
    const char* what;
    const ViewButton* button;
    const char* text;
  };
  const Case cases[] = {
      {"track type", &header[kHbTrackType], "Track 2\n\nClick: fold, minimise or maximise the track"},
      {"record device", &header[kHbRecordDevice], "Recording device of track 2\n\nClick: choose its input device and format"},
      {"marker bar", &g->headerRow[kHeaderRowLocator], "Marker bar\n\nClick: the marker menu, with every marker to jump to"},
      {"grid", &g->headerRow[kHeaderRowGrid], "Grid\n\nClick: snapping and the grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.button->height, 0);
    ut::Advance(1000);
    ut::MouseMove(view->m_hWnd, Centre(*c.button));
    ut::Pump();
    EXPECT_EQ(GetViewToolTip(vip)->ShownText(), c.text);
  }
}

// A project with 150 markers lists its first 100, in position order.
TEST_F(WindowButtons, TheMarkerMenuStopsAtAHundredMarkers) {
  ProjektInfo* vip = Arrangement("many", 1, 44100, 400000);
  for (int i = 0; i < 150; ++i) ASSERT_NE(SetMarker(vip, 1000 + i, false, false, 1000 + 2000 * i, false), nullptr);
  HMENU menu = MakeLocatorPopup(vip);
  ASSERT_NE(menu, nullptr);
  int markers = 0;
  UINT last = 0;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    const UINT id = ::GetMenuItemID(menu, i);
    if (id >= kFirstMarkerItem && id < kFirstMarkerItem + 200) {
      ++markers;
      last = id;
    }
  }
  EXPECT_EQ(markers, 100);
  EXPECT_EQ(last, kFirstMarkerItem + 99);
  const std::vector<std::string> texts = MenuTexts(menu);
  EXPECT_EQ(texts.back().rfind(FormatPositionInProjektUnit(vip, 1000 + 2000 * 99), 0), 0u) << texts.back();
  ::DestroyMenu(menu);
}

// A pane's two menu buttons open its position and value menus, as do its
// zoom buttons under the right button; a scroll arrow steps at the press,
// again after 500 ms, then every 60 ms, and stops at the release.
TEST_F(WindowButtons, ThePaneMenusAndTheScrollArrowsAnswerTheMouse) {
  ProjektInfo* wave = Ramp("pane", 400000);
  CVel4View* view = Show(wave, 760, 420);
  ASSERT_NE(view, nullptr);
  ViewButtonGroups* g = GetViewButtons(wave);
  ViewMapping* m = GetMasterMapping(wave, 0);
  ASSERT_NE(m, nullptr);
  for (const ViewButton* b : {&g->pane[4][0], &g->pane[5][0], &g->headerRow[kHeaderRowScrollLeft],
                              &g->headerRow[kHeaderRowScrollRight]}) {
    ASSERT_GT(b->height, 0);
  }
  const HWND w = view->m_hWnd;
  const auto section = [&](int64_t first, int64_t last) {
    m->vm_First = first;
    m->vm_Last = last;
    ApplyPaneSection(wave, 0, 0, 0);
  };

  // The position menu's first item shows the whole project.
  section(100000, 150000);
  EXPECT_TRUE(ChooseInMenu({VK_DOWN}, [&] { ut::Click(w, Centre(g->pane[4][0])); }));
  EXPECT_EQ(m->vm_First, 0);
  EXPECT_EQ(m->vm_Last, 400000);
  // The value menu's first item zooms in vertically.
  const float top = m->vm_ValueTop;
  EXPECT_TRUE(ChooseInMenu({VK_DOWN}, [&] { ut::Click(w, Centre(g->pane[5][0])); }));
  EXPECT_LT(m->vm_ValueTop, top);
  // The right button on "+" gives the position menu, on "V" the values'.
  section(100000, 150000);
  EXPECT_TRUE(ChooseInMenu({VK_DOWN}, [&] { ut::Click(w, Centre(g->pane[2][0]), ut::kRight); }));
  EXPECT_EQ(m->vm_Last - m->vm_First, 400000);
  EXPECT_TRUE(ChooseInMenu({}, [&] { ut::Click(w, Centre(g->pane[0][0]), ut::kRight); }));

  // The right arrow held down.
  section(100000, 150000);
  ut::Advance(1000);
  ut::MouseDown(w, Centre(g->headerRow[kHeaderRowScrollRight]));
  const int64_t step = m->vm_First - 100000;
  ASSERT_GT(step, 0) << "one step at the press";
  std::vector<uint32_t> steps;
  const uint32_t start = ::GetTickCount();
  int64_t last = m->vm_First;
  for (int i = 0; i < 25; ++i) {
    ut::Advance(30);
    RunHeartbeat(::GetTickCount());
    if (m->vm_First != last) steps.push_back(::GetTickCount() - start);
    last = m->vm_First;
  }
  ut::MouseUp(w, Centre(g->headerRow[kHeaderRowScrollRight]));
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps[0], 510u) << "the first heartbeat at or after 500 ms";
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 60u) << i;
  const int64_t released = m->vm_First;
  for (int i = 0; i < 30; ++i) {
    ut::Advance(30);
    RunHeartbeat(::GetTickCount());
  }
  EXPECT_EQ(m->vm_First, released) << "the release stops the repeat";
  // A click on the left arrow: one step back.
  ut::Advance(1000);
  ut::Click(w, Centre(g->headerRow[kHeaderRowScrollLeft]));
  RunHeartbeat(::GetTickCount() + 1000);
  EXPECT_EQ(m->vm_First, released - step);
}

// A pane's zoom buttons zoom that pane, whichever pane was active before.
TEST_F(WindowButtons, AZoomButtonZoomsItsOwnPane) {
  ProjektInfo* wave = Ramp("panes", 400000);
  CVel4View* view = Show(wave, 760, 420);
  ASSERT_NE(view, nullptr);
  ::SendMessage(view->m_hWnd, WM_COMMAND, 32788, 0);
  ut::Pump();
  view->RunLayout();
  ASSERT_EQ(wave->pi_Displays, 2);
  ViewButtonGroups* g = GetViewButtons(wave);
  struct Case {
    const char* what;
    int pane, kind;
    int64_t width;  // of the pressed pane afterwards
  };
  const Case cases[] = {{"the lower pane's +", 1, 2, 100000}, {"the upper pane's -", 0, 3, 400000},
                        {"the lower pane's -", 1, 3, 400000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int pane = 0; pane < 2; ++pane) {
      ViewMapping* m = GetMasterMapping(wave, pane);
      m->vm_First = 100000;
      m->vm_Last = 300000;
      ApplyPaneSection(wave, pane, 0, 0);
    }
    SetActivePane(wave, 1 - c.pane);
    const ViewButton& b = g->pane[c.kind][c.pane];
    ASSERT_GT(b.height, 0);
    ut::Advance(1000);
    ut::Click(view->m_hWnd, Centre(b));
    ut::Pump();
    const ViewMapping* pressed = GetMasterMapping(wave, c.pane);
    const ViewMapping* other = GetMasterMapping(wave, 1 - c.pane);
    EXPECT_EQ(pressed->vm_Last - pressed->vm_First, c.width);
    EXPECT_EQ(other->vm_Last - other->vm_First, 200000) << "the other pane stays";
    EXPECT_EQ(wave->pi_ActiveDisplay, c.pane) << "the pressed pane is the active one";
  }
}

// The pane's zoom buttons act at the press, not at the release, and stay
// down (sunken) until the heartbeat lets them go: "+" and "-" after 100 ms,
// the vertical zoom's flash at the next beat. A release away from the
// button takes nothing back.
TEST_F(WindowButtons, TheZoomButtonsActAtThePressAndStayDownAWhile) {
  ProjektInfo* wave = Ramp("held", 400000);
  CVel4View* view = Show(wave, 760, 420);
  ASSERT_NE(view, nullptr);
  ViewButtonGroups* g = GetViewButtons(wave);
  ViewMapping* m = GetMasterMapping(wave, 0);
  ASSERT_NE(m, nullptr);
  const HWND w = view->m_hWnd;
  const RECT pane = view->Layout().panes[0];
  const auto face = [&](const ViewButton& b) {
    ::InvalidateRect(w, nullptr, TRUE);
    ::UpdateWindow(w);
    ut::Pump();
    const QImage whole = ut::Snapshot(w);
    RECT window{};
    ::GetWindowRect(w, &window);
    POINT origin{0, 0};
    ::ClientToScreen(w, &origin);
    return ut::PixelAt(whole, origin.x - window.left + b.x, origin.y - window.top + b.y);
  };
  struct Case {
    const char* what;
    int kind;
    uint32_t downMs;  // how long it stays down
    int64_t width;    // of the section after the press
    float values;     // the value window's height after the press
  };
  const Case cases[] = {{"+", 2, 100, 100000, 65535.0f},
                        {"-", 3, 100, 400000, 65535.0f},
                        {"the vertical zoom", 0, 0, 200000, 65535.0f / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->vm_First = 100000;
    m->vm_Last = 300000;
    m->vm_ValueTop = 32767.0f;
    m->vm_ValueBottom = -32768.0f;
    ApplyPaneSection(wave, 0, 0, 0);
    const ViewButton& b = g->pane[c.kind][0];
    ASSERT_GT(b.height, 0);
    const COLORREF up = face(b);
    ut::Advance(1000);
    const uint32_t pressed = ::GetTickCount();
    ut::MouseDown(w, Centre(b));
    EXPECT_EQ(m->vm_Last - m->vm_First, c.width) << "at the press";
    EXPECT_FLOAT_EQ(m->vm_ValueTop - m->vm_ValueBottom, c.values);
    EXPECT_NE(b.flags & kViewButtonPressed, 0);
    EXPECT_NE(face(b), up) << "drawn down";
    ut::MouseUp(w, POINT{pane.left + 20, pane.top + 20});
    EXPECT_EQ(m->vm_Last - m->vm_First, c.width) << "the release takes nothing back";
    if (c.downMs > 0) {
      RunHeartbeat(pressed + c.downMs - 1);
      EXPECT_NE(b.flags & kViewButtonPressed, 0) << "still down before its time";
    }
    RunHeartbeat(pressed + c.downMs);
    EXPECT_EQ(b.flags & kViewButtonPressed, 0);
    EXPECT_EQ(face(b), up) << "drawn up again";
  }
}

// An arrangement's track-count button: a pane showing two tracks shows one
// after a press, one showing a single track two again; it shows checked
// while the pane reaches to the second track or beyond.
TEST_F(WindowButtons, TheTrackCountButtonCountsDownToOneTrackAndBack) {
  ProjektInfo* vip = Arrangement("tracks", 2, 44100, 400000);
  CVel4View* view = Show(vip, 760, 520);
  ASSERT_NE(view, nullptr);
  ViewButtonGroups* g = GetViewButtons(vip);
  const ViewButton& b = g->pane[1][0];
  ASSERT_GT(b.height, 0);
  // Both tracks in the pane first.
  ::SendMessage(view->m_hWnd, WM_COMMAND, 32797, 0);
  ut::Pump();
  view->RunLayout();
  ASSERT_EQ(vip->pi_VisibleStartChannels[0], 0);
  ASSERT_EQ(vip->pi_VisibleEndChannels[0], 2);
  EXPECT_NE(b.flags & kViewButtonChecked, 0);
  for (const int end : {1, 2, 1}) {
    SCOPED_TRACE(end);
    Press(view, b);
    view->RunLayout();
    EXPECT_EQ(vip->pi_VisibleStartChannels[0], 0);
    EXPECT_EQ(vip->pi_VisibleEndChannels[0], end);
    EXPECT_EQ((b.flags & kViewButtonChecked) != 0, end >= 2);
    // The window's own "2 Tracks" button follows.
    EXPECT_EQ((g->window[15].flags & kViewButtonChecked) != 0, end >= 2);
  }
  // A wave has no tracks to count.
  ProjektInfo* wave = Ramp("no-tracks", 40000);
  ASSERT_NE(Show(wave, 760, 420), nullptr);
  EXPECT_EQ(GetViewButtons(wave)->pane[1][0].height, 0);
}

// A project whose content was replaced keeps no snapshots of the old one,
// unless the caller asks to keep them.
TEST_F(WindowButtons, AViewResetForgetsTheSnapshotsUnlessTheyAreKept) {
  ProjektInfo* vip = Arrangement("reset", 2, 44100, 400000);
  CVel4View* view = Show(vip, 760, 420);
  ASSERT_NE(view, nullptr);
  ViewButtonGroups* g = GetViewButtons(vip);
  for (const int keep : {1, 0}) {
    SCOPED_TRACE(keep);
    TrackSnapshotCommand(vip, 1, 1);
    ViewSnapshotCommand(vip, 2, 1);
    ResetViewZoom(vip, keep);
    EXPECT_EQ(HasTrackSnapshot(vip, 1), keep != 0);
    EXPECT_EQ(HasViewSnapshot(vip, 2), keep != 0);
    EXPECT_EQ((g->window[1].flags & 0x2) != 0, keep != 0);
    EXPECT_EQ((g->window[6].flags & 0x2) != 0, keep != 0);
  }
  // A reset button restores nothing.
  GetMasterMapping(vip, 0)->vm_First = 1000;
  ViewSnapshotCommand(vip, 2, 0);
  EXPECT_EQ(GetMasterMapping(vip, 0)->vm_First, 1000);
}

// Without a skin the pane's buttons are plain faces that say what they do:
// right to left along the pane's bottom margin zoom out "-", zoom in "+",
// the track count "2" (an arrangement's only), the vertical zoom "V", the
// value menu "v" and the position menu "h", each 20 x 16 and a pixel
// apart, in every pane shown; a wave's channel buttons "L" and "R" start
// at the left of the first pane.
TEST_F(WindowButtons, EveryPaneShowsItsPlainButtonsWithTheirFacesInTheirOrder) {
  struct Face {
    int kind;
    const char* text;
  };
  const Face order[] = {{3, "-"}, {2, "+"}, {1, "2"}, {0, "V"}, {5, "v"}, {4, "h"}};
  struct Case {
    const char* what;
    bool arrangement;
    int panes;
  };
  const Case cases[] = {{"a wave in one pane", false, 1},   {"a wave in three panes", false, 3},
                        {"an arrangement in one pane", true, 1}, {"an arrangement in two panes", true, 2},
                        {"an arrangement in three panes", true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = c.arrangement ? Arrangement(c.what, 2, 44100, 400000) : Ramp(c.what, 400000);
    CVel4View* view = Show(p, 760, 600);
    ASSERT_NE(view, nullptr);
    // The commands of two and of three sections.
    if (c.panes > 1) {
      ::SendMessage(view->m_hWnd, WM_COMMAND, c.panes == 2 ? 32788 : 32789, 0);
      ut::Pump();
    }
    view->RunLayout();
    ASSERT_EQ(p->pi_Displays, c.panes);
    ViewButtonGroups* g = GetViewButtons(p);
    for (int pane = 0; pane < 3; ++pane) {
      SCOPED_TRACE(pane);
      if (pane >= c.panes) {
        for (const Face& f : order) EXPECT_EQ(g->pane[f.kind][pane].height, 0) << "no such pane";
        continue;
      }
      const RECT row = PaneButtonRow(view->Layout().panes[pane]);
      int right = row.right;
      for (const Face& f : order) {
        SCOPED_TRACE(f.text);
        const ViewButton& b = g->pane[f.kind][pane];
        if (f.kind == 1 && !c.arrangement) {
          EXPECT_EQ(b.height, 0) << "a wave has no tracks to count";
          continue;
        }
        right -= 21;
        EXPECT_STREQ(b.text, f.text);
        EXPECT_EQ(b.x, right);
        EXPECT_EQ(b.y, row.bottom - 17);
        EXPECT_EQ(b.width, 20);
        EXPECT_EQ(b.height, 16);
      }
    }
    // The channel buttons are header-row entries 7 and 8.
    const RECT first = PaneButtonRow(view->Layout().panes[0]);
    const ViewButton& left = g->headerRow[7];
    const ViewButton& rightChannel = g->headerRow[8];
    if (c.arrangement) {
      EXPECT_EQ(left.height, 0);
      EXPECT_EQ(rightChannel.height, 0);
    } else {
      EXPECT_STREQ(left.text, "L");
      EXPECT_STREQ(rightChannel.text, "R");
      EXPECT_EQ(left.x, first.left + 1);
      EXPECT_EQ(rightChannel.x, first.left + 22);
      for (const ViewButton* b : {&left, &rightChannel}) {
        EXPECT_EQ(b->y, first.bottom - 17);
        EXPECT_EQ(b->width, 20);
        EXPECT_EQ(b->height, 16);
      }
    }
  }
}

// The window's own buttons at their pixels in an arrangement's window:
// the marker, grid and lock buttons 18 x 14 px, 20 px apart from 4 px
// inside the header column, on the pane's last row but one; the tool
// modes a pixel apart, centred in the ruler strip's 24 px; the external
// editor and the stereo, surround and curve buttons a pixel apart on the
// button row's last row but one, the last a pixel left of the zoom
// buttons.
TEST_F(WindowButtons, TheWindowsOwnButtonsStandAtTheirPixels) {
  ProjektInfo* vip = Arrangement("pixels", 2, 44100, 400000);
  CVel4View* view = Show(vip, 760, 420);
  ASSERT_NE(view, nullptr);
  view->RunLayout();
  ViewButtonGroups* g = GetViewButtons(vip);
  const RECT pane = view->Layout().panes[0];
  const int column = pane.left - TrackHeaderWidth();
  const int rows[3] = {kHeaderRowLocator, kHeaderRowGrid, kHeaderRowMarkerLock};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "row button " << i);
    const ViewButton& b = g->headerRow[rows[i]];
    EXPECT_EQ(b.x, column + 4 + 20 * i);
    EXPECT_EQ(b.y, pane.bottom - 15);
    EXPECT_EQ(b.width, 18);
    EXPECT_EQ(b.height, 14);
  }
  for (int i = 9; i <= 14; ++i) {
    SCOPED_TRACE(testing::Message() << "tool mode " << i);
    const ViewButton& b = g->window[i];
    const SkinSize size = GetViewSkinPart(kSkinToolModeButtons[i - 9]);
    ASSERT_GT(b.height, 0);
    EXPECT_EQ(b.width, size.width);
    EXPECT_EQ(b.height, size.height);
    EXPECT_EQ(b.y, pane.top - 24 + std::max((24 - size.height) / 2, 0));
    if (i < 14) {
      EXPECT_EQ(b.x + b.width + 1, g->window[i + 1].x);
    }
  }
  const RECT row = PaneButtonRow(pane);
  const ViewButton* commands[4] = {&g->headerRow[kHeaderRowExternalEditor], &g->window[16], &g->window[17],
                                   &g->window[18]};
  const int skins[4] = {kSkinExternalEditorButton, kSkinStereoButton, kSkinSurroundButton, kSkinVolumeCurveButton};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "command button " << i);
    const ViewButton& b = *commands[i];
    ASSERT_GT(b.height, 0);
    EXPECT_EQ(b.height, GetViewSkinPart(skins[i]).height);
    EXPECT_EQ(b.y, row.bottom - b.height - 1);
    if (i < 3) {
      EXPECT_EQ(b.x + b.width + 1, commands[i + 1]->x);
    }
  }
  int zoom = row.right;
  for (int kind = 0; kind < kPaneButtonKinds; ++kind) {
    if (g->pane[kind][0].height > 0) zoom = std::min(zoom, static_cast<int>(g->pane[kind][0].x));
  }
  EXPECT_EQ(g->window[18].x + g->window[18].width + 1, zoom);
}

// The snapshot buttons stand beside the indicators at the client's top
// left, the track-state row above the view row: 11 x 9 each, 13 px apart,
// the rows 11 px apart. A held snapshot's face is light cyan, an empty
// one's grey, a pressed one's dark cyan; without track headers they hide.
// A left click on a snapshot button stores the slot (or, held, brings it
// back; with Shift stores it again), and the button's face is the held
// snapshot's light cyan at once.
TEST_F(WindowButtons, AClickedSnapshotButtonTakesTheHeldFace) {
  ProjektInfo* vip = Arrangement("snapclick", 2, 44100, 400000);
  CVel4View* view = Show(vip, 760, 420);
  ASSERT_NE(view, nullptr);
  StoreViewSnapshot(vip, 2);
  view->RunLayout();
  ViewButtonGroups* g = GetViewButtons(vip);
  const struct {
    const char* what;
    int button;  // 0-3 the track-state row, 4-7 the view row
    uint32_t keys;
  } cases[] = {{"an empty track-state slot stored", 0, MK_LBUTTON},
               {"a held view slot brought back", 4 + 2, MK_LBUTTON},
               {"a held view slot stored again with Shift", 4 + 2, MK_LBUTTON | MK_SHIFT},
               {"an empty view slot stored", 4 + 3, MK_LBUTTON}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ViewButton& b = g->window[c.button];
    ASSERT_GT(b.height, 0);
    EXPECT_EQ(ClickSnapshotButtons(vip, b.x + 4, b.y + 4, c.keys), 1);
    EXPECT_EQ(static_cast<COLORREF>(b.raisedColour), 0x80E0E0u);
  }
}

TEST_F(WindowButtons, TheSnapshotButtonsStandAtTheirPixelsInTheirColours) {
  ProjektInfo* vip = Arrangement("snappixels", 2, 44100, 400000);
  CVel4View* view = Show(vip, 760, 420);
  ASSERT_NE(view, nullptr);
  StoreTrackSnapshot(vip, 1);
  StoreViewSnapshot(vip, 2);
  view->RunLayout();
  ViewButtonGroups* g = GetViewButtons(vip);
  const RECT client = view->Layout().client;
  const HWND w = view->m_hWnd;
  ::InvalidateRect(w, nullptr, TRUE);
  ::UpdateWindow(w);
  ut::Pump();
  const QImage whole = ut::Snapshot(w);
  RECT window{};
  ::GetWindowRect(w, &window);
  POINT origin{0, 0};
  ::ClientToScreen(w, &origin);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(testing::Message() << "snapshot button " << i);
    const ViewButton& b = g->window[i];
    const int row = i / 4, column = i % 4;
    const bool held = i == 1 || i == 4 + 2;
    EXPECT_EQ(b.x, client.left + 66 + 13 * column);
    EXPECT_EQ(b.y, client.top + 1 + 11 * row);
    EXPECT_EQ(b.width, 11);
    EXPECT_EQ(b.height, 9);
    EXPECT_EQ(static_cast<COLORREF>(b.raisedColour), held ? 0x80E0E0u : 0xC0C0C0u);
    EXPECT_EQ(b.sunkenColour, 0x40B0B0u);
    if (b.raisedImage == nullptr && (b.flags & kViewButtonChecked) == 0) {
      EXPECT_EQ(ut::PixelAt(whole, origin.x - window.left + b.x + 4, origin.y - window.top + b.y + 4),
                static_cast<COLORREF>(b.raisedColour));
    }
  }
  uint32_t& words = ViewOptionWords()[vip->pi_ViewOptionSet];
  const uint32_t kept = words;
  words &= ~kViewTrackHeaders;
  view->RunLayout();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g->window[i].height, 0) << i;
  words = kept;
}

// The buttons give way at the pixel where they no longer fit: the tool
// modes fill pane 0's ruler from 2 px inside its right end leftwards, a
// pixel apart, and the leftmost that would come nearer than a pixel to the
// pane's left edge stays hidden; the marker, grid and lock buttons under
// the headers need a pane taller than its bottom margin; a command button
// needs a button row more than 2 px taller than itself.
TEST_F(WindowButtons, EachButtonGivesWayAtThePixelWhereItNoLongerFits) {
  ProjektInfo* vip = Arrangement("fits", 2, 44100, 400000);
  CVel4View* view = Show(vip, 760, 420);
  ASSERT_NE(view, nullptr);
  ViewButtonGroups* g = GetViewButtons(vip);
  RECT client{};
  ::GetClientRect(view->m_hWnd, &client);
  const RECT whole = LayoutProjectWindow(vip, client).panes[0];
  int modes = 0;  // the six tool modes side by side, each a pixel after the one before
  for (int i = 0; i < 6; ++i) modes += GetViewSkinPart(kSkinToolModeButtons[i]).width + 1;
  const int margin = GetViewSkinPart(kSkinPaneBottomMargin).width;
  ASSERT_GT(whole.bottom - whole.top, margin + 1);
  struct Case {
    const char* what;
    int width, height;
    bool firstMode, rowButtons;
  };
  const Case cases[] = {
      {"every mode fits", modes + 3, 200, true, true},
      {"a pixel short: the first mode gives way", modes + 2, 200, false, true},
      {"a pane a pixel taller than its margin", modes + 3, margin + 1, true, true},
      {"a pane as tall as its margin", modes + 3, margin, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT pane{whole.right - c.width, whole.bottom - c.height, whole.right, whole.bottom};
    PlaceWindowButtons(vip, &pane, 1);
    EXPECT_EQ(g->window[9].height > 0, c.firstMode);
    for (int i = 10; i < 15; ++i) {
      EXPECT_GT(g->window[i].height, 0) << "mode button " << i;
    }
    EXPECT_EQ(g->window[14].x + g->window[14].width, pane.right - 3);
    if (c.firstMode) {
      EXPECT_EQ(g->window[9].x, pane.left + 1) << "the first mode a pixel inside the pane";
    }
    for (int row : {kHeaderRowLocator, kHeaderRowGrid, kHeaderRowMarkerLock}) {
      EXPECT_EQ(g->headerRow[row].height > 0, c.rowButtons) << "row button " << row;
    }
  }
  // A pane lower than its margin narrows the button row with it.
  const int stereo = GetViewSkinPart(kSkinStereoButton).height;
  int tried = 0;
  for (int height = 1; height <= margin; ++height) {
    const RECT pane{whole.left, whole.bottom - height, whole.right, whole.bottom};
    const RECT row = PaneButtonRow(pane);
    const int room = row.bottom - row.top;
    if (room != stereo + 2 && room != stereo + 3) continue;
    SCOPED_TRACE(testing::Message() << "a button row of " << room << " px");
    ++tried;
    PlaceWindowButtons(vip, &pane, 1);
    EXPECT_EQ(g->window[16].height > 0, room == stereo + 3);
  }
  EXPECT_EQ(tried, 2) << "both rows were laid out";
  // The pane's own six buttons, 20 px wide a pixel apart from the row's
  // right end leftwards (zoom out, zoom in, track count, vertical zoom,
  // the value menu, the position menu): each only where it stays more than
  // a pixel inside the row's left end, in a row more than 2 px taller than
  // their 16 px.
  const struct {
    int width;
    bool positionMenu;
  } widths[] = {{6 * 21 + 1, true}, {6 * 21, false}};
  for (const auto& c : widths) {
    SCOPED_TRACE(testing::Message() << "a pane " << c.width << " px wide");
    const RECT pane{whole.right - c.width, whole.top, whole.right, whole.bottom};
    PlacePaneButtons(vip, &pane, 1);
    for (int kind : {3, 2, 1, 0, 5}) {
      EXPECT_GT(g->pane[kind][0].height, 0) << "pane button " << kind;
    }
    EXPECT_EQ(g->pane[4][0].height > 0, c.positionMenu);
    EXPECT_EQ(g->pane[3][0].x + g->pane[3][0].width, pane.right - 1) << "the zoom out button at the right end";
  }
  tried = 0;
  for (int height = 1; height <= margin; ++height) {
    const RECT pane{whole.left, whole.bottom - height, whole.right, whole.bottom};
    const RECT row = PaneButtonRow(pane);
    const int room = row.bottom - row.top;
    if (room != 18 && room != 19) continue;
    SCOPED_TRACE(testing::Message() << "a button row of " << room << " px");
    ++tried;
    PlacePaneButtons(vip, &pane, 1);
    EXPECT_EQ(g->pane[3][0].height > 0, room == 19);
  }
  EXPECT_EQ(tried, 2) << "both rows were laid out";
  view->RunLayout();
}

// Opening a menu or the frame losing the activation takes down the tip
// of every project window, not only the first one's.
TEST_F(WindowButtons, AMenuOrTheFramesDeactivationTakesDownTheTipsOfEveryWindow) {
  ProjektInfo* a = Arrangement("tips-a", 2, 44100, 100000);
  ProjektInfo* b = Arrangement("tips-b", 2, 44100, 100000);
  ASSERT_NE(Show(a, 400, 300), nullptr);
  ASSERT_NE(Show(b, 400, 300), nullptr);
  const struct Case {
    const char* what;
    UINT msg;
    WPARAM wParam;
  } cases[] = {{"a menu", WM_ENTERMENULOOP, FALSE}, {"the frame deactivated", WM_ACTIVATE, WA_INACTIVE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (ProjektInfo* p : {a, b}) {
      GetViewToolTip(p)->ShowText("tip", 20, 20);
      GetViewToolTip(p)->Present();
      ASSERT_TRUE(GetViewToolTip(p)->IsTipWindowUp());
    }
    frame_->SendMessage(c.msg, c.wParam, 0);
    ut::Pump();
    EXPECT_FALSE(GetViewToolTip(a)->IsTipWindowUp());
    EXPECT_FALSE(GetViewToolTip(b)->IsTipWindowUp());
  }
}

// A button is hit on both of its edges (the column at x + width and the
// row at y + height included) and a pixel further is not; a hidden one
// nowhere. A track's header shows while the track lies in pane 0's
// visible tracks, from the first to the one before the end.
TEST_F(WindowButtons, AButtonIsHitOnBothOfItsEdgesAndAHeaderOnlyForAVisibleTrack) {
  ViewButton b;
  b.x = 10;
  b.y = 20;
  b.width = 30;
  b.height = 14;
  const struct {
    int x, y;
    bool hit;
  } points[] = {{9, 27, false},  {10, 27, true}, {40, 27, true}, {41, 27, false},
                {25, 19, false}, {25, 20, true}, {25, 34, true}, {25, 35, false}};
  for (const auto& p : points) EXPECT_EQ(HitViewButton(&b, p.x, p.y), p.hit) << p.x << ", " << p.y;
  b.height = 0;
  EXPECT_FALSE(HitViewButton(&b, 25, 20));

  ProjektInfo* vip = Arrangement("headers-shown", 4, 44100, 100000);
  ASSERT_NE(Show(vip, 600, 400), nullptr);
  vip->pi_VisibleStartChannels[0] = 1;
  vip->pi_VisibleEndChannels[0] = 3;
  const bool shown[] = {false, true, true, false};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(IsTrackHeaderShown(vip, i), shown[i]) << "track " << i;
}

}  // namespace
}  // namespace rx
