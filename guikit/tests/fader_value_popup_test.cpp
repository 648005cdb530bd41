/*
 * Checks the popup of a fader whose thumb can be pulled by its side strips to run the value at a
 * speed, first on the popup alone, then through a real fader's messages. The direct tests call
 * Update for picture, range and value, then Start to record the grab point, and only then ask for
 * speed or placement. ComputeSpeed stores the speed that Advance applies over elapsed seconds,
 * while Placement picks the side that Paint draws. The later tests drive the same path with mouse
 * and timer messages and compare window rectangles and pixels.
 */
#include "guikit/controls/fader_value_popup.h"

#include <gtest/gtest.h>

#include "guikit/controls/fader.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/recorded_picture.h"
#include "guikit/tests/timer_ticks.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace t = ui::testing;
using guikit_test::MemoryCanvas;

// A 300-pixel track, a 20 x 10 thumb at x = 100 whose 5-pixel side strips
// are red (left), blue (right) and the middle green.
class FaderValuePopupTest : public t::WindowTest {
 protected:
  // The base set-up has to come first, and the control classes are registered before a window is
  // made. Here fader_ is only a bare window for the popup to hang on; the derived fixture uses it
  // as the parent of a real fader.
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(fader_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 20, nullptr, nullptr));
    ASSERT_TRUE(thumb_.Create(20, 10, 24));
    // The right and bottom edges of a RECT are exclusive, so the three fills cover columns 0-4,
    // 5-14 and 15-19 without overlap.
    thumb_.FillRect(RECT{0, 0, 5, 10}, RGB(255, 0, 0));
    thumb_.FillRect(RECT{5, 0, 15, 10}, RGB(0, 255, 0));
    thumb_.FillRect(RECT{15, 0, 20, 10}, RGB(0, 0, 255));
  }
  CWnd fader_;
  CQV_DIB thumb_;
  // Same size as the picture. The left strip covers x = 100-104 and the right one 115-119, so the
  // presses at 102 and 117 used below lie 2 and 17 pixels into the thumb.
  const RECT thumbRect_{100, 5, 120, 15};
};

TEST_F(FaderValuePopupTest, OnlyTheSideStripsStartTheShuttle) {
  QVFaderValuePopup popup(&fader_, 300);
  popup.Update(&thumb_, nullptr, nullptr, 0, 1000, 500);
  // The three widths must add up to the 20 pixels of the picture, or a column would be lost or
  // drawn twice.
  EXPECT_EQ(popup.leftSlice.Width(), 5);
  EXPECT_EQ(popup.middleSlice.Width(), 10);
  EXPECT_EQ(popup.rightSlice.Width(), 5);
  // One press in each strip, one in the green middle and one left of the thumb altogether.
  struct Case {
    POINT p;
    bool starts;
  } cases[] = {{POINT{102, 8}, true}, {POINT{117, 8}, true}, {POINT{110, 8}, false}, {POINT{95, 8}, false}};
  for (const Case& c : cases) {
    // Start leaves the flag set after a hit, so without this reset the two refused presses would
    // still read as active.
    popup.active = false;
    EXPECT_EQ(popup.Start(c.p, thumbRect_), c.starts) << c.p.x;
    EXPECT_EQ(popup.active, c.starts);
  }
  // 117 - 100 from the last accepted press. The refused presses at 110 and 95 came later and must
  // not overwrite it.
  EXPECT_EQ(popup.grabX, 17);
}

