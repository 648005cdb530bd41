// The mixer of an arrangement: a strip with a volume fader for every track,
// none for a wave project, a fader drag that sets the track's volume word
// (snapped to unity near 0 dB), and links that survive the strips being
// taken down and built again around a change of the track list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/lists.h"
#include "engine/edit/arr_tracks.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/strip_scrolling.h"
#include "io/mixer/channel_strip.h"
#include "io/mixer/strip_values.h"
#include "io/mixer/mixer_hooks.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_queue.h"
#include "platform/audio/wave_device.h"
#include "engine/playback/transport.h"
#include "io/mixer/mixer_view_kept.h"
#include "io/mixer/project_mixer.h"
#include "io/services/mixer_strips.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/sctrl/skin_description.h"
#include "io/tests/sctrl_test_util.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/edit/arr_undo.h"

namespace rx {
namespace {

class ProjectMixerTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetMixerLayout();
  }
  void TearDown() override {
    for (ProjektInfo* p : made_) DestroyProjectMixer(p);
    ProjectTest::TearDown();
  }
  ProjectMixer* Mixer(ProjektInfo* p) {
    made_.push_back(p);
    return CreateProjectMixer(p);
  }
  SampleInfo* Track(ProjektInfo* p, int index) {
    int i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++i)
      if (i == index) return t;
    return nullptr;
  }
  std::vector<ProjektInfo*> made_;
};

TEST_F(ProjectMixerTest, EveryTrackOfAnArrangementHasAStripAndAWaveHasNoMixer) {
  ProjektInfo* wave = Wave("wave", 1000);
  EXPECT_EQ(Mixer(wave), nullptr);
  ProjektInfo* arr = Arrangement("arr", 8);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Mixer(arr), m) << "one mixer a project";
  EXPECT_EQ(m->window.sc_kind, SCTRL_MIXER_WINDOW);
  EXPECT_EQ(m->window.sc_width, 40 + 4 * 120 + 120 + 85) << "head, four pairs of strips, master, tail";
  EXPECT_EQ(m->window.sc_height, 580);
  EXPECT_EQ(m->window.sw_strip_count, 8);
  EXPECT_EQ(GetMixerSection(&m->window, 701), &m->area);
  EXPECT_EQ(GetMixerSection(&m->window, 704), nullptr);
  for (int t = 0; t < 8; ++t) {
    SctrlControl* fader = SctrlFindControl(&m->window, 200, t, 0);
    ASSERT_NE(fader, nullptr) << t;
    EXPECT_NEAR(SctrlAsSlider(fader)->sc_value, 90.0 / 110, 1e-9) << "new tracks stand at 0 dB";
    EXPECT_EQ(fader->sc_rect.left, 40 + 60 * t + 10) << "strips side by side after the head";
  }
}

TEST_F(ProjectMixerTest, TheStripServicesAnswerFromTheMixer) {
  ProjektInfo* arr = Arrangement("arr", 3);
  EXPECT_EQ(HasMixerStrip(Track(arr, 1)), nullptr) << "no mixer yet";
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(reinterpret_cast<SctrlGroup*>(HasMixerStrip(Track(arr, 1))), m->strips[1].get());
  DestroyMixerStrips(arr);
  EXPECT_EQ(HasMixerStrip(Track(arr, 1)), nullptr);
  EXPECT_EQ(RebuildMixerStrips(arr), 1);
  EXPECT_NE(HasMixerStrip(Track(arr, 2)), nullptr);
  DestroyProjectMixer(arr);
  EXPECT_EQ(HasMixerStrip(Track(arr, 2)), nullptr);
}

TEST_F(ProjectMixerTest, DraggingAFaderSetsTheTracksVolumeWord) {
  ProjektInfo* arr = Arrangement("arr", 4);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  auto* fader = SctrlAsSlider(SctrlFindControl(&m->window, 200, 2, 0));
  ASSERT_NE(fader, nullptr);
  const int travel = fader->sc_height - fader->sc_geom[2];
  const int thumbTop = fader->sc_rect.top + int(travel * (1 - fader->sc_value));
  const int x = fader->sc_rect.left + 5, y = thumbTop + 5;
  ASSERT_TRUE(SctrlHandleMouse(&m->window, x, y, SCTRL_EV_LDOWN, 0));
  SctrlHandleMouse(&m->window, x, y + travel / 4, SCTRL_EV_MOVE, 0);
  SctrlHandleMouse(&m->window, x, y + travel / 4, SCTRL_EV_LUP, 0);
  const int32_t word = Track(arr, 2)->si_MixSettings.volume;
  EXPECT_LT(word, 32767);
  EXPECT_EQ(word, SnapVolumeWord(DbToVolumeWord(FaderPositionToDb(fader->sc_value))));
  EXPECT_EQ(Track(arr, 1)->si_MixSettings.volume, 32767) << "the other tracks stay";
  EXPECT_NE(arr->pi_Modified, 0);
  // Close to 0 dB the word is unity exactly.
  SctrlSetValue(fader, DbToFaderPosition(0.03), SCTRL_SET_NOTIFY);
  EXPECT_EQ(Track(arr, 2)->si_MixSettings.volume, 32767);
  SctrlSetValue(fader, 0.0, SCTRL_SET_NOTIFY);
  EXPECT_EQ(Track(arr, 2)->si_MixSettings.volume, -32768);
}

TEST_F(ProjectMixerTest, ScrollingMovesByPairsAndStopsAtTheLastPage) {
  ProjektInfo* arr = Arrangement("arr", 12);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->window.sw_visible_strips, 8);
  auto leftOf = [&](int track) { return SctrlFindControl(&m->window, 200, track, 0); };
  auto shown = [&](int track) { return (m->strips[size_t(track)]->sc_state & SCTRL_STATE_VISIBLE) != 0; };
  EXPECT_TRUE(shown(7));
  EXPECT_FALSE(shown(8)) << "strips beyond the view are hidden";
  EXPECT_EQ(ScrollMixerBy(arr, 1), 1);
  EXPECT_EQ(m->window.sw_first_strip, 2);
  EXPECT_TRUE(shown(9));
  EXPECT_EQ(leftOf(2)->sc_rect.left, 40 + 10) << "the first shown strip sits after the head";
  EXPECT_FALSE(shown(0));
  EXPECT_EQ(ScrollMixerTo(arr, 100), 1);
  EXPECT_EQ(m->window.sw_first_strip, 4) << "the last page is full";
  EXPECT_EQ(ScrollMixerBy(arr, 1), 0);
  EXPECT_EQ(ScrollMixerTo(arr, -5), 1);
  EXPECT_EQ(m->window.sw_first_strip, 0);
  GetMixerLayout().options2 |= kLayoutTracksSingle;
  EXPECT_EQ(ScrollMixerBy(arr, 1), 1);
  EXPECT_EQ(m->window.sw_first_strip, 1) << "one strip at a time when single";
}

TEST_F(ProjectMixerTest, HidingASectionMovesWhatLiesBelowAndShortensTheWindow) {
  ProjektInfo* arr = Arrangement("arr", 2);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  SctrlGroup* strip = m->strips[0].get();
  SctrlControl* input = SctrlCreateControl(strip, SCTRL_KNOB, 5, 20, 20, 20);
  SctrlSetGroup(input, -7);  // above AUX in the section order
  SctrlControl* aux = SctrlCreateControl(strip, SCTRL_KNOB, 5, 100, 20, 20);
  SctrlSetGroup(aux, -1);
  SctrlControl* fx = SctrlCreateControl(strip, SCTRL_BUTTON, 5, 200, 20, 10);
  SctrlSetGroup(fx, -2);
  SctrlControl* fader = SctrlFindControl(&m->window, 200, 0, 0);
  SctrlSetGroup(fader, -3);
  const int faderTop = fader->sc_rect.top, fxTop = fx->sc_rect.top, height = m->window.sc_height;
  EXPECT_EQ(ToggleMixerSection(arr, 1, 0x3), -95);
  EXPECT_EQ(fx->sc_rect.top, fxTop - 95);
  EXPECT_EQ(fader->sc_rect.top, faderTop - 95);
  EXPECT_EQ(input->sc_rect.top, 20) << "sections above stay";
  EXPECT_FALSE(aux->sc_state & SCTRL_STATE_VISIBLE);
  EXPECT_TRUE(m->window.sw_mode & 0x2);
  EXPECT_EQ(m->window.sc_height, height - 95);
  EXPECT_EQ(ToggleMixerSection(arr, 1, 0x2), 95);
  EXPECT_EQ(fx->sc_rect.top, fxTop);
  EXPECT_EQ(fader->sc_rect.top, faderTop);
  EXPECT_EQ(aux->sc_rect.top, 100);
  EXPECT_TRUE(aux->sc_state & SCTRL_STATE_VISIBLE);
  EXPECT_FALSE(m->window.sw_mode & 0x2);
  EXPECT_EQ(m->window.sc_height, height);
}

TEST_F(ProjectMixerTest, TheDesignersSaveWritesTheSectionsInTheirOrder) {
  ProjektInfo* arr = Arrangement("arr", 3);
  ASSERT_NE(Mixer(arr), nullptr);
  const std::string path = Folder() + "mixer.ini";
  ASSERT_TRUE(SaveMixerLayout(arr, path));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string t = text.str();
  const size_t dialog = t.find("[Dialog]\nbitmap"), head = t.find("[GROUP_HEAD]\n"), area = t.find("[GROUP_TRACKS]\n\n");
  const size_t first = t.find("[VOLUME_FADER]\ntrack=    0\n"), second = t.find("[VOLUME_FADER]\ntrack=    1\n");
  const size_t master = t.find("[GROUP_MASTER]\n"), tail = t.find("[GROUP_TAIL]\n");
  EXPECT_EQ(t.find("[Dialog]\n"), 0u) << t;
  EXPECT_EQ(dialog, std::string::npos) << "the mixer window has no pictures yet";
  EXPECT_LT(0u, head);
  EXPECT_LT(head, area);
  EXPECT_LT(area, first);
  EXPECT_LT(first, second);
  EXPECT_LT(second, master);
  EXPECT_LT(master, tail);
  EXPECT_NE(tail, std::string::npos);
  EXPECT_EQ(t.find("track=    2"), std::string::npos) << "only the first pair is written";
  EXPECT_NE(t.find("backgroundmode=tiled\n"), std::string::npos);
  // Behind a header the window section is the header's business.
  std::ofstream(path) << "; kept\n[END_OF_HEADER]\n[old]\n";
  ASSERT_TRUE(SaveMixerLayout(arr, path));
  std::ifstream again(path);
  std::stringstream second_text;
  second_text << again.rdbuf();
  EXPECT_EQ(second_text.str().rfind("; kept\n[END_OF_HEADER]\n[GROUP_HEAD]\n", 0), 0u) << second_text.str();
  EXPECT_EQ(second_text.str().find("[old]"), std::string::npos);
}

