// Editing in a project window with mouse, wheel and keys, as a user does
// it: synthetic input through the real window under an MDI frame, the
// window layer's clock moved by hand, the heartbeat run at the times it
// would tick.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/edit/marker_list.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_mouse.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/project/viewmap.h"
#include "engine/services/cd_markers.h"
#include "engine/services/edit_markers.h"
#include "engine/periphery/waveview.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/storage/progress.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/mdi.h"
#include "shell/document/doc_template.h"
#include "shell/services/main_frame.h"
#include "shell/services/option_table.h"
#include "shell/services/project_view.h"
#include "shell/services/view_options.h"
#include "shell/settings/program_settings.h"
#include "shell/view/drag_scroll.h"
#include "shell/view/markers.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/project_window.h"
#include "shell/view/range_mouse.h"
#include "shell/view/section.h"
#include "engine/project/ranges.h"
#include "shell/view/section_bars.h"
#include "shell/view/track_header_values.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/tests/window_redraws.h"
#include "shell/view/drag_out.h"
#include "shell/view/button_tips.h"
#include "engine/core/time_units.h"
#include "engine/core/runtime.h"
#include "shell/dialogs/tooltip.h"
#include "shell/view/sample_drawing.h"
#include "engine/edit/wave_undo.h"
#include "engine/storage/cursor.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/track_order.h"
#include "shell/view/vel4_view.h"
#include "shell/view/view_input.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

using viewtest::ViewMouseTest;
using viewtest::LaneY;
namespace ut = ui::testing;

// The drag record at program start: the hand's last x, the section bar
// and the hovered track start at -1 ("none"), everything a gesture arms
// or measures at 0 or empty.
TEST(MouseDragRecord, StartsWithNoGestureUnderWay) {
  ResetMouseDragState();
  const MouseDragState& s = GetMouseDragState();
  EXPECT_EQ(s.md_HandLastX, -1);
  EXPECT_EQ(s.md_BarIndex, -1);
  EXPECT_EQ(s.md_HoverTrack, -1);
  const std::vector<int64_t> zero = {s.md_DownX,          s.md_DownY,           s.md_DownTime,
                                     s.md_RulerFlags,     s.md_SectionLengthAtDown, s.md_RulerDownY,
                                     s.md_SectionAtDown[0], s.md_SectionAtDown[1], s.md_MarkerPosAtDown,
                                     s.md_CdTrackEndAtDown, s.md_MarkerMoved,    s.md_PaneDividerDrag,
                                     s.md_RangeActive,    s.md_RangeArmed,      s.md_InsideRange,
                                     s.md_Anchor,         s.md_Extending,       s.md_ExtendLeft,
                                     s.md_RangeChange,    s.md_ShiftSeen,       s.md_DropPosition,
                                     s.md_DropReady,      s.md_DropMismatch,    s.md_AutoScroll,
                                     s.md_AutoScrollKeys, s.md_HoverClock,      s.md_ScrubDrag,
                                     s.md_ScrubInRange,   s.md_ScrubOffsetX,    s.md_BarArmed,
                                     s.md_BarGrip,        s.md_BarLastX,        s.md_HeaderHit,
                                     s.md_DrawActive,     s.md_ZoomPressHandled};
  EXPECT_EQ(zero, std::vector<int64_t>(zero.size(), 0));
  const std::vector<const void*> none = {s.md_RulerMapping, s.md_MarkerMapping, s.md_MarkerGrabbed,
                                         s.md_RangeMapping, s.md_DragSource,    s.md_DropTarget,
                                         s.md_DropMapping,  s.md_AutoScrollProject, s.md_AutoScrollMapping,
                                         s.md_AutoScrollWindow, s.md_DrawMapping, s.md_RenderedWave,
                                         s.md_RenderedObject};
  EXPECT_EQ(none, std::vector<const void*>(none.size(), nullptr));
}

// The pane divider, the delete mode, double clicks, a mode key released
// during a drag, and the wheel table.
TEST_F(ViewMouseTest, PressesGoToTheDividerMarkersObjectsAndTheRange) {
  ProjektInfo* p = WaveWindow(100000);
  CVel4View* view = Show(p);
  const RECT pane = view->Layout().panes[0];
  const ViewMapping* m = GetMasterMapping(p, 0);
  // One pane: the row where a divider would lie is an ordinary press,
  // taken there by the section bar of the bottom margin; the lane's last
  // row above it sets the range.
  EXPECT_EQ(SectionBarAt(p, 100, pane.bottom - 1), 3);
  ut::MouseDown(view->m_hWnd, POINT{100, pane.bottom - 1});
  EXPECT_EQ(GetMouseDragState().md_PaneDividerDrag, 0);
  EXPECT_EQ(GetMouseDragState().md_BarLastX, 100);
  ut::MouseUp(view->m_hWnd, POINT{100, pane.bottom - 1});
  const int laneBottom = m->vm_Y0 + m->vm_Height;
  EXPECT_LT(laneBottom, p->pi_PositionSectionBars[0].vm_Y0);
  ut::Click(view->m_hWnd, POINT{100, laneBottom - 1});
  EXPECT_EQ(GetMouseDragState().md_PaneDividerDrag, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, PixelToPosition(m, 100));
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, p->pi_RangeInfo.ri_Left);

  // Two panes: the divider dragged to the top stops at 10 %; in a low
  // window 10 % lies within twice the ruler height and the divider stays.
  struct Divider {
    int height;
    int percent;
  };
  for (const Divider& d : {Divider{560, 10}, Divider{300, 50}}) {
    SCOPED_TRACE(d.height);
    Settings().VerticalViewSplit = 50;
    p->pi_Displays = 2;
    Show(p, 500, d.height);
    const int row = view->Layout().panes[0].bottom;
    ut::Drag(view->m_hWnd, POINT{200, row - 1}, POINT{200, 0}, 1);
    EXPECT_EQ(Settings().VerticalViewSplit, d.percent);
    view->RunLayout();
    if (d.percent == 10) {
      EXPECT_EQ(view->Layout().panes[0].bottom, static_cast<int>(d.height * 0.1));
    }
  }
  p->pi_Displays = 1;
  Show(p);

  // Delete mode in an arrangement: a press on a marker in the ruler
  // deletes it, a press beside it leaves it.
  ProjektInfo* vip = Arrangement("del", 2, 44100, 100000);
  CVel4View* arr = Show(vip);
  SetMarker(vip, 1, 50000);
  ASSERT_NE(ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]), nullptr);
  Settings().MouseMode = kModeDelete;
  const RECT lanes = arr->Layout().panes[0];
  const int mx = PositionToPixel(GetMasterMapping(vip, 0), 50000);
  ut::Click(arr->m_hWnd, POINT{mx + 10, lanes.top - 5});
  EXPECT_NE(ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]), nullptr);
  const int steps = vip->pi_UndoCount;
  ut::Click(arr->m_hWnd, POINT{mx + 2, lanes.top - 5});
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]), nullptr);
  // In its own step, which brings it back.
  EXPECT_EQ(vip->pi_UndoCount, steps + 1);
  EXPECT_EQ(std::string(GetUndoSnapshotAt(vip, 0)->pi_UndoName).rfind("Erase Marker\t", 0), 0u);
  (void)UndoProjektStep(vip, 0);
  const MarkerListEntry* back = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ml_Position, 50000);
  Settings().MouseMode = kModeRange;
  (void)pane;
}

TEST_F(ViewMouseTest, DoubleClicksGoToObjectsUnlessTheZoomIsAllowed) {
  ProjektInfo* vip = Arrangement("dbl", 2, 44100, 88200);
  SampleInfo* t0 = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  ProjektInfo* src = Wave("src", 44100);
  ASSERT_NE(edittest::PlaceObject(vip, src, 0, 0, 0, 44100), nullptr);
  CVel4View* view = Show(vip);
  int opened = 0;
  GetObjectMouseHooks().openObjectEditor = [&](ProjektInfo*, PlayListEntry*) { ++opened; };
  Settings().MouseMode = kModeObject;
  const ViewMapping* m = GetMasterMapping(vip, 0);
  const int64_t first = m->vm_First, last = m->vm_Last;
  const int x = PositionToPixel(&t0->si_Views[0], 20000);
  // The default option 5 sends a double click on the object to its editor.
  SetOptionValue(5, 1);
  ut::DoubleClick(view->m_hWnd, POINT{x, LaneY(vip, 0)});
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(m->vm_First, first);
  EXPECT_EQ(m->vm_Last, last);
  // In range mode with the zoom allowed: a range inside the section becomes it.
  SetOptionValue(5, 0);
  Settings().MouseMode = kModeRange;
  vip->pi_RangeInfo = RangeInfo{10000, 30000, 32767, -32768, 0, 0};
  SetRememberedRange(vip, -1, 0, 0);
  ut::DoubleClick(view->m_hWnd, POINT{PositionToPixel(m, 20000), LaneY(vip, 0)});
  EXPECT_EQ(m->vm_First, 10000);
  EXPECT_EQ(m->vm_Last, 30000);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Right, vip->pi_RangeInfo.ri_Left);
}

TEST_F(ViewMouseTest, AModeKeyReleasedDuringADragHoldsUntilTheButtonIsUp) {
  ProjektInfo* vip = Arrangement("keys", 2, 44100, 88200);
  CVel4View* view = Show(vip);
  ::SetFocus(view->m_hWnd);
  ut::Pump();
  ASSERT_EQ(GetMouseMode(vip), kModeRange);
  ut::KeyDown(190);
  EXPECT_EQ(GetMouseMode(vip), kModeObject);
  ut::MouseDown(view->m_hWnd, POINT{200, LaneY(vip, 0)});
  ut::KeyUp(190);
  EXPECT_EQ(GetMouseMode(vip), kModeObject);
  ut::MouseUp(view->m_hWnd, POINT{220, LaneY(vip, 0)});
  EXPECT_EQ(GetMouseMode(vip), kModeRange);
  // Released with the button up, the mode goes back at once.
  ut::KeyDown(189);
  EXPECT_EQ(GetMouseMode(vip), kModeCurve);
  ut::KeyUp(189);
  EXPECT_EQ(GetMouseMode(vip), kModeRange);
}

TEST_F(ViewMouseTest, TheWheelZoomsScrollsAndWaitsAfterAScrubStep) {
  ProjektInfo* vip = Arrangement("wheel", 2, 44100, 441000);
  for (int i = 0; i < 4; ++i) AddTrack(vip);
  CVel4View* view = Show(vip);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  view->RunLayout();
  ViewMapping* m = GetMasterMapping(vip, 0);
  const POINT at{200, LaneY(vip, 0)};
  struct Turn {
    int delta, mods;
    int64_t first, last;
    int firstTrack;
  };
  m->vm_First = 100000;
  m->vm_Last = 200000;
  ApplyPaneSection(vip, 0, 0, 0);
  const Turn turns[] = {
      {120, ut::kCtrl, 125000, 175000, 0},               // Ctrl: zoom in around the cursor's side
      {-120, ut::kCtrl, 100000, 200000, 0},              // and out again
      {-120, ut::kCtrl | ut::kShift, 100000, 200000, 1},  // Shift+Ctrl: the tracks scroll
      {120, ut::kNone, 100000 - 100000 / 12, 200000 - 100000 / 12, 1},  // plain: a twelfth left
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(testing::Message() << t.delta << " mods " << t.mods);
    const int64_t before = m->vm_First;
    ut::Wheel(view->m_hWnd, at, t.delta, t.mods);
    if (t.mods == ut::kCtrl) {
      EXPECT_EQ(m->vm_Last - m->vm_First, t.last - t.first);
    } else if (t.mods == ut::kNone) {
      EXPECT_EQ(m->vm_First, before - 100000 / 12);
    } else {
      EXPECT_EQ(m->vm_First, before);
    }
    EXPECT_EQ(vip->pi_VisibleStartChannels[0], t.firstTrack);
  }
}

// Each of the eight combinations of Shift, Ctrl and Alt turns the wheel
// of its own slot (1 Shift, 2 Ctrl, 4 Alt, added up): with only that slot
// set to zoom, the wheel zooms with its keys held and does nothing with
// the keys of the slot beside it.
TEST_F(ViewMouseTest, EachKeyCombinationTurnsTheWheelOfItsOwnSlot) {
  ProjektInfo* vip = Arrangement("wheelslots", 2, 44100, 441000);
  CVel4View* view = Show(vip);
  view->RunLayout();
  ViewMapping* m = GetMasterMapping(vip, 0);
  const POINT at{200, LaneY(vip, 0)};
  int* table = WheelActionTable();
  int kept[8];
  std::copy(table, table + 8, kept);
  for (int slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    std::fill(table, table + 8, 0);
    table[slot] = kWheelActionZoom;
    const int mods = ((slot & 1) != 0 ? ut::kShift : 0) | ((slot & 2) != 0 ? ut::kCtrl : 0) |
                     ((slot & 4) != 0 ? ut::kAlt : 0);
    m->vm_First = 100000;
    m->vm_Last = 200000;
    ApplyPaneSection(vip, 0, 0, 0);
    ut::Wheel(view->m_hWnd, at, 120, mods);
    EXPECT_LT(m->vm_Last - m->vm_First, 100000) << "its own keys did not zoom";
    // The keys of the slot that differs by Shift leave the span as it is
    // (that slot does nothing, or scrolls where it falls back to scrolling).
    const int64_t span = m->vm_Last - m->vm_First;
    ut::Wheel(view->m_hWnd, at, 120, mods ^ ut::kShift);
    EXPECT_EQ(m->vm_Last - m->vm_First, span) << "the slot beside it zoomed";
  }
  std::copy(kept, kept + 8, table);
}

// A wheel set to pick the current track moves it one track up or down,
// never out of the tracks the pane shows; in a wave it scrolls the values
// half a lane instead.
TEST_F(ViewMouseTest, TheWheelPicksTheNextShownTrackAndStopsAtThePanesEnds) {
  ProjektInfo* vip = Arrangement("wheel-track", 2, 44100, 441000);
  for (int i = 0; i < 4; ++i) AddTrack(vip);
  CVel4View* view = Show(vip);
  vip->pi_VisibleStartChannels[0] = 1;
  vip->pi_VisibleEndChannels[0] = 4;
  view->RunLayout();
  const int action = WheelActionTable()[0];
  WheelActionTable()[0] = kWheelActionCurrentTrack;
  const POINT at{200, LaneY(vip, 2)};
  struct Turn {
    int current, delta, want;
  };
  for (const Turn t : {Turn{2, 120, 1}, Turn{1, 120, 1}, Turn{2, -120, 3}, Turn{3, -120, 3}}) {
    SCOPED_TRACE(testing::Message() << "from " << t.current << " by " << t.delta);
    vip->pi_CurrentTrack = t.current;
    ut::Advance(1000);
    WindowRedraws redraws(vip);
    ut::Wheel(view->m_hWnd, at, t.delta);
    EXPECT_EQ(vip->pi_CurrentTrack, t.want);
    EXPECT_TRUE(redraws.AllIn(1)) << "the window marked for the next paint";
  }
  ProjektInfo* wave = WaveWindow(100000);
  CVel4View* waveView = Show(wave);
  ViewMapping* m = GetMasterMapping(wave, 0);
  m->vm_ValueTop = 10000;
  m->vm_ValueBottom = -10000;
  ApplyPaneSection(wave, 0, 0, 0);
  ut::Advance(1000);
  ut::Wheel(waveView->m_hWnd, POINT{200, LaneY(wave, 0)}, 120);
  EXPECT_EQ(m->vm_ValueTop, 20000.0f);
  EXPECT_EQ(m->vm_ValueBottom, 0.0f);
  WheelActionTable()[0] = action;
}

// While scrubbing the wheel steps the scrub; for 1000 ms after the last
// step it leaves the section alone.
TEST_F(ViewMouseTest, TheWheelLeavesTheSectionAloneJustAfterAScrubStep) {
  ProjektInfo* p = WaveWindow(400000);
  CVel4View* view = Show(p);
  ViewMapping* m = ShowSection(p, 100000, 200000);
  const POINT at{200, LaneY(p, 0)};
  SetScrubActive(1);
  const int64_t first = m->vm_First;
  ut::Wheel(view->m_hWnd, at, 120);
  StopMouseScrub(p);
  SetScrubActive(0);
  (void)StopPlayback(0);
  EXPECT_EQ(m->vm_First, first);
  ut::Advance(999);
  ut::Wheel(view->m_hWnd, at, 120);
  EXPECT_EQ(m->vm_First, first);
  ut::Advance(1);
  ut::Wheel(view->m_hWnd, at, 120);
  EXPECT_EQ(m->vm_First, first - 100000 / 12);
}

