// Applause detection: passages from the colour likelihood, the spectral
// drop, trim and extend, unit bookkeeping and the scoring bounds.
#include "effects/restoration/applause_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr uint32_t Colour(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

// One object whose colours are music (grey) except for the given unit
// ranges, which have the colour of applause; one colour per 2205 frames.
ApplauseObject Track(int units, const std::vector<std::pair<int, int>>& applause, int64_t position = 0) {
  ApplauseObject o;
  o.position = position;
  o.framesPerColour = 2205;
  o.sampleStart = 0;
  o.sampleEnd = units * 2205;
  std::mt19937 rng(units);
  std::uniform_int_distribution<int> jitter(-3, 3);
  o.colours.assign(static_cast<size_t>(units), Colour(90, 90, 90));
  for (auto [from, to] : applause)
    for (int u = from; u < to; ++u)
      o.colours[static_cast<size_t>(u)] = Colour(205 + jitter(rng), 192 + jitter(rng), 185 + jitter(rng));
  return o;
}

TEST(ApplauseDetector, MedianMasksAreOddAndAtLeastOne) {
  const struct {
    int mask;
    std::vector<float> in, out;
  } cases[] = {
      {0, {0, 5, 0, 5}, {0, 5, 0, 5}},
      {-3, {0, 5, 0, 5}, {0, 5, 0, 5}},
      // A clipped window of two takes the upper value.
      {2, {0, 5, 0, 0, 9}, {5, 0, 0, 0, 9}},
      {3, {0, 5, 0, 0, 9}, {5, 0, 0, 0, 9}},
  };
  for (const auto& c : cases) {
    std::vector<float> v = c.in;
    MedianFilter(&v, c.mask, NAN);
    EXPECT_EQ(v, c.out) << c.mask;
  }
  // Unknown values take no part; a window of them stays unknown.
  std::vector<float> scores = {-1, -1, -1, 0.5f, 0.1f, 0.3f};
  MedianFilter(&scores, 3, -1.0f);
  EXPECT_EQ(scores, (std::vector<float>{-1, -1, 0.5f, 0.5f, 0.3f, 0.3f}));
}

TEST(ApplauseDetector, PassagesMergeAcrossGapsBelowTheLimit) {
  ApplauseDetector det({Track(2000, {})});
  ASSERT_TRUE(det.CollectColours());
  EXPECT_FLOAT_EQ(det.UnitScale(), 1.0f);
  const struct {
    int gap;  // units from the first passage's end to the second's start
    size_t passages;
  } cases[] = {{299, 1}, {300, 2}, {500, 2}};
  for (const auto& c : cases) {
    std::vector<float> l(2000, 0.0f);
    for (int u = 100; u <= 400; ++u) l[u] = 1.0f;
    for (int u = 400 + c.gap; u <= 400 + c.gap + 300; ++u) l[u] = 1.0f;
    ApplausePassages p;
    det.FindRegions(l, 0.0f, 300.0f, 0.5f, &p);
    EXPECT_EQ(p.Count(), c.passages) << c.gap;
    EXPECT_EQ(p.starts.front(), 100);
  }
  // Minimum length: a passage must be longer than it.
  std::vector<float> l(2000, 0.0f);
  for (int u = 100; u <= 300; ++u) l[u] = 0.001f;  // exactly 0.001 counts as inside
  ApplausePassages p;
  det.FindRegions(l, 200.0f, 0.0f, 1.0f, &p);
  EXPECT_EQ(p.Count(), 0u);
  det.FindRegions(l, 199.0f, 0.0f, 1.0f, &p);
  EXPECT_EQ(p.Count(), 1u);
}

TEST(ApplauseDetector, DetectFindsTheApplauseColouredStretches) {
  ApplauseDetector det({Track(3000, {{500, 800}, {2000, 2400}})});
  ASSERT_TRUE(det.CollectColours());
  ApplausePassages p;
  for (float s : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(det.Detect(s, &p));
    ASSERT_EQ(p.Count(), 2u);
    EXPECT_NEAR(p.starts[0], 500, 16);
    EXPECT_NEAR(p.ends[1], 2399, 16);
  }
}

