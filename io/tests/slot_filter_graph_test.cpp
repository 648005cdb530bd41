// The filter chains of tracks and the master as the mix plays them: each
// pre chain before its slot table's pre-fader group, each post chain before
// the rest of the table, on the playing thread's buffer; and every chain
// goes with its owner (an object deleted, tracks removed, the project
// closed).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/simple/register_simple_effects.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_tracks.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/plugin_block.h"
#include "engine/mixing/track_slots.h"
#include "engine/services/master_bus.h"
#include "engine/project/project_io.h"
#include "engine/services/mix_state.h"
#include "engine/tests/unit_mix_test_util.h"
#include "io/plugins/filter_graph.h"
#include "io/plugins/filter_graph_slots.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_block_host.h"
#include "io/vst/vst_plugin.h"
#include "platform/testing/realtime_scope.h"
#include "vst_test_plugins.h"

namespace rx {
namespace {

// What an installed filter would be: v * scale + offset in the chain's
// format (the offset on the +-1 scale), remembering the first value of the
// last block it heard. The instances alive are counted.
class AffineTransform : public AudioTransform {
 public:
  AffineTransform(float scale, float offset, bool isFloat) : scale_(scale), offset_(offset), float_(isFloat) {
    ++alive;
  }
  ~AffineTransform() override { --alive; }
  std::string Name() const override { return "Affine"; }
  bool TakesInput(const GraphFormat&) const override { return true; }
  bool GivesOutput(const GraphFormat&) const override { return true; }
  int32_t Receive(MediaSample& s, SampleReceiver& downstream) override {
    const bool primer = s.end == 0;
    if (float_) {
      auto* v = reinterpret_cast<float*>(s.data);
      if (!primer && s.actual >= 4) heard = v[0];
      for (int32_t i = 0; i < s.actual / 4; ++i) v[i] = v[i] * scale_ + offset_;
    } else {
      auto* v = reinterpret_cast<int16_t*>(s.data);
      if (!primer && s.actual >= 2) heard = static_cast<float>(v[0]) / 32768.0f;
      for (int32_t i = 0; i < s.actual / 2; ++i) {
        v[i] = static_cast<int16_t>(std::lrint(static_cast<float>(v[i]) * scale_ + offset_ * 32768.0f));
      }
    }
    return downstream.Receive(s);
  }
  float heard = 0.0f;
  static inline int alive = 0;

 private:
  float scale_, offset_;
  bool float_;
};

// The gain test plug-in multiplies by twice its parameter.
VSTPlugin* GainPlugin(float parameter, uint32_t flags) {
  auto* p = new VSTPlugin;
  EXPECT_EQ(p->Load(testing::VstTestPlugin("gain")), kVstLoadOk);
  p->SetParameter(0, parameter);
  p->AddFlags(flags);
  return p;
}

class SlotFilterGraphs : public projecttest::UnitMixTest {
 protected:
  void SetUp() override {
    projecttest::UnitMixTest::SetUp();
    RegisterSimpleEffects();  // the master chain's members, as at the program's start
    InstallVstPluginHost();
    keptFloat_ = ProgramProcessesInFloat();
  }
  void TearDown() override {
    TellHostPlayState(false);
    CloseAll();
    SetProgramProcessesInFloat(keptFloat_);
    SetPluginBlockHost({});
    SetObjectPluginHost({});
    SetPluginInstanceReleaser(nullptr);
    projecttest::UnitMixTest::TearDown();
  }

  // A chain in `slot` for `owner`, made as the slot glue makes it, holding
  // one affine filter; the filter.
  AffineTransform* Chain(void** slot, const ProjektInfo* project, GraphOwnerKind owner, float scale, float offset) {
    auto** graphSlot = reinterpret_cast<FilterGraph**>(slot);
    FilterGraph* graph = CreateFilterGraph(graphSlot, project, FilterGraphMode::kRealtime, owner, false);
    EXPECT_NE(graph, nullptr);
    if (graph == nullptr) return nullptr;
    AffineTransform* made = nullptr;
    const bool isFloat = graph->Format().tag == 3;
    EXPECT_EQ(graph->AddFilter(
                  -1,
                  [&made, scale, offset, isFloat] {
                    auto t = std::make_unique<AffineTransform>(scale, offset, isFloat);
                    made = t.get();
                    return t;
                  },
                  false),
              0);
    return made;
  }

