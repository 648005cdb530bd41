// The keyboard layer as the program starts it: the program's application
// object in front of the message loop, the hooks the start-up installs,
// keys typed into the real windows under the main frame.
#include <gtest/gtest.h>

#include <vector>

#include "effectui/rack/audio_fx_rack.h"
#include "engine/playback/transport.h"
#include "engine/services/project_engine.h"
#include "engine/tests/edit_object_util.h"
#include "guikit/framework/skin_data.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/source_dir.h"
#include "shell/app/key_state.h"
#include "shell/app/vel4_app.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/drag_out.h"
#include "shell/view/section.h"

namespace rx {
namespace {

using viewtest::LaneY;
namespace ut = ui::testing;

class ProgramKeyLayerTest : public viewtest::ViewMouseTest {
 protected:
  CWinApp* MakeApp() override { return new CVel4App; }
  void SetUp() override {
    ViewMouseTest::SetUp();
    // The manual clock starts again at every test: a key-down stamp kept
    // from the last one would read as this test's key seen twice.
    ResetKeyLayerState();
    InstallProgramKeyLayerHooks();
  }
  void TearDown() override {
    SetKeyLayerHooks({});
    ViewMouseTest::TearDown();
  }
};

// Escape while a wave's range is dragged out over an arrangement ends the
// drag: the release drops nothing, the source keeps its range, the arrow
// cursor is back and no drag is left behind for the next press.
TEST_F(ProgramKeyLayerTest, EscapeEndsARangeDraggedOutOfItsWindow) {
  ProjektInfo* wave = WaveWindow(100000);
  CVel4View* source = Show(wave, 400, 200, 0, 0);
  ProjektInfo* vip = Arrangement("target", 2, 44100, 200000);
  CVel4View* target = Show(vip, 500, 250, 0, 300);
  const ViewMapping* m = GetMasterMapping(wave, 0);
  wave->pi_RangeInfo = RangeInfo{10000, 30000, 32767, -32768, 0, 0};
  const int y = LaneY(wave, 0);
  SampleInfo* t1 = ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples));
  POINT drop{t1->si_Views[0].vm_X0 + 100, t1->si_Views[0].vm_Y0 + t1->si_Views[0].vm_Height / 2};
  ::ClientToScreen(target->m_hWnd, &drop);
  ::ScreenToClient(source->m_hWnd, &drop);
  const int undo = vip->pi_UndoCount;
  ::SetFocus(source->m_hWnd);
  ut::MouseDown(source->m_hWnd, POINT{PositionToPixel(m, 20000), y});
  ut::Advance(300);
  ut::MouseMove(source->m_hWnd, POINT{PositionToPixel(m, 20000), -5}, ut::kLeft);
  ut::MouseMove(source->m_hWnd, drop, ut::kLeft);
  ASSERT_EQ(GetMouseDragState().md_DropTarget, vip);
  ASSERT_NE(RuntimeFlags.load() & kRuntimePendingMouseMode, 0u);
  ut::Key(VK_ESCAPE);
  EXPECT_EQ(RuntimeFlags.load() & kRuntimePendingMouseMode, 0u);
  EXPECT_EQ(LastViewCursorId(), 0);
  EXPECT_EQ(GetMouseDragState().md_DragSource, nullptr);
  ut::MouseUp(source->m_hWnd, drop);
  EXPECT_TRUE(edittest::TrackObjects(vip, 1).empty());
  EXPECT_EQ(vip->pi_UndoCount, undo);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 10000);
  EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 30000);
}

// Three taps of the sequence key (Ctrl here) and then I reach the main
// frame as the memory overview's command; the I itself goes no further.
TEST_F(ProgramKeyLayerTest, TheMemoryOverviewSequencePostsItsCommandToTheMainFrame) {
  CVel4View* view = Show(WaveWindow(1000));
  ::SetFocus(view->m_hWnd);
  ut::MessageSpy frame(frame_->m_hWnd);
  for (int i = 0; i < 3; ++i) {
    ut::KeyDown(VK_CONTROL, ut::kCtrl);
    ut::Advance(50);
    ut::KeyUp(VK_CONTROL);
    ut::Advance(150);
  }
  ut::Key('I');
  ut::Pump();
  std::vector<WPARAM> commands;
  for (int i = frame.IndexOf(WM_COMMAND); i >= 0; i = frame.IndexOf(WM_COMMAND, i + 1))
    commands.push_back(frame.messages()[static_cast<size_t>(i)].wParam);
  EXPECT_EQ(commands, std::vector<WPARAM>{kCmdMemoryOverview});
}

// A cursor moved while the project plays asks for the play to start there
// once the key is let go: the release starts it, once.
TEST_F(ProgramKeyLayerTest, APlayRestartDeferredToTheKeyReleaseStartsAtTheRelease) {
  ProjektInfo* wave = WaveWindow(100000);
  CVel4View* view = Show(wave);
  ::SetFocus(view->m_hWnd);
  ASSERT_EQ(PreLoadPlay(wave, 1.0, 1), 1);
  ASSERT_EQ(StartPreLoadedPlay(wave, 0), 1);
  std::vector<ProjektInfo*> starts;
  SetPlaybackRestarter([&](ProjektInfo* q) { starts.push_back(q); });
  RestartPlaybackAtCursor(wave, 1);
  EXPECT_TRUE(starts.empty());
  ut::KeyDown(VK_SHIFT, ut::kShift);
  EXPECT_TRUE(starts.empty()) << "not before the release";
  ut::KeyUp(VK_SHIFT);
  EXPECT_EQ(starts, std::vector<ProjektInfo*>{wave});
  ut::Key(VK_SHIFT, ut::kShift);
  EXPECT_EQ(starts.size(), 1u) << "the request was used up";
  SetPlaybackRestarter(nullptr);
  StopPlayback(0x3);
}

// While the effect rack window is open, Enter and Escape typed anywhere in
// the program are the rack's buttons: Escape closes it (its close button),
// and only then does Escape reach the windows again.
TEST_F(ProgramKeyLayerTest, EscapeWhileTheRackWindowIsOpenClosesTheRack) {
  RegisterStandardControls();
  SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps/");
  CVel4View* view = Show(WaveWindow(1000));
  CAudioEffect* chain = nullptr;
  ASSERT_TRUE(ShowAudioFXRack({}, &chain));
  ASSERT_NE(GetAudioFXRackWindow(), nullptr);
  ::SetFocus(view->m_hWnd);
  ut::MessageSpy viewSpy(view->m_hWnd);
  ut::Key(VK_ESCAPE);
  ut::Pump();
  EXPECT_EQ(GetAudioFXRackWindow(), nullptr);
  EXPECT_EQ(viewSpy.Count(WM_KEYDOWN), 0);
  ::SetFocus(view->m_hWnd);
  ut::Key(VK_ESCAPE);
  EXPECT_EQ(viewSpy.Count(WM_KEYDOWN), 1);
  CloseAudioFXRack();
  ut::Pump();
  SetSkinFolder("");
}

}  // namespace
}  // namespace rx
