#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "effects/compute/audible_buffer.h"
#include "engine/core/pools.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/edit_notify.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_slots.h"
#include "engine/import/sampledata.h"
#include "engine/output/play_range.h"
#include "engine/playback/io_interface.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_options.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/preview_hold.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/playback_setup.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/playback/cursor_preview.h"
#include "engine/mixing/plugin_block.h"
#include "platform/audio/wave_device.h"
#include "engine/periphery/periph_cmsync.h"
#include "platform/audio/wave_file.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

std::atomic<uint32_t> g_now{1000};
std::atomic<uint32_t> g_step{0};
uint32_t FakeTime() { return g_now.fetch_add(g_step.load()); }

int16_t Value(int64_t frame) { return static_cast<int16_t>(frame % 20000 + 100); }

// The bytes in a new file in the scratch folder named after `stem`; its path (empty on failure).
std::string WriteTempFile(const char* stem, const std::vector<uint8_t>& bytes) {
  std::string path = rx::ScratchFolder() + "/" + stem + "-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return ok ? path : std::string();
}

// The transport on a manually clocked null device (with faults a test may
// switch on), a stereo memory project, and the main frame's messages.
class Transport : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    bridge_->bridge.SetHasMainWindow(true);
    audio::NullDeviceOptions o;
    o.pacing = audio::WavePacing::kManual;
    o.clock = clock_;
    audio::SetWaveDevices({{audio::WithFaults(audio::MakeNullOutput(o), faults_)}, {audio::MakeNullInput(o)}});
    SysBase->sb_WaveOutDevices = 1;
    GetTransportSettings() = TransportSettings{};
    GetTransportSettings().flags2 = 0x200;  // 16-bit unless a case asks for more
    g_now = 1000;
    g_step = 0;
    audio::SetTimeSource(&FakeTime);
    ResetPlaySpeedControl();
    PlaybackGlobals& g = Playback();
    g.ftil = 0;
    g.playing = 0;
    g.abortRequest = 0;
    g.spaceStarted = false;
  }
  void TearDown() override {
    StopPlayback(0x3);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    StopPlaybackThread();
    SetCachedProjekt(nullptr);
    GetDiskCacheSettings() = DiskCacheSettings{};
    audio::SetTimeSource(nullptr);
    audio::SetWaveDevices({});
    GetTransportSettings() = TransportSettings{};
    ProjectTest::TearDown();
  }

  ProjektInfo* Project(int64_t frames = 200000) {
    ProjektInfo* p = Wave("t", frames, 44100, 16, kSiRam, 2);
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s != nullptr; s = ListNextAs(s)) {
      for (int64_t i = 0; i < frames;) {
        BlockEntry* b = FindBlockForSample(s, i);
        for (; i < b->be_EndSample; ++i) {
          const int16_t v = Value(i);
          std::memcpy(b->be_Memory + 2 * (i - b->be_FirstSample), &v, 2);
        }
      }
    }
    return p;
  }

  // A one-track arrangement of `frames` whose one object plays the wave
  // project from its start.
  ProjektInfo* ArrangementOf(ProjektInfo* wave, int64_t frames) {
    NewProjectRequest r;
    r.kind = kProjektVirtual;
    r.length = frames;
    r.channels = 1;
    r.name = "arr";
    r.folder = Folder();
    ProjektInfo* a = CreateProjekt(&r);
    if (a == nullptr) return nullptr;
    SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    o->ple_PI = wave;
    o->ple_SI = ListFirstAs<SampleInfo>(&wave->pi_Samples);
    LockSample(o->ple_SI);
    o->ple_EndZeit = o->ple_EffEndZeit = o->ple_SourceEnd = frames;
    ListAddTail(&track->si_Objects, &o->node, &track->si_ObjectCount, -1);
    return a;
  }

  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& q : bridge_->bridge.Questions()) {
      if (q.kind != platform::ScriptedUserBridge::Asked::kPosted) out.push_back(q.text);
    }
    return out;
  }

  int16_t Sample(const AudioOutUnit& u, int slot, int frame, int channel) {
    int16_t v;
    std::memcpy(&v, u.data[slot] + 4 * frame + 2 * channel, 2);
    return v;
  }

  std::shared_ptr<audio::ManualWaveClock> clock_ = std::make_shared<audio::ManualWaveClock>();
  std::shared_ptr<audio::WaveFaults> faults_ = std::make_shared<audio::WaveFaults>();
};

TEST_F(Transport, PreloadQueuesTheRingPausedWithAFadedFirstBuffer) {
  ProjektInfo* p = Project();
  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  const AudioOutUnit& u = OutputUnits()[0];
  EXPECT_EQ(u.state.load(), kUnitPreloaded);
  EXPECT_EQ(u.queued.load(), 4);
  EXPECT_EQ(u.dataBytes, 33768);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(u.headers[i].bufferLength, 16384u);
    EXPECT_EQ(u.headers[i].flags & (audio::kWhdrInQueue | audio::kWhdrPrepared), audio::kWhdrInQueue | audio::kWhdrPrepared);
  }
  // Paused: time passes, nothing plays.
  clock_->Advance(4096);
  EXPECT_EQ(u.queued.load(), 4);
  // 3 ms at 44.1 kHz: 132 frames fade in, the rest is untouched.
  EXPECT_EQ(Sample(u, 0, 0, 0), 0);
  EXPECT_LT(Sample(u, 0, 131, 0), Value(131));
  EXPECT_GT(Sample(u, 0, 131, 0), 0);
  EXPECT_EQ(Sample(u, 0, 132, 0), Value(132));
  EXPECT_EQ(Sample(u, 1, 0, 1), Value(4096));  // no fade after the first buffer
}

// Option 8 of the shell's table ("NoPlayStartStopFades") leaves the first
// buffer whole; the engine asks for it through the shell's hook, so without
// the hook, or with only other options on, the first buffer fades in.
int g_optionId = -1;
int OptionOn(int id) { return id == g_optionId ? 1 : 0; }