// Runs over several ranges, one with a negative minimum, and several track widths, since the speed
// must keep its shape whatever these are.
TEST_F(FaderValuePopupTest, SpeedIsSlowAtTheGrabPointAndGrowsWithThePull) {
  struct Case {
    int minimum, maximum, track;
  } cases[] = {{0, 1000, 300}, {0, 100, 200}, {-500, 500, 120}, {0, 65535, 400}};
  for (const Case& c : cases) {
    QVFaderValuePopup popup(&fader_, c.track);
    popup.Update(&thumb_, nullptr, nullptr, c.minimum, c.maximum, 0);
    ASSERT_TRUE(popup.Start(POINT{102, 8}, thumbRect_));
    // Without any pull the speed is small but not zero, so a strip that is merely held already
    // creeps upwards.
    const double atGrab = popup.ComputeSpeed(102);
    EXPECT_GT(atGrab, 0.0) << c.maximum;
    EXPECT_LT(atGrab, 1.0) << c.maximum;
    const double near = popup.ComputeSpeed(102 + 20), far = popup.ComputeSpeed(102 + 80);
    EXPECT_LT(near, far);
    // Distance from the grab point gives the size and the side gives the sign: 80 pixels left is
    // exactly the negative of 80 pixels right.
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
  // The returned speed is ignored here because the call also stores it in the popup, where Advance
  // picks it up.
  popup.ComputeSpeed(117 + 250);
  ASSERT_GT(popup.speed, 100.0);
  // The value starts 10 short of the end, so reaching 1000 within the first 0.04 s takes about 250
  // units a second. The later ticks must stay at 1000, not run past it.
  for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(popup.Advance(0.04, 0, 1000), 1000);
  EXPECT_TRUE(popup.active);
  popup.ComputeSpeed(117 - 250);
  // 200 ticks of 0.04 s are 8 seconds, enough to cross the whole range downwards at 125 units a
  // second or more. The extra tick afterwards shows that the value rests at 0.
  for (int tick = 0; tick < 200; ++tick) popup.Advance(0.04, 0, 1000);
  EXPECT_EQ(popup.Advance(0.04, 0, 1000), 0);
  // The fraction survives between ticks: slow speeds still arrive.
  popup.exactValue = 10;
  popup.speed = 0.5;
  // 10 + 0.5 is reported as 10 while exactValue keeps the half; the next second brings it to 11.
  // Carrying on from the reported whole number would never leave 10.
  EXPECT_EQ(popup.Advance(1.0, 0, 1000), 10);
  EXPECT_EQ(popup.Advance(1.0, 0, 1000), 11);
  popup.End();
  EXPECT_FALSE(popup.active);
  EXPECT_EQ(popup.speed, 0.0);
}

// With the grab 17 pixels into a 20-pixel thumb, 3 pixels remain to its right. The popup's outer
// edge keeps those distances from the pointer: 60 - 17 = 43 on the left, 200 + 3 = 203 on the
// right.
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
    // Set by hand after Start so that both layouts are checked whichever one the popup has chosen
    // itself. The layered one stretches back to the thumb, the plain one stays at the pointer.
    popup.layered = c.layered;
    const RECT r = popup.Placement(c.pointer, thumbRect_);
    EXPECT_EQ(r.left, c.want.left) << c.layered << " " << c.pointer;
    EXPECT_EQ(r.right, c.want.right) << c.layered << " " << c.pointer;
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.bottom, c.want.bottom);
    // Placement also records the side, which decides the slice that Paint draws.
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
    // Placement is not called in this test, so the side is given directly.
    popup.sideLeft = true;
    // The background colour occurs neither in the thumb nor in the spring, so an unpainted pixel
    // cannot pass for a painted one.
    MemoryCanvas canvas(60, 10, RGB(1, 2, 3));
    popup.Paint(canvas.dc(), RECT{0, 0, 60, 10}, {});
    EXPECT_EQ(canvas.At(2, 5), RGB(255, 0, 0));
    // The spring is looked for by its black pixels, from x = 5 on because the red slice takes
    // columns 0-4.
    int black = 0;
    for (int x = 5; x < 60; ++x)
      for (int y = 0; y < 10; ++y) black += canvas.At(x, y) == RGB(0, 0, 0);
    EXPECT_EQ(black > 0, c.spring) << c.layered;
    if (!c.layered) {
      // Right of the slice the plain popup holds nothing but the key colour.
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
  // The listener gets the part beside the slice: 60 - 5 = 55 columns. Returning true keeps the
  // spring out, yet the slice and the key colour behind the middle are painted all the same.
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
  // A width of 40 in 4 parts puts the corners 10 pixels apart, and they keep 3 pixels from the top
  // and bottom of the 20-pixel height.
  QVFaderValuePopup::DrawSpring(canvas.dc(), 0, 40, 20, 4);
  // Corners at x = 0, 10, 20, 30 alternating y = 17 and 3.
  EXPECT_EQ(canvas.At(10, 3), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(20, 17), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(35, 10), RGB(255, 255, 255));  // nothing past the last corner
  MemoryCanvas untouched(10, 10, RGB(255, 255, 255));
  // An empty width and a count of zero must both draw nothing. Row 3, read below, is where the
  // upper corners would fall.
  QVFaderValuePopup::DrawSpring(untouched.dc(), 5, 5, 10, 4);
  QVFaderValuePopup::DrawSpring(untouched.dc(), 0, 9, 10, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(untouched.At(x, 3), RGB(255, 255, 255));
}

// A shuttle fader as a dialog makes one: 300 x 20, range 0..1000, the
// striped 20 x 10 thumb, its owner getting the scroll messages.
class ShuttleFaderTest : public FaderValuePopupTest {
 protected:
  // The base set-up must run first, since the fader needs fader_ as its parent and thumb_ as its
  // picture.
  void SetUp() override {
    FaderValuePopupTest::SetUp();
    QVFaderInitData init;
    init.options = QVF_OPT_CREATE | QVF_OPT_INIT | QVF_OPT_THUMBDIB;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{0, 0, 300, 20};
    // QVF_ZALVO_FADER asks for the shuttle, and QVF_SEND_MESSAGES makes the parent receive the
    // scroll messages that a later test spies on.
    init.flags = QVF_HORIZONTAL | QVF_ZALVO_FADER | QVF_SEND_MESSAGES;
    init.maximum = 1000;
    init.thumb.picture = &thumb_;
    init.thumb.section = RECT{0, 0, 20, 10};
    ASSERT_TRUE(fader.InitFromData(&fader_, 100, &init));
    t::Pump();
  }
  static bool Opaque(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) != 0; }
  // Being a member of the derived fixture, it is destroyed before the parent window and the thumb
  // picture in the base.
  CQV_Fader fader;
};

