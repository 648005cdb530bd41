#include "guikit/controls/knob.h"

#include <gtest/gtest.h>

#include <QImage>

#include "guikit/controls/control_defaults.h"
#include "guikit/controls/shell_values.h"
#include "guikit/framework/beauty_dialog.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

class KnobTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  }
  void Make(UINT flags, int maximum, int pos, int defaultValue = 0) {
    QVKnobInitData init;
    init.options = QVK_OPT_CREATE | QVK_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 50, 50};
    init.flags = flags;
    init.maximum = maximum;
    init.position = pos;
    init.defaultValue = defaultValue;
    ASSERT_TRUE(knob_.InitFromData(&owner_, 7, &init));
  }
  CWnd owner_;
  CQV_Knob knob_;
};

TEST_F(KnobTest, AClickMovesOneUnitTowardItsSideAndTellsTheOwner) {
  Make(0, 100, 50);
  // Another control has the focus: the pressed knob takes it, so that the
  // keys and the wheel then turn it.
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 60, 60, 40, 20, owner_.GetSafeHwnd(), nullptr));
  ::SetFocus(other.GetSafeHwnd());
  ASSERT_EQ(::GetFocus(), other.GetSafeHwnd());
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::Click(knob_.GetSafeHwnd(), POINT{30, 20});
  EXPECT_EQ(knob_.GetPos(), 51);
  EXPECT_EQ(::GetFocus(), knob_.GetSafeHwnd()) << "the press takes the focus";
  ui::testing::Advance(1000);
  ui::testing::Click(knob_.GetSafeHwnd(), POINT{5, 20});
  EXPECT_EQ(knob_.GetPos(), 50);
  ASSERT_EQ(spy.Count(WM_QVGUI_KNOBCHANGED), 2);
  EXPECT_EQ(spy.Last(WM_QVGUI_KNOBCHANGED)->wParam, 7u);
  EXPECT_EQ(spy.Last(WM_QVGUI_KNOBCHANGED)->lParam, 50);
}

TEST_F(KnobTest, RotaryDraggingNeverJumpsAcrossTheGapOfA300DegreeKnob) {
  Make(QVK_MOUSEROTATE, 100, 95);
  HWND h = knob_.GetSafeHwnd();
  ui::testing::MouseDown(h, POINT{30, 20});  // 96
  // The first move puts the pointer onto the needle (a system may refuse);
  // the second is the one that jump causes and is swallowed.
  ui::testing::MouseMove(h, POINT{31, 20}, ui::testing::kLeft);
  ui::testing::MouseMove(h, POINT{32, 20}, ui::testing::kLeft);
  EXPECT_EQ(knob_.GetPos(), 96);
  ui::testing::MouseMove(h, POINT{17, 39}, ui::testing::kLeft);  // lower left: the start of the scale
  EXPECT_EQ(knob_.GetPos(), 96) << "through the gap";
  ui::testing::MouseMove(h, POINT{39, 20}, ui::testing::kLeft);  // right: three quarters up the scale
  EXPECT_EQ(knob_.GetPos(), int(QVKnobAngleToFraction(19, 0, false) * 100));
  ui::testing::MouseUp(h, POINT{39, 20});
}

