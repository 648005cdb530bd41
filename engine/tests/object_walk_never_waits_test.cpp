// The refill walks every track's objects without waiting for the list lock:
// while another thread holds it (as the disk cache's planner and the
// display do, again and again) and the user-interface thread edits the
// very object lists being walked through the editor's own functions, each
// buffer the refill mixes hears every track at its level, without a wait,
// an allocation or a free, at every buffer size.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/edit/arr_commands.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_options.h"
#include "engine/project/project_shell.h"
#include "engine/project/undo.h"
#include "engine/services/mix_state.h"
#include "engine/storage/envelope_range.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "platform/testing/realtime_scope.h"

namespace rx {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kLength = int64_t{1} << 22;

class ObjectWalkNeverWaits : public projecttest::UnitMixTest {
 protected:
  // Two tracks over a constant 0.25, each heard at 0.25 on both sides: a
  // buffer holds 0.5 throughout, 0.25 where a track was left out. The
  // edits cut the first track's object and join it again, which leaves
  // the sound as it is.
  ProjektInfo* Build() {
    ProjektInfo* a = Arrangement("walk", 2, 44100, kLength);
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    GetMasterMixState(a, 0, 0);
    GetProjectSettings().autoCrossfade = false;  // a cut leaves the sound as it was
    for (int t = 0; t < 2; ++t) {
      ProjektInfo* source = Wave(t == 0 ? "first" : "second", kLength, 44100, 16, kSiRam, 1);
      projecttest::FillMonoWave(source, kLength, [](int64_t) { return 8192; });
      PlayListEntry* o = projecttest::PlaceObject(GetTrackByIndex(a, t), source, 0, kLength);
      EXPECT_NE(o, nullptr);
      if (t == 0 && o != nullptr) o->ple_Flags |= kObjectSelected;
    }
    track_ = GetTrackByIndex(a, 0);
    return a;
  }

  // One round of the editor's commands on the first track's list: a cut
  // at a place of its own (with its undo step), undone, redone, the
  // pieces joined again, and the list sorted once more.
  void EditRound(ProjektInfo* a, int k) {
    const int64_t at = 5000 + 997 * (k % 50);
    a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = at;
    if (SplitObjectsCommand(a, at, at, 1, 0) != 1 || track_->si_ObjectCount != 2) ++failedEdits_;
    (void)UndoProjektStep(a, 1);
    if (track_->si_ObjectCount != 1) ++failedEdits_;
    (void)RedoProjektStep(a);
    if (track_->si_ObjectCount != 2) ++failedEdits_;
    SelectObjectsInRange(a, 1);
    if (JoinSplitObjects(a, 0) == 0) ++failedEdits_;
    SortTrackObjects(0, track_);
    if (track_->si_ObjectCount != 1) ++failedEdits_;
  }

  SampleInfo* track_ = nullptr;
  std::atomic<int> failedEdits_{0};
};

TEST_F(ObjectWalkNeverWaits, BuffersHearEveryTrackWhileTheListsAreReadAndEdited) {
  ProjektInfo* a = Build();
  ASSERT_NE(a, nullptr);
  // The disk cache makes its own state at the first buffer of the run.
  Unit(a, 256);
  ASSERT_EQ(MixMultitrackBuffer(&unit_, -1, 1), 1);
  uint64_t skippedForEdits = 0;
  for (const int frames : {1, 441, kPlayBufferFrames[0], 16384}) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a buffer");
    Unit(a, frames);
    std::atomic<bool> stop{false}, listHeld{false};
    std::atomic<int> edits{0};
    // A reader of the lists, as the disk cache's planner is: list lock 0
    // held most of the time.
    std::thread reader([&] {
      while (!stop.load()) {
        {
          ListAccess lists(1, kListIndexLists);
          listHeld = true;
          std::this_thread::sleep_for(1ms);
          listHeld = false;
        }
        std::this_thread::sleep_for(100us);
      }
    });
    std::thread editor([&] {
      for (int k = 0; !stop.load(); ++k) {
        EditRound(a, k);
        ++edits;
      }
    });
    uint64_t waits = 0, allocations = 0, frees = 0;
    int mixed = 0, failed = 0, wrong = 0, duringRead = 0;
    const int64_t most = kLength / frames - 2;
    // Bounded by time, not by turns: on a loaded or small machine the editor
    // gets fewer turns per buffer, and the mix waits for it rather than
    // reaching the arrangement's end before the edits were met.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Nor does it stop before a buffer met the reader: a loaded machine may
    // leave the reader unscheduled for the first buffers.
    while ((edits.load() < 40 || mixed < 20 || duringRead == 0) && mixed < most &&
           std::chrono::steady_clock::now() < deadline) {
      // As the device's refill: only tried, and a buffer an edit shuts out
      // is left to the refill's silence (not mixed here).
      // The device's pace, scaled down, leaves the edits their turns.
      std::this_thread::sleep_for(50us);
      // The edits keep pace with the buffers: at the last buffer at least
      // twelve have been made.
      if (static_cast<int64_t>(edits.load()) * most < static_cast<int64_t>(mixed) * 12) continue;
      PlayBufferLock refill(1, LockWait::kNever);
      if (!refill.Held()) {
        ++skippedForEdits;
        continue;
      }
      const bool read = listHeld.load();
      {
        rx::testing::RealtimeScope rt;
        if (MixMultitrackBuffer(&unit_, -1, 1) != 1) ++failed;
        waits += rt.LockWaits();
        allocations += rt.Allocations();
        frees += rt.Frees();
      }
      ++mixed;
      duringRead += read && listHeld.load();
      bool heard = true;
      for (const int f : {0, frames / 2, frames - 1}) {
        for (int side = 0; side < 2; ++side) heard = heard && std::fabs(unit_.mixBuffer[2 * f + side] - 0.5f) <= 1e-6f;
      }
      if (!heard) ++wrong;
    }
    stop = true;
    reader.join();
    editor.join();
    // The longest buffers reach the arrangement's end after some 250.
    EXPECT_GE(edits.load(), 10);
    EXPECT_EQ(failedEdits_.load(), 0);
    EXPECT_GE(mixed, 20);
    EXPECT_GT(duringRead, 0) << "no buffer met the reader";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong, 0) << "buffers with a track left out";
    EXPECT_EQ(waits, 0u);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
  }
  // The edits met the refill (a run that never met one proves less).
  EXPECT_GT(skippedForEdits, 0u);
}

// A track's volume curve is read by the refill's volume slot while it
// holds PlayBufferLock. The range delete takes the curve's points in the
// span along: it must wait for the buffer being mixed instead of freeing
// points the mix may be walking.
TEST_F(ObjectWalkNeverWaits, CurvePointsTakenByARangeDeleteWaitForTheRefill) {
  ProjektInfo* a = Build();
  ASSERT_NE(a, nullptr);
  for (const int64_t at : {1000, 20000, 40000}) ASSERT_NE(AddTrackEnvelopePoint(track_, 0, at, 16384.0f), nullptr);
  const int32_t before = track_->si_Envelopes[0].count;
  std::atomic<bool> done{false};
  std::thread editor;
  {
    PlayBufferLock refill(1);
    ASSERT_TRUE(refill.Held());
    editor = std::thread([&] {
      RemoveTrackEnvelopeSpan(track_, 10000, 30000, 0);
      done = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(done.load()) << "the curve lost points while the refill held its lock";
    EXPECT_EQ(track_->si_Envelopes[0].count, before);
  }
  editor.join();
  EXPECT_EQ(track_->si_Envelopes[0].count, before - 1);
}

}  // namespace
}  // namespace rx
