// The real-time chain editor opens beside the main window: the call returns
// with the editor open, one editor per chain, a change in it goes straight
// into the chain, and the editor closes by OK, Cancel or with the owner of
// its chain (a track, an object, the project).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/pools.h"
#include "engine/mixing/plugin_block.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/plugins/plugin_chain_rows.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_block_host.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "vst_test_plugins.h"

namespace rx {
namespace {

using testing::VstHostEnvironmentGuard;
using testing::VstTestPlugin;

class ModelessChainEditor : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    bridge_->bridge.SetHasMainWindow(true);
    InstallVstPluginHost();
  }
  void TearDown() override {
    ProjectTest::TearDown();
    SetPluginBlockHost({});
    SetPluginInstanceReleaser(nullptr);
    GetVstPluginList().Free();
  }
  static void Gain(PluginSlotTable** table) {
    auto* p = new VSTPlugin;
    ASSERT_EQ(p->Load(VstTestPlugin("gain")), kVstLoadOk);
    ASSERT_NE(InsertPluginIntoSlotTable(table, p, kSlotFirstFree), 0);
  }
  static HWND Open(PluginSlotTable** table, int* changes) {
    return OpenPluginChainEditor(table, true, "Plug-ins - Track 1", " - Track 1", [changes] { ++*changes; });
  }
  static void Press(HWND dlg, int id) {
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  VstHostEnvironmentGuard environment_;
};

TEST_F(ModelessChainEditor, OpensBesideTheMainWindowOncePerChainAndEditsTheChain) {
  ProjektInfo* a = Arrangement("a", 2);
  SampleInfo* t1 = ListFirstAs<SampleInfo>(&a->pi_Samples);
  SampleInfo* t2 = ListNextAs(t1);
  auto** first = reinterpret_cast<PluginSlotTable**>(&t1->si_MixSettings.dxChain);
  auto** second = reinterpret_cast<PluginSlotTable**>(&t2->si_MixSettings.dxChain);
  Gain(first);
  int changes = 0;
  // The call returns with the editor open: no modal loop holds the program.
  const HWND dlg = Open(first, &changes);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsWindow(dlg));
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_EQ(PluginChainEditorOf(first), dlg);
  // Again for the same chain: the same window; another chain its own.
  EXPECT_EQ(Open(first, &changes), dlg);
  const HWND other = Open(second, &changes);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, dlg);
  // A change in the open editor is in the chain at once.
  int row = 0;
  while (row < 8 && PluginChainRows(first, true).PluginAt(row) != (*first)->slots[0]) ++row;
  ASSERT_LT(row, 8);
  (void)SendDlgItemMessage(dlg, kChainEditorActiveList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  Press(dlg, kChainEditorMute);
  EXPECT_NE((*first)->slots[0]->Flags() & kVstPluginBypassed, 0u);
  EXPECT_EQ(changes, 1);
  // OK closes it, and the chain keeps the change.
  Press(dlg, IDOK);
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(PluginChainEditorOf(first), nullptr);
  EXPECT_NE((*first)->slots[0]->Flags() & kVstPluginBypassed, 0u);
  Press(other, IDCANCEL);
  EXPECT_FALSE(IsWindow(other));
}

// An editor left open when the owner of its chain goes closes with it,
// instead of editing a freed table field on the next click.
TEST_F(ModelessChainEditor, ClosesWithTheTrackTheObjectOrTheProjectItEdits) {
  ProjektInfo* a = Arrangement("a", 2);
  ProjektInfo* w = Wave("w", 1000);
  SampleInfo* t1 = ListFirstAs<SampleInfo>(&a->pi_Samples);
  SampleInfo* t2 = ListNextAs(t1);
  PlayListEntry* o = projecttest::PlaceObject(t2, w, 0, 500);
  ASSERT_NE(o, nullptr);
  MasterMixState* m = GetMasterMixState(a, true);
  ASSERT_NE(m, nullptr);
  int changes = 0;
  const struct {
    const char* owner;
    PluginSlotTable** table;
  } cases[] = {
      {"a track's", reinterpret_cast<PluginSlotTable**>(&t1->si_MixSettings.dxChain)},
      {"an object's", reinterpret_cast<PluginSlotTable**>(&o->ple_PluginSlots)},
      {"the master's", &m->dxChain},
  };
  HWND open[3] = {};
  for (int i = 0; i < 3; ++i) {
    Gain(cases[i].table);
    open[i] = Open(cases[i].table, &changes);
    ASSERT_NE(open[i], nullptr) << cases[i].owner;
  }
  // Each opened while the one before was active: none closes with another.
  FreeTrackMixResources(t1, 0x10000000);
  EXPECT_FALSE(IsWindow(open[0])) << "the track's editor stayed open";
  EXPECT_TRUE(IsWindow(open[1]));
  // Its fields kept: the object stays on its track, so that the projects
  // close whole after the test, while its plug-ins go as in a full clear.
  ClearPlayListEntry(o, kClearKeepFields);
  EXPECT_FALSE(IsWindow(open[1])) << "the object's editor stayed open";
  EXPECT_TRUE(IsWindow(open[2]));
  FreeProjectMixState(a);
  EXPECT_FALSE(IsWindow(open[2])) << "the master's editor stayed open with its project gone";
  for (const auto& c : cases) EXPECT_EQ(PluginChainEditorOf(c.table), nullptr) << c.owner;
}

}  // namespace
}  // namespace rx
