// The refill of a playing arrangement, as the device hands its buffers back
// (WomDoneKernel at the arrangements' 4096-frame buffer), never allocates,
// frees or waits: not in the first buffer of a run, not while its sources
// stream through the disk cache, and not while the user-interface thread
// edits. A buffer that meets a lock an edit holds plays what it can without
// it (a read the cache cannot serve, a whole buffer whose refill lock is
// held: silence, counted), never stale or half-written samples.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "effects/framework/effect_factory.h"
#include "effects/tests/test_effects.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/master_stage.h"
#include "engine/mixing/silenced_blocks.h"
#include "engine/output/play_range.h"
#include "engine/playback/io_interface.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"
#include "platform/audio/wave_file.h"
#include "platform/testing/realtime_scope.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

using namespace std::chrono_literals;

constexpr int kBuffer = 4096;  // the arrangements' play buffer
constexpr int64_t kFrames = 400000;
constexpr int kTracks = 4;

std::atomic<uint32_t> g_now{1000};
uint32_t FakeTime() { return g_now.fetch_add(1); }

// Each track's source: a ramp of its own, so a buffer from the wrong place
// or a stale one shows.
int16_t Value(int track, int64_t frame) { return static_cast<int16_t>((frame * 3 + track * 977) % 4000 + 100); }

struct Cost {
  uint64_t allocations = 0, frees = 0, waits = 0, mutexLocks = 0;
};

