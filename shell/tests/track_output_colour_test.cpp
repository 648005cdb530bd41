// The output field of a track header routed into a submix bus names the bus
// track in a wide box and is drawn in that track's colour; without a colour,
// or without room for the name, it stays in the plain text colour.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "engine/services/project_engine.h"
#include "platform/ui/testing/harness.h"
#include "shell/services/project_view.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/header_buttons.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/track_header_values.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

namespace ut = ui::testing;

constexpr COLORREF kBusRed = 0x0000C0;  // RGB(192, 0, 0)

class TrackOutputColourTest : public viewtest::ViewMouseTest {
 protected:
  void SetUp() override {
    viewtest::ViewMouseTest::SetUp();
    vip_ = Arrangement("buses", 3, 44100, 400000);
    while (vip_->pi_Mode < 3) ASSERT_NE(CreateTrackLike(vip_, GetTrackByIndex(vip_, 0)), nullptr);
    vip_->pi_VisibleStartChannels[0] = 0;
    vip_->pi_VisibleEndChannels[0] = 3;
    bus_ = GetTrackByIndex(vip_, 2);
    bus_->si_TrackFlags |= kBusSubmix;
    std::snprintf(bus_->si_TrackName, sizeof bus_->si_TrackName, "%s", "Drums");
    track_ = GetTrackByIndex(vip_, 0);
    track_->si_TrackFlags |= kBusToSubmix;
    track_->si_OutputNumber = 2;
    ASSERT_EQ(GetTrackSubmixTarget(nullptr, track_), 3);
  }
  // The pixels of `colour` inside the track's output field as the window shows it.
  int InkInOutputField(CVel4View* view, COLORREF colour) {
    view->RunLayout();
    ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ut::Pump();
    const ViewButton& b = GetTrackHeaderButtons(vip_, track_)[kHbOutput];
    EXPECT_GT(b.height, 0);
    const QImage shot = ut::Snapshot(view->m_hWnd);
    ut::SaveSnapshot(shot, "track_output_colour");
    int n = 0;
    for (int y = b.y + 1; y < b.y + b.height - 1; ++y)
      for (int x = b.x + 1; x < b.x + b.width - 1; ++x) n += ut::PixelAt(shot, x, y) == colour ? 1 : 0;
    return n;
  }
  ProjektInfo* vip_ = nullptr;
  SampleInfo* bus_ = nullptr;
  SampleInfo* track_ = nullptr;
};

TEST_F(TrackOutputColourTest, TheBusNameTakesTheBusTracksColour) {
  struct Case {
    const char* what;
    int32_t busColour;
    int boxWidth;
    int32_t wantColour;
  } cases[] = {
      {"wide box, coloured bus", static_cast<int32_t>(kBusRed), 31, static_cast<int32_t>(kBusRed)},
      {"no room for the name", static_cast<int32_t>(kBusRed), 30, -1},
      {"a bus without a colour", -1, 31, -1},
      {"black is a colour", 0, 31, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bus_->si_Colour = c.busColour;
    int32_t colour = 12345;
    (void)TrackOutputLabel(track_, c.boxWidth, vip_, &colour);
    EXPECT_EQ(colour, c.wantColour);
  }
  // A track on a device: the plain colour whatever the bus has.
  track_->si_TrackFlags &= ~kBusToSubmix;
  track_->si_OutputNumber = 0;
  int32_t colour = 12345;
  (void)TrackOutputLabel(track_, 200, vip_, &colour);
  EXPECT_EQ(colour, -1);
  EXPECT_EQ(GetTrackByIndex(vip_, 1)->si_Colour, -1) << "a new track has no colour";
}

TEST_F(TrackOutputColourTest, TheHeaderDrawsTheLabelInTheBusColour) {
  bus_->si_Colour = static_cast<int32_t>(kBusRed);
  CVel4View* view = Show(vip_, 700, 560);
  ASSERT_NE(view, nullptr);
  ASSERT_GT(GetTrackHeaderButtons(vip_, track_)[kHbOutput].width, 30) << "a box with room for the name";
  EXPECT_EQ(TrackOutputLabel(track_, GetTrackHeaderButtons(vip_, track_)[kHbOutput].width, vip_), " B3: Drums");
  const int red = InkInOutputField(view, kBusRed);
  const int blackBeside = InkInOutputField(view, 0x000000);  // the field's frame
  EXPECT_GT(red, 20) << "the label in the bus colour";

  bus_->si_Colour = -1;
  EXPECT_EQ(InkInOutputField(view, kBusRed), 0);
  EXPECT_GE(InkInOutputField(view, 0x000000), blackBeside + red) << "the same text in the plain colour";
}

}  // namespace
}  // namespace rx
