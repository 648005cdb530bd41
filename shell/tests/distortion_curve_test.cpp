#include <gtest/gtest.h>

#include "effects/compute/dynamics_state.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"
#include "effects/compute/distortion_curve.h"

namespace rx {
namespace {

class DistortionCurve : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitSystemBase(), 1); }
  void TearDown() override {
    SetDynamicsEnvironment(DynamicsEnvironment());
    FreeSystemBase();
  }
};

// Entries of the table for an amount and a level, against values worked
// out from the curve's rule: a gain of 10^(amount/100) below the knee at
// 32768 x 10^(level/20) / gain, a square-root bend above it; a negative
// amount blends the line with a square law and ignores the level.
TEST_F(DistortionCurve, TablesOfTheRule) {
  const struct {
    int32_t amount, levelDb, index, value;
  } cases[] = {{50, -20, 0, 0},         {50, -20, 100, 316},      {50, -20, 1035, 3272},    {50, -20, 1036, 3276},
               {50, -20, 10000, 14966}, {50, -20, 32767, 32767},  {100, 0, 3275, 32750},    {100, 0, 3276, 32763},
               {-50, -20, 1000, 515},   {-50, 0, 16384, 12288},   {-50, 0, 32767, 32766},   {-100, 0, 16384, 8192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "amount " << c.amount << ", level " << c.levelDb << ", entry " << c.index);
    void* table = BuildDistortionCurve(c.amount, c.levelDb, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_NEAR(static_cast<const int16_t*>(table)[c.index], c.value, 1);
    ReleaseDistortionCurve(table);
  }
}

// A new table holds one reference and is rebuilt in place; amount 0 and the
// last release give its memory back.
TEST_F(DistortionCurve, OneTableRebuiltInPlaceAndReleased) {
  const int64_t before = MemTypeTotal(mem::kDistortion);
  void* table = BuildDistortionCurve(50, -20, nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(DistortionCurveReferences(table), 1);
  EXPECT_EQ(MemTypeTotal(mem::kDistortion), before + 65540);
  EXPECT_EQ(BuildDistortionCurve(-100, 0, table), table);
  EXPECT_EQ(static_cast<const int16_t*>(table)[16384], 8192);
  EXPECT_EQ(DistortionCurveReferences(table), 1);
  EXPECT_EQ(BuildDistortionCurve(0, -20, table), nullptr);
  EXPECT_EQ(MemTypeTotal(mem::kDistortion), before);
  EXPECT_EQ(BuildDistortionCurve(0, -20, nullptr), nullptr);
  ReleaseDistortionCurve(nullptr);
}

// Installed at start, the builder gives a track's dynamics its table, and
// the track's release gives it back.
TEST_F(DistortionCurve, TheDynamicsSetUpBuildsAndTheTrackReleases) {
  InstallDistortionCurveBuilder();
  const int64_t before = MemTypeTotal(mem::kDistortion);
  SampleInfo track{};
  DynamicsSettings& d = track.si_MixSettings.dynamics;
  d.Distortion = 50;
  d.DistDB = -20;
  d.Ratio = 1.0f;
  SetupDynamicsState(&d, 2, 44100, 0);
  ASSERT_NE(d.distortionTable, nullptr);
  EXPECT_EQ(static_cast<const int16_t*>(d.distortionTable)[100], 316);
  FreeTrackMixResources(&track, 0x10000000);
  EXPECT_EQ(d.distortionTable, nullptr);
  EXPECT_EQ(MemTypeTotal(mem::kDistortion), before);
}

}  // namespace
}  // namespace rx