// The first move of a rotary drag puts the pointer onto the needle, one
// pixel inside the edge: the 300-degree knob from lower left (0) over the
// top (half way) to lower right, the full circle from the bottom round
// through the left, the top and the right.
TEST_F(KnobTest, TheFirstRotaryMovePutsThePointerOntoTheNeedle) {
  struct Case {
    UINT flags;
    int maximum, pos;
    POINT at;  // in the 40 x 40 client
  } cases[] = {
      {QVK_MOUSEROTATE, 100, 0, {11, 36}},    {QVK_MOUSEROTATE, 100, 50, {20, 1}},
      {QVK_MOUSEROTATE, 100, 100, {29, 36}},  {QVK_MOUSEROTATE | QVK_360DEGREES, 100, 0, {20, 39}},
      {QVK_MOUSEROTATE | QVK_360DEGREES, 100, 25, {1, 20}}, {QVK_MOUSEROTATE | QVK_360DEGREES, 100, 50, {20, 1}},
      {QVK_MOUSEROTATE | QVK_360DEGREES, 100, 75, {39, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " at " << c.pos);
    if (knob_.GetSafeHwnd()) knob_.DestroyWindow();
    Make(c.flags, c.maximum, c.pos);
    HWND h = knob_.GetSafeHwnd();
    ui::testing::MouseDown(h, POINT{5, 5});
    knob_.SetPos(c.pos, TRUE);  // back from the press's step
    ui::testing::MouseMove(h, POINT{6, 5}, ui::testing::kLeft);
    POINT want = c.at;
    ::ClientToScreen(h, &want);
    POINT cursor{};
    ASSERT_TRUE(::GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, want.x);
    EXPECT_EQ(cursor.y, want.y);
    EXPECT_EQ(knob_.GetPos(), c.pos) << "the jump moves nothing";
    ui::testing::MouseUp(h, POINT{6, 5});
  }
}

// The record's default value, where a double click takes the knob; a
// record that names none goes to 0.
TEST_F(KnobTest, ADoubleClickGoesToTheRecordsDefaultValueOrZero) {
  struct Case {
    bool named;
    int defaultValue;
    int want;
  } cases[] = {{true, 30, 30}, {true, 0, 0}, {false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.named ? "named " : "unnamed ") << c.defaultValue);
    if (knob_.GetSafeHwnd()) knob_.DestroyWindow();
    QVKnobInitData init;
    init.options = QVK_OPT_CREATE | QVK_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 50, 50};
    init.maximum = 100;
    init.position = 60;
    if (c.named) init.defaultValue = c.defaultValue;
    ASSERT_TRUE(knob_.InitFromData(&owner_, 7, &init));
    knob_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(knob_.GetPos(), c.want);
  }
}

TEST_F(KnobTest, TheSettingsBitTurnsRotaryDraggingIntoLinearDragging) {
  struct Case {
    UINT flags4;
    int afterMove;  // after press (+1) and a move 5 pixels right
  } cases[] = {
      {0, 91},                         // rotary: the move is the pointer's jump onto the needle
      {kQVFlags4NoKnobAngleMode, 96},  // linear: one unit per pixel
  };
  const QVShellValues start = QVGetShellValues();
  for (const Case& c : cases) {
    QVShellValues values = start;
    values.flags4 = c.flags4;
    QVSetShellValues(values);
    if (knob_.GetSafeHwnd()) knob_.DestroyWindow();
    Make(QVK_MOUSEROTATE, 100, 90);
    HWND h = knob_.GetSafeHwnd();
    ui::testing::MouseDown(h, POINT{30, 20});
    ui::testing::MouseMove(h, POINT{35, 20}, ui::testing::kLeft);
    EXPECT_EQ(knob_.GetPos(), c.afterMove) << c.flags4;
    ui::testing::MouseUp(h, POINT{35, 20});
  }
  QVSetShellValues(start);
  EXPECT_EQ(knob_.IsMouseRotationEnabled(), 1);
}

TEST_F(KnobTest, TheWheelWrapsOnlyAFullCircle) {
  struct Case {
    UINT flags;
    int want;
  } cases[] = {{0, 100}, {QVK_360DEGREES, 5}};
  for (const Case& c : cases) {
    if (knob_.GetSafeHwnd()) knob_.DestroyWindow();
    Make(c.flags, 100, 95);
    MessageSpy spy(owner_.GetSafeHwnd());
    EXPECT_EQ(knob_.SendMessage(WM_QVGUI_MOUSEWHEEL, MAKEWPARAM(120, 0), 0), 1);
    EXPECT_EQ(knob_.GetPos(), c.want) << c.flags;
    EXPECT_EQ(spy.Count(WM_QVGUI_KNOBCHANGED), 1) << "sent, not posted";
  }
}

