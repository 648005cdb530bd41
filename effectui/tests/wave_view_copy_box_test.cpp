// A file opened as a view of its wave is processed in the file itself: the
// effect dialogs that run on it destructively offer no copy there, while
// on the wave project itself they do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "effects/convolution/convolution_range.h"
#include "effects/convolution/convolution_settings.h"
#include "effects/convolution/room_sim_engine.h"
#include "effects/echo/echo_offline.h"
#include "effects/eq/eq_curve.h"
#include "effects/eq/shared_eq.h"
#include "effectui/dialogs/convolution_dialog.h"
#include "effectui/dialogs/echo_dialog.h"
#include "effectui/dialogs/eq_curve_paint.h"
#include "effectui/dialogs/paraeq_dialog.h"
#include "effectui/dialogs/paraeq_values.h"
#include "effectui/dialogs/roomsim_dialog.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/wave_undo.h"
#include "engine/import/sampledata.h"
#include "engine/periphery/waveview.h"
#include "engine/project/projects.h"
#include "effectui/tests/effect_dialog_fixture.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx;

// Runs each dialog for real against a private home folder and freshly reset global settings. SetUp
// and TearDown call ProjectTest's versions by name, so any override in EffectDialogTest would be
// bypassed; whatever a test here needs must be set up in this class.
class WaveViewCopyBox : public effectdialogtest::EffectDialogTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    home_ = "/tmp/rx-viewcopybox-home-" + std::to_string(::getpid());
    std::filesystem::remove_all(home_);
    // Set before ProjectTest::SetUp and before the profile cache is cleared, so that later profile
    // reads start under the temporary home.
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    platform::ClearProfileCache();
    ProjectTest::SetUp();
    RegisterStandardControls();
    SetBitmapsFolder(RX_SOURCE_DIR + "/data/bitmaps/");
    GetWaveUndoSettings() = WaveUndoSettings{};
    InstallWaveRangeUndo();
    // The menu opens an effect's dialog only when its processing is there.
    eq::InstallSharedEqRuns();
    echo::InstallEchoOfflineProcessor();
    conv::InstallRoomSimProcessor();
    conv::InstallConvolutionProcessor();
    InstallEqCurvePainter();
    InstallParaEqDialogs();
    InstallEchoDialogs();
    InstallRoomSimDialog();
    InstallConvolutionDialog();
    // These getters return references to state that outlives a test. Assigning default objects
    // keeps values left by an earlier test in the same process from changing what a dialog shows.
    paraeq::GetShared() = paraeq::Shared{};
    eq::GetSharedEq() = eq::SharedEqState{};
    GetRoomSimSettings() = RoomSimSettings{};
    GetRoomSimDialogState() = RoomSimDialogState{};
    GetConvolutionSettings() = ConvolutionSettings{};
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    eq::GetEqCurveHooks() = eq::EqCurveHooks{};
    echo::FreeOfflineEchoBuffers();
    // The dialogs are removed in the reverse of their installation order, once their windows are
    // destroyed and pending messages pumped.
    RemoveConvolutionDialog();
    RemoveRoomSimDialog();
    RemoveEchoDialogs();
    RemoveParaEqDialogs();
    SetBitmapsFolder("");
    ProjectTest::TearDown();
    RemoveWaveRangeUndo();
    std::filesystem::remove_all(home_);
    unsetenv("RESTORIX_HOME");
    platform::ClearProfileCache();
  }
  // Holds the process id, so test processes running side by side do not delete each other's
  // folder.
  std::string home_;
};

TEST_F(WaveViewCopyBox, TheDestructiveDialogsOfferACopyOnTheWaveButNotOnItsView) {
  const struct {
    const char* name;
    int kind;  // the effect the menu runs
    int box;   // its create-copy box
  } dialogs[] = {
      {"parametric EQ", kFxParametricEq, CParaEQ::kUndo},
      {"echo", kFxEcho, CEcho::kCreateCopy},
      {"room simulator", kFxRoomSim, CDSP5_GL::kCreateCopy},
      {"convolution", kFxConvolution, CDSP3::kCreateCopy},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    ProjektInfo* w = Wave("viewed", 20000);
    ASSERT_NE(w, nullptr);
    w->pi_RangeInfo.ri_Left = 0;
    w->pi_RangeInfo.ri_Right = 20000;
    // The view is built on the wave just made, and its flag is asserted because the second pass
    // proves nothing on an ordinary project.
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(w, false);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
    view->pi_RangeInfo.ri_Left = 1000;
    view->pi_RangeInfo.ri_Right = 15000;
    for (const bool onView : {false, true}) {
      SCOPED_TRACE(onView ? "on the view" : "on the wave");
      // Starts as the wrong answer: true on the view, where false is expected, and false on the
      // wave. If the callback never runs, the comparison below fails instead of passing by luck.
      bool shown = onView;
      Drive([&](HWND dlg) {
        const HWND box = GetDlgItem(dlg, d.box);
        // A box missing from the dialog and one that is hidden both count as not offered.
        shown = box != nullptr && IsWindowVisible(box);
      });
      // The callback must be registered before this call, which opens the dialog. It writes to
      // shown by reference, so it must not outlive this pass.
      EXPECT_EQ(ApplyEffectDestructive(onView ? view : w, d.kind, 0, 0, 0, nullptr), 0);
      guard_.reset();
      EXPECT_TRUE(opened_) << (Messages().empty() ? std::string("no message") : Messages().back());
      EXPECT_EQ(shown, !onView);
    }
    CloseProjekt(view, 0);
    CloseAllProjekte(0);
  }
}

}  // namespace
