// Removing unused samples: the kept spans, the objects' offsets after it,
// undo of both sides, an abort that leaves everything as it was, and the
// halving of an arrangement with its sources.
#include "engine/edit/compaction.h"

#include <functional>
#include <string>
#include <unistd.h>

#include "engine/core/pools.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/range_samplecount.h"
#include "engine/edit/wave_edits_undo.h"
#include "engine/import/loader.h"
#include "engine/playback/track_meters.h"
#include "engine/storage/samplefile.h"
#include "engine/project/undo.h"
#include "engine/storage/samples.h"
#include "engine/tests/edit_arrangement_test_util.h"
#include "engine/tests/esc_bridge.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

constexpr int64_t kSecond = 44100;

class Compaction : public arrtest::ArrangementTest {
 protected:
  void TearDown() override {
    UnusedSampleMargin() = 0;
    GetCompactionHooks() = CompactionHooks{};
    ArrangementTest::TearDown();
  }
  // Runs `run` with Escape pressed once while it copies (its questions
  // answered with the first button).
  static int WithEscape(const std::function<int()>& run) { return progresstest::WithEscapeOnce(run); }
  // The source value an object plays at its first frame.
  static int16_t FirstValue(const PlayListEntry* o) {
    int16_t v = 0;
    EXPECT_TRUE(ReadSampleValues(o->ple_SI, o->ple_SourceOffset * o->ple_SI->si_Channels * 2, &v, 2));
    return v;
  }
  // What each object of an arrangement plays, object by object, read from
  // its source.
  static std::vector<std::vector<int16_t>> Played(const ProjektInfo* arr) {
    std::vector<std::vector<int16_t>> out;
    for (const auto& o : Objects(arr)) {
      const auto* w = static_cast<const ProjektInfo*>(o.source);
      std::vector<int16_t> v(static_cast<size_t>(o.sourceEnd - o.offset));
      EXPECT_TRUE(ReadSampleValues(GetTrack(w, 0), o.offset * 2, v.data(), static_cast<int64_t>(v.size()) * 2));
      out.push_back(std::move(v));
    }
    return out;
  }

  // A 400000-frame ramp named `name` and the arrangement `arrangement`
  // with two objects on it, playing 50000 frames from 100000 and from
  // 300000; null when either could not be made.
  ProjektInfo* TwoObjectsOverARamp(const std::string& name, const std::string& arrangement, ProjektInfo** wave) {
    *wave = RampIn(name.c_str(), 400000);
    if (*wave == nullptr) return nullptr;
    ProjektInfo* arr = Arrangement(arrangement.c_str(), 1, 44100, 400000);
    Place(arr, 0, *wave, 0, 100000, 50000);
    Place(arr, 0, *wave, 60000, 300000, 50000);
    return arr;
  }

  // An edit in the wave window (a step of its own) after the compaction.
  static void EditWave(ProjektInfo* wave) {
    RangeEditStep step;
    ASSERT_TRUE(step.Take(wave, 1000, 2000, 1000, 2000, kUndoStepEffect, 30));
    for (int64_t i = 1000; i < 2000; i += 7) Poke(wave, i, -5);
    step.Keep();
  }
};

TEST_F(Compaction, KeepsWhatObjectsPlayWithTheMargin) {
  const int64_t m = 100;
  UnusedSampleMargin() = m;
  struct Case {
    const char* what;
    int64_t firstOffset, firstLength, secondOffset, secondLength;
    bool looped;
    int64_t length, firstOffsetAfter, secondOffsetAfter;
  } cases[] = {
      {"overlapping spans become one", kSecond, 2 * kSecond, 2 * kSecond, 3 * kSecond, false, 4 * kSecond + 2 * m, m,
       kSecond + m},
      {"apart spans keep their margins", kSecond, kSecond, 6 * kSecond, kSecond, false, 2 * kSecond + 4 * m, m,
       kSecond + 3 * m},
      {"at the source's start and end the margin stops", 0, kSecond, 9 * kSecond, kSecond, false,
       2 * kSecond + 2 * m, 0, kSecond + 2 * m},
      {"a looped object keeps the whole source", kSecond, kSecond, 6 * kSecond, kSecond, true, 10 * kSecond,
       kSecond, 6 * kSecond},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = std::to_string(n);
    ProjektInfo* wave = RampIn(("c" + id).c_str(), 10 * kSecond);
    ProjektInfo* idle = RampIn(("i" + id).c_str(), 3 * kSecond);
    ProjektInfo* arr = Arrangement(("ca" + std::to_string(n++)).c_str(), 2, 44100, 20 * kSecond);
    PlayListEntry* a = Place(arr, 0, wave, 0, c.firstOffset, c.firstLength);
    PlayListEntry* b = Place(arr, 1, wave, kSecond, c.secondOffset, c.secondLength);
    if (c.looped) {
      b->ple_Flags |= 0x40;
      b->ple_LoopStart = c.secondOffset;
      b->ple_LoopEnd = c.secondOffset + 100;
    }
    const int16_t va = FirstValue(a), vb = FirstValue(b);
    EXPECT_EQ(UnusedSampleCount(wave), 10 * kSecond - c.length);
    EXPECT_EQ(UnusedSampleCount(idle), 0);
    EXPECT_EQ(RemoveUnusedSamples(), 1);
    EXPECT_EQ(wave->pi_Length, c.length);
    EXPECT_EQ(idle->pi_Length, 3 * kSecond);  // no object plays it
    EXPECT_EQ(a->ple_SourceOffset, c.firstOffsetAfter);
    EXPECT_EQ(b->ple_SourceOffset, c.secondOffsetAfter);
    EXPECT_EQ(a->ple_SourceEnd - a->ple_SourceOffset, c.firstLength);
    // They play the same audio as before.
    EXPECT_EQ(FirstValue(a), va);
    EXPECT_EQ(FirstValue(b), vb);
    CloseProjekt(arr, 0);
  }
}