// The scroll arrow's repeat and the drag's auto-scroll from the heartbeat.
TEST_F(ViewMouseTest, HeldArrowsRepeatAndDragsBesideThePaneScroll) {
  ProjektInfo* p = WaveWindow(400000);
  CVel4View* view = Show(p, 500, 300);
  ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_EQ(m->vm_Width, 500);
  m->vm_First = 0;
  m->vm_Last = 50000;
  ApplyPaneSection(p, 0, 0, 0);
  // The press steps once, the next step 500 ms later, then every 60 ms.
  ScrollStepRight(p);
  StartScrollRepeat(p, 2, ::GetTickCount());
  std::vector<uint32_t> steps;
  int64_t last = m->vm_First;
  const uint32_t start = ::GetTickCount();
  for (int i = 0; i < 30; ++i) {
    Tick(30);
    if (m->vm_First != last) steps.push_back(::GetTickCount() - start);
    last = m->vm_First;
  }
  StopScrollRepeat();
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps[0], 510u);  // the first tick at or after 500 ms
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 60u) << i;

  // A range drag 10 px left of the 500 px pane showing 50000 samples
  // scrolls 2000 a tick; Ctrl pressed during it widens 1500 a side.
  m->vm_First = 100000;
  m->vm_Last = 150000;
  ApplyPaneSection(p, 0, 0, 0);
  const int y = LaneY(p, 0);
  ut::MouseDown(view->m_hWnd, POINT{250, y});
  ut::Advance(300);
  ut::MouseMove(view->m_hWnd, POINT{-10, y}, ut::kLeft);
  Tick(30);
  EXPECT_EQ(m->vm_First, 98000);
  EXPECT_EQ(m->vm_Last, 148000);
  Tick(30);
  EXPECT_EQ(m->vm_First, 96000);
  ut::KeyDown(VK_CONTROL);
  Tick(30);
  EXPECT_EQ(m->vm_First, 94500);
  EXPECT_EQ(m->vm_Last, 147500);
  ut::KeyUp(VK_CONTROL);
  ut::MouseUp(view->m_hWnd, POINT{-10, y});
  // The range's moving end followed the section start.
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 94500);
  Tick(30);
  EXPECT_EQ(m->vm_First, 94500) << "the release disarms the scrolling";
}

// A range drag's auto-scroll, a tick at each distance from the pane's
// edges (the pane's first and last columns are inside it): 4 samples a
// pixel past them for a pane of 100 samples a pixel, never before the
// project's start or past its end; Ctrl pressed during the drag widens
// the section 1.5 times the distance a side instead, its last sample at
// most the project's last.
TEST_F(ViewMouseTest, TheAutoScrollGoesByTheDistancePastThePaneAndStopsAtTheEnds) {
  ProjektInfo* p = WaveWindow(400000);
  CVel4View* view = Show(p, 500, 300);
  ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_EQ(m->vm_Width, 500);
  const int x0 = m->vm_X0, x1 = m->vm_X0 + m->vm_Width - 1;
  const int y = LaneY(p, 0);
  struct Case {
    const char* what;
    int x;
    bool ctrl;
    int64_t first, last;          // before the tick
    int64_t wantFirst, wantLast;  // after it
  } cases[] = {
      {"one pixel left", x0 - 1, false, 100000, 150000, 99800, 149800},
      {"on the first column", x0, false, 100000, 150000, 100000, 150000},
      {"on the last column", x1, false, 100000, 150000, 100000, 150000},
      {"one pixel right", x1 + 1, false, 100000, 150000, 100200, 150200},
      {"ten pixels right", x1 + 10, false, 100000, 150000, 102000, 152000},
      {"left, near the start", x0 - 10, false, 1000, 51000, 0, 50000},
      {"left, at the start", x0 - 10, false, 0, 50000, 0, 50000},
      {"right, near the end", x1 + 10, false, 349000, 399000, 350000, 400000},
      {"right, at the end", x1 + 10, false, 350000, 400000, 350000, 400000},
      {"Ctrl, one pixel left", x0 - 1, true, 100000, 150000, 99850, 150150},
      {"Ctrl, on the first column", x0, true, 100000, 150000, 100000, 150000},
      {"Ctrl, ten pixels right", x1 + 10, true, 100000, 150000, 98500, 151500},
      {"Ctrl near the start", x0 - 10, true, 1000, 51000, 0, 52500},
      {"Ctrl near the end", x1 + 10, true, 349000, 399000, 347500, 399999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowSection(p, c.first, c.last);
    ut::Advance(1000);
    ut::MouseDown(view->m_hWnd, POINT{250, y});
    ut::Advance(300);
    ut::MouseMove(view->m_hWnd, POINT{c.x, y}, ut::kLeft);
    // The drag itself may not have moved the section.
    ShowSection(p, c.first, c.last);
    if (c.ctrl) ut::KeyDown(VK_CONTROL);
    Tick(30);
    EXPECT_EQ(m->vm_First, c.wantFirst);
    EXPECT_EQ(m->vm_Last, c.wantLast);
    if (c.ctrl) ut::KeyUp(VK_CONTROL);
    ut::MouseUp(view->m_hWnd, POINT{c.x, y});
  }
}

// A held arrow's repeats at the millisecond that brings them: the first
// 500 ms after the start, each next one 60 ms after the one before, and
// not a millisecond sooner; either way by its own direction.
TEST_F(ViewMouseTest, HeldArrowsRepeatAtTheirMillisecond) {
  ProjektInfo* p = WaveWindow(400000);
  Show(p, 500, 300);
  ViewMapping* m = ShowSection(p, 120000, 180000);
  struct Tick {
    uint32_t at;  // ms after the start
    int moves;    // -1 left, 0 none, 1 right
  };
  struct Case {
    const char* what;
    int direction;
    std::vector<Tick> ticks;
  };
  const Case cases[] = {
      {"right", 2, {{499, 0}, {500, 1}, {559, 0}, {560, 1}, {619, 0}, {620, 1}}},
      {"left", 1, {{499, 0}, {500, -1}, {559, 0}, {560, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowSection(p, 120000, 180000);
    const uint32_t start = 5000;
    StartScrollRepeat(p, c.direction, start);
    EXPECT_TRUE(IsScrollRepeatRunning());
    for (const Tick& t : c.ticks) {
      const int64_t before = m->vm_First;
      ScrollRepeatTick(start + t.at);
      const int64_t moved = m->vm_First - before;
      EXPECT_EQ(moved > 0 ? 1 : moved < 0 ? -1 : 0, t.moves) << t.at;
    }
    StopScrollRepeat();
    EXPECT_FALSE(IsScrollRepeatRunning());
    const int64_t stopped = m->vm_First;
    ScrollRepeatTick(start + 10000);
    EXPECT_EQ(m->vm_First, stopped) << "a stopped repeat steps no more";
  }
}

// A range drag's pointer beside the 500 px pane showing 50000 samples
// scrolls 200 samples a pixel it is out, and Ctrl widens the section by
// 150 a pixel on each side: a pointer on the pane's first or last column
// does nothing, one a column beyond it scrolls. Near the end the scroll
// stops at the project's end and the widening at its last sample.
TEST_F(ViewMouseTest, ADragBesideThePaneScrollsByTheColumnsItIsOut) {
  ProjektInfo* p = WaveWindow(400000);
  CVel4View* view = Show(p, 500, 300);
  ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_EQ(m->vm_X0, 0);
  ASSERT_EQ(m->vm_Width, 500);
  const int y = LaneY(p, 0);
  struct Case {
    const char* what;
    int64_t first;
    int x;
    bool ctrl;
    int64_t wantFirst, wantLast;
  };
  const Case cases[] = {
      {"on the first column", 100000, 0, false, 100000, 150000},
      {"a column left of it", 100000, -1, false, 99800, 149800},
      {"three columns left", 100000, -3, false, 99400, 149400},
      {"on the last column", 100000, 499, false, 100000, 150000},
      {"a column right of it", 100000, 500, false, 100200, 150200},
      {"left, near the start", 100, -1, false, 0, 50000},
      {"right, near the end", 349950, 500, false, 350000, 400000},
      {"Ctrl on the first column", 100000, 0, true, 100000, 150000},
      {"Ctrl, a column left", 100000, -1, true, 99850, 150150},
      {"Ctrl, a column right", 100000, 500, true, 99850, 150150},
      {"Ctrl near the end", 349950, 500, true, 349800, 399999},
      {"Ctrl near the start", 100, -1, true, 0, 50250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ut::Advance(1000);
    ShowSection(p, c.first, c.first + 50000);
    ut::MouseDown(view->m_hWnd, POINT{250, y});
    ut::Advance(300);
    ut::MouseMove(view->m_hWnd, POINT{c.x, y}, ut::kLeft);
    ASSERT_EQ(m->vm_First, c.first) << "the move alone scrolls nothing";
    if (c.ctrl) ut::KeyDown(VK_CONTROL);
    Tick(30);
    if (c.ctrl) ut::KeyUp(VK_CONTROL);
    EXPECT_EQ(m->vm_First, c.wantFirst);
    EXPECT_EQ(m->vm_Last, c.wantLast);
    ut::MouseUp(view->m_hWnd, POINT{c.x, y});
  }
}

// A range drag scrolled beside the pane, pressed outside the range: its
// moving end follows the section, with Shift at the press too (only a
// range taken inside moves whole).
TEST_F(ViewMouseTest, AScrolledRangeDragPressedOutsideTheRangeMovesOnlyItsEnd) {
  ProjektInfo* p = WaveWindow(400000);
  CVel4View* view = Show(p, 500, 300);
  ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_EQ(m->vm_Width, 500);
  const int y = LaneY(p, 0);
  struct Case {
    const char* what;
    int downX, mods;
    int64_t wantLeft, wantRight;
  };
  // 100 samples a pixel; the range [120000, 130000) at 200..300 px; a
  // column left of the pane scrolls 200 samples.
  const Case cases[] = {
      {"Shift left of it", 150, ut::kShift, 99800, 130000},
      // A new range from the press (115000) during the drag: its end
      // (the right word) goes with the section's start.
      {"Ctrl left of it", 150, ut::kCtrl, 115000, 99800},
      {"no key, left of it", 150, ut::kNone, 115000, 99800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ut::Advance(1000);
    ShowSection(p, 100000, 150000);
    p->pi_RangeInfo = RangeInfo{120000, 130000, 32767, -32768, 0, 0};
    ut::MouseDown(view->m_hWnd, POINT{c.downX, y}, ut::kLeft, c.mods);
    ut::Advance(300);
    ut::MouseMove(view->m_hWnd, POINT{-1, y}, ut::kLeft, c.mods);
    Tick(30);
    EXPECT_EQ(m->vm_First, 99800);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.wantLeft);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.wantRight);
    ut::MouseUp(view->m_hWnd, POINT{-1, y}, ut::kLeft, c.mods);
  }
}

// The pane divider is caught on pane 0's last row and the row below it,
// not a row further either way; dragged, it takes the percentage of the
// area above the pointer (from the ruler strip's top to pane 1's bottom),
// from 10 to 90.
TEST_F(ViewMouseTest, TheDividerIsCaughtOnItsTwoRowsAndMovesByPercent) {
  ProjektInfo* p = WaveWindow(100000);
  p->pi_Displays = 2;
  Settings().VerticalViewSplit = 50;
  CVel4View* view = Show(p, 500, 560);
  const HWND w = view->m_hWnd;
  const int row = view->Layout().panes[0].bottom;
  struct Press {
    int dy;  // from pane 0's bottom
    bool caught;
  };
  for (const Press& c : {Press{-2, false}, Press{-1, true}, Press{0, true}, Press{1, false}}) {
    SCOPED_TRACE(testing::Message() << "a press " << c.dy << " px from the divider");
    ut::Advance(1000);
    ut::MouseDown(w, POINT{200, row + c.dy});
    EXPECT_EQ(GetMouseDragState().md_PaneDividerDrag, c.caught ? -1 : 0);
    ut::MouseUp(w, POINT{200, row + c.dy});
  }
  const int top = view->Layout().panes[0].top - kRulerHeight, bottom = view->Layout().panes[1].bottom;
  const int h = bottom - top;
  // The first row at which the pointer gives percentage k.
  auto at = [&](int k) { return top + (k * h + 99) / 100; };
  struct Drag {
    const char* what;
    int y;
    int percent;
  };
  const Drag drags[] = {
      {"to 30 %", at(30), 30},          {"a row short of 30 %", at(30) - 1, 29},
      {"to 11 %", at(11), 11},          {"to 9 %", at(9), 10},
      {"to 89 %", at(89), 89},          {"to 91 %", at(91), 90},
      {"below the window", bottom + 40, 90},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.what);
    Settings().VerticalViewSplit = 50;
    view->RunLayout();
    ut::Advance(1000);
    ut::Drag(w, POINT{200, view->Layout().panes[0].bottom}, POINT{200, d.y}, 1);
    EXPECT_EQ(Settings().VerticalViewSplit, d.percent);
  }
  Settings().VerticalViewSplit = 50;
  p->pi_Displays = 1;
  Show(p);
}

// The section centred on a position: half its width to either side while
// that fits the project, against the start [0, width] (nothing when it is
// there already), against the end [length - width, length]; asked only
// for a position outside, one strictly inside leaves it, one on an end
// does not. A width of 50001 (half 25000) tells the three apart.
TEST_F(ViewMouseTest, TheSectionCentresOnAPositionWithinTheProject) {
  ProjektInfo* p = WaveWindow(400000);
  Show(p, 500, 300);
  struct Case {
    const char* what;
    int64_t first;  // of the section before, 50001 wide
    int64_t at;
    bool onlyOutside;
    int result;
    int64_t wantFirst, wantLast;
  };
  const Case cases[] = {
      {"in the middle", 100000, 200000, false, 1, 175000, 225000},
      {"half a width from the start", 100000, 25000, false, 1, 0, 50000},
      {"a sample nearer the start", 100000, 24999, false, 1, 0, 50001},
      {"near the start, the section there", 0, 24999, false, 0, 0, 50001},
      {"half a width from the end", 100000, 375000, false, 1, 350000, 400000},
      {"a sample nearer the end", 100000, 375001, false, 1, 349999, 400000},
      {"strictly inside, only outside", 100000, 100001, true, 0, 100000, 150001},
      {"on the start, only outside", 100000, 100000, true, 1, 75000, 125000},
      {"on the end, only outside", 100000, 150001, true, 1, 125001, 175001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewMapping* m = ShowSection(p, c.first, c.first + 50001);
    SetActivePane(p, 0);
    EXPECT_EQ(CenterSectionOnPosition(p, m, c.at, false, c.onlyOutside), c.result);
    EXPECT_EQ(m->vm_First, c.wantFirst);
    EXPECT_EQ(m->vm_Last, c.wantLast);
  }
}

// Each of the three panes has its master mapping in the first track; a
// pane before the first counts as the first, one past the last as the last.
TEST_F(ViewMouseTest, EachPaneHasItsMasterMappingAndOthersTheNearestOne) {
  ProjektInfo* p = WaveWindow(1000);
  SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const struct {
    int pane, mapping;
  } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {99, 2}};
  for (const auto& c : cases) EXPECT_EQ(GetMasterMapping(p, c.pane), &first->si_Views[c.mapping]) << c.pane;
  EXPECT_EQ(GetMasterMapping(nullptr, 0), nullptr);
}

// A moved pane divider marks the whole window for the next paint; another
// pane made active marks the lanes only.
TEST_F(ViewMouseTest, TheDividerAndTheActivePaneMarkWhatTheyChangeForTheNextPaint) {
  ProjektInfo* vip = Arrangement("panes", 2, 44100, 100000);
  vip->pi_Displays = 2;
  CVel4View* view = Show(vip, 500, 560);
  const int row = view->Layout().panes[0].bottom;
  {
    WindowRedraws redraws(vip);
    ut::Drag(view->m_hWnd, POINT{200, row - 1}, POINT{200, row - 100}, 1);
    EXPECT_TRUE(redraws.AllIn(1));
  }
  ASSERT_NE(Settings().VerticalViewSplit, 50) << "the divider moved";
  SetActivePane(vip, 0);
  {
    WindowRedraws redraws(vip);
    SetActivePane(vip, 1);
    EXPECT_TRUE(redraws.AllIn(3));
  }
  {
    WindowRedraws redraws(vip);
    SetActivePane(vip, 1);
    EXPECT_TRUE(redraws.modes.empty()) << "the active pane again changes nothing";
  }
}

// Setting, finding and erasing markers and stored ranges marks the window
// for the next paint.
TEST_F(ViewMouseTest, MarkerChangesMarkTheWindowForTheNextPaint) {
  ProjektInfo* vip = Arrangement("marks", 2, 44100, 100000);
  (void)Show(vip);
  const auto range = [&](int64_t left, int64_t right) {
    vip->pi_RangeInfo.ri_Left = left;
    vip->pi_RangeInfo.ri_Right = right;
  };
  range(2000, 3000);
  ASSERT_NE(StoreRange(vip, 1), nullptr);
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a marker set", [&] { ASSERT_NE(SetMarker(vip, 1, false, false, 50000, true), nullptr); }},
      {"the stored range selected", [&] { range(0, 0); ASSERT_TRUE(GoToStoredRange(vip, 1)); }},
      {"to a marker", [&] { ASSERT_NE(GoToMarker(vip, 1, 0), nullptr); }},
      {"markers at the range's ends", [&] { range(10000, 20000); ASSERT_TRUE(SetRangeBorderMarkers(vip)); }},
      {"the marker at the cursor erased", [&] {
         range(50000, 50000);
         ASSERT_EQ(DeleteCurrentMarker(vip), 1);
       }},
      {"the markers in the range erased", [&] { range(5000, 25000); ASSERT_EQ(DeleteMarkersInsideRange(vip), 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRedraws redraws(vip);
    c.change();
    EXPECT_TRUE(redraws.AllIn(1));
  }
}

// The current track as the commands take it: the project's own while it
// names one of the tracks, else the first.
TEST_F(ViewMouseTest, TheCurrentTrackOutsideTheTracksIsTheFirst) {
  ProjektInfo* vip = Arrangement("current", 3, 44100, 1000);
  const struct {
    int stored, taken;
  } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 0}, {99, 0}};
  for (const auto& c : cases) {
    vip->pi_CurrentTrack = c.stored;
    EXPECT_EQ(GetCurrentTrack(vip), c.taken) << c.stored;
  }
  EXPECT_EQ(GetCurrentTrack(nullptr), 0);
}

// Every change of an arrangement's vertical section, and a jump of the
// cursor, lays the window out again and paints it at once.
TEST_F(ViewMouseTest, VerticalSectionChangesAndJumpsRedrawTheWindowAtOnce) {
  ProjektInfo* vip = Arrangement("vertical", 2, 44100, 100000);
  (void)ShowSixTracks(vip);
  SetMarker(vip, 1, 50000);
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"tracks zoomed in", [&] { ZoomInVertical(vip); }},
      {"a page down", [&] { ScrollValuesPageDown(vip, 1); }},
      {"half a page up", [&] { ScrollValuesHalfUp(vip); }},
      {"tracks zoomed out", [&] { ZoomOutVertical(vip); }},
      {"the range's tracks", [&] {
         vip->pi_RangeInfo.ri_Left = 1000;
         vip->pi_RangeInfo.ri_Right = 2000;
         vip->pi_RangeInfo.ri_StartChannel = 1;
         vip->pi_RangeInfo.ri_EndChannel = 2;
         RangeAsVerticalSection(vip);
       }},
      {"every track", [&] { ShowAllVertically(vip); }},
      {"a jump to the marker", [&] {
         vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = 1000;
         JumpToMarkerRight(vip, false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRedraws redraws(vip);
    c.change();
    EXPECT_TRUE(redraws.AllIn(0));
  }
}

// Ranges drawn, clicked, extended and moved with the mouse.
// The zoom key (option 21) counts as held from its press until another
// key goes down or up; Shift leaves it held, and so does the release of
// Space, which is the transport's, unless that release repeats.
TEST_F(ViewMouseTest, TheZoomKeyIsHeldUntilAnotherKeyButSpaceOrShift) {
  ProjektInfo* p = WaveWindow(100000);
  (void)Show(p);
  const int kept = GetOptionValue(21);
  SetOptionValue(21, 'Z');
  struct Step {
    bool down;
    int key;
    uint32_t flags;
    bool held;
  };
  const Step steps[] = {
      {true, 'Z', 0, true},       {true, VK_SHIFT, 0, true},   {false, ' ', 0, true},
      {false, ' ', 0x4000, false}, {true, 'Z', 0, true},        {false, 'A', 0x4000, false},
      {true, 'Z', 0, true},       {true, 'Q', 0, false},
  };
  int i = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << "step " << i++ << (st.down ? " down " : " up ") << st.key);
    if (st.down) {
      (void)DoKeyDown(p, st.key, 1, st.flags);
    } else {
      (void)DoKeyUp(p, st.key, 1, st.flags);
    }
    EXPECT_EQ(IsZoomKeyHeld(), st.held);
  }
  EXPECT_EQ(DoKeyUp(p, ' ', 1, 0), 1) << "a plain Space release is taken";
  SetOptionValue(21, kept);
  EndTemporaryKeyModes();
}

// The snap key (option 78) turns snapping round while it is held: its
// press switches it and marks the window for the next paint, a repeat or
// Shift changes nothing, its release or another key switches it back.
TEST_F(ViewMouseTest, TheSnapKeyTurnsSnappingRoundWhileItIsHeld) {
  ProjektInfo* p = WaveWindow(100000);
  (void)Show(p);
  const int kept = GetOptionValue(78);
  SetOptionValue(78, 'G');
  p->pi_SnapFlags &= ~kSnapOn;
  struct Step {
    bool down;
    int key;
    bool snapping;
    std::vector<int> redraws;
  };
  const Step steps[] = {
      {true, 'G', true, {1}},  {true, 'G', true, {}},  {true, VK_SHIFT, true, {}}, {false, 'G', false, {1}},
      {false, 'G', false, {}}, {true, 'G', true, {1}}, {true, 'H', false, {1}},
  };
  int i = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << "step " << i++ << (st.down ? " down " : " up ") << st.key);
    WindowRedraws redraws(p);
    if (st.down) {
      (void)DoKeyDown(p, st.key, 1, 0);
    } else {
      (void)DoKeyUp(p, st.key, 1, 0);
    }
    EXPECT_EQ((p->pi_SnapFlags & kSnapOn) != 0, st.snapping);
    EXPECT_EQ(redraws.modes, st.redraws);
  }
  SetOptionValue(78, kept);
  EndTemporaryKeyModes();
}

