// The mixer console (Window > Mixer) of an arrangement while its tracks
// change through the Tracks menu and Undo/Redo, all sent through the main
// frame as the menu sends them: after each command the console shows one
// strip per track in track order, and a strip's pan knob, dragged with the
// mouse, pans the track at its place. Before, the strips stayed as the
// console had made them: a deleted track kept its strip and a new one got
// none.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/lists.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/projects.h"
#include "engine/services/settings_flags.h"
#include "guikit/framework/skin_data.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_values.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/sctrl/sctrl_input.h"
#include "platform/ui/testing/source_dir.h"
#include "shell/document/vel4_doc.h"
#include "shell/frame/mixer_window_command.h"
#include "shell/tests/arrangement_command_fixture.h"

namespace rx {
namespace {

constexpr uint32_t kUndo = 32968, kRedo = 32969;
constexpr uint32_t kAddStereoTrack = 33321, kDeleteTracks = 33284;

class QuietMixerView : public CView {
  DECLARE_DYNCREATE(QuietMixerView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(QuietMixerView, CView)

class MixerFollowsTracks : public ArrangementCommandTest {
 protected:
  MixerFollowsTracks() : ArrangementCommandTest(RUNTIME_CLASS(QuietMixerView)) {}
  void SetUp() override {
    ArrangementCommandTest::SetUp();
    if (HasFatalFailure()) return;
    SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps");
  }
  void TearDown() override {
    CloseProjectMixerFrame();
    ForgetMixerPlacement();
    ExitSctrl();
    SetSkinFolder("");
    ArrangementCommandTest::TearDown();
  }
  // The strips are the tracks: as many, each standing for the track at its
  // place (its fader showing that track's volume).
  void ExpectStripsAreTheTracks(ProjektInfo* p, const char* after) {
    SCOPED_TRACE(after);
    ProjectMixer* m = GetProjectMixer(p);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(MixerStripsMatchTracks(m));
    EXPECT_EQ(m->window.sw_strip_count, p->pi_Mode);
    int i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++i) {
      SctrlSlider* fader = SctrlAsSlider(SctrlFindControl(&m->window, 200, i, 0));
      ASSERT_NE(fader, nullptr) << "no strip for track " << i + 1;
      EXPECT_NEAR(fader->sc_value, DbToFaderPosition(VolumeWordToDb(t->si_MixSettings.volume)), 1e-9)
          << "strip " << i + 1 << " shows another track's volume";
      // Before, strips made again took the built-in layout and no pictures.
      EXPECT_EQ(fader->sc_height, 464) << "strip " << i + 1 << " is not placed by the program's skin";
      EXPECT_NE(fader->sc_picture[0], nullptr) << "strip " << i + 1 << "'s fader has no picture";
    }
    EXPECT_EQ(SctrlFindControl(&m->window, 200, i, 0), nullptr) << "a strip beyond the last track";
  }
  // A drag on strip `index`'s pan knob from its centre to the left.
  void DragPanLeft(ProjektInfo* p, int index) {
    ProjectMixer* m = GetProjectMixer(p);
    SctrlControl* knob = SctrlFindControl(&m->window, 201, index, 0);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(knob->sc_state & SCTRL_STATE_VISIBLE, 0u) << "the strip is in view";
    // The window's own coordinates, whatever size the test screen gives
    // the frame; the knob turns round its centre.
    m->window.sw_zoom_mode = 0;
    const int x = knob->sc_rect.left + SctrlAsSlider(knob)->sc_geom[0];
    const int y = knob->sc_rect.top + SctrlAsSlider(knob)->sc_geom[1];
    ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0));
    for (int dx : {10, 30, 50}) (void)SctrlHandleMouse(&m->window, x - dx, y, SCTRL_EV_MOVE, 0);
    (void)SctrlHandleMouse(&m->window, x - 50, y, SCTRL_EV_LUP, 0);
  }
};

TEST_F(MixerFollowsTracks, TheStripsFollowTheTracksMenuAndUndo) {
  // Two stereo tracks, the most an arrangement holds.
  ProjektInfo* p = Windowed(Arrangement("follow", 2, 44100, 20000));
  for (int i = 0; i < 2; ++i) {
    // Stereo, as a new arrangement's: one left alone is no half of a pair.
    GetTrackByIndex(p, i)->si_Flags |= kSiStereo;
    GetTrackByIndex(p, i)->si_Channels = 2;
    GetTrackByIndex(p, i)->si_MixSettings.volume = -4000 * (i + 1);
  }
  Send(kCmdOpenMixerWindow);
  ASSERT_TRUE(IsMixerWindowOpen());
  ASSERT_EQ(GetShownMixerProject(), p);
  ExpectStripsAreTheTracks(p, "opened");
  SampleInfo* second = GetTrackByIndex(p, 1);

  // The first track, marked, deleted: the second moves to the first place.
  p->pi_RangeInfo.ri_Left = 1000;
  p->pi_RangeInfo.ri_Right = 3000;
  p->pi_RangeInfo.ri_StartChannel = 0;
  p->pi_RangeInfo.ri_EndChannel = 0;
  ASSERT_TRUE(Enabled(kDeleteTracks));
  Send(kDeleteTracks);
  ASSERT_EQ(p->pi_Mode, 1);
  ASSERT_EQ(GetTrackByIndex(p, 0), second);
  EXPECT_EQ(second->si_MixSettings.volume, -8000);
  ExpectStripsAreTheTracks(p, "the first track deleted");

  ASSERT_TRUE(Enabled(kUndo));
  Send(kUndo);
  ASSERT_EQ(p->pi_Mode, 2);
  ExpectStripsAreTheTracks(p, "Undo of the deletion");
  ASSERT_TRUE(Enabled(kRedo));
  Send(kRedo);
  ASSERT_EQ(p->pi_Mode, 1);
  ExpectStripsAreTheTracks(p, "Redo of the deletion");

  ASSERT_TRUE(Enabled(kAddStereoTrack));
  Send(kAddStereoTrack);
  ASSERT_EQ(p->pi_Mode, 2);
  ExpectStripsAreTheTracks(p, "a track added");
  Send(kUndo);
  ASSERT_EQ(p->pi_Mode, 1);
  ExpectStripsAreTheTracks(p, "Undo of the new track");
  Send(kRedo);
  ASSERT_EQ(p->pi_Mode, 2);
  ExpectStripsAreTheTracks(p, "Redo of the new track");

  // Strip 2 stands for the added track: its pan knob pans that one and no
  // other.
  SampleInfo* first = GetTrackByIndex(p, 0);
  SampleInfo* added = GetTrackByIndex(p, 1);
  EXPECT_EQ(first->si_MixSettings.volume, -8000) << "the old second track stands first";
  const int32_t firstPan = first->si_MixSettings.pan;
  const int32_t panBefore = added->si_MixSettings.pan;
  DragPanLeft(p, 1);
  EXPECT_EQ(added->si_MixSettings.pan, PanPositionToWord(0.2)) << "pointing left: a fifth of the travel";
  EXPECT_NE(added->si_MixSettings.pan, panBefore);
  EXPECT_EQ(first->si_MixSettings.pan, firstPan) << "the first track's pan moved";
}

}  // namespace
}  // namespace rx