TEST_F(Compaction, TwoMonoTracksKeepEqualSpans) {
  ProjektInfo* wave = WaveIn("pair", 10000, kSiDisk, 2);
  ProjektInfo* ram = WaveIn("ram", 10000, kSiRam, 1);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* arr = Arrangement("pa", 1);
  Place(arr, 0, wave, 0, 2000, 1000, 0);  // only the left track is placed
  Place(arr, 0, ram, 5000, 2000, 1000, 0);
  ASSERT_EQ(CompactWaveProject(wave), 1);
  ASSERT_EQ(CompactWaveProject(ram), 1);
  EXPECT_EQ(ram->pi_Length, 10000);  // RAM projects are left alone
  EXPECT_EQ(wave->pi_Length, 1000);
  EXPECT_EQ(GetTrack(wave, 0)->si_Size, GetTrack(wave, 1)->si_Size);
  EXPECT_EQ(GetTrack(wave, 1)->si_Size, 1000);
}

TEST_F(Compaction, UndoesOnBothSidesAndAnAbortLeavesAllAsItWas) {
  for (bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted" : "finished");
    const std::string name = abort ? "ua" : "uf";
    ProjektInfo* wave = nullptr;
    ProjektInfo* arr = TwoObjectsOverARamp(name, "ua" + name, &wave);
    ASSERT_NE(arr, nullptr);
    const auto values = Values(wave);
    const auto objects = Objects(arr);
    if (abort) {
      EXPECT_EQ(WithEscape([&] { return CompactWaveProject(wave); }), 0);
      EXPECT_EQ(wave->pi_Length, 400000);
      EXPECT_EQ(Values(wave), values);  // read back through the file
      EXPECT_EQ(Objects(arr), objects);
      EXPECT_EQ(wave->pi_WaveUndoCount, 0);
    } else {
      ASSERT_EQ(CompactWaveProject(wave), 1);
      EXPECT_EQ(wave->pi_Length, 100000);
      const auto after = Objects(arr);
      EXPECT_EQ(after[0].offset, 0);
      EXPECT_EQ(after[1].offset, 50000);
      // The arrangement's step takes the wave's with it: the objects go
      // back to their offsets and the wave to its samples together.
      UndoProjektStep(arr, 1);
      EXPECT_EQ(Objects(arr), objects);
      EXPECT_EQ(wave->pi_Length, 400000);
      EXPECT_EQ(Values(wave), values);
      RedoProjektStep(arr);
      EXPECT_EQ(Objects(arr), after);
      EXPECT_EQ(wave->pi_Length, 100000);
      // The wave undone on its own: the arrangement's undo leaves it there.
      ASSERT_EQ(UndoRangeStep(wave), 1);
      UndoProjektStep(arr, 1);
      EXPECT_EQ(wave->pi_Length, 400000);
      EXPECT_EQ(Values(wave), values);
      EXPECT_EQ(Objects(arr), objects);
      EXPECT_EQ(RangeUndoLastAction(wave), 1);
      EXPECT_EQ(CanUndoRangeStep(wave), 0);
    }
    CloseProjekt(arr, 0);
  }
}

