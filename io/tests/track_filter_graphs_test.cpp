// Filter chains of tracks and the master outside play: heard in a mixdown
// and in a range mixed into a wave project, started afresh for the render
// and stopped after it; and copied, each filter with its settings, when a
// track's effect settings are pasted onto another track.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/simple/register_simple_effects.h"
#include "engine/core/lists.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/plugin_block.h"
#include "engine/mixing/track_slots.h"
#include "engine/output/mixdown_commands.h"
#include "engine/services/mix_state.h"
#include "engine/storage/samples.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/pane_follow_hooks.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/filter_graph.h"
#include "io/plugins/filter_graph_slots.h"
#include "io/plugins/vst_block_host.h"
#include "io/vst/vst_plugin.h"

namespace rx {
namespace {

// What an installed filter would be: every value times its scale, which it
// keeps as its stored settings. It counts the primers it heard (the first
// push after each run); the instances alive are counted.
class ScaleTransform : public AudioTransform {
 public:
  explicit ScaleTransform(bool isFloat) : float_(isFloat) { ++alive; }
  ~ScaleTransform() override { --alive; }
  std::string Name() const override { return "Scale"; }
  bool TakesInput(const GraphFormat&) const override { return true; }
  bool GivesOutput(const GraphFormat&) const override { return true; }
  int32_t Receive(MediaSample& s, SampleReceiver& downstream) override {
    if (s.end == 0) ++primers;
    if (float_) {
      auto* v = reinterpret_cast<float*>(s.data);
      for (int32_t i = 0; i < s.actual / 4; ++i) v[i] *= scale;
    } else {
      auto* v = reinterpret_cast<int16_t*>(s.data);
      for (int32_t i = 0; i < s.actual / 2; ++i) v[i] = static_cast<int16_t>(std::lrint(v[i] * scale));
    }
    return downstream.Receive(s);
  }
  std::vector<uint8_t> SaveState() const override {
    std::vector<uint8_t> state(sizeof scale);
    std::memcpy(state.data(), &scale, sizeof scale);
    return state;
  }
  void LoadState(const std::vector<uint8_t>& state) override {
    if (state.size() == sizeof scale) std::memcpy(&scale, state.data(), sizeof scale);
  }

  float scale = 1.0f;
  int primers = 0;
  static inline int alive = 0;

 private:
  bool float_;
};

class TrackFilterGraphs : public projecttest::MixdownExportTest {
 protected:
  TrackFilterGraphs() : MixdownExportTest("rx_track_chains_") {}
  void SetUp() override {
    MixdownExportTest::SetUp();
    RegisterSimpleEffects();  // the master chain's members, as at the program's start
    InstallVstPluginHost();
  }
  void TearDown() override {
    FreeMixClipboards();
    MixdownExportTest::TearDown();
  }
  void BeforeProjectsClose() override {
    // The projects' chains go with them through the host: closed while it
    // is still there.
    SetActiveProject(nullptr);
    CloseAllProjekte(0);
    SetPluginBlockHost({});
    SetObjectPluginHost({});
    SetPluginInstanceReleaser(nullptr);
  }

  // An arrangement of `tracks` tracks and 30000 frames, the last track
  // holding an object of a constant `value` on [0, 20000), with the master
  // chain the mixer makes and its plug-in slots switched on.
  ProjektInfo* Arr(const char* name, int tracks, int16_t value, int rate = 44100) {
    ProjektInfo* a = Arrangement(name, tracks, rate, 30000);
    ProjektInfo* w = Wave((std::string(name) + "-source").c_str(), 20000, rate, 16, kSiRam, 1);
    EXPECT_TRUE(a != nullptr && w != nullptr);
    if (a == nullptr || w == nullptr) return nullptr;
    projecttest::FillMonoWave(w, 20000, [value](int64_t) { return value; });
    EXPECT_NE(projecttest::PlaceObject(ListLastAs<SampleInfo>(&a->pi_Samples), w, 0, 20000), nullptr);
    EXPECT_NE(GetMasterMixState(a, 0, 0), nullptr);
    CAudioEffect** chain = nullptr;
    (void)GetMasterChainEffect(a, 305, true, -1, &chain);  // the master's pre plug-in slot
    EXPECT_TRUE(chain != nullptr && *chain != nullptr);
    EnableMasterWrapperEffects(a);
    EXPECT_EQ(SwitchMasterFx(a, 70, kFxOn, -1), 1);
    return a;
  }

