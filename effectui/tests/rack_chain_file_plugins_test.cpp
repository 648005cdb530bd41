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
#include <iterator>
#include <string>
#include <utility>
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
#include "engine/projectfile/master_mix_chunks.h"
#include "io/plugins/owner_plugin_slots.h"
#include "io/plugins/plugin_chunks.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_block_host.h"
#include "io/tests/plugin_host_test_setup.h"
#include "io/tests/vst_test_plugins.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_plugin_list.h"
#include "io/vst/vst_preset_files.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using projectfile::WholeChunk;

class ChainFilePlugins : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    root_ = testing::FreshPluginHostFolder("rx_chainfile_plugins_");
    setenv("RESTORIX_HOME", (root_ / "home").c_str(), 1);
    ProjectTest::SetUp();
    ASSERT_EQ(testing::PreparePluginHost(root_, false), 1);
  }
  void TearDown() override {
    testing::CloseOutputUnits();
    ProjectTest::TearDown();  // the objects' and the master's tables go with their projects
    testing::ResetPluginHostState();
    SetEngineSampleFormat(kEngineFloat);
    unsetenv("RESTORIX_HOME");
    fs::remove_all(root_);
  }

  // An arrangement of 30000 frames with one object of a quiet 441 Hz sine
  // on [0, 20000) (room for a gain of 2 after the mix), its default chain made.
  ProjektInfo* Arr(PlayListEntry** object, const char* name = "plugins.vip") {
    ProjektInfo* a = Arrangement(name, 1, 44100, 30000);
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
  // The chunks of a saved chain file after its chain list: id and data.
  static std::vector<std::pair<std::string, std::string>> FileChunks(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::pair<std::string, std::string>> out;
    projectfile::RiffChunk form;
    if (!projectfile::ParseForm(bytes, "CAUF", &form)) return out;
    projectfile::RiffReader r(form.data);
    projectfile::RiffChunk c;
    while (r.Next(&c)) out.emplace_back(c.IsList() ? "LIST " + c.listType : c.id, std::string(c.data));
    return out;
  }
  static std::vector<std::string> Ids(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::vector<std::string> out;
    for (const auto& c : chunks) out.push_back(c.first);
    return out;
  }
  // A "vstx" chunk's data against the stored-state layout written out by
  // hand: a 516-byte little-endian header naming the module's file and the
  // plug-in, the current program, a 56-byte big-endian program header
  // ("CcnK", "FxCk", the parameter count), the parameters as big-endian
  // floats and a little-endian chunk size of 0 (the gain plug-in keeps no
  // chunk).
  static void ExpectGainRecord(const std::string& d, float parameter) {
    auto le = [&](size_t at) { return projectfile::GetU32(reinterpret_cast<const uint8_t*>(d.data()) + at); };
    auto be = [&](size_t at) {
      const auto* p = reinterpret_cast<const uint8_t*>(d.data()) + at;
      return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    ASSERT_GE(d.size(), 576u + 4u);
    const uint32_t count = be(540);
    ASSERT_GE(count, 1u);
    ASSERT_EQ(d.size(), 516u + 56u + 4u * count + 4u);
    EXPECT_EQ(std::string(d.c_str(), std::strlen(d.c_str())), "rx_test_gain.so");
    EXPECT_EQ(d.find_first_not_of('\0', 15), 256u) << "the file name is padded with zeros to 256 bytes";
    EXPECT_EQ(std::string(d.c_str() + 256), "rx_test_gain");
    EXPECT_EQ(le(512), 0u) << "program";
    EXPECT_EQ(d.substr(516, 4), "CcnK");
    EXPECT_EQ(d.substr(524, 4), "FxCk");
    const uint32_t bits = be(572);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    EXPECT_EQ(value, parameter);
    EXPECT_EQ(le(d.size() - 4), 0u) << "no chunk";
  }
  static void ReleaseMasterTable(MasterMixState* master) {
    void* gone = std::exchange(master->dxChain, nullptr);
    ReleaseOwnedSlotTable(&gone, 14);
  }
  // Saves through the save the page's menu command makes, into `path`.
  void SaveThroughDialog(ProjektInfo* a, PlayListEntry* object, int type, const std::string& path) {
    bridge_->bridge.QueueFileDialogAnswer({path});
    SaveAudioFXChainFile(a, object, type);
  }
  // A table of gain plug-ins with these parameters; a negative one leaves
  // its slot empty.
  static PluginSlotTable* GainTable(const std::vector<float>& parameters) {
    PluginSlotTable* t = nullptr;
    for (size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i] < 0.0f) continue;
      VSTPlugin* p = CreateVstEffect(GetVstPluginList(), 0, 0);
      EXPECT_NE(p, nullptr);
      if (p == nullptr) continue;
      p->SetParameter(0, parameters[i]);
      EXPECT_EQ(InsertPluginIntoSlotTable(&t, p, static_cast<int>(i)), static_cast<int>(i) + 1);
    }
    return t;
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

// A master file's plug-in that this system lacks still goes out with the
// next chain file and the next project save, after the live plug-ins; the
// user's taking out every live one leaves it alone as well.
TEST_F(ChainFilePlugins, AMastersMissingPluginIsWrittenBackByTheNextSaves) {
  PlayListEntry* object = nullptr;
  ProjektInfo* a = Arr(&object);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(effects::EnsureMasterAudioFXChain(a));
  MasterMixState* master = GetMasterMixState(a, false);
  const std::string unknown = UnknownChunk();
  const std::vector<std::string> vst = {GainChunk(0.125f), unknown, GainChunk(0.625f)};
  const std::string bytes = BuildChainFileBytes(*effects::GetMasterFxChain(a, false), &vst, kPluginScopeMaster);
  const std::string path = GetPresetFolder("") + "MasteringFX/missing.mfx";
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  (void)LoadAudioFXChainFile(a, nullptr, 2, "MasteringFX/missing");
  ASSERT_EQ(SlotParameters(master->dxChain), (std::vector<float>{0.125f, 0.625f}));

  const struct {
    const char* what;
    bool emptyTable;
    std::vector<float> live;
  } cases[] = {
      {"beside the live plug-ins", false, {0.125f, 0.625f}},
      {"after the live ones were taken out", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.emptyTable) {
      while (MasterSlotEffectOperation(a, 0, kSlotOpRemove) == 1) {
      }
      ASSERT_EQ(master->dxChain, nullptr);
    }
    const std::string saved = GetPresetFolder("") + "MasteringFX/saved again.mfx";
    fs::remove(saved);
    SaveThroughDialog(a, nullptr, 2, saved);
    const auto chunks = FileChunks(saved);
    std::vector<std::string> data;
    for (const auto& ch : chunks)
      if (ch.first == "vstx") data.push_back(ch.second);
    ASSERT_EQ(data.size(), c.live.size() + 1);
    for (size_t i = 0; i < c.live.size(); ++i) ExpectGainRecord(data[i], c.live[i]);
    EXPECT_EQ(data.back(), unknown.substr(8)) << "the missing plug-in's bytes as they came";
    // The project's master mix writes the same plug-in chunks.
    std::vector<std::string> project;
    for (const std::string& chunk : projectfile::EncodeMasterMixChunks(*master, false))
      if (chunk.compare(0, 4, "vstx") == 0) project.push_back(chunk.substr(8));
    EXPECT_EQ(project, data);
  }
}

// An object's chain file carries the plug-ins of the object's live table,
// one "vstx" chunk per occupied slot in slot order with the parameters the
// user set; loaded onto another object, that object's export equals the
// first one's. An object without plug-ins writes no "vstx" chunk.
TEST_F(ChainFilePlugins, AnObjectsChainFileSavesItsLivePlugins) {
  const struct {
    const char* name;
    std::vector<float> slots;  // negative: an empty slot
    std::vector<float> written;
  } cases[] = {
      {"no plug-ins", {}, {}},
      {"one plug-in", {0.75f}, {0.75f}},
      {"two plug-ins", {0.75f, 0.25f}, {0.75f, 0.25f}},
      {"an empty slot between two, in slot order", {0.375f, -1.0f, 1.0f}, {0.375f, 1.0f}},
  };
  const std::string path = GetPresetFolder("") + "MasteringFX/saved.ofx";
  fs::create_directories(fs::path(path).parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two fresh arrangements each time: the first export of each is
    // compared, as a later one starts with what the object's chain kept
    // from the last.
    const std::string tag = std::to_string(&c - cases);
    PlayListEntry* object = nullptr;
    ProjektInfo* a = Arr(&object, ("saved" + tag + ".vip").c_str());
    ASSERT_NE(a, nullptr);
    PlayListEntry* other = nullptr;
    ProjektInfo* b = Arr(&other, ("loaded" + tag + ".vip").c_str());
    ASSERT_NE(b, nullptr);
    object->ple_PluginSlots = GainTable(c.slots);
    fs::remove(path);

    SaveThroughDialog(a, object, 18, path);

    const auto chunks = FileChunks(path);
    std::vector<std::string> ids = {"LIST AUFX"};
    ids.insert(ids.end(), c.written.size(), "vstx");
    EXPECT_EQ(Ids(chunks), ids);
    for (size_t i = 0; i < c.written.size() && i + 1 < chunks.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectGainRecord(chunks[i + 1].second, c.written[i]);
    }
    const std::vector<int16_t> first = Export(a, "first.wav");
    ASSERT_GT(first.size(), 40000u);

    other->ple_PluginSlots = GainTable({0.5f});  // which the load lets go
    (void)LoadAudioFXChainFile(b, other, 18, "MasteringFX/saved");
    EXPECT_EQ(SlotParameters(other->ple_PluginSlots), c.written);
    EXPECT_EQ(Export(b, "second.wav"), first);
    ReleaseOwnedSlotTable(&object->ple_PluginSlots, 14);
    ReleaseOwnedSlotTable(&other->ple_PluginSlots, 14);
  }
}

// The master writes the plug-ins of its live table, which the mix runs;
// the DirectX chunks it stores go out as they came in, ahead of them.
// Without a table, the "vstx" chunks a project brought were never made
// live and are written as stored; an emptied table writes none.
TEST_F(ChainFilePlugins, TheMastersChainFileSavesItsLiveTableOrItsStoredChunks) {
  PlayListEntry* object = nullptr;
  ProjektInfo* a = Arr(&object);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(effects::EnsureMasterAudioFXChain(a));
  MasterMixState* master = GetMasterMixState(a, false);
  const std::string name = WholeChunk("idrx", "Filter\n");
  const std::string zero = WholeChunk("id2x", std::string(4, '\0'));
  const std::string graph = WholeChunk("nmdx", "graph record");
  const std::string stale = GainChunk(0.875f);
  const struct {
    const char* name;
    bool table;
    std::vector<float> slots;
    std::vector<std::string> ids;
    std::vector<float> written;
  } cases[] = {
      {"a live table of two", true, {0.125f, 0.625f}, {"idrx", "id2x", "nmdx", "vstx", "vstx"}, {0.125f, 0.625f}},
      {"no table: the stored chunks", false, {}, {"idrx", "id2x", "nmdx", "vstx"}, {0.875f}},
      {"an emptied table", true, {-1.0f}, {"idrx", "id2x", "nmdx"}, {}},
  };
  const std::string path = GetPresetFolder("") + "MasteringFX/master saved.mfx";
  fs::create_directories(fs::path(path).parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseMasterTable(master);
    master->pluginChunks = {name, zero, graph, stale};
    if (c.table) {
      master->dxChain = GainTable(c.slots);
      if (master->dxChain == nullptr) master->dxChain = new PluginSlotTable{};
      master->dxChain->slots.resize(kSlotTableStartCapacity, nullptr);
    }
    fs::remove(path);

    SaveThroughDialog(a, nullptr, 2, path);

    const auto chunks = FileChunks(path);
    std::vector<std::string> ids = {"LIST AUFX"};
    ids.insert(ids.end(), c.ids.begin(), c.ids.end());
    ASSERT_EQ(Ids(chunks), ids);
    EXPECT_EQ(chunks[1].second, "Filter\n");
    EXPECT_EQ(chunks[3].second, "graph record");
    for (size_t i = 0; i < c.written.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectGainRecord(chunks[4 + i].second, c.written[i]);
    }
    EXPECT_EQ(master->pluginChunks, (std::vector<std::string>{name, zero, graph, stale})) << "the save keeps them";
  }
  ReleaseMasterTable(master);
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