// Undo of any step of the arrangement after a compaction, also of one
// made before it, gives every object the frames it played in that state.
TEST_F(Compaction, UndoOfEarlierStepsPlaysWhatTheyPlayed) {
  const auto played = [](const ProjektInfo* arr) { return Played(arr); };
  ProjektInfo* wave = RampIn("early", 400000);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* arr = Arrangement("earlyarr", 1, 44100, 400000);
  Place(arr, 0, wave, 0, 100000, 50000);
  const auto objects0 = Objects(arr);
  const auto played0 = played(arr);
  {
    ArrangementEditStep step;
    ASSERT_TRUE(step.Begin(arr));
    Place(arr, 0, wave, 60000, 300000, 50000);
    ASSERT_TRUE(step.Commit({0, "Place"}));
  }
  const auto objects1 = Objects(arr);
  const auto played1 = played(arr);
  ASSERT_EQ(CompactWaveProject(wave), 1);
  ASSERT_EQ(wave->pi_Length, 100000);
  const auto objects2 = Objects(arr);
  EXPECT_EQ(played(arr), played1);  // the compaction keeps what plays

  UndoProjektStep(arr, 1);
  EXPECT_EQ(Objects(arr), objects1);
  EXPECT_EQ(wave->pi_Length, 400000);
  EXPECT_EQ(played(arr), played1);
  UndoProjektStep(arr, 1);
  EXPECT_EQ(Objects(arr), objects0);
  EXPECT_EQ(played(arr), played0);
  RedoProjektStep(arr);
  EXPECT_EQ(Objects(arr), objects1);
  EXPECT_EQ(wave->pi_Length, 400000);
  EXPECT_EQ(played(arr), played1);
  RedoProjektStep(arr);
  EXPECT_EQ(Objects(arr), objects2);
  EXPECT_EQ(wave->pi_Length, 100000);
  EXPECT_EQ(played(arr), played1);
  CloseProjekt(arr, 0);
}

// The arrangement's step moves the wave's compaction step, never another:
// with a later wave edit on top of the wave's history (or the compaction's
// redo dropped by one), undo and redo are refused with a message and
// nothing changes; undoing the wave edit first makes the undo possible.
TEST_F(Compaction, UndoOfTheArrangementRefusesWhenTheWaveHistoryWouldMoveAnotherStep) {
  for (bool redo : {false, true}) {
    SCOPED_TRACE(redo ? "redo after the compaction's redo was dropped" : "undo under a later wave edit");
    const std::string name = redo ? "lr" : "lu";
    ProjektInfo* wave = nullptr;
    ProjektInfo* arr = TwoObjectsOverARamp(name, name + "a", &wave);
    ASSERT_NE(arr, nullptr);
    const auto objects = Objects(arr);
    const auto values = Values(wave);
    ASSERT_EQ(CompactWaveProject(wave), 1);
    const auto compacted = Objects(arr);
    const auto compactedValues = Values(wave);
    const auto playedCompacted = Played(arr);
    if (redo) UndoProjektStep(arr, 1);
    EditWave(wave);
    const auto edited = Values(wave);
    const auto standing = Objects(arr);
    const auto played = Played(arr);
    const size_t messages = Messages().size();
    EXPECT_EQ(redo ? RedoProjektStep(arr) : UndoProjektStep(arr, 1), 0);
    EXPECT_EQ(Messages().size(), messages + 1) << "the user is told why";
    EXPECT_EQ(Objects(arr), standing);
    EXPECT_EQ(Values(wave), edited);
    EXPECT_EQ(Played(arr), played);
    EXPECT_EQ(wave->pi_Length, redo ? 400000 : 100000);
    if (!redo) {
      // The wave's own undo takes its edit back; then the arrangement's
      // undo takes the compaction with it.
      ASSERT_EQ(UndoRangeStep(wave), 1);
      EXPECT_EQ(Values(wave), compactedValues);
      UndoProjektStep(arr, 1);
      EXPECT_EQ(Objects(arr), objects);
      EXPECT_EQ(wave->pi_Length, 400000);
      EXPECT_EQ(Values(wave), values);
      RedoProjektStep(arr);
      EXPECT_EQ(Objects(arr), compacted);
      EXPECT_EQ(Played(arr), playedCompacted);
    }
    CloseProjekt(arr, 0);
  }
}

