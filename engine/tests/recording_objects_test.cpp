// The small questions the take objects ask: the take colour, the slot's
// armed track, the unit's record sample, and the CD start pause.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/recording/record_objects.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_units.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/project_test_util.h"
#include "engine/services/settings_flags.h"

namespace rx {
namespace {

// 1 when the snapshot carries the mark of the state a recording began from.
int Marked(const ProjektInfo* snapshot) { return (snapshot->pi_StateFlags & kPiStateRecordUndoMark) ? 1 : 0; }

// Holds a record unit of its own, so targets can be filled in without touching the shared units.
// The colour table is global, so it is cleared after each test and the next one starts from the
// default colour.
class RecordObjects : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    SetTakeColourTable(nullptr);
    ProjectTest::TearDown();
  }
  RecordUnit unit_;
};

TEST_F(RecordObjects, TheTakeColourIsAnEntryOfTheMainFramesTable) {
  EXPECT_EQ(GetTakeColour(1, 2), kTakeColourDefault) << "no table yet";
  // A leading word, then entry e holds (e, 255 - e, e / 2).
  std::vector<uint8_t> table(4 + 256 * 4);
  for (int e = 0; e < 256; ++e) {
    table[static_cast<size_t>(4 + e * 4)] = static_cast<uint8_t>(e);
    table[static_cast<size_t>(5 + e * 4)] = static_cast<uint8_t>(255 - e);
    table[static_cast<size_t>(6 + e * 4)] = static_cast<uint8_t>(e / 2);
  }
  SetTakeColourTable(table.data());
  struct Case {
    int index, counter, entry;
  };
  // The entry is index * 16 + counter + 20, wrapped at 256: (1, 2) gives 16 + 2 + 20 = 38, and
  // (15, 15) gives 275, which wraps to 19.
  for (const Case& c : {Case{0, 0, 20}, Case{1, 2, 38}, Case{3, 15, 83}, Case{15, 15, (15 * 16 + 15 + 20) % 256}}) {
    // The entry's first byte lands in the lowest eight bits of the colour, the second and third
    // above it, and the top byte stays 0.
    const uint32_t want = static_cast<uint32_t>(c.entry) | static_cast<uint32_t>(255 - c.entry) << 8 |
                          static_cast<uint32_t>(c.entry / 2) << 16;
    EXPECT_EQ(GetTakeColour(c.index, c.counter), want) << c.index << "," << c.counter;
  }
}

TEST_F(RecordObjects, TheSlotsTrackAndTheUnitsRecordSample) {
  ProjektInfo* a = Arrangement("arr", 2);
  ProjektInfo* left = Wave("left", 10);
  ProjektInfo* right = Wave("right", 10);
  unit_.arrangement = a;
  EXPECT_EQ(GetUnitRecordSample(&unit_), nullptr) << "no target used";
  EXPECT_FALSE(IsSlotTrackArmed(&unit_, 0));
  // Slot 1 is filled while slot 0 is still unused, to show that the search goes on past an empty
  // slot.
  unit_.targets[1] = RecordTarget{1, 1, {}, right, 0};
  EXPECT_EQ(GetUnitRecordSample(&unit_), ListFirstAs<SampleInfo>(&right->pi_Samples)) << "only the right input";
  unit_.targets[0] = RecordTarget{1, 0, {}, left, 0};
  EXPECT_EQ(GetUnitRecordSample(&unit_), ListFirstAs<SampleInfo>(&left->pi_Samples)) << "the left input first";
  // A target in use is not enough: the slot counts as armed only once its track carries the record
  // flag, set on the next line.
  EXPECT_FALSE(IsSlotTrackArmed(&unit_, 0));
  GetTrack(a, 0)->si_MixFlags |= kTrackRecordArmed;
  EXPECT_TRUE(IsSlotTrackArmed(&unit_, 0));
  EXPECT_FALSE(IsSlotTrackArmed(&unit_, 1));
  // A slot without a target, and a null unit below, answer false.
  EXPECT_FALSE(IsSlotTrackArmed(&unit_, 2));
  EXPECT_FALSE(IsSlotTrackArmed(nullptr, 0));
}

