// Undo and redo at the first and last snapshot.
#include <gtest/gtest.h>

#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// Three snapshots of one arrangement are walked with undo and redo past both ends, and every step
// is checked for the position it leaves and the message it raises. The clock stands still
// throughout the fixture.
int64_t FixedClock() { return 5000000; }

class UndoBounds : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    SetUndoClock(&FixedClock);
    ClearUndoMergeKey();
  }
  void TearDown() override {
    SetUndoClock(nullptr);
    ProjectTest::TearDown();
  }
};

TEST_F(UndoBounds, StepsStopAtTheOldestAndTheNewestSnapshot) {
  ProjektInfo* vip = Arrangement("bounds.VIP", 2);
  ASSERT_NE(vip, nullptr);
  // The key argument is 0, so the three snapshots do not merge even though the clock stands still.
  for (int i = 0; i < 3; ++i) ASSERT_NE(CreateUndoProjekt(vip, 10 + i, 0, 0, 0), nullptr);
  ASSERT_EQ(vip->pi_UndoCount, 3);
  ASSERT_EQ(vip->pi_UndoPosition, 0);
  struct Step {
    bool undo;
    int position;  // after the step
    const char* refusal;  // the message of a refused step, or null
  };
  // Position 0 is the newest snapshot and count minus one the oldest, so here it runs from 0 to 2.
  const Step steps[] = {
      {false, 0, "Redo is not possible anymore!"},
      {true, 1, nullptr},
      {true, 2, nullptr},  // the oldest snapshot
      {true, 2, "Undo is not possible anymore!"},
      {false, 1, nullptr},
      {false, 0, nullptr},  // the newest
      {false, 0, "Redo is not possible anymore!"},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    // Messages pile up over the whole test, so a step is judged by what it adds to them.
    const size_t before = Messages().size();
    if (s.undo)
      UndoProjektStep(vip, 0);
    else
      RedoProjektStep(vip);
    EXPECT_EQ(vip->pi_UndoPosition, s.position);
    const auto messages = Messages();
    if (s.refusal) {
      ASSERT_EQ(messages.size(), before + 1);
      EXPECT_EQ(messages.back(), s.refusal);
    } else {
      EXPECT_EQ(messages.size(), before);
    }
  }
}

}  // namespace
}  // namespace rx