TEST_F(KnobTest, TheWheelBringsAPositionFarOutsideTheRangeBackAtOnce) {
  struct Case {
    UINT flags;
    float value;
    int wheel;
    int want;
  } cases[] = {
      {0, 1e30f, 120, 100},
      {0, -1e30f, -120, 0},
      {QVK_360DEGREES, -1e30f, -120, int(((-2147483648LL - 10) % 7 + 7) % 7)},
      {QVK_360DEGREES, 1e30f, 120, int((2147483647LL + 10 - 1) % 7 + 1)},
  };
  for (const Case& c : cases) {
    if (knob_.GetSafeHwnd()) knob_.DestroyWindow();
    Make(c.flags, (c.flags & QVK_360DEGREES) ? 7 : 100, 0);
    knob_.SetValue(c.value, 0, 0);
    knob_.SendMessage(WM_QVGUI_MOUSEWHEEL, MAKEWPARAM(WORD(short(c.wheel)), 0), 0);
    EXPECT_EQ(knob_.GetPos(), c.want) << c.flags << " " << c.value;
  }
  knob_.DestroyWindow();
  Make(0, 100, 0);
  knob_.SetValue(1e30f, 0, 0);
  ui::testing::Click(knob_.GetSafeHwnd(), POINT{35, 20});  // right of the centre: one up
  EXPECT_EQ(knob_.GetPos(), 100);
}

