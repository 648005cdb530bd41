// The text of a surround transition file as the reader takes it: which
// points count, where a point outside the ranges lands, and which texts
// are refused as no transition at all.
#include "io/services/surround_transition_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace rx {
namespace {

struct Case {
  const char* what;
  std::string text;
  bool ok;
  int list;                      // the list looked at
  std::vector<float> wantT;      // its points' times
};

TEST(SurroundTransitionText, TakesNumberedPointsAndRefusesWhatIsNoTransition) {
  const std::string longComment = "; " + std::string(300, 'x') + "\n";
  const Case cases[] = {
      {"two lists", "[SurroundListA]\npointA000=0.0 0.5\npointA001=1.0 0.5\n\n[SurroundListF]\npointF000=0.25 1\n",
       true, 0, {0.0f, 1.0f}},
      {"a gap ends the list", "[SurroundListA]\npointA000=0.1 0.2\npointA002=0.3 0.4\npointA001=0.5 0.6\n", true, 0,
       {0.1f, 0.5f}},
      {"a point of another list's letter", "[SurroundListB]\npointA000=0.1 0.2\npointB000=0.3 0.4\n", true, 1,
       {0.3f}},
      {"comments, CR LF and text around the key",
       "# made by hand\r\n[SurroundListC]\r\n; none\r\n  pointC000=0.5 0.5 trailing\r\n", true, 2, {0.5f}},
      {"a header again starts the list afresh", "[SurroundListD]\npointD000=0.1 0.1\n[SurroundListD]\npointD000=0.9 0.9\n",
       true, 3, {0.9f}},
      {"letters beyond F are skipped", "[SurroundListG]\npointG000=0.5 0.5\n[SurroundListE]\n", true, 4, {}},
      {"a long line reads on as further lines", "[SurroundListA]\n" + longComment + "pointA000=0.5 0.5\n", true, 0,
       {0.5f}},
      {"no header at all", "pointA000=0.5 0.5\n", false, 0, {}},
      {"only lists beyond F", "[SusroundListA]\npointA000=0.1 0.2\n[SurroundListG]\npointG000=0.5 0.5\n", false, 0, {}},
      {"an empty text", "", false, 0, {}},
      {"one number", "[SurroundListA]\npointA000=0.5\n", false, 0, {}},
      {"words for numbers", "[SurroundListA]\npointA000=left right\n", false, 0, {}},
      {"not a number", "[SurroundListA]\npointA000=nan 0.5\n", false, 0, {}},
      {"a value that is not a number", "[SurroundListA]\npointA000=0.5 -nan\n", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SurroundTransitionText read;
    read.lists[0].present = true;  // whatever was there before goes
    ASSERT_EQ(ParseSurroundTransition(c.text, &read), c.ok);
    if (!c.ok) {
      for (const TransitionList& list : read.lists) EXPECT_FALSE(list.present || !list.points.empty());
      continue;
    }
    EXPECT_TRUE(read.lists[c.list].present);
    ASSERT_EQ(read.lists[c.list].points.size(), c.wantT.size());
    for (size_t i = 0; i < c.wantT.size(); ++i) EXPECT_FLOAT_EQ(read.lists[c.list].points[i].t, c.wantT[i]);
  }
}

// A point past either end of the time or value range is held at that end,
// and the points after it still count: a file someone edited by hand
// plays its path rather than being refused whole.
TEST(SurroundTransitionText, PointsOutsideTheRangesAreHeldAtTheirEnds) {
  struct Held {
    const char* what;
    const char* point;  // after "pointC000="
    float t, v;
  };
  const Held cases[] = {
      {"a time far past the end", "7.0 0.5", 1.0f, 0.5f},
      {"a time before the start", "-0.25 0.5", 0.0f, 0.5f},
      {"a value above the top", "0.5 1.5", 0.5f, 1.0f},
      {"a negative value", "0.5 -0.1", 0.5f, 0.0f},
      {"both out, infinities", "inf -inf", 1.0f, 0.0f},
      {"just inside stays", "0.999999 0.000001", 0.999999f, 0.000001f},
  };
  for (const Held& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = std::string("[SurroundListC]\npointC000=") + c.point + "\npointC001=0.75 0.25\n";
    SurroundTransitionText read;
    ASSERT_TRUE(ParseSurroundTransition(text, &read));
    const std::vector<TransitionPoint>& points = read.lists[2].points;
    ASSERT_EQ(points.size(), 2u) << "the point after it is read too";
    EXPECT_FLOAT_EQ(points[0].t, c.t);
    EXPECT_FLOAT_EQ(points[0].v, c.v);
    EXPECT_FLOAT_EQ(points[1].t, 0.75f);
    EXPECT_FLOAT_EQ(points[1].v, 0.25f);
  }
}

TEST(SurroundTransitionText, ListsWithoutAHeaderStayAbsent) {
  SurroundTransitionText read;
  ASSERT_TRUE(ParseSurroundTransition("[SurroundListB]\npointB000=0.25 0.75\n", &read));
  for (int i = 0; i < kTransitionListCount; ++i) EXPECT_EQ(read.lists[i].present, i == 1) << i;
  ASSERT_EQ(read.lists[1].points.size(), 1u);
  EXPECT_FLOAT_EQ(read.lists[1].points[0].v, 0.75f);
}

// A long recorded path that runs on past the transition's end: the text is
// thinned, yet it must still reach the last point within the length.
TEST(SurroundTransitionText, AThinnedPathKeepsItsLastPointWithinTheLength) {
  std::array<std::vector<TransitionSourcePoint>, kTransitionListCount> lists;
  const int64_t length = 1001;
  for (int64_t pos = 0; pos <= 1299; ++pos) lists[0].push_back({pos, pos <= length ? 0.25 : 0.75});
  lists[0][static_cast<size_t>(length)].v = 1.0;  // the end of the path as heard
  SurroundTransitionText read;
  ASSERT_TRUE(ParseSurroundTransition(FormatSurroundTransition(lists, length), &read));
  const std::vector<TransitionPoint>& points = read.lists[0].points;
  ASSERT_FALSE(points.empty());
  EXPECT_LE(points.size(), 502u);
  EXPECT_FLOAT_EQ(points.back().t, 1.0f);
  EXPECT_FLOAT_EQ(points.back().v, 1.0f);
  for (const TransitionPoint& p : points) EXPECT_LE(p.t, 1.0f);
}

}  // namespace
}  // namespace rx
