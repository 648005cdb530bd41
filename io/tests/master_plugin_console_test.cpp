// A VST plug-in on the master as a user puts it there and finds it again:
// the mixer console's master slots (the shipped skin's, pressed with the
// mouse, the insert menu answered with keys) insert, bypass, switch and
// remove it, each heard in the export the export command makes; a saved
// arrangement carries the master's live plug-ins as "vstx" chunks and a
// load makes them play again with their parameter and bypass; a plug-in
// missing at the load is told of by name and its bytes survive the next
// save.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/simple/register_simple_effects.h"
#include "effects/tests/test_effects.h"
#include "engine/core/lists.h"
#include "io/mixer/head_tail_sections.h"
#include "engine/services/settings_flags.h"
#include "engine/project/undo.h"
#include "engine/edit/arr_undo.h"
#include "engine/project/objects.h"
#include "effects/services/project_chains.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/plugin_block.h"
#include "engine/mixing/plugin_release.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/projectfile/master_plugin_hooks.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_records.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/master_plugin_controls.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_plugin_slots.h"
#include "io/plugins/owner_plugin_slots.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_block_host.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_plugin_list.h"
#include "io/vst/vst_preset_files.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/harness.h"
#include "insert_menu_keys.h"
#include "plugin_host_test_setup.h"
#include "vst_test_plugins.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
namespace ut = ui::testing;
using projectfile::ReadMixerSetupFile;
using projectfile::ReadProjektFile;
using projectfile::WholeChunk;
using projectfile::WriteMixerSetupFile;
using projectfile::WriteProjektFile;
using testing::DoublingBank;

class MasterPluginConsole : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    root_ = testing::FreshPluginHostFolder("rx_master_console_");
    setenv("RESTORIX_HOME", (root_ / "home").c_str(), 1);
    ProjectTest::SetUp();
    ut::ResetEnvironment();
    ResetMixerLayout();
    ASSERT_EQ(testing::PreparePluginHost(root_, true), 1);
  }
  void TearDown() override {
    // The frame goes before the mixer it shows: left open, the next test's
    // console would ask the freed mixer whether its project is still open.
    CloseProjectMixerFrame();
    for (ProjektInfo* p : mixers_) DestroyProjectMixer(p);
    testing::CloseOutputUnits();
    ProjectTest::TearDown();  // the masters' tables go with their projects
    testing::ResetPluginHostState();
    ResetMixerLayout();
    unsetenv("RESTORIX_HOME");
    fs::remove_all(root_);
  }

  // An arrangement of 30000 frames with one object of the quiet sine on
  // [0, 20000).
  ProjektInfo* Arr(const char* name) {
    ProjektInfo* a = Arrangement(name, 1, 44100, 30000);
    if (a == nullptr || GetMasterMixState(a, true) == nullptr) return nullptr;
    return testing::PlaceQuietSine(a, Wave("source", 20000, 44100, 16, kSiRam, 1)) != nullptr ? a : nullptr;
  }

  std::vector<int16_t> Export(ProjektInfo* a) {
    return projecttest::MixdownSamples16(a, (root_ / "export" / "out.wav").string());
  }
  static double Factor(const std::vector<int16_t>& out, const std::vector<int16_t>& plain) {
    return testing::GainFactor(out, plain);
  }

  ProjectMixer* Console(ProjektInfo* a) {
    mixers_.push_back(a);
    const std::string skin = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
    EXPECT_NE(OpenProjectMixerFrame(a, skin, nullptr), nullptr);
    ProjectMixer* m = GetProjectMixer(a);
    if (m != nullptr) m->window.sw_zoom_mode = 0;  // the window's own coordinates
    return m;
  }
  static SctrlControl* Control(ProjectMixer* m, int id, int column) {
    return SctrlFindControl(&m->window, id, kSctrlNoTrack, column);
  }
  // A click of the control's middle, as the window gets it.
  static void Click(ProjectMixer* m, int id, int column, bool right = false) {
    SctrlControl* c = Control(m, id, column);
    ASSERT_NE(c, nullptr) << id << " column " << column;
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    if (right) {
      (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_RDOWN, 0);
      return;
    }
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0);
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, 0);
  }
  static bool ChooseInMenu(const std::vector<int>& keys, const std::function<void()>& open) {
    return testing::ChooseInMenu(keys, open);
  }
  // Reset FX clicked in the console, one undo step, then Undo and Redo:
  // `none` is checked after the reset and the redo, `kept` after the undo.
  static void ResetFxUndoRedo(ProjektInfo* a, ProjectMixer* m, const std::function<void(const char*)>& kept,
                              const std::function<void(const char*)>& none) {
    ASSERT_TRUE(HoldStateBefore(a));
    const int steps = a->pi_UndoCount;
    Click(m, 404, 0);
    none("after Reset FX");
    EXPECT_EQ(a->pi_UndoCount - steps, 1) << "one step";
    (void)UndoProjektStep(a, 0);
    kept("after Undo");
    (void)RedoProjektStep(a);
    none("after Redo");
  }
  std::string Told() const { return testing::ToldText(bridge_->bridge); }
  // A whole chunk put into a saved file before its first "vstx" chunk,
  // every list round it grown by the chunk.
  static void InsertBeforeFirstVstChunk(const std::string& path, const std::string& chunk) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const size_t at = bytes.find("vstx");
    ASSERT_NE(at, std::string::npos);
    bytes.insert(at, chunk);
    std::function<void(size_t, size_t)> grow = [&](size_t from, size_t to) {
      for (size_t head = from; head + 8 <= to;) {
        auto* w = reinterpret_cast<uint8_t*>(bytes.data()) + head + 4;
        const uint32_t size = projectfile::GetU32(w);
        const size_t end = head + 8 + size + (size & 1);
        const std::string id = bytes.substr(head, 4);
        if ((id == "RIFF" || id == "LIST") && head < at && at < end) {
          projectfile::PutU32(w, size + static_cast<uint32_t>(chunk.size()));
          grow(head + 12, end);
          return;
        }
        head = end;
      }
    };
    grow(0, bytes.size());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The data of every "vstx" chunk of a saved file, in file order.
  static std::vector<std::string> FileVstChunks(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> out;
    for (size_t at = bytes.find("vstx"); at != std::string::npos; at = bytes.find("vstx", at + 8)) {
      if (at + 8 > bytes.size()) break;
      const uint32_t size = projectfile::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + at + 4);
      if (at + 8 + size > bytes.size()) break;
      out.push_back(bytes.substr(at + 8, size));
    }
    return out;
  }
  // The stored state of a gain plug-in against its layout written out by
  // hand: the module's file name padded to 256 bytes, the plug-in's name,
  // the program, a big-endian program header and the parameter as a
  // big-endian float.
  static void ExpectGainRecord(const std::string& d, float parameter) {
    ASSERT_GE(d.size(), 576u + 4u);
    EXPECT_EQ(std::string(d.c_str()), "rx_test_gain.so");
    EXPECT_EQ(d.find_first_not_of('\0', 15), 256u);
    EXPECT_EQ(std::string(d.c_str() + 256), "rx_test_gain");
    EXPECT_EQ(d.substr(516, 4), "CcnK");
    EXPECT_EQ(d.substr(524, 4), "FxCk");
    const auto* p = reinterpret_cast<const uint8_t*>(d.data()) + 572;
    const uint32_t bits = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    EXPECT_EQ(value, parameter);
  }
  static std::string GainChunk(float parameter, bool bypassed) {
    std::unique_ptr<VSTPlugin> p(CreateVstEffect(GetVstPluginList(), 0, 0));
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return {};
    p->SetParameter(0, parameter);
    if (bypassed) p->AddFlags(kVstPluginBypassed);
    const std::vector<uint8_t> record = VstStoredStateBytes(*p);
    return WholeChunk("vstx", std::string(record.begin(), record.end()));
  }
  ProjektInfo* SaveAndLoad(ProjektInfo* a, const std::string& path) {
    EXPECT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    uint32_t opt = 0;
    return ReadProjektFile(path, false, nullptr, 0, -1, &opt);
  }

  fs::path root_;
  std::vector<ProjektInfo*> mixers_;
  FactoryBindingsGuard bindings_;
  testing::VstHostEnvironmentGuard environment_;
};

