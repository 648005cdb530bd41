// The noise-print finder: the scan for quiet windows and the bisection of
// the level.
#include "effects/restoration/noise_sample_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Mono material of sections with given peaks (dB of full scale): noise of
// random sign between half the peak and the peak, so that no frame counts
// as silent.
struct Material {
  std::vector<float> values;
  NoiseSearchObject object;
  explicit Material(const std::vector<std::pair<int, double>>& sections, int rate = 44100) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.5, 1.0);
    for (auto [frames, db] : sections) {
      const double peak = std::pow(10.0, db / 20.0) * 32768.0;
      for (int i = 0; i < frames; ++i) values.push_back(static_cast<float>((rng() & 1 ? peak : -peak) * u(rng)));
    }
    object.rate = rate;
    object.channels = 1;
    object.sampleStart = 0;
    object.sampleEnd = static_cast<int32_t>(values.size()) - 1;
    object.arrangementStart = 1000;
    object.arrangementEnd = 1000 + static_cast<int64_t>(values.size());
    object.read = [this](int64_t frame, int32_t frames, float* out) {
      if (frame < 0 || frame + frames > static_cast<int64_t>(values.size())) return false;
      for (int32_t i = 0; i < frames; ++i) out[i] = values[static_cast<size_t>(frame + i)];
      return true;
    };
  }
};

