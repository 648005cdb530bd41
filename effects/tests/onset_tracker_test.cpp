// The onset tracker: the threshold and minimum distance a sensitivity
// gives, the rise over both previous steps, one onset per attack, clicks
// found where they start, and blocks of any length giving the same onsets.
#include "effects/beats/onset_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using rx::OnsetRecord;
using rx::OnsetTracker;

TEST(OnsetTracker, SensitivitySetsThresholdAndMinimumDistance) {
  struct Case {
    bool set;
    float sensitivity;
    float threshold;
    int distance;
  } cases[] = {
      {false, 0, 4000, 2500}, {true, 100, 0, 450}, {true, 20, 4000, 2500}, {true, 95, 250, 1600},
      {true, 99.5f, 25, 750},  {true, 0, 5000, 2500},
  };
  for (const Case& c : cases) {
    OnsetTracker t;
    if (c.set) t.SetSensitivity(c.sensitivity);
    EXPECT_FLOAT_EQ(t.Threshold(), c.threshold) << c.sensitivity;
    EXPECT_EQ(OnsetTracker::MinimumDistance(t.Threshold()), c.distance) << c.sensitivity;
  }
}

// Mono steps of 1000 frames, each with one sample giving its peak (a mono
// sample counts twice its magnitude in 16-bit units).
std::vector<float> Steps(const std::vector<float>& peaks, int at = 500) {
  std::vector<float> s(peaks.size() * 1000, 0.0f);
  for (size_t i = 0; i < peaks.size(); ++i) s[i * 1000 + static_cast<size_t>(at)] = peaks[i] / 65536.0f;
  return s;
}

TEST(OnsetTracker, AnOnsetRisesOverBothPreviousStepsByMoreThanTheThreshold) {
  struct Case {
    float second, previous, current;
    bool onset;
  } cases[] = {
      {1000, 1000, 6000, true},   // 5000 above both
      {1000, 1000, 4999, false},  // 3999 above both
      {2001, 1000, 6000, false},  // 3999 above the second previous one
      {1000, 2001, 6000, false},  // ... or the previous one
      {0, 0, 4001, true},
      {0, 0, 4000, false},        // the rise must exceed the threshold
  };
  for (const Case& c : cases) {
    OnsetTracker t;
    t.Reset();
    const std::vector<float> s = Steps({0, 0, 0, c.second, c.previous, c.current});
    EXPECT_EQ(t.Feed(s.data(), static_cast<int64_t>(s.size()), 1, 0), c.onset ? 1 : 0)
        << c.second << " " << c.previous << " " << c.current;
  }
}

// Clicks: a 1 ms burst of a 2 kHz sine at 0.5 after silence.
std::vector<float> Clicks(const std::vector<int64_t>& at, int64_t length, int channels) {
  std::vector<float> s(static_cast<size_t>(length * channels), 0.0f);
  for (int64_t a : at)
    for (int64_t k = 0; k < 441 && a + k < length; ++k)
      for (int c = 0; c < channels; ++c)
        s[static_cast<size_t>((a + k) * channels + c)] =
            0.5f * static_cast<float>(std::sin(2 * M_PI * 2000.0 * static_cast<double>(k) / 44100.0));
  return s;
}

std::vector<int64_t> Found(const OnsetTracker& t) {
  std::vector<int64_t> out;
  for (int i = 0; i < t.WriteIndex(); ++i) out.push_back(t.Ring()[static_cast<size_t>(i)].position);
  return out;
}

TEST(OnsetTracker, ClicksAreFoundOnceWhereTheyStart) {
  struct Case {
    std::vector<int64_t> clicks;
    int channels;
    int64_t origin;
    std::vector<int64_t> near;  // the onsets, each within 350 frames before its click
  } cases[] = {
      {{5300, 27350, 49400, 71450}, 2, 0, {5300, 27350, 49400, 71450}},
      {{5300, 6300}, 1, 0, {5300}},             // 1000 apart: one onset
      {{5300, 9000}, 1, 0, {5300, 9000}},       // 3700 apart: two
      {{5300, 27350}, 2, 3000000000LL, {5300, 27350}},  // a 64-bit origin
  };
  for (const Case& c : cases) {
    const std::vector<float> s = Clicks(c.clicks, 100000, c.channels);
    OnsetTracker t;
    t.Reset();
    t.Feed(s.data(), 100000, c.channels, c.origin);
    const std::vector<int64_t> got = Found(t);
    ASSERT_EQ(got.size(), c.near.size()) << c.clicks.size();
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_LE(got[i], c.origin + c.near[i]) << i;
      EXPECT_GE(got[i], c.origin + c.near[i] - 350) << i;
      EXPECT_GT(t.Ring()[i].level, 0.0f);
    }
  }
}

TEST(OnsetTracker, ShortFeedsKeepTheirSamples) {
  const std::vector<int64_t> clicks{5300, 27350, 49400, 71450, 93500};
  const std::vector<float> s = Clicks(clicks, 120000, 2);
  OnsetTracker whole;
  whole.Reset();
  whole.Feed(s.data(), 120000, 2, 0);
  for (int64_t block : {37, 999, 1000, 16000}) {
    OnsetTracker parts;
    parts.Reset();
    for (int64_t at = 0; at < 120000; at += block)
      parts.Feed(s.data() + at * 2, std::min<int64_t>(block, 120000 - at), 2, at);
    EXPECT_EQ(Found(parts), Found(whole)) << block;
  }
  EXPECT_EQ(Found(whole).size(), clicks.size());
}

