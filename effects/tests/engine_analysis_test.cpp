// The offline engine analysis: the range rules, the channel passes and the
// FFT length of each analysis type.
#include "effects/dsp/engine_analysis.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "effects/dsp/graph_mapping.h"
#include "engine/tests/project_test_util.h"

namespace {

using rx::projecttest::ProjectTest;

// The end of a range is exclusive and may equal the sample's length: 9999999 to 10000000 gives one
// frame. A range that breaks the rules is not clipped but dropped for the whole sample, so -1 to
// 1100 gives 10000000 frames from 0, not 1100.
TEST(EngineAnalysis, RangeRules) {
  const AnalysedMaterial m{10000000, 2, 1, 44100};
  // start to limit are the arguments after the material, outStart and outLength the expected
  // answer. The input names an end where the answer holds a length, so 100 to 1100 becomes 100 and
  // 1000. The limit counts only with limitMode 1 and a value above 0: 20 x 44100 x 2 = 1764000
  // cuts the sample of 10000000, while 5000 frames stay as they are.
  struct Case {
    int64_t start, end;
    int32_t kind, limitMode;
    double limit;
    int64_t outStart, outLength;
  } cases[] = {
      {100, 1100, 0, 0, 0.0, 100, 1000},        // as asked
      {-1, 1100, 0, 0, 0.0, 0, 10000000},       // no start: the whole sample
      {500, 500, 0, 0, 0.0, 0, 10000000},       // empty
      {0, 10000001, 0, 0, 0.0, 0, 10000000},    // beyond the sample
      {9999000, 10000000, 0, 0, 0.0, 9999000, 1000},  // up to its last frame
      {9999999, 10000000, 0, 0, 0.0, 9999999, 1},     // its last frame alone
      {0, 1, 0, 0, 0.0, 0, 1},                        // its first frame alone
      {-1, -1, 1, 0, 0.0, 0, 7938000},          // cleaning analyses at most 7938000
      {-1, -1, 2, 1, 20.0, 0, 1764000},         // limited to 20 s x rate x 2
      {0, 5000, 2, 1, 20.0, 0, 5000},           // shorter than the limit
      {-1, -1, 3, 1, 0.0, 0, 10000000},         // no limit
  };
  for (const Case& c : cases) {
    const AnalysisRange r = AnalysisRangeOf(m, c.start, c.end, c.kind, c.limitMode, c.limit);
    EXPECT_EQ(r.start, c.outStart) << c.start << " " << c.end << " kind " << c.kind;
    EXPECT_EQ(r.length, c.outLength) << c.start << " " << c.end << " kind " << c.kind;
  }
  // These are the seconds that go in as the limit above. Type 3 answers 0, which means no limit
  // and not an empty range, and type 7 shows the 2 seconds of a type without a row of its own.
  EXPECT_EQ(AnalysisTimeLimit(1), 120.0);
  EXPECT_EQ(AnalysisTimeLimit(2), 20.0);
  EXPECT_EQ(AnalysisTimeLimit(3), 0.0);
  EXPECT_EQ(AnalysisTimeLimit(7), 2.0);
}

// The layout decides how a pass reaches its channel. Two channels in one track share sample 0 and
// are read with stride 2 from channel 0 and channel 1; two mono tracks are two samples, each read
// with stride 1. Kind 3 gives no pass at all, even for material that has two channels.
TEST(EngineAnalysis, ChannelPasses) {
  struct Case {
    AnalysedMaterial m;
    int32_t kind;
    std::vector<int32_t> flat;  // sample, channel, stride per pass
  } cases[] = {
      {{1000, 1, 1, 44100}, 1, {0, 0, 1}},
      {{1000, 1, 2, 44100}, 2, {0, 0, 1, 1, 1, 1}},
      {{1000, 2, 1, 44100}, 1, {0, 0, 2, 0, 1, 2}},
      {{1000, 2, 1, 44100}, 3, {}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> flat;
    // Joining the passes into one flat vector lets a single comparison check their number, their
    // order and their three fields: two passes for interleaved stereo must read 0, 0, 2, 0, 1, 2.
    for (const AnalysisPass& p : AnalysisPassesOf(c.m, c.kind)) flat.insert(flat.end(), {p.sample, p.channel, p.stride});
    EXPECT_EQ(flat, c.flat) << c.m.channels << " channels, " << c.m.tracks << " tracks";
  }
}

// Every value of the offline run's fixed settings, in the order the
// analysis reads them.
std::vector<int64_t> ValuesOf(const OfflineAnalysisSettings& s) {
  std::vector<int64_t> v{s.analysis.fftLength};
  v.insert(v.end(), std::begin(s.analysis.leadWords), std::end(s.analysis.leadWords));
  // The scales are floats in a list of integers, so they are taken in thousandths: 1.0 becomes
  // 1000 and 50.0 becomes 50000. The cast cuts off the rest, so a scale nearer to zero than 0.001
  // would pass as 0.
  for (float f : s.analysis.scales) v.push_back(static_cast<int64_t>(f * 1000));
  v.push_back(s.analysis.reserved);
  v.insert(v.end(), std::begin(s.analysis.midWords), std::end(s.analysis.midWords));
  v.push_back(s.analysis.mode);
  v.insert(v.end(), std::begin(s.analysis.tailWords), std::end(s.analysis.tailWords));
  v.insert(v.end(), std::begin(s.spectralOutput.lengths), std::end(s.spectralOutput.lengths));
  v.insert(v.end(), std::begin(s.spectralOutput.flags), std::end(s.spectralOutput.flags));
  v.push_back(s.spectralOutput.mode);
  v.insert(v.end(), std::begin(s.spectralOutput.runGroup), std::end(s.spectralOutput.runGroup));
  v.push_back(s.spectralOutput.state);
  v.insert(v.end(), std::begin(s.fftStage.words), std::end(s.fftStage.words));
  v.insert(v.end(), std::begin(s.fftStage.counters), std::end(s.fftStage.counters));
  v.push_back(s.workBuffer.runWord);
  v.push_back(s.workBuffer.spectrogramWord);
  v.push_back(s.analysisStage.sampleRate);
  v.insert(v.end(), std::begin(s.analysisStage.cleared), std::end(s.analysisStage.cleared));
  return v;
}

// Before any run (and without an engine) the settings hold nothing: every
// value 0, no analysis running.
TEST(EngineAnalysis, BeforeARunTheOfflineSettingsAreAllZero) {
  const OfflineAnalysisSettings fresh;
  // The expected zeros take their count from ValuesOf itself, so the test follows a change in the
  // length of one of the arrays. A new field is checked only after it has been added to ValuesOf.
  const std::vector<int64_t> zeros(ValuesOf(fresh).size(), 0);
  EXPECT_EQ(ValuesOf(fresh), zeros);
  EXPECT_FALSE(fresh.AnalysisRunning());
  // Constructing the analysis with a length of 2048 must not write that length into the settings;
  // they are filled by a run.
  CEngineAnalysis a(nullptr, 2048);
  EXPECT_EQ(ValuesOf(a.Settings()), zeros);
  EXPECT_FALSE(a.Settings().AnalysisRunning());
}

// Records what the analyser hook is given. The hook is a plain function, so the record is static
// and outlives a test. The two channel lists grow with each pass and must be cleared before a run
// that checks them, while range, fft and settings hold the last pass only. answer is what the hook
// returns: 1 lets the next pass follow, 0 ends the run.
struct Seen {
  static inline std::vector<int32_t> channels;
  static inline std::vector<int32_t> secondChannel;
  static inline AnalysisRange range;
  static inline int32_t fft = 0;
  static inline int answer = 1;
  static inline OfflineAnalysisSettings settings;
  static int Analyse(CDSPEngine* e, const OfflineAnalysisSettings& s, rx::ProjektInfo*, const AnalysisPass& p,
                     const AnalysisRange& r, int32_t) {
    channels.push_back(p.channel);
    // Read from the engine during the pass, because the entry has set it back to 0 by the time it
    // returns.
    secondChannel.push_back(e->DenoiserProcess().secondChannel);
    range = r;
    fft = e->FFTLength();
    // A copy, since the run clears its running mark at the end; a reference would show the state
    // after the run.
    settings = s;
    return answer;
  }
};

using EngineAnalysisRun = ProjectTest;

// Two runs on one prepared analysis: the first goes through both channels, the second is stopped
// by the hook's answer after channel 0.
TEST_F(EngineAnalysisRun, RunSizesTheTransformsAndStopsAfterAFailedPass) {
  // The fake's record starts afresh, also when the test is repeated.
  Seen::channels.clear();
  Seen::answer = 1;
  SetNoiseProfileAnalyser(&Seen::Analyse);
  rx::ProjektInfo* stereo = Wave("stereo", 441000, 44100, 16, rx::kSiRam, 2);
  ASSERT_NE(stereo, nullptr);
  {
    CEngineAnalysis a(nullptr, 2048);
    ASSERT_NE(a.Engine(), nullptr);
    a.Prepare();
    EXPECT_TRUE(a.Prepared());
    // Type 2 without a range: the project's 441000 frames lie below the limit of 20 x 44100 x 2 =
    // 1764000, so they are taken whole. The transforms get 16384 points although 2048 was passed
    // here and to the constructor.
    const AnalysisRange r = a.Run(stereo, 2, -1, -1, 2048);
    EXPECT_EQ(Seen::fft, 16384);
    EXPECT_EQ(a.Engine()->FFTLength(), 16384);
    EXPECT_EQ(r.length, 441000);
    EXPECT_EQ(Seen::channels, (std::vector<int32_t>{0, 1}));
    // The analysis reads the offline run's fixed settings, and sees it running.
    const OfflineAnalysisSettings& s = Seen::settings;
    EXPECT_EQ(s.analysis.fftLength, 16384);
    EXPECT_EQ(std::vector<int16_t>(s.analysis.leadWords, s.analysis.leadWords + 4),
              (std::vector<int16_t>{0, 1, 1, 2}));
    EXPECT_EQ(s.analysis.scales[0], 1.0f);
    EXPECT_EQ(s.analysis.scales[1], 50.0f);
    EXPECT_EQ(s.analysis.reserved, 0);
    EXPECT_EQ(std::vector<int16_t>(s.analysis.midWords, s.analysis.midWords + 10),
              (std::vector<int16_t>{0, 50, 1, -120, 3, 6, -152, 3, 2, 2}));
    EXPECT_EQ(s.analysis.mode, 3);
    EXPECT_EQ(std::vector<int16_t>(s.analysis.tailWords, s.analysis.tailWords + 4),
              (std::vector<int16_t>{1, 1, 1, 2}));
    EXPECT_EQ(s.spectralOutput.lengths[0], 16384);
    EXPECT_EQ(s.spectralOutput.lengths[1], 16384);
    EXPECT_EQ(s.spectralOutput.flags[0], 1);
    EXPECT_EQ(s.spectralOutput.flags[1], 1);
    EXPECT_EQ(s.spectralOutput.mode, 2);
    EXPECT_EQ(std::vector<int16_t>(s.spectralOutput.runGroup, s.spectralOutput.runGroup + 3),
              (std::vector<int16_t>{1, 0, 1}));
    // The copy was taken inside a pass, so it still says running, while the analysis' own
    // settings, checked below, no longer do.
    EXPECT_TRUE(s.AnalysisRunning());
    EXPECT_EQ(s.spectralOutput.state, 0);
    EXPECT_EQ(s.fftStage.words[0], 2);
    EXPECT_EQ(s.fftStage.words[1], 1);
    EXPECT_EQ(s.fftStage.counters[0], 0);
    EXPECT_EQ(s.workBuffer.runWord, 1);
    EXPECT_EQ(s.workBuffer.spectrogramWord, 0);
    EXPECT_EQ(s.analysisStage.sampleRate, 44100);
    EXPECT_FALSE(a.Settings().AnalysisRunning());  // cleared once the run is over
    // The end of a run does not wipe the settings: this word keeps its 1, so it cannot by itself
    // tell whether an analysis is running.
    EXPECT_EQ(a.Settings().spectralOutput.runGroup[0], 1);
    // Without this the list would still hold 0 and 1 from the first run and the check for a single
    // pass would fail.
    Seen::channels.clear();
    Seen::answer = 0;
    // Type 1 works with the 4096 it is passed, unlike the type 2 run above. The failed first pass
    // keeps channel 1 from being analysed.
    a.Run(stereo, 1, 1000, 5000, 4096);
    EXPECT_EQ(Seen::settings.spectralOutput.lengths[1], 4096);
    EXPECT_EQ(Seen::fft, 4096);
    EXPECT_EQ(Seen::channels, (std::vector<int32_t>{0}));
    a.Stop();
    EXPECT_FALSE(a.Prepared());
  }
  // The hook is shared by the whole process, so it is taken out again for the tests that follow.
  SetNoiseProfileAnalyser(nullptr);
}

}  // namespace

namespace {

// The engine's own entry takes the range and the time limit: the hook sees
// what the entry made of them, and the passes follow the sample's layout.
TEST_F(EngineAnalysisRun, TheEngineEntryLimitsTheRangeBySecondsAndPassesTheLayout) {
  // Calls the entry directly, with the range as start and end, and then through Run, which takes
  // start and length.
  SetNoiseProfileAnalyser(&Seen::Analyse);
  Seen::answer = 1;
  rx::ProjektInfo* mono = Wave("mono", 441000, 44100);
  rx::ProjektInfo* twoTracks = Wave("two", 441000, 44100, 16, rx::kSiRam, 2);
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(twoTracks, nullptr);
  // from and to are the range asked for, start and length the one expected. Worked limits: 2 s
  // gives 2 x 44100 x 2 = 176400 frames, 0.01 s gives 882 of the 4000 asked for, and 20 s gives
  // 1764000, more than the 441000 there are. With two tracks secondChannel is 1 during the first
  // pass and 0 during the second.
  struct Case {
    const char* what;
    rx::ProjektInfo* project;
    double seconds;
    int32_t kind, mode;
    int64_t from, to;
    int64_t start, length;
    std::vector<int32_t> channels, secondChannel;
  } cases[] = {
      {"2 s in Mode 1", mono, 2.0, 1, 1, -1, -1, 0, 176400, {0}, {0}},
      {"no limit outside Mode 1", mono, 2.0, 1, 0, -1, -1, 0, 441000, {0}, {0}},
      {"0 s is the whole", mono, 0.0, 2, 1, -1, -1, 0, 441000, {0}, {0}},
      {"a range inside", mono, 120.0, 1, 1, 1000, 5000, 1000, 4000, {0}, {0}},
      {"a reversed range is the whole", mono, 120.0, 2, 1, 5000, 1000, 0, 441000, {0}, {0}},
      {"the limit cuts a range", mono, 0.01, 2, 1, 1000, 5000, 1000, 882, {0}, {0}},
      {"two tracks: both, the first afresh", twoTracks, 20.0, 2, 1, -1, -1, 0, 441000, {0, 1}, {1, 0}},
      {"the noise kinds run no pass", mono, 2.0, 0, 1, 1000, 5000, 1000, 4000, {}, {}},
  };
  for (const Case& c : cases) {
    CEngineAnalysis a(nullptr, 2048);
    ASSERT_NE(a.Engine(), nullptr);
    a.Prepare();
    // The entry takes the mode from the graph's view and not as an argument, so it has to be set
    // before the call.
    a.Engine()->Graph().denoiserView.Mode = static_cast<int16_t>(c.mode);
    Seen::channels.clear();
    Seen::secondChannel.clear();
    (void)a.Engine()->AnalyseSampleForDenoiser(c.project, c.project, c.seconds, c.kind, c.from, c.to);
    // The engine notes the range even when no pass runs, which is the only way to check the last
    // case.
    EXPECT_EQ(a.Engine()->LastAnalysedRange().start, c.start) << c.what;
    EXPECT_EQ(a.Engine()->LastAnalysedRange().length, c.length) << c.what;
    EXPECT_EQ(Seen::channels, c.channels) << c.what;
    EXPECT_EQ(Seen::secondChannel, c.secondChannel) << c.what;
    // Without a pass the hook was not called and Seen::range still holds the range of the case
    // before.
    if (!c.channels.empty()) {
      EXPECT_EQ(Seen::range.length, c.length) << c.what;
    }
    EXPECT_EQ(a.Engine()->DenoiserProcess().secondChannel, 0) << c.what;
  }
  // Run hands the type's limit and Mode 1 to the entry: type 2 (20 s) on
  // a 10 s project takes it whole, a range given as start and length.
  CEngineAnalysis a(nullptr, 2048);
  a.Prepare();
  EXPECT_EQ(a.Run(mono, 2, -1, -1, 2048).length, 441000);
  // Start 1000 and length 4000 reach the entry as 1000 to 5000. Taken as an end, 4000 would give a
  // length of 3000.
  const AnalysisRange r = a.Run(mono, 1, 1000, 4000, 2048);
  EXPECT_EQ(r.start, 1000);
  EXPECT_EQ(r.length, 4000);
  // Nothing in this block set the mode or the rate: Run wrote both into the graph, the rate from
  // the project.
  EXPECT_EQ(a.Engine()->Graph().denoiserView.Mode, 1);
  EXPECT_EQ(a.Engine()->Graph().mapping.sampleRate, 44100);
  // Without a project Run answers an empty range.
  EXPECT_EQ(a.Run(nullptr, 1, -1, -1, 2048).length, 0);
  SetNoiseProfileAnalyser(nullptr);
}

}  // namespace
