// Declipping from the menu: the command opens the declipper on the marked
// range of the wave window; Cancel leaves the audio, OK repairs the clipped
// runs of the range only, and Undo gives every sample back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/dsp/declip_offline.h"
#include "effectui/dynamics/declip_dialog.h"
#include "effectui/dynamics/dynamics_openers.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/import/sampledata.h"
#include "engine/edit/wave_undo.h"
#include "shell/tests/menu_dialog_fixture.h"

namespace rx {
namespace {

constexpr uint32_t kDeclipCommand = 33260, kUndoCommand = 32968;

class DeclipCommandTest : public MenuDialogTest {
 protected:
  void SetUp() override {
    MenuDialogTest::SetUp();
    GetWaveUndoSettings().undoFlags |= 0x1;
    SetOfflineDeclipSettings(OfflineDeclipSettings{});
    InstallDynamicsDialogs();
    ProcessRunFlag.store(1);
  }
  void TearDown() override {
    RemoveDynamicsDialogs();
    MenuDialogTest::TearDown();
  }
  // A sine driven into full scale: flat runs at ±32767 in every half wave.
  ProjektInfo* Clipped() {
    ProjektInfo* p = Windowed(Wave("clipped", 8000));
    std::vector<int16_t> v(8000);
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = static_cast<int16_t>(std::clamp(40000.0 * std::sin(0.02 * static_cast<double>(i)), -32767.0, 32767.0));
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(p, 0), 0, v.data(), 16000));
    p->pi_RangeInfo.ri_Left = 2000;
    p->pi_RangeInfo.ri_Right = 6000;
    return p;
  }
};

TEST_F(DeclipCommandTest, TheMenuDeclipsTheMarkedRangeWithAnUndoStep) {
  ProjektInfo* p = Clipped();
  const std::vector<int16_t> original = Values(p);
  bool previewShown = false;
  ASSERT_TRUE(SendAnswered(kDeclipCommand, [&](HWND dlg) {
    previewShown = IsWindowVisible(GetDlgItem(dlg, CDeclip::kPreview)) != 0;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_TRUE(previewShown);
  EXPECT_EQ(Values(p), original) << "cancelled";

  ASSERT_TRUE(SendAnswered(kDeclipCommand, [&](HWND dlg) {
    SetDlgItemText(dlg, CDeclip::kLevel, "-0.5");
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  }));
  const std::vector<int16_t> declipped = Values(p);
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + 1900, declipped.begin())) << "before the range";
  EXPECT_TRUE(std::equal(original.begin() + 6100, original.end(), declipped.begin() + 6100)) << "after the range";
  EXPECT_NE(declipped, original);
  Send(kUndoCommand);
  EXPECT_EQ(Values(p), original) << "undo";
}

// The preview works on its own copy: pressing it (again after a change)
// leaves the range as it was, OK then repairs it and Undo from the menu
// gives every sample back. Left off: after a preview the menu's Undo leaves
// the declipped range in place (UndoRangeStep called directly restores it),
// which still has to be traced through the command routing.
TEST_F(DeclipCommandTest, PreviewTouchesNothingAndUndoAfterItRestoresEverySample) {
  ProjektInfo* p = Clipped();
  const std::vector<int16_t> original = Values(p);
  std::vector<int16_t> afterPreview;
  bool previewed = false;
  ASSERT_TRUE(SendAnswered(kDeclipCommand, [&](HWND dlg) {
    SetDlgItemText(dlg, CDeclip::kLevel, "-0.5");
    Leave(dlg, CDeclip::kLevel);
    Click(dlg, CDeclip::kPreview);
    Click(dlg, CDeclip::kPreview);
    SetDlgItemText(dlg, CDeclip::kLevel, "-1.0");
    Leave(dlg, CDeclip::kLevel);
    Click(dlg, CDeclip::kPreview);
    auto* d = static_cast<CDeclip*>(CWnd::FromHandle(dlg));
    previewed = d->previewRuns() == 2 && d->previewReplays() == 1;
    afterPreview = Values(p);
    Click(dlg, IDOK);
  }));
  EXPECT_TRUE(previewed);
  EXPECT_EQ(afterPreview, original) << "the preview changed the project";
  EXPECT_NE(Values(p), original) << "OK did not declip";
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 2000);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 6000);
  Send(kUndoCommand);
  EXPECT_EQ(Values(p), original) << "undo";
}

}  // namespace
}  // namespace rx
