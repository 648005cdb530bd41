// Effect-chain files ("CAUF"): the layout against bytes written out by
// hand, which members a cleaning and a mastering file touch, files moving
// between object and master chains, the extension the save forces, names
// from the menu, and the plug-in slots that change only after a good read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/services/project_chains.h"
#include "effects/simple/register_simple_effects.h"
#include "effectui/rack/rack_settings_file.h"
#include "engine/core/lists.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/plugin_chunks.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/base/files.h"
#include "platform/testing/test_env.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using projectfile::WholeChunk;

std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  projectfile::PutU32(reinterpret_cast<uint8_t*>(s.data()), v);
  return s;
}

class RackChainFileTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    home_ = rx::ScratchFolder() + "/rx-chainfile-home-" + std::to_string(::getpid());
    fs::create_directories(home_);
    scopedHome_.emplace(home_);
    ProjectTest::SetUp();
    RegisterSimpleEffects();
  }
  void TearDown() override {
    ProjectTest::TearDown();
    // Reading plug-in chunks builds the program's plug-in list from this
    // home's folders; the next test builds its own.
    GetVstPluginList().Free();
    fs::remove_all(home_);
    scopedHome_.reset();
  }
  ProjektInfo* Project(const char* name) {
    ProjektInfo* p = Arrangement(name, 1, 44100, 10000);
    EXPECT_NE(GetMasterMixState(p, true), nullptr);
    EXPECT_TRUE(effects::EnsureMasterAudioFXChain(p));
    return p;
  }
  static CAudioEffChain* Chain(CAudioEffect* e) { return dynamic_cast<CAudioEffChain*>(e); }
  static CAudioEffChain* Master(ProjektInfo* p) { return Chain(*effects::GetMasterFxChain(p, false)); }
  // What marks a member's settings: its own switch word, or for a
  // compound or sub-chain that of its first member. The mixer wrappers
  // (302 to 306) are switched by the mixer and left out.
  static CAudioEffect* Probe(CAudioEffect* m) {
    if (auto* c = dynamic_cast<CAudioEffChain*>(m); c != nullptr && c->MemberAt(0) != nullptr) return c->MemberAt(0);
    return m;
  }
  static bool IsWrapper(AudioEffectId id) { return id >= 302 && id <= 306; }
  static void FlipAll(CAudioEffChain* chain) {
    for (int i = 0; CAudioEffect* m = chain->MemberAt(i); ++i) {
      if (IsWrapper(m->GetEffectId())) continue;
      CAudioEffect* e = Probe(m);
      (void)e->SetSwitchFlags(e->GetSwitchFlags() ^ 0x2u, true);
    }
  }
  static std::map<AudioEffectId, uint32_t> OffBits(CAudioEffChain* chain) {
    std::map<AudioEffectId, uint32_t> out;
    for (int i = 0; CAudioEffect* m = chain->MemberAt(i); ++i)
      if (!IsWrapper(m->GetEffectId())) out[m->GetEffectId()] = Probe(m)->GetSwitchFlags() & 0x2u;
    return out;
  }
  static std::set<AudioEffectId> Changed(const std::map<AudioEffectId, uint32_t>& before, CAudioEffChain* after) {
    std::set<AudioEffectId> out;
    for (const auto& [id, bit] : OffBits(after))
      if (before.count(id) && before.at(id) != bit) out.insert(id);
    return out;
  }
  void Answer(const std::string& path) { bridge_->bridge.QueueFileDialogAnswer({path}); }
  std::string Folder(const char* sub) { return GetPresetFolder(sub); }
  std::string home_;
  std::optional<rx::testing::ScopedHome> scopedHome_;
};

// The form, the chain list first, then the DirectX part in its stored order
// and the VST chunks, each padded to an even length; unknown ids stay out.
TEST_F(RackChainFileTest, TheLayoutIsTheFormTheChainListAndThePluginChunksPadded) {
  ProjektInfo* p = Project("layout");
  const std::string zero(4, '\0');
  const std::vector<std::string> stored = {WholeChunk("vstx", "v"), WholeChunk("idrx", "Chain"),
                                           WholeChunk("id2x", zero), WholeChunk("zzzz", "x"),
                                           WholeChunk("nmdx", "abc")};
  const std::string bytes = BuildChainFileBytes(Master(p), &stored, kPluginScopeMaster);
  ASSERT_GT(bytes.size(), 20u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(4, 4), Le32(uint32_t(bytes.size() - 8)));
  EXPECT_EQ(bytes.substr(8, 8), "CAUFLIST");
  const uint32_t list = projectfile::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 16);
  EXPECT_EQ(bytes.substr(20, 4), "AUFX");
  const std::string tail = std::string("idrx") + Le32(5) + "Chain" + '\0' + "id2x" + Le32(4) + zero + "nmdx" +
                           Le32(3) + "abc" + '\0' + "vstx" + Le32(1) + "v" + '\0';
  ASSERT_EQ(bytes.size(), 20 + list + (list & 1) + tail.size());
  EXPECT_EQ(bytes.substr(20 + list + (list & 1)), tail);
  // An object's file ends with its chain list.
  const std::string object = BuildChainFileBytes(Master(p), nullptr, kPluginScopeObject);
  EXPECT_EQ(object.size(), 20 + list + (list & 1));

  CAudioEffect* read = nullptr;
  std::vector<std::string> vst;
  ASSERT_TRUE(ReadChainFileBytes(bytes, nullptr, &read, &vst));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(vst, std::vector<std::string>{WholeChunk("vstx", "v")});
  read->Release();
  // A file that cannot be read leaves no chain behind, whatever the
  // pointer held before.
  for (const std::string& bad : {std::string(), std::string("RIFF\x04\0\0\0CAUG", 12), bytes.substr(0, bytes.size() / 2)}) {
    read = reinterpret_cast<CAudioEffect*>(&vst);  // stale, never followed
    EXPECT_FALSE(ReadChainFileBytes(bad, nullptr, &read, &vst)) << bad.size();
    EXPECT_EQ(read, nullptr) << bad.size();
  }
}