// The drag's auto-scroll: mode 1 arms it (bit 0) with the keys of the
// press (Shift and Ctrl only), mode 2 in ruler mode (bit 1 too) or, with
// no lane given, adds ruler mode to an armed one and starts the hover
// clock again; mode 0 disarms. Nothing to arm without a project, nor a
// ruler mode without an armed scroll.
TEST_F(ViewMouseTest, TheAutoScrollIsArmedInItsModes) {
  ProjektInfo* p = WaveWindow(100000);
  (void)Show(p);
  const ViewMapping* lane = GetMasterMapping(p, 0);
  MouseDragState& s = GetMouseDragState();
  struct Case {
    uint8_t before;
    bool project, mapping;
    int mode, keys;
    int result;
    uint8_t after, keysAfter;
  };
  const Case cases[] = {
      {0, true, true, 1, 0x7, 1, 1, 3},  {0, true, true, 2, 0x1, 1, 3, 1},  {1, true, false, 2, 0, 1, 3, 0},
      {0, true, false, 2, 0, 0, 0, 0},   {1, true, false, 1, 0, 0, 1, 0},   {3, true, true, 0, 0, 1, 0, 0},
      {0, false, true, 1, 0x2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " from " << int{c.before} << (c.mapping ? " on a lane" : ""));
    s.md_AutoScroll = c.before;
    s.md_AutoScrollKeys = 0;
    s.md_HoverClock = 77;
    EXPECT_EQ(ArmAutoScroll(c.project ? p : nullptr, c.mapping ? lane : nullptr, c.mode, c.keys), c.result);
    EXPECT_EQ(s.md_AutoScroll, c.after);
    EXPECT_EQ(s.md_AutoScrollKeys, c.keysAfter);
    if (c.result == 1 && c.mode == 2 && !c.mapping) {
      EXPECT_EQ(s.md_HoverClock, 0);
    }
    if (c.result == 1 && c.mode != 0 && c.mapping) {
      EXPECT_EQ(s.md_AutoScrollMapping, lane);
      EXPECT_EQ(s.md_AutoScrollProject, p);
    }
  }
  (void)ArmAutoScroll(nullptr, nullptr, 0, 0);
}

TEST_F(ViewMouseTest, RangesFollowClicksDragsAndShift) {
  ProjektInfo* p = WaveWindow(100000);
  CVel4View* view = Show(p);
  const ViewMapping* m = GetMasterMapping(p, 0);
  const int y = LaneY(p, 0);
  const HWND w = view->m_hWnd;
  auto pos = [&](int x) { return PixelToPosition(m, x); };
  struct Gesture {
    const char* what;
    RangeInfo before;
    int downX, upX;
    uint32_t heldMs;
    int mods;
    int64_t left, right;
  };
  const int64_t L = pos(100), R = pos(300);
  const Gesture gestures[] = {
      {"click within 100 ms and 9 px", {L, R, 32767, 20000, 0, 0}, 200, 205, 50, ut::kNone, pos(200), pos(200)},
      {"drag held 150 ms", {L, R, 32767, 20000, 0, 0}, 200, 260, 150, ut::kNone, pos(200), pos(260)},
      {"press inside, release at it", {L, R, 32767, -32768, 0, 0}, 200, 200, 300, ut::kNone, pos(200), pos(200)},
      {"press inside, release 1 px on", {L, R, 32767, -32768, 0, 0}, 200, 201, 300, ut::kNone, L, R},
      {"Shift left of the range", {L, R, 32767, -32768, 0, 0}, 50, 50, 20, ut::kShift, pos(50), R},
      {"Shift right of the range", {L, R, 32767, -32768, 0, 0}, 400, 400, 20, ut::kShift, L, pos(400)},
      {"Shift between the ends", {L, R, 32767, 20000, 0, 0}, 200, 200, 20, ut::kShift, pos(200), pos(200)},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.what);
    ut::Advance(1000);  // no double click with the gesture before
    p->pi_RangeInfo = g.before;
    ut::MouseDown(w, POINT{g.downX, y}, ut::kLeft, g.mods);
    // The press keeps the range it found as the one to go back to.
    RangeInfo kept{};
    GetRememberedRange(p, &kept, 0, false);
    EXPECT_EQ(kept.ri_Left, g.before.ri_Left);
    EXPECT_EQ(kept.ri_Right, g.before.ri_Right);
    ut::Advance(g.heldMs);
    ut::MouseMove(w, POINT{g.upX, y}, ut::kLeft, g.mods);
    ut::MouseUp(w, POINT{g.upX, y}, ut::kLeft, g.mods);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, g.left);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, g.right);
  }
  // Moved with Shift against the start it stops at 0 and keeps its length.
  p->pi_RangeInfo = RangeInfo{pos(100), pos(200), 32767, -32768, 0, 0};
  const int64_t width = p->pi_RangeInfo.ri_Right - p->pi_RangeInfo.ri_Left;
  ut::Drag(w, POINT{150, y}, POINT{0, y}, 8, ut::kLeft, ut::kShift);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, width);
  // Against the end it stops at the project's length, as long as before.
  p->pi_RangeInfo = RangeInfo{pos(350), pos(450), 32767, -32768, 0, 0};
  const int64_t late = p->pi_RangeInfo.ri_Right - p->pi_RangeInfo.ri_Left;
  ut::Drag(w, POINT{400, y}, POINT{m->vm_X0 + m->vm_Width + 40, y}, 8, ut::kLeft, ut::kShift);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, p->pi_Length);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, p->pi_Length - late);
}

TEST_F(ViewMouseTest, TrackSpansFollowTheDragAndTheCommandSteps) {
  ProjektInfo* vip = Arrangement("spans", 2, 44100, 441000);
  CVel4View* view = ShowSixTracks(vip);
  const HWND w = view->m_hWnd;
  ut::MouseDown(w, POINT{200, LaneY(vip, 2)});
  for (int t : {3, 4, 5, 4, 3}) {
    ut::Advance(100);
    ut::MouseMove(w, POINT{200 + 20 * t, LaneY(vip, t)}, ut::kLeft);
  }
  ut::MouseUp(w, POINT{260, LaneY(vip, 3)});
  EXPECT_EQ(vip->pi_RangeInfo.ri_StartChannel, 2);
  EXPECT_EQ(vip->pi_RangeInfo.ri_EndChannel, 3);
  EXPECT_LT(vip->pi_RangeInfo.ri_Left, vip->pi_RangeInfo.ri_Right);
  // 32781 three times: the current track, all tracks, none.
  vip->pi_RangeInfo.ri_StartChannel = vip->pi_RangeInfo.ri_EndChannel = -1;
  vip->pi_CurrentTrack = 4;
  const int spans[3][2] = {{4, 4}, {0, 5}, {-1, -1}};
  for (const auto& s : spans) {
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdRangeOverAll, 0);
    EXPECT_EQ(vip->pi_RangeInfo.ri_StartChannel, s[0]);
    EXPECT_EQ(vip->pi_RangeInfo.ri_EndChannel, s[1]);
  }
}

