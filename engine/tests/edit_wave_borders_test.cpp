// Range edits of wave projects at the borders: ranges at the start, at the
// end and over the whole project, mono and stereo, in memory and on disk;
// each undoes and redoes byte for byte, a run of edits undoes back to the
// start, Escape in a move (pressed again while it is taken back) leaves the
// project as it was, and a refused length is reported as such.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/edit/clip_paste.h"
#include "engine/edit/wave_edits.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/progress.h"
#include "engine/storage/samplefile.h"
#include "platform/base/failure_watch.h"
#include "platform/base/writefault.h"
#include "platform/testing/expect_failure.h"
#include "engine/tests/edit_test_util.h"
#include "engine/tests/esc_bridge.h"

namespace rx {
namespace {

class WaveEditBordersTest : public edittest::EditTest {
 protected:
  static void SetRange(ProjektInfo* p, int64_t l, int64_t r) {
    p->pi_RangeInfo.ri_Left = l;
    p->pi_RangeInfo.ri_Right = r;
  }
  // A clip of `frames` frames taken from another project of the same kind.
  bool MakeClip(bool stereo, int64_t frames) {
    ProjektInfo* src = Ramp("clipsrc", frames, false, stereo, 3);
    if (src == nullptr) return false;
    SetRange(src, 0, frames);
    const int made = CopyRangeToWaveClip(src);
    CloseProjekt(src, 1);
    return made != 0;
  }
};

struct Edit {
  const char* name;
  std::function<int(ProjektInfo*)> run;
  // The length after the edit of a project of T frames with range [l, r).
  std::function<int64_t(int64_t T, int64_t l, int64_t r)> length;
  bool needsClip;
};

std::vector<Edit> Edits() {
  return {
      {"delete", [](ProjektInfo* p) { return DeleteRange(p, 0, 0); },
       [](int64_t T, int64_t l, int64_t r) { return T - (r - l); }, false},
      {"insert silence", [](ProjektInfo* p) { return InsertSilence(p, -1, 700); },
       [](int64_t T, int64_t, int64_t) { return T + 700; }, false},
      {"silence", [](ProjektInfo* p) { return SilenceRange(p, 0); },
       [](int64_t T, int64_t, int64_t) { return T; }, false},
      {"extract", [](ProjektInfo* p) { return ExtractRange(p); },
       [](int64_t, int64_t l, int64_t r) { return r - l; }, false},
      {"cut", [](ProjektInfo* p) { return CutRangeToClip(p, 0); },
       [](int64_t T, int64_t l, int64_t r) { return T - (r - l); }, false},
      {"overwrite", [](ProjektInfo* p) { return OverwriteWithClip(p); },
       [](int64_t T, int64_t, int64_t) { return T; }, true},
      {"mix", [](ProjektInfo* p) { return MixWithClip(p); },
       [](int64_t T, int64_t, int64_t) { return T; }, true},
      {"insert clip", [](ProjektInfo* p) { return InsertClip(p, 1, 1, 0); },
       [](int64_t T, int64_t, int64_t) { return T + 3000; }, true},
  };
}

TEST_F(WaveEditBordersTest, EditsAtTheStartTheEndAndOverTheWholeProjectUndoAndRedoExactly) {
  const int64_t T = 20000;
  struct Span {
    const char* name;
    int64_t l, r;
  };
  const Span spans[] = {{"start", 0, 5000}, {"end", T - 5000, T}, {"whole", 0, T}, {"one frame at the end", T - 1, T}};
  for (bool disk : {false, true}) {
    for (bool stereo : {false, true}) {
      for (const Span& sp : spans) {
        for (const Edit& e : Edits()) {
          SCOPED_TRACE(std::string(e.name) + " " + sp.name + (disk ? " disk" : " ram") +
                       (stereo ? " stereo" : " mono"));
          if (e.needsClip) {
            ASSERT_TRUE(MakeClip(stereo, 3000));
          }
          ProjektInfo* p = Ramp(disk ? "border.wav" : "border", T, disk, stereo);
          ASSERT_NE(p, nullptr);
          SetRange(p, sp.l, sp.r);
          const auto before = Values(p);
          ASSERT_EQ(e.run(p), 1);
          EXPECT_EQ(p->pi_Length, e.length(T, sp.l, sp.r));
          const auto after = Values(p);
          EXPECT_EQ(static_cast<int64_t>(after.size()), p->pi_Length * (stereo ? 2 : 1));
          ASSERT_EQ(UndoRangeStep(p), 1);
          EXPECT_EQ(p->pi_Length, T);
          EXPECT_EQ(Values(p), before);
          ASSERT_EQ(RedoRangeStep(p), 1);
          EXPECT_EQ(p->pi_Length, e.length(T, sp.l, sp.r));
          EXPECT_EQ(Values(p), after);
          CloseProjekt(p, 1);
        }
      }
    }
  }
}

TEST_F(WaveEditBordersTest, InsertingSilenceAtTheVeryStartAndEnd) {
  for (int64_t pos : {int64_t{0}, int64_t{1000}}) {
    SCOPED_TRACE(pos);
    ProjektInfo* p = Ramp("insb", 1000);
    const auto before = Values(p);
    ASSERT_EQ(InsertSilence(p, pos, 50), 1);
    const auto after = Values(p);
    ASSERT_EQ(after.size(), 1050u);
    for (size_t i = 0; i < 1050; ++i) {
      const int16_t want = i < size_t(pos) ? before[i] : i < size_t(pos) + 50 ? 0 : before[i - 50];
      ASSERT_EQ(after[i], want) << i;
    }
    ASSERT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(Values(p), before);
    CloseProjekt(p, 1);
  }
}

TEST_F(WaveEditBordersTest, SeveralEditsUndoBackToTheStartAndRedoToTheEnd) {
  for (bool disk : {false, true}) {
    SCOPED_TRACE(disk ? "disk" : "ram");
    ProjektInfo* p = Ramp(disk ? "chain.wav" : "chain", 30000, disk, true);
    std::vector<std::vector<int16_t>> states{Values(p)};
    std::vector<int64_t> lengths{p->pi_Length};
    SetRange(p, 1000, 4000);
    ASSERT_EQ(DeleteRange(p, 0, 0), 1);
    states.push_back(Values(p));
    lengths.push_back(p->pi_Length);
    ASSERT_EQ(InsertSilence(p, 0, 2500), 1);
    states.push_back(Values(p));
    lengths.push_back(p->pi_Length);
    SetRange(p, 20000, 29500);
    ASSERT_EQ(SilenceRange(p, 0), 1);
    states.push_back(Values(p));
    lengths.push_back(p->pi_Length);
    SetRange(p, 0, 5000);
    ASSERT_EQ(CutRangeToClip(p, 0), 1);
    states.push_back(Values(p));
    lengths.push_back(p->pi_Length);
    SetRange(p, 100, 100);
    ASSERT_EQ(InsertClip(p, 1, 1, 0), 1);
    states.push_back(Values(p));
    lengths.push_back(p->pi_Length);
    SetRange(p, 2000, 12000);
    ASSERT_EQ(ExtractRange(p), 1);
    states.push_back(Values(p));
    lengths.push_back(p->pi_Length);
    for (size_t i = states.size() - 1; i > 0; --i) {
      SCOPED_TRACE("undo to " + std::to_string(i - 1));
      ASSERT_EQ(UndoRangeStep(p), 1);
      EXPECT_EQ(p->pi_Length, lengths[i - 1]);
      EXPECT_EQ(Values(p), states[i - 1]);
    }
    for (size_t i = 1; i < states.size(); ++i) {
      SCOPED_TRACE("redo to " + std::to_string(i));
      ASSERT_EQ(RedoRangeStep(p), 1);
      EXPECT_EQ(p->pi_Length, lengths[i]);
      EXPECT_EQ(Values(p), states[i]);
    }
    CloseProjekt(p, 1);
  }
}

// Presses Escape when the progress display of the given text starts.
class StopAtText : public ProgressDisplaySink {
 public:
  StopAtText(int text, progresstest::EscBridge* esc) : text_(text), esc_(esc) {}
  void Start(const ProgressDisplayRecord& r) override {
    if (r.textId == text_) esc_->presses = 1;
  }
  void Move(int64_t, const ProgressDisplayRecord&, int, uint32_t) override {}
  void End(const ProgressDisplayRecord&) override {}