TEST_F(Transport, TheFirstBufferFadesInUnlessTheOptionSaysNo) {
  const struct Case {
    const char* what;
    bool hooks;
    int optionOn;
    bool fades;
  } cases[] = {
      {"no hooks", false, -1, true},
      {"the option off", true, -1, true},
      {"another option on", true, 65, true},
      {"the option on", true, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_optionId = c.optionOn;
    struct Hooks {
      explicit Hooks(bool on) { SetShellStateHooks(on ? ShellStateHooks{&OptionOn, nullptr} : ShellStateHooks{}); }
      ~Hooks() { SetShellStateHooks({}); }
    } hooks(c.hooks);
    ASSERT_EQ(PreLoadPlay(Project(), 1.0, 1), 1);
    const AudioOutUnit& u = OutputUnits()[0];
    if (c.fades) {
      EXPECT_EQ(Sample(u, 0, 0, 0), 0);
      EXPECT_LT(Sample(u, 0, 100, 1), Value(100));
    } else {
      EXPECT_EQ(Sample(u, 0, 0, 0), Value(0));
      EXPECT_EQ(Sample(u, 0, 100, 1), Value(100));
    }
    EXPECT_EQ(Sample(u, 0, 132, 0), Value(132));
    StopPlayback(0x3);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
  }
}

TEST_F(Transport, AnArrangementPlaysThroughTheMixToItsEnd) {
  ProjektInfo* wave = Project(20000);
  ProjektInfo* a = ArrangementOf(wave, 20000);
  ASSERT_NE(a, nullptr);
  a->pi_PlayMode = kPlayStopAtEnd;
  ASSERT_EQ(StartPlaybackThread(), 1);
  ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
  const AudioOutUnit& u = OutputUnits()[0];
  ASSERT_NE(u.mixBuffer, nullptr);
  // The left channel of the wave sounds in both channels of the mix.
  EXPECT_NEAR(Sample(u, 1, 0, 0), Value(4096), 1);  // dither moves at most one step
  EXPECT_NEAR(Sample(u, 1, 0, 1), Value(4096), 1);
  StartPreLoadedPlay(a, 0);
  for (int i = 0; i < 10 && Playback().playing.load() != 0; ++i) {
    clock_->Advance(4096);
    WaitPlaybackIdle(2000);
  }
  EXPECT_EQ(Playback().endOfRange.load(), 1);
  StopPlayback(0x3);
}

// Every play starts its plug-ins afresh: the track's slot objects, its slot
// table and the master's table are reset once per preload, before the host
// sees the first block.
TEST_F(Transport, APlayResetsThePluginsBeforeTheirFirstBlock) {
  static std::vector<std::string> events;
  static int pre = 0, post = 0, table = 0, masterTable = 0;
  events.clear();
  PluginBlockHost host;
  host.processSlot = [](void* slot, void*, int32_t, bool) {
    events.push_back(slot == &pre ? "run pre" : "run post");
    return false;
  };
  host.resetSlot = [](void* slot) { events.push_back(slot == &pre ? "reset pre" : "reset post"); };
  host.resetSlotTable = [](void* t) { events.push_back(t == &table ? "reset table" : "reset master"); };
  SetPluginBlockHost(host);

  ProjektInfo* wave = Project(20000);
  ProjektInfo* a = ArrangementOf(wave, 20000);
  ASSERT_NE(a, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
  TrackMixSettings& m = track->si_MixSettings;
  m.pluginPre = &pre;
  m.pluginPost = &post;
  m.dxChain = &table;
  m.flags |= kTrackPluginsOn;
  MasterMixState* master = GetMasterMixState(a, true);
  ASSERT_NE(master, nullptr);
  master->dxChain = reinterpret_cast<PluginSlotTable*>(&masterTable);
  a->pi_PlayMode = kPlayStopAtEnd;
  ASSERT_EQ(StartPlaybackThread(), 1);
  for (int play = 0; play < 2; ++play) {
    events.clear();
    ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1) << play;
    ASSERT_GE(events.size(), 5u) << play;
    const std::vector<std::string> first(events.begin(), events.begin() + 4);
    EXPECT_EQ(first, (std::vector<std::string>{"reset pre", "reset post", "reset table", "reset master"})) << play;
    EXPECT_EQ(std::count(events.begin(), events.end(), "reset pre"), 1) << play;
    EXPECT_EQ(events[4], "run pre") << play;
    StopPlayback(0x3);
  }
  SetPluginBlockHost(PluginBlockHost{});
  m.pluginPre = m.pluginPost = m.dxChain = nullptr;
  master->dxChain = nullptr;
}

// An arrangement routed to two output pairs plays through one unit per
// pair, each on the device of its index; the first keeps the clock.
TEST_F(Transport, AnArrangementWithTwoOutputsPlaysThroughAUnitPerOutput) {
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kManual;
  o.clock = clock_;
  audio::SetWaveDevices({{audio::MakeNullOutput(o), audio::MakeNullOutput(o)}, {audio::MakeNullInput(o)}});
  SysBase->sb_WaveOutDevices = 2;
  ProjektInfo* a = Arrangement("two", 2, 44100, 200000);
  // A unit is opened for a pair that a track plays on.
  ListLastAs<SampleInfo>(&a->pi_Samples)->si_OutputNumber = 1;
  SetProjectOutputCount(a, 2);
  // Track 0 sounds the wave from its start, track 1 from 1000 frames in.
  ProjektInfo* wave = Project();
  int64_t in = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t != nullptr; t = ListNextAs(t), in += 1000) {
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    o->ple_PI = wave;
    o->ple_SI = ListFirstAs<SampleInfo>(&wave->pi_Samples);
    LockSample(o->ple_SI);
    o->ple_SourceOffset = in;
    o->ple_EndZeit = o->ple_EffEndZeit = 100000;
    o->ple_SourceEnd = in + 100000;
    ListAddTail(&t->si_Objects, &o->node, &t->si_ObjectCount, -1);
  }
  ASSERT_EQ(StartPlaybackThread(), 1);
  ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
  EXPECT_EQ(Playback().outputUnitMode.load(), 1);
  const AudioOutUnit& u0 = OutputUnits()[0];
  const AudioOutUnit& u1 = OutputUnits()[1];
  // Each unit's output holds its own track alone.
  EXPECT_NEAR(Sample(u0, 1, 0, 0), Value(4096), 1);  // dither moves at most one step
  EXPECT_NEAR(Sample(u1, 1, 0, 0), Value(4096 + 1000), 1);
  EXPECT_NEAR(Sample(u1, 1, 0, 1), Value(4096 + 1000), 1);
  EXPECT_EQ(u0.state.load(), kUnitPreloaded);
  EXPECT_EQ(u1.state.load(), kUnitPreloaded);
  EXPECT_EQ(u0.lead, 1);
  EXPECT_EQ(u1.lead, 0);
  EXPECT_EQ(u1.deviceSlot, 1);
  StartPreLoadedPlay(a, 0);
  EXPECT_EQ(u0.state.load(), kUnitStarted);
  EXPECT_EQ(u1.state.load(), kUnitStarted);
  for (int i = 0; i < 3; ++i) {
    clock_->Advance(4096);
    WaitPlaybackIdle(2000);
  }
  EXPECT_GT(u1.renderedTotal, u1.framesPerBuffer * u1.bufferCount) << "the second unit is refilled too";
  StopPlayback(0x3);
  EXPECT_NE(u0.state.load(), kUnitStarted);
  EXPECT_NE(u1.state.load(), kUnitStarted);
}

// An arrangement of a disk wave streams through the disk cache from the
// play start; stopping the play ends the streaming.
TEST_F(Transport, AnArrangementPlayStreamsThroughTheDiskCache) {
  constexpr uint32_t kFlagsDiskCacheStreams = 0x10000000;
  std::string folder = rx::ScratchFolder() + "/rx_play_XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const int64_t frames = 60000;
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = frames;
  r.flags = kSiDisk | kSiWaveFile;
  r.channels = 1;
  r.name = "d.wav";
  r.folder = folder + "/";
  ProjektInfo* wave = CreateProjekt(&r);
  ASSERT_NE(wave, nullptr);
  std::vector<int16_t> v(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) v[static_cast<size_t>(i)] = Value(i);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(wave, 0), 0, v.data(), frames * 2));
  FreeAllPagesForProjekt(wave);

  ProjektInfo* a = Arrangement("arr", 1, 44100, frames);
  a->pi_Length = frames;
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  o->ple_PI = wave;
  o->ple_SI = GetProjektSample(wave, 0);
  LockSample(o->ple_SI);
  o->ple_EndZeit = o->ple_EffEndZeit = o->ple_SourceEnd = frames;
  o->ple_Stretch = 1.0f;
  SampleInfo* track = GetTrack(a, 0);
  ListAddTail(&track->si_Objects, &o->node, &track->si_ObjectCount, -1);
  a->pi_PlayMode = kPlayStopAtEnd;
  a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 8192;  // the cursor

  ASSERT_EQ(StartPlaybackThread(), 1);
  ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
  DiskCacheInfo info = GetDiskCacheInfo();
  EXPECT_TRUE(info.active);
  EXPECT_EQ(info.cachedProject, a);
  EXPECT_EQ(info.preloadEnd - 8192, 2 * 4 * 4096);  // the play starts at the cursor
  EXPECT_NE(GetTransportSettings().flags & kFlagsDiskCacheStreams, 0u);
  const AudioOutUnit& u = OutputUnits()[0];
  EXPECT_NEAR(Sample(u, 1, 0, 0), Value(8192 + 4096), 1);
  StartPreLoadedPlay(a, 0);
  for (int i = 0; i < 20 && Playback().playing.load() != 0; ++i) {
    ASSERT_TRUE(WaitDiskCacheIdle(2000));
    clock_->Advance(4096);
    WaitPlaybackIdle(2000);
  }
  info = GetDiskCacheInfo();
  EXPECT_EQ(info.misses, 0);
  EXPECT_GT(info.fills, 0);
  StopPlayback(0x3);
  EXPECT_FALSE(GetDiskCacheInfo().active);

  // A play that need not preload still streams; a cache switched off does not.
  ASSERT_EQ(PreLoadPlay(a, 1.0, 0x10001), 1);
  EXPECT_TRUE(GetDiskCacheInfo().active);
  StopPlayback(0x3);
  GetDiskCacheSettings().deactivated = true;
  ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
  EXPECT_FALSE(GetDiskCacheInfo().active);
  EXPECT_EQ(GetTransportSettings().flags & kFlagsDiskCacheStreams, 0u);
  StopPlayback(0x3);
  SetCachedProjekt(nullptr);
  std::filesystem::remove_all(folder);
}

