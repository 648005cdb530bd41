// The VST plug-ins of an effect-chain file come back as working plug-ins
// in the scope's slots: loaded through the function the load menu calls,
// they are heard in the object's export with the states the file holds; a
// plug-in the list does not know is reported once and the others still
// load; short or damaged chunks are passed over without a word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/services/object_fx.h"
#include "effects/services/project_chains.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/tests/test_effects.h"
#include "effectui/rack/rack_settings_file.h"
#include "engine/core/lists.h"
#include "engine/mixing/plugin_block.h"
#include "engine/mixing/plugin_release.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/mix_state.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/plugin_chunks.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_block_host.h"
#include "io/tests/vst_test_plugins.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_plugin_list.h"
#include "io/vst/vst_preset_files.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using projectfile::WholeChunk;
using testing::VstTestPlugin;

class ChainFilePlugins : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("rx_chainfile_plugins_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "export");
    fs::create_directories(root_ / "list" / "VstPlugins");
    setenv("RESTORIX_HOME", (root_ / "home").c_str(), 1);
    ProjectTest::SetUp();
    RegisterSimpleEffects();
    InstallVstPluginHost();
    SetEngineSampleFormat(kEngineFloat);
    ResetPlaySpeedControl();
    GetTransportSettings() = TransportSettings{};
    GetMixdownSettings() = MixdownSettings{};
    GetMixdownSettings().exportFolder = (root_ / "export").string() + "/";
    Playback().abortRequest = 0;
    SetDitherSettings(DitherSettings{});
    std::memset(DitherNoiseTable, 0, sizeof DitherNoiseTable);
    fs::copy_file(VstTestPlugin("gain"), root_ / "list" / "VstPlugins" / "rx_test_gain.so");
    GetVstPluginList().Build({(root_ / "list").string() + "/", ""});
    ASSERT_EQ(GetVstPluginList().EffectCount(1), 1);
  }
  void TearDown() override {
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    ProjectTest::TearDown();  // the objects' and the master's tables go with their projects
    GetVstPluginList().Free();
    GetMixdownSettings() = MixdownSettings{};
    GetTransportSettings() = TransportSettings{};
    SetEngineSampleFormat(kEngineFloat);
    SetPluginBlockHost({});
    SetPluginInstanceReleaser(nullptr);
    unsetenv("RESTORIX_HOME");
    fs::remove_all(root_);
  }

  // An arrangement of 30000 frames with one object of a quiet 441 Hz sine
  // on [0, 20000) (room for a gain of 2 after the mix), its default chain made.
  ProjektInfo* Arr(PlayListEntry** object) {
    ProjektInfo* a = Arrangement("plugins.vip", 1, 44100, 30000);
    if (a == nullptr || GetMasterMixState(a, true) == nullptr) return nullptr;
    ProjektInfo* w = Wave("source", 20000, 44100, 16, kSiRam, 1);
    if (w == nullptr) return nullptr;
    projecttest::FillMonoWave(w, 20000, [](int64_t i) {
      return static_cast<int16_t>(std::lround(2000.0 * std::sin(2.0 * 3.14159265358979 * 441.0 * i / 44100.0)));
    });
    *object = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), w, 0, 20000);
    if (*object == nullptr) return nullptr;
    if (!effects::InitObjectAudioFX(a, *object, nullptr, -1)) return nullptr;
    return a;
  }

  // The "vstx" chunk of a gain plug-in (x twice its parameter) as a slot
  // stores it.
  static std::string GainChunk(float parameter) {
    std::unique_ptr<VSTPlugin> p(CreateVstEffect(GetVstPluginList(), 0, 0));
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return {};
    p->SetParameter(0, parameter);
    const std::vector<uint8_t> record = VstStoredStateBytes(*p);
    return WholeChunk("vstx", std::string(record.begin(), record.end()));
  }
  // The same with another module's file name in its header.
  static std::string UnknownChunk() {
    std::string c = GainChunk(0.5f);
    c[8] = 'X';
    return c;
  }

  // A mastering file of the object's chain with these plug-in chunks, in
  // the preset folder under `name`, as the load menu names it.
  std::string WriteFile(PlayListEntry* object, const std::vector<std::string>& vst, const char* name) {
    int32_t count = 0;
    CAudioEffect** chains = effects::GetObjectAudioFXChains(object, &count);
    EXPECT_TRUE(chains != nullptr && count > 0);
    const std::string bytes = BuildChainFileBytes(chains[0], &vst, kPluginScopeObject);
    EXPECT_FALSE(bytes.empty());
    const std::string path = GetPresetFolder("") + name + ".ofx";
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  std::vector<int16_t> Export(ProjektInfo* a, const char* name) {
    return projecttest::MixdownSamples16(a, (root_ / "export" / name).string());
  }
  std::string Told() const {
    std::string out;
    for (const auto& q : bridge_->bridge.Questions()) out += q.text + "|";
    return out;
  }
  static std::vector<float> SlotParameters(void* table) {
    std::vector<float> out;
    auto* t = static_cast<PluginSlotTable*>(table);
    if (t == nullptr) return out;
    for (VSTPlugin* p : t->slots) out.push_back(p != nullptr ? p->GetParameter(0) : -1.0f);
    while (!out.empty() && out.back() < 0.0f) out.pop_back();
    return out;
  }

  fs::path root_;
  FactoryBindingsGuard bindings_;
  testing::VstHostEnvironmentGuard environment_;
};

