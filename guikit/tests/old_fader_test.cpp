// The older skinned fader as the rack modules drive it: geometry, the
// mouse, the wheel and what the owner hears.
#include "guikit/legacy/old_fader.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "guikit/legacy/bitmap_windows.h"
#include "guikit/tests/dib_paint.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

class OldFaderTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(track_.Create(110, 20, 3));
    ASSERT_TRUE(strip_.Create(60, 20, 3));
  }
  // Horizontal, 110 x 20, thumb 20 x 20, maximum 100.
  void Make(JN_Fader& fader, int flags = JN_Fader::kHorizontal, int value = 0) {
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 120, 30}, &owner_, 77));
    fader.SetupFromPictures(77, 100, 20, value, &owner_, &track_, &strip_, flags, 0, 0, 110, 20, 20, 20);
  }
  CWnd owner_;
  CDIB track_, strip_;
};

// A vertical fader of the same size: 20 x 110, the track from the top.
void MakeVertical(CWnd* owner, JN_Fader& fader, const CDIB& track, const CDIB& strip, int value) {
  ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 30, 120}, owner, 79));
  fader.SetupFromPictures(79, 100, 20, value, owner, &track, &strip, 0, 0, 0, 20, 110, 20, 20);
}

TEST_F(OldFaderTest, ThumbCentreFollowsTheValue) {
  JN_Fader fader;
  Make(fader);
  struct Case {
    int value, centre;
  };
  for (const Case& c : {Case{0, 10}, Case{50, 55}, Case{100, 100}}) {
    fader.SetPosQuiet(c.value);
    EXPECT_EQ(fader.ThumbCentre(), c.centre) << c.value;
  }
  EXPECT_EQ(fader.TrackLength(), 100);
  // Above the maximum SetPos does nothing; SetPosQuiet clamps.
  fader.SetPos(50, FALSE);
  fader.SetPos(101, TRUE);
  EXPECT_EQ(fader.GetPos(), 50);
  fader.SetPosQuiet(150);
  EXPECT_EQ(fader.GetPos(), 100);
  fader.SetPosQuiet(-4);
  EXPECT_EQ(fader.GetPos(), 0);
}

TEST_F(OldFaderTest, DraggingPastAnEndHoldsItAndSaysWhichEnd) {
  JN_Fader fader;
  Make(fader, JN_Fader::kHorizontal, 50);
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::Drag(fader.GetSafeHwnd(), POINT{55, 10}, POINT{400, 10}, 6);
  EXPECT_EQ(fader.GetPos(), 100);
  const MSG* last = nullptr;
  for (const MSG& m : spy.messages())
    if (m.message == WM_HSCROLL && LOWORD(m.wParam) != 4) last = &m;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(LOWORD(last->wParam), 6) << "held at the maximum end";
  EXPECT_EQ(HIWORD(last->wParam), 100);
  EXPECT_GT(spy.Count(WM_JNFADER_HCHANGED), 0);
  // The release reports the thumb position (code 4) and the release code.
  const MSG* release = spy.Last(WM_COMMAND);
  ASSERT_NE(release, nullptr);
  EXPECT_EQ(HIWORD(release->wParam), JNBN_RELEASED);
  spy.Clear();
  ui::testing::Drag(fader.GetSafeHwnd(), POINT{100, 10}, POINT{-300, 10}, 6);
  EXPECT_EQ(fader.GetPos(), 0);
  last = nullptr;
  for (const MSG& m : spy.messages())
    if (m.message == WM_HSCROLL && LOWORD(m.wParam) != 4) last = &m;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(LOWORD(last->wParam), 7) << "held at the minimum end";
}

