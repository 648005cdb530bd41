// The views' fade factors follow what the mix plays: an object whose fade
// envelope acts is drawn along the envelope, one whose envelope does not
// act along its shape's formula.
#include <gtest/gtest.h>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/mixing/fade_gain.h"
#include "engine/services/automation_store.h"
#include "engine/storage/envelope_range.h"
#include "engine/storage/systembase.h"
#include "shell/objecteditor/fade_factors.h"

namespace rx {
namespace {

TEST(FadeFactorsOfEnvelopes, TheViewsDrawTheEnvelopeTheMixPlays) {
  // The pools the points come from; a base made around the test is kept.
  const bool own = SysBase == nullptr;
  if (own) {
    ASSERT_EQ(InitSystemBase(), 1);
  }
  PlayListEntry o{};
  ListInit(&o.ple_Envelopes, &o.ple_EnvelopeCount);
  o.ple_EndZeit = o.ple_EffEndZeit = 1000;
  o.ple_FadeIn = o.ple_FadeInLen = 200;
  o.ple_FadeShape[0] = 100;
  RubberBand* in = FindAutomationLane(&o, kFadeInEnvelopeLane, true);
  ASSERT_NE(in, nullptr);
  // Silent for the first half of the fade, then straight up.
  ASSERT_NE(AddLanePoint(in, 0, -32768.0f), nullptr);
  ASSERT_NE(AddLanePoint(in, 100, -32768.0f), nullptr);
  ASSERT_NE(AddLanePoint(in, 200, 32768.0f), nullptr);
  struct Case {
    bool acts;
    int64_t at;
    double want;
  } cases[] = {
      {false, 50, FadeInShapeGain(0.25, 100, false)},  // the formula: 0.4375
      {true, 50, 0.0},
      {true, 150, 0.5},
  };
  for (const Case& c : cases) {
    if (c.acts) in->laneFlags |= kLaneFlagged;
    else in->laneFlags &= ~kLaneFlagged;
    EXPECT_NEAR(GetFadeInFactor(&o, c.at), c.want, 1e-9) << c.acts << " " << c.at;
    EXPECT_NEAR(GetFadeCurveFactor(&o, 200, c.at, true), c.want, 1e-9) << c.acts << " " << c.at;
    EXPECT_NEAR(GetFadeInFactor(&o, c.at), GetObjectFadeInGain(&o, c.at), 1e-12);
  }
  FreeAllAutomationLanes(&o);
  if (own) FreeSystemBase();
}

}  // namespace
}  // namespace rx