// The console's master group from an empty slot to a removed plug-in:
// the first slot's menu button offers "No effect" and "VST FX" with the
// plug-in; chosen, the plug-in fills the first slot, the plug-ins switch
// lights and the export is doubled; the slot pressed bypasses and resumes
// it, the switch takes all of the master's plug-ins out and back, and "No
// effect" removes it.
TEST_F(MasterPluginConsole, TheMasterSlotsInsertBypassSwitchAndRemoveAPlugin) {
  ProjektInfo* a = Arr("console.vip");
  ASSERT_NE(a, nullptr);
  const std::vector<int16_t> plain = Export(a);
  ASSERT_GT(plain.size(), 40000u);
  ProjectMixer* m = Console(a);
  ASSERT_NE(m, nullptr);
  for (int column : {0, 1}) {
    ASSERT_NE(Control(m, kMasterPluginSlot, column), nullptr) << "the skin's two slots";
    ASSERT_NE(Control(m, kMasterPluginSlotMenu, column), nullptr);
    EXPECT_STREQ(Control(m, kMasterPluginSlot, column)->sc_text, "");
  }
  EXPECT_EQ(Control(m, kMasterPluginSlot, 2), nullptr);
  EXPECT_EQ(Control(m, kMasterPluginsButton, 0)->sc_variant, 0);
  const MasterMixState* master = GetMasterMixState(a, false);

  const struct {
    const char* what;
    std::function<void()> act;
    const char* slot0;
    int lamp;      // the first slot lit
    int switchOn;  // the plug-ins switch lit
    double factor;
  } steps[] = {
      {"the plug-in chosen from VST FX",
       [&] { EXPECT_TRUE(ChooseInMenu({VK_DOWN, VK_DOWN, VK_RIGHT}, [&] { Click(m, kMasterPluginSlotMenu, 0); })); },
       "rx_test_gain", 1, 1, 2.0},
      {"the slot pressed: bypassed", [&] { Click(m, kMasterPluginSlot, 0); }, "rx_test_gain", 0, 1, 1.0},
      {"pressed again: playing", [&] { Click(m, kMasterPluginSlot, 0); }, "rx_test_gain", 1, 1, 2.0},
      {"the switch off", [&] { Click(m, kMasterPluginsButton, 0); }, "rx_test_gain", 1, 0, 1.0},
      {"the switch on", [&] { Click(m, kMasterPluginsButton, 0); }, "rx_test_gain", 1, 1, 2.0},
      // The chain editor puts a plug-in into the master's pre-fader group.
      {"a pre-fader member plays too", [&] { MasterSlotPlugin(a, 0)->AddFlags(kVstPluginPreFader); },
       "rx_test_gain", 1, 1, 2.0},
      {"No effect from the menu",
       [&] { EXPECT_TRUE(ChooseInMenu({VK_DOWN}, [&] { Click(m, kMasterPluginSlotMenu, 0); })); }, "", 0, 1, 1.0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_STREQ(Control(m, kMasterPluginSlot, 0)->sc_text, s.slot0);
    EXPECT_EQ(Control(m, kMasterPluginSlot, 0)->sc_variant, s.lamp);
    EXPECT_STREQ(Control(m, kMasterPluginSlot, 1)->sc_text, "");
    EXPECT_EQ(Control(m, kMasterPluginsButton, 0)->sc_variant, s.switchOn);
    EXPECT_NEAR(Factor(Export(a), plain), s.factor, 1e-3);
  }
  EXPECT_EQ(master->dxChain, nullptr) << "the emptied table is freed";
  EXPECT_NE(a->pi_Modified, 0);
  EXPECT_EQ(Told(), "");
}

// Reset FX takes the master's plug-ins out, the live ones and those kept
// only as bytes, in the one step the reset takes: the slots are empty and
// the export plain; Undo makes them again as they were (the slot, its
// bypass, what the export hears, the plug-ins switch, the bytes of one a
// load could not make) and Redo takes them out again.
TEST_F(MasterPluginConsole, ResetFxRemovesTheMastersPluginsAndUndoBringsThemBack) {
  const struct {
    const char* what;
    bool live, bypassed, missing;
    double factor;  // what the export hears with the plug-ins
  } cases[] = {{"a playing plug-in", true, false, false, 2.0},
               {"a bypassed plug-in", true, true, false, 1.0},
               {"a plug-in a load could not make", false, false, true, 1.0},
               {"both", true, false, true, 2.0}};
  const uint32_t flags2 = GetSettingsFlags(2);
  SetSettingsFlagBits(2, kResetQuestionOff, true);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arr(("reset" + std::to_string(n++) + ".vip").c_str());
    ASSERT_NE(a, nullptr);
    const std::vector<int16_t> plain = Export(a);
    ProjectMixer* m = Console(a);
    ASSERT_NE(m, nullptr);
    MasterMixState* master = GetMasterMixState(a, false);
    const std::string notMade = WholeChunk("vstx", std::string(600, 'x'));
    if (c.live) {
      ASSERT_TRUE(ChooseInMenu({VK_DOWN, VK_DOWN, VK_RIGHT}, [&] { Click(m, kMasterPluginSlotMenu, 0); }));
      if (c.bypassed) Click(m, kMasterPluginSlot, 0);
    }
    if (c.missing) master->missingVstChunks = {notMade};
    const auto expectPlugins = [&](const char* when) {
      SCOPED_TRACE(when);
      master = GetMasterMixState(a, false);
      ASSERT_NE(master, nullptr);
      EXPECT_EQ(CountMasterSlotEffects(a), c.live ? 1 : 0);
      EXPECT_STREQ(Control(m, kMasterPluginSlot, 0)->sc_text, c.live ? "rx_test_gain" : "");
      if (c.live) {
        EXPECT_EQ(MasterSlotEffectOperation(a, 0, kSlotOpQuery), c.bypassed ? 1 : 0) << "its bypass";
      }
      EXPECT_EQ(master->missingVstChunks, c.missing ? std::vector<std::string>{notMade} : std::vector<std::string>{});
      EXPECT_NEAR(Factor(Export(a), plain), c.factor, 1e-3);
    };
    const auto expectNone = [&](const char* when) {
      SCOPED_TRACE(when);
      master = GetMasterMixState(a, false);
      ASSERT_NE(master, nullptr);
      EXPECT_EQ(CountMasterSlotEffects(a), 0) << "the plug-ins removed";
      EXPECT_STREQ(Control(m, kMasterPluginSlot, 0)->sc_text, "");
      EXPECT_TRUE(master->missingVstChunks.empty()) << "and those kept as bytes";
      EXPECT_EQ(master->flags & 0x800u, 0u);
      EXPECT_NEAR(Factor(Export(a), plain), 1.0, 1e-3);
    };
    expectPlugins("before");
    const bool on = (master->flags & 0x800u) != 0;
    ResetFxUndoRedo(
        a, m,
        [&](const char* when) {
          expectPlugins(when);
          EXPECT_EQ((GetMasterMixState(a, false)->flags & 0x800u) != 0, on) << "the plug-ins switch as it was";
        },
        expectNone);
    CloseProjectMixerFrame();
  }
  SetSettingsFlags(2, flags2);
  EXPECT_EQ(Told(), "");
}