TEST_F(OldFaderTest, SpringFaderJumpsAndReturnsWithPressAndReleaseCodes) {
  JN_Fader fader;
  Make(fader, JN_Fader::kHorizontal | JN_Fader::kSpring, 20);
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::MouseDown(fader.GetSafeHwnd(), POINT{80, 10});
  EXPECT_EQ(fader.GetPos(), 80);  // 80 / length 100 of maximum 100
  EXPECT_EQ(::GetCapture(), fader.GetSafeHwnd()) << "the press holds the mouse";
  ui::testing::MouseMove(fader.GetSafeHwnd(), POINT{85, 10}, ui::testing::kLeft);
  ui::testing::MouseUp(fader.GetSafeHwnd(), POINT{85, 10});
  EXPECT_EQ(fader.GetPos(), 20);
  EXPECT_NE(::GetCapture(), fader.GetSafeHwnd());
  std::vector<UINT> codes;
  for (const MSG& m : spy.messages())
    if (m.message == WM_COMMAND) codes.push_back(HIWORD(m.wParam));
  EXPECT_EQ(codes, (std::vector<UINT>{JNBN_PUSHED, JNBN_RELEASED}));
}

TEST_F(OldFaderTest, WheelStepsByTenOrOneWithShiftWithinTheRange) {
  JN_Fader fader;
  Make(fader, JN_Fader::kHorizontal, 50);
  struct Case {
    int delta;
    int mods;
    int value;
  };
  const Case cases[] = {{120, 0, 60}, {-120, 0, 50}, {120, ui::testing::kShift, 51}, {-120, ui::testing::kShift, 50}};
  for (const Case& c : cases) {
    if (c.mods) ui::testing::KeyDown(VK_SHIFT);
    ::SendMessage(fader.GetSafeHwnd(), WM_QVGUI_MOUSEWHEEL, WPARAM(c.delta), 0);
    if (c.mods) ui::testing::KeyUp(VK_SHIFT);
    EXPECT_EQ(fader.GetPos(), c.value) << c.delta << " " << c.mods;
  }
  fader.SetPosQuiet(95);
  ::SendMessage(fader.GetSafeHwnd(), WM_QVGUI_MOUSEWHEEL, WPARAM(120), 0);
  EXPECT_EQ(fader.GetPos(), 100);
}

TEST_F(OldFaderTest, TwoDoubleClicksReturnToWhereItWas) {
  JN_Fader fader;
  Make(fader, JN_Fader::kHorizontal, 70);
  const RECT t = fader.ThumbRect();
  const POINT on{(t.left + t.right) / 2, 10};
  ui::testing::DoubleClick(fader.GetSafeHwnd(), on);
  EXPECT_EQ(fader.GetPos(), 20);
  const RECT t2 = fader.ThumbRect();
  ui::testing::DoubleClick(fader.GetSafeHwnd(), POINT{(t2.left + t2.right) / 2, 10});
  EXPECT_EQ(fader.GetPos(), 70);
}

// The double click toggles only on the thumb: its first row and column
// are on it, the ones after its last are not (the parent hears it either
// way).
TEST_F(OldFaderTest, TheDoubleClickTogglesOnlyInsideTheThumbToItsEdges) {
  struct Case {
    const char* what;
    bool horizontal;
    POINT at;
    bool toggles;
  } cases[] = {
      {"left edge", true, {45, 10}, true},     {"one left of it", true, {44, 10}, false},
      {"last column", true, {64, 10}, true},   {"one right of it", true, {65, 10}, false},
      {"top row", true, {55, 0}, true},        {"last row", true, {55, 19}, true},
      {"top edge", false, {10, 45}, true},     {"one above it", false, {10, 44}, false},
      {"last row", false, {10, 64}, true},     {"one below it", false, {10, 65}, false},
      {"first column", false, {0, 55}, true},  {"last column", false, {19, 55}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.horizontal ? "horizontal " : "vertical ") + c.what);
    JN_Fader fader;
    if (c.horizontal) Make(fader, JN_Fader::kHorizontal, 50);
    else MakeVertical(&owner_, fader, track_, strip_, 50);
    const RECT t = fader.ThumbRect();
    ASSERT_EQ(c.horizontal ? t.left : t.top, 45);
    ASSERT_EQ(c.horizontal ? t.right : t.bottom, 65);
    MessageSpy spy(owner_.GetSafeHwnd());
    ::SendMessage(fader.GetSafeHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
    ui::testing::Pump();
    EXPECT_EQ(fader.GetPos(), c.toggles ? 20 : 50);
    EXPECT_EQ(spy.Count(WM_LBUTTONDBLCLK), 1);
    fader.DestroyWindow();
  }
}