// Linear dragging in each direction alone, from a press right of the
// centre (one up) or left of it (one down): right and up raise the value a
// unit a pixel, left and down lower it, and the ends hold; the wheel steps
// up and down, with Shift one. The owner hears the value the knob shows.
TEST_F(KnobTest, EveryDirectionOfLinearDragAndWheelMovesThePositionItsWay) {
  struct Case {
    const char* name;
    UINT flags;
    POINT press, to;  // to {0, 0}: no drag
    int wheel, mods;
    int from, want;
  };
  using ui::testing::kNone;
  using ui::testing::kShift;
  const QVShellValues start = QVGetShellValues();
  QVShellValues linear = start;
  linear.flags4 = kQVFlags4NoKnobAngleMode;  // a rotary knob drags linearly too
  QVSetShellValues(linear);
  const Case cases[] = {
      {"right", 0, {30, 20}, {35, 20}, 0, kNone, 50, 56},
      {"left", 0, {30, 20}, {25, 20}, 0, kNone, 50, 46},
      {"up", 0, {30, 20}, {30, 14}, 0, kNone, 50, 57},
      {"down", 0, {30, 20}, {30, 26}, 0, kNone, 50, 45},
      {"up from a press on the left", 0, {10, 20}, {10, 12}, 0, kNone, 50, 57},
      {"rotary knob, up", QVK_MOUSEROTATE, {30, 20}, {30, 10}, 0, kNone, 50, 61},
      {"rotary knob, down", QVK_MOUSEROTATE, {30, 20}, {30, 30}, 0, kNone, 50, 41},
      {"right past the top", 0, {30, 20}, {45, 20}, 0, kNone, 95, 100},
      {"down past the bottom", 0, {10, 20}, {10, 35}, 0, kNone, 5, 0},
      {"wheel up", 0, {0, 0}, {0, 0}, 120, kNone, 50, 60},
      {"wheel down", 0, {0, 0}, {0, 0}, -120, kNone, 50, 40},
      {"wheel up with Shift", 0, {0, 0}, {0, 0}, 120, kShift, 50, 51},
      {"wheel down with Shift", 0, {0, 0}, {0, 0}, -120, kShift, 50, 49},
      {"wheel down at the bottom", 0, {0, 0}, {0, 0}, -120, kNone, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (knob_.GetSafeHwnd()) knob_.DestroyWindow();
    Make(c.flags, 100, c.from);
    HWND h = knob_.GetSafeHwnd();
    MessageSpy spy(owner_.GetSafeHwnd());
    if (c.wheel != 0) {
      // The keys held are those of the last input, as the wheel's own.
      ui::testing::MouseMove(h, POINT{20, 20}, 0, c.mods);
      knob_.SendMessage(WM_QVGUI_MOUSEWHEEL, MAKEWPARAM(WORD(short(c.wheel)), 0), 0);
    } else {
      ui::testing::MouseDown(h, c.press);
      ui::testing::MouseMove(h, c.to, ui::testing::kLeft);
      ui::testing::MouseUp(h, c.to);
    }
    EXPECT_EQ(knob_.GetPos(), c.want);
    ui::testing::Pump();
    const MSG* m = spy.Last(WM_QVGUI_KNOBCHANGED);
    ASSERT_NE(m, nullptr) << "the owner heard nothing";
    EXPECT_EQ(int(m->lParam), c.want);
  }
  QVSetShellValues(start);
}

// A click moves one unit: up right of the middle (x > width / 2), down at
// the middle and left of it. A double-click in the middle half of the width
// toggles between the default and the value before the clicks, which the
// first press keeps only when it lay more than 1 from the default; in the
// outer quarters it is a second press. The knob is 40 wide, default 20.
TEST_F(KnobTest, ClicksAndDoubleClicksAtEachEdgeOfTheirZones) {
  struct Case {
    const char* name;
    int start, pos;  // made at start, then set to pos (the kept value stays start)
    int x;
    bool twice;
    int want;
  } cases[] = {
      {"a click left of the middle", 50, 50, 19, false, 49},
      {"a click at the middle", 50, 50, 20, false, 49},
      {"a click right of the middle", 50, 50, 21, false, 51},
      {"double, far from the default", 50, 50, 20, true, 20},
      {"double, back from the default", 50, 20, 20, true, 50},
      {"double, 1 above the default keeps the older value", 50, 21, 20, true, 50},
      {"double, 2 above the default is kept", 50, 22, 20, true, 22},
      {"double, pressed to 2 above the default takes the default", 50, 21, 21, true, 20},
      {"double in the left quarter", 50, 50, 9, true, 48},
      {"double at the left quarter's edge", 50, 50, 10, true, 20},
      {"double at the right quarter's edge", 50, 50, 30, true, 20},
      {"double in the right quarter", 50, 50, 31, true, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (knob_.GetSafeHwnd()) knob_.DestroyWindow();
    Make(0, 100, c.start, 20);
    knob_.SetPos(c.pos, FALSE);
    MessageSpy spy(owner_.GetSafeHwnd());
    if (c.twice)
      ui::testing::DoubleClick(knob_.GetSafeHwnd(), POINT{c.x, 20});
    else
      ui::testing::Click(knob_.GetSafeHwnd(), POINT{c.x, 20});
    EXPECT_EQ(knob_.GetPos(), c.want);
    ui::testing::Pump();
    const MSG* m = spy.Last(WM_QVGUI_KNOBCHANGED);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->wParam, 7u);
    EXPECT_EQ(int(m->lParam), c.want);
  }
}

// A right press tells the owner the unchanged position; moves without a
// drag are told, x high and y low, only while the toolkit reports them.
TEST_F(KnobTest, ARightPressAndUndraggedMovesAreToldToTheOwner) {
  Make(0, 100, 33);
  HWND h = knob_.GetSafeHwnd();
  {
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::Click(h, POINT{30, 20}, ui::testing::kRight);
    ui::testing::Pump();
    ASSERT_EQ(spy.Count(WM_QVGUI_KNOBCHANGED), 1);
    EXPECT_EQ(spy.Last(WM_QVGUI_KNOBCHANGED)->lParam, 33);
    EXPECT_EQ(knob_.GetPos(), 33);
  }
  for (const BOOL reporting : {FALSE, TRUE}) {
    SCOPED_TRACE(reporting);
    const BOOL before = QVSetMouseMoveReporting(reporting);
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::MouseMove(h, POINT{12, 25});
    ui::testing::Pump();
    (void)QVSetMouseMoveReporting(before);
    if (!reporting) {
      EXPECT_EQ(spy.Count(WM_QVGUI_CTRLMOUSEMOVE), 0);
    } else {
      ASSERT_EQ(spy.Count(WM_QVGUI_CTRLMOUSEMOVE), 1);
      EXPECT_EQ(spy.Last(WM_QVGUI_CTRLMOUSEMOVE)->wParam, 7u);
      EXPECT_EQ(spy.Last(WM_QVGUI_CTRLMOUSEMOVE)->lParam, MAKELPARAM(25, 12));
    }
  }
}

// A disabled knob shows its picture without the needle.
TEST_F(KnobTest, ADisabledKnobDrawsNoNeedle) {
  CQV_DIB picture;
  ASSERT_TRUE(picture.Create(40, 40, 24));
  picture.FillRect(RECT{0, 0, 40, 40}, RGB(0, 0, 90));
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    CQV_Knob knob;
    QVKnobInitData init;
    init.options = QVK_OPT_CREATE | QVK_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 50, 50};
    init.maximum = 100;
    init.position = 50;  // straight up
    init.picture = &picture;
    init.section = RECT{0, 0, 40, 40};
    ASSERT_TRUE(knob.InitFromData(&owner_, 8, &init));
    knob.EnableWindow(enabled);
    const QImage shot = ui::testing::Snapshot(knob.GetSafeHwnd());
    EXPECT_EQ(ui::testing::PixelAt(shot, 20, 12), enabled ? RGB(255, 255, 255) : RGB(0, 0, 90));
    knob.DestroyWindow();
  }
}

