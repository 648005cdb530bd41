// The noise-print finder: the scan for quiet windows and the bisection of
// the level.
#include "effects/restoration/noise_sample_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The rule, frame by frame, as a user reads it: the windows of `window`
// frames at or under the level's threshold, at most rate / 100 of them
// silent, not starting silent, with fewer frames at zero than above and
// than below it. Interleaved 16-bit scaled values.
std::vector<NoisePrintCandidate> WindowsByTheRule(const std::vector<float>& values, int channels, int rate,
                                                  int32_t window, int32_t level) {
  std::vector<NoisePrintCandidate> out;
  const int32_t threshold = static_cast<int32_t>(std::pow(10.0, level * 0.05) * 32768.0);
  const int32_t silence = static_cast<int32_t>(1e-4 * 32768.0);
  int32_t run = 0, silent = 0, positive = 0, negative = 0, zero = 0, runStart = 0;
  const int32_t frames = static_cast<int32_t>(values.size()) / channels;
  for (int32_t p = 0; p < frames; ++p) {
    int32_t sum = 0;
    for (int c = 0; c < channels; ++c) {
      const int32_t v = static_cast<int32_t>(values[static_cast<size_t>(p * channels + c)]);
      positive += v > 0;
      negative += v < 0;
      zero += v == 0;
      sum += std::abs(v);
    }
    const int32_t a = std::min(sum / channels, 65535);
    if (a <= silence) ++silent;
    if (a > threshold || silent > rate / 100 || (run == 0 && a <= silence)) {
      run = silent = positive = negative = zero = 0;
      continue;
    }
    if (++run == 1) runStart = p;
    if (run >= window) {
      if (zero < positive && zero < negative) out.push_back({runStart, p, level});
      run = silent = positive = negative = zero = 0;
    }
  }
  return out;
}

// Material where quiet and loud alternate at every scale: single loud
// frames, loud bursts, quiet stretches just under, at and over a window,
// digital silence and one-sided stretches, mono and stereo.
TEST(NoiseSampleFinder, EveryScanFindsTheWindowsTheRuleGives) {
  std::mt19937 rng(11);
  for (int channels : {1, 2, 3}) {
    for (int trial = 0; trial < 6; ++trial) {
      SCOPED_TRACE(testing::Message() << channels << " channels, material " << trial);
      const int rate = trial % 2 == 0 ? 44100 : 8000;
      std::vector<float> values;
      while (values.size() < static_cast<size_t>(channels) * 60000) {
        const int kind = static_cast<int>(rng() % 6);
        const int length = kind == 0 ? 1 + static_cast<int>(rng() % 3) : static_cast<int>(rng() % 3000);
        const double peak = kind == 0 ? 20000.0 : kind == 1 ? 600.0 : kind == 2 ? 40.0 : 3000.0;
        for (int i = 0; i < length; ++i) {
          for (int c = 0; c < channels; ++c) {
            double v = (rng() & 1 ? 1.0 : -1.0) * peak * (0.2 + 0.8 * (rng() % 1000) / 1000.0);
            if (kind == 4) v = 0.0;                // silence
            if (kind == 5) v = std::fabs(v) * 0.02;  // one-sided, quiet
            values.push_back(static_cast<float>(v));
          }
        }
      }
      NoiseSearchObject object;
      object.rate = rate;
      object.channels = channels;
      object.sampleStart = 0;
      object.sampleEnd = static_cast<int32_t>(values.size() / channels) - 1;
      object.arrangementEnd = object.sampleEnd + 1;
      object.read = [&](int64_t frame, int32_t frames, float* out) {
        if (frame < 0 || (frame + frames) * channels > static_cast<int64_t>(values.size())) return false;
        std::copy(values.begin() + frame * channels, values.begin() + (frame + frames) * channels, out);
        return true;
      };
      for (int windowMs : {1, 2, 20, 60}) {
        NoiseSampleFinder finder(-50);
        ASSERT_TRUE(finder.Setup(&object, windowMs, 5, -1, 300, false));
        for (int32_t level : {-70, -45, -35, -25, -10, 0}) {
          SCOPED_TRACE(testing::Message() << windowMs << " ms, " << level << " dB");
          std::vector<NoisePrintCandidate> found;
          finder.FindCandidates(level, &found);
          const std::vector<NoisePrintCandidate> expected =
              WindowsByTheRule(values, channels, rate, finder.WindowFrames(), level);
          ASSERT_EQ(found.size(), expected.size());
          for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].start, expected[i].start) << i;
            EXPECT_EQ(found[i].end, expected[i].end) << i;
            EXPECT_EQ(found[i].level, level);
          }
        }
      }
    }
  }
}