TEST_F(ProjectMixerTest, TheMixerFramePaintsItsStripsFromTheSkin) {
  ui::testing::ResetEnvironment();
  const std::filesystem::path skin = sctrltest::MakeTempFolder("mixer-skin");
  sctrltest::WriteFile(skin / "back.bmp", sctrltest::SolidBmp24(95, 95, 0x404850));
  sctrltest::WriteFile(skin / "body.bmp", sctrltest::SolidBmp24(20, 440, 0x202020));
  sctrltest::WriteFile(skin / "thumb.bmp", sctrltest::SolidBmp24(18, 30, 0xD0D0D0));
  InitSctrl(skin.string().c_str());
  ProjektInfo* arr = Arrangement("arr", 12);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  SctrlWindowEntry entry;
  RegisterSctrlWindow(&entry, 1, &m->window);
  SctrlInitPictureList(&entry.pictures, skin.string().c_str());
  m->window.sw_pictures = &entry.pictures;
  m->window.sw_zoom_mode = 0;
  SctrlLoadPicture(&m->window, 0, "back.bmp");
  for (auto& strip : m->strips) {
    SctrlControl* fader = SctrlFindControl(strip.get(), 200, -1, 0);
    SctrlLoadPictures(fader, "body.bmp", "thumb.bmp", nullptr);
  }
  ScrollMixerBy(arr, 1);
  HWND frame = CreateSctrlFrame(&m->window, true, false, "Mixer", nullptr);
  ASSERT_NE(frame, nullptr);
  ShowWindow(frame, SW_SHOW);
  ui::testing::Pump();
  const QImage shot = ui::testing::Snapshot(frame);
  ui::testing::SaveSnapshot(shot, "project-mixer");
  ASSERT_GE(shot.width(), 400);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  RECT outer;
  GetWindowRect(frame, &outer);
  const int ox = origin.x - outer.left, oy = origin.y - outer.top;
  // Tracks 2 to 9 stand after the 40-pixel head, the thumbs at 0 dB (90 /
  // 110 of the travel from the bottom); the window background fills the rest.
  for (int slot = 0; slot < 8; ++slot) {
    const int x = ox + 40 + 60 * slot + 10;
    EXPECT_EQ(ui::testing::PixelAt(shot, x + 1, oy + 45), RGB(0x20, 0x20, 0x20)) << slot;
    EXPECT_EQ(ui::testing::PixelAt(shot, x + 5, oy + 40 + int(410 * (1 - 90.0 / 110)) + 5), RGB(0xD0, 0xD0, 0xD0))
        << slot;
  }
  EXPECT_EQ(ui::testing::PixelAt(shot, ox + 40 + 60 * 8 + 20, oy + 45), RGB(0x40, 0x48, 0x50)) << "the master";
  RECT client;
  GetClientRect(frame, &client);
  EXPECT_EQ(ui::testing::PixelAt(shot, ox + client.right - 2, oy + client.bottom - 2), RGB(0x40, 0x48, 0x50))
      << "the background reaches the far corner";
  EXPECT_EQ(m->window.sw_first_strip, 2);
  DestroyWindow(frame);
  UnregisterSctrlWindow(&entry);
  SctrlFreePictureList(&entry.pictures);
  ExitSctrl();
  ui::testing::DestroyAllWindows();
  std::error_code ec;
  std::filesystem::remove_all(skin, ec);
}

