// The project window as the user first sees it, compared pixel for pixel
// with its recorded picture: the ruler and its scale, the markers, the
// lanes with their buttons, the track headers with their sliders and
// switches, the objects and the wave, the range and the time fields below
// the panes. A slip in any of them (a colour not set, a row left out, an
// edge one pixel off) shows as a changed picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/import/sampledata.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/projects.h"
#include "engine/storage/pagecache.h"
#include "engine/services/cd_markers.h"
#include "engine/services/edit_markers.h"
#include "engine/tests/edit_object_util.h"
#include "guikit/skin/skin_elements.h"
#include "guikit/tests/recorded_picture.h"
#include "shell/tests/view_mouse_fixture.h"
#include "engine/edit/object_queries.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/markers.h"
#include "shell/view/track_switches.h"

namespace rx {
namespace {

class ProjectViewPictures : public viewtest::ViewMouseTest {
 protected:
  // The tool mode is the program's, not the window's: a test before this
  // one may have left another chosen.
  void SetUp() override {
    ViewMouseTest::SetUp();
    savedToolMode_ = GetToolModeIndex();
    SetToolModeIndex(0);
  }
  void TearDown() override {
    SetToolModeIndex(savedToolMode_);
    ViewMouseTest::TearDown();
  }
  int savedToolMode_ = 0;
  // A sine of `period` frames at a third of full scale on every channel,
  // each channel a quarter period later than the one before, so that they
  // differ.
  static void Sine(ProjektInfo* p, int period) {
    SampleInfo* s = GetProjektSample(p, 0);
    ASSERT_NE(s, nullptr);
    const int channels = std::max<int>(s->si_Channels, 1);
    std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
    for (size_t i = 0; i < v.size(); ++i) {
      const double frame = static_cast<double>(i / channels), channel = static_cast<double>(i % channels);
      v[i] = static_cast<int16_t>(11000 * std::sin(2 * M_PI * (frame / period + channel / 4.0)));
    }
    ASSERT_TRUE(WriteSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
    (void)WriteAllPagesForSI(p, s, 0);
  }
  void Picture(CVel4View* view, const std::string& name) {
    view->RunLayout();
    ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(view->m_hWnd);
    viewtest::ut::Pump();
    recordedpicture::ExpectRecordedPicture(view->m_hWnd, "shell/tests", name);
  }
};

// An arrangement of three tracks: objects on two of them, a range, numbered
// and named markers, the second track current with its volume and pan off
// the middle.
TEST_F(ProjectViewPictures, AnArrangementWithObjectsMarkersAndARange) {
  ProjektInfo* src = Wave("source", 60000);
  Sine(src, 3000);
  ProjektInfo* vip = Arrangement("picture", 3, 44100, 400000);
  ASSERT_NE(edittest::PlaceObject(vip, src, 0, 20000, 0, 60000, false), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, src, 2, 150000, 10000, 60000, true), nullptr);
  ASSERT_NE(SetMarker(vip, 1, 90000), nullptr);
  ASSERT_NE(SetMarker(vip, 2, 260000), nullptr);
  ASSERT_NE(AddNamedMarker(vip, "Verse", 330000), nullptr);
  vip->pi_RangeInfo.ri_Left = 120000;
  vip->pi_RangeInfo.ri_Right = 210000;
  vip->pi_CurrentTrack = 1;
  SampleInfo* second = GetTrackByIndex(vip, 1);
  second->si_MixSettings.volume = 16384;
  second->si_MixSettings.pan = -20000;
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 3;
  CVel4View* view = Show(vip, 640, 420);
  ShowSection(vip, 0, 400000);
  Picture(view, "arrangement");
}

// A stereo wave shown whole and zoomed in on its middle, with a range and a
// marker: the two channels' curves, the ruler's finer scale when zoomed.
TEST_F(ProjectViewPictures, AStereoWaveWholeAndZoomedIn) {
  ProjektInfo* wave = WaveWindow(88200, 2);
  Sine(wave, 4410);
  ASSERT_NE(SetMarker(wave, 1, 30000), nullptr);
  wave->pi_RangeInfo.ri_Left = 44100;
  wave->pi_RangeInfo.ri_Right = 66150;
  CVel4View* view = Show(wave, 560, 360);
  ShowSection(wave, 0, 88200);
  Picture(view, "wave-whole");
  ShowSection(wave, 40000, 50000);
  Picture(view, "wave-zoomed");
}

// The switches and curves of the tracks: the volume and pan envelopes shown
// with points above and below the middle, a muted track, CD markers along
// the ruler, and the lanes of four tracks of which the view shows three.
TEST_F(ProjectViewPictures, EnvelopesSwitchesAndCdMarkersOfAnArrangement) {
  ProjektInfo* vip = Arrangement("curves", 4, 44100, 400000);
  SampleInfo* first = GetTrackByIndex(vip, 0);
  SampleInfo* second = GetTrackByIndex(vip, 1);
  first->si_MixFlags |= kTrackVolumeEnvelopeShown;
  ASSERT_NE(AddTrackEnvelopePoint(first, 100000, -20000, 0, kEnvVolume, true), nullptr);
  ASSERT_NE(AddTrackEnvelopePoint(first, 300000, 20000, 0, kEnvVolume, true), nullptr);
  second->si_MixFlags |= kTrackPanEnvelopeShown | kTrackMuted;
  ASSERT_NE(AddTrackEnvelopePoint(second, 50000, 15000, 0, kEnvPan, true), nullptr);
  ASSERT_NE(AddTrackEnvelopePoint(second, 350000, -15000, 0, kEnvPan, true), nullptr);
  for (int64_t at : {0, 140000, 280000}) ASSERT_NE(AddCdMarker(vip, at, 0, ""), nullptr);
  vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = 200000;
  vip->pi_CurrentTrack = 2;
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 3;
  CVel4View* view = Show(vip, 600, 400);
  ShowSection(vip, 0, 400000);
  Picture(view, "curves");
}

}  // namespace
}  // namespace rx