// No playback thread: the device's buffers come back through the main
// frame's mailbox and the test refills them on its own thread, where a
// RealtimeScope counts what the refill does.
class RefillNeverWaits : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // The scripted bridge records every message posted to the main frame
    // into room it holds from the start, as the window layer's own posts
    // from another thread do: a post costs no lock and no allocation.
    bridge_->bridge.SetHasMainWindow(true);
    audio::NullDeviceOptions o;
    o.pacing = audio::WavePacing::kManual;
    o.clock = clock_;
    audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {audio::MakeNullInput(o)}});
    SysBase->sb_WaveOutDevices = 1;
    GetTransportSettings() = TransportSettings{};
    GetTransportSettings().flags2 = 0x200;  // 16-bit output
    audio::SetTimeSource(&FakeTime);
    ResetPlaySpeedControl();
    PlaybackGlobals& g = Playback();
    g.ftil = 0;
    g.playing = 0;
    g.abortRequest = 0;
    folder_ = rx::ScratchFolder() + "/rx_refill_XXXXXX";
    ASSERT_NE(::mkdtemp(folder_.data()), nullptr);
  }
  void TearDown() override {
    StopPlayback(0x3);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    SetCachedProjekt(nullptr);
    GetDiskCacheSettings() = DiskCacheSettings{};
    audio::SetTimeSource(nullptr);
    audio::SetWaveDevices({});
    GetTransportSettings() = TransportSettings{};
    ProjectTest::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // An arrangement of kTracks tracks, each playing a mono WAV on disk of its
  // own from the start: every read streams through the disk cache.
  ProjektInfo* DiskArrangement() {
    ProjektInfo* a = Arrangement("arr", kTracks, 44100, kFrames);
    if (a == nullptr) return nullptr;
    a->pi_Length = kFrames;
    for (int t = 0; t < kTracks; ++t) {
      NewProjectRequest r;
      r.kind = kProjektWave;
      r.length = kFrames;
      r.flags = kSiDisk | kSiWaveFile;
      r.channels = 1;
      const std::string name = "s" + std::to_string(t) + ".wav";
      r.name = name.c_str();
      const std::string folder = folder_ + "/";
      r.folder = folder;
      ProjektInfo* wave = CreateProjekt(&r);
      if (wave == nullptr) return nullptr;
      std::vector<int16_t> v(static_cast<size_t>(kFrames));
      for (int64_t i = 0; i < kFrames; ++i) v[static_cast<size_t>(i)] = Value(t, i);
      if (!WriteSampleValues(GetProjektSample(wave, 0), 0, v.data(), kFrames * 2)) return nullptr;
      FreeAllPagesForProjekt(wave);
      PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
      o->ple_PI = wave;
      o->ple_SI = GetProjektSample(wave, 0);
      LockSample(o->ple_SI);
      o->ple_EndZeit = o->ple_EffEndZeit = o->ple_SourceEnd = kFrames;
      o->ple_Stretch = 1.0f;
      SampleInfo* track = GetTrack(a, t);
      ListAddTail(&track->si_Objects, &o->node, &track->si_ObjectCount, -1);
    }
    a->pi_PlayMode = kPlayStopAtEnd;
    a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 0;
    return a;
  }

  // The disk arrangement preloaded and started from its beginning; null
  // (and a failure) when it does not start.
  ProjektInfo* StartDiskPlay() {
    ProjektInfo* a = DiskArrangement();
    if (a == nullptr || PreLoadPlay(a, 1.0, 1) != 1) {
      ADD_FAILURE() << "the arrangement does not preload";
      return nullptr;
    }
    StartPreLoadedPlay(a, 0);
    return a;
  }

  // Hands the device's next buffer back and refills it on this thread.
  Cost Refill() {
    clock_->Advance(kBuffer);
    Cost c;
    {
      testing::RealtimeScope rt;
      EXPECT_EQ(HandlePlaybackMessage(kMsgBufferDone, 0, 0), 1);
      c.allocations = rt.Allocations();
      c.frees = rt.Frees();
      c.waits = rt.LockWaits();
      c.mutexLocks = rt.MutexLocks();
    }
    return c;
  }

  // The newest buffer the unit mixed, left channel: the sum of the tracks
  // from `at` on (each mono track is heard in both channels), or silence.
  // Counts the frames that are neither. A read the disk cache passed by
  // (its thread held the pages: silence, counted) leaves the sum of the
  // other tracks, which counts as right.
  int WrongFrames(const AudioOutUnit& u, int64_t at, bool* silent) {
    const uint64_t passed = SilencedBlocks().cacheReads.load();
    if (passed != cacheReadsSeen_) {
      cacheReadsSeen_ = passed;
      *silent = false;
      return SumOfSomeTracks(u, at) ? 0 : kBuffer;
    }
    const uint8_t* block = u.renderTargets[u.ringIndex];
    int wrong = 0, quiet = 0;
    for (int i = 0; i < kBuffer; ++i) {
      int16_t v;
      std::memcpy(&v, block + 4 * i, 2);
      int expected = 0;
      for (int t = 0; t < kTracks; ++t) expected += Value(t, at + i);
      if (v == 0) {
        ++quiet;
      } else if (std::abs(v - expected) > kTracks + 1) {
        ++wrong;
      }
    }
    *silent = quiet == kBuffer;
    return wrong;
  }

  // Whether every frame of the newest buffer from `at` is the sum of some
  // of the tracks (none: silence): a read the disk cache passes by is
  // silent, and nothing else is heard.
  static bool SumOfSomeTracks(const AudioOutUnit& u, int64_t at) {
    const uint8_t* block = u.renderTargets[u.ringIndex];
    for (int i = 0; i < kBuffer; ++i) {
      int16_t v;
      std::memcpy(&v, block + 4 * i, 2);
      bool found = false;
      for (int set = 0; set < (1 << kTracks) && !found; ++set) {
        int expected = 0;
        for (int t = 0; t < kTracks; ++t) {
          if ((set >> t) & 1) expected += Value(t, at + i);
        }
        found = std::abs(v - expected) <= kTracks + 1;
      }
      if (!found) return false;
    }
    return true;
  }

  std::shared_ptr<audio::ManualWaveClock> clock_ = std::make_shared<audio::ManualWaveClock>();
  std::string folder_;
  uint64_t cacheReadsSeen_ = SilencedBlocks().cacheReads.load();
};

