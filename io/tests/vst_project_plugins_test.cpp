// The plug-ins of an arrangement's master, tracks and objects as the
// host's idle and its lookup by effect find them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_project_plugins.h"
#include "io/vst/vst_plugin.h"
#include "vst_test_plugins.h"

namespace rx {
namespace {

using testing::Ask;
using testing::Probe;
using testing::VstTestPlugin;

// Builds an arrangement with three places for plug-ins: the master chain, the second track and an
// object on the first track. Each place is a pointer to a slot table that stays null until a
// plug-in is put there.
class VstProjectPlugins : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    projecttest::ProjectTest::SetUp();
    arrangement_ = Arrangement("plug-ins", 2, 44100, 10000);
    ASSERT_NE(arrangement_, nullptr);
    source_ = Wave("source", 1000);
    ASSERT_NE(source_, nullptr);
    master_ = &GetMasterMixState(arrangement_, true)->dxChain;
    SampleInfo* first = ListFirstAs<SampleInfo>(&arrangement_->pi_Samples);
    track2_ = ListNextAs(first);
    std::strcpy(track2_->si_TrackName, "Strings");
    object_ = projecttest::PlaceObject(first, source_, 0, 500);
    ASSERT_NE(object_, nullptr);
    // The name is a pointer separate from the buffer, so it is aimed at the object's own buffer
    // before the text is copied in.
    object_->ple_Name = object_->ple_NameBuf;
    std::strcpy(object_->ple_NameBuf, "Take 1");
  }
  void TearDown() override {
    // The project model frees no host tables itself.
    for (PluginSlotTable** t : {master_, reinterpret_cast<PluginSlotTable**>(&track2_->si_MixSettings.dxChain),
                                reinterpret_cast<PluginSlotTable**>(&object_->ple_PluginSlots)}) {
      // The table pointers live inside the project's structures, so they must be released before
      // the base class takes the project down. Places a test did not use are null and skipped.
      if (*t) RemovePluginFromSlotTable(t, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    }
    projecttest::ProjectTest::TearDown();
  }
  // Loads a test module and hands it to the table, which owns it from then on; the returned
  // pointer is for looking only. Plug-ins take the first free slot, so the order of calls is the
  // order in the chain.
  VSTPlugin* Put(PluginSlotTable** table, const char* variant, bool wantsIdle) {
    auto* p = new VSTPlugin;
    EXPECT_EQ(p->Load(VstTestPlugin(variant)), kVstLoadOk);
    if (wantsIdle) p->AddFlags(kVstPluginNeedsIdle);
    InsertPluginIntoSlotTable(table, p, kSlotFirstFree);
    return p;
  }
  PluginSlotTable** Track2() { return reinterpret_cast<PluginSlotTable**>(&track2_->si_MixSettings.dxChain); }
  PluginSlotTable** Object() { return reinterpret_cast<PluginSlotTable**>(&object_->ple_PluginSlots); }

  ProjektInfo* arrangement_ = nullptr;
  ProjektInfo* source_ = nullptr;
  PluginSlotTable** master_ = nullptr;
  SampleInfo* track2_ = nullptr;
  PlayListEntry* object_ = nullptr;
};

TEST_F(VstProjectPlugins, IdleReachesEveryTableThatAsksAndStopsAtAThrowingPlugin) {
  VSTPlugin* master = Put(master_, "gain", true);
  VSTPlugin* quiet = Put(master_, "gain", false);
  VSTPlugin* track = Put(Track2(), "gain", true);
  // The throwing plug-in sits in front of another in the same table. The exception must not leave
  // IdleVstPlugins, and it ends the round for the plug-in behind it, which therefore counts 0.
  Put(Object(), "throws", true);
  VSTPlugin* behindThrow = Put(Object(), "gain", true);
  const struct {
    uint32_t tick;
    // After the run at 100, ticks 2 and 4 later are too early and 5 later runs. The same tick
    // again runs too, and so does 50: a clock that went back must not stop idling until it catches
    // up.
    bool runs;
  } ticks[] = {{100, true}, {102, false}, {104, false}, {105, true}, {105, true}, {50, true}};
  int runs = 0;
  for (const auto& t : ticks) {
    EXPECT_EQ(IdleVstPlugins(arrangement_, t.tick), t.runs) << t.tick;
    runs += t.runs;
  }
  // Four of the six ticks run, and each must reach the master and the track once, in spite of the
  // throw in the object's table.
  EXPECT_EQ(Ask(*master, Probe::kIdles), runs);
  EXPECT_EQ(Ask(*track, Probe::kIdles), runs);
  EXPECT_EQ(Ask(*quiet, Probe::kIdles), 0);
  EXPECT_EQ(Ask(*behindThrow, Probe::kIdles), 0);
}

TEST_F(VstProjectPlugins, LookupByEffectNamesThePlace) {
  VSTPlugin* master = Put(master_, "gain", false);
  VSTPlugin* track = Put(Track2(), "gain", false);
  VSTPlugin* object = Put(Object(), "mono", false);
  const struct {
    VSTPlugin* plugin;
    // The track number counts from 1 and is followed by two blanks, and the object text ends in a
    // blank. The texts are compared exactly.
    const char* place;
  } cases[] = {
      {master, " - Master"},
      {track, " - Track 2  \"Strings\""},
      {object, " - Object \"Take 1\" "},
  };
  for (const auto& c : cases) {
    std::string place;
    EXPECT_EQ(FindVstPluginInProject(arrangement_, c.plugin->Effect(), &place), c.plugin);
    EXPECT_EQ(place, c.place);
  }
  VSTPlugin outside;
  // The pointer is just an address that belongs to no plug-in of the project. The caller may also
  // pass null when the place is of no interest.
  EXPECT_EQ(FindVstPluginInProject(arrangement_, reinterpret_cast<vst2::AEffect*>(&outside), nullptr), nullptr);
}

}  // namespace
}  // namespace rx