TEST_F(OldFaderTest, ATrackWithoutTravelStaysAtZero) {
  JN_Fader fader;
  ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 30, 30}, &owner_, 78));
  // The thumb is as wide as the control: nothing to divide by.
  fader.SetupFromPictures(78, 100, 0, 0, &owner_, &track_, &strip_, JN_Fader::kHorizontal, 0, 0, 20, 20, 40, 20);
  ui::testing::Drag(fader.GetSafeHwnd(), POINT{10, 10}, POINT{15, 10});
  EXPECT_EQ(fader.GetPos(), 0);
}


// The strip holds three thumbs one after another: the plain one, the one
// at the default value and the blinking one. Each is cut from its place
// along the strip (across for a horizontal fader, down for a vertical one)
// and painted when its state says.
TEST_F(OldFaderTest, EachThumbOfTheStripShowsInItsState) {
  const COLORREF plain = RGB(200, 0, 0), atDefault = RGB(0, 200, 0), blinking = RGB(0, 0, 200);
  const COLORREF track = RGB(90, 90, 90);
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    CDIB trackPicture, strip;
    ASSERT_TRUE(trackPicture.Create(horizontal ? 110 : 20, horizontal ? 20 : 110, 3));
    ASSERT_TRUE(strip.Create(horizontal ? 60 : 20, horizontal ? 20 : 60, 3));
    guikit_test::FillDib(&trackPicture, track);
    // The first thumb of a vertical strip is at its top.
    const COLORREF cuts[] = {plain, atDefault, blinking};
    guikit_test::PaintDib(&strip, [&](int x, int fromTop) { return cuts[(horizontal ? x : fromTop) / 20]; });
    JN_Fader fader;
    if (horizontal) {
      ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 120, 30}, &owner_, 77));
      fader.SetupFromPictures(77, 100, 20, 50, &owner_, &trackPicture, &strip, JN_Fader::kHorizontal, 0, 0, 110, 20,
                              20, 20);
    } else {
      MakeVertical(&owner_, fader, trackPicture, strip, 50);
    }
    auto thumbColour = [&] {
      const RECT t = fader.ThumbRect();
      const QImage shot = ui::testing::Snapshot(fader.GetSafeHwnd());
      return ui::testing::PixelAt(shot, (t.left + t.right) / 2, (t.top + t.bottom) / 2);
    };
    auto awayColour = [&] {
      const QImage shot = ui::testing::Snapshot(fader.GetSafeHwnd());
      return horizontal ? ui::testing::PixelAt(shot, 105, 10) : ui::testing::PixelAt(shot, 10, 5);
    };
    EXPECT_EQ(thumbColour(), plain) << "off the default";
    EXPECT_EQ(awayColour(), track);
    fader.SetPosQuiet(20);
    EXPECT_EQ(thumbColour(), atDefault) << "at the default";
    ::SendMessage(fader.GetSafeHwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(thumbColour(), blinking) << "the blink";
    ::SendMessage(fader.GetSafeHwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(thumbColour(), atDefault) << "the blink over";
  }
}

