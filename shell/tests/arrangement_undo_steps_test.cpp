// Every command of the menus that changes an arrangement, sent through the
// main frame as a menu click sends it: the project file the arrangement
// would be saved as changes, Undo gives back the bytes of before, Redo the
// bytes of after, and the step lists the command's text. An arrangement
// that is not the same after Undo would be saved with an edit the user
// took back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/projects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include "engine/services/cd_markers.h"
#include "engine/playback/object_positions.h"
#include "engine/recording/punch_markers.h"
#include "engine/tests/edit_object_util.h"
#include "shell/document/cd_marker_commands.h"
#include "shell/document/popup_commands.h"
#include "shell/document/vel4_doc.h"
#include "engine/services/settings_flags.h"
#include "engine/edit/wave_undo.h"
#include "shell/tests/arrangement_command_fixture.h"
#include "shell/undo/undo_dialogs.h"
#include "shell/view/envelope_edit.h"

namespace rx {
namespace {

constexpr uint32_t kUndo = 32968, kRedo = 32969;

class QuietStepView : public CView {
  DECLARE_DYNCREATE(QuietStepView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(QuietStepView, CView)

class ArrangementUndoSteps : public ArrangementCommandTest {
 protected:
  ArrangementUndoSteps() : ArrangementCommandTest(RUNTIME_CLASS(QuietStepView)) {}
  void SetUp() override {
    ArrangementCommandTest::SetUp();
    if (HasFatalFailure()) return;
    SetPopupCommandKind(kPopupNone);
    GetWaveUndoSettings().undoFlags |= 0x1;
  }
  void TearDown() override {
    SetPopupCommandKind(kPopupNone);
    ArrangementCommandTest::TearDown();
  }

  // The arrangement as its project file holds it, without the time of the
  // save.
  std::string Bytes(ProjektInfo* vip) {
    projectfile::ProjectFileDocument doc;
    std::string error;
    EXPECT_TRUE(projectfile::BuildVipDocument(vip, 0, Folder() + "steps.VIP", &doc, &error)) << error;
    doc.info.SetI32(projectfile::ProjectInfoChunk::kSaved, 0);
    // The tracks each pane shows follow its window as the view lays it out,
    // not the history; these windows have no such view.
    for (size_t at = projectfile::ProjectFileHeader::kFirstVisible; at < projectfile::ProjectFileHeader::kRange32Start;
         at += 4) {
      doc.header.SetI32(at, 0);
    }
    // So does the section each pane shows (kept with the file, not undone).
    for (size_t at = 0; at < 3 * projectfile::ProjectInfoChunk::kPaneViewSize; at += 4) {
      doc.info.SetI32(projectfile::ProjectInfoChunk::kPaneViews + at, 0);
    }
    return projectfile::WriteProjectFileBytes(doc);
  }

  // Two tracks: objects at 0 and 6000 on the first (the first selected), one
  // at 2000 on the second; points on the volume, pan and surround curves of
  // both tracks.
  ProjektInfo* Material(ProjektInfo* wave) {
    ProjektInfo* vip = Windowed(Arrangement("steps", 2, 44100, 20000));
    EXPECT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 4000, true), nullptr);
    EXPECT_NE(edittest::PlaceObject(vip, wave, 0, 6000, 1000, 5000, false), nullptr);
    EXPECT_NE(edittest::PlaceObject(vip, wave, 1, 2000, 0, 4000, false), nullptr);
    for (int track : {0, 1}) {
      SampleInfo* t = GetTrackByIndex(vip, track);
      for (int n : {kEnvVolume, kEnvPan, kEnvSurround}) {
        for (int64_t at : {1000, 5000, 9000}) {
          EXPECT_NE(AddTrackEnvelopePoint(t, at, 12000 + static_cast<int32_t>(at), 0, n, true), nullptr);
        }
      }
    }
    return vip;
  }
  static void Mark(ProjektInfo* p, int64_t left, int64_t right) {
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
  }
  // The range over the first track only.
  static void MarkFirstTrack(ProjektInfo* p, int64_t left, int64_t right) {
    Mark(p, left, right);
    p->pi_RangeInfo.ri_StartChannel = 0;
    p->pi_RangeInfo.ri_EndChannel = 0;
  }
  // Selects point `index` of curve n on `track` the way a click in the
  // window leaves it (the marked point) or a drag over several (the bit).
  static void SelectPoint(ProjektInfo* vip, int track, int n, int index, bool asMarked) {
    RubberBand& e = GetTrackByIndex(vip, track)->si_Envelopes[n];
    RubberListEntry* p = ListFirstAs<RubberListEntry>(&e.points);
    for (int i = 0; p != nullptr && i < index; ++i) p = ListNextAs(p);
    ASSERT_NE(p, nullptr);
    if (asMarked) {
      e.marked = p;
    } else {
      p->pointFlags |= 0x1;
    }
  }
  // The first track's second object moved to overlap the first by 1000
  // samples, both selected: a crossfade.
  static void Crossfade(ProjektInfo* vip) {
    const std::vector<PlayListEntry*> first = edittest::TrackObjects(vip, 0);
    ASSERT_EQ(first.size(), 2u);
    ShiftObject(first[1], -3000);
    SelectAllObjects(vip);
  }
  static void SelectAllObjects(ProjektInfo* vip) {
    for (PlayListEntry* o : edittest::TrackObjects(vip)) o->ple_Flags |= kObjectSelected;
  }
};

struct StepCase {
  const char* name;
  std::function<void(ProjektInfo*)> prepare;  // the selection and range the user makes first
  uint32_t id;
  const char* text;  // the step's text in the Undo list
};

TEST_F(ArrangementUndoSteps, EveryArrangementEditIsTakenBackAndRedoneByteForByte) {
  using T = ArrangementUndoSteps;
  const auto none = [](ProjektInfo*) {};
  const std::vector<StepCase> cases = {
      {"delete selected objects", none, kCmdDeleteObjects, "Delete selected objects"},
      {"keep only the selection", none, kCmdExtractObjects, "Delete selected objects"},
      {"duplicate", none, kCmdDuplicateObjects, "Duplicate objects"},
      {"duplicate behind", none, kCmdDuplicateBehind, "Duplicate objects"},
      {"split at the range", [](ProjektInfo* p) { T::Mark(p, 1500, 2500); }, kCmdSplitObjects, "Split objects"},
      {"lock", none, kCmdLockObjects, "Set objects"},
      {"release",
       [](ProjektInfo* p) {
         T::SelectAllObjects(p);
         ASSERT_EQ(LockSelectedObjects(p, true), 1);
       },
       kCmdReleaseObjects, "Release objects"},
      {"mute", none, kCmdMuteObjects, nullptr},
      {"trim to the range", [](ProjektInfo* p) { T::Mark(p, 500, 3000); }, kCmdTrimObjects, "Trim objects"},
      {"invert the selection", none, kCmdInvertSelection, "Switch object selection"},
      {"join split pieces",
       [](ProjektInfo* p) {
         ASSERT_EQ(SplitObjectsCommand(p, 2000, 2000, 1, 0), 1);
         T::SelectAllObjects(p);
       },
       kCmdJoinObjects, "Undo object split"},
      {"volume points", [](ProjektInfo* p) { T::SelectPoint(p, 1, kEnvVolume, 2, true); }, 32993,
       "Erase automation curves"},
      {"pan points, marked and dragged over",
       [](ProjektInfo* p) {
         T::SelectPoint(p, 0, kEnvPan, 0, false);
         T::SelectPoint(p, 1, kEnvPan, 2, false);
       },
       33273, "Erase automation curves"},
      {"the points of every curve",
       [](ProjektInfo* p) {
         T::SelectPoint(p, 0, kEnvVolume, 0, false);
         T::SelectPoint(p, 1, kEnvPan, 2, true);
         T::SelectPoint(p, 1, kEnvSurround, 2, false);
       },
       33565, "Erase automation curves"},
      {"surround points by Delete",
       [](ProjektInfo* p) { T::SelectPoint(p, 0, kEnvSurround, 1, true); }, 32804, "Erase automation curves"},
      {"delete the range",
       [](ProjektInfo* p) {
         for (PlayListEntry* o : edittest::TrackObjects(p)) o->ple_Flags &= ~kObjectSelected;
         T::Mark(p, 1000, 3000);
       },
       32804, nullptr},
      {"extract the range",
       [](ProjektInfo* p) {
         for (PlayListEntry* o : edittest::TrackObjects(p)) o->ple_Flags &= ~kObjectSelected;
         T::Mark(p, 1000, 3000);
       },
       32806, nullptr},
      {"the marked tracks erased", [](ProjektInfo* p) { T::MarkFirstTrack(p, 1000, 3000); }, 33284, nullptr},
      {"the marked tracks cut", [](ProjektInfo* p) { T::MarkFirstTrack(p, 1000, 3000); }, 33288, nullptr},
      {"a CD track marker", [](ProjektInfo* p) { T::Mark(p, 2500, 2500); }, 33150, "Create Marker"},
      {"a CD subindex marker", [](ProjektInfo* p) { T::Mark(p, 2500, 2500); }, 33151, "Create Marker"},
      {"a CD pause marker", [](ProjektInfo* p) { T::Mark(p, 2500, 2500); }, 33160, "Create Marker"},
      {"every CD marker removed",
       [](ProjektInfo* p) {
         T::Mark(p, 2500, 2500);
         ASSERT_EQ(RunCdMarkerCommand(p, 33150), 1);
         T::Mark(p, 7000, 7000);
         ASSERT_EQ(RunCdMarkerCommand(p, 33151), 1);
       },
       33157, "Erase Marker"},
      {"a numbered marker", [](ProjektInfo* p) { T::Mark(p, 3500, 3500); }, 33435, "Define Marker"},
      {"the punch-in marker", [](ProjektInfo* p) { T::Mark(p, 1500, 1500); }, 33326, nullptr},
      {"the punch-out marker", [](ProjektInfo* p) { T::Mark(p, 8500, 8500); }, 33327, nullptr},
      {"the punch markers removed",
       [](ProjektInfo* p) {
         T::Mark(p, 1500, 1500);
         ASSERT_TRUE(HoldStateBefore(p));
         ASSERT_NE(SetPunchMarker(p, 1, -1), nullptr);
         T::Mark(p, 8500, 8500);
         ASSERT_NE(SetPunchMarker(p, 2, -1), nullptr);
       },
       33328, nullptr},
      // The track menu.
      {"the marked tracks inserted after their copy",
       [this](ProjektInfo* p) {
         T::MarkFirstTrack(p, 1000, 3000);
         Send(33285);
       },
       33286, "Insert"},
      {"the range of the marked tracks deleted", [](ProjektInfo* p) { T::MarkFirstTrack(p, 1000, 3000); }, 33295,
       "Erase"},
      {"the range of the marked tracks cut", [](ProjektInfo* p) { T::MarkFirstTrack(p, 1000, 3000); }, 33298,
       "Erase"},
      // The object menu.
      {"split at the cursor",
       [](ProjektInfo* p) {
         T::SelectAllObjects(p);
         T::Mark(p, 2500, 2500);
       },
       32942, "Split objects"},
      // The steps of the selected object: the text names what they change,
      // fades before edges, the end edge before the start edge.
      {"step right", none, 33913, "Moving objects"},
      {"step the content", none, 33914, "Moving objects"},
      {"start edge right", none, 33393, "Object Start change"},
      {"end edge left", none, 33384, "Object End change"},
      {"both edges: the crossfade", T::Crossfade, 33416, "Object End change"},
      {"fade-in longer", none, 33386, "Object Fade In"},
      {"fade-out longer", none, 33388, "Object Fade Out"},
      {"louder", none, 33920, "Object volume change"},
  };
  ProjektInfo* wave = Ramp("stepsrc", 8000);
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* vip = Material(wave);
    c.prepare(vip);
    if (HasFatalFailure()) return;
    const std::string before = Bytes(vip);
    const int stepsBefore = vip->pi_UndoCount;
    EXPECT_TRUE(Enabled(c.id)) << "the menu offers the command";
    Send(c.id);
    const std::string after = Bytes(vip);
    const std::vector<std::string> items = UndoStepMenuItems(vip, 0);
    if (after == before || items.empty()) {
      ADD_FAILURE() << "the command changed nothing or took no step";
      CloseProjekt(vip, 0);
      ui::testing::Pump();
      continue;
    }
    EXPECT_GT(vip->pi_UndoCount, stepsBefore) << "no step was taken";
    if (c.text != nullptr) {
      EXPECT_EQ(items.front().substr(0, items.front().find('\t')), c.text);
    }
    ASSERT_TRUE(Enabled(kUndo));
    Send(kUndo);
    EXPECT_TRUE(Bytes(vip) == before) << "Undo left the arrangement other than before";
    ASSERT_TRUE(Enabled(kRedo));
    Send(kRedo);
    EXPECT_TRUE(Bytes(vip) == after) << "Redo left the arrangement other than after";
    CloseProjekt(vip, 0);
    ui::testing::Pump();
  }
}

// The curve point commands with points selected on every curve of both
// tracks, one by a click (the marked point) and one by a drag (the bit):
// each command takes the points of every curve it names, on every track,
// and leaves the other curves whole; Undo brings every point back.
// A CD marker lies on the CD frame (1/75 s) at or before the position asked;
// the first track start later than 4 s brings one at the disc's start; a
// project without a rate of its own takes none (the 4 s divide by it).
TEST_F(ArrangementUndoSteps, ACdMarkerIsSetOnItsFrameOnlyInAProjectWithARate) {
  ProjektInfo* p = Arrangement("cd", 1, 44100, 20 * 44100);
  ASSERT_NE(p, nullptr);
  constexpr int64_t kFrame = 44100 / 75;  // 588 samples
  const struct {
    const char* what;
    int32_t rate;
    int type;
    int64_t position;
    std::vector<int64_t> markers;  // where the CD markers then lie
  } cases[] = {
      {"a track start inside the first 4 s", 44100, 0, 3 * 44100 + 100, {3 * 44100}},
      {"a track start at 4 s", 44100, 0, 300 * kFrame, {300 * kFrame}},
      {"one frame later: a start at 0 before it", 44100, 0, 301 * kFrame, {0, 301 * kFrame}},
      {"a sub-index after 4 s", 44100, 1, 301 * kFrame + kFrame - 1, {301 * kFrame}},
      {"a pause before the start", 44100, 2, -500, {0}},
      {"no rate", 0, 0, 3 * 44100, {}},
      {"no rate, a sub-index", 0, 1, 3 * 44100, {}},
      {"a negative rate", -44100, 0, 3 * 44100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)RemoveCdMarkers(p);
    p->pi_Rate = c.rate;
    EXPECT_EQ(SetCdMarkerAt(p, c.type, c.position) != nullptr, !c.markers.empty());
    std::vector<int64_t> at;
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m))
      if ((m->ml_TypeBits & (kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause)) != 0) at.push_back(m->ml_Position);
    EXPECT_EQ(at, c.markers);
    // The same kind at the same frame again is refused.
    if (!c.markers.empty()) {
      EXPECT_EQ(SetCdMarkerAt(p, c.type, c.position), nullptr);
    }
  }
  p->pi_Rate = 44100;
}