  bool keptFloat_ = false;
  testing::VstHostEnvironmentGuard environment_;
};

// A constant quarter of full scale on one track, a pre chain of
// v / 2 + 1/8, a pre-fader gain of x2 in the slot table, a post chain of
// v + 1/16 and a gain of x0.5 after it: the post chain hears what the pre
// chain and the pre-fader group made of the block, and the buffer the
// device gets carries the post group's halving of the post chain's result
// (the stages after the slots only scale it, as they scale the plain mix).
// Track and master alike, in both engines, chains of one channel or two,
// on buffers of the play-buffer length, without an allocation or a wait.
TEST_F(SlotFilterGraphs, PreAndPostChainsAreHeardAroundTheSlotTablesGroups) {
  const struct {
    const char* name;
    bool master;
    bool floatEngine;
    bool forProject;    // the chains made for the arrangement (its tracks are mono), else for none
    int chainChannels;  // what that gives them
  } cases[] = {
      {"track, float engine", false, true, true, 1},
      {"track, 16-bit engine", false, false, true, 1},
      {"track, stereo chains, 16-bit engine", false, false, false, 2},
      {"master, float engine", true, true, true, 2},
      {"master, 16-bit engine", true, false, true, 2},
  };
  const int32_t frames = GetPlayBufferSize();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgramProcessesInFloat(c.floatEngine);
    const std::string name = "slots" + std::to_string(n++);
    ProjektInfo* a = Arrangement((name + ".vip").c_str(), 1, 44100, 8 * frames);
    ProjektInfo* wave = Wave((name + "-source").c_str(), 8 * frames);
    ASSERT_TRUE(a != nullptr && wave != nullptr);
    projecttest::FillMonoWave(wave, 8 * frames, [](int64_t) { return 8192; });
    SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
    ASSERT_NE(projecttest::PlaceObject(track, wave, 0, 8 * frames), nullptr);
    MasterMixState* master = GetMasterMixState(a, 0, 0);
    ASSERT_NE(master, nullptr);
    CAudioEffect** masterChain = nullptr;
    (void)GetMasterChainEffect(a, 305, true, -1, &masterChain);  // the master's pre plug-in slot
    ASSERT_TRUE(masterChain != nullptr && *masterChain != nullptr);
    EnableMasterWrapperEffects(a);
    ASSERT_EQ(SwitchMasterFx(a, 70, kFxOn, -1), 1);
    TrackMixSettings& tms = track->si_MixSettings;
    tms.flags |= kTrackPluginsOn;

    // One buffer of the playing thread; what the device got, and what the
    // mix allocated or waited for.
    uint64_t violations = 0;
    auto play = [&](int buffers) {
      std::vector<float> out;
      AudioOutUnit& unit = Unit(a, frames);
      violations = 0;
      for (int b = 0; b < buffers; ++b) {
        {
          testing::RealtimeScope rt;
          EXPECT_EQ(MixMultitrackBuffer(&unit, 0, 1), 1);
          violations += rt.Violations();
        }
        out = device_;  // the test's copy, outside what the playing thread does
      }
      return out;
    };
    const std::vector<float> plain = play(2);

    PluginSlotTable** table = c.master ? &master->dxChain : reinterpret_cast<PluginSlotTable**>(&tms.dxChain);
    ASSERT_EQ(InsertPluginIntoSlotTable(table, GainPlugin(1.0f, kVstPluginPreFader), kSlotFirstFree), 1);
    ASSERT_EQ(InsertPluginIntoSlotTable(table, GainPlugin(0.25f, 0), kSlotFirstFree), 2);
    void** preSlot = c.master ? &master->pluginPre : &tms.pluginPre;
    void** postSlot = c.master ? &master->pluginPost : &tms.pluginPost;
    const GraphOwnerKind owner = c.master ? GraphOwnerKind::kMaster : GraphOwnerKind::kTrack;
    const ProjektInfo* chainsFor = c.forProject ? a : nullptr;
    AffineTransform* pre = Chain(preSlot, chainsFor, owner, 0.5f, 0.125f);
    AffineTransform* post = Chain(postSlot, chainsFor, owner, 1.0f, 0.0625f);
    ASSERT_TRUE(pre != nullptr && post != nullptr);
    EXPECT_EQ(static_cast<FilterGraph*>(*preSlot)->Format().channels, c.chainChannels);
    // Play starts: the chains run from here.
    TellHostPlayState(true);
    const std::vector<float> heard = play(2);
    EXPECT_EQ(violations, 0u);
    TellHostPlayState(false);

    const float step = c.floatEngine ? 1e-5f : 4.0f / 32768.0f;
    const float y = pre->heard;
    ASSERT_GT(y, 0.1f);
    EXPECT_NEAR(post->heard, 2.0f * (0.5f * y + 0.125f), step);
    const float through = 0.5f * (2.0f * (0.5f * y + 0.125f) + 0.0625f);
    int wrong = 0, firstWrong = -1;
    for (size_t i = 0; i < heard.size(); ++i) {
      if (std::fabs(heard[i] - plain[i] * through / y) > 2 * step) {
        if (firstWrong < 0) firstWrong = static_cast<int>(i);
        ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstWrong << ": " << (firstWrong >= 0 ? heard[firstWrong] : 0.0f)
                        << " for the plain " << (firstWrong >= 0 ? plain[firstWrong] : 0.0f);
    RemovePluginFromSlotTable(table, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    CloseAll();
  }
}

// Every chain goes with what holds it: an object deleted takes its own,
// tracks removed take their pre and post chains and their objects', and a
// project closed takes those of its objects, its tracks and its master. Each leaves the
// live list and lets go of its filters.
TEST_F(SlotFilterGraphs, AChainGoesWithItsObjectTrackOrProject) {
  enum class Gone { kObject, kTracks, kProject };
  const struct {
    const char* name;
    Gone gone;
    bool objectGoes, tracksGo, masterGoes;
  } cases[] = {
      {"the object deleted", Gone::kObject, true, false, false},
      {"the tracks removed", Gone::kTracks, true, true, false},
      {"the project closed", Gone::kProject, true, true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "owners" + std::to_string(n++);
    ProjektInfo* a = Arrangement((name + ".vip").c_str(), 2, 44100, 4000);
    ProjektInfo* wave = Wave((name + "-source").c_str(), 4000);
    ASSERT_TRUE(a != nullptr && wave != nullptr);
    SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
    SampleInfo* second = ListNextAs(track);
    ASSERT_NE(second, nullptr);
    PlayListEntry* object = projecttest::PlaceObject(track, wave, 0, 2000);
    ASSERT_NE(object, nullptr);
    MasterMixState* master = GetMasterMixState(a, 0, 0);
    ASSERT_NE(master, nullptr);
    const int before = AffineTransform::alive;
    ASSERT_NE(Chain(&object->ple_FilterGraph, a, GraphOwnerKind::kObject, 2.0f, 0.0f), nullptr);
    ASSERT_NE(Chain(&track->si_MixSettings.pluginPre, a, GraphOwnerKind::kTrack, 2.0f, 0.0f), nullptr);
    ASSERT_NE(Chain(&second->si_MixSettings.pluginPost, a, GraphOwnerKind::kTrack, 2.0f, 0.0f), nullptr);
    ASSERT_NE(Chain(&master->pluginPre, a, GraphOwnerKind::kMaster, 2.0f, 0.0f), nullptr);
    ASSERT_NE(Chain(&master->pluginPost, a, GraphOwnerKind::kMaster, 2.0f, 0.0f), nullptr);
    const void* objectChain = object->ple_FilterGraph;
    const void* trackChains[2] = {track->si_MixSettings.pluginPre, second->si_MixSettings.pluginPost};
    const void* masterChains[2] = {master->pluginPre, master->pluginPost};
    int filters = 5;
    switch (c.gone) {
      case Gone::kObject: DeleteVipObject(a, track, object); break;
      case Gone::kTracks: ASSERT_TRUE(RemoveTracks(a, 0, 1)); break;
      case Gone::kProject: CloseProjekt(a, 0); break;
    }
    EXPECT_EQ(IsLiveFilterGraph(objectChain), !c.objectGoes);
    filters -= c.objectGoes ? 1 : 0;
    for (const void* chain : trackChains) {
      EXPECT_EQ(IsLiveFilterGraph(chain), !c.tracksGo);
      filters -= c.tracksGo ? 1 : 0;
    }
    for (const void* chain : masterChains) {
      EXPECT_EQ(IsLiveFilterGraph(chain), !c.masterGoes);
      filters -= c.masterGoes ? 1 : 0;
    }
    EXPECT_EQ(AffineTransform::alive - before, filters);
    CloseAll();
    EXPECT_EQ(AffineTransform::alive, before) << "closing the rest takes the rest";
  }
}

}  // namespace
}  // namespace rx