TEST_F(RefillNeverWaits, EveryBufferFromTheFirstStreamsWithoutAllocatingFreeingOrWaiting) {
  ProjektInfo* a = DiskArrangement();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
  ASSERT_TRUE(GetDiskCacheInfo().active);
  StartPreLoadedPlay(a, 0);
  const AudioOutUnit& u = OutputUnits()[0];
  const uint64_t refillsBefore = SilencedBlocks().refills.load();
  for (int k = 0; k < 40 && Playback().playing.load() != 0; ++k) {
    ASSERT_TRUE(WaitDiskCacheIdle(2000));
    const Cost c = Refill();
    EXPECT_EQ(c.allocations, 0u) << "buffer " << k;
    EXPECT_EQ(c.frees, 0u) << "buffer " << k;
    EXPECT_EQ(c.waits, 0u) << "buffer " << k;
    bool silent = false;
    EXPECT_EQ(WrongFrames(u, u.renderPosition - kBuffer, &silent), 0) << "buffer " << k;
    EXPECT_FALSE(silent) << "buffer " << k;
  }
  EXPECT_EQ(GetDiskCacheInfo().misses, 0);
  EXPECT_EQ(SilencedBlocks().refills.load(), refillsBefore);
}

// A buffer handed back while an edit holds the refill lock goes to the
// device as silence at once; the play stands where it was and the next
// buffer after the edit goes on from there.
TEST_F(RefillNeverWaits, ABufferDuringAnEditIsSilenceAndThePlayGoesOnWhereItStood) {
  ProjektInfo* a = StartDiskPlay();
  ASSERT_NE(a, nullptr);
  const AudioOutUnit& u = OutputUnits()[0];
  ASSERT_TRUE(WaitDiskCacheIdle(2000));
  (void)Refill();
  const int64_t stood = u.renderPosition;
  const uint64_t silencedBefore = SilencedBlocks().refills.load();
  const auto silentSlots = [&] {
    int n = 0;
    for (int slot = 0; slot < u.bufferCount; ++slot) {
      bool quiet = true;
      for (int i = 0; i < u.bufferBytes && quiet; ++i) quiet = u.data[slot][i] == 0;
      n += quiet;
    }
    return n;
  };
  ASSERT_EQ(silentSlots(), 0);
  std::atomic<bool> holding{false}, release{false};
  std::thread edit([&] {
    PlayBufferLock lock(1);
    holding = true;
    while (!release.load()) std::this_thread::sleep_for(100us);
  });
  while (!holding.load()) std::this_thread::yield();
  const Cost c = Refill();
  release = true;
  edit.join();
  EXPECT_EQ(c.waits, 0u);
  EXPECT_EQ(c.allocations, 0u);
  EXPECT_EQ(SilencedBlocks().refills.load(), silencedBefore + 1);
  EXPECT_EQ(u.renderPosition, stood);
  EXPECT_EQ(silentSlots(), 1);  // the one buffer sent during the edit
  ASSERT_TRUE(WaitDiskCacheIdle(2000));
  (void)Refill();
  EXPECT_EQ(u.renderPosition, stood + kBuffer);
  bool silent = true;
  EXPECT_EQ(WrongFrames(u, stood, &silent), 0);
  EXPECT_FALSE(silent);
}

