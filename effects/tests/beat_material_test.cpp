// The wizard's analysis run on material sox makes here, whose beats are
// known from how it was made: click tracks at slow, middle and fast
// tempi, a bar whose first beat is accented, and a drum loop whose
// off-beat hats are swung by 60 ms, under pink noise 20 dB down. The
// tempo must come out within half a beat per minute of the clicks' (one
// for the loops) and the beats must lie on the made ones (F-measure with
// a window of 70 ms).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/beats/beat_finder.h"
#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_wizard_state.h"
#include "effects/beats/wizard_analysis.h"
#include "effects/tests/wave_layouts.h"
#include "engine/import/rawimport.h"

namespace {

using namespace rx;

class BeatMaterial : public wavetest::RangeRunTest {
 protected:
  BeatMaterial() : RangeRunTest("beatmaterial") {}
  void SetUp() override {
    RangeRunTest::SetUp();
    SetImportTargetFolder(Folder());
  }

  // Runs one sox command line; false when it failed. In sox's repeatable
  // mode (-R): its dither and noise otherwise take a new random seed each
  // run, and the material would differ from run to run.
  static bool Sox(const std::string& line) {
    return std::system(("SOX_OPTS=-R " + line + " 2>/dev/null").c_str()) == 0;
  }

  // One hit of `seconds` of a sine (or noise for a hat) at `volume`.
  bool Hit(const std::string& path, const char* synth, double seconds, double volume) const {
    char line[512];
    std::snprintf(line, sizeof line, "sox -n -r 44100 -c 1 -b 16 '%s' synth %.4f %s fade 0 %.4f %.4f vol %.3f",
                  path.c_str(), seconds, synth, seconds, seconds * 0.9, volume);
    return Sox(line);
  }

  // One bar of `barFrames` frames with the hits at their frames, repeated
  // `bars` times, under pink noise 20 dB down when asked.
  std::string Track(const std::string& name, const std::vector<std::pair<std::string, int64_t>>& hits,
                    int64_t barFrames, int bars, bool noise) const {
    const std::string bar = Folder() + name + "-bar.wav", loop = Folder() + name + "-loop.wav",
                      out = Folder() + name + ".wav";
    // sox mixes its inputs from their starts: each hit is padded to its
    // frame, a silent bed gives the bar its length.
    // (sox counts the frames of a synth and a pad at a rate of its own: they
    // go in seconds, the cut in frames.)
    char bed[160];
    std::snprintf(bed, sizeof bed, "sox -m -v 1 \"|sox -n -r 44100 -c 1 -p synth %.6f sine 0 vol 0\"",
                  static_cast<double>(barFrames) / 44100.0 + 0.1);
    std::string line = bed;
    for (const auto& [hit, at] : hits) {
      char pad[64];
      std::snprintf(pad, sizeof pad, "%.6f", static_cast<double>(at) / 44100.0);
      line += " -v 1 \"|sox '" + hit + "' -p pad " + pad + "\"";
    }
    line += " -r 44100 -c 1 -b 16 '" + bar + "' trim 0 " + std::to_string(barFrames) + "s";
    if (!Sox(line)) return {};
    if (!Sox("sox '" + bar + "' '" + loop + "' repeat " + std::to_string(bars - 1))) return {};
    if (!noise) return loop;
    const double seconds = static_cast<double>(barFrames) * bars / 44100.0;
    char mix[1024];
    std::snprintf(mix, sizeof mix,
                  "sox -m -v 1 '%s' -v 1 \"|sox -n -r 44100 -c 1 -b 16 -p synth %.6f pinknoise vol 0.1\" '%s'",
                  loop.c_str(), seconds, out.c_str());
    return Sox(mix) ? out : std::string();
  }

  // Beats found against the beats made, within 70 ms: the F-measure.
  static double FMeasure(const std::vector<int64_t>& found, const std::vector<double>& truth, int64_t from,
                         int64_t to) {
    const double window = 0.070 * 44100.0;
    std::vector<double> made;
    for (double t : truth)
      if (t * 44100.0 >= static_cast<double>(from) && t * 44100.0 < static_cast<double>(to)) made.push_back(t * 44100.0);
    std::vector<bool> used(made.size(), false);
    int hits = 0, inRange = 0;
    for (int64_t f : found) {
      if (f < from || f >= to) continue;
      ++inRange;
      for (size_t k = 0; k < made.size(); ++k)
        if (!used[k] && std::fabs(static_cast<double>(f) - made[k]) <= window) {
          used[k] = true;
          ++hits;
          break;
        }
    }
    if (inRange == 0 || made.empty()) return 0.0;
    const double precision = static_cast<double>(hits) / inRange, recall = static_cast<double>(hits) / made.size();
    return precision + recall > 0.0 ? 2.0 * precision * recall / (precision + recall) : 0.0;
  }