TEST(OnsetTracker, TheSteepestNormalisedRisePlacesTheOnset) {
  // Sub-window peaks 0 .. 0, 2600, 5600: rises of 2600 and then 3000; the
  // first one is the steeper against its level (2600 / 51 > 3000 / 90).
  float previous[10] = {};
  float current[10] = {0, 0, 0, 0, 0, 2600, 5600, 5600, 5000, 4000};
  const int k = OnsetTracker::LocateOnsetInWindow(previous, current);
  EXPECT_EQ(k, 5);  // the onset at the step start + 100 x 5 - 50
}

}  // namespace

#include "effects/beats/beat_input_analysis.h"
#include "effects/tempo/tempo_analysis.h"

namespace {

using namespace rx::tempo;

// The engine's side of its beat input analysis: the rings and the state
// one engine holds.
struct EngineRings {
  int64_t positions[100] = {};
  float strengths[100] = {};
  std::unique_ptr<BeatInputState> state = std::make_unique<BeatInputState>();
  BeatInputRings rings;
  EngineRings() {
    rings.positions = positions;
    rings.strengths = strengths;
    rings.length = 100;
    rings.state = state.get();
  }
  std::vector<int64_t> Found() const {
    std::vector<int64_t> v;
    for (int64_t p : positions)
      if (p != 0) v.push_back(p);
    return v;
  }
};

// The engine's input analysis: clicks in stereo input handed over in the
// engine's stretches, float and 16-bit, reach its position ring in order.
// Two engines run on one thread (two tracks in the mix) each find their
// own, their blocks handed over in turn.
TEST(OnsetTracker, TheEngineInputAnalysisFillsThePositionRing) {
  const std::vector<int64_t> clicks{5300, 27350, 49400, 71450};
  const std::vector<int64_t> others{12000, 40000, 83000};
  const std::vector<float> s = Clicks(clicks, 100000, 2), t = Clicks(others, 100000, 2);
  std::vector<int16_t> s16(s.size());
  for (size_t i = 0; i < s.size(); ++i) s16[i] = static_cast<int16_t>(s[i] * 32767.0f);
  rx::InstallBeatInputAnalysis();
  for (bool sixteen : {false, true}) {
    SCOPED_TRACE(sixteen ? "16-bit" : "float");
    EngineRings engine, second;
    SpectralAnalysisBlock block;
    const int64_t origin = 1000000;  // a new stream: the tracker starts again
    for (int32_t at = 0; at < 100000; at += 4410) {
      const int32_t n = std::min(4410, 100000 - at);
      RunInputAnalysis(&block, kBeatInputAnalysis, sixteen ? nullptr : s.data() + 2 * at,
                       sixteen ? s16.data() + 2 * at : nullptr, n, origin + at, &engine.rings);
      RunInputAnalysis(&block, kBeatInputAnalysis, t.data() + 2 * at, nullptr, n, at, &second.rings);
    }
    const std::vector<int64_t> found = engine.Found(), otherFound = second.Found();
    ASSERT_EQ(found.size(), clicks.size());
    for (size_t i = 0; i < clicks.size(); ++i) {
      EXPECT_LE(found[i], origin + clicks[i]) << i;
      EXPECT_GE(found[i], origin + clicks[i] - 350) << i;
    }
    ASSERT_EQ(otherFound.size(), others.size());
    for (size_t i = 0; i < others.size(); ++i) EXPECT_NEAR(otherFound[i], others[i], 350) << i;
  }
  SetBeatInputAnalysis(nullptr);
}

// Beside the positions the engine gets each onset's rise and the beat the
// onsets keep: none before enough onsets came, then a click track's own
// (120 BPM, 22050 frames a beat), and none again once a new stream starts.
TEST(OnsetTracker, TheEngineInputAnalysisFindsTheBeatOfTheOnsets) {
  std::vector<int64_t> clicks;
  for (int64_t k = 0; k < 24; ++k) clicks.push_back(5000 + 22050 * k);
  const int64_t length = clicks.back() + 20000;
  const std::vector<float> s = Clicks(clicks, length, 2);
  EngineRings engine;
  rx::InstallBeatInputAnalysis();
  SpectralAnalysisBlock block;
  const int64_t origin = 3000000;
  double early = -1.0;
  for (int64_t at = 0; at < length; at += 4096) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(4096, length - at));
    RunInputAnalysis(&block, kBeatInputAnalysis, s.data() + 2 * at, nullptr, n, origin + at, &engine.rings);
    if (early < 0.0 && at > 3 * 22050) early = engine.rings.beatFrames;
  }
  EXPECT_EQ(early, 0.0);
  EXPECT_NEAR(engine.rings.beatFrames, 22050.0, 22050.0 * 0.005);
  const std::vector<int64_t> found = engine.Found();
  EXPECT_EQ(found.size(), clicks.size());
  for (size_t i = 0; i < found.size(); ++i) EXPECT_GT(engine.strengths[i], 1000.0f) << i;
  // A stream that does not go on from the last block starts the tempo anew.
  RunInputAnalysis(&block, kBeatInputAnalysis, s.data(), nullptr, 4096, 0, &engine.rings);
  SetBeatInputAnalysis(nullptr);
  EXPECT_EQ(engine.rings.beatFrames, 0.0);
}

}  // namespace