TEST_F(RecordObjects, TheCdStartPauseAppliesToCdLayoutArrangements) {
  ProjektInfo* a = Arrangement("cd", 1);
  EXPECT_FALSE(UsesCdStartPause(a, 0));
  a->pi_Flags |= kPiCdLayout;
  EXPECT_TRUE(UsesCdStartPause(a, 0));
  EXPECT_FALSE(UsesCdStartPause(Wave("w", 10), 0));
  EXPECT_FALSE(UsesCdStartPause(nullptr, 0));
  EXPECT_EQ(CdStartPauseTime(), 88200) << "two seconds unless set";
  // The setting is read anew on each call, so a changed value takes effect at once. The default of
  // 88200 is two seconds at 44100 Hz, and it is written back at the end for later readers.
  WriteProgramIniInt("Factors", "CDPauseInSamples", 44100);
  EXPECT_EQ(CdStartPauseTime(), 44100);
  WriteProgramIniInt("Factors", "CDPauseInSamples", -5);
  EXPECT_EQ(CdStartPauseTime(), 0) << "never negative";
  WriteProgramIniInt("Factors", "CDPauseInSamples", 88200);
}

// The undo mark of a recording: set on the state the arrangement stands at,
// a discard drops every snapshot after it, a kept recording forgets it.
TEST_F(RecordObjects, TheUndoMarkOfARecordingKeepsTheWayBackToTheStateBeforeIt) {
  ProjektInfo* a = Arrangement("arr", 2);
  // The flags are global, so they are cleared before the test and again after it. Bit 0 gets set
  // even though there is no snapshot yet to carry a mark.
  RecordState().RecordUndoFlags = 0;
  EXPECT_EQ(DiscardUndoAfterRecordMark(a), 0) << "no snapshot at all";
  MarkUndoBeforeRecording(a);
  EXPECT_EQ(RecordState().RecordUndoFlags.load() & 1u, 1u) << "the punch-in's undo is taken care of";

  std::vector<ProjektInfo*> steps;
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(CreateUndoProjekt(a, 563, kUndoForce, 0, 0), nullptr);
    // Index 0 is the newest snapshot, so steps runs from oldest to newest and steps[2] is the
    // latest.
    steps.push_back(GetUndoSnapshotAt(a, 0));
  }
  ASSERT_EQ(a->pi_UndoCount, 3);
  EXPECT_EQ(DiscardUndoAfterRecordMark(a), 0) << "nothing marked: nothing goes";
  EXPECT_EQ(a->pi_UndoCount, 3);

  // Standing one step back (the newest undone), the mark goes on that one.
  a->pi_UndoPosition = 1;
  MarkUndoBeforeRecording(a);
  // Position 1 means one step is undone, so the mark goes on the snapshot at index 1, which is
  // steps[1].
  EXPECT_EQ(Marked(steps[1]), 1);
  EXPECT_EQ(Marked(steps[0]) + Marked(steps[2]), 0);
  // Two steps the recording took.
  a->pi_UndoPosition = 0;
  ASSERT_NE(CreateUndoProjekt(a, 563, kUndoForce, 0, 0), nullptr);
  ASSERT_NE(CreateUndoProjekt(a, 563, kUndoForce, 0, 0), nullptr);
  ASSERT_GE(a->pi_UndoCount, 3);
  // Everything newer than the marked snapshot is dropped, both the steps added during the
  // recording and what was left of the undone one, so steps[1] moves up to index 0.
  EXPECT_EQ(DiscardUndoAfterRecordMark(a), 1);
  EXPECT_EQ(GetUndoSnapshotAt(a, 0), steps[1]) << "the marked state is the newest again";
  EXPECT_EQ(a->pi_UndoPosition, 0);
  EXPECT_EQ(Marked(steps[1]), 0) << "the mark is used up";
  // The first discard cleared the mark, so a second one finds nothing to go back to and returns 0.
  EXPECT_EQ(DiscardUndoAfterRecordMark(a), 0);

  MarkUndoBeforeRecording(a);
  // This is the way out for a recording that is kept: the marks go, and no later discard can reach
  // back past it.
  ClearUndoRecordMarks(a);
  for (int i = 0; i < a->pi_UndoCount; ++i) EXPECT_EQ(Marked(GetUndoSnapshotAt(a, i)), 0) << i;
  RecordState().RecordUndoFlags = 0;
}

}  // namespace
}  // namespace rx