TEST_F(ShuttleFaderTest, ThePopupIsMadeByTheFirstNotifyingChange) {
  EXPECT_EQ(fader.ValuePopup(), nullptr);
  // The second argument decides whether the change notifies. A quiet change moves the value but
  // makes no popup.
  fader.SetPosEx(300, FALSE, FALSE);
  EXPECT_EQ(fader.ValuePopup(), nullptr);
  fader.SetPosEx(400, TRUE, FALSE);
  ASSERT_NE(fader.ValuePopup(), nullptr);
  EXPECT_EQ(fader.ValuePopup()->exactValue, 400.0);
  EXPECT_EQ(fader.ValuePopup()->trackWidth, 300);
  EXPECT_EQ(fader.ValuePopup()->rightSlice.Width(), 5);
  // Later quiet changes still reach the exact value.
  fader.SetPosEx(410, FALSE, FALSE);
  EXPECT_EQ(fader.ValuePopup()->exactValue, 410.0);
  // Without the option no popup is ever made.
  CQV_Fader plain;
  QVFaderInitData init;
  init.options = QVF_OPT_CREATE | QVF_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{0, 30, 300, 50};
  // No QVF_ZALVO_FADER here, so even a notifying change and a direct UpdateValuePopup call must
  // leave the popup unmade.
  init.flags = QVF_HORIZONTAL;
  init.maximum = 1000;
  ASSERT_TRUE(plain.InitFromData(&fader_, 101, &init));
  plain.SetPosEx(400, TRUE, FALSE);
  EXPECT_EQ(plain.ValuePopup(), nullptr);
  EXPECT_FALSE(plain.UpdateValuePopup(nullptr, nullptr));
}