TEST(NoiseSampleFinder, SearchBisectsTheLevel) {
  const struct {
    const char* what;
    std::vector<std::pair<int, double>> sections;
    int windowMs;
    std::vector<int32_t> passes;
    bool found;
    int count;
  } cases[] = {
      // 0.1 s of material, 0.25 s windows: up in 10 dB steps to 0 dB.
      {"window longer than the range", {{4410, -60.0}}, 250, {-50, -40, -30, -20, -10, 0}, false, 0},
      // Four windows under -50 dB, none under -60 dB: the step halves.
      {"several at -50, none at -60", {{44100, -51.0}, {2000, -6.0}}, 250, {-50, -60, -55, -50, -52, -51}, true, 4},
      {"one clear candidate", {{13000, -51.0}, {2000, -6.0}}, 250, {-50}, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Material m(c.sections);
    NoiseSampleFinder finder(-50);
    EXPECT_EQ(finder.Setup(&m.object, c.windowMs, 5, -1, 300, true), c.found);
    EXPECT_EQ(finder.PassLevels(), c.passes);
    EXPECT_EQ(finder.GetCandidateCount(), c.count);
    EXPECT_EQ(finder.CurrentIndex(), c.found ? 0 : -1);
  }
}

// Stopped by the user after a pass that found several windows: they are
// kept, so that the answer true comes with a list.
TEST(NoiseSampleFinder, AStoppedSearchKeepsWhatItFound) {
  Material m({{44100, -51.0}, {2000, -6.0}});
  NoiseSampleFinder finder(-50);
  finder.running = [&] { return finder.PassLevels().empty(); };
  EXPECT_TRUE(finder.Setup(&m.object, 250, 5, -1, 300, true));
  EXPECT_EQ(finder.GetCandidateCount(), 4);
  EXPECT_EQ(finder.CurrentIndex(), 0);
  EXPECT_EQ(finder.Level(), -55);
}

TEST(NoiseSampleFinder, DigitalSilenceAndLopsidedWindowsAreNoCandidates) {
  Material m({{30000, -60.0}});
  for (size_t i = 0; i < 15000; ++i) m.values[i] = 0.0f;        // silence
  for (size_t i = 15000; i < 30000; ++i) m.values[i] = std::fabs(m.values[i]);  // no negative values
  NoiseSampleFinder finder(-50);
  ASSERT_TRUE(finder.Setup(&m.object, 100, 5, -1, 300, false));
  std::vector<NoisePrintCandidate> out;
  EXPECT_EQ(finder.FindCandidates(-20, &out), 0);
}

TEST(NoiseSampleFinder, StartPositionInsideTheObjectMovesTheScan) {
  Material m({{22050, -30.0}, {22050, -70.0}});
  NoiseSampleFinder finder(-50);
  const struct {
    int64_t position;
    int32_t firstStart;
  } cases[] = {{-1, 22050}, {500, 22050}, {1000 + 30000, 30000}};
  for (const auto& c : cases) {
    ASSERT_TRUE(finder.Setup(&m.object, 100, 5, c.position, 300, false));
    std::vector<NoisePrintCandidate> out;
    ASSERT_GT(finder.FindCandidates(-60, &out), 0);
    EXPECT_EQ(out.front().start, c.firstStart);
    EXPECT_EQ(out.front().end, c.firstStart + finder.WindowFrames() - 1);
    EXPECT_EQ(out.front().level, -60);
  }
}

struct Status : NoiseSearchDisplay {
  std::string text;
  double value = -1, mark = -1;
  int resets = 0;
  void SetText(const std::string& t) override { text = t; }
  void SetRange(int, int) override {}
  void SetValue(double v, double m) override { value = v, mark = m; }
  void Reset() override { ++resets; }
};

TEST(NoiseSampleFinder, NextSearchesOnAndStopsAtZeroDecibels) {
  Material m({{13000, -51.0}, {2000, -6.0}, {13000, -30.0}});
  NoiseSampleFinder finder(-50);
  Status status;
  finder.display = &status;
  int messages = 0;
  finder.nothingMore = [&] { ++messages; };
  ASSERT_TRUE(finder.Setup(&m.object, 250, 5, -1, 300, true));
  ASSERT_EQ(finder.GetCandidateCount(), 1);
  EXPECT_EQ(status.text, "Noise print-position in object (max. -50 dB)");
  EXPECT_DOUBLE_EQ(status.value, 0.0);
  EXPECT_NEAR(status.mark, 11025.0 / 27999.0 * 100.0, 1e-9);
  EXPECT_TRUE(finder.Next());  // the -30 dB stretch, found at a looser level
  EXPECT_EQ(finder.GetCandidateCount(), 2);
  EXPECT_EQ(finder.CurrentIndex(), 1);
  EXPECT_GE(finder.Current()->start, 15000);
  EXPECT_FALSE(finder.Next());  // nothing apart from those up to 0 dB
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(finder.CurrentIndex(), 1);
  EXPECT_FALSE(finder.Next());
  EXPECT_EQ(messages, 2);
  EXPECT_TRUE(finder.Previous());
  EXPECT_FALSE(finder.Previous());
  EXPECT_TRUE(finder.Last());
  EXPECT_EQ(finder.CurrentIndex(), 1);
}

// The search tries a dozen levels and Next more: the material is read once
// for all of them, and again only when the range to scan moves.
TEST(NoiseSampleFinder, EveryLevelScansOneReadingOfTheMaterial) {
  Material m({{44100, -51.0}, {2000, -6.0}, {13000, -30.0}});
  int64_t framesRead = 0;
  auto read = m.object.read;
  m.object.read = [&](int64_t frame, int32_t frames, float* out) {
    framesRead += frames;
    return read(frame, frames, out);
  };
  const int64_t total = static_cast<int64_t>(m.values.size());
  NoiseSampleFinder finder(-50);
  ASSERT_TRUE(finder.Setup(&m.object, 250, 5, -1, 300, true));
  EXPECT_GT(finder.PassLevels().size(), 3u);
  EXPECT_EQ(framesRead, total);
  while (finder.Next()) {
  }
  EXPECT_EQ(framesRead, total);
  finder.SetSearchRange(1000 + 20000, 300);  // from frame 20000 of the object on
  std::vector<NoisePrintCandidate> found;
  finder.FindCandidates(-45, &found);
  EXPECT_EQ(framesRead, 2 * total - 20000);
  ASSERT_FALSE(found.empty());
  EXPECT_GE(found.front().start, 20000);
}

}  // namespace