  // A filter at the end of the chain in `slot`, made as the slot glue
  // makes chains; its scale, kept as its settings, set to `scale`.
  static ScaleTransform* AddScale(void** slot, const ProjektInfo* project, GraphOwnerKind owner, float scale) {
    FilterGraph* graph = CreateFilterGraph(reinterpret_cast<FilterGraph**>(slot), project, FilterGraphMode::kRealtime,
                                           owner, false);
    EXPECT_NE(graph, nullptr);
    if (graph == nullptr) return nullptr;
    const bool isFloat = graph->Format().tag == 3;
    EXPECT_EQ(graph->AddFilter(graph->FilterCount() - 1,
                               [isFloat] { return std::make_unique<ScaleTransform>(isFloat); }, false),
              0);
    auto* made = static_cast<ScaleTransform*>(const_cast<AudioTransform*>(
        graph->FindNode(graph->FilterCount() - 1)->filter.get()));
    made->scale = scale;
    return made;
  }

  static const ScaleTransform* FilterOf(const void* slot, int32_t position) {
    const auto* graph = static_cast<const FilterGraph*>(slot);
    const PInNode* node = graph != nullptr ? graph->FindNode(position) : nullptr;
    return node != nullptr ? static_cast<const ScaleTransform*>(node->filter.get()) : nullptr;
  }

  // The 16-bit stereo the arrangement's render gives: its mixdown into a
  // file, or its marked range [0, 20000) mixed into a stereo wave project.
  std::vector<int16_t> Render(ProjektInfo* a, bool intoWave, const char* name) {
    if (!intoWave) return Export(a, name);
    ProjektInfo* w = Wave(name, 20000, 44100, 16, kSiRam, 2);
    EXPECT_NE(w, nullptr);
    if (w == nullptr) return {};
    a->pi_RangeInfo.ri_Left = 0;
    a->pi_RangeInfo.ri_Right = 20000;
    EXPECT_EQ(MixRangeIntoWaveProject(a, w, 0), 1);
    std::vector<int16_t> out;
    SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples);
    for (int64_t frame = 0; frame < 20000; ++frame) {
      for (int channel = 0; channel < 2; ++channel) {
        // One interleaved sample, or one sample per channel.
        SampleInfo* c = s->si_Channels == 2 ? s : channel == 0 ? s : ListNextAs(s);
        const int64_t i = s->si_Channels == 2 ? 2 * frame + channel : frame;
        const BlockEntry* b = FindBlockForSample(c, i);
        int16_t v = 0;
        if (b != nullptr) std::memcpy(&v, b->be_Memory + 2 * (i - b->be_FirstSample), 2);
        out.push_back(v);
      }
    }
    return out;
  }

  // Samples of `out` that are not `factor` times those of `plain`.
  static int Wrong(const std::vector<int16_t>& out, const std::vector<int16_t>& plain, float factor,
                   std::string* first) {
    int wrong = 0;
    for (size_t i = 0; i < out.size() && i < plain.size(); ++i) {
      if (std::abs(out[i] - factor * plain[i]) > 2.0f) {
        if (wrong++ == 0) *first = "at " + std::to_string(i) + ": " + std::to_string(out[i]) + " for the plain " +
                                   std::to_string(plain[i]);
      }
    }
    return wrong;
  }