// The needle is a line two pixels wide, off the default as at it.
TEST_F(KnobTest, TheNeedleIsTwoPixelsWide) {
  CQV_DIB picture;
  ASSERT_TRUE(picture.Create(40, 40, 24));
  picture.FillRect(RECT{0, 0, 40, 40}, RGB(0, 0, 90));
  const struct Case {
    int defaultValue;
    COLORREF needle;
  } cases[] = {{0, RGB(255, 255, 255)}, {50, RGB(160, 160, 160)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultValue);
    CQV_Knob knob;
    QVKnobInitData init;
    init.options = QVK_OPT_CREATE | QVK_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 50, 50};
    init.maximum = 100;
    init.position = 50;  // straight up, from the centre (20, 20) to (20, 6)
    init.defaultValue = c.defaultValue;
    init.picture = &picture;
    init.section = RECT{0, 0, 40, 40};
    ASSERT_TRUE(knob.InitFromData(&owner_, 8, &init));
    const QImage shot = ui::testing::Snapshot(knob.GetSafeHwnd());
    for (int y : {8, 12, 16}) {
      int wide = 0;
      for (int x = 0; x < 40; ++x) wide += ui::testing::PixelAt(shot, x, y) == c.needle ? 1 : 0;
      EXPECT_EQ(wide, 2) << "row " << y;
    }
    knob.DestroyWindow();
  }
}

// The least range that turns around the centre is 1: the first move after
// the press only puts the pointer onto the needle, as on any rotary knob.
TEST_F(KnobTest, AKnobOfRangeOneStillTurnsAroundItsCentre) {
  Make(QVK_MOUSEROTATE, 1, 0);
  ASSERT_EQ(knob_.IsMouseRotationEnabled(), 1);
  HWND h = knob_.GetSafeHwnd();
  ui::testing::MouseDown(h, POINT{30, 20});
  EXPECT_EQ(knob_.GetPos(), 1);
  ui::testing::MouseMove(h, POINT{20, 30}, ui::testing::kLeft);  // 10 left and 10 down
  EXPECT_EQ(knob_.GetPos(), 1) << "not dragged linearly";
  ui::testing::MouseUp(h, POINT{20, 30});
}

TEST_F(KnobTest, AtMaximumZeroTheNeedleRestsAtTheStart) {
  Make(QVK_MOUSEROTATE, 0, 0);
  const POINT tip = knob_.NeedleTip();
  // 30 degrees clockwise from straight down: lower left of the centre.
  EXPECT_LT(tip.x, 20);
  EXPECT_GT(tip.y, 20);
}

