// Envelopes and track switches of an arrangement as a user reaches them:
// the envelope tool's clicks and drags in the real window under an MDI
// frame, the document's envelope and bus commands through the frame, and
// the record and indicator switches the headers use. Undo after each edit.
#include <gtest/gtest.h>
#include <array>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/import/viewmemory.h"
#include "engine/mixing/solo_state.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/project/viewmap.h"
#include "engine/services/project_engine.h"
#include "engine/services/cd_markers.h"
#include "engine/mixing/surround_setup.h"
#include "engine/core/runtime.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/shortcut_table.h"
#include "platform/audio/wave.h"
#include "engine/services/strings.h"
#include "shell/dialogs/time_field_values.h"
#include "engine/core/time_units.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/document/doc_command_table.h"
#include "shell/document/doc_commands.h"
#include "shell/document/vel4_doc.h"
#include "shell/document/track_fold_commands.h"
#include "engine/services/settings_flags.h"
#include "shell/services/view_options.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/tests/window_redraws.h"
#include "shell/view/arrangement_view_hooks.h"
#include "engine/edit/arr_hooks.h"
#include "shell/view/envelope_editing.h"
#include "shell/view/track_devices.h"
#include "shell/view/header_sliders.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/header_buttons.h"
#include "shell/view/header_clicks.h"
#include "shell/view/button_tips.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "io/mixer/switch_groups.h"
#include "shell/view/popup_builders.h"
#include "shell/view/time_fields.h"
#include "shell/view/value_editor.h"
#include "engine/core/runtime.h"
#include "shell/view/track_order.h"
#include "shell/view/view_state_slots.h"
#include "shell/view/view_skin.h"
#include "shell/settings/program_settings.h"
#include "platform/audio/wave_device.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/menu.h"
#include "shell/view/track_header_values.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/arr_tracks.h"
#include "shell/view/track_headers.h"
#include "shell/services/option_table.h"
#include "shell/view/section.h"
#include "shell/view/track_switches.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/lane_tooltips.h"
#include "shell/view/markers.h"
#include "shell/dialogs/tooltip.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/tests/edit_object_util.h"

namespace rx {
namespace {

using viewtest::LaneY;
namespace ut = ui::testing;

class ViewTrackControlsTest : public viewtest::ViewMouseTest {
 protected:
  // An arrangement of `tracks` tracks of 400000 frames, all in pane 0,
  // showing [0, 400000) over the lanes.
  CVel4View* ShowArrangement(ProjektInfo* vip, int tracks, int width = 600, int left = 0) {
    while (vip->pi_Mode < tracks) EXPECT_NE(CreateTrackLike(vip, GetTrackByIndex(vip, 0)), nullptr);
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = tracks;
    CVel4View* view = Show(vip, width, 400, left);
    ViewMapping* m = GetMasterMapping(vip, 0);
    m->vm_First = 0;
    m->vm_Last = 400000;
    ApplyPaneSection(vip, 0, 0, 0);
    view->RunLayout();
    return view;
  }
  static SampleInfo* Track(ProjektInfo* p, int i) { return GetTrackByIndex(p, i); }
  // A history one step deep, so that a case counts its own steps (the undo
  // depth would drop old ones); the count to compare with.
  // A fresh history on a project as just saved: no change is marked.
  static int FreshHistory(ProjektInfo* vip) {
    DeleteAllUndoSnapshots(vip);
    vip->pi_Modified = 0;
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    return vip->pi_UndoCount;
  }
  // Opens the editor of header field `button` of track `t` with the double
  // click a user gives it; the editor's window, null when none opened.
  static HWND OpenHeaderEditor(CVel4View* view, ProjektInfo* vip, SampleInfo* t, int button) {
    view->RunLayout();
    const ViewButton& f = GetTrackHeaderButtons(vip, t)[button];
    if (f.height <= 0) {
      ADD_FAILURE() << "field " << button << " is not shown";
      return nullptr;
    }
    ut::Advance(1000);
    ut::DoubleClick(view->m_hWnd, POINT{f.x + 4, f.y + 4});
    ut::Pump();
    return GetValueEditorWindow(view);
  }
  static std::vector<std::pair<int64_t, float>> Points(SampleInfo* t, int n) {
    std::vector<std::pair<int64_t, float>> v;
    for (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[n].points); p != nullptr; p = ListNextAs(p)) {
      v.emplace_back(p->position, p->value);
    }
    return v;
  }
  static int Checked(ProjektInfo* p, UINT id, bool* enabled) {
    struct Probe : CCmdUI {
      int on = 0;
      bool enabled = true;
      void Enable(BOOL e) override { enabled = e != FALSE; }
      void SetCheck(int c) override { on = c; }
      void SetRadio(BOOL) override {}
      void SetText(const char*) override {}
    } ui;
    const DocCommandRow* row = FindDocCommand(id);
    EXPECT_NE(row, nullptr);
    // The rules decide only while the program's enabling option is on.
    const uint32_t flags = GetSettingsFlags(1);
    SetSettingsFlags(1, flags | kFlagsEnablingRules);
    if (row != nullptr) ui.enabled = UpdateDocCommand(p, *row, id, &ui);
    SetSettingsFlags(1, flags);
    if (enabled != nullptr) *enabled = ui.enabled;
    return ui.on;
  }
  void Send(UINT id) {
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, id, 0);
    ut::Pump();
  }
  // A track dragged by its title and dropped on the lane of another.
  static void DragTrackTitle(HWND w, ProjektInfo* p, int dragged, int droppedOn) {
    const ViewButton& title = GetTrackHeaderButtons(p, Track(p, dragged))[kHbTrackInfo];
    ASSERT_GT(title.height, 0);
    const POINT from{title.x + 5, title.y + 5}, to{300, viewtest::LaneY(p, droppedOn)};
    ut::Advance(1000);
    ut::MouseDown(w, from);
    ut::MouseMove(w, POINT{from.x + 40, (from.y + to.y) / 2}, ut::kLeft);
    ut::MouseMove(w, to, ut::kLeft);
    ut::MouseUp(w, to);
    ut::Pump();
  }
};

int X(ProjektInfo* p, int track, int64_t position) {
  return PositionToPixel(&GetTrackByIndex(p, track)->si_Views[0], position);
}
int Y(ProjektInfo* p, int track, float value) {
  return EnvelopeValueToY(&GetTrackByIndex(p, track)->si_Views[0], value);
}

// After a header gesture: `value` reads `want`, a change took one undo
// step from `undo` (none when unchanged), and undo gives back `before`.
void ExpectOneUndoStep(ProjektInfo* vip, const int32_t& value, int32_t before, int32_t want, int undo) {
  EXPECT_EQ(value, want);
  EXPECT_EQ(vip->pi_UndoCount, undo + (want != before ? 1 : 0));
  if (want == before) return;
  // Unmarked, the change would be lost without the question at close.
  EXPECT_NE(vip->pi_Modified, 0) << "the change marks the project modified";
  // A double click took its first press's step too.
  const int steps = vip->pi_UndoCount - undo;
  for (int n = steps; n > 0; --n) ASSERT_GE(UndoProjektStep(vip, 0), 0);
  EXPECT_EQ(value, before);
  for (int n = steps; n > 0; --n) ASSERT_GE(RedoProjektStep(vip), 0);
  EXPECT_EQ(value, want);
  for (int n = steps; n > 0; --n) ASSERT_GE(UndoProjektStep(vip, 0), 0);
}

// The envelope tool's click: on a point it goes; within the handle height
// of the curve a point lands on the curve; elsewhere at the value under
// the mouse. A linked pair's other half takes the same edit. Undo gives
// back the points as they were.
TEST_F(ViewTrackControlsTest, AClickRemovesThePointUnderItOrAddsOneOnTheCurveOrAtTheMouse) {
  ProjektInfo* vip = Arrangement("env", 2, 44100, 400000);
  Settings().MouseMode = kModeCurve;
  SampleInfo* t = Track(vip, 0);
  SampleInfo* u = Track(vip, 1);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  struct Case {
    const char* what;
    bool linked;
    int64_t at;      // where the click lands
    int dy;          // pixels from the curve
    int removed;     // the point at 100000 goes
    bool onCurve;    // the new point's value is the curve's
  };
  const Case cases[] = {
      {"on a point", false, 100000, 0, 1, false},
      {"near the curve", false, 200000, 5, 0, true},
      {"away from the curve", false, 200000, 40, 0, false},
      {"on a point of a linked pair", true, 100000, 0, 1, false},
      {"near the curve of a linked pair", true, 250000, -6, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (SampleInfo* s : {t, u}) {
      s->si_Flags &= ~(kSiLeftTrack | kSiRightTrack);
      s->si_MixFlags |= kTrackVolumeEnvelopeShown;
      while (auto* p = ListFirstAs<RubberListEntry>(&s->si_Envelopes[0].points)) RemoveEnvelopePoint(&s->si_Envelopes[0], p);
      ASSERT_NE(AddTrackEnvelopePoint(s, 100000, 0, 0, kEnvVolume, true), nullptr);
      ASSERT_NE(AddTrackEnvelopePoint(s, 300000, 20000, 0, kEnvVolume, true), nullptr);
    }
    if (c.linked) {
      t->si_Flags |= kSiLeftTrack;
      u->si_Flags |= kSiRightTrack;
    }
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const auto before = Points(t, 0);
    const auto partnerBefore = Points(u, 0);
    const int undo = vip->pi_UndoCount;
    const float curve = static_cast<float>(GetTrackEnvelopeValue(vip, t, c.at, 0, nullptr, nullptr));
    const int x = X(vip, 0, c.at), y = Y(vip, 0, curve) + c.dy;
    ut::Advance(1000);
    ut::Click(w, POINT{x, y});
    const auto after = Points(t, 0);
    const int change = c.removed ? -1 : 1;
    ASSERT_EQ(static_cast<int>(after.size()), static_cast<int>(before.size()) + change);
    EXPECT_EQ(vip->pi_UndoCount, undo + 1);
    if (!c.removed) {
      bool found = false;
      const ViewMapping* m = &t->si_Views[0];
      const float expected = c.onCurve ? curve : EnvelopeValueAtY(m, y);
      for (const auto& [pos, value] : after) {
        if (pos != PixelToPosition(m, x)) continue;
        found = true;
        EXPECT_NEAR(value, expected, 1.0f);
      }
      EXPECT_TRUE(found);
    }
    EXPECT_EQ(static_cast<int>(Points(u, 0).size()), static_cast<int>(partnerBefore.size()) + (c.linked ? change : 0));
    ASSERT_EQ(UndoProjektStep(vip, 0) >= 0, true);
    EXPECT_EQ(Points(GetTrackByIndex(vip, 0), 0), before);
    EXPECT_EQ(Points(GetTrackByIndex(vip, 1), 0), partnerBefore);
    ASSERT_GE(RedoProjektStep(vip), 0);
    EXPECT_EQ(Points(GetTrackByIndex(vip, 0), 0), after);
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    t = Track(vip, 0);
    u = Track(vip, 1);
  }
}

// The envelope tool's press beside the curve adds a point only when its
// release is a click: within 100 ms and at most 9 px from the press both
// ways; a release at 100 ms or 10 px out adds none.
TEST_F(ViewTrackControlsTest, ACurveClickAddsAPointUpTo99MsAnd9PxFromThePress) {
  ProjektInfo* vip = Arrangement("env-click", 2, 44100, 400000);
  Settings().MouseMode = kModeCurve;
  SampleInfo* t = Track(vip, 0);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  struct Case {
    const char* what;
    uint32_t heldMs;
    int dx, dy;
    bool adds;
  };
  const Case cases[] = {
      {"99 ms, 9 px right", 99, 9, 0, true},     {"100 ms, in place", 100, 0, 0, false},
      {"99 ms, 10 px right", 99, 10, 0, false},  {"99 ms, 9 px left", 99, -9, 0, true},
      {"99 ms, 10 px left", 99, -10, 0, false},  {"99 ms, 9 px down", 99, 0, 9, true},
      {"99 ms, 10 px down", 99, 0, 10, false},   {"99 ms, 10 px up", 99, 0, -10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t->si_MixFlags |= kTrackVolumeEnvelopeShown;
    while (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[0].points)) RemoveEnvelopePoint(&t->si_Envelopes[0], p);
    ASSERT_NE(AddTrackEnvelopePoint(t, 100000, 0, 0, kEnvVolume, true), nullptr);
    ASSERT_NE(AddTrackEnvelopePoint(t, 300000, 20000, 0, kEnvVolume, true), nullptr);
    const size_t before = Points(t, 0).size();
    const float curve = static_cast<float>(GetTrackEnvelopeValue(vip, t, 200000, 0, nullptr, nullptr));
    const int x = X(vip, 0, 200000), y = Y(vip, 0, curve) + 40;
    ut::Advance(1000);
    ut::MouseDown(w, POINT{x, y});
    ut::Advance(c.heldMs);
    ut::MouseMove(w, POINT{x + c.dx, y + c.dy}, ut::kLeft);
    ut::MouseUp(w, POINT{x + c.dx, y + c.dy});
    EXPECT_EQ(Points(t, 0).size(), before + (c.adds ? 1 : 0));
  }
}

// A press on a point selects it and drags it with every selected point;
// no point passes a fixed neighbour. Shift-click selects a span of one
// envelope, Ctrl-click toggles, a point of another envelope starts afresh.
// Delete takes the selected points. Undo after each.
// The curve operations reach every shown curve of every track, the last
// (surround) as well as the first: the selection marks follow the
// selection, a move takes the selected points of each curve, the nearest
// curve and a line under the mouse are found on whichever curve is there,
// and clearing the selection clears it everywhere.
TEST_F(ViewTrackControlsTest, TheCurveOperationsReachEveryShownCurveOfEveryTrack) {
  ProjektInfo* vip = Arrangement("every-curve", 2, 44100, 400000);
  Settings().MouseMode = kModeCurve;
  CVel4View* view = ShowArrangement(vip, 2);
  ASSERT_NE(view, nullptr);
  struct Curve {
    int n;
    int32_t value;
  };
  const Curve curves[] = {{kEnvVolume, 0}, {kEnvPan, -16000}, {kEnvSurround, 20000}};
  for (int track : {0, 1}) {
    SampleInfo* t = Track(vip, track);
    t->si_MixFlags |= kTrackVolumeEnvelopeShown | kTrackPanEnvelopeShown | kTrackSurroundEnvelopeShown;
    for (const Curve& c : curves) {
      ASSERT_NE(AddTrackEnvelopePoint(t, 100000, c.value, 0, c.n, true), nullptr);
      ASSERT_NE(AddTrackEnvelopePoint(t, 200000, c.value, 0, c.n, true), nullptr);
    }
  }
  view->RunLayout();
  auto each = [&](const std::function<void(int, const Curve&, RubberListEntry*)>& f) {
    for (int track : {0, 1})
      for (const Curve& c : curves)
        for (auto* p = ListFirstAs<RubberListEntry>(&Track(vip, track)->si_Envelopes[c.n].points); p != nullptr;
             p = ListNextAs(p))
          f(track, c, p);
  };
  // The first point of each curve selected, on both tracks.
  each([](int, const Curve&, RubberListEntry* p) {
    if (p->position == 100000) p->pointFlags |= kPointSelected;
  });
  UpdateSelectedPointMarks(vip);
  each([](int track, const Curve& c, RubberListEntry* p) {
    EXPECT_EQ((p->pointFlags & kPointBoxDrawn) != 0, p->position == 100000)
        << "track " << track << " curve " << c.n << " point " << p->position << ": the mark follows the selection";
  });
  // Moved 5000 later (old minus new): each curve's selected point moves.
  EXPECT_EQ(MoveSelectedEnvelopePoints(vip, -5000, 0, 1, 0, 0), -5000);
  std::vector<std::string> wrong;
  each([&](int track, const Curve& c, RubberListEntry* p) {
    const bool selected = (p->pointFlags & kPointSelected) != 0;
    if (p->position != (selected ? 105000 : 200000))
      wrong.push_back("track " + std::to_string(track) + " curve " + std::to_string(c.n) + " point at " +
                      std::to_string(p->position));
  });
  EXPECT_EQ(wrong, std::vector<std::string>{});
  // Under the mouse at each curve's height: that curve is the nearest and
  // its line is hit.
  for (int track : {0, 1}) {
    const ViewMapping* m = &Track(vip, track)->si_Views[0];
    for (const Curve& c : curves) {
      SCOPED_TRACE("track " + std::to_string(track) + " curve " + std::to_string(c.n));
      const int x = X(vip, track, 150000), y = Y(vip, track, static_cast<float>(c.value));
      EXPECT_EQ(NearestEnvelopeAt(vip, track, m, x, y), c.n);
      EXPECT_EQ(HitEnvelopeLine(vip, track, m, x, y, true), 1);
    }
  }
  // A line is hit less than a handle's height above or below it, and
  // between its ends only.
  {
    const ViewMapping* m = &Track(vip, 0)->si_Views[0];
    const int x = X(vip, 0, 150000), y = EnvelopeValueToY(m, 0.5f);
    const struct {
      int dx, dy, hit;
    } near[] = {{0, 0, 1},
                {0, kEnvelopeHandleHeight - 1, 1},
                {0, -(kEnvelopeHandleHeight - 1), 1},
                {0, kEnvelopeHandleHeight, 0},
                {0, -kEnvelopeHandleHeight, 0},
                {0, kEnvelopeHandleHeight + 1, 0}};
    for (const auto& c : near) {
      EXPECT_EQ(HitEnvelopeSegment(vip, 0, m, 100000, 0.5f, 200000, 0.5f, x + c.dx, y + c.dy, kEnvVolume, true), c.hit)
          << c.dy;
    }
    EXPECT_EQ(HitEnvelopeSegment(vip, 0, m, 160000, 0.5f, 200000, 0.5f, x, y, kEnvVolume, true), 0) << "before it";
    EXPECT_EQ(HitEnvelopeSegment(vip, 0, m, 100000, 0.5f, 140000, 0.5f, x, y, kEnvVolume, true), 0) << "after it";
  }
  ClearEnvelopeSelection(vip, kPointSelected);
  each([](int track, const Curve& c, RubberListEntry* p) {
    EXPECT_EQ(p->pointFlags & kPointSelected, 0u) << "track " << track << " curve " << c.n << " still selected";
  });
}

// A press in a lane away from the points drops the selection, wherever the
// selected point is: on any curve of any track, the last curve as well as
// the first, in range mode as in curve mode.
TEST_F(ViewTrackControlsTest, APressBesideThePointsDropsTheSelectionOfEveryCurve) {
  ProjektInfo* vip = Arrangement("press-deselect", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  ASSERT_NE(view, nullptr);
  const int curves[] = {kEnvVolume, kEnvPan, kEnvSurround};
  for (int track : {0, 1}) {
    SampleInfo* t = Track(vip, track);
    t->si_MixFlags |= kTrackVolumeEnvelopeShown | kTrackPanEnvelopeShown | kTrackSurroundEnvelopeShown;
    for (int n : curves) ASSERT_NE(AddTrackEnvelopePoint(t, 100000, 0, 0, n, true), nullptr);
  }
  view->RunLayout();
  struct Case {
    int mode;
    int pressedTrack;
    int64_t at;  // where the press falls
  };
  const Case cases[] = {{kModeRange, 0, 300000}, {kModeRange, 1, 300000}, {kModeCurve, 0, 300000}, {kModeCurve, 1, 250000}};
  for (const Case& c : cases) {
    Settings().MouseMode = c.mode;
    for (int track : {0, 1}) {
      for (int n : curves) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " press on track " << c.pressedTrack << " at "
                                        << c.at << ", selected on track " << track << " curve " << n);
        ClearEnvelopeSelection(vip, kPointSelected);
        RubberListEntry* point = ListFirstAs<RubberListEntry>(&Track(vip, track)->si_Envelopes[n].points);
        ASSERT_NE(point, nullptr);
        point->pointFlags |= kPointSelected;
        const POINT at{X(vip, c.pressedTrack, c.at), Y(vip, c.pressedTrack, 0.0f)};
        ut::Advance(1000);
        ut::MouseDown(view->m_hWnd, at, ut::kLeft, ut::kNone);
        const bool kept = (point->pointFlags & kPointSelected) != 0;
        ut::MouseUp(view->m_hWnd, at, ut::kLeft, ut::kNone);
        ut::Pump();
        EXPECT_FALSE(kept);
      }
    }
  }
  ClearEnvelopeSelection(vip, kPointSelected);
}

TEST_F(ViewTrackControlsTest, SelectedPointsAreDraggedTogetherAndStopAtTheirNeighbours) {
  ProjektInfo* vip = Arrangement("drag", 1, 44100, 400000);
  Settings().MouseMode = kModeCurve;
  SampleInfo* t = Track(vip, 0);
  t->si_MixFlags |= kTrackVolumeEnvelopeShown | kTrackPanEnvelopeShown;
  CVel4View* view = ShowArrangement(vip, 1);
  const HWND w = view->m_hWnd;
  const int64_t at[] = {50000, 100000, 150000, 200000, 350000};
  auto reset = [&] {
    t = Track(vip, 0);
    for (int n : {0, 1}) {
      while (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[n].points)) RemoveEnvelopePoint(&t->si_Envelopes[n], p);
    }
    for (int64_t p : at) ASSERT_NE(AddTrackEnvelopePoint(t, p, 0, 0, kEnvVolume, true), nullptr);
    ASSERT_NE(AddTrackEnvelopePoint(t, 120000, -16000, 0, kEnvPan, true), nullptr);
    ClearEnvelopeSelection(vip, kPointSelected);
  };
  auto selected = [&](int n) {
    std::vector<int64_t> v;
    for (auto* p = ListFirstAs<RubberListEntry>(&Track(vip, 0)->si_Envelopes[n].points); p; p = ListNextAs(p)) {
      if ((p->pointFlags & kPointSelected) != 0) v.push_back(p->position);
    }
    return v;
  };
  const ViewMapping* m = &t->si_Views[0];
  const int y0 = Y(vip, 0, 0.0f);

  // Selection: clicks are held 300 ms so that they select and do not remove.
  struct Pick {
    int64_t position;
    int n;
    int mods;
  };
  struct SelectCase {
    const char* what;
    std::vector<Pick> picks;
    std::vector<int64_t> volume, pan;
  };
  const SelectCase selections[] = {
      {"one", {{100000, 0, ut::kNone}}, {100000}, {}},
      {"Shift span", {{50000, 0, ut::kNone}, {150000, 0, ut::kShift}}, {50000, 100000, 150000}, {}},
      {"Shift span backwards", {{200000, 0, ut::kNone}, {100000, 0, ut::kShift}}, {100000, 150000, 200000}, {}},
      {"Ctrl toggles", {{50000, 0, ut::kNone}, {150000, 0, ut::kCtrl}, {50000, 0, ut::kCtrl}}, {150000}, {}},
      {"Shift onto another envelope", {{50000, 0, ut::kNone}, {120000, 1, ut::kShift}}, {50000}, {120000}},
      // The ends of the curve: a span over every point, either way, and
      // the last point toggled out of it.
      {"Shift span first to last", {{50000, 0, ut::kNone}, {350000, 0, ut::kShift}},
       {50000, 100000, 150000, 200000, 350000}, {}},
      {"Shift span last to first", {{350000, 0, ut::kNone}, {50000, 0, ut::kShift}},
       {50000, 100000, 150000, 200000, 350000}, {}},
      {"Ctrl takes the last out of the span",
       {{50000, 0, ut::kNone}, {350000, 0, ut::kShift}, {350000, 0, ut::kCtrl}},
       {50000, 100000, 150000, 200000}, {}},
  };
  for (const SelectCase& c : selections) {
    SCOPED_TRACE(c.what);
    reset();
    for (const Pick& p : c.picks) {
      const float v = p.n == 0 ? 0.0f : -16000.0f;
      ut::Advance(1000);
      ut::MouseDown(w, POINT{X(vip, 0, p.position), Y(vip, 0, v)}, ut::kLeft, p.mods);
      ut::Advance(300);
      ut::MouseUp(w, POINT{X(vip, 0, p.position), Y(vip, 0, v)}, ut::kLeft, p.mods);
    }
    EXPECT_EQ(selected(0), c.volume);
    EXPECT_EQ(selected(1), c.pan);
  }

  // Drags of 100000 and 150000 together.
  struct DragCase {
    const char* what;
    int dx, dy;
    int64_t shift;  // how far both points went
    int64_t other = 100000, grab = 150000;  // the point selected first, the one then grabbed
  };
  const DragCase drags[] = {
      {"right and up", 20, -30, PixelsToLength(m, 20)},
      {"far right: stops on the fixed neighbour", 400, 0, 200000 - 150000},
      {"far left: stops on the fixed neighbour", -400, 0, 50000 - 100000},
      {"down", 0, 30, 0},
      // With the first point among them the start of the project is the
      // neighbour; the grabbed point may be either of the two.
      {"far left with the first point: stops at the start", -400, 0, -50000, 50000, 100000},
      {"far left grabbing the first point", -400, 0, -50000, 100000, 50000},
  };
  for (const DragCase& c : drags) {
    SCOPED_TRACE(c.what);
    reset();
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const auto before = Points(t, 0);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{X(vip, 0, c.other), y0});
    ut::Advance(300);
    ut::MouseUp(w, POINT{X(vip, 0, c.other), y0});
    ut::Advance(1000);
    ut::MouseDown(w, POINT{X(vip, 0, c.grab), y0}, ut::kLeft, ut::kShift);
    ut::Advance(300);
    ut::MouseUp(w, POINT{X(vip, 0, c.grab), y0}, ut::kLeft, ut::kShift);
    const int undo = vip->pi_UndoCount;
    ut::Advance(1000);
    const int x = X(vip, 0, c.grab);
    ut::MouseDown(w, POINT{x, y0});
    ut::Advance(200);
    ut::MouseMove(w, POINT{x + c.dx / 2, y0 + c.dy / 2}, ut::kLeft);
    ut::MouseMove(w, POINT{x + c.dx, y0 + c.dy}, ut::kLeft);
    ::UpdateWindow(w);
    ut::SaveSnapshot(ut::Snapshot(w), "envelope-drag" + std::to_string(c.dx));
    // The status line follows the grabbed point: its place and its level.
    const std::string status = StatusPaneText(0);
    EXPECT_EQ(status.rfind("P: " + FormatPositionInProjektUnit(vip, c.grab + c.shift) + "   ", 0), 0u) << status;
    EXPECT_EQ(status.substr(status.size() - 3), " dB") << status;
    ut::MouseUp(w, POINT{x + c.dx, y0 + c.dy});
    const auto after = Points(t, 0);
    ASSERT_EQ(after.size(), before.size());
    const float value = c.dy == 0 ? 0.0f : EnvelopeValueAtY(m, y0 + c.dy) - EnvelopeValueAtY(m, y0);
    for (size_t i = 0; i < after.size(); ++i) {
      const bool moved = before[i].first == c.other || before[i].first == c.grab;
      EXPECT_EQ(after[i].first, before[i].first + (moved ? c.shift : 0)) << i;
      EXPECT_NEAR(after[i].second, moved ? value : 0.0f, 1.0f) << i;
    }
    EXPECT_EQ(vip->pi_UndoCount, undo + 1);
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    EXPECT_EQ(Points(Track(vip, 0), 0), before);
  }

  // Delete takes the selected points of the volume envelope.
  reset();
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
  const auto before = Points(t, 0);
  ut::Advance(1000);
  ut::MouseDown(w, POINT{X(vip, 0, 50000), y0});
  ut::Advance(300);
  ut::MouseUp(w, POINT{X(vip, 0, 50000), y0});
  ut::Advance(1000);
  ut::MouseDown(w, POINT{X(vip, 0, 150000), y0}, ut::kLeft, ut::kShift);
  ut::Advance(300);
  ut::MouseUp(w, POINT{X(vip, 0, 150000), y0}, ut::kLeft, ut::kShift);
  Send(32804);
  EXPECT_EQ(Points(Track(vip, 0), 0), (std::vector<std::pair<int64_t, float>>{{200000, 0.0f}, {350000, 0.0f}}));
  ASSERT_GE(UndoProjektStep(vip, 0), 0);
  EXPECT_EQ(Points(Track(vip, 0), 0), before);

  // Points selected, then a range marked in the range mode: Delete no
  // longer reaches the points.
  reset();
  ut::Advance(1000);
  ut::MouseDown(w, POINT{X(vip, 0, 50000), y0});
  ut::Advance(300);
  ut::MouseUp(w, POINT{X(vip, 0, 50000), y0});
  ASSERT_EQ(selected(0), std::vector<int64_t>{50000});
  Settings().MouseMode = kModeRange;
  ut::Advance(1000);
  ut::Drag(w, POINT{X(vip, 0, 250000), y0 + 40}, POINT{X(vip, 0, 300000), y0 + 40}, 3);
  EXPECT_TRUE(selected(0).empty());
  Settings().MouseMode = kModeCurve;
}

// Two selected points at different levels dragged past the top or the
// bottom of their curve: the group stops when the first of them reaches
// the end, whichever of the two is held, so that the selection keeps its
// shape; dragged back in the same gesture, every point is where it was.
TEST_F(ViewTrackControlsTest, SelectedPointsAtTheEndsOfTheRangeKeepTheirDistanceAndComeBack) {
  ProjektInfo* vip = Arrangement("ends", 1, 44100, 400000);
  Settings().MouseMode = kModeCurve;
  CVel4View* view = ShowArrangement(vip, 1);
  const HWND w = view->m_hWnd;
  constexpr float kLow = -32768.0f, kHigh = 32767.0f;
  struct Case {
    const char* what;
    int n;
    int dy;                    // far past the lane's edge
    float grabbed, other;      // levels of the held point (150000) and the other (100000)
    float end;                 // the range end the nearest of them reaches
  };
  const Case cases[] = {
      {"volume down, the other nearer the bottom", kEnvVolume, 600, 0.0f, -10000.0f, kLow},
      {"volume down, the held one nearer the bottom", kEnvVolume, 600, -10000.0f, 0.0f, kLow},
      {"pan down, the other nearer the bottom", kEnvPan, 600, 0.0f, -12000.0f, kLow},
      {"pan up, the other nearer the top", kEnvPan, -600, 0.0f, 12000.0f, kHigh},
      {"pan up, the held one nearer the top", kEnvPan, -600, 12000.0f, 0.0f, kHigh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleInfo* t = Track(vip, 0);
    t->si_MixFlags &= ~(kTrackVolumeEnvelopeShown | kTrackPanEnvelopeShown);
    t->si_MixFlags |= c.n == kEnvVolume ? kTrackVolumeEnvelopeShown : kTrackPanEnvelopeShown;
    for (int n : {0, 1}) {
      while (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[n].points)) RemoveEnvelopePoint(&t->si_Envelopes[n], p);
    }
    const std::pair<int64_t, float> at[] = {{50000, 0.0f}, {100000, c.other}, {150000, c.grabbed}, {200000, 0.0f}};
    for (const auto& [position, value] : at)
      ASSERT_NE(AddTrackEnvelopePoint(t, position, int32_t(value), 0, c.n, true), nullptr);
    ClearEnvelopeSelection(vip, kPointSelected);
    view->RunLayout();
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const auto before = Points(t, c.n);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{X(vip, 0, 100000), Y(vip, 0, c.other)});
    ut::Advance(300);
    ut::MouseUp(w, POINT{X(vip, 0, 100000), Y(vip, 0, c.other)});
    ut::Advance(1000);
    ut::MouseDown(w, POINT{X(vip, 0, 150000), Y(vip, 0, c.grabbed)}, ut::kLeft, ut::kShift);
    ut::Advance(300);
    ut::MouseUp(w, POINT{X(vip, 0, 150000), Y(vip, 0, c.grabbed)}, ut::kLeft, ut::kShift);
    const int undo = vip->pi_UndoCount;
    ut::Advance(1000);
    const POINT grab{X(vip, 0, 150000), Y(vip, 0, c.grabbed)};
    ut::MouseDown(w, grab);
    ut::Advance(200);
    ut::MouseMove(w, POINT{grab.x, grab.y + c.dy / 2}, ut::kLeft);
    ut::MouseMove(w, POINT{grab.x, grab.y + c.dy}, ut::kLeft);
    const auto far = Points(Track(vip, 0), c.n);
    ASSERT_EQ(far.size(), before.size());
    // The two moved by one amount, the nearer one onto the end; the
    // fixed ones stayed.
    const float moved = far[1].second - before[1].second;
    EXPECT_NEAR(far[2].second - before[2].second, moved, 1.0f);
    const float nearest = c.end == kLow ? std::min(far[1].second, far[2].second) : std::max(far[1].second, far[2].second);
    EXPECT_NEAR(nearest, c.end, 1.0f);
    for (size_t i : {size_t(0), size_t(3)}) EXPECT_EQ(far[i], before[i]) << i;
    for (size_t i = 0; i < far.size(); ++i) EXPECT_EQ(far[i].first, before[i].first) << i;
    // Back to where the press was: the levels as they were.
    ut::MouseMove(w, POINT{grab.x, grab.y + c.dy / 2}, ut::kLeft);
    ut::MouseMove(w, grab, ut::kLeft);
    ut::MouseUp(w, grab);
    const auto back = Points(Track(vip, 0), c.n);
    ASSERT_EQ(back.size(), before.size());
    for (size_t i = 0; i < back.size(); ++i) {
      EXPECT_EQ(back[i].first, before[i].first) << i;
      EXPECT_NEAR(back[i].second, before[i].second, 1.0f) << i;
    }
    // The gesture moved the points: one step, and Undo gives them back.
    EXPECT_EQ(vip->pi_UndoCount, undo + 1);
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    EXPECT_EQ(Points(Track(vip, 0), c.n), before);
  }
}