TEST_F(Transport, RefillsThroughThePlaybackThreadAndKeepsThePosition) {
  ProjektInfo* p = Project();
  ASSERT_EQ(StartPlaybackThread(), 1);
  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  StartPreLoadedPlay(p, 0);
  clock_->Advance(4096);
  WaitPlaybackIdle(2000);
  const AudioOutUnit& u = OutputUnits()[0];
  EXPECT_EQ(u.playPosition.load(), 4096);
  EXPECT_EQ(GetPlayPosition(p, 0), 4096);
  EXPECT_EQ(u.queued.load(), 4);
  EXPECT_EQ(Sample(u, 0, 0, 0), Value(4 * 4096));  // slot 0 now holds the fifth buffer
  EXPECT_EQ(DroppedBufferCount(), 0);
  StopPlayback(0x8);
  EXPECT_EQ(Playback().playing.load(), 0);
  EXPECT_EQ(GetCursorPosition(p), 4096);
}

// Closing the project that plays ends its play: the units would go on
// mixing from tracks that are freed. Closing another one leaves it playing
// (an arrangement takes the windowless waves nothing uses along).
TEST_F(Transport, ClosingThePlayingProjectStopsItsPlayAndOnlyThat) {
  struct Case {
    const char* name;
    bool arrangementPlays;
    bool closePlaying;
  };
  const Case cases[] = {
      {"the playing arrangement", true, true},
      {"the playing wave", false, true},
      {"a wave that does not play", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* wave = Project(200000);
    ProjektInfo* other = Project(200000);
    ProjektInfo* arrangement = ArrangementOf(other, 200000);
    ASSERT_NE(arrangement, nullptr);
    ProjektInfo* playing = c.arrangementPlays ? arrangement : wave;
    ProjektInfo* closed = c.closePlaying ? playing : wave;
    ASSERT_EQ(StartPlaybackThread(), 1);
    ASSERT_EQ(PreLoadPlay(playing, 1.0, 1), 1);
    StartPreLoadedPlay(playing, 0);
    clock_->Advance(4096);
    WaitPlaybackIdle(2000);
    ASSERT_NE(Playback().playing.load(), 0);
    EXPECT_EQ(CloseProjekt(closed, 1), 1);
    for (int i = 0; i < kOutputUnitCount; ++i) {
      const AudioOutUnit& u = OutputUnits()[i];
      if (c.closePlaying) {
        EXPECT_TRUE(u.state.load() == kUnitClosed || u.project != closed) << "unit " << i;
      }
    }
    EXPECT_EQ(Playback().playing.load() != 0, !c.closePlaying);
    // The device goes on asking; nothing may mix from the closed project.
    clock_->Advance(4 * 4096);
    WaitPlaybackIdle(2000);
    if (!c.closePlaying) {
      EXPECT_GT(GetPlayPosition(playing, 0), 4096);
    }
    StopPlayback(0x3);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    CloseAllProjekte(0);
  }
}

TEST_F(Transport, AnUnderrunShowsInTheBufferLine) {
  std::vector<std::string> lines;
  bridge_->bridge.OnPost([&](uint32_t message, uintptr_t pane, intptr_t) {
    if (message == kMsgStatusText && pane == kStatusBuffers) lines.push_back(LastStatusText(kStatusBuffers));
  });
  ProjektInfo* p = Project();
  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  StartPreLoadedPlay(p, 0);
  // Without a playback thread every buffer comes back as message 957.
  clock_->Advance(4 * 4096);
  DispatchPlaybackMessages();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "PlayBuf 4/4  Max 4  Err 1");
  bridge_->bridge.OnPost(nullptr);
  EXPECT_EQ(OutputUnits()[0].queued.load(), 4);
}

TEST_F(Transport, OverloadStopsAfterMoreThanFourUnderruns) {
  GetTransportSettings().flags |= 0x4000000;  // load display
  ProjektInfo* p = Project(400000);
  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  StartPreLoadedPlay(p, 0);
  g_step = 100;  // each refill takes longer than its 92 ms buffer
  for (int round = 0; round < 8 && Playback().abortRequest.load() == 0; ++round) {
    clock_->Advance(4 * 4096);
    DispatchPlaybackMessages();
  }
  EXPECT_NE(Playback().abortRequest.load(), 0);
  EXPECT_GT(OutputUnits()[0].errorCount, 4);
  const std::vector<std::string> texts = Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), ResString(1188));
}

// A device that stops taking buffers while it plays: the first refill that
// cannot be written says so once, the buffers still queued come back
// without a refill or a message of their own, and the stop the main frame
// is asked for brings `playing` back to 0 with nothing left queued.
TEST_F(Transport, ADeviceThatStopsTakingBuffersStopsThePlayOnce) {
  std::vector<std::pair<uint32_t, uintptr_t>> posted;
  bridge_->bridge.OnPost([&](uint32_t message, uintptr_t w, intptr_t) { posted.emplace_back(message, w); });
  ProjektInfo* p = Project();
  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  StartPreLoadedPlay(p, 0);
  ASSERT_EQ(Playback().playing.load(), 1);
  faults_->writesBeforeFailure = 0;
  // Without a playback thread every buffer comes back as message 957.
  clock_->Advance(4 * 4096);
  DispatchPlaybackMessages();
  bridge_->bridge.OnPost(nullptr);
  int writeMessages = 0;
  for (const std::string& t : Texts()) writeMessages += t.rfind("Cannot waveOutWrite()", 0) == 0 ? 1 : 0;
  EXPECT_EQ(writeMessages, 1);
  EXPECT_EQ(OutputUnits()[0].queued.load(), 0);
  int stops = 0;
  for (const auto& [message, w] : posted) {
    if (message != kWmCommand || w != kCmdStopPlay) continue;
    ++stops;
    EXPECT_EQ(HandlePlaybackMessage(message, w, 0), 1);
  }
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(Playback().playing.load(), 0);
  faults_->writesBeforeFailure = -1;
}

TEST_F(Transport, TheSpaceBar) {
  ProjektInfo* p = Project();
  MySpace(p);
  EXPECT_EQ(Playback().playing.load(), 1);
  EXPECT_EQ(Playback().ftil.load(), 1);
  MySpace(p);  // the play-start state stops it
  EXPECT_EQ(Playback().playing.load(), 0);
  EXPECT_EQ(Playback().ftil.load(), 0);
  MySpace(p);  // within 200 ms of the last start: ignored
  EXPECT_EQ(Playback().playing.load(), 0);
  g_now += 250;
  MySpace(p);
  EXPECT_EQ(Playback().playing.load(), 1);
  StopPlayback(0x3);
  Playback().ftil = 2;  // an effect dialog swallows the next press
  g_now += 250;
  MySpace(p);
  EXPECT_EQ(Playback().ftil.load(), 0);
  EXPECT_EQ(Playback().playing.load(), 0);
}

// After an offline render of the arrangement (the units of an export or a
// bounce, which no device starts) the space bar's first press plays: the
// render leaves no play-start state for it to stop.
TEST_F(Transport, TheFirstSpaceAfterAnOfflineRenderPlays) {
  ProjektInfo* p = Project();
  ASSERT_EQ(PrepareBounceUnits(p, 0), 1);
  EXPECT_EQ(Playback().ftil.load(), 0);
  FinishBounceUnits(p);
  g_now += 250;
  MySpace(p);
  EXPECT_EQ(Playback().playing.load(), 1) << "the first press plays";
  StopPlayback(0x3);
}

// An export renders through the play units without a device; once it is
// written the first press of the space bar plays, as it did before it (the
// export left the play-start state behind, and that press only stopped a
// play there was not).
TEST_F(Transport, TheFirstSpaceAfterAnExportPlays) {
  ProjektInfo* wave = Project(20000);
  ProjektInfo* a = ArrangementOf(wave, 20000);
  ASSERT_NE(a, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::string path = Folder() + "/export" + std::to_string(round) + ".wav";
    EXPECT_FALSE(projecttest::MixdownSamples16(a, path).empty());
    g_now += 250;
    MySpace(a);
    EXPECT_EQ(Playback().playing.load(), 1) << "the first press plays";
    g_now += 250;
    MySpace(a);
    EXPECT_EQ(Playback().playing.load(), 0) << "the second stops";
  }
}

