// The four built-in sets of the track-marker recognition, and putting
// them back one source at a time or all four.
#include <gtest/gtest.h>

#include "shell/wizards/track_recognition.h"

namespace rx {
namespace {

// By source: vinyl, tape, CD/DVD, internet.
struct BuiltIn {
  int breakDb, pauseMs;
  float factor;
  int maxDb, minDb, trackMs, sideMs, sides;
};
constexpr BuiltIn kBuiltIn[4] = {
    {-30, 1500, 2.5f, -24, -42, 20000, 900000, 1},
    {-34, 1500, 2.5f, -28, -42, 20000, 900000, 1},
    {-40, 1200, 2.5f, -38, -50, 20000, 900000, 0},
    {-34, 1500, 2.5f, -28, -42, 20000, 900000, 0},
};

// Every value of a source either the built-in one or the one planted.
void ExpectSource(const TrackRecognitionSettings& t, int n, bool builtIn) {
  SCOPED_TRACE(testing::Message() << "source " << n << (builtIn ? " built in" : " as planted"));
  const BuiltIn& b = kBuiltIn[n];
  EXPECT_EQ(t.breakThresholdDb[n], builtIn ? b.breakDb : 1);
  EXPECT_EQ(t.minPauseMs[n], builtIn ? b.pauseMs : 2);
  EXPECT_EQ(t.thresholdFactor[n], builtIn ? b.factor : 3.0f);
  EXPECT_EQ(t.maxBreakLevelDb[n], builtIn ? b.maxDb : 4);
  EXPECT_EQ(t.minBreakLevelDb[n], builtIn ? b.minDb : 5);
  EXPECT_EQ(t.minTrackMs[n], builtIn ? b.trackMs : 6);
  EXPECT_EQ(t.minSideMs[n], builtIn ? b.sideMs : 7);
  EXPECT_EQ(t.recogniseSides[n], builtIn ? b.sides : 8);
}

TEST(TrackRecognition, TheBuiltInSetsComeBackForTheSourceAskedOrAll) {
  const TrackRecognitionSettings fresh;
  for (int n = 0; n < kTrackRecognitionSources; ++n) ExpectSource(fresh, n, true);
  struct Case {
    int source;
    int reset;  // the source that comes back; -1 all, -2 none
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{-1, -1}, Case{4, -2}, Case{-2, -2}}) {
    SCOPED_TRACE(c.source);
    TrackRecognitionSettings t;
    for (int n = 0; n < kTrackRecognitionSources; ++n) {
      t.breakThresholdDb[n] = 1, t.minPauseMs[n] = 2, t.thresholdFactor[n] = 3.0f, t.maxBreakLevelDb[n] = 4;
      t.minBreakLevelDb[n] = 5, t.minTrackMs[n] = 6, t.minSideMs[n] = 7, t.recogniseSides[n] = 8;
    }
    ResetTrackRecognitionSettings(t, c.source);
    for (int n = 0; n < kTrackRecognitionSources; ++n) ExpectSource(t, n, c.reset == -1 || c.reset == n);
  }
}

}  // namespace
}  // namespace rx
