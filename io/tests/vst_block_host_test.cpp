// The VST host as the mix reaches it: through the engine's slot-table
// entry (what a track's plug-in slots call), the block position the mix
// sets, the reset before a play and the project model's last release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mixing/plugin_block.h"
#include "engine/project/project_io.h"
#include "engine/services/mix_state.h"
#include "engine/core/records.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_block_host.h"
#include "io/vst/vst_plugin.h"
#include "vst_test_plugins.h"

namespace rx {
namespace {

using testing::Ask;
using testing::HostCallFromPlugin;
using testing::Probe;
using testing::VstHostEnvironmentGuard;
using testing::VstTestPlugin;

class InstalledHost : public ::testing::Test {
 protected:
  InstalledHost() { InstallVstPluginHost(); }
  ~InstalledHost() override {
    if (table_) RemovePluginFromSlotTable(&table_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    SetPluginBlockHost({});
    SetPluginInstanceReleaser(nullptr);
  }
  VSTPlugin* Add(const char* variant, float gainValue, uint32_t flags = 0) {
    auto* p = new VSTPlugin;
    EXPECT_EQ(p->Load(VstTestPlugin(variant)), kVstLoadOk);
    p->SetParameter(0, gainValue);
    p->AddFlags(flags);
    InsertPluginIntoSlotTable(&table_, p, kSlotFirstFree);
    return p;
  }
  VstHostEnvironmentGuard environment_;
  PluginSlotTable* table_ = nullptr;
};

TEST_F(InstalledHost, TrackSlotBlocksInEveryFormTheMixHands) {
  Add("gain", 1.0f, kVstPluginPreFader);  // x2 before the fader
  Add("gain", 0.25f);                      // x0.5 after it
  const struct {
    const char* name;
    uint32_t flags;
    std::vector<float> floats;
    std::vector<int16_t> shorts;
    std::string expected;
  } cases[] = {
      {"pre-fader stereo float", kPluginTablePreFader, {0.25f, -0.5f}, {}, "0.5 -1"},
      {"post-fader stereo float", 0, {0.25f, -0.5f}, {}, "0.125 -0.25"},
      {"one float channel", kPluginTableOneChannel, {0.25f, -0.5f}, {}, "0.125 -0.25"},
      {"16-bit stereo", kPluginTable16Bit | kPluginTablePreFader, {}, {1000, -20000}, "2000 -32767"},
      // Two frames of a one-channel 16-bit track; a third value behind them
      // must stay as it is.
      {"one 16-bit channel", kPluginTable16Bit | kPluginTableOneChannel | kPluginTablePreFader, {}, {1000, -3, 77},
       "2000 -6 77"},
  };
  for (const auto& c : cases) {
    std::string seen;
    if (!c.shorts.empty()) {
      std::vector<int16_t> block = c.shorts;
      const int32_t frames = (c.flags & kPluginTableOneChannel) ? 2 : 1;
      EXPECT_TRUE(ProcessPluginSlotTable(static_cast<void*>(table_), block.data(), frames, c.flags)) << c.name;
      for (int16_t v : block) seen += (seen.empty() ? "" : " ") + std::to_string(v);
    } else {
      std::vector<float> block = c.floats;
      const int32_t frames = (c.flags & kPluginTableOneChannel) ? 2 : 1;
      EXPECT_TRUE(ProcessPluginSlotTable(static_cast<void*>(table_), block.data(), frames, c.flags)) << c.name;
      for (float v : block) {
        char t[16];
        std::snprintf(t, sizeof t, "%s%g", seen.empty() ? "" : " ", v);
        seen += t;
      }
    }
    EXPECT_EQ(seen, c.expected) << c.name;
  }
  std::string label = "Track";
  AppendPluginShortNames(table_, &label);
  EXPECT_EQ(label, "Track VST");
}

TEST_F(InstalledHost, PluginsSeeTheMixBlockPositionAndStartAfreshAfterAReset) {
  VSTPlugin* p = Add("gain", 0.5f);
  std::vector<float> block(2 * 64, 0.25f);
  SetPluginBlockPosition(88200, 64, -1);
  ASSERT_TRUE(ProcessPluginSlotTable(static_cast<void*>(table_), block.data(), 64, 0));
  auto* info = reinterpret_cast<vst2::VstTimeInfo*>(HostCallFromPlugin(*p, vst2::audioMasterGetTime, 0, 0));
  EXPECT_EQ(info->samplePos, 88200.0);
  EXPECT_EQ(Ask(*p, Probe::kSwitchOns), 1);
  // The reset before a play switches it off; the next block on again.
  ResetVstSlotTableHook(table_);
  EXPECT_EQ(Ask(*p, Probe::kMainsOn), 0);
  ASSERT_TRUE(ProcessPluginSlotTable(static_cast<void*>(table_), block.data(), 64, 0));
  EXPECT_EQ(Ask(*p, Probe::kSwitchOns), 2);
}

// A track whose mix resources go (the track deleted, the project closed)
// releases the plug-ins of its slot table through the installed host, and
// the table with them.
TEST_F(InstalledHost, FreeingATracksMixResourcesReleasesItsSlotTable) {
  const int before = VSTPlugin::LiveCount();
  Add("gain", 0.5f);
  Add("gain", 0.25f);
  EXPECT_EQ(VSTPlugin::LiveCount(), before + 2);
  SampleInfo track{};
  track.si_MixSettings.dxChain = table_;
  table_ = nullptr;  // the track holds it now
  FreeTrackMixResources(&track, 0x10040000);
  EXPECT_EQ(track.si_MixSettings.dxChain, nullptr);
  EXPECT_EQ(VSTPlugin::LiveCount(), before);
}

TEST_F(InstalledHost, TheProjectModelsReleaseDropsOneReference) {
  VSTPlugin* p = Add("gain", 0.5f);
  ++p->References();
  const int live = VSTPlugin::LiveCount();
  ReleasePluginInstance(p);
  EXPECT_EQ(p->References(), 1);
  EXPECT_EQ(VSTPlugin::LiveCount(), live);
}

}  // namespace
}  // namespace rx
