// Applause removal on a real arrangement: the cuts ripple every track, the
// whole command is one undo step, and whatever ends it early leaves the
// arrangement file byte for byte as it was.
#include "effects/restoration/applause_arrangement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/edit/wave_edits.h"
#include "engine/import/sampledata.h"
#include "engine/playback/object_positions.h"
#include "engine/edit/arr_undo.h"
#include "engine/output/play_range.h"
#include "engine/playback/edit_mode.h"
#include "engine/playback/play_follow.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include "engine/services/edit_markers.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_io.h"

namespace rx {
namespace {

constexpr int64_t kSecond = 44100;

int64_t gNow = 9000000;
int64_t FakeClock() { return gNow += 60000; }

std::vector<std::string> MarkerNames(const ProjektInfo* p) {
  std::vector<std::string> out;
  for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m))
    out.push_back(std::string(m->ml_Name ? m->ml_Name : "") + "@" + std::to_string(m->ml_Position));
  return out;
}

// Where two states of the file part, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "";
  std::string out = "sizes " + std::to_string(a.size()) + " " + std::to_string(b.size()) + " at " + std::to_string(i) + ":";
  for (size_t k = i > 48 ? i - 48 : 0; k < i + 16; ++k) {
    char h[8];
    std::snprintf(h, sizeof h, " %02x/%02x", k < a.size() ? static_cast<unsigned char>(a[k]) : 0,
                  k < b.size() ? static_cast<unsigned char>(b[k]) : 0);
    out += h;
  }
  return out;
}

// A dialog that fails the cut with this number (1 the first).
class FailingCuts : public ArrangementApplauseProject {
 public:
  FailingCuts(ProjektInfo* p, int failAt) : ArrangementApplauseProject(p), failAt_(failAt) {}
  bool CutRange(int64_t start, int64_t end, int kind, int length) override {
    if (++cuts_ == failAt_) return false;
    return ArrangementApplauseProject::CutRange(start, end, kind, length);
  }

 private:
  int failAt_, cuts_ = 0;
};

class ApplauseArrangement : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    SetArrangementEditClock(&FakeClock);
    ClearUndoMergeKey();
    SetProgramEditMode(0);
    InstallArrangementRangeEdits();
    wave_ = Wave("live.rap", 120 * kSecond);
    ASSERT_NE(wave_, nullptr);
    SetActiveProject(wave_);
    vip_ = Arrangement("live.VIP", 2, 44100, 120 * kSecond);
    ASSERT_NE(vip_, nullptr);
    vip_->pi_Length = 120 * kSecond;
    // One concert on both tracks, and a user's marker taken in no step.
    Put(0, 0, 100 * kSecond);
    Put(1, 0, 100 * kSecond);
    ASSERT_TRUE(RecordArrangementStep(vip_, {0, "Start"}));
    ASSERT_NE(AddNamedMarker(vip_, "Intro", 5 * kSecond), nullptr);
  }
  void TearDown() override {
    SetArrangementEditClock(nullptr);
    GetArrangementRangeEdits() = ArrangementRangeEdits{};
    ProjectTest::TearDown();
  }
  void Put(int track, int64_t start, int64_t end) {
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    ASSERT_NE(o, nullptr);
    o->ple_SI = GetProjektSample(wave_, 0);
    o->ple_PI = wave_;
    LockSample(o->ple_SI);
    o->ple_SourceOffset = start;
    o->ple_SourceEnd = end;
    o->ple_StartZeit = start;
    o->ple_EndZeit = end;
    o->ple_EffEndZeit = end;
    InsertObjectSorted(o, GetTrack(vip_, track));
  }
  void Pairs(const std::vector<std::pair<int64_t, int64_t>>& pairs) {
    for (auto [a, b] : pairs) {
      ASSERT_NE(AddNamedMarker(vip_, kApplauseStart, a), nullptr);
      ASSERT_NE(AddNamedMarker(vip_, kApplauseEnd, b), nullptr);
    }
  }
  // The arrangement as its project file holds it, without the time of the
  // save.
  std::string Bytes() {
    projectfile::ProjectFileDocument doc;
    std::string error;
    EXPECT_TRUE(projectfile::BuildVipDocument(vip_, 0, Folder() + "state.VIP", &doc, &error)) << error;
    doc.info.SetI32(projectfile::ProjectInfoChunk::kSaved, 0);
    // The section each pane shows follows the view, not the history: an
    // undo gives back the arrangement, not where the user looked.
    for (size_t at = 0; at < 3 * projectfile::ProjectInfoChunk::kPaneViewSize; at += 4) {
      doc.info.SetI32(projectfile::ProjectInfoChunk::kPaneViews + at, 0);
    }
    return projectfile::WriteProjectFileBytes(doc);
  }
  // The command with `dialog` in place of the dialog; the detector maps
  // units of 0.05 s onto the concert.
  bool Command(ApplauseProject* project, bool found, const std::function<bool()>& dialog) {
    ApplauseObject concert;
    concert.sampleEnd = static_cast<int32_t>(100 * kSecond);
    concert.framesPerColour = 2205;
    concert.colours.assign(2000, 0x5A5A5A);
    detector_ = std::make_unique<ApplauseDetector>(std::vector<ApplauseObject>{concert});
    EXPECT_TRUE(detector_->CollectColours());
    auto detect = [found](ApplausePassages* out) {
      out->starts = {200, 800};  // 10 s .. 20 s and 40 s .. 50 s
      out->ends = {400, 1000};
      return found;
    };
    return RemoveApplauseCommand(project, detector_.get(), detect, dialog);
  }
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
  std::unique_ptr<ApplauseDetector> detector_;
};