// A press inside an arrangement's range holds its track span for the drag
// only while the value pressed lies strictly inside the range's value
// span; on either edge of it, or outside the time span or the tracks, the
// press starts from its own track.
TEST_F(ViewMouseTest, APressInsideTheRangeHoldsItsTracksOnlyStrictlyInsideItsValues) {
  ProjektInfo* vip = Arrangement("inside", 2, 44100, 441000);
  CVel4View* view = ShowSixTracks(vip);
  const HWND w = view->m_hWnd;
  const int x = 200, y = LaneY(vip, 2);
  const ViewMapping* lane = FindPaneMappingAt(vip, x, y);
  ASSERT_NE(lane, nullptr);
  const int32_t v = static_cast<int32_t>(PixelYToValue(lane, y));
  const ViewMapping* m = GetMasterMapping(vip, 0);
  const int64_t at = PixelToPosition(m, x);
  const struct {
    const char* what;
    int64_t left, right;
    int32_t top, bottom;
    int startTrack, endTrack;
    int inside, anchorTrack, spanTrack;
  } cases[] = {
      {"strictly inside", at - 1000, at + 1000, v + 1, v - 1, 1, 4, 1, 1, 4},
      {"on the bottom edge", at - 1000, at + 1000, v + 1, v, 1, 4, 1, 2, 2},
      {"on the top edge", at - 1000, at + 1000, v, v - 1, 1, 4, 1, 2, 2},
      {"the track the span's last", at - 1000, at + 1000, v + 1, v - 1, 0, 2, 1, 0, 2},
      {"the track after the span", at - 1000, at + 1000, v + 1, v - 1, 0, 1, 0, 2, 2},
      {"at the range's start", at, at + 1000, v + 1, v - 1, 1, 4, 0, 2, 2},
      {"a sample after the range's start", at - 1, at + 1000, v + 1, v - 1, 1, 4, 1, 1, 4},
      {"at the range's end", at - 1000, at, v + 1, v - 1, 1, 4, 0, 2, 2},
      {"a sample before the range's end", at - 1000, at + 1, v + 1, v - 1, 1, 4, 1, 1, 4},
      {"the track the span's first", at - 1000, at + 1000, v + 1, v - 1, 2, 4, 1, 2, 4},
      {"the track before the span", at - 1000, at + 1000, v + 1, v - 1, 3, 4, 0, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ut::Advance(1000);
    vip->pi_RangeInfo = RangeInfo{c.left, c.right, c.top, c.bottom, c.startTrack, c.endTrack};
    ut::MouseDown(w, POINT{x, y});
    const MouseDragState& s = GetMouseDragState();
    EXPECT_EQ(s.md_InsideRange, c.inside);
    EXPECT_EQ(s.md_AnchorTrack, c.anchorTrack);
    EXPECT_EQ(s.md_SpanTrack, c.spanTrack);
    ut::MouseUp(w, POINT{x, y});
  }
}

// In a wave a press is inside the range from its first sample up to, not
// including, its end, and at any value between its top and bottom, both
// included, whichever of the two is the larger.
TEST_F(ViewMouseTest, APressInAWavesRangeCountsItsStartAndValueEdgesInside) {
  ProjektInfo* p = WaveWindow(100000);
  CVel4View* view = Show(p);
  const HWND w = view->m_hWnd;
  const int x = 200, y = LaneY(p, 0);
  const ViewMapping* lane = FindPaneMappingAt(p, x, y);
  ASSERT_NE(lane, nullptr);
  const int32_t v = static_cast<int32_t>(PixelYToValue(lane, y));
  const int64_t at = PixelToPosition(GetMasterMapping(p, 0), x);
  const struct {
    const char* what;
    int64_t left, right;
    int32_t top, bottom;
    int inside;
  } cases[] = {
      {"strictly inside", at - 1000, at + 1000, v + 1, v - 1, 1},
      {"at the range's start", at, at + 1000, v + 1, v - 1, 1},
      {"a sample before it", at + 1, at + 1000, v + 1, v - 1, 0},
      {"at the range's end", at - 1000, at, v + 1, v - 1, 0},
      {"a sample before the end", at - 1000, at + 1, v + 1, v - 1, 1},
      {"on the top edge", at - 1000, at + 1000, v, v - 1, 1},
      {"on the bottom edge", at - 1000, at + 1000, v + 1, v, 1},
      {"above the top", at - 1000, at + 1000, v - 1, v - 2, 0},
      {"below the bottom", at - 1000, at + 1000, v + 2, v + 1, 0},
      {"top and bottom the other way round", at - 1000, at + 1000, v - 1, v + 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ut::Advance(1000);
    p->pi_RangeInfo = RangeInfo{c.left, c.right, c.top, c.bottom, 0, 0};
    ut::MouseDown(w, POINT{x, y});
    EXPECT_EQ(GetMouseDragState().md_InsideRange, c.inside);
    ut::MouseUp(w, POINT{x, y});
  }
}

// With the drag-start test a press drags its range only once the mouse is
// more than 30 px from the press or has been held for the window's hold
// time; until then the moves leave the cursor where the press put it.
TEST_F(ViewMouseTest, TheDragStartTestWaitsFor31PxOrTheHoldTime) {
  ProjektInfo* p = WaveWindow(100000);
  struct Restore {
    uint32_t& word;
    const uint32_t saved = word;
    ~Restore() { word = saved; }
  } restore{ViewOptionWords()[p->pi_ViewOptionSet]};
  restore.word |= kViewDragStartTest;
  Settings().MoveThresholdMillis1 = Settings().MoveThresholdMillis2 = 500;
  CVel4View* view = Show(p);
  const HWND w = view->m_hWnd;
  const ViewMapping* m = GetMasterMapping(p, 0);
  const int x = 200, y = LaneY(p, 0);
  struct Case {
    const char* what;
    uint32_t heldMs;
    int dx;
    bool drags;
  };
  const Case cases[] = {
      {"30 px at once", 0, 30, false},   {"31 px at once", 0, 31, true},   {"30 px to the left", 0, -30, false},
      {"31 px to the left", 0, -31, true}, {"5 px after 499 ms", 499, 5, false}, {"5 px after 500 ms", 500, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ut::Advance(1000);
    p->pi_RangeInfo = RangeInfo{0, 0, 32767, -32768, 0, 0};
    ut::MouseDown(w, POINT{x, y});
    ut::Advance(c.heldMs);
    ut::MouseMove(w, POINT{x + c.dx, y}, ut::kLeft);
    const int64_t left = p->pi_RangeInfo.ri_Left, right = p->pi_RangeInfo.ri_Right;
    ut::MouseUp(w, POINT{x + c.dx, y});
    // The range runs from the press to the pointer, or is the press's cursor.
    const int64_t press = PixelToPosition(m, x), to = c.drags ? PixelToPosition(m, x + c.dx) : press;
    EXPECT_EQ(std::min(left, right), std::min(press, to));
    EXPECT_EQ(std::max(left, right), std::max(press, to));
  }
}

// A release is a click, which leaves a cursor at the dragged range's
// first end, when it comes within 100 ms of the press and at most 9 px from it both
// ways, or exactly where the press was; a release at 100 ms or 10 px out
// keeps the range it dragged. (Without the drag-start test, so that the
// first move drags at once.)
TEST_F(ViewMouseTest, AReleaseIsAClickUpTo99MsAnd9PxFromThePress) {
  ProjektInfo* p = WaveWindow(100000);
  // The option words are the program's, shared by every window: put back.
  struct Restore {
    uint32_t& word;
    const uint32_t saved = word;
    ~Restore() { word = saved; }
  } restore{ViewOptionWords()[p->pi_ViewOptionSet]};
  restore.word &= ~kViewDragStartTest;
  p->pi_TimeUnit = kUnitSamples;
  CVel4View* view = Show(p);
  const HWND w = view->m_hWnd;
  const ViewMapping* m = GetMasterMapping(p, 0);
  const int x = 200, y = LaneY(p, 0);
  auto pos = [&](int px) { return PixelToPosition(m, px); };
  struct Case {
    const char* what;
    uint32_t heldMs;
    int dx, dy;
    bool click;
  };
  const Case cases[] = {
      {"99 ms, 9 px right", 99, 9, 0, true},
      {"100 ms, 9 px right", 100, 9, 0, false},
      {"99 ms, 10 px right", 99, 10, 0, false},
      {"99 ms, 9 px left", 99, -9, 0, true},
      {"99 ms, 10 px left", 99, -10, 0, false},
      {"99 ms, 5 px right and 9 down", 99, 5, 9, true},
      {"99 ms, 5 px right and 10 down", 99, 5, 10, false},
      {"99 ms, 5 px right and 10 up", 99, 5, -10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ut::Advance(1000);
    p->pi_RangeInfo = RangeInfo{0, 0, 32767, -32768, 0, 0};
    ut::MouseDown(w, POINT{x, y});
    ut::Advance(c.heldMs);
    ut::MouseMove(w, POINT{x + c.dx, y + c.dy}, ut::kLeft);
    SetStatusText("before", 0);
    ut::MouseUp(w, POINT{x + c.dx, y + c.dy});
    const int64_t far = pos(x + c.dx);
    const int64_t first = std::min(pos(x), far), last = std::max(pos(x), far);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, first);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.click ? first : last);
    // The status line tells what the release left.
    const std::string n = std::to_string(first);
    EXPECT_EQ(StatusPaneText(0), c.click ? "P: " + n
                                         : "S: " + n + "  L: " + std::to_string(last - first) +
                                               " E: " + std::to_string(last));
  }
}

TEST_F(ViewMouseTest, ATrackMovedToTheCountGoesLastWithItsUndoStep) {
  ProjektInfo* vip = Arrangement("order", 2, 44100, 1000);
  AddTrack(vip);
  std::vector<SampleInfo*> before;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) before.push_back(t);
  EXPECT_EQ(MoveTrack(vip, 2, 2, 1), 0);
  EXPECT_EQ(MoveTrack(vip, 0, 3, 1), 1);
  std::vector<SampleInfo*> after;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) after.push_back(t);
  EXPECT_EQ(after, (std::vector<SampleInfo*>{before[1], before[2], before[0]}));
  EXPECT_EQ(vip->pi_CurrentTrack, 2);
  EXPECT_EQ(MoveTrack(vip, 0, 2, 0), 1);  // a swap
  after.clear();
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) after.push_back(t);
  EXPECT_EQ(after, (std::vector<SampleInfo*>{before[0], before[2], before[1]}));
}

// The cursor follows what lies under the mouse: the divider, a marker, the
// tool of the mouse mode, an object's edges and body, the range mode's lane.
TEST_F(ViewMouseTest, TheCursorTellsWhatAPressWouldDo) {
  ProjektInfo* vip = Arrangement("cursors", 2, 44100, 88200);
  ProjektInfo* src = Wave("src", 44100);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 22050, 0, 22050, false);
  ASSERT_NE(o, nullptr);
  SetMarker(vip, 1, 70000);
  vip->pi_Displays = 2;
  CVel4View* view = Show(vip);
  const SampleInfo* t0 = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  const ViewMapping* lane = &t0->si_Views[0];
  const int y = LaneY(vip, 0);
  const int body = PositionToPixel(lane, 33000), leftEdge = PositionToPixel(lane, 22050);
  const RECT pane = view->Layout().panes[0];
  struct Spot {
    const char* what;
    int mode;
    POINT at;
    int cursor;
  };
  const Spot spots[] = {
      {"divider", kModeRange, {300, pane.bottom}, kCursorSizeNS},
      {"marker", kModeObject, {PositionToPixel(GetMasterMapping(vip, 0), 70000), pane.top - 4}, kCursorSizeWE},
      {"marker in delete mode", kModeDelete, {PositionToPixel(GetMasterMapping(vip, 0), 70000), pane.top - 4}, 547},
      {"lane in delete mode", kModeDelete, {body, y}, 547},
      {"cut", kModeCut, {body, y}, 409},
      {"zoom", kModeZoom, {body, y}, 408},
      {"volume drawing", kModeVolumeDraw, {body, y}, 204},
      {"object body", kModeObject, {body, y}, 463},
      {"object's left edge", kModeObject, {leftEdge, y}, 462},
      {"range mode lane", kModeRange, {body, y}, 209},
      {"beside every lane", kModeRange, {body, pane.top - 15}, 0},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.what);
    Settings().MouseMode = s.mode;
    ut::MouseMove(view->m_hWnd, s.at);
    EXPECT_EQ(LastViewCursorId(), s.cursor);
  }
}

// The position bar: a narrow section still gets a 16 px stretch, its
// edges zoom, the stretch scrolls, a press beside it steps and repeats, a
// double click on it shows everything.
TEST_F(ViewMouseTest, TheSectionBarScrollsAndZoomsThePane) {
  ProjektInfo* p = WaveWindow(500000);
  CVel4View* view = Show(p, 500, 300);
  const HWND w = view->m_hWnd;
  ViewMapping* m = GetMasterMapping(p, 0);
  const ViewMapping& bar = p->pi_PositionSectionBars[0];
  ASSERT_EQ(bar.vm_Width, 500);
  const int by = bar.vm_Y0 + bar.vm_Height / 2;
  auto section = [&](int64_t a, int64_t b) {
    m->vm_First = a;
    m->vm_Last = b;
    ApplyPaneSection(p, 0, 0, 0);
  };
  int32_t sx = 0, ex = 0, grip = 0;
  // 3000 samples of 500000 on 500 px are 3 px: shown as 16 with 3 px grips.
  section(200000, 203000);
  GetSectionStretch(p, 0, true, &sx, &ex, &grip);
  EXPECT_EQ(ex - sx, 16);
  EXPECT_EQ(grip, 3);
  ut::MouseMove(w, POINT{sx, by});
  EXPECT_EQ(LastViewCursorId(), kCursorSizeWE);
  ut::MouseMove(w, POINT{sx + 8, by});
  EXPECT_EQ(LastViewCursorId(), 0);

  struct Drag {
    const char* what;
    int64_t first, last;
    int from, to;  // offsets from the stretch's left (from >= 1000: from its right)
    int mods, steps;
    int64_t wantFirst, wantLast;
  };
  const Drag drags[] = {
      {"the stretch moved 10 px on", 100000, 200000, 50, 60, ut::kNone, 5, 110000, 210000},
      {"the stretch against the end keeps its width", 390000, 490000, 50, 100, ut::kNone, 5, 400000, 500000},
      {"the left edge out by 10 px", 100000, 200000, 0, -10, ut::kNone, 5, 90000, 200000},
      {"the left edge past the centre in one move", 100000, 200000, 0, 70, ut::kNone, 1, 100000, 200000},
      {"the right edge in by 20 px", 100000, 200000, 1000, 980, ut::kNone, 5, 100000, 180000},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.what);
    ut::Advance(1000);
    section(d.first, d.last);
    GetSectionStretch(p, 0, true, &sx, &ex, &grip);
    const int from = d.from >= 1000 ? ex + d.from - 1000 : sx + d.from;
    const int to = d.to >= 900 ? ex + d.to - 1000 : sx + d.to;
    ut::Drag(w, POINT{from, by}, POINT{to, by}, d.steps, ut::kLeft, d.mods);
    EXPECT_EQ(m->vm_First, d.wantFirst);
    EXPECT_EQ(m->vm_Last, d.wantLast);
  }
  // With the cursor at the end and Ctrl, the left edge dragged onto the
  // right end leaves 8 samples.
  ut::Advance(1000);
  section(100000, 200000);
  p->pi_RangeInfo = RangeInfo{500000, 500000, 0, 0, 0, 0};
  GetSectionStretch(p, 0, true, &sx, &ex, &grip);
  ut::Drag(w, POINT{sx, by}, POINT{ex + 30, by}, 5, ut::kLeft, ut::kCtrl);
  EXPECT_EQ(m->vm_Last - m->vm_First, 8);

  // A press left of the stretch steps a twelfth, again after 500 ms.
  ut::Advance(1000);
  section(300000, 360000);
  ut::MouseDown(w, POINT{10, by});
  EXPECT_EQ(m->vm_First, 300000 - 5000);
  Tick(510);
  EXPECT_EQ(m->vm_First, 300000 - 10000);
  ut::MouseUp(w, POINT{10, by});
  Tick(510);
  EXPECT_EQ(m->vm_First, 300000 - 10000);
  // A double click on the stretch: the whole project.
  ut::Advance(1000);
  GetSectionStretch(p, 0, true, &sx, &ex, &grip);
  ut::DoubleClick(w, POINT{(sx + ex) / 2, by});
  EXPECT_EQ(m->vm_First, 0);
  EXPECT_EQ(m->vm_Last, 500000);
}

// Where a press lands in the position bar decides its gesture, to the
// pixel. Left button: beside the stretch a step (and nothing armed), from
// a pixel outside an edge to the grip's width inside it that edge's zoom,
// between the grips a move; a stretch widened to 16 px has 3 px grips.
// Right button, on the stretch as it is: edge grips of 3 px (a pixel
// outside included) only on a stretch wider than 7 px, nothing between.
TEST_F(ViewMouseTest, WhereABarPressLandsDecidesItsGesture) {
  ProjektInfo* p = WaveWindow(500000);
  CVel4View* view = Show(p, 500, 300);
  const HWND w = view->m_hWnd;
  ViewMapping* m = GetMasterMapping(p, 0);
  const ViewMapping& bar = p->pi_PositionSectionBars[0];
  ASSERT_EQ(bar.vm_Width, 500);
  const int by = bar.vm_Y0 + bar.vm_Height / 2;
  enum Gesture { kStepLeft, kLeftEdge, kMove, kRightEdge, kStepRight, kNothing };
  struct Case {
    int button;
    int64_t first, last;  // 1000 samples a pixel
    int at;               // pixels from the stretch's left, or from its right when `fromRight`
    bool fromRight;
    Gesture gesture;
    int grip;
  };
  const Case cases[] = {
      {ut::kLeft, 100000, 200000, -2, false, kStepLeft, 0},
      {ut::kLeft, 100000, 200000, -1, false, kLeftEdge, 1},
      {ut::kLeft, 100000, 200000, 4, false, kLeftEdge, 1},
      {ut::kLeft, 100000, 200000, 5, false, kMove, 0},
      {ut::kLeft, 100000, 200000, -6, true, kMove, 0},
      {ut::kLeft, 100000, 200000, -5, true, kRightEdge, 2},
      {ut::kLeft, 100000, 200000, 1, true, kRightEdge, 2},
      {ut::kLeft, 100000, 200000, 2, true, kStepRight, 0},
      {ut::kLeft, 200000, 203000, -2, false, kStepLeft, 0},
      {ut::kLeft, 200000, 203000, -1, false, kLeftEdge, 1},
      {ut::kLeft, 200000, 203000, 2, false, kLeftEdge, 1},
      {ut::kLeft, 200000, 203000, 3, false, kMove, 0},
      {ut::kLeft, 200000, 203000, -4, true, kMove, 0},
      {ut::kLeft, 200000, 203000, -3, true, kRightEdge, 2},
      {ut::kLeft, 200000, 203000, 1, true, kRightEdge, 2},
      {ut::kLeft, 200000, 203000, 2, true, kStepRight, 0},
      {ut::kRight, 100000, 200000, -1, false, kLeftEdge, 3},
      {ut::kRight, 100000, 200000, 2, false, kLeftEdge, 3},
      {ut::kRight, 100000, 200000, 3, false, kNothing, 0},
      {ut::kRight, 100000, 200000, -3, true, kNothing, 0},
      {ut::kRight, 100000, 200000, -2, true, kRightEdge, 4},
      {ut::kRight, 100000, 200000, 1, true, kRightEdge, 4},
      {ut::kRight, 100000, 200000, 2, true, kNothing, 0},
      {ut::kRight, 200000, 208000, 0, false, kLeftEdge, 3},  // 8 px: grips
      {ut::kRight, 200000, 208000, 0, true, kRightEdge, 4},
      {ut::kRight, 200000, 207000, 0, false, kNothing, 0},  // 7 px: none
      {ut::kRight, 200000, 207000, 0, true, kNothing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.button == ut::kLeft ? "left" : "right") << " press, " << c.first << ".."
                                    << c.last << ", " << c.at << " px from the " << (c.fromRight ? "right" : "left"));
    ut::Advance(1000);
    ShowSection(p, c.first, c.last);
    int32_t sx = 0, ex = 0, grip = 0;
    GetSectionStretch(p, 0, c.button == ut::kLeft, &sx, &ex, &grip);
    const POINT at{(c.fromRight ? ex : sx) + c.at, by};
    ut::MouseDown(w, at, c.button);
    // A move that stays on the press's pixel drags nothing yet.
    ut::MouseMove(w, at, c.button);
    const MouseDragState& s = GetMouseDragState();
    const bool armed = s.md_BarArmed != 0;
    const int gripped = s.md_BarGrip;
    const int64_t first = m->vm_First, last = m->vm_Last;
    ut::MouseUp(w, at, c.button);
    EXPECT_EQ(gripped, c.grip);
    EXPECT_EQ(armed, c.gesture == kLeftEdge || c.gesture == kMove || c.gesture == kRightEdge);
    const int64_t moved = c.gesture == kStepLeft ? -1 : c.gesture == kStepRight ? 1 : 0;
    EXPECT_EQ(first < c.first ? -1 : first > c.first ? 1 : 0, moved) << "the section's start: " << first;
    EXPECT_EQ(last - first, c.last - c.first);
  }
  // Right of the stretch or left of it (its edge pixels not included) a
  // right press puts the cursor on the next object edge that way.
  ProjektInfo* vip = Arrangement("bar-jumps", 2, 44100, 500000);
  ProjektInfo* src = Wave("bar-jumps-src", 400000);
  ASSERT_NE(edittest::PlaceObject(vip, src, 0, 50000, 0, 400000), nullptr);
  const HWND aw = Show(vip, 500, 300)->m_hWnd;
  const ViewMapping& abar = vip->pi_PositionSectionBars[0];
  const struct Jump {
    int at;
    bool fromRight;
    int64_t cursor;
  } jumps[] = {{-1, false, 50000}, {0, false, 250000}, {0, true, 250000}, {1, true, 450000}};
  for (const Jump& j : jumps) {
    SCOPED_TRACE(testing::Message() << "right press " << j.at << " px from the " << (j.fromRight ? "right" : "left"));
    ut::Advance(1000);
    ShowSection(vip, 200000, 300000);
    vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = 250000;
    int32_t sx = 0, ex = 0, grip = 0;
    GetSectionStretch(vip, 0, false, &sx, &ex, &grip);
    const POINT at{(j.fromRight ? ex : sx) + j.at, abar.vm_Y0 + abar.vm_Height / 2};
    ut::MouseDown(aw, at, ut::kRight);
    ut::MouseUp(aw, at, ut::kRight);
    EXPECT_EQ(vip->pi_RangeInfo.ri_Left, j.cursor);
  }
}