  // The wizard's run over the whole file; `agentTempo` receives the
  // current tempo of the agent whose beats were given (0 without one).
  // The file opened for a check, and a stream of its first `length` frames
  // (all of them when 0) set up for the analyser: the project, or null when
  // either fails.
  static ProjektInfo* OpenStream(const std::string& file, BeatAnalyzerStream* stream, int64_t length = 0) {
    ProjektInfo* p = OpenAudioFile(nullptr, file, 0, 0, kOpenCheck);
    if (p == nullptr || !SetupBeatAnalyzerStream(p, 0, length > 0 ? length : p->pi_Length, stream)) return nullptr;
    return p;
  }
  static bool Analyse(ProjektInfo* p, BeatDetection* found, float* agentTempo) {
    BeatAnalyzerStream stream;
    if (!SetupBeatAnalyzerStream(p, 0, p->pi_Length, &stream)) return false;
    BeatAnalyzer analyzer;
    const bool ok = RunWizardAnalysisBlocks(
        analyzer, stream, [](void*, int64_t, int64_t) { return true; }, nullptr, found);
    const int followed = analyzer.FollowedAgent();
    *agentTempo = followed >= 0 && analyzer.Agents() != nullptr
                      ? analyzer.Agents()->Agents()[static_cast<size_t>(followed)].tempo
                      : 0.0f;
    return ok;
  }
};

TEST_F(BeatMaterial, ClickTracksAndLoopsGiveTheirTempoAndBeats) {
  const std::string click = Folder() + "click.wav", accent = Folder() + "accent.wav", kick = Folder() + "kick.wav",
                    snare = Folder() + "snare.wav", hat = Folder() + "hat.wav";
  ASSERT_TRUE(Hit(click, "sine 2000", 0.010, 0.9));
  ASSERT_TRUE(Hit(accent, "sine 1000", 0.030, 0.9));
  ASSERT_TRUE(Hit(kick, "sine 90:50", 0.120, 0.6));
  ASSERT_TRUE(Hit(snare, "noise", 0.080, 0.4));
  ASSERT_TRUE(Hit(hat, "noise", 0.020, 0.15));
  struct Case {
    std::string name;
    double tempo;
    int kind;       // 0 clicks, 1 accented bar, 2 drum loop
    double swing;   // seconds the off-beat hats come late
    double tempoTolerance, leastF;
  } cases[] = {
      {"clicks72", 72, 0, 0, 0.5, 0.95},   {"clicks90", 90, 0, 0, 0.5, 0.95},
      {"clicks97", 97, 0, 0, 0.5, 0.95},   {"clicks137", 137, 0, 0, 0.5, 0.95},
      {"clicks120", 120, 0, 0, 0.5, 0.95}, {"clicks140", 140, 0, 0, 0.5, 0.95},
      {"clicks174", 174, 0, 0, 0.5, 0.95}, {"accented100", 100, 1, 0, 1.0, 0.85},
      {"loop110", 110, 2, 0, 1.0, 0.85},   {"swung90", 90, 2, 0.060, 1.0, 0.85},
  };
  const double seconds = 20.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Four beats to the bar, the bar a whole number of frames; the hits
    // 0.25 s into the first bar and every beat after.
    const int64_t barFrames = std::llround(4 * 60.0 / c.tempo * 44100.0);
    const double beat = static_cast<double>(barFrames) / 4.0;
    const int bars = static_cast<int>(seconds * 44100.0 / static_cast<double>(barFrames)) + 1;
    const int64_t lead = 11025;
    std::vector<std::pair<std::string, int64_t>> hits;
    for (int k = 0; k < 4; ++k) {
      const int64_t at = (lead + std::llround(k * beat)) % barFrames;
      if (c.kind == 0) {
        hits.emplace_back(click, at);
      } else if (c.kind == 1) {
        hits.emplace_back(k == 0 ? accent : click, at);
      } else {
        hits.emplace_back(k % 2 == 0 ? kick : snare, at);
        hits.emplace_back(hat, at);
        hits.emplace_back(hat, (at + std::llround(beat / 2 + c.swing * 44100.0)) % barFrames);
      }
    }
    std::vector<double> truth;  // seconds
    for (int b = 0; b < bars; ++b)
      for (int k = 0; k < 4; ++k)
        truth.push_back(static_cast<double>(b * barFrames + (lead + std::llround(k * beat)) % barFrames) / 44100.0);
    const std::string file = Track(c.name, hits, barFrames, bars, c.kind == 2);
    ASSERT_FALSE(file.empty());
    ProjektInfo* p = OpenAudioFile(nullptr, file, 0, 0, kOpenCheck);
    ASSERT_NE(p, nullptr);
    BeatDetection found;
    float agentTempo = 0.0f;
    ASSERT_TRUE(Analyse(p, &found, &agentTempo));
    EXPECT_NEAR(found.tempo, c.tempo, c.tempoTolerance);
    // The beats are those of a beat-tracking agent that ran at the tempo.
    EXPECT_NEAR(agentTempo, c.tempo, 2.0 * c.tempoTolerance);
    // The first and the last second aside: a beat tracker needs a few
    // beats to lock on.
    const double f = FMeasure(found.beats, truth, 44100, p->pi_Length - 44100);
    EXPECT_GE(f, c.leastF) << found.beats.size() << " beats found";
  }
}