TEST_F(ApplauseArrangement, CutsRippleEveryTrackAsOneStepThatUndoesAndRedoesToTheSameBytes) {
  const int64_t s = kSecond;
  // Two passages and a final applause of 14 s, which keeps its first 10 s.
  Pairs({{10 * s, 20 * s}, {40 * s, 50 * s}, {85 * s, 99 * s}});
  const std::string before = Bytes();
  const int steps = vip_->pi_UndoCount;
  ArrangementApplauseProject project(vip_);
  ASSERT_TRUE(Command(&project, true, [&] { return CutApplause(&project); }));

  EXPECT_EQ(vip_->pi_UndoCount, steps + 1);
  EXPECT_EQ(vip_->pi_Length, 96 * s);
  EXPECT_EQ(MarkerNames(vip_), std::vector<std::string>{"Intro@" + std::to_string(5 * s)});
  // Both tracks lost the same stretches and play on from behind each
  // passage; every join is a crossfade of fade kind 6 (1 s) centred on the
  // cut, and the final applause keeps its first 10 s, faded out over them.
  std::vector<std::string> expected;
  for (int t = 0; t < 2; ++t) {
    const std::string k = std::to_string(t) + ":";
    expected.push_back(k + "0-463050@0");                   // up to 10 s, + 0.5 s
    expected.push_back(k + "418950-1345050@859950");        // from 20 s, at 10 s - 0.5 s
    expected.push_back(k + "1300950-3307500@2182950");      // from 50 s up to the final applause + 10 s
    expected.push_back(k + "3307500-3351600@4365900");      // the last second behind it
    const PlayListEntry* kept = ListPrevAs(ListLastAs<PlayListEntry>(&GetTrack(vip_, t)->si_Objects));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->ple_FadeOut, 10 * s) << t;
  }
  EXPECT_EQ(projecttest::ObjectSpans(vip_), expected);

  const std::string after = Bytes();
  EXPECT_FALSE(after == before);
  (void)UndoProjektStep(vip_, 0);
  EXPECT_EQ(FirstDifference(Bytes(), before), "");
  (void)RedoProjektStep(vip_);
  EXPECT_EQ(FirstDifference(Bytes(), after), "");
  (void)UndoProjektStep(vip_, 0);
  EXPECT_EQ(FirstDifference(Bytes(), before), "");
}

TEST_F(ApplauseArrangement, WhatEndsTheCommandEarlyLeavesTheSameBytesAndNoStep) {
  const int64_t s = kSecond;
  struct Case {
    const char* what;
    bool pairs, found;
    int failAt;  // 0: the dialog is cancelled after the markers were set
  };
  for (const Case& c : {Case{"nothing found", false, false, 0}, Case{"cancelled over detected markers", false, true, 0},
                        Case{"the second cut fails", true, true, 2}, Case{"the first cut fails", true, true, 1}}) {
    SCOPED_TRACE(c.what);
    if (c.pairs) Pairs({{10 * s, 20 * s}, {40 * s, 50 * s}, {60 * s, 70 * s}});
    const std::string before = Bytes();
    const std::vector<std::string> markers = MarkerNames(vip_);
    const int steps = vip_->pi_UndoCount;
    FailingCuts project(vip_, c.failAt);
    size_t markersInDialog = 0;
    EXPECT_FALSE(Command(&project, c.found, [&] {
      markersInDialog = MarkerNames(vip_).size();
      return c.failAt > 0 && CutApplause(&project);
    }));
    if (c.found && !c.pairs) {
      EXPECT_EQ(markersInDialog, markers.size() + 4);  // the detected pairs
    }
    EXPECT_EQ(FirstDifference(Bytes(), before), "");
    EXPECT_EQ(MarkerNames(vip_), markers);
    EXPECT_EQ(vip_->pi_UndoCount, steps);
    EXPECT_EQ(vip_->pi_Length, 120 * s);
    DeleteNamedMarkers(vip_, kApplauseStart);
    DeleteNamedMarkers(vip_, kApplauseEnd);
  }
}

TEST_F(ApplauseArrangement, KeptMarkersAreOneStepThatUndoRemoves) {
  const std::string before = Bytes();
  const std::vector<std::string> markers = MarkerNames(vip_);
  ArrangementApplauseProject project(vip_);
  ASSERT_TRUE(Command(&project, true, [] { return true; }));
  const std::string after = Bytes();
  EXPECT_EQ(MarkerNames(vip_).size(), markers.size() + 4);
  (void)UndoProjektStep(vip_, 0);
  EXPECT_EQ(MarkerNames(vip_), markers);
  EXPECT_EQ(FirstDifference(Bytes(), before), "");
  (void)RedoProjektStep(vip_);
  EXPECT_EQ(FirstDifference(Bytes(), after), "");
}

TEST_F(ApplauseArrangement, APairIsLookedForFromThePlayPositionWhilePlaying) {
  ArrangementApplauseProject project(vip_);
  ASSERT_EQ(SetCursorPosition(vip_, 30 * kSecond, 0, 0), 1);
  EXPECT_EQ(project.PairSearchPosition(), 30 * kSecond + 1);
  Playback().playProject = vip_;
  Playback().playing = 1;
  GetShownPlayPosition().position = 12 * kSecond;
  EXPECT_EQ(project.PairSearchPosition(), 12 * kSecond);
  Playback().playing = 0;
  Playback().playProject = nullptr;
  GetShownPlayPosition() = ShownPlayPosition{};
  EXPECT_EQ(project.PairSearchPosition(), 30 * kSecond + 1);
}

}  // namespace
}  // namespace rx
