// Applause removal: marker pairs, the cut plan and the command's snapshot.
#include "effects/restoration/applause_removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

// A project of markers; cuts and joins are recorded.
struct FakeProject : ApplauseProject {
  // Kept in the order of insertion; a reader gets them sorted only through Markers(), so the
  // checks that look at this vector directly count entries and do not rely on order.
  std::vector<ApplauseMarker> markers;
  // One tuple per request: start, end, kind, length, in the order the cuts were asked for.
  std::vector<std::tuple<int64_t, int64_t, int, int>> cuts;
  std::vector<int64_t> joins;
  int64_t lastEnd = 44100 * 600;
  int snapshots = 0, restored = 0, dropped = 0;
  bool failCuts = false;

  // Hands out a sorted copy, so the caller may add or delete markers while it walks the list. The
  // sort is stable: markers at one position keep their order of insertion.
  std::vector<ApplauseMarker> Markers() const override {
    std::vector<ApplauseMarker> m = markers;
    std::stable_sort(m.begin(), m.end(), [](auto& a, auto& b) { return a.position < b.position; });
    return m;
  }
  bool AddMarker(const std::string& name, int64_t position) override {
    markers.push_back({name, position});
    return true;
  }
  // Name and position must both match, and one call erases a single marker. Deleting a marker that
  // does not exist changes nothing.
  void DeleteMarker(const std::string& name, int64_t position) override {
    auto it = std::find_if(markers.begin(), markers.end(),
                           [&](auto& m) { return m.name == name && m.position == position; });
    if (it != markers.end()) markers.erase(it);
  }
  int SampleRate() const override { return 44100; }
  int64_t LastObjectEnd() const override { return lastEnd; }
  bool CutRange(int64_t s, int64_t e, int kind, int length) override {
    // The request is recorded before the result is chosen, so a failing cut still shows up in the
    // list and the number of attempts can be checked.
    cuts.emplace_back(s, e, kind, length);
    return !failCuts;
  }
  bool JoinObjectsAtCut(int64_t p, int) override {
    joins.push_back(p);
    return true;
  }
  bool DeleteObjectAt(int64_t) override { return true; }
  bool TakeSnapshot() override { return ++snapshots, true; }
  // Counts the call without putting the markers back. A test can therefore still see after a roll
  // back which markers the command had set.
  void RestoreSnapshot() override { ++restored; }
  void DropSnapshot() override { ++dropped; }
  bool colourOn = true;
  int colourToggles = 0;
  bool ColourWaveformOn() const override { return colourOn; }
  void ToggleColourWaveform() override {
    colourOn = !colourOn;
    ++colourToggles;
  }
  size_t Count(const char* name) const {
    return std::count_if(markers.begin(), markers.end(), [&](auto& m) { return m.name == name; });
  }
};

// An object with one black colour per 2205 frames, so unit u of it starts at position + u * 2205.
// Applause is not needed here: the passages come from the tests and not from the colours.
ApplauseObject Colours(int units, int64_t position) {
  ApplauseObject o;
  o.position = position;
  o.framesPerColour = 2205;
  o.sampleEnd = units * 2205;
  o.colours.assign(static_cast<size_t>(units), 0);
  return o;
}

