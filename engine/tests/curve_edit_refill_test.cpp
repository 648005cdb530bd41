// An edit that cuts a span out of an arrangement moves and frees the points
// of its tracks' volume and pan curves. The refill walks those points under
// PlayBufferLock, without a list lock: while a refill holds it, the edit
// must wait, so that the playing mix never walks a point freed under it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/services/view_edits.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/refill_hold_util.h"

namespace rx {
namespace {

using Points = std::vector<std::pair<int64_t, float>>;

Points Of(const RubberBand& band) {
  Points v;
  for (const auto* p = ListFirstAs<RubberListEntry>(&band.points); p; p = ListNextAs(p))
    v.emplace_back(p->position, p->value);
  return v;
}

class CurveEditRefill : public projecttest::ProjectTest {
 protected:
  // An arrangement of 100000 frames whose first track has volume and pan
  // points every 1000 frames.
  ProjektInfo* Arr() {
    ProjektInfo* a = Arrangement("curves.vip", 2, 44100, 100000);
    if (a == nullptr) return nullptr;
    SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples);
    for (int lane = 0; lane < 2; ++lane) {
      for (int64_t at = 1000; at < 100000; at += 1000) {
        RubberListEntry* point = CreateRubberListEntry(__FILE__, __LINE__);
        if (point == nullptr) return nullptr;
        point->position = at;
        point->value = static_cast<float>(at % 7000);
        ListAddTail(&t->si_Envelopes[lane].points, &point->node, &t->si_Envelopes[lane].count, -1);
      }
    }
    return a;
  }
};

// A refill holds its lock for a buffer while the user removes [20000,
// 50000): all the while the curves it walks keep every point where it was;
// the edit is done once the buffer is.
TEST_F(CurveEditRefill, ACutWaitsForTheBufferBeingMixed) {
  ProjektInfo* a = Arr();
  ASSERT_NE(a, nullptr);
  SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples);
  const Points volume = Of(t->si_Envelopes[0]), pan = Of(t->si_Envelopes[1]);
  EXPECT_TRUE(projecttest::EditWhileARefillHolds(
      [&] { ASSERT_EQ(AdjustViewsForEdit(a, 100000, 20000, 50000, kViewEditRemoved, 0.0, 1, 0), 1); },
      [&] { return Of(t->si_Envelopes[0]) == volume && Of(t->si_Envelopes[1]) == pan; }))
      << "the curves changed under the refill";
  // The cut went through after the buffer: the points inside are gone,
  // those behind moved up.
  auto cut = [](const Points& before) {
    Points v;
    for (const auto& [at, value] : before) {
      if (at < 20000) v.emplace_back(at, value);
      else if (at >= 50000) v.emplace_back(at - 30000, value);
    }
    return v;
  };
  EXPECT_EQ(Of(t->si_Envelopes[0]), cut(volume));
  EXPECT_EQ(Of(t->si_Envelopes[1]), cut(pan));
  EXPECT_EQ(t->si_Envelopes[0].count, static_cast<int32_t>(cut(volume).size()));
}

}  // namespace
}  // namespace rx