TEST_F(ArrangementUndoSteps, EachPointCommandTakesTheSelectedPointsOfEveryCurveItNames) {
  struct Case {
    const char* name;
    uint32_t id;
    std::vector<int> covered;
  };
  const Case cases[] = {
      {"volume", 32993, {kEnvVolume}},
      {"pan", 33273, {kEnvPan}},
      {"every curve", 33565, {kEnvVolume, kEnvPan, kEnvSurround}},
      {"Delete", 32804, {kEnvVolume, kEnvPan, kEnvSurround}},
  };
  ProjektInfo* wave = Ramp("pointsrc", 8000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* vip = Material(wave);
    for (int track : {0, 1}) {
      for (int n : {kEnvVolume, kEnvPan, kEnvSurround}) {
        SelectPoint(vip, track, n, 0, true);
        SelectPoint(vip, track, n, 2, false);
      }
    }
    if (HasFatalFailure()) return;
    const std::string before = Bytes(vip);
    Send(c.id);
    for (int track : {0, 1}) {
      for (int n : {kEnvVolume, kEnvPan, kEnvSurround}) {
        const bool covered = std::find(c.covered.begin(), c.covered.end(), n) != c.covered.end();
        EXPECT_EQ(GetTrackByIndex(vip, track)->si_Envelopes[n].count, covered ? 1 : 3)
            << "track " << track << " curve " << n;
      }
    }
    Send(kUndo);
    EXPECT_TRUE(Bytes(vip) == before) << "Undo brought back other points than were there";
    for (int track : {0, 1}) {
      for (int n : {kEnvVolume, kEnvPan, kEnvSurround}) {
        EXPECT_EQ(GetTrackByIndex(vip, track)->si_Envelopes[n].count, 3) << "track " << track << " curve " << n;
      }
    }
    CloseProjekt(vip, 0);
    ui::testing::Pump();
  }
}

}  // namespace
}  // namespace rx