// Windows that hold just the allowance of silent frames, one more or one
// less (quiet but not zero, so that only the allowance decides), spread
// through the window, bunched at its start or its end, after a silent lead.
TEST(NoiseSampleFinder, TheSilentAllowanceHoldsToTheFrame) {
  const int rate = 8000, allowance = rate / 100;
  struct Case {
    const char* name;
    int silentFrames;
    int placement;  // 0 spread, 1 at the start, 2 at the end
    int lead;       // silent frames before the run
  };
  const Case cases[] = {{"spread, one under", allowance - 1, 0, 0}, {"spread, at", allowance, 0, 0},
                        {"spread, one over", allowance + 1, 0, 0},  {"at the start, at", allowance, 1, 0},
                        {"at the start, one over", allowance + 1, 1, 0}, {"at the end, at", allowance, 2, 0},
                        {"at the end, one over", allowance + 1, 2, 0},   {"after a lead, at", allowance, 0, 5},
                        {"after a lead, one over", allowance + 1, 0, 5}};
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int window = 480;  // 60 ms at 8 kHz
    std::vector<float> values;
    NoiseSearchObject object;
    object.rate = rate;
    object.channels = 1;
    object.read = [&](int64_t frame, int32_t frames, float* out) {
      if (frame < 0 || frame + frames > static_cast<int64_t>(values.size())) return false;
      std::copy(values.begin() + frame, values.begin() + frame + frames, out);
      return true;
    };
    // A loud frame, the lead, three windows' worth of quiet noise with the
    // silent frames in its first window, and a loud frame.
    values.assign(1, 20000.0f);
    for (int i = 0; i < c.lead; ++i) values.push_back(i % 2 ? 2.0f : -2.0f);
    const size_t run = values.size();
    for (int i = 0; i < 3 * window; ++i) values.push_back((rng() & 1 ? 1.0f : -1.0f) * (200.0f + (rng() % 100)));
    for (int k = 0; k < c.silentFrames; ++k) {
      const int at = c.placement == 0 ? 1 + k * (window - 2) / c.silentFrames
                     : c.placement == 1 ? 1 + k
                                        : window - c.silentFrames + k;
      values[run + static_cast<size_t>(at)] = k % 2 ? 2.0f : -2.0f;
    }
    values.push_back(20000.0f);
    object.sampleEnd = static_cast<int32_t>(values.size()) - 1;
    object.arrangementEnd = object.sampleEnd + 1;
    NoiseSampleFinder finder(-50);
    ASSERT_TRUE(finder.Setup(&object, 60, 5, -1, 300, false));
    ASSERT_EQ(finder.WindowFrames(), window);
    std::vector<NoisePrintCandidate> found;
    finder.FindCandidates(-30, &found);
    const std::vector<NoisePrintCandidate> expected = WindowsByTheRule(values, 1, rate, window, -30);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].start, expected[i].start) << i;
      EXPECT_EQ(found[i].end, expected[i].end) << i;
    }
    // The first window starts where the run does while the allowance holds.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.front().start == static_cast<int32_t>(run), c.silentFrames <= allowance);
  }
}

}  // namespace