// An end counts only after a start, and a start only once its end follows. With A1 at 50, A0 at
// 100 and A1 at 200 the first marker is passed over and the pair 100..200 remains.
TEST(ApplauseRemoval, PairsAreReadInOrderAndReused) {
  const struct {
    const char* what;
    std::vector<ApplauseMarker> markers;
    std::vector<int64_t> starts, ends;
  } cases[] = {
      {"two pairs among others", {{"A0", 100}, {"x", 150}, {"A1", 200}, {"A0", 300}, {"A1", 400}}, {100, 300}, {200, 400}},
      {"an end before any start", {{"A1", 50}, {"A0", 100}, {"A1", 200}}, {100}, {200}},
      {"a start without end", {{"A0", 100}, {"A1", 200}, {"A0", 300}}, {100}, {200}},
      {"no complete pair", {{"A0", 100}, {"A0", 200}}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProject p;
    p.markers = c.markers;
    ApplausePassages read;
    // The result says whether at least one complete pair was read; a lone start gives false and
    // empty lists.
    EXPECT_EQ(ReadApplauseMarkers(p, &read), !c.starts.empty());
    EXPECT_EQ(read.starts, c.starts);
    EXPECT_EQ(read.ends, c.ends);
  }
}

TEST(ApplauseRemoval, MarkersKeepPairsTogether) {
  // Units 0..99 in the first object, 100..149 in the third (the second has
  // no colours); unit 150 and beyond belong to the last object, -5 to none.
  ApplauseObject none = Colours(10, 1000000);
  none.framesPerColour = 0;
  ApplauseDetector det({Colours(100, 0), none, Colours(50, 2000000)});
  ASSERT_TRUE(det.CollectColours());
  FakeProject p;
  // The old pair at 5 and 6 must disappear, since the new passages replace it, while a marker with
  // another name has to survive.
  p.markers = {{"A0", 5}, {"A1", 6}, {"keep", 7}};
  ApplausePassages passages;
  // The first passage starts at unit -5, which has no object. Its end at unit 20 would be valid,
  // but setting it alone would leave an A1 without its A0, so the whole passage is left out.
  passages.starts = {-5, 10, 120};
  passages.ends = {20, 30, 140};
  det.SetMarkersEdited(true);
  EXPECT_TRUE(SetApplauseMarkers(&det, passages, &p));
  EXPECT_FALSE(det.MarkersEdited());
  ApplausePassages read;
  ASSERT_TRUE(ReadApplauseMarkers(p, &read));
  // Unit 120 is the 20th of the third object, as the first holds 100 units and the second none:
  // 2000000 + 20 * 2205.
  EXPECT_EQ(read.starts, (std::vector<int64_t>{10 * 2205, 2000000 + 20 * 2205}));
  EXPECT_EQ(read.ends, (std::vector<int64_t>{30 * 2205, 2000000 + 40 * 2205}));
  EXPECT_EQ(p.Count("keep"), 1u);
}

// A position selects the pair that encloses it, the start included: 100 and 150 hit 100..200,
// while 50 and 250 lie outside any pair.
TEST(ApplauseRemoval, RemovingThePairAtAPosition) {
  const struct {
    int64_t position;
    bool removed;
  } cases[] = {{150, true}, {100, true}, {250, false}, {50, false}, {350, true}};
  for (const auto& c : cases) {
    FakeProject p;
    // Two starts in a row before the end at 400: removing at 350 takes one start and the end, so
    // three of the five markers stay.
    p.markers = {{"A0", 100}, {"A1", 200}, {"A0", 300}, {"A0", 310}, {"A1", 400}};
    EXPECT_EQ(RemoveApplauseMarkers(&p, false, c.position), c.removed) << c.position;
    EXPECT_EQ(p.markers.size(), c.removed ? 3u : 5u);
  }
  FakeProject p;
  p.markers = {{"A0", 100}, {"A1", 200}, {"m", 250}};
  EXPECT_EQ(NextApplauseMarker(p, 100), 200);
  // The search goes strictly beyond the given position and looks at applause markers only, so the
  // "m" at 250 is not an answer and -1 means none.
  EXPECT_EQ(NextApplauseMarker(p, 200), -1);
  // With the flag set every applause marker goes, whatever the position: 0 lies in no pair here.
  EXPECT_TRUE(RemoveApplauseMarkers(&p, true, 0));
  EXPECT_EQ(p.markers.size(), 1u);
}

// The last object ends at 600 s. Applause that reaches this end is the final one and keeps its
// first 10 s: 592..600 s is not cut at all, 570..600 s is cut from 580 s on. A pair at 300..310 s
// is cut whole like the others.
TEST(ApplauseRemoval, CutsFromTheLastPairAndSparesAFinalApplause) {
  const int64_t s = 44100;
  const struct {
    const char* what;
    int64_t finalStart, finalEnd;
    size_t cuts;
  } cases[] = {
      {"final applause of 8 s stays", 592 * s, 600 * s, 2},
      {"final applause of 30 s keeps 10 s", 570 * s, 600 * s, 3},
      {"last pair well before the end", 300 * s, 310 * s, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProject p;
    p.markers = {{"A0", 10 * s}, {"A1", 20 * s}, {"A0", 100 * s}, {"A1", 110 * s}, {"A0", c.finalStart}, {"A1", c.finalEnd}};
    EXPECT_TRUE(CutApplause(&p));
    ASSERT_EQ(p.cuts.size(), c.cuts);
    if (c.finalEnd - c.finalStart > 10 * s && c.finalEnd > 580 * s) {
      EXPECT_EQ(p.cuts[0], std::make_tuple(c.finalStart + 10 * s, c.finalEnd, 6, 10000));
    }
    // The others from the last to the first, each joined at its cut.
    EXPECT_EQ(std::get<0>(p.cuts.back()), 10 * s);
    EXPECT_EQ(p.joins.back(), 10 * s);
    EXPECT_TRUE(p.markers.empty());
  }
}

// The later pair is tried first, so its failure must leave the pair at 10 s uncut, nothing joined
// and all four markers in place.
TEST(ApplauseRemoval, AFailedCutStopsTheRunAndKeepsTheMarkersForTheRollBack) {
  const int64_t s = 44100;
  FakeProject p;
  p.markers = {{"A0", 10 * s}, {"A1", 20 * s}, {"A0", 100 * s}, {"A1", 110 * s}};
  p.failCuts = true;
  EXPECT_FALSE(CutApplause(&p));
  ASSERT_EQ(p.cuts.size(), 1u);  // the last pair, and nothing after it
  EXPECT_EQ(std::get<0>(p.cuts[0]), 100 * s);
  EXPECT_TRUE(p.joins.empty());
  EXPECT_EQ(p.markers.size(), 4u);
}

// The snapshot is taken once in each case. It is dropped if nothing was found, restored if the
// user declines, and neither if the user confirms.
TEST(ApplauseRemoval, CommandRestoresOrDropsItsSnapshot) {
  const struct {
    const char* what;
    bool found, ok;
    int restored, dropped;
    size_t markers;
  } cases[] = {
      {"nothing found", false, false, 0, 1, 0},
      {"cancelled", true, false, 1, 0, 2},
      {"confirmed", true, true, 0, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ApplauseDetector det({Colours(100, 0)});
    ASSERT_TRUE(det.CollectColours());
    FakeProject p;
    // Fills in a passage even when it reports nothing found, so the case with 0 markers proves
    // that the command goes by the result and not by the list.
    auto detect = [&](ApplausePassages* out) {
      out->starts = {10};
      out->ends = {20};
      return c.found;
    };
    EXPECT_EQ(RemoveApplauseCommand(&p, &det, detect, [&] { return c.ok; }), c.found && c.ok);
    EXPECT_EQ(p.snapshots, 1);
    EXPECT_EQ(p.restored, c.restored);
    EXPECT_EQ(p.dropped, c.dropped);
    EXPECT_EQ(p.markers.size(), c.markers);
  }
}

// The detection needs the colour display: it is switched on for the
// command and off again unless kept, and a display that was on stays on.
TEST(ApplauseRemoval, CommandSwitchesTheColourDisplayForItsRun) {
  const struct {
    const char* what;
    bool wasOn, keep, found;
    bool onDuringDialog, onAfter;
    int toggles;
  } cases[] = {
      {"off, not kept", false, false, true, true, false, 2},
      {"off, kept", false, true, true, true, true, 1},
      {"on before", true, false, true, true, true, 0},
      {"off, nothing found", false, false, false, false, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ApplauseDetector det({Colours(100, 0)});
    FakeProject p;
    p.colourOn = c.wasOn;
    // The setting is reached through a reference and outlives the case, so each case sets it anew
    // and the end of the test puts it back to false.
    KeepColourWaveform() = c.keep;
    // Written by the confirmation callback alone. It stays false when nothing is found, because
    // the command then never asks.
    bool onDuringDialog = false;
    auto detect = [&](ApplausePassages* out) {
      EXPECT_TRUE(p.colourOn);  // the detector reads the display's data
      out->starts = {10};
      out->ends = {20};
      return c.found;
    };
    (void)RemoveApplauseCommand(&p, &det, detect, [&] { return onDuringDialog = p.colourOn, true; });
    EXPECT_EQ(onDuringDialog, c.onDuringDialog);
    EXPECT_EQ(p.colourOn, c.onAfter);
    EXPECT_EQ(p.colourToggles, c.toggles);
  }
  KeepColourWaveform() = false;
}

}  // namespace