TEST(ApplauseDetector, SpectralScoresDropTrimAndLeaveUnknownsAlone) {
  ApplauseDetector det({Track(3000, {{500, 800}})});
  ASSERT_TRUE(det.CollectColours());
  const float s = 0.5f;  // t1 = 0.006, t2 = 0.01, t3 = 0.008
  const struct {
    const char* what;
    float inside, edges;  // scores of the passage's middle and of its first and last 50 units
    size_t passages;
    int64_t start;
  } cases[] = {
      {"unknown: kept as it is", -1.0f, -1.0f, 1, 500},
      {"music everywhere: dropped", 0.5f, 0.5f, 0, 0},
      {"applause inside, music at the edges: trimmed", 0.001f, 0.5f, 1, 550},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> scores(3000, c.inside == -1.0f ? -1.0f : 0.5f);
    for (int u = 500; u < 800; ++u) scores[u] = (u < 550 || u >= 750) ? c.edges : c.inside;
    det.SetScores(scores);
    ApplausePassages p;
    ASSERT_TRUE(det.Detect(s, &p));
    ASSERT_EQ(p.Count(), c.passages);
    if (c.passages) {
      EXPECT_NEAR(p.starts[0], c.start, 16);
    }
  }
}

TEST(ApplauseDetector, UnitsBelongToTheObjectsWithColours) {
  ApplauseObject silent = Track(100, {}, 500000);
  silent.framesPerColour = 0;  // no colour data
  ApplauseDetector det({Track(100, {}, 0), silent, Track(50, {}, 1000000)});
  ASSERT_TRUE(det.CollectColours());
  EXPECT_EQ(det.Units(), 150);
  const struct {
    int64_t unit;
    int object;
  } cases[] = {{-1, -1}, {0, 0}, {99, 0}, {100, 2}, {149, 2}, {400, 2}};
  for (const auto& c : cases) EXPECT_EQ(det.FindObjectOfUnit(c.unit), c.object) << c.unit;
  EXPECT_EQ(det.UnitToPosition(2, 110), 1000000 + 10 * 2205);
  EXPECT_EQ(det.UnitToPosition(1, 110), -1);
  EXPECT_EQ(det.UnitToPosition(7, 110), -1);
}

// Scoring reads the audio around each candidate up to the last unit
// without reading scores beyond it; applause noise scores below tonal music.
TEST(ApplauseDetector, ScoringStaysInsideTheUnits) {
  const int units = 400;
  ApplauseObject o = Track(units, {{250, units}});
  std::vector<float> audio(static_cast<size_t>(units) * 2205);
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0.0, 3000.0);
  for (size_t i = 0; i < audio.size(); ++i)
    audio[i] = i < 250u * 2205 ? static_cast<float>(8000.0 * std::sin(0.0627 * i) + 4000.0 * std::sin(0.1881 * i))
                               : static_cast<float>(noise(rng));
  o.read = [&audio](int64_t frame, int32_t frames, float* out) {
    if (frame < 0 || frame + frames > static_cast<int64_t>(audio.size())) return false;
    std::copy(audio.begin() + frame, audio.begin() + frame + frames, out);
    return true;
  };
  ApplauseDetector det({o});
  ASSERT_TRUE(det.CollectColours());
  ASSERT_TRUE(det.AnalyseApplause());
  EXPECT_GE(det.Score(200), 0.0f);
  EXPECT_GE(det.Score(300), 0.0f);
  EXPECT_LT(det.Score(300), det.Score(200));
  EXPECT_FLOAT_EQ(det.Score(50), -1.0f);  // far from any candidate
}

}  // namespace

namespace {

// Sensitivity 0 joins passages up to 300 units apart and keeps short ones;
// sensitivity 1 joins nothing and needs more than 200 units.
TEST(ApplauseDetector, SensitivitySetsGapAndMinimumLength) {
  const struct {
    float sensitivity;
    size_t passages;
  } cases[] = {{0.0f, 2}, {0.5f, 2}, {1.0f, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sensitivity);
    // 400..700 and 760..1060 (60 apart), and a short one at 2000..2150.
    ApplauseDetector det({Track(3000, {{400, 700}, {760, 1060}, {2000, 2150}})});
    ASSERT_TRUE(det.CollectColours());
    ApplausePassages p;
    ASSERT_TRUE(det.Detect(c.sensitivity, &p));
    ASSERT_EQ(p.Count(), c.passages);
    if (c.sensitivity < 1.0f) {
      EXPECT_NEAR(p.ends[0], 1059, 16);  // the first two joined
    } else {
      EXPECT_NEAR(p.ends[0], 699, 16);  // apart, and the short one gone
      EXPECT_NEAR(p.starts[1], 760, 16);
    }
  }
}

}  // namespace
