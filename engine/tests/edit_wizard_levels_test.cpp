// The wizards' level figures: plain levels per width, the quiet stretches
// "TI" and "TO" in whole windows of the span, and the noise floor that
// becomes the current silence profile's threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/edit/silence_profiles.h"
#include "engine/edit/wizard_levels.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"

namespace rx {
namespace {

using V = std::vector<double>;

class WizardLevelsTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    saved_ = GetSilenceProfiles();
    CurrentSilenceProfileIndex() = 0;
  }
  void TearDown() override {
    GetSilenceProfiles() = saved_;
    CurrentSilenceProfileIndex() = 0;
    EditTest::TearDown();
  }
  ProjektInfo* Mono(const char* name, const V& v, int bits = 16) {
    ProjektInfo* p = Wave(name, static_cast<int64_t>(v.size()), 44100, bits);
    SampleInfo* s = GetProjektSample(p, 0);
    edittest::WriteValues(s, v);
    BuildPeakSample(s, 0, s->si_Size, 0, nullptr, 0);
    BuildUpperPeakLevel(s, 0, 0, 0);
    return p;
  }
  static std::vector<std::pair<std::string, int64_t>> Quiet(ProjektInfo* p) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
      EXPECT_NE(m->ml_State & kMarkerStatePauseDetection, 0u);
      EXPECT_EQ(m->ml_Number, kQuietMarkerNumber);
      out.emplace_back(m->ml_Name, m->ml_Position);
    }
    return out;
  }
  std::vector<SilenceProfile> saved_;
};

TEST_F(WizardLevelsTest, LevelsOnTheSixteenBitScale) {
  ProjektInfo* f = Mono("float", {0.25, -1.0, 0.5, 0.25}, 32);
  SampleInfo* fs = GetProjektSample(f, 0);
  EXPECT_EQ(PeakLevel(fs, 0, 4), 32768);
  EXPECT_EQ(PeakLevel(fs, 2, 4), 16384);
  EXPECT_FLOAT_EQ(MeanAbsLevel(fs, 0, 4), 0.5f * 32768);
  EXPECT_FLOAT_EQ(MeanLevel(fs, 0, 4), 0.0f);
  ProjektInfo* b = Mono("eight", {-128, 64, 0, 0});
  ProjektInfo* e = Wave("e8", 4, 44100, 8);
  edittest::WriteValues(GetProjektSample(e, 0), {-128, 64, 0, 0});
  EXPECT_EQ(PeakLevel(GetProjektSample(e, 0), 0, 4), 32768);
  EXPECT_FLOAT_EQ(MeanLevel(GetProjektSample(e, 0), 0, 2), -32.0f * 256);
  SampleInfo* bs = GetProjektSample(b, 0);
  EXPECT_EQ(PeakLevel(bs, 0, 4), 128);
  for (auto [from, to] : {std::pair<int64_t, int64_t>{2, 2}, {3, 1}}) {
    EXPECT_EQ(PeakLevel(bs, from, to), 0);
    EXPECT_EQ(MeanAbsLevel(bs, from, to), 0.0f);
    EXPECT_EQ(MeanLevel(bs, from, to), 0.0f);
  }
  bs->si_Width = 3;
  EXPECT_EQ(PeakLevel(bs, 0, 4), 0);
  bs->si_Width = 2;
}

