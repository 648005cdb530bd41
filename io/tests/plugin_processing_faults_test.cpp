// Plug-ins that fail in their processing: one that raises an exception
// leaves the block as it came, and one that hangs on the playing thread
// (which then keeps the play lock) freezes none of the steps that wait for
// the playing plug-ins: each gives up within its limit and leaves things as
// they were, or (a project closing) goes on without losing anything.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/locks.h"
#include "engine/mixing/dynamics_edit.h"
#include "engine/mixing/plugin_block.h"
#include "engine/mixing/plugin_release.h"
#include "engine/project/project_io.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/master_plugin_store.h"
#include "io/plugins/plugin_chain_file.h"
#include "io/plugins/plugin_chain_rows.h"
#include "io/plugins/plugin_chunks.h"
#include "io/plugins/plugin_slot_processing.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_block_host.h"
#include "io/vst/vst_plugin.h"
#include "vst_test_plugins.h"

namespace rx {
namespace {

using testing::VstHostEnvironmentGuard;
using testing::VstTestPlugin;

class PluginProcessingFaults : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    if (table_) RemovePluginFromSlotTable(&table_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    ProjectTest::TearDown();
    SetPluginBlockHost({});
    SetPluginInstanceReleaser(nullptr);
  }
  VSTPlugin* Add(const char* variant, float gain) {
    auto* p = new VSTPlugin;
    EXPECT_EQ(p->Load(VstTestPlugin(variant)), kVstLoadOk);
    p->Resume();
    p->SetParameter(0, gain);
    EXPECT_NE(InsertPluginIntoSlotTable(&table_, p, kSlotFirstFree), 0);
    return p;
  }
  // What the user was told.
  size_t Told() const {
    size_t n = 0;
    for (const auto& q : bridge_->bridge.Questions()) n += q.kind != platform::ScriptedUserBridge::Asked::kPosted;
    return n;
  }
  VstHostEnvironmentGuard environment_;
  PluginSlotTable* table_ = nullptr;
};

TEST_F(PluginProcessingFaults, APluginThatThrowsInItsProcessingLeavesTheBlockAsItCame) {
  const struct {
    const char* name;
    std::vector<const char*> chain;  // in slot order; every gain at x 2
    int factor;                      // of every value of the block
  } cases[] = {
      {"alone: the block as it came", {"processthrows"}, 1},
      {"before a doubling one: doubled once", {"processthrows", "gain"}, 2},
      {"after one: doubled once", {"gain", "processthrows"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* v : c.chain) Add(v, 1.0f);
    constexpr int32_t kFrames = 512;
    std::vector<int16_t> block(2 * kFrames);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>((static_cast<int>(i) * 37) % 8000 - 4000);
    const std::vector<int16_t> before = block;
    EXPECT_TRUE(ProcessPluginSlotTable(&table_, block.data(), kFrames, kSlotProcess16BitStereo));
    int wrong = 0;
    for (size_t i = 0; i < block.size(); ++i) wrong += block[i] != before[i] * c.factor;
    EXPECT_EQ(wrong, 0) << "first value " << block[0] << " of " << before[0];
    RemovePluginFromSlotTable(&table_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  }
}

// The playing thread's step as the mix takes it: the play lock, then the
// table's plug-ins over a block.
void PlayOneBlock(PluginSlotTable** table) {
  const PlayLock lock(1, LockWait::kNever);
  if (!lock.Held()) return;
  std::vector<int16_t> block(2 * 256, 100);
  (void)ProcessPluginSlotTable(table, block.data(), 256, kSlotProcess16BitStereo);
}

TEST_F(PluginProcessingFaults, APluginHungInItsProcessingFreezesNeitherTheEditorNorTheSave) {
  Add("gain", 0.5f);
  VSTPlugin* hung = Add("processhangs", 0.5f);
  hung->SetParameter(2, 1.0f);  // hangs from its next block on
  std::thread playing(PlayOneBlock, &table_);
  const auto start = std::chrono::steady_clock::now();
  while (testing::Ask(*hung, testing::Probe::kProcessCalls) == 0 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GT(testing::Ask(*hung, testing::Probe::kProcessCalls), 0) << "the playing thread never reached the plug-in";

  auto seconds = [](auto since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  };
  // The states a project save writes: both, after a bounded wait.
  auto t = std::chrono::steady_clock::now();
  const std::vector<std::string> chunks = VstSlotTableChunks(table_);
  EXPECT_EQ(chunks.size(), 2u);
  EXPECT_LT(seconds(t), 4.0);
  // Loading a chain file in its place is refused with the reason, the
  // slot as it was.
  const std::string plg = Folder() + "hung.plg";
  std::string error;
  {
    PluginSlotTable* one = nullptr;
    auto* p = new VSTPlugin;
    ASSERT_EQ(p->Load(VstTestPlugin("gain")), kVstLoadOk);
    ASSERT_NE(InsertPluginIntoSlotTable(&one, p, kSlotFirstFree), 0);
    EXPECT_TRUE(WritePluginChainFile(plg, one, &error)) << error;
    RemovePluginFromSlotTable(&one, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  }
  PluginSlotTable* const before = table_;
  EXPECT_EQ(ReadPluginChainFile(plg, &table_, false, &error, nullptr), -1);
  EXPECT_NE(error.find("do not answer"), std::string::npos) << error;
  EXPECT_EQ(table_, before);
  // The editor's steps give up and leave the chain as it was; the user is
  // told.
  PluginChainRows rows(&table_, false);
  const size_t told = Told();
  t = std::chrono::steady_clock::now();
  const int row = 1;  // the header, then the gain plug-in
  EXPECT_EQ(rows.PluginAt(row)->GetName(), table_->slots[0]->GetName());
  (void)rows.Remove(row);
  EXPECT_LT(seconds(t), 4.0);
  EXPECT_EQ(CountSlotTablePlugins(table_, 0), 2);
  EXPECT_EQ(table_->slots[1], hung);
  EXPECT_EQ(Told(), told + 1);

  // Let go, the same steps are done.
  hung->SetParameter(2, 0.0f);
  playing.join();
  (void)rows.Mute(row);
  EXPECT_NE(table_->slots[0]->Flags() & kVstPluginBypassed, 0u);
  (void)rows.Remove(row);
  EXPECT_EQ(CountSlotTablePlugins(table_, 0), 1);
}

// The other steps that wait for the playing plug-ins, each while one hangs
// on the playing thread: a master set-up or project taking its stored
// plug-ins, an undo step, a dynamics edit, and the tables let go of when a
// project closes (as at the program's end).
TEST_F(PluginProcessingFaults, APluginHungInItsProcessingFreezesNoStepThatWaitsForIt) {
  Add("gain", 0.5f);
  VSTPlugin* hung = Add("processhangs", 0.5f);
  hung->SetParameter(2, 1.0f);
  std::thread playing(PlayOneBlock, &table_);
  const auto start = std::chrono::steady_clock::now();
  while (testing::Ask(*hung, testing::Probe::kProcessCalls) == 0 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GT(testing::Ask(*hung, testing::Probe::kProcessCalls), 0) << "the playing thread never reached the plug-in";
  auto seconds = [](auto since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  };
  auto gainTable = [] {
    PluginSlotTable* t = nullptr;
    auto* p = new VSTPlugin;
    EXPECT_EQ(p->Load(VstTestPlugin("gain")), kVstLoadOk);
    EXPECT_NE(InsertPluginIntoSlotTable(&t, p, kSlotFirstFree), 0);
    return t;
  };

  ProjektInfo* a = Arrangement("a", 2);
  {
    SCOPED_TRACE("the master's stored plug-ins");
    MasterMixState* m = GetMasterMixState(a, true);
    ASSERT_NE(m, nullptr);
    PluginSlotTable* playingTable = gainTable();
    const std::vector<std::string> stored = VstSlotTableChunks(playingTable);
    ASSERT_EQ(stored.size(), 1u);
    m->dxChain = playingTable;
    m->pluginChunks = stored;
    const size_t told = Told();
    const auto t = std::chrono::steady_clock::now();
    TakeStoredMasterPlugins(a, m, Folder() + "setup.vip");
    EXPECT_LT(seconds(t), 4.0);
    EXPECT_EQ(Told(), told + 1);
    EXPECT_EQ(m->dxChain, playingTable) << "the master's playing table was let go of";
    EXPECT_EQ(m->pluginChunks, stored) << "the stored states were dropped";
    // What a save writes: the table that plays.
    EXPECT_EQ(MasterPluginChunksToWrite(*m).size(), 1u);
  }
  {
    SCOPED_TRACE("an undo step");
    CreateUndoProjekt(a, 1, 0, 0, 0);
    a->pi_Length = 5000;
    CreateUndoProjekt(a, 2, 0, 0, 0);
    const int32_t position = a->pi_UndoPosition;
    const size_t told = Told();
    const auto t = std::chrono::steady_clock::now();
    (void)UndoProjektStep(a, 1);
    EXPECT_LT(seconds(t), 4.0);
    EXPECT_EQ(Told(), told + 1);
    EXPECT_EQ(a->pi_UndoPosition, position);
    EXPECT_EQ(a->pi_Length, 5000);
  }
  {
    SCOPED_TRACE("a dynamics edit");
    DynamicsState slot{};
    slot.Threshold = -10.0f;
    slot.Ratio = 2.0f;
    DynamicsState values = slot;
    values.Threshold = -30.0f;
    values.Ratio = 8.0f;
    const size_t told = Told();
    const auto t = std::chrono::steady_clock::now();
    EXPECT_FALSE(PutDynamicsState(&slot, nullptr, values, 44100));
    EXPECT_LT(seconds(t), 4.0);
    EXPECT_EQ(Told(), told + 1);
    EXPECT_EQ(slot.Threshold, -10.0f);
    EXPECT_EQ(slot.Ratio, 2.0f);
  }
  {
    SCOPED_TRACE("tables let go of as a project closes");
    void* first = gainTable();
    void* second = gainTable();
    const size_t told = Told();
    auto t = std::chrono::steady_clock::now();
    ReleaseOwnedSlotTable(&first, 14);
    EXPECT_LT(seconds(t), 4.0);
    EXPECT_EQ(first, nullptr);
    // The same hang: the next owner does not wait the whole limit again.
    t = std::chrono::steady_clock::now();
    ReleaseOwnedSlotTable(&second, 14);
    EXPECT_LT(seconds(t), 1.0);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(Told(), told) << "a closing project asks nothing";
  }

  // Let go, the steps are done again.
  hung->SetParameter(2, 0.0f);
  playing.join();
  // The tables let go of while it hung wait for the lock; the program's
  // host releases them with the next table released under it.
  InstallVstPluginHost();
  ReleaseOwnedSlotTable(reinterpret_cast<void**>(&GetMasterMixState(a, true)->dxChain), 14);
  {
    DynamicsState slot{};
    DynamicsState values = slot;
    values.Threshold = -30.0f;
    EXPECT_TRUE(PutDynamicsState(&slot, nullptr, values, 44100));
    EXPECT_EQ(slot.Threshold, -30.0f);
    const int32_t position = a->pi_UndoPosition;
    (void)UndoProjektStep(a, 1);
    EXPECT_EQ(a->pi_UndoPosition, position + 1);
  }
}

}  // namespace
}  // namespace rx
