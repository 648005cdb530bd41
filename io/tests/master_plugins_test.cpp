// The master's plug-ins as the program uses them: the master's slot table
// is heard in an arrangement's export, through the function the export
// command uses and read back from the file; and a slot table copied for a
// track copy holds working plug-ins of its own with the states the
// originals had.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "effects/services/project_chains.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/tests/test_effects.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_slots.h"
#include "engine/mixing/plugin_block.h"
#include "engine/mixing/plugin_release.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/pane_follow_hooks.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/plugin_slot_processing.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_block_host.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/audio/wave_file.h"
#include "platform/base/files.h"
#include "vst_test_plugins.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using testing::Ask;
using testing::Probe;
using testing::VstHostEnvironmentGuard;
using testing::VstTestPlugin;

// The gain test plug-in multiplies by twice its parameter.
VSTPlugin* GainPlugin(float parameter) {
  auto* p = new VSTPlugin;
  EXPECT_EQ(p->Load(VstTestPlugin("gain")), kVstLoadOk);
  p->SetParameter(0, parameter);
  return p;
}

class MasterPluginsExport : public projecttest::MixdownExportTest {
 protected:
  MasterPluginsExport() : MixdownExportTest("rx_master_plugins_") {}
  void SetUp() override {
    MixdownExportTest::SetUp();
    RegisterSimpleEffects();  // the master chain's members, as at the program's start
    InstallVstPluginHost();
    // The list builds once: one an earlier test left built (the program
    // builds it from its own folders on demand) would stand for this one's.
    GetVstPluginList().Free();
  }
  void TearDown() override {
    if (master_ != nullptr && master_->dxChain != nullptr)
      RemovePluginFromSlotTable(&master_->dxChain, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    MixdownExportTest::TearDown();
  }
  void BeforeProjectsClose() override {
    SetPluginBlockHost({});
    SetPluginInstanceReleaser(nullptr);
  }

  // An arrangement of 30000 frames, one object of a 441 Hz sine at a
  // quarter of full scale on [0, 20000), with the master chain the mixer
  // makes, its plug-in slots' wrappers switched on.
  ProjektInfo* Arr() {
    ProjektInfo* a = Arrangement("master.vip", 1, 44100, 30000);
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    master_ = GetMasterMixState(a, 0, 0);
    ProjektInfo* w = Wave("source", 20000, 44100, 16, kSiRam, 1);
    EXPECT_NE(w, nullptr);
    if (w == nullptr) return nullptr;
    projecttest::FillMonoWave(w, 20000, [](int64_t i) {
      return static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * 3.14159265358979 * 441.0 * i / 44100.0)));
    });
    EXPECT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), w, 0, 20000), nullptr);
    CAudioEffect** chain = nullptr;
    (void)GetMasterChainEffect(a, kSlotPluginPreWrapper, true, -1, &chain);
    EXPECT_TRUE(chain != nullptr && *chain != nullptr);
    EnableMasterWrapperEffects(a);
    return a;
  }

  static constexpr int kSlotPluginPreWrapper = 305;
  FactoryBindingsGuard bindings_;
  VstHostEnvironmentGuard environment_;
  MasterMixState* master_ = nullptr;
  panetest::ScopedPaneFollowHooks panes_;
};

