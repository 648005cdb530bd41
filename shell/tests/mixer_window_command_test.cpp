// Window > Mixer through restorix's main frame: the mixer console of the
// arrangement worked in opens from the program's skin, its menu item is
// checked while it is open, the command closes it again; without an
// arrangement the user is told why nothing opens.
#include "shell/frame/mixer_window_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/project/project_io.h"
#include "engine/tests/project_test_util.h"
#include "guikit/framework/skin_data.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/mixer_view_kept.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_scrolling.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_sections.h"
#include "io/sctrl/sctrl_frame.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/testing/menu_item_probe.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/document/doc_commands.h"
#include "shell/services/main_frame.h"
#include "platform/ui/testing/source_dir.h"

namespace rx {
namespace {

constexpr unsigned kFrameRes = 181;

using ItemProbe = ui::testing::MenuItemProbe;

class MixerWindowCommandTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
    SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps");
    ui::dlg::ProgramModule().AddMenu(kFrameRes, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(kFrameRes));
    frame_->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    CloseProjectMixerFrame();
    ForgetMixerPlacement();
    for (ProjektInfo* p : arrangements_) DestroyProjectMixer(p);
    SetActiveProject(nullptr);
    ExitSctrl();
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::DestroyAllWindows();
    ui::SetDialogAnswerer({});
    SetSkinFolder("");
    ProjectTest::TearDown();
  }
  void Command() {
    frame_->SendMessage(WM_COMMAND, kCmdOpenMixerWindow, 0);
    ui::testing::Pump();
  }
  ItemProbe FrameItem() {
    ItemProbe probe;
    (void)UpdateMixerWindowCommand(kCmdOpenMixerWindow, &probe);
    return probe;
  }
  // An arrangement's window leaves the item's state to the frame.
  static bool DocumentLeavesTheItem() { return IsDocCommandLeftToFrame(kCmdOpenMixerWindow, true); }
  ProjektInfo* Arr(const char* name, int tracks) {
    ProjektInfo* p = Arrangement(name, tracks);
    arrangements_.push_back(p);
    return p;
  }
  CMainFrame* frame_ = nullptr;
  std::vector<std::string> shown_;
  std::vector<ProjektInfo*> arrangements_;
};

TEST_F(MixerWindowCommandTest, WithoutAnArrangementItSaysWhy) {
  const struct {
    const char* what;
    bool wave;
  } cases[] = {{"nothing open", false}, {"a wave project alone", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    if (c.wave) SetActiveProject(Wave("alone", 1000));
    Command();
    EXPECT_FALSE(IsMixerWindowOpen());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], kNoArrangementForMixer);
    const ItemProbe item = FrameItem();
    EXPECT_EQ(item.enabled, 1) << "the item stays offered";
    EXPECT_EQ(item.checked, 0);
  }
  shown_.clear();
}

TEST_F(MixerWindowCommandTest, TheCommandOpensTheArrangementsConsoleAndClosesIt) {
  ProjektInfo* wave = Wave("beside", 1000);
  ProjektInfo* arr = Arr("worked", 3);
  ASSERT_NE(arr, nullptr);
  // From the wave project the arrangement open beside it is meant.
  SetActiveProject(wave);
  Command();
  ASSERT_TRUE(IsMixerWindowOpen()) << (shown_.empty() ? "" : shown_[0]);
  EXPECT_EQ(GetShownMixerProject(), arr);
  char title[16] = {};
  GetWindowText(GetMixerFrame(), title, sizeof title);
  EXPECT_STREQ(title, "Mixer");
  ProjectMixer* m = GetProjectMixer(arr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->window.sw_strip_count, 3);
  // The program's skin places every track's fader.
  SctrlControl* fader = SctrlFindControl(&m->window, 200, 1, 0);
  ASSERT_NE(fader, nullptr);
  EXPECT_EQ(fader->sc_height, 464);
  EXPECT_EQ(FrameItem().checked, 1);
  EXPECT_TRUE(DocumentLeavesTheItem());
  RECT placed{};
  GetWindowRect(GetMixerFrame(), &placed);

  Command();
  EXPECT_FALSE(IsMixerWindowOpen()) << "a second time closes it";
  EXPECT_EQ(FrameItem().checked, 0);

  SetActiveProject(arr);
  Command();
  ASSERT_TRUE(IsMixerWindowOpen());
  RECT again{};
  GetWindowRect(GetMixerFrame(), &again);
  EXPECT_EQ(again.left, placed.left);
  EXPECT_EQ(again.top, placed.top);
  EXPECT_TRUE(shown_.empty());
}

