// The keyboard and menu steps of an arrangement's selected objects, and the
// project window's switches beside them (vertical lock, range-length grid,
// play-mode items, language), sent through the main frame as a shortcut or
// menu item sends them; every edit is undone again through Undo.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/playback/object_limits.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/view_snap.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_test_util.h"
#include "platform/base/strings.h"
#include "shell/document/vel4_doc.h"
#include "shell/objecteditor/nudge_selection.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/program_settings.h"
#include "platform/ui/ctl/control_constants.h"
#include "engine/edit/wave_undo.h"
#include "shell/tests/arrangement_command_fixture.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/environment.h"

namespace rx {
namespace {

class StillView : public CView {
  DECLARE_DYNCREATE(StillView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(StillView, CView)

// The fields of an object a step may change.
struct ObjectState {
  int64_t start, end, offset, sourceEnd;
  int32_t fadeIn, fadeOut;
  uint32_t gain;
  bool operator==(const ObjectState&) const = default;
};
ObjectState StateOf(const PlayListEntry* o) {
  return {o->ple_StartZeit, o->ple_EndZeit, o->ple_SourceOffset, o->ple_SourceEnd,
          o->ple_FadeIn,    o->ple_FadeOut, o->ple_Gain};
}
std::ostream& operator<<(std::ostream& out, const ObjectState& s) {
  return out << "{start " << s.start << ", end " << s.end << ", offset " << s.offset << ", source end "
             << s.sourceEnd << ", fades " << s.fadeIn << "/" << s.fadeOut << ", gain " << s.gain << "}";
}

constexpr uint32_t kUndo = 32968;
constexpr uint32_t kUnity = 0x10000;

class NudgeCommands : public ArrangementCommandTest {
 protected:
  NudgeCommands() : ArrangementCommandTest(RUNTIME_CLASS(StillView)) {}
  void SetUp() override {
    ArrangementCommandTest::SetUp();
    if (HasFatalFailure()) return;
    GetWaveUndoSettings().undoFlags |= 0x1;
    SelectedObjectStepWidth() = 0;
    transportFlags_ = GetTransportSettings().flags;
    wave_ = Ramp("nudgesrc", 40000);
    vip_ = Windowed(Arrangement("nudge", 2, 44100, 200000));
  }
  void TearDown() override {
    SetUndoClock(nullptr);
    GetTransportSettings().flags = transportFlags_;
    GetTransportSettings().playModeChoice = 0;
    SelectedObjectStepWidth() = 0;
    (void)platform::SetThreadLocale(platform::kLocaleEnglish);
    ArrangementCommandTest::TearDown();
  }
  // An object playing [from, to) of the source at `at`, with fades and a
  // gain; the derived anchors follow the fades.
  PlayListEntry* Place(int track, int64_t at, int64_t from, int64_t to, bool selected, int32_t fades = 0) {
    PlayListEntry* o = edittest::PlaceObject(vip_, wave_, track, at, from, to, selected);
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return nullptr;
    o->ple_FadeIn = o->ple_FadeOut = fades;
    o->ple_Gain = kUnity;
    (void)UpdateObjectDerivedPositions(o, 0x30, 0);
    return o;
  }
  // The object of `track` found anew (undo puts back copies).
  PlayListEntry* On(int track, int index = 0) {
    std::vector<PlayListEntry*> objects = edittest::TrackObjects(vip_, track);
    return index < static_cast<int>(objects.size()) ? objects[static_cast<size_t>(index)] : nullptr;
  }

  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
  uint32_t transportFlags_ = 0;
};

// Each step command on one selected object: the step is the chosen width
// (4410) or, for the second id of a pair, the table's second width (8820);
// volume 0.1 dB or 1 dB. The unselected object on the other track stays;
// one Undo gives the object back whole.
TEST_F(NudgeCommands, EachStepChangesTheSelectedObjectAndUndoGivesItBack) {
  SetUndoClock([] { return int64_t{0}; });  // no two steps merge
  Place(0, 50000, 5000, 25000, true, 2000);
  Place(1, 50000, 5000, 25000, false, 2000);
  const ObjectState base = StateOf(On(0));
  const ObjectState other = StateOf(On(1));
  struct Case {
    uint32_t id;
    ObjectState after;
  };
  const Case cases[] = {
      {33912, {45590, 65590, 5000, 25000, 2000, 2000, kUnity}},   // move left
      {33917, {58820, 78820, 5000, 25000, 2000, 2000, kUnity}},   // move right, second width
      {33392, {45590, 70000, 590, 25000, 2000, 2000, kUnity}},    // start edge left
      {33401, {58820, 70000, 13820, 25000, 2000, 2000, kUnity}},  // start edge right, second width
      {33384, {50000, 65590, 5000, 20590, 2000, 2000, kUnity}},   // end edge left
      {33385, {50000, 74410, 5000, 29410, 2000, 2000, kUnity}},   // end edge right
      {33914, {50000, 70000, 9410, 29410, 2000, 2000, kUnity}},   // content left: later material comes in
      {33915, {50000, 70000, 590, 20590, 2000, 2000, kUnity}},    // content right
      {33386, {50000, 70000, 5000, 25000, 6410, 2000, kUnity}},   // fade-in edge right: longer
      {33387, {50000, 70000, 5000, 25000, 0, 2000, kUnity}},      // fade-in edge left: held at none
      {33388, {50000, 70000, 5000, 25000, 2000, 6410, kUnity}},   // fade-out edge left: longer
      {33920, {50000, 70000, 5000, 25000, 2000, 2000, 66296}},    // +0.1 dB
      {33923, {50000, 70000, 5000, 25000, 2000, 2000, 73531}},    // +1 dB
      {33921, {50000, 70000, 5000, 25000, 2000, 2000, 64784}},    // -0.1 dB
      {33922, {50000, 70000, 5000, 25000, 2000, 2000, 58409}},    // -1 dB
      // Every other step id at the chosen width.
      {33393, {54410, 70000, 9410, 25000, 2000, 2000, kUnity}},   // start edge right
      {33389, {50000, 70000, 5000, 25000, 2000, 0, kUnity}},      // fade-out edge right: held at none
      {33913, {54410, 74410, 5000, 25000, 2000, 2000, kUnity}},   // move right
      {33415, {45590, 65590, 590, 20590, 2000, 2000, kUnity}},    // crossfade left: both edges
      {33416, {54410, 74410, 9410, 29410, 2000, 2000, kUnity}},   // crossfade right: both edges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(StateOf(On(0)), c.after);
    EXPECT_EQ(StateOf(On(1)), other) << "an unselected object stays";
    EXPECT_EQ(vip_->pi_UndoCount, 2) << "the state before and one step";
    EXPECT_EQ(vip_->pi_UndoPosition, 0);
    ASSERT_TRUE(Enabled(kUndo));
    Send(kUndo);
    EXPECT_EQ(StateOf(On(0)), base) << "undo";
  }
}

// The locks of a step: the "lock all" edit mode holds moves and slides but
// not the edges; a locked object keeps its fades only with the fade lock
// on and its gain only with the volume lock on.
TEST_F(NudgeCommands, EachLockHoldsOnlyItsOwnPartOfAStep) {
  SetUndoClock([] { return int64_t{0}; });
  const int mode = GetObjectEditSettings().objectMode;
  struct Case {
    const char* what;
    int objectMode;
    bool locked;
    uint32_t transportFlags;
    uint32_t id;
    bool changes;
  };
  const Case cases[] = {
      {"lock all: move", kEditModeLockAll, false, 0, 33913, false},
      {"lock all: slide", kEditModeLockAll, false, 0, 33914, false},
      {"lock all: end edge", kEditModeLockAll, false, 0, 33385, true},
      {"normal: move", kEditModeNormal, false, 0, 33913, true},
      {"fade lock, locked: fade-in", kEditModeNormal, true, kFlagsFadeLocks, 33386, false},
      {"fade lock, not locked: fade-in", kEditModeNormal, false, kFlagsFadeLocks, 33386, true},
      {"locked, no fade lock: fade-in", kEditModeNormal, true, 0, 33386, true},
      {"fade lock, not locked: fade-out", kEditModeNormal, false, kFlagsFadeLocks, 33388, true},
      {"volume lock, locked: louder", kEditModeNormal, true, kFlagsVolumeLocks, 33920, false},
      {"volume lock, not locked: louder", kEditModeNormal, false, kFlagsVolumeLocks, 33920, true},
      {"fade lock, locked: louder", kEditModeNormal, true, kFlagsFadeLocks, 33920, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetObjectEditSettings().objectMode = c.objectMode;
    GetTransportSettings().flags = (transportFlags_ & ~(kFlagsFadeLocks | kFlagsVolumeLocks)) | c.transportFlags;
    PlayListEntry* o = Place(0, 50000, 5000, 25000, true, 2000);
    ASSERT_NE(o, nullptr);
    if (c.locked) o->ple_Flags |= kObjectLocked;
    const ObjectState before = StateOf(o);
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(StateOf(On(0)) != before, c.changes) << StateOf(On(0));
    while (PlayListEntry* left = On(0)) DeleteVipObject(vip_, GetProjektSample(vip_, 0), left);
  }
  GetObjectEditSettings().objectMode = mode;
  GetTransportSettings().flags = transportFlags_;
}

// The limits hold the step for every selected object at once; a locked
// object (with the move lock on) holds them all; a step held to nothing
// changes nothing and takes no undo step. Without a selected object, in a
// crossfade being edited and in a wave project the commands are disabled.
TEST_F(NudgeCommands, LimitsAndLocksHoldTheWholeSelection) {
  Place(0, 1000, 5000, 25000, true);
  Place(1, 30000, 5000, 25000, true);
  Send(33912);  // 4410 left: the first object can go 1000
  EXPECT_EQ(On(0)->ple_StartZeit, 0);
  EXPECT_EQ(On(1)->ple_StartZeit, 29000);
  const int steps = vip_->pi_UndoCount;
  const ObjectState first = StateOf(On(0)), second = StateOf(On(1));
  Send(33912);  // at 0 already: nothing moves
  EXPECT_EQ(StateOf(On(0)), first);
  EXPECT_EQ(StateOf(On(1)), second);
  EXPECT_EQ(vip_->pi_UndoCount, steps) << "no step for a step held to 0";

  GetTransportSettings().flags |= kFlagsMoveLocks;
  On(1)->ple_Flags |= kObjectLocked;
  Send(33913);
  EXPECT_EQ(StateOf(On(0)), first) << "the locked object holds the other one too";
  EXPECT_EQ(On(1)->ple_StartZeit, 29000);
  GetTransportSettings().flags &= ~kFlagsMoveLocks;
  Send(33913);
  EXPECT_EQ(On(0)->ple_StartZeit, 4410);

  // The source's start and end bound the edges and the slide.
  Send(33392);  // start edge left by 4410 with the object at 4410 and 5000 of source before it
  EXPECT_EQ(On(0)->ple_StartZeit, 0);
  EXPECT_EQ(On(0)->ple_SourceOffset, 590);

  vip_->pi_Flags |= 0x20000;
  EXPECT_FALSE(Enabled(33912)) << "a crossfade being edited";
  vip_->pi_Flags &= ~0x20000u;
  for (PlayListEntry* o : edittest::TrackObjects(vip_)) o->ple_Flags &= ~kObjectSelected;
  EXPECT_FALSE(Enabled(33912)) << "nothing selected";
  EXPECT_FALSE(Enabled(33920));
  Windowed(wave_);
  EXPECT_FALSE(Enabled(33391)) << "a wave project";
}

// Fade-out steps reach the earlier objects of a selected pair, fade-in
// steps the later ones; the left and right volume steps likewise, the
// plain volume steps both. The cut pair's own move commands move only the
// side of the cut they name.
TEST_F(NudgeCommands, PairedStepsReachTheirSideOfTheSelection) {
  SetUndoClock([] { return int64_t{0}; });  // no two steps merge
  Place(0, 10000, 5000, 25000, true, 1000);  // earlier
  Place(0, 31000, 5000, 25000, true, 1000);  // later
  ASSERT_EQ(edittest::TrackObjects(vip_, 0).size(), 2u);
  struct Case {
    uint32_t id;
    int32_t earlierFadeOut, laterFadeIn;
    uint32_t earlierGain, laterGain;
  };
  const Case cases[] = {
      {33388, 5410, 1000, kUnity, kUnity},
      {33386, 1000, 5410, kUnity, kUnity},
      {33419, 1000, 1000, 66296, kUnity},
      {33421, 1000, 1000, kUnity, 66296},
      {33424, 1000, 1000, 58409, kUnity},
      {33920, 1000, 1000, 66296, 66296},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Send(c.id);
    EXPECT_EQ(On(0, 0)->ple_FadeOut, c.earlierFadeOut);
    EXPECT_EQ(On(0, 1)->ple_FadeIn, c.laterFadeIn);
    EXPECT_EQ(On(0, 0)->ple_Gain, c.earlierGain);
    EXPECT_EQ(On(0, 1)->ple_Gain, c.laterGain);
    Send(kUndo);
  }
  // Without cut marks the cut pair's moves find nothing to move.
  const ObjectState earlier = StateOf(On(0, 0)), later = StateOf(On(0, 1));
  Send(33390);
  Send(33412);
  EXPECT_EQ(StateOf(On(0, 0)), earlier);
  EXPECT_EQ(StateOf(On(0, 1)), later);
  SetCutMarks(On(0, 0), kCutLeftObject);
  SetCutMarks(On(0, 1), kCutRightObject);
  Send(33390);
  EXPECT_EQ(On(0, 0)->ple_StartZeit, 10000 - 4410);
  EXPECT_EQ(On(0, 1)->ple_StartZeit, 31000) << "the right object of the cut stays";
  Send(33412);
  EXPECT_EQ(On(0, 1)->ple_StartZeit, 31000 + 4410);
  EXPECT_EQ(On(0, 0)->ple_StartZeit, 10000 - 4410);
  // And back, each by one width.
  Send(33391);
  EXPECT_EQ(On(0, 0)->ple_StartZeit, 10000);
  EXPECT_EQ(On(0, 1)->ple_StartZeit, 31000 + 4410);
  Send(33411);
  EXPECT_EQ(On(0, 1)->ple_StartZeit, 31000);
  EXPECT_EQ(On(0, 0)->ple_StartZeit, 10000);
  // The cut pair's slides: 33427 and 33428 the left object's material,
  // 33429 and 33430 the right one's, a width later and back.
  const struct {
    uint32_t id;
    int64_t left, right;  // source offsets after the slide
  } slides[] = {{33427, 9410, 5000}, {33428, 5000, 5000}, {33429, 5000, 9410}, {33430, 5000, 5000}};
  for (const auto& c : slides) {
    SCOPED_TRACE(c.id);
    Send(c.id);
    EXPECT_EQ(On(0, 0)->ple_SourceOffset, c.left);
    EXPECT_EQ(On(0, 1)->ple_SourceOffset, c.right);
  }
}

// Every volume command and its second id on two selected objects of a
// crossfade that start with different gains, beside an unselected one:
// each reached object's gain is multiplied by exactly the 0.1 dB or 1 dB
// factor, the others keep theirs, and one Undo gives every gain back.
TEST_F(NudgeCommands, EveryVolumeCommandStepsByItsFactorAndUndoGivesTheGainsBack) {
  SetUndoClock([] { return int64_t{0}; });  // no two steps merge
  constexpr uint32_t kHalfAgain = 0x18000;
  Place(0, 10000, 5000, 25000, true, 1000);  // earlier side
  Place(0, 31000, 5000, 25000, true, 1000);  // later side
  Place(1, 10000, 5000, 25000, false);
  On(0, 1)->ple_Gain = kHalfAgain;
  struct Case {
    uint32_t id;
    uint32_t earlierGain, laterGain;
  };
  // x1.0116 / x1.122 louder, x0.988533 / x0.8912656 softer, truncated.
  const Case cases[] = {
      {33920, 66296, 99444},      {33923, 73531, 110297},     // both, +0.1 dB / +1 dB
      {33921, 64784, 97176},      {33922, 58409, 87614},      // both, -0.1 dB / -1 dB
      {33419, 66296, kHalfAgain}, {33423, 73531, kHalfAgain}, // earlier, louder
      {33420, 64784, kHalfAgain}, {33424, 58409, kHalfAgain}, // earlier, softer
      {33421, kUnity, 99444},     {33425, kUnity, 110297},    // later, louder
      {33422, kUnity, 97176},     {33426, kUnity, 87614},     // later, softer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(Enabled(c.id));
    Send(c.id);
    EXPECT_EQ(On(0, 0)->ple_Gain, c.earlierGain);
    EXPECT_EQ(On(0, 1)->ple_Gain, c.laterGain);
    EXPECT_EQ(On(1)->ple_Gain, kUnity) << "an unselected object stays";
    EXPECT_EQ(vip_->pi_UndoCount, 2) << "the state before and one step";
    ASSERT_TRUE(Enabled(kUndo));
    Send(kUndo);
    EXPECT_EQ(On(0, 0)->ple_Gain, kUnity) << "undo";
    EXPECT_EQ(On(0, 1)->ple_Gain, kHalfAgain) << "undo";
    EXPECT_EQ(On(1)->ple_Gain, kUnity);
  }
}

// Repeats of one command on one object within 20 s are one undo step; a
// repeat after 20 s, or another command, starts a new one. The chosen step
// width is the one the steps take.
TEST_F(NudgeCommands, RepeatsWithinTwentySecondsAreOneUndoStep) {
  static int64_t now = 1000000;
  SetUndoClock([] { return now; });
  Place(0, 50000, 5000, 25000, true);
  Send(33913);
  const int steps = vip_->pi_UndoCount;  // the state before and the first press
  now += 5000;
  Send(33913);
  EXPECT_EQ(On(0)->ple_StartZeit, 50000 + 2 * 4410);
  EXPECT_EQ(vip_->pi_UndoCount, steps) << "two presses within 20 s";
  now += 21000;
  Send(33913);
  EXPECT_EQ(vip_->pi_UndoCount, steps + 1) << "a press after 20 s";
  now += 1000;
  Send(33912);
  EXPECT_EQ(vip_->pi_UndoCount, steps + 2) << "another command";
  Send(kUndo);
  Send(kUndo);
  EXPECT_EQ(On(0)->ple_StartZeit, 50000 + 2 * 4410) << "the merged presses come back together";
  Send(kUndo);
  EXPECT_EQ(On(0)->ple_StartZeit, 50000);

  SelectedObjectStepWidth() = 6;  // 441 samples
  now += 30000;
  Send(33913);
  EXPECT_EQ(On(0)->ple_StartZeit, 50441);
  Send(33917);  // the second width stays the table's second entry
  EXPECT_EQ(On(0)->ple_StartZeit, 50441 + 8820);
}

// The earliest selected object goes where its sync point meets the cursor;
// the other selected objects keep their distance to it. Undo puts them back.
TEST_F(NudgeCommands, TheEarliestObjectMovesToTheCursorWithItsSyncPoint) {
  PlayListEntry* first = Place(0, 20000, 5000, 15000, true);
  first->ple_Hotspot = 300;
  Place(1, 26000, 5000, 15000, true);
  Place(1, 100000, 5000, 15000, false);
  vip_->pi_RangeInfo.ri_Left = vip_->pi_RangeInfo.ri_Right = 60000;
  ASSERT_TRUE(Enabled(33687));
  Send(33687);
  EXPECT_EQ(On(0)->ple_StartZeit, 60000 - 300);
  EXPECT_EQ(On(1, 0)->ple_StartZeit, 66000 - 300);
  EXPECT_EQ(On(1, 1)->ple_StartZeit, 100000) << "not selected";
  Send(kUndo);
  EXPECT_EQ(On(0)->ple_StartZeit, 20000);
  EXPECT_EQ(On(1, 0)->ple_StartZeit, 26000);
}

// While this arrangement plays, the object goes to the play position in
// place of the cursor; another project playing leaves it to the cursor.
TEST_F(NudgeCommands, WhileTheArrangementPlaysTheObjectGoesToThePlayPosition) {
  ProjektInfo* other = Arrangement("nudge-other", 1, 44100, 200000);
  struct Case {
    const char* what;
    bool playing;
    bool thisOne;  // else the other arrangement plays
    int64_t start;
  };
  const Case cases[] = {
      {"this arrangement plays", true, true, 40000 - 300},
      {"another project plays", true, false, 60000 - 300},
      {"nothing plays", false, true, 60000 - 300},
  };
  PlayListEntry* first = Place(0, 20000, 5000, 15000, true);
  first->ple_Hotspot = 300;
  AudioOutUnit& unit = OutputUnits()[0];
  const int64_t keptPosition = unit.playPosition.load();
  const int keptMode = Playback().outputUnitMode.load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    On(0)->ple_StartZeit = 20000;
    vip_->pi_RangeInfo.ri_Left = vip_->pi_RangeInfo.ri_Right = 60000;
    Playback().outputUnitMode.store(0);
    unit.playPosition.store(40000);
    Playback().playProject.store(c.thisOne ? vip_ : other);
    Playback().playing.store(c.playing ? 1 : 0);
    Send(33687);
    Playback().playing.store(0);
    Playback().playProject.store(nullptr);
    EXPECT_EQ(On(0)->ple_StartZeit, c.start);
  }
  unit.playPosition.store(keptPosition);
  Playback().outputUnitMode.store(keptMode);
}

// "Shift objects to..." starts at the first selected object's sync point;
// a position typed in any of its four units moves that point there (held
// to the project), the other selected objects keep their distance, and
// Undo puts them back. Cancel, and text that is no time, move nothing.
TEST_F(NudgeCommands, TheMoveToDialogPutsTheSyncPointAtTheTypedPosition) {
  struct Case {
    const char* name;
    int field;          // 0: Cancel
    const char* text;
    int64_t syncPoint;  // where the first object's sync point ends up
  };
  const Case cases[] = {
      {"samples", 205, "60.000", 60000},
      {"milliseconds", 206, "1.000", 44100},
      {"time code", 207, "00:00:02:00", 88200},
      {"before the start", 205, "-5", 300},  // held at 0, and the object may not start before 0
      {"no time", 207, "soon", 20300},
      {"no samples", 205, "soon", 20300},  // no digit is no position, not 0
      {"cancelled", 0, "", 20300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayListEntry* first = Place(0, 20000, 5000, 15000, true);
    first->ple_Hotspot = 300;
    Place(1, 26000, 5000, 15000, true);
    std::string shown;
    ui::win::SetModalLoopHook([&](HWND h) {
      shown = ::GetDlgItemString(h, 205);
      GrabArrangementScreen("move-to");
      if (c.field == 0) {
        ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ::SetDlgItemText(h, c.field, c.text);
      ::SendMessage(h, WM_COMMAND, MAKEWPARAM(c.field, EN_CHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(h, c.field)));
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(Enabled(33144));
    const int32_t undoCount = vip_->pi_UndoCount;
    Send(33144);
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(shown, "20.300");
    EXPECT_EQ(On(0)->ple_StartZeit, c.syncPoint - 300);
    EXPECT_EQ(On(1)->ple_StartZeit, c.syncPoint - 300 + 6000);
    if (c.syncPoint == 20300) {
      EXPECT_EQ(vip_->pi_UndoCount, undoCount);
    } else {
      Send(kUndo);
      EXPECT_EQ(On(0)->ple_StartZeit, 20000);
      EXPECT_EQ(On(1)->ple_StartZeit, 26000);
    }
    for (int track = 0; track < 2; ++track) {
      while (PlayListEntry* o = On(track)) DeleteVipObject(vip_, GetProjektSample(vip_, track), o);
    }
  }
}

// The step width dialog shows the table and the chosen width in its four
// units and the second width below; a width typed in any unit becomes the
// chosen entry (or entry 1 from the lower row), and after OK the step
// commands move by it. Cancel keeps the table and the choice; a text that
// is no time changes nothing.
TEST_F(NudgeCommands, TheStepWidthDialogSetsTheWidthsTheCommandsMoveBy) {
  const std::vector<int32_t> table(std::begin(Settings().ObjectMoveTimeInSamples),
                                   std::end(Settings().ObjectMoveTimeInSamples));
  struct Case {
    const char* name;
    int choose;        // the combo entry chosen first
    int field;         // 0: Cancel
    const char* text;
    int32_t entry3, entry1;
    int selected;      // the choice after the dialog
    int64_t moved;     // what 33913 (width 1) moves by then
  };
  const Case cases[] = {
      {"entry 4 in time code", 3, 207, "00:00:02:00", 88200, 8820, 3, 88200},
      {"entry 4 in milliseconds", 3, 206, "250", 11025, 8820, 3, 11025},
      {"the second width", 3, 208, "500", 44100, 500, 3, 44100},
      {"entry 4 in samples", 3, 205, "1.234", 1234, 8820, 3, 1234},
      {"no samples is the shortest step", 3, 205, "0", 1, 8820, 3, 1},
      {"one sample", 3, 205, "1", 1, 8820, 3, 1},
      {"the second width at its shortest", 3, 208, "0", 44100, 1, 3, 44100},
      {"no time", 3, 207, "soon", 44100, 8820, 3, 44100},
      {"cancelled", 3, 0, "", 44100, 8820, 0, 4410},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::copy(table.begin(), table.end(), Settings().ObjectMoveTimeInSamples);
    SelectedObjectStepWidth() = 0;
    Place(0, 20000, 5000, 15000, true);
    std::string label, ms, second;
    LRESULT entries = 0;
    std::vector<LRESULT> limits;
    ui::win::SetModalLoopHook([&](HWND h) {
      entries = ::SendDlgItemMessage(h, 205, CB_GETCOUNT, 0, 0);
      for (int id : {206, 207, 689, 208, 209, 210, 212}) limits.push_back(::SendDlgItemMessage(h, id, EM_GETLIMITTEXT, 0, 0));
      GrabArrangementScreen("move-steps");
      ::SendDlgItemMessage(h, 205, CB_SETCURSEL, static_cast<WPARAM>(c.choose), 0);
      ::SendMessage(h, WM_COMMAND, MAKEWPARAM(205, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(h, 205)));
      label = ::GetDlgItemString(h, 4177);
      ms = ::GetDlgItemString(h, 206);
      second = ::GetDlgItemString(h, 208);
      if (c.field == 0) {
        ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ::SetDlgItemText(h, c.field, c.text);
      const UINT change = c.field == 205 ? CBN_EDITCHANGE : EN_CHANGE;
      ::SendMessage(h, WM_COMMAND, MAKEWPARAM(c.field, change), reinterpret_cast<LPARAM>(::GetDlgItem(h, c.field)));
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(Enabled(33410));
    Send(33410);
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(entries, 10);
    EXPECT_EQ(limits, std::vector<LRESULT>(7, 20)) << "every time field of both widths takes 20 characters";
    EXPECT_EQ(label, "Step 4");
    EXPECT_EQ(ms, "1.000");  // 44100 samples at 44.1 kHz
    EXPECT_EQ(second, "8.820");
    EXPECT_EQ(Settings().ObjectMoveTimeInSamples[3], c.entry3);
    EXPECT_EQ(Settings().ObjectMoveTimeInSamples[1], c.entry1);
    EXPECT_EQ(SelectedObjectStepWidth(), c.selected);
    Send(33913);
    EXPECT_EQ(On(0)->ple_StartZeit, 20000 + c.moved);
    Send(kUndo);
    EXPECT_EQ(On(0)->ple_StartZeit, 20000);
    while (PlayListEntry* o = On(0)) DeleteVipObject(vip_, GetProjektSample(vip_, 0), o);
  }
  std::copy(table.begin(), table.end(), Settings().ObjectMoveTimeInSamples);
}

// The step width dialog opens on the chosen entry, a choice past the
// table's ten on the last and one before it on the first, and shows both
// widths in every unit: samples, milliseconds, time code and bars.
TEST_F(NudgeCommands, TheStepWidthDialogOpensOnTheChosenEntryAndShowsBothWidthsInEveryUnit) {
  const std::vector<int32_t> table(std::begin(Settings().ObjectMoveTimeInSamples),
                                   std::end(Settings().ObjectMoveTimeInSamples));
  Settings().ObjectMoveTimeInSamples[9] = 2000;
  struct Case {
    int chosen;
    int shown;
    const char* label;
    const char* samples;
  };
  for (const Case& c : {Case{3, 3, "Step 4", "44.100"}, Case{9, 9, "Step 10", "2.000"}, Case{10, 9, "Step 10", "2.000"},
                        Case{12, 9, "Step 10", "2.000"}, Case{-1, 0, "Step 1", "4.410"}}) {
    SCOPED_TRACE(c.chosen);
    SelectedObjectStepWidth() = c.chosen;
    Place(0, 20000, 5000, 15000, true);
    LRESULT shown = -1;
    std::string label;
    std::vector<std::string> fields;
    ui::win::SetModalLoopHook([&](HWND h) {
      shown = ::SendDlgItemMessage(h, 205, CB_GETCURSEL, 0, 0);
      label = ::GetDlgItemString(h, 4177);
      for (int id : {205, 206, 207, 689, 208, 209, 210, 212}) fields.push_back(::GetDlgItemString(h, id));
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_TRUE(Enabled(33410));
    Send(33410);
    ui::win::SetModalLoopHook({});
    while (PlayListEntry* o = On(0)) DeleteVipObject(vip_, GetProjektSample(vip_, 0), o);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(label, c.label);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], c.samples);
    if (c.shown == 3) {
      EXPECT_EQ(fields, (std::vector<std::string>{"44.100", "1.000", "00:00:01:00", fields[3], "8.820", "200",
                                                  "00:00:00:05", fields[7]}));
    }
    for (size_t i = 0; i < fields.size(); ++i) EXPECT_FALSE(fields[i].empty()) << "field " << i;
    EXPECT_NE(fields[3], fields[7]) << "one second and a fifth of it in bars";
  }
  std::copy(table.begin(), table.end(), Settings().ObjectMoveTimeInSamples);
  SelectedObjectStepWidth() = 0;
}

// The vertical lock and the range-length grid are the project's, with
// their check marks; the grid needs a range. The play-mode items choose
// one of three; the language items switch the program's texts.
TEST_F(NudgeCommands, TheProjectSwitchesBesideTheStepsKeepTheirChoice) {
  ASSERT_FALSE(Checked(32881));
  Send(32881);
  EXPECT_NE(vip_->pi_FullHeight, 0);
  EXPECT_TRUE(Checked(32881));
  Send(32881);
  EXPECT_EQ(vip_->pi_FullHeight, 0);

  vip_->pi_RangeInfo.ri_Left = vip_->pi_RangeInfo.ri_Right = 500;
  const size_t messages = Messages().size();
  Send(33979);
  ASSERT_EQ(Messages().size(), messages + 1);
  EXPECT_EQ(Messages().back(), "This function needs a marked Field!");
  EXPECT_FALSE(Checked(33979));
  EXPECT_EQ(vip_->pi_SnapFlags & 0x1u, 0u) << "snap stays off without a range";
  vip_->pi_RangeInfo.ri_Left = 73000;
  vip_->pi_RangeInfo.ri_Right = 3000;  // marked from right to left
  Send(33979);
  EXPECT_TRUE(Checked(33979));
  EXPECT_FALSE(Checked(33980));
  EXPECT_EQ(vip_->pi_SnapMode, 2);
  EXPECT_NE(vip_->pi_SnapFlags & 0x1u, 0u);
  EXPECT_EQ(vip_->pi_GridLength, 70000.0);
  EXPECT_EQ(vip_->pi_GridOrigin, 3000);
  // Positions snap to the range's multiples, not to the beat.
  EXPECT_EQ(SnapPosition(vip_, nullptr, 37999, 0), 3000);
  EXPECT_EQ(SnapPosition(vip_, nullptr, 38001, 0), 73000);
  EXPECT_EQ(SnapPosition(vip_, nullptr, 73000, 1), 143000);
  vip_->pi_Tempo = 0.0;  // no tempo: one beat at 120 BPM
  Send(33980);
  EXPECT_EQ(vip_->pi_GridLength, 22050.0);
  EXPECT_TRUE(Checked(33980));
  // A tempo below 1 BPM counts as 120; 1 BPM itself is a beat a minute long.
  for (const auto& [tempo, grid] : {std::pair{0.99, 22050.0}, std::pair{1.0, 2646000.0}, std::pair{90.0, 29400.0}}) {
    vip_->pi_Tempo = tempo;
    Send(33980);
    EXPECT_EQ(vip_->pi_GridLength, grid) << tempo;
  }
  vip_->pi_Tempo = 120.0;
  vip_->pi_RangeInfo.ri_Left = 150000;
  vip_->pi_RangeInfo.ri_Right = 190000;
  Send(33979);
  EXPECT_EQ(vip_->pi_GridLength, 40000.0);
  EXPECT_EQ(vip_->pi_GridOrigin, 150000 % 40000);

  for (uint32_t id : {33201u, 33202u, 33200u}) {
    Send(id);
    EXPECT_EQ(GetTransportSettings().playModeChoice, static_cast<int>(id - 33200));
    for (uint32_t other : {33200u, 33201u, 33202u}) EXPECT_EQ(Checked(other), other == id) << id << " " << other;
  }

  // 21248 is the Cancel button's text.
  const std::string english = platform::StringTableText(21248);
  Send(33240);
  EXPECT_EQ(platform::GetThreadLocale(), platform::kLocaleGerman);
  EXPECT_EQ(platform::StringTableText(21248), "Abbrechen");
  Send(33239);
  EXPECT_EQ(platform::GetThreadLocale(), platform::kLocaleEnglish);
  EXPECT_EQ(platform::StringTableText(21248), english);
  EXPECT_FALSE(platform::SetThreadLocale(1036)) << "no French texts";
}

}  // namespace
}  // namespace rx