// The displays hear every start and stop of the transport, and a start
// clears the marks the last play left on the tracks; a start that fails
// tells them nothing and leaves the marks.
TEST_F(Transport, TheDisplaysHearTheTransportStartAndStop) {
  const EditNotifyHooks saved = GetEditNotifyHooks();
  std::vector<std::pair<ProjektInfo*, int>> heard;
  GetEditNotifyHooks().timeDisplayPlayMode = [&](ProjektInfo* p, int code) { heard.emplace_back(p, code); };
  ProjektInfo* p = Project();
  ProjektInfo* other = Project(1000);
  auto marks = [](ProjektInfo* project) {
    std::vector<uint32_t> out;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) out.push_back(s->si_PlayState);
    return out;
  };
  auto mark = [](ProjektInfo* project) {
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) s->si_PlayState |= 0xE;
  };
  mark(p);
  mark(other);

  ProjektInfo* empty = Project(1000);
  empty->pi_Length = 0;
  mark(empty);
  MySpace(empty);  // cannot be preloaded
  EXPECT_EQ(Playback().playing.load(), 0);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(marks(p), std::vector<uint32_t>(2, 0xE));

  g_now += 250;
  MySpace(p);
  ASSERT_EQ(Playback().playing.load(), 1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::make_pair(p, kPlayStateStart));
  // Every open wave project's tracks, not only those of the one that plays;
  // other bits stay.
  EXPECT_EQ(marks(p), std::vector<uint32_t>(2, 0x2));
  EXPECT_EQ(marks(other), std::vector<uint32_t>(2, 0x2));
  MySpace(p);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], std::make_pair(p, kPlayStateStop));

  struct Case {
    uint32_t flags;
    size_t told;
  };
  for (const Case& c : {Case{0x0, 0}, Case{0x4, 1}}) {
    heard.clear();
    StopPlaybackUnits(c.flags);  // nothing plays: only the flag tells
    ASSERT_EQ(heard.size(), c.told) << c.flags;
    if (c.told != 0) {
      EXPECT_EQ(heard[0], std::make_pair(static_cast<ProjektInfo*>(nullptr), kPlayStateStop));
    }
  }
  GetEditNotifyHooks() = saved;
}

// The effect dialogs' play button: no 200 ms guard, the range may first
// cover the whole project, and the 16-bit request sets its play mode.
TEST_F(Transport, TheEffectDialogsPlayToggle) {
  ProjektInfo* p = Project();
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 1000;
  EXPECT_EQ(PlayFromDialog(p, 1, 1), 1);
  EXPECT_EQ(Playback().playing.load(), 1);
  EXPECT_EQ(p->pi_PlayMode & 0x800008u, 0x800008u);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, p->pi_Length);
  EXPECT_EQ(PlayFromDialog(p, 0, 0), 0);  // stops at once, no guard
  EXPECT_EQ(Playback().playing.load(), 0);
  EXPECT_EQ(PlayFromDialog(p, 0, 0), 1);
  EXPECT_EQ(Playback().playing.load(), 1);
  EXPECT_EQ(p->pi_PlayMode & 0x800000u, 0u);
  StopPlayback(0x3);
  Playback().ftil = 2;
  EXPECT_EQ(PlayFromDialog(p, 0, 0), 0);
  EXPECT_EQ(Playback().ftil.load(), 0);
  EXPECT_EQ(Playback().playing.load(), 0);
  EXPECT_EQ(PlayFromDialog(nullptr, 0, 0), 0);
}

// A preview borrows the marked range, the play mode and the preview range
// only while it plays: however its play stops, the user's come back (a
// loop choice and a cursor included), and the stop does not move the
// user's cursor to where the preview stopped.
TEST_F(Transport, APreviewGivesTheUsersRangeAndPlayModeBackWhereverItStops) {
  ProjektInfo* wave = Project(20000);
  ProjektInfo* a = ArrangementOf(wave, 20000);
  ASSERT_NE(a, nullptr);
  PlayListEntry* object = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&a->pi_Samples)->si_Objects);
  GetTransportSettings().flags5 = 0x1;  // a stop moves a cursor to the stop position
  SetPreRollMillis(100);
  std::vector<uintptr_t> posted;
  bridge_->bridge.OnPost([&](uint32_t message, uintptr_t w, intptr_t) {
    if (message == kWmCommand) posted.push_back(w);
  });
  auto handlePosted = [&] {
    std::vector<uintptr_t> now;
    now.swap(posted);
    for (uintptr_t w : now) HandlePlaybackMessage(kWmCommand, w, 0);
  };
  enum class Stop { kUser, kEndOfMaterial, kEscapeOnThePlaybackThread, kUnits, kSpaceBar };
  const struct Case {
    const char* what;
    bool object;
    Stop stop;
  } cases[] = {
      {"object, stopped by the user", true, Stop::kUser},
      {"object, played to its end", true, Stop::kEndOfMaterial},
      {"object, Escape in the playback thread", true, Stop::kEscapeOnThePlaybackThread},
      {"object, units stopped", true, Stop::kUnits},
      {"object, space bar", true, Stop::kSpaceBar},
      {"cursor, stopped by a second call", false, Stop::kUser},
      {"cursor, played to its end", false, Stop::kEndOfMaterial},
      {"cursor, Escape in the playback thread", false, Stop::kEscapeOnThePlaybackThread},
  };
  const uint32_t userMode = kPlayPreviewLoop | kPlayFromRangeStart;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 123;
    a->pi_PlayMode = userMode;
    SetPreviewPlayRange(40, 90);
    clock_->Advance(0);
    g_now += 250;
    ASSERT_EQ(c.object ? PlayObjectPreview(a, object, 1) : PlayCursorPreview(a), 1);
    ASSERT_EQ(Playback().playing.load(), 1);
    if (c.object) {
      EXPECT_EQ(a->pi_RangeInfo.ri_Left, object->ple_StartZeit);
      EXPECT_EQ(a->pi_RangeInfo.ri_Right, object->ple_EndZeit);
    } else {
      EXPECT_EQ(a->pi_PlayMode, kPlayPreviewOnce);
      EXPECT_EQ(GetPreviewRangeStart(), 123);
      EXPECT_EQ(GetPreviewRangeEnd(), 123 + 4410);
    }
    switch (c.stop) {
      case Stop::kUser:
        if (c.object) {
          StopPlayback(0x11);
        } else {
          EXPECT_EQ(PlayCursorPreview(a), 0);
        }
        break;
      case Stop::kEndOfMaterial:
        for (int i = 0; i < 12 && Playback().playing.load() != 0; ++i) {
          clock_->Advance(4096);
          DispatchPlaybackMessages();
          handlePosted();
        }
        break;
      case Stop::kEscapeOnThePlaybackThread: {
        std::thread playbackThread([a] { HaltPlayback(a, 0); });
        playbackThread.join();
        // Written on the user-interface thread only, once the main window
        // hears of the stop.
        EXPECT_NE(a->pi_PlayMode, userMode);
        EXPECT_NE(std::find(posted.begin(), posted.end(), kCmdStopPlay), posted.end());
        handlePosted();
        break;
      }
      case Stop::kUnits: StopPlaybackUnits(0x5); break;
      case Stop::kSpaceBar: MySpace(a); break;
    }
    EXPECT_EQ(Playback().playing.load(), 0);
    EXPECT_EQ(a->pi_RangeInfo.ri_Left, 123);
    EXPECT_EQ(a->pi_RangeInfo.ri_Right, 123);
    EXPECT_EQ(a->pi_PlayMode, userMode);
    EXPECT_EQ(GetPreviewRangeStart(), 40);
    EXPECT_EQ(GetPreviewRangeEnd(), 90);
    EXPECT_FALSE(UserPlayStateHeld());
  }

  // A preview that cannot start changes nothing.
  faults_->openResult = 1;
  a->pi_RangeInfo.ri_Left = 300;
  a->pi_RangeInfo.ri_Right = 900;
  EXPECT_EQ(PlayObjectPreview(a, object, 1), 0);
  EXPECT_EQ(a->pi_RangeInfo.ri_Left, 300);
  EXPECT_EQ(a->pi_RangeInfo.ri_Right, 900);
  EXPECT_EQ(a->pi_PlayMode, userMode);
  faults_->openResult = 0;

  // A project closed between a stop in the playback thread and the main
  // window hearing of it is let go while it is whole: the stop that then
  // arrives writes nothing into it.
  ProjektInfo* gone = ArrangementOf(wave, 20000);
  ASSERT_NE(gone, nullptr);
  g_now += 250;
  ASSERT_EQ(PlayCursorPreview(gone), 1);
  std::thread playbackThread([gone] { HaltPlayback(gone, 0); });
  playbackThread.join();
  EXPECT_TRUE(UserPlayStateHeld());
  DeleteProjekt(gone);
  EXPECT_FALSE(UserPlayStateHeld());
  handlePosted();
  bridge_->bridge.OnPost(nullptr);
  SetPreRollMillis(2000);
}