// A mixer that goes while the frame shows it (every mixer rebuilt, or a
// closed arrangement's mixer replaced by a new one at its address) takes
// the frame with it: the frame's controls point into the mixer.
TEST_F(ProjectMixerTest, AMixerThatGoesWhileShownClosesItsFrame) {
  ui::testing::ResetEnvironment();
  const std::filesystem::path skin = sctrltest::MakeTempFolder("mixer-goes");
  sctrltest::WriteFile(skin / "back.bmp", sctrltest::SolidBmp24(95, 95, 0x304030));
  sctrltest::WriteFile(skin / "mixer.ini", "[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\n");
  ProjektInfo* shown = Arrangement("shown", 2);
  ProjektInfo* other = Arrangement("other", 2);
  made_.push_back(shown);
  made_.push_back(other);
  const struct {
    const char* what;
    ProjektInfo* destroyed;
    bool closes;
  } cases[] = {{"another arrangement's mixer", other, false}, {"the shown one's", shown, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(CreateProjectMixer(other), nullptr);
    HWND frame = OpenProjectMixerFrame(shown, skin.string(), nullptr);
    ASSERT_NE(frame, nullptr);
    ui::testing::Pump();
    DestroyProjectMixer(c.destroyed);
    EXPECT_EQ(IsMixerWindowOpen(), !c.closes);
    EXPECT_EQ(IsWindow(frame) != FALSE, !c.closes);
    ui::testing::Pump();
    CloseProjectMixerFrame();
    ui::testing::Pump();
  }
  std::error_code ec;
  std::filesystem::remove_all(skin, ec);
}

TEST_F(ProjectMixerTest, TheConsoleOpensWithTheSkinAndFollowsTheMouse) {
  ui::testing::ResetEnvironment();
  const std::filesystem::path skin = sctrltest::MakeTempFolder("mixer-console");
  sctrltest::WriteFile(skin / "back.bmp", sctrltest::SolidBmp24(95, 95, 0x304030));
  sctrltest::WriteFile(skin / "body.bmp", sctrltest::SolidBmp24(16, 300, 0x101010));
  sctrltest::WriteFile(skin / "thumb.bmp", sctrltest::SolidBmp24(14, 24, 0xF0F0F0));
  sctrltest::WriteFile(skin / "mixer.ini",
                       "[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\n"
                       "[VOLUME_FADER]\ntrack=2\nbbox=12,30,+16,300\nbitmap0=body.bmp\nbitmap1=thumb.bmp\n");
  ProjektInfo* arr = Arrangement("arr", 4);
  made_.push_back(arr);
  HWND frame = OpenProjectMixerFrame(arr, skin.string(), nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(OpenProjectMixerFrame(arr, skin.string(), nullptr), frame) << "one frame";
  char title[32] = {};
  GetWindowText(frame, title, sizeof title);
  EXPECT_STREQ(title, "Mixer");
  ProjectMixer* m = GetProjectMixer(arr);
  m->window.sw_zoom_mode = 0;
  SctrlControl* fader = SctrlFindControl(&m->window, 200, 1, 0);
  ASSERT_NE(fader, nullptr);
  EXPECT_EQ(fader->sc_height, 300) << "the skin placed the strips' faders";
  EXPECT_EQ(fader->sc_rect.left, 40 + 60 + 12);
  ui::testing::Pump();
  const int thumbTop = fader->sc_rect.top + int((300 - 24) * (1 - SctrlAsSlider(fader)->sc_value));
  ui::testing::Drag(frame, POINT{fader->sc_rect.left + 5, thumbTop + 5}, POINT{fader->sc_rect.left + 5, thumbTop + 5 + 69});
  EXPECT_LT(Track(arr, 1)->si_MixSettings.volume, 32767) << "the drag turned the track down";
  EXPECT_EQ(Track(arr, 0)->si_MixSettings.volume, 32767);
  ui::testing::Pump();
  QImage shot = ui::testing::Snapshot(frame);
  ui::testing::SaveSnapshot(shot, "mixer-console");
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  RECT outer;
  GetWindowRect(frame, &outer);
  const int ox = origin.x - outer.left, oy = origin.y - outer.top;
  const int newTop = fader->sc_rect.top + int((300 - 24) * (1 - SctrlAsSlider(fader)->sc_value));
  EXPECT_EQ(ui::testing::PixelAt(shot, ox + fader->sc_rect.left + 5, oy + newTop + 5), RGB(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(ui::testing::PixelAt(shot, ox + fader->sc_rect.left + 5, oy + thumbTop + 2), RGB(0x10, 0x10, 0x10))
      << "the body where the thumb was";
  CloseProjectMixerFrame();
  EXPECT_EQ(GetMixerFrame(), nullptr);
  ExitSctrl();
  ui::testing::DestroyAllWindows();
  std::error_code ec;
  std::filesystem::remove_all(skin, ec);
}

TEST_F(ProjectMixerTest, LinksSurviveTheStripsBeingRebuilt) {
  ProjektInfo* arr = Arrangement("arr", 4);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  SctrlControl* a = SctrlFindControl(&m->window, 200, 1, 0);
  SctrlControl* b = SctrlFindControl(&m->window, 200, 3, 0);
  SctrlSetLink(a, 73000, SCTRL_LINK_RELATIVE);
  SctrlSetLink(b, 73000, SCTRL_LINK_RELATIVE);
  TakeDownMixerStrips(arr);
  EXPECT_EQ(SctrlFindControl(&m->window, 200, 1, 0), nullptr);
  EXPECT_EQ(m->window.sw_strip_count, 0);
  ASSERT_EQ(BuildMixerStrips(arr), 1);
  EXPECT_EQ(SctrlFindControl(&m->window, 200, 1, 0)->sc_link, 73000);
  EXPECT_EQ(SctrlFindControl(&m->window, 200, 3, 0)->sc_link_mode, SCTRL_LINK_RELATIVE);
  EXPECT_EQ(SctrlFindControl(&m->window, 200, 0, 0)->sc_link, 0);
  // A track deleted between taking down and building keeps the others'
  // links where they belong.
  TakeDownMixerStrips(arr);
  SampleInfo* second = Track(arr, 1);
  ListRemove(&second->node, &arr->pi_Mode, 0);
  ASSERT_EQ(BuildMixerStrips(arr), 1);
  EXPECT_EQ(m->window.sw_strip_count, 3);
  EXPECT_EQ(SctrlFindControl(&m->window, 200, 1, 0)->sc_link, 0) << "the old third track";
  EXPECT_EQ(SctrlFindControl(&m->window, 200, 2, 0)->sc_link, 73000) << "the old fourth track";
  TakeDownMixerStrips(arr);
  InsertTrackBefore(arr, second, Track(arr, 1));
  ASSERT_EQ(BuildMixerStrips(arr), 1);
  EXPECT_EQ(SctrlFindControl(&m->window, 200, 1, 0)->sc_link, 0) << "a track coming back has no saved links";
  SctrlSetLink(SctrlFindControl(&m->window, 200, 1, 0), 73000, SCTRL_LINK_RELATIVE);
  // The link still moves both.
  SctrlControl* again = SctrlFindControl(&m->window, 200, 1, 0);
  SctrlSetValue(again, SctrlAsSlider(again)->sc_value - 0.1, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
  EXPECT_NEAR(SctrlAsSlider(SctrlFindControl(&m->window, 200, 3, 0))->sc_value, 90.0 / 110 - 0.1, 1e-9);
}

// Before, the strips stood as they were made when the console opened: a
// track added or deleted elsewhere, or brought back by Undo, left a strip
// for a track that was gone (or none for a new one), and the fader of a
// strip then set the volume of the track that had moved to its place.
TEST_F(ProjectMixerTest, TheStripsFollowTheTrackListWhateverChangesIt) {
  auto expectStripsAreTheTracks = [&](ProjektInfo* arr, const char* after) {
    SCOPED_TRACE(after);
    ProjectMixer* m = GetProjectMixer(arr);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(MixerStripsMatchTracks(m));
    ASSERT_EQ(m->window.sw_strip_count, arr->pi_Mode);
    ASSERT_EQ(int(m->strips.size()), arr->pi_Mode);
    for (int i = 0; i < arr->pi_Mode; ++i) {
      SctrlSlider* fader = SctrlAsSlider(SctrlFindControl(m->strips[size_t(i)].get(), 200, i, 0));
      ASSERT_NE(fader, nullptr) << i;
      EXPECT_NEAR(fader->sc_value, DbToFaderPosition(VolumeWordToDb(Track(arr, i)->si_MixSettings.volume)), 1e-9)
          << "strip " << i << " shows its own track";
    }
    EXPECT_EQ(SctrlFindControl(&m->window, 200, arr->pi_Mode, 0), nullptr) << "no strip beyond the tracks";
  };
  // An arrangement holds two stereo tracks at most: the first deleted, a
  // track added, each taken back and done again.
  ProjektInfo* arr = Arrangement("follow", 2);
  ProjectMixer* m = Mixer(arr);
  ASSERT_NE(m, nullptr);
  for (int i = 0; i < 2; ++i) {
    // Stereo, as a new arrangement's: one left alone is no half of a pair.
    Track(arr, i)->si_Flags |= kSiStereo;
    Track(arr, i)->si_Channels = 2;
    Track(arr, i)->si_MixSettings.volume = -4000 * (i + 1);
  }
  (void)RefreshMixerFaders(arr);
  const struct {
    const char* what;
    std::function<void()> change;
    int tracks;
  } steps[] = {
      {"the first track deleted",
       [&] {
         ASSERT_TRUE(HoldStateBefore(arr));
         ASSERT_TRUE(RemoveTracks(arr, 0, 0));
         ASSERT_TRUE(RecordArrangementStep(arr, ArrStepText{0, "Delete"}));
       },
       1},
      {"Undo of the deletion", [&] { (void)UndoProjektStep(arr, 0); }, 2},
      {"Redo of the deletion", [&] { (void)RedoProjektStep(arr); }, 1},
      {"a track appended", [&] { ASSERT_NE(AddTracks(arr, kAddTracksAppend | kAddTracksUndo, 1), nullptr); }, 2},
      {"Undo of the new track", [&] { (void)UndoProjektStep(arr, 0); }, 1},
      {"Redo of the new track", [&] { (void)RedoProjektStep(arr); }, 2},
  };
  for (const auto& step : steps) {
    step.change();
    if (HasFatalFailure()) return;
    EXPECT_EQ(arr->pi_Mode, step.tracks) << step.what;
    expectStripsAreTheTracks(arr, step.what);
  }
  EXPECT_EQ(Track(arr, 0)->si_MixSettings.volume, -8000) << "the old second track stands first";
  // The fader of the second strip sets the new second track's volume, the
  // first strip's track keeps its own.
  SctrlControl* fader = SctrlFindControl(&m->window, 200, 1, 0);
  ASSERT_NE(fader, nullptr);
  SctrlSetValue(fader, DbToFaderPosition(-12.0), SCTRL_SET_NOTIFY);
  EXPECT_NEAR(VolumeWordToDb(Track(arr, 1)->si_MixSettings.volume), -12.0, 0.01);
  EXPECT_EQ(Track(arr, 0)->si_MixSettings.volume, -8000);

  // A change of the list that took no strips down (a path that missed the
  // bracket) is caught by the console's next refresh, and the view stays
  // where it was scrolled as far as the strips left allow.
  ProjektInfo* many = Arrangement("many", 10);
  ProjectMixer* mm = Mixer(many);
  ASSERT_NE(mm, nullptr);
  ASSERT_EQ(ScrollMixerTo(many, 2), 1);
  SampleInfo* last = Track(many, 9);
  ListRemove(&last->node, &many->pi_Mode, 0);
  EXPECT_FALSE(MixerStripsMatchTracks(mm));
  (void)RefreshMixerFaders(many);
  expectStripsAreTheTracks(many, "a track taken out behind the console's back");
  EXPECT_EQ(mm->window.sw_first_strip, 2) << "the view stays";
  InsertTrackBefore(many, last, nullptr);
  (void)RefreshMixerFaders(many);
  expectStripsAreTheTracks(many, "and put back");
  EXPECT_EQ(mm->window.sw_first_strip, 2);
  ASSERT_TRUE(RemoveTracks(many, 0, 5));
  expectStripsAreTheTracks(many, "six tracks deleted");
  EXPECT_EQ(mm->window.sw_first_strip, 0) << "fewer strips than the view needs";
}

// The console of a test: a skin whose faders are 300 pixels high with a
// 24-pixel handle (276 pixels of travel), opened for the arrangement.
class MixerConsoleTest : public ProjectMixerTest {
 protected:
  void SetUp() override {
    ProjectMixerTest::SetUp();
    ui::testing::ResetEnvironment();
    skin_ = sctrltest::MakeTempFolder("mixer-console-undo");
    sctrltest::WriteFile(skin_ / "back.bmp", sctrltest::SolidBmp24(95, 95, 0x304030));
    sctrltest::WriteFile(skin_ / "body.bmp", sctrltest::SolidBmp24(16, 300, 0x101010));
    sctrltest::WriteFile(skin_ / "thumb.bmp", sctrltest::SolidBmp24(14, 24, 0xF0F0F0));
    sctrltest::WriteFile(skin_ / "mixer.ini",
                         "[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\n"
                         "[VOLUME_FADER]\ntrack=2\nbbox=12,30,+16,300\nbitmap0=body.bmp\nbitmap1=thumb.bmp\n");
  }
  void TearDown() override {
    CloseProjectMixerFrame();
    ForgetMixerPlacement();
    SetMixerVolumeSetter(nullptr);
    ExitSctrl();
    ui::testing::DestroyAllWindows();
    std::error_code ec;
    std::filesystem::remove_all(skin_, ec);
    ProjectMixerTest::TearDown();
  }
  HWND Open(ProjektInfo* arr) {
    made_.push_back(arr);
    HWND frame = OpenProjectMixerFrame(arr, skin_.string(), nullptr);
    if (frame) {
      GetProjectMixer(arr)->window.sw_zoom_mode = 0;
      ui::testing::Pump();
    }
    return frame;
  }
  // Drags track `track`'s handle down by dy pixels (0: a press and release
  // in place).
  void DragFader(HWND frame, ProjektInfo* arr, int track, int dy) {
    SctrlControl* fader = SctrlFindControl(&GetProjectMixer(arr)->window, 200, track, 0);
    ASSERT_NE(fader, nullptr);
    const int top = fader->sc_rect.top + int((300 - 24) * (1 - SctrlAsSlider(fader)->sc_value));
    const POINT from{fader->sc_rect.left + 5, top + 5};
    ui::testing::Drag(frame, from, POINT{from.x, from.y + dy});
  }
  std::filesystem::path skin_;
};

// Every change of a drag goes through the installed setter (the track
// head's own), and the drag as a whole is one undo step, taken on release
// and only when the volume changed; Undo puts the volume back.
TEST_F(MixerConsoleTest, AFaderDragIsOneUndoStepThroughTheProgramsSetter) {
  static int calls;
  calls = 0;
  SetMixerVolumeSetter([](ProjektInfo* p, SampleInfo* t, int32_t word) {
    ++calls;
    t->si_MixSettings.volume = word;
    if (p->pi_Modified == 0) p->pi_Modified = 1;
    return 1;
  });
  const struct {
    const char* what;
    int dy;
    bool step;
  } cases[] = {{"a press and release in place", 0, false}, {"69 pixels down", 69, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arr = Arrangement("undo", 2);
    ASSERT_NE(arr, nullptr);
    HWND frame = Open(arr);
    ASSERT_NE(frame, nullptr);
    calls = 0;
    // A history that holds the state before (as after an earlier edit).
    ASSERT_TRUE(HoldStateBefore(arr));
    const int stepsBefore = arr->pi_UndoCount;
    DragFader(frame, arr, 1, c.dy);
    const int32_t after = Track(arr, 1)->si_MixSettings.volume;
    EXPECT_EQ(calls > 0, c.step) << "the setter is the program's way to the track";
    EXPECT_EQ(after != 32767, c.step);
    EXPECT_EQ(arr->pi_UndoCount - stepsBefore, c.step ? 1 : 0) << "one step for the whole drag";
    EXPECT_EQ(Track(arr, 0)->si_MixSettings.volume, 32767) << "the other track";
    if (c.step) {
      // 69 of 276 pixels: a quarter of the range down from 0 dB.
      EXPECT_EQ(after, SnapVolumeWord(DbToVolumeWord(FaderPositionToDb(90.0 / 110 - 0.25))));
      (void)UndoProjektStep(arr, 0);
      EXPECT_EQ(Track(arr, 1)->si_MixSettings.volume, 32767) << "Undo puts the volume back";
    }
    CloseProjectMixerFrame();
  }
}

// In a fresh history too (no edit before the drag), Undo reaches the
// volume the track had.
TEST_F(MixerConsoleTest, UndoInAFreshHistoryBringsTheVolumeBack) {
  ProjektInfo* arr = Arrangement("fresh", 2);
  HWND frame = Open(arr);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(arr->pi_UndoCount, 0);
  DragFader(frame, arr, 0, 40);
  ASSERT_NE(Track(arr, 0)->si_MixSettings.volume, 32767);
  (void)UndoProjektStep(arr, 0);
  EXPECT_EQ(Track(arr, 0)->si_MixSettings.volume, 32767);
}

// A fader moved without a drag (the wheel over it, Home back to unity, the
// Page keys, a value typed into its edit, a double click back to unity) is
// a step of its own too: Undo takes back that move and no more.
void TypeMinusSix(HWND, SctrlControl* fader) {
  ASSERT_TRUE(BeginInPlaceEdit(fader));
  SetWindowText(fader->sc_window->sw_edit_hwnd, "-6");
  EndInPlaceEdit(fader, true);
}
void DoubleClickTheHandle(HWND frame, SctrlControl* fader) {
  const int top = fader->sc_rect.top + int((300 - 24) * (1 - SctrlAsSlider(fader)->sc_value));
  const POINT at{fader->sc_rect.left + 5, top + 5};
  ui::testing::Advance(1000);  // past the drag's press: a double click of its own
  ui::testing::Click(frame, at);
  ui::testing::Advance(100);
  ui::testing::Click(frame, at);
}

TEST_F(MixerConsoleTest, AFaderMovedByTheWheelOrHomeIsAnUndoStep) {
  const struct {
    const char* what;
    int dragFirst;  // pixels dragged down before (one step of its own)
    UINT message;
    WPARAM wParam;
    void (*act)(HWND frame, SctrlControl* fader);  // instead of the message
    double db;                                      // afterwards; 99 for any
  } cases[] = {
      {"the wheel down one notch", 0, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), nullptr, 99},
      {"Home back to unity after a drag", 69, WM_KEYDOWN, VK_HOME, nullptr, 0},
      {"Page Up after a drag", 69, WM_KEYDOWN, VK_PRIOR, nullptr, 99},
      {"Page Down after a drag", 69, WM_KEYDOWN, VK_NEXT, nullptr, 99},
      {"-6 typed into its edit after a drag", 69, 0, 0, TypeMinusSix, -6},
      {"a double click back to unity after a drag", 69, 0, 0, DoubleClickTheHandle, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arr = Arrangement("keyed", 2);
    ASSERT_NE(arr, nullptr);
    HWND frame = Open(arr);
    ASSERT_NE(frame, nullptr);
    DragFader(frame, arr, 1, c.dragFirst);  // in place: only the focus
    const int32_t before = Track(arr, 1)->si_MixSettings.volume;
    const int stepsBefore = arr->pi_UndoCount;
    if (c.act) c.act(frame, SctrlFindControl(&GetProjectMixer(arr)->window, 200, 1, 0));
    else SendMessage(frame, c.message, c.wParam, 0);
    ui::testing::Pump();
    ASSERT_NE(Track(arr, 1)->si_MixSettings.volume, before) << "the fader did not move";
    if (c.db != 99) {
      EXPECT_NEAR(VolumeWordToDb(Track(arr, 1)->si_MixSettings.volume), c.db, 0.05);
    }
    EXPECT_EQ(arr->pi_UndoCount - stepsBefore, 1);
    (void)UndoProjektStep(arr, 0);
    EXPECT_EQ(Track(arr, 1)->si_MixSettings.volume, before) << "Undo did not take back the move alone";
    CloseProjectMixerFrame();
  }
}

// The console's own keys reach what they stand for through the frame:
// F1 its help topic, End the focused control's context action (the menu a
// right click on it shows), Space the arrangement's play and stop.
namespace keys {
int g_help = 0;
int g_menuTrack = -1, g_menuControl = 0;
}  // namespace keys

TEST_F(MixerConsoleTest, ItsKeysReachHelpTheFocusedControlsMenuAndPlay) {
  GetMixerShellHooks().openHelp = [](int topic) { keys::g_help = topic; };
  SetStripMenuHook([](ProjektInfo*, int track, int id) {
    keys::g_menuTrack = track;
    keys::g_menuControl = id;
  });
  const struct {
    const char* what;
    int focusId;  // the strip control of track 2 focused first (0: none)
    WPARAM key;
    int help, menuTrack, menuControl;
  } cases[] = {
      {"F1: the console's help", 0, VK_F1, 131297, -1, 0},
      {"End on the mute switch: its menu", 301, VK_END, 0, 1, 301},
      {"End on the solo switch: its menu", 302, VK_END, 0, 1, 302},
      {"End on the fader: no menu", 200, VK_END, 0, -1, 0},
      {"End without a focus: nothing", 0, VK_END, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arr = Arrangement("keys", 2);
    HWND frame = Open(arr);
    ASSERT_NE(frame, nullptr);
    SctrlWindow* w = &GetProjectMixer(arr)->window;
    w->sw_focus = nullptr;
    if (c.focusId != 0) {
      SctrlControl* focus = SctrlFindControl(w, c.focusId, 1, 0);
      ASSERT_NE(focus, nullptr);
      SctrlSelectControl(w, focus, 0);
    }
    keys::g_help = 0;
    keys::g_menuTrack = -1;
    keys::g_menuControl = 0;
    SendMessage(frame, WM_KEYDOWN, c.key, 0);
    ui::testing::Pump();
    EXPECT_EQ(keys::g_help, c.help);
    EXPECT_EQ(keys::g_menuTrack, c.menuTrack);
    EXPECT_EQ(keys::g_menuControl, c.menuControl);
    CloseProjectMixerFrame();
  }
  GetMixerShellHooks().openHelp = nullptr;
  SetStripMenuHook(nullptr);
}

TEST_F(MixerConsoleTest, SpaceInTheConsolePlaysAndStopsItsArrangement) {
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kManual;
  o.clock = std::make_shared<audio::ManualWaveClock>();
  audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {}});
  ProjektInfo* arr = Arrangement("space", 2, 44100, 441000);
  HWND frame = Open(arr);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(StartPlaybackThread(), 1);
  ASSERT_EQ(Playback().playing.load(), 0);
  Playback().spaceStarted = false;
  SendMessage(frame, WM_KEYDOWN, VK_SPACE, 0);
  ui::testing::Pump();
  EXPECT_EQ(Playback().playing.load(), 1) << "Space started the arrangement";
  EXPECT_EQ(GetPlaybackProject(), arr);
  Playback().spaceStarted = false;
  SendMessage(frame, WM_KEYDOWN, VK_SPACE, 0);
  ui::testing::Pump();
  EXPECT_EQ(Playback().playing.load(), 0) << "Space again stopped it";
  StopPlaybackThread();
  CloseProjectMixerFrame();
  audio::SetWaveDevices({});
}

// A console opens with the columns its strips fill, no more: the strip
// area, the master and tail beside it and the frame are as wide as that,
// and the scroll row shows only while strips are out of view (more than the
// eight places a console first has room for). Tracks deleted later take
// their emptied columns with them, the frame narrowing too.
TEST_F(MixerConsoleTest, AConsoleOpensWithTheColumnsItsStripsFillAndLosesThoseEmptied) {
  const struct {
    const char* what;
    bool single;
    int tracks, visible, columns;
    bool scrollRow;
    int deleted;             // tracks deleted afterwards, from the first
    int visibleAfter, columnsAfter;
  } cases[] = {
      {"paired, one track", false, 1, 2, 1, false, 0, 2, 1},
      {"paired, two tracks", false, 2, 2, 1, false, 1, 2, 1},
      {"paired, three tracks", false, 3, 4, 2, false, 2, 2, 1},
      {"paired, five tracks", false, 5, 6, 3, false, 3, 2, 1},
      {"paired, twelve tracks", false, 12, 8, 4, true, 8, 4, 2},
      {"single, one track", true, 1, 1, 1, false, 0, 1, 1},
      {"single, five tracks", true, 5, 5, 5, false, 1, 4, 4},
      {"single, ten tracks", true, 10, 8, 8, true, 4, 6, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sctrltest::WriteFile(skin_ / "mixer.ini", std::string("[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\n") +
                                                  (c.single ? "tracks_single=1\ntrack_width=60\n" : ""));
    ForgetMixerPlacement();
    ProjektInfo* arr = Arrangement("columns", c.tracks);
    HWND frame = Open(arr);
    ASSERT_NE(frame, nullptr);
    ProjectMixer* m = GetProjectMixer(arr);
    SctrlWindow& w = m->window;
    const MixerLayout& l = GetMixerLayout();
    const int fixed = l.head_width + l.master_width + l.tail_width;
    EXPECT_EQ(w.sw_visible_strips, c.visible);
    EXPECT_EQ(m->area.sc_width, c.columns * l.track_width);
    EXPECT_EQ(m->master.sc_rect.left, m->area.sc_rect.right) << "the master stands beside the columns";
    EXPECT_EQ(m->tail.sc_rect.left, m->master.sc_rect.right);
    RECT inner{};
    GetClientRect(frame, &inner);
    EXPECT_EQ(inner.right, fixed + c.columns * l.track_width) << "the frame is as wide as the console";
    SctrlControl* bar = SctrlFindControl(&m->area, kScrollBarId, kSctrlNoTrack, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ((bar->sc_state & SCTRL_STATE_VISIBLE) != 0, c.scrollRow);
    for (int i = 0; i < std::min(c.tracks, c.visible); ++i)
      EXPECT_TRUE(m->strips[size_t(i)]->sc_state & SCTRL_STATE_VISIBLE) << "strip " << i;
    if (c.deleted > 0) {
      ASSERT_TRUE(HoldStateBefore(arr));
      ASSERT_TRUE(RemoveTracks(arr, 0, c.deleted - 1));
      ASSERT_TRUE(RecordArrangementStep(arr, ArrStepText{0, "Delete"}));
      ui::testing::Pump();
    }
    EXPECT_EQ(w.sw_visible_strips, c.visibleAfter);
    EXPECT_EQ(m->area.sc_width, c.columnsAfter * l.track_width);
    EXPECT_EQ(m->master.sc_rect.left, m->area.sc_rect.right);
    GetClientRect(frame, &inner);
    EXPECT_EQ(inner.right, fixed + c.columnsAfter * l.track_width) << "the frame narrows with the console";
    CloseProjectMixerFrame();
    DestroyProjectMixer(arr);
  }
  ResetMixerLayout();
}

// Narrowed by the user, the console shows the whole columns of strips that
// fit and a scroll row; its arrows and its bar bring the other strips into
// view, in track order, side by side from the strip area's left.
TEST_F(MixerConsoleTest, ANarrowedConsoleScrollsItsStripsByItsArrowsAndItsBar) {
  struct Step {
    const char* what;
    int id;        // 503, 504 or 502 clicked (0: none)
    int barAt;     // 502: pixels right of the bar's left edge
    int first;     // the first strip in view afterwards
  };
  const struct {
    const char* what;
    bool single;
    int columns;  // the client width given: head, these columns, master, tail
    int visible;
    int opened;  // strips in view when the console opens: all there are, in whole columns
    std::vector<Step> steps;
  } cases[] = {
      {"single, two of five strips", true, 2, 2, 5,
       {{"right arrow", kScrollRightId, 0, 1},
        {"right arrow again", kScrollRightId, 0, 2},
        {"the bar right of its thumb: a page", kScrollBarId, -4, 3},
        {"right arrow at the end stays", kScrollRightId, 0, 3},
        {"left arrow", kScrollLeftId, 0, 2}}},
      {"paired, one pair of five strips", false, 1, 2, 6,
       {{"right arrow: a pair", kScrollRightId, 0, 2},
        {"right arrow: the last pair, half of it", kScrollRightId, 0, 4},
        {"right arrow at the end stays", kScrollRightId, 0, 4},
        {"the bar left of its thumb: a page back", kScrollBarId, 3, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The layout comes from the skin when the console opens.
    sctrltest::WriteFile(skin_ / "mixer.ini", std::string("[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\n") +
                                                  (c.single ? "tracks_single=1\ntrack_width=60\n" : ""));
    ForgetMixerPlacement();  // each case opens at the skin's size
    ProjektInfo* arr = Arrangement("scroll", 5);
    HWND frame = Open(arr);
    ASSERT_NE(frame, nullptr);
    ProjectMixer* m = GetProjectMixer(arr);
    SctrlWindow& w = m->window;
    const MixerLayout& l = GetMixerLayout();
    ASSERT_GT(l.track_width, 0);
    const int fixed = w.sc_width - m->area.sc_width;
    ASSERT_EQ((l.options2 & kLayoutTracksSingle) != 0, c.single);
    EXPECT_EQ(w.sw_visible_strips, c.opened) << "the columns no strip fills are not made room for";
    EXPECT_EQ(m->area.sc_width, (c.opened / (c.single ? 1 : 2)) * l.track_width);
    SctrlControl* bar = SctrlFindControl(&m->area, kScrollBarId, kSctrlNoTrack, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->sc_state & SCTRL_STATE_VISIBLE) << "all five strips in view: no scroll row";
    const int masterLeft = m->master.sc_rect.left;

    RECT outer{}, inner{};
    GetWindowRect(frame, &outer);
    GetClientRect(frame, &inner);
    const int border = (outer.right - outer.left) - inner.right;
    // A few pixels more than the columns: the frame snaps to them.
    MoveWindow(frame, outer.left, outer.top, fixed + c.columns * l.track_width + 20 + border, outer.bottom - outer.top,
               TRUE);
    ui::testing::Pump();
    EXPECT_EQ(w.sw_visible_strips, c.visible);
    GetClientRect(frame, &inner);
    EXPECT_EQ(inner.right, fixed + c.columns * l.track_width) << "snapped to whole columns";
    EXPECT_EQ(m->area.sc_width, c.columns * l.track_width);
    EXPECT_EQ(m->master.sc_rect.left, masterLeft - (c.opened / (c.single ? 1 : 2) - c.columns) * l.track_width)
        << "the master stands beside the columns";
    EXPECT_TRUE(bar->sc_state & SCTRL_STATE_VISIBLE) << "some strips left out: the scroll row";
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.what);
      SctrlControl* target = SctrlFindControl(&m->area, s.id, kSctrlNoTrack, 0);
      ASSERT_NE(target, nullptr);
      ASSERT_TRUE(target->sc_state & SCTRL_STATE_VISIBLE);
      const int x = s.id == kScrollBarId ? (s.barAt < 0 ? target->sc_rect.right + s.barAt : target->sc_rect.left + s.barAt)
                                         : (target->sc_rect.left + target->sc_rect.right) / 2;
      ui::testing::Click(frame, POINT{x, (target->sc_rect.top + target->sc_rect.bottom) / 2});
      ui::testing::Pump();
      EXPECT_EQ(w.sw_first_strip, s.first);
      // The strips in view, in track order, from the area's left.
      for (int i = 0; i < 5; ++i) {
        SctrlControl* strip = m->strips[size_t(i)].get();
        const bool inView = i >= w.sw_first_strip && i < w.sw_first_strip + w.sw_visible_strips;
        EXPECT_EQ((strip->sc_state & SCTRL_STATE_VISIBLE) != 0, inView) << "strip " << i;
        if (inView) {
          EXPECT_EQ(strip->sc_rect.left,
                    m->area.sc_rect.left + (i - w.sw_first_strip) * (c.single ? l.track_width : l.track_width / 2))
              << "strip " << i;
        }
      }
    }
    // Wide again: every strip in view, no scroll row, no room to spare.
    GetWindowRect(frame, &outer);
    MoveWindow(frame, outer.left, outer.top, 2000, outer.bottom - outer.top, TRUE);
    ui::testing::Pump();
    EXPECT_EQ(w.sw_visible_strips, c.single ? 5 : 6);
    EXPECT_EQ(w.sw_first_strip, 0);
    EXPECT_FALSE(bar->sc_state & SCTRL_STATE_VISIBLE);
    GetClientRect(frame, &inner);
    EXPECT_EQ(inner.right, fixed + (c.single ? 5 : 3) * l.track_width);
    CloseProjectMixerFrame();
    DestroyProjectMixer(arr);
  }
  ResetMixerLayout();
}

// Made lower than the console, the frame zooms it: the console is drawn
// and read by the mouse at the height's scale, its columns counted at that
// scale (room for exactly two and a half pairs shows three, two and two
// fifths show two), the frame snapped to them; made as high as the
// console or more, it is drawn at its own size again.
TEST_F(MixerConsoleTest, AConsoleMadeLowerZoomsAndCountsItsColumnsAtThatScale) {
  sctrltest::WriteFile(skin_ / "mixer.ini", "[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\n");
  ForgetMixerPlacement();
  ProjektInfo* arr = Arrangement("zoom", 12);
  HWND frame = Open(arr);
  ASSERT_NE(frame, nullptr);
  ProjectMixer* m = GetProjectMixer(arr);
  SctrlWindow& w = m->window;
  // The console zooms as the program opens it (the fixture's other tests
  // click in skin pixels).
  w.sw_zoom_mode = 3;
  const MixerLayout& l = GetMixerLayout();
  ASSERT_GT(l.track_width, 0);
  const int fixed = w.sc_width - m->area.sc_width;
  const int available = w.sw_size[1];
  ASSERT_GT(available, 0);
  EXPECT_EQ(w.sw_scale_y, 1.0);
  RECT outer{}, inner{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &inner);
  const int borderX = (outer.right - outer.left) - inner.right;
  const int borderY = (outer.bottom - outer.top) - inner.bottom;
  const double half = 0.5;
  const int lowHeight = available / 2;
  const double scale = double(lowHeight) / available;
  const struct {
    const char* what;
    double pairs;  // room for this many pairs at the scale
    int visible;
  } cases[] = {
      {"two and a half pairs round up to three", 2.5, 6},
      {"two and two fifths round down to two", 2.4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int width = int(std::lround(scale * (fixed + c.pairs * l.track_width)));
    GetWindowRect(frame, &outer);
    MoveWindow(frame, outer.left, outer.top, width + borderX, lowHeight + borderY, TRUE);
    ui::testing::Pump();
    EXPECT_NEAR(w.sw_scale_x, half, 0.01);
    EXPECT_EQ(w.sw_scale_y, w.sw_scale_x);
    EXPECT_EQ(w.sw_visible_strips, c.visible);
    GetClientRect(frame, &inner);
    EXPECT_NEAR(inner.right, scale * (fixed + c.visible / 2 * l.track_width), 1.0) << "snapped to whole columns";
    EXPECT_NEAR(inner.bottom, lowHeight, 1.0);
  }
  // The mouse is read at the scale: the right arrow, where it is drawn,
  // scrolls by a pair.
  SctrlControl* right = SctrlFindControl(&m->area, kScrollRightId, kSctrlNoTrack, 0);
  ASSERT_NE(right, nullptr);
  ASSERT_TRUE(right->sc_state & SCTRL_STATE_VISIBLE);
  const int first = w.sw_first_strip;
  ui::testing::Click(frame, POINT{int((right->sc_rect.left + right->sc_rect.right) / 2 * w.sw_scale_x),
                                  int((right->sc_rect.top + right->sc_rect.bottom) / 2 * w.sw_scale_y)});
  ui::testing::Pump();
  EXPECT_EQ(w.sw_first_strip, first + 2);
  // A double click on the caption shows it at its own size, the same
  // strips in view; a second one zooms it back to the scale it had.
  const double zoomed = w.sw_scale_y;
  const int inView = w.sw_visible_strips;
  for (const double expected : {1.0, zoomed}) {
    SendMessage(frame, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    ui::testing::Pump();
    EXPECT_NEAR(w.sw_scale_y, expected, 0.005);
    GetClientRect(frame, &inner);
    EXPECT_NEAR(inner.bottom, available * expected, 1.0);
    EXPECT_EQ(w.sw_visible_strips, inView);
    EXPECT_NEAR(inner.right, expected * (fixed + inView / 2 * l.track_width), 1.0);
  }
  EXPECT_EQ(w.sw_first_strip, first + 2) << "the view stays where it was scrolled";
  // Kept zoomed with the arrangement: its mixer made anew (the arrangement
  // opened again) opens at the kept place, drawn at the kept scale.
  RECT zoomedClient{};
  GetClientRect(frame, &zoomedClient);
  CloseProjectMixerFrame();
  DestroyProjectMixer(arr);
  ForgetMixerPlacement();
  frame = Open(arr);
  ASSERT_NE(frame, nullptr);
  m = GetProjectMixer(arr);
  SctrlWindow& again = m->window;
  again.sw_zoom_mode = 3;
  EXPECT_NEAR(again.sw_scale_y, zoomed, 0.005);
  EXPECT_EQ(again.sw_scale_x, again.sw_scale_y);
  GetClientRect(frame, &inner);
  EXPECT_EQ(inner.bottom, zoomedClient.bottom);
  SendMessage(frame, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  ui::testing::Pump();
  EXPECT_EQ(again.sw_scale_y, 1.0) << "the caption's double click shows it at its own size";
  // As high as the console or higher: its own size again.
  GetWindowRect(frame, &outer);
  MoveWindow(frame, outer.left, outer.top, fixed + 2 * l.track_width + borderX, available + 40 + borderY, TRUE);
  ui::testing::Pump();
  EXPECT_EQ(again.sw_scale_y, 1.0);
  GetClientRect(frame, &inner);
  EXPECT_EQ(inner.bottom, available);
  EXPECT_EQ(inner.right, fixed + 2 * l.track_width);
  CloseProjectMixerFrame();
  DestroyProjectMixer(arr);
  ResetMixerLayout();
}

// An arrangement whose console was narrowed and scrolled shows it so
// again when its mixer is made anew (the arrangement opened again), also
// where the frame's saved place is not taken: the strip area at the saved
// width, the same first strip, the scroll row.
TEST_F(MixerConsoleTest, ANarrowedScrolledViewComesBackAtItsWidth) {
  sctrltest::WriteFile(skin_ / "mixer.ini", "[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\ntracks_single=1\ntrack_width=60\n");
  ForgetMixerPlacement();
  ProjektInfo* arr = Arrangement("kept", 4);
  HWND frame = Open(arr);
  ASSERT_NE(frame, nullptr);
  ProjectMixer* m = GetProjectMixer(arr);
  const int fixed = m->window.sc_width - m->area.sc_width;
  RECT outer{}, inner{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &inner);
  MoveWindow(frame, outer.left, outer.top, fixed + 2 * 60 + (outer.right - outer.left - inner.right),
             outer.bottom - outer.top, TRUE);
  ui::testing::Pump();
  ASSERT_EQ(m->window.sw_visible_strips, 2);
  ASSERT_EQ(ScrollMixerTo(arr, 2), 1);
  CloseProjectMixerFrame();
  DestroyProjectMixer(arr);
  ForgetMixerPlacement();
  // A skin of another height since: the saved frame place is dropped, the
  // view is not.
  sctrltest::WriteFile(skin_ / "mixer.ini",
                       "[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\ntracks_single=1\ntrack_width=60\nmixer_height=500\n");
  frame = Open(arr);
  ASSERT_NE(frame, nullptr);
  m = GetProjectMixer(arr);
  EXPECT_EQ(m->window.sw_visible_strips, 2);
  EXPECT_EQ(m->window.sw_first_strip, 2);
  EXPECT_EQ(m->area.sc_width, 2 * 60) << "two columns, as saved";
  EXPECT_EQ(m->master.sc_rect.left, m->area.sc_rect.right) << "the master beside them";
  SctrlControl* bar = SctrlFindControl(&m->area, kScrollBarId, kSctrlNoTrack, 0);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->sc_state & SCTRL_STATE_VISIBLE);
  EXPECT_TRUE(m->strips[2]->sc_state & SCTRL_STATE_VISIBLE);
  EXPECT_FALSE(m->strips[0]->sc_state & SCTRL_STATE_VISIBLE);
}

// The fader's edit takes dB: on the curve the fader moves there; from 6 to
// 40 dB the track's volume is set above the curve's top, the fader at the
// top showing it; other texts leave the fader and the track alone. Each
// change is one undo step.
TEST_F(MixerConsoleTest, AVolumeTypedInDecibelsSetsTheTrack) {
  const struct {
    const char* typed;
    bool changes;
    double db;  // of the track afterwards
    const char* shown;
  } cases[] = {{"-6", true, -6.0, "-6.0"},   {"-12.5", true, -12.5, "-12.5"}, {"0", true, 0.0, "0.0"},
               {"12", true, 12.0, "12.0"},    {"40", true, 40.0, "40.0"},      {"40.5", false, 0, nullptr},
               {"abc", false, 0, nullptr},    {"", false, 0, nullptr},         {"nan", false, 0, nullptr},
               {"-200", true, -100.0, "off"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ProjektInfo* arr = Arrangement("typed", 2);
    ASSERT_NE(arr, nullptr);
    HWND frame = Open(arr);
    ASSERT_NE(frame, nullptr);
    SctrlSlider* fader = SctrlAsSlider(SctrlFindControl(&GetProjectMixer(arr)->window, 200, 1, 0));
    ASSERT_NE(fader, nullptr);
    ASSERT_TRUE(BeginInPlaceEdit(fader));
    char opened[32] = {};
    GetWindowText(fader->sc_window->sw_edit_hwnd, opened, sizeof opened);
    EXPECT_STREQ(opened, "0.00") << "the edit opens on the dB the box shows";
    EndInPlaceEdit(fader, false);
    DragFader(frame, arr, 1, 69);
    const int32_t before = Track(arr, 1)->si_MixSettings.volume;
    const double valueBefore = fader->sc_value;
    const int stepsBefore = arr->pi_UndoCount;
    ASSERT_TRUE(BeginInPlaceEdit(fader));
    SetWindowText(fader->sc_window->sw_edit_hwnd, c.typed);
    EndInPlaceEdit(fader, true);
    ui::testing::Pump();
    const int32_t after = Track(arr, 1)->si_MixSettings.volume;
    if (!c.changes) {
      EXPECT_EQ(after, before);
      EXPECT_DOUBLE_EQ(fader->sc_value, valueBefore);
      EXPECT_EQ(arr->pi_UndoCount, stepsBefore);
    } else {
      EXPECT_NEAR(VolumeWordToDb(after), c.db, 0.01);
      EXPECT_EQ(fader->sc_value, c.db >= 6.0 ? 1.0 : DbToFaderPosition(c.db));
      SctrlFormatValueText(fader, 0);
      EXPECT_STREQ(fader->sc_value_text, c.shown);
      EXPECT_EQ(arr->pi_UndoCount - stepsBefore, 1);
      (void)UndoProjektStep(arr, 0);
      EXPECT_EQ(Track(arr, 1)->si_MixSettings.volume, before) << "Undo takes back the typed volume";
    }
    CloseProjectMixerFrame();
  }
}

// A strip knob's edit opens on what its box shows and takes a value in
// those units (dB, the pan's side level), not a knob position; a value
// beyond the knob's range or no number leaves the knob as it was.
TEST_F(MixerConsoleTest, AValueTypedIntoAKnobIsInTheUnitsItsBoxShows) {
  const struct {
    int id, column;
    const char* typed;
    const char* opened;  // the edit's text on a knob at its default
    double position;     // afterwards; -1 the knob unchanged
  } cases[] = {
      {203, 1, "6", "0.00", 0.65},    {203, 1, "-20", "0.00", 0.0},   {203, 1, "20.5", "0.00", -1},
      {203, 1, "0.25", "0.00", 0.50625}, {203, 1, "abc", "0.00", -1}, {201, 0, "-6.0206", "0.00", 0.25},
      {201, 0, "90", "0.00", 1.0},     {201, 0, "91", "0.00", -1},     {207, 0, "-12", "0.00", 0.0},
      {207, 0, "6", "0.00", 0.75},     {207, 0, "13", "0.00", -1},
      // (With no bus after the track a send snaps back to 0 in any case.)
      {202, 0, "7", "-40.00", -1},     {202, 0, "nan", "-40.00", -1},
      // EQ frequency in Hz (10 Hz .. 25.1 kHz) and Q (0.1 .. 10).
      {208, 1, "250", "1000.00", 0.4111588}, {208, 1, "10", "1000.00", 0.0},
      {208, 1, "25000", "1000.00", 0.9993941}, {208, 1, "9", "1000.00", -1},
      {208, 1, "26000", "1000.00", -1}, {208, 1, "abc", "1000.00", -1},
      {209, 1, "2", "1.00", 0.6505150}, {209, 1, "0.1", "1.00", 0.0},  {209, 1, "10", "1.00", 1.0},
      {209, 1, "0.09", "1.00", -1},     {209, 1, "11", "1.00", -1},    {209, 1, "x", "1.00", -1},
      // Dynamics ratio (1..11), distortion amount (-100..100), delay percent.
      {205, 0, "3", "1.00", 0.2},       {205, 0, "11", "1.00", 1.0},   {205, 0, "0.5", "1.00", -1},
      {205, 0, "12", "1.00", -1},       {205, 0, "off", "1.00", -1},   {197, 0, "50", "0.00", 0.75},
      {197, 0, "-100", "0.00", 0.0},    {197, 0, "100", "0.00", 1.0},  {197, 0, "-101", "0.00", -1},
      {197, 0, "101", "0.00", -1},      {204, 0, "25", "100.00", 0.25}, {204, 0, "0", "100.00", 0.0},
      {204, 0, "-1", "100.00", -1},     {204, 0, "101", "100.00", -1}, {204, 0, "off", "100.00", -1},
  };
  // The frequency and Q knobs are on the strip only when the skin has them.
  sctrltest::WriteFile(skin_ / "mixer.ini",
                       "[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\n"
                       "[VOLUME_FADER]\ntrack=2\nbbox=12,30,+16,300\nbitmap0=body.bmp\nbitmap1=thumb.bmp\n"
                       "[EQFREQ_KNOB]\nbbox=2,340,+20,20\n[EQQ_KNOB]\nbbox=2,370,+20,20\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
    ProjektInfo* arr = Arrangement("typedknob", 2);
    ASSERT_NE(arr, nullptr);
    HWND frame = Open(arr);
    ASSERT_NE(frame, nullptr);
    SctrlSlider* knob = SctrlAsSlider(SctrlFindControl(&GetProjectMixer(arr)->window, c.id, 0, c.column));
    ASSERT_NE(knob, nullptr);
    const double before = knob->sc_value;
    ASSERT_TRUE(BeginInPlaceEdit(knob));
    char opened[32] = {};
    GetWindowText(knob->sc_window->sw_edit_hwnd, opened, sizeof opened);
    EXPECT_STREQ(opened, c.opened);
    SetWindowText(knob->sc_window->sw_edit_hwnd, c.typed);
    EndInPlaceEdit(knob, true);
    ui::testing::Pump();
    EXPECT_NEAR(knob->sc_value, c.position < 0 ? before : c.position, 1e-5);
    if (c.id == 201 && c.position >= 0) {
      EXPECT_NEAR(Track(arr, 0)->si_MixSettings.pan, PanPositionToWord(c.position), 1) << "the track's pan follows";
    }
    CloseProjectMixerFrame();
  }
}

// A skin description whose window numbers are damaged: the console still
// opens at a size a window has, with its strips.
TEST_F(MixerConsoleTest, ASkinOfAbsurdSizesStillOpensAConsoleOfAWindowsSize) {
  const char* const dialogs[] = {"mixer_height=2000000000\n", "track_width=2000000000\n", "track_width=-120\n",
                                 "head_width=-2000000000\nmaster_width=-2000000000\n", "mixer_height=-5\n",
                                 "track_width=0\n"};
  int n = 0;
  for (const char* dialog : dialogs) {
    SCOPED_TRACE(dialog);
    ResetMixerLayout();
    const std::string text = std::string("[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\n") + dialog +
                             "[VOLUME_FADER]\ntrack=2\nbbox=12,30,+16,300\nbitmap0=body.bmp\n";
    sctrltest::WriteFile(skin_ / "mixer.ini", text);
    // The program reads the skin's layout before it makes a console.
    (void)ReadSkinDescription(nullptr, nullptr, text.data(), text.size(), 1);
    ProjektInfo* arr = Arrangement(("absurd" + std::to_string(n++)).c_str(), 4);
    ASSERT_NE(arr, nullptr);
    HWND frame = Open(arr);
    ASSERT_NE(frame, nullptr);
    RECT r{};
    GetWindowRect(frame, &r);
    EXPECT_GT(r.right - r.left, 0);
    EXPECT_LE(r.right - r.left, 16384);
    EXPECT_GT(r.bottom - r.top, 0);
    EXPECT_LE(r.bottom - r.top, 16384);
    UpdateWindow(frame);
    ui::testing::Pump();
    EXPECT_EQ(GetProjectMixer(arr)->window.sw_strip_count, 4);
    CloseProjectMixerFrame();
  }
}

// The strip's pan and gain knobs, dragged or turned by the wheel: each move
// is one undo step, and Undo takes back that move and no more.
// The strip's other knobs too: the dynamics and delay knobs and the
// equaliser's, whose wheel notches changed the mix without a step.
TEST_F(MixerConsoleTest, AStripKnobDraggedOrWheeledIsOneUndoStep) {
  sctrltest::WriteFile(skin_ / "mixer.ini",
                       "[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\n"
                       "[VOLUME_FADER]\ntrack=2\nbbox=12,30,+16,300\nbitmap0=body.bmp\nbitmap1=thumb.bmp\n"
                       "[PAN_KNOB]\ntrack=2\nbbox=10,340,+24,24\n[GAIN_FADER]\ntrack=2\nbbox=10,380,+24,24\n"
                       "[DYN_KNOB]\ntrack=2\nbbox=10,420,+24,24\n"
                       "[DELAY_KNOB]\ntrack=2\nbbox=10,500,+24,24\n"
                       "[EQ_KNOB]\ntrack=2\ncolumn=0\nbbox=40,340,+24,24\n"
                       "[EQFREQ_KNOB]\ntrack=2\ncolumn=0\nbbox=40,380,+24,24\n");
  // wheel: 0 a drag upwards, else the notch (120 up, -120 down).
  const struct {
    const char* what;
    int id;
    int wheel;
  } cases[] = {{"pan dragged", 201, 0},       {"pan wheeled", 201, 120},    {"gain dragged", 207, 0},
               {"gain wheeled", 207, 120},    {"dynamics dragged", 205, 0}, {"dynamics wheeled", 205, 120},
               {"delay wheeled", 204, -120},  {"eq gain dragged", 203, 0},  {"eq gain wheeled", 203, 120},
               {"eq frequency wheeled", 208, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* arr = Arrangement("knobs", 2);
    ASSERT_NE(arr, nullptr);
    HWND frame = Open(arr);
    ASSERT_NE(frame, nullptr);
    SctrlControl* knob = SctrlFindControl(&GetProjectMixer(arr)->window, c.id, 1, 0);
    ASSERT_NE(knob, nullptr);
    ASSERT_EQ(knob->sc_width, 24) << "placed by the skin";
    const POINT centre{knob->sc_rect.left + 12, knob->sc_rect.top + 12};
    auto word = [&]() -> double {
      const TrackMixSettings& m = Track(arr, 1)->si_MixSettings;
      switch (c.id) {
        case 201: return m.pan;
        case 207: return m.gain;
        case 205: return m.dynamics.Ratio;
        case 204: return m.echo.wet;
        case 203: return m.eq.bands[0].gain;
        default: return m.eq.bands[0].frequency;
      }
    };
    ui::testing::Advance(1000);
    ui::testing::Click(frame, centre);  // the focus; a press in place moves nothing
    const double before = word();
    const int stepsBefore = arr->pi_UndoCount;
    ASSERT_EQ(stepsBefore, arr->pi_UndoCount);
    ui::testing::Advance(1000);
    if (c.wheel) SendMessage(frame, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(c.wheel))), 0);
    else ui::testing::Drag(frame, centre, POINT{centre.x, centre.y - 30});
    ui::testing::Pump();
    ASSERT_NE(word(), before) << "the knob did not move";
    EXPECT_EQ(arr->pi_UndoCount - stepsBefore, 1);
    (void)UndoProjektStep(arr, 0);
    EXPECT_EQ(word(), before) << "Undo did not take back the move";
    CloseProjectMixerFrame();
  }
}

// A console closed and then its mixer destroyed (its arrangement closed)
// leaves nothing of it for the other skinned windows: a window of its own
// kind opens its edit afterwards, which looks through every registered
// window (a freed one there is read by the sanitized build).
TEST_F(MixerConsoleTest, AMixerGoneAfterItsConsoleClosedLeavesNoWindowBehind) {
  ProjektInfo* arr = Arrangement("gone", 2);
  ASSERT_NE(Open(arr), nullptr);
  CloseProjectMixerFrame();
  DestroyProjectMixer(arr);
  ASSERT_EQ(GetProjectMixer(arr), nullptr);
  auto* window = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
  SctrlInitControl(window, SCTRL_WINDOW, 0, 0, 200, 160);
  SctrlWindowEntry entry;
  RegisterSctrlWindow(&entry, 7, window);
  SctrlSlider* fader = SctrlAsSlider(SctrlCreateControl(window, SCTRL_FADER, 10, 10, 20, 130));
  SctrlSetValueBox(fader, 0, 142, 30, RGB(255, 255, 255));
  HWND frame = CreateSctrlFrame(window, false, false, "other", nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(BeginInPlaceEdit(fader));
  EndInPlaceEdit(fader, false);
  DestroyWindow(frame);
  UnregisterSctrlWindow(&entry);
  SctrlDestroyControl(window);
}

// Closed by any means, the console opens again where it stood, at its
// size; its faders follow a volume changed elsewhere (Undo, the track
// head) unless the mouse holds them.
TEST_F(MixerConsoleTest, ItReopensInItsPlaceAndFollowsTheTracks) {
  ProjektInfo* arr = Arrangement("place", 2);
  HWND frame = Open(arr);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(IsMixerWindowOpen());
  EXPECT_EQ(GetShownMixerProject(), arr);
  MoveWindow(frame, 300, 210, 640, 500, TRUE);
  ui::testing::Pump();
  RECT placed{};
  GetWindowRect(frame, &placed);
  DestroyWindow(frame);  // its close box
  ui::testing::Pump();
  EXPECT_FALSE(IsMixerWindowOpen());
  EXPECT_EQ(GetShownMixerProject(), nullptr);
  frame = Open(arr);
  ASSERT_NE(frame, nullptr);
  RECT again{};
  GetWindowRect(frame, &again);
  EXPECT_EQ(again.left, placed.left);
  EXPECT_EQ(again.top, placed.top);
  EXPECT_EQ(again.right - again.left, placed.right - placed.left);
  EXPECT_EQ(again.bottom - again.top, placed.bottom - placed.top);

  Track(arr, 1)->si_MixSettings.volume = DbToVolumeWord(-8);
  EXPECT_EQ(RefreshMixerFaders(arr), 1);
  EXPECT_NEAR(SctrlAsSlider(SctrlFindControl(&GetProjectMixer(arr)->window, 200, 1, 0))->sc_value, DbToFaderPosition(-8),
              1e-4);
  EXPECT_EQ(RefreshMixerFaders(arr), 0) << "a fader that gives the word stays";
}

// The place kept in an arrangement file is the user's, or a damaged one:
// a place of no size, of an absurd size or off the desktop opens the
// console where it would open anyway, with its caption on the desktop.
TEST_F(MixerConsoleTest, AKeptPlaceOfAbsurdSizeOrOffTheDesktopIsNotTaken) {
  struct Case {
    const char* what;
    RECT place;
    bool taken;
  };
  const Case cases[] = {
      {"the user's place", {300, 210, 940, 710}, true},
      {"right and left past what a number holds apart", {-2000000000, 100, 2000000000, 600}, false},
      {"far below and right of the desktop", {50000, 50000, 50640, 50500}, false},
      {"caption above the desktop", {300, -4000, 940, -3500}, false},
      {"no width", {300, 210, 300, 710}, false},
  };
  const RECT work = GetDesktopWorkArea();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetMixerPlacement();
    ProjektInfo* arr = Arrangement(("placed" + std::to_string(n++)).c_str(), 2);
    ASSERT_NE(CreateProjectMixer(arr), nullptr);
    MasterMixState* ms = GetMasterMixState(arr, true);
    ASSERT_NE(ms, nullptr);
    MixerViewState v;
    v.flags = 1;
    v.visible_plus_one = 3;
    v.mixer_height = GetMixerLayout().mixer_height;
    v.scale_y = 1.0f;
    const int32_t words[11] = {44, 0, 1, 0, 0, 0, 0, c.place.left, c.place.top, c.place.right, c.place.bottom};
    std::copy(std::begin(words), std::end(words), v.placement);
    const std::vector<uint8_t> bytes = WriteMixerViewState(v);
    std::memcpy(ms->busRecords[0].data(), bytes.data(), 72);
    ms->hasBusRecords = true;
    HWND frame = Open(arr);
    ASSERT_NE(frame, nullptr);
    RECT r{};
    GetWindowRect(frame, &r);
    if (c.taken) {
      EXPECT_EQ(r.left, c.place.left);
      EXPECT_EQ(r.top, c.place.top);
      EXPECT_EQ(r.right - r.left, c.place.right - c.place.left);
    } else {
      EXPECT_GT(r.right - r.left, 100);
      EXPECT_LT(r.right - r.left, 20000);
      EXPECT_LT(r.bottom - r.top, 20000);
      EXPECT_EQ(TitleBarOffScreen(r, work), 0) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }
    CloseProjectMixerFrame();
    ui::testing::Pump();
  }
}

// An arrangement closed under its console takes the console along; its
// mixer goes when the next one opens, and a new project at the same
// address gets a mixer of its own.
TEST_F(MixerConsoleTest, AClosedArrangementsConsoleGoes) {
  ProjektInfo* arr = Arrangement("gone", 2);
  ASSERT_NE(Open(arr), nullptr);
  ProjectMixer* m = GetProjectMixer(arr);
  ASSERT_TRUE(IsMixerProjectOpen(m));
  (void)CloseProjekt(arr, 0);
  made_.clear();
  // The console sees it on its own within a few of its ticks.
  for (int i = 0; i < 10 && IsMixerWindowOpen(); ++i) {
    ui::testing::Advance(100);
    ui::testing::Pump();
  }
  EXPECT_FALSE(IsMixerWindowOpen());
  EXPECT_FALSE(CloseMixerOfClosedProject()) << "nothing left to close";
  DestroyMixersOfClosedProjects();
  EXPECT_EQ(GetProjectMixer(arr), nullptr);
  ProjektInfo* next = Arrangement("next", 3);
  ASSERT_NE(Open(next), nullptr);
  EXPECT_EQ(GetProjectMixer(next)->window.sw_strip_count, 3);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The designer: Ctrl tapped twice and M switch the console into design
// mode, Ctrl+Right moves the focused fader by a pixel, and Ctrl+Home
// writes the moved place back into the skin the console was read from.
TEST_F(MixerConsoleTest, TheDesignersSaveWritesTheMovedFaderIntoTheSkin) {
  ProjektInfo* arr = Arrangement("design", 2);
  HWND frame = Open(arr);
  ASSERT_NE(frame, nullptr);
  ProjectMixer* m = GetProjectMixer(arr);
  SctrlControl* fader = SctrlFindControl(&m->window, 200, 0, 0);
  ASSERT_NE(fader, nullptr);
  ui::testing::Click(frame, POINT{fader->sc_rect.left + 5, fader->sc_rect.top + 150});
  ASSERT_EQ(m->window.sw_focus, fader);
  SetFocus(frame);
  for (int tap = 0; tap < 2; ++tap) {
    ui::testing::KeyDown(VK_CONTROL);
    ui::testing::Advance(30);
    ui::testing::KeyUp(VK_CONTROL);
    ui::testing::Advance(30);
  }
  ui::testing::Advance(100);
  ui::testing::Key('M');
  ASSERT_TRUE(m->window.sw_mode & 0x20) << "design mode";
  ui::testing::Key(VK_RIGHT, ui::testing::kCtrl);
  EXPECT_EQ(fader->sc_rect.left, 40 + 12 + 1);
  ui::testing::Key(VK_HOME, ui::testing::kCtrl);
  std::ifstream in(skin_ / "mixer.ini");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[VOLUME_FADER]\ntrack=    0\nbbox=   13,  30,  29, 330\n"), std::string::npos) << text.str();

  // A skin that cannot be written (here its work file's place is taken by a
  // folder) keeps its old text, and the user is told which file.
  const std::string before = text.str();
  std::filesystem::create_directory(skin_ / "mixer.ini.new");
  ui::testing::Key(VK_RIGHT, ui::testing::kCtrl);
  const size_t asked = Messages().size();
  ui::testing::Key(VK_HOME, ui::testing::kCtrl);
  ASSERT_EQ(Messages().size(), asked + 1);
  EXPECT_EQ(Messages().back(), "The file\n" + skin_.string() + "/mixer.ini\ncannot be written!");
  std::ifstream again(skin_ / "mixer.ini");
  std::stringstream kept;
  kept << again.rdbuf();
  EXPECT_EQ(kept.str(), before);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A new mixer skin makes the console again from it: the faders stand where
// the new skin puts them, and the view the user left (a hidden section)
// stays.
TEST_F(MixerConsoleTest, ANewSkinRebuildsTheConsoleKeepingItsView) {
  ProjektInfo* arr = Arrangement("reskin", 2);
  HWND frame = Open(arr);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(OnSectionHideButton(arr, 421, true), 1);
  const std::filesystem::path other = sctrltest::MakeTempFolder("mixer-other-skin");
  for (const char* name : {"back.bmp", "body.bmp", "thumb.bmp"}) {
    std::error_code ec;
    std::filesystem::copy_file(skin_ / name, other / name, ec);
  }
  sctrltest::WriteFile(other / "mixer.ini",
                       "[dialog]\nbitmap0=back.bmp\nbackgroundmode=tiled\n"
                       "[VOLUME_FADER]\ntrack=2\nbbox=20,130,+16,300\nbitmap0=body.bmp\nbitmap1=thumb.bmp\n");
  HWND again = ReloadMixerSkin(other.string(), nullptr);
  ASSERT_NE(again, nullptr);
  ProjectMixer* m = GetProjectMixer(arr);
  ASSERT_NE(m, nullptr);
  SctrlControl* fader = SctrlFindControl(&m->window, 200, 0, 0);
  ASSERT_NE(fader, nullptr);
  EXPECT_EQ(fader->sc_rect.left, 40 + 20) << "placed by the new skin";
  EXPECT_TRUE(m->window.sw_mode & 0x2) << "the AUX section stays hidden";
  EXPECT_EQ(GetShownMixerProject(), arr);
  CloseProjectMixerFrame();
  EXPECT_EQ(ReloadMixerSkin(other.string(), nullptr), nullptr) << "no console open: none opens";
  // The mixers the new skin freed are named by no registered window any
  // more: a message to any skinned frame (the tools window's) walks them.
  EXPECT_EQ(GetProjectMixer(arr), nullptr);
  EXPECT_EQ(FindSctrlWindowEntryByKind(1), nullptr) << "the console's entry outlives its window";
  std::error_code ec;
  std::filesystem::remove_all(other, ec);
}

}  // namespace
}  // namespace rx