// The console's strips ask the program for the track dialog of their
// track: it opens for that track (Cancel changes nothing).
TEST_F(MixerWindowCommandTest, AStripsNameOpensTheTrackDialogOfItsTrack) {
  ProjektInfo* arr = Arr("strips", 3);
  ASSERT_NE(arr, nullptr);
  SetActiveProject(arr);
  Command();
  ASSERT_TRUE(IsMixerWindowOpen());
  ASSERT_NE(GetMixerShellHooks().showTrackInfo, nullptr);
  std::string caption;
  {
    ui::testing::ModalGuard guard(
        [&](HWND h) {
          char text[160] = {};
          (void)::GetWindowText(h, text, sizeof text);
          caption = text;
          ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        },
        5000);
    GetMixerShellHooks().showTrackInfo(arr, 2);
  }
  EXPECT_EQ(caption.rfind("Track Information for track 3", 0), 0u) << caption;
  Command();
}

// Eight tracks through Window > Mixer with the program's skin (two strips
// a column): every strip and the sections come up; the frame narrowed by
// the user to two columns shows four strips and the scroll row, whose
// right arrow moves by a pair; with AUX hidden by the tail's toggle the
// console is closed by the command and opened again: the same strips in
// view, the same width and height, AUX still hidden.
TEST_F(MixerWindowCommandTest, AConsoleOfEightTracksScrollsAndComesBackAsItWasLeft) {
  ProjektInfo* arr = Arr("eight", 8);
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->pi_Mode, 8);
  SetActiveProject(arr);
  Command();
  ASSERT_TRUE(IsMixerWindowOpen());
  ProjectMixer* m = GetProjectMixer(arr);
  ASSERT_NE(m, nullptr);
  SctrlWindow& w = m->window;
  ASSERT_EQ(w.sw_strip_count, 8);
  EXPECT_EQ(w.sw_visible_strips, 8);
  for (int id : {700, 701, 702, 703}) EXPECT_NE(GetMixerSection(&w, id), nullptr) << id;
  for (int t = 0; t < 8; ++t) {
    EXPECT_NE(SctrlFindControl(&w, 200, t, 0), nullptr) << "the fader of track " << t;
    EXPECT_TRUE(m->strips[size_t(t)]->sc_state & SCTRL_STATE_VISIBLE) << t;
  }
  const int trackWidth = GetMixerLayout().track_width;
  ASSERT_GT(trackWidth, 0);
  const int fixed = w.sc_width - m->area.sc_width;
  HWND frame = GetMixerFrame();
  RECT outer{}, inner{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &inner);
  const int border = (outer.right - outer.left) - inner.right;
  MoveWindow(frame, outer.left, outer.top, fixed + 2 * trackWidth + 10 + border, outer.bottom - outer.top, TRUE);
  ui::testing::Pump();
  ASSERT_EQ(w.sw_visible_strips, 4) << "two columns of two strips";
  SctrlControl* right = SctrlFindControl(&m->area, kScrollRightId, kSctrlNoTrack, 0);
  ASSERT_NE(right, nullptr);
  ASSERT_TRUE(right->sc_state & SCTRL_STATE_VISIBLE) << "the scroll row";
  ui::testing::Click(frame, POINT{(right->sc_rect.left + right->sc_rect.right) / 2,
                                  (right->sc_rect.top + right->sc_rect.bottom) / 2});
  ui::testing::Pump();
  ASSERT_EQ(w.sw_first_strip, 2) << "a pair to the right";
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ((m->strips[size_t(t)]->sc_state & SCTRL_STATE_VISIBLE) != 0, t >= 2 && t < 6) << t;
  const int height = w.sc_height;
  ASSERT_EQ(OnSectionHideButton(arr, 421, true), 1);
  // The program's skin gives AUX no rows of its own (its knobs share the
  // strip's rows with the others): the console keeps its height.
  ASSERT_EQ(w.sc_height, height);
  SctrlControl* aux = SctrlFindControl(m->strips[2].get(), 202, 2, 0);
  ASSERT_NE(aux, nullptr);
  ASSERT_FALSE(aux->sc_state & SCTRL_STATE_VISIBLE) << "the AUX knob hidden";
  const int hidden = w.sc_height;

  Command();
  ASSERT_FALSE(IsMixerWindowOpen());
  Command();
  ASSERT_TRUE(IsMixerWindowOpen());
  m = GetProjectMixer(arr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->window.sw_first_strip, 2);
  EXPECT_EQ(m->window.sw_visible_strips, 4);
  EXPECT_EQ(m->area.sc_width, 2 * trackWidth);
  EXPECT_TRUE(m->window.sw_mode & 0x2) << "AUX still hidden";
  EXPECT_EQ(m->window.sc_height, hidden);
  SctrlControl* again = SctrlFindControl(m->strips[2].get(), 202, 2, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->sc_state & SCTRL_STATE_VISIBLE) << "the AUX knob still hidden";
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ((m->strips[size_t(t)]->sc_state & SCTRL_STATE_VISIBLE) != 0, t >= 2 && t < 6) << t;
  EXPECT_TRUE(shown_.empty());
}

}  // namespace
}  // namespace rx