// The init record's colour and reduction options reach the needle: its
// colour off and at the default, and how far its tip stays inside the
// knob's edge (without them the knob's own); the picture's section reaches each edge of its source and
// no further, and with the size flag the knob takes the section's size.
TEST_F(KnobTest, TheRecordsColoursReductionAndPictureReachTheKnob) {
  CQV_DIB picture;
  ASSERT_TRUE(picture.Create(60, 50, 24));
  picture.FillRect(RECT{0, 0, 60, 50}, RGB(0, 0, 90));
  struct Case {
    const char* what;
    int pos;
    int reduction;
    COLORREF needle;
    bool own = false;  // without the options: the knob's white and grey needle, 6 pixels in
  } cases[] = {{"off the default", 50, 0, RGB(250, 0, 0)},
               {"at the default", 20, 0, RGB(0, 250, 0)},
               {"reduced by 6", 50, 6, RGB(250, 0, 0)},
               {"reduced by 12", 50, 12, RGB(250, 0, 0)},
               {"its own look off the default", 50, 6, RGB(255, 255, 255), true},
               {"its own look at the default", 20, 6, RGB(160, 160, 160), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQV_Knob knob;
    QVKnobInitData init;
    init.options = QVK_OPT_CREATE | QVK_OPT_INIT | (c.own ? 0u : UINT(QVK_OPT_KNOBCOLOR | QVK_OPT_NEEDLEREDUCTION));
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 50, 50};
    init.maximum = 100;
    init.position = c.pos;
    init.defaultValue = 20;
    init.picture = &picture;
    init.section = RECT{0, 0, 40, 40};
    init.needleColour = RGB(250, 0, 0);
    init.needleColourAtDefault = RGB(0, 250, 0);
    init.needleReduction = c.own ? 12 : c.reduction;  // not asked for: not taken
    ASSERT_TRUE(knob.InitFromData(&owner_, 8, &init));
    // Half way: straight up, the tip reduction pixels below the top edge.
    const POINT tip = knob.NeedleTip();
    const POINT want{20, 20 - (20 - c.reduction)};
    if (c.pos == 50) {
      EXPECT_EQ(tip.x, want.x);
      EXPECT_EQ(tip.y, want.y);
    }
    const QImage shot = ui::testing::Snapshot(knob.GetSafeHwnd());
    EXPECT_EQ(ui::testing::PixelAt(shot, 20, 30), RGB(0, 0, 90)) << "the picture below the centre";
    if (c.pos == 50) {
      EXPECT_EQ(ui::testing::PixelAt(shot, 20, tip.y + 2), c.needle) << "the needle near its tip";
      if (c.reduction > 2) {
        EXPECT_EQ(ui::testing::PixelAt(shot, 20, tip.y - 2), RGB(0, 0, 90)) << "beyond the tip";
      }
    } else {
      bool found = false;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) found = found || ui::testing::PixelAt(shot, x, y) == c.needle;
      EXPECT_TRUE(found) << "the needle at the default";
    }
    knob.DestroyWindow();
  }
  struct Section {
    RECT rect;
    bool taken;
  } sections[] = {{{0, 0, 60, 50}, true},  {{-1, 0, 60, 50}, false}, {{0, -1, 60, 50}, false},
                  {{0, 0, 61, 50}, false}, {{0, 0, 60, 51}, false},  {{20, 10, 60, 50}, true}};
  for (const Section& c : sections) {
    CQV_Knob knob;
    QVKnobInitData init;
    init.options = QVK_OPT_CREATE | QVK_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 20, 20};
    init.flags = QVK_BITMAPSIZE;
    init.maximum = 100;
    init.picture = &picture;
    init.section = c.rect;
    ASSERT_TRUE(knob.InitFromData(&owner_, 9, &init));
    RECT client{};
    knob.GetClientRect(&client);
    EXPECT_EQ(client.right, c.taken ? c.rect.right - c.rect.left : 10) << c.rect.left << "," << c.rect.right;
    EXPECT_EQ(client.bottom, c.taken ? c.rect.bottom - c.rect.top : 10) << c.rect.top << "," << c.rect.bottom;
    knob.DestroyWindow();
  }
}

}  // namespace
}  // namespace rx