// The user-interface thread edits while the arrangement plays, holding the
// refill lock as a track-list edit or an undo does, and the cache's status
// display reads the cache's state again and again while it streams the
// sources. No buffer waits, allocates or frees; each is the arrangement's
// sum, or without a read the cache passed by, or silent while an edit held
// the lock; and the play goes on where it stood.
TEST_F(RefillNeverWaits, EditsOnAnotherThreadNeverMakeARefillWait) {
  ProjektInfo* a = StartDiskPlay();
  ASSERT_NE(a, nullptr);
  const AudioOutUnit& u = OutputUnits()[0];
  const uint64_t silencedBefore = SilencedBlocks().refills.load();
  std::atomic<bool> stop{false};
  std::atomic<int> edits{0};
  std::thread editor([&] {
    while (!stop.load()) {
      {
        PlayBufferLock edit(1);
        std::this_thread::sleep_for(200us);
      }
      std::this_thread::sleep_for(800us);
      edits.fetch_add(1);
    }
  });
  std::thread display([&] {
    while (!stop.load()) (void)GetDiskCacheInfo();
  });
  Cost total;
  int buffers = 0, mixed = 0, wrong = 0;
  int64_t last = u.renderPosition;
  for (; buffers < 60 && Playback().playing.load() != 0; ++buffers) {
    // The device's pace, scaled down: the edits fall between and into refills.
    std::this_thread::sleep_for(400us);
    ASSERT_TRUE(WaitDiskCacheIdle(2000));
    const Cost c = Refill();
    total.allocations += c.allocations;
    total.frees += c.frees;
    total.waits += c.waits;
    // A silenced refill leaves the position; a mixed one moves it a buffer on.
    const int64_t now = u.renderPosition;
    if (now != last && now != last + kBuffer) ++wrong;
    if (now == last + kBuffer) {
      ++mixed;
      if (!SumOfSomeTracks(u, last)) ++wrong;
    }
    last = now;
  }
  stop = true;
  editor.join();
  display.join();
  EXPECT_GT(edits.load(), 5);
  EXPECT_EQ(buffers, 60);
  EXPECT_EQ(total.allocations, 0u);
  EXPECT_EQ(total.frees, 0u);
  EXPECT_EQ(total.waits, 0u);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(mixed, 0);
  // The edits were met (a run that never met one proves nothing).
  EXPECT_GT(SilencedBlocks().refills.load(), silencedBefore);
}

// The lead unit reads the device's position once a buffer. That read takes
// no mutex, and while the user-interface thread holds the device lock (an
// open, reset or close) the refill does not wait for it: the clock counts
// on by one buffer and the play goes on.
TEST_F(RefillNeverWaits, TheDevicePositionReadTakesNoLockAndABusyDeviceCountsOnByABuffer) {
  ProjektInfo* a = StartDiskPlay();
  ASSERT_NE(a, nullptr);
  AudioOutUnit& u = OutputUnits()[0];
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(WaitDiskCacheIdle(2000));
    (void)Refill();
  }
  {
    audio::WaveTime t;
    testing::RealtimeScope rt;
    ASSERT_EQ(IO_GetOutputPosition(&u, &t), audio::kWaveNoError);
    EXPECT_EQ(rt.MutexLocks(), 0u);
    EXPECT_EQ(rt.Violations(), 0u);
    EXPECT_GT(t.value, 0u);
  }

  std::atomic<bool> held{false}, release{false};
  std::thread ui([&] {
    std::lock_guard lock(DeviceLock());
    held = true;
    while (!release.load()) std::this_thread::sleep_for(1ms);
  });
  while (!held.load()) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(WaitDiskCacheIdle(2000));
  const int64_t before = Playback().lastDevicePosition.load();
  const Cost c = Refill();
  const int64_t after = Playback().lastDevicePosition.load();
  release = true;
  ui.join();
  EXPECT_EQ(c.waits, 0u);
  EXPECT_EQ(after, before + u.framesPerBuffer);
  bool silent = true;
  EXPECT_EQ(WrongFrames(u, u.renderPosition - kBuffer, &silent), 0);
  EXPECT_FALSE(silent);
}

// Messages of `message` the main frame was posted so far.
std::size_t Posted(const platform::ScriptedUserBridge& bridge, uint32_t message) {
  std::size_t n = 0;
  for (const auto& q : bridge.Questions()) n += q.kind == platform::ScriptedUserBridge::Asked::kPosted && q.message == message;
  return n;
}

