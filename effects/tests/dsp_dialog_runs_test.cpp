// The restoration dialogs' use of the engine: settings handed over and
// compared with their backup, curves renewed, and the stored processing
// mode run over a range pass by pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "engine/core/lists.h"
#include "engine/import/sampledata.h"
#include "engine/project/objects.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

constexpr int64_t kSecond = 44100;

// What the pass runner keeps of one call. The pass mark and the processing mode are not part of
// the pass itself: the runner reads them from the engine during the call, because after an
// analysis the pass mark is 0 again and could no longer be checked.
struct RecordedPass {
  SampleInfo* first;
  SampleInfo* second;
  int64_t start, end;
  int32_t samplesPerFrame, channel, passMark, mode;
};

// Gives each test an engine whose passes are recorded instead of processed, so a test sees which
// ranges, channels and partners the engine asks for without any audio being changed.
class DialogRuns : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    engine_ = std::make_unique<CDSPEngine>(2, 1, 0, 2048);
    DialogSpectralStage stage;
    // The default stage leaves the analysis switch on; with the switch at 0 an offline run makes
    // no passes.
    engine_->CopyDialogSettings(DialogFFTSettings{}, stage);
    engine_->SetOfflinePassRunner([this](CDSPEngine& e, const OfflinePass& p) {
      passes_.push_back({p.first, p.second, p.start, p.end, p.samplesPerFrame, p.channel, e.Spectral()->passMark,
                         e.StoredProcessingMode()});
      // The size is taken after the pass was added, so it is at least 1: a failAt_ of 0 never
      // matches and every pass succeeds, while 1 makes the first pass report failure.
      return passes_.size() != failAt_;
    });
  }
  void TearDown() override {
    // The engine goes first, while the fixture's projects still exist; this is the reverse of the
    // order in SetUp.
    engine_.reset();
    ProjectTest::TearDown();
  }
  std::unique_ptr<CDSPEngine> engine_;
  std::vector<RecordedPass> passes_;
  size_t failAt_ = 0;  // 1: the first pass fails
};

TEST_F(DialogRuns, SettingsComeFromTheDialogAndAreComparedWithTheirBackup) {
  DialogFFTSettings s;
  s.fftLength = 4096;
  s.frameMode = 7;
  s.morphKind = 3;
  s.channelSelector = 2;
  s.morphSubMode = 4;
  s.morphSetting = 0.25f;
  DialogSpectralStage stage;
  stage.displayLength = 1024;
  stage.analysisSwitch = 0;
  stage.graphRelease = 1;
  // The backup is taken before the copy, so the comparison sets the new values against those SetUp
  // handed over.
  engine_->SaveStageSettings();
  engine_->CopyDialogSettings(s, stage);
  EXPECT_TRUE(engine_->StageSettingsChanged());
  const FFTStageSettings& f = *engine_->StageSettings();
  EXPECT_EQ(f.fftLength, 4096);
  EXPECT_EQ(f.frameMode, 7);
  EXPECT_EQ(f.morphKind, 3);
  EXPECT_EQ(f.channelSelector, 2);
  EXPECT_EQ(f.morphSubMode, 4);
  EXPECT_EQ(f.morphSetting, 0.25f);
  EXPECT_EQ(engine_->Spectral()->displayLength, 1024);
  EXPECT_EQ(engine_->Spectral()->analysisSwitch, 0);
  EXPECT_EQ(engine_->Spectral()->graphRelease, 1);
  // Saving again makes the backup equal to the settings in use, so the same comparison now finds
  // no difference.
  engine_->SaveStageSettings();
  EXPECT_FALSE(engine_->StageSettingsChanged());
}