// Reset FX takes every track's plug-ins out in its one step: the strips'
// slots are empty and the export plain. Undo makes them again as they were
// (each with its state and bypass, heard as before, the file saved after
// it the same bytes as the one saved before the reset) and Redo takes
// them out again.
TEST_F(MasterPluginConsole, ResetFxRemovesTheTracksPluginsAndUndoBringsThemBack) {
  struct Plugin {
    float parameter;
    bool bypassed;
  };
  const struct {
    const char* what;
    std::vector<Plugin> first, second;  // the two tracks' plug-ins
  } cases[] = {{"one playing plug-in", {{0.75f, false}}, {}},
               {"two on a track, one bypassed", {{0.75f, false}, {0.25f, true}}, {}},
               {"plug-ins on both tracks", {{0.75f, false}}, {{0.25f, false}, {1.0f, false}}}};
  const uint32_t flags2 = GetSettingsFlags(2);
  SetSettingsFlagBits(2, kResetQuestionOff, true);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "tracks-reset" + std::to_string(n++);
    ProjektInfo* a = Arrangement((name + ".vip").c_str(), 2, 44100, 30000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(GetMasterMixState(a, true), nullptr);
    ASSERT_NE(testing::PlaceQuietSine(a, Wave((name + "-source").c_str(), 20000, 44100, 16, kSiRam, 1)), nullptr);
    SampleInfo* tracks[2] = {GetTrack(a, 0), GetTrack(a, 1)};
    ASSERT_TRUE(tracks[0] != nullptr && tracks[1] != nullptr);
    PlayListEntry* source = ListFirstAs<PlayListEntry>(&tracks[0]->si_Objects);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(projecttest::PlaceObject(tracks[1], source->ple_PI, 5000, 25000), nullptr);
    const std::vector<int16_t> plain = Export(a);
    ProjectMixer* m = Console(a);
    ASSERT_NE(m, nullptr);
    const std::vector<Plugin>* lists[2] = {&c.first, &c.second};
    for (int t = 0; t < 2; ++t) {
      for (size_t i = 0; i < lists[t]->size(); ++i) {
        ASSERT_EQ(InsertPluginByCommand(a, tracks[t], nullptr, kFirstVstMenuCommand, kInsertNoEditor), 1);
        VSTPlugin* p = TrackSlotPlugin(tracks[t], static_cast<int>(i));
        ASSERT_NE(p, nullptr);
        p->SetParameter(0, (*lists[t])[i].parameter);
        if ((*lists[t])[i].bypassed) {
          EXPECT_EQ(TrackSlotEffectOperation(a, tracks[t], static_cast<int>(i), kSlotOpBypass), 1);
        }
      }
    }
    (void)RefreshMixerFaders(a);
    const std::vector<int16_t> withPlugins = Export(a);
    ASSERT_NE(withPlugins, plain) << "the plug-ins are heard";
    // One path: the file holds its own name. The time of the save (a word
    // of the project record) is blanked.
    const auto save = [&] {
      const std::string path = (root_ / (name + "-saved.vip")).string();
      EXPECT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
      std::ifstream in(path, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      const size_t record = bytes.find("PROI");
      const size_t saved = record + 8 + projectfile::ProjectInfoChunk::kSaved;
      EXPECT_NE(record, std::string::npos);
      if (record != std::string::npos && saved + 4 <= bytes.size()) bytes.replace(saved, 4, 4, '\0');
      return bytes;
    };
    const std::string before = save();
    const auto slotText = [&](int t) {
      SctrlControl* slot = SctrlFindControl(&m->window, kTrackPluginSlot, t, 0);
      return std::string(slot != nullptr ? slot->sc_text : "(no slot)");
    };
    const auto expectPlugins = [&](const char* when) {
      SCOPED_TRACE(when);
      for (int t = 0; t < 2; ++t) {
        for (size_t i = 0; i < lists[t]->size(); ++i) {
          VSTPlugin* p = TrackSlotPlugin(tracks[t], static_cast<int>(i));
          ASSERT_NE(p, nullptr) << "track " << t << " plug-in " << i;
          EXPECT_EQ(p->GetParameter(0), (*lists[t])[i].parameter);
          EXPECT_EQ(TrackSlotEffectOperation(a, tracks[t], static_cast<int>(i), kSlotOpQuery),
                    (*lists[t])[i].bypassed ? 1 : 0);
        }
        EXPECT_EQ(TrackSlotPlugin(tracks[t], static_cast<int>(lists[t]->size())), nullptr);
        EXPECT_EQ(slotText(t), lists[t]->empty() ? "" : "rx_test_gain") << "track " << t;
      }
      EXPECT_EQ(Export(a), withPlugins);
    };
    const auto expectNone = [&](const char* when) {
      SCOPED_TRACE(when);
      for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(TrackSlotPlugin(tracks[t], 0), nullptr) << "track " << t << "'s plug-ins removed";
        EXPECT_EQ(tracks[t]->si_MixSettings.dxChain, nullptr);
        EXPECT_EQ(slotText(t), "");
      }
      EXPECT_EQ(Export(a), plain);
    };
    expectPlugins("before");
    ResetFxUndoRedo(
        a, m,
        [&](const char* when) {
          expectPlugins(when);
          EXPECT_TRUE(save() == before) << "the arrangement saved after Undo is the one saved before";
        },
        expectNone);
    (void)UndoProjektStep(a, 0);
    expectPlugins("after a second Undo");
    CloseProjectMixerFrame();
  }
  SetSettingsFlags(2, flags2);
  EXPECT_EQ(Told(), "");
}

