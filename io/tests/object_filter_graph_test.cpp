// The filter chains of objects while a project plays: an object's chain is
// run by its object's first block (which it processes), running it stops
// the chains of the objects that played before it on its track, a
// one-channel chain hears the object in one channel, and a render of the
// object's effects passes its chain.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/services/offline_object_render.h"
#include "effects/services/project_chains.h"
#include "engine/core/lists.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/object_render.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "io/plugins/filter_graph.h"
#include "io/plugins/filter_graph_slots.h"
#include "io/plugins/vst_block_host.h"
#include "platform/testing/realtime_scope.h"

namespace rx {
namespace {

// A gain in the chain's format, standing for an installed filter.
class GainTransform : public AudioTransform {
 public:
  GainTransform(float gain, bool isFloat) : gain_(gain), float_(isFloat) {}
  std::string Name() const override { return "Gain"; }
  bool TakesInput(const GraphFormat&) const override { return true; }
  bool GivesOutput(const GraphFormat&) const override { return true; }
  int32_t Receive(MediaSample& s, SampleReceiver& downstream) override {
    if (float_) {
      auto* v = reinterpret_cast<float*>(s.data);
      for (int32_t i = 0; i < s.actual / 4; ++i) v[i] *= gain_;
    } else {
      auto* v = reinterpret_cast<int16_t*>(s.data);
      for (int32_t i = 0; i < s.actual / 2; ++i) v[i] = static_cast<int16_t>(static_cast<float>(v[i]) * gain_);
    }
    return downstream.Receive(s);
  }

