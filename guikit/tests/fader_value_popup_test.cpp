#include "guikit/controls/fader_value_popup.h"

#include <gtest/gtest.h>

#include "guikit/tests/guikit_test_canvas.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace t = ui::testing;
using guikit_test::MemoryCanvas;

// A 300-pixel track, a 20 x 10 thumb at x = 100 whose 5-pixel side strips
// are red (left), blue (right) and the middle green.
class FaderValuePopupTest : public t::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(fader_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 20, nullptr, nullptr));
    ASSERT_TRUE(thumb_.Create(20, 10, 24));
    thumb_.FillRect(RECT{0, 0, 5, 10}, RGB(255, 0, 0));
    thumb_.FillRect(RECT{5, 0, 15, 10}, RGB(0, 255, 0));
    thumb_.FillRect(RECT{15, 0, 20, 10}, RGB(0, 0, 255));
  }
  CWnd fader_;
  CQV_DIB thumb_;
  const RECT thumbRect_{100, 5, 120, 15};
};

TEST_F(FaderValuePopupTest, OnlyTheSideStripsStartTheShuttle) {
  QVFaderValuePopup popup(&fader_, 300);
  popup.Update(&thumb_, nullptr, nullptr, 0, 1000, 500);
  EXPECT_EQ(popup.leftSlice.Width(), 5);
  EXPECT_EQ(popup.middleSlice.Width(), 10);
  EXPECT_EQ(popup.rightSlice.Width(), 5);
  struct Case {
    POINT p;
    bool starts;
  } cases[] = {{POINT{102, 8}, true}, {POINT{117, 8}, true}, {POINT{110, 8}, false}, {POINT{95, 8}, false}};
  for (const Case& c : cases) {
    popup.active = false;
    EXPECT_EQ(popup.Start(c.p, thumbRect_), c.starts) << c.p.x;
    EXPECT_EQ(popup.active, c.starts);
  }
  EXPECT_EQ(popup.grabX, 17);
}

TEST_F(FaderValuePopupTest, SpeedIsSlowAtTheGrabPointAndGrowsWithThePull) {
  struct Case {
    int minimum, maximum, track;
  } cases[] = {{0, 1000, 300}, {0, 100, 200}, {-500, 500, 120}, {0, 65535, 400}};
  for (const Case& c : cases) {
    QVFaderValuePopup popup(&fader_, c.track);
    popup.Update(&thumb_, nullptr, nullptr, c.minimum, c.maximum, 0);
    ASSERT_TRUE(popup.Start(POINT{102, 8}, thumbRect_));
    const double atGrab = popup.ComputeSpeed(102);
    EXPECT_GT(atGrab, 0.0) << c.maximum;
    EXPECT_LT(atGrab, 1.0) << c.maximum;
    const double near = popup.ComputeSpeed(102 + 20), far = popup.ComputeSpeed(102 + 80);
    EXPECT_LT(near, far);
    EXPECT_DOUBLE_EQ(popup.ComputeSpeed(102 - 80), -far);
  }
  // A track too short for the formula stands still instead of dividing by zero.
  QVFaderValuePopup tiny(&fader_, 3);
  tiny.Update(&thumb_, nullptr, nullptr, 0, 100, 0);
  EXPECT_EQ(tiny.ComputeSpeed(50), 0.0);
}

TEST_F(FaderValuePopupTest, TheValueStopsAtTheEndsWhileTheShuttleRuns) {
  QVFaderValuePopup popup(&fader_, 300);
  popup.Update(&thumb_, nullptr, nullptr, 0, 1000, 990);
  ASSERT_TRUE(popup.Start(POINT{117, 8}, thumbRect_));
  popup.ComputeSpeed(117 + 250);
  ASSERT_GT(popup.speed, 100.0);
  for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(popup.Advance(0.04, 0, 1000), 1000);
  EXPECT_TRUE(popup.active);
  popup.ComputeSpeed(117 - 250);
  for (int tick = 0; tick < 200; ++tick) popup.Advance(0.04, 0, 1000);
  EXPECT_EQ(popup.Advance(0.04, 0, 1000), 0);
  // The fraction survives between ticks: slow speeds still arrive.
  popup.exactValue = 10;
  popup.speed = 0.5;
  EXPECT_EQ(popup.Advance(1.0, 0, 1000), 10);
  EXPECT_EQ(popup.Advance(1.0, 0, 1000), 11);
  popup.End();
  EXPECT_FALSE(popup.active);
  EXPECT_EQ(popup.speed, 0.0);
}