// Saved from one project and loaded into another: a cleaning file changes
// the restoration members only, a mastering file everything else; a file
// saved from an object loads into a master chain the same way.
TEST_F(RackChainFileTest, CleaningAndMasteringFilesTouchTheirOwnMembers) {
  const std::set<AudioEffectId> restoration = {193, 210, 203, 353};
  struct Case {
    const char* name;
    int saveType;
    int loadType;
    bool fromObject;
  };
  const Case cases[] = {{"cleaning", 1, 1, false}, {"mastering", 2, 2, false}, {"object cleaning", 17, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* from = Project("from");
    ProjektInfo* to = Project("to");
    PlayListEntry* object = nullptr;
    if (c.fromObject) {
      object = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&from->pi_Samples), Wave("src", 1000), 0, 1000);
      ASSERT_TRUE(effects::InitObjectAudioFX(from, object, nullptr, -1));
      FlipAll(Chain(object->ple_Effects[0]));
    } else {
      FlipAll(Master(from));
    }
    const std::string path = Folder(c.saveType == 2 ? "MasteringFX" : "DazavuzaVI") + "settings";
    Answer(path);
    SaveAudioFXChainFile(from, object, c.saveType);
    const std::string written = path + (c.saveType == 2 ? ".mfx" : ".cfx");
    ASSERT_TRUE(fs::exists(written)) << written;
    const auto before = OffBits(Master(to));
    Answer(written);
    (void)LoadAudioFXChainFile(to, nullptr, c.loadType, nullptr);
    const std::set<AudioEffectId> changed = Changed(before, Master(to));
    if (c.loadType == 1) {
      std::set<AudioEffectId> expected;
      for (AudioEffectId id : restoration)
        if (before.count(id)) expected.insert(id);
      EXPECT_EQ(changed, expected);
    } else {
      EXPECT_FALSE(changed.empty());
      for (AudioEffectId id : changed) EXPECT_EQ(restoration.count(id), 0u) << id;
      for (const auto& [id, bit] : before) {
        if (!restoration.count(id)) {
          EXPECT_TRUE(changed.count(id)) << id << " keeps its settings";
        }
      }
    }
  }
}

// Every file kind's row as the list of kinds gives it, and no row for the
// types around them.
TEST(ChainFileKinds, EveryTypeHasItsFolderExtensionFilterAndTitles) {
  const char* cleaning = "Cleaning FX Files (*.cfx)|*.cfx;|All  Files (*.*)|*.*||";
  const char* mastering = "Mastering FX Files (*.mfx,*.ofx)|*.mfx;*.ofx|All Files (*.*)|*.*||";
  const ChainFileKind rows[] = {
      {1, "DazavuzaVI", "cfx", 20037, cleaning, 20046, "Save Project Cleaning FX", 20042, "Load Project Cleaning FX"},
      {2, "MasteringFX", "mfx", 20038, mastering, 20044, "Save Project Mastering FX", 20040,
       "Load Project Mastering FX"},
      {17, "DazavuzaVI", "cfx", 20037, cleaning, 20045, "Save Object Cleaning FX", 20041, "Load Object Cleaning FX"},
      {18, "MasteringFX", "ofx", 20038, mastering, 20043, "Save Object Mastering FX", 20039,
       "Load Object Mastering FX"},
  };
  for (int type = -1; type <= 20; ++type) {
    SCOPED_TRACE(type);
    const ChainFileKind* want = nullptr;
    for (const ChainFileKind& r : rows)
      if (r.type == type) want = &r;
    const ChainFileKind* k = FindChainFileKind(type);
    if (want == nullptr) {
      EXPECT_EQ(k, nullptr);
      continue;
    }
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->type, type);
    EXPECT_STREQ(k->subFolder, want->subFolder);
    EXPECT_STREQ(k->extension, want->extension);
    EXPECT_EQ(k->filterId, want->filterId);
    EXPECT_STREQ(k->filter, want->filter);
    EXPECT_EQ(k->saveTitleId, want->saveTitleId);
    EXPECT_STREQ(k->saveTitle, want->saveTitle);
    EXPECT_EQ(k->loadTitleId, want->loadTitleId);
    EXPECT_STREQ(k->loadTitle, want->loadTitle);
  }
}