TEST_F(ShuttleFaderTest, PullingASideStripRunsTheValueAndShowsThePopup) {
  fader.SetPosEx(500, TRUE, FALSE);
  ASSERT_NE(fader.ValuePopup(), nullptr);
  QVFaderValuePopup& popup = *fader.ValuePopup();
  fader.CalcTrack();
  // The mouse and window positions below are counted from this rectangle, so they do not depend on
  // where value 500 puts the thumb.
  const RECT thumb = fader.CalcThumbRect();
  ASSERT_EQ(thumb.right - thumb.left, 20);
  HWND hwnd = fader.GetSafeHwnd();
  // The spy sits on the parent, because that is where the fader reports its changes.
  t::MessageSpy spy(fader_.GetSafeHwnd());
  t::MouseDown(hwnd, POINT{thumb.left + 17, 10});
  ASSERT_TRUE(popup.active);
  t::MouseMove(hwnd, POINT{thumb.left + 117, 10}, t::kLeft);
  EXPECT_GT(popup.speed, 1.0);
  EXPECT_EQ(fader.GetPos(), 500);  // a move only sets the pull
  HWND window = popup.window->GetSafeHwnd();
  EXPECT_TRUE(::IsWindowVisible(window));
  RECT placed{};
  ::GetWindowRect(window, &placed);
  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  EXPECT_EQ(placed.top, origin.y + thumb.top);
  EXPECT_EQ(placed.bottom, origin.y + thumb.bottom);
  // The pointer is 17 pixels into the thumb plus a pull of 100, and the 3 pixels right of the grab
  // follow it.
  EXPECT_EQ(placed.right, origin.x + thumb.left + 117 + 3);
  EXPECT_EQ(placed.left, popup.layered ? origin.x + thumb.right - 5 : origin.x + thumb.left + 117 - 5);

  // One second of pull, then a tick: the value runs, reported as a track.
  popup.lastSeconds -= 1.0;
  fader.SendMessage(WM_TIMER, kQVFaderShuttleTimer, 0);
  EXPECT_GT(fader.GetPos(), 500);
  std::vector<int> codes;
  // The low word of WM_HSCROLL's wParam holds the scroll code.
  for (const MSG& m : spy.messages())
    if (m.message == WM_HSCROLL) codes.push_back(LOWORD(m.wParam));
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), SB_THUMBTRACK);

  // A slow pull still arrives: the fraction survives the tick's notification.
  const int before = fader.GetPos();
  const RECT moved = fader.CalcThumbRect();
  ASSERT_GT(moved.left, thumb.left);
  // The thumb has moved along with the value, so the one-pixel pull is counted from its new place,
  // not from where the press was.
  t::MouseMove(hwnd, POINT{moved.left + 17 + 1, 10}, t::kLeft);  // hardly any pull
  // Below 1.5 a tick of 0.6 s adds less than 0.9, so no single tick can bring a whole unit. Only
  // the fractions summed over the four ticks, 2.4 s, move the value. If a notification wrote the
  // whole position back into exactValue, the fader would stand still.
  ASSERT_LT(popup.speed, 1.5);
  for (int tick = 0; tick < 4; ++tick) {
    popup.lastSeconds -= 0.6;
    fader.SendMessage(WM_TIMER, kQVFaderShuttleTimer, 0);
  }
  EXPECT_GT(fader.GetPos(), before);

  t::MouseUp(hwnd, POINT{thumb.left + 17, 10});
  EXPECT_FALSE(popup.active);
  EXPECT_FALSE(::IsWindowVisible(window));
  const int after = fader.GetPos();
  // A tick that still arrives after the release must not move the value.
  fader.SendMessage(WM_TIMER, kQVFaderShuttleTimer, 0);
  EXPECT_EQ(fader.GetPos(), after);
}

// A press on a side strip runs the shuttle on the fader's timer 1638 every
// 40 ms; the release stops it.
TEST_F(ShuttleFaderTest, TheShuttleTicksOnTheFadersTimerFromPressToRelease) {
  fader.SetPosEx(500, TRUE, FALSE);
  ASSERT_NE(fader.ValuePopup(), nullptr);
  fader.CalcTrack();
  const RECT thumb = fader.CalcThumbRect();
  HWND hwnd = fader.GetSafeHwnd();
  t::MouseDown(hwnd, POINT{thumb.left + 17, 10});
  ASSERT_TRUE(fader.ValuePopup()->active);
  // Number and interval are written out as literals, so a change to either the timer's number or
  // its pace shows up here.
  guikit_test::ExpectTicksEvery(hwnd, 1638, 40);
  t::MouseUp(hwnd, POINT{thumb.left + 17, 10});
  // Made after the release, this spy counts only later ticks; 200 ms would hold five of them.
  t::MessageSpy spy(hwnd);
  t::Advance(200);
  EXPECT_EQ(spy.Count(WM_TIMER), 0);
}