// The double click on a pane's position bar acts on that pane and makes
// it the active one: within 2 px of the stretch (a short one widened as
// for a press) the whole project, further left a step left, further right
// a step right.
TEST_F(ViewMouseTest, ADoubleClickOnABarActsOnItsOwnPaneToThePixel) {
  ProjektInfo* p = WaveWindow(500000);
  CVel4View* view = Show(p, 500, 400);
  const HWND w = view->m_hWnd;
  ::SendMessage(w, WM_COMMAND, 32788, 0);  // two panes
  ut::Pump();
  view->RunLayout();
  ASSERT_EQ(p->pi_Displays, 2);
  ViewMapping* m0 = GetMasterMapping(p, 0);
  ViewMapping* m1 = GetMasterMapping(p, 1);
  const ViewMapping& bar = p->pi_PositionSectionBars[1];
  ASSERT_EQ(bar.vm_Width, 500);
  const int by = bar.vm_Y0 + bar.vm_Height / 2;
  enum Act { kWhole, kLeft, kRight };
  struct Case {
    int64_t first, last;  // 1000 samples a pixel
    int at;               // pixels from the stretch's left, or from its right when `fromRight`
    bool fromRight;
    Act act;
  };
  const Case cases[] = {
      {100000, 200000, 50, false, kWhole},  {100000, 200000, -2, false, kWhole},
      {100000, 200000, -3, false, kLeft},   {100000, 200000, 2, true, kWhole},
      {100000, 200000, 3, true, kRight},    {200000, 205000, 2, true, kWhole},
      {200000, 205000, 3, true, kRight},    {200000, 205000, -2, false, kWhole},
      {200000, 205000, -3, false, kLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << ", " << c.at << " px from the "
                                    << (c.fromRight ? "right" : "left"));
    ut::Advance(1000);
    m0->vm_First = 50000;
    m0->vm_Last = 60000;
    ApplyPaneSection(p, 0, 0, 0);
    m1->vm_First = c.first;
    m1->vm_Last = c.last;
    ApplyPaneSection(p, 1, 0, 0);
    p->pi_ActiveDisplay = 0;
    int32_t sx = 0, ex = 0, grip = 0;
    GetSectionStretch(p, 1, true, &sx, &ex, &grip);
    // The double click's own step: its first press is a press of its own.
    EXPECT_EQ(DoubleClickSectionBar(p, (c.fromRight ? ex : sx) + c.at, by), 1);
    EXPECT_EQ(p->pi_ActiveDisplay, 1);
    EXPECT_EQ(m0->vm_First, 50000) << "the other pane keeps its section";
    EXPECT_EQ(m0->vm_Last, 60000);
    switch (c.act) {
      case kWhole:
        EXPECT_EQ(m1->vm_First, 0);
        EXPECT_EQ(m1->vm_Last, 500000);
        break;
      case kLeft:
        EXPECT_LT(m1->vm_First, c.first);
        EXPECT_EQ(m1->vm_Last - m1->vm_First, c.last - c.first);
        break;
      case kRight:
        EXPECT_GT(m1->vm_First, c.first);
        EXPECT_EQ(m1->vm_Last - m1->vm_First, c.last - c.first);
        break;
    }
  }
}

// The section's length stands as a time code inside the bar's stretch
// when the stretch is wide enough, else right of it, else left of it where
// 60 px are free, and nowhere when neither side has that room: dark text
// on the light stretch, light text on the dark bar.
TEST_F(ViewMouseTest, TheSectionBarWritesTheSectionsLengthInsideOrBesideItsStretch) {
  constexpr COLORREF kInside = 0x000000, kOutside = 0xEBEBEB;
  struct Case {
    const char* what;
    int width;
    int64_t first, last;
    int where;  // 0 inside, 1 right of the stretch, -1 left of it, 2 none
  } cases[] = {
      {"the whole project", 500, 0, 500000, 0},
      {"a narrow stretch at the start", 500, 0, 40000, 1},
      {"a narrow stretch at the end", 500, 460000, 500000, -1},
      {"no room on either side", 100, 200000, 300000, 2},
  };
  ProjektInfo* p = WaveWindow(500000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVel4View* view = Show(p, c.width, 200);
    ShowSection(p, c.first, c.last);
    ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ut::Pump();
    const QImage whole = ut::Snapshot(view->m_hWnd);
    POINT origin{0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    RECT window{};
    ::GetWindowRect(view->m_hWnd, &window);
    const QImage shot = whole.copy(origin.x - window.left, origin.y - window.top, c.width, 200);
    ut::SaveSnapshot(shot, std::string("section-bar-") + std::to_string(c.where + 1));
    const ViewMapping& bar = p->pi_PositionSectionBars[0];
    const QRect row(bar.vm_X0, bar.vm_Y0, bar.vm_Width, bar.vm_Height);
    int32_t sx = 0, ex = 0, grip = 0;
    GetSectionStretch(p, 0, true, &sx, &ex, &grip);
    const QRect dark = ut::InkBox(shot, row, kInside), light = ut::InkBox(shot, row, kOutside);
    switch (c.where) {
      case 0:
        ASSERT_FALSE(dark.isEmpty());
        EXPECT_TRUE(light.isEmpty());
        EXPECT_GE(dark.left(), sx + 3);
        EXPECT_LE(dark.right(), ex);
        break;
      case 1:
        EXPECT_TRUE(dark.isEmpty());
        ASSERT_FALSE(light.isEmpty());
        EXPECT_GE(light.left(), ex + 3);
        break;
      case -1:
        EXPECT_TRUE(dark.isEmpty());
        ASSERT_FALSE(light.isEmpty());
        EXPECT_LE(light.right(), sx - 3);
        EXPECT_GE(light.left(), bar.vm_X0);
        break;
      default:
        EXPECT_TRUE(dark.isEmpty());
        EXPECT_TRUE(light.isEmpty());
        break;
    }
  }
}

TEST_F(ViewMouseTest, AViewResetShowsEverythingAndHalvesTheValueSpan) {
  ProjektInfo* p = WaveWindow(10000, 2);
  Show(p);
  SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
  t->si_Views[1].vm_First = 100;
  p->pi_RangeInfo = RangeInfo{10, 20, 1, 1, 0, 1};
  ResetViewZoom(p, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Top, 16383);
  EXPECT_EQ(p->pi_RangeInfo.ri_Bottom, -16384);
  for (const ViewMapping& m : t->si_Views) {
    EXPECT_EQ(m.vm_First, 0);
    EXPECT_EQ(m.vm_Last, 10000);
    EXPECT_EQ(m.vm_ValueTop, 32767.0f);
  }
  p->pi_FullHeight = 1;
  ResetViewZoom(p, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Top, 0x3FFFFFFF);
}

// Moving the pointer up or down from a ruler press zooms around the cursor.
TEST_F(ViewMouseTest, TheRulerZoomsByVerticalMovement) {
  ProjektInfo* p = WaveWindow(500000);
  p->pi_Displays = 2;
  CVel4View* view = Show(p, 500, 500);
  const HWND w = view->m_hWnd;
  // The lower pane's ruler, with room above and below it.
  ViewMapping* m = GetMasterMapping(p, 1);
  const int ry = view->Layout().panes[1].top - 12;
  struct Move {
    int dy;  // from the press row, up negative
    int64_t length;
  };
  const int64_t base = 100000;
  const Move moves[] = {
      {-20, base},
      {-24, static_cast<int64_t>(base * std::exp(0.2))},
      {-27, static_cast<int64_t>(base * std::exp(0.2))},
      {-28, static_cast<int64_t>(base * std::exp(0.4))},
      {-10, base},  // back within the dead band: the zoom of the press
      {+28, static_cast<int64_t>(base * std::exp(-0.4))},
      // Far out of the window above and below: the whole project, the
      // shortest section; never a length beyond 64 bits.
      {-3000, 500000},
      {+3000, kRulerZoomMinLength},
      {+28, static_cast<int64_t>(base * std::exp(-0.4))},
  };
  m->vm_First = 100000;
  m->vm_Last = 200000;
  ApplyPaneSection(p, 1, 0, 0);
  ut::MouseDown(w, POINT{250, ry});
  // Each zoom marks the window for the next paint.
  size_t redrawn = 0;
  for (const Move& mv : moves) {
    SCOPED_TRACE(mv.dy);
    WindowRedraws redraws(p);
    ut::MouseMove(w, POINT{250, ry + mv.dy}, ut::kLeft);
    EXPECT_EQ(m->vm_Last - m->vm_First, mv.length);
    for (int r : redraws.modes) EXPECT_EQ(r, 1);
    redrawn += redraws.modes.size();
  }
  EXPECT_GE(redrawn, 6u);
  ut::MouseUp(w, POINT{250, ry + 28});
  // The cursor stays where the press set it, inside the zoomed section.
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 150000);
  EXPECT_LE(m->vm_First, 150000);
  EXPECT_GE(m->vm_Last, 150000);
  // The release kept the press's section and the zoomed one for the zoom out.
  RangeInfo a{}, b{};
  GetRememberedRange(p, &a, 0, false);
  GetRememberedRange(p, &b, 1, false);
  EXPECT_EQ(a.ri_Left, 100000);
  EXPECT_EQ(a.ri_Right, 200000);
  EXPECT_EQ(b.ri_Right - b.ri_Left, static_cast<int64_t>(base * std::exp(-0.4)));
  // With option 1 the vertical movement never zooms.
  SetOptionValue(kOptionNoMouseZoomOnGrid, 1);
  ut::Advance(1000);
  const int64_t before = m->vm_Last - m->vm_First;
  ut::Drag(w, POINT{250, ry}, POINT{250, ry - 40}, 4);
  EXPECT_EQ(m->vm_Last - m->vm_First, before);
}

// While the cursor preview plays, its end in the ruler is grabbed and
// dragged: the preview gets the new length and "PreRollMillis" with it;
// an end less than 100 ms after the start pushes the start along, never
// before 0. Without the preview playing the same press sets the cursor.
TEST_F(ViewMouseTest, ThePreviewEndDraggedInTheRulerSetsThePreviewLength) {
  ProjektInfo* p = WaveWindow(441000);
  CVel4View* view = Show(p, 500, 300);
  const HWND w = view->m_hWnd;
  ViewMapping* m = ShowSection(p, 0, 441000);
  const int ry = view->Layout().panes[0].top - 12;
  const int64_t ms100 = 4410;
  const uint32_t mode = p->pi_PlayMode;
  p->pi_PlayMode = kPlayPreviewLoop;
  struct Case {
    const char* what;
    int64_t start, end;  // the preview at the press
    int64_t dropAt;      // where the end is dragged to
    int64_t wantStart;   // the preview after the drag, ending at the drop or at wantEnd
    int64_t wantEnd;     // -1: the position under the drop
    int wantMs;
  };
  const Case cases[] = {
      {"longer", 88200, 132300, 220500, 88200, -1, -1},
      {"shorter", 88200, 220500, 110250, 88200, -1, -1},
      {"within 100 ms of the start", 88200, 132300, 90000, -2, -1, 100},
      {"before the start, near 0", 44100, 88200, 2000, 0, ms100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPreviewPlayRange(c.start, c.end);
    (void)SetPlayingFlag(1);
    const int x = PositionToPixel(m, c.end);
    ut::MouseMove(w, POINT{x + 3, ry});
    EXPECT_EQ(LastViewCursorId(), kCursorSizeWE) << "the end is a handle";
    const int64_t cursor = p->pi_RangeInfo.ri_Left;
    ut::Advance(1000);
    ut::MouseDown(w, POINT{x + 3, ry});
    const int dx = PositionToPixel(m, c.dropAt);
    {
      // The dragged end marks the tracks for the next paint.
      WindowRedraws redraws(p);
      ut::MouseMove(w, POINT{(x + dx) / 2, ry}, ut::kLeft);
      ut::MouseMove(w, POINT{dx, ry}, ut::kLeft);
      EXPECT_TRUE(redraws.AllIn(3));
    }
    ut::MouseUp(w, POINT{dx, ry});
    (void)SetPlayingFlag(0);
    const int64_t drop = PixelToPosition(m, dx);
    const int64_t wantEnd = c.wantEnd >= 0 ? c.wantEnd : drop;
    const int64_t wantStart = c.wantStart >= 0 ? c.wantStart : drop - ms100;
    EXPECT_EQ(GetPreviewRangeStart(), wantStart);
    EXPECT_EQ(GetPreviewRangeEnd(), wantEnd);
    const int wantMs = c.wantMs >= 0 ? c.wantMs : static_cast<int>((wantEnd - wantStart) * 1000 / 44100);
    EXPECT_NEAR(Settings().PreRollMillis, wantMs, 1);
    EXPECT_EQ(GetPreRollMillis(), Settings().PreRollMillis);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, cursor) << "the cursor stays";
  }
  // At a sample a pixel: an end dropped 100 ms (4410 samples) after the
  // start keeps the start, one a sample nearer pushes it.
  {
    ViewMapping* fine = ShowSection(p, 10000, 10500);
    struct Drop {
      int64_t at, wantStart;
    };
    for (const Drop& d : {Drop{10210, 5800}, Drop{10209, 5799}}) {
      SCOPED_TRACE(d.at);
      SetPreviewPlayRange(5800, 10300);
      (void)SetPlayingFlag(1);
      const int x = PositionToPixel(fine, 10300), dx = PositionToPixel(fine, d.at);
      ASSERT_EQ(PixelToPosition(fine, dx), d.at);
      ut::Advance(1000);
      ut::MouseDown(w, POINT{x, ry});
      ut::MouseMove(w, POINT{(x + dx) / 2, ry}, ut::kLeft);
      ut::MouseMove(w, POINT{dx, ry}, ut::kLeft);
      ut::MouseUp(w, POINT{dx, ry});
      (void)SetPlayingFlag(0);
      EXPECT_EQ(GetPreviewRangeStart(), d.wantStart);
      EXPECT_EQ(GetPreviewRangeEnd(), d.at);
      EXPECT_EQ(Settings().PreRollMillis, 100);
    }
    m = ShowSection(p, 0, 441000);
  }
  // Stopped, the preview end is no handle: the press sets the cursor.
  SetPreviewPlayRange(88200, 132300);
  const int x = PositionToPixel(m, 132300);
  ut::Advance(1000);
  ut::Drag(w, POINT{x, ry}, POINT{x + 40, ry}, 3);
  EXPECT_EQ(GetPreviewRangeEnd(), 132300);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, PixelToPosition(m, x + 40));
  p->pi_PlayMode = mode;
  SetPreRollMillis(2000);
}

