// Deleting one marker and the markers inside the range from a project
// window: the commands go through the main frame as a menu choice does, the
// marker is picked by a press on the ruler as the user does it, and Undo
// and Redo go through the frame too.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/tests/edit_object_util.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/project/viewmap.h"
#include "engine/services/cd_markers.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/testing/harness.h"
#include "shell/services/project_view.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/markers.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

namespace ut = ui::testing;

constexpr uint32_t kCmdUndo = 32968, kCmdRedo = 32969;

using Markers = std::vector<std::pair<int64_t, std::string>>;

class MarkerDeleteCommands : public ProjectFrameTest {
 protected:
  MarkerDeleteCommands() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    if (HasFatalFailure()) return;
    ui::InstallQtUserBridge();
    frame_->MoveWindow(0, 0, 1200, 900);
    kept_ = Settings();
    Settings().MouseMode = kModeRange;
    Settings().MouseModeOld = 0;
  }
  void TearDown() override {
    Settings() = kept_;
    ClearMarkerDeleteRequest();
    ProjectFrameTest::TearDown();
  }
  CVel4View* Show(ProjektInfo* p) {
    Windowed(p);
    CVel4View* view = GetProjectView(p);
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return nullptr;
    ::MoveWindow(::GetParent(view->m_hWnd), 0, 0, 900, 500, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ut::Pump();
    view->RunLayout();
    return view;
  }
  static MarkerListEntry* Named(ProjektInfo* p, int64_t at, const char* name, int list = 0) {
    MarkerRequest r;
    r.start = r.end = at;
    r.name = name;
    r.mode = kMarkerRequestNew;
    return NewCursorEntry(p, r, list);
  }
  static Markers All(ProjektInfo* p) {
    Markers all;
    for (int list = 0; list < 2; ++list) {
      for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[list]); m; m = ListNextAs(m)) {
        all.emplace_back(m->ml_Position, m->ml_Name);
      }
    }
    return all;
  }
  static void Cursor(ProjektInfo* p, int64_t left, int64_t right) {
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
  }
  // A press in pane 0's ruler over `position`, as the user picks a marker.
  void PressRuler(CVel4View* view, ProjektInfo* p, int64_t position, int mods) {
    const ViewMapping* m = GetMasterMapping(p, 0);
    ASSERT_NE(m, nullptr);
    const RECT& pane = view->Layout().panes[0];
    ut::Advance(1000);
    ut::Click(view->m_hWnd, POINT{PositionToPixel(m, position), pane.top - kRulerHeight + 4}, ut::kLeft, mods);
    ut::Pump();
  }
  static std::string NewestStep(ProjektInfo* p) {
    const ProjektInfo* s = GetUndoSnapshotAt(p, 0);
    return s != nullptr ? std::string(s->pi_UndoName).substr(0, std::string(s->pi_UndoName).find('\t')) : "";
  }

  ProgramSettings kept_;
};

