// Edits of an arrangement's track list on the user-interface thread while
// another thread refills a playing unit under the refill lock: inserted
// tracks with new objects, appended tracks and deleted tracks that move the
// routes into a submix bus. Every buffer must hold the bus's submix, so no
// block may mix a list whose routes still point at the old places; records
// made during play are ready before a block sees them; and the refill never
// waits for an effect-chain edit's PlayLock: it mixes on past the chains
// meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "effects/chains/chain_core.h"
#include "effects/framework/audio_effect.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/arr_tracks.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/objects.h"
#include "engine/project/undo.h"
#include "engine/services/mix_state.h"
#include "engine/tests/bus_play_test_util.h"
#include "engine/project/project_io.h"

namespace rx {
namespace {

using namespace std::chrono_literals;

constexpr float kBothLevels = 3 / 512.0f;  // QuietThroughBusSix with its bus heard
constexpr int kRounds = 25;

class TrackEditThreads : public projecttest::BusPlayTest {
 protected:
  // Mixes the unit from the arrangement's start again and again on another
  // thread and counts the buffers whose device data is not `level`
  // throughout.
  std::unique_ptr<projecttest::RefillThread> MixFromStart(
      AudioOutUnit& u, float level, std::chrono::microseconds period = projecttest::RefillThread::kPeriod) {
    return projecttest::MixFromStartAtLevel(u, Device(), level, &wrong_, period);
  }

  // A silent one-track wave as the active project: the source of the
  // objects InsertNewObjectAddTracks makes (they add nothing to the level).
  void ActivateSilentSource() {
    ProjektInfo* silent = Level(0, 1000);
    silent->pi_RangeInfo.ri_Left = 0;
    silent->pi_RangeInfo.ri_Right = 1000;
    SetActiveProject(silent);
  }

  // Deletes tracks first..last as the range's whole tracks.
  static void DeleteTracks(ProjektInfo* a, int32_t first, int32_t last) {
    a->pi_RangeInfo.ri_StartChannel = first;
    a->pi_RangeInfo.ri_EndChannel = last;
    ASSERT_EQ(DeleteVipRange(a, 1, 0, 0), 1);
  }