// A strip's plug-in slot over the same list operations as the master's:
// its menu button's VST FX puts the plug-in on the track (the slot shows
// it, lit, the track's plug-in button lights, the export is doubled); the
// slot pressed bypasses and resumes it; Delete with the slot focused and
// "No effect" take it off the track.
TEST_F(MasterPluginConsole, AStripsSlotPutsAPluginOnItsTrackAndTakesItOff) {
  ProjektInfo* a = Arr("strip.vip");
  ASSERT_NE(a, nullptr);
  const std::vector<int16_t> plain = Export(a);
  ProjectMixer* m = Console(a);
  ASSERT_NE(m, nullptr);
  SampleInfo* t = GetTrackByIndex(a, 0);
  auto control = [&](int id) { return SctrlFindControl(&m->window, id, 0, 0); };
  auto click = [&](int id, uint32_t keys = 0) {
    SctrlControl* c = control(id);
    ASSERT_NE(c, nullptr) << id;
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, keys);
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, keys);
  };
  ASSERT_NE(control(kTrackPluginSlot), nullptr) << "the skin's slot";
  ASSERT_GT(control(kTrackPluginSlot)->sc_rect.left, 0) << "placed by the skin";
  EXPECT_EQ(SctrlFindControl(&m->window, kTrackPluginSlot, 0, 1), nullptr) << "one slot a strip";
  const struct {
    const char* what;
    std::function<void()> act;
    const char* slot;
    int lamp;
    double factor;
  } steps[] = {
      {"the plug-in chosen from VST FX",
       [&] { EXPECT_TRUE(ChooseInMenu({VK_DOWN, VK_DOWN, VK_RIGHT}, [&] { click(kTrackPluginSlotMenu); })); },
       "rx_test_gain", 1, 2.0},
      {"the slot pressed: bypassed", [&] { click(kTrackPluginSlot); }, "rx_test_gain", 0, 1.0},
      {"pressed again: playing", [&] { click(kTrackPluginSlot); }, "rx_test_gain", 1, 2.0},
      {"No effect from the menu",
       [&] { EXPECT_TRUE(ChooseInMenu({VK_DOWN}, [&] { click(kTrackPluginSlotMenu); })); }, "", 0, 1.0},
      {"chosen again", [&] { EXPECT_TRUE(ChooseInMenu({VK_DOWN, VK_DOWN, VK_RIGHT}, [&] { click(kTrackPluginSlotMenu); })); },
       "rx_test_gain", 1, 2.0},
      {"Delete on the focused slot",
       [&] {
         ::SetActiveWindow(GetMixerFrame());
         click(kTrackPluginSlot, SCTRL_KEY_CONTROL);  // the focus, and a bypass
         EXPECT_EQ(MixerDeleteSelection(a, kDeleteCommand), 1);
       },
       "", 0, 1.0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_STREQ(control(kTrackPluginSlot)->sc_text, s.slot);
    EXPECT_EQ(control(kTrackPluginSlot)->sc_variant, s.lamp);
    EXPECT_NE(t->si_MixSettings.flags & 0x800u, 0u) << "the track's plug-ins on";
    EXPECT_EQ(control(303)->sc_variant, 1) << "the plug-in button";
    EXPECT_EQ(GetMasterSlotEffectName(a, 0), "") << "nothing on the master";
    EXPECT_NEAR(Factor(Export(a), plain), s.factor, 1e-3);
  }
  EXPECT_EQ(Told(), "");
}