// A move of the selected points, limited or not, through every kind of
// neighbour: a fixed point after or before them, no point after the last
// one (the project's end), no point before the first (position 0), and on
// two tracks the tighter of both. Limited, a point may end exactly on its
// neighbour or the end, never past it; unlimited, the fixed points in the
// way go and the project grows to hold the last point.
TEST_F(ViewTrackControlsTest, AMoveOfSelectedPointsStopsAtTheTightestNeighbourOrEnd) {
  ProjektInfo* vip = Arrangement("gaps", 2, 44100, 400000);
  Settings().MouseMode = kModeCurve;
  (void)ShowArrangement(vip, 2);
  using Positions = std::vector<int64_t>;
  struct Case {
    const char* what;
    int limitMode;
    std::vector<size_t> selected0, selected1;  // indexes of the selected points per track
    int64_t delta;                             // old minus new: negative moves right
    int64_t wantDelta;
    Positions want0, want1;
  };
  // Track 0 holds points at 100000, 200000, 300000; track 1 at 50000, 350000.
  const Case cases[] = {
      {"limited, a middle point right onto its next", 1, {1}, {}, -150000, -100000, {100000, 300000, 300000},
       {50000, 350000}},
      {"limited, a middle point left onto its previous", 1, {1}, {}, 150000, 100000, {100000, 100000, 300000},
       {50000, 350000}},
      {"limited, the first point left onto 0", 1, {0}, {}, 150000, 100000, {0, 200000, 300000}, {50000, 350000}},
      {"limited, the last point right onto the end", 1, {2}, {}, -150000, -100000, {100000, 200000, 400000},
       {50000, 350000}},
      {"limited, the last point exactly to the end", 1, {2}, {}, -100000, -100000, {100000, 200000, 400000},
       {50000, 350000}},
      {"limited, the last point one short of the end", 1, {2}, {}, -99999, -99999, {100000, 200000, 399999},
       {50000, 350000}},
      {"limited, the last point one past the end", 1, {2}, {}, -100001, -100000, {100000, 200000, 400000},
       {50000, 350000}},
      {"limited, the second track's last point is the tighter", 1, {2}, {1}, -150000, -50000,
       {100000, 200000, 350000}, {50000, 400000}},
      {"limited, the second track's first point is the tighter", 1, {1}, {0}, 200000, 50000,
       {100000, 150000, 300000}, {0, 350000}},
      {"unlimited, a middle point right takes the place of its next", 0, {1}, {}, -150000, -150000,
       {100000, 350000}, {50000, 350000}},
      {"unlimited, a point left takes the place of its previous", 0, {2}, {}, 150000, 150000, {100000, 150000},
       {50000, 350000}},
      {"unlimited, the last point right past the end", 0, {2}, {}, -150000, -150000, {100000, 200000, 450000},
       {50000, 350000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vip->pi_Length = 400000;
    const Positions at[] = {{100000, 200000, 300000}, {50000, 350000}};
    const std::vector<size_t>* selected[] = {&c.selected0, &c.selected1};
    for (int track : {0, 1}) {
      SampleInfo* t = Track(vip, track);
      t->si_MixFlags |= kTrackVolumeEnvelopeShown;
      RubberBand* e = &t->si_Envelopes[kEnvVolume];
      while (auto* p = ListFirstAs<RubberListEntry>(&e->points)) RemoveEnvelopePoint(e, p);
      for (size_t i = 0; i < at[track].size(); ++i) {
        RubberListEntry* p = AddTrackEnvelopePoint(t, at[track][i], 0, 0, kEnvVolume, true);
        ASSERT_NE(p, nullptr);
        const auto& s = *selected[track];
        if (std::find(s.begin(), s.end(), i) != s.end()) p->pointFlags |= kPointSelected;
      }
    }
    EXPECT_EQ(MoveSelectedEnvelopePoints(vip, c.delta, 0, c.limitMode, 0, 0), c.wantDelta);
    const Positions* want[] = {&c.want0, &c.want1};
    int64_t last = 0;
    for (int track : {0, 1}) {
      Positions got;
      for (const auto& [position, value] : Points(Track(vip, track), kEnvVolume)) got.push_back(position);
      EXPECT_EQ(got, *want[track]) << "track " << track;
      if (!got.empty()) last = std::max(last, got.back());
    }
    if (c.limitMode != 0) {
      EXPECT_EQ(vip->pi_Length, 400000) << "a limited move never lengthens the project";
    } else {
      EXPECT_GT(vip->pi_Length, std::max<int64_t>(last, 399999)) << "the project holds its last point";
    }
  }
  vip->pi_Length = 400000;
}

// The curve is drawn in its colour over the lane, clipped at the section;
// a lane 2 pixels high shows none.
TEST_F(ViewTrackControlsTest, CurvesAreDrawnOverTheLanesButNotIntoTinyOnes) {
  ProjektInfo* vip = Arrangement("draw", 1, 44100, 400000);
  SampleInfo* t = Track(vip, 0);
  t->si_MixFlags |= kTrackVolumeEnvelopeShown;
  ASSERT_NE(AddTrackEnvelopePoint(t, 100000, -20000, 0, kEnvVolume, true), nullptr);
  ASSERT_NE(AddTrackEnvelopePoint(t, 300000, 20000, 0, kEnvVolume, true), nullptr);
  // A curve colour that nothing else in the lane has (the default yellow is
  // the cursor's too).
  const uint32_t savedCurveColour = Settings().Colours.RubberBands;
  Settings().Colours.RubberBands = 0x00E0E0;
  CVel4View* view = ShowArrangement(vip, 1);
  ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
  ::UpdateWindow(view->m_hWnd);
  ut::Pump();
  QImage shot = ut::Snapshot(view->m_hWnd);
  ut::SaveSnapshot(shot, "envelope-curve");
  const ViewMapping& m = t->si_Views[0];
  const QRect lane(m.vm_X0, m.vm_Y0, m.vm_Width, m.vm_Height);
  EXPECT_GT(ut::InkBox(shot, lane, GetEnvelopeColour(0)).width(), m.vm_Width / 2);
  // The handle of the point at 100000 sits where the value scale puts it.
  const QRect handle(X(vip, 0, 100000) - 1, Y(vip, 0, -20000) - 1, 3, 3);
  EXPECT_FALSE(ut::InkBox(shot, handle, GetEnvelopeColour(0)).isEmpty());
  // A colour chosen for the volume curves (the frame's command stores it)
  // is the one they are drawn in; the earlier one is gone.
  const COLORREF earlier = GetEnvelopeColour(0);
  Settings().Colours.RubberBands = 0x2020D0;
  ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
  ::UpdateWindow(view->m_hWnd);
  ut::Pump();
  shot = ut::Snapshot(view->m_hWnd);
  EXPECT_GT(ut::InkBox(shot, lane, 0x2020D0).width(), m.vm_Width / 2);
  EXPECT_TRUE(ut::InkBox(shot, lane, earlier).isEmpty());
  Settings().Colours.RubberBands = earlier;

  // The same envelope into a 2 pixel lane: nothing is drawn.
  HDC dc = ::GetDC(view->m_hWnd);
  ViewMapping tiny = m;
  tiny.vm_Height = 2;
  ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
  ::UpdateWindow(view->m_hWnd);
  t->si_MixFlags &= ~kTrackVolumeEnvelopeShown;
  ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
  ::UpdateWindow(view->m_hWnd);
  ut::Pump();
  t->si_MixFlags |= kTrackVolumeEnvelopeShown;
  DrawTrackEnvelopes(vip, 0, &tiny, dc);
  ::ReleaseDC(view->m_hWnd, dc);
  shot = ut::Snapshot(view->m_hWnd);
  EXPECT_TRUE(ut::InkBox(shot, lane, GetEnvelopeColour(0)).isEmpty());
  EXPECT_EQ(NearestEnvelopeAt(vip, 0, &m, m.vm_X0 + 10, m.vm_Y0 + 10), 0);
  t->si_MixFlags &= ~kTrackVolumeEnvelopeShown;
  EXPECT_EQ(NearestEnvelopeAt(vip, 0, &m, m.vm_X0 + 10, m.vm_Y0 + 10), -1);
  Settings().Colours.RubberBands = savedCurveColour;
}

// The document's envelope and bus commands through the frame: the volume
// envelope of the first two tracks ends in one state, the pan envelope of
// the current track takes the surround one along when it goes, bus hiding
// shortens the panes. Check marks follow; Undo takes the switches back.
TEST_F(ViewTrackControlsTest, TheEnvelopeAndBusCommandsSwitchTracksAndUndoTakesThemBack) {
  ProjektInfo* vip = Arrangement("cmd", 4, 44100, 400000);
  (void)ShowArrangement(vip, 4);
  struct Case {
    const char* what;
    UINT id;
    int current;
    uint32_t before[4];  // mix flags of the envelopes before
    uint32_t after[4];
  };
  constexpr uint32_t V = kTrackVolumeEnvelopeShown, P = kTrackPanEnvelopeShown, S = kTrackSurroundEnvelopeShown;
  const Case cases[] = {
      {"volume on for both", 33823, 2, {0, 0, 0, 0}, {V, V, 0, 0}},
      {"volume: the second follows the first on", 33823, 2, {0, V, 0, 0}, {V, V, 0, 0}},
      {"volume: the second follows the first off", 33823, 2, {V, 0, 0, 0}, {0, 0, 0, 0}},
      {"pan on", 33822, 2, {0, 0, 0, 0}, {0, 0, P, 0}},
      {"pan off takes surround", 33822, 3, {0, 0, 0, P | S}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 4; ++i) Track(vip, i)->si_MixFlags = (Track(vip, i)->si_MixFlags & ~(V | P | S)) | c.before[i];
    vip->pi_CurrentTrack = c.current;
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const int undo = vip->pi_UndoCount;
    Send(c.id);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Track(vip, i)->si_MixFlags & (V | P | S), c.after[i]) << i;
    EXPECT_GE(vip->pi_UndoCount, undo + 1);
    const int on = Checked(vip, c.id, nullptr);
    EXPECT_EQ(on, c.id == 33823 ? (c.after[0] != 0) : (c.after[c.current] != 0));
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Track(vip, i)->si_MixFlags & (V | P | S), c.before[i]) << i;
  }

  // Without buses 33874 is disabled and does nothing.
  bool enabled = true;
  (void)Checked(vip, 33874, &enabled);
  EXPECT_FALSE(enabled);
  Send(33874);
  EXPECT_FALSE(IsBusHidingOn(vip));
  // Tracks 2 and 3 buses: pane 0 shows all four, pane 1 only the buses.
  Track(vip, 2)->si_TrackFlags |= kBusSubmix;
  Track(vip, 3)->si_TrackFlags |= kBusAux;
  EXPECT_EQ(LastNonBusTrack(vip), 1);
  vip->pi_Displays = 2;
  vip->pi_VisibleStartChannels[1] = 2;
  vip->pi_VisibleEndChannels[1] = 4;
  (void)Checked(vip, 33874, &enabled);
  EXPECT_TRUE(enabled);
  Send(33874);
  EXPECT_TRUE(IsBusHidingOn(vip));
  EXPECT_EQ(Checked(vip, 33874, nullptr), 1);
  EXPECT_EQ(vip->pi_VisibleStartChannels[0], 0);
  EXPECT_EQ(vip->pi_VisibleEndChannels[0], 2);
  EXPECT_EQ(vip->pi_VisibleStartChannels[1], 0);
  EXPECT_EQ(vip->pi_VisibleEndChannels[1], 2);
  Send(33874);
  EXPECT_FALSE(IsBusHidingOn(vip));
  EXPECT_EQ(Checked(vip, 33874, nullptr), 0);
  vip->pi_Displays = 1;
  ProjektInfo* wave = WaveWindow(1000);
  EXPECT_EQ(LastNonBusTrack(wave), 0);
  EXPECT_FALSE(IsBusHidingOn(wave));
}

// Each track switch has the arrangement's window redrawn as its change
// needs: the curves marked for the next paint, the record, input and mute
// and solo states with the track headers, hidden buses laid out and painted
// at once.
TEST_F(ViewTrackControlsTest, EachTrackSwitchRedrawsTheWindowAsItsChangeNeeds) {
  ProjektInfo* vip = Arrangement("redraws", 2, 44100, 400000);
  (void)ShowArrangement(vip, 2);
  Track(vip, 1)->si_TrackFlags |= kBusAux;
  Track(vip, 0)->si_InputSwitch = 1;
  const struct {
    const char* what;
    std::function<void()> change;
    int mode;
  } cases[] = {
      {"volume curve shown", [&] { (void)SetTrackEnvelopeVisible(vip, 0, 1, 0); }, 1},
      {"volume curve hidden", [&] { (void)SetTrackEnvelopeVisible(vip, 0, 0, 0); }, 1},
      {"pan curve", [&] { (void)TogglePanEnvelope(vip, 0); }, 1},
      {"armed", [&] { (void)SetRecordArm(vip, 0, 1, 0, 0); }, 5},
      {"input switch off", [&] { (void)SetTrackInputSwitch(vip, 0, 0, 0); }, 5},
      {"second input switch", [&] { (void)SetTrackInputSwitch2(vip, 0, 1); }, 5},
      {"switch states", [&] { SyncTrackSwitchStates(vip, 0); }, 5},
      {"buses hidden", [&] { SetBusHiding(vip, true); }, 0},
      {"locked", [&] { (void)SwitchTrackLock(vip, 0, LockScope::kThisTrack, false); }, 0},
      {"one track's curves", [&] { RedrawTrackEnvelopes(vip, 0); }, 3},
      {"every curve", [&] { RedrawAllEnvelopes(vip); }, 3},
      {"pan set", [&] { (void)SetTrackPan(vip, Track(vip, 0), 100); }, 5},
      {"disarmed", [&] { DisarmTrack(vip, 0); }, 5},
      {"a view snapshot", [&] { RestoreViewSnapshot(vip, 0, true); }, 1},
      {"a track folded", [&] { ASSERT_EQ(FoldTrack(vip, Track(vip, 0), kFoldOne), 1); }, 0},
      {"every track unfolded", [&] { ASSERT_EQ(FoldTrack(vip, nullptr, kUnfoldAll), 1); }, 0},
  };
  StoreViewSnapshot(vip, 0);
  StoreTrackSnapshot(vip, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRedraws redraws(vip);
    c.change();
    EXPECT_TRUE(redraws.AllIn(c.mode)) << redraws.modes.size();
    for (int m : redraws.modes) EXPECT_EQ(m, c.mode);
  }
  {
    WindowRedraws redraws(vip);
    RestoreTrackSnapshot(vip, 0);
    // The switch states with the headers, then the whole window.
    EXPECT_EQ(redraws.modes, (std::vector<int>{5, 1}));
  }
}

// Record arming: exclusive > 0 makes the others follow the track, < 0
// leaves it armed alone; tracks group recording passes over keep their
// state; nothing while recording. Each change outside recording is one
// undo step. The indicators follow mute and solo.
TEST_F(ViewTrackControlsTest, RecordArmingAndTheIndicatorsFollowTheTracks) {
  ProjektInfo* vip = Arrangement("arm", 4, 44100, 400000);
  (void)ShowArrangement(vip, 4);
  struct Case {
    const char* what;
    int exclusive, state;
    bool recording;
    uint32_t before;  // bit i: track i armed
    uint32_t after;
    uint32_t passedOver;  // bit i: track i carries 0x400
  };
  const Case cases[] = {
      {"toggle on alone", 0, -1, false, 0b0000, 0b0010, 0},
      {"toggle off alone", 0, -1, false, 0b0110, 0b0100, 0},
      // Four mono tracks armed: the limit takes the track back, then the last.
      {"exclusive > 0: the others follow on, the limit keeps two", 1, -1, false, 0b0001, 0b0101, 0},
      {"exclusive > 0: the others follow off", 1, -1, false, 0b1011, 0b0000, 0},
      {"exclusive < 0: armed alone", -1, -1, false, 0b1111, 0b0010, 0},
      {"a passed-over track keeps its state", -1, -1, false, 0b1101, 0b1010, 0b1000},
      {"nothing while recording", 1, -1, true, 0b0001, 0b0001, 0},
      // A state given sets the others to it, whatever the track was.
      {"exclusive > 0, switched off: the others go off", 1, 0, false, 0b1001, 0b0000, 0},
      {"switched off: a track not armed stays so", 0, 0, false, 0b0100, 0b0100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 4; ++i) {
      SampleInfo* t = Track(vip, i);
      t->si_MixFlags &= ~(kTrackArmed | kTrackOff);
      if ((c.before >> i) & 1) t->si_MixFlags |= kTrackArmed;
      if ((c.passedOver >> i) & 1) t->si_MixFlags |= kTrackOff;
      // Mono, each from a device of its own: only the channel limit binds.
      t->si_InputDevice = i;
      t->si_InputMode = 1;
    }
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const int undo = vip->pi_UndoCount;
    SetRecordingRunning(c.recording);
    ToggleRecordArm(vip, 1, c.exclusive, c.state);
    SetRecordingRunning(false);
    uint32_t armed = 0;
    for (int i = 0; i < 4; ++i) armed |= (Track(vip, i)->si_MixFlags & kTrackArmed) != 0 ? 1u << i : 0u;
    EXPECT_EQ(armed, c.after);
    // The step is taken; arming itself is kept across undo (the snapshots
    // leave the record switches as they are).
    EXPECT_EQ(vip->pi_UndoCount, undo + (c.recording ? 0 : 1));
  }
  // Devices shared: a left and a right track record from one device side
  // by side, any other pair does not (the other one gives way); a third
  // mono channel exceeds the limit, is disarmed again and text 1155 says why.
  struct Arm {
    int device, mode;
  };
  struct Conflict {
    const char* what;
    Arm tracks[3];
    uint32_t armed;  // before track 2 is armed
    uint32_t after;
    bool message;
  };
  const Conflict conflicts[] = {
      {"left and right on one device", {{3, 1}, {0, 1}, {3, 2}}, 0b001, 0b101, false},
      {"two stereo on one device", {{3, 4}, {0, 1}, {3, 4}}, 0b001, 0b100, false},
      {"mono and left on one device", {{3, 8}, {0, 1}, {3, 1}}, 0b001, 0b100, false},
      {"a third mono channel", {{0, 1}, {1, 1}, {2, 1}}, 0b011, 0b011, true},
      {"a stereo beside one mono", {{0, 1}, {1, 1}, {2, 4}}, 0b001, 0b001, true},
  };
  for (const Conflict& c : conflicts) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    for (int i = 0; i < 3; ++i) {
      SampleInfo* t = Track(vip, i);
      t->si_MixFlags &= ~(kTrackArmed | kTrackOff);
      if ((c.armed >> i) & 1) t->si_MixFlags |= kTrackArmed;
      t->si_InputDevice = c.tracks[i].device;
      t->si_InputMode = c.tracks[i].mode;
    }
    Track(vip, 3)->si_MixFlags &= ~kTrackArmed;
    EXPECT_EQ(SetRecordArm(vip, 2, 1, 1, 0), ((c.after >> 2) & 1) != 0);
    uint32_t armed = 0;
    for (int i = 0; i < 3; ++i) armed |= (Track(vip, i)->si_MixFlags & kTrackArmed) != 0 ? 1u << i : 0u;
    EXPECT_EQ(armed, c.after);
    EXPECT_EQ(shown_.size(), c.message ? 1u : 0u);
    if (c.message && !shown_.empty()) {
      EXPECT_NE(shown_[0].find('2'), std::string::npos) << shown_[0];
    }
  }

  // SetRecordArm answers whether it armed now; state 1 leaves an armed track.
  Track(vip, 0)->si_MixFlags &= ~kTrackArmed;
  EXPECT_TRUE(SetRecordArm(vip, 0, 1, 0, 0));
  EXPECT_FALSE(SetRecordArm(vip, 0, 1, 0, 0));
  EXPECT_NE(Track(vip, 0)->si_MixFlags & kTrackArmed, 0u);
  EXPECT_FALSE(SetRecordArm(vip, 0, 2, 0, 0));
  EXPECT_EQ(Track(vip, 0)->si_MixFlags & kTrackArmed, 0u);
  EXPECT_FALSE(SetRecordArm(vip, 9, 1, 0, 0));

  for (int i = 0; i < 4; ++i) Track(vip, i)->si_MixFlags &= ~(kTrackMute | kTrackSolo);
  UpdateMuteSoloIndicators(vip);
  EXPECT_FALSE(IsMuteIndicatorOn(vip));
  EXPECT_FALSE(IsSoloIndicatorOn(vip));
  Track(vip, 2)->si_MixFlags |= kTrackMute;
  UpdateMuteSoloIndicators(vip);
  EXPECT_TRUE(IsMuteIndicatorOn(vip));
  EXPECT_FALSE(IsSoloIndicatorOn(vip));
  Track(vip, 3)->si_MixFlags |= kTrackSolo;
  Track(vip, 2)->si_MixFlags &= ~kTrackMute;
  UpdateMuteSoloIndicators(vip);
  EXPECT_FALSE(IsMuteIndicatorOn(vip));
  EXPECT_TRUE(IsSoloIndicatorOn(vip));
}

// The header switches as a user clicks them: a click switches the track,
// an exclusive click (Shift with option 63) switches the others off, a
// double click keeps the state and makes it exclusive. A solo silences the
// others. Each change is one undo step, Undo gives the switches back; the
// indicators follow.
// A click on a track's input switch turns that track's input off; an
// exclusive click (Shift, with option 63) every track's.
TEST_F(ViewTrackControlsTest, TheInputSwitchTurnsItsTrackOffOrExclusivelyEveryTrack) {
  ProjektInfo* vip = Arrangement("inputs", 3, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 3, 600);
  const HWND w = view->m_hWnd;
  const struct {
    const char* what;
    bool shift;
    int after[3];
  } cases[] = {{"plain", false, {1, 0, 1}}, {"exclusive", true, {0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)SetOptionValue(63, c.shift ? 1 : 0);
    for (int i = 0; i < 3; ++i) Track(vip, i)->si_InputSwitch = 1;
    view->RunLayout();
    const ViewButton& b = GetTrackHeaderButtons(vip, Track(vip, 1))[kHbInputSwitch];
    ASSERT_GT(b.height, 0);
    ut::Advance(1000);
    ut::Click(w, POINT{b.x + 2, b.y + 2}, ut::kLeft, c.shift ? ut::kShift : ut::kNone);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Track(vip, i)->si_InputSwitch, c.after[i]) << i;
  }
  (void)SetOptionValue(63, 0);
}

TEST_F(ViewTrackControlsTest, HeaderClicksSwitchTracksExclusivelyWithTheirUndoStep) {
  ProjektInfo* vip = Arrangement("hdr", 3, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 3);
  const HWND w = view->m_hWnd;
  auto header = [&](int track) {
    const ViewMapping& m = Track(vip, track)->si_Views[0];
    return RECT{view->Layout().client.left, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height};
  };
  struct Case {
    const char* what;
    int track, which;  // 0 mute, 1 solo, 2 record
    bool shift, twice;
    uint32_t before[3], after[3];  // mix flags 0x1 mute, 0x4 solo, 0x100 armed
  };
  const Case cases[] = {
      {"mute", 1, 0, false, false, {0, 0, 0}, {0, 0x1, 0}},
      {"unmute", 1, 0, false, false, {0x1, 0x1, 0}, {0x1, 0, 0}},
      {"exclusive mute", 1, 0, true, false, {0x1, 0, 0x1}, {0, 0x1, 0}},
      {"exclusive on a muted track unmutes it only", 1, 0, true, false, {0x1, 0x1, 0}, {0x1, 0, 0}},
      {"double click mutes exclusively", 2, 0, false, true, {0x1, 0, 0}, {0, 0, 0x1}},
      {"solo", 0, 1, false, false, {0, 0, 0x4}, {0x4, 0, 0x4}},
      {"exclusive solo", 0, 1, true, false, {0, 0x4, 0x4}, {0x4, 0, 0}},
      {"double click solos exclusively", 2, 1, false, true, {0x4, 0, 0}, {0, 0, 0x4}},
      {"arm", 0, 2, false, false, {0, 0, 0}, {0x100, 0, 0}},
      // The others follow on, then give way: all record from device 0.
      {"exclusive arm", 0, 2, true, false, {0, 0x100, 0}, {0x100, 0, 0}},
      {"double click arms alone", 1, 2, false, true, {0x100, 0, 0x100}, {0, 0x100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)SetOptionValue(63, c.shift ? 1 : 0);
    for (int i = 0; i < 3; ++i) Track(vip, i)->si_MixFlags = (Track(vip, i)->si_MixFlags & ~0x105u) | c.before[i];
    ApplySoloState(vip);
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const int undo = vip->pi_UndoCount;
    const RECT sw = TrackHeaderSwitchRect(header(c.track), c.which);
    const POINT at{sw.left + 2, sw.top + 2};
    ut::Advance(1000);
    if (c.twice) ut::DoubleClick(w, at, ut::kLeft, c.shift ? ut::kShift : ut::kNone);
    else ut::Click(w, at, ut::kLeft, c.shift ? ut::kShift : ut::kNone);
    bool anySolo = false, anyMute = false;
    for (int i = 0; i < 3; ++i) {
      const SampleInfo* t = Track(vip, i);
      EXPECT_EQ(t->si_MixFlags & 0x105u, c.after[i]) << i;
      anySolo = anySolo || (c.after[i] & 0x4) != 0;
      anyMute = anyMute || (c.after[i] & 0x1) != 0;
    }
    // Silenced: every track not solo while one is.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ((Track(vip, i)->si_PlayState & 0x400u) != 0, anySolo && (c.after[i] & 0x4) == 0) << i;
    }
    if (c.which < 2) {
      EXPECT_EQ(IsMuteIndicatorOn(vip), anyMute);
      EXPECT_EQ(IsSoloIndicatorOn(vip), anySolo);
    }
    EXPECT_GE(vip->pi_UndoCount, undo + 1);
    if (c.which < 2) {
      // Undo back to the state before the click (a double click took two steps).
      for (int n = vip->pi_UndoCount - undo; n > 0; --n) ASSERT_GE(UndoProjektStep(vip, 0), 0);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(Track(vip, i)->si_MixFlags & 0x105u, c.before[i]) << i;
    }
  }
  (void)SetOptionValue(63, 0);
}

// Every control that takes a press, or a double click, answers 1 to the
// view, which then starts no gesture of its own; a press on none answers 0.
TEST_F(ViewTrackControlsTest, AControlThatTakesAPressAnswersOneAndALaneZero) {
  ProjektInfo* vip = Arrangement("answers", 3, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 3);
  const ViewMapping& lane = Track(vip, 1)->si_Views[0];
  const RECT header{view->Layout().client.left, lane.vm_Y0, lane.vm_X0, lane.vm_Y0 + lane.vm_Height};
  const ViewButton* b = GetTrackHeaderButtons(vip, Track(vip, 1));
  const ViewButtonGroups* g = GetViewButtons(vip);
  ASSERT_NE(g, nullptr);
  auto in = [](const RECT& r) { return POINT{r.left + 2, r.top + 2}; };
  auto on = [](const ViewButton& v) {
    EXPECT_GT(v.height, 0);
    return POINT{v.x + 2, v.y + 2};
  };
  const struct Case {
    const char* what;
    POINT at;
    bool twice;
    int answer;
  } cases[] = {
      {"the mute switch", in(TrackHeaderSwitchRect(header, 0)), false, 1},
      {"the solo switch", in(TrackHeaderSwitchRect(header, 1)), false, 1},
      {"the record switch", in(TrackHeaderSwitchRect(header, 2)), false, 1},
      {"the mute switch twice", in(TrackHeaderSwitchRect(header, 0)), true, 1},
      {"the solo switch twice", in(TrackHeaderSwitchRect(header, 1)), true, 1},
      {"the record switch twice", in(TrackHeaderSwitchRect(header, 2)), true, 1},
      {"the lock button", on(b[kHbLock]), false, 1},
      {"the volume envelope button", on(b[kHbVolumeEnvelope]), false, 1},
      {"the bus-hiding switch", on(g->busHiding), false, 1},
      {"a lane", POINT{lane.vm_X0 + 100, lane.vm_Y0 + lane.vm_Height / 2}, false, 0},
      {"a lane twice", POINT{lane.vm_X0 + 100, lane.vm_Y0 + lane.vm_Height / 2}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.twice ? DoubleClickViewControls(vip, c.at.x, c.at.y) : ClickViewControls(vip, c.at.x, c.at.y, 0),
              c.answer);
  }
}

// The window's mute and solo indicators: a click switches every track's
// mute (solo) off and the next one brings back the same tracks; Shift
// switches off without keeping the pattern, so the older one comes back.
// Each click is one undo step.
TEST_F(ViewTrackControlsTest, TheIndicatorsSwitchAllOffAndBringBackTheSameTracks) {
  ProjektInfo* vip = Arrangement("ind", 3, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 3);
  const HWND w = view->m_hWnd;
  // Where the window's layout puts them: in the strip above the headers.
  ViewButtonGroups* g = GetViewButtons(vip);
  ASSERT_NE(g, nullptr);
  for (const ViewButton* b : {&g->muteIndicator, &g->soloIndicator}) {
    ASSERT_GT(b->height, 0);
    EXPECT_LT(b->y + b->height, Track(vip, 0)->si_Views[0].vm_Y0);
  }
  auto pattern = [&](uint32_t bit) {
    uint32_t v = 0;
    for (int i = 0; i < 3; ++i) v |= (Track(vip, i)->si_MixFlags & bit) != 0 ? 1u << i : 0u;
    return v;
  };
  auto set = [&](uint32_t bit, uint32_t v) {
    for (int i = 0; i < 3; ++i) {
      SampleInfo* t = Track(vip, i);
      t->si_MixFlags = (v >> i) & 1 ? t->si_MixFlags | bit : t->si_MixFlags & ~bit;
    }
    ApplySoloState(vip);
  };
  struct Step {
    const char* what;
    ViewButton* button;
    bool shift;
    uint32_t bit, before, after;
  };
  const Step steps[] = {
      {"mutes off", &g->muteIndicator, false, kTrackMute, 0b101, 0},
      {"the same mutes back", &g->muteIndicator, false, kTrackMute, 0, 0b101},
      {"Shift: off without keeping", &g->muteIndicator, true, kTrackMute, 0b111, 0},
      {"the older pattern back", &g->muteIndicator, false, kTrackMute, 0, 0b101},
      {"solos off", &g->soloIndicator, false, kTrackSolo, 0b010, 0},
      {"the same solos back", &g->soloIndicator, false, kTrackSolo, 0, 0b010},
  };
  for (const Step& c : steps) {
    SCOPED_TRACE(c.what);
    set(c.bit, c.before);
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const int undo = vip->pi_UndoCount;
    ut::Advance(1000);
    ut::Click(w, POINT{c.button->x + 3, c.button->y + 3}, ut::kLeft, c.shift ? ut::kShift : ut::kNone);
    EXPECT_EQ(pattern(c.bit), c.after);
    EXPECT_EQ(c.bit == kTrackMute ? IsMuteIndicatorOn(vip) : IsSoloIndicatorOn(vip), c.after != 0);
    if (c.bit == kTrackSolo) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((Track(vip, i)->si_PlayState & 0x400u) != 0, c.after != 0 && ((c.after >> i) & 1) == 0) << i;
      }
    }
    EXPECT_EQ(vip->pi_UndoCount, undo + 1);
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    EXPECT_EQ(pattern(c.bit), c.before);
  }
  // The kept pattern names tracks, not places: a muted track moved while
  // the mutes are off comes back muted where it now stands.
  set(kTrackMute, 0b001);
  SampleInfo* muted = Track(vip, 0);
  ut::Advance(1000);
  ut::Click(w, POINT{g->muteIndicator.x + 3, g->muteIndicator.y + 3});
  ASSERT_EQ(pattern(kTrackMute), 0u);
  DragTrackTitle(w, vip, 0, 2);
  ASSERT_EQ(Track(vip, 2), muted);
  view->RunLayout();
  ut::Advance(1000);
  ut::Click(w, POINT{g->muteIndicator.x + 3, g->muteIndicator.y + 3});
  EXPECT_EQ(pattern(kTrackMute), 0b100u);
}

