// A range of a wave project processed for good through VST plug-ins: the
// range changed as the plug-ins change it, the rest untouched, one undo
// step that gives the samples back exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/services/cached_chains.h"
#include "engine/edit/wave_undo.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"
#include "engine/core/failure.h"
#include "io/plugins/plugin_commands.h"
#include "io/plugins/plugin_host_start.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_destructive.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_preset_files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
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

namespace rx {
namespace {

// Process > Effects > "DirectX plug-Ins..." on a wave project: the effects
// offered one by one, the one taken processes the marked range.
TEST_F(VstDestructive, TheMenuCommandOffersTheEffectsAndProcessesWithTheOneTaken) {
  char name[] = "/tmp/rx_vst_menu_XXXXXX";
  const std::string folder = std::string(mkdtemp(name)) + "/";
  std::filesystem::copy_file(VstTestPlugin("gain"), folder + "a_unity.so");
  std::filesystem::copy_file(VstTestPlugin("gain"), folder + "b_double.so");
  {
    // b_double's default bank: program 0 at gain 2.
    VSTPlugin source;
    ASSERT_EQ(source.Load(folder + "b_double.so"), kVstLoadOk);
    source.SetParameter(0, 1.0f);
    std::string error;
    ASSERT_TRUE(SaveVstPresetFile(source, VstPresetKind::kBank, DefaultVstBankPath(folder + "b_double.so"), &error));
  }
  ASSERT_TRUE(platform::WriteProfileString(platform::kProgramIni, "Paths", "VSTPluginsDirectory", folder));
  const std::string offerA = "Process with the VST plug-in \"a_unity\"?";
  const std::string offerB = "Process with the VST plug-in \"b_double\"?";
  const struct {
    const char* name;
    std::vector<int> answers;
    int result;
    double factor;
    std::vector<std::string> offered;
  } cases[] = {
      {"No, then Yes: the second", {mb::kIdNo, mb::kIdYes}, 1, 2.0, {offerA, offerB}},
      {"Cancel: nothing", {mb::kIdCancel}, 0, 1.0, {offerA}},
      {"No to all: nothing", {mb::kIdNo, mb::kIdNo}, 0, 1.0, {offerA, offerB}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Tone("tone", 4000);
    p->pi_RangeInfo.ri_Left = 1000;
    p->pi_RangeInfo.ri_Right = 3000;
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    const size_t asked = Messages().size();
    for (int a : c.answers) bridge_->bridge.QueueMessageBoxAnswer(a);
    EXPECT_EQ(RunPluginCommand(p, kProcessWithPluginsCommand), c.result);
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), asked + c.offered.size());
    for (size_t i = 0; i < c.offered.size(); ++i) EXPECT_EQ(messages[asked + i].rfind(c.offered[i], 0), 0u) << i;
    const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
    EXPECT_EQ(after[2000], before[2000] * c.factor);
    EXPECT_EQ(after[500], before[500]);
    EXPECT_EQ(p->pi_WaveUndoCount, c.result);
    CloseAllProjekte(0);
  }
  // With the modules gone the list file's entries are dropped too.
  SaveVstPluginList();
  std::filesystem::remove_all(folder);
  ProjektInfo* p = Tone("tone", 1000);
  const size_t asked = Messages().size();
  EXPECT_EQ(RunPluginCommand(p, kProcessWithPluginsCommand), 0);
  ASSERT_EQ(Messages().size(), asked + 1);
  EXPECT_EQ(Messages().back(), kNoVstEffectText);
  SaveVstPluginList();
  ASSERT_TRUE(platform::WriteProfileString(platform::kProgramIni, "Paths", "VSTPluginsDirectory", ""));
}

}  // namespace
}  // namespace rx