// A strip's filled slot dragged onto a slot or a slot's menu button copies
// its plug-in onto that strip's track, with its state (a parameter away
// from the default bank's) and its bypass, and the copy is heard there;
// the source keeps its plug-in as it was (the press that began the drag
// does not bypass it). A drop on another control copies nothing.
TEST_F(MasterPluginConsole, AStripsSlotDraggedOntoASlotCopiesItsPluginThere) {
  const struct {
    const char* what;
    bool bypassed;
    int ontoId, ontoTrack;
    int ownSlots, targetSlots;  // plug-ins on track 0 and on track 1 after it
    int targetLamp;
    double factor;  // the export (the tone is on track 1) against the plain one
  } cases[] = {
      {"onto the other track's slot", false, kTrackPluginSlot, 1, 1, 1, 1, 1.5},
      {"onto the other track's menu button", false, kTrackPluginSlotMenu, 1, 1, 1, 1, 1.5},
      {"onto its own strip's menu button", false, kTrackPluginSlotMenu, 0, 2, 0, 0, 1.0},
      {"a bypassed plug-in", true, kTrackPluginSlot, 1, 1, 1, 0, 1.0},
      {"onto a mute button", false, 301, 1, 1, 0, 0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arrangement("drop.vip", 2, 44100, 30000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(GetMasterMixState(a, true), nullptr);
    ProjektInfo* w = Wave("tone", 20000, 44100, 16, kSiRam, 1);
    projecttest::FillMonoWave(w, 20000, [](int64_t i) {
      return static_cast<int16_t>(std::lround(2000.0 * std::sin(2.0 * 3.14159265358979 * 441.0 * i / 44100.0)));
    });
    ASSERT_NE(projecttest::PlaceObject(GetTrackByIndex(a, 1), w, 0, 20000), nullptr);
    const std::vector<int16_t> plain = Export(a);
    SampleInfo* from = GetTrackByIndex(a, 0);
    SampleInfo* to = GetTrackByIndex(a, 1);
    ASSERT_EQ(InsertPluginByCommand(a, from, nullptr, kFirstVstMenuCommand, kInsertNoEditor), 1);
    TrackSlotPlugin(from, 0)->SetParameter(0, 0.75f);  // x 1.5, the default bank's x 2
    if (c.bypassed) {
      ASSERT_EQ(TrackSlotEffectOperation(a, from, 0, kSlotOpBypass), 1);
    }
    ProjectMixer* m = Console(a);
    ASSERT_NE(m, nullptr);
    SctrlControl* src = SctrlFindControl(&m->window, kTrackPluginSlot, 0, 0);
    SctrlControl* dst = SctrlFindControl(&m->window, c.ontoId, c.ontoTrack, 0);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    ASSERT_GT(dst->sc_rect.left, 0) << "placed by the skin";
    const int sx = (src->sc_rect.left + src->sc_rect.right) / 2, sy = (src->sc_rect.top + src->sc_rect.bottom) / 2;
    const int dx = (dst->sc_rect.left + dst->sc_rect.right) / 2, dy = (dst->sc_rect.top + dst->sc_rect.bottom) / 2;
    (void)SctrlHandleMouse(&m->window, sx, sy, SCTRL_EV_LDOWN, 0);
    (void)SctrlHandleMouse(&m->window, sx + 5, sy, SCTRL_EV_MOVE, 0);
    (void)SctrlHandleMouse(&m->window, dx, dy, SCTRL_EV_MOVE, 0);
    (void)SctrlHandleMouse(&m->window, dx, dy, SCTRL_EV_LUP, 0);
    EXPECT_EQ(TrackSlotEffectOperation(a, from, 0, kSlotOpQuery), c.bypassed ? 1 : 0) << "the source as it was";
    EXPECT_EQ(src->sc_variant, c.bypassed ? 0 : 1) << "its lamp";
    EXPECT_EQ(GetTrackSlotEffectName(from, c.ownSlots - 1), "rx_test_gain");
    EXPECT_EQ(GetTrackSlotEffectName(from, c.ownSlots), "");
    EXPECT_EQ(GetTrackSlotEffectName(to, 0), c.targetSlots ? "rx_test_gain" : "");
    SctrlControl* target = SctrlFindControl(&m->window, kTrackPluginSlot, 1, 0);
    EXPECT_STREQ(target->sc_text, c.targetSlots ? "rx_test_gain" : "");
    EXPECT_EQ(target->sc_variant, c.targetLamp);
    if (c.targetSlots) {
      EXPECT_EQ(TrackSlotPlugin(to, 0)->GetParameter(0), 0.75f) << "the state came along";
      EXPECT_NE(to->si_MixSettings.flags & 0x800u, 0u) << "the target's plug-ins on";
    }
    if (c.ownSlots == 2) {
      EXPECT_EQ(TrackSlotPlugin(from, 1)->GetParameter(0), 0.75f);
    }
    EXPECT_NEAR(Factor(Export(a), plain), c.factor, 1e-3);
    CloseProjectMixerFrame();
  }
  EXPECT_EQ(Told(), "");
}

// Delete in the console takes the plug-in of the master slot that has the
// focus out (a Ctrl+click gives a slot the focus without pressing it); the
// next one moves up into its place and goes with the next Delete. Without
// a focused filled slot it does nothing.
TEST_F(MasterPluginConsole, DeleteTakesTheFocusedMasterSlotsPluginOut) {
  ProjektInfo* a = Arr("delete.vip");
  ASSERT_NE(a, nullptr);
  const std::vector<int16_t> plain = Export(a);
  ProjectMixer* m = Console(a);
  ASSERT_NE(m, nullptr);
  ::SetActiveWindow(GetMixerFrame());
  ASSERT_TRUE(MixerHasKeyboard());
  EXPECT_EQ(MixerDeleteSelection(a, kDeleteCommand), 0) << "nothing has the focus";
  for (int column : {0, 1}) {
    EXPECT_TRUE(ChooseInMenu({VK_DOWN, VK_DOWN, VK_RIGHT}, [&] { Click(m, kMasterPluginSlotMenu, column); }));
  }
  MasterSlotPlugin(a, 1)->SetParameter(0, 0.75f);  // a gain of 1.5
  ASSERT_NEAR(Factor(Export(a), plain), 3.0, 1e-3);
  const auto focus = [&](int column) {
    SctrlControl* c = Control(m, kMasterPluginSlot, column);
    const int x = (c->sc_rect.left + c->sc_rect.right) / 2, y = (c->sc_rect.top + c->sc_rect.bottom) / 2;
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, SCTRL_KEY_CONTROL);
    (void)SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LUP, SCTRL_KEY_CONTROL);
    EXPECT_EQ(m->window.sw_focus, c);
  };
  focus(0);
  EXPECT_EQ(Control(m, kMasterPluginSlot, 0)->sc_variant, 1) << "the Ctrl+click bypassed the plug-in";
  EXPECT_EQ(MixerDeleteSelection(a, kDeleteCommand + 1), 0) << "another command";
  EXPECT_EQ(MixerDeleteSelection(a, kDeleteCommand), 1);
  EXPECT_EQ(CountMasterSlotEffects(a), 1);
  EXPECT_STREQ(Control(m, kMasterPluginSlot, 0)->sc_text, "rx_test_gain");
  EXPECT_STREQ(Control(m, kMasterPluginSlot, 1)->sc_text, "");
  EXPECT_NEAR(Factor(Export(a), plain), 1.5, 1e-3) << "the second plug-in plays alone";
  // The focus stays on the slot, which now shows the plug-in moved up.
  EXPECT_EQ(MixerDeleteSelection(a, kDeleteCommand), 1);
  EXPECT_EQ(CountMasterSlotEffects(a), 0);
  EXPECT_STREQ(Control(m, kMasterPluginSlot, 0)->sc_text, "");
  EXPECT_NEAR(Factor(Export(a), plain), 1.0, 1e-3);
  EXPECT_EQ(MixerDeleteSelection(a, kDeleteCommand), 0) << "the focused slot is empty";
  EXPECT_EQ(Told(), "");
}