// A compaction of a source two arrangements play moves the objects of both:
// undo and redo in either take the other's step with them, so that both
// play what they played; a later step in the other refuses it.
TEST_F(Compaction, TwoArrangementsSharingTheSourceUndoTheCompactionTogether) {
  ProjektInfo* wave = RampIn("two", 400000);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* a = Arrangement("twoa", 1, 44100, 400000);
  ProjektInfo* b = Arrangement("twob", 1, 44100, 400000);
  Place(a, 0, wave, 0, 100000, 50000);
  Place(b, 0, wave, 0, 300000, 20000);
  const auto objectsA = Objects(a), objectsB = Objects(b);
  const auto playedA = Played(a), playedB = Played(b);
  ASSERT_EQ(CompactWaveProject(wave), 1);
  ASSERT_EQ(wave->pi_Length, 70000);
  const auto compactedA = Objects(a), compactedB = Objects(b);
  ASSERT_NE(compactedB, objectsB);
  for (ProjektInfo* first : {a, b}) {
    SCOPED_TRACE(first == a ? "undo in the first" : "undo in the second");
    UndoProjektStep(first, 1);
    EXPECT_EQ(wave->pi_Length, 400000);
    EXPECT_EQ(Objects(a), objectsA);
    EXPECT_EQ(Objects(b), objectsB);
    EXPECT_EQ(Played(a), playedA);
    EXPECT_EQ(Played(b), playedB);
    RedoProjektStep(first == a ? b : a);
    EXPECT_EQ(wave->pi_Length, 70000);
    EXPECT_EQ(Objects(a), compactedA);
    EXPECT_EQ(Objects(b), compactedB);
    EXPECT_EQ(Played(a), playedA);
    EXPECT_EQ(Played(b), playedB);
  }
  // A step of the second after the compaction: the first's undo would
  // leave the second's objects on the wrong samples, so it is refused.
  {
    ArrangementEditStep step;
    ASSERT_TRUE(step.Begin(b));
    Place(b, 0, wave, 100000, 0, 1000);
    ASSERT_TRUE(step.Commit({0, "Place"}));
  }
  const auto placedB = Objects(b);
  const size_t messages = Messages().size();
  EXPECT_EQ(UndoProjektStep(a, 1), 0);
  EXPECT_EQ(Messages().size(), messages + 1);
  EXPECT_EQ(wave->pi_Length, 70000);
  EXPECT_EQ(Objects(a), compactedA);
  EXPECT_EQ(Objects(b), placedB);
  CloseProjekt(a, 0);
  CloseProjekt(b, 0);
}

// A source shared by two arrangements: closing one after its steps,
// undo, redo and a compaction leaves only the other's objects (live and in
// its snapshots) as users, so the source stays open for it; closing that
// one closes the windowless source.
TEST_F(Compaction, ClosingOneArrangementLeavesTheOtherItsSource) {
  const auto isOpen = [](const ProjektInfo* wave) {
    for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
      if (w == wave) return true;
    }
    return false;
  };
  struct Case {
    const char* what;
    bool step, undo, redo, compact;
    int32_t otherUsers;  // the compaction moved the other's object too: its two states keep it
  } cases[] = {
      {"one object", false, false, false, false, 1},
      {"after a step", true, false, false, false, 1},
      {"after the step's undo", true, true, false, false, 1},
      {"after undo and redo", true, true, true, false, 1},
      {"after a compaction and its undo", true, true, false, true, 3},
      {"after a compaction, undo and redo", true, true, true, true, 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "shared" + std::to_string(n++);
    ProjektInfo* wave = RampIn(name.c_str(), 400000);
    ASSERT_NE(wave, nullptr);
    SampleInfo* source = GetTrack(wave, 0);
    ProjektInfo* other = Arrangement((name + "b").c_str(), 1, 44100, 400000);
    Place(other, 0, wave, 0, 200000, 1000);
    ProjektInfo* arr = Arrangement((name + "a").c_str(), 1, 44100, 400000);
    Place(arr, 0, wave, 0, 100000, 50000);
    if (c.step) {
      ArrangementEditStep step;
      ASSERT_TRUE(step.Begin(arr));
      Place(arr, 0, wave, 60000, 300000, 50000);
      ASSERT_TRUE(step.Commit({0, "Place"}));
    }
    if (c.compact) {
      ASSERT_EQ(CompactWaveProject(wave), 1);
    }
    if (c.undo) UndoProjektStep(arr, 1);
    if (c.redo) RedoProjektStep(arr);
    CloseProjekt(arr, 0);
    ASSERT_TRUE(isOpen(wave));
    EXPECT_EQ(source->si_Users, c.otherUsers);
    CloseProjekt(other, 0);
    EXPECT_FALSE(isOpen(wave));
  }
}