// Every press the ruler takes keeps the section it found, so that a move
// up or down zooms from it: on the ruler itself, with Alt (the hand), on a
// marker, and on the end of the playing preview. The zoom keeps the press
// point (the cursor, the hand's or the preview end's position) where it
// was on screen; the release stores the section at the press and the
// zoomed one for the zoom out, or with Ctrl gives the press's length back.
TEST_F(ViewMouseTest, EveryRulerPressZoomsFromTheSectionItFound) {
  ProjektInfo* p = WaveWindow(500000);
  CVel4View* view = Show(p, 500, 300);
  const HWND w = view->m_hWnd;
  const int ry = view->Layout().panes[0].top - 12;
  const uint32_t mode = p->pi_PlayMode;
  const int64_t base = 100000;
  const auto zoomed = static_cast<int64_t>(base * std::exp(0.4));
  enum Press { kPlain, kHand, kMarker, kPreviewEnd };
  struct Case {
    const char* what;
    Press press;
    bool ctrlUp;
  };
  const Case cases[] = {
      {"on the ruler", kPlain, false},      {"on the ruler, Ctrl up", kPlain, true},
      {"with the hand", kHand, false},      {"with the hand, Ctrl up", kHand, true},
      {"on a marker", kMarker, false},      {"on a marker, Ctrl up", kMarker, true},
      {"on the preview end", kPreviewEnd, false}, {"on the preview end, Ctrl up", kPreviewEnd, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0])) DeleteMarker(p, e, 0);
    ViewMapping* m = ShowSection(p, 100000, 200000);
    SetRememberedRange(p, 0, 0, 0);
    SetRememberedRange(p, 0, 0, 1);
    (void)SetCursorPosition(p, 110000, 0, 0);
    int x = PositionToPixel(m, 170000);
    int64_t anchor = PixelToPosition(m, x);
    if (c.press == kMarker) {
      ASSERT_NE(SetMarker(p, 1, 170000), nullptr);
      anchor = 170000;
      x += 2;
    } else if (c.press == kPreviewEnd) {
      p->pi_PlayMode = kPlayPreviewLoop;
      SetPreviewPlayRange(120000, 170000);
      (void)SetPlayingFlag(1);
      x += 2;
      anchor = PixelToPosition(m, x);
    }
    ut::Advance(1000);
    if (c.press == kHand) ut::KeyDown(VK_MENU);
    ut::MouseDown(w, POINT{x, ry});
    ut::MouseMove(w, POINT{x, ry - 28}, ut::kLeft);
    EXPECT_EQ(m->vm_Last - m->vm_First, zoomed) << "up by 28 pixels: two steps out";
    const double share = static_cast<double>(anchor - 100000) / static_cast<double>(base);
    EXPECT_NEAR(static_cast<double>(anchor - m->vm_First), share * static_cast<double>(zoomed), 2.0)
        << "the press point keeps its place";
    ut::MouseUp(w, POINT{x, ry - 28}, ut::kLeft, c.ctrlUp ? ut::kCtrl : ut::kNone);
    if (c.press == kHand) {
      ut::KeyUp(VK_MENU);
      ut::KeyDown(VK_MENU, ut::kAlt);
      ut::KeyUp(VK_MENU);
    }
    (void)SetPlayingFlag(0);
    p->pi_PlayMode = mode;
    RangeInfo a{}, b{};
    GetRememberedRange(p, &a, 0, false);
    GetRememberedRange(p, &b, 1, false);
    if (c.ctrlUp) {
      EXPECT_EQ(m->vm_Last - m->vm_First, base) << "Ctrl gives the press's length back";
      EXPECT_EQ(a.ri_Right - a.ri_Left, 0) << "nothing remembered";
    } else {
      EXPECT_EQ(m->vm_Last - m->vm_First, zoomed);
      EXPECT_EQ(a.ri_Left, 100000);
      EXPECT_EQ(a.ri_Right, 200000);
      EXPECT_EQ(b.ri_Left, m->vm_First);
      EXPECT_EQ(b.ri_Right, m->vm_Last);
    }
  }
  SetPreRollMillis(2000);
}

// The jumps to the nearest marker or object edge on either side, through
// the commands: from the cursor, or from the section's middle while a range
// is marked; with Shift (or the extending commands) from the range's own
// end, which alone moves. No marker or edge beyond: nothing moves.
TEST_F(ViewMouseTest, JumpsGoToTheNearestMarkerOrObjectEdgeOnEitherSide) {
  ProjektInfo* vip = Arrangement("jumps", 2, 44100, 500000);
  ProjektInfo* src = Wave("jump-src", 200000);
  // Edges at 50000 and 150000 on the first track, 300000 and 450000 on the second.
  ASSERT_NE(edittest::PlaceObject(vip, src, 0, 50000, 0, 100000), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, src, 1, 300000, 0, 150000), nullptr);
  for (const auto& [n, at] : {std::pair{1, int64_t{100000}}, std::pair{2, int64_t{250000}}, std::pair{3, int64_t{400000}}})
    ASSERT_NE(SetMarker(vip, n, at), nullptr);
  (void)ShowWhole(vip, 600, 400);
  struct Case {
    const char* what;
    UINT command;
    bool shift;
    int64_t left, right;          // the range before
    int64_t wantLeft, wantRight;  // after
  };
  const Case cases[] = {
      {"marker left of the cursor", 32978, false, 250000, 250000, 100000, 100000},
      {"marker right of the cursor", 32979, false, 250000, 250000, 400000, 400000},
      {"a marker just left", 32978, false, 100001, 100001, 100000, 100000},
      {"none left of the first", 32978, false, 100000, 100000, 100000, 100000},
      {"none right of the last", 32979, false, 400000, 400000, 400000, 400000},
      {"a range: from the section's middle", 32978, false, 120000, 380000, 100000, 100000},
      {"Shift: the range's start moves", 32978, true, 120000, 380000, 100000, 380000},
      {"Shift: the range's end moves", 32979, true, 120000, 380000, 120000, 400000},
      {"extending marker left", 33807, false, 120000, 380000, 100000, 380000},
      {"extending marker right", 33808, false, 120000, 380000, 120000, 400000},
      {"edge left of the cursor", 32976, false, 250000, 250000, 150000, 150000},
      {"edge right of the cursor", 32977, false, 250000, 250000, 300000, 300000},
      {"the second track's last edge", 32977, false, 400000, 400000, 450000, 450000},
      {"none left of the first edge", 32976, false, 50000, 50000, 50000, 50000},
      {"none right of the last edge", 32977, false, 450000, 450000, 450000, 450000},
      {"extending edge left", 33805, false, 120000, 380000, 50000, 380000},
      {"extending edge right", 33806, false, 120000, 380000, 120000, 450000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowSection(vip, 0, 500000);
    vip->pi_RangeInfo.ri_Left = c.left;
    vip->pi_RangeInfo.ri_Right = c.right;
    if (c.shift) ut::KeyDown(VK_SHIFT, ut::kShift);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    ut::Pump();
    if (c.shift) ut::KeyUp(VK_SHIFT);
    EXPECT_EQ(vip->pi_RangeInfo.ri_Left, c.wantLeft);
    EXPECT_EQ(vip->pi_RangeInfo.ri_Right, c.wantRight);
  }
}

// Each of the ten store commands keeps the range under its own name, F1 to
// F10, and each of the nine recall commands brings back its own, F2 to F10.
TEST_F(ViewMouseTest, EachStoredRangeCommandKeepsAndRecallsItsOwnRange) {
  ProjektInfo* p = WaveWindow(200000);
  (void)Show(p, 500, 300);
  auto range = [&](int64_t left, int64_t right) {
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
  };
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    range(1000 * n, 1000 * n + 500);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32819 + n, 0);
    ut::Pump();
    const MarkerListEntry* e = FindRangeByName(p, ("F" + std::to_string(n)).c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ml_Position, 1000 * n);
  }
  for (const int n : {10, 2, 7, 3, 9, 4, 8, 5, 6}) {
    SCOPED_TRACE(n);
    range(150000, 160000);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32830 + n, 0);
    ut::Pump();
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, 1000 * n);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, 1000 * n + 500);
  }
}

// The value window of a wave moved by the vertical commands: against the
// top, against the bottom, half up and half down, each stopping at the
// end of the 16-bit scale with its height kept.
TEST_F(ViewMouseTest, TheVerticalCommandsMoveTheValueWindowToItsEnds) {
  ProjektInfo* p = WaveWindow(44100);
  (void)Show(p, 500, 300);
  ViewMapping* m = GetMasterMapping(p, 0);
  struct Case {
    const char* what;
    UINT command;
    float top, bottom;          // before
    float wantTop, wantBottom;  // after
  };
  const Case cases[] = {
      {"to the top", 32790, 16383.0f, -16384.0f, 32767.0f, 0.0f},
      {"to the bottom", 32800, 16383.0f, -16384.0f, -1.0f, -32768.0f},
      {"half up", 32792, 16383.0f, -16384.0f, 32766.0f, -1.0f},
      {"half up against the top", 32792, 32766.0f, -1.0f, 32767.0f, 0.0f},
      {"half down", 32798, 16383.0f, -16384.0f, -0.5f, -32767.5f},
      {"half down against the bottom", 32798, -0.5f, -32767.5f, -1.0f, -32768.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->vm_ValueTop = c.top;
    m->vm_ValueBottom = c.bottom;
    ApplyPaneSection(p, 0, 0, 0);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    ut::Pump();
    EXPECT_FLOAT_EQ(m->vm_ValueTop, c.wantTop);
    EXPECT_FLOAT_EQ(m->vm_ValueBottom, c.wantBottom);
  }
}

// Markers dragged in the ruler: held long enough they move (Ctrl takes
// the later ones along), locked ones stay, locked projects need Alt; the
// release takes one undo step.
TEST_F(ViewMouseTest, MarkersMoveByDragWithTheirFollowersAndLocks) {
  ProjektInfo* vip = Arrangement("markers", 2, 44100, 500000);
  CVel4View* view = Show(vip, 500, 400);
  const HWND w = view->m_hWnd;
  ViewMapping* mm = GetMasterMapping(vip, 0);
  mm->vm_First = 0;
  mm->vm_Last = 500000;
  ApplyPaneSection(vip, 0, 0, 0);
  const int ry = view->Layout().panes[0].top - 12;
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
  struct Case {
    const char* what;
    int mods;
    uint32_t state, projectFlags;
    bool alt;
    int64_t first, second;  // the two markers after the drag of the first by +40 px
  };
  auto at = [&](int64_t pos) { return PositionToPixel(mm, pos); };
  const Case cases[] = {
      {"plain", ut::kNone, 0, 0, false, 0, 0},
      {"with Ctrl", ut::kCtrl, 0, 0, false, 0, 0},
      {"locked marker", ut::kNone, kMarkerStateLocked, 0, false, 0, 0},
      {"project's markers locked", ut::kNone, 0, kPiMarkersLocked, false, 0, 0},
      {"project's markers locked, Alt", ut::kNone, 0, kPiMarkersLocked, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0])) DeleteMarker(vip, e, 0);
    MarkerListEntry* a = SetMarker(vip, 1, 100000);
    MarkerListEntry* b = SetMarker(vip, 2, 300000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->ml_State |= c.state;
    vip->pi_Flags = (vip->pi_Flags & ~kPiMarkersLocked) | c.projectFlags;
    const int64_t target = PixelToPosition(mm, at(100000) + 40);
    const bool moves = c.state == 0 && (c.projectFlags == 0 || c.alt);
    const int undo = vip->pi_UndoCount;
    ut::Advance(1000);
    if (c.alt) ut::KeyDown(VK_MENU);
    ut::MouseDown(w, POINT{at(100000) + 1, ry}, ut::kLeft, c.mods);
    ut::Advance(300);
    {
      // Each step of a moving marker, and its drop, marks the window for the
      // next paint.
      WindowRedraws redraws(vip);
      ut::MouseMove(w, POINT{at(100000) + 21, ry}, ut::kLeft, c.mods);
      ut::MouseMove(w, POINT{at(100000) + 40, ry}, ut::kLeft, c.mods);
      ut::MouseUp(w, POINT{at(100000) + 40, ry}, ut::kLeft, c.mods);
      for (int r : redraws.modes) EXPECT_EQ(r, 1);
      EXPECT_EQ(redraws.modes.size(), moves ? 3u : 0u);
    }
    if (c.alt) {
      // Offscreen, Qt follows a modifier key by its presses alone: a press
      // with Alt already held lets it go.
      ut::KeyUp(VK_MENU);
      ut::KeyDown(VK_MENU, ut::kAlt);
      ut::KeyUp(VK_MENU);
    }
    EXPECT_EQ(a->ml_Position, moves ? target : 100000);
    EXPECT_EQ(b->ml_Position, moves && c.mods == ut::kCtrl ? 300000 + target - 100000 : 300000);
    EXPECT_EQ(vip->pi_UndoCount, undo + (moves ? 1 : 0));
    a->ml_State = 0;
  }
  vip->pi_Flags &= ~kPiMarkersLocked;
  // Moved a little before the hold time, a marker stays.
  while (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0])) DeleteMarker(vip, e, 0);
  MarkerListEntry* a = SetMarker(vip, 1, 100000);
  ut::Advance(1000);
  ASSERT_FALSE(IsAltKeyDown());
  ut::Drag(w, POINT{at(100000), ry}, POINT{at(100000) + 25, ry}, 3);
  EXPECT_EQ(a->ml_Position, 100000);
}

// The tip follows a drag in the ruler with the mouse button down: a
// dragged marker shows its text with the new position, a dragged cursor
// the position of the cursor.
TEST_F(ViewMouseTest, TheTipShowsWhereADraggedMarkerOrCursorStands) {
  ProjektInfo* vip = Arrangement("tips", 2, 44100, 500000);
  CVel4View* view = Show(vip, 500, 400);
  const HWND w = view->m_hWnd;
  ViewMapping* mm = GetMasterMapping(vip, 0);
  mm->vm_First = 0;
  mm->vm_Last = 500000;
  ApplyPaneSection(vip, 0, 0, 0);
  const int ry = view->Layout().panes[0].top - 12;
  MarkerListEntry* a = SetMarker(vip, 1, 100000);
  ASSERT_NE(a, nullptr);
  SetMarkerName(a, "Chorus");
  CToolTip* tip = GetViewToolTip(vip);
  ASSERT_NE(tip, nullptr);
  struct Case {
    const char* what;
    int from;              // the press, in pixels
    const char* begins;    // the tip's text begins with it
    bool markerPosition;   // the text holds the marker's new position, else the cursor's
  };
  const int x = PositionToPixel(mm, 100000);
  const Case cases[] = {
      {"a marker", x, "Marker: Chorus - Position: ", true},
      {"the cursor", x + 100, "Current position of the Play-Cursors ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tip->ShowText(nullptr, -1, -1);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{c.from, ry});
    ut::Advance(300);
    ut::MouseMove(w, POINT{c.from + 20, ry}, ut::kLeft);
    ut::MouseMove(w, POINT{c.from + 40, ry}, ut::kLeft);
    const std::string shown = tip->ShownText();
    ut::MouseUp(w, POINT{c.from + 40, ry});
    EXPECT_EQ(shown.substr(0, std::strlen(c.begins)), c.begins) << shown;
    const int64_t at = c.markerPosition ? a->ml_Position : vip->pi_RangeInfo.ri_Left;
    EXPECT_EQ(at, PixelToPosition(mm, c.from + 40));
    EXPECT_NE(shown.find(FormatPositionInProjektUnit(vip, at)), std::string::npos) << shown;
  }
}

// Undo after a marker drag puts every marker back where it stood, the
// later ones a Ctrl drag took along too.
TEST_F(ViewMouseTest, UndoAfterAMarkerDragRestoresEveryMarker) {
  ProjektInfo* vip = Arrangement("markerundo", 2, 44100, 500000);
  CVel4View* view = Show(vip, 500, 400);
  const HWND w = view->m_hWnd;
  ViewMapping* mm = GetMasterMapping(vip, 0);
  mm->vm_First = 0;
  mm->vm_Last = 500000;
  ApplyPaneSection(vip, 0, 0, 0);
  const int ry = view->Layout().panes[0].top - 12;
  auto positions = [&] {
    std::vector<int64_t> out;
    for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); e; e = ListNextAs(e)) {
      out.push_back(e->ml_Position);
    }
    return out;
  };
  for (const int mods : {ut::kNone, ut::kCtrl}) {
    SCOPED_TRACE(mods);
    while (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0])) DeleteMarker(vip, e, 0);
    ASSERT_NE(SetMarker(vip, 1, 100000), nullptr);
    ASSERT_NE(SetMarker(vip, 2, 150000), nullptr);
    ASSERT_NE(SetMarker(vip, 3, 300000), nullptr);
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const std::vector<int64_t> before = positions();
    const int x = PositionToPixel(mm, 100000);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{x, ry}, ut::kLeft, mods);
    ut::Advance(300);
    ut::MouseMove(w, POINT{x + 40, ry}, ut::kLeft, mods);
    ut::MouseMove(w, POINT{x + 80, ry}, ut::kLeft, mods);
    ut::MouseUp(w, POINT{x + 80, ry}, ut::kLeft, mods);
    const std::vector<int64_t> moved = positions();
    ASSERT_NE(moved, before);
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    EXPECT_EQ(positions(), before);
  }
}