// A preview from a cursor 100 ms before the end with a pre-roll of 2000 ms
// plays only up to the end and stops there by itself; a second call while
// it plays stops it instead.
TEST_F(Transport, ACursorPreviewNearTheEndStopsAtTheEnd) {
  ProjektInfo* wave = Project(20000);
  ProjektInfo* a = ArrangementOf(wave, 20000);
  ASSERT_NE(a, nullptr);
  std::vector<uintptr_t> posted;
  bridge_->bridge.OnPost([&](uint32_t message, uintptr_t w, intptr_t) {
    if (message == kWmCommand) posted.push_back(w);
  });
  SetPreRollMillis(2000);
  const int64_t start = a->pi_Length - 4410;
  for (bool secondCall : {false, true}) {
    SCOPED_TRACE(secondCall ? "stopped by a second call" : "played to its end");
    a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = start;
    clock_->Advance(0);
    g_now += 250;
    ASSERT_EQ(PlayCursorPreview(a), 1);
    EXPECT_EQ(GetPreviewRangeStart(), start);
    EXPECT_EQ(GetPreviewRangeEnd(), a->pi_Length) << "the pre-roll would reach past the end";
    if (secondCall) {
      EXPECT_EQ(PlayCursorPreview(a), 0);
    } else {
      for (int i = 0; i < 12 && Playback().playing.load() != 0; ++i) {
        clock_->Advance(4096);
        DispatchPlaybackMessages();
        std::vector<uintptr_t> now;
        now.swap(posted);
        for (uintptr_t w : now) HandlePlaybackMessage(kWmCommand, w, 0);
      }
    }
    EXPECT_EQ(Playback().playing.load(), 0);
  }
  bridge_->bridge.OnPost(nullptr);
}

// The space bar (also the console's Play/Stop) plays an arrangement from
// its cursor up to the arrangement's length and stops there by itself: on
// through silence past the end of its material when the arrangement is
// longer (a new one is ten minutes long), from the start when the cursor
// stands at the very end, and past the end of a marked range, which the
// press turns into a cursor at its left edge.
TEST_F(Transport, TheSpaceBarPlaysAnArrangementToItsLengthAndStopsThere) {
  std::vector<uintptr_t> posted;
  bridge_->bridge.OnPost([&](uint32_t message, uintptr_t w, intptr_t) {
    if (message == kWmCommand) posted.push_back(w);
  });
  const struct Case {
    const char* what;
    int64_t material, length, left, right;
  } cases[] = {
      {"cursor at the start, material to the end", 20000, 20000, 0, 0},
      {"cursor at the start, silence after the material", 5000, 20000, 0, 0},
      {"cursor in the silence", 5000, 20000, 9000, 9000},
      {"cursor at the very end", 20000, 20000, 20000, 20000},
      {"a marked range", 20000, 20000, 2000, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* wave = Project(c.material);
    ProjektInfo* a = ArrangementOf(wave, c.material);
    ASSERT_NE(a, nullptr);
    a->pi_Length = c.length;
    a->pi_RangeInfo.ri_Left = c.left;
    a->pi_RangeInfo.ri_Right = c.right;
    const int64_t from = c.left == c.length ? 0 : c.left;
    clock_->Advance(0);
    g_now += 250;
    MySpace(a);
    ASSERT_EQ(Playback().playing.load(), 1);
    EXPECT_EQ(a->pi_RangeInfo.ri_Left, a->pi_RangeInfo.ri_Right) << "the press plays from a cursor";
    const auto run = [&] {
      clock_->Advance(4096);
      DispatchPlaybackMessages();
      std::vector<uintptr_t> now;
      now.swap(posted);
      for (uintptr_t w : now) HandlePlaybackMessage(kWmCommand, w, 0);
    };
    // Still playing while the clock has not reached the length.
    int64_t played = 0;
    while (played + 4096 < c.length - from) {
      run();
      played += 4096;
      ASSERT_EQ(Playback().playing.load(), 1) << "stopped after " << played << " of " << c.length - from << " frames";
    }
    for (int i = 0; i < 8 && Playback().playing.load() != 0; ++i) run();
    EXPECT_EQ(Playback().playing.load(), 0) << "still playing past the arrangement's length";
    StopPlayback(0x3);
  }
  bridge_->bridge.OnPost(nullptr);
}

// With "cursor to the stop position" on, a stop moves a cursor that the
// play ran over: a cursor preview's stop moves the user's cursor as any
// play's does, while an object preview, which played over the object's
// extent, leaves the cursor given back where it was; a marked range is
// never moved. An ordinary play over a cursor moves it as before.
TEST_F(Transport, APreviewsStopMovesTheCursorOnlyWhenThePlayRanOverIt) {
  ProjektInfo* wave = Project(200000);
  ProjektInfo* a = ArrangementOf(wave, 200000);
  ASSERT_NE(a, nullptr);
  PlayListEntry* object = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&a->pi_Samples)->si_Objects);
  GetTransportSettings().flags5 = 0x1;
  SetPreRollMillis(2000);
  enum class Play { kCursorPreview, kObjectPreview, kOrdinary };
  const struct Case {
    const char* what;
    Play play;
    int64_t left, right;
    bool moves;
  } cases[] = {
      {"cursor preview over a cursor", Play::kCursorPreview, 123, 123, true},
      {"cursor preview over a range", Play::kCursorPreview, 300, 900, false},
      {"object preview over a cursor", Play::kObjectPreview, 123, 123, false},
      {"object preview over a range", Play::kObjectPreview, 300, 900, false},
      {"ordinary play over a cursor", Play::kOrdinary, 123, 123, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->pi_RangeInfo.ri_Left = c.left;
    a->pi_RangeInfo.ri_Right = c.right;
    a->pi_PlayMode = kPlayFromRangeStart;
    clock_->Advance(0);
    g_now += 250;
    switch (c.play) {
      case Play::kCursorPreview: ASSERT_EQ(PlayCursorPreview(a), 1); break;
      case Play::kObjectPreview: ASSERT_EQ(PlayObjectPreview(a, object, 1), 1); break;
      case Play::kOrdinary:
        SetPlaybackProject(a);
        ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
        ASSERT_NE(StartPreLoadedPlay(a, 0), 0);
        break;
    }
    for (int i = 0; i < 3; ++i) {
      clock_->Advance(4096);
      DispatchPlaybackMessages();
    }
    ASSERT_EQ(Playback().playing.load(), 1);
    const int64_t stop = GetPlayPosition(a, 0);
    if (c.left == c.right) {
      ASSERT_GT(stop, c.left);  // the stop is not at the user's cursor
    }
    StopPlayback(0x11);
    EXPECT_EQ(Playback().playing.load(), 0);
    EXPECT_EQ(a->pi_RangeInfo.ri_Left, c.moves ? stop : c.left);
    EXPECT_EQ(a->pi_RangeInfo.ri_Right, c.moves ? stop : c.right);
    EXPECT_EQ(a->pi_PlayMode, kPlayFromRangeStart) << "the user's play mode";
    EXPECT_FALSE(UserPlayStateHeld());
  }
}