// The save forces the kind's extension on a typed name; a menu name is
// taken inside the preset folder only.
TEST_F(RackChainFileTest, TheSaveForcesTheExtensionAndMenuNamesStayInThePresetFolder) {
  ProjektInfo* p = Project("ext");
  const std::string folder = Folder("DazavuzaVI");
  for (const char* typed : {"plain", "dotted.cfx", "other.txt"}) {
    SCOPED_TRACE(typed);
    Answer(folder + typed);
    SaveAudioFXChainFile(p, nullptr, 1);
  }
  for (const char* file : {"plain.cfx", "dotted.cfx", "other.cfx"}) EXPECT_TRUE(fs::exists(folder + file)) << file;
  EXPECT_FALSE(fs::exists(folder + "plain"));

  // By name from the load menu: "<sub-folder>/<name>" inside the preset
  // folder loads; a name that climbs out is refused.
  FlipAll(Master(p));
  const auto flipped = OffBits(Master(p));
  (void)LoadAudioFXChainFile(p, nullptr, 1, "DazavuzaVI/plain");
  EXPECT_EQ(Changed(flipped, Master(p)).count(193), 1u) << "the declipper came back from the file";
  fs::create_directories(home_ + "/outside");
  fs::copy_file(folder + "plain.cfx", GetPresetFolder("") + "../climb.cfx");
  FlipAll(Master(p));
  const auto again = OffBits(Master(p));
  (void)LoadAudioFXChainFile(p, nullptr, 1, "../climb");
  EXPECT_TRUE(Changed(again, Master(p)).empty());
}