// What plays is saved and comes back: the master's live plug-ins go into
// the arrangement's file as "vstx" chunks holding their states, and the
// file opened again plays them with the parameter and bypass they had. A
// plug-in this system lacks is named once at the load, plays nowhere, and
// its chunk is written back byte for byte beside a plug-in inserted after.
TEST_F(MasterPluginConsole, ASavedArrangementBringsBackTheMastersPlugins) {
  ProjektInfo* a = Arr("saved.vip");
  ASSERT_NE(a, nullptr);
  const std::vector<int16_t> plain = Export(a);
  const std::string unknown = [] {
    std::string c = GainChunk(0.5f, false);
    c[8] = 'X';  // another module's file name
    return c;
  }();
  const struct {
    const char* what;
    std::vector<float> live;        // parameters of the live plug-ins
    std::vector<bool> bypassed;
    bool withUnknown;               // the master also carries a plug-in never made here
    double factor;                  // the reloaded export against the plain one
    size_t loaded;
  } cases[] = {
      {"one plug-in", {0.75f}, {false}, false, 1.5, 1},
      {"two in slot order", {0.75f, 0.25f}, {false, false}, false, 0.75, 2},
      {"a bypassed one", {0.75f, 1.0f}, {true, false}, false, 2.0, 2},
      {"a missing one", {}, {}, true, 1.0, 0},
      {"none", {}, {}, false, 1.0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bridge_->bridge.ClearQuestions();
    MasterMixState* master = GetMasterMixState(a, false);
    {
      void* gone = std::exchange(master->dxChain, nullptr);
      ReleaseOwnedSlotTable(&gone, 14);
    }
    master->pluginChunks.clear();
    if (c.withUnknown) master->pluginChunks.push_back(unknown);
    // Put on as the insert menu puts them, then set as the user left them.
    for (size_t i = 0; i < c.live.size(); ++i) {
      ASSERT_EQ(InsertPluginByCommand(a, nullptr, nullptr, kFirstVstMenuCommand, kInsertNoEditor), 1);
      VSTPlugin* p = MasterSlotPlugin(a, static_cast<int>(i));
      ASSERT_NE(p, nullptr);
      p->SetParameter(0, c.live[i]);
      if (c.bypassed[i]) {
        EXPECT_EQ(MasterSlotEffectOperation(a, static_cast<int>(i), kSlotOpBypass), 1);
      }
    }
    const std::string path = (root_ / ("saved" + std::to_string(n++) + ".vip")).string();
    ProjektInfo* b = SaveAndLoad(a, path);
    ASSERT_NE(b, nullptr);

    const std::vector<std::string> written = FileVstChunks(path);
    ASSERT_EQ(written.size(), c.live.size() + (c.withUnknown ? 1 : 0));
    for (size_t i = 0; i < c.live.size(); ++i) ExpectGainRecord(written[i], c.live[i]);
    if (c.withUnknown) {
      EXPECT_EQ(written.back(), unknown.substr(8));
    }

    MasterMixState* back = GetMasterMixState(b, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<size_t>(CountSlotTablePlugins(back->dxChain, 0)), c.loaded);
    for (size_t i = 0; i < c.loaded; ++i) {
      VSTPlugin* p = GetSlotTablePlugin(&back->dxChain, static_cast<int>(i));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetParameter(0), c.live[i]);
      EXPECT_EQ((p->Flags() & kVstPluginBypassed) != 0, c.bypassed[i]);
      EXPECT_EQ(MasterSlotEffectOperation(b, static_cast<int>(i), kSlotOpQuery), c.bypassed[i] ? 1 : 0);
    }
    EXPECT_EQ(Told(), c.withUnknown ? "Failed to load VST plugin:\n\nrx_test_gain|" : "");
    EXPECT_NEAR(Factor(Export(b), plain), c.factor, 1e-3);

    if (c.withUnknown) {
      // A plug-in put on after the load, then saved: both are in the file.
      bridge_->bridge.ClearQuestions();
      ASSERT_EQ(InsertPluginByCommand(b, nullptr, nullptr, kFirstVstMenuCommand, kInsertNoEditor), 1);
      const std::string again = (root_ / "again.vip").string();
      ASSERT_EQ(WriteProjektFile(b, again, false, 0, nullptr), 1);
      const std::vector<std::string> kept = FileVstChunks(again);
      ASSERT_EQ(kept.size(), 2u);
      ExpectGainRecord(kept[0], 1.0f);
      EXPECT_EQ(kept[1], unknown.substr(8)) << "the missing plug-in's bytes as they came";
      EXPECT_NEAR(Factor(Export(b), plain), 2.0, 1e-3);
    }
  }
}

// A track's and an object's plug-ins are saved and come back as the
// master's do: the save wrote none of them, so an arrangement reopened
// played its tracks and objects without their plug-ins. A plug-in this
// system lacks keeps its bytes through a load and the next save.
TEST_F(MasterPluginConsole, ASavedArrangementBringsBackItsTracksAndObjectsPlugins) {
  const std::string unknown = [] {
    std::string c = GainChunk(0.5f, false);
    c[8] = 'X';  // another module's file name
    return c;
  }();
  const struct {
    const char* what;
    bool object;                // on the object, else on its track
    std::vector<float> live;    // parameters of the live plug-ins
    bool withUnknown;           // a stored plug-in never made here
    double factor;              // the reloaded export against the plain one
  } cases[] = {
      {"a track's plug-in", false, {0.75f}, false, 1.5},
      {"two on a track, in slot order", false, {0.75f, 0.25f}, false, 0.75},
      {"an object's plug-in", true, {0.75f}, false, 1.5},
      {"two on an object", true, {1.0f, 0.75f}, false, 3.0},
      {"a missing one beside a live one, object", true, {0.75f}, true, 1.5},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arr(("owners" + std::to_string(n) + ".vip").c_str());
    ASSERT_NE(a, nullptr);
    const std::vector<int16_t> plain = Export(a);
    SampleInfo* track = GetTrack(a, 0);
    ASSERT_NE(track, nullptr);
    PlayListEntry* object = ListFirstAs<PlayListEntry>(&track->si_Objects);
    ASSERT_NE(object, nullptr);
    for (size_t i = 0; i < c.live.size(); ++i) {
      ASSERT_EQ(InsertPluginByCommand(a, track, c.object ? object : nullptr, kFirstVstMenuCommand, kInsertNoEditor), 1);
      VSTPlugin* p = c.object ? ObjectSlotPlugin(object, static_cast<int>(i)) : TrackSlotPlugin(track, static_cast<int>(i));
      ASSERT_NE(p, nullptr);
      p->SetParameter(0, c.live[i]);
    }
    EXPECT_NEAR(Factor(Export(a), plain), c.factor, 1e-3) << "before the save";
    const std::string path = (root_ / ("owners" + std::to_string(n++) + ".vip")).string();
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    if (c.withUnknown) {
      // The file as another system wrote it: the object's list also holds
      // a plug-in this one lacks.
      InsertBeforeFirstVstChunk(path, unknown);
    }
    bridge_->bridge.ClearQuestions();
    uint32_t opt = 0;
    ProjektInfo* b = ReadProjektFile(path, false, nullptr, 0, -1, &opt);
    ASSERT_NE(b, nullptr);
    const std::vector<std::string> written = FileVstChunks(path);
    ASSERT_EQ(written.size(), c.live.size() + (c.withUnknown ? 1 : 0));
    SampleInfo* backTrack = GetTrack(b, 0);
    ASSERT_NE(backTrack, nullptr);
    PlayListEntry* backObject = ListFirstAs<PlayListEntry>(&backTrack->si_Objects);
    ASSERT_NE(backObject, nullptr);
    for (size_t i = 0; i < c.live.size(); ++i) {
      VSTPlugin* p = c.object ? ObjectSlotPlugin(backObject, static_cast<int>(i))
                              : TrackSlotPlugin(backTrack, static_cast<int>(i));
      ASSERT_NE(p, nullptr) << "plug-in " << i;
      EXPECT_EQ(p->GetParameter(0), c.live[i]);
    }
    EXPECT_EQ(c.object ? ObjectSlotPlugin(backObject, static_cast<int>(c.live.size())) : nullptr, nullptr);
    EXPECT_EQ(Told(), c.withUnknown ? "Failed to load VST plugin:\n\nrx_test_gain|" : "");
    EXPECT_NEAR(Factor(Export(b), plain), c.factor, 1e-3) << "after the load";
    // Saved again: the live ones from the tables, the missing one's bytes
    // as they came.
    const std::string again = (root_ / "owners-again.vip").string();
    ASSERT_EQ(WriteProjektFile(b, again, false, 0, nullptr), 1);
    const std::vector<std::string> kept = FileVstChunks(again);
    ASSERT_EQ(kept.size(), written.size());
    for (size_t i = 0; i < c.live.size(); ++i) {
      EXPECT_NE(std::find(kept.begin(), kept.end(), written[i + (c.withUnknown ? 1 : 0)]), kept.end()) << i;
    }
    if (c.withUnknown) {
      EXPECT_NE(std::find(kept.begin(), kept.end(), unknown.substr(8)), kept.end());
    }
  }
}