TEST_F(DialogRuns, AResetRenewsTheWorkingCurveOfTheMorphKindOnly) {
  DialogSpectralStage stage;
  stage.displayLength = 16;
  for (int16_t kind : {2, 3}) {
    SCOPED_TRACE(kind);
    DialogFFTSettings s;
    s.morphKind = kind;
    engine_->CopyDialogSettings(s, stage);
    // Every kind gets marks of its own before the reset: the source curve of kind 2 holds 20 to 27
    // and that of kind 3 holds 30 to 37, so a copy from the wrong kind would show. The -1 in the
    // working curve and the 0.5 in the gain tell an untouched curve from a renewed one.
    for (int k = 1; k <= 3; ++k) {
      float* curve = engine_->MorphCurve(k, 0);
      float* working = engine_->MorphCurve(k, 1);
      float* gain = engine_->MorphCurve(k, 2);
      if (curve == nullptr) continue;  // kind 1 without an analysis spectrum
      for (int i = 0; i < 8; ++i) {
        curve[i] = static_cast<float>(10 * k + i);
        working[i] = -1.0f;
        gain[i] = 0.5f;
      }
    }
    engine_->ResetCurve();
    // For the selected kind the reset copies the source into the working curve and puts the gain
    // at 1; the other kind keeps its marks. With kind 3 selected, working[2] is 32 for kind 3 and
    // still -1 for kind 2.
    for (int k = 2; k <= 3; ++k) {
      const float* working = engine_->MorphCurve(k, 1);
      const float* gain = engine_->MorphCurve(k, 2);
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(working[i], k == kind ? static_cast<float>(10 * k + i) : -1.0f) << k << " " << i;
        EXPECT_EQ(gain[i], k == kind ? 1.0f : 0.5f) << k << " " << i;
      }
    }
  }
  // Kind 1 needs the analysis spectrum and the filter curve; without them
  // its working curve stays.
  DialogFFTSettings s;
  s.morphKind = 1;
  engine_->CopyDialogSettings(s, stage);
  float* working = engine_->MorphCurve(1, 1);
  ASSERT_NE(working, nullptr);
  // A value the reset would hardly produce by itself, so finding it afterwards shows that the
  // working curve was left alone.
  working[0] = -7.0f;
  if (engine_->MorphCurve(1, 0) == nullptr || engine_->MorphCurve(1, 2) == nullptr) {
    engine_->ResetCurve();
    EXPECT_EQ(working[0], -7.0f);
  }
}

