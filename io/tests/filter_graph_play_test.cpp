// Filter chains of tracks and the master in a real play: the buffers the
// play start mixes ahead (the preload) carry the chains as every later
// buffer does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/playback/io_interface.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/plugin_block.h"
#include "engine/mixing/track_slots.h"
#include "engine/output/play_range.h"
#include "engine/services/mix_state.h"
#include "engine/storage/systembase.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/filter_graph.h"
#include "io/plugins/filter_graph_slots.h"
#include "io/plugins/vst_block_host.h"
#include "io/vst/vst_plugin.h"
#include "platform/audio/wave_device.h"

namespace rx {
namespace {

constexpr int16_t kValue = 4000;

std::atomic<uint32_t> g_now{1000};
uint32_t FakeTime() { return g_now.fetch_add(1); }

// What an installed filter would be: every value doubled.
class DoubleTransform : public AudioTransform {
 public:
  explicit DoubleTransform(bool isFloat) : float_(isFloat) {}
  std::string Name() const override { return "Double"; }
  bool TakesInput(const GraphFormat&) const override { return true; }
  bool GivesOutput(const GraphFormat&) const override { return true; }
  int32_t Receive(MediaSample& s, SampleReceiver& downstream) override {
    if (float_) {
      auto* v = reinterpret_cast<float*>(s.data);
      for (int32_t i = 0; i < s.actual / 4; ++i) v[i] *= 2.0f;
    } else {
      auto* v = reinterpret_cast<int16_t*>(s.data);
      for (int32_t i = 0; i < s.actual / 2; ++i) v[i] = static_cast<int16_t>(2 * v[i]);
    }
    return downstream.Receive(s);
  }

 private:
  bool float_;
};

// The device's buffers come back through the main frame's mailbox and the
// test refills them on its own thread.
class FilterGraphPlay : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    bridge_->bridge.SetHasMainWindow(true);
    transport_.SetUp();
    audio::SetTimeSource(&FakeTime);
    Playback().abortRequest = 0;
    InstallVstPluginHost();
  }
  void TearDown() override {
    transport_.TearDown();
    // The projects' chains go with them through the host: closed while it
    // is still there.
    SetActiveProject(nullptr);
    CloseAllProjekte(0);
    SetPluginBlockHost({});
    SetObjectPluginHost({});
    SetPluginInstanceReleaser(nullptr);
    audio::SetTimeSource(nullptr);
    ProjectTest::TearDown();
  }

  playtest::NullTransport transport_;
};

// A chain that doubles on the track's pre slot: from the first buffer the
// play start mixes ahead to the refills after it, every frame the device
// gets is twice the plain mix.
TEST_F(FilterGraphPlay, EveryBufferOfAPlayFromTheFirstCarriesTheTracksChain) {
  const int64_t frames = 400000;
  ProjektInfo* a = Arrangement("play.vip", 1, 44100, frames);
  ProjektInfo* wave = Wave("play-source", frames);
  ASSERT_TRUE(a != nullptr && wave != nullptr);
  projecttest::FillMonoWave(wave, frames, [](int64_t) { return kValue; });
  SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
  ASSERT_NE(projecttest::PlaceObject(track, wave, 0, frames), nullptr);
  a->pi_PlayMode = kPlayStopAtEnd;
  a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 0;
  TrackMixSettings& tms = track->si_MixSettings;
  tms.flags |= kTrackPluginsOn;
  FilterGraph* graph = CreateFilterGraph(reinterpret_cast<FilterGraph**>(&tms.pluginPre), a,
                                         FilterGraphMode::kRealtime, GraphOwnerKind::kTrack, false);
  ASSERT_NE(graph, nullptr);
  const bool isFloat = graph->Format().tag == 3;
  ASSERT_EQ(graph->AddFilter(-1, [isFloat] { return std::make_unique<DoubleTransform>(isFloat); }, false), 0);

  ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
  ASSERT_EQ(StartPreLoadedPlay(a, 0), 1);
  const AudioOutUnit& u = OutputUnits()[0];
  ASSERT_GT(u.bufferCount, 0);
  // The level a plain buffer of the track has, from the first refill's
  // frame that is not the chain's start: read from the device's buffer, it
  // is what every buffer must carry.
  auto firstValue = [&u](int index) {
    int16_t v = 0;
    std::memcpy(&v, u.renderTargets[index] + 4 * 100, 2);
    return v;
  };
  ASSERT_GT(u.bufferCount, 1);
  const int16_t preloaded = firstValue(1);
  for (int k = 0; k < 2 * u.bufferCount; ++k) {
    transport_.Clock().Advance(u.bufferBytes / 4);
    ASSERT_EQ(HandlePlaybackMessage(kMsgBufferDone, 0, 0), 1);
  }
  const int16_t later = firstValue(u.ringIndex);
  ASSERT_NE(later, 0);
  EXPECT_EQ(preloaded, later) << "the second preloaded buffer against a refill's";
}

// The start of a play (and of a render, or the start notice a play gets
// again when it turns round) runs the chains between the mix's blocks: while
// another thread holds the play lock, as the mix does through a block, a
// chain that was not running stays so, and runs once the lock is free.
// Likewise the stop.
TEST_F(FilterGraphPlay, ChainsStartAndStopOnlyBetweenTheMixsBlocks) {
  ProjektInfo* a = Arrangement("between.vip", 1, 44100, 4000);
  ASSERT_NE(a, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
  FilterGraph* graph = CreateFilterGraph(reinterpret_cast<FilterGraph**>(&track->si_MixSettings.pluginPre), a,
                                         FilterGraphMode::kRealtime, GraphOwnerKind::kTrack, false);
  ASSERT_NE(graph, nullptr);
  const bool isFloat = graph->Format().tag == 3;
  ASSERT_EQ(graph->AddFilter(-1, [isFloat] { return std::make_unique<DoubleTransform>(isFloat); }, false), 0);
  for (const bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "start" : "stop");
    ASSERT_EQ(graph->IsRunning(), !playing);
    std::atomic<int> stage{0};
    std::thread mix([&stage] {
      const PlayLock block;
      stage = 1;
      while (stage.load() != 2) std::this_thread::yield();
    });
    while (stage.load() != 1) std::this_thread::yield();
    std::atomic<bool> told{false};
    std::thread ui([&told, playing] {
      TellHostPlayState(playing);
      told = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool changedMidBlock = told.load() || graph->IsRunning() == playing;
    stage = 2;
    mix.join();
    ui.join();
    EXPECT_FALSE(changedMidBlock);
    EXPECT_EQ(graph->IsRunning(), playing);
  }
}

}  // namespace
}  // namespace rx