TEST_F(FaderValuePopupTest, PlacementFollowsThePointerOnEitherSide) {
  struct Case {
    bool layered;
    int pointer;
    RECT want;
    bool left;
  } cases[] = {
      {true, 60, RECT{43, 5, 105, 15}, true},     // pointer - grab .. thumb left + left slice
      {false, 60, RECT{43, 5, 65, 15}, true},     // left slice + grab wide
      {true, 200, RECT{115, 5, 203, 15}, false},  // thumb right - slice .. pointer + rest
      {false, 200, RECT{195, 5, 203, 15}, false},
  };
  for (const Case& c : cases) {
    QVFaderValuePopup popup(&fader_, 300);
    popup.Update(&thumb_, nullptr, nullptr, 0, 1000, 0);
    ASSERT_TRUE(popup.Start(POINT{117, 8}, thumbRect_));
    popup.layered = c.layered;
    const RECT r = popup.Placement(c.pointer, thumbRect_);
    EXPECT_EQ(r.left, c.want.left) << c.layered << " " << c.pointer;
    EXPECT_EQ(r.right, c.want.right) << c.layered << " " << c.pointer;
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.bottom, c.want.bottom);
    EXPECT_EQ(popup.sideLeft, c.left);
  }
}

TEST_F(FaderValuePopupTest, APlainPopupShowsOnlyTheThumbSlice) {
  struct Case {
    bool layered;
    bool spring;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    QVFaderValuePopup popup(&fader_, 300);
    popup.Update(&thumb_, nullptr, nullptr, 0, 1000, 0);
    popup.layered = c.layered;
    popup.sideLeft = true;
    MemoryCanvas canvas(60, 10, RGB(1, 2, 3));
    popup.Paint(canvas.dc(), RECT{0, 0, 60, 10}, {});
    EXPECT_EQ(canvas.At(2, 5), RGB(255, 0, 0));
    int black = 0;
    for (int x = 5; x < 60; ++x)
      for (int y = 0; y < 10; ++y) black += canvas.At(x, y) == RGB(0, 0, 0);
    EXPECT_EQ(black > 0, c.spring) << c.layered;
    if (!c.layered) {
      EXPECT_EQ(canvas.At(30, 5), kQVFaderPopupKey);
    }
  }
  // A listener drawing the middle part ends the painting.
  QVFaderValuePopup popup(&fader_, 300);
  popup.Update(&thumb_, nullptr, nullptr, 0, 1000, 0);
  popup.layered = true;
  popup.sideLeft = false;
  MemoryCanvas canvas(60, 10, RGB(1, 2, 3));
  RECT seen{};
  popup.Paint(canvas.dc(), RECT{0, 0, 60, 10}, [&](RECT* middle) {
    seen = *middle;
    return true;
  });
  EXPECT_EQ(seen.left, 0);
  EXPECT_EQ(seen.right, 55);
  EXPECT_EQ(canvas.At(57, 5), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(1, 5), kQVFaderPopupKey);
}

TEST_F(FaderValuePopupTest, SpringZigZagsBetweenTheEdges) {
  MemoryCanvas canvas(40, 20, RGB(255, 255, 255));
  QVFaderValuePopup::DrawSpring(canvas.dc(), 0, 40, 20, 4);
  // Corners at x = 0, 10, 20, 30 alternating y = 17 and 3.
  EXPECT_EQ(canvas.At(10, 3), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(20, 17), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(35, 10), RGB(255, 255, 255));  // nothing past the last corner
  MemoryCanvas untouched(10, 10, RGB(255, 255, 255));
  QVFaderValuePopup::DrawSpring(untouched.dc(), 5, 5, 10, 4);
  QVFaderValuePopup::DrawSpring(untouched.dc(), 0, 9, 10, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(untouched.At(x, 3), RGB(255, 255, 255));
}

}  // namespace
}  // namespace rx
