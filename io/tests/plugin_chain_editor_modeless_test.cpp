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
#include "io/plugins/plugin_chain_clipboard.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/plugins/plugin_chain_rows.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_block_host.h"
#include "io/tests/plugin_host_test_setup.h"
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

// The controls beside the chain: Solo, Force Mono, the installed list's
// two switches, and Copy in one editor with Paste in another (whose Paste
// follows the clipboard while it is open).
TEST_F(ModelessChainEditor, SoloMonoListSwitchAndCopyPasteBetweenEditors) {
  const auto root = testing::FreshPluginHostFolder("rx_chain_ctl_");
  ASSERT_EQ(testing::ListGainPlugin(root, false), 1);
  ClearPluginChainClipboard();
  ProjektInfo* a = Arrangement("a", 2);
  SampleInfo* t1 = ListFirstAs<SampleInfo>(&a->pi_Samples);
  SampleInfo* t2 = ListNextAs(t1);
  auto** first = reinterpret_cast<PluginSlotTable**>(&t1->si_MixSettings.dxChain);
  auto** second = reinterpret_cast<PluginSlotTable**>(&t2->si_MixSettings.dxChain);
  int changes = 0;
  const HWND dlg = Open(first, &changes);
  const HWND other = Open(second, &changes);
  ASSERT_NE(dlg, nullptr);
  ASSERT_NE(other, nullptr);
  auto select = [](HWND d, int id, int row) {
    (void)SendDlgItemMessage(d, id, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  };
  auto count = [](HWND d, int id) { return static_cast<int>(SendDlgItemMessage(d, id, LB_GETCOUNT, 0, 0)); };
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(other, kChainEditorPaste))) << "nothing copied yet";
  // Two plug-ins into the first track's pre group (rows 2 and 3).
  for (int i = 0; i < 2; ++i) {
    select(dlg, kChainEditorInstalledList, 0);
    select(dlg, kChainEditorActiveList, 2);  // none at first, then the first pre row
    Press(dlg, kChainEditorInsert);
  }
  ASSERT_EQ(CountSlotTablePlugins(*first, kCountPreFader), 2);
  VSTPlugin* p1 = (*first)->slots[0];
  VSTPlugin* p2 = (*first)->slots[1];
  (void)p1->SetParameter(0, 0.1f);
  (void)p2->SetParameter(0, 0.2f);
  select(dlg, kChainEditorActiveList, 3);
  Press(dlg, kChainEditorSolo);
  EXPECT_EQ((*first)->solo, p2);
  EXPECT_NE(p1->Flags() & kVstPluginBypassed, 0u);
  EXPECT_EQ(p2->Flags() & kVstPluginBypassed, 0u);
  Press(dlg, kChainEditorSolo);
  EXPECT_EQ((*first)->solo, nullptr);
  EXPECT_EQ(p1->Flags() & kVstPluginBypassed, 0u);
  // Force Mono: the box is the slot's option, and shows it again.
  (void)CheckDlgButton(dlg, kChainEditorForceMono, BST_CHECKED);
  Press(dlg, kChainEditorForceMono);
  EXPECT_EQ((*first)->options, kSlotTableMono);
  EXPECT_EQ(IsDlgButtonChecked(other, kChainEditorForceMono), BST_UNCHECKED) << "the other slot stays stereo";
  (void)CheckDlgButton(dlg, kChainEditorForceMono, BST_UNCHECKED);
  Press(dlg, kChainEditorForceMono);
  EXPECT_EQ((*first)->options, 0u);
  // The list switch: no DirectX plug-ins here, the VST list back.
  EXPECT_EQ(count(dlg, kChainEditorInstalledList), 1);
  Press(dlg, kChainEditorShowDirectX);
  EXPECT_EQ(count(dlg, kChainEditorInstalledList), 0);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kChainEditorShowDirectX), BST_CHECKED);
  Press(dlg, kChainEditorInsert);
  EXPECT_EQ(CountSlotTablePlugins(*first, 0), 2) << "the DirectX list inserts nothing";
  Press(dlg, kChainEditorShowVst);
  EXPECT_EQ(count(dlg, kChainEditorInstalledList), 1);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kChainEditorShowVst), BST_CHECKED);
  // Copy the pre chain in the first editor: Paste opens up in the second,
  // and pastes it into the second track's post group (row 1, its header).
  select(dlg, kChainEditorActiveList, 2);
  Press(dlg, kChainEditorCopy);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(other, kChainEditorPaste)));
  select(other, kChainEditorActiveList, 1);
  Press(other, kChainEditorPaste);
  ASSERT_NE(*second, nullptr);
  EXPECT_EQ(CountSlotTablePlugins(*second, kCountPostFader), 2);
  EXPECT_EQ(CountSlotTablePlugins(*second, kCountPreFader), 0);
  EXPECT_NEAR((*second)->slots[0]->GetParameter(0), 0.1f, 1e-6);
  EXPECT_NEAR((*second)->slots[1]->GetParameter(0), 0.2f, 1e-6);
  EXPECT_NE((*second)->slots[0], p1) << "pasted plug-ins are their own";
  EXPECT_EQ(count(other, kChainEditorActiveList), 6) << "the pasted rows are shown";
  Press(dlg, IDOK);
  Press(other, IDOK);
  ClearPluginChainClipboard();
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace rx