 private:
  float gain_;
  bool float_;
};

class ObjectFilterGraphs : public projecttest::UnitMixTest {
 protected:
  void SetUp() override {
    projecttest::UnitMixTest::SetUp();
    keptFloat_ = ProgramProcessesInFloat();
  }
  void TearDown() override {
    EndCase();
    SetProgramProcessesInFloat(keptFloat_);
    projecttest::UnitMixTest::TearDown();
  }
  // Play ends, the chains go (the objects' owners free none) and the
  // projects close.
  void EndCase() {
    Playback().playing.store(0);
    SetPlaybackProject(nullptr);
    for (auto& [object, graph] : graphs_) {
      object->ple_FilterGraph = nullptr;
      (void)DestroyFilterGraph(&graph, true);
    }
    graphs_.clear();
    CloseAll();
  }
  // The object's chain, made as a slot makes it; with a gain when asked.
  FilterGraph* GraphOf(PlayListEntry* object, const ProjektInfo* project, float gain = 0.0f) {
    FilterGraph* graph = nullptr;
    EXPECT_NE(CreateFilterGraph(&graph, project, FilterGraphMode::kRealtime, GraphOwnerKind::kObject, false), nullptr);
    if (graph == nullptr) return nullptr;
    graph->SetOwnerObject(object);
    if (gain != 0.0f) {
      const bool isFloat = ProgramProcessesInFloat();
      EXPECT_EQ(graph->AddFilter(-1, [gain, isFloat] { return std::make_unique<GainTransform>(gain, isFloat); }, false), 0);
    }
    object->ple_FilterGraph = graph;
    graphs_.push_back({object, graph});
    return graph;
  }
  void Play(ProjektInfo* project) {
    SetPlaybackProject(project);
    Playback().playing.store(1);
  }
  std::vector<std::pair<PlayListEntry*, FilterGraph*>> graphs_;
  bool keptFloat_ = false;
};

TEST_F(ObjectFilterGraphs, RunningAnObjectsChainInPlayStopsTheChainsOfTheObjectsThatEndedBeforeIt) {
  const struct {
    const char* name;
    int64_t secondEnd;  // of the second object on the first track; the third starts at 2000
    bool playing;
    bool running[4];  // the first track's three, the other track's one
  } cases[] = {
      {"in play: the two before it on its track", 2000, true, {false, false, true, true}},
      {"one still sounding where it starts keeps its chain", 2500, true, {false, true, true, true}},
      {"nothing plays: every chain runs on", 2000, false, {true, true, true, true}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "objects" + std::to_string(n++);
    ProjektInfo* a = Arrangement((name + ".vip").c_str(), 2, 44100, 10000);
    ProjektInfo* wave = Wave((name + "-source").c_str(), 5000);
    ASSERT_TRUE(a != nullptr && wave != nullptr);
    SampleInfo* first = ListFirstAs<SampleInfo>(&a->pi_Samples);
    SampleInfo* second = ListNextAs(first);
    ASSERT_NE(second, nullptr);
    PlayListEntry* objects[4] = {projecttest::PlaceObject(first, wave, 0, 1000),
                                 projecttest::PlaceObject(first, wave, 1000, c.secondEnd),
                                 projecttest::PlaceObject(first, wave, 2000, 3000),
                                 projecttest::PlaceObject(second, wave, 0, 1000)};
    FilterGraph* chains[4] = {};
    for (int i = 0; i < 4; ++i) {
      ASSERT_NE(objects[i], nullptr);
      chains[i] = GraphOf(objects[i], a);
      ASSERT_NE(chains[i], nullptr);
      ASSERT_EQ(chains[i]->Run(), 0);
    }
    chains[2]->Stop();
    if (c.playing) Play(a);
    ASSERT_EQ(chains[2]->Run(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chains[i]->IsRunning(), c.running[i]) << "object " << i;
    EndCase();
  }
}

TEST_F(ObjectFilterGraphs, AnObjectsFirstBlockInPlayRunsItsChainAndIsProcessed) {
  const struct {
    const char* name;
    bool floatEngine;
  } cases[] = {{"16-bit engine", false}, {"float engine", true}};
  InstallVstPluginHost();
  const int32_t frames = GetPlayBufferSize();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgramProcessesInFloat(c.floatEngine);
    const std::string name = "first-block" + std::to_string(n++);
    ProjektInfo* a = Arrangement((name + ".vip").c_str(), 1, 44100, 4 * frames);
    ProjektInfo* wave = Wave((name + "-source").c_str(), 4 * frames);
    ASSERT_TRUE(a != nullptr && wave != nullptr);
    projecttest::FillMonoWave(wave, 4 * frames, [](int64_t i) { return 1000 + i % 7; });
    SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
    PlayListEntry* earlier = projecttest::PlaceObject(track, wave, 0, frames);
    PlayListEntry* later = projecttest::PlaceObject(track, wave, frames, 3 * frames);
    ASSERT_TRUE(earlier != nullptr && later != nullptr);
    AudioOutUnit& unit = Unit(a, frames);
    // One block of the track's objects at `position` through the mix, and
    // what that allocated or waited for.
    auto mix = [&](int64_t position, uint64_t* violations) {
      std::vector<float> objects(2 * static_cast<size_t>(frames), 0.0f), out(2 * static_cast<size_t>(frames), 0.0f);
      MixJob job;
      job.project = a;
      int filled = 0;
      {
        testing::RealtimeScope rt;
        EXPECT_EQ(RenderTrackObjects(&unit, &job, track, objects.data(), out.data(), position, frames, 0, 0, &filled), 1);
        *violations = rt.Violations();
      }
      return out;
    };
    uint64_t violations = 1;
    const std::vector<float> plainFirst = mix(0, &violations);
    const std::vector<float> plainSecond = mix(frames, &violations);
    ASSERT_NE(plainFirst[10], 0.0f);
    // (Made for no project, the chains are stereo, as the mix hands an
    // object's block to them.)
    FilterGraph* earlierChain = GraphOf(earlier, nullptr, 2.0f);
    FilterGraph* laterChain = GraphOf(later, nullptr, 0.5f);
    ASSERT_TRUE(earlierChain != nullptr && laterChain != nullptr);
    ASSERT_EQ(earlierChain->Format().channels, 2);
    // Play start brings the chains up to date; their objects run them.
    StartLiveGraphsForPlay();
    EXPECT_FALSE(earlierChain->IsRunning());
    EXPECT_FALSE(laterChain->IsRunning());
    Play(a);
    // In the 16-bit engine the chain hears the block in 16 bits.
    const float step = c.floatEngine ? 1e-6f : 1.0f / 32768.0f;
    auto scaled = [step](const std::vector<float>& heard, const std::vector<float>& plain, float gain) {
      int wrong = 0;
      for (size_t i = 0; i < heard.size(); ++i) wrong += std::fabs(heard[i] - plain[i] * gain) > step;
      return wrong;
    };
    EXPECT_EQ(scaled(mix(0, &violations), plainFirst, 2.0f), 0);
    EXPECT_EQ(violations, 0u);
    EXPECT_TRUE(earlierChain->IsRunning());
    // The later object's first block runs its chain, which stops the one
    // of the object that has played.
    EXPECT_EQ(scaled(mix(frames, &violations), plainSecond, 0.5f), 0);
    EXPECT_EQ(violations, 0u);
    EXPECT_TRUE(laterChain->IsRunning());
    EXPECT_FALSE(earlierChain->IsRunning());
    StopLiveGraphs();
    EndCase();
  }
}

// A chain made for a mono project has one channel: the object's placed
// stereo block reaches it as the mean of its pair, and what it gives back
// sounds on both channels (in either engine, without an allocation or a
// wait). An object panned to the right makes the pair differ.
TEST_F(ObjectFilterGraphs, AOneChannelChainHearsTheMeanOfThePlacedPairOnBothChannels) {
  const struct {
    const char* name;
    bool floatEngine;
  } cases[] = {{"16-bit engine", false}, {"float engine", true}};
  InstallVstPluginHost();
  const int32_t frames = GetPlayBufferSize();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgramProcessesInFloat(c.floatEngine);
    const std::string name = "mono-chain" + std::to_string(n++);
    ProjektInfo* a = Arrangement((name + ".vip").c_str(), 1, 44100, 2 * frames);
    ProjektInfo* wave = Wave((name + "-source").c_str(), 2 * frames);
    ASSERT_TRUE(a != nullptr && wave != nullptr);
    projecttest::FillMonoWave(wave, 2 * frames, [](int64_t i) { return 1000 + i % 7; });
    SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
    PlayListEntry* object = projecttest::PlaceObject(track, wave, 0, 2 * frames);
    ASSERT_NE(object, nullptr);
    object->ple_Pan = 16384;
    AudioOutUnit& unit = Unit(a, frames);
    uint64_t violations = 1;
    auto mix = [&] {
      std::vector<float> objects(2 * static_cast<size_t>(frames), 0.0f), out(2 * static_cast<size_t>(frames), 0.0f);
      MixJob job;
      job.project = a;
      int filled = 0;
      {
        testing::RealtimeScope rt;
        EXPECT_EQ(RenderTrackObjects(&unit, &job, track, objects.data(), out.data(), 0, frames, 0, 0, &filled), 1);
        violations = rt.Violations();
      }
      return out;
    };
    const std::vector<float> plain = mix();
    ASSERT_GT(std::fabs(plain[11] - plain[10]), 0.01f);
    FilterGraph* chain = GraphOf(object, wave, 2.0f);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->Format().channels, 1);
    StartLiveGraphsForPlay();
    Play(a);
    const std::vector<float> heard = mix();
    EXPECT_EQ(violations, 0u);
    EXPECT_TRUE(chain->IsRunning());
    const float step = c.floatEngine ? 1e-6f : 3.0f / 32768.0f;
    int wrong = 0;
    for (size_t i = 0; i + 1 < heard.size(); i += 2) {
      const float expected = 2.0f * (plain[i] + plain[i + 1]) / 2.0f;
      wrong += std::fabs(heard[i] - expected) > step || std::fabs(heard[i + 1] - expected) > step;
    }
    EXPECT_EQ(wrong, 0);
    StopLiveGraphs();
    EndCase();
  }
}

// An object's effects rendered into a wave pass its chain after its effect
// chains, in the engine's format; the render ends the chain, which leaves
// the object and the live list.
TEST_F(ObjectFilterGraphs, RenderingAnObjectsEffectsPassesItsChainAndEndsIt) {
  const struct {
    const char* name;
    bool floatEngine;
  } cases[] = {{"16-bit engine", false}, {"float engine", true}};
  InstallVstPluginHost();
  constexpr int64_t kFrames = 3000;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgramProcessesInFloat(c.floatEngine);
    const std::string name = "render" + std::to_string(n++);
    ProjektInfo* a = Arrangement((name + ".vip").c_str(), 1, 44100, kFrames);
    ProjektInfo* wave = Wave((name + "-source").c_str(), kFrames);
    ASSERT_TRUE(a != nullptr && wave != nullptr);
    projecttest::FillMonoWave(wave, kFrames, [](int64_t i) { return 1000 + 10 * (i % 50); });
    PlayListEntry* object = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), wave, 0, kFrames);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(effects::InitObjectAudioFX(a, object, nullptr, -1));
    auto render = [&](const char* what) {
      ProjektInfo* out = Wave((name + what).c_str(), kFrames);
      EXPECT_NE(out, nullptr);
      if (out == nullptr) return std::vector<double>();
      ProcessRunFlag.store(1);
      EXPECT_TRUE(effects::RenderObjectEffectsToProject(out, object, 1, 0, 1.0));
      return edittest::ReadValues(ListFirstAs<SampleInfo>(&out->pi_Samples));
    };
    const std::vector<double> plain = render("-plain");
    ASSERT_EQ(plain.size(), static_cast<size_t>(kFrames));
    ASSERT_GT(plain[100], 500.0);
    FilterGraph* chain = nullptr;
    ASSERT_NE(CreateFilterGraph(&chain, nullptr, FilterGraphMode::kRealtime, GraphOwnerKind::kObject, false), nullptr);
    ASSERT_EQ(chain->AddFilter(
                  -1, [isFloat = c.floatEngine] { return std::make_unique<GainTransform>(2.0f, isFloat); }, false),
              0);
    object->ple_FilterGraph = chain;
    const std::vector<double> doubled = render("-chain");
    ASSERT_EQ(doubled.size(), plain.size());
    int wrong = 0;
    for (size_t i = 0; i < plain.size(); ++i) wrong += std::fabs(doubled[i] - 2.0 * plain[i]) > 2.0;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(object->ple_FilterGraph, nullptr);
    EXPECT_FALSE(IsLiveFilterGraph(chain));
    if (object->ple_FilterGraph != nullptr) {
      (void)DestroyFilterGraph(reinterpret_cast<FilterGraph**>(&object->ple_FilterGraph), true);
    }
    EndCase();
  }
}

}  // namespace
}  // namespace rx