// A refill takes no mutex, free or not: the next time the thread that holds
// it may be the user-interface thread mid-edit. That covers the mailbox the
// buffer comes back through, the device write and the status text the
// refill posts to the main frame (the buffers pane, when its count changes).
TEST_F(RefillNeverWaits, ARefillTakesNoMutexOfItsOwn) {
  ProjektInfo* a = StartDiskPlay();
  ASSERT_NE(a, nullptr);
  const AudioOutUnit& u = OutputUnits()[0];
  int quiet = 0;
  for (int k = 0; k < 24 && Playback().playing.load() != 0; ++k) {
    ASSERT_TRUE(WaitDiskCacheIdle(2000));
    const std::size_t statusBefore = Posted(bridge_->bridge, kMsgStatusText);
    const Cost c = Refill();
    const std::size_t statuses = Posted(bridge_->bridge, kMsgStatusText) - statusBefore;
    EXPECT_EQ(c.mutexLocks, 0u) << "buffer " << k << ", posts " << statuses;
    EXPECT_EQ(c.allocations + c.frees + c.waits, 0u) << "buffer " << k;
    quiet += statuses == 0;
    bool silent = true;
    EXPECT_EQ(WrongFrames(u, u.renderPosition - kBuffer, &silent), 0) << "buffer " << k;
    EXPECT_FALSE(silent) << "buffer " << k;
  }
  EXPECT_GT(quiet, 20);
}