 private:
  int text_;
  progresstest::EscBridge* esc_;
};

// Escape in the middle of a move of samples takes the move back: length,
// values and history as before, in memory and on disk, mono and stereo.
TEST_F(WaveEditBordersTest, EscapeInAMoveLeavesTheProjectAsItWas) {
  for (bool disk : {false, true}) {
    for (bool stereo : {false, true}) {
      for (const Edit& e : Edits()) {
        if (std::string(e.name) == "silence" || std::string(e.name) == "overwrite" ||
            std::string(e.name) == "mix") {
          continue;  // these keep their partial result by design
        }
        SCOPED_TRACE(std::string(e.name) + (disk ? " disk" : " ram") + (stereo ? " stereo" : " mono"));
        if (e.needsClip) {
            ASSERT_TRUE(MakeClip(stereo, 3000));
          }
        ProjektInfo* p = Ramp(disk ? "esc.wav" : "esc", 400000, disk, stereo);
        ASSERT_NE(p, nullptr);
        // Extract moves the range itself: long enough to span pages.
        SetRange(p, 1000, std::string(e.name) == "extract" ? 300000 : 5000);
        const auto before = Values(p);
        const int undoSteps = p->pi_WaveUndoCount;
        progresstest::EscBridge esc;
        esc.SetUiThreadToCurrent();
        platform::UserBridge* old = platform::SetUserBridge(&esc);
        for (int i = 0; i < 4; ++i) esc.QueueRequesterAnswer(1);  // "Abort the process ?": yes
        StopAtText stop(21303, &esc);
        ProgressDisplaySink* oldSink = SetProgressDisplaySink(&stop);
        const int result = e.run(p);
        SetProgressDisplaySink(oldSink);
        platform::SetUserBridge(old);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(p->pi_Length, 400000);
        EXPECT_EQ(Values(p), before);
        EXPECT_EQ(p->pi_WaveUndoCount, undoSteps);
        CloseProjekt(p, 1);
      }
    }
  }
}

// The values of the track's WAV file as the disk holds them.
std::vector<int16_t> FileValues(ProjektInfo* p) {
  SampleInfo* s = GetProjektSample(p, 0);
  std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
  std::FILE* f = std::fopen(s->si_Extension->sfi_Name, "rb");
  if (f == nullptr) return {};
  std::fseek(f, static_cast<long>(s->si_Extension->sfi_DataOffset), SEEK_SET);
  const size_t got = std::fread(v.data(), 2, v.size(), f);
  std::fclose(f);
  v.resize(got);
  return v;
}

// A stereo disk project whose disk fails at the n-th page, with ranges at
// the borders: a failed edit leaves memory and the file as they were (once
// the disk works again), a finished one has the new length.
TEST_F(WaveEditBordersTest, ADiskFailingAtAnyPageAtTheBordersOfAStereoProject) {
  const int64_t T = 100000;
  struct Span {
    const char* name;
    int64_t l, r;
  };
  const Span spans[] = {{"start", 0, 30000}, {"end", 70000, T}, {"whole", 0, T}};
  for (const Span& sp : spans) {
    for (const Edit& e : Edits()) {
      int failed = 0;
      for (int passing = 0; passing < 8; ++passing) {
        SCOPED_TRACE(std::string(e.name) + " " + sp.name + " passing " + std::to_string(passing));
        if (e.needsClip) {
          ASSERT_TRUE(MakeClip(true, 3000));
        }
        ProjektInfo* p = Ramp("faultb.wav", T, true, true);
        ASSERT_NE(p, nullptr);
        SetRange(p, sp.l, sp.r);
        const auto before = Values(p);
        int result;
        {
          platform::SetFailureWatcher([](const char*, const char*, long) {});
          platform::ScopedWriteFault fault(passing);
          result = e.run(p);
        }
        testing::WatchInternalFailures();
        const auto after = Values(p);
        if (result == 0) {
          ++failed;
          EXPECT_EQ(p->pi_Length, T);
          EXPECT_EQ(after, before);
          EXPECT_EQ(FileValues(p), before);
        } else {
          EXPECT_EQ(p->pi_Length, e.length(T, sp.l, sp.r));
          EXPECT_EQ(FileValues(p), after);
        }
        CloseProjekt(p, 1);
      }
      EXPECT_GT(failed, 0) << e.name << " " << sp.name;
    }
  }
}

// A paste past the largest wave length is a refusal the user reads as such,
// not a disk that failed; no gigabytes are needed to reach the limit.
TEST_F(WaveEditBordersTest, APastePastTheWaveLimitIsRefusedAsTooLong) {
  ASSERT_TRUE(MakeClip(false, 2000));
  ProjektInfo* p = Ramp("limit", 1000);
  const auto before = Values(p);
  SetRange(p, 10, 10);
  const size_t told = Messages().size();
  // 1100000 copies of 2000 frames pass the arrangement limit but not the
  // wave limit of 0x78000000 frames.
  EXPECT_EQ(InsertClip(p, 1100000, 1, 0), 0);
  ASSERT_EQ(Messages().size(), told + 1);
  EXPECT_EQ(Messages().back(), "The Project length is too long!");
  EXPECT_EQ(p->pi_Length, 1000);
  EXPECT_EQ(Values(p), before);
  EXPECT_EQ(p->pi_WaveUndoCount, 0);
}

}  // namespace
}  // namespace rx