// A track plug-in a load could not make (its module missing here) is part
// of the arrangement as much as the live one beside it: after Reset FX and
// Undo (and again after Redo and a second Undo) a save writes the missing
// plug-in's bytes as they came beside the live one made again; removing
// the live one's position leaves the missing one's bytes alone.
TEST_F(MasterPluginConsole, ResetFxAndUndoKeepATracksPluginALoadCouldNotMake) {
  const std::string unknown = [] {
    std::string c = GainChunk(0.5f, false);
    c[8] = 'X';  // another module's file name
    return c;
  }();
  const uint32_t flags2 = GetSettingsFlags(2);
  SetSettingsFlagBits(2, kResetQuestionOff, true);
  ProjektInfo* a = Arr("track-missing.vip");
  ASSERT_NE(a, nullptr);
  SampleInfo* track = GetTrack(a, 0);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(InsertPluginByCommand(a, track, nullptr, kFirstVstMenuCommand, kInsertNoEditor), 1);
  ASSERT_NE(TrackSlotPlugin(track, 0), nullptr);
  TrackSlotPlugin(track, 0)->SetParameter(0, 0.75f);
  const std::string path = (root_ / "track-missing.vip").string();
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  // The file as another system wrote it: the track's list also holds a
  // plug-in this one lacks, before its live one.
  InsertBeforeFirstVstChunk(path, unknown);
  const std::vector<std::string> written = FileVstChunks(path);
  ASSERT_EQ(written.size(), 2u);
  bridge_->bridge.ClearQuestions();
  uint32_t opt = 0;
  ProjektInfo* b = ReadProjektFile(path, false, nullptr, 0, -1, &opt);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Told(), "Failed to load VST plugin:\n\nrx_test_gain|");
  ProjectMixer* m = Console(b);
  ASSERT_NE(m, nullptr);
  const std::string again = (root_ / "track-missing-again.vip").string();
  const auto saved = [&] {
    EXPECT_EQ(WriteProjektFile(b, again, false, 0, nullptr), 1);
    std::vector<std::string> chunks = FileVstChunks(again);
    std::sort(chunks.begin(), chunks.end());
    return chunks;
  };
  std::vector<std::string> both = written;
  std::sort(both.begin(), both.end());
  ASSERT_EQ(saved(), both) << "saved at once: the live one and the missing one's bytes";
  ResetFxUndoRedo(
      b, m,
      [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_NE(TrackSlotPlugin(GetTrack(b, 0), 0), nullptr);
        EXPECT_EQ(TrackSlotPlugin(GetTrack(b, 0), 0)->GetParameter(0), 0.75f);
        EXPECT_EQ(saved(), both) << "the missing plug-in's bytes are written again";
      },
      [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(TrackSlotPlugin(GetTrack(b, 0), 0), nullptr);
        const std::vector<std::string> chunks = saved();
        EXPECT_EQ(std::find(chunks.begin(), chunks.end(), written[1]), chunks.end()) << "the live plug-in is out";
      });
  (void)UndoProjektStep(b, 0);
  EXPECT_EQ(saved(), both) << "after a second Undo";
  // The live plug-in's position removed: only it leaves the file.
  EXPECT_EQ(TrackSlotEffectOperation(b, GetTrack(b, 0), 0, kSlotOpRemove), 1);
  EXPECT_EQ(TrackSlotPlugin(GetTrack(b, 0), 0), nullptr);
  EXPECT_EQ(saved(), std::vector<std::string>{written[0]}) << "the missing one's bytes stay";
  CloseProjectMixerFrame();
  SetSettingsFlags(2, flags2);
}

// A mixer set-up carries a track's plug-ins too: read into another
// arrangement, they take the place of that track's own (kept as bytes
// beside it, they would come back doubled at the next load); a set-up
// whose track has none leaves the track its own.
TEST_F(MasterPluginConsole, AMixerSetupBringsItsTrackPluginsInPlaceOfThoseThere) {
  for (const bool fromHasOne : {true, false}) {
    SCOPED_TRACE(fromHasOne ? "the set-up's track has a plug-in" : "the set-up's track has none");
    ProjektInfo* a = Arr(fromHasOne ? "tfrom1.vip" : "tfrom0.vip");
    ProjektInfo* b = Arr(fromHasOne ? "tinto1.vip" : "tinto0.vip");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    const std::vector<int16_t> plain = Export(b);
    SampleInfo* ta = GetTrack(a, 0);
    SampleInfo* tb = GetTrack(b, 0);
    ASSERT_TRUE(ta != nullptr && tb != nullptr);
    if (fromHasOne) {
      ASSERT_EQ(InsertPluginByCommand(a, ta, nullptr, kFirstVstMenuCommand, kInsertNoEditor), 1);
      TrackSlotPlugin(ta, 0)->SetParameter(0, 0.75f);
    }
    ASSERT_EQ(InsertPluginByCommand(b, tb, nullptr, kFirstVstMenuCommand, kInsertNoEditor), 1);
    TrackSlotPlugin(tb, 0)->SetParameter(0, 0.25f);
    const std::string path = (root_ / "track-setup.mix").string();
    ASSERT_TRUE(WriteMixerSetupFile(a, path, false, nullptr));
    EXPECT_EQ(FileVstChunks(path).size(), fromHasOne ? 1u : 0u);
    ASSERT_TRUE(ReadMixerSetupFile(b, path, nullptr));
    ASSERT_NE(TrackSlotPlugin(tb, 0), nullptr);
    EXPECT_EQ(TrackSlotPlugin(tb, 0)->GetParameter(0), fromHasOne ? 0.75f : 0.25f);
    EXPECT_EQ(TrackSlotPlugin(tb, 1), nullptr);
    // (Without plug-ins the set-up's track switches take the track's own
    // out of the mix; it stays in the table.)
    const double heard = Factor(Export(b), plain);
    if (fromHasOne) {
      EXPECT_NEAR(heard, 1.5, 1e-3);
    }
    // Saved and opened again, the track plays what it played.
    const std::string saved = (root_ / "track-setup-saved.vip").string();
    ProjektInfo* c = SaveAndLoad(b, saved);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(FileVstChunks(saved).size(), 1u);
    EXPECT_NEAR(Factor(Export(c), plain), heard, 1e-3);
  }
}