TEST_F(Compaction, IntoANewProjectTheObjectsFollowAndTheSourceStays) {
  const int64_t m = 100;
  UnusedSampleMargin() = m;
  enum class Way { kFinished, kAborted, kRefused };
  for (const Way way : {Way::kFinished, Way::kAborted, Way::kRefused}) {
    const std::string id = std::to_string(static_cast<int>(way));
    SCOPED_TRACE(id);
    ProjektInfo* wave = RampIn(("n" + id).c_str(), 10 * kSecond);
    ASSERT_NE(wave, nullptr);
    MarkerListEntry* marker = CreateMarkerListEntry();
    ASSERT_NE(marker, nullptr);
    marker->ml_Position = marker->ml_End = 4 * kSecond;
    ListAddTail(&wave->pi_Markers[0], &marker->node, &wave->pi_MarkerCount[0], -1);
    ProjektInfo* arr = Arrangement(("na" + id).c_str(), 2, 44100, 20 * kSecond);
    PlayListEntry* a = Place(arr, 0, wave, 0, kSecond, 2 * kSecond);
    PlayListEntry* b = Place(arr, 1, wave, kSecond, 2 * kSecond, 3 * kSecond);
    const int16_t va = FirstValue(a), vb = FirstValue(b);
    const auto values = Values(wave);
    const auto objects = Objects(arr);
    const int steps = arr->pi_UndoCount;
    const int32_t open = SysBase->sb_ProjektCount;
    const std::string path = folder_ + "compact" + id + ".wav";
    if (way == Way::kRefused) {
      wave->pi_FileFlags |= 0x8;  // a special project
      EXPECT_EQ(CompactIntoNewProject(wave, path), 0);
      wave->pi_FileFlags &= ~0x8u;
    } else if (way == Way::kAborted) {
      EXPECT_EQ(WithEscape([&] { return CompactIntoNewProject(wave, path); }), 0);
    } else {
      ASSERT_EQ(CompactIntoNewProject(wave, path), 1);
    }
    // The source keeps every frame either way.
    EXPECT_EQ(wave->pi_Length, 10 * kSecond);
    EXPECT_EQ(Values(wave), values);
    if (way != Way::kFinished) {
      EXPECT_EQ(Objects(arr), objects);
      EXPECT_EQ(arr->pi_UndoCount, steps);
      EXPECT_EQ(SysBase->sb_ProjektCount, open);  // no copy left open
      CloseProjekt(arr, 0);
      continue;
    }
    ProjektInfo* copy = a->ple_PI;
    ASSERT_NE(copy, wave);
    EXPECT_EQ(b->ple_PI, copy);
    EXPECT_EQ(copy->pi_Length, 4 * kSecond + 2 * m);
    EXPECT_EQ(a->ple_SourceOffset, m);
    EXPECT_EQ(b->ple_SourceOffset, kSecond + m);
    EXPECT_EQ(FirstValue(a), va);
    EXPECT_EQ(FirstValue(b), vb);
    // The marker keeps its place in the material.
    ASSERT_EQ(copy->pi_MarkerCount[0], 1);
    EXPECT_EQ(ListFirstAs<MarkerListEntry>(&copy->pi_Markers[0])->ml_Position, 3 * kSecond + m);
    // One step: undo plays the source again where it played it.
    EXPECT_EQ(arr->pi_UndoCount, std::max(steps, 1) + 1);
    const auto after = Objects(arr);
    UndoProjektStep(arr, 1);
    EXPECT_EQ(Objects(arr), objects);
    RedoProjektStep(arr);
    EXPECT_EQ(Objects(arr), after);
    CloseProjekt(arr, 0);
  }
}

TEST_F(Compaction, AnArrangementHalvesWithItsSources) {
  ProjektInfo* wave = RampIn("h", 10000);
  ProjektInfo* arr = Arrangement("ha", 1, 44100, 20000);
  PlayListEntry* o = Place(arr, 0, wave, 4000, 2000, 3000);
  o->ple_FadeIn = 100;
  int asked = 0;
  GetCompactionHooks().confirmHalving = [&] { return ++asked == 1 ? 0 : 1; };
  EXPECT_EQ(HalveSampleCount(arr), EditOutcome::kNothing);  // not confirmed
  EXPECT_EQ(wave->pi_Length, 10000);
  EXPECT_EQ(HalveSampleCount(arr), EditOutcome::kDone);
  EXPECT_EQ(wave->pi_Length, 5000);
  EXPECT_EQ(wave->pi_Rate, 22050);
  EXPECT_EQ(arr->pi_Length, 10000);
  EXPECT_EQ(arr->pi_Rate, 22050);
  EXPECT_EQ(o->ple_StartZeit, 2000);
  EXPECT_EQ(o->ple_EndZeit, 3500);
  EXPECT_EQ(o->ple_SourceOffset, 1000);
  EXPECT_EQ(o->ple_SourceEnd, 2500);
  EXPECT_EQ(o->ple_FadeIn, 50);
  // A wave project alone is still refused while an arrangement plays it.
  EXPECT_EQ(HalveSampleCount(wave), EditOutcome::kRefused);
}

