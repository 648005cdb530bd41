// The wizard's actions and their rules: the bar grid an object snaps to,
// the names of the remix pieces, when a tempo ratio needs the user's word,
// the file tempo and the "Bar"/"Quar" markers the apply writes.
#include "effects/beats/wizard_actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/beats/beat_info.h"
#include "effects/beats/beat_lists.h"
#include "effects/beats/wizard_playback.h"
#include "effects/beats/wizard_analysis.h"
#include "engine/storage/progress.h"
#include "effects/beats/beat_markers.h"
#include "effects/beats/beat_wizard_state.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/wave_chunks.h"
#include "engine/recording/punch_markers.h"
#include "effects/tests/wave_layouts.h"
#include "engine/playback/output_units.h"
#include "test_effects.h"

namespace {

TEST(WizardActions, SnapToBarGridTakesTheNearerLine) {
  struct Case {
    int64_t length, position;
    double tempo;
    int64_t offset, line;
  } cases[] = {
      {10'000'000, 100000, 120, -11800, 88200},  // bars of 88200 at 120 BPM
      {10'000'000, 88200, 120, 0, 88200},        // on a line
      {10'000'000, 132300, 120, -44100, 88200},  // a tie keeps the earlier
      {10'000'000, 150000, 120, 26400, 176400},
      {100000, 150000, 120, -61800, 88200},      // the line beyond the arrangement's end is not there
      {50000, 150000, 120, 0, 150000},           // no line within a bar
      {10'000'000, 100000, 0, 0, 100000},        // no tempo
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    int64_t line = -1;
    double bar = 0;
    EXPECT_EQ(rx::SnapToBarGrid(c.length, c.position, c.tempo, 4, 44100, &line, &bar), c.offset);
    EXPECT_EQ(line, c.line);
    if (c.tempo > 0) { EXPECT_DOUBLE_EQ(bar, 4 * 44100 * 60 / c.tempo); }
  }
}

TEST(WizardActions, PieceNamesKeepTheirNumberWithinTheNameLimit) {
  const std::string long125(125, 'x');
  struct Case {
    std::string name;
    int count;
    std::string want;
  } cases[] = {
      {"Drums", 12, "Drums R012"},
      {"Drums", 1, "Drums R001"},
      {"Drums", 1234, "Drums R1234"},
      {long125, 3, std::string(122, 'x') + " R003"},
      {"", 7, " R007"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    const std::string got = rx::RemixPieceName(c.name, c.count);
    EXPECT_EQ(got, c.want);
    if (c.count < 1000) { EXPECT_LE(got.size(), 127u); }
  }
}

TEST(WizardActions, OnlyARatioBeyondHalfOrDoubleAsks) {
  struct Case {
    double file, arrangement;
    bool asks;
  } cases[] = {
      {50, 120, true}, {60, 120, false}, {240, 120, false}, {241, 120, true}, {50, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(rx::RemixTempoNeedsQuestion(c.file, c.arrangement), c.asks);
  }
}

class WizardApply : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int l = 0; l < 2; ++l) rx::ListInit(&wave_.pi_Markers[l], &wave_.pi_MarkerCount[l]);
    rx::ListInit(&wave_.pi_Samples, &wave_.pi_Mode);
    wave_.pi_Length = 44100 * 20;
    wave_.pi_Rate = 44100;
    auto& s = rx::GetBeatWizardState();
    s.Reset();
    s.project = &wave_;
  }
  void TearDown() override {
    auto& s = rx::GetBeatWizardState();
    s.Reset();
    s.project = nullptr;
    for (int l = 0; l < 2; ++l) rx::FreePlayList(&wave_.pi_Markers[l], &wave_.pi_MarkerCount[l], 0);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&wave_.pi_Markers[0]); m; m = rx::ListNextAs(m))
      out.push_back(std::string(m->ml_Name ? m->ml_Name : "") + "@" + std::to_string(m->ml_Position));
    return out;
  }
  ActiveRecordPools pools_;
  rx::ProjektInfo wave_{};
};