// Three named markers of an arrangement and a beat marker in the second
// list; which one "delete marker" takes, by where the cursor stands and
// whether a marker was picked in the ruler. Each deletion is one step
// "Erase Marker" that Undo takes back with the marker's name and place.
TEST_F(MarkerDeleteCommands, DeleteMarkerTakesThePickedMarkerElseTheOneAtTheCursor) {
  ProjektInfo* vip = Arrangement("delete-one", 1, 44100, 40000);
  CVel4View* view = Show(vip);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(Enabled(kCmdDeleteMarker)) << "no markers";
  ASSERT_NE(Named(vip, 4000, "Intro"), nullptr);
  ASSERT_NE(Named(vip, 12000, "Verse"), nullptr);
  ASSERT_NE(Named(vip, 30000, "End"), nullptr);
  ASSERT_NE(Named(vip, 20000, "Beat", 1), nullptr);
  (void)CreateUndoProjekt(vip, 513, 0, 0, 0);
  const Markers before = All(vip);

  struct Case {
    const char* what;
    int64_t picked;       // -1: no press on the ruler
    int64_t left, right;  // the range then (the cursor moved by keys, say)
    bool enabled;
    int64_t gone;         // the marker the command deletes
  };
  const Case cases[] = {
      {"the cursor on a marker", -1, 12000, 12000, true, 12000},
      {"a beat marker at the cursor", -1, 20000, 20000, true, 20000},
      {"the cursor beside every marker", -1, 12001, 12001, false, -1},
      {"a range starting on a marker is no cursor", -1, 12000, 16000, false, -1},
      // The pick names the marker, wherever the cursor went since.
      {"a marker picked, the cursor elsewhere", 30000, 2000, 2000, true, 30000},
      {"a marker picked, a range marked since", 4000, 12000, 16000, true, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearMarkerDeleteRequest();
    if (c.picked >= 0) {
      PressRuler(view, vip, c.picked, ut::kNone);
      EXPECT_EQ(vip->pi_RangeInfo.ri_Left, c.picked) << "the press puts the cursor on the marker";
    }
    Cursor(vip, c.left, c.right);
    EXPECT_EQ(Enabled(kCmdDeleteMarker), c.enabled);
    const int steps = vip->pi_UndoCount, position = vip->pi_UndoPosition;
    Send(kCmdDeleteMarker);
    Markers expected = before;
    std::erase_if(expected, [&](const auto& m) { return m.first == c.gone; });
    EXPECT_EQ(All(vip), expected);
    if (!c.enabled) {
      EXPECT_EQ(vip->pi_UndoCount, steps) << "nothing deleted, no step";
      EXPECT_EQ(vip->pi_UndoPosition, position);
      continue;
    }
    EXPECT_EQ(NewestStep(vip), "Erase Marker");
    EXPECT_FALSE(IsMarkerDeleteRequested(vip)) << "the pick is used up";
    Send(kCmdUndo);
    EXPECT_EQ(All(vip), before) << "back with its name and place";
    Send(kCmdRedo);
    EXPECT_EQ(All(vip), expected);
    Send(kCmdUndo);
    ASSERT_EQ(All(vip), before);
  }
}

// A pick lasts until the next press in the window: a press in a lane away
// from the markers ends it, and the command no longer deletes the marker
// the press left current.
TEST_F(MarkerDeleteCommands, APressElsewhereEndsThePick) {
  ProjektInfo* vip = Arrangement("pick-ends", 1, 44100, 40000);
  CVel4View* view = Show(vip);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(Named(vip, 10000, "Keep"), nullptr);
  Cursor(vip, 2000, 2000);
  PressRuler(view, vip, 10000, ut::kShift);
  ASSERT_TRUE(IsMarkerDeleteRequested(vip));
  ASSERT_TRUE(Enabled(kCmdDeleteMarker));
  const RECT& pane = view->Layout().panes[0];
  ut::Advance(1000);
  ut::Click(view->m_hWnd, POINT{pane.left + 40, pane.top + 30});
  ut::Pump();
  EXPECT_FALSE(IsMarkerDeleteRequested(vip));
  ASSERT_NE(vip->pi_RangeInfo.ri_Left, 10000);
  EXPECT_FALSE(Enabled(kCmdDeleteMarker));
  Send(kCmdDeleteMarker);
  EXPECT_EQ(All(vip), (Markers{{10000, "Keep"}}));
}

// 39771: the markers of both lists from the range's left to its right end,
// both ends included, go in one step; outside the range they stay. An empty
// range or a range without markers changes nothing and takes no step.
TEST_F(MarkerDeleteCommands, TheMarkersInsideTheRangeGoInOneStep) {
  ProjektInfo* vip = Arrangement("delete-range", 1, 44100, 40000);
  ASSERT_NE(Show(vip), nullptr);
  EXPECT_FALSE(Enabled(kCmdDeleteMarkersInRange)) << "no markers";
  for (const auto& [at, name] : Markers{{1000, "A"}, {5000, "B"}, {8000, "C"}, {12000, "D"}, {39999, "E"}}) {
    ASSERT_NE(Named(vip, at, name.c_str()), nullptr);
  }
  ASSERT_NE(Named(vip, 6000, "Beat", 1), nullptr);
  // A CD track start inside the range goes too: the command names no kind.
  ASSERT_NE(AddCdMarker(vip, 7000, 0, "Track"), nullptr);
  (void)CreateUndoProjekt(vip, 513, 0, 0, 0);
  const Markers before = All(vip);

  struct Case {
    const char* what;
    int64_t left, right;
    bool enabled;
    Markers left_over;
  };
  const Case cases[] = {
      {"the ends on markers", 5000, 8000, true, {{1000, "A"}, {12000, "D"}, {39999, "E"}}},
      {"the range drawn right to left", 8000, 5000, true, {{1000, "A"}, {12000, "D"}, {39999, "E"}}},
      {"to the project's end", 9000, 40000, true, {{1000, "A"}, {5000, "B"}, {7000, "Track"}, {8000, "C"}, {6000, "Beat"}}},
      {"a range between markers", 13000, 39000, false, {}},
      {"a cursor on a marker", 5000, 5000, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cursor(vip, c.left, c.right);
    // The earlier case's step stands undone: a command that deletes
    // nothing must leave it to Redo.
    const int steps = vip->pi_UndoCount, position = vip->pi_UndoPosition;
    EXPECT_EQ(Enabled(kCmdDeleteMarkersInRange), c.left != c.right);
    Send(kCmdDeleteMarkersInRange);
    if (!c.enabled) {
      EXPECT_EQ(All(vip), before);
      EXPECT_EQ(vip->pi_UndoCount, steps);
      EXPECT_EQ(vip->pi_UndoPosition, position);
      continue;
    }
    Markers kept = All(vip);
    std::sort(kept.begin(), kept.end());
    Markers expected = c.left_over;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(NewestStep(vip), "Erase Marker");
    Send(kCmdUndo);
    EXPECT_EQ(All(vip), before) << "every marker back with its name and place";
  }
}

// A wave project answers both commands alike (its undo keeps the samples'
// steps, not its markers).
TEST_F(MarkerDeleteCommands, AWaveProjectAnswersBothCommands) {
  ProjektInfo* wave = Ramp("wave-markers", 40000);
  ASSERT_NE(Show(wave), nullptr);
  ASSERT_NE(Named(wave, 3000, "One"), nullptr);
  ASSERT_NE(Named(wave, 9000, "Two"), nullptr);
  ASSERT_NE(Named(wave, 15000, "Three"), nullptr);
  Cursor(wave, 9000, 9000);
  EXPECT_TRUE(Enabled(kCmdDeleteMarker));
  EXPECT_FALSE(Enabled(kCmdDeleteMarkersInRange));
  Send(kCmdDeleteMarker);
  EXPECT_EQ(All(wave), (Markers{{3000, "One"}, {15000, "Three"}}));
  EXPECT_FALSE(Enabled(kCmdDeleteMarker)) << "none at the cursor now";
  Cursor(wave, 2000, 10000);
  Send(kCmdDeleteMarkersInRange);
  EXPECT_EQ(All(wave), (Markers{{15000, "Three"}}));
  // The wave project's undo brings both deletions back, in turn.
  Send(kCmdUndo);
  EXPECT_EQ(All(wave), (Markers{{3000, "One"}, {15000, "Three"}}));
  Send(kCmdUndo);
  EXPECT_EQ(All(wave), (Markers{{3000, "One"}, {9000, "Two"}, {15000, "Three"}}));
  Send(kCmdRedo);
  EXPECT_EQ(All(wave), (Markers{{3000, "One"}, {15000, "Three"}}));
}

}  // namespace
}  // namespace rx
