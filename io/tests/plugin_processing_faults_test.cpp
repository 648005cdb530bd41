// Plug-ins that fail in their processing: one that raises an exception
// leaves the block as it came, and one that hangs on the playing thread
// (which then keeps the play lock) neither freezes the chain editor's
// steps nor keeps the project's plug-in states from being saved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/locks.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/plugin_chain_file.h"
#include "io/plugins/plugin_chain_rows.h"
#include "io/plugins/plugin_chunks.h"
#include "io/plugins/plugin_slot_processing.h"
#include "io/plugins/plugin_slot_table.h"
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

}  // namespace
}  // namespace rx
