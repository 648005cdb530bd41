// A range of a wave project processed for good through VST plug-ins: the
// range changed as the plug-ins change it, the rest untouched, one undo
// step that gives the samples back exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/services/cached_chains.h"
#include "engine/edit/wave_undo.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_destructive.h"
#include "io/vst/vst_plugin.h"
#include "vst_test_plugins.h"

namespace rx {
namespace {

using edittest::ReadValues;
using edittest::WriteValues;
using testing::VstHostEnvironmentGuard;
using testing::VstTestPlugin;

class VstDestructive : public edittest::EditTest {
 protected:
  void TearDown() override {
    if (table_) RemovePluginFromSlotTable(&table_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    effects::FreeEffectChainCache();
    edittest::EditTest::TearDown();
  }
  void Add(const char* variant, float gainValue, uint32_t flags = 0) {
    auto* p = new VSTPlugin;
    ASSERT_EQ(p->Load(VstTestPlugin(variant)), kVstLoadOk);
    p->Resume();
    p->SetParameter(0, gainValue);
    p->AddFlags(flags);
    InsertPluginIntoSlotTable(&table_, p, kSlotFirstFree);
  }
  ProjektInfo* Tone(const char* name, int64_t frames) {
    ProjektInfo* p = Wave(name, frames, 44100, 16, kSiRam | kSiMono, 1);
    EXPECT_NE(p, nullptr);
    std::vector<double> v(static_cast<size_t>(frames));
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::round(6000.0 * std::sin(static_cast<double>(i) * 0.05));
    WriteValues(GetProjektSample(p, 0), v);
    return p;
  }
  VstHostEnvironmentGuard environment_;
  PluginSlotTable* table_ = nullptr;
};

TEST_F(VstDestructive, TheMarkedRangeTakesThePluginsAndUndoGivesItBack) {
  const struct {
    const char* name;
    float firstGain;   // parameter of a pre-fader gain
    float secondGain;  // parameter of a post-fader gain
    double factor;     // what the two do together
  } cases[] = {
      {"twice", 1.0f, 0.5f, 2.0},
      {"half, the pre-fader one first", 0.25f, 0.5f, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Tone("tone", 8000);
    p->pi_RangeInfo.ri_Left = 2000;
    p->pi_RangeInfo.ri_Right = 6000;
    Add("gain", c.secondGain);
    Add("gain", c.firstGain, kVstPluginPreFader);
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    ASSERT_EQ(ApplyVstSlotTableToRange(p, table_), 1);
    const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
    ASSERT_EQ(after.size(), before.size());
    int changed = 0, wrong = 0, outside = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      if (i < 2000 || i >= 6000) {
        outside += after[i] != before[i];
      } else if (i >= 2500 && i < 5500) {
        // Away from the crossfades at both ends: the plug-ins' gain, to the
        // nearest sample value.
        wrong += std::fabs(after[i] - before[i] * c.factor) > 0.5;
        changed += after[i] != before[i];
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(changed, 2500);
    EXPECT_EQ(p->pi_WaveUndoCount, 1);
    EXPECT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
    RemovePluginFromSlotTable(&table_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    CloseAllProjekte(0);
  }
}

TEST_F(VstDestructive, NothingToRunChangesNothing) {
  ProjektInfo* p = Tone("tone", 1000);
  const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
  EXPECT_EQ(ApplyVstSlotTableToRange(p, nullptr), 0);
  PluginSlotTable* empty = nullptr;
  InsertPluginIntoSlotTable(&empty, new VSTPlugin, kSlotFirstFree);
  RemovePluginFromSlotTable(&empty, 0, kSlotRelease);
  EXPECT_EQ(ApplyVstSlotTableToRange(p, empty), 0);
  RemovePluginFromSlotTable(&empty, 0, kSlotFreeTable);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
  EXPECT_EQ(p->pi_WaveUndoCount, 0);
}

}  // namespace
}  // namespace rx