// The hotspot halves with the rest of the object, and undoing the
// arrangement's step puts its objects back where they were.
TEST_F(Compaction, AHalvedArrangementsStepUndoesItsObjects) {
  ProjektInfo* wave = RampIn("hu", 10000);
  ProjektInfo* arr = Arrangement("hua", 1, 44100, 20000);
  PlayListEntry* o = Place(arr, 0, wave, 4000, 2000, 3000);
  o->ple_Hotspot = 800;
  o->ple_FadeIn = 100;
  o->ple_FadeInOffset = 0.5;
  o->ple_FadeOut = 60;
  o->ple_FadeOutOffset = 0.5;
  UpdateObjectDerivedPositions(o, 0x30, 0);
  UpdateTrackObjectFades(arr, GetTrack(arr, 0));
  ASSERT_TRUE(RecordArrangementStep(arr, {0, "Start"}));
  const auto before = Objects(arr);
  const int32_t hotspot = o->ple_Hotspot;
  GetCompactionHooks().confirmHalving = [] { return 1; };
  ASSERT_EQ(HalveSampleCount(arr), EditOutcome::kDone);
  o = ListFirstAs<PlayListEntry>(&GetTrack(arr, 0)->si_Objects);
  EXPECT_EQ(o->ple_StartZeit, 2000);
  EXPECT_EQ(o->ple_Hotspot, 400);
  // What derives from the halved values follows them.
  EXPECT_EQ(o->ple_FadeInAnchor, 1000 + 25);
  EXPECT_EQ(o->ple_FadeOutAnchor, 2500 - 15);
  EXPECT_EQ(o->ple_FadeInLen, 50);
  EXPECT_EQ(o->ple_FadeOutLen, 30);
  UndoProjektStep(arr, 0);
  EXPECT_EQ(Objects(arr), before);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&GetTrack(arr, 0)->si_Objects)->ple_Hotspot, hotspot);
}

// Undo of the halving takes every source's own step with it (each source
// halved with a step of its own): the sources come back at their rate and
// length with their samples, under objects at their old offsets; redo
// halves them all again.
TEST_F(Compaction, AHalvedArrangementsUndoAndRedoTakeEverySourceAlong) {
  ProjektInfo* first = RampIn("hs1", 10000);
  ProjektInfo* second = RampIn("hs2", 8000);
  ProjektInfo* arr = Arrangement("hsa", 2, 44100, 20000);
  Place(arr, 0, first, 4000, 2000, 3000);
  Place(arr, 1, second, 0, 1000, 4000);
  ASSERT_TRUE(RecordArrangementStep(arr, {0, "Start"}));
  const auto objects = Objects(arr);
  const auto played = Played(arr);
  const auto values1 = Values(first), values2 = Values(second);
  GetCompactionHooks().confirmHalving = [] { return 1; };
  ASSERT_EQ(HalveSampleCount(arr), EditOutcome::kDone);
  ASSERT_EQ(first->pi_Length, 5000);
  ASSERT_EQ(second->pi_Length, 4000);
  const auto halvedObjects = Objects(arr);
  const auto halvedPlayed = Played(arr);
  const auto halved1 = Values(first), halved2 = Values(second);
  UndoProjektStep(arr, 0);
  EXPECT_EQ(Objects(arr), objects);
  EXPECT_EQ(arr->pi_Rate, 44100);
  for (ProjektInfo* w : {first, second}) {
    EXPECT_EQ(w->pi_Rate, 44100);
    EXPECT_EQ(GetTrack(w, 0)->si_Rate, 44100);
  }
  EXPECT_EQ(first->pi_Length, 10000);
  EXPECT_EQ(second->pi_Length, 8000);
  EXPECT_EQ(Values(first), values1);
  EXPECT_EQ(Values(second), values2);
  EXPECT_EQ(Played(arr), played);
  RedoProjektStep(arr);
  EXPECT_EQ(Objects(arr), halvedObjects);
  EXPECT_EQ(first->pi_Length, 5000);
  EXPECT_EQ(second->pi_Length, 4000);
  EXPECT_EQ(first->pi_Rate, 22050);
  EXPECT_EQ(Values(first), halved1);
  EXPECT_EQ(Values(second), halved2);
  EXPECT_EQ(Played(arr), halvedPlayed);
  CloseProjekt(arr, 0);
}