// The cursor preview sets only its own bits of the play-mode word: the bits
// that choose another stretch go for the preview, the word's other bits
// stay while it plays, and it still plays the preview
// stretch. A second call stops it as the transport's stop does: the cursor
// moves to where the play stopped unless "Flags3" 0x400 keeps it (and
// "Flags7" 0x1000000 overrides that).
TEST_F(Transport, ACursorPreviewSetsOnlyItsOwnBitsAndStopsAsTheTransportDoes) {
  ProjektInfo* wave = Project(200000);
  ProjektInfo* a = ArrangementOf(wave, 200000);
  ASSERT_NE(a, nullptr);
  SetPreRollMillis(2000);
  // Bits of the word that choose no stretch (0x800000 and 0x4000000 are the
  // play's own, cleared by the transport at a unit's reset).
  constexpr uint32_t kChoiceA = 0x1000, kChoiceB = 0x100000;
  const struct Case {
    const char* what;
    uint32_t userMode, previewMode;
    uint32_t flags3, flags7;
    bool moves;
  } cases[] = {
      {"range start", kPlayFromRangeStart | kChoiceA, kPlayPreviewOnce | kChoiceA, 0, 0, true},
      {"backwards over the cut", kPlayBackwards | kPlayOverCut | kChoiceB, kPlayPreviewOnce | kChoiceB, 0, 0,
       true},
      {"outside the range", kPlayIntoRange | kPlayStopAtEnd, kPlayPreviewOnce, 0x400, 0, false},
      {"with pre-roll, the cursor kept but moved anyway", kPlayWithPreRoll | kChoiceA,
       kPlayPreviewOnce | kChoiceA, 0x400, 0x1000000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetTransportSettings().flags3 = c.flags3;
    GetTransportSettings().flags7 = c.flags7;
    a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 1000;
    a->pi_PlayMode = c.userMode;
    clock_->Advance(0);
    g_now += 250;
    ASSERT_EQ(PlayCursorPreview(a), 1);
    EXPECT_EQ(a->pi_PlayMode, c.previewMode);
    int64_t start = 0, end = 0;
    ComputePlayRange(a, a->pi_RangeInfo.ri_Left, a->pi_RangeInfo.ri_Right, a->pi_PlayMode, &start, &end);
    EXPECT_EQ(start, 1000);
    EXPECT_EQ(end, 1000 + 88200);
    for (int i = 0; i < 3; ++i) {
      clock_->Advance(4096);
      DispatchPlaybackMessages();
    }
    ASSERT_EQ(Playback().playing.load(), 1);
    const int64_t stop = GetPlayPosition(a, 0);
    ASSERT_GT(stop, 1000);
    ASSERT_LT(stop, 1000 + 88200);
    EXPECT_EQ(PlayCursorPreview(a), 0);
    EXPECT_EQ(Playback().playing.load(), 0);
    EXPECT_EQ(a->pi_RangeInfo.ri_Left, c.moves ? stop : 1000);
    EXPECT_EQ(a->pi_RangeInfo.ri_Right, c.moves ? stop : 1000);
    EXPECT_EQ(a->pi_PlayMode, c.userMode);
    EXPECT_EQ(StopTransport(a, true), 0) << "nothing plays";
  }
}

// Moving the cursor of the project that plays starts the play again there:
// through the view's start when a view installed one, else the transport's
// own; deferred, only at the next deferred-restart call.
TEST_F(Transport, MovingTheCursorRestartsThePlayThere) {
  ProjektInfo* p = Project();
  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  StartPreLoadedPlay(p, 0);
  ASSERT_EQ(SetCursorPosition(p, 50000, 0x1, 0), 1);
  const AudioOutUnit& u = OutputUnits()[0];
  EXPECT_EQ(Playback().playing.load(), 1);
  EXPECT_EQ(Sample(u, 0, 200, 0), Value(50000 + 200));

  std::vector<ProjektInfo*> viewStarts;
  SetPlaybackRestarter([&](ProjektInfo* q) { viewStarts.push_back(q); });
  RestartPlaybackAtCursor(p, 0);
  EXPECT_EQ(viewStarts, std::vector<ProjektInfo*>{p});
  EXPECT_EQ(Playback().playing.load(), 0);  // the view starts it, not the transport
  SetPlaybackRestarter(nullptr);

  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  StartPreLoadedPlay(p, 0);
  RestartPlaybackAtCursor(p, 1);
  EXPECT_EQ(Playback().playing.load(), 0);
  RunDeferredPlaybackRestart();
  EXPECT_EQ(Playback().playing.load(), 1);
  RunDeferredPlaybackRestart();  // the request was used up
  EXPECT_EQ(Playback().playing.load(), 1);

  ProjektInfo* other = Project(1000);
  RestartPlaybackAtCursor(other, 0);  // not the one that plays
  EXPECT_EQ(Playback().playing.load(), 1);
}

TEST_F(Transport, OutputResolutionFollowsTheDevice) {
  GetTransportSettings().flags2 = 0;  // 24-bit wanted
  ProjektInfo* p = Project();
  faults_->refuseBits = 24;
  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  EXPECT_EQ(OutputUnits()[0].bitsPerSample, 16);
  EXPECT_TRUE(Texts().empty());
  StopPlayback(0x3);
  faults_->refuseBits = 0;
  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  EXPECT_EQ(OutputUnits()[0].bitsPerSample, 24);
  EXPECT_EQ(OutputUnits()[0].dataBytes, 2 * 4096 * 6 + 1000);
  StopPlayback(0x3);
  ResetAllAudioOutUnits(nullptr);
  CloseAllAudioOutUnits();

  // A device that refuses the open with a format error: switch to 16 bits?
  faults_->openResult = audio::kWaveBadFormat;
  EXPECT_EQ(PreLoadPlay(p, 1.0, 1), 0);
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("cannot be opened for playback"), std::string::npos);
  EXPECT_EQ(texts[1], ResString(2134));
  EXPECT_NE(GetTransportSettings().flags2 & 0x200, 0u);
}

int g_fills = 0;
int FillDialogBlock(AudioOutUnit*, uint8_t* block, int bytes) {
  ++g_fills;
  std::memset(block, 1, bytes);
  return 1;
}

TEST_F(Transport, DialogModesRefillOnTheUserInterfaceThread) {
  ProjektInfo* p = Project();
  ASSERT_EQ(StartPlaybackThread(), 1);
  SetUnitFillRoutine(3, &FillDialogBlock);
  g_fills = 0;
  PlayProjectDirect(p, 0, 3, 2, 0);
  EXPECT_EQ(g_fills, 4);
  clock_->Advance(8192);
  WaitPlaybackIdle(1000);
  EXPECT_EQ(g_fills, 4);  // not on the playback thread
  int posted = 0;
  for (const auto& q : bridge_->bridge.Questions()) posted += q.message == kMsgBufferDone;
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(HandlePlaybackMessage(kMsgBufferDone, 0, 0), 1);
  EXPECT_EQ(g_fills, 5);
  SetUnitFillRoutine(3, nullptr);
}

TEST_F(Transport, EveryBufferInFlightFitsTheQueue) {
  ASSERT_EQ(StartPlaybackThread(), 1);
  AudioOutUnit& u = OutputUnits()[5];
  u.mode = kUnitModeProject;
  u.state = kUnitStopped;
  std::vector<WaveInstance> instances(kOutputUnitCount * kUnitRingSize);
  std::vector<audio::WaveHeader> headers(instances.size());
  for (std::size_t i = 0; i < headers.size(); ++i) {
    instances[i].unit = &u;
    headers[i].user = reinterpret_cast<uintptr_t>(&instances[i]);
    // Queued without waking the thread: they wait until the last one.
    WomDone_Velmo35Callback(reinterpret_cast<audio::WaveOut*>(&u), &headers[i], i + 1 < headers.size() ? 1 : 0);
  }
  WaitPlaybackIdle(2000);
  EXPECT_EQ(DroppedBufferCount(), 0);
  EXPECT_EQ(u.queued.load(), -static_cast<int>(headers.size()));
  u.queued = 0;
  u.state = kUnitClosed;
}

// The peer programs hear the transport start and stop; nothing while sync
// is off, and a stop suppressed once is swallowed.
TEST_F(Transport, PeersHearTheTransportStartAndStop) {
  std::vector<int> heard;
  const int peer = RegisterCmSyncPeer(1, false, [&](int code, const std::string&) {
    heard.push_back(code);
    return true;
  });
  ASSERT_NE(peer, 0);
  ProjektInfo* p = Project();
  struct Case {
    bool enabled, suppressStop;
    std::vector<int> want;
  };
  const Case cases[] = {
      {true, false, {CM_START, CM_STOP}},
      {true, true, {CM_START}},
      {false, false, {}},
  };
  for (const Case& c : cases) {
    heard.clear();
    SetCmSyncEnabled(c.enabled);
    if (c.suppressStop) SuppressNextSyncStop();
    ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
    StartPreLoadedPlay(p, 0);
    StopPlayback(0x3);
    EXPECT_EQ(heard, c.want) << c.enabled << c.suppressStop;
  }
  SetCmSyncEnabled(true);
  UnregisterCmSyncPeer(peer);
}