// Loading gives the master's VST slots the file's only once a chain was
// read: Cancel, a missing file and bytes that are no chain file keep them.
TEST_F(RackChainFileTest, TheVstSlotsChangeOnlyAfterAGoodRead) {
  ProjektInfo* p = Project("slots");
  MasterMixState* m = GetMasterMixState(p, false);
  const std::string old = WholeChunk("vstx", "old"), dx = WholeChunk("idrx", "dx");
  const std::string folder = Folder("DazavuzaVI");
  const std::vector<std::string> fresh = {WholeChunk("vstx", "new")};
  fs::create_directories(folder);
  ASSERT_TRUE(platform::WriteFileAtomically(folder + "good.cfx", BuildChainFileBytes(Master(p), &fresh,
                                                                                     kPluginScopeMaster)) ==
              platform::FileResult::kOk);
  std::ofstream(folder + "bad.cfx", std::ios::binary) << "RIFF\x10\0\0\0CAUFjunkjunk";
  struct Case {
    const char* name;
    std::vector<std::string> answer;  // empty: Cancel
    std::vector<std::string> slots;
  };
  const Case cases[] = {{"cancel", {}, {dx, old}},
                        {"missing", {folder + "none.cfx"}, {dx, old}},
                        {"bad", {folder + "bad.cfx"}, {dx, old}},
                        {"good", {folder + "good.cfx"}, {dx, fresh[0]}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m->pluginChunks = {dx, old};
    bridge_->bridge.QueueFileDialogAnswer(c.answer);
    (void)LoadAudioFXChainFile(p, nullptr, 1, nullptr);
    EXPECT_EQ(m->pluginChunks, c.slots);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Where every chunk of a RIFF tree begins, lists descended into.
void ChunkOffsets(const std::string& bytes, size_t begin, size_t end, std::vector<size_t>* out) {
  for (size_t at = begin; at + 8 <= end;) {
    out->push_back(at);
    const uint32_t size = projectfile::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + at + 4);
    const std::string id = bytes.substr(at, 4);
    if ((id == "RIFF" || id == "LIST") && size >= 4) ChunkOffsets(bytes, at + 12, std::min<size_t>(end, at + 8 + size), out);
    at += 8 + size + (size & 1);
  }
}

// Every value of a chain, its sub-chains' members included.
void AllValues(CAudioEffect* e, std::vector<float>* out) {
  out->push_back(static_cast<float>(e->GetEffectId()));
  out->push_back(static_cast<float>(e->GetSwitchFlags()));
  for (int p = 0; p < e->GetParameterCount(); ++p) out->push_back(e->GetParameterValueById(e->GetParameterId(p)));
  if (auto* chain = dynamic_cast<CAudioEffChain*>(e))
    for (int i = 0; CAudioEffect* m = chain->MemberAt(i); ++i) AllValues(m, out);
}

// A damaged chain file of either family is refused whole: a cut anywhere
// (with the outer size mended to match) or a chunk size that runs past its
// list. The chain and the plug-in slots stay as they were and the user is
// told the file could not be loaded.
TEST_F(RackChainFileTest, ADamagedFileChangesNothingAndSaysSo) {
  for (const int type : {1, 2}) {
    SCOPED_TRACE(type);
    ProjektInfo* from = Project("from");
    ProjektInfo* to = Project("to");
    FlipAll(Master(from));
    for (int i = 0; CAudioEffect* m = Master(from)->MemberAt(i); ++i)
      for (int p = 0; p < m->GetParameterCount(); ++p) {
        float lo = 0, hi = 0, def = 0;
        const int32_t id = m->GetParameterId(p);
        if (m->GetParameterRangeById(id, &lo, &hi, &def)) m->SetParameterValueById(id, lo + (hi - lo) * 0.25f, true, true);
      }
    const std::vector<std::string> vst = {WholeChunk("vstx", "file")};
    const std::string good = BuildChainFileBytes(Master(from), &vst, kPluginScopeMaster);
    ASSERT_GT(good.size(), 100u);
    std::vector<size_t> offsets;
    ChunkOffsets(good, 0, good.size(), &offsets);
    std::vector<std::pair<std::string, std::string>> damaged;
    const auto put = [](std::string s, size_t at, uint32_t v) {
      projectfile::PutU32(reinterpret_cast<uint8_t*>(s.data()) + at, v);
      return s;
    };
    // The first few chunks of each id stand for the rest.
    std::map<std::string, int> seen;
    for (size_t i = 1; i < offsets.size(); ++i) {
      const size_t at = offsets[i];
      if (++seen[good.substr(at, 4)] > 3) continue;
      const uint32_t size = projectfile::GetU32(reinterpret_cast<const uint8_t*>(good.data()) + at + 4);
      const std::string where = good.substr(at, 4) + "@" + std::to_string(at);
      damaged.push_back({"huge size " + where, put(good, at + 4, 0xFFFFFFF0u)});
      damaged.push_back({"size past its list " + where, put(good, at + 4, size + 9)});
      std::string cut = good.substr(0, at + 6);
      damaged.push_back({"cut " + where, put(cut, 4, uint32_t(cut.size() - 8))});
    }
    damaged.push_back({"cut, outer size kept", good.substr(0, good.size() / 2)});
    const std::string folder = Folder(type == 1 ? "DazavuzaVI" : "MasteringFX");
    fs::create_directories(folder);
    MasterMixState* m = GetMasterMixState(to, false);
    const std::vector<std::string> slots = {WholeChunk("vstx", "mine")};
    for (const auto& [name, bytes] : damaged) {
      SCOPED_TRACE(name);
      std::vector<float> before;
      AllValues(Master(to), &before);
      const std::string path = folder + "damaged" + (type == 1 ? ".cfx" : ".mfx");
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
      m->pluginChunks = slots;
      bridge_->bridge.ClearQuestions();
      Answer(path);
      (void)LoadAudioFXChainFile(to, nullptr, type, nullptr);
      std::vector<float> after;
      AllValues(Master(to), &after);
      EXPECT_EQ(after, before);
      EXPECT_EQ(m->pluginChunks, slots);
      int boxes = 0;
      for (const auto& q : bridge_->bridge.Questions()) boxes += q.kind == platform::ScriptedUserBridge::Asked::kMessageBox;
      EXPECT_EQ(boxes, 1);
      if (HasFailure()) break;
    }
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Bytes of a chain file written field by field, as an older program stored
// them: little-endian words, chunks padded to an even length.
std::string Word(uint32_t v) { return Le32(v); }
std::string Float(float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, 4);
  return Le32(v);
}
std::string Chunk(const char* id, const std::string& body) {
  std::string s = std::string(id, 4) + Le32(uint32_t(body.size())) + body;
  if (body.size() & 1) s += '\0';
  return s;
}
std::string List(const char* id, const char* type, const std::string& body) {
  return Chunk(id, std::string(type, 4) + body);
}

constexpr uint32_t kOlderVersion = 192008903;

// An effect's header: version, reserved, count, id, switch word,
// capability word and the two reserved words.
std::string Header(uint32_t count, uint32_t id, uint32_t switchWord, uint32_t capability, bool chain) {
  const uint32_t reserved = chain ? 0u : 0x80000000u;
  return Chunk("FXHD", Word(kOlderVersion) + Word(0) + Word(count) + Word(id) + Word(switchWord) + Word(capability) +
                           Word(reserved) + Word(reserved));
}
// One parameter: id, 20-byte name, minimum, maximum, default, value and
// automation index (-1: none).
std::string Parameter(int32_t id, const char* name, float lo, float hi, float def, float value) {
  std::string n(name);
  n.resize(20, '\0');
  return Chunk("AFXP", Word(uint32_t(id)) + n + Float(lo) + Float(hi) + Float(def) + Float(value) + Word(~0u));
}
std::string Record(const std::string& header, const std::string& data) {
  return List("LIST", "AFXE", header + List("LIST", "AFXD", data));
}
// The file: the outer chain holding one chain with the given members.
std::string ChainFile(const std::string& members, uint32_t memberCount) {
  const std::string stored = Record(Header(memberCount, 1, 0, 0x3, true), members);
  const std::string outer = Record(Header(1, 1, 0, 0x3, true), stored);
  return List("RIFF", "CAUF", List("LIST", "AUFX", outer));
}

// A stored compound holding the given member records, and a member of its
// own (a facade) with one parameter.
std::string CompoundRecord(uint32_t id, uint32_t count, const std::string& members) {
  return Record(Header(count, id, 0, 0x31801, true), members);
}
std::string FacadeRecord(uint32_t id, uint32_t switchWord, const std::string& parameter) {
  return Record(Header(1, id, switchWord, 0x4, false), parameter);
}

// The "AFXE" records of the effects of an id below a list's data, depth
// first in the order they are stored.
std::vector<std::string_view> Records(std::string_view data, AudioEffectId id) {
  std::vector<std::string_view> out;
  projectfile::RiffReader r(data);
  projectfile::RiffChunk c;
  while (r.Next(&c)) {
    if (!c.IsList()) continue;
    if (c.IsList("AFXE")) {
      projectfile::RiffReader inner(c.data);
      projectfile::RiffChunk h;
      if (inner.Next(&h) && h.Is("FXHD") && h.data.size() >= 16 &&
          (projectfile::GetU32(reinterpret_cast<const uint8_t*>(h.data.data()) + 12) & ~0x10000000u) == uint32_t(id))
        out.push_back(c.data);
    }
    for (std::string_view below : Records(c.data, id)) out.push_back(below);
  }
  return out;
}
// The first of them.
std::optional<std::string_view> FindRecord(std::string_view data, AudioEffectId id) {
  const std::vector<std::string_view> all = Records(data, id);
  if (all.empty()) return std::nullopt;
  return all.front();
}
// The whole "AFXP" chunk of a parameter of a record, and its switch word.
std::string StoredParameter(std::string_view record, int32_t parameter) {
  projectfile::RiffReader r(record);
  projectfile::RiffChunk c;
  while (r.Next(&c)) {
    if (!c.IsList("AFXD")) continue;
    projectfile::RiffReader d(c.data);
    projectfile::RiffChunk p;
    while (d.Next(&p))
      if (p.Is("AFXP") && p.data.size() >= 4 &&
          int32_t(projectfile::GetU32(reinterpret_cast<const uint8_t*>(p.data.data()))) == parameter)
        return std::string(p.whole);
  }
  return {};
}
uint32_t StoredSwitchWord(std::string_view record) {
  projectfile::RiffReader r(record);
  projectfile::RiffChunk h;
  if (!r.Next(&h) || !h.Is("FXHD") || h.data.size() < 20) return ~0u;
  return projectfile::GetU32(reinterpret_cast<const uint8_t*>(h.data.data()) + 16);
}

// A chain file of an older program holding a denoiser, dehisser or FFT
// filter as a member of its own, loaded as the user does and saved again:
// the settings come back byte for byte inside the compound that holds that
// kind now, and the user hears once about settings the file's family
// cannot use.
TEST_F(RackChainFileTest, OlderSpectralMembersComeBackInsideTheirCompounds) {
  struct Case {
    const char* name;
    AudioEffectId old;
    uint32_t capability;
    int32_t parameter;
    const char* parameterName;
    float lo, hi, def, value;
    int type;  // 1 cleaning, 2 mastering
    AudioEffectId compound, member;
    bool on;
    bool told;
  };
  const Case cases[] = {
      {"denoiser 200", 200, 0x4, 0, "strenghtdehiss", 0, 100, 50, 72, 1, 353, 350, true, false},
      {"dehisser 201", 201, 0x4, 0, "strenghtdehiss", 0, 100, 35, 61, 1, 203, 201, true, false},
      {"FFT filter 202, cleaning", 202, 0x30004, 7, "vol2", -20, 20, 0, 5.5f, 1, 203, 202, false, true},
      {"FFT filter 202, mastering", 202, 0x30004, 7, "vol2", -20, 20, 0, 5.5f, 2, 363, 362, true, false},
      {"denoiser 350", 350, 0x4, 0, "strenghtdehiss", 0, 100, 50, 72, 1, 353, 350, true, false},
      {"dehisser 351", 351, 0x4, 0, "strenghtdehiss", 0, 100, 35, 61, 1, 353, 351, true, false},
      {"FFT filter 352", 352, 0x30004, 7, "vol2", -20, 20, 0, 5.5f, 1, 353, 352, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Project("older");
    const std::string parameter = Parameter(c.parameter, c.parameterName, c.lo, c.hi, c.def, c.value);
    const std::string member = Record(Header(1, uint32_t(c.old), 0, c.capability, false), parameter);
    const char* sub = c.type == 1 ? "DazavuzaVI" : "MasteringFX";
    const std::string folder = Folder(sub);
    fs::create_directories(folder);
    const std::string path = folder + "older" + (c.type == 1 ? ".cfx" : ".mfx");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << ChainFile(member, 1);
    bridge_->bridge.ClearQuestions();
    Answer(path);
    (void)LoadAudioFXChainFile(p, nullptr, c.type, nullptr);
    int boxes = 0;
    for (const auto& q : bridge_->bridge.Questions()) boxes += q.kind == platform::ScriptedUserBridge::Asked::kMessageBox;
    EXPECT_EQ(boxes, c.told ? 1 : 0);

    const std::string saved = folder + "saved";
    Answer(saved);
    SaveAudioFXChainFile(p, nullptr, c.type);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(saved + (c.type == 1 ? ".cfx" : ".mfx"), bytes));
    ASSERT_GT(bytes.size(), 12u);
    const auto compound = FindRecord(std::string_view(bytes).substr(12), c.compound);
    ASSERT_TRUE(compound.has_value());
    const auto record = FindRecord(*compound, c.member);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(StoredParameter(*record, c.parameter), parameter);
    EXPECT_EQ((StoredSwitchWord(*record) & 0x2u) == 0, c.on);
  }
}

// Files in which the spectral members sit inside a stored compound, as the
// older program also wrote them: its denoiser moves to the compound that
// drives denoising now; a member of its own read after a compound (which
// the chain would take into that compound) goes to its own compound; and
// one beside a compound whose same member is in use leaves that one as it
// was and is reported once.
TEST_F(RackChainFileTest, AStoredCompoundKeepsWhatItUsesAndGivesUpItsOlderDenoiser) {
  const std::string denoiser72 = Parameter(0, "strenghtdehiss", 0, 100, 50, 72);
  const std::string dehisser40 = Parameter(0, "strenghtdehiss", 0, 100, 35, 40);
  const std::string dehisser61 = Parameter(0, "strenghtdehiss", 0, 100, 35, 61);
  struct Case {
    const char* name;
    std::string members;
    uint32_t count;
    AudioEffectId compound, member;
    std::string parameter;
    bool on, told;
  };
  const Case cases[] = {
      {"the denoiser of the dehisser compound", CompoundRecord(203, 1, FacadeRecord(200, 0, denoiser72)), 1, 353, 350, denoiser72,
       true, false},
      {"a second dehisser beside the compound's own",
       CompoundRecord(203, 1, FacadeRecord(201, 0, dehisser40)) + FacadeRecord(201, 0, dehisser61), 2, 203, 201, dehisser40, true, true},
      {"a member of its own read after another compound", CompoundRecord(203, 0, "") + FacadeRecord(351, 0, dehisser61), 2, 353,
       351, dehisser61, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Project("stored");
    const std::string folder = Folder("DazavuzaVI");
    fs::create_directories(folder);
    const std::string path = folder + "stored.cfx";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << ChainFile(c.members, c.count);
    bridge_->bridge.ClearQuestions();
    Answer(path);
    (void)LoadAudioFXChainFile(p, nullptr, 1, nullptr);
    int boxes = 0;
    for (const auto& q : bridge_->bridge.Questions()) boxes += q.kind == platform::ScriptedUserBridge::Asked::kMessageBox;
    EXPECT_EQ(boxes, c.told ? 1 : 0);
    Answer(folder + "saved");
    SaveAudioFXChainFile(p, nullptr, 1);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(folder + "saved.cfx", bytes));
    ASSERT_GT(bytes.size(), 12u);
    const auto holder = FindRecord(std::string_view(bytes).substr(12), c.compound);
    ASSERT_TRUE(holder.has_value());
    const auto record = FindRecord(*holder, c.member);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(StoredParameter(*record, 0), c.parameter);
    EXPECT_EQ((StoredSwitchWord(*record) & 0x2u) == 0, c.on);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// How many "AFXE" records of an id lie anywhere below a list's data.
int CountRecords(std::string_view data, AudioEffectId id) { return int(Records(data, id).size()); }

// Unusual mixes of older spectral members: each file loads with every
// spectral member stored as often as a fresh chain stores it, and a load of
// that chain saved again gives the same members with the same settings.
TEST_F(RackChainFileTest, OlderMembersInUnusualMixesSettleAfterTheFirstLoad) {
  const std::string denoiser72 = Parameter(0, "strenghtdehiss", 0, 100, 50, 72);
  const std::string denoiser30 = Parameter(0, "strenghtdehiss", 0, 100, 50, 30);
  const std::string dehisser61 = Parameter(0, "strenghtdehiss", 0, 100, 35, 61);
  const std::string vst = Chunk("vstx", "plug");
  struct Case {
    const char* name;
    std::string members;
    uint32_t count;
    std::string after;  // chunks after the chain list
    int type;
    AudioEffectId compound, member;
    std::string parameter;
    bool told;
    AudioEffectId untouched;  // stored as a fresh project stores it
  };
  const Case cases[] = {
      {"two older denoisers", FacadeRecord(200, 0, denoiser72) + FacadeRecord(200, 0, denoiser30), 2, "", 1, 353, 350, denoiser72,
       true, 0},
      // The later record of a member read twice is the one kept.
      {"a compound storing its denoiser twice",
       CompoundRecord(353, 2, FacadeRecord(350, 0, denoiser30) + FacadeRecord(350, 0, denoiser72)), 1, "", 1, 353, 350, denoiser72, false,
       0},
      {"a denoiser switched off", CompoundRecord(353, 1, FacadeRecord(350, 2, denoiser72)), 1, "", 1, 353, 350, denoiser72, false,
       0},
      {"an older dehisser last, before a plug-in chunk", CompoundRecord(203, 0, "") + FacadeRecord(201, 0, dehisser61), 2, vst, 1,
       203, 201, dehisser61, false, 0},
      {"an older denoiser, a chain list after the plug-in chunk", FacadeRecord(200, 0, denoiser72), 1,
       vst + List("LIST", "AUFX", Record(Header(1, 1, 0, 0x3, true), FacadeRecord(200, 0, denoiser30))), 1, 353, 350,
       denoiser72, false, 0},
      // A mastering file leaves the cleaning members alone, also with
      // older dehissers that find no place.
      {"two older dehissers in a mastering file", FacadeRecord(201, 0, dehisser61) + FacadeRecord(201, 0, dehisser61), 2, "", 2,
       0, 0, "", true, 203},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Project("mixes");
    const char* sub = c.type == 1 ? "DazavuzaVI" : "MasteringFX";
    const char* ext = c.type == 1 ? ".cfx" : ".mfx";
    const std::string folder = Folder(sub);
    fs::create_directories(folder);
    std::string file = ChainFile(c.members, c.count);
    file = List("RIFF", "CAUF", file.substr(12) + c.after);
    const std::string path = folder + "mix" + ext;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    bridge_->bridge.ClearQuestions();
    Answer(path);
    (void)LoadAudioFXChainFile(p, nullptr, c.type, nullptr);
    int boxes = 0;
    for (const auto& q : bridge_->bridge.Questions()) boxes += q.kind == platform::ScriptedUserBridge::Asked::kMessageBox;
    EXPECT_EQ(boxes, c.told ? 1 : 0);
    Answer(folder + "first");
    SaveAudioFXChainFile(p, nullptr, c.type);
    std::string first;
    ASSERT_TRUE(platform::ReadWholeFile(folder + "first" + ext, first));
    ASSERT_GT(first.size(), 12u);
    if (c.compound != 0) {
      const auto holder = FindRecord(std::string_view(first).substr(12), c.compound);
      ASSERT_TRUE(holder.has_value());
      const auto record = FindRecord(*holder, c.member);
      ASSERT_TRUE(record.has_value());
      EXPECT_EQ(StoredParameter(*record, 0), c.parameter);
    }
    Answer(folder + "fresh");
    SaveAudioFXChainFile(Project("fresh"), nullptr, c.type);
    std::string fresh;
    ASSERT_TRUE(platform::ReadWholeFile(folder + "fresh" + ext, fresh));
    ASSERT_GT(fresh.size(), 12u);
    if (c.untouched != 0) {
      const auto want = FindRecord(std::string_view(fresh).substr(12), c.untouched);
      const auto got = FindRecord(std::string_view(first).substr(12), c.untouched);
      ASSERT_TRUE(want.has_value() && got.has_value());
      EXPECT_EQ(*got, *want);
    }
    // Each spectral member as often as a fresh chain holds it: none lost,
    // none stored twice.
    for (const AudioEffectId id : {200, 201, 202, 350, 351, 352, 360, 361, 362})
      EXPECT_EQ(CountRecords(std::string_view(first).substr(12), id), CountRecords(std::string_view(fresh).substr(12), id))
          << id;

    ProjektInfo* q = Project("again");
    bridge_->bridge.ClearQuestions();
    Answer(folder + "first" + ext);
    (void)LoadAudioFXChainFile(q, nullptr, c.type, nullptr);
    EXPECT_TRUE(bridge_->bridge.Questions().empty() ||
                bridge_->bridge.Questions().back().kind != platform::ScriptedUserBridge::Asked::kMessageBox);
    Answer(folder + "second");
    SaveAudioFXChainFile(q, nullptr, c.type);
    std::string second;
    ASSERT_TRUE(platform::ReadWholeFile(folder + "second" + ext, second));
    ASSERT_GT(second.size(), 12u);
    for (const AudioEffectId id : {200, 201, 202, 350, 351, 352, 360, 361, 362})
      EXPECT_EQ(CountRecords(std::string_view(second).substr(12), id), CountRecords(std::string_view(first).substr(12), id))
          << id;
    for (const AudioEffectId id : {193, 210, 203, 353}) {
      const auto a = FindRecord(std::string_view(first).substr(12), id);
      const auto b = FindRecord(std::string_view(second).substr(12), id);
      ASSERT_TRUE(a.has_value() && b.has_value()) << id;
      // What a member stores in use: its switch word and its parameters.
      for (const AudioEffectId member : {id, AudioEffectId(id - 3), AudioEffectId(id - 2), AudioEffectId(id - 1)}) {
        const auto ma = id == member ? a : FindRecord(*a, member);
        const auto mb = id == member ? b : FindRecord(*b, member);
        ASSERT_EQ(ma.has_value(), mb.has_value()) << member;
        if (!ma.has_value() || (StoredSwitchWord(*ma) & 0x2u)) continue;
        EXPECT_EQ(StoredSwitchWord(*mb), StoredSwitchWord(*ma)) << member;
        for (int32_t parameter = 0; parameter < 8; ++parameter)
          EXPECT_EQ(StoredParameter(*mb, parameter), StoredParameter(*ma, parameter)) << member << " " << parameter;
      }
    }
    if (c.compound != 0) {
      const auto holder = FindRecord(std::string_view(second).substr(12), c.compound);
      ASSERT_TRUE(holder.has_value());
      const auto record = FindRecord(*holder, c.member);
      ASSERT_TRUE(record.has_value());
      EXPECT_EQ(StoredParameter(*record, 0), c.parameter) << "after the second load";
    }
  }
}

// An older member whose record is damaged: the load refuses the file, says
// so once and leaves the chain and the plug-in slots alone.
TEST_F(RackChainFileTest, ADamagedOlderMemberIsRefused) {
  const std::string parameter = Parameter(0, "strenghtdehiss", 0, 100, 50, 72);
  const std::string good = Record(Header(1, 200, 0, 0x4, false), parameter);
  const auto put = [](std::string s, size_t at, uint32_t v) {
    projectfile::PutU32(reinterpret_cast<uint8_t*>(s.data()) + at, v);
    return s;
  };
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"record cut short", [&] {
         std::string f = ChainFile(good, 1);
         f = f.substr(0, f.size() - 10);
         return put(f, 4, uint32_t(f.size() - 8));
       }()},
      {"huge record size", [&] {
         const std::string f = ChainFile(good, 1);
         return put(f, f.find(good) + 4, 0xFFFFFFF0u);
       }()},
      // The chain's own reader passes over such a member; the file would
      // load as a set-up without it.
      {"member header of two words",
       ChainFile(Record(Chunk("FXHD", Word(kOlderVersion) + Word(0)), parameter), 1)},
      {"parameter cut inside its name", [&] {
         const std::string full = Parameter(0, "strenghtdehiss", 0, 100, 50, 72);
         return ChainFile(Record(Header(1, 200, 0, 0x4, false), Chunk("AFXP", full.substr(8, 14))), 1);
       }()},
  };
  const std::string folder = Folder("DazavuzaVI");
  fs::create_directories(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Project("damaged");
    FlipAll(Master(p));
    MasterMixState* m = GetMasterMixState(p, false);
    const std::vector<std::string> slots = {WholeChunk("vstx", "mine")};
    m->pluginChunks = slots;
    std::vector<float> before;
    AllValues(Master(p), &before);
    const auto offBefore = OffBits(Master(p));
    const std::string path = folder + "damaged.cfx";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
    bridge_->bridge.ClearQuestions();
    Answer(path);
    (void)LoadAudioFXChainFile(p, nullptr, 1, nullptr);
    std::vector<float> after;
    AllValues(Master(p), &after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(OffBits(Master(p)), offBefore);
    EXPECT_EQ(m->pluginChunks, slots);
    int boxes = 0;
    for (const auto& q : bridge_->bridge.Questions()) boxes += q.kind == platform::ScriptedUserBridge::Asked::kMessageBox;
    EXPECT_EQ(boxes, 1);
  }
}

// Every stored setting of the multiband dynamics, each off its default
// (among them the knob, the filter-design switch and the preview length,
// whose ids lie past the parameter count), comes back to the bit from a
// mastering file the user saves and loads, and from the older list form
// that carries each effect's compact settings.
TEST_F(RackChainFileTest, EveryMultibandSettingComesBackFromAMasteringFile) {
  auto multiband = [](ProjektInfo* p) -> CAudioEffect* {
    for (int i = 0; CAudioEffect* m = Master(p)->MemberAt(i); ++i)
      if (m->GetEffectId() == 238) return m;
    return nullptr;
  };
  ProjektInfo* from = Project("from");
  CAudioEffect* source = multiband(from);
  ASSERT_NE(source, nullptr);
  // The values the user reported lost, then one for every other setting:
  // a point of its range away from the default.
  std::map<int32_t, float> table = {{111, 100.0f}, {140, 1.0f}, {141, 5000.0f}};
  const float shares[] = {0.3f, 0.71f, 0.125f, 0.9f};
  for (int i = 0; i < source->GetParameterCount(); ++i) {
    CAudioParameter* parameter = source->ParameterAt(i);
    if (!parameter->IsStored() || table.count(parameter->GetId())) continue;
    float lo = 0, hi = 0, def = 0;
    ASSERT_TRUE(source->GetParameterRangeById(parameter->GetId(), &lo, &hi, &def));
    float value = lo + (hi - lo) * shares[i % 4];
    if (value == def) value = lo + (hi - lo) * 0.55f;
    table[parameter->GetId()] = value;
  }
  for (const auto& [id, value] : table) {
    const int index = source->FindParameterIndex(id);
    ASSERT_GE(index, 0) << id;
    source->CAudioEffect::SetParameterValue(index, value, false, false);
  }
  auto expectTable = [&](ProjektInfo* p, const char* how) {
    CAudioEffect* loaded = multiband(p);
    ASSERT_NE(loaded, nullptr) << how;
    for (const auto& [id, value] : table) EXPECT_EQ(loaded->GetParameterValueById(id), value) << how << ", id " << id;
  };

  const std::string folder = Folder("MasteringFX");
  fs::create_directories(folder);
  Answer(folder + "every setting");
  SaveAudioFXChainFile(from, nullptr, 2);
  ProjektInfo* saved = Project("saved");
  Answer(folder + "every setting.mfx");
  (void)LoadAudioFXChainFile(saved, nullptr, 2, nullptr);
  expectTable(saved, "saved as the program saves");

  // The list's words: the chain of the list's chains (id 1, switch word 0,
  // one member), then the master chain's compact form behind its position.
  int32_t length = 0;
  const int32_t* compact = Master(from)->SaveParametersToBuffer(&length);
  ASSERT_NE(compact, nullptr);
  const uint32_t words = uint32_t(length) + 6;
  std::string form = Word(words) + Word(1) + Word(0) + Word(1) + Word(uint32_t(length)) + Word(0);
  for (int32_t k = 0; k < length; ++k) form += Word(uint32_t(compact[k]));
  const std::string older =
      List("RIFF", "CAUF",
           List("LIST", "AUFX", Chunk("FXHD", Word(17371136) + Word(words) + std::string(24, '\0')) +
                                    Chunk("FXST", form)));
  std::ofstream(folder + "older.mfx", std::ios::binary | std::ios::trunc) << older;
  ProjektInfo* old = Project("old");
  Answer(folder + "older.mfx");
  (void)LoadAudioFXChainFile(old, nullptr, 2, nullptr);
  expectTable(old, "the older list form");
}

}  // namespace
}  // namespace rx