// The kept pattern forgets a track that is removed: the partner made when
// the next track goes may take the removed one's address, and must not come
// back muted or soloed in its stead.
TEST_F(ViewTrackControlsTest, TheIndicatorsDoNotBringBackATrackMadeAtARemovedOnesAddress) {
  for (const uint32_t bit : {kTrackMute, kTrackSolo}) {
    SCOPED_TRACE(bit == kTrackMute ? "mute" : "solo");
    ProjektInfo* vip = Arrangement(bit == kTrackMute ? "gone-m" : "gone-s", 2, 44100, 400000);
    CVel4View* view = ShowArrangement(vip, 2);
    const HWND w = view->m_hWnd;
    ViewButtonGroups* g = GetViewButtons(vip);
    ASSERT_NE(g, nullptr);
    ViewButton* indicator = bit == kTrackMute ? &g->muteIndicator : &g->soloIndicator;
    auto pattern = [&] {
      uint32_t v = 0;
      for (int i = 0; i < vip->pi_Mode; ++i) v |= (Track(vip, i)->si_MixFlags & bit) != 0 ? 1u << i : 0u;
      return v;
    };
    Track(vip, 0)->si_MixFlags |= bit;
    Track(vip, 1)->si_MixFlags |= bit;
    ApplySoloState(vip);
    ut::Advance(1000);
    ut::Click(w, POINT{indicator->x + 3, indicator->y + 3});
    ASSERT_EQ(pattern(), 0u);
    ASSERT_TRUE(RemoveTracks(vip, 1, 1));
    ASSERT_TRUE(RemoveTracks(vip, 1, 1));
    ASSERT_EQ(vip->pi_Mode, 2);
    view->RunLayout();
    ut::Advance(1000);
    ut::Click(w, POINT{indicator->x + 3, indicator->y + 3});
    EXPECT_EQ(pattern(), 0b01u) << "the first track back, not the one made since";
  }
}

// The cursor over the envelopes: a point and a line in the curve mode,
// a point in the delete mode, a line in the object mode.
TEST_F(ViewTrackControlsTest, TheCursorTellsPointsAndLinesOfTheEnvelopes) {
  ProjektInfo* vip = Arrangement("cur", 1, 44100, 400000);
  SampleInfo* t = Track(vip, 0);
  t->si_MixFlags |= kTrackVolumeEnvelopeShown;
  ASSERT_NE(AddTrackEnvelopePoint(t, 100000, 0, 0, kEnvVolume, true), nullptr);
  ASSERT_NE(AddTrackEnvelopePoint(t, 300000, 0, 0, kEnvVolume, true), nullptr);
  CVel4View* view = ShowArrangement(vip, 1);
  const int y = Y(vip, 0, 0.0f);
  struct Spot {
    const char* what;
    int mode;
    POINT at;
    int cursor;
  };
  const Spot spots[] = {
      {"point, curve mode", kModeCurve, {X(vip, 0, 100000) + 2, y - 2}, 208},
      {"line, curve mode", kModeCurve, {X(vip, 0, 200000), y + 3}, 457},
      {"beside, curve mode", kModeCurve, {X(vip, 0, 200000), y + 40}, 205},
      {"point, delete mode", kModeDelete, {X(vip, 0, 300000), y}, 549},
      {"beside, delete mode", kModeDelete, {X(vip, 0, 200000), y + 40}, 547},
      {"line, object mode", kModeObject, {X(vip, 0, 200000), y}, 457},
      {"beside, range mode", kModeRange, {X(vip, 0, 200000), y + 40}, 209},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.what);
    Settings().MouseMode = s.mode;
    ut::MouseMove(view->m_hWnd, s.at);
    EXPECT_EQ(LastViewCursorId(), s.cursor);
  }
}

// The tooltip texts of what lies under the mouse: an object's volume in
// dB, an envelope point, markers by their names, the ruler; none while
// playing. Texts take names as they are, even with a "%" in them.
TEST_F(ViewTrackControlsTest, TooltipsDescribeWhatLiesUnderTheMouse) {
  struct Gain {
    uint32_t gain;
    const char* text;
  };
  PlayListEntry o{};
  for (const Gain& g : {Gain{65536, "Edit the object volume. Current: 0.0 dB"}, Gain{0xFFFF, "Edit the object volume. Current: 0.0 dB"},
                        Gain{32768, "Edit the object volume. Current: -6.0 dB"}, Gain{0, "Edit the object volume. Current: -90.0 dB"}}) {
    o.ple_Gain = g.gain;
    EXPECT_EQ(ObjectTipText(nullptr, nullptr, &o, 654, false), g.text) << g.gain;
  }
  EXPECT_EQ(ObjectTipText(nullptr, nullptr, &o, 999, false), "");
  struct Point {
    int kind;
    float value;
    const char* text;
  };
  for (const Point& c : {Point{0, 32767.0f, "Volume curve point: -0.0 dB"}, Point{0, -32768.0f, "Volume curve point: -90.0 dB"},
                         Point{0, 0.0f, "Volume curve point: -6.0 dB"}, Point{1, 0.0f, "Panorama curve point: Middle position"},
                         Point{1, 16384.0f, "Panorama curve point: Left 0.0 dB Right -6.0 dB"},
                         Point{1, -16384.0f, "Panorama curve point: Left -6.0 dB Right 0.0 dB"},
                         // The bounds: -90 dB at the bottom and below it, the middle within 0.1 dB,
                         // a side off at full scale.
                         Point{0, -32767.0f, "Volume curve point: -96.3 dB"}, Point{0, -40000.0f, "Volume curve point: -90.0 dB"},
                         Point{1, 375.0f, "Panorama curve point: Middle position"},
                         Point{1, 376.0f, "Panorama curve point: Left 0.0 dB Right -0.1 dB"},
                         Point{1, -376.0f, "Panorama curve point: Left -0.1 dB Right 0.0 dB"},
                         Point{1, 32768.0f, "Panorama curve point: Left 0.0 dB Right -90.0 dB"},
                         Point{1, -32768.0f, "Panorama curve point: Left -90.0 dB Right 0.0 dB"},
                         Point{3, 32.0f, "Surround: Middle"}, Point{3, 33.0f, "Surround: Front 1.1 %"},
                         Point{3, -33.0f, "Surround: Rear 0.1 %"}, Point{3, 32768.0f, "Surround: Front 101.0 %"},
                         Point{-1, 16384.0f, "Draw Wave: -6.0 dB to Position: "},
                         Point{-1, -16384.0f, "Draw Wave: -6.0 dB to Position: "},
                         Point{-1, 0.0f, "Draw Wave: -90.0 dB to Position: "},
                         Point{2, 0.0f, "Curve point: 50.0 %"}, Point{2, -32768.0f, "Curve point: 0.0 %"},
                         Point{4, 32768.0f, "Curve point: 100.0 %"}}) {
    EXPECT_EQ(ShowEnvelopePointTooltip(nullptr, nullptr, c.kind, c.value), c.text) << c.kind << " " << c.value;
  }
  // The wave drawing in the volume drawing mode counts from the bottom.
  for (const Point& c : {Point{-1, -32768.0f, "Draw Wave: -90.0 dB to Position: "},
                         Point{-1, -16384.0f, "Draw Wave: -6.0 dB to Position: "},
                         Point{-1, -40000.0f, "Draw Wave: -90.0 dB to Position: "}}) {
    EXPECT_EQ(ShowEnvelopePointTooltip(nullptr, nullptr, c.kind, c.value, true), c.text) << c.value;
  }
  EXPECT_EQ(FillTextFields("a %s b %.1f c %d%% %", {"x%sy", "2.5", "7"}), "a x%sy b 2.5 c 7% %");

  // Through the window: a point, a marker, the ruler; nothing while playing.
  ProjektInfo* vip = Arrangement("tip", 1, 44100, 400000);
  SampleInfo* t = Track(vip, 0);
  t->si_MixFlags |= kTrackVolumeEnvelopeShown;
  ASSERT_NE(AddTrackEnvelopePoint(t, 100000, 0, 0, kEnvVolume, true), nullptr);
  CVel4View* view = ShowArrangement(vip, 1);
  const int rulerY = view->Layout().panes[0].top - 12;
  MarkerListEntry* plain = SetMarker(vip, 1, 200000);
  MarkerListEntry* named = SetMarker(vip, 2, 300000);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(named, nullptr);
  SetMarkerName(plain, "MARKER");
  SetMarkerName(named, "Intro 100%");
  CToolTip tip;
  struct Spot {
    const char* what;
    POINT at;
    const char* starts;  // the text begins with this
  };
  const Spot spots[] = {
      {"envelope point", {X(vip, 0, 100000), Y(vip, 0, 0.0f)}, "Volume curve point: -6.0 dB"},
      {"marker named Marker", {X(vip, 0, 200000), rulerY}, "MARKER - Position: "},
      {"marker with a name", {X(vip, 0, 300000), rulerY}, "Marker: Intro 100% - Position: "},
      {"ruler", {X(vip, 0, 250000), rulerY}, "Grid and marker bar"},
  };
  for (const Spot& c : spots) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(ViewToolTipText(vip, c.at.x, c.at.y, &tip));
    EXPECT_EQ(tip.ShownText().rfind(c.starts, 0), 0u) << tip.ShownText();
    (void)SetPlayingFlag(1);
    EXPECT_FALSE(ViewToolTipText(vip, c.at.x, c.at.y, nullptr));
    (void)SetPlayingFlag(0);
  }
}

// Each pane button of every shown pane has one tip, naming its own
// command; the buttons without a command have none.
TEST_F(ViewTrackControlsTest, EachPaneButtonHasOneTipOfItsOwnCommand) {
  for (int panes : {1, 2, 3}) {
    SCOPED_TRACE(panes);
    ProjektInfo* vip = Arrangement("panetips", 2, 44100, 400000);
    vip->pi_Displays = panes;
    (void)ShowArrangement(vip, 2);
    RegisterViewButtonTools(vip);
    const ViewButtonGroups* g = GetViewButtons(vip);
    const CToolTip* tip = GetViewToolTip(vip);
    ASSERT_NE(tip, nullptr);
    int shown = 0;
    for (int kind = 0; kind < kPaneButtonKinds; ++kind) {
      for (int pane = 0; pane < 3; ++pane) {
        const ViewButton& b = g->pane[kind][pane];
        if (b.height <= 0) continue;
        ++shown;
        std::vector<int> types;
        for (int i = 0; i < tip->ToolCount(); ++i) {
          const CToolTip::Tool& t = tip->ToolAt(i);
          if (t.rect.left == b.x && t.rect.top == b.y && t.rect.right == b.x + b.width && t.rect.bottom == b.y + b.height) {
            types.push_back(t.type);
          }
        }
        const std::vector<int> expected =
            kPaneButtonCommands[kind] != 0 ? std::vector<int>{static_cast<int>(kPaneButtonCommands[kind])} : std::vector<int>{};
        EXPECT_EQ(types, expected) << "kind " << kind << " pane " << pane;
      }
    }
    EXPECT_GE(shown, 4 * panes);
    ASSERT_EQ(CloseProjekt(vip, 0), 1);
  }
}

// In the ruler strip the tip tells the cursor under the mouse, the range
// the mouse stands in, or the remembered range when none is marked; the
// rest of the strip keeps the grid text.
TEST_F(ViewTrackControlsTest, TheRulerTipTellsTheCursorAndTheRangeUnderTheMouse) {
  ProjektInfo* vip = Arrangement("rulertip", 1, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 1);
  const int rulerY = view->Layout().panes[0].top - 12;
  const std::string cursorAt = "Cursor: " + FormatPositionInProjektUnit(vip, 100000);
  const std::string field = "Field: " + FormatPositionInProjektUnit(vip, 100000);
  const std::string remembered = "Field: " + FormatPositionInProjektUnit(vip, 200000);
  struct Spot {
    const char* what;
    int64_t left, right;                // the range
    int64_t historyLeft, historyRight;  // the last remembered one
    int64_t at;                         // the mouse, as a position
    int dx;                             // pixels beside it
    std::string starts;
  };
  const Spot spots[] = {
      {"on the cursor", 100000, 100000, 0, 0, 100000, 0, cursorAt},
      {"4 px beside the cursor", 100000, 100000, 0, 0, 100000, 4, cursorAt},
      {"8 px beside the cursor", 100000, 100000, 0, 0, 100000, 8, "Grid and marker bar"},
      {"5 px right of the cursor", 100000, 100000, 0, 0, 100000, 5, cursorAt},
      {"6 px right of the cursor", 100000, 100000, 0, 0, 100000, 6, "Grid and marker bar"},
      {"5 px left of the cursor", 100000, 100000, 0, 0, 100000, -5, cursorAt},
      {"6 px left of the cursor", 100000, 100000, 0, 0, 100000, -6, "Grid and marker bar"},
      {"in the range", 100000, 300000, 0, 0, 250000, 0, field},
      {"in the range given backwards", 300000, 100000, 0, 0, 250000, 0, field},
      {"right of the range", 100000, 200000, 0, 0, 300000, 0, "Grid and marker bar"},
      {"in the remembered range", 50000, 50000, 200000, 350000, 300000, 0, remembered},
  };
  CToolTip tip;
  for (const Spot& c : spots) {
    SCOPED_TRACE(c.what);
    vip->pi_RangeInfo.ri_Left = c.left;
    vip->pi_RangeInfo.ri_Right = c.right;
    vip->pi_RangeHistory[0].ri_Left = c.historyLeft;
    vip->pi_RangeHistory[0].ri_Right = c.historyRight;
    EXPECT_TRUE(ViewToolTipText(vip, X(vip, 0, c.at) + c.dx, rulerY, &tip));
    EXPECT_EQ(tip.ShownText().rfind(c.starts, 0), 0u) << tip.ShownText();
  }
}

// Zoomed in vertically, a point is caught where it is drawn, by the curve
// tool and by the volume curve mode of the object editing alike.
TEST_F(ViewTrackControlsTest, PointsAreCaughtWhereTheyAreDrawnAtAnyVerticalZoom) {
  ProjektInfo* vip = Arrangement("vz", 1, 44100, 400000);
  SampleInfo* t = Track(vip, 0);
  t->si_MixFlags |= kTrackVolumeEnvelopeShown;
  CVel4View* view = ShowArrangement(vip, 1);
  ViewMapping* master = GetMasterMapping(vip, 0);
  master->vm_ValueTop = 16383.0f;
  master->vm_ValueBottom = -16384.0f;
  ApplyPaneSection(vip, 0, 0, 0);
  view->RunLayout();
  ASSERT_LT(t->si_Views[0].vm_ValueTop, 32767.0f);
  for (int mode : {kModeCurve, kModeVolumeDraw}) {
    SCOPED_TRACE(mode);
    Settings().MouseMode = mode;
    t = Track(vip, 0);
    while (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[0].points)) RemoveEnvelopePoint(&t->si_Envelopes[0], p);
    ASSERT_NE(AddTrackEnvelopePoint(t, 200000, 4000, 0, kEnvVolume, true), nullptr);
    const POINT at{X(vip, 0, 200000), Y(vip, 0, 4000.0f)};
    ut::Advance(1000);
    ut::MouseDown(view->m_hWnd, at);
    ut::Advance(300);
    ut::MouseMove(view->m_hWnd, POINT{at.x + 30, at.y}, ut::kLeft);
    ut::MouseUp(view->m_hWnd, POINT{at.x + 30, at.y});
    const auto points = Points(Track(vip, 0), 0);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_GT(points[0].first, 200000);
    EXPECT_NEAR(points[0].second, 4000.0f, 300.0f);
  }
}

// A header slider takes a value inside its range and places its knob over
// its travel; a partner not under the mouse shows the slider's text. The
// window's own set decides: without track headers nothing moves.
TEST_F(ViewTrackControlsTest, ASliderValueIsLimitedAndPlacesItsKnob) {
  ProjektInfo* vip = Arrangement("slider", 2, 44100, 400000);
  ASSERT_NE(vip, nullptr);
  CVel4View* view = ShowArrangement(vip, 2);
  ASSERT_NE(view, nullptr);
  ViewButton slider;
  slider.x = 100;
  slider.y = 40;
  slider.width = 110;
  slider.height = 8;
  slider.minimum = -100;
  slider.maximum = 100;
  slider.defaultValue = 0;
  slider.knobWidth = 10;
  // 31 characters: the partner takes 30.
  std::snprintf(slider.text, sizeof slider.text, "%s", "Thirty-one characters of label!");
  struct Case {
    int32_t value, stored, knobLeft;
  };
  for (const Case& c : {Case{0, 0, 150}, Case{100, 100, 200}, Case{-100, -100, 100}, Case{250, 100, 200},
                        Case{-7000, -100, 100}, Case{50, 50, 175}}) {
    ViewButton partner;
    partner.height = 12;
    partner.width = 40;
    SetViewButtonSliderValue(vip, &slider, c.value, &partner);
    EXPECT_EQ(slider.current, c.stored) << c.value;
    EXPECT_EQ(slider.knobLeft, c.knobLeft) << c.value;
    EXPECT_EQ(slider.knobRight, c.knobLeft + 10) << c.value;
    EXPECT_EQ(std::string(partner.text), std::string(slider.text).substr(0, 30));
  }
  const uint32_t set = static_cast<uint32_t>(vip->pi_ViewOptionSet);
  const uint32_t words = ViewOptionWords()[set];
  ViewOptionWords()[set] = words & ~kViewTrackHeaders;
  SetViewButtonSliderValue(vip, &slider, -20, nullptr);
  EXPECT_EQ(slider.current, 50) << "a window without track headers leaves its sliders alone";
  ViewOptionWords()[set] = words;
}

// Only a slider more than a pixel high takes the value, and only a partner
// more than a pixel high takes its text. The plain knob is mid grey at the
// slider's default value and light grey off it or when the slider is
// marked, as the window shows it.
TEST_F(ViewTrackControlsTest, ASliderAndItsPartnerBelowTwoPixelsStayAsTheyAre) {
  ProjektInfo* vip = Arrangement("slider heights", 2, 44100, 400000);
  ASSERT_NE(vip, nullptr);
  CVel4View* view = ShowArrangement(vip, 2);
  ASSERT_NE(view, nullptr);
  struct Case {
    int sliderHeight, partnerHeight;
    int32_t value, flags;
    int32_t stored;  // the slider's value afterwards (it starts at 7)
    bool copied;
    COLORREF knob;  // inside the knob; 0 when not drawn
  } cases[] = {
      {1, 2, 30, 0, 7, true, 0},
      {2, 1, 30, 0, 30, false, 0},
      {2, 2, 0, 0, 0, true, 0},
      {12, 12, 1, 0, 1, true, 0xC0C0C0},
      {12, 12, 0, kViewButtonSliderMarked, 0, true, 0xC0C0C0},
      {12, 12, -1, 0, -1, true, 0xC0C0C0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slider " << c.sliderHeight << " px, partner " << c.partnerHeight
                                    << " px, value " << c.value << " flags " << c.flags);
    ViewButton slider;
    slider.x = 100;
    slider.y = 40;
    slider.width = 110;
    slider.height = c.sliderHeight;
    slider.minimum = -100;
    slider.maximum = 100;
    slider.defaultValue = 0;
    slider.current = 7;
    slider.knobWidth = 20;
    slider.flags = c.flags;
    std::snprintf(slider.text, sizeof slider.text, "%s", "Vol");
    ViewButton partner;
    partner.height = c.partnerHeight;
    partner.width = 40;
    SetViewButtonSliderValue(vip, &slider, c.value, &partner);
    EXPECT_EQ(slider.current, c.stored);
    EXPECT_EQ(std::string(partner.text), c.copied ? "Vol" : "");
    if (c.knob != 0) {
      const QImage shot = ut::Snapshot(view->m_hWnd);
      EXPECT_EQ(ut::PixelAt(shot, slider.knobLeft + 10, slider.y + c.sliderHeight / 2 + 1), c.knob);
    }
  }
}

// The vertical zoom goes back to all values unless the window's set scales
// its lanes itself; with no project every open arrangement is asked.
TEST_F(ViewTrackControlsTest, TheVerticalZoomIsResetUnlessTheLanesScaleThemselves) {
  ProjektInfo* wave = WaveWindow(20000);
  ASSERT_NE(wave, nullptr);
  Show(wave);
  ViewMapping* m = GetMasterMapping(wave, 0);
  ZoomValuesDefault(wave, false);
  const float top = m->vm_ValueTop, bottom = m->vm_ValueBottom;
  const uint32_t set = static_cast<uint32_t>(wave->pi_ViewOptionSet);
  const uint32_t words2 = ViewOptionWords2()[set];
  for (const bool autoScale : {true, false}) {
    ViewOptionWords2()[set] = autoScale ? words2 | 0x8u : words2 & ~0x8u;
    m->vm_ValueTop = top / 4;
    m->vm_ValueBottom = bottom / 4;
    ResetVerticalZoomUnlessAutoScale(wave);
    EXPECT_EQ(m->vm_ValueTop, autoScale ? top / 4 : top) << autoScale;
    EXPECT_EQ(m->vm_ValueBottom, autoScale ? bottom / 4 : bottom) << autoScale;
  }
  ViewOptionWords2()[set] = words2;
}

// A right double click on a header's record switch moves the track on to
// the next input device, from the last back to the first (and from none
// to the first); a linked partner follows. A track armed while a recording
// runs keeps its device; one not armed moves on all the same.
TEST_F(ViewTrackControlsTest, ARightDoubleClickOnTheRecordSwitchMovesToTheNextDevice) {
  std::vector<std::shared_ptr<audio::WaveInDevice>> inputs;
  for (int i = 0; i < 3; ++i) inputs.push_back(audio::MakeNullInput());
  audio::SetWaveDevices({{audio::MakeNullOutput()}, inputs});
  ProjektInfo* vip = Arrangement("next device", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  SampleInfo* t = Track(vip, 0);
  SampleInfo* u = Track(vip, 1);
  struct Case {
    const char* what;
    int before;
    bool armed, recording, linked;
    int after;
  };
  const Case cases[] = {
      {"the first to the second", 0, false, false, false, 1},
      {"the second to the last", 1, false, false, false, 2},
      {"the last back to the first", 2, false, false, false, 0},
      {"none to the first", -1, false, false, false, 0},
      {"armed while recording: kept", 1, true, true, false, 1},
      {"not armed while recording", 1, false, true, false, 2},
      {"the partner follows", 0, false, false, true, 1},
  };
  const uint32_t flags = t->si_Flags, partnerFlags = u->si_Flags;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t->si_Flags = c.linked ? flags | kSiLeftTrack | kTrackStereoLinked : flags;
    u->si_Flags = c.linked ? partnerFlags | kSiRightTrack | kTrackStereoLinked : partnerFlags;
    t->si_InputDevice = c.before;
    u->si_InputDevice = 7;
    t->si_MixFlags = c.armed ? t->si_MixFlags | kTrackArmed : t->si_MixFlags & ~kTrackArmed;
    const int64_t changes = vip->pi_ChangeCount;
    view->RunLayout();
    const ViewButton& b = GetTrackHeaderButtons(vip, t)[kHbRecord];
    ASSERT_GT(b.height, 0);
    SetRecordingRunning(c.recording);
    ut::Advance(1000);
    {
      // The next device shows at once: the window laid out and painted.
      WindowRedraws redraws(vip);
      ut::DoubleClick(w, POINT{b.x + 2, b.y + 2}, ut::kRight);
      EXPECT_EQ(redraws.modes, c.after != c.before ? std::vector<int>{0} : std::vector<int>{});
    }
    SetRecordingRunning(false);
    EXPECT_EQ(t->si_InputDevice, c.after);
    EXPECT_EQ(u->si_InputDevice, c.linked ? c.after : 7);
    EXPECT_EQ(vip->pi_ChangeCount, changes + (c.after != c.before ? 1 : 0));
    t->si_MixFlags &= ~kTrackArmed;
  }
  t->si_Flags = flags;
  u->si_Flags = partnerFlags;
  audio::SetWaveDevices({});
}

// Every button of a track header at its pixels, for a header 200 px wide
// from y 100: the title and the lane-size box in its top row, the six
// switches 18 px apart, the volume and pan rows under the meters, then
// the input switch and the record device in a row of their own when the
// header reaches 2 px below that row and the output row under it (else
// all four in one row); a row that does not end 2 px inside the header's
// bottom stays hidden, and a header under 36 px keeps its title row alone.
// The strip above the column holds the mute, solo and bus indicators,
// 20 px apart.
TEST_F(ViewTrackControlsTest, EveryHeaderButtonStandsAtItsPixels) {
  ProjektInfo* vip = Arrangement("header pixels", 1, 44100, 400000);
  SampleInfo* t = Track(vip, 0);
  uint32_t& word = ViewOptionWords()[vip->pi_ViewOptionSet];
  struct Restore {
    uint32_t& word;
    const uint32_t saved = word;
    ~Restore() { word = saved; }
  } restore{word};
  word |= kViewTrackHeaders;
  using Box = std::array<int, 4>;  // x, y, width, height; height 0: hidden
  const Box none{0, 0, 0, 0};
  struct Case {
    const char* what;
    int bottom;
    bool half;  // the left half of a linked pair: one channel, a link button
    std::map<int, Box> boxes;
  };
  const std::map<int, Box> top = {
      {kHbLaneSize, {183, 103, 12, 12}}, {kHbTrackInfo, {4, 103, 177, 12}}, {kHbMute, {6, 120, 14, 14}},
      {kHbSolo, {24, 120, 14, 14}},      {kHbRecord, {42, 120, 14, 14}},    {kHbLock, {60, 120, 14, 14}},
      {kHbVolumeEnvelope, {78, 120, 14, 14}}};
  const auto with = [&](std::map<int, Box> more) {
    std::map<int, Box> all = top;
    for (const auto& [k, v] : more) all[k] = v;
    return all;
  };
  const std::map<int, Box> rows = {{kHbVolumeSlider, {6, 155, 148, 10}}, {kHbVolumeField, {158, 154, 38, 12}},
                                   {kHbPanSlider, {6, 171, 148, 10}},    {kHbPanField, {158, 170, 38, 12}}};
  const auto withRows = [&](std::map<int, Box> more) {
    std::map<int, Box> all = with(rows);
    all[kHbPanEnvelope] = Box{96, 120, 14, 14};
    for (const auto& [k, v] : more) all[k] = v;
    return all;
  };
  const Case cases[] = {
      {"two rows under the pan row", 216, false,
       withRows({{kHbInputSwitch, {6, 186, 14, 12}},
                 {kHbRecordDevice, {22, 186, 174, 12}}, {kHbOutput, {6, 202, 150, 12}},
                 {kHbTrackType, {160, 202, 36, 12}}})},
      {"a pixel short of two rows", 215, false,
       withRows({{kHbInputSwitch, {6, 186, 14, 12}},
                 {kHbRecordDevice, {22, 186, 65, 12}}, {kHbOutput, {91, 186, 65, 12}},
                 {kHbTrackType, {160, 186, 36, 12}}})},
      {"a pair's half: its link, no pan curve", 215, true,
       withRows({{kHbPanEnvelope, none}, {kHbStereoLink, {169, 103, 12, 12}}, {kHbTrackInfo, {4, 103, 163, 12}},
                 {kHbInputSwitch, {6, 186, 14, 12}}, {kHbRecordDevice, {22, 186, 65, 12}},
                 {kHbOutput, {91, 186, 65, 12}}, {kHbTrackType, {160, 186, 36, 12}}})},
      {"room for the row under the pan row", 200, false,
       withRows({{kHbInputSwitch, {6, 186, 14, 12}}, {kHbRecordDevice, {22, 186, 65, 12}},
                 {kHbOutput, {91, 186, 65, 12}}, {kHbTrackType, {160, 186, 36, 12}}})},
      {"a pixel short of it", 199, false, withRows({})},
      {"room for the pan row", 184, false, withRows({})},
      {"a pixel short of it", 183, false,
       with({{kHbPanEnvelope, {96, 120, 14, 14}}, {kHbVolumeSlider, {6, 155, 148, 10}},
             {kHbVolumeField, {158, 154, 38, 12}}})},
      {"36 px: room for the switches", 136, false, with({{kHbPanEnvelope, {96, 120, 14, 14}}})},
      {"35 px: the title row alone", 135, false,
       {{kHbLaneSize, {183, 103, 12, 12}}, {kHbTrackInfo, {4, 103, 177, 12}}}},
  };
  const int all[] = {kHbMute,        kHbSolo,      kHbLock,        kHbRecord,     kHbTrackInfo,  kHbVolumeEnvelope, kHbStereoLink,
                     kHbPanEnvelope, kHbVolumeSlider, kHbPanSlider, kHbVolumeField, kHbPanField, kHbTrackType,
                     kHbLaneSize,    kHbRecordDevice, kHbOutput,    kHbInputSwitch};
  const uint32_t flags = t->si_Flags;
  const int channels = t->si_Channels;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << ", bottom " << c.bottom);
    t->si_Flags = c.half ? (flags & ~kSiStereo) | kSiLeftTrack : (flags | kSiStereo) & ~(kSiLeftTrack | kSiRightTrack);
    t->si_Channels = c.half ? 1 : 2;
    t->si_Views[0].vm_X0 = 200;
    t->si_Views[0].vm_Y0 = 100;
    t->si_Views[0].vm_Height = c.bottom - 100;
    PlaceTrackHeaderButtons(vip, 0, 0);
    const ViewButton* b = GetTrackHeaderButtons(vip, t);
    ASSERT_NE(b, nullptr);
    for (const int k : all) {
      SCOPED_TRACE(testing::Message() << "button " << k);
      const auto it = c.boxes.find(k);
      const Box want = it != c.boxes.end() ? it->second : none;
      if (want[3] == 0) {
        EXPECT_EQ(b[k].height, 0);
      } else {
        EXPECT_EQ((Box{b[k].x, b[k].y, b[k].width, b[k].height}), want);
      }
    }
  }
  // A narrow header keeps its slider rows while each slider is three knobs
  // wide, the value field right of it.
  const struct {
    int right;
    Box slider, field;
  } narrow[] = {{82, {6, 155, 30, 10}, {40, 154, 38, 12}}, {81, none, none}};
  for (const auto& c : narrow) {
    SCOPED_TRACE(testing::Message() << "header right at " << c.right);
    t->si_Flags = (flags | kSiStereo) & ~(kSiLeftTrack | kSiRightTrack);
    t->si_Channels = 2;
    t->si_Views[0].vm_X0 = c.right;
    t->si_Views[0].vm_Y0 = 100;
    t->si_Views[0].vm_Height = 116;
    PlaceTrackHeaderButtons(vip, 0, 0);
    const ViewButton* b = GetTrackHeaderButtons(vip, t);
    ASSERT_NE(b, nullptr);
    // The pan row lies 16 px under the volume row.
    for (const int row : {0, 1}) {
      for (const auto& [k, want] : {std::pair{row == 0 ? kHbVolumeSlider : kHbPanSlider, c.slider},
                                    std::pair{row == 0 ? kHbVolumeField : kHbPanField, c.field}}) {
        SCOPED_TRACE(testing::Message() << "button " << k);
        if (want[3] == 0) {
          EXPECT_EQ(b[k].height, 0);
        } else {
          EXPECT_EQ((Box{b[k].x, b[k].y, b[k].width, b[k].height}), (Box{want[0], want[1] + 16 * row, want[2], want[3]}));
        }
      }
    }
  }
  t->si_Flags = flags;
  t->si_Channels = channels;
  const ViewButtonGroups* g = GetViewButtons(vip);
  for (int i = 0; i < 3; ++i) {
    const ViewButton& b = i == 0 ? g->muteIndicator : i == 1 ? g->soloIndicator : g->busHiding;
    EXPECT_EQ((Box{b.x, b.y, b.width, b.height}), (Box{4 + 20 * i, 5, 18, 14})) << i;
  }
}