// The file device at the sample rate's pace on a thread of its own: it
// sleeps between its steps and each write wakes it. The refills on this
// thread take no mutex of their own all through the play (neither the
// write nor the wake), and the file holds the arrangement's sum.
TEST_F(RefillNeverWaits, ThePlayIntoTheFileDeviceTakesNoMutexAndWritesTheMix) {
  const std::string played = folder_ + "/played.wav";
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kRealTime;
  audio::SetWaveDevices({{audio::MakeFileOutput(played, o)}, {audio::MakeNullInput()}});
  audio::SetTimeSource(nullptr);
  ProjektInfo* a = StartDiskPlay();
  ASSERT_NE(a, nullptr);
  const AudioOutUnit& u = OutputUnits()[0];
  const uint64_t cacheReadsBefore = SilencedBlocks().cacheReads.load();
  Cost total;
  std::size_t posts = 0;
  int refills = 0;
  constexpr int kRefills = 20;  // about two seconds
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (refills < kRefills && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(WaitDiskCacheIdle(2000));
    const int64_t at = u.renderPosition;
    const std::size_t statusBefore = Posted(bridge_->bridge, kMsgStatusText);
    Cost c;
    {
      testing::RealtimeScope rt;
      (void)HandlePlaybackMessage(kMsgBufferDone, 0, 0);
      c.allocations = rt.Allocations();
      c.frees = rt.Frees();
      c.waits = rt.LockWaits();
      c.mutexLocks = rt.MutexLocks();
    }
    const std::size_t statuses = Posted(bridge_->bridge, kMsgStatusText) - statusBefore;
    if (u.renderPosition == at) {
      std::this_thread::sleep_for(1ms);
      continue;
    }
    ++refills;
    total.allocations += c.allocations;
    total.frees += c.frees;
    total.waits += c.waits;
    total.mutexLocks += c.mutexLocks;
    posts += statuses;
  }
  ASSERT_EQ(refills, kRefills);
  const int64_t rendered = u.renderPosition;
  StopPlayback(0x3);
  ResetAllAudioOutUnits(nullptr);
  CloseAllAudioOutUnits();  // the file is complete once its device closes
  EXPECT_EQ(total.mutexLocks, 0u) << "with " << posts << " posts";
  EXPECT_EQ(total.allocations, 0u);
  EXPECT_EQ(total.frees, 0u);
  EXPECT_EQ(total.waits, 0u);

  // What the device wrote: stereo 16-bit, each frame the sum of the tracks.
  std::FILE* f = std::fopen(played.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes(1 << 22);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  audio::WaveFileLayout layout;
  ASSERT_TRUE(audio::ParseWaveFileHeader(bytes.data(), bytes.size(), &layout));
  ASSERT_EQ(layout.format.channels, 2);
  ASSERT_EQ(layout.format.bitsPerSample, 16);
  ASSERT_EQ(SilencedBlocks().cacheReads.load(), cacheReadsBefore) << "a read the cache passed by leaves a gap";
  const int64_t frames = static_cast<int64_t>(layout.dataBytes / 4);
  // The device played up to the buffers still queued at the stop.
  ASSERT_GE(frames, rendered - (kUnitRingSize + 1) * kBuffer);
  ASSERT_LE(frames, rendered);
  int64_t wrong = 0;
  // The first buffer fades in.
  for (int64_t i = kBuffer; i < frames; ++i) {
    int expected = 0;
    for (int t = 0; t < kTracks; ++t) expected += Value(t, i);
    for (int side = 0; side < 2; ++side) {
      int16_t v;
      std::memcpy(&v, bytes.data() + layout.dataOffset + 4 * i + 2 * side, 2);
      wrong += std::abs(v - expected) > kTracks + 1;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Scrubbing: the scrub follower sets the play speed as each buffer comes
// back, on the refilling thread. The stage's resample container is made and
// given its factor by the user-interface thread, which the refill asks
// through the main frame; the refill itself takes no mutex and allocates
// nothing, at the speeds a shuttle gives (2 down to about 1.4).
TEST_F(RefillNeverWaits, ScrubbingHandsTheStageSpeedToTheUserInterfaceThread) {
  FactoryBindingsGuard bindings;
  RegisterAudioEffectConstructor(kResampleContainer, &MakeCountingEffectAs);
  ProjektInfo* a = StartDiskPlay();
  ASSERT_NE(a, nullptr);
  AudioOutUnit& u = OutputUnits()[0];
  // A pane 1000 pixels wide over the arrangement; the mouse at 600 asks
  // for twice the speed (a quarter of the pane is speed 1) while the play
  // stands at the start.
  GetTrack(a, 0)->si_Views[0] = ViewMapping{0, 0, 1000, 99, 32767.0f, -32768.0f, 0, kFrames};
  GetScrubHooks().mouseInWindow = [](ProjektInfo*, int* x, int* y) {
    *x = 600;
    *y = 10;
    return true;
  };
  PublishScrubView(a);
  MouseScrubState* scrub = GetMouseScrubState(1);
  scrub->type = 0;
  scrub->mode = 0;  // shuttle
  SetScrubActive(1);

  int stageRequests = 0;
  for (int k = 0; k < 12 && Playback().playing.load() != 0; ++k) {
    ASSERT_TRUE(WaitDiskCacheIdle(2000));
    const std::size_t before = bridge_->bridge.Questions().size();
    const Cost c = Refill();
    const std::vector<platform::ScriptedUserBridge::Asked> asked = bridge_->bridge.Questions();
    // The refill posts (the speed text at every buffer, the stage
    // request) and takes no mutex for it; the returned buffer was posted
    // by the device thread before.
    uint64_t refillPosts = 0;
    bool asksForStage = false;
    for (std::size_t i = before; i < asked.size(); ++i) {
      const bool returned = asked[i].message == kMsgBufferDone && asked[i].wParam != kStageSpeedChanged;
      refillPosts += !returned;
      asksForStage |= asked[i].message == kMsgBufferDone && asked[i].wParam == kStageSpeedChanged;
    }
    EXPECT_GE(refillPosts, 1u) << "buffer " << k;
    EXPECT_EQ(c.mutexLocks, 0u) << "buffer " << k;
    EXPECT_EQ(c.allocations + c.frees + c.waits, 0u) << "buffer " << k;
    const double speed = GetPlaySpeed();
    EXPECT_GT(std::fabs(speed - 1.0), 0.3) << "buffer " << k;
    if (k == 0) {
      EXPECT_TRUE(asksForStage);
      EXPECT_EQ(u.beatMarkerEffect, nullptr) << "made on the refilling thread";
    }
    if (!asksForStage) continue;
    ++stageRequests;
    // The main frame's turn: the stage takes the speed now current.
    EXPECT_EQ(HandlePlaybackMessage(kMsgBufferDone, kStageSpeedChanged, 0), 1);
    auto* container = static_cast<CAudioEffect*>(u.beatMarkerEffect);
    ASSERT_NE(container, nullptr) << "buffer " << k;
    EXPECT_FLOAT_EQ(container->GetParameterValueById(0), static_cast<float>(std::fabs(speed))) << "buffer " << k;
  }
  // A request stands until the main frame takes it: one per buffer at most.
  EXPECT_GT(stageRequests, 3);
  SetScrubActive(0);
  ResetMouseScrub();
  GetScrubHooks() = ScrubHooks{};
  SetPlaySpeed(1.0);
}

// What the playback thread had done at each buffer's mix, read where the
// mix hands its played segments on: the thread's own counts before and
// after the sink's work, and the posts the main frame had by then.
struct CycleMark {
  uint64_t mutexLocksIn = 0, mutexLocksOut = 0, allocationsIn = 0, allocationsOut = 0;
  std::size_t posts = 0;
};
std::array<CycleMark, 64> g_marks;
std::atomic<int> g_markCount{0};
platform::ScriptedUserBridge* g_markBridge = nullptr;

void MarkingSink(AudioOutUnit* unit, int64_t start, int64_t length) {
  CycleMark m;
  m.mutexLocksIn = testing::ThreadMutexLocks();
  m.allocationsIn = testing::ThreadAllocations();
  if (length > 0) RecordPlayPositionEvents(unit, start, static_cast<int>(length));
  std::size_t posts = 0;
  for (const auto& q : g_markBridge->Questions()) posts += q.kind == platform::ScriptedUserBridge::Asked::kPosted;
  m.posts = posts;
  m.mutexLocksOut = testing::ThreadMutexLocks();
  m.allocationsOut = testing::ThreadAllocations();
  const int i = g_markCount.load();
  if (i < static_cast<int>(g_marks.size())) g_marks[static_cast<std::size_t>(i)] = m;
  g_markCount.store(i + 1);
}

// The program's own route: the device's callback hands each buffer to the
// playback thread, which refills it. From one buffer's mix to the next the
// thread takes no mutex (neither to take the buffer from its queue nor to
// sleep until the next one, nor for the messages it posts to the main
// frame) and allocates nothing.
TEST_F(RefillNeverWaits, ThePlaybackThreadGoesFromBufferToBufferWithoutAMutex) {
  g_markBridge = &bridge_->bridge;
  g_markCount = 0;
  SetPlayedSegmentSink(&MarkingSink);
  ASSERT_EQ(StartPlaybackThread(), 1);
  struct Stop {
    ~Stop() {
      StopPlaybackThread();
      SetPlayedSegmentSink(nullptr);
    }
  } stop;
  ProjektInfo* a = StartDiskPlay();
  ASSERT_NE(a, nullptr);
  const AudioOutUnit& u = OutputUnits()[0];
  for (int k = 0; k < 24 && Playback().playing.load() != 0; ++k) {
    ASSERT_TRUE(WaitDiskCacheIdle(2000));
    const int64_t at = u.renderPosition;
    clock_->Advance(kBuffer);
    WaitPlaybackIdle(2000);
    ASSERT_EQ(u.renderPosition, at + kBuffer) << "buffer " << k;
  }
  // The preloaded buffers were mixed on this thread; the rest on the
  // playback thread, each cycle from one mark's end to the next's start.
  const int marks = std::min<int>(g_markCount.load(), static_cast<int>(g_marks.size()));
  int cycles = 0;
  for (int i = u.bufferCount + 1; i < marks; ++i) {
    const CycleMark& before = g_marks[static_cast<std::size_t>(i - 1)];
    const CycleMark& now = g_marks[static_cast<std::size_t>(i)];
    EXPECT_EQ(now.mutexLocksIn - before.mutexLocksOut, 0u) << "buffer " << i << ", posts " << now.posts - before.posts;
    EXPECT_EQ(now.allocationsIn - before.allocationsOut, 0u) << "buffer " << i;
    ++cycles;
  }
  EXPECT_GE(cycles, 20);
}

}  // namespace
}  // namespace rx