// A gain plug-in of x2 on the master doubles every sample of the export,
// in both engines; switched off (the master's plug-in switch, or the track
// effects bypassed) or with an empty table the export is the plain one,
// sample for sample.
TEST_F(MasterPluginsExport, AGainPluginOnTheMasterIsHeardInTheExport) {
  for (const int engine : {kEngineFloat, kEngine16}) {
    SCOPED_TRACE(engine == kEngineFloat ? "float engine" : "16-bit engine");
    SetEngineSampleFormat(engine);
    ProjektInfo* a = Arr();
    ASSERT_NE(a, nullptr);
    const std::vector<int16_t> plain = Export(a, "plain.wav");
    ASSERT_GT(plain.size(), 40000u);
    int peak = 0;
    for (int16_t v : plain) peak = std::max(peak, std::abs(static_cast<int>(v)));
    ASSERT_GT(peak, 3000);  // the sine is there (through the pan law)

    ASSERT_EQ(InsertPluginIntoSlotTable(&master_->dxChain, GainPlugin(1.0f), kSlotFirstFree), 1);
    const struct {
      const char* what;
      bool pluginsOn;
      bool trackFxBypassed;
      bool doubled;
    } cases[] = {
        {"switched off", false, false, false},
        {"on", true, false, true},
        {"on, track effects bypassed", true, true, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_EQ(SwitchMasterFx(a, 70, c.pluginsOn ? kFxOn : kFxOff, -1), c.pluginsOn ? 1 : 0);
      if (c.trackFxBypassed) master_->flags |= kMasterTrackFxBypassed;
      else master_->flags &= ~kMasterTrackFxBypassed;
      const std::vector<int16_t> out = Export(a, "out.wav");
      ASSERT_EQ(out.size(), plain.size());
      int wrong = 0, firstWrong = -1;
      for (size_t i = 0; i < out.size(); ++i) {
        const int expected = c.doubled ? 2 * plain[i] : plain[i];
        if (std::abs(out[i] - expected) > (c.doubled ? 1 : 0)) {
          if (firstWrong < 0) firstWrong = static_cast<int>(i);
          ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << "first at " << firstWrong << ": " << (firstWrong >= 0 ? out[firstWrong] : 0) << " for "
                          << (firstWrong >= 0 ? plain[firstWrong] : 0);
    }
    master_->flags &= ~kMasterTrackFxBypassed;
    RemovePluginFromSlotTable(&master_->dxChain, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    ASSERT_EQ(master_->dxChain, nullptr);
    (void)SwitchMasterFx(a, 70, kFxOn, -1);
    EXPECT_EQ(Export(a, "empty.wav"), plain);
  }
}

// An export while a plug-in hangs in its processing on the playing thread
// (which keeps the play lock): the mix would pass every plug-in and effect
// by for want of the lock, and the file would sound as if none were
// there. The export waits at most the plug-ins' limit, then tells the user
// and writes nothing; once the plug-in answers again, the export holds the
// master's gain.
TEST_F(MasterPluginsExport, AnExportWhileAPlugInHangsIsRefusedInsteadOfWrittenWithoutThePlugIns) {
  ProjektInfo* a = Arr();
  ASSERT_NE(a, nullptr);
  const std::vector<int16_t> plain = Export(a, "plain.wav");
  ASSERT_EQ(InsertPluginIntoSlotTable(&master_->dxChain, GainPlugin(1.0f), kSlotFirstFree), 1);
  ASSERT_EQ(SwitchMasterFx(a, 70, kFxOn, -1), 1);

  PluginSlotTable* playing = nullptr;
  auto* hung = new VSTPlugin;
  ASSERT_EQ(hung->Load(VstTestPlugin("processhangs")), kVstLoadOk);
  hung->Resume();
  ASSERT_NE(InsertPluginIntoSlotTable(&playing, hung, kSlotFirstFree), 0);
  hung->SetParameter(2, 1.0f);
  std::thread block([&playing] {
    const PlayLock lock(1, LockWait::kNever);
    if (!lock.Held()) return;
    std::vector<int16_t> samples(2 * 256, 100);
    (void)ProcessPluginSlotTable(&playing, samples.data(), 256, kSlotProcess16BitStereo);
  });
  const auto start = std::chrono::steady_clock::now();
  while (Ask(*hung, Probe::kProcessCalls) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_GT(Ask(*hung, Probe::kProcessCalls), 0) << "the playing thread never reached the plug-in";

  size_t told = 0;
  for (const auto& q : bridge_->bridge.Questions()) told += q.kind != platform::ScriptedUserBridge::Asked::kPosted;
  const std::string path = (folder_ / "hung.wav").string();
  const auto t = std::chrono::steady_clock::now();
  ProjektInfo* result = BouncingIntern(a, 1, 1, 0, 0, 0, path.c_str(), 1, nullptr, kAudioKindWave, nullptr, 0, 0, 0, -1);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  if (result != nullptr) CloseProjekt(result, 0);
  size_t toldAfter = 0;
  for (const auto& q : bridge_->bridge.Questions()) toldAfter += q.kind != platform::ScriptedUserBridge::Asked::kPosted;
  EXPECT_LT(waited, 4.0);
  EXPECT_FALSE(std::filesystem::exists(path)) << "written with the plug-ins passed by";
  EXPECT_EQ(toldAfter, told + 1);

  hung->SetParameter(2, 0.0f);
  block.join();
  RemovePluginFromSlotTable(&playing, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  const std::vector<int16_t> out = Export(a, "answered.wav");
  ASSERT_EQ(out.size(), plain.size());
  int wrong = 0;
  for (size_t i = 0; i < out.size(); ++i) wrong += std::abs(out[i] - 2 * plain[i]) > 1;
  EXPECT_EQ(wrong, 0);
}

// The copy a track copy takes: the same slots, each a loaded plug-in of
// its own with the program, parameter and bypass its original has now;
// the original keeps its plug-ins and their references; a special plug-in
// is left out and the next takes its place. Nothing to copy gives null.
TEST_F(MasterPluginsExport, ADuplicatedSlotTableHoldsWorkingCopiesWithTheirStates) {
  std::string name = rx::ScratchFolder() + "/rx_vst_duplicate_XXXXXX";
  ASSERT_NE(mkdtemp(name.data()), nullptr);
  const std::string root = std::string(name) + "/";
  fs::create_directories(root + "VstPlugins");
  fs::copy_file(VstTestPlugin("gain"), root + "VstPlugins/rx_test_gain.so");
  GetVstPluginList().Build({root, ""});
  ASSERT_GE(GetVstPluginList().EffectCount(1), 1);

  PluginSlotTable* source = nullptr;
  VSTPlugin* first = GainPlugin(0.0f);
  first->SetProgram(2);
  first->SetParameter(0, 0.75f);  // x1.5
  VSTPlugin* special = GainPlugin(0.5f);
  special->AddFlags(kVstPluginSpecial);
  VSTPlugin* bypassed = GainPlugin(0.125f);
  bypassed->AddFlags(kVstPluginBypassed);
  ASSERT_EQ(InsertPluginIntoSlotTable(&source, first, 0), 1);
  ASSERT_EQ(InsertPluginIntoSlotTable(&source, special, 2), 3);
  ASSERT_EQ(InsertPluginIntoSlotTable(&source, bypassed, 3), 4);
  const int live = VSTPlugin::LiveCount();

  auto* copy = static_cast<PluginSlotTable*>(DuplicatePluginSlotTable(source));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, source);
  EXPECT_EQ(copy->slots.size(), source->slots.size());
  EXPECT_EQ(VSTPlugin::LiveCount(), live + 2);
  VSTPlugin* a = GetSlotTablePlugin(&copy, 0);
  VSTPlugin* b = GetSlotTablePlugin(&copy, 2);  // the special one's slot
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetSlotTablePlugin(&copy, 1), nullptr);
  EXPECT_EQ(GetSlotTablePlugin(&copy, 3), nullptr);
  EXPECT_EQ(CountSlotTablePlugins(copy, 0), 2);
  for (VSTPlugin* p : {a, b}) {
    EXPECT_NE(p, first);
    EXPECT_NE(p, bypassed);
    EXPECT_TRUE(p->IsLoaded());
    EXPECT_EQ(p->References(), 1);
  }
  EXPECT_EQ(a->GetProgram(), 2);
  EXPECT_FLOAT_EQ(a->GetParameter(0), 0.75f);
  EXPECT_FLOAT_EQ(b->GetParameter(0), 0.125f);
  EXPECT_NE(b->Flags() & kVstPluginBypassed, 0u);
  EXPECT_EQ(first->References(), 1);
  EXPECT_EQ(GetSlotTablePlugin(&source, 2), special);

  // The copy plays as the original does: x1.5, the bypassed one passed by.
  std::vector<float> block(2 * 64, 0.25f);
  ASSERT_TRUE(ProcessPluginSlotTable(static_cast<void*>(copy), block.data(), 64, 0));
  EXPECT_FLOAT_EQ(block[0], 0.375f);
  EXPECT_FLOAT_EQ(block[127], 0.375f);
  EXPECT_EQ(Ask(*first, Probe::kProcessCalls), 0);

  // Changing the copy leaves the original as it was.
  a->SetParameter(0, 0.25f);
  EXPECT_FLOAT_EQ(first->GetParameter(0), 0.75f);

  RemovePluginFromSlotTable(&copy, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  EXPECT_EQ(VSTPlugin::LiveCount(), live);

  // Nothing to copy: only a special plug-in, an empty table, no table.
  PluginSlotTable* onlySpecial = nullptr;
  ++special->References();
  ASSERT_EQ(InsertPluginIntoSlotTable(&onlySpecial, special, 0), 1);
  EXPECT_EQ(DuplicatePluginSlotTable(onlySpecial), nullptr);
  EXPECT_EQ(DuplicatePluginSlotTable(nullptr), nullptr);
  RemovePluginFromSlotTable(&onlySpecial, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  RemovePluginFromSlotTable(&source, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  EXPECT_EQ(VSTPlugin::LiveCount(), live - 3);
  GetVstPluginList().Free();
  fs::remove_all(root);
}

// The mixer's copy and paste of a track's effects gives the target track
// plug-ins of its own: the export of the target's sound is doubled by the
// pasted gain plug-in, and stays so once the first track's table is gone.
TEST_F(MasterPluginsExport, ATracksPluginsPastedOntoAnotherTrackPlayThereFromCopiesOfTheirOwn) {
  std::string name = rx::ScratchFolder() + "/rx_vst_paste_XXXXXX";
  ASSERT_NE(mkdtemp(name.data()), nullptr);
  const std::string root = std::string(name) + "/";
  fs::create_directories(root + "VstPlugins");
  fs::copy_file(VstTestPlugin("gain"), root + "VstPlugins/rx_test_gain.so");
  GetVstPluginList().Build({root, ""});
  ASSERT_GE(GetVstPluginList().EffectCount(1), 1);

  ProjektInfo* a = Arr();
  ASSERT_NE(a, nullptr);
  SampleInfo* sounding = ListFirstAs<SampleInfo>(&a->pi_Samples);
  SampleInfo* donor = CreateTrackLike(a, sounding);
  ASSERT_NE(donor, nullptr);
  const std::vector<int16_t> plain = Export(a, "plain.wav");
  ASSERT_GT(plain.size(), 40000u);

  const int live = VSTPlugin::LiveCount();
  TrackMixSettings& from = donor->si_MixSettings;
  auto* table = static_cast<PluginSlotTable*>(from.dxChain);
  ASSERT_EQ(InsertPluginIntoSlotTable(&table, GainPlugin(1.0f), kSlotFirstFree), 1);
  from.dxChain = table;
  from.flags |= kTrackPluginsOn;
  CopyTrackMixToClipboard(a, donor);
  ASSERT_EQ(PasteTrackMixFromClipboard(a, sounding), 2);
  ASSERT_NE(sounding->si_MixSettings.dxChain, nullptr);
  EXPECT_NE(sounding->si_MixSettings.dxChain, from.dxChain) << "the pasted track shares the donor's table";

  auto doubled = [&plain](const std::vector<int16_t>& out) {
    if (out.size() != plain.size()) return false;
    for (size_t i = 0; i < out.size(); ++i)
      if (std::abs(out[i] - 2 * plain[i]) > 1) return false;
    return true;
  };
  EXPECT_TRUE(doubled(Export(a, "pasted.wav")));
  ReleaseOwnedSlotTable(&from.dxChain, 14);
  EXPECT_TRUE(doubled(Export(a, "donor gone.wav"))) << "the pasted track lost its plug-ins with the donor's";

  ReleaseOwnedSlotTable(&sounding->si_MixSettings.dxChain, 14);
  EXPECT_EQ(Export(a, "none.wav"), plain);
  // The clipboard's copy goes with the next copy over it.
  CopyTrackMixToClipboard(a, donor);
  EXPECT_EQ(VSTPlugin::LiveCount(), live);
  GetVstPluginList().Free();
  fs::remove_all(root);
}

// An object's slot table goes with the object's clear, through the host
// that frees it: a clear that keeps the object's other fields leaves no
// pointer to the freed table behind, so that the object's final clear
// does not free it a second time.
TEST_F(MasterPluginsExport, AnObjectsSlotTableGoesOnceWhateverTheClearKeeps) {
  struct Case {
    const char* what;
    uint32_t first;
  };
  const Case cases[] = {
      {"fields kept", kClearKeepFields},
      {"fields kept, plug-ins released with the object option", kClearKeepFields | kClearPluginOption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int live = VSTPlugin::LiveCount();
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    ASSERT_NE(o, nullptr);
    PluginSlotTable* table = nullptr;
    ASSERT_EQ(InsertPluginIntoSlotTable(&table, GainPlugin(0.5f), 0), 1);
    o->ple_PluginSlots = table;
    ASSERT_EQ(VSTPlugin::LiveCount(), live + 1);

    ClearPlayListEntry(o, c.first);
    EXPECT_EQ(VSTPlugin::LiveCount(), live) << "the object's plug-in was kept";
    EXPECT_EQ(o->ple_PluginSlots, nullptr) << "the object points at the freed table";
    FreePlayListEntry(o, 0);
  }
}

// A block runs a slot table's plug-ins under PlayLock. A table let go of
// while the transport plays (an object's chain file loaded over it, its
// page reset, a track's state dropped) goes only once that block is over,
// never from under the plug-ins that block is running.
TEST_F(MasterPluginsExport, ASlotTableIsFreedOnlyBetweenBlocks) {
  const int live = VSTPlugin::LiveCount();
  PluginSlotTable* table = nullptr;
  ASSERT_EQ(InsertPluginIntoSlotTable(&table, GainPlugin(0.5f), 0), 1);
  ASSERT_EQ(VSTPlugin::LiveCount(), live + 1);
  void* owner = table;  // the owner's field, as a block reads it

  std::atomic<bool> inBlock{false}, blockEnds{false};
  std::thread block([&] {
    PlayLock lock(1);
    inBlock = true;
    std::vector<float> samples(2 * 256, 0.25f);
    while (!blockEnds) {
      ASSERT_TRUE(ProcessPluginSlotTable(owner, samples.data(), 256, 0));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  while (!inBlock) std::this_thread::yield();
  std::atomic<bool> released{false};
  std::thread user([&] {
    ReleaseOwnedSlotTable(&owner, 14);
    released = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(released) << "the table was freed while a block ran its plug-ins";
  EXPECT_EQ(VSTPlugin::LiveCount(), live + 1);
  blockEnds = true;
  block.join();
  user.join();
  EXPECT_TRUE(released);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(VSTPlugin::LiveCount(), live);
}

}  // namespace
}  // namespace rx