// The header's volume and pan sliders as a user works them: a press left
// or right of the knob steps the value by 1000, a drag of the knob moves it
// by the range over the knob's travel (a tenth with Shift), a double click
// on the knob resets it. A change is one undo step, a press that changes
// nothing none; Undo gives the value back.
TEST_F(ViewTrackControlsTest, TheHeaderSlidersStepDragAndResetWithOneUndoStepEach) {
  ProjektInfo* vip = Arrangement("sliders", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  SampleInfo* t = Track(vip, 1);
  ViewButton* b = GetTrackHeaderButtons(vip, t);
  ASSERT_NE(b, nullptr);
  ASSERT_GT(b[kHbVolumeSlider].height, 0) << "the layout places the sliders";
  ASSERT_GT(b[kHbPanSlider].height, 0);
  Track(vip, 0)->si_MixSettings.volume = 16384;
  Track(vip, 0)->si_MixSettings.pan = -20000;
  Track(vip, 0)->si_MixFlags |= 0x4000;
  ::InvalidateRect(w, nullptr, FALSE);
  ::UpdateWindow(w);
  ut::Pump();
  ut::SaveSnapshot(ut::Snapshot(w), "track-header-controls");
  enum Action { kLeftOfKnob, kRightOfKnob, kDragKnob, kDoubleClickKnob };
  struct Case {
    const char* what;
    bool pan;
    Action action;
    int32_t before;
    int dx;
    bool shift;
    int32_t after;  // INT32_MIN: from the drag's travel
  };
  const Case cases[] = {
      {"volume down a step", false, kLeftOfKnob, 0, 0, false, -1000},
      {"volume up a step", false, kRightOfKnob, 0, 0, false, 1000},
      {"volume at its top stays", false, kRightOfKnob, 98303, 0, false, 98303},
      {"volume off stays", false, kLeftOfKnob, -32768, 0, false, -32768},
      {"volume knob dragged", false, kDragKnob, 0, 12, false, INT32_MIN},
      {"volume knob dragged with Shift", false, kDragKnob, 0, 12, true, INT32_MIN},
      {"volume knob reset to 0 dB", false, kDoubleClickKnob, -9000, 0, false, 32767},
      {"pan left a step", true, kLeftOfKnob, 0, 0, false, -1000},
      {"pan right at the right end stays", true, kRightOfKnob, 32768, 0, false, 32768},
      {"pan knob dragged left", true, kDragKnob, 0, -15, false, INT32_MIN},
      {"pan knob reset to the centre", true, kDoubleClickKnob, 20000, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t& value = c.pan ? t->si_MixSettings.pan : t->si_MixSettings.volume;
    value = c.before;
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    vip->pi_Modified = 0;
    const int undo = vip->pi_UndoCount;
    view->RunLayout();
    const ViewButton& s = b[c.pan ? kHbPanSlider : kHbVolumeSlider];
    const int y = s.y + s.height / 2;
    ut::Advance(1000);
    int32_t want = c.after;
    switch (c.action) {
      case kLeftOfKnob:
        ut::Click(w, POINT{s.knobLeft, y});
        break;
      case kRightOfKnob:
        ut::Click(w, POINT{s.knobRight, y});
        break;
      case kDoubleClickKnob:
        ut::DoubleClick(w, POINT{s.knobLeft + 3, y});
        break;
      case kDragKnob: {
        const int travel = s.width - s.knobWidth;
        int64_t step = (static_cast<int64_t>(s.maximum) - s.minimum) * c.dx / travel;
        if (c.shift) step /= 10;
        want = static_cast<int32_t>(c.before + step);
        const POINT from{s.knobLeft + 3, y};
        ut::MouseDown(w, from, ut::kLeft, c.shift ? ut::kShift : ut::kNone);
        ut::MouseMove(w, POINT{from.x + c.dx, y}, ut::kLeft, c.shift ? ut::kShift : ut::kNone);
        // The drag's end marks the track headers for the next paint.
        WindowRedraws redraws(vip);
        ut::MouseUp(w, POINT{from.x + c.dx, y}, ut::kLeft, c.shift ? ut::kShift : ut::kNone);
        EXPECT_EQ(redraws.modes, std::vector<int>{5});
        break;
      }
    }
    ut::Pump();
    ExpectOneUndoStep(vip, value, c.before, want, undo);
  }
}

// A press on a header's slider or value field records which one it was: 1
// the volume slider, 2 its field, 3 the pan slider, 4 its field; a press
// on another button none.
TEST_F(ViewTrackControlsTest, APressRecordsWhichSliderOrFieldItTook) {
  ProjektInfo* vip = Arrangement("header hit", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  SampleInfo* t = Track(vip, 0);
  const struct {
    int button;
    int hit;
  } cases[] = {{kHbVolumeSlider, 1}, {kHbVolumeField, 2}, {kHbPanSlider, 3}, {kHbPanField, 4}, {kHbLock, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    view->RunLayout();
    const ViewButton& b = GetTrackHeaderButtons(vip, t)[c.button];
    ASSERT_GT(b.height, 0);
    ut::Advance(1000);
    const POINT at{b.x + b.width / 2, b.y + b.height / 2};
    ut::MouseDown(w, at);
    EXPECT_EQ(GetMouseDragState().md_HeaderHit, c.hit);
    ut::MouseUp(w, at);
  }
}

// A knob dragged past an end of its slider counts the mouse only to 10 px
// beyond the end: coming back, the value moves from there. Rows at 10 px
// past each end (all of it counts) and at 11 (the last pixel does not).
TEST_F(ViewTrackControlsTest, ASliderDragCountsTheMouseOnlyTo10PxPastEachEnd) {
  ProjektInfo* vip = Arrangement("slider ends", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  SampleInfo* t = Track(vip, 1);
  ViewButton* b = GetTrackHeaderButtons(vip, t);
  ASSERT_NE(b, nullptr);
  struct Case {
    const char* what;
    bool pan;
    bool right;  // past the right end, else the left
    int past;    // pixels past the end
    int back;    // pixels back towards the knob's start
  };
  const Case cases[] = {
      {"volume, 10 px past the right end", false, true, 10, 30},
      {"volume, 11 px past the right end", false, true, 11, 30},
      {"volume, 10 px past the left end", false, false, 10, 30},
      {"volume, 11 px past the left end", false, false, 11, 30},
      {"pan, 11 px past the right end", true, true, 11, 20},
      {"pan, 10 px past the left end", true, false, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t& value = c.pan ? t->si_MixSettings.pan : t->si_MixSettings.volume;
    value = 0;
    view->RunLayout();
    const ViewButton& s = b[c.pan ? kHbPanSlider : kHbVolumeSlider];
    ASSERT_GT(s.height, 0);
    const int travel = s.width - s.knobWidth;
    ASSERT_GT(travel, 0);
    const int64_t range = static_cast<int64_t>(s.maximum) - s.minimum;
    const int y = s.y + s.height / 2;
    const int x0 = s.knobLeft + 3;
    const int out = c.right ? s.x + s.width + c.past : s.x - c.past;
    const int counted = c.right ? s.x + s.width + std::min(c.past, 10) : s.x - std::min(c.past, 10);
    const int in = c.right ? out - c.back : out + c.back;
    int64_t want = std::clamp<int64_t>(range * (counted - x0) / travel, s.minimum, s.maximum);
    want = std::clamp<int64_t>(want + range * (in - counted) / travel, s.minimum, s.maximum);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{x0, y}, ut::kLeft, ut::kNone);
    ut::MouseMove(w, POINT{out, y}, ut::kLeft, ut::kNone);
    ut::MouseMove(w, POINT{in, y}, ut::kLeft, ut::kNone);
    ut::MouseUp(w, POINT{in, y}, ut::kLeft, ut::kNone);
    ut::Pump();
    EXPECT_EQ(value, want);
  }
}

// A track routed through the surround panner sits left to right as its pan
// says: a pan knob reset to the centre puts it in the middle (500 of
// 1000), a step right moves it with the pan; its surround curve shown
// holds the place, and a track without the panner has none to move.
TEST_F(ViewTrackControlsTest, APanChangeMovesASurroundTracksPlaceUnlessItsCurveHoldsIt) {
  ProjektInfo* vip = Arrangement("surround", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  SampleInfo* t = Track(vip, 1);
  ViewButton* b = GetTrackHeaderButtons(vip, t);
  ASSERT_GT(b[kHbPanSlider].height, 0);
  SurroundSetup* setup = GetTrackSurroundSetup(t);
  ASSERT_NE(setup, nullptr);
  struct Case {
    const char* what;
    uint32_t flags;  // besides the track's own
    bool doubleClick;
    int32_t before;
    int32_t place;   // after; 123: untouched
  };
  const Case cases[] = {
      {"reset to the centre", kTrackSurround, true, 20000, 500},
      {"a step right of the knob", kTrackSurround, false, 0, 515},
      {"the surround curve holds it", kTrackSurround | kTrackSurroundEnvelopeShown, true, 20000, 123},
      {"no surround routing", 0, true, 20000, 123},
  };
  const uint32_t own = t->si_MixFlags;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t->si_MixFlags = own | c.flags;
    t->si_MixSettings.pan = c.before;
    setup->sourceX[0] = 123;
    view->RunLayout();
    const ViewButton& s = b[kHbPanSlider];
    const int y = s.y + s.height / 2;
    ut::Advance(1000);
    if (c.doubleClick) {
      ut::DoubleClick(w, POINT{s.knobLeft + 3, y});
    } else {
      ut::Click(w, POINT{s.knobRight, y});
    }
    ut::Pump();
    EXPECT_NE(t->si_MixSettings.pan, c.before) << "the pan changed";
    EXPECT_EQ(setup->sourceX[0], c.place);
  }
  t->si_MixFlags = own;
}

// The dB value fields: dragged up or down they change the value by 0.1 dB
// each whole 10 px (Shift 0.01, Ctrl 1); 9 px leaves it as it was. The
// text shows the new value; the drag is one undo step.
TEST_F(ViewTrackControlsTest, TheValueFieldsChangeTheirDbByTheDragDistance) {
  ProjektInfo* vip = Arrangement("fields", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  SampleInfo* t = Track(vip, 0);
  ViewButton* b = GetTrackHeaderButtons(vip, t);
  ASSERT_NE(b, nullptr);
  ASSERT_GT(b[kHbVolumeField].height, 0);
  ASSERT_GT(b[kHbPanField].height, 0);
  struct Case {
    const char* what;
    bool pan;
    int32_t before;
    int up;
    int mods;
    double db;  // the change in dB
  };
  const Case cases[] = {
      {"9 px: the same volume", false, 16384, 9, ut::kNone, 0.0},
      {"10 px up: +0.1 dB", false, 16384, 10, ut::kNone, 0.1},
      {"10 px with Shift: +0.01 dB", false, 16384, 10, ut::kShift, 0.01},
      {"10 px with Ctrl: +1 dB", false, 16384, 10, ut::kCtrl, 1.0},
      {"25 px down: -0.2 dB", false, 0, -25, ut::kNone, -0.2},
      {"pan 20 px up: 0.2 dB to the right", true, 0, 20, ut::kNone, 0.2},
      {"pan 9 px: the same pan", true, -12000, 9, ut::kNone, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t& value = c.pan ? t->si_MixSettings.pan : t->si_MixSettings.volume;
    value = c.before;
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    vip->pi_Modified = 0;
    const int undo = vip->pi_UndoCount;
    view->RunLayout();
    const ViewButton& f = b[c.pan ? kHbPanField : kHbVolumeField];
    int32_t want = c.before;
    if (c.db != 0) {
      if (c.pan) {
        const double start = c.before < 0 ? -20.0 * std::log10(32768.0 / (c.before + 32768.0))
                                          : 20.0 * std::log10(32768.0 / (32768.0 - c.before));
        const double l = start + c.db;
        const double m = l > 0 ? 1.0 - 0.5 * std::pow(10.0, -l / 20.0) : 0.5 * std::pow(10.0, l / 20.0);
        want = static_cast<int32_t>(std::trunc(m * 65535.0 - 32768.0));
      } else {
        const double start = 20.0 * std::log10((c.before + 32768.0) / 65535.0);
        want = static_cast<int32_t>(std::trunc(65535.0 * std::pow(10.0, (start + c.db) / 20.0)) - 32768.0);
      }
    }
    const POINT from{f.x + 5, f.y + 5};
    ut::Advance(1000);
    ut::MouseDown(w, from, ut::kLeft, c.mods);
    ut::MouseMove(w, POINT{from.x, from.y - c.up / 2}, ut::kLeft, c.mods);
    ut::MouseMove(w, POINT{from.x + 3, from.y - c.up}, ut::kLeft, c.mods);
    ut::MouseUp(w, POINT{from.x + 3, from.y - c.up}, ut::kLeft, c.mods);
    ut::Pump();
    ExpectOneUndoStep(vip, value, c.before, want, undo);
  }
}

// A linked pair: raising one half's volume scales the other's distance from
// off by the same ratio, through the slider's reset; the second half
// answers only on its sliders and fields (its other buttons are not shown).
TEST_F(ViewTrackControlsTest, ALinkedPairsPartnerFollowsTheVolumeByTheSameRatio) {
  ProjektInfo* vip = Arrangement("pair", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  SampleInfo* left = Track(vip, 0);
  SampleInfo* right = Track(vip, 1);
  left->si_Flags |= kSiLeftTrack | kTrackStereoLinked;
  right->si_Flags |= kSiRightTrack | kTrackStereoLinked;
  left->si_Channels = right->si_Channels = 1;
  view->RunLayout();
  ViewButton* lb = GetTrackHeaderButtons(vip, left);
  ViewButton* rb = GetTrackHeaderButtons(vip, right);
  EXPECT_GT(lb[kHbStereoLink].height, 0);
  for (int i : {kHbLock, kHbTrackInfo, kHbVolumeEnvelope, kHbStereoLink, kHbPanEnvelope}) {
    EXPECT_EQ(rb[i].height, 0) << "the second half hides button " << i;
  }
  EXPECT_GT(rb[kHbVolumeSlider].height, 0);
  EXPECT_EQ(lb[kHbPanEnvelope].height, 0) << "a half has one channel: no pan curve switch";
  struct Case {
    int32_t volume, partner, partnerAfter;
  };
  for (const Case& c : {Case{-16384, -16384, 32767}, Case{-16384, -32768, -32767}, Case{-32768, -32000, 98303}}) {
    SCOPED_TRACE(testing::Message() << c.volume << " partner " << c.partner);
    left->si_MixSettings.volume = c.volume;
    right->si_MixSettings.volume = c.partner;
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    view->RunLayout();
    const ViewButton& s = lb[kHbVolumeSlider];
    ut::Advance(1000);
    ut::DoubleClick(w, POINT{s.knobLeft + 3, s.y + s.height / 2});
    EXPECT_EQ(left->si_MixSettings.volume, 32767);
    // From off there is no ratio to keep: off counts as one step above, and
    // the partner stops at the slider's top.
    EXPECT_EQ(right->si_MixSettings.volume, c.partnerAfter);
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    EXPECT_EQ(left->si_MixSettings.volume, c.volume);
    EXPECT_EQ(right->si_MixSettings.volume, c.partner);
  }
}

// The header's other switches: lock (Shift: every track takes the pressed
// track's new state), the volume and pan curves, the stereo link (the
// partner takes the pressed track's states), the bus-hiding switch above
// the headers. Each click one undo step; Undo puts the states back.
TEST_F(ViewTrackControlsTest, TheHeaderSwitchesLockCurvesAndLinkWithTheirUndoStep) {
  ProjektInfo* vip = Arrangement("switches", 3, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 3);
  const HWND w = view->m_hWnd;
  struct State {
    uint32_t lock, mix, link;
  };
  auto state = [&](int i) {
    const SampleInfo* t = Track(vip, i);
    return State{t->si_MixFlags & kTrackStateLocked, t->si_MixFlags & 0x44105u, t->si_Flags & kTrackStereoLinked};
  };
  auto same = [](const State& a, const State& b) { return a.lock == b.lock && a.mix == b.mix && a.link == b.link; };
  struct Case {
    const char* what;
    int track, button;
    bool shift, pair;
    // What the tracks hold after the click.
    State after[3];
    // The window's redraws: a lock laid out and painted at once, a curve
    // marked for the next paint, a link its headers' states first.
    std::vector<int> redraws;
    bool twice = false;  // a double click: no more than its first press
  };
  const Case cases[] = {
      {"lock one track", 1, kHbLock, false, false, {{0, 0, 0}, {kTrackStateLocked, 0, 0}, {0, 0, 0}}, {0}},
      {"Shift locks all", 2, kHbLock, true, false,
       {{kTrackStateLocked, 0, 0}, {kTrackStateLocked, 0, 0}, {kTrackStateLocked, 0, 0}}, {0}},
      {"pan curve on", 0, kHbPanEnvelope, false, false, {{0, 0x40000, 0}, {0, 0, 0}, {0, 0, 0}}, {1}},
      {"volume curve on", 1, kHbVolumeEnvelope, false, false, {{0, 0, 0}, {0, 0x4000, 0}, {0, 0, 0}}, {1}},
      // The pair's second half takes the first one's mute and lock.
      {"link a pair", 0, kHbStereoLink, false, true,
       {{kTrackStateLocked, 0x1, kTrackStereoLinked}, {kTrackStateLocked, 0x1, kTrackStereoLinked}, {0, 0, 0}},
       {5, 0}},
      {"a double click locks once", 1, kHbLock, false, false, {{0, 0, 0}, {kTrackStateLocked, 0, 0}, {0, 0, 0}},
       {0}, true},
      {"a double click switches the pan curve once", 0, kHbPanEnvelope, false, false,
       {{0, 0x40000, 0}, {0, 0, 0}, {0, 0, 0}}, {1}, true},
      {"a double click links a pair once", 0, kHbStereoLink, false, true,
       {{kTrackStateLocked, 0x1, kTrackStereoLinked}, {kTrackStateLocked, 0x1, kTrackStereoLinked}, {0, 0, 0}},
       {5, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) {
      SampleInfo* t = Track(vip, i);
      t->si_MixFlags &= ~kTrackStateLocked;
      t->si_MixFlags &= ~0x44105u;
      t->si_Flags &= ~(kTrackStereoLinked | kSiLeftTrack | kSiRightTrack);
      t->si_Channels = 2;
    }
    if (c.pair) {
      Track(vip, 0)->si_Flags |= kSiLeftTrack;
      Track(vip, 1)->si_Flags |= kSiRightTrack;
      Track(vip, 0)->si_Channels = Track(vip, 1)->si_Channels = 1;
      Track(vip, 0)->si_MixFlags |= 0x1;
      Track(vip, 0)->si_MixFlags |= kTrackStateLocked;
    }
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const State before[3] = {state(0), state(1), state(2)};
    const int undo = vip->pi_UndoCount;
    view->RunLayout();
    const ViewButton& b = GetTrackHeaderButtons(vip, Track(vip, c.track))[c.button];
    ASSERT_GT(b.height, 0);
    ut::Advance(1000);
    {
      WindowRedraws redraws(vip);
      if (c.twice) {
        ut::DoubleClick(w, POINT{b.x + 2, b.y + 2}, ut::kLeft, c.shift ? ut::kShift : ut::kNone);
      } else {
        ut::Click(w, POINT{b.x + 2, b.y + 2}, ut::kLeft, c.shift ? ut::kShift : ut::kNone);
      }
      EXPECT_EQ(redraws.modes, c.redraws);
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same(state(i), c.after[i])) << i;
    EXPECT_EQ(vip->pi_UndoCount, undo + 1);
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same(state(i), before[i])) << "undone " << i;
  }
  // The bus-hiding switch sits above the header column where a user sees it.
  view->RunLayout();
  ViewButtonGroups* g = GetViewButtons(vip);
  ASSERT_GT(g->busHiding.height, 0);
  ASSERT_GT(g->muteIndicator.height, 0);
  EXPECT_LT(g->busHiding.y + g->busHiding.height, GetTrackByIndex(vip, 0)->si_Views[0].vm_Y0);
  ut::Advance(1000);
  ut::Click(w, POINT{g->busHiding.x + 3, g->busHiding.y + 3});
  EXPECT_TRUE(IsBusHidingOn(vip));
  ut::Advance(1000);
  ut::Click(w, POINT{g->busHiding.x + 3, g->busHiding.y + 3});
  EXPECT_FALSE(IsBusHidingOn(vip));
}

// A press on a header's title takes the track: dragged onto another
// track's lane and released there it moves, one undo step.
TEST_F(ViewTrackControlsTest, ATrackDraggedByItsTitleMovesToTheLaneItIsDroppedOn) {
  ProjektInfo* vip = Arrangement("order", 3, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 3);
  const HWND w = view->m_hWnd;
  SampleInfo* first = Track(vip, 0);
  SampleInfo* third = Track(vip, 2);
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
  const int undo = vip->pi_UndoCount;
  DragTrackTitle(w, vip, 0, 2);
  EXPECT_EQ(Track(vip, 2), first) << "moved down after the third track";
  EXPECT_EQ(Track(vip, 1), third);
  EXPECT_EQ(vip->pi_UndoCount, undo + 1);
}

// Dropped on any lane, the first and the last too, a dragged track takes
// that lane's place with one undo step; dropped on its own lane it stays.
TEST_F(ViewTrackControlsTest, ATrackDraggedByItsTitleReachesEveryLaneButItsOwn) {
  ProjektInfo* vip = Arrangement("order-ends", 3, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 3);
  const HWND w = view->m_hWnd;
  struct Case {
    int dragged, droppedOn;
    std::vector<int> order;  // the tracks by their first places afterwards
  };
  const Case cases[] = {
      {2, 0, {2, 0, 1}}, {0, 2, {1, 2, 0}}, {1, 0, {1, 0, 2}}, {1, 2, {0, 2, 1}}, {1, 1, {0, 1, 2}}, {0, 0, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dragged) + " onto " + std::to_string(c.droppedOn));
    const std::vector<SampleInfo*> before = {Track(vip, 0), Track(vip, 1), Track(vip, 2)};
    const int undo = FreshHistory(vip);
    DragTrackTitle(w, vip, c.dragged, c.droppedOn);
    std::vector<SampleInfo*> want;
    for (int i : c.order) want.push_back(before[static_cast<size_t>(i)]);
    EXPECT_EQ((std::vector<SampleInfo*>{Track(vip, 0), Track(vip, 1), Track(vip, 2)}), want);
    EXPECT_EQ(vip->pi_UndoCount, undo + (c.dragged != c.droppedOn ? 1 : 0));
  }
}

// A track moved by its title takes the routes with it: a source keeps
// feeding its submix bus wherever the bus now stands. Undo puts the
// order and the route back.
TEST_F(ViewTrackControlsTest, AMovedTrackKeepsTheSubmixRoutesOnTheirBus) {
  struct Case {
    const char* what;
    int dragged, droppedOn;
    int wantBus;  // the bus's index afterwards, which the source feeds
  };
  const Case cases[] = {
      {"a plain track dragged below the bus", 1, 3, 2},
      {"the bus dragged up, still below its source", 3, 2, 2},
      {"a plain track dragged above the source", 2, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* vip = Arrangement("routes", 4, 44100, 400000);
    CVel4View* view = ShowArrangement(vip, 4);
    const HWND w = view->m_hWnd;
    SampleInfo* source = Track(vip, 0);
    SampleInfo* bus = Track(vip, 3);
    bus->si_TrackFlags |= kBusSubmix;
    source->si_TrackFlags |= kBusToSubmix;
    source->si_OutputNumber = 3;
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    view->RunLayout();
    DragTrackTitle(w, vip, c.dragged, c.droppedOn);
    ASSERT_EQ(Track(vip, c.wantBus), bus) << "the bus moved to its place";
    EXPECT_NE(source->si_TrackFlags & kBusToSubmix, 0u);
    EXPECT_EQ(source->si_OutputNumber, c.wantBus) << "the source still feeds the bus";
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    EXPECT_EQ(Track(vip, 0)->si_OutputNumber, 3) << "undo: the route as before";
    EXPECT_NE(Track(vip, 3)->si_TrackFlags & kBusSubmix, 0u) << "undo: the bus at its old place";
  }
}

// The record device button: the input's number and channel, and in a
// wide box the device's name, cut to 29 characters.
TEST_F(ViewTrackControlsTest, TheRecordDeviceButtonNamesTheInputAndItsChannel) {
  struct Devices {
    ~Devices() { audio::SetWaveDevices({}); }
  } devices;
  std::vector<std::shared_ptr<audio::WaveInDevice>> inputs;
  for (int i = 0; i < 12; ++i) inputs.push_back(audio::MakeNullInput());
  audio::SetWaveDevices({{audio::MakeNullOutput()}, inputs});
  ProjektInfo* vip = Arrangement("inputs", 1, 44100, 400000);
  SampleInfo* t = Track(vip, 0);
  audio::WaveCaps caps;
  ASSERT_EQ(audio::WaveInGetCaps(2, &caps), 0);
  const std::string name = caps.name;
  struct Label {
    int32_t device, mode, width;
    std::string text;
  };
  const Label labels[] = {
      {0, 4, 20, " R1"},   {0, 1, 20, " 1l"},    {2, 2, 20, " 3r"},    {8, 8, 20, " 9m"},
      {9, 1, 20, "   10l"}, {11, 4, 20, "   12"}, {2, 1, 31, (" 3l: " + name).substr(0, 29)},
      {2, 1, 30, " 3l"},
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(l.text);
    t->si_InputDevice = l.device;
    t->si_InputMode = l.mode;
    EXPECT_EQ(TrackRecordLabel(t, l.width), l.text);
  }
}

// The in-place editor: a double click on a value field or on the title
// opens it on the dB value or the name; Enter applies what was typed (one
// undo step), Escape puts the value back, a press elsewhere applies. "0"
// is 0 dB (32767), "41" is beyond the loudest volume and changes nothing,
// a text that is no number counts as 0.
// Where each kind of value editor opens: over its field, 20 pixels wider
// and 10 higher; with its field hidden, over the lowest 20 rows of the
// shown title, 20 wider; with the title hidden as well, nowhere.
TEST_F(ViewTrackControlsTest, EachValueEditorOpensOverItsFieldOrTheTitle) {
  ProjektInfo* vip = Arrangement("editor-place", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  SampleInfo* t = Track(vip, 1);
  struct Case {
    const char* what;
    int kind, field;
    bool fieldHidden, titleHidden;
  };
  const Case cases[] = {
      {"volume", kValueEditVolume, kHbVolumeField, false, false},
      {"pan", kValueEditPan, kHbPanField, false, false},
      {"name", kValueEditName, kHbTrackInfo, false, false},
      {"volume, its field hidden", kValueEditVolume, kHbVolumeField, true, false},
      {"pan, its field hidden", kValueEditPan, kHbPanField, true, false},
      {"volume, field and title hidden", kValueEditVolume, kHbVolumeField, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->RunLayout();
    ViewButton* b = GetTrackHeaderButtons(vip, t);
    ASSERT_NE(b, nullptr);
    const ViewButton f = b[c.field], title = b[kHbTrackInfo];
    ASSERT_GT(f.height, 0);
    ASSERT_GT(title.height, 0);
    if (c.fieldHidden) b[c.field].height = 0;
    if (c.titleHidden) b[kHbTrackInfo].height = 0;
    const int opened = OpenTrackValueEditor(view, 1, c.kind);
    b[c.field] = f;
    b[kHbTrackInfo] = title;
    if (c.titleHidden) {
      EXPECT_EQ(opened, 0);
      EXPECT_EQ(GetValueEditorWindow(view), nullptr);
      continue;
    }
    ASSERT_EQ(opened, 1);
    const HWND edit = GetValueEditorWindow(view);
    ASSERT_NE(edit, nullptr);
    RECT r{};
    ::GetWindowRect(edit, &r);
    ::MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    const RECT want = c.fieldHidden ? RECT{title.x, title.y + title.height - 20, title.x + title.width + 20,
                                           title.y + title.height}
                                    : RECT{f.x, f.y, f.x + f.width + 20, f.y + f.height + 10};
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({want.left, want.top, want.right, want.bottom}));
    CloseTrackValueEditor(view, 0);
    EXPECT_EQ(GetValueEditorWindow(view), nullptr);
  }
}

TEST_F(ViewTrackControlsTest, TheValueEditorTakesTypedDbAndNamesAndEscapeKeepsTheValue) {
  ProjektInfo* vip = Arrangement("editor", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  SampleInfo* t = Track(vip, 1);
  ViewButton* b = GetTrackHeaderButtons(vip, t);
  ASSERT_NE(b, nullptr);
  enum Close { kEnter, kEscape, kPressElsewhere, kMiddlePress };
  struct Case {
    const char* what;
    int button;
    const char* shown;  // the text the editor opens with
    const char* typed;
    Close close;
    int32_t after;  // volume or pan; for the name unused
  };
  const int32_t pan6 = static_cast<int32_t>(std::trunc(0.5 * std::pow(10.0, -0.3) * 65535.0 - 32768.0));
  const Case cases[] = {
      {"0 dB", kHbVolumeField, "-2.5", "0", kEnter, 32767},
      {"41 dB is ignored", kHbVolumeField, "-2.5", "41", kEnter, 16384},
      {"no number: 0 dB", kHbVolumeField, "-2.5", "loud", kEnter, 32767},
      {"Escape keeps the volume", kHbVolumeField, "-2.5", "-20", kEscape, 16384},
      {"a press elsewhere applies", kHbVolumeField, "-2.5", "-6", kPressElsewhere,
       static_cast<int32_t>(std::trunc(std::pow(10.0, -0.3) * 65535.0) - 32768.0)},
      {"pan -6 dB", kHbPanField, "0.0", "-6", kEnter, pan6},
      {"the name", kHbTrackInfo, "Igitt:  2", "Vocals", kEnter, 0},
      {"a middle press applies", kHbPanField, "0.0", "-6", kMiddlePress, pan6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t->si_MixSettings.volume = 16384;
    t->si_MixSettings.pan = 0;
    std::snprintf(t->si_TrackName, sizeof t->si_TrackName, "%s", "Igitt:  2");
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    vip->pi_Modified = 0;
    const int undo = vip->pi_UndoCount;
    view->RunLayout();
    const ViewButton& f = b[c.button];
    ASSERT_GT(f.height, 0);
    ut::Advance(1000);
    ut::DoubleClick(w, POINT{f.x + 4, f.y + 4});
    ut::Pump();
    HWND edit = GetValueEditorWindow();
    ASSERT_NE(edit, nullptr);
    char text[64] = {};
    ::GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, c.shown);
    ::SetWindowText(edit, c.typed);
    ut::Pump();
    if (c.close == kPressElsewhere || c.close == kMiddlePress) {
      ut::Advance(1000);
      ut::Click(w, POINT{400, LaneY(vip, 0)}, c.close == kMiddlePress ? ut::kMiddle : ut::kLeft);
    } else {
      ut::Key(c.close == kEnter ? VK_RETURN : VK_ESCAPE);
    }
    ut::Pump();
    EXPECT_EQ(GetValueEditorWindow(), nullptr) << "the editor closed";
    const bool name = c.button == kHbTrackInfo;
    if (name) {
      EXPECT_STREQ(t->si_TrackName, c.typed);
    } else {
      EXPECT_EQ(c.button == kHbPanField ? t->si_MixSettings.pan : t->si_MixSettings.volume, c.after);
    }
    const bool changed = name || c.after != (c.button == kHbPanField ? 0 : 16384);
    EXPECT_EQ(vip->pi_UndoCount, undo + (changed ? 1 : 0));
    EXPECT_EQ(vip->pi_Modified != 0, changed) << "a change, and only a change, marks the project modified";
    if (changed) {
      ASSERT_GE(UndoProjektStep(vip, 0), 0);
      EXPECT_EQ(t->si_MixSettings.volume, 16384);
      EXPECT_EQ(t->si_MixSettings.pan, 0);
      EXPECT_STREQ(t->si_TrackName, "Igitt:  2");
    }
  }
}

// A right double click on a header's record button: the track records from
// the next input device, after the last from the first; a linked partner
// follows; an armed track that now shares a device with another armed one
// in a clashing channel mode makes that one give way.
// The volume word a typed dB value gives, and the pan word.
int32_t TypedVolume(double db) { return static_cast<int32_t>(std::trunc(std::pow(10.0, db / 20.0) * 65535.0) - 32768.0); }
int32_t TypedPan(double db) {
  const double c = db > 0 ? 1.0 - 0.5 * std::pow(10.0, -db / 20.0) : 0.5 * std::pow(10.0, db / 20.0);
  return static_cast<int32_t>(std::trunc(c * 65535.0 - 32768.0));
}

// What an editor edits on its track and what the track holds after.
struct TrackEdit {
  int button;         // kHbVolumeField, kHbPanField or kHbTrackInfo
  const char* typed;
  int32_t want;       // volume or pan
  const char* name;   // the name after
};

void ResetTrack(SampleInfo* t, const char* name) {
  t->si_MixSettings.volume = 16384;
  t->si_MixSettings.pan = 0;
  std::snprintf(t->si_TrackName, sizeof t->si_TrackName, "%s", name);
}

void ExpectTrack(const SampleInfo* t, const TrackEdit& e, const char* originalName) {
  EXPECT_EQ(t->si_MixSettings.volume, e.button == kHbVolumeField ? e.want : 16384);
  EXPECT_EQ(t->si_MixSettings.pan, e.button == kHbPanField ? e.want : 0);
  EXPECT_STREQ(t->si_TrackName, e.button == kHbTrackInfo ? e.name : originalName);
}

bool Changes(const TrackEdit& e) {
  return e.button == kHbTrackInfo || e.want != (e.button == kHbPanField ? 0 : 16384);
}

// Two arrangement windows side by side, each with its own editor: a double
// click in the second window while the first one's editor is open takes
// the first one's text into the first one's track (the focus left it) and
// opens the second's on its own track, which Enter applies and Escape
// leaves. Undo in each project takes back exactly its own step.
TEST_F(ViewTrackControlsTest, EachWindowsValueEditorWritesOnlyItsOwnTrack) {
  ProjektInfo* a = Arrangement("left", 2, 44100, 400000);
  ProjektInfo* b = Arrangement("right", 2, 44100, 400000);
  CVel4View* viewA = ShowArrangement(a, 2, 460, 0);
  CVel4View* viewB = ShowArrangement(b, 2, 460, 500);
  ASSERT_NE(viewA, viewB);
  enum Close { kEnter, kEscape };
  struct Case {
    const char* what;
    TrackEdit inA;  // left open when the second window is clicked
    TrackEdit inB;
    Close closeB;
  };
  const Case cases[] = {
      {"volume, then volume", {kHbVolumeField, "-6", TypedVolume(-6), nullptr},
       {kHbVolumeField, "0", 32767, nullptr}, kEnter},
      {"pan, then a name", {kHbPanField, "-6", TypedPan(-6), nullptr}, {kHbTrackInfo, "Bass", 0, "Bass"}, kEnter},
      {"a name, then a volume left by Escape", {kHbTrackInfo, "Drums", 0, "Drums"},
       {kHbVolumeField, "-20", 16384, nullptr}, kEscape},
      {"volume, then pan", {kHbVolumeField, "-12", TypedVolume(-12), nullptr}, {kHbPanField, "6", TypedPan(6), nullptr},
       kEnter},
      {"41 dB in the first changes nothing there", {kHbVolumeField, "41", 16384, nullptr},
       {kHbVolumeField, "-6", TypedVolume(-6), nullptr}, kEnter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleInfo* ta = Track(a, 0);
    SampleInfo* tb = Track(b, 0);
    ResetTrack(ta, "Left");
    ResetTrack(tb, "Right");
    (void)CreateUndoProjekt(a, 503, 0, 0, 0);
    (void)CreateUndoProjekt(b, 503, 0, 0, 0);
    const int undoA = a->pi_UndoCount, undoB = b->pi_UndoCount;
    viewA->RunLayout();
    viewB->RunLayout();
    const ViewButton& fa = GetTrackHeaderButtons(a, ta)[c.inA.button];
    const ViewButton& fb = GetTrackHeaderButtons(b, tb)[c.inB.button];
    ASSERT_GT(fa.height, 0);
    ASSERT_GT(fb.height, 0);

    ut::Advance(1000);
    ut::DoubleClick(viewA->m_hWnd, POINT{fa.x + 4, fa.y + 4});
    ut::Pump();
    HWND editA = GetValueEditorWindow(viewA);
    ASSERT_NE(editA, nullptr);
    EXPECT_EQ(::GetParent(editA), viewA->m_hWnd);
    EXPECT_EQ(GetValueEditorWindow(viewB), nullptr);
    ::SetWindowText(editA, c.inA.typed);
    ut::Pump();

    ut::Advance(1000);
    ut::DoubleClick(viewB->m_hWnd, POINT{fb.x + 4, fb.y + 4});
    ut::Pump();
    EXPECT_EQ(GetValueEditorWindow(viewA), nullptr) << "the focus left the first window: its editor closed";
    ExpectTrack(ta, c.inA, "Left");
    ExpectTrack(tb, TrackEdit{c.inB.button, "", c.inB.button == kHbPanField ? 0 : 16384, "Right"}, "Right");
    HWND editB = GetValueEditorWindow(viewB);
    ASSERT_NE(editB, nullptr);
    EXPECT_EQ(::GetParent(editB), viewB->m_hWnd);
    EXPECT_EQ(GetEditedTrackButton(b, nullptr), &fb);
    EXPECT_EQ(GetEditedTrackButton(a, nullptr), nullptr);
    ::SetWindowText(editB, c.inB.typed);
    ut::Pump();
    ut::Key(c.closeB == kEnter ? VK_RETURN : VK_ESCAPE);
    ut::Pump();
    EXPECT_EQ(GetValueEditorWindow(), nullptr) << "both editors closed";
    ExpectTrack(ta, c.inA, "Left");
    ExpectTrack(tb, c.inB, "Right");

    EXPECT_EQ(a->pi_UndoCount, undoA + (Changes(c.inA) ? 1 : 0));
    const bool bChanged = c.closeB == kEnter && Changes(c.inB);
    EXPECT_EQ(b->pi_UndoCount, undoB + (bChanged ? 1 : 0));
    if (Changes(c.inA)) {
      ASSERT_GE(UndoProjektStep(a, 0), 0);
    }
    if (bChanged) {
      ASSERT_GE(UndoProjektStep(b, 0), 0);
    }
    const TrackEdit untouched{kHbVolumeField, "", 16384, nullptr};
    ExpectTrack(ta, untouched, "Left");
    ExpectTrack(tb, untouched, "Right");
  }
}

// A project closed while its window's editor is open: the editor goes with
// the window and touches nothing of the freed project; the other window's
// editor opens and applies as ever.
TEST_F(ViewTrackControlsTest, ClosingAWindowWithItsEditorOpenLeavesTheOtherWindowWhole) {
  ProjektInfo* b = Arrangement("stays", 2, 44100, 400000);
  CVel4View* viewB = ShowArrangement(b, 2, 460, 500);
  Settings().TimeDisplays.count[0] = 1;
  Settings().TimeDisplays.rows[0][0] = 0;
  enum Editor { kValue, kTime };
  // kRemoveTrack: the edited track goes and Enter comes after.
  enum Closing { kCloseProject, kCloseFrame, kRemoveTrack };
  struct Case {
    const char* what;
    Editor editor;
    int button;  // the value editor's field
    Closing closing;
  };
  const Case cases[] = {
      {"a volume editor, the project closed", kValue, kHbVolumeField, kCloseProject},
      {"a name editor, the project closed", kValue, kHbTrackInfo, kCloseProject},
      {"a pan editor, the window closed", kValue, kHbPanField, kCloseFrame},
      {"a time editor, the project closed", kTime, 0, kCloseProject},
      {"a time editor, the window closed", kTime, 0, kCloseFrame},
      {"a volume editor, its track removed", kValue, kHbVolumeField, kRemoveTrack},
      {"a name editor, its track removed", kValue, kHbTrackInfo, kRemoveTrack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arrangement("goes", 2, 44100, 400000);
    CVel4View* viewA = ShowArrangement(a, 2, 460, 0);
    SampleInfo* ta = Track(a, 0);
    ResetTrack(ta, "Goes");
    ResetTrack(Track(a, 1), "Second");
    if (c.editor == kValue) {
      const ViewButton& f = GetTrackHeaderButtons(a, ta)[c.button];
      ASSERT_GT(f.height, 0);
      ut::Advance(1000);
      ut::DoubleClick(viewA->m_hWnd, POINT{f.x + 4, f.y + 4});
      ut::Pump();
      ASSERT_NE(GetValueEditorWindow(viewA), nullptr);
      ::SetWindowText(GetValueEditorWindow(viewA), "-6");
    } else {
      const ViewButton& f = GetViewButtons(a)->timeField[0][0];
      ASSERT_GT(f.height, 0);
      ut::Advance(1000);
      ut::DoubleClick(viewA->m_hWnd, POINT{f.x + 5, f.y + 5});
      ut::Pump();
      ASSERT_NE(GetTimeEditorWindow(viewA), nullptr);
      ::SetWindowText(GetTimeEditorWindow(viewA), "2000");
    }
    ut::Pump();
    const HWND frameA = ::GetParent(viewA->m_hWnd);
    if (c.closing == kRemoveTrack) {
      ASSERT_TRUE(RemoveTracks(a, 0, 0));
      ut::Key(VK_RETURN);
      ut::Pump();
      EXPECT_EQ(GetValueEditorWindow(viewA), nullptr);
      SampleInfo* left = Track(a, 0);
      ASSERT_NE(left, nullptr);
      EXPECT_EQ(left->si_MixSettings.volume, 16384) << "the text went to no other track";
      EXPECT_STREQ(left->si_TrackName, "Second");
      CloseProjekt(a, 0);
    } else if (c.closing == kCloseProject) {
      CloseProjekt(a, 0);
    } else {
      ::SendMessage(frameA, WM_CLOSE, 0, 0);
    }
    ut::Pump();
    ASSERT_FALSE(IsValidVip(a)) << "the project closed";
    EXPECT_FALSE(::IsWindow(frameA));
    EXPECT_EQ(GetValueEditorWindow(), nullptr);
    EXPECT_EQ(GetTimeEditorWindow(), nullptr);

    // The window that stays edits as before.
    SampleInfo* tb = Track(b, 0);
    ResetTrack(tb, "Right");
    viewB->RunLayout();
    const ViewButton& fb = GetTrackHeaderButtons(b, tb)[kHbVolumeField];
    ut::Advance(1000);
    ut::DoubleClick(viewB->m_hWnd, POINT{fb.x + 4, fb.y + 4});
    ut::Pump();
    ASSERT_NE(GetValueEditorWindow(viewB), nullptr);
    ::SetWindowText(GetValueEditorWindow(viewB), "0");
    ut::Key(VK_RETURN);
    ut::Pump();
    EXPECT_EQ(GetValueEditorWindow(), nullptr);
    EXPECT_EQ(tb->si_MixSettings.volume, 32767);
  }
}

// A time editor's text goes to the range of its own window: a double
// click in the other window (on its time field or on a value field) takes
// it there, and what is typed into the other window's editor moves only
// that window's range or track.
TEST_F(ViewTrackControlsTest, ATimeEditorsTextMovesOnlyItsOwnWindowsRange) {
  Settings().TimeDisplays.count[0] = 1;
  Settings().TimeDisplays.rows[0][0] = 0;
  ProjektInfo* a = Arrangement("left", 2, 44100, 100000);
  ProjektInfo* b = Arrangement("right", 2, 44100, 100000);
  CVel4View* viewA = ShowArrangement(a, 2, 460, 0);
  CVel4View* viewB = ShowArrangement(b, 2, 460, 500);
  struct Case {
    const char* what;
    bool valueFieldInB;  // else B's time field
    const char* shownInB;
    const char* typedInB;
    int64_t wantLeftB;
    int32_t wantVolumeB;
  };
  const Case cases[] = {
      {"then the other window's time field", false, "3000", "4000", 4000, 16384},
      {"then the other window's volume", true, "-2.5", "0", 3000, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (ProjektInfo* p : {a, b}) p->pi_TimeUnit = 1;
    SetRangeBounds(a, 1000, 5000);
    SetRangeBounds(b, 3000, 6000);
    ResetTrack(Track(b, 0), "Right");
    ut::Pump();
    viewA->RunLayout();
    viewB->RunLayout();
    const ViewButton& startA = GetViewButtons(a)->timeField[0][0];
    ASSERT_GT(startA.height, 0);
    ut::Advance(1000);
    ut::DoubleClick(viewA->m_hWnd, POINT{startA.x + 5, startA.y + 5});
    ut::Pump();
    ASSERT_NE(GetTimeEditorWindow(viewA), nullptr);
    ::SetWindowText(GetTimeEditorWindow(viewA), "2000");
    ut::Pump();

    const ViewButton& inB = c.valueFieldInB ? GetTrackHeaderButtons(b, Track(b, 0))[kHbVolumeField]
                                            : GetViewButtons(b)->timeField[0][0];
    ASSERT_GT(inB.height, 0);
    ut::Advance(1000);
    ut::DoubleClick(viewB->m_hWnd, POINT{inB.x + 5, inB.y + 5});
    ut::Pump();
    EXPECT_EQ(GetTimeEditorWindow(viewA), nullptr) << "the focus left the first window: its editor closed";
    EXPECT_EQ(a->pi_RangeInfo.ri_Left, 2000);
    EXPECT_EQ(a->pi_RangeInfo.ri_Right, 5000);
    EXPECT_EQ(b->pi_RangeInfo.ri_Left, 3000) << "the other window's range untouched";
    HWND edit = c.valueFieldInB ? GetValueEditorWindow(viewB) : GetTimeEditorWindow(viewB);
    ASSERT_NE(edit, nullptr);
    char text[64] = {};
    ::GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, c.shownInB);
    ::SetWindowText(edit, c.typedInB);
    ut::Key(VK_RETURN);
    ut::Pump();
    EXPECT_EQ(GetTimeEditorWindow(), nullptr);
    EXPECT_EQ(GetValueEditorWindow(), nullptr);
    EXPECT_EQ(a->pi_RangeInfo.ri_Left, 2000);
    EXPECT_EQ(b->pi_RangeInfo.ri_Left, c.wantLeftB);
    EXPECT_EQ(b->pi_RangeInfo.ri_Right, 6000);
    EXPECT_EQ(Track(b, 0)->si_MixSettings.volume, c.wantVolumeB);
  }
}

// A close posted for an editor is taken only by the window whose open
// editor it names: a late one for an editor already gone, one naming the
// other window's editor, one reaching a window without an editor change
// nothing; the editor's own applies its text.
TEST_F(ViewTrackControlsTest, APostedCloseActsOnlyOnTheEditorItNames) {
  ProjektInfo* a = Arrangement("left", 2, 44100, 400000);
  ProjektInfo* b = Arrangement("right", 2, 44100, 400000);
  CVel4View* viewA = ShowArrangement(a, 2, 460, 0);
  CVel4View* viewB = ShowArrangement(b, 2, 460, 500);
  enum Serial { kEarlierEditor, kOtherWindows, kOwn };
  struct Case {
    const char* what;
    bool openInA;  // an editor open in the first window when the close comes
    Serial serial;
    bool applied;
  };
  const Case cases[] = {
      {"an earlier editor's close", true, kEarlierEditor, false},
      {"the other window's editor's close", true, kOtherWindows, false},
      {"no editor open", false, kEarlierEditor, false},
      {"no editor open, the other window's serial", false, kOtherWindows, false},
      {"its own editor's close", true, kOwn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleInfo* ta = Track(a, 0);
    SampleInfo* tb = Track(b, 0);
    ResetTrack(ta, "Left");
    ResetTrack(tb, "Right");
    // An editor opened and left by Escape: its serial is an earlier one.
    ASSERT_EQ(OpenTrackValueEditor(viewA, 0, kValueEditVolume), 1);
    const unsigned earlier = CurrentValueEditorSerial(viewA);
    CloseTrackValueEditor(viewA, 0);
    // The other window's editor stays open throughout; opening the first
    // window's takes the focus from it, so it is opened again after.
    ASSERT_EQ(OpenTrackValueEditor(viewB, 0, kValueEditVolume), 1);
    const unsigned other = CurrentValueEditorSerial(viewB);
    ::SetWindowText(GetValueEditorWindow(viewB), "-6");
    if (c.openInA) {
      ASSERT_EQ(OpenTrackValueEditor(viewA, 0, kValueEditVolume), 1);
      ::SetWindowText(GetValueEditorWindow(viewA), "0");
      ut::Pump();
      // The focus went from the other window's editor into this one's: that
      // closed the other, with its text.
      EXPECT_EQ(GetValueEditorWindow(viewB), nullptr);
      EXPECT_EQ(tb->si_MixSettings.volume, TypedVolume(-6));
      ASSERT_NE(GetValueEditorWindow(viewA), nullptr);
    }
    const unsigned own = CurrentValueEditorSerial(viewA);
    const unsigned serial = c.serial == kEarlierEditor ? earlier : c.serial == kOtherWindows ? other : own;
    const int32_t volumeB = tb->si_MixSettings.volume;
    ::PostMessage(viewA->m_hWnd, kMsgCloseValueEditor, 1, static_cast<LPARAM>(serial));
    ut::Pump();
    EXPECT_EQ(GetValueEditorWindow(viewA) != nullptr, c.openInA && !c.applied);
    EXPECT_EQ(ta->si_MixSettings.volume, c.applied ? 32767 : 16384);
    EXPECT_EQ(tb->si_MixSettings.volume, volumeB) << "the other track untouched";
    CloseTrackValueEditor(viewA, 0);
    CloseTrackValueEditor(viewB, 0);
    EXPECT_EQ(ta->si_MixSettings.volume, c.applied ? 32767 : 16384) << "a closed editor restores nothing";
  }
}

// Whatever a user types into the volume or pan editor ends as a word the
// mix can take: a text that is no number (a "nan" among them) counts as
// 0 dB, more than +40 dB is ignored, anything below the quietest step
// turns the track off. Each value applied is one step that Undo takes back
// and Redo brings again.
TEST_F(ViewTrackControlsTest, EveryTypedVolumeOrPanGivesAWordTheMixCanTakeAndOneUndoStep) {
  ProjektInfo* vip = Arrangement("typed", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  SampleInfo* t = Track(vip, 0);
  const std::string longNumber = "-6." + std::string(3000, '0');
  const std::string longDigits = "1" + std::string(2000, '0');
  struct Case {
    int button;
    std::string typed;
    int32_t want;
  };
  const Case cases[] = {
      {kHbVolumeField, "0", 32767},
      {kHbVolumeField, "-0", 32767},
      {kHbVolumeField, "41", 16384},
      {kHbVolumeField, "40", TypedVolume(40)},
      {kHbVolumeField, "-90", TypedVolume(-90)},
      {kHbVolumeField, "abc", 32767},
      {kHbVolumeField, "", 32767},
      {kHbVolumeField, "1e9", 16384},
      {kHbVolumeField, "-1e9", kVolumeOff},
      {kHbVolumeField, "inf", 16384},
      {kHbVolumeField, "-inf", kVolumeOff},
      {kHbVolumeField, "nan", 32767},
      {kHbVolumeField, "-nan", 32767},
      {kHbVolumeField, longNumber, TypedVolume(-6)},
      {kHbVolumeField, longDigits, 16384},
      {kHbPanField, "abc", 0},
      {kHbPanField, "nan", 0},
      {kHbPanField, "1e9", 32767},
      {kHbPanField, "-1e9", -32768},
      {kHbPanField, "-6", TypedPan(-6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.button == kHbPanField ? "pan " : "volume ") + c.typed.substr(0, 12));
    ResetTrack(t, "Typed");
    // A fresh history each time: the undo depth would drop old steps.
    const int undo = FreshHistory(vip);
    ASSERT_NE(OpenHeaderEditor(view, vip, t, c.button), nullptr);
    ASSERT_NE(GetValueEditorWindow(view), nullptr);
    ::SetWindowText(GetValueEditorWindow(view), c.typed.c_str());
    ut::Key(VK_RETURN);
    ut::Pump();
    ASSERT_EQ(GetValueEditorWindow(), nullptr);
    int32_t& value = c.button == kHbPanField ? t->si_MixSettings.pan : t->si_MixSettings.volume;
    const int32_t before = c.button == kHbPanField ? 0 : 16384;
    ExpectOneUndoStep(vip, value, before, c.want, undo);
  }
}

// The value editor steps its dB value by 0.1 with the arrows and the
// wheel and by 1 with the page keys; each step is heard at once while the
// editor stays open. Enter keeps the stepped value as one undo step,
// Escape puts back the value it opened on and leaves the history as it was.
TEST_F(ViewTrackControlsTest, TheValueEditorsStepsApplyAtOnceAndEnterKeepsThemAsOneStep) {
  ProjektInfo* vip = Arrangement("steps", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  SampleInfo* t = Track(vip, 0);
  // The editor reads its text as a float.
  auto db = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  enum Step { kUp, kDown, kPageUp, kWheelUp, kWheelDown };
  struct Case {
    int button;
    std::vector<Step> steps;
    int32_t want;  // after the last step
    bool enter;    // else Escape
  };
  const Case cases[] = {
      {kHbVolumeField, {kUp}, TypedVolume(db(-2.4)), true},
      {kHbVolumeField, {kDown, kDown}, TypedVolume(db(-2.7)), true},
      {kHbVolumeField, {kPageUp}, TypedVolume(db(-1.5)), true},
      {kHbVolumeField, {kWheelUp}, TypedVolume(db(-2.4)), true},
      {kHbVolumeField, {kUp, kUp, kWheelDown}, TypedVolume(db(-2.4)), false},
      {kHbPanField, {kUp}, TypedPan(db(0.1)), true},
      {kHbPanField, {kDown, kDown}, TypedPan(db(-0.2)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.button == kHbPanField ? "pan, " : "volume, ") << c.steps.size()
                                    << " steps, " << (c.enter ? "Enter" : "Escape"));
    ResetTrack(t, "Steps");
    const int undo = FreshHistory(vip);
    ASSERT_NE(OpenHeaderEditor(view, vip, t, c.button), nullptr);
    const HWND edit = GetValueEditorWindow(view);
    ASSERT_NE(edit, nullptr);
    int32_t& value = c.button == kHbPanField ? t->si_MixSettings.pan : t->si_MixSettings.volume;
    const int32_t before = value;
    for (Step s : c.steps) {
      switch (s) {
        case kUp: ut::Key(VK_UP); break;
        case kDown: ut::Key(VK_DOWN); break;
        case kPageUp: ut::Key(VK_PRIOR); break;
        case kWheelUp: ut::Wheel(edit, POINT{3, 3}, 120); break;
        case kWheelDown: ut::Wheel(edit, POINT{3, 3}, -120); break;
      }
      ut::Pump();
      ASSERT_EQ(GetValueEditorWindow(view), edit) << "a step leaves the editor open";
    }
    EXPECT_EQ(value, c.want) << "the last step is heard before the editor closes";
    ut::Key(c.enter ? VK_RETURN : VK_ESCAPE);
    ut::Pump();
    EXPECT_EQ(GetValueEditorWindow(), nullptr);
    if (!c.enter) {
      EXPECT_EQ(value, before) << "Escape puts the value back";
      EXPECT_EQ(vip->pi_UndoCount, undo) << "and leaves no step of the steps it took back";
      continue;
    }
    EXPECT_EQ(value, c.want);
    EXPECT_EQ(vip->pi_UndoCount, undo + 1) << "the steps and Enter are one step";
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    EXPECT_EQ(value, before);
    ASSERT_GE(RedoProjektStep(vip), 0);
    EXPECT_EQ(value, c.want);
  }
}

// Values typed one after the other, each closed by Enter, are steps of
// their own: Undo takes back the last one only, then the one before, and
// Redo brings them again in order.
TEST_F(ViewTrackControlsTest, ValuesTypedOneAfterTheOtherAreUndoneOneByOne) {
  ProjektInfo* vip = Arrangement("one by one", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  SampleInfo* t = Track(vip, 0);
  struct Edit {
    int button;
    const char* typed;
  };
  struct Case {
    const char* what;
    std::vector<Edit> edits;
  };
  const Case cases[] = {
      {"volume, then pan", {{kHbVolumeField, "-6"}, {kHbPanField, "3"}}},
      {"the volume twice", {{kHbVolumeField, "-6"}, {kHbVolumeField, "-12"}}},
      {"a name, then the volume, then the name", {{kHbTrackInfo, "Bass"}, {kHbVolumeField, "0"}, {kHbTrackInfo, "Drums"}}},
  };
  auto state = [t] {
    return std::to_string(t->si_MixSettings.volume) + "/" + std::to_string(t->si_MixSettings.pan) + "/" +
           t->si_TrackName;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetTrack(t, "Start");
    (void)FreshHistory(vip);
    std::vector<std::string> states{state()};
    for (const Edit& e : c.edits) {
      ASSERT_NE(OpenHeaderEditor(view, vip, t, e.button), nullptr);
      ASSERT_NE(GetValueEditorWindow(view), nullptr);
      ::SetWindowText(GetValueEditorWindow(view), e.typed);
      ut::Key(VK_RETURN);
      ut::Pump();
      ASSERT_EQ(GetValueEditorWindow(), nullptr);
      states.push_back(state());
      ASSERT_NE(states.back(), states[states.size() - 2]) << e.typed << " changed the track";
    }
    for (size_t n = states.size() - 1; n > 0; --n) {
      ASSERT_GE(UndoProjektStep(vip, 0), 0);
      EXPECT_EQ(state(), states[n - 1]) << "Undo " << states.size() - n;
    }
    for (size_t n = 1; n < states.size(); ++n) {
      ASSERT_GE(RedoProjektStep(vip), 0);
      EXPECT_EQ(state(), states[n]) << "Redo " << n;
    }
  }
}

// A typed name is the track's name as typed, non-ASCII letters whole; one
// longer than the name holds is cut before the character that would not
// fit, never inside it.
TEST_F(ViewTrackControlsTest, ATypedNameIsKeptWholeOrCutBetweenCharacters) {
  ProjektInfo* vip = Arrangement("names", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  SampleInfo* t = Track(vip, 0);
  const std::string a126(126, 'a');
  struct Case {
    std::string typed;
    std::string want;
  };
  const Case cases[] = {
      {"Stimme \xe2\x80\x93 \xc3\x84rger", "Stimme \xe2\x80\x93 \xc3\x84rger"},
      {a126 + "\xc3\xa9", a126},                        // two bytes where one is left
      {a126 + "b\xc3\xa9", a126 + "b"},                 // full at 127
      {std::string(125, 'a') + "\xe2\x82\xac", std::string(125, 'a')},  // three bytes, two left
      {std::string(300, 'x'), std::string(127, 'x')},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 20) + " (" + std::to_string(c.typed.size()) + " bytes)");
    ResetTrack(t, "Before");
    const int undo = FreshHistory(vip);
    ASSERT_NE(OpenHeaderEditor(view, vip, t, kHbTrackInfo), nullptr);
    ASSERT_NE(GetValueEditorWindow(view), nullptr);
    ::SetWindowText(GetValueEditorWindow(view), c.typed.c_str());
    ut::Key(VK_RETURN);
    ut::Pump();
    EXPECT_EQ(std::string(t->si_TrackName), c.want);
    EXPECT_EQ(vip->pi_UndoCount, undo + 1);
    EXPECT_NE(vip->pi_Modified, 0) << "a new name marks the project modified";
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    EXPECT_STREQ(t->si_TrackName, "Before");
    ASSERT_GE(RedoProjektStep(vip), 0);
    EXPECT_EQ(std::string(t->si_TrackName), c.want);
  }
}


TEST_F(ViewTrackControlsTest, ARightDoubleClickOnRecordCyclesTheInputDevice) {
  audio::SetWaveDevices({{audio::MakeNullOutput()}, {audio::MakeNullInput(), audio::MakeNullInput(), audio::MakeNullInput()}});
  ProjektInfo* vip = Arrangement("devices", 3, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 3);
  const HWND w = view->m_hWnd;
  auto header = [&](int track) {
    const ViewMapping& m = Track(vip, track)->si_Views[0];
    return RECT{view->Layout().client.left, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height};
  };
  auto cycle = [&](int track) {
    const RECT r = TrackHeaderSwitchRect(header(track), 2);
    ut::Advance(1000);
    ut::DoubleClick(w, POINT{r.left + 2, r.top + 2}, ut::kRight);
    ut::Pump();
  };
  SampleInfo* t = Track(vip, 0);
  t->si_InputDevice = 1;
  for (int want : {2, 0, 1}) {
    cycle(0);
    EXPECT_EQ(t->si_InputDevice, want);
  }
  // Armed, both recording both inputs: the other one gives way.
  SampleInfo* other = Track(vip, 2);
  t->si_InputMode = other->si_InputMode = 4;
  other->si_InputDevice = 2;
  other->si_MixFlags |= 0x100;
  t->si_MixFlags |= 0x100;
  cycle(0);
  EXPECT_EQ(t->si_InputDevice, 2);
  EXPECT_NE(t->si_MixFlags & 0x100u, 0u);
  EXPECT_EQ(other->si_MixFlags & 0x100u, 0u) << "the clashing track is disarmed";
  // A linked pair's halves record from one device.
  SampleInfo* left = Track(vip, 1);
  t->si_Flags |= kSiLeftTrack;
  left->si_Flags |= kSiRightTrack;
  left->si_InputDevice = 0;
  t->si_MixFlags &= ~0x100u;
  cycle(0);
  EXPECT_EQ(t->si_InputDevice, 0);
  EXPECT_EQ(left->si_InputDevice, 0);
  cycle(0);
  EXPECT_EQ(left->si_InputDevice, 1);
  audio::SetWaveDevices({});
}

// Slot 4 of either kind of snapshot restores with its own fixed options
// (the section's width, the number and range of visible tracks), not the
// user's: its neighbours take the user's options.
TEST_F(ViewTrackControlsTest, TheFifthSnapshotSlotRestoresWithItsOwnOptions) {
  ProjektInfo* vip = Arrangement("slot four", 3, 44100, 400000);
  ShowArrangement(vip, 3);
  ViewMapping* m = GetMasterMapping(vip, 0);
  auto section = [&](int64_t a, int64_t b) {
    m->vm_First = a;
    m->vm_Last = b;
    ApplyPaneSection(vip, 0, 0, 0);
  };
  const int32_t keptTrack = Settings().StatusStoreFlags, keptView = Settings().ZoomStatusStoreFlags;
  Settings().StatusStoreFlags = 0x1;       // mute and solo alone
  Settings().ZoomStatusStoreFlags = 0x2000;  // the section's position alone
  SampleInfo* t = Track(vip, 0);
  for (const int slot : {3, 4, 5}) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    const bool fixed = slot == 4;
    // Track states.
    t->si_MixFlags |= kTrackMute;
    section(1000, 51000);
    StoreTrackSnapshot(vip, slot);
    t->si_MixFlags &= ~kTrackMute;
    section(200000, 300000);
    RestoreTrackSnapshot(vip, slot);
    EXPECT_EQ((t->si_MixFlags & kTrackMute) != 0, !fixed) << "the mute";
    EXPECT_EQ(m->vm_Last - m->vm_First, fixed ? 50000 : 100000) << "the track snapshot's width";
    // The view.
    if (slot < kViewSnapshotSlots) {
      section(1000, 51000);
      StoreViewSnapshot(vip, slot);
      section(200000, 300000);
      RestoreViewSnapshot(vip, slot, false);
      EXPECT_EQ(m->vm_Last - m->vm_First, fixed ? 50000 : 100000) << "the view snapshot's width";
      if (!fixed) {
        EXPECT_EQ(m->vm_First, 1000) << "the position";
      }
    }
  }
  Settings().StatusStoreFlags = keptTrack;
  Settings().ZoomStatusStoreFlags = keptView;
}

// The snapshot buttons above the headers: a click on an empty one stores,
// on a full one restores (Shift stores again). A view snapshot gives back
// the section as the options say: start and end, or only the width; a
// track-state snapshot also gives back mute, solo and lock. An empty
// button restores nothing.
TEST_F(ViewTrackControlsTest, SnapshotButtonsStoreAndRestoreTheViewAndTheTrackStates) {
  ProjektInfo* vip = Arrangement("snap", 3, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 3);
  const HWND w = view->m_hWnd;
  ViewButtonGroups* g = GetViewButtons(vip);
  for (int i = 0; i < 8; ++i) {
    ASSERT_GT(g->window[i].height, 0) << i;
    EXPECT_LT(g->window[i].y + g->window[i].height, Track(vip, 0)->si_Views[0].vm_Y0) << i;
  }
  ViewMapping* m = GetMasterMapping(vip, 0);
  auto section = [&](int64_t a, int64_t b) {
    m->vm_First = a;
    m->vm_Last = b;
    ApplyPaneSection(vip, 0, 0, 0);
  };
  auto click = [&](int button, int mods = ut::kNone) {
    view->RunLayout();
    ut::Advance(1000);
    ut::Click(w, POINT{g->window[button].x + 3, g->window[button].y + 3}, ut::kLeft, mods);
    ut::Pump();
  };
  // An empty view button restores nothing: the second click stores.
  section(1000, 51000);
  click(4);
  EXPECT_TRUE(HasViewSnapshot(vip, 0));
  EXPECT_NE(g->window[4].flags & kViewButtonChecked, 0);
  struct Case {
    uint32_t options;
    int64_t first, last;  // -1: only the width is checked
  };
  for (const Case& c : {Case{0x3000, 1000, 51000}, Case{0x1000, -1, -1}}) {
    SCOPED_TRACE(c.options);
    Settings().ZoomStatusStoreFlags = c.options;
    section(200000, 300000);
    click(4);
    if (c.first >= 0) {
      EXPECT_EQ(m->vm_First, c.first);
      EXPECT_EQ(m->vm_Last, c.last);
    } else {
      EXPECT_EQ(m->vm_Last - m->vm_First, 50000);
    }
  }
  click(5);
  EXPECT_TRUE(HasViewSnapshot(vip, 1)) << "an empty button stores";
  EXPECT_EQ(g->window[4].flags & kViewButtonChecked, 0) << "the mark moves to the last used button";
  // From either end of the row and back: the used button alone is marked.
  for (const int slot : {3, 2, 0, 1, 3}) {
    click(4 + slot);
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ((g->window[4 + j].flags & kViewButtonChecked) != 0, j == slot) << "button " << j << " after " << slot;
  }

  // Track states: mute, solo and lock come back; Shift stores anew.
  Settings().StatusStoreFlags = 0x3041;
  auto states = [&] {
    uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
      const SampleInfo* t = Track(vip, i);
      v |= ((t->si_MixFlags & 0x5u) | ((t->si_MixFlags & kTrackStateLocked) != 0 ? 0x2u : 0u)) << (4 * i);
    }
    return v;
  };
  Track(vip, 0)->si_MixFlags |= kTrackMute;
  Track(vip, 2)->si_MixFlags |= kTrackStateLocked;
  const uint32_t stored = states();
  click(0);
  EXPECT_TRUE(HasTrackSnapshot(vip, 0));
  Track(vip, 0)->si_MixFlags &= ~kTrackMute;
  Track(vip, 1)->si_MixFlags |= kTrackSolo;
  Track(vip, 2)->si_MixFlags &= ~kTrackStateLocked;
  click(0);
  EXPECT_EQ(states(), stored);
  EXPECT_TRUE(IsMuteIndicatorOn(vip));
  EXPECT_FALSE(IsSoloIndicatorOn(vip));
  Track(vip, 1)->si_MixFlags |= kTrackSolo;
  const uint32_t again = states();
  click(0, ut::kShift);
  Track(vip, 1)->si_MixFlags &= ~kTrackSolo;
  click(0);
  EXPECT_EQ(states(), again);
  EXPECT_FALSE(HasTrackSnapshot(vip, 1));
  Settings().StatusStoreFlags = 0xF000;
  Settings().ZoomStatusStoreFlags = 0x1000;
}

// A view snapshot restored by each of its options alone (and by none, and
// by both track options), on each of two panes: the section by width,
// position or both, the visible tracks, the value range; what an option
// does not name stays as shown.
TEST_F(ViewTrackControlsTest, EachViewSnapshotOptionRestoresOnlyWhatItNamesInEveryPane) {
  ProjektInfo* vip = Arrangement("snap-options", 4, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 4);
  const HWND w = view->m_hWnd;
  ViewButtonGroups* g = GetViewButtons(vip);
  vip->pi_Displays = 2;
  struct Pane {
    int64_t first, last;
    int tracksFrom, tracksTo;
    float top, bottom;
  };
  const Pane stored[2] = {{100000, 150000, 1, 3, 16000.0f, -16000.0f}, {50000, 60000, 2, 4, 8000.0f, -4000.0f}};
  const Pane shown[2] = {{200000, 300000, 0, 4, 32767.0f, -32768.0f}, {300000, 380000, 0, 4, 32767.0f, -32768.0f}};
  auto put = [&](const Pane (&panes)[2]) {
    for (int i = 0; i < 2; ++i) {
      ViewMapping* m = GetMasterMapping(vip, i);
      m->vm_First = panes[i].first;
      m->vm_Last = panes[i].last;
      m->vm_ValueTop = panes[i].top;
      m->vm_ValueBottom = panes[i].bottom;
      vip->pi_VisibleStartChannels[i] = panes[i].tracksFrom;
      vip->pi_VisibleEndChannels[i] = panes[i].tracksTo;
      ApplyPaneSection(vip, i, 0, 0);
    }
  };
  auto click = [&](int mods) {
    view->RunLayout();
    ut::Advance(1000);
    ut::Click(w, POINT{g->window[4].x + 3, g->window[4].y + 3}, ut::kLeft, mods);
    ut::Pump();
  };
  enum Section { kKept, kWidth, kStart, kBoth };
  struct Case {
    uint32_t options;
    Section section;
    bool tracks, values;
  };
  const Case cases[] = {
      {0, kKept, false, false},         {0x1000, kWidth, false, false}, {0x2000, kStart, false, false},
      {0x3000, kBoth, false, false},    {0x4000, kKept, true, false},   {0x8000, kKept, true, false},
      {0xC000, kKept, true, false},     {0x10000, kKept, false, true},  {0x13000 | 0xC000, kBoth, true, true},
  };
  const uint32_t kept = static_cast<uint32_t>(Settings().ZoomStatusStoreFlags);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    put(stored);
    click(ut::kShift);  // stores anew
    ASSERT_TRUE(HasViewSnapshot(vip, 0));
    put(shown);
    Settings().ZoomStatusStoreFlags = static_cast<int32_t>(c.options);
    click(ut::kNone);
    EXPECT_EQ(vip->pi_Displays, 2);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const ViewMapping* m = GetMasterMapping(vip, i);
      const int64_t storedWidth = stored[i].last - stored[i].first, shownWidth = shown[i].last - shown[i].first;
      switch (c.section) {
        case kKept:
          EXPECT_EQ(m->vm_First, shown[i].first);
          EXPECT_EQ(m->vm_Last, shown[i].last);
          break;
        case kWidth: EXPECT_EQ(m->vm_Last - m->vm_First, storedWidth); break;
        case kStart:
          EXPECT_EQ(m->vm_First, stored[i].first);
          EXPECT_EQ(m->vm_Last, stored[i].first + shownWidth);
          break;
        case kBoth:
          EXPECT_EQ(m->vm_First, stored[i].first);
          EXPECT_EQ(m->vm_Last, stored[i].last);
          break;
      }
      const Pane& tracks = c.tracks ? stored[i] : shown[i];
      EXPECT_EQ(vip->pi_VisibleStartChannels[i], tracks.tracksFrom);
      EXPECT_EQ(vip->pi_VisibleEndChannels[i], tracks.tracksTo);
      const Pane& values = c.values ? stored[i] : shown[i];
      EXPECT_EQ(m->vm_ValueTop, values.top);
      EXPECT_EQ(m->vm_ValueBottom, values.bottom);
    }
  }
  Settings().ZoomStatusStoreFlags = static_cast<int32_t>(kept);
}

// A track-state restore goes through the switches: the record arm as its
// switch allows (nothing while recording runs), "number of visible tracks"
// alone keeps the pane's first track, and one undo step takes the restore
// back.
TEST_F(ViewTrackControlsTest, ARestoredTrackSnapshotSwitchesAsTheSwitchesDoAndUndoTakesItBack) {
  ProjektInfo* vip = Arrangement("restore", 4, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 4);
  const HWND w = view->m_hWnd;
  ViewButtonGroups* g = GetViewButtons(vip);
  struct Restore {
    int32_t status = Settings().StatusStoreFlags;
    ~Restore() {
      Settings().StatusStoreFlags = status;
      SetRecordingRunning(false);
    }
  } restore;
  auto click = [&](int mods) {
    view->RunLayout();
    ut::Advance(1000);
    ut::Click(w, POINT{g->window[0].x + 3, g->window[0].y + 3}, ut::kLeft, mods);
    ut::Pump();
  };
  auto armed = [&] {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= (Track(vip, i)->si_MixFlags & kTrackArmed) != 0 ? 1u << i : 0u;
    return v;
  };
  auto arm = [&](uint32_t bits) {
    for (int i = 0; i < 4; ++i) {
      SampleInfo* t = Track(vip, i);
      t->si_MixFlags = (bits >> i) & 1 ? t->si_MixFlags | kTrackArmed : t->si_MixFlags & ~kTrackArmed;
      t->si_InputDevice = i;
      t->si_InputMode = 1;
    }
  };
  struct Case {
    const char* what;
    uint32_t options;
    uint32_t storedArm, armBefore;
    bool recording;
    int storedFirst, storedEnd, firstBefore, endBefore;
    uint32_t wantArm;
    int wantFirst, wantEnd;
  };
  const Case cases[] = {
      {"the arm comes back", 0x20, 0b0001, 0b0000, false, 0, 4, 0, 4, 0b0001, 0, 4},
      {"nothing is armed while recording runs", 0x20, 0b0001, 0b0000, true, 0, 4, 0, 4, 0b0000, 0, 4},
      {"the visible track range as stored", 0x8000, 0, 0, false, 0, 2, 1, 4, 0, 0, 2},
      {"the number of tracks from the first one shown", 0x4000, 0, 0, false, 0, 2, 1, 4, 0, 1, 3},
      {"the number of tracks, cut at the last track", 0x4000, 0, 0, false, 0, 3, 2, 4, 0, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings().StatusStoreFlags = static_cast<int32_t>(c.options);
    arm(c.storedArm);
    vip->pi_VisibleStartChannels[0] = c.storedFirst;
    vip->pi_VisibleEndChannels[0] = c.storedEnd;
    click(ut::kShift);
    ASSERT_TRUE(HasTrackSnapshot(vip, 0));
    arm(c.armBefore);
    vip->pi_VisibleStartChannels[0] = c.firstBefore;
    vip->pi_VisibleEndChannels[0] = c.endBefore;
    SetRecordingRunning(c.recording);
    click(ut::kNone);
    SetRecordingRunning(false);
    EXPECT_EQ(armed(), c.wantArm);
    EXPECT_EQ(vip->pi_VisibleStartChannels[0], c.wantFirst);
    EXPECT_EQ(vip->pi_VisibleEndChannels[0], c.wantEnd);
  }

  // Undo after a restore gives back the switches the restore changed; redo
  // brings the restore again.
  Settings().StatusStoreFlags = 0x1;
  for (int i = 0; i < 4; ++i) Track(vip, i)->si_MixFlags &= ~(kTrackMute | kTrackSolo);
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
  click(ut::kShift);
  ut::Advance(1000);
  ut::Click(w, POINT{GetTrackHeaderButtons(vip, Track(vip, 2))[kHbMute].x + 2,
                     GetTrackHeaderButtons(vip, Track(vip, 2))[kHbMute].y + 2});
  ut::Pump();
  ASSERT_NE(Track(vip, 2)->si_MixFlags & kTrackMute, 0u) << "the header click muted the track";
  const int undo = vip->pi_UndoCount;
  click(ut::kNone);
  EXPECT_EQ(Track(vip, 2)->si_MixFlags & kTrackMute, 0u) << "the restore unmuted it";
  EXPECT_EQ(vip->pi_UndoCount, undo + 1);
  ASSERT_GE(UndoProjektStep(vip, 0), 0);
  EXPECT_NE(Track(vip, 2)->si_MixFlags & kTrackMute, 0u) << "undo: muted as before the restore";
  ASSERT_GE(RedoProjektStep(vip), 0);
  EXPECT_EQ(Track(vip, 2)->si_MixFlags & kTrackMute, 0u) << "redo: the restore again";
  // A restore that changes nothing takes no step; the status line tells
  // how the buttons work, after a view snapshot's restore too.
  PostStatusText("");
  click(ut::kNone);
  EXPECT_EQ(vip->pi_UndoCount, undo + 1);
  EXPECT_EQ(StatusPaneText(), "Left-click saves or activates a ");
  PostStatusText("");
  for (int n = 0; n < 2; ++n) {
    ut::Advance(1000);
    ut::Click(w, POINT{g->window[4].x + 3, g->window[4].y + 3});
    ut::Pump();
    EXPECT_EQ(StatusPaneText(), n == 0 ? "" : "Left-click saves or activates a ") << "a store tells nothing";
  }
}

// Undo of a track move gives each track record back its own track, so
// what is kept by record (a track-state snapshot, the mute indicator's
// memory) still names the tracks the user sees by their names.
TEST_F(ViewTrackControlsTest, AfterAMovedTrackIsUndoneStoredTrackStatesNameTheSameTracks) {
  ProjektInfo* vip = Arrangement("moved", 4, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 4);
  const HWND w = view->m_hWnd;
  ViewButtonGroups* g = GetViewButtons(vip);
  struct Restore {
    int32_t status = Settings().StatusStoreFlags;
    ~Restore() { Settings().StatusStoreFlags = status; }
  } restore;
  Settings().StatusStoreFlags = 0x1;
  const char* names[] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) std::snprintf(Track(vip, i)->si_TrackName, sizeof Track(vip, i)->si_TrackName, "%s", names[i]);
  auto order = [&] {
    std::string s;
    for (int i = 0; i < 4; ++i) s += Track(vip, i)->si_TrackName;
    return s;
  };
  auto muted = [&] {
    std::string s;
    for (int i = 0; i < 4; ++i) {
      if ((Track(vip, i)->si_MixFlags & kTrackMute) != 0) s += Track(vip, i)->si_TrackName;
    }
    return s;
  };
  auto press = [&](const ViewButton* b, int mods) {
    view->RunLayout();
    ut::Advance(1000);
    ut::Click(w, POINT{b->x + 3, b->y + 3}, ut::kLeft, mods);
    ut::Pump();
  };
  struct Case {
    const char* what;
    bool snapshot;  // else the mute indicator's memory
  };
  const Case cases[] = {{"a track-state snapshot", true}, {"the mute indicator", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 4; ++i) Track(vip, i)->si_MixFlags &= ~(kTrackMute | kTrackSolo);
    ApplySoloState(vip);
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const int undo = vip->pi_UndoCount;
    ASSERT_EQ(MoveTrack(vip, 0, 4, 1), 1);
    ASSERT_EQ(order(), "BCDA");
    Track(vip, 1)->si_MixFlags |= kTrackMute;
    ApplySoloState(vip);
    ASSERT_EQ(muted(), "C");
    if (c.snapshot) {
      press(&g->window[0], ut::kShift);
      ASSERT_TRUE(HasTrackSnapshot(vip, 0));
    } else {
      press(&g->muteIndicator, ut::kNone);
      ASSERT_EQ(muted(), "");
    }
    for (int n = vip->pi_UndoCount - undo; n > 0; --n) ASSERT_GE(UndoProjektStep(vip, 0), 0);
    ASSERT_EQ(order(), "ABCD");
    ASSERT_EQ(muted(), "");
    press(c.snapshot ? &g->window[0] : &g->muteIndicator, ut::kNone);
    EXPECT_EQ(muted(), "C");
  }
}

// The window that takes the focus makes its arrangement the active one and
// the mixer's (the effect section follows the mixer's), and back again.
TEST_F(ViewTrackControlsTest, TheArrangementInFrontBecomesTheActiveAndTheMixersProject) {
  ProjektInfo* first = Arrangement("front one", 2, 44100, 400000);
  ProjektInfo* second = Arrangement("front two", 2, 44100, 400000);
  CVel4View* a = Show(first, 400, 300, 0, 0);
  CVel4View* b = Show(second, 400, 300, 420, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (CVel4View* v : {a, b, a}) {
    ProjektInfo* p = v == a ? first : second;
    SCOPED_TRACE(p->pi_Name);
    ::SetFocus(nullptr);
    ut::Pump();
    ::SetFocus(v->m_hWnd);
    ut::Pump();
    EXPECT_EQ(GetActiveProject(), p);
    EXPECT_EQ(GetMixerProjekt(), p);
  }
  EXPECT_EQ(first->pi_UndoCount, 0) << "a focus takes no undo step";
  EXPECT_EQ(second->pi_UndoCount, 0);
}

// A project file's snapshots are outside bytes: one naming a section before
// the start, or tracks the arrangement does not have, restores a view that
// lies within the project and shows its tracks.
TEST_F(ViewTrackControlsTest, ASnapshotFromADamagedFileRestoresAViewWithinTheProject) {
  struct Case {
    int32_t firstTrack, endTrack, start, end;
    int64_t wantFirst, wantLast;  // -1: anything within the project
  };
  const Case cases[] = {
      {-4, 1000, -500, -100, -1, -1},
      {7, -2, -500, 20000, 0, 20000},
      {1, 2, 1000, 21000, 1000, 21000},  // a sound one, as it was stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ProjektInfo* vip = Arrangement("damaged", 3, 44100, 400000);
    projectfile::StoredView v;
    v.rec.SetI32(projectfile::ViewMemoryChunk::kPane, 0);
    v.rec.SetI32(projectfile::ViewMemoryChunk::kSlot, 1);
    v.rec.SetI32(8, c.firstTrack);
    v.rec.SetI32(12, c.endTrack);
    v.rec.SetI32(16, c.start);
    v.rec.SetI32(20, c.end);
    v.rec.SetI32(24, 1);
    ApplyStoredViews(vip, {v});
    CVel4View* view = ShowArrangement(vip, 3);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(HasTrackSnapshot(vip, 1));
    Settings().StatusStoreFlags = 0x3000 | 0xC000;
    TrackSnapshotCommand(vip, 1, 0);
    view->RunLayout();
    const ViewMapping* m = GetMasterMapping(vip, 0);
    EXPECT_GE(m->vm_First, 0);
    EXPECT_LT(m->vm_First, m->vm_Last);
    EXPECT_LE(m->vm_Last, vip->pi_Length);
    if (c.wantFirst >= 0) {
      EXPECT_EQ(m->vm_First, c.wantFirst);
      EXPECT_EQ(m->vm_Last, c.wantLast);
    }
    EXPECT_GE(vip->pi_VisibleStartChannels[0], 0);
    EXPECT_GT(vip->pi_VisibleEndChannels[0], vip->pi_VisibleStartChannels[0]);
    EXPECT_LE(vip->pi_VisibleEndChannels[0], vip->pi_Mode);
    Settings().StatusStoreFlags = 0xF000;
    CloseProjekt(vip, 0);
    ut::Pump();
  }
}

// A view restore with the width alone takes a width even from a stored
// section whose start is not before its end (the start stands for the
// width then); a wave project shows its stored value range where an
// arrangement shows its stored tracks, and an arrangement its own.
TEST_F(ViewTrackControlsTest, AViewRestoreTakesAStoredWidthAndAWavesValueRange) {
  struct Restore {
    int32_t zoom = Settings().ZoomStatusStoreFlags;
    ~Restore() { Settings().ZoomStatusStoreFlags = zoom; }
  } restore;
  struct Width {
    int32_t start, end;
    int64_t width;
  };
  for (const Width& c : {Width{1000, 21000, 20000}, Width{30000, 1000, 30000}, Width{30000, 30000, 30000}}) {
    SCOPED_TRACE(c.start);
    ProjektInfo* vip = Arrangement("width", 3, 44100, 400000);
    projectfile::StoredView v;
    v.zoomOnly = true;
    v.rec.SetI32(projectfile::ViewMemoryChunk::kPane, 0);
    v.rec.SetI32(projectfile::ViewMemoryChunk::kSlot, 1);
    v.rec.SetI32(8, 0);
    v.rec.SetI32(12, 3);
    v.rec.SetI32(16, c.start);
    v.rec.SetI32(20, c.end);
    v.rec.SetI32(24, 1);
    ApplyStoredViews(vip, {v});
    CVel4View* view = ShowArrangement(vip, 3);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(HasViewSnapshot(vip, 1));
    Settings().ZoomStatusStoreFlags = 0x1000;
    ViewSnapshotCommand(vip, 1, 0);
    view->RunLayout();
    const ViewMapping* m = GetMasterMapping(vip, 0);
    EXPECT_EQ(m->vm_Last - m->vm_First, c.width);
    CloseProjekt(vip, 0);
    ut::Pump();
  }

  ProjektInfo* wave = WaveWindow(200000);
  ASSERT_NE(wave, nullptr);
  CVel4View* view = ShowWhole(wave, 700, 400);
  ASSERT_NE(view, nullptr);
  ViewMapping* m = GetMasterMapping(wave, 0);
  struct Range {
    uint32_t options;
    float top, bottom;
  };
  for (const Range& c : {Range{0x4000, 16383, -16384}, Range{0x8000, 16383, -16384}, Range{0x1000, 32767, -32768}}) {
    SCOPED_TRACE(c.options);
    m->vm_ValueTop = 16383;
    m->vm_ValueBottom = -16384;
    ViewSnapshotCommand(wave, 0, 1);
    m->vm_ValueTop = 32767;
    m->vm_ValueBottom = -32768;
    Settings().ZoomStatusStoreFlags = static_cast<int32_t>(c.options);
    ViewSnapshotCommand(wave, 0, 0);
    EXPECT_EQ(m->vm_ValueTop, c.top);
    EXPECT_EQ(m->vm_ValueBottom, c.bottom);
  }

  // An arrangement's stored value range stands in the record's last two
  // words, its top first; one upside down is not taken.
  struct Stored {
    int32_t top, bottom;
    float wantTop, wantBottom;
  };
  for (const Stored& c : {Stored{16000, -8000, 16000, -8000}, Stored{-8000, 16000, 32767, -32768}}) {
    SCOPED_TRACE(c.top);
    ProjektInfo* vip = Arrangement("values", 3, 44100, 400000);
    projectfile::StoredView v;
    v.zoomOnly = true;
    v.rec.SetI32(projectfile::ViewMemoryChunk::kPane, 0);
    v.rec.SetI32(projectfile::ViewMemoryChunk::kSlot, 1);
    v.rec.SetI32(8, 0);
    v.rec.SetI32(12, 3);
    v.rec.SetI32(16, 1000);
    v.rec.SetI32(20, 21000);
    v.rec.SetI32(24, 1);
    v.rec.SetI32(64, c.top);
    v.rec.SetI32(68, c.bottom);
    ApplyStoredViews(vip, {v});
    CVel4View* shown = ShowArrangement(vip, 3);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(HasViewSnapshot(vip, 1));
    ViewMapping* values = GetMasterMapping(vip, 0);
    values->vm_ValueTop = 32767;
    values->vm_ValueBottom = -32768;
    Settings().ZoomStatusStoreFlags = 0x10000;
    ViewSnapshotCommand(vip, 1, 0);
    EXPECT_EQ(values->vm_ValueTop, c.wantTop);
    EXPECT_EQ(values->vm_ValueBottom, c.wantBottom);
    CloseProjekt(vip, 0);
    ut::Pump();
  }
}

// Every one of the sixteen snapshot commands reaches its own kind and slot:
// each slot stores its own section, and each restore brings back that
// slot's section, whichever slot was used last.
TEST_F(ViewTrackControlsTest, EachSnapshotCommandReachesItsOwnKindAndSlot) {
  ProjektInfo* vip = Arrangement("snapcmds", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  auto send = [&](UINT id) {
    ::SendMessage(w, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    ut::Pump();
  };
  const int32_t keptTrack = Settings().StatusStoreFlags, keptView = Settings().ZoomStatusStoreFlags;
  Settings().StatusStoreFlags = 0x3000;
  Settings().ZoomStatusStoreFlags = 0x3000;
  ViewMapping* m = GetMasterMapping(vip, 0);
  auto section = [&](int64_t first) {
    m->vm_First = first;
    m->vm_Last = first + 10000;
    ApplyPaneSection(vip, 0, 0, 0);
  };
  // Track-state slot k holds [1000 k, ...), view slot k [100000 + 1000 k, ...).
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    section(1000 * slot);
    send(33611 + slot);
    section(100000 + 1000 * slot);
    send(33615 + slot);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(HasTrackSnapshot(vip, k), k <= slot) << k;
      EXPECT_EQ(HasViewSnapshot(vip, k), k <= slot) << k;
    }
  }
  for (const int slot : {3, 0, 2, 1}) {
    SCOPED_TRACE(slot);
    section(300000);
    send(33619 + slot);
    EXPECT_EQ(m->vm_First, 1000 * slot) << "the track-state snapshot";
    section(300000);
    send(33623 + slot);
    EXPECT_EQ(m->vm_First, 100000 + 1000 * slot) << "the view snapshot";
  }
  Settings().StatusStoreFlags = keptTrack;
  Settings().ZoomStatusStoreFlags = keptView;
}

// The snapshot commands a menu or a key sends to the window: 33611..33618
// store track-state and view snapshots 1..4, 33619..33626 restore them.
TEST_F(ViewTrackControlsTest, TheSnapshotCommandsStoreAndRestoreThroughTheWindow) {
  ProjektInfo* vip = Arrangement("snapcmd", 3, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 3);
  const HWND w = view->m_hWnd;
  auto send = [&](UINT id) {
    ::SendMessage(w, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    ut::Pump();
  };
  Settings().StatusStoreFlags = 0x3041;
  Settings().ZoomStatusStoreFlags = 0x3000;
  Track(vip, 0)->si_MixFlags |= kTrackMute;
  send(33612);  // track-state snapshot 2
  EXPECT_TRUE(HasTrackSnapshot(vip, 1));
  EXPECT_FALSE(HasTrackSnapshot(vip, 0));
  Track(vip, 0)->si_MixFlags &= ~kTrackMute;
  send(33620);
  EXPECT_NE(Track(vip, 0)->si_MixFlags & kTrackMute, 0u);
  ViewMapping* m = GetMasterMapping(vip, 0);
  m->vm_First = 1000;
  m->vm_Last = 51000;
  ApplyPaneSection(vip, 0, 0, 0);
  send(33618);  // view snapshot 4
  EXPECT_TRUE(HasViewSnapshot(vip, 3));
  EXPECT_FALSE(HasViewSnapshot(vip, 0));
  m->vm_First = 200000;
  m->vm_Last = 300000;
  ApplyPaneSection(vip, 0, 0, 0);
  send(33626);
  EXPECT_EQ(m->vm_First, 1000);
  EXPECT_EQ(m->vm_Last, 51000);
  send(33623);  // an empty slot restores nothing
  EXPECT_EQ(m->vm_First, 1000);
  Settings().StatusStoreFlags = 0xF000;
  Settings().ZoomStatusStoreFlags = 0x1000;
}

// The channel buttons of a wave project choose the one channel to process
// through the menu's command: left and right exclude each other, a second
// click switches back, a double click is two presses, the buttons show
// the choice, and a press on them marks nothing. A mono file cannot
// choose; an arrangement has no such buttons.
TEST_F(ViewTrackControlsTest, TheChannelButtonsOfAWaveProjectChooseOneChannelThroughTheMenuCommand) {
  // The program's redraw after an edit, as its start installs it.
  const ArrangementEditHooks hooks = GetArrangementEditHooks();
  InstallArrangementViewHooks();
  struct Restore {
    ArrangementEditHooks saved;
    ~Restore() { GetArrangementEditHooks() = saved; }
  } restore{hooks};
  ProjektInfo* wave = Wave("stereo", 100000, 44100, 16, kSiRam | kSiStereo, 2);
  CVel4View* view = Show(wave);
  const HWND w = view->m_hWnd;
  ViewButtonGroups* g = GetViewButtons(wave);
  ViewButton* left = &g->headerRow[7];
  ViewButton* right = &g->headerRow[8];
  ASSERT_GT(left->height, 0);
  ASSERT_GT(right->height, 0);
  EXPECT_LT(left->x + left->width, right->x);
  const RangeInfo range = wave->pi_RangeInfo;
  auto press = [&](const ViewButton* b, bool twice) {
    ut::Advance(1000);
    const POINT at{b->x + 3, b->y + 3};
    if (twice) {
      ut::DoubleClick(w, at);
    } else {
      ut::Click(w, at);
    }
    ut::Pump();
    ::UpdateWindow(w);
    ut::Pump();
  };
  struct Case {
    ViewButton* button;
    bool twice;
    uint32_t flags;
  };
  for (const Case& c : {Case{left, false, 0x800}, Case{right, false, 0x1000}, Case{right, false, 0},
                        Case{left, true, 0}, Case{right, false, 0x1000}, Case{left, false, 0x800}}) {
    SCOPED_TRACE(c.button == left ? "left" : "right");
    press(c.button, c.twice);
    EXPECT_EQ(wave->pi_Flags2 & 0x1800, c.flags);
    EXPECT_EQ(Checked(wave, 33834, nullptr), c.flags == 0x800 ? 1 : 0);
    EXPECT_EQ((left->flags & kViewButtonChecked) != 0, c.flags == 0x800);
    EXPECT_EQ((right->flags & kViewButtonChecked) != 0, c.flags == 0x1000);
  }
  ut::SaveSnapshot(ut::Snapshot(w), "channel-left-only");
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, range.ri_Left);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Right, range.ri_Right);

  ProjektInfo* mono = Wave("mono", 100000, 44100, 16, kSiRam, 1);
  CVel4View* monoView = Show(mono);
  ViewButton* monoLeft = &GetViewButtons(mono)->headerRow[7];
  ASSERT_GT(monoLeft->height, 0);
  ut::Advance(1000);
  ut::Click(monoView->m_hWnd, POINT{monoLeft->x + 3, monoLeft->y + 3});
  ut::Pump();
  EXPECT_EQ(mono->pi_Flags2 & 0x1800, 0u) << "one channel has nothing to choose";

  ProjektInfo* vip = Arrangement("channels", 2, 44100, 400000);
  (void)ShowArrangement(vip, 2);
  EXPECT_EQ(GetViewButtons(vip)->headerRow[7].height, 0);
  EXPECT_EQ(GetViewButtons(vip)->headerRow[8].height, 0);
}

// The time fields of a window (range start, length, end): a double click
// opens the editor on the field's position in the project's unit; Enter,
// Alt+Enter, the focus leaving or a second double click on the field take
// the typed position by the field's rules, Escape and a text that is no
// time leave the range as it was. No change takes an undo step or marks
// the project changed.
TEST_F(ViewTrackControlsTest, ATypedTimeMovesTheRangeByItsFieldAndBadTextKeepsIt) {
  Settings().TimeDisplays.count[0] = 3;
  const int32_t kinds[5] = {0, 1, 2, 3, 8};
  std::copy(std::begin(kinds), std::end(kinds), Settings().TimeDisplays.rows[0]);
  ProjektInfo* wave = Wave("fields", 100000, 44100, 16, kSiRam, 1);
  ProjektInfo* vip = Arrangement("fields", 2, 44100, 100000);
  enum Close { kEnter, kAltEnter, kEscape, kFocusLeaves, kSameFieldAgain };
  struct Case {
    const char* what;
    bool arrangement;
    int unit;               // pi_TimeUnit
    int64_t left, right;    // the range before
    int field;              // 0 start, 1 length, 2 end
    const char* shown;      // the editor's text at the open
    const char* typed;
    Close close;
    int64_t wantLeft, wantRight;
  };
  const Case cases[] = {
      {"start", false, 1, 1000, 5000, 0, "1000", "2000", kEnter, 2000, 5000},
      {"start after the end: ends in order", false, 1, 1000, 5000, 0, "1000", "9000", kEnter, 5000, 9000},
      {"start with Alt keeps the length", false, 1, 1000, 5000, 0, "1000", "2000", kAltEnter, 2000, 6000},
      {"negative start: cursor at the end", false, 1, 1000, 5000, 0, "1000", "-1500", kEnter, 5000, 5000},
      {"a minus counts back from the start", false, 1, 1000, 5000, 0, "1000", "-5", kEnter, 995, 5000},
      {"a plus counts on from the start", false, 1, 1000, 5000, 0, "1000", "+500", kEnter, 1500, 5000},
      {"a plus lengthens the length", false, 1, 1000, 5000, 1, "4000", "+500", kEnter, 1000, 5500},
      {"a plus counts on from the end", false, 1, 1000, 5000, 2, "5000", "+1000", kEnter, 1000, 6000},
      {"a minus counts back in milliseconds", false, 2, 44100, 88200, 0, "1000", "-500", kEnter, 22050, 88200},
      {"a plus with no number keeps the range", false, 1, 1000, 5000, 0, "1000", "+x", kEnter, 1000, 5000},
      {"a plus beyond any length holds the end to the project", false, 2, 44100, 88200, 2, "2000",
       "+999999999999999999", kEnter, 44100, 100000},
      {"a bar beyond any length holds the end to the project", false, 6, 0, 44100, 2, "1.3.000",
       "999999999999999999.1.000", kEnter, 0, 100000},
      {"a cursor moves", false, 1, 3000, 3000, 0, "3000", "7000", kEnter, 7000, 7000},
      {"length", false, 1, 1000, 5000, 1, "4000", "500", kEnter, 1000, 1500},
      {"length with Alt ends at the end", false, 1, 1000, 5000, 1, "4000", "500", kAltEnter, 4500, 5000},
      {"negative length counts back from the end", false, 1, 1000, 5000, 1, "4000", "-1500", kEnter, 3500, 5000},
      {"end", false, 1, 1000, 5000, 2, "5000", "8000", kEnter, 1000, 8000},
      {"end before the start: ends in order", false, 1, 1000, 5000, 2, "5000", "500", kEnter, 500, 1000},
      {"end with Alt keeps the length", false, 1, 1000, 5000, 2, "5000", "8000", kAltEnter, 4000, 8000},
      {"negative end: cursor at the start", false, 1, 1000, 5000, 2, "5000", "-1", kEnter, 1000, 1000},
      {"end beyond the project is held to it", false, 1, 1000, 5000, 2, "5000", "250000", kEnter, 1000, 100000},
      {"Escape keeps the range", false, 1, 1000, 5000, 0, "1000", "2000", kEscape, 1000, 5000},
      {"no number keeps the range", false, 1, 1000, 5000, 0, "1000", "12x", kEnter, 1000, 5000},
      {"an empty text keeps the range", false, 1, 1000, 5000, 1, "4000", "", kEnter, 1000, 5000},
      {"the focus leaving takes the text", false, 1, 1000, 5000, 0, "1000", "3000", kFocusLeaves, 3000, 5000},
      {"the same field again takes the text", false, 1, 1000, 5000, 0, "1000", "2500", kSameFieldAgain, 2500, 5000},
      {"milliseconds", false, 2, 44100, 88200, 1, "1000", "500", kEnter, 44100, 66150},
      {"a clock text", false, 17, 0, 44100, 2, "00:00:01.000", "00:00:02.000", kEnter, 0, 88200},
      {"bars, beats and ticks", false, 6, 0, 44100, 2, "1.3.000", "1.3.192", kEnter, 0, 55125},
      {"a clock text that is no time", false, 17, 0, 44100, 2, "00:00:01.000", "1:2:3:4", kEnter, 0, 44100},
      {"an arrangement's field", true, 1, 1000, 5000, 2, "5000", "6000", kEnter, 1000, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = c.arrangement ? vip : wave;
    // Wide enough that the third field stands beside the six pane buttons
    // and the track headers.
    CVel4View* view = c.arrangement ? ShowArrangement(vip, 2, 720) : Show(wave, 600, 300);
    const HWND w = view->m_hWnd;
    p->pi_TimeUnit = c.unit;
    SetRangeBounds(p, c.left, c.right);
    ut::Pump();
    view->RunLayout();
    const int undo = p->pi_UndoCount, modified = p->pi_Modified;
    ViewButton* field = &GetViewButtons(p)->timeField[0][c.field];
    ASSERT_GT(field->height, 0);
    const POINT at{field->x + 5, field->y + 5};
    ut::Advance(1000);
    ut::DoubleClick(w, at);
    ut::Pump();
    HWND edit = GetTimeEditorWindow();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetEditedTimeField(p), field);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.left) << "the press of the double click marked nothing";
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.right);
    char text[64] = {};
    ::GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, c.shown);
    EXPECT_EQ(::GetFocus(), edit) << "the editor takes the keys";
    ::SetWindowText(edit, c.typed);
    ut::Pump();
    switch (c.close) {
      case kEnter:
        ut::Key(VK_RETURN);
        break;
      case kAltEnter:
        ut::Key(VK_RETURN, ut::kAlt);
        break;
      case kEscape:
        ut::Key(VK_ESCAPE);
        break;
      case kFocusLeaves:
        ::SetFocus(w);
        break;
      case kSameFieldAgain:
        ut::Advance(1000);
        (void)OpenTimeFieldEditor(p, c.field, 0);
        break;
    }
    ut::Pump();
    EXPECT_EQ(GetTimeEditorWindow(), nullptr) << "the editor closed";
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.wantLeft);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.wantRight);
    EXPECT_EQ(p->pi_UndoCount, undo);
    EXPECT_EQ(p->pi_Modified, modified);
  }

  // Typed keys are the editor's, not the frame's shortcuts (here "2" and
  // "0" zoom, Enter plays): "2000" and Enter set the start, the section
  // stays where it was.
  CVel4View* view = Show(wave, 600, 300);
  wave->pi_TimeUnit = 1;
  SetRangeBounds(wave, 1000, 5000);
  ut::Pump();
  view->RunLayout();
  const ACCEL keys[] = {{FVIRTKEY, '2', 32772}, {FVIRTKEY, '0', 32774}, {FVIRTKEY, VK_RETURN, 32957}};
  HACCEL table = ::CreateAcceleratorTable(keys, 3);
  frame_->m_hAccelTable = table;
  const ViewMapping section = *GetMasterMapping(wave, 0);
  const ViewButton& start = GetViewButtons(wave)->timeField[0][0];
  ut::Advance(1000);
  ut::DoubleClick(view->m_hWnd, POINT{start.x + 5, start.y + 5});
  ut::Pump();
  ASSERT_NE(GetTimeEditorWindow(), nullptr);
  for (int vk : {'2', '0', '0', '0'}) ut::Key(vk);
  char typed[64] = {};
  ::GetWindowText(GetTimeEditorWindow(), typed, sizeof typed);
  EXPECT_STREQ(typed, "2000");
  ut::Key(VK_RETURN);
  ut::Pump();
  frame_->m_hAccelTable = nullptr;
  ::DestroyAcceleratorTable(table);
  EXPECT_EQ(GetTimeEditorWindow(), nullptr);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 2000);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 5000);
  EXPECT_EQ(GetMasterMapping(wave, 0)->vm_First, section.vm_First);
  EXPECT_EQ(GetMasterMapping(wave, 0)->vm_Last, section.vm_Last);
}

// The CD fields count from the start field's position: from the first
// track start, to the project's end, into the current track (inside a
// pause: to the next track start, negative), to the current track's end (a
// pause ends it; inside a pause negative). A typed value stands for a
// position counted the same way and moves the cursor or the range.
TEST_F(ViewTrackControlsTest, TheCdFieldsCountFromTheTrackAroundThePositionAndATypedCountMovesTheRange) {
  Settings().TimeDisplays.count[0] = 4;
  const int32_t kinds[5] = {18, 19, 20, 21, 0};
  std::copy(std::begin(kinds), std::end(kinds), Settings().TimeDisplays.rows[0]);
  ProjektInfo* wave = Wave("cd", 441000, 44100, 16, kSiRam, 1);
  wave->pi_TimeUnit = 1;
  // Track 1 at 44100, its pause from 176400, track 2 at 220500.
  ASSERT_NE(AddCdMarker(wave, 220500, 0, "two"), nullptr);
  ASSERT_NE(AddCdMarker(wave, 44100, 0, "one"), nullptr);
  ASSERT_NE(AddCdMarker(wave, 176400, 2, ""), nullptr);
  SortMarkersAndNumberCdTracks(wave);
  MarkerListEntry* at = nullptr;
  EXPECT_EQ(GetCdTrackStart(wave, 220499, &at, 0), 44100);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->ml_Number, 1);
  EXPECT_EQ(GetCdTrackStart(wave, 220500, &at, 0), 220500) << "a track starts at its marker";
  EXPECT_EQ(GetCdTrackStart(wave, 44099, &at, 0), 0);
  EXPECT_EQ(at, nullptr);

  struct Shown {
    const char* what;
    int64_t left, right;
    const char* texts[4];  // fields 18, 19, 20, 21
  };
  const Shown shown[] = {
      {"inside track 1", 100000, 100000, {"55900", "341000", "55900", "76400"}},
      {"a range counts from its start", 100000, 150000, {"55900", "341000", "55900", "76400"}},
      {"inside the pause", 200000, 200000, {"155900", "241000", "-20500", "-20500"}},
      {"inside track 2, the last", 300000, 300000, {"255900", "141000", "79500", "141000"}},
      {"before the CD start", 10000, 10000, {"-34100", "431000", "10000", "34100"}},
  };
  for (const Shown& c : shown) {
    SCOPED_TRACE(c.what);
    SetRangeBounds(wave, c.left, c.right);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(GetTimeDisplayFieldText(wave, 18 + k), c.texts[k]) << "field " << 18 + k;
  }

  enum Close { kEnter, kAltEnter };
  struct Typed {
    const char* what;
    int64_t left, right;
    int field;           // 0..3: kinds 18..21
    const char* opened;  // the editor's text at the open
    const char* typed;
    Close close;
    int64_t wantLeft, wantRight;
  };
  const Typed typed[] = {
      {"into the track: a cursor moves", 100000, 100000, 2, "55900", "1000", kEnter, 45100, 45100},
      {"to the track's end", 100000, 100000, 3, "76400", "400", kEnter, 176000, 176000},
      {"from the CD start", 100000, 100000, 0, "55900", "0", kEnter, 44100, 44100},
      {"to the CD end", 100000, 100000, 1, "341000", "41000", kEnter, 400000, 400000},
      {"a range takes a new start", 100000, 150000, 2, "55900", "1000", kEnter, 45100, 150000},
      {"a position after the range's end ends it", 100000, 150000, 1, "341000", "1000", kEnter, 150000, 440000},
      {"Alt keeps the length", 100000, 150000, 0, "55900", "0", kAltEnter, 44100, 94100},
      {"in the pause a negative count opens as 0, counting from the next track", 200000, 200000, 2, "0", "100",
       kEnter, 220600, 220600},
      {"before the project's start: the cursor at the range's end", 100000, 150000, 1, "341000", "500000", kEnter,
       150000, 150000},
  };
  CVel4View* view = Show(wave, 900, 300);
  const HWND w = view->m_hWnd;
  for (const Typed& c : typed) {
    SCOPED_TRACE(c.what);
    SetRangeBounds(wave, c.left, c.right);
    ut::Pump();
    view->RunLayout();
    ViewButton* field = &GetViewButtons(wave)->timeField[0][c.field];
    ASSERT_GT(field->height, 0);
    ut::Advance(1000);
    ut::DoubleClick(w, POINT{field->x + 5, field->y + 5});
    ut::Pump();
    HWND edit = GetTimeEditorWindow();
    ASSERT_NE(edit, nullptr);
    char text[64] = {};
    ::GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, c.opened);
    ::SetWindowText(edit, c.typed);
    ut::Pump();
    ut::Key(VK_RETURN, c.close == kAltEnter ? ut::kAlt : ut::kNone);
    ut::Pump();
    EXPECT_EQ(GetTimeEditorWindow(), nullptr);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Left, c.wantLeft);
    EXPECT_EQ(wave->pi_RangeInfo.ri_Right, c.wantRight);
  }
}

// Which fields a pane shows: group 0 in pane 0; none with the view option
// 0x20000; a window holding its panes shows group 2 in pane 0 and group 1
// in pane 1. The fields follow the channel buttons, and the first that
// would reach the zoom buttons is hidden with all after it.
TEST_F(ViewTrackControlsTest, TheTimeFieldsFollowTheirGroupAndStopBeforeTheZoomButtons) {
  TimeDisplayRows& rows = Settings().TimeDisplays;
  rows.count[0] = 3;
  rows.count[1] = 2;
  rows.count[2] = 5;
  const int32_t kinds[3][5] = {{0, 1, 2, 0, 0}, {2, 0, 0, 0, 0}, {1, 2, 0, 22, 3}};
  for (int g = 0; g < 3; ++g) std::copy(std::begin(kinds[g]), std::end(kinds[g]), rows.rows[g]);
  ProjektInfo* wave = Wave("groups", 100000, 44100, 16, kSiRam | kSiStereo, 2);
  uint32_t* words = ViewOptionWords();
  const uint32_t word = words[wave->pi_ViewOptionSet];
  struct Restore {
    uint32_t* at;
    uint32_t word;
    ~Restore() { *at = word; }
  } restore{&words[wave->pi_ViewOptionSet], word};
  struct Case {
    const char* what;
    int width;
    int panes;
    bool held;     // pi_Flags 0x100000
    bool noFields; // view option 0x20000
    int shown[3];  // fields shown per pane
    int group[3];
  };
  const Case cases[] = {
      {"one pane", 900, 1, false, false, {3, 0, 0}, {0, -1, -1}},
      {"narrow: the zoom buttons stop the row", 330, 1, false, false, {1, 0, 0}, {0, -1, -1}},
      {"two panes", 900, 2, false, false, {3, 0, 0}, {0, -1, -1}},
      {"held panes", 900, 2, true, false, {5, 2, 0}, {2, 1, -1}},
      {"held panes in a narrower window", 600, 2, true, false, {3, 2, 0}, {2, 1, -1}},
      {"none", 900, 2, true, true, {0, 0, 0}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    words[wave->pi_ViewOptionSet] = c.noFields ? word | 0x20000 : word & ~0x20000u;
    wave->pi_Flags = c.held ? wave->pi_Flags | 0x100000 : wave->pi_Flags & ~0x100000u;
    wave->pi_Displays = c.panes;
    CVel4View* view = Show(wave, c.width, 400);
    const ViewButtonGroups* g = GetViewButtons(wave);
    const ViewButton& right = g->headerRow[8];
    ASSERT_GT(right.height, 0);
    for (int pane = 0; pane < 3; ++pane) {
      SCOPED_TRACE(pane);
      EXPECT_EQ(GetTimeFieldGroup(wave, pane), pane < c.panes ? c.group[pane] : -1);
      int shown = 0;
      int zoomLeft = view->Layout().panes[pane].right;
      for (int kind = 0; kind < kPaneButtonKinds; ++kind) {
        if (g->pane[kind][pane].height > 0) zoomLeft = std::min<int>(zoomLeft, g->pane[kind][pane].x);
      }
      for (int k = 0; k < kTimeFieldsPerGroup; ++k) {
        const ViewButton& f = g->timeField[pane][k];
        if (f.height <= 0) continue;
        ++shown;
        EXPECT_EQ(g->timeFieldKind[pane][k], kinds[c.group[pane]][k]);
        EXPECT_LT(f.x + f.width, zoomLeft);
        // 120 x 16 px, 10 px apart, on the button row's last row but one,
        // from 2 px right of pane 0's channel buttons or 1 px inside the row.
        const RECT row = PaneButtonRow(view->Layout().panes[pane]);
        const int first = pane == 0 ? right.x + right.width + 2 : row.left + 1;
        EXPECT_EQ(f.x, first + 130 * k);
        EXPECT_EQ(f.y, row.bottom - 17);
        EXPECT_EQ(f.width, 120);
        EXPECT_EQ(f.height, 16);
        EXPECT_EQ(f.flags, 0x140u);
        if (pane == 0) {
          EXPECT_GT(f.x, right.x + right.width) << "right of the channel buttons";
        }
        int group = -2, field = -1, at = -1;
        EXPECT_EQ(TimeFieldButtonAt(wave, f.x + 2, f.y + 2, &group, &field, &at), 1);
        EXPECT_EQ(group, c.group[pane]);
        EXPECT_EQ(field, k);
        EXPECT_EQ(at, pane);
      }
      EXPECT_EQ(shown, c.shown[pane]);
    }
  }
  // The last field shown ends at least a pixel left of the zoom buttons:
  // a pane a pixel narrower than that for the third field shows two.
  words[wave->pi_ViewOptionSet] = word & ~0x20000u;
  wave->pi_Flags &= ~0x100000u;
  wave->pi_Displays = 1;
  CVel4View* wide = Show(wave, 900, 400);
  ViewButtonGroups* g = GetViewButtons(wave);
  const RECT whole = wide->Layout().panes[0];
  const int first = g->headerRow[8].x + g->headerRow[8].width + 2;
  int zoomInset = 0;  // from the pane's right end to the zoom buttons' left
  for (int kind = 0; kind < kPaneButtonKinds; ++kind) {
    if (g->pane[kind][0].height > 0) zoomInset = std::max<int>(zoomInset, whole.right - g->pane[kind][0].x);
  }
  const int fits = first + 2 * 130 + 120 + 1 + zoomInset;  // the right end where the third just fits
  for (const int end : {fits, fits - 1}) {
    SCOPED_TRACE(testing::Message() << "a pane ending at " << end);
    const RECT pane{whole.left, whole.top, end, whole.bottom};
    PlacePaneButtons(wave, &pane, 1);
    PlaceTimeFields(wave, &pane, 1);
    EXPECT_EQ(g->timeField[0][1].height, 16);
    EXPECT_EQ(g->timeField[0][2].height > 0, end == fits);
  }
  // A button row needs more than 2 px above the fields' 16.
  int tried = 0;
  for (int height = 1; height <= 80; ++height) {
    const RECT pane{whole.left, whole.bottom - height, whole.right, whole.bottom};
    const RECT row = PaneButtonRow(pane);
    const int room = row.bottom - row.top;
    if (room != 18 && room != 19) continue;
    SCOPED_TRACE(testing::Message() << "a button row of " << room << " px");
    ++tried;
    PlaceTimeFields(wave, &pane, 1);
    EXPECT_EQ(g->timeField[0][0].height > 0, room == 19);
  }
  EXPECT_EQ(tried, 2) << "both rows were laid out";
  // Drawn into a DC the caller gives, the fields are painted sunken there:
  // black over white round the field, grey inside that.
  wide->RunLayout();
  const ViewButton& f = g->timeField[0][0];
  ASSERT_GT(f.height, 0);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, f.x + f.width + 10, f.y + f.height + 10);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  const RECT all{0, 0, f.x + f.width + 10, f.y + f.height + 10};
  HBRUSH magenta = ::CreateSolidBrush(0xFF00FF);
  ::FillRect(dc, &all, magenta);
  ::DeleteObject(magenta);
  DrawTimeFields(wave, 0, dc);
  EXPECT_EQ(::GetPixel(dc, f.x, f.y), 0x000000u);
  EXPECT_EQ(::GetPixel(dc, f.x + f.width, f.y + f.height), 0xFFFFFFu);
  EXPECT_EQ(::GetPixel(dc, f.x + 1, f.y + 1), 0x808080u);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
}

// The mixer's switch groups through the header clicks: a track of a mute
// (solo, record) group switches the whole group and an inverted member the
// other way; an exclusive click leaves the groups alone. Undo gives back
// the mutes and solos as they were.
TEST_F(ViewTrackControlsTest, AGroupSwitchesTogetherAndItsInvertedMemberTheOtherWay) {
  ProjektInfo* vip = Arrangement("groups", 4, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 4);
  const HWND w = view->m_hWnd;
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 0), kSwitchGroupMute, 1, false));
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 1), kSwitchGroupMute, 1, false));
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 3), kSwitchGroupMute, 1, true));
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 1), kSwitchGroupSolo, 2, false));
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 2), kSwitchGroupSolo, 2, false));
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 0), kSwitchGroupRecord, 3, false));
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 2), kSwitchGroupRecord, 3, false));
  EXPECT_FALSE(SetSwitchGroup(Track(vip, 2), kSwitchGroupRecord, 128, false)) << "groups end at 127";
  EXPECT_FALSE(SetSwitchGroup(Track(vip, 2), 300, 1, false)) << "no such switch";
  bool inverted = false;
  EXPECT_EQ(GetSwitchGroup(vip, Track(vip, 3), kSwitchGroupMute, false, &inverted), 1);
  EXPECT_TRUE(inverted);
  EXPECT_EQ(GetSwitchGroup(vip, Track(vip, 3), kSwitchGroupMute, true, nullptr), 0x81);
  // Left and right of one device: both may record.
  Track(vip, 0)->si_InputMode = 1;
  Track(vip, 2)->si_InputMode = 2;
  auto header = [&](int track) {
    const ViewMapping& m = Track(vip, track)->si_Views[0];
    return RECT{view->Layout().client.left, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height};
  };
  struct Case {
    const char* what;
    int track, which;  // 0 mute, 1 solo, 2 record
    bool exclusive;
    uint32_t before[4], after[4];
  };
  const Case cases[] = {
      {"the group mutes, its inverted member unmutes", 0, 0, false, {0, 0, 0, 0x1}, {0x1, 0x1, 0, 0}},
      {"and the other way", 1, 0, false, {0x1, 0x1, 0, 0}, {0, 0, 0, 0x1}},
      {"the inverted member muted: the others unmute", 3, 0, false, {0x1, 0x1, 0, 0}, {0, 0, 0, 0x1}},
      {"an exclusive click leaves the group alone", 1, 0, true, {0, 0, 0x1, 0x1}, {0, 0x1, 0, 0}},
      {"a track of no group", 2, 0, false, {0, 0, 0, 0}, {0, 0, 0x1, 0}},
      {"a solo group", 2, 1, false, {0, 0, 0, 0}, {0, 0x4, 0x4, 0}},
      {"a record group", 0, 2, false, {0, 0, 0, 0}, {0x100, 0, 0x100, 0}},
      {"disarmed together", 2, 2, false, {0x100, 0, 0x100, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)SetOptionValue(63, c.exclusive ? 1 : 0);
    for (int i = 0; i < 4; ++i) Track(vip, i)->si_MixFlags = (Track(vip, i)->si_MixFlags & ~0x105u) | c.before[i];
    ApplySoloState(vip);
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const int undo = vip->pi_UndoCount;
    const RECT sw = TrackHeaderSwitchRect(header(c.track), c.which);
    ut::Advance(1000);
    ut::Click(w, POINT{sw.left + 2, sw.top + 2}, ut::kLeft, c.exclusive ? ut::kShift : ut::kNone);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Track(vip, i)->si_MixFlags & 0x105u, c.after[i]) << i;
    EXPECT_EQ(vip->pi_UndoCount, undo + 1);
    if (c.which < 2) {
      EXPECT_EQ(IsMuteIndicatorOn(vip), (c.after[0] | c.after[1] | c.after[2] | c.after[3]) & 0x1);
      ASSERT_GE(UndoProjektStep(vip, 0), 0);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(Track(vip, i)->si_MixFlags & 0x105u, c.before[i]) << i;
    }
  }
  (void)SetOptionValue(63, 0);
}