  panetest::ScopedPaneFollowHooks panes_;
};

// A chain of x2 on the track's pre slot or the master's post slot doubles
// every sample of a mixdown and of a range mixed into a wave project, in
// both engines: the render starts it once, on the thread that renders (its
// primer goes through once, not with every block), afresh even when a play
// that never stopped left it running, and stops it at the end.
TEST_F(TrackFilterGraphs, AChainIsHeardInARenderWhichStartsItAfreshAndStopsItAfter) {
  const struct {
    const char* name;
    bool master;
    bool floatEngine;
    bool intoWave;
    bool leftRunning;
  } cases[] = {
      {"track pre chain, mixdown, float engine", false, true, false, false},
      {"track pre chain, mixdown, 16-bit engine", false, false, false, false},
      {"track pre chain, range into a wave project", false, true, true, false},
      {"track pre chain left running by a play, mixdown", false, true, false, true},
      {"master post chain, mixdown, float engine", true, true, false, false},
      {"master post chain, mixdown, 16-bit engine", true, false, false, false},
      {"master post chain left running by a play, range into a wave project", true, false, true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetEngineSampleFormat(c.floatEngine ? kEngineFloat : kEngine16);
    const std::string name = "render" + std::to_string(n++);
    ProjektInfo* a = Arr((name + ".vip").c_str(), 1, 4000);
    ASSERT_NE(a, nullptr);
    const std::vector<int16_t> plain = Render(a, c.intoWave, (name + "-plain.wav").c_str());
    ASSERT_GT(projecttest::MixdownExportTest::Peak(plain), 1000);

    SampleInfo* track = ListFirstAs<SampleInfo>(&a->pi_Samples);
    track->si_MixSettings.flags |= kTrackPluginsOn;
    MasterMixState* master = GetMasterMixState(a, 0, 0);
    void** slot = c.master ? &master->pluginPost : &track->si_MixSettings.pluginPre;
    ScaleTransform* twice = AddScale(slot, a, c.master ? GraphOwnerKind::kMaster : GraphOwnerKind::kTrack, 2.0f);
    ASSERT_NE(twice, nullptr);
    auto* graph = static_cast<FilterGraph*>(*slot);
    if (c.leftRunning) {
      TellHostPlayState(true);
      ASSERT_TRUE(graph->IsRunning());
    }
    const int primersBefore = twice->primers;
    const std::vector<int16_t> out = Render(a, c.intoWave, (name + "-chain.wav").c_str());
    ASSERT_EQ(out.size(), plain.size());
    std::string first;
    EXPECT_EQ(Wrong(out, plain, 2.0f, &first), 0) << "first " << first;
    EXPECT_EQ(twice->primers - primersBefore, 1) << "started once, afresh";
    EXPECT_FALSE(graph->IsRunning()) << "stopped with the render";
    CloseAllProjekte(0);
  }
}

// The copy of a track's effect settings takes its chains along, and their
// paste onto another track gives that one copies of its own: each filter
// made anew with the settings its original had at the copy, in its mode,
// heard in the mix. The target's own chains go; the source keeps its
// chains, and neither a change of the source's filters nor the clipboard's
// release reaches the target's.
TEST_F(TrackFilterGraphs, PastedTrackSettingsBringCopiesOfTheSourcesChains) {
  SetEngineSampleFormat(kEngine16);
  ProjektInfo* a = Arr("paste.vip", 2, 1000);
  ASSERT_NE(a, nullptr);
  SampleInfo* source = ListFirstAs<SampleInfo>(&a->pi_Samples);
  SampleInfo* target = ListNextAs(source);  // the one heard
  ASSERT_NE(target, nullptr);
  const std::vector<int16_t> plain = Export(a, "plain.wav");
  ASSERT_GT(projecttest::MixdownExportTest::Peak(plain), 300);

  TrackMixSettings& from = source->si_MixSettings;
  from.flags |= kTrackPluginsOn;
  ASSERT_NE(AddScale(&from.pluginPre, a, GraphOwnerKind::kTrack, 3.0f), nullptr);
  ASSERT_NE(AddScale(&from.pluginPre, a, GraphOwnerKind::kTrack, 0.5f), nullptr);
  ASSERT_EQ(static_cast<FilterGraph*>(from.pluginPre)->ToggleBypass(1), 0);
  ASSERT_NE(AddScale(&from.pluginPost, a, GraphOwnerKind::kTrack, 2.0f), nullptr);
  TrackMixSettings& to = target->si_MixSettings;
  ASSERT_NE(AddScale(&to.pluginPre, a, GraphOwnerKind::kTrack, 5.0f), nullptr);
  void* const sourcePre = from.pluginPre;
  void* const sourcePost = from.pluginPost;

  const int aliveBefore = ScaleTransform::alive;
  CopyTrackMixToClipboard(a, source);
  ASSERT_EQ(PasteTrackMixFromClipboard(a, target), 2);
  EXPECT_EQ(from.pluginPre, sourcePre);
  EXPECT_EQ(from.pluginPost, sourcePost);
  ASSERT_TRUE(IsLiveFilterGraph(to.pluginPre));
  ASSERT_TRUE(IsLiveFilterGraph(to.pluginPost));
  EXPECT_NE(to.pluginPre, sourcePre);
  EXPECT_NE(to.pluginPost, sourcePost);
  // The target's own filter gone (its chain with it: the copy may take its
  // place in memory); the clipboard's three and the target's three made.
  EXPECT_EQ(ScaleTransform::alive, aliveBefore - 1 + 3 + 3);

  const struct {
    void* const* slot;
    void* source;
    int32_t position;
    float scale;
    bool bypassed;
  } copies[] = {
      {&to.pluginPre, sourcePre, 0, 3.0f, false},
      {&to.pluginPre, sourcePre, 1, 0.5f, true},
      {&to.pluginPost, sourcePost, 0, 2.0f, false},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(std::to_string(c.position) + (c.source == sourcePre ? " of the pre chain" : " of the post chain"));
    const ScaleTransform* copy = FilterOf(*c.slot, c.position);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, FilterOf(c.source, c.position)) << "an instance of its own";
    EXPECT_EQ(copy->scale, c.scale);
    EXPECT_EQ(IsGraphFilterBypassed(c.position, static_cast<const FilterGraph*>(*c.slot)), c.bypassed);
  }
  EXPECT_EQ(static_cast<const FilterGraph*>(to.pluginPre)->FilterCount(), 2);

  // The source's filters change and the clipboard is let go of: the
  // target hears as pasted, x3 before the fader and x2 after it.
  const_cast<ScaleTransform*>(FilterOf(sourcePre, 0))->scale = 1.0f;
  FreeMixClipboards();
  EXPECT_EQ(ScaleTransform::alive, aliveBefore - 1 + 3);
  ASSERT_TRUE(IsLiveFilterGraph(to.pluginPre));
  EXPECT_NE(to.flags & kTrackPluginsOn, 0u);
  const std::vector<int16_t> pasted = Export(a, "pasted.wav");
  ASSERT_EQ(pasted.size(), plain.size());
  std::string first;
  EXPECT_EQ(Wrong(pasted, plain, 6.0f, &first), 0) << "first " << first;
  EXPECT_EQ(static_cast<const FilterGraph*>(sourcePre)->FilterCount(), 2) << "the source keeps its chain";
}

// Settings copied from a project that has closed since: the clipboard's
// chain no longer reads it (a play start brings every chain up to date),
// and the paste into a project of another rate gives a chain that follows
// the project it is pasted into.
TEST_F(TrackFilterGraphs, AChainPastedIntoAnotherProjectFollowsThatOne) {
  ProjektInfo* from = Arr("from.vip", 1, 1000);
  ASSERT_NE(from, nullptr);
  SampleInfo* source = ListFirstAs<SampleInfo>(&from->pi_Samples);
  source->si_MixSettings.flags |= kTrackPluginsOn;
  ASSERT_NE(AddScale(&source->si_MixSettings.pluginPre, from, GraphOwnerKind::kTrack, 3.0f), nullptr);
  CopyTrackMixToClipboard(from, source);
  CloseProjekt(from, 0);
  TellHostPlayState(true);
  TellHostPlayState(false);

  ProjektInfo* to = Arr("to.vip", 1, 1000, 48000);
  ASSERT_NE(to, nullptr);
  const std::vector<int16_t> plain = Export(to, "plain.wav");
  ASSERT_GT(projecttest::MixdownExportTest::Peak(plain), 300);
  SampleInfo* target = ListFirstAs<SampleInfo>(&to->pi_Samples);
  ASSERT_EQ(PasteTrackMixFromClipboard(to, target), 2);
  const auto* pasted = static_cast<const FilterGraph*>(target->si_MixSettings.pluginPre);
  ASSERT_TRUE(IsLiveFilterGraph(pasted));
  EXPECT_EQ(pasted->Format().rate, 48000);
  const std::vector<int16_t> out = Export(to, "pasted.wav");
  ASSERT_EQ(out.size(), plain.size());
  std::string first;
  EXPECT_EQ(Wrong(out, plain, 3.0f, &first), 0) << "first " << first;
}

}  // namespace
}  // namespace rx
