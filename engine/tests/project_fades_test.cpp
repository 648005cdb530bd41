// Default crossfades of new objects at the edge where they stop fitting.
#include <gtest/gtest.h>

#include "engine/project/objects.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

class ObjectFades : public projecttest::ProjectTest {};

TEST_F(ObjectFades, FadesAsLongAsTheObjectAreKeptLongerOnesHalved) {
  GetProjectSettings().autoCrossfade = true;
  CrossfadePresets()[0].time = CrossfadePresets()[0].outTime = 10;
  // 10 ms fades at 44.1 kHz: 441 values in, 441 out.
  struct Case {
    int64_t length;  // of the source range
    int32_t fade;    // expected for each end
  };
  for (const Case c : {Case{883, 441}, Case{882, 441}, Case{881, 440}, Case{1, 0}}) {
    SCOPED_TRACE(c.length);
    ProjektInfo* wave = Wave("src.rap", 44100);
    ASSERT_NE(wave, nullptr);
    wave->pi_RangeInfo.ri_Left = 1000;
    wave->pi_RangeInfo.ri_Right = 1000 + c.length;
    SetActiveProject(wave);
    ProjektInfo* vip = Arrangement("fades.VIP", 1);
    ASSERT_NE(vip, nullptr);
    PlayListEntry* o = InsertNewObject(vip, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, c.length);
    EXPECT_EQ(o->ple_FadeIn, c.fade);
    EXPECT_EQ(o->ple_FadeOut, c.fade);
    SetActiveProject(nullptr);
    CloseAllProjekte(0);
  }
}

}  // namespace
}  // namespace rx