// Files with one, two and a mix of usable and unusable plug-in chunks,
// loaded onto an object that held a plug-in of its own: the object's
// plug-in goes, the file's take the first slots in file order with their
// parameters, and the export is the plain one times what the plug-ins
// make of it. Only a plug-in the list lacks is told of, once.
TEST_F(ChainFilePlugins, AnObjectsChainFileBringsItsPluginsIntoTheSlots) {
  PlayListEntry* object = nullptr;
  ProjektInfo* a = Arr(&object);
  ASSERT_NE(a, nullptr);
  // The object as the file's chain alone makes it.
  (void)WriteFile(object, {}, "MasteringFX/without plugins");
  (void)LoadAudioFXChainFile(a, object, 18, "MasteringFX/without plugins");
  ASSERT_EQ(object->ple_PluginSlots, nullptr);
  const std::vector<int16_t> plain = Export(a, "plain.wav");
  ASSERT_GT(plain.size(), 40000u);
  int peak = 0;
  for (int16_t v : plain) peak = std::max(peak, std::abs(static_cast<int>(v)));
  ASSERT_GT(peak, 500) << "the sine is there";
  ASSERT_LT(peak, 16000) << "and leaves room for a gain of 2";
  std::string record = GainChunk(0.5f).substr(8);
  const struct {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<float> slots;  // the parameter of each slot from the first
    double factor;
    const char* told;
  } cases[] = {
      {"one plug-in", {GainChunk(0.75f)}, {0.75f}, 1.5, ""},
      {"two plug-ins in file order", {GainChunk(0.75f), GainChunk(0.25f)}, {0.75f, 0.25f}, 0.75, ""},
      {"a module the list lacks between two",
       {GainChunk(0.75f), UnknownChunk(), GainChunk(0.25f)},
       {0.75f, 0.25f},
       0.75,
       "Failed to load VST plugin:\n\nrx_test_gain|"},
      {"only unknown plug-ins: no table is left", {UnknownChunk()}, {}, 1.0,
       "Failed to load VST plugin:\n\nrx_test_gain|"},
      {"a chunk shorter than the header, a cut state, an empty one",
       {WholeChunk("vstx", record.substr(0, 100)), WholeChunk("vstx", record.substr(0, 520)), WholeChunk("vstx", ""),
        GainChunk(1.0f)},
       {1.0f},
       2.0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The object's own plug-in, which the load lets go.
    PluginSlotTable* own = static_cast<PluginSlotTable*>(object->ple_PluginSlots);
    ASSERT_EQ(own, nullptr);
    ASSERT_EQ(InsertPluginIntoSlotTable(&own, CreateVstEffect(GetVstPluginList(), 0, 0), kSlotFirstFree), 1);
    object->ple_PluginSlots = own;
    const int live = VSTPlugin::LiveCount();
    (void)WriteFile(object, c.chunks, "MasteringFX/with plugins");
    bridge_->bridge.ClearQuestions();

    (void)LoadAudioFXChainFile(a, object, 18, "MasteringFX/with plugins");

    EXPECT_EQ(Told(), c.told);
    EXPECT_EQ(SlotParameters(object->ple_PluginSlots), c.slots);
    EXPECT_EQ(VSTPlugin::LiveCount(), live - 1 + static_cast<int>(c.slots.size()));
    if (c.slots.empty()) {
      EXPECT_EQ(object->ple_PluginSlots, nullptr);
    }
    const std::vector<int16_t> out = Export(a, "out.wav");
    ASSERT_EQ(out.size(), plain.size());
    int wrong = 0, firstWrong = -1;
    for (size_t i = 0; i < out.size(); ++i) {
      const double expected = c.factor * plain[i];
      if (std::abs(out[i] - expected) > 1.0) {
        if (firstWrong < 0) firstWrong = static_cast<int>(i);
        ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstWrong << ": " << (firstWrong >= 0 ? out[firstWrong] : 0) << " for "
                        << (firstWrong >= 0 ? plain[firstWrong] : 0);
    ReleaseOwnedSlotTable(&object->ple_PluginSlots, 14);
    EXPECT_EQ(VSTPlugin::LiveCount(), live - 1);
  }
}

// A master file's plug-ins go into the master's slot table, which the mix
// runs, in place of those it had; the chunks are also kept as the bytes
// the project and the next chain file write.
TEST_F(ChainFilePlugins, AMasterFileFillsTheMastersTableAndKeepsItsChunks) {
  PlayListEntry* object = nullptr;
  ProjektInfo* a = Arr(&object);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(effects::EnsureMasterAudioFXChain(a));
  MasterMixState* master = GetMasterMixState(a, false);
  ASSERT_EQ(InsertPluginIntoSlotTable(&master->dxChain, CreateVstEffect(GetVstPluginList(), 0, 0), 0), 1);
  const int live = VSTPlugin::LiveCount();
  const std::vector<std::string> vst = {GainChunk(0.125f), UnknownChunk(), GainChunk(0.625f)};
  const std::string bytes = BuildChainFileBytes(*effects::GetMasterFxChain(a, false), &vst, kPluginScopeMaster);
  const std::string path = GetPresetFolder("") + "MasteringFX/master.mfx";
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  bridge_->bridge.ClearQuestions();

  (void)LoadAudioFXChainFile(a, nullptr, 2, "MasteringFX/master");

  EXPECT_EQ(Told(), "Failed to load VST plugin:\n\nrx_test_gain|");
  EXPECT_EQ(SlotParameters(master->dxChain), (std::vector<float>{0.125f, 0.625f}));
  EXPECT_EQ(VSTPlugin::LiveCount(), live + 1);
  EXPECT_EQ(master->pluginChunks, vst);
}

// The chunk as the chain-file reader hands it (whole, with its header) or
// its data alone make the same plug-in; a record too short for its header
// makes none and says nothing.
TEST_F(ChainFilePlugins, AChunkIsTakenWholeOrAsItsData) {
  const std::string whole = GainChunk(0.375f);
  const struct {
    const char* name;
    std::string chunk;
    bool made;
  } cases[] = {
      {"whole chunk", whole, true},
      {"its data", whole.substr(8), true},
      {"whole chunk cut inside the state, its size left", whole.substr(0, whole.size() - 6), false},
      {"a header and no more", whole.substr(0, 8), false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bridge_->bridge.ClearQuestions();
    VSTPlugin* p = LoadVstPluginFromChunk("file.ofx", c.chunk, kVstChainFileLoadOptions);
    EXPECT_EQ(p != nullptr, c.made);
    if (p != nullptr) {
      EXPECT_FLOAT_EQ(p->GetParameter(0), 0.375f);
      EXPECT_TRUE(p->IsLoaded());
      ReleaseVstPlugin(p, 0);
    }
    EXPECT_EQ(Told(), "");
  }
}

}  // namespace
}  // namespace rx