// A thin horizontal track without pictures is a framed bar: the fill colour
// up to the thumb's place (another colour at the default), light grey after
// it, a black mark where it stands, a red frame at the left end with its
// flag and a red marker four pixels to each side with the other.
TEST_F(OldFaderTest, AThinTrackPaintsItsBarFrameAndMarker) {
  const COLORREF fill = RGB(0, 200, 0), fillAtDefault = RGB(0, 0, 200), frame = RGB(0x32, 0x32, 0x32);
  const COLORREF rest = RGB(0xBE, 0xBE, 0xBE), red = RGB(0xF0, 0x0D, 0x0D), marker = RGB(255, 0, 0);
  struct Probe {
    int x;
    COLORREF colour;
    int y = 5;
  };
  struct Case {
    const char* what;
    int flags;  // beside kHorizontal | kThinTrack
    int value;  // the thumb stands at pixel `value`: no thumb, 110 wide, maximum 110
    COLORREF atDefault;
    std::vector<Probe> probes;  // along the middle row
  } cases[] = {
      {"off the default", 0, 60, fillAtDefault,
       {{0, frame}, {1, fill}, {59, fill}, {60, RGB(0, 0, 0)}, {61, rest}, {108, rest}, {109, frame}}},
      {"at the default: its own colour, no mark", 0, 30, fillAtDefault,
       {{1, fillAtDefault}, {29, fillAtDefault}, {30, rest}}},
      {"at the default without its own colour", 0, 30, COLORREF(-1), {{1, fill}, {29, fill}, {30, rest}}},
      {"red left end at 0", JN_Fader::kRedAtLeft, 0, fillAtDefault, {{0, red}, {1, rest}, {109, red}}},
      {"red left end at 1", JN_Fader::kRedAtLeft, 1, fillAtDefault, {{0, red}, {1, RGB(0, 0, 0)}, {2, rest}}},
      {"no red left end at 2", JN_Fader::kRedAtLeft, 2, fillAtDefault, {{0, frame}, {1, fill}, {2, RGB(0, 0, 0)}}},
      {"no red without the flag", 0, 1, fillAtDefault, {{0, frame}}},
      {"red marker", JN_Fader::kRedMarker, 60, fillAtDefault,
       {{56, fill}, {57, marker}, {60, marker}, {63, marker}, {64, rest},
        // a triangle each way: the centre column from row 1 to row 8, three
        // pixels out rows 4 and 5 only
        {60, marker, 1}, {59, fill, 1}, {61, rest, 1}, {60, marker, 8}, {57, marker, 4}, {57, fill, 3},
        {63, marker, 5}, {63, rest, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JN_Fader fader;
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 120, 40}, &owner_, 80));
    fader.Setup(80, 110, 30, fill, c.value, &owner_, 0, 0, 0, JN_Fader::kHorizontal | JN_Fader::kThinTrack | c.flags,
                0, c.atDefault);
    RECT client{};
    fader.GetClientRect(&client);
    EXPECT_EQ(client.bottom, 10) << "a thin track is 10 high";
    EXPECT_EQ(fader.ThumbCentre(), c.value);
    const QImage shot = ui::testing::Snapshot(fader.GetSafeHwnd());
    EXPECT_EQ(ui::testing::PixelAt(shot, 50, 0), c.flags & JN_Fader::kRedAtLeft && c.value <= 1 ? red : frame);
    for (const Probe& p : c.probes) EXPECT_EQ(ui::testing::PixelAt(shot, p.x, p.y), p.colour) << p.x << "," << p.y;
    fader.DestroyWindow();
  }
}

// Without pictures the thumb takes its size from the orientation.
TEST_F(OldFaderTest, ASetupWithoutPicturesSizesTheThumbByOrientation) {
  struct Case {
    int flags;
    int width, height;
  } cases[] = {{JN_Fader::kHorizontal, 30, 18}, {0, 18, 40}, {JN_Fader::kHorizontal | JN_Fader::kThinTrack, 0, 0}};
  for (const Case& c : cases) {
    JN_Fader fader;
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 120, 120}, &owner_, 81));
    fader.Setup(81, 100, 0, RGB(0, 255, 0), 40, &owner_, 0, 0, 0, c.flags, 0, COLORREF(-1));
    const RECT t = fader.ThumbRect();
    EXPECT_EQ(t.right - t.left, c.width) << c.flags;
    EXPECT_EQ(t.bottom - t.top, c.height) << c.flags;
    EXPECT_EQ(fader.GetPos(), 40) << c.flags;
    fader.DestroyWindow();
  }
}

