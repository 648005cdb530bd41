// The numeric range editor's rules and the marker list input's names and
// positions, on a wave project of 1000 frames.
#include <gtest/gtest.h>

#include "engine/edit/range_entry.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"

namespace rx {
namespace {

class RangeEntryTest : public edittest::EditTest {};

TEST_F(RangeEntryTest, TypedBordersStayInsideTheProject) {
  ProjektInfo* p = Wave("r", 1000);
  struct Case {
    char row;  // s start, e end, l length
    int64_t typed;
    int64_t left, right;
  } cases[] = {
      {'s', 5000, 1000, 1000},  // past the end: the length, the end pulled up
      {'s', -7, 0, 600},        // negative: 0
      {'s', 700, 700, 700},     // past the current end: empty at the new start
      {'e', 100, 200, 200},     // before the start: the start
      {'e', 4000, 200, 1000},
      {'l', 5000, 200, 1000},   // longer than the rest: the project end
      {'l', -300, 200, 200},    // negative: an empty range, never inverted
      {'l', 50, 200, 250},
  };
  for (const Case& c : cases) {
    p->pi_RangeInfo.ri_Left = 200;
    p->pi_RangeInfo.ri_Right = 600;
    RangeFields f = RangeFieldsOf(p);
    if (c.row == 's') ApplyRangeStart(p, &f, c.typed);
    if (c.row == 'e') ApplyRangeEnd(p, &f, c.typed);
    if (c.row == 'l') ApplyRangeLength(p, &f, c.typed);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.left) << c.row << c.typed;
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.right) << c.row << c.typed;
    EXPECT_GE(p->pi_RangeInfo.ri_Right, p->pi_RangeInfo.ri_Left);
    EXPECT_EQ(f.end, p->pi_RangeInfo.ri_Right);
  }
}

TEST_F(RangeEntryTest, MarkerListNamesAndPositions) {
  struct Case {
    const char* prefix;
    long number;
    const char* name;
  } cases[] = {{"Song", 7, "Song07"}, {"Song", 123, "Song123"}, {"", 7, "7"}, {"T", 0, "T00"}};
  for (const Case& c : cases) EXPECT_EQ(MarkerListAutoName(c.prefix, c.number), c.name);
  EXPECT_EQ(MarkerListAutoName(std::string(500, 'x'), 1).size(), 65u);  // the prefix bounded

  ProjektInfo* w = Wave("m", 60 * 44100);
  int64_t at = 90 * 44100;
  EXPECT_FALSE(MarkerListPosition(w, &at));
  EXPECT_EQ(at, 60 * 44100);
  at = -5;
  EXPECT_TRUE(MarkerListPosition(w, &at));
  EXPECT_EQ(at, 0);
}

}  // namespace
}  // namespace rx