// Another open arrangement playing a halved source halves with it (and the
// sources it plays besides): at its old rate it would play the wrong
// frames. An arrangement sharing nothing stays. Undo in the first takes
// the other back with the sources; redo halves them all again.
TEST_F(Compaction, HalvingAnArrangementHalvesTheOthersPlayingItsSources) {
  ProjektInfo* shared = RampIn("hx1", 10000);
  ProjektInfo* own = RampIn("hx2", 8000);
  ProjektInfo* apart = RampIn("hx3", 6000);
  ProjektInfo* a = Arrangement("hxa", 1, 44100, 20000);
  ProjektInfo* b = Arrangement("hxb", 2, 44100, 20000);
  ProjektInfo* c = Arrangement("hxc", 1, 44100, 20000);
  Place(a, 0, shared, 4000, 2000, 3000);
  Place(b, 0, shared, 1000, 6000, 2000);
  Place(b, 1, own, 3000, 1000, 4000);
  Place(c, 0, apart, 0, 1000, 2000);
  for (ProjektInfo* v : {a, b, c}) ASSERT_TRUE(RecordArrangementStep(v, {0, "Start"}));
  const auto objectsB = Objects(b), objectsC = Objects(c);
  const auto playedB = Played(b);
  const auto values = Values(shared), valuesOwn = Values(own), valuesApart = Values(apart);
  auto halvedB = objectsB;
  for (auto& o : halvedB) {
    o.start /= 2;
    o.end /= 2;
    o.offset /= 2;
    o.sourceEnd /= 2;
  }
  GetCompactionHooks().confirmHalving = [] { return 1; };
  ASSERT_EQ(HalveSampleCount(a), EditOutcome::kDone);
  ASSERT_EQ(shared->pi_Length, 5000);
  EXPECT_EQ(own->pi_Length, 4000);
  EXPECT_EQ(b->pi_Rate, 22050);
  EXPECT_EQ(b->pi_Length, 10000);
  EXPECT_EQ(Objects(b), halvedB);
  const auto halvedPlayedB = Played(b);
  EXPECT_EQ(apart->pi_Length, 6000);
  EXPECT_EQ(c->pi_Rate, 44100);
  EXPECT_EQ(Objects(c), objectsC);
  UndoProjektStep(a, 0);
  EXPECT_EQ(b->pi_Rate, 44100);
  EXPECT_EQ(Objects(b), objectsB);
  EXPECT_EQ(Values(shared), values);
  EXPECT_EQ(Values(own), valuesOwn);
  EXPECT_EQ(Played(b), playedB);
  RedoProjektStep(b);
  EXPECT_EQ(a->pi_Rate, 22050);
  EXPECT_EQ(b->pi_Rate, 22050);
  EXPECT_EQ(Objects(b), halvedB);
  EXPECT_EQ(Played(b), halvedPlayedB);
  EXPECT_EQ(Values(apart), valuesApart);
  for (ProjektInfo* v : {a, b, c}) CloseProjekt(v, 0);
}

// A disk that fills up at any write of the compaction leaves the wave's
// samples and length, the objects' offsets and both undo lists as before.
TEST_F(Compaction, AFullDiskHalfWayLeavesAllAsItWas) {
  for (const int passing : {0, 1, 3, 7}) {
    SCOPED_TRACE(passing);
    const std::string name = "wf" + std::to_string(passing);
    ProjektInfo* wave = RampIn(name.c_str(), 400000);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* arr = Arrangement(("a" + name).c_str(), 1, 44100, 400000);
    Place(arr, 0, wave, 0, 100000, 50000);
    Place(arr, 0, wave, 60000, 300000, 50000);
    ASSERT_TRUE(RecordArrangementStep(arr, {0, "Start"}));
    const auto values = Values(wave);
    const auto objects = Objects(arr);
    const int steps = arr->pi_UndoCount;
    const size_t told = Messages().size();
    int result = 0;
    {
      platform::ScopedWriteFault fault(passing);
      result = CompactWaveProject(wave);
    }
    EXPECT_EQ(result, 0);
    EXPECT_GT(Messages().size(), told);
    EXPECT_EQ(wave->pi_Length, 400000);
    const auto now = Values(wave);
    size_t first = 0;
    while (first < now.size() && first < values.size() && now[first] == values[first]) ++first;
    EXPECT_EQ(first, values.size()) << "first changed value " << first << " of " << now.size();
    EXPECT_EQ(Objects(arr), objects);
    EXPECT_EQ(arr->pi_UndoCount, steps);
    EXPECT_EQ(wave->pi_WaveUndoCount, 0);
    CloseProjekt(arr, 0);
  }
}

// A source that cannot be halved (its disk is full) leaves the
// arrangement as it was: its rate, length and objects, and no step.
TEST_F(Compaction, AnArrangementWhoseSourceCannotBeHalvedStaysAsItWas) {
  ProjektInfo* wave = RampIn("hf", 200000);
  ProjektInfo* arr = Arrangement("hfa", 1, 44100, 400000);
  Place(arr, 0, wave, 1000, 2000, 3000)->ple_Hotspot = 500;
  ASSERT_TRUE(RecordArrangementStep(arr, {0, "Start"}));
  const auto objects = Objects(arr);
  const auto values = Values(wave);
  const int steps = arr->pi_UndoCount;
  GetCompactionHooks().confirmHalving = [] { return 1; };
  EditOutcome o = EditOutcome::kDone;
  {
    platform::ScopedWriteFault fault(0);
    o = HalveSampleCount(arr);
  }
  EXPECT_NE(o, EditOutcome::kDone);
  EXPECT_EQ(wave->pi_Length, 200000);
  EXPECT_EQ(Values(wave), values);
  EXPECT_EQ(arr->pi_Rate, 44100);
  EXPECT_EQ(arr->pi_Length, 400000);
  EXPECT_EQ(Objects(arr), objects);
  EXPECT_EQ(ListFirstAs<PlayListEntry>(&GetTrack(arr, 0)->si_Objects)->ple_Hotspot, 500);
  EXPECT_EQ(arr->pi_UndoCount, steps);
}