// A file far longer than the preloaded ring: every buffer the device hands
// back (message 957) is refilled, so the whole file reaches the device in
// order and the device never runs dry.
TEST_F(Transport, ALongSampleFilePlaysToItsEndWithoutRunningDry) {
  constexpr int kFrames = 20 * 8192 + 1000;
  std::vector<uint8_t> data(static_cast<size_t>(kFrames) * 4);
  for (int f = 0; f < kFrames; ++f) {
    for (int c = 0; c < 2; ++c) {
      const auto v = static_cast<int16_t>((f * 3 + c * 7) % 20011 - 10000);
      std::memcpy(&data[static_cast<size_t>(f * 4 + c * 2)], &v, 2);
    }
  }
  std::vector<uint8_t> file = audio::WaveFileHeader(audio::MakeWaveFormat(2, 44100, 16), static_cast<uint32_t>(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  std::string in = rx::ScratchFolder() + "/rx-longstream-XXXXXX";
  std::string out = rx::ScratchFolder() + "/rx-longstream-out-XXXXXX";
  const int fd = mkstemp(in.data());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  close(fd);
  const int ofd = mkstemp(out.data());
  ASSERT_GE(ofd, 0);
  close(ofd);
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kManual;
  o.clock = clock_;
  audio::SetWaveDevices({{audio::MakeFileOutput(out, o)}, {audio::MakeNullInput(o)}});

  ASSERT_EQ(PlaySampleFile(in.c_str()), 1);
  const AudioOutUnit& u = OutputUnits()[0];
  for (int i = 0; i < 40 && Playback().playing.load() != 0; ++i) {
    clock_->Advance(8192);
    DispatchPlaybackMessages();  // the main frame's handler of 957
  }
  EXPECT_EQ(Playback().playing.load(), 0) << "the stream ended";
  EXPECT_EQ(u.streamBytesLeft, 0);
  EXPECT_EQ(u.errorCount, 0) << "the device never ran dry";
  for (int i = 0; i < 4; ++i) {
    clock_->Advance(8192);
    DispatchPlaybackMessages();
  }
  StopPlayback(0x3);
  ResetAllAudioOutUnits(nullptr);
  CloseAllAudioOutUnits();
  std::ifstream played(out, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(played)), {});
  audio::WaveFileLayout layout;
  ASSERT_TRUE(audio::ParseWaveFileHeader(bytes.data(), bytes.size(), &layout));
  ASSERT_GE(layout.dataBytes, data.size());
  // After the 3 ms start fade (132 frames) the file's bytes as they are.
  EXPECT_EQ(std::memcmp(bytes.data() + layout.dataOffset + 528, data.data() + 528, data.size() - 528), 0);
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST_F(Transport, ASampleFileStreamsUntilItEndsAndASecondCallStopsIt) {
  std::vector<uint8_t> data(40000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<uint8_t> file = audio::WaveFileHeader(audio::MakeWaveFormat(2, 44095, 16), 40000);
  file.insert(file.end(), data.begin(), data.end());
  const std::string path = WriteTempFile("rx-stream", file);
  ASSERT_FALSE(path.empty());

  EXPECT_EQ(PlaySampleFile(path.c_str()), 1);
  const AudioOutUnit& u = OutputUnits()[0];
  EXPECT_EQ(u.mode, kUnitModeStream);
  EXPECT_EQ(u.sampleRate, 44100);  // 44095 Hz is taken as 44100
  EXPECT_EQ(Playback().playing.load(), 1);
  ASSERT_EQ(u.bufferBytes, 8192 * 4);
  // After the 3 ms start fade (132 frames) the file's bytes as they are.
  EXPECT_EQ(std::memcmp(u.data[0] + 528, data.data() + 528, 32768 - 528), 0);
  EXPECT_EQ(std::memcmp(u.data[1], data.data() + 32768, 40000 - 32768), 0);
  EXPECT_EQ(u.data[1][40000 - 32768], 0);  // silence after the end
  EXPECT_EQ(u.instances[1]->last, 1);
  EXPECT_EQ(PlaySampleFile(path.c_str()), 1);  // the same file again: it stops
  EXPECT_EQ(Playback().playing.load(), 0);
  std::remove(path.c_str());

  struct RateCase {
    int in, out;
  };
  for (const RateCase c : {RateCase{44110, 44100}, RateCase{47990, 48000}, RateCase{22061, 22061}, RateCase{23995, 24000},
                           RateCase{32000, 32000}}) {
    EXPECT_EQ(SnapStreamRate(c.in), c.out);
  }
}

// The chunks before the data are walked, however large: a 100 KB chunk
// (a picture, a long comment) in front of the data still plays.
TEST_F(Transport, ASampleFileWithALargeChunkBeforeItsDataPlays) {
  std::vector<uint8_t> data(40000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 11 + 3);
  const std::vector<uint8_t> plain = audio::WaveFileHeader(audio::MakeWaveFormat(2, 44100, 16), 40000);
  // RIFF, WAVE and fmt (36 bytes), then a "LIST" chunk of 100001 bytes (odd:
  // a pad byte follows), then the data chunk.
  constexpr uint32_t kList = 100001;
  std::vector<uint8_t> file(plain.begin(), plain.begin() + 36);
  const uint8_t head[8] = {'L', 'I', 'S', 'T', kList & 0xFF, (kList >> 8) & 0xFF, (kList >> 16) & 0xFF, 0};
  file.insert(file.end(), head, head + 8);
  file.insert(file.end(), kList + 1, 0x5A);
  file.insert(file.end(), plain.begin() + 36, plain.end());
  file.insert(file.end(), data.begin(), data.end());
  const std::string path = WriteTempFile("rx-streamlist", file);
  ASSERT_FALSE(path.empty());
  Playback().ftil = 0;
  ASSERT_EQ(PlaySampleFile(path.c_str()), 1);
  const AudioOutUnit& u = OutputUnits()[0];
  ASSERT_EQ(u.mode, kUnitModeStream) << "the file was refused";
  ASSERT_EQ(Playback().playing.load(), 1);
  ASSERT_EQ(u.bufferBytes, 8192 * 4);
  // After the 3 ms start fade (132 frames) the data chunk's bytes.
  EXPECT_EQ(std::memcmp(u.data[0] + 528, data.data() + 528, 32768 - 528), 0);
  EXPECT_EQ(std::memcmp(u.data[1], data.data() + 32768, 40000 - 32768), 0);
  StopPlayback(0x3);
  ResetAllAudioOutUnits(nullptr);
  CloseAllAudioOutUnits();
  std::remove(path.c_str());
}

// An empty data chunk ends the stream at once; an 8-bit file's start fade
// works on its offset-binary bytes (0x80 is silence), never as 16-bit pairs.
TEST_F(Transport, EmptyAnd8BitSampleFilesStartAndEndCleanly) {
  struct Case {
    const char* name;
    int channels;
    int bytes;
  };
  for (const Case c : {Case{"empty", 2, 0}, Case{"8-bit mono", 1, 20000}, Case{"8-bit stereo", 2, 20000}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data(static_cast<size_t>(c.bytes));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 2 == 0 ? 0xF0 : 0x10);
    std::vector<uint8_t> file =
        audio::WaveFileHeader(audio::MakeWaveFormat(c.channels, 44100, c.bytes == 0 ? 16 : 8), data.size());
    file.insert(file.end(), data.begin(), data.end());
    const std::string path = WriteTempFile("rx-stream8", file);
    ASSERT_FALSE(path.empty());
    Playback().ftil = 0;
    ASSERT_EQ(PlaySampleFile(path.c_str()), 1);
    const AudioOutUnit& u = OutputUnits()[0];
    ASSERT_EQ(u.mode, kUnitModeStream);
    EXPECT_EQ(u.instances[0]->last, c.bytes == 0 ? 1 : 0) << "an empty file ends with its first buffer";
    if (c.bytes > 0) {
      const int fade = 132 * c.channels;  // 3 ms at 44.1 kHz
      EXPECT_EQ(u.data[0][0], 0x80);
      for (int k = 0; k < fade; ++k) {
        const int in = data[static_cast<size_t>(k)] - 0x80, out = u.data[0][k] - 0x80;
        ASSERT_TRUE(in > 0 ? out >= 0 && out <= in : out <= 0 && out >= in) << k << ": " << out;
      }
      EXPECT_GE(u.data[0][fade - 2], 0xEE);  // at the end of the fade nearly the full value
      ASSERT_EQ(u.bufferBytes, 8192 * c.channels);
      EXPECT_EQ(std::memcmp(u.data[0] + fade, data.data() + fade, static_cast<size_t>(u.bufferBytes - fade)), 0);
    }
    StopPlayback(0x3);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    std::remove(path.c_str());
  }
}

// A speed beyond what the units' read buffers hold is limited to it, either
// way, in a plain play and in a loop (faster, the read ran past the buffers).
// A 24-bit file plays as 16-bit: the upper two bytes of every sample.
TEST_F(Transport, A24BitSampleFilePlaysAs16Bit) {
  constexpr int kFrames = 8192 + 100;
  std::vector<uint8_t> data(static_cast<size_t>(kFrames) * 6);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 5);
  std::vector<uint8_t> file = audio::WaveFileHeader(audio::MakeWaveFormat(2, 44100, 24), data.size());
  file.insert(file.end(), data.begin(), data.end());
  const std::string path = WriteTempFile("rx-stream24", file);
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(PlaySampleFile(path.c_str()), 1);
  const AudioOutUnit& u = OutputUnits()[0];
  ASSERT_EQ(u.mode, kUnitModeStream);
  EXPECT_EQ(Playback().playing.load(), 1);
  // The second buffer has no start fade: frames 8192.. of the file, then silence.
  for (int s = 0; s < 2 * 100; ++s) {
    const std::size_t at = static_cast<std::size_t>(2 * 8192 + s) * 3;
    ASSERT_EQ(u.data[1][2 * s], data[at + 1]) << s;
    ASSERT_EQ(u.data[1][2 * s + 1], data[at + 2]) << s;
  }
  EXPECT_EQ(u.data[1][400], 0);
  EXPECT_EQ(u.instances[1]->last, 1);
  StopPlayback(0x3);
  std::remove(path.c_str());
}

TEST_F(Transport, VarispeedBeyondTheReadBuffersIsLimited) {
  for (const double speed : {8.0, -8.0, 100.0}) {
    for (const uint32_t mode : {0u, 0x100u}) {
      SCOPED_TRACE(testing::Message() << speed << " mode " << mode);
      ProjektInfo* p = Project(100000);
      p->pi_RangeInfo.ri_Left = 20000;
      p->pi_RangeInfo.ri_Right = 30000;
      p->pi_PlayMode = mode;
      ResetPlaySpeedControl();
      SetPlaySpeed(speed);
      EXPECT_EQ(GetPlaySpeed(), speed > 0 ? kMaxPlaySpeed : -kMaxPlaySpeed);
      ASSERT_EQ(StartPlaybackThread(), 1);
      ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
      StartPreLoadedPlay(p, 0);
      for (int i = 0; i < 6; ++i) {
        clock_->Advance(4096);
        WaitPlaybackIdle(2000);
      }
      EXPECT_EQ(Playback().playing.load(), 1);
      StopPlayback(0x3);
      ResetAllAudioOutUnits(nullptr);
      CloseAllAudioOutUnits();
      StopPlaybackThread();
    }
  }
  ResetPlaySpeedControl();
}

TEST_F(Transport, PositionsNamesAndBounceTables) {
  ProjektInfo* p = Project();
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 777;
  struct PositionCase {
    int64_t unitPosition;
    uint32_t flags;
    int64_t result;
  };
  for (const PositionCase c : {PositionCase{5000, 0, 5000}, PositionCase{-1, 0, 777}, PositionCase{-1, 1, -1}}) {
    OutputUnits()[0].playPosition = c.unitPosition;
    EXPECT_EQ(GetPlayPosition(p, c.flags), c.result);
  }
  EXPECT_EQ(GetPlayPosition(nullptr, 0), 0);
  Playback().outputUnitMode = 1;  // several units, none in use
  for (int i = 0; i < kOutputUnitCount; ++i) OutputUnits()[i].inUse = 0;
  EXPECT_EQ(GetPlayUnitOfProject(p), nullptr);
  EXPECT_EQ(GetPlayPosition(p, 0), 777);
  EXPECT_EQ(GetPlayPosition(p, 1), 0);
  Playback().outputUnitMode = 0;
  OutputUnits()[0].playPosition = -1;

  struct NameCase {
    const char* name;
    const char* left;
    const char* right;
  };
  for (const NameCase c : {NameCase{"A++B", "A", "B"}, NameCase{"Out 1+2", "Out 1", "Out 2"},
                           NameCase{"Speakers", "Speakers-L", "Speakers-R"}, NameCase{"Line (3+4)", "Line (3)", "Line (4)"}}) {
    char l[64], r[64];
    std::strcpy(l, c.name);
    std::strcpy(r, c.name);
    SplitStereoDeviceName(l, 2);
    SplitStereoDeviceName(r, 4);
    EXPECT_STREQ(l, c.left) << c.name;
    EXPECT_STREQ(r, c.right) << c.name;
  }

  SetProjectOutputCount(p, 3);
  ASSERT_EQ(PrepareBounceUnits(p, 0), 1);
  EXPECT_EQ(GetProjectOutputCount(p), 1);
  EXPECT_EQ(Playback().bounceState.load(), 1);
  FinishBounceUnits(p);
  EXPECT_EQ(GetProjectOutputCount(p), 3);
  EXPECT_EQ(Playback().bounceState.load(), 0);
  SetProjectOutputCount(p, 1);
}

TEST_F(Transport, TheDevicePositionNeverRunsBackwards) {
  GetTransportSettings().flags2 = 0;  // 24-bit: six bytes a frame
  ProjektInfo* p = Project();
  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  AudioOutUnit& u = OutputUnits()[0];
  ASSERT_EQ(u.bitsPerSample, 24);
  faults_->positionShift = 100000;
  audio::WaveTime t;
  ASSERT_EQ(IO_GetOutputPosition(&u, &t), audio::kWaveNoError);
  EXPECT_EQ(t.value, 100000u);
  faults_->positionShift = 40000;  // the device counter fell back
  ASSERT_EQ(IO_GetOutputPosition(&u, &t), audio::kWaveNoError);
  EXPECT_EQ(t.value, 100000u);
  faults_->positionShift = 40010;
  ASSERT_EQ(IO_GetOutputPosition(&u, &t), audio::kWaveNoError);
  EXPECT_EQ(t.value, 100010u);
  // A device answering in bytes counts frames of this unit's block align.
  faults_->positionInBytes = true;
  ASSERT_EQ(IO_GetOutputPosition(&u, &t), audio::kWaveNoError);
  EXPECT_EQ(t.value, 100010u);
  faults_->positionInBytes = false;
  faults_->positionShift = 0;
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Without a sound card the program still has its outputs: the null device
// first, which the space bar plays through, and the file output after it;
// its inputs are the null and the file input.
using PlaybackSetup = projecttest::ProjectTest;
TEST_F(PlaybackSetup, PlaysWithoutASoundCard) {
  bridge_->bridge.SetHasMainWindow(true);
  setenv("RX_AUDIO", "null", 1);
  audio::SetWaveDevices({});
  ASSERT_EQ(InitPlayback(), 1);
  EXPECT_EQ(SysBase->sb_WaveOutDevices, 2);
  EXPECT_EQ(SysBase->sb_WaveInDevices, 2);
  GetTransportSettings().flags2 = 0x200;
  ProjektInfo* p = Wave("nocard", 44100, 44100, 16, kSiRam, 2);
  Playback().spaceStarted = false;
  MySpace(p);
  EXPECT_EQ(Playback().playing.load(), 1);
  ExitPlayback();
  EXPECT_EQ(Playback().playing.load(), 0);
  EXPECT_FALSE(PlaybackThreadRunning());
  GetTransportSettings() = TransportSettings{};
  unsetenv("RX_AUDIO");
  audio::SetWaveDevices({});
}


// The displays that follow the sound measure the buffer the device is
// playing: with the real ring (four buffers of 4096 frames) it holds the
// frames at the play position, a ring behind the buffer refilled last.
TEST_F(Transport, TheAudibleBufferIsTheOneTheDevicePlaysARingBehindTheNewestMix) {
  ProjektInfo* p = Project();
  ASSERT_EQ(StartPlaybackThread(), 1);
  ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
  const AudioOutUnit& u = OutputUnits()[0];
  ASSERT_EQ(u.bufferCount, 4);
  ASSERT_EQ(u.bufferBytes, 16384);
  EXPECT_EQ(TheAudibleBufferTracker().Audible(), 0);  // the full ring: its first buffer plays first
  StartPreLoadedPlay(p, 0);
  for (int played = 1; played <= 6; ++played) {
    SCOPED_TRACE(played);
    clock_->Advance(4096);
    WaitPlaybackIdle(2000);
    uint32_t since = 0;
    const int k = TheAudibleBufferTracker().Audible(&since);
    ASSERT_EQ(k, played % 4);
    EXPECT_EQ(since, g_now.load());
    const AudibleWindow w = LocateAudibleWindow(u.bufferBytes, 4, 0, u.sampleRate);
    int32_t peaks[2];
    std::vector<int16_t> stereo(2 * static_cast<size_t>(w.frames));
    MeasureDeviceBlock(u.data[k] + w.offset, w.frames, u.channels, u.bytesPerSample, peaks, stereo.data());
    EXPECT_EQ(stereo[0], Value(played * 4096));
    EXPECT_EQ(stereo[2 * (w.frames - 1)], Value(played * 4096 + w.frames - 1));
    // The slot refilled last holds the frames heard three buffers later.
    EXPECT_EQ(Sample(u, (played + 3) % 4, 0, 0), Value((played + 3) * 4096));
  }
  StopPlayback(0x8);
  EXPECT_EQ(TheAudibleBufferTracker().Audible(), -1);
}

}  // namespace
}  // namespace rx