// A press beside the thumb pages by ten toward its side, outside a dead
// zone of half the thumb around its centre; up is more on a vertical fader.
// Dragging the thumb moves it the same way as the pointer goes.
TEST_F(OldFaderTest, PressesBesideTheThumbPageAndDragsFollowTheirDirection) {
  struct Case {
    const char* what;
    bool horizontal;
    POINT press;
    int value;
  } cases[] = {
      {"right, in the dead zone", true, {65, 10}, 50},  {"right, one beyond it", true, {66, 10}, 60},
      {"left, one beyond it", true, {44, 10}, 40},      {"far left", true, {2, 10}, 40},
      {"below, in the dead zone", false, {10, 65}, 50}, {"below, one beyond it", false, {10, 66}, 40},
      {"above, one beyond it", false, {10, 44}, 60},    {"on the thumb", false, {10, 55}, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JN_Fader fader;
    if (c.horizontal) Make(fader, JN_Fader::kHorizontal, 50);
    else MakeVertical(&owner_, fader, track_, strip_, 50);
    ASSERT_EQ(fader.ThumbCentre(), 55);
    ui::testing::Click(fader.GetSafeHwnd(), c.press);
    EXPECT_EQ(fader.GetPos(), c.value);
    fader.DestroyWindow();
  }
  struct Drag {
    const char* what;
    POINT to;
    int value;
    int code;  // 6 held at the maximum end, 7 at the minimum end, else 0
  } drags[] = {
      {"up past the top", {10, -300}, 100, 6},
      {"down past the bottom", {10, 400}, 0, 7},
      {"up by 9 pixels", {10, 46}, 60, 0},
      {"down by 9 pixels", {10, 64}, 40, 0},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.what);
    JN_Fader fader;
    MakeVertical(&owner_, fader, track_, strip_, 50);
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::MouseDown(fader.GetSafeHwnd(), POINT{10, 55});
    ui::testing::MouseMove(fader.GetSafeHwnd(), d.to, ui::testing::kLeft);
    EXPECT_EQ(fader.GetPos(), d.value);
    const MSG* moved = spy.Last(WM_VSCROLL);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(LOWORD(moved->wParam), d.code);
    EXPECT_EQ(HIWORD(moved->wParam), d.value);
    const MSG* changed = spy.Last(WM_JNFADER_VCHANGED);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->wParam, WPARAM(79));
    EXPECT_EQ(changed->lParam, LPARAM(d.value));
    EXPECT_EQ(spy.Count(WM_HSCROLL), 0);
    ui::testing::MouseUp(fader.GetSafeHwnd(), d.to);
    fader.DestroyWindow();
  }
}

// A thumb less than 7 pixels thick is hit 3 pixels around it: a press
// there starts a drag and leaves the value, one a pixel further pages
// towards it (up and right raise). A thumb of 7 is hit on itself only. The
// thumbs are thin across (2 high) so that the dead zone of half the thumb
// height stays inside the band.
TEST_F(OldFaderTest, AThinThumbIsHitThreePixelsAroundIt) {
  const struct Case {
    bool horizontal;
    int thickness;  // along the track
    int before;     // pixels before the thumb's first pixel; negative: after its last
    int value;
  } cases[] = {
      {false, 4, 3, 50},   {false, 4, 4, 60},   {false, 4, -3, 50}, {false, 4, -4, 40},
      {false, 6, 3, 50},   {false, 6, 4, 60},   {false, 7, 1, 60},  {false, 7, -1, 40},
      {true, 4, 3, 50},    {true, 4, 4, 40},    {true, 4, -3, 50},  {true, 4, -4, 60},
      {true, 6, -3, 50},   {true, 7, 1, 40},    {true, 7, -1, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.horizontal ? "horizontal" : "vertical") << " thumb " << c.thickness
                                    << ", press " << c.before << " before it");
    JN_Fader fader;
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                             c.horizontal ? RECT{10, 10, 120, 30} : RECT{10, 10, 30, 120}, &owner_, 78));
    const int w = c.horizontal ? c.thickness : 20, h = c.horizontal ? 2 : c.thickness;
    fader.SetupFromPictures(78, 100, 20, 50, &owner_, &track_, &strip_, c.horizontal ? JN_Fader::kHorizontal : 0, 0,
                            0, c.horizontal ? 110 : 20, c.horizontal ? 20 : 110, w, h);
    const RECT t = fader.ThumbRect();
    const int first = c.horizontal ? t.left : t.top, last = (c.horizontal ? t.right : t.bottom) - 1;
    ASSERT_EQ(last - first + 1, c.thickness);
    const int along = c.before > 0 ? first - c.before : last - c.before;
    const POINT press = c.horizontal ? POINT{along, (t.top + t.bottom) / 2} : POINT{(t.left + t.right) / 2, along};
    ui::testing::Click(fader.GetSafeHwnd(), press);
    EXPECT_EQ(fader.GetPos(), c.value);
    fader.DestroyWindow();
  }
}