// The input switches: the first only goes off (the track's, every track's
// with exclusive, its input group's); the second toggles, never on a bus
// track, one undo step each; a mute switched off with state -2 takes the
// second input switch of each track it switched (a mute group's too).
TEST_F(ViewTrackControlsTest, TheInputSwitchesGoOffByTrackGroupOrAllAndTheSecondOneIsUndone) {
  ProjektInfo* vip = Arrangement("inputs", 4, 44100, 400000);
  (void)ShowArrangement(vip, 4);
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 1), kSwitchGroupInput, 5, false));
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 3), kSwitchGroupInput, 5, false));
  struct Case {
    const char* what;
    int track, exclusive;
    int before[4], after[4];
    int turnedOff;
  };
  const Case cases[] = {
      {"the track", 0, 0, {1, 1, 1, 1}, {0, 1, 1, 1}, 1},
      {"its input group", 1, 0, {1, 1, 1, 1}, {1, 0, 1, 0}, 2},
      {"every track", 2, 1, {1, 1, 0, 1}, {0, 0, 0, 0}, 3},
      {"already off", 0, 0, {0, 1, 1, 1}, {0, 1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 4; ++i) Track(vip, i)->si_InputSwitch = c.before[i];
    EXPECT_EQ(SetTrackInputSwitch(vip, c.track, c.exclusive, 1), c.turnedOff);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Track(vip, i)->si_InputSwitch, c.after[i]) << i;
  }
  EXPECT_EQ(SetTrackInputSwitch(vip, 4, 0, 1), -1);

  // The second switch: on, off by toggling, undone step by step.
  SampleInfo* t = Track(vip, 2);
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
  int undo = vip->pi_UndoCount;
  EXPECT_EQ(SetTrackInputSwitch2(vip, 2, -1), 1);
  EXPECT_NE(t->si_TrackFlags & kTrackSecondInputSwitch, 0u);
  EXPECT_EQ(SetTrackInputSwitch2(vip, 2, 1), 1) << "already on: no step";
  EXPECT_EQ(vip->pi_UndoCount, undo + 1);
  ASSERT_GE(UndoProjektStep(vip, 0), 0);
  EXPECT_EQ(t->si_TrackFlags & kTrackSecondInputSwitch, 0u);
  Track(vip, 3)->si_TrackFlags |= kBusSubmix;
  EXPECT_EQ(SetTrackInputSwitch2(vip, 3, 1), -1);
  EXPECT_EQ(Track(vip, 3)->si_TrackFlags & kTrackSecondInputSwitch, 0u) << "never on a bus track";
  Track(vip, 3)->si_TrackFlags &= ~kBusSubmix;

  // Mute off with state -2 in a mute group: the switched tracks lose the
  // second input switch, the track outside the group keeps it.
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 0), kSwitchGroupMute, 1, false));
  ASSERT_TRUE(SetSwitchGroup(Track(vip, 1), kSwitchGroupMute, 1, false));
  for (int i = 0; i < 4; ++i) {
    Track(vip, i)->si_MixFlags |= kTrackMute;
    Track(vip, i)->si_TrackFlags |= kTrackSecondInputSwitch;
  }
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
  undo = vip->pi_UndoCount;
  EXPECT_EQ(SwitchTrackMute(vip, 0, false, kMuteOffAndSecondInput, true), 0);
  for (int i = 0; i < 4; ++i) {
    const bool switched = i < 2;
    EXPECT_EQ((Track(vip, i)->si_MixFlags & kTrackMute) != 0, !switched) << i;
    EXPECT_EQ((Track(vip, i)->si_TrackFlags & kTrackSecondInputSwitch) != 0, !switched) << i;
  }
  EXPECT_EQ(vip->pi_UndoCount, undo + 1);

  // A linked pair outside the group: the partner loses its second input
  // switch with the track, the group's tracks keep theirs.
  Track(vip, 2)->si_Flags |= kSiLeftTrack | kTrackStereoLinked;
  Track(vip, 3)->si_Flags |= kSiRightTrack | kTrackStereoLinked;
  for (int i = 0; i < 4; ++i) {
    Track(vip, i)->si_MixFlags |= kTrackMute;
    Track(vip, i)->si_TrackFlags |= kTrackSecondInputSwitch;
  }
  (void)SwitchTrackMute(vip, 2, false, kMuteOffAndSecondInput, true);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ((Track(vip, i)->si_TrackFlags & kTrackSecondInputSwitch) != 0, i < 2) << "pair, track " << i;
  }
  Track(vip, 2)->si_Flags &= ~(kSiLeftTrack | kTrackStereoLinked);
  Track(vip, 3)->si_Flags &= ~(kSiRightTrack | kTrackStereoLinked);
}