// The compacted tracks hold exactly the kept frames, as after undo and redo
// of the step, so that the wave file saved and opened again has the kept
// length and no frames of the old material after it.
TEST_F(Compaction, TheSampleHoldsExactlyTheKeptFramesThroughUndoRedoAndReopening) {
  for (bool undoRedo : {false, true}) {
    SCOPED_TRACE(undoRedo ? "after undo and redo" : "compacted");
    ProjektInfo* wave = nullptr;
    ProjektInfo* arr = TwoObjectsOverARamp(undoRedo ? "sz1" : "sz0", undoRedo ? "sz1a" : "sz0a", &wave);
    ASSERT_NE(arr, nullptr);
    ASSERT_EQ(CompactWaveProject(wave), 1);
    const auto values = Values(wave);
    EXPECT_EQ(GetTrack(wave, 0)->si_Size, 100000);
    if (undoRedo) {
      UndoProjektStep(arr, 1);
      EXPECT_EQ(GetTrack(wave, 0)->si_Size, 400000);
      RedoProjektStep(arr);
      EXPECT_EQ(GetTrack(wave, 0)->si_Size, 100000);
    }
    std::string file = GetTrack(wave, 0)->si_Extension->sfi_Name;
    CloseProjekt(arr, 0);
    QuickSaveHDProjekt(wave);
    CloseProjekt(wave, 0);
    ProjektInfo* again = LoadHDProjekt(file, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pi_Length, 100000);
    EXPECT_EQ(Values(again), values);
    CloseProjekt(again, 0);
  }
}

// Two arrangements sharing a source, halved and then compacted, a wave
// edit on top: undo and redo in either arrangement, in turn, and after one
// of them is closed, give each the material of its state.
TEST_F(Compaction, HalvedAndCompactedSharedSourceUndoesAndRedoesFromEitherArrangement) {
  ProjektInfo* wave = nullptr;
  ProjektInfo* a = TwoObjectsOverARamp("sq", "sqa", &wave);
  ProjektInfo* b = Arrangement("sqb", 1, 44100, 400000);
  Place(b, 0, wave, 0, 200000, 30000);
  const auto pa0 = Played(a), pb0 = Played(b);
  const auto oa0 = Objects(a), ob0 = Objects(b);
  GetCompactionHooks().confirmHalving = [] { return 1; };
  ASSERT_EQ(HalveSampleCount(a), EditOutcome::kDone);
  EXPECT_EQ(b->pi_Rate, 22050);
  const auto pa1 = Played(a), pb1 = Played(b);
  const auto oa1 = Objects(a), ob1 = Objects(b);
  ASSERT_EQ(CompactWaveProject(wave), 1);
  EXPECT_EQ(Played(a), pa1);
  EXPECT_EQ(Played(b), pb1);
  const auto oa2 = Objects(a), ob2 = Objects(b);
  EditWave(wave);
  EXPECT_EQ(UndoProjektStep(b, 1), 0);  // the wave edit comes first
  ASSERT_EQ(UndoRangeStep(wave), 1);
  UndoProjektStep(b, 1);  // the compaction, both
  EXPECT_EQ(Objects(a), oa1);
  EXPECT_EQ(Objects(b), ob1);
  EXPECT_EQ(Played(a), pa1);
  EXPECT_EQ(Played(b), pb1);
  UndoProjektStep(a, 1);  // the halving, both
  EXPECT_EQ(Objects(a), oa0);
  EXPECT_EQ(Objects(b), ob0);
  EXPECT_EQ(Played(a), pa0);
  EXPECT_EQ(Played(b), pb0);
  EXPECT_EQ(a->pi_Rate, 44100);
  EXPECT_EQ(b->pi_Rate, 44100);
  EXPECT_EQ(wave->pi_Rate, 44100);
  RedoProjektStep(b);
  EXPECT_EQ(Objects(a), oa1);
  EXPECT_EQ(Objects(b), ob1);
  EXPECT_EQ(Played(a), pa1);
  EXPECT_EQ(Played(b), pb1);
  RedoProjektStep(a);
  EXPECT_EQ(Objects(a), oa2);
  EXPECT_EQ(Objects(b), ob2);
  EXPECT_EQ(Played(a), pa1);
  EXPECT_EQ(Played(b), pb1);
  CloseProjekt(b, 0);
  UndoProjektStep(a, 1);
  EXPECT_EQ(Objects(a), oa1);
  EXPECT_EQ(Played(a), pa1);
  UndoProjektStep(a, 1);
  EXPECT_EQ(Objects(a), oa0);
  EXPECT_EQ(Played(a), pa0);
  EXPECT_EQ(wave->pi_Length, 400000);
  RedoProjektStep(a);
  RedoProjektStep(a);
  EXPECT_EQ(Objects(a), oa2);
  EXPECT_EQ(Played(a), pa1);
  CloseProjekt(a, 0);
}

}  // namespace
}  // namespace rx