TEST_F(ShuttleFaderTest, TheFaderPaintsThePopupAndLeavesOutItsSlice) {
  fader.SetPosEx(500, TRUE, FALSE);
  ASSERT_NE(fader.ValuePopup(), nullptr);
  QVFaderValuePopup& popup = *fader.ValuePopup();
  fader.CalcTrack();
  const RECT thumb = fader.CalcThumbRect();
  HWND hwnd = fader.GetSafeHwnd();
  // At rest the fader shows the whole thumb from its slices.
  QImage rest = t::Snapshot(hwnd);
  rx::recordedpicture::ExpectRecordedImageOfTest(rest, "guikit/tests", "fader-value-popup-rest");
  EXPECT_EQ(t::PixelAt(rest, thumb.left + 2, 10), RGB(255, 0, 0));
  EXPECT_EQ(t::PixelAt(rest, thumb.left + 10, 10), RGB(0, 255, 0));
  EXPECT_EQ(t::PixelAt(rest, thumb.right - 2, 10), RGB(0, 0, 255));

  t::MouseDown(hwnd, POINT{thumb.left + 17, 10});
  t::MouseMove(hwnd, POINT{thumb.left + 117, 10}, t::kLeft);
  ASSERT_TRUE(popup.active);
  // The slice on the popup's side moved into the popup.
  QImage split = t::Snapshot(hwnd);
  rx::recordedpicture::ExpectRecordedImageOfTest(split, "guikit/tests", "fader-value-popup-split");
  // Only the pulled slice leaves the fader; the red one on the other side stays where it was.
  EXPECT_NE(t::PixelAt(split, thumb.right - 2, 10), RGB(0, 0, 255));
  EXPECT_EQ(t::PixelAt(split, thumb.left + 2, 10), RGB(255, 0, 0));

  // Layering is not taken for granted, so the spring is checked only if the popup uses it.
  if (popup.layered) {
    QImage layeredPopup = t::Snapshot(popup.window->GetSafeHwnd());
    rx::recordedpicture::ExpectRecordedImageOfTest(layeredPopup, "guikit/tests", "fader-value-popup-layeredPopup");
    ASSERT_FALSE(layeredPopup.isNull());
    const int w = layeredPopup.width();
    EXPECT_EQ(t::PixelAt(layeredPopup, w - 2, 5), RGB(0, 0, 255));
    int spring = 0;
    // The last 5 columns are the slice, so opaque pixels left of them can only belong to the
    // spring.
    for (int x = 0; x < w - 5; ++x)
      for (int y = 0; y < layeredPopup.height(); ++y) spring += Opaque(layeredPopup, x, y);
    EXPECT_GT(spring, 0);
  }
  // Without layering the popup is a plain window: the thumb slice only.
  popup.layered = false;
  // Moving by one more pixel makes the fader place the popup again, now with the plain layout.
  t::MouseMove(hwnd, POINT{thumb.left + 118, 10}, t::kLeft);
  ::RedrawWindow(popup.window->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  QImage plain = t::Snapshot(popup.window->GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(plain, "guikit/tests", "fader-value-popup-plain");
  ASSERT_FALSE(plain.isNull());
  const int w = plain.width();
  EXPECT_EQ(w, 5 + 3);  // the slice and the thumb's rest right of the grab
  EXPECT_EQ(t::PixelAt(plain, w - 2, 5), RGB(0, 0, 255));
  // The shuttle is still running here; the release ends it before the windows are torn down.
  t::MouseUp(hwnd, POINT{thumb.left + 17, 10});
}

}  // namespace
}  // namespace rx