// The output-device items of the popups: one per device (numbered by its
// first channel) or one per channel, ids from 34000, a new column every 40
// items, at most 128; the submix buses after the track behind a separator
// (or in a column of their own), the one the track feeds checked.
TEST_F(ViewTrackControlsTest, TheOutputItemsStartANewColumnEvery40AndTheBusesFollow) {
  struct Restore {
    ~Restore() { audio::SetWaveDevices({}); }
  } restore;
  struct Case {
    const char* what;
    int devices;
    uint32_t flags;
    int items;
    const char* first;
    const char* fourth;
  };
  const Case cases[] = {
      {"60 devices", 60, 0, 60, " 1.  Null output", " 7.  Null output"},
      {"one per channel", 60, kDeviceListChannels, 120, " 1L.  Null output", " 2R.  Null output"},
      {"no more than 128", 70, kDeviceListChannels, 128, " 1L.  Null output", " 2R.  Null output"},
      {"none", 0, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    audio::WaveDeviceList list;
    for (int i = 0; i < c.devices; ++i) list.outputs.push_back(audio::MakeNullOutput());
    list.inputs.push_back(audio::MakeNullInput());
    audio::SetWaveDevices(list);
    HMENU menu = ::CreatePopupMenu();
    EXPECT_EQ(AppendOutputDeviceItems(menu, nullptr, c.flags), c.items);
    ASSERT_EQ(::GetMenuItemCount(menu), c.items);
    for (int i = 0; i < c.items; ++i) {
      EXPECT_EQ(::GetMenuItemID(menu, i), 34000u + static_cast<UINT>(i)) << i;
      const bool columnStart = i > 0 && i % 40 == 0;
      EXPECT_EQ((::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_MENUBARBREAK) != 0, columnStart) << i;
    }
    if (c.items > 3) {
      char text[64] = {};
      ::GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
      EXPECT_STREQ(text, c.first);
      ::GetMenuString(menu, 3, text, sizeof text, MF_BYPOSITION);
      EXPECT_STREQ(text, c.fourth);
    }
    ::DestroyMenu(menu);
  }

  // Buses: tracks 3 and 4 (one named) after track 1, which feeds track 4.
  ProjektInfo* vip = Arrangement("buses", 4, 44100, 400000);
  while (vip->pi_Mode < 4) ASSERT_NE(CreateTrackLike(vip, Track(vip, 0)), nullptr);
  Track(vip, 2)->si_TrackFlags |= kBusSubmix;
  Track(vip, 3)->si_TrackFlags |= kBusSubmix;
  std::snprintf(Track(vip, 2)->si_TrackName, sizeof Track(vip, 2)->si_TrackName, "%s", "Drums");
  Track(vip, 3)->si_TrackName[0] = '\0';
  struct Bus {
    const char* what;
    int before;  // items already in the menu
    int after;
    int checked;
    bool separator;
  };
  for (const Bus& b : {Bus{"behind a separator", 3, 0, 3, true}, Bus{"a column of their own", 39, 0, -1, false},
                       Bus{"none after the last track", 3, 3, -1, false}}) {
    SCOPED_TRACE(b.what);
    HMENU menu = ::CreatePopupMenu();
    for (int i = 0; i < b.before; ++i) ::AppendMenu(menu, MF_STRING, 100 + i, "x");
    const int added = AppendSubmixBusItems(menu, vip, b.after, b.checked);
    if (b.after == 3) {
      EXPECT_EQ(added, 0);
      EXPECT_EQ(::GetMenuItemCount(menu), b.before);
      ::DestroyMenu(menu);
      continue;
    }
    ASSERT_EQ(added, 2);
    const int first = b.before + (b.separator ? 1 : 0);
    ASSERT_EQ(::GetMenuItemCount(menu), first + 2);
    if (b.separator) {
      EXPECT_NE(::GetMenuState(menu, static_cast<UINT>(b.before), MF_BYPOSITION) & MF_SEPARATOR, 0u);
    } else {
      EXPECT_NE(::GetMenuState(menu, static_cast<UINT>(first), MF_BYPOSITION) & MF_MENUBARBREAK, 0u);
    }
    char text[64] = {};
    ::GetMenuString(menu, static_cast<UINT>(first), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, " 3: Drums");
    ::GetMenuString(menu, static_cast<UINT>(first + 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, " 4: (Submix Bus 2)");
    EXPECT_EQ(::GetMenuItemID(menu, first), 36400u);
    EXPECT_EQ(::GetMenuItemID(menu, first + 1), 36401u);
    EXPECT_EQ((::GetMenuState(menu, static_cast<UINT>(first + 1), MF_BYPOSITION) & MF_CHECKED) != 0, b.checked == 3);
    ::DestroyMenu(menu);
  }
}

// The output popup as a user takes it: the devices listed, the one chosen
// goes to the track through the document's command; the popup keeps its
// context and channel mode for the command. A right press on a time field
// opens the time fields' menu and marks no range.
TEST_F(ViewTrackControlsTest, TheOutputPopupRoutesTheTrackToTheChosenDevice) {
  struct Restore {
    ~Restore() { audio::SetWaveDevices({}); }
  } restore;
  audio::SetWaveDevices({{audio::MakeNullOutput(), audio::MakeNullOutput(), audio::MakeNullOutput()},
                         {audio::MakeNullInput()}});
  ProjektInfo* vip = Arrangement("output", 1, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 1);
  (void)SelectCurrentTrack(vip, 0, 0, 0);
  SampleInfo* t = Track(vip, 0);
  ASSERT_EQ(t->si_OutputNumber, 0);
  bool listed = false;
  {
    ut::ModalGuard guard([&](HWND) {
      listed = GetTrackingMenuWindow() != nullptr;
      for (int k = 0; k < 3; ++k) ut::Key(VK_DOWN);
      ut::Key(VK_RETURN);
    });
    WindowRedraws redraws(vip);
    EXPECT_TRUE(ShowOutputPopup(vip, TPM_LEFTBUTTON, POINT{20, 20}, nullptr, 0, -1, kDeviceListStereoSplit, nullptr));
    ut::Pump();
    // The headers show the new device: marked with them for the next
    // paint by the routing and again as the popup goes, then the step's
    // paint at once.
    EXPECT_EQ(redraws.modes, (std::vector<int>{5, 5, 0}));
  }
  EXPECT_TRUE(listed);
  EXPECT_EQ(GetOutputPopupContext(), -1);
  EXPECT_EQ(GetOutputPopupChannelMode(), 1);
  EXPECT_EQ(t->si_OutputNumber, 2) << "the third device";

  // A menu that does not exist shows nothing.
  EXPECT_FALSE(ShowOutputPopup(vip, TPM_LEFTBUTTON, POINT{20, 20}, nullptr, 0, -1, 0, "POPUP_NONE"));
  EXPECT_FALSE(ShowPopupMenu("POPUP_NONE", 10, 10, TPM_LEFTBUTTON, nullptr));

  // The time fields' menu (the language's, here one of the test's own, in
  // a language module that goes with the test: the program's module has no
  // such menu, and the tests after this one find it so).
  ui::dlg::ResourceModule language("time-field-menu");
  language.AddMenu(kTimeFieldMenu, {ui::dlg::MenuPopup("Time", {ui::dlg::MenuCommand(32884, "&Samples")})});
  const HINSTANCE previousModule = ui::dlg::GetResourceModule();
  ui::dlg::SetResourceModule(language.handle());
  struct ModuleBack {
    HINSTANCE module;
    ~ModuleBack() { ui::dlg::SetResourceModule(module == ui::dlg::ProgramInstance() ? nullptr : module); }
  } moduleBack{previousModule};
  view->RunLayout();
  const ViewButton& field = GetViewButtons(vip)->timeField[0][1];
  ASSERT_GT(field.height, 0);
  const RangeInfo range = vip->pi_RangeInfo;
  int loops = 0;
  {
    ut::ModalGuard guard([&](HWND) {
      ++loops;
      ut::Key(VK_ESCAPE);
    });
    ut::Advance(1000);
    ut::Click(view->m_hWnd, POINT{field.x + 4, field.y + 4}, ut::kRight);
    ut::Pump();
    loops = std::max(loops, guard.loopsStarted());
  }
  EXPECT_GE(loops, 1);
  int lastField = -1, lastPane = -1;
  GetLastTimeField(&lastField, &lastPane);
  EXPECT_EQ(lastField, 1);
  EXPECT_EQ(lastPane, 0);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, range.ri_Left) << "no range from the right press";
}


// The header's input switch, record device and track-type buttons and
// the snapshot buttons open their menus through the real window; keys
// choose in them. The record popup lists the input devices, then the
// record formats; from the input switch (right button) its two input
// items come first. A view snapshot's menu offers no track options.
TEST_F(ViewTrackControlsTest, TheHeaderAndSnapshotMenusOpenOnTheirButtonsAndTheirChoicesAct) {
  struct Restore {
    int32_t status = Settings().StatusStoreFlags, zoom = Settings().ZoomStatusStoreFlags;
    ~Restore() {
      audio::SetWaveDevices({});
      Settings().StatusStoreFlags = status;
      Settings().ZoomStatusStoreFlags = zoom;
    }
  } restore;
  audio::SetWaveDevices({{audio::MakeNullOutput()}, {audio::MakeNullInput(), audio::MakeNullInput()}});
  ProjektInfo* vip = Arrangement("menus", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  view->RunLayout();
  ViewButton* b1 = GetTrackHeaderButtons(vip, Track(vip, 1));
  for (int i : {kHbTrackType, kHbRecordDevice, kHbInputSwitch}) ASSERT_GT(b1[i].height, 0) << "button " << i;
  const auto centre = [](const ViewButton& b) { return POINT{b.x + b.width / 2, b.y + b.height / 2}; };
  // Presses `downs` times the down key in the menu the action opens, then
  // Enter (downs < 0: Escape); whether a menu was up.
  const auto choose = [&](int downs, const std::function<void()>& open) {
    bool up = false;
    {
      ut::ModalGuard guard([&](HWND) {
        up = up || GetTrackingMenuWindow() != nullptr;
        for (int k = 0; k < downs; ++k) ut::Key(VK_DOWN);
        ut::Key(downs < 0 ? VK_ESCAPE : VK_RETURN);
      });
      ut::Advance(1000);
      open();
      ut::Pump();
    }
    ut::Pump();
    return up;
  };

  struct Record {
    const char* what;
    int button;
    bool right;
    int downs;
    int32_t wantDevice, wantMode;
  };
  const Record records[] = {
      {"the record device, left: the second input device", kHbRecordDevice, false, 2, 1, -1},
      {"the record device, left: devices, a separator, then Stereo, Mono", kHbRecordDevice, false, 4, -1, 8},
      {"the input switch, right: two input items before the devices", kHbInputSwitch, true, 4, 1, -1},
      {"the record device, right: the devices first", kHbRecordDevice, true, 1, 0, -1},
  };
  for (const Record& c : records) {
    SCOPED_TRACE(c.what);
    (void)SelectCurrentTrack(vip, 0, 0, 0);
    SampleInfo* t = Track(vip, 1);
    t->si_InputDevice = 5;
    t->si_InputMode = 0;
    view->RunLayout();
    const POINT at = centre(b1[c.button]);
    EXPECT_TRUE(choose(c.downs, [&] { ut::Click(w, at, c.right ? ut::kRight : ut::kLeft); }));
    EXPECT_EQ(GetCurrentTrack(vip), 1) << "the track became current";
    EXPECT_EQ(t->si_InputDevice, c.wantDevice < 0 ? 5 : c.wantDevice);
    EXPECT_EQ(t->si_InputMode, c.wantMode < 0 ? 0 : c.wantMode);
    EXPECT_EQ(t->si_MixFlags & kTrackArmed, 0u) << "no press armed the track";
  }

  // The input switch, left: off (this program never switches it on); a
  // switch, no undo step.
  SampleInfo* t1 = Track(vip, 1);
  t1->si_InputSwitch = 1;
  const int undo = vip->pi_UndoCount;
  ut::Advance(1000);
  ut::Click(w, centre(b1[kHbInputSwitch]));
  ut::Pump();
  EXPECT_EQ(t1->si_InputSwitch, 0);
  EXPECT_EQ(vip->pi_UndoCount, undo);

  // The track type, left: Fold, Minimize, ...; a right release on a
  // header's title opens the same menu for that track.
  (void)SelectCurrentTrack(vip, 0, 0, 0);
  EXPECT_TRUE(choose(2, [&] { ut::Click(w, centre(b1[kHbTrackType])); }));
  EXPECT_EQ(GetCurrentTrack(vip), 1);
  EXPECT_TRUE(IsTrackMinimized(Track(vip, 1))) << "Minimize track";
  view->RunLayout();
  ViewButton* b0 = GetTrackHeaderButtons(vip, Track(vip, 0));
  ASSERT_GT(b0[kHbTrackInfo].height, 0);
  EXPECT_TRUE(choose(-1, [&] { ut::Click(w, POINT{b0[kHbTrackInfo].x + 30, b0[kHbTrackInfo].y + 4}, ut::kRight); }));
  EXPECT_EQ(GetCurrentTrack(vip), 0);
  // The first track's buttons answer as the second's: each menu opens for
  // it, its input switch goes off.
  const struct {
    int button;
    bool right;
  } firsts[] = {{kHbRecordDevice, false}, {kHbRecordDevice, true}, {kHbTrackType, false}, {kHbInputSwitch, true}};
  for (const auto& f : firsts) {
    SCOPED_TRACE(testing::Message() << "the first track's button " << f.button << (f.right ? ", right" : ", left"));
    (void)SelectCurrentTrack(vip, 1, 0, 0);
    view->RunLayout();
    ASSERT_GT(b0[f.button].height, 0);
    EXPECT_TRUE(choose(-1, [&] { ut::Click(w, centre(b0[f.button]), f.right ? ut::kRight : ut::kLeft); }));
    EXPECT_EQ(GetCurrentTrack(vip), 0);
  }
  Track(vip, 0)->si_InputSwitch = 1;
  ut::Advance(1000);
  ut::Click(w, centre(b0[kHbInputSwitch]));
  ut::Pump();
  EXPECT_EQ(Track(vip, 0)->si_InputSwitch, 0);

  // Shift on the title opens the track dialog of that track, which is
  // current; Cancel there changes nothing and nothing moves.
  (void)SelectCurrentTrack(vip, 1, 0, 0);
  shown_.clear();
  const int changes = vip->pi_ChangeCount;
  std::string caption;
  {
    ut::ModalGuard guard(
        [&](HWND h) {
          char text[160] = {};
          (void)::GetWindowText(h, text, sizeof text);
          caption = text;
          ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        },
        5000);
    ut::Advance(1000);
    ut::Click(w, POINT{b0[kHbTrackInfo].x + 30, b0[kHbTrackInfo].y + 4}, ut::kLeft, ut::kShift);
    ut::Pump();
  }
  EXPECT_EQ(caption.rfind("Track Information for track 1", 0), 0u) << caption;
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(GetCurrentTrack(vip), 0);
  EXPECT_EQ(vip->pi_ChangeCount, changes);

  // The snapshot buttons' menus: save, the options of each kind's word,
  // load, delete.
  ViewButtonGroups* g = GetViewButtons(vip);
  ViewButton& trackSlot = g->window[1];
  ViewButton& viewSlot = g->window[5];
  ASSERT_GT(trackSlot.height, 0);
  Settings().StatusStoreFlags = 0xF001;
  Settings().ZoomStatusStoreFlags = 0x1000;
  EXPECT_TRUE(choose(2, [&] { ut::Click(w, centre(trackSlot), ut::kRight); }));
  EXPECT_NE(trackSlot.flags & 0x2, 0) << "Save Snapshot stored slot 2";
  (void)SwitchTrackMute(vip, 0, false, 1, true);
  ASSERT_NE(Track(vip, 0)->si_MixFlags & kTrackMute, 0u);
  EXPECT_TRUE(choose(1, [&] { ut::Click(w, centre(trackSlot), ut::kRight); }));
  EXPECT_EQ(Track(vip, 0)->si_MixFlags & kTrackMute, 0u) << "Load Snapshot gave the mute back";
  EXPECT_TRUE(choose(4, [&] { ut::Click(w, centre(trackSlot), ut::kRight); }));
  EXPECT_EQ(Settings().StatusStoreFlags, 0xF000) << "the track option mute and solo";
  EXPECT_TRUE(choose(4, [&] { ut::Click(w, centre(viewSlot), ut::kRight); }));
  EXPECT_EQ(Settings().ZoomStatusStoreFlags, 0) << "a view menu's first option is the section width";
  EXPECT_EQ(Settings().StatusStoreFlags, 0xF000);
  EXPECT_TRUE(choose(3, [&] { ut::Click(w, centre(trackSlot), ut::kRight); }));
  EXPECT_EQ(trackSlot.flags & 0x3, 0) << "Delete Snapshot";
}


// The active arrangement's output list marks the device of the stereo
// master (the program's play device, which single-device play opens);
// another project, a wave project or a list without the mark flag shows
// the plain names.
TEST_F(ViewTrackControlsTest, TheStereoMasterDeviceIsMarkedInTheActiveArrangementsList) {
  struct Restore {
    int play = GetTransportSettings().outputDevice;
    ProjektInfo* active = GetActiveProject();
    ~Restore() {
      audio::SetWaveDevices({});
      GetTransportSettings().outputDevice = play;
      SetActiveProject(active);
    }
  } restore;
  audio::SetWaveDevices({{audio::MakeNullOutput(), audio::MakeNullOutput(), audio::MakeNullOutput()},
                         {audio::MakeNullInput()}});
  ProjektInfo* vip = Arrangement("master", 1, 44100, 400000);
  ProjektInfo* other = Arrangement("other", 1, 44100, 400000);
  ProjektInfo* wave = Wave("master wave", 1000, 44100, 16, kSiRam, 1);
  GetTransportSettings().outputDevice = 1;
  const std::string plain = " 3.  Null output", marked = " 3.  Null output \t(Stereo Master)";
  struct Case {
    const char* what;
    ProjektInfo* project;
    ProjektInfo* active;
    uint32_t flags;
    std::vector<std::string> texts;  // items 0.. (the first items are not asked)
  };
  const Case cases[] = {
      {"the active arrangement", vip, vip, kDeviceListMarkMaster, {" 1.  Null output", marked, " 5.  Null output"}},
      {"not the active project", vip, other, kDeviceListMarkMaster, {" 1.  Null output", plain}},
      {"without the mark flag", vip, vip, 0, {" 1.  Null output", plain}},
      {"a wave project", wave, wave, kDeviceListMarkMaster, {" 1.  Null output", plain}},
      {"by channel: both of the device's items",
       vip,
       vip,
       kDeviceListMarkMaster | kDeviceListChannels,
       {" 1L.  Null output", " 1R.  Null output", " 2L.  Null output \t(Stereo Master)",
        " 2R.  Null output \t(Stereo Master)", " 3L.  Null output"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetActiveProject(c.active);
    HMENU menu = ::CreatePopupMenu();
    (void)AppendOutputDeviceItems(menu, c.project, c.flags);
    for (size_t i = 0; i < c.texts.size(); ++i) {
      char text[256] = {};
      (void)::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      EXPECT_EQ(std::string(text), c.texts[i]) << i;
    }
    ::DestroyMenu(menu);
  }
}

// The window's tip follows the mouse over its buttons: each button's text
// with the track's number, the time fields' and snapshot buttons' texts;
// off the buttons what lies under the mouse; nothing while playing.
TEST_F(ViewTrackControlsTest, TheTipShowsTheTextOfTheButtonUnderTheMouseAndNothingWhilePlaying) {
  Settings().TimeDisplays.count[0] = 2;
  const int32_t kinds[5] = {0, 1, 0, 0, 0};
  std::copy(std::begin(kinds), std::end(kinds), Settings().TimeDisplays.rows[0]);
  ProjektInfo* vip = Arrangement("tips", 2, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  const HWND w = view->m_hWnd;
  view->RunLayout();
  ut::Pump();
  ViewButton* b = GetTrackHeaderButtons(vip, Track(vip, 1));
  ViewButtonGroups* g = GetViewButtons(vip);
  const auto centre = [](const ViewButton& v) { return POINT{v.x + v.width / 2, v.y + v.height / 2}; };
  struct Case {
    const char* what;
    const ViewButton* button;
    const char* text;  // the shown text begins with it
  };
  const Case cases[] = {
      {"the pan slider", &b[kHbPanSlider], "Panorama control track 2"},
      {"the mute switch", &b[kHbMute], "Mute track 2"},
      {"the solo switch", &b[kHbSolo], "Solo switch of track 2"},
      {"the input switch", &b[kHbInputSwitch], "Input switch of track 2"},
      {"a time field", &g->timeField[0][1], "Time field\n\nDouble click: type a new time. Right click: the time menu"},
      {"a track-state snapshot", &g->window[2], "Track state snapshot"},
      {"a view snapshot", &g->window[6], "View snapshot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.button->height, 0);
    ut::MouseMove(w, centre(*c.button));
    ut::Pump();
    const std::string shown = GetViewToolTip(vip)->ShownText();
    EXPECT_EQ(shown.substr(0, std::strlen(c.text)), c.text) << shown;
  }
  // The volume slider has no text of its own: nothing is shown over it.
  ut::MouseMove(w, centre(b[kHbVolumeSlider]));
  ut::Pump();
  EXPECT_EQ(GetViewToolTip(vip)->ShownText(), "");
  // While playing, no tip at all.
  (void)SetPlayingFlag(1);
  ut::MouseMove(w, centre(b[kHbMute]));
  ut::Pump();
  (void)SetPlayingFlag(0);
  EXPECT_EQ(GetViewToolTip(vip)->ShownText(), "");
  EXPECT_EQ(ViewButtonToolText(nullptr, vip, 644, 0), "") << "a type without a text";
}

// Every kind of header, snapshot and time-field tool says its own text
// with the track's number and the keys of its own commands, each key
// before the first line break; the command buttons' tools are exactly the
// listed commands (their neighbours say nothing).
TEST_F(ViewTrackControlsTest, EachToolTypeSaysItsTextWithTheKeysOfItsOwnCommands) {
  AddMainMenuResources();
  ProjektInfo* vip = Arrangement("tool texts", 2, 44100, 400000);
  ASSERT_NE(vip, nullptr);
  const std::vector<ACCEL> kept = ShortcutTable();
  struct Restore {
    const std::vector<ACCEL>& table;
    ~Restore() { ShortcutTable() = table; }
  } restore{kept};
  // One key of its own for every command a tool names: Ctrl with a letter,
  // then Alt with one.
  const unsigned keyed[] = {33352, 33820, 33827, 33818, 33823, 33822, 33819, 33901, 33821, 39696,
                            33611, 33614, 33615, 33618, 32772, 32774, 32794, 32796, 32947, 32949,
                            33011, 33137, 33195, 33302, 33578, 33740, 33758, 33796, 33834, 33835,
                            33895, 33896};
  ShortcutTable().clear();
  std::map<unsigned, std::string> key;
  for (size_t i = 0; i < std::size(keyed); ++i) {
    const bool alt = i >= 26;
    const WORD letter = static_cast<WORD>('A' + (alt ? i - 26 : i));
    ShortcutTable().push_back(ACCEL{static_cast<BYTE>(FVIRTKEY | (alt ? FALT : FCONTROL)), letter,
                                    static_cast<WORD>(keyed[i])});
    key[keyed[i]] = std::string(" [") + (alt ? "Alt+" : "Ctrl+") + static_cast<char>(letter) + "]";
  }
  const SampleInfo* second = Track(vip, 1);
  ASSERT_NE(second, nullptr);
  const auto device = [](bool input, int number) {
    audio::WaveCaps caps;
    const int ok = input ? audio::WaveInGetCaps(number, &caps) : audio::WaveOutGetCaps(number, &caps);
    return ok == 0 ? std::string(caps.name) : std::string();
  };
  const std::string hint = ResString(39696, "");
  const std::string track =
      "Track state snapshot\n\nLeft click restores it (the first click or Shift+click stores it), right click "
      "opens its menu";
  const std::string view =
      "View snapshot\n\nLeft click restores it (the first click or Shift+click stores it), right click opens its "
      "menu";
  const auto keyBefore = [](const std::string& text, const std::string& k) {
    const size_t at = text.find('\n');
    return text.substr(0, at) + k + text.substr(at);
  };
  struct Case {
    int type;
    std::string text;
  };
  const Case cases[] = {
      {635, "Track Information for track 2" + key[33352]},
      {636, "Solo switch of track 2" + key[33820] + key[33827]},
      {637, "Set the object in track 2" + key[33818]},
      {638, "Volume curve track 2" + key[33823]},
      {639, "Panorama curve" + key[33822]},
      {640, "Mute track 2" + key[33819] + key[33901]},
      {641, "Recording track 2 recording-Device: " + device(true, second->si_InputDevice) + key[33821]},
      {645, "Panorama control track 2"},
      {644, ""},
      {41970, hint.empty() ? "Input switch of track 2" + key[39696]
                           : keyBefore("Input switch of track 2\n\n" + hint, key[39696])},
      {33618, ""},
      {33619, keyBefore(track, key[33611])},
      {33622, keyBefore(track, key[33614])},
      {33623, keyBefore(view, key[33615])},
      {33626, keyBefore(view, key[33618])},
      {33627, ""},
      {33799, ""},
      {33800, "Time field\n\nDouble click: type a new time. Right click: the time menu"},
      {33804, "Time field\n\nDouble click: type a new time. Right click: the time menu"},
      {33805, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ViewButtonToolText(nullptr, vip, c.type, 1), c.text);
  }
  // The command buttons' tools: each listed command says something with
  // its key, the ids beside them nothing.
  const unsigned commands[] = {32772, 32774, 32794, 32796, 32947, 32949, 33011, 33137, 33195, 33302,
                               33578, 33740, 33758, 33796, 33823, 33834, 33835, 33895, 33896};
  for (unsigned id : commands) {
    SCOPED_TRACE(id);
    const std::string text = ViewButtonToolText(nullptr, vip, static_cast<int>(id), 0);
    EXPECT_NE(text.find(key[id]), std::string::npos) << text;
    for (unsigned beside : {id - 1, id + 1}) {
      if (std::find(std::begin(commands), std::end(commands), beside) != std::end(commands)) continue;
      EXPECT_EQ(ViewButtonToolText(nullptr, vip, static_cast<int>(beside), 0), "") << beside;
    }
  }
}

// Every placed button of the window gets its tool at its own rectangle:
// the header buttons of every track with the track's index, the snapshot,
// tool-mode and corner buttons, the time fields, and the buttons of every
// pane; a wave window's channel buttons too.
TEST_F(ViewTrackControlsTest, EveryPlacedButtonOfEveryTrackAndPaneHasItsTool) {
  AddMainMenuResources();
  Settings().TimeDisplays.count[0] = Settings().TimeDisplays.count[1] = Settings().TimeDisplays.count[2] = 3;
  struct Row {
    const ViewButton* button;
    int textId, type;
    intptr_t extra;
  };
  const auto check = [](ProjektInfo* p, const std::vector<Row>& rows) {
    const CToolTip* tip = GetViewToolTip(p);
    int placed = 0;
    for (const Row& r : rows) {
      if (r.button->height <= 0) continue;
      ++placed;
      SCOPED_TRACE(testing::Message() << "type " << r.type << " text " << r.textId << " extra " << r.extra);
      bool found = false;
      for (int i = 0; i < tip->ToolCount(); ++i) {
        const CToolTip::Tool& t = tip->ToolAt(i);
        if (t.rect.left != r.button->x || t.rect.top != r.button->y || t.type != r.type || t.textId != r.textId)
          continue;
        found = true;
        EXPECT_EQ(t.rect.right, r.button->x + r.button->width);
        EXPECT_EQ(t.rect.bottom, r.button->y + r.button->height);
        EXPECT_EQ(t.extra, r.extra);
      }
      EXPECT_TRUE(found);
    }
    return placed;
  };
  ProjektInfo* vip = Arrangement("all tools", 3, 44100, 400000);
  ASSERT_NE(vip, nullptr);
  CVel4View* view = ShowArrangement(vip, 3, 1000);  // room for three time fields
  ASSERT_NE(view, nullptr);
  ::SendMessage(view->m_hWnd, WM_COMMAND, 32789, 0);  // three panes
  ut::Pump();
  view->RunLayout();
  ASSERT_EQ(vip->pi_Displays, 3);
  ViewButtonGroups* g = GetViewButtons(vip);
  std::vector<Row> rows;
  for (int i = 0; i < 3; ++i) {
    const ViewButton* b = GetTrackHeaderButtons(vip, Track(vip, i));
    ASSERT_NE(b, nullptr);
    const std::pair<int, int> own[] = {{kHbTrackInfo, 635}, {kHbMute, 640},      {kHbSolo, 636},
                                       {kHbRecord, 641},    {kHbLock, 637},      {kHbInputSwitch, 41970},
                                       {kHbPanEnvelope, 639}, {kHbVolumeEnvelope, 638}, {kHbVolumeSlider, 644},
                                       {kHbPanSlider, 645}};
    for (const auto& [button, type] : own) rows.push_back({&b[button], type, type, i});
    rows.push_back({&b[kHbOutput], 1083, 0, i});
    rows.push_back({&b[kHbTrackType], 1081, 0, i});
    rows.push_back({&b[kHbRecordDevice], 1082, 0, i});
    rows.push_back({&b[kHbVolumeField], 0, 33895, 0});
    rows.push_back({&b[kHbPanField], 0, 33896, 0});
  }
  for (int i = 0; i < 4; ++i) {
    rows.push_back({&g->window[i], 0, 33619 + i, 0});
    rows.push_back({&g->window[4 + i], 0, 33623 + i, 0});
  }
  const int tools[] = {33011, 33302, 33578, 33758, 33740, 33137};
  for (int i = 0; i < 6; ++i) rows.push_back({&g->window[9 + i], 0, tools[i], 0});
  rows.push_back({&g->window[16], 0, 32947, 0});
  rows.push_back({&g->window[17], 0, 33796, 0});
  rows.push_back({&g->window[18], 0, 33823, 0});
  rows.push_back({&g->headerRow[11], 0, 33195, 0});
  rows.push_back({&g->headerRow[2], 588, 0, 0});
  rows.push_back({&g->headerRow[3], 589, 0, 0});
  for (int pane = 0; pane < 3; ++pane) {
    for (int k = 0; k < 3; ++k) rows.push_back({&g->timeField[pane][k], 0, 33800 + k, 0});
    const int kinds[] = {32794, 32796, 32772, 32774};
    for (int kind = 0; kind < 4; ++kind) rows.push_back({&g->pane[kind][pane], 0, kinds[kind], 0});
  }
  const int placed = check(vip, rows);
  // All three tracks' headers, and the buttons of the last pane, are among them.
  EXPECT_GT(Track(vip, 2) != nullptr ? GetTrackHeaderButtons(vip, Track(vip, 2))[kHbMute].height : 0, 0);
  EXPECT_GT(g->timeField[0][2].height, 0) << "the group's last field";
  EXPECT_GT(g->pane[3][2].height, 0);
  EXPECT_GE(placed, 3 * 10 + 8 + 9);

  ProjektInfo* wave = Wave("channel tools", 100000, 44100, 16, kSiRam | kSiStereo, 2);
  ASSERT_NE(wave, nullptr);
  (void)Show(wave, 800);
  ViewButtonGroups* w = GetViewButtons(wave);
  EXPECT_EQ(check(wave, {{&w->headerRow[7], 0, 33834, 0}, {&w->headerRow[8], 0, 33835, 0}}), 2);
}

// The window's command buttons explain their command in the tip: the
// command's prompt with its shortcut key; a wave window's channel buttons
// too. A button the skin leaves out gets no tool.
TEST_F(ViewTrackControlsTest, TheWindowsCommandButtonsShowTheirCommandsTextInTheTip) {
  // The program's main menu, where the tips find their commands' paths.
  AddMainMenuResources();
  ProjektInfo* wave = Wave("channel tips", 100000, 44100, 16, kSiRam | kSiStereo, 2);
  CVel4View* view = Show(wave, 800);
  ViewButtonGroups* g = GetViewButtons(wave);
  // The tool-mode and window buttons lie where the layout puts them; this
  // skin leaves button 17 out. Button 15, which the layout leaves to the
  // pane's own track-count button, is put in a free place by hand.
  struct Restore {
    ~Restore() { SetViewSkinElementMissing(97, false); }
  } restore;
  SetViewSkinElementMissing(97, true);
  view->RunLayout();
  g->window[15] = ViewButton{200, 12, 4, 12};
  RegisterViewButtonTools(wave);
  ut::Pump();
  struct Case {
    const char* what;
    const ViewButton* button;
    const char* text;
  };
  const Case cases[] = {
      {"the left channel button", &g->headerRow[7], "Edit -> Range -> Nur linken Kanal bearbeiten\n\nEdit only the left channel"},
      {"the right channel button", &g->headerRow[8], "Edit -> Range -> Nur rechten Kanal bearbeiten\n\nEdit only the right channel"},
      {"the object mode button", &g->window[9],
       "Edit -> Mouse mode -> Object mode\n\nMove and edit objects with the mouse"},
      {"the zoom mode button", &g->window[10],
       "Edit -> Mouse mode -> Zoom mode [Z]\n\nLeft click zoom in. right click zoom out"},
      {"the draw volume mode button", &g->window[14],
       "Edit -> Mouse mode -> Draw Volume\n\nUse the left mouse button for drawing volume curves"},
      {"the two-track button", &g->window[15],
       "View -> Display -> 2 tracks [2]\n\n2 track display for additional editing possibilities"},
      {"the stereo display button", &g->window[16],
       "View -> Display -> Stereo display [Tab]\n\nSeparate display of left and right channel"},
      {"the volume curve button", &g->window[18], "View -> Display -> Activate volume curve\n\nShows the yellow Volume Curve."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ut::MouseMove(view->m_hWnd, POINT{c.button->x + c.button->width / 2, c.button->y + 6});
    ut::Pump();
    EXPECT_EQ(GetViewToolTip(wave)->ShownText(), c.text);
  }
  const CToolTip* tip = GetViewToolTip(wave);
  for (int i = 0; i < tip->ToolCount(); ++i) EXPECT_NE(tip->ToolAt(i).type, 33796) << "a hidden button's tool";
}

// Every button of a track's header has its tool over its own rectangle,
// with its own text (or tip kind) and the track's index.
TEST_F(ViewTrackControlsTest, EachHeaderButtonHasItsOwnTipOverItsRectangle) {
  ProjektInfo* vip = Arrangement("header tips", 1, 44100, 400000);
  CVel4View* view = ShowArrangement(vip, 2);
  ASSERT_NE(view, nullptr);
  RegisterViewButtonTools(vip);
  const CToolTip* tip = GetViewToolTip(vip);
  struct Row {
    int button;
    int textId, type;
    bool perTrack;  // the tool carries the track's index
  };
  const Row rows[] = {
      {kHbTrackInfo, 635, 635, true},     {kHbMute, 640, 640, true},           {kHbSolo, 636, 636, true},
      {kHbRecord, 641, 641, true},        {kHbLock, 637, 637, true},           {kHbPanEnvelope, 639, 639, true},
      {kHbVolumeEnvelope, 638, 638, true}, {kHbVolumeSlider, 644, 644, true},  {kHbPanSlider, 645, 645, true},
      {kHbInputSwitch, 41970, 41970, true}, {kHbTrackType, 1081, 0, true},     {kHbRecordDevice, 1082, 0, true},
      {kHbOutput, 1083, 0, true},         {kHbVolumeField, 0, 33895, false},   {kHbPanField, 0, 33896, false},
  };
  for (int track = 0; track < 2; ++track) {
    const ViewButton* b = GetTrackHeaderButtons(vip, Track(vip, track));
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "track " << track << " button " << row.button);
      const ViewButton& button = b[row.button];
      ASSERT_GT(button.height, 0);
      const RECT r{button.x, button.y, button.x + button.width, button.y + button.height};
      int found = 0;
      for (int i = 0; i < tip->ToolCount(); ++i) {
        const CToolTip::Tool& t = tip->ToolAt(i);
        if (!::EqualRect(&t.rect, &r) || t.textId != row.textId || t.type != row.type) continue;
        ++found;
        EXPECT_EQ(t.extra, row.perTrack ? track : 0);
      }
      EXPECT_EQ(found, 1);
    }
  }
}

// The refill's volume slot walks a track's curve while it holds
// PlayBufferLock. A drag of selected points that takes a fixed point in
// their way must wait for the buffer being mixed: the point it frees is
// one the mix may be reading.
TEST_F(ViewTrackControlsTest, ADragThatTakesAPointInItsWayWaitsForTheRefill) {
  ProjektInfo* vip = Arrangement("drag-while-mixing", 1, 44100, 400000);
  Settings().MouseMode = kModeCurve;
  CVel4View* view = ShowArrangement(vip, 1);
  ASSERT_NE(view, nullptr);
  SampleInfo* t = Track(vip, 0);
  t->si_MixFlags |= kTrackVolumeEnvelopeShown;
  for (const int64_t at : {100000, 103000, 200000}) ASSERT_NE(AddTrackEnvelopePoint(t, at, 0, 0, kEnvVolume, true), nullptr);
  RubberBand& band = t->si_Envelopes[kEnvVolume];
  ListFirstAs<RubberListEntry>(&band.points)->pointFlags |= kPointSelected;
  const int32_t before = band.count;
  std::atomic<bool> holding{false};
  std::atomic<int32_t> seenByTheRefill{-1};
  std::thread refill([&] {
    PlayBufferLock lock(1);
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    seenByTheRefill = band.count;
  });
  while (!holding.load()) std::this_thread::yield();
  // 5000 later (old minus new), over the fixed point at 103000.
  EXPECT_EQ(MoveSelectedEnvelopePoints(vip, -5000, 0, 0, 0, 0), -5000);
  refill.join();
  EXPECT_EQ(seenByTheRefill.load(), before) << "the drag freed a point while a buffer was being mixed";
  EXPECT_EQ(band.count, before - 1);
}

}  // namespace
}  // namespace rx