  std::atomic<int> wrong_{0};
};

// New objects from the active project, each on a new track: first in front
// of track 0 (it is taken, so every track and route moves one place on),
// then past the last track (two tracks appended). Both go again by deletion.
TEST_F(TrackEditThreads, TracksInsertedWithNewObjectsKeepTheBusHeard) {
  ProjektInfo* a = QuietThroughBusSix();
  ActivateSilentSource();
  AudioOutUnit& u = Play(a, 256, 0);
  auto mixer = MixFromStart(u, kBothLevels);
  for (int round = 0; round < kRounds; ++round) {
    SampleInfo* track = nullptr;
    ASSERT_NE(InsertNewObjectAddTracks(a, 0, 0, 0, 0, 0, "", 0, 0, &track), nullptr);
    ASSERT_EQ(a->pi_Mode, 9);
    ASSERT_EQ(track, GetTrackByIndex(a, 0));
    ASSERT_EQ(GetTrackByIndex(a, 1)->si_OutputNumber, 7);
    ASSERT_EQ(GetTrackByIndex(a, 7)->si_TrackFlags & kBusSubmix, kBusSubmix);
    mixer->AwaitBuffer();
    ASSERT_NE(InsertNewObjectAddTracks(a, 0, 10, 0, 0, 0, "", 0, 0, &track), nullptr);
    ASSERT_EQ(a->pi_Mode, 11);
    ASSERT_EQ(track, GetTrackByIndex(a, 10));
    ASSERT_EQ(track->si_ObjectCount, 1);
    mixer->AwaitBuffer();
    DeleteTracks(a, 9, 10);
    mixer->AwaitBuffer();
    DeleteTracks(a, 0, 0);
    ASSERT_EQ(a->pi_Mode, 8);
    ASSERT_EQ(GetTrackByIndex(a, 0)->si_OutputNumber, 6);
    mixer->AwaitBuffer();
  }
  // One more with the arrangement as it began.
  mixer->AwaitBuffer();
  mixer->Stop();
  EXPECT_EQ(mixer->Failures(), 0);
  EXPECT_GT(mixer->Buffers(), 4 * kRounds);
  EXPECT_EQ(wrong_.load(), 0);
}

// Tracks and objects made while a unit plays get what the mix reads of them
// (bus input, meter record, the object's record) before they are linked in:
// a block never makes them, so without them a new bus would stay silent and
// a new object would keep no silence count until play starts again.
TEST_F(TrackEditThreads, RecordsMadeWhilePlayingArePreparedBeforeTheyAreLinked) {
  ProjektInfo* a = QuietThroughBusSix();
  ActivateSilentSource();
  AudioOutUnit& u = Play(a, 256, 0);
  auto prepared = [](SampleInfo* t) {
    return t != nullptr && GetTrackMixExtension(t, 0) != nullptr && t->si_MixSettings.busInput.memory != nullptr;
  };
  SampleInfo* track = nullptr;
  PlayListEntry* o = InsertNewObjectAddTracks(a, 0, 0, 0, 0, 0, "", 0, 0, &track);  // in front of track 0
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(prepared(track));
  EXPECT_NE(GetObjectExtension(o, 0), nullptr);
  o = InsertNewObjectAddTracks(a, 0, 10, 0, 0, 0, "", 0, 0, &track);  // two appended
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(prepared(track));
  EXPECT_TRUE(prepared(GetTrackByIndex(a, 9)));
  EXPECT_NE(GetObjectExtension(o, 0), nullptr);
  // An object on a track that plays already.
  o = InsertNewObjectAddTracks(a, 20000, 2, 0, 0, 0, "", 0, 1, &track);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(track, GetTrackByIndex(a, 2));
  EXPECT_NE(GetObjectExtension(o, 0), nullptr);
  const int64_t mixMemory = MemTypeTotal(mem::kOutputMix);
  ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
  EXPECT_EQ(MemTypeTotal(mem::kOutputMix), mixMemory);
  for (int i = 0; i < 2 * 256; ++i) ASSERT_NEAR(Device()[i], kBothLevels, 1e-6) << i;

  // An aux bus appended to a one-track arrangement (the most the program
  // allows) while it plays.
  ProjektInfo* one = Tracks(1, 1 << 16);
  Play(one, 256, 0);
  SampleInfo* bus = AddTracks(one, kAddTracksAppend | kAddTracksAux, 1);
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->si_TrackFlags & kBusAux, kBusAux);
  EXPECT_TRUE(prepared(bus));
}

// Tracks between a routed track and its bus deleted (the route goes from 6
// to 4) and given back by undo, over and over.
TEST_F(TrackEditThreads, RoutedTracksDeletedKeepTheBusHeard) {
  GetProjectSettings().undoVirtual = true;
  ProjektInfo* a = QuietThroughBusSix();
  AudioOutUnit& u = Play(a, 256, 0);
  auto mixer = MixFromStart(u, kBothLevels);
  for (int round = 0; round < kRounds; ++round) {
    a->pi_RangeInfo.ri_StartChannel = 2;
    a->pi_RangeInfo.ri_EndChannel = 3;
    ASSERT_EQ(DeleteVipRange(a, 1, kVipStepErase, 0), 1);
    ASSERT_EQ(a->pi_Mode, 6);
    ASSERT_EQ(GetTrackByIndex(a, 0)->si_OutputNumber, 4);
    mixer->AwaitBuffer();
    ASSERT_EQ(UndoProjektStep(a, 0), 1);
    ASSERT_EQ(a->pi_Mode, 8);
    ASSERT_EQ(GetTrackByIndex(a, 0)->si_OutputNumber, 6);
    mixer->AwaitBuffer();
  }
  mixer->Stop();
  EXPECT_EQ(mixer->Failures(), 0);
  EXPECT_EQ(wrong_.load(), 0);
}

// An effect-chain edit holds PlayLock for several times as long as a lock
// request polls. The refill, which tries PlayLock inside its buffer's
// PlayBufferLock, never waits for it: buffer after buffer is mixed
// meanwhile, past the chains (no buffer runs its effects unguarded), at the
// right level; no dead lock is counted (a give-up would also report an
// internal failure).
TEST_F(TrackEditThreads, TheRefillNeverWaitsForAChainEditsPlayLock) {
  ProjektInfo* a = QuietThroughBusSix();
  AudioOutUnit& u = Play(a, 256, 0);
  const DeadLockCounters before = GetDeadLockCounters();
  auto mixer = MixFromStart(u, kBothLevels);
  mixer->AwaitBuffer();
  int during = 0;
  {
    PlayLock edit(1);
    ASSERT_TRUE(edit.Held());
    const int at = mixer->Buffers();
    std::this_thread::sleep_for(250ms);
    during = mixer->Buffers() - at;
  }
  mixer->AwaitBuffer();
  mixer->Stop();
  EXPECT_GE(during, 2);  // the buffers went on while the edit held the lock
  EXPECT_EQ(GetDeadLockCounters().playLock, before.playLock);
  EXPECT_EQ(mixer->Failures(), 0);
  EXPECT_EQ(wrong_.load(), 0);
}

// A master-chain edit takes PlayLock and then the chain's own lock, as an
// edit copy of one of its members does, again and again while the refill
// plays through that chain. The refill holds the chain's lock around its
// stage and takes PlayLock inside it as well: unless it holds PlayLock
// first, each side can end up waiting for the other's lock for ever.
TEST_F(TrackEditThreads, AMasterChainEditAndTheRefillNeverWaitForEachOther) {
  ProjektInfo* a = QuietThroughBusSix();
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  ASSERT_NE(chain, nullptr);
  GetMasterMixState(a, 0, 0)->masterChain = chain;  // the master holds the reference
  AudioOutUnit& u = Play(a, 256, 0);
  // Buffer after buffer: the refill's stage and locks as often as can be
  // beside the edit (which takes no buffer lock, so it never waits behind
  // the refill's).
  auto mixer = MixFromStart(u, kBothLevels, std::chrono::microseconds{0});
  std::atomic<bool> done{false};
  std::thread editor([&] {
    for (int k = 0; k < 100; ++k) {
      {
        PlayLock edit(1);
        MemberLockScope members(chain);
      }
      std::this_thread::sleep_for(1ms);
    }
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!done.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  if (!done.load()) {
    // Both threads wait for ever and hold what the rest of the run needs.
    std::fprintf(stderr, "the chain edit and the refill wait for each other\n");
    std::abort();
  }
  editor.join();
  mixer->Stop();
  EXPECT_EQ(mixer->Failures(), 0);
  EXPECT_GT(mixer->Buffers(), 0);
  EXPECT_EQ(wrong_.load(), 0);
}

}  // namespace
}  // namespace rx
