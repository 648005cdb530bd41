// The pitch-class analysis: its time base and frame, feeds shorter than a
// frame kept, profiles reaching the beat lists, and the classes of a chord.
#include "effects/beats/pitch_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "effects/beats/beat_finder.h"
#include "effects/beats/beat_lists.h"

namespace {

using rx::PitchClassAnalyzer;

// In each case the decimation is the rate over 2400 and the frame is 512 decimated samples: 44100
// / 2400 = 18.375, and 18.375 * 512 = 9408.
TEST(PitchClasses, TimeBaseAndFrameByRate) {
  struct Case {
    float rate;
    double d;
    int frame;
  } cases[] = {{44100, 18.375, 9408}, {48000, 20.0, 10240}, {96000, 40.0, 20480}, {22050, 9.1875, 4704}};
  for (const Case& c : cases) {
    PitchClassAnalyzer a(c.rate, 2, nullptr);
    EXPECT_NEAR(a.Decimation(), c.d, 1e-5) << c.rate;
    EXPECT_EQ(a.FrameInput(), c.frame) << c.rate;
  }
}

// Sines at the frequencies, 16-bit scale, `channels` interleaved.
std::vector<float> Tones(const std::vector<double>& hz, int64_t frames, int channels, float rate = 44100.0f) {
  std::vector<float> s(static_cast<size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i) {
    double v = 0.0;
    for (double f : hz) v += std::sin(2 * M_PI * f * static_cast<double>(i) / rate);
    // Each tone peaks at 6000, so a chord of three stays within 18000 and inside the 16-bit range.
    for (int c = 0; c < channels; ++c) s[static_cast<size_t>(i * channels + c)] = static_cast<float>(v * 6000.0);
  }
  return s;
}

TEST(PitchClasses, AShortFeedKeepsItsSamples) {
  rx::BeatLists lists(44100.0f);
  PitchClassAnalyzer a(44100.0f, 2, &lists);
  const std::vector<float> s = Tones({440.0}, 20000, 2);
  // One frame short of the 9408 that a full analysis frame takes at this rate.
  a.Feed(s.data(), 9407, 0);
  EXPECT_EQ(a.Profiles(), 0);
  EXPECT_EQ(a.Pending(), 9407);
  a.Feed(s.data() + 9407 * 2, 1, 9407);  // the frame is full: four profiles
  EXPECT_EQ(a.Profiles(), 4);
  EXPECT_EQ(a.Pending(), 0);
  size_t profiles = 0;
  // The lists may hold events of other kinds, so only those with the pitch flag are counted.
  for (const rx::OnsetEvent& e : lists.Events()) profiles += (e.flags & rx::kEventPitch) != 0;
  EXPECT_EQ(profiles, 4u);
  // Without lists they are computed all the same.
  PitchClassAnalyzer alone(44100.0f, 1, nullptr);
  // The stereo buffer is read here as one channel of 9408 samples. That changes the pitch heard,
  // but only the number of profiles matters.
  alone.Feed(s.data(), 9408, 0);
  EXPECT_EQ(alone.Profiles(), 4);
}

TEST(PitchClasses, TheTonesOfAChordLeadTheProfile) {
  // The classes count semitones up from C = 0, so A is 9 and C sharp is 1.
  struct Case {
    std::vector<double> hz;
    std::vector<int> classes;  // the largest ones, any order
  } cases[] = {
      {{261.63, 329.63, 392.00}, {0, 4, 7}},  // C E G
      {{220.00, 277.18, 329.63}, {9, 1, 4}},  // A C# E
      {{293.66}, {2}},                        // D
  };
  for (const Case& c : cases) {
    PitchClassAnalyzer a(44100.0f, 1, nullptr);
    const std::vector<float> s = Tones(c.hz, 9408 * 6, 1);
    a.Feed(s.data(), 9408 * 6, 0);
    ASSERT_GT(a.Profiles(), 0);
    std::vector<int> order(12);
    std::iota(order.begin(), order.end(), 0);
    const float* p = a.LastProfile();
    // Sorts the class numbers by their strength, strongest first. As many as the chord has tones
    // are then compared as a set, since their order among themselves is not fixed.
    std::sort(order.begin(), order.end(), [&](int x, int y) { return p[x] > p[y]; });
    std::vector<int> top(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(c.classes.size()));
    std::vector<int> want = c.classes;
    std::sort(top.begin(), top.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(top, want) << c.hz.front();
  }
}

TEST(PitchClasses, ARunFeedsThemWhenAskedFor) {
  for (bool on : {false, true}) {
    rx::BeatLists lists(44100.0f);
    BeatAnalyzer a;
    a.SetPitchClasses(on, &lists);
    const std::vector<float> s = Tones({261.63}, 44100, 2);
    std::vector<float> unit(s.size());
    // FeedBlock is given samples on a scale of 1.0, unlike the direct feeds above: 6000 becomes
    // about 0.18.
    std::transform(s.begin(), s.end(), unit.begin(), [](float v) { return v / 32768.0f; });
    a.BeginRun(44100.0f, 0);
    a.FeedBlock(unit.data(), 44100, 2);
    (void)a.FinishRun();
    EXPECT_EQ(a.PitchClasses() != nullptr, on);
    if (on) {
      // The division is meant to be whole: 44100 frames hold 4 full analysis frames, so 16
      // profiles. The remaining 6468 frames give none, not even when the run is finished.
      EXPECT_EQ(a.PitchClasses()->Profiles(), 4 * (44100 / 9408));
      const float* p = a.PitchClasses()->LastProfile();
      EXPECT_EQ(std::max_element(p, p + 12) - p, 0);  // C
    }
  }
}

}  // namespace