// A mixer set-up carries the master's plug-ins as well: read into another
// arrangement, the set-up's plug-in takes the place of the one that
// arrangement's master had, and plays there.
TEST_F(MasterPluginConsole, AMixerSetupBringsItsMasterPluginsInPlaceOfThoseThere) {
  ProjektInfo* a = Arr("from.vip");
  ProjektInfo* b = Arr("into.vip");
  ASSERT_TRUE(a != nullptr && b != nullptr);
  const std::vector<int16_t> plain = Export(b);
  ASSERT_EQ(InsertPluginByCommand(a, nullptr, nullptr, kFirstVstMenuCommand, kInsertNoEditor), 1);
  MasterSlotPlugin(a, 0)->SetParameter(0, 0.75f);
  EXPECT_EQ(SwitchMasterFx(a, 70, kFxOffUnlessConfigured, -1), 1) << "a live plug-in is a setting the switch keeps";
  ASSERT_EQ(InsertPluginByCommand(b, nullptr, nullptr, kFirstVstMenuCommand, kInsertNoEditor), 1);
  MasterSlotPlugin(b, 0)->SetParameter(0, 0.25f);
  const int live = VSTPlugin::LiveCount();
  const std::string path = (root_ / "setup.mix").string();
  ASSERT_TRUE(WriteMixerSetupFile(a, path, false, nullptr));
  EXPECT_EQ(FileVstChunks(path).size(), 1u);
  ASSERT_TRUE(ReadMixerSetupFile(b, path, nullptr));
  EXPECT_EQ(CountMasterSlotEffects(b), 1);
  ASSERT_NE(MasterSlotPlugin(b, 0), nullptr);
  EXPECT_EQ(MasterSlotPlugin(b, 0)->GetParameter(0), 0.75f);
  EXPECT_EQ(VSTPlugin::LiveCount(), live) << "the one it had is released";
  EXPECT_NEAR(Factor(Export(b), plain), 1.5, 1e-3);
}

// The gain plug-in's stored state as the format lays it out, byte by
// byte: the module's file name and the display name, no flags, program 0,
// then a big-endian "FxCk" program header with its one parameter and no
// program chunk.
std::string HandMadeGainState(float parameter) {
  std::string d(580, '\0');
  d.replace(0, 15, "rx_test_gain.so");
  d.replace(256, 12, "rx_test_gain");
  const auto be32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  d.replace(516, 4, "CcnK");
  d.replace(524, 4, "FxCk");
  d.replace(532, 4, "RxGn");
  be32(536, 0x44c);  // the plug-in's version
  be32(540, 1);      // one parameter
  d.replace(544, 6, "Double");
  uint32_t bits = 0;
  std::memcpy(&bits, &parameter, 4);
  be32(572, bits);
  return d;
}

// A RIFF chunk: id, little-endian size, data, the pad byte.
std::string HandMadeChunk(const char* id, const std::string& data) {
  std::string c(id, 4);
  for (int i = 0; i < 4; ++i) c += static_cast<char>(data.size() >> (8 * i));
  c += data;
  if (data.size() & 1) c += '\0';
  return c;
}

void PutLe32(std::string& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>(v >> (8 * i));
}

// A mixer set-up written by hand as the format says: the "SMIX" header,
// "PROI" with the master's plug-ins switched on (master mix flag 0x800),
// and the master's "vstx" chunks; no master chain, no tracks.
std::string HandMadeMixerSetup(const std::vector<std::string>& states) {
  std::string header(416, '\0');
  PutLe32(header, 0, 30000);    // length
  PutLe32(header, 8, 1);        // tracks
  PutLe32(header, 16, 44100);   // rate
  PutLe32(header, 20, 131337);  // format version
  std::string info(1504, '\0');
  PutLe32(info, 0, 1);  // one pane
  PutLe32(info, 20, 44100);
  PutLe32(info, 500, 0x800);
  PutLe32(info, 1084, 9001);  // writer version
  std::string form = "WOLB" + HandMadeChunk("SMIX", header) + HandMadeChunk("PROI", info);
  for (const std::string& state : states) form += HandMadeChunk("vstx", state);
  return HandMadeChunk("RIFF", form);
}

// A file whose master carries plug-ins but whose master chain has no
// plug-in wrapper (none at all, or one without it) is heard with them: a
// mixer set-up made byte by byte with the doubling plug-in, loaded into an
// arrangement without a master chain and into one whose chain lacks the
// wrapper; and an arrangement saved with such a chain and opened again.
TEST_F(MasterPluginConsole, AFilesMasterPluginsPlayWhereItsMasterChainHasNoWrapper) {
  const std::string setup = (root_ / "hand.mix").string();
  std::ofstream(setup, std::ios::binary) << HandMadeMixerSetup({HandMadeGainState(1.0f)});
  const auto dropWrapper = [](ProjektInfo* p) {
    ASSERT_TRUE(effects::EnsureMasterAudioFXChain(p));
    CAudioEffect** chain = effects::GetMasterFxChain(p, false);
    ASSERT_TRUE(chain != nullptr && *chain != nullptr);
    ASSERT_EQ(RemoveChainEffectById(*chain, 305), 0);
    ASSERT_EQ(GetMasterChainEffect(p, 305, false, -1, nullptr), nullptr);
  };
  const struct {
    const char* what;
    bool chainWithoutWrapper;
  } cases[] = {{"no master chain", false}, {"a master chain without the wrapper", true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* b = Arr(("into" + std::to_string(n++) + ".vip").c_str());
    ASSERT_NE(b, nullptr);
    if (c.chainWithoutWrapper) dropWrapper(b);
    const std::vector<int16_t> plain = Export(b);
    ASSERT_GT(plain.size(), 40000u);
    ASSERT_TRUE(ReadMixerSetupFile(b, setup, nullptr));
    EXPECT_EQ(Told(), "");
    ASSERT_EQ(CountMasterSlotEffects(b), 1);
    EXPECT_EQ(MasterSlotPlugin(b, 0)->GetParameter(0), 1.0f);
    EXPECT_NEAR(Factor(Export(b), plain), 2.0, 1e-3) << "the loaded plug-in is not heard";
  }

  ProjektInfo* a = Arr("chain.vip");
  ASSERT_NE(a, nullptr);
  const std::vector<int16_t> plain = Export(a);
  dropWrapper(a);
  GetMasterMixState(a, false)->pluginChunks = {HandMadeChunk("vstx", HandMadeGainState(1.0f))};
  GetMasterMixState(a, false)->flags |= 0x800;
  ProjektInfo* b = SaveAndLoad(a, (root_ / "chain.vip").string());
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(CountMasterSlotEffects(b), 1);
  EXPECT_NEAR(Factor(Export(b), plain), 2.0, 1e-3) << "the reopened arrangement's plug-in is not heard";
}

}  // namespace
}  // namespace rx