TEST_F(WizardLevelsTest, QuietStretchesAreSearchedInWholeWindowsOfTheSpan) {
  // A constant recording: every window is the quietest.
  ProjektInfo* w = Mono("const", V(200000, 1000));
  float m = 0;
  struct Case {
    int64_t from, to, out;
  } cases[] = {
      {0, 10000, -1},           // shorter than a window
      {0, 22049, -1},
      {0, 22050, 0},            // one window
      {0, 100000, 7 * 11025},   // (100000 - 22050) / 11025 + 1 = 8 windows
      {1000, 200000, 1000 + 16 * 11025},  // 18 windows would run past the end
      {500, 400, -1},           // reversed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(FindQuietInOut(w, nullptr, nullptr, c.from, c.to, &m), c.out);
    if (c.out >= 0) {
      EXPECT_EQ(m, 1000.0f);
      const auto q = Quiet(w);
      // One window: "TO" takes over the marker "TI" was given at its start.
      if (c.out != c.from) {
        EXPECT_NE(std::find(q.begin(), q.end(), std::make_pair(std::string("TI"), c.from)), q.end());
      }
      EXPECT_NE(std::find(q.begin(), q.end(), std::make_pair(std::string("TO"), c.out)), q.end());
    }
  }

  // An object: its arrangement positions in, the markers in the arrangement.
  // Loud start and end, quiet middle: TI and TO at the quiet windows.
  V v(300000, 8000);
  for (size_t i = 100000; i < 200000; ++i) v[i] = 100;
  ProjektInfo* song = Mono("song", v);
  ProjektInfo* vip = Arrangement("wiz.VIP", 1, 44100, 1000000);
  PlayListEntry* o = edittest::PlaceObject(vip, song, 0, 50000, 20000, 300000, false);
  ASSERT_NE(o, nullptr);
  // Source windows from 20000 every 11025: the first wholly quiet one
  // starts at 20000 + 8 x 11025 = 108200, the last at 20000 + 14 x 11025.
  const int64_t out = FindQuietInOut(song, vip, o, 50000, 330000, &m);
  EXPECT_EQ(m, 100.0f);
  EXPECT_EQ(out, 50000 + 14 * 11025);
  const auto q = Quiet(vip);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0], std::make_pair(std::string("TI"), int64_t{50000 + 8 * 11025}));
  EXPECT_EQ(q[1], std::make_pair(std::string("TO"), out));
  // A second run takes the markers over instead of doubling them.
  EXPECT_EQ(FindQuietInOut(song, vip, o, 50000, 330000, &m), out);
  EXPECT_EQ(Quiet(vip).size(), 2u);
}

TEST_F(WizardLevelsTest, TheNoiseFloorBecomesTheProfilesThreshold) {
  SilenceProfile& p = CurrentSilenceProfile();
  p.levelFactor = 2.0;
  p.lowestThresholdDb = -70;
  p.highestThresholdDb = 10;
  // Loud (3000) throughout, with a floor of 50 in the middle: the
  // quietest block of 200 overview values is that floor.
  V v(1200000, 3000);
  for (size_t i = 0; i < v.size(); i += 2) v[i] = -3000;
  for (size_t i = 500000; i < 560000; ++i) v[i] = 50;
  ProjektInfo* w = Mono("floor", v);
  EXPECT_EQ(EstimateSilenceThreshold(w, nullptr, nullptr, -40), 1);
  EXPECT_EQ(p.thresholdDb, static_cast<int>(20 * std::log10(50 * 2.0 / 32767)));  // -50
  // Bounded by the profile.
  p.lowestThresholdDb = -45;
  EstimateSilenceThreshold(w, nullptr, nullptr, -40);
  EXPECT_EQ(p.thresholdDb, -45);

  // Sound only in [300000, 700000): nothing lies 441000 frames inside both
  // ends, so the floor counts as full scale.
  V mid(1000000, 0);
  for (size_t i = 300000; i < 700000; ++i) mid[i] = 3000;
  ProjektInfo* m = Mono("middle", mid);
  p.lowestThresholdDb = -70;
  EstimateSilenceThreshold(m, nullptr, nullptr, -40);
  EXPECT_EQ(p.thresholdDb, static_cast<int>(20 * std::log10(32768 * 2.0 / 32767)));  // 6
  p.highestThresholdDb = -25;
  EstimateSilenceThreshold(m, nullptr, nullptr, -40);
  EXPECT_EQ(p.thresholdDb, -25);

  // Too short to have an inner part at all: nothing is stored.
  p.thresholdDb = -33;
  ProjektInfo* shortOne = Mono("short", V(300000, 3000));
  EstimateSilenceThreshold(shortOne, nullptr, nullptr, -40);
  EXPECT_EQ(p.thresholdDb, -33);
}

}  // namespace
}  // namespace rx