// In a wave view a marker dragged from a beat of the wave project takes
// that "Beat" along (caught 2 samples either side); other beats stay, and a
// marker dragged from elsewhere moves no beat.
TEST_F(ViewMouseTest, AMarkerDraggedInAWaveViewMovesTheWavesBeatWithIt) {
  ProjektInfo* wave = Wave("beats", 500000);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(AddNamedMarker(wave, "Beat", 100002), nullptr);
  ASSERT_NE(AddNamedMarker(wave, "Beat", 300000), nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
  CVel4View* window = Show(view, 500, 400);
  ViewMapping* mm = GetMasterMapping(view, 0);
  mm->vm_First = 0;
  mm->vm_Last = 500000;
  ApplyPaneSection(view, 0, 0, 0);
  const int ry = window->Layout().panes[0].top - 12;
  auto beats = [&] {
    std::vector<int64_t> at;
    for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&wave->pi_Markers[0]); e; e = ListNextAs(e)) {
      if (e->ml_Name != nullptr && std::strcmp(e->ml_Name, "Beat") == 0) at.push_back(e->ml_Position);
    }
    return at;
  };
  struct Case {
    const char* what;
    int64_t from;  // the view's marker dragged 40 px right
    bool beatMoves;
  };
  const Case cases[] = {{"a marker on a beat", 100000, true}, {"a marker between the beats", 200000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&view->pi_Markers[0])) DeleteMarker(view, e, 0);
    MarkerListEntry* m = SetMarker(view, 1, c.from);
    ASSERT_NE(m, nullptr);
    const std::vector<int64_t> before = beats();
    const int x = PositionToPixel(mm, c.from);
    ut::Advance(1000);
    ut::MouseDown(window->m_hWnd, POINT{x, ry});
    ut::Advance(300);
    ut::MouseMove(window->m_hWnd, POINT{x + 20, ry}, ut::kLeft);
    ut::MouseMove(window->m_hWnd, POINT{x + 40, ry}, ut::kLeft);
    ut::MouseUp(window->m_hWnd, POINT{x + 40, ry});
    const int64_t to = PixelToPosition(mm, x + 40);
    ASSERT_EQ(m->ml_Position, to);
    if (c.beatMoves) {
      EXPECT_EQ(beats(), (std::vector<int64_t>{to, 300000}));
    } else {
      EXPECT_EQ(beats(), before);
    }
  }
}

// A wave view's lane is the file: a drag from its first or last pixel,
// where the object's edges lie, marks a range as one from anywhere else and
// leaves the audio where it is, as does a drag in the middle.
TEST_F(ViewMouseTest, ADragFromEitherEndOfAWaveViewMarksARangeAndMovesNoAudio) {
  ProjektInfo* wave = Wave("ends", 500000);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
  CVel4View* window = Show(view, 500, 400);
  ViewMapping* mm = GetMasterMapping(view, 0);
  mm->vm_First = 0;
  mm->vm_Last = 500000;
  ApplyPaneSection(view, 0, 0, 0);
  SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
  ASSERT_NE(track, nullptr);
  auto objects = [&] {
    std::vector<std::string> spans;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
      spans.push_back(std::to_string(o->ple_StartZeit) + "-" + std::to_string(o->ple_EndZeit) + " from " +
                      std::to_string(o->ple_SourceOffset) + "-" + std::to_string(o->ple_SourceEnd));
    }
    return spans;
  };
  const std::vector<std::string> before = objects();
  ASSERT_FALSE(before.empty());
  const RECT& pane = window->Layout().panes[0];
  const int y = (pane.top + pane.bottom) / 2;
  // The mapping reaches the pane's right border, which is outside it.
  const int first = PositionToPixel(mm, 0), last = std::min(PositionToPixel(mm, 500000 - 1), int(pane.right) - 1);
  const int middle = (first + last) / 2;
  ASSERT_GT(PixelToPosition(mm, last), 495000) << "the last pixel shows the file's end";
  struct Case {
    const char* what;
    int from, to;
  };
  const Case cases[] = {
      {"from the first pixel", first, middle},
      {"from the last pixel", last, middle},
      {"in the middle", middle - 40, middle + 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RangeInfo none = view->pi_RangeInfo;
    none.ri_Left = none.ri_Right = 0;
    ApplyRangeSelection(view, none, 1);
    const int changes = view->pi_ChangeCount;
    ut::Advance(1000);
    ut::MouseDown(window->m_hWnd, POINT{c.from, y});
    ut::Advance(300);
    ut::MouseMove(window->m_hWnd, POINT{(c.from + c.to) / 2, y}, ut::kLeft);
    ut::MouseMove(window->m_hWnd, POINT{c.to, y}, ut::kLeft);
    ut::MouseUp(window->m_hWnd, POINT{c.to, y});
    EXPECT_EQ(objects(), before) << "the audio moved";
    EXPECT_EQ(view->pi_ChangeCount, changes);
    const int64_t a = PixelToPosition(mm, std::min(c.from, c.to)), b = PixelToPosition(mm, std::max(c.from, c.to));
    EXPECT_NEAR(static_cast<double>(view->pi_RangeInfo.ri_Left), static_cast<double>(a), 2000.0);
    EXPECT_NEAR(static_cast<double>(view->pi_RangeInfo.ri_Right), static_cast<double>(b), 2000.0);
  }
}

// A CD track start dropped before an earlier track start asks first;
// Cancel leaves it at the drop point, in order, with the tracks renumbered.
TEST_F(ViewMouseTest, ACdTrackDroppedBeforeAnotherAsksFirst) {
  ProjektInfo* vip = Arrangement("cd", 2, 44100, 500000);
  CVel4View* view = ShowWhole(vip, 500, 400);
  ViewMapping* mm = GetMasterMapping(vip, 0);
  for (int64_t at : {0, 100000, 200000, 300000}) ASSERT_NE(AddCdMarker(vip, at, 0, ""), nullptr);
  SortMarkersAndNumberCdTracks(vip);
  MarkerListEntry* third = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]);
  while (third != nullptr && third->ml_Position != 200000) third = ListNextAs(third);
  ASSERT_NE(third, nullptr);
  ASSERT_EQ(third->ml_Number, 3);
  std::vector<std::string> asked;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    asked.push_back(q.text);
    return 1;  // the second button: Cancel
  });
  const int ry = view->Layout().panes[0].top - 12;
  const int from = PositionToPixel(mm, 200000), to = PositionToPixel(mm, 50000);
  ut::MouseDown(view->m_hWnd, POINT{from, ry});
  ut::Advance(300);
  ut::MouseMove(view->m_hWnd, POINT{from - 10, ry}, ut::kLeft);
  ut::MouseMove(view->m_hWnd, POINT{to, ry}, ut::kLeft);
  ut::MouseUp(view->m_hWnd, POINT{to, ry});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("place the 3. Track\nbefore the 2. Track ?"), std::string::npos) << asked[0];
  EXPECT_EQ(third->ml_Position, AlignToCdFrame(vip, PixelToPosition(mm, to), false));
  EXPECT_EQ(third->ml_Number, 2);
  EXPECT_EQ(ListNextAs(ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0])), third);
}

// The 16-bit values of a sample, read and written through cursors as the
// program does.
std::vector<int16_t> Values(SampleInfo* s) {
  std::vector<int16_t> out;
  VPointer* vp = CreateShortPointer(s, 0, 0, __FILE__, __LINE__, 0);
  for (int64_t i = 0; i < s->si_Size; ++i) out.push_back(static_cast<int16_t>(ReadVPointerSample(vp)));
  FreeVPointer(vp, __FILE__, __LINE__);
  return out;
}

void Fill(SampleInfo* s, int16_t v) {
  VPointer* vp = CreateShortPointer(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
  for (int64_t i = 0; i < s->si_Size; ++i) WriteVPointerSample(vp, v);
  FreeVPointer(vp, __FILE__, __LINE__);
}

// Drawing into the samples: far out a press only zooms, strokes either way
// write the same line, the lower half of a stereo lane writes the right
// channel only, the volume pen scales, and a stroke taken back restores
// every sample it touched, also beyond the section of the press.
TEST_F(ViewMouseTest, ThePenDrawsWavesAndVolumeIntoTheSamples) {
  ProjektInfo* p = WaveWindow(100000);
  CVel4View* view = Show(p, 500, 300);
  const HWND w = view->m_hWnd;
  ViewMapping* m = GetMasterMapping(p, 0);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const int top = m->vm_Y0, bottom = m->vm_Y0 + m->vm_Height - 1;
  auto section = [&](int64_t a, int64_t b) {
    m->vm_First = a;
    m->vm_Last = b;
    ApplyPaneSection(p, 0, 0, 0);
  };
  auto stroke = [&](POINT a, POINT b) {
    ut::Advance(1000);
    ut::MouseDown(w, a);
    ut::MouseMove(w, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}, ut::kLeft);
    ut::MouseMove(w, b, ut::kLeft);
    ut::MouseUp(w, b);
  };
  // The question at a stroke's end: the first button keeps the new shape.
  ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
    shown_.push_back(q.text);
    return 0;
  });
  Settings().MouseModeP = kModeWaveDraw;
  // 20 samples a pixel: the press zooms to 8 around the pointer, nothing drawn.
  section(0, 10000);
  Fill(s, 0);
  ut::Advance(1000);
  ut::Click(w, POINT{100, (top + bottom) / 2});
  EXPECT_EQ(m->vm_First, 1200);
  EXPECT_EQ(m->vm_Last, 5200);
  EXPECT_EQ(Values(s), std::vector<int16_t>(100000, 0));
  // Left to right and right to left give the same samples.
  section(0, 2500);
  stroke(POINT{100, top + 10}, POINT{300, bottom - 10});
  const std::vector<int16_t> forward = Values(s);
  EXPECT_NE(forward, std::vector<int16_t>(100000, 0));
  Fill(s, 0);
  stroke(POINT{300, bottom - 10}, POINT{100, top + 10});
  EXPECT_EQ(Values(s), forward);
  EXPECT_EQ(shown_.size(), 2u) << "each stroke without a history step asks at its end";

  // Volume: the lane's middle leaves the samples, the top doubles and clips.
  Settings().MouseModeP = kModeWaveVolume;
  int middle = top;
  while (middle < bottom && PixelYToValue(m, middle) >= 1.0f) ++middle;
  ASSERT_EQ(static_cast<int>(PixelYToValue(m, middle)), 0);
  struct Gain {
    int y;
    int16_t before, after;
  };
  for (const Gain& g : {Gain{middle, 10000, 10000}, Gain{top, 10000, 20000}, Gain{top, 30000, 32767}}) {
    SCOPED_TRACE(testing::Message() << "y " << g.y << " value " << g.before);
    Fill(s, g.before);
    stroke(POINT{100, g.y}, POINT{300, g.y});
    const std::vector<int16_t> v = Values(s);
    EXPECT_EQ(v[PositionToPixel(m, 0) + 1000], g.after);
    EXPECT_EQ(v[1000], g.after);
    EXPECT_EQ(v[300], g.before) << "left of the stroke";
    EXPECT_EQ(v[1600], g.before) << "right of the stroke";
  }

  // Undo off for drawing: "Undo" at the end writes back every sample the
  // stroke changed, also those the section scrolled to under the button.
  GetWaveUndoSettings().undoFlags &= ~0x2u;
  ui::SetDialogAnswerer([](const ui::DialogQuestion&) -> std::optional<int> { return 1; });  // "Undo"
  Settings().MouseModeP = kModeWaveDraw;
  Fill(s, 1234);
  const std::vector<int16_t> before = Values(s);
  section(0, 2500);
  ut::Advance(1000);
  ut::MouseDown(w, POINT{100, top + 5});
  ut::MouseMove(w, POINT{450, top + 20}, ut::kLeft);
  section(2500, 5000);  // as the auto-scroll moves it
  ut::MouseMove(w, POINT{300, bottom - 5}, ut::kLeft);
  EXPECT_NE(Values(s)[4000], before[4000]);
  ut::MouseUp(w, POINT{300, bottom - 5});
  EXPECT_EQ(Values(s), before);
  GetWaveUndoSettings().undoFlags |= 0x2u;
}

// The lanes show every sample width on one scale: the pen at a lane's top
// and bottom writes the width's full scale, never a wrapped byte or a
// 256th of it; a stroke past the project's end writes its last sample.
TEST_F(ViewMouseTest, ThePenWritesFullScaleInEverySampleWidth) {
  struct Case {
    int bits;
    float top, bottom;  // as the sample stores them
  };
  ui::SetDialogAnswerer([](const ui::DialogQuestion&) -> std::optional<int> { return 0; });  // take over
  Settings().MouseModeP = kModeWaveDraw;
  for (const Case& c : {Case{8, 127.0f, -128.0f}, Case{16, 32767.0f, -32768.0f}, Case{24, 32767.0f / 32768.0f, -1.0f},
                        Case{32, 32767.0f / 32768.0f, -1.0f}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bit");
    ProjektInfo* p = Wave("width", 2000, 44100, c.bits, kSiRam, 1);
    ASSERT_NE(p, nullptr);
    CVel4View* view = Show(p, 500, 300);
    const HWND w = view->m_hWnd;
    ViewMapping* m = GetMasterMapping(p, 0);
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    m->vm_First = 0;
    m->vm_Last = 2000;
    ApplyPaneSection(p, 0, 0, 0);
    auto sample = [&](int64_t i) {
      VPointer* vp = CreateVPointerAuto(s, i, 0, __FILE__, __LINE__, 1);
      const float v = ReadVPointerSample(vp);
      FreeVPointer(vp, __FILE__, __LINE__);
      return v;
    };
    const int x = PositionToPixel(m, 1000);
    ut::Advance(1000);
    ut::Click(w, POINT{x, m->vm_Y0});
    EXPECT_FLOAT_EQ(sample(PixelToPosition(m, x)), c.top);
    ut::Advance(1000);
    ut::Click(w, POINT{x, m->vm_Y0 + m->vm_Height - 1});
    // The lowest row lies a row's worth above the bottom of the scale.
    EXPECT_NEAR(sample(PixelToPosition(m, x)), c.bottom, (c.top - c.bottom) * 1.5f / m->vm_Height);
    EXPECT_LT(sample(PixelToPosition(m, x)), 0.0f);
    // The section reaching past the end: the last sample takes the stroke.
    m->vm_Last = 4000;
    ApplyPaneSection(p, 0, 0, 0);
    ut::Advance(1000);
    ut::Drag(w, POINT{PositionToPixel(m, 1990), m->vm_Y0}, POINT{PositionToPixel(m, 3500), m->vm_Y0}, 4);
    EXPECT_FLOAT_EQ(sample(1999), c.top);
    EXPECT_EQ(p->pi_Length, 2000);
    CloseAllProjekte(0);
    ut::Pump();
  }
  Settings().MouseModeP = kModeRange;
}

// With the history keeping drawing, its Undo takes back the whole stroke,
// also where the section scrolled on under the held button, and Redo
// brings it back sample for sample.
TEST_F(ViewMouseTest, UndoAfterAStrokeRestoresEverySampleItChanged) {
  GetWaveUndoSettings() = WaveUndoSettings{};
  InstallWaveRangeUndo();
  ProjektInfo* p = WaveWindow(100000);
  CVel4View* view = Show(p, 500, 300);
  const HWND w = view->m_hWnd;
  ViewMapping* m = GetMasterMapping(p, 0);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  auto section = [&](int64_t a, int64_t b) {
    m->vm_First = a;
    m->vm_Last = b;
    ApplyPaneSection(p, 0, 0, 0);
  };
  for (int i = 0; i < 100000; ++i) {
    VPointer* vp = CreateVPointerAuto(s, i, kCursorWrite, __FILE__, __LINE__, 1);
    WriteVPointerSample(vp, static_cast<float>((i * 37) % 20001 - 10000));
    FreeVPointer(vp, __FILE__, __LINE__);
  }
  const std::vector<int16_t> before = Values(s);
  Settings().MouseModeP = kModeWaveDraw;
  shown_.clear();
  section(0, 2500);
  ut::Advance(1000);
  ut::MouseDown(w, POINT{100, m->vm_Y0 + 5});
  ut::MouseMove(w, POINT{450, m->vm_Y0 + 20}, ut::kLeft);
  section(2500, 5000);  // as the auto-scroll moves it
  ut::MouseMove(w, POINT{300, m->vm_Y0 + m->vm_Height - 5}, ut::kLeft);
  ut::MouseUp(w, POINT{300, m->vm_Y0 + m->vm_Height - 5});
  EXPECT_TRUE(shown_.empty()) << "the history keeps the stroke: no question";
  const std::vector<int16_t> drawn = Values(s);
  ASSERT_NE(drawn[1000], before[1000]);
  ASSERT_NE(drawn[4000], before[4000]);
  ASSERT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(Values(s), before);
  ASSERT_EQ(RedoRangeStep(p), 1);
  EXPECT_EQ(Values(s), drawn);
  Settings().MouseModeP = kModeRange;
  CloseAllProjekte(0);
  ut::Pump();
  RemoveWaveRangeUndo();
  GetWaveUndoSettings() = WaveUndoSettings{};
}

TEST_F(ViewMouseTest, TheLowerHalfOfAStereoLaneDrawsTheRightChannel) {
  ProjektInfo* p = Wave("stereo", 20000, 44100, 16, kSiRam | kSiStereo, 2);
  CVel4View* view = Show(p, 500, 300);
  ViewMapping* m = GetMasterMapping(p, 0);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  ASSERT_EQ(s->si_Channels, 2);
  m->vm_First = 0;
  m->vm_Last = 2500;
  ApplyPaneSection(p, 0, 0, 0);
  Fill(s, 0);
  ui::SetDialogAnswerer([](const ui::DialogQuestion&) -> std::optional<int> { return 0; });  // take over
  Settings().MouseModeP = kModeWaveDraw;
  // Only a lane that shows the channels apart has halves; shown together,
  // the stroke draws both channels.
  struct Case {
    const char* what;
    bool split;
    int changedLeft, changedRight;  // at least this many samples changed; 0 none
  };
  uint32_t& word = ViewOptionWords()[p->pi_ViewOptionSet];
  const uint32_t options = word;
  for (const Case& c : {Case{"split", true, 0, 900}, Case{"together", false, 900, 900}}) {
    SCOPED_TRACE(c.what);
    word = c.split ? options | kViewOptStereoSplit : options & ~kViewOptStereoSplit;
    Fill(s, 0);
    const int lower = m->vm_Y0 + m->vm_Height * 3 / 4;
    ut::Advance(1000);
    ut::Drag(view->m_hWnd, POINT{100, lower - 20}, POINT{300, lower + 20}, 4);
    const std::vector<int16_t> v = Values(s);
    int changed[2] = {0, 0};
    for (size_t i = 0; i < v.size(); ++i) changed[i % 2] += v[i] != 0 ? 1 : 0;
    if (c.changedLeft == 0) {
      EXPECT_EQ(changed[0], 0);
    }
    EXPECT_GE(changed[0], c.changedLeft);
    EXPECT_GE(changed[1], c.changedRight);
  }
  word = options;
}

// Another window taking the mouse in mid-drag ends the gesture as it
// stands: the range in order, the moved marker sorted in with its undo
// step, the stroke finished (asked about when the history keeps none).
TEST_F(ViewMouseTest, ACaptureLostMidDragLeavesNothingHalfDone) {
  ProjektInfo* p = WaveWindow(100000);
  CVel4View* view = Show(p, 500, 300);
  const HWND w = view->m_hWnd;
  ViewMapping* m = ShowSection(p, 0, 2500);
  const int y = LaneY(p, 0);
  auto steal = [&] {
    ::SetCapture(frame_->m_hWnd);
    ::ReleaseCapture();
    ut::Pump();
  };
  // A range drawn leftwards.
  ut::Advance(1000);
  ut::MouseDown(w, POINT{300, y});
  ut::Advance(300);
  ut::MouseMove(w, POINT{200, y}, ut::kLeft);
  ut::MouseMove(w, POINT{100, y}, ut::kLeft);
  steal();
  EXPECT_LE(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right);
  EXPECT_LE(p->pi_RangeInfo.ri_Bottom, p->pi_RangeInfo.ri_Top);
  ut::MouseMove(w, POINT{400, y}, ut::kLeft);
  EXPECT_LE(p->pi_RangeInfo.ri_Right, PixelToPosition(m, 300)) << "moves after the loss change nothing";

  // A marker dragged past another one.
  const int ry = view->Layout().panes[0].top - 12;
  MarkerListEntry* a = SetMarker(p, 1, 500);
  MarkerListEntry* b = SetMarker(p, 2, 1000);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const int undo = p->pi_UndoCount;
  ut::Advance(1000);
  ut::MouseDown(w, POINT{PositionToPixel(m, 500), ry});
  ut::Advance(300);
  ut::MouseMove(w, POINT{PositionToPixel(m, 500) + 20, ry}, ut::kLeft);
  ut::MouseMove(w, POINT{PositionToPixel(m, 1500), ry}, ut::kLeft);
  ASSERT_GT(a->ml_Position, 1000);
  steal();
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]), b) << "sorted in";
  EXPECT_EQ(p->pi_UndoCount, undo + 1);
  DeleteMarker(p, a, 0);
  DeleteMarker(p, b, 0);

  // A stroke with no history step: the question comes, "Undo" takes it back.
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  GetWaveUndoSettings().undoFlags &= ~0x2u;
  ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
    shown_.push_back(q.text);
    return 1;  // "Undo"
  });
  Settings().MouseModeP = kModeWaveDraw;
  Fill(s, 777);
  const std::vector<int16_t> before = Values(s);
  shown_.clear();
  ut::Advance(1000);
  ut::MouseDown(w, POINT{100, m->vm_Y0 + 5});
  ut::MouseMove(w, POINT{300, m->vm_Y0 + m->vm_Height - 5}, ut::kLeft);
  ASSERT_NE(Values(s), before);
  steal();
  EXPECT_EQ(shown_.size(), 1u);
  EXPECT_EQ(Values(s), before);
  EXPECT_EQ(GetMouseDragState().md_DrawActive, 0);
  ut::MouseMove(w, POINT{200, m->vm_Y0 + 5}, ut::kLeft);
  EXPECT_EQ(Values(s), before) << "moves after the loss draw nothing";
  GetWaveUndoSettings().undoFlags |= 0x2u;
  Settings().MouseModeP = kModeRange;
}