TEST_F(DialogRuns, AnOfflineRunTakesTheMarkedRangeOrItsOwnAndOnePassPerSampleLayout) {
  ProjektInfo* stereo = Wave("stereo", 10 * kSecond, 44100, 16, kSiRam | kSiStereo, 2);
  ProjektInfo* mono = Wave("mono", 10 * kSecond);
  ProjektInfo* other = Wave("other", 10 * kSecond);
  ASSERT_TRUE(stereo && mono && other);
  // The marked range is stored backwards, left 3000 and right 1000, while the pass is expected to
  // run from 1000 to 3000: the run has to put the ends in order.
  for (ProjektInfo* p : {stereo, mono}) {
    p->pi_RangeInfo.ri_Left = 3000;
    p->pi_RangeInfo.ri_Right = 1000;
  }
  // The stage switch decides which range counts: 1 takes the project's marked range, 0 the 50 to
  // 900 handed to the call. A frame has two samples either for one stereo wave or for two mono
  // projects, and only in the latter case does the pass carry a partner.
  struct Case {
    const char* what;
    ProjektInfo *project, *second;
    int32_t stageSwitch, kind;
    int32_t samplesPerFrame;
    SampleInfo* partner;
    int64_t start, end;
  } cases[] = {
      {"stereo, marked range", stereo, nullptr, 1, 1, 2, nullptr, 1000, 3000},
      {"one mono track, its own range", mono, nullptr, 0, 2, 1, nullptr, 50, 900},
      {"two mono projects together", mono, other, 0, 3, 2, GetProjektSample(other, 0), 50, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    passes_.clear();
    engine_->Output()->stageSwitch = c.stageSwitch;
    // The print selector and the mode words are set anew for each case, to values that differ from
    // what a reset leaves (0 and 2), so that both a reset and its absence can be seen.
    engine_->Output()->printSelector = 4;
    engine_->Output()->modeWords[0] = engine_->Output()->modeWords[1] = 1;
    EXPECT_TRUE(engine_->RunOfflineRange(c.project, c.second, 50, 900, c.kind));
    EXPECT_EQ(engine_->StoredProcessingMode(), c.kind);
    // Two mono projects still make a single pass; the second project's sample travels in it as the
    // partner.
    ASSERT_EQ(passes_.size(), 1u);
    EXPECT_EQ(passes_[0].first, GetProjektSample(c.project, 0));
    EXPECT_EQ(passes_[0].second, c.partner);
    EXPECT_EQ(passes_[0].samplesPerFrame, c.samplesPerFrame);
    EXPECT_EQ(passes_[0].start, c.start);
    EXPECT_EQ(passes_[0].end, c.end);
    EXPECT_EQ(engine_->Output()->inputFormat, 0);
    // Only a run of its own range resets the print and the mode words.
    EXPECT_EQ(engine_->Output()->printSelector, c.stageSwitch == 0 ? 0 : 4);
    EXPECT_EQ(engine_->Output()->modeWords[0], c.stageSwitch == 0 ? 2 : 1);
    // The record of the last run is compared only for a run over its own range: the engine's frame
    // length of 2048 and frame mode 3.
    if (c.stageSwitch == 0) {
      EXPECT_EQ(engine_->LastOfflineRun().fftLength, 2048);
      EXPECT_EQ(engine_->LastOfflineRun().frameMode, 3);
    }
  }
  // Without the analysis switch nothing runs; a kind outside 1..3 is refused.
  passes_.clear();
  DialogSpectralStage off;
  off.analysisSwitch = 0;
  engine_->CopyDialogSettings(DialogFFTSettings{}, off);
  // A switched-off analysis counts as success, though no pass is made. Kind 4 is refused even in
  // this state, so the switch does not hide a wrong kind.
  EXPECT_TRUE(engine_->RunOfflineRange(stereo, nullptr, 0, 10, 1));
  EXPECT_FALSE(engine_->RunOfflineRange(stereo, nullptr, 0, 10, 4));
  EXPECT_TRUE(passes_.empty());
}

TEST_F(DialogRuns, ARangeAnalysisTakesTheMorphKindsPartAndTheChannelsInTurn) {
  ProjektInfo* stereo = Wave("stereo", 12 * kSecond, 44100, 16, kSiRam | kSiStereo, 2);
  ASSERT_NE(stereo, nullptr);
  // The marked range is 10 s long, from 1 s to 11 s, and the analysis below is asked for 4 s. Kind
  // 3 takes the end of the range, 11 - 4 = 7 s to 11 s; kinds 1 and 2 take its start, 1 s to 5 s.
  stereo->pi_RangeInfo.ri_Left = kSecond;
  stereo->pi_RangeInfo.ri_Right = 11 * kSecond;
  // Selector 1 means the first channel, 2 the second and 3 both in turn. With two channels the
  // pass mark is 1 during the first pass and 0 during the last; a single pass runs with 0.
  struct Case {
    const char* what;
    int16_t morphKind, selector;
    size_t failAt;
    int64_t start, end;
    std::vector<int32_t> channels, marks;
    bool ok;
  } cases[] = {
      {"kind 3: the last 4 s of 10", 3, 3, 0, 7 * kSecond, 11 * kSecond, {0, 1}, {1, 0}, true},
      {"kind 1: the first 4 s", 1, 1, 0, kSecond, 5 * kSecond, {0}, {0}, true},
      {"kind 2: the second channel only", 2, 2, 0, kSecond, 5 * kSecond, {1}, {0}, true},
      {"a failed first pass ends the analysis", 3, 3, 1, 7 * kSecond, 11 * kSecond, {0}, {1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    passes_.clear();
    failAt_ = c.failAt;
    DialogFFTSettings s;
    s.morphKind = c.morphKind;
    s.channelSelector = c.selector;
    // The analysis call names neither the kind nor the channels: it takes both from the settings
    // copied here, so the copy has to come first.
    engine_->CopyDialogSettings(s, DialogSpectralStage{});
    EXPECT_EQ(engine_->AnalyseProjectRange(stereo, nullptr, 4.0f), c.ok);
    // The number of passes is asserted before the loop, which indexes the expected lists by pass.
    // In the failing case it also proves that the second channel is not started.
    ASSERT_EQ(passes_.size(), c.channels.size());
    for (size_t i = 0; i < passes_.size(); ++i) {
      EXPECT_EQ(passes_[i].start, c.start);
      EXPECT_EQ(passes_[i].end, c.end);
      EXPECT_EQ(passes_[i].channel, c.channels[i]);
      EXPECT_EQ(passes_[i].passMark, c.marks[i]);
    }
    // The mark returns to 0 on failure too: the failed pass ran with mark 1, and a mark left
    // standing would carry over into the next run.
    EXPECT_EQ(engine_->Spectral()->passMark, 0);
  }
}

}  // namespace
}  // namespace rx