// With snapping a dragged value within the tolerance of a multiple of the
// step lands on it; one further it stays where it is.
TEST_F(OldFaderTest, SnappingTakesValuesWithinTheToleranceOnly) {
  // From value 50 at pixel 55: pixel c gives (c - 10) * 100 / 90.
  struct Case {
    bool snap;
    int to;
    int value;
    int step = 25;
  } cases[] = {{true, 29, 21}, {true, 30, 25}, {true, 36, 25}, {true, 37, 30}, {false, 30, 22}, {true, 100, 100},
               {true, 30, 22, 0}, {true, 30, 22, -25}};  // a step of 0 or less snaps nothing
  for (const Case& c : cases) {
    JN_Fader fader;
    Make(fader, JN_Fader::kHorizontal, 50);
    fader.SetSnap(c.snap ? TRUE : FALSE, c.step, 3);
    ui::testing::MouseDown(fader.GetSafeHwnd(), POINT{55, 10});
    ui::testing::MouseMove(fader.GetSafeHwnd(), POINT{c.to, 10}, ui::testing::kLeft);
    ui::testing::MouseUp(fader.GetSafeHwnd(), POINT{c.to, 10});
    EXPECT_EQ(fader.GetPos(), c.value) << c.to << (c.snap ? " snapped by " : " ") << c.step;
    fader.DestroyWindow();
  }
}

// Keys go on to the parent (a held key's repeats not), the right button
// tells it the id and value, and the vertical-messages flag turns a
// horizontal fader's reports into the vertical ones.
TEST_F(OldFaderTest, KeysTheRightButtonAndTheMessagesKindReachTheParent) {
  JN_Fader fader;
  Make(fader, JN_Fader::kHorizontal | JN_Fader::kVerticalMessages, 50);
  MessageSpy spy(owner_.GetSafeHwnd());
  HWND h = fader.GetSafeHwnd();
  ::SendMessage(h, WM_KEYDOWN, 'A', 1);
  ::SendMessage(h, WM_KEYDOWN, 'A', 1 | (1 << 30));  // a repeat
  ::SendMessage(h, WM_KEYUP, 'A', 1 | (3u << 30));
  EXPECT_EQ(spy.Only({WM_KEYDOWN, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
  ui::testing::Click(h, POINT{100, 10}, ui::testing::kRight);
  const MSG* right = spy.Last(WM_SKINCTRL_RBUTTONUP);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->wParam, WPARAM(77));
  EXPECT_EQ(right->lParam, LPARAM(50));
  spy.Clear();
  ::SendMessage(h, WM_QVGUI_MOUSEWHEEL, WPARAM(120), 0);
  EXPECT_EQ(fader.GetPos(), 60);
  EXPECT_EQ(spy.Count(WM_VSCROLL), 1);
  EXPECT_EQ(spy.Count(WM_JNFADER_VCHANGED), 1);
  EXPECT_EQ(spy.Count(WM_HSCROLL), 0);
  EXPECT_EQ(spy.Count(WM_JNFADER_HCHANGED), 0);
  ::SendMessage(h, WM_QVGUI_MOUSEWHEEL, WPARAM(-120), 0);
  EXPECT_EQ(fader.GetPos(), 50);
}

}  // namespace
}  // namespace rx