// Projects at the ends of the scale: one sample, an empty arrangement, and
// a wave far past 2^31 samples. Every gesture keeps the range and the
// section within the project and the positions in 64 bits.
TEST_F(ViewMouseTest, GesturesStayWithinTinyAndHugeProjects) {
  struct Case {
    const char* what;
    bool wave;
    int64_t length;
  };
  for (const Case& c : {Case{"one sample", true, 1}, Case{"empty arrangement", false, 0},
                        Case{"beyond 2^31 samples", true, (int64_t{1} << 31) + 123456789}}) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = c.wave ? Wave("edge", c.wave && c.length > 1000 ? 1000 : c.length, 44100, 16, kSiRam, 1)
                            : Arrangement("edge", 2, 44100, c.length);
    ASSERT_NE(p, nullptr);
    if (c.length > 1000) p->pi_Length = c.length;  // the section arithmetic only: no samples drawn there
    CVel4View* view = Show(p, 500, 300);
    const HWND w = view->m_hWnd;
    ViewMapping* m = GetMasterMapping(p, 0);
    ASSERT_NE(m, nullptr);
    m->vm_First = 0;
    m->vm_Last = std::max<int64_t>(c.length, 1);
    ApplyPaneSection(p, 0, 0, 0);
    const int y = LaneY(p, 0);
    auto within = [&](const char* after) {
      SCOPED_TRACE(after);
      const RangeInfo& r = p->pi_RangeInfo;
      EXPECT_GE(r.ri_Left, 0);
      EXPECT_LE(r.ri_Left, r.ri_Right);
      EXPECT_LE(r.ri_Right, std::max<int64_t>(c.length, 1));
      EXPECT_GE(m->vm_First, 0);
      EXPECT_LE(m->vm_First, m->vm_Last);
      EXPECT_LE(m->vm_Last, std::max<int64_t>(c.length, 1));
    };
    ut::Advance(1000);
    ut::Drag(w, POINT{m->vm_X0 + m->vm_Width - 2, y}, POINT{m->vm_X0 + 20, y}, 6);
    within("a drag leftwards");
    if (c.length > 1000) {
      EXPECT_GT(p->pi_RangeInfo.ri_Right - p->pi_RangeInfo.ri_Left, c.length / 2) << "no 32-bit wrap";
      EXPECT_GT(p->pi_RangeInfo.ri_Right, int64_t{1} << 31);
    }
    ut::Advance(1000);
    ut::Drag(w, POINT{100, y}, POINT{700, y}, 6);
    within("a drag out of the window");
    for (int i = 0; i < 40; ++i) ut::Wheel(w, POINT{200, y}, 120, ut::kCtrl);
    within("zoomed in all the way");
    for (int i = 0; i < 40; ++i) ut::Wheel(w, POINT{200, y}, -120, ut::kCtrl);
    within("zoomed out all the way");
    ut::Advance(1000);
    ut::DoubleClick(w, POINT{250, y});
    within("a double click");
    CloseAllProjekte(0);
    ut::Pump();
  }
}

// A wave's range dragged out of its window onto an arrangement's track
// becomes an object there, with its undo step.
TEST_F(ViewMouseTest, ARangeDraggedOntoAnArrangementBecomesAnObject) {
  ProjektInfo* wave = WaveWindow(100000);
  CVel4View* source = Show(wave, 400, 200, 0, 0);
  ProjektInfo* vip = Arrangement("target", 2, 44100, 200000);
  CVel4View* target = Show(vip, 500, 250, 0, 300);
  const ViewMapping* m = GetMasterMapping(wave, 0);
  wave->pi_RangeInfo = RangeInfo{10000, 30000, 32767, -32768, 0, 0};
  const int y = LaneY(wave, 0);
  // The arrangement's second track, in the source window's coordinates.
  SampleInfo* t1 = ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples));
  POINT drop{t1->si_Views[0].vm_X0 + 100, t1->si_Views[0].vm_Y0 + t1->si_Views[0].vm_Height / 2};
  ::ClientToScreen(target->m_hWnd, &drop);
  ::ScreenToClient(source->m_hWnd, &drop);
  const int undo = vip->pi_UndoCount;
  ut::MouseDown(source->m_hWnd, POINT{PositionToPixel(m, 20000), y});
  ut::Advance(300);
  ut::MouseMove(source->m_hWnd, POINT{PositionToPixel(m, 20000), -5}, ut::kLeft);
  ut::MouseMove(source->m_hWnd, drop, ut::kLeft);
  EXPECT_EQ(GetMouseDragState().md_DropTarget, vip);
  EXPECT_EQ(GetMouseDragState().md_DropTrack, 1);
  EXPECT_EQ(LastViewCursorId(), kCursorDropOk);
  ut::MouseUp(source->m_hWnd, drop);
  const std::vector<PlayListEntry*> objects = edittest::TrackObjects(vip, 1);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->ple_EndZeit - objects[0]->ple_StartZeit, 20000);
  EXPECT_EQ(objects[0]->ple_PI, wave);
  EXPECT_EQ(vip->pi_UndoCount, undo + 1);
  EXPECT_TRUE(edittest::TrackObjects(vip, 0).empty());
  // The source keeps its range.
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 10000);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 30000);
}

// The header's volume and pan texts, their dB drag, and a linked pair's
// partner following the dragged volume.
TEST(TrackHeaderValues, TextsDragsAndLinkedPartners) {
  struct Text {
    int32_t value;
    bool pan;
    const char* text;
  };
  for (const Text& t : {Text{-32768, false, "off"}, Text{32767, false, "0 dB"}, Text{16384, false, "-2.5"},
                        Text{0, true, "0.0"}, Text{32768, true, "90.0"}, Text{-32768, true, "-90.0"},
                        Text{40000, true, "90.0"}}) {
    SCOPED_TRACE(t.value);
    EXPECT_EQ(t.pan ? TrackPanText(t.value, nullptr) : TrackVolumeText(t.value, nullptr), t.text);
  }
  struct Drag {
    int dy;
    uint32_t keys;
    double db;
  };
  for (const Drag& d : {Drag{9, 0, 0.0}, Drag{10, 0, 0.1}, Drag{10, 0x4, 0.01}, Drag{10, 0x8, 1.0}, Drag{-25, 0, -0.2}}) {
    SCOPED_TRACE(d.dy);
    EXPECT_NEAR(TextDragDb(100, 100 - d.dy, d.keys), d.db, 1e-12);
  }
  double db = 0;
  (void)TrackVolumeText(16384, &db);
  EXPECT_EQ(VolumeFromDb(0.0), 32767);
  EXPECT_NEAR(VolumeFromDb(db), 16384, 1);
  EXPECT_EQ(PanFromDb(0.0), 0);
  // The partner keeps its distance from -32768 in proportion; from off
  // the ratio has no zero to divide by.
  struct Link {
    int32_t old, now, partner, want;
  };
  for (const Link& l : {Link{-16384, 0, -16384, 0}, Link{-16384, 0, -32768, -32767}, Link{-32768, -32767, 0, 0},
                        Link{-32768, 0, -32768, -32767}, Link{0, -32768, 12000, -32767}}) {
    SCOPED_TRACE(testing::Message() << l.old << " -> " << l.now << " partner " << l.partner);
    EXPECT_EQ(ScaleLinkedVolume(l.old, l.now, l.partner), l.want);
  }
  // Through a linked pair's tracks.
  ProjektInfo project{};
  ListInit(&project.pi_Samples, &project.pi_Mode);
  SampleInfo left{}, right{};
  left.si_Flags = kSiLeftTrack | kTrackStereoLinked;
  right.si_Flags = kSiRightTrack | kTrackStereoLinked;
  left.si_MixSettings.volume = right.si_MixSettings.volume = -16384;
  ListAddTail(&project.pi_Samples, &left.node, &project.pi_Mode, -1);
  ListAddTail(&project.pi_Samples, &right.node, &project.pi_Mode, -1);
  EXPECT_EQ(SetTrackVolume(&project, &left, 0), 1);
  EXPECT_EQ(right.si_MixSettings.volume, 0);
  EXPECT_EQ(project.pi_Modified, 1);
  EXPECT_EQ(SetTrackVolume(&project, &left, 0), 0);
}

// Following markers move by 64-bit distances.
TEST(RulerGestures, FollowingMarkersShiftByDistancesBeyond32Bits) {
  MarkerListEntry m[3]{};
  ListHeader list{};
  ListInit(&list, nullptr);
  for (int i = 0; i < 3; ++i) {
    m[i].ml_Position = m[i].ml_End = 1000 * i;
    ListAddTail(&list, &m[i].node, nullptr, -1);
  }
  const int64_t far = int64_t{3} << 32;
  ShiftFollowingMarkers(&m[0], far);
  EXPECT_EQ(m[0].ml_Position, 0);
  EXPECT_EQ(m[1].ml_Position, 1000 + far);
  EXPECT_EQ(m[2].ml_End, 2000 + far);
}

// A dragged marker comes back with Undo and goes again with Redo, in a
// wave project (whose Undo reaches only its range steps) as in an
// arrangement; a Ctrl drag keeps the markers behind it inside the project,
// where the history keeps them.
TEST_F(ViewMouseTest, AMarkerDragIsUndoneAndRedoneExactly) {
  GetWaveUndoSettings() = WaveUndoSettings{};
  InstallWaveRangeUndo();
  struct Case {
    const char* what;
    bool wave;
    int mods, dx;
    std::vector<int64_t> moved;  // the markers 100000, 150000, 300000 after the middle one's drag
  };
  // 500000 samples over the arrangement's 380 pixels: 40 px from 150000
  // is 202631.
  const Case cases[] = {
      {"arrangement, right", false, ut::kNone, 40, {100000, 202631, 300000}},
      {"arrangement, past the start", false, ut::kNone, -2000, {0, 100000, 300000}},
      {"arrangement, Ctrl", false, ut::kCtrl, 40, {100000, 202631, 352631}},
      {"arrangement, Ctrl past the end", false, ut::kCtrl, 2000, {100000, 350000, 500000}},
      {"wave, right", true, ut::kNone, 2000, {100000, 300000, 500000}},
      {"wave, past the start", true, ut::kNone, -2000, {0, 100000, 300000}},
      {"wave, Ctrl past the end", true, ut::kCtrl, 2000, {100000, 350000, 500000}},
      {"wave, Ctrl left", true, ut::kCtrl, -2000, {0, 100000, 150000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = c.wave ? WaveWindow(500000) : Arrangement("markerredo", 2, 44100, 500000);
    CVel4View* view = ShowWhole(p, 500, 400);
    const HWND w = view->m_hWnd;
    ViewMapping* mm = GetMasterMapping(p, 0);
    const int ry = view->Layout().panes[0].top - 12;
    auto positions = [&] {
      std::vector<int64_t> out;
      for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); e; e = ListNextAs(e)) {
        out.push_back(e->ml_Position);
      }
      return out;
    };
    ASSERT_NE(SetMarker(p, 1, 100000), nullptr);
    ASSERT_NE(SetMarker(p, 2, 150000), nullptr);
    ASSERT_NE(SetMarker(p, 3, 300000), nullptr);
    if (!c.wave) (void)CreateUndoProjekt(p, 503, 0, 0, 0);
    const std::vector<int64_t> before = positions();
    const int x = PositionToPixel(mm, 150000);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{x, ry}, ut::kLeft, c.mods);
    ut::Advance(300);
    ut::MouseMove(w, POINT{x + c.dx / 2, ry}, ut::kLeft, c.mods);
    ut::MouseMove(w, POINT{x + c.dx, ry}, ut::kLeft, c.mods);
    ut::MouseUp(w, POINT{x + c.dx, ry}, ut::kLeft, c.mods);
    EXPECT_EQ(positions(), c.moved);
    (void)UndoProjektStep(p, 0);
    EXPECT_EQ(positions(), before);
    // The range step brings back the cursor the press put on the marker.
    if (c.wave) {
      EXPECT_EQ(p->pi_RangeInfo.ri_Left, 150000);
    }
    (void)RedoProjektStep(p);
    EXPECT_EQ(positions(), c.moved);
    CloseAllProjekte(0);
    ut::Pump();
  }
  RemoveWaveRangeUndo();
}

}  // namespace
}  // namespace rx