TEST_F(BeatMaterial, TheTempoTheUserSetIsFollowedAgainOrGivesItsOwnGrid) {
  // 20 s of clicks at 120 BPM, the first 0.25 s in, under pink noise; and
  // a drum loop at 90 BPM whose off-beat hats are swung.
  const std::string click = Folder() + "click.wav", kick = Folder() + "kick.wav", snare = Folder() + "snare.wav",
                    hat = Folder() + "hat.wav";
  ASSERT_TRUE(Hit(click, "sine 2000", 0.010, 0.9));
  ASSERT_TRUE(Hit(kick, "sine 90:50", 0.120, 0.6));
  ASSERT_TRUE(Hit(snare, "noise", 0.080, 0.4));
  ASSERT_TRUE(Hit(hat, "noise", 0.020, 0.15));
  const int64_t lead = 11025;
  const std::string clicks =
      Track("apply120", {{click, lead}, {click, lead + 22050}, {click, lead + 44100}, {click, lead + 66150}}, 88200, 10,
            true);
  const int64_t bar90 = 117600, beat90 = 29400, swing = 2646;
  std::vector<std::pair<std::string, int64_t>> loop;
  for (int k = 0; k < 4; ++k) {
    loop.emplace_back(k % 2 == 0 ? kick : snare, lead + k * beat90);
    loop.emplace_back(hat, lead + k * beat90);
    loop.emplace_back(hat, (lead + k * beat90 + beat90 / 2 + swing) % bar90);
  }
  const std::string swung = Track("apply90", loop, bar90, 8, true);
  ASSERT_FALSE(clicks.empty());
  ASSERT_FALSE(swung.empty());
  struct Case {
    const char* name;
    const std::string* file;
    int followed;     // the followed agent before: -999 no analysis ran
    float tapped;     // the user's tempo
    int64_t first;    // the first beat the user set
    int status;
    double tempo;     // the selected tempo afterwards (0: the lists untouched)
    double period;    // the beats' spacing in samples (0: on the made beats)
  } cases[] = {
      {"near the clicks' tempo: an agent follows the clicks", &clicks, 0, 119.0f, lead + 5 * 22050, kAnalysisFollowed,
       120.0, 0},
      {"far from any: the tapped tempo's own grid", &clicks, 0, 100.0f, lead + 5 * 22050, kAnalysisFallback, 100.0, 26460},
      {"the swung loop at its tempo", &swung, 0, 90.5f, lead + 4 * beat90, kAnalysisFollowed, 90.0, 0},
      {"no analysis ran before: nothing changes", &clicks, -999, 119.0f, lead, kAnalysisNothingToFollow, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatAnalyzerStream stream;
    ProjektInfo* p = OpenStream(*c.file, &stream);
    ASSERT_NE(p, nullptr);
    BeatWizardState state;
    state.beatList = std::make_unique<BeatLists>(44100.0f);
    state.followedAgent = c.followed;
    state.firstBeat = c.first;
    BeatAnalyzer analyzer;
    const WizardAnalysisStatus status = ApplyWizardTempo(
        analyzer, stream, state, c.tapped, [](void*, int64_t, int64_t) { return true; }, nullptr);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(state.analysisStatus, c.status);
    std::vector<int64_t> beats;
    std::vector<BeatInfoWord> words;
    state.beatList->ExportAllSelectedBeats(&beats, &words);
    if (c.tempo == 0.0) {
      EXPECT_TRUE(beats.empty());
      EXPECT_EQ(state.followedAgent, -999);
      continue;
    }
    EXPECT_NEAR(state.beatList->GetSelectedTempo(), c.tempo, 0.5);
    ASSERT_GE(beats.size(), 20u);
    if (c.period > 0) {
      for (size_t i = 1; i < beats.size(); ++i) EXPECT_NEAR(beats[i] - beats[i - 1], c.period, 1.0) << i;
    } else {
      EXPECT_GE(state.followedAgent, 0);
      const double made = c.file == &clicks ? 22050.0 : static_cast<double>(beat90);
      std::vector<double> truth;
      for (double t = static_cast<double>(lead); t < static_cast<double>(p->pi_Length); t += made)
        truth.push_back(t / 44100.0);
      EXPECT_GE(FMeasure(beats, truth, 44100, p->pi_Length - 44100), 0.95);
    }
    // The bars start on the beat the user set.
    const auto at = std::find(beats.begin(), beats.end(), state.firstBeat);
    ASSERT_NE(at, beats.end());
    EXPECT_NE(words[static_cast<size_t>(at - beats.begin())] & kBeatInfoBarStart, 0u);
    EXPECT_NEAR(static_cast<double>(state.firstBeat), static_cast<double>(c.first), 0.1 * 44100 * 60 / c.tempo);
  }
}

TEST_F(BeatMaterial, TheWizardsAnalysisByModeAndWhatItFallsBackTo) {
  const std::string click = Folder() + "click.wav";
  ASSERT_TRUE(Hit(click, "sine 2000", 0.010, 0.9));
  const std::string clicks = Track("modes120", {{click, 11025}, {click, 33075}, {click, 55125}, {click, 77175}}, 88200,
                                   6, false);
  ASSERT_FALSE(clicks.empty());
  const std::string silence = Folder() + "silence.wav";
  ASSERT_TRUE(Sox("sox -n -r 44100 -c 1 -b 16 '" + silence + "' trim 0 16"));
  struct Case {
    const char* name;
    const std::string* file;
    int mode;
    int status;
    float tempo;       // what the wizard takes
    float foundTempo;  // what the run found
    bool followed;
  } cases[] = {
      {"the analysis follows the clicks", &clicks, 1, kAnalysisFollowed, 120.0f, 120.0f, true},
      {"the quick analysis runs nothing", &clicks, 4, kAnalysisDefault, 120.0f, 0.0f, false},
      {"any other mode neither", &clicks, 3, kAnalysisDefault, 120.0f, 0.0f, false},
      {"silence has no tempo", &silence, 1, kAnalysisDefault, 120.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatAnalyzerStream stream;
    ProjektInfo* p = OpenStream(*c.file, &stream);
    ASSERT_NE(p, nullptr);
    BeatWizardState state;
    state.followedAgent = 5;  // from an earlier run
    state.alternativeCount = 3;
    BeatAnalyzer analyzer;
    BeatDetection found;
    float tempo = 0.0f;
    ASSERT_TRUE(RunTempoAnalysis(analyzer, stream, state, c.mode, nullptr, nullptr, &found, &tempo));
    EXPECT_EQ(state.analysisStatus, c.status);
    EXPECT_NEAR(tempo, c.tempo, 0.5);
    EXPECT_NEAR(found.tempo, c.foundTempo, 0.5);
    if (c.followed) {
      EXPECT_GE(state.followedAgent, 0);
      // The alternatives: the found tempo's row among rows in the order of
      // the tempo's factors (a third, a half ... eight thirds) and the
      // agents at 60 BPM that follow every other click.
      ASSERT_GE(state.alternativeCount, 2);
      EXPECT_EQ(state.alternativeCount, state.alternatives.Count());
      EXPECT_NEAR(state.alternatives.Row(state.alternativeIndex).tempo, 120.0, 2.0);
      const double factors[] = {1.0 / 3, 0.5, 2.0 / 3, 0.4, 0.75, 0.8, 0.85, 1, 1.25, 4.0 / 3, 1.5, 2, 2.5, 8.0 / 3};
      int previous = -1;
      bool half = false;
      for (int r = 0; r < state.alternativeCount; ++r) {
        const double rowTempo = state.alternatives.Row(r).tempo;
        half |= std::fabs(rowTempo - 60.0) < 2.0;
        int factor = -1;
        for (int k = 0; k < 14 && factor < 0; ++k)
          if (std::fabs(rowTempo - 120.0 * factors[k]) < 2.0) factor = k;
        if (factor < 0) continue;  // the second or third tempo's row
        EXPECT_GT(factor, previous) << rowTempo;
        previous = factor;
      }
      EXPECT_TRUE(half);
    } else {
      EXPECT_EQ(state.followedAgent, -999);
      EXPECT_EQ(state.alternativeCount, 0);
    }
  }
  // Cancelled after the first block: false, the state as it was.
  BeatAnalyzerStream stream;
  ProjektInfo* p = OpenStream(clicks, &stream);
  ASSERT_NE(p, nullptr);
  BeatWizardState state;
  state.followedAgent = 5;
  state.analysisStatus = kAnalysisFallback;
  BeatAnalyzer analyzer;
  float tempo = 0.0f;
  EXPECT_FALSE(RunTempoAnalysis(
      analyzer, stream, state, 1, [](void*, int64_t, int64_t) { return false; }, nullptr, nullptr, &tempo));
  EXPECT_EQ(state.followedAgent, 5);
  EXPECT_EQ(state.analysisStatus, kAnalysisFallback);
}

// The start search over sox-made clicks: eighths at 120 BPM (eleven within
// 120000 samples) begin the regular onsets wherever they start, 1000
// samples before their first (0 within the first 100000); quarters (six
// within 120000 samples) never do. A range shorter than the warm-up is
// searched as a whole.
TEST_F(BeatMaterial, TheStartSearchFindsWhereRegularOnsetsBegin) {
  const std::string click = Folder() + "click.wav";
  ASSERT_TRUE(Hit(click, "sine 2000", 0.010, 0.9));
  std::vector<std::pair<std::string, int64_t>> eighths, quarters;
  for (int k = 0; k < 8; ++k) eighths.emplace_back(click, k * 11025);
  for (int k = 0; k < 4; ++k) quarters.emplace_back(click, k * 22050);
  const std::string dense = Track("eighths", eighths, 88200, 8, false);
  const std::string sparse = Track("quarters", quarters, 88200, 8, false);
  ASSERT_FALSE(dense.empty());
  ASSERT_FALSE(sparse.empty());
  struct Case {
    const char* name;
    const std::string* file;
    int64_t silence;  // frames of silence in front
    int64_t length;   // frames analysed (0: all)
    int64_t start;    // -999: none
  } cases[] = {
      {"eighths from the start", &dense, 0, 0, 0},
      {"eighths after 90000 frames", &dense, 90000, 0, 0},
      {"eighths after 6 s", &dense, 264600, 0, 264600 - 1000},
      {"eighths after 12 s", &dense, 529200, 0, 529200 - 1000},
      {"quarters", &sparse, 264600, 0, -999},
      {"eighths in a short range", &dense, 0, 132300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Folder() + "lead" + std::to_string(c.silence) + "-" + std::to_string(c.file == &dense) + ".wav";
    ASSERT_TRUE(Sox("sox -D '" + *c.file + "' '" + file + "' pad " + std::to_string(c.silence) + "s"));
    BeatAnalyzerStream stream;
    ProjektInfo* p = OpenStream(file, &stream, c.length);
    ASSERT_NE(p, nullptr);
    BeatAnalyzer analyzer;
    int64_t start = 12345;
    ASSERT_TRUE(FindWizardStart(analyzer, stream, nullptr, nullptr, &start));
    if (c.start <= 0) {
      EXPECT_EQ(start, c.start);
    } else {
      // The onset lies at the click, give or take the tracker's step.
      EXPECT_NEAR(static_cast<double>(start), static_cast<double>(c.start), 600.0);
    }
    EXPECT_EQ(analyzer.startEstimate, start);
  }
}

// The wizard's analysis without a range start begins where the start
// search found regular onsets: the wizard's position goes there and no
// beat lies before it; with a range start it runs from the range as set.
TEST_F(BeatMaterial, TheWizardsAnalysisBeginsWhereRegularOnsetsDo) {
  const std::string click = Folder() + "click.wav";
  ASSERT_TRUE(Hit(click, "sine 2000", 0.010, 0.9));
  std::vector<std::pair<std::string, int64_t>> eighths;
  for (int k = 0; k < 8; ++k) eighths.emplace_back(click, k * 11025);
  const std::string dense = Track("eighths12", eighths, 88200, 12, false);
  ASSERT_FALSE(dense.empty());
  const std::string file = Folder() + "late-eighths.wav";
  // Half a second of a lone click first, then silence to 6 s.
  const std::string lone = Folder() + "lone.wav";
  ASSERT_TRUE(Sox("sox -D '" + click + "' '" + lone + "' pad 22050s 0"));
  ASSERT_TRUE(Sox("sox -D '" + lone + "' -p pad 0 " + std::to_string(264600 - 22050 - 441) + "s | sox -D - '" + dense +
                  "' '" + file + "'"));
  ProjektInfo* p = OpenAudioFile(nullptr, file, 0, 0, kOpenCheck);
  ASSERT_NE(p, nullptr);
  struct Case {
    const char* name;
    int64_t rangeStart;
    int64_t position;  // where the wizard's position goes (-1: stays)
  } cases[] = {
      {"no range start: the search runs", 0, 264600 - 1000},
      {"a range start: no search", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatAnalyzerStream stream;
    ASSERT_TRUE(SetupBeatAnalyzerStream(p, 0, p->pi_Length, &stream));
    BeatWizardState state;
    state.startMarker = 0;
    state.endMarker = p->pi_Length;
    state.rangeStart = c.rangeStart;
    state.position = -1;
    BeatAnalyzer analyzer;
    BeatDetection found;
    float tempo = 0.0f;
    ASSERT_TRUE(RunTempoAnalysis(analyzer, stream, state, 1, nullptr, nullptr, &found, &tempo));
    if (c.position < 0) {
      EXPECT_EQ(state.position, -1);
      EXPECT_EQ(state.rangeStart, c.rangeStart);
      // The lone click is among the onsets.
      ASSERT_FALSE(found.onsets.empty());
      EXPECT_LT(found.onsets.front(), 30000);
    } else {
      EXPECT_NEAR(static_cast<double>(state.position), static_cast<double>(c.position), 600.0);
      EXPECT_EQ(state.rangeStart, state.position);
      ASSERT_FALSE(found.onsets.empty());
      EXPECT_GE(found.onsets.front(), state.position);
      ASSERT_FALSE(found.beats.empty());
      EXPECT_GE(found.beats.front(), state.position);
    }
  }
}

// The first-onsets record of a run: the first ten onsets with their levels
// once ten are there, empty with fewer.
TEST_F(BeatMaterial, TheRunKeepsItsFirstTenOnsets) {
  const std::string click = Folder() + "click.wav";
  ASSERT_TRUE(Hit(click, "sine 2000", 0.010, 0.9));
  std::vector<std::pair<std::string, int64_t>> quarters;
  for (int k = 0; k < 4; ++k) quarters.emplace_back(click, 11025 + k * 22050);
  const std::string file = Track("first-ten", quarters, 88200, 8, false);
  ASSERT_FALSE(file.empty());
  ProjektInfo* p = OpenAudioFile(nullptr, file, 0, 0, kOpenCheck);
  ASSERT_NE(p, nullptr);
  struct Case {
    const char* name;
    int64_t length;  // frames analysed
    bool full;
  } cases[] = {
      {"thirty-two clicks", 0, true},
      {"five clicks", 11025 + 4 * 22050 + 5000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatAnalyzerStream stream;
    ASSERT_TRUE(SetupBeatAnalyzerStream(p, 0, c.length > 0 ? c.length : p->pi_Length, &stream));
    BeatAnalyzer analyzer;
    BeatDetection found;
    ASSERT_TRUE(RunWizardAnalysisBlocks(analyzer, stream, nullptr, nullptr, &found));
    const BeatAnalyzer::FirstOnsets& first = analyzer.FirstOnsetsRecord();
    if (!c.full) {
      EXPECT_EQ(first.position[1], 0);
      continue;
    }
    ASSERT_GE(found.onsets.size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
      EXPECT_EQ(first.position[k], found.onsets[k]) << k;
      EXPECT_NEAR(static_cast<double>(first.position[k]), 11025.0 + 22050.0 * static_cast<double>(k), 600.0) << k;
      EXPECT_GT(first.level[k], 0.0f) << k;
    }
  }
}

// A second pass of the wizard (`analysisMode` bit 2) hands the beat lists
// the onsets and every agent's beats block by block, and at its end the
// agents' sequences become those of the tempo alternatives: the lists hold
// the clicks as onsets and the main row's chosen agent's beats on them,
// selected. Without the bit the lists stay empty; the bits of the feed are
// cleared after the run either way.
TEST_F(BeatMaterial, ASecondPassFeedsTheBeatListsBlockByBlock) {
  const std::string click = Folder() + "click.wav";
  ASSERT_TRUE(Hit(click, "sine 2000", 0.010, 0.9));
  std::vector<std::pair<std::string, int64_t>> quarters;
  for (int k = 0; k < 4; ++k) quarters.emplace_back(click, 11025 + k * 22050);
  const std::string file = Track("fed", quarters, 88200, 10, false);
  ASSERT_FALSE(file.empty());
  ProjektInfo* p = OpenAudioFile(nullptr, file, 0, 0, kOpenCheck);
  ASSERT_NE(p, nullptr);
  struct Case {
    const char* name;
    uint32_t mode;
    bool fed;
  } cases[] = {
      {"the second pass", kAnalysisSecondPass, true},
      {"the second pass asking for pitch classes", kAnalysisSecondPass | kAnalysisAskPitchClasses, true},
      {"a first pass", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatAnalyzerStream stream;
    ASSERT_TRUE(SetupBeatAnalyzerStream(p, 0, p->pi_Length, &stream));
    BeatWizardState state;
    state.rangeStart = 1;  // no start search
    state.analysisMode = c.mode;
    state.beatList = std::make_unique<BeatLists>(44100.0f);
    BeatAnalyzer analyzer;
    BeatDetection found;
    float tempo = 0.0f;
    ASSERT_TRUE(RunTempoAnalysis(analyzer, stream, state, 1, nullptr, nullptr, &found, &tempo));
    EXPECT_EQ(state.analysisMode, c.mode);
    EXPECT_EQ(analyzer.BlockFeed(), nullptr);
    BeatLists& lists = *state.beatList;
    int onsets = 0, profiles = 0;
    for (const OnsetEvent& e : lists.Events()) {
      if (e.flags & kEventPitch) ++profiles;
      if (e.flags & kEventOnset) {
        ++onsets;
        EXPECT_LT(std::llabs(e.position % 22050 - 11025), 600) << e.position;
      }
    }
    // Asked for, the pitch classes of the sound reach the lists as well.
    EXPECT_EQ(profiles > 0, (c.mode & kAnalysisAskPitchClasses) != 0) << profiles;
    if (!c.fed) {
      EXPECT_EQ(onsets, 0);
      EXPECT_TRUE(lists.Tempos().empty());
      continue;
    }
    // (The evaluation at the end drops the onsets no beat stands on.)
    EXPECT_GE(onsets, 36);
    EXPECT_LE(static_cast<size_t>(onsets), found.onsets.size());
    // The agents' sequences went from the running candidate to the rows of
    // the alternatives, the main row and its chosen entry selected.
    const TempoNode* selected = nullptr;
    for (const TempoNode& t : lists.Tempos()) {
      EXPECT_EQ(t.flags & kListRunning, 0u);
      if (t.flags & kListSelected) selected = &t;
    }
    ASSERT_NE(selected, nullptr);
    ASSERT_GE(state.alternativeCount, 1);
    const AlternativeRow& main = state.alternatives.Row(state.alternativeIndex);
    EXPECT_EQ(selected->id, state.alternativeIndex);
    EXPECT_FLOAT_EQ(selected->tempo, main.tempo);
    EXPECT_NEAR(lists.GetSelectedTempo(), 120.0, 1.0);
    const SequenceNode* chosen = nullptr;
    for (const SequenceNode& q : selected->sequences)
      if (q.flags & kListSelected) chosen = &q;
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->id, main.chosen);
    EXPECT_FLOAT_EQ(chosen->score, main.entries[static_cast<size_t>(main.chosen)].score);
    // Its beats, fed block by block, in order on the clicks.
    ASSERT_GE(chosen->beats.size(), 20u);
    for (size_t i = 0; i < chosen->beats.size(); ++i) {
      const int64_t at = chosen->beats[i].position;
      if (i > 0) {
        EXPECT_GT(at, chosen->beats[i - 1].position);
      }
      EXPECT_LT(std::llabs(at % 22050 - 11025), 2205) << at;
    }
  }
}

// The second pass after an analysis: besides the agents at the tempo the
// user set, grid agents start from the alternatives' rows, each at its
// row's tempo on its row's chosen start, and the main row's one takes the
// clicks as beats; what the user's tempo gives stays as it was.
TEST_F(BeatMaterial, TheSecondPassStartsGridAgentsFromTheAlternatives) {
  const std::string click = Folder() + "click.wav";
  ASSERT_TRUE(Hit(click, "sine 2000", 0.010, 0.9));
  const int64_t lead = 11025;
  const std::string clicks = Track(
      "rows120", {{click, lead}, {click, lead + 22050}, {click, lead + 44100}, {click, lead + 66150}}, 88200, 10, false);
  ASSERT_FALSE(clicks.empty());
  ProjektInfo* p = OpenAudioFile(nullptr, clicks, 0, 0, kOpenCheck);
  ASSERT_NE(p, nullptr);
  struct Case {
    const char* name;
    float tapped;
    double tempo;  // selected afterwards
  } cases[] = {{"at the clicks' tempo", 120.0f, 120.0}, {"a little below it", 119.0f, 120.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatAnalyzerStream stream;
    ASSERT_TRUE(SetupBeatAnalyzerStream(p, 0, p->pi_Length, &stream));
    BeatWizardState state;
    state.rangeStart = 1;
    state.beatList = std::make_unique<BeatLists>(44100.0f);
    BeatAnalyzer analyzer;
    BeatDetection found;
    float tempo = 0.0f;
    ASSERT_TRUE(RunTempoAnalysis(analyzer, stream, state, 1, nullptr, nullptr, &found, &tempo));
    ASSERT_GE(state.alternativeCount, 2);
    state.firstBeat = lead + 4 * 22050;
    EXPECT_EQ(ApplyWizardTempo(analyzer, stream, state, c.tapped, nullptr, nullptr), kAnalysisFollowed);
    const BeatAgentPool* pool = analyzer.Agents();
    ASSERT_NE(pool, nullptr);
    for (int r = 0; r < state.alternativeCount && r < 9; ++r) {
      SCOPED_TRACE(r);
      const AlternativeRow& row = state.alternatives.Row(r);
      const AlternativeEntry& chosen = row.entries[static_cast<size_t>(row.chosen)];
      ASSERT_EQ(chosen.gridAgent, 81 + r);
      const BeatAgent& a = pool->Agents()[static_cast<size_t>(chosen.gridAgent)];
      EXPECT_TRUE(a.active);
      EXPECT_FLOAT_EQ(a.startTempo, row.tempo);
      EXPECT_EQ(a.startPosition, chosen.alignedStart);
      EXPECT_EQ(a.lead, 81 + r);
      if (r != state.alternativeIndex) continue;
      // The main row's agent took the clicks.
      int taken = 0;
      for (int k = 0; k < GridBeatList::kSize; ++k) {
        const int64_t at = a.grid.positions[static_cast<size_t>(k)];
        if (at == 0) continue;
        ++taken;
        EXPECT_LT(std::llabs(at % 22050 - lead), 1000) << at;
      }
      EXPECT_GE(taken, 20);
    }
    std::vector<int64_t> beats;
    std::vector<BeatInfoWord> words;
    state.beatList->ExportAllSelectedBeats(&beats, &words);
    EXPECT_NEAR(state.beatList->GetSelectedTempo(), c.tempo, 0.5);
    std::vector<double> truth;
    for (double t = static_cast<double>(lead); t < static_cast<double>(p->pi_Length); t += 22050.0)
      truth.push_back(t / 44100.0);
    EXPECT_GE(FMeasure(beats, truth, 44100, p->pi_Length - 44100), 0.95);
  }
}

// A tempo the user set over clicks with quieter eighths between the
// quarters: the set's lead takes the quarters, and the beats it registers
// put the eighth before each into its first sibling, which the block loop
// takes into that agent's grid beat list; the other two siblings hold the
// sixteenths as predictions only. The beats the wizard selects are the
// quarters.
TEST_F(BeatMaterial, ATempoSetOverEighthsGivesTheQuartersAndTheEighthsAsSubBeats) {
  const std::string loud = Folder() + "click.wav", soft = Folder() + "soft.wav";
  ASSERT_TRUE(Hit(loud, "sine 2000", 0.010, 0.9));
  ASSERT_TRUE(Hit(soft, "sine 3000", 0.010, 0.3));
  const int64_t lead = 11025, P = 22050;
  std::vector<std::pair<std::string, int64_t>> hits;
  for (int k = 0; k < 4; ++k) {
    hits.emplace_back(loud, lead + k * P);
    hits.emplace_back(soft, lead + k * P + P / 2);
  }
  const std::string file = Track("eighths", hits, 4 * P, 10, false);
  ASSERT_FALSE(file.empty());
  BeatAnalyzerStream stream;
  ProjektInfo* p = OpenStream(file, &stream);
  ASSERT_NE(p, nullptr);
  BeatWizardState state;
  state.rangeStart = 1;
  state.beatList = std::make_unique<BeatLists>(44100.0f);
  state.followedAgent = 0;
  state.firstBeat = lead + 4 * P;
  BeatAnalyzer analyzer;
  ASSERT_EQ(ApplyWizardTempo(analyzer, stream, state, 120.0f, nullptr, nullptr), kAnalysisFollowed);
  const BeatAgentPool* pool = analyzer.Agents();
  ASSERT_NE(pool, nullptr);
  const int followed = state.followedAgent;
  ASSERT_GE(followed, BeatAgentPool::kFirstGridAgent);
  ASSERT_LT(followed, BeatAgentPool::kGridAgentsEnd);
  const auto& agents = pool->Agents();
  EXPECT_EQ(agents[static_cast<size_t>(followed)].lead, followed);
  // Where a position lies against the quarters: 0 on one, P / 2 on an
  // eighth (within 1000 samples), else -1.
  const auto phase = [&](int64_t at) -> int64_t {
    const int64_t off = ((at - lead) % P + P) % P;
    if (off < 1000 || off > P - 1000) return 0;
    if (std::llabs(off - P / 2) < 1000) return P / 2;
    return -1;
  };
  struct Case {
    const char* name;
    int agent;
    int64_t on;  // the phase of every beat it took
    int matched;  // how many were onsets (at least)
  } cases[] = {
      {"the lead takes the quarters", followed, 0, 20},
      {"its first sibling the eighths", BeatAgentPool::GetSiblingAgents(followed)[0], P / 2, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GridBeatList& g = agents[static_cast<size_t>(c.agent)].grid;
    int taken = 0, matched = 0;
    for (int k = 0; k < GridBeatList::kSize; ++k) {
      const int64_t at = g.positions[static_cast<size_t>(k)];
      if (at == 0) continue;
      ++taken;
      if (g.values[static_cast<size_t>(k)] == 1) ++matched;
      EXPECT_EQ(phase(at), c.on) << at;
    }
    EXPECT_GE(matched, c.matched) << taken;
  }
  // The two others: nothing on an onset after their starts.
  for (size_t k = 1; k < 3; ++k) {
    const BeatAgent& s = agents[static_cast<size_t>(BeatAgentPool::GetSiblingAgents(followed)[k])];
    int marks = 0;
    for (int64_t m : s.marked)
      if (m != 0 && m != s.startPosition) ++marks;
    EXPECT_EQ(marks, 0) << k;
  }
  std::vector<int64_t> beats;
  std::vector<BeatInfoWord> words;
  state.beatList->ExportAllSelectedBeats(&beats, &words);
  EXPECT_NEAR(state.beatList->GetSelectedTempo(), 120.0, 0.5);
  std::vector<double> truth;
  for (double t = static_cast<double>(lead); t < static_cast<double>(p->pi_Length); t += static_cast<double>(P))
    truth.push_back(t / 44100.0);
  EXPECT_GE(FMeasure(beats, truth, 44100, p->pi_Length - 44100), 0.95);
}

// After the analysis the wizard's first beat and phase come from the main
// alternative's chosen entry: the followed agent's start (aligned to the
// run's first onsets), the first click of the material at its own rate,
// not a beat the list was completed with over the silence before it.
TEST_F(BeatMaterial, TheFirstBeatComesFromTheMainAlternative) {
  const std::string click = Folder() + "click.wav";
  ASSERT_TRUE(Hit(click, "sine 2000", 0.010, 0.9));
  const int64_t lead = 11025;
  const std::string clicks = Track(
      "first120", {{click, lead}, {click, lead + 22050}, {click, lead + 44100}, {click, lead + 66150}}, 88200, 8, false);
  ASSERT_FALSE(clicks.empty());
  struct Case {
    int rate;
  } cases[] = {{44100}, {48000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    // Three beats of silence first: the clicks begin at 77175 (at 44100).
    const std::string file = Folder() + "late120-" + std::to_string(c.rate) + ".wav";
    ASSERT_TRUE(Sox("sox -D '" + clicks + "' -r " + std::to_string(c.rate) + " '" + file + "' pad 1.5"));
    BeatAnalyzerStream stream;
    ProjektInfo* p = OpenStream(file, &stream);
    ASSERT_NE(p, nullptr);
    BeatWizardState state;
    state.rangeStart = 1;
    BeatAnalyzer analyzer;
    BeatDetection found;
    float tempo = 0.0f;
    ASSERT_TRUE(RunTempoAnalysis(analyzer, stream, state, 1, nullptr, nullptr, &found, &tempo));
    ASSERT_GE(state.alternatives.MainRow(), 0);
    EXPECT_EQ(state.alternativeIndex, state.alternatives.MainRow());
    const AlternativeRow& row = state.alternatives.Row(state.alternativeIndex);
    ASSERT_GE(row.chosen, 0);
    const AlternativeEntry& chosen = row.entries[static_cast<size_t>(row.chosen)];
    EXPECT_EQ(state.phaseType, 1);
    const double scale = c.rate / 44100.0;
    EXPECT_EQ(state.firstBeat, std::llround(static_cast<double>(chosen.alignedStart) * scale));
    // On one of the first clicks, an onset the run found.
    ASSERT_FALSE(found.onsets.empty());
    int64_t nearest = found.onsets.front();
    for (int64_t o : found.onsets)
      if (std::llabs(o - state.firstBeat) < std::llabs(nearest - state.firstBeat)) nearest = o;
    EXPECT_LT(std::llabs(nearest - state.firstBeat), 10) << state.firstBeat;
    EXPECT_GE(state.firstBeat, std::llround((66150 + lead - 600) * scale));
    EXPECT_LT(state.firstBeat, std::llround((66150 + lead + 4 * 22050) * scale));
  }
}

}  // namespace