// The file information: a valid tempo goes into the wave's tempo record,
// an invalid one leaves it; the check boxes "Bar" and "Quar" make named
// markers of the grid's bar starts and quarters, replacing earlier ones.
TEST_F(WizardApply, FileInformationStoresTheTempoAndTheChosenMarkers) {
  struct Case {
    double tempo;
    uint32_t options;
    double storedTempo;
    std::vector<std::string> markers;
  } cases[] = {
      {120, rx::kWizardInfoOnly, 120, {}},
      {241, rx::kWizardInfoOnly, 0, {}},
      {1.5, rx::kWizardInfoOnly, 0, {}},
      {100, rx::kWizardInfoOnly | rx::kWizardBarMarkers, 100, {"Bar@1000", "Bar@89200"}},
      {100,
       rx::kWizardInfoOnly | rx::kWizardBarMarkers | rx::kWizardQuarterMarkers,
       100,
       {"Bar@1000", "Quar@1000", "Quar@23050", "Quar@45100", "Quar@67150", "Bar@89200", "Quar@89200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::memset(wave_.pi_LoopInfo, 0, sizeof wave_.pi_LoopInfo);
    for (int l = 0; l < 2; ++l) {
      rx::FreePlayList(&wave_.pi_Markers[l], &wave_.pi_MarkerCount[l], 0);
      rx::ListInit(&wave_.pi_Markers[l], &wave_.pi_MarkerCount[l]);
    }
    // An old "Bar" marker the apply replaces.
    if (c.options & rx::kWizardBarMarkers) { ASSERT_NE(rx::NewCursorEntry(&wave_, 5, "Bar", 0), nullptr); }
    for (int i = 0; i < 5; ++i) {
      const int64_t at = 1000 + i * 22050;
      ASSERT_TRUE(AddBeatGridMarker(&wave_, at, i % 4 == 0 ? rx::kBeatInfoBarStart | rx::kBeatInfoQuarter
                                                          : rx::kBeatInfoQuarter));
    }
    auto& s = rx::GetBeatWizardState();
    s.options = c.options;
    s.fileTempo = c.tempo;
    EXPECT_TRUE(rx::RunWizardActions(nullptr, nullptr));
    EXPECT_DOUBLE_EQ(rx::GetLoopInfoValue(wave_.pi_LoopInfo, 0), c.storedTempo);
    EXPECT_EQ(Names(), c.markers);
  }
}

// The wizard's play buffers as the output unit asks for them (1024 frames
// of 16-bit stereo): the wave from the play start, a mono wave in both
// channels, the metronome's click on each selected beat, and the end of
// the range ending the play.
class WizardPlayback : public rx::wavetest::RangeRunTest {
 protected:
  WizardPlayback() : RangeRunTest("wizardplay") {}
};

TEST_F(WizardPlayback, BuffersCarryTheWaveAndTheClicksUpToTheEnd) {
  rx::InstallWizardPlayback();
  rx::ProjektInfo* wave = rx::wavetest::MakeLayout(Folder(), "level.rap", 1, 44100, 16,
                                                   rx::wavetest::Units::kSixteenBit,
                                                   [](int, int64_t) { return 8192.0; }, 44100);
  ASSERT_NE(wave, nullptr);
  rx::BeatLists lists(44100.0f);
  rx::SequenceNode* seq = lists.AddSequence(120.0f, 0, 1.0f, {10500, 22050});
  lists.SelectPair(&lists.Tempos().front(), seq);
  struct Case {
    const char* what;
    rx::BeatLists* lists;
    int64_t start, end;
    int64_t clickAt;  // frame of the buffer where a click starts; -1 none
    bool ends;
  } cases[] = {
      {"the wave alone", nullptr, 0, 44100, -1, false},
      {"a click 500 frames in", &lists, 10000, 44100, 500, false},
      {"the range ends inside the buffer", &lists, 40000, 40500, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rx::AudioOutUnit unit;
    unit.project = wave;
    unit.channels = 2;
    unit.renderPosition = 0;
    rx::SetWizardPlayRange(c.start, c.end, c.lists);
    std::vector<int16_t> block(1024 * 2, 7);
    ASSERT_EQ(rx::ProcessWizardPlayBlock(&unit, reinterpret_cast<uint8_t*>(block.data()), 4096), 1);
    const int64_t played = std::min<int64_t>(1024, c.end - c.start);
    for (int64_t f = 0; f < 1024; ++f) {
      const bool click = c.clickAt >= 0 && f >= c.clickAt && f < c.clickAt + 125;
      for (int ch = 0; ch < 2; ++ch) {
        const int v = block[static_cast<size_t>(f * 2 + ch)];
        if (f >= played) {
          EXPECT_EQ(v, 0) << f;
        } else if (!click) {
          EXPECT_NEAR(v, 8192, 2) << f;
        }
      }
      if (click && f > c.clickAt + 2) { EXPECT_NE(block[static_cast<size_t>(f * 2)], 8192) << f; }
    }
    EXPECT_EQ(unit.endState.load(), c.ends ? 1 : 0);
    EXPECT_EQ(unit.renderPosition, 1024);
  }
  rx::SetWizardPlayRange(0, 0, nullptr);
}

// The wizard's analysis run over each channel layout finds what the
// driver's own run over the same range finds, reports each of its blocks,
// and a cancel after the third block leaves the result untouched.
TEST_F(WizardPlayback, TheAnalysisRunReadsEveryLayoutAsTheDriverDoes) {
  struct Case {
    int layout, channels;
  } cases[] = {{1, 1}, {2, 2}, {3, 2}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    rx::ProjektInfo* p = rx::wavetest::MakeLayout(
        Folder(), "clicks" + std::to_string(++n) + ".rap", c.layout, 10 * 44100, 16, rx::wavetest::Units::kSixteenBit,
        [](int, int64_t i) { return i % 22050 < 40 ? 20000.0 * (1.0 - (i % 22050) / 40.0) : 0.0; }, 44100);
    ASSERT_NE(p, nullptr);
    rx::BeatAnalyzerStream stream;
    ASSERT_TRUE(rx::SetupBeatAnalyzerStream(p, 1000, 9 * 44100, &stream));
    EXPECT_EQ(stream.channels, c.channels);
    const int64_t steps = rx::WizardAnalysisSteps(stream);
    // The blocks of the range and the three the agents run out over its
    // end: the progress goes from 0 to their count less one.
    EXPECT_EQ(steps, (9 * 44100 - 1000) / 16000 + 2);
    struct Count {
      int64_t seen = 0, last = 0, stopAt = 0;
    } count;
    const auto progress = [](void* user, int64_t step, int64_t total) {
      auto* k = static_cast<Count*>(user);
      ++k->seen;
      k->last = step;
      EXPECT_GT(total, 0);
      return k->stopAt == 0 || step < k->stopAt;
    };
    BeatDetection found;
    BeatAnalyzer analyzer;
    ASSERT_TRUE(rx::RunWizardAnalysisBlocks(analyzer, stream, progress, &count, &found));
    EXPECT_EQ(count.seen, steps + 1);
    EXPECT_EQ(count.last, steps);
    // The driver over the same range.
    BeatAnalyzer driver;
    BeatDetection reference;
    int64_t first = 1000, last = 9 * 44100;
    p->pi_RangeInfo.ri_Left = first;
    p->pi_RangeInfo.ri_Right = last;
    ASSERT_EQ(driver.AnalyseBeatRange(p, false, 1, 0, &first, &last, false, &reference), 1);
    EXPECT_FLOAT_EQ(found.tempo, reference.tempo);
    EXPECT_EQ(found.beats, reference.beats);
    EXPECT_NEAR(found.tempo, 120.0f, 0.5f);
    // Cancelled before the fourth block (step 3): three blocks were read.
    BeatDetection untouched;
    untouched.tempo = -1.0f;
    count = Count{};
    count.stopAt = 3;
    EXPECT_FALSE(rx::RunWizardAnalysisBlocks(analyzer, stream, progress, &count, &untouched));
    EXPECT_EQ(count.seen, 4);
    EXPECT_EQ(untouched.tempo, -1.0f);
    // A stop an earlier operation left behind is not this run's: its
    // blocks would read as silence.
    rx::ProcessRunFlag.store(0);
    BeatDetection again;
    EXPECT_TRUE(rx::RunWizardAnalysisBlocks(analyzer, stream, nullptr, nullptr, &again));
    EXPECT_EQ(again.beats, found.beats);
    rx::ProcessRunFlag.store(1);
  }
  rx::BeatAnalyzerStream none;
  rx::ProjektInfo* p = rx::wavetest::MakeLayout(Folder(), "short.rap", 1, 100, 16, rx::wavetest::Units::kSixteenBit,
                                                [](int, int64_t) { return 0.0; }, 44100);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(rx::SetupBeatAnalyzerStream(p, 50, 50, &none));
  EXPECT_FALSE(rx::SetupBeatAnalyzerStream(p, 200, 300, &none));
}

}  // namespace
