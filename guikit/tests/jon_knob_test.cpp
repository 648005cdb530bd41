// The older rotary knob: where the pointer points, stepping, the film
// strip frame it shows and what its owner hears.
#include "guikit/legacy/jon_knob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "guikit/controls/shell_values.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/bitmap_windows.h"
#include "guikit/tests/guikit_test_files.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

class JonKnobTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  }
  CWnd owner_;
};

TEST_F(JonKnobTest, PointerAnglesAndSteps) {
  struct Case {
    int flags, maximum, value;
    double degrees;
  };
  const Case cases[] = {
      {0, 100, 50, 180.0},   // the middle points up
      {0, 100, 0, 30.0},     // lower left
      {0, 100, 100, 330.0},  // lower right
      {CJonKnob::kEndless, 100, 25, 90.0},
      {0, 0, 5, 30.0},  // no range: nothing to divide
      {CJonKnob::kEndless, 0, 5, 0.0},
      {0, 1, 1, 330.0},  // the least range
      {0, 1, 0, 30.0},
      {CJonKnob::kEndless, 1, 1, 360.0},
      {0, 100, 150, 330.0},  // held to the range
      {0, 100, -5, 30.0},
  };
  for (const Case& c : cases) {
    CJonKnob knob;
    knob.Setup(1, short(c.maximum), 0, 0, short(c.value), &owner_, c.flags);
    EXPECT_DOUBLE_EQ(knob.PointerDegrees(), c.degrees) << c.flags << " " << c.value;
  }
  // Endless knobs wrap past either end but land on both ends themselves;
  // without a range above 0 there is nothing to wrap round.
  struct StepCase {
    int flags, maximum, from, delta, to;
  };
  const StepCase steps[] = {
      {CJonKnob::kEndless, 100, 99, 10, 9}, {CJonKnob::kEndless, 100, 3, -10, 93},
      {CJonKnob::kEndless, 100, 90, 10, 100}, {CJonKnob::kEndless, 100, 10, -10, 0},
      {CJonKnob::kEndless, 100, 90, 11, 1},  {CJonKnob::kEndless, 100, 10, -11, 99},
      {CJonKnob::kEndless, 0, 0, 5, 0},      {CJonKnob::kEndless, 0, 0, -5, 0},
      {CJonKnob::kEndless, 1, 1, 1, 1},      {0, 100, 95, 10, 100},
      {0, 100, 5, -10, 0},
  };
  for (const StepCase& s : steps) {
    CJonKnob knob;
    knob.Setup(1, short(s.maximum), 0, 0, short(s.from), &owner_, s.flags);
    MessageSpy spy(owner_.GetSafeHwnd());
    knob.Step(s.delta);
    EXPECT_EQ(knob.GetPos(), s.to) << s.flags << " max " << s.maximum << " from " << s.from << " by " << s.delta;
    const MSG* m = spy.Last(WM_JONKNOB_CHANGED);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(int(m->lParam), s.to);
  }
}

// The pointer's length by the flags 0x20, 0x40 and 0x80, the highest set
// winning: radius - 6, - 3, the whole radius; none: radius - 11. Straight
// up on a 40-pixel knob, drawn white, its tip lies that far above the
// centre.
TEST_F(JonKnobTest, ThePointerLengthFollowsTheHighestLengthFlag) {
  const struct {
    int flags;
    int length;  // of the radius 20
  } cases[] = {{0, 9}, {0x20, 14}, {0x40, 17}, {0x80, 20}, {0x20 | 0x40, 17}, {0x20 | 0x80, 20}, {0xE0, 20}};
  auto pointer = [&](int flags) {
    CJonKnob knob;
    EXPECT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 50}, &owner_, 9));
    knob.Setup(9, 100, 0, 0, 50, &owner_, flags);
    const QImage shot = ui::testing::Snapshot(knob.GetSafeHwnd());
    return ui::testing::InkBox(shot, QRect(0, 0, 40, 40), RGB(255, 255, 255));
  };
  // The 2-pixel pen reaches one pixel beyond the tip; the window clips at 0.
  // It stands on the centre (20, 20) and is as wide as the pen.
  for (const auto& c : cases) {
    const QRect box = pointer(c.flags);
    EXPECT_EQ(box.top(), std::max(0, 20 - c.length - 1)) << "flags " << c.flags;
    EXPECT_LE(box.left(), 20) << "flags " << c.flags;
    EXPECT_GE(box.right(), 19) << "flags " << c.flags;
    EXPECT_LE(box.width(), 2) << "flags " << c.flags;
    EXPECT_GE(box.bottom(), 19) << "flags " << c.flags;
    EXPECT_LE(box.bottom(), 21) << "flags " << c.flags;
  }
}

TEST_F(JonKnobTest, FilmStripAtTheMaximumShowsTheLastFrame) {
  guikit_test::TempFolder folder;
  // A 10 x 10 strip of 2 x 2 frames; frame f is red f.
  const int side = 2, count = 10;
  std::string rows;
  for (int y = count * side - 1; y >= 0; --y) {  // bottom-up
    std::string row;
    for (int x = 0; x < count * side; ++x) {
      const int frame = (y / side) * count + x / side;
      row += std::string{0, 0, char(frame)};
    }
    row.resize((row.size() + 3) & ~size_t(3), 0);
    rows += row;
  }
  folder.Write("bitmaps/knob_film.bmp", guikit_test::Bmp40(count * side, count * side, 24, 0, "", rows));
  SetSkinFolder(folder.Path("bitmaps"));
  CJonKnob knob;
  ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 12, 12}, &owner_, 4));
  ASSERT_NE(knob.SetupFilmstrip(4, 240, 0, "knob_film", 240, &owner_, CJonKnob::kFilmstrip, 10, 10), 0);
  EXPECT_EQ(knob.FilmFrame(), 99);
  const QImage shot = ui::testing::Snapshot(knob.GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "jon-knob-shot");
  EXPECT_EQ(ui::testing::PixelAt(shot, 0, 0), RGB(99, 0, 0));
  knob.SetPos(120);
  EXPECT_EQ(knob.FilmFrame(), 50);
  EXPECT_EQ(ui::testing::PixelAt(ui::testing::Snapshot(knob.GetSafeHwnd()), 1, 1), RGB(50, 0, 0));
  SetSkinFolder(folder.Path("none"));
}

// A strip of columns x rows frames, each a square of side pixels filled
// with the colour of its place in the picture (PictureFrameColour, counted
// along the picture's rows), written top row first as a knob reads it.
std::string FilmStripBmp(int columns, int rows, int side) {
  std::string bits;
  for (int y = rows * side - 1; y >= 0; --y) {  // bottom-up
    std::string row;
    for (int x = 0; x < columns * side; ++x) {
      const int frame = (y / side) * columns + x / side;
      row += std::string{char(150), 0, char(10 + 20 * frame)};  // blue, green, red
    }
    row.resize((row.size() + 3) & ~size_t(3), 0);
    bits += row;
  }
  return guikit_test::Bmp40(columns * side, rows * side, 24, 0, "", bits);
}
COLORREF PictureFrameColour(int frame) { return RGB(10 + 20 * frame, 0, 150); }

// The frame a film knob shows: frame count x value / maximum, the value held
// to 0..maximum, the last frame at the top; a knob without a range shows the
// first. Frames are counted along rows of the columns the knob was given,
// from the strip's top left, and a frame the picture does not reach draws
// nothing.
TEST_F(JonKnobTest, TheFilmFrameFollowsTheValueAndStopsAtTheStripsEdges) {
  guikit_test::TempFolder folder;
  folder.Write("bitmaps/film4x2.bmp", FilmStripBmp(4, 2, 2));
  folder.Write("bitmaps/film3x2.bmp", FilmStripBmp(3, 2, 2));  // one column short of 4 x 2
  SetSkinFolder(folder.Path("bitmaps"));
  constexpr int kNothing = -1;
  const struct Case {
    const char* strip;
    int columns, rows, maximum, value;
    int frame;
    int shown;  // the frame of the picture's own rows that is drawn
  } cases[] = {
      {"film4x2", 4, 2, 240, 0, 0, 0},
      {"film4x2", 4, 2, 240, 29, 0, 0},  // 8 x 29 / 240 = 0.97
      {"film4x2", 4, 2, 240, 30, 1, 1},
      {"film4x2", 4, 2, 240, 120, 4, 4},  // the first of the second row
      {"film4x2", 4, 2, 240, 209, 6, 6},
      {"film4x2", 4, 2, 240, 210, 7, 7},
      {"film4x2", 4, 2, 240, 240, 7, 7},  // 8 frames of 8: the last one
      {"film4x2", 4, 2, 240, 300, 7, 7},  // above the range
      {"film4x2", 4, 2, 240, -3, 0, 0},   // below it
      {"film4x2", 4, 2, 1, 0, 0, 0},
      {"film4x2", 4, 2, 1, 1, 7, 7},
      {"film4x2", 4, 2, 8, 7, 7, 7},
      {"film4x2", 4, 2, 8, 6, 6, 6},
      {"film4x2", 4, 2, 0, 5, 0, 0},  // no range
      {"film4x2", 4, 2, -4, 2, 0, 0},
      {"film3x2", 4, 2, 7, 2, 2, 2},
      {"film3x2", 4, 2, 7, 3, 3, kNothing},  // past the right edge
      {"film3x2", 4, 2, 7, 4, 4, 3},         // the next row of 4 starts at the left
      {"film4x2", 4, 3, 11, 7, 7, 7},
      {"film4x2", 4, 3, 11, 8, 8, kNothing},  // past the bottom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.strip << " " << c.columns << "x" << c.rows << " max " << c.maximum
                                    << " value " << c.value);
    CJonKnob knob;
    ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 12, 12}, &owner_, 4));
    ASSERT_NE(knob.SetupFilmstrip(4, short(c.maximum), 0, c.strip, short(c.value), &owner_, CJonKnob::kFilmstrip,
                                  c.columns, c.rows),
              0);
    EXPECT_EQ(knob.FilmFrame(), c.frame);
    const QImage shot = ui::testing::Snapshot(knob.GetSafeHwnd());
    for (const POINT p : {POINT{0, 0}, POINT{1, 1}}) {
      const COLORREF seen = ui::testing::PixelAt(shot, int(p.x), int(p.y));
      if (c.shown != kNothing) {
        EXPECT_EQ(seen, PictureFrameColour(c.shown)) << p.x << "," << p.y;
      } else {
        EXPECT_NE(GetBValue(seen), 150) << p.x << "," << p.y << " shows a frame";
      }
    }
  }
  SetSkinFolder(folder.Path("none"));
}

TEST_F(JonKnobTest, DragWheelAndDoubleClickTellTheOwner) {
  CJonKnob knob;
  ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 50}, &owner_, 4));
  knob.Setup(4, 100, 20, 0, 50, &owner_, 0);
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::Drag(knob.GetSafeHwnd(), POINT{20, 20}, POINT{25, 15}, 1);  // right 5, up 5
  EXPECT_EQ(knob.GetPos(), 60);
  EXPECT_GT(spy.Count(WM_JONKNOB_CHANGED), 0);
  ::SendMessage(knob.GetSafeHwnd(), WM_QVGUI_MOUSEWHEEL, WPARAM(-120), 0);
  EXPECT_EQ(knob.GetPos(), 50);
  ui::testing::Advance(1000);
  ui::testing::DoubleClick(knob.GetSafeHwnd(), POINT{20, 20});
  EXPECT_EQ(knob.GetPos(), 20);  // to the default
  ui::testing::Advance(1000);
  ui::testing::DoubleClick(knob.GetSafeHwnd(), POINT{20, 20});
  EXPECT_EQ(knob.GetPos(), 50);  // and back
}

// The background is the given part of the source, or the whole source when
// the part is empty across or down; it is drawn from the knob's top left.
TEST_F(JonKnobTest, TheBackgroundIsThePartOfTheSourceOrAllOfIt) {
  CDIB source;
  ASSERT_TRUE(source.Create(8, 6, 3));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = source.Bits() + size_t(5 - y) * size_t(source.GetStride()) + size_t(3 * x);  // bottom-up
      p[0] = uint8_t(100 + 20 * y), p[1] = 0, p[2] = uint8_t(20 * x);
    }
  const struct Case {
    RECT part;
    int firstColumn;  // of the source at the knob's left edge
    int width;        // of the background
  } cases[] = {
      {{0, 0, 0, 0}, 0, 8}, {{2, 2, 2, 5}, 0, 8}, {{2, 1, 6, 1}, 0, 8}, {{4, 1, 8, 3}, 4, 4}, {{1, 0, 3, 2}, 1, 2},
  };
  // Keyed (magenta left out) or not: the source has no magenta.
  for (const int flags : {0, int(CJonKnob::kKeyed)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.part.left << "," << c.part.top << "," << c.part.right << "," << c.part.bottom
                                      << " flags " << flags);
      CJonKnob knob;
      ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 50}, &owner_, 6));
      ASSERT_NE(knob.SetupFromDIB(6, 100, 0, &source, 0, &owner_, flags, c.part.left, c.part.top, c.part.right,
                                  c.part.bottom),
                0);
      const QImage shot = ui::testing::Snapshot(knob.GetSafeHwnd());
      const int firstRow = c.part.left == c.part.right || c.part.top == c.part.bottom ? 0 : c.part.top;
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(ui::testing::PixelAt(shot, x, 0), RGB(20 * (c.firstColumn + x), 0, 100 + 20 * firstRow)) << x;
      EXPECT_NE(GetBValue(ui::testing::PixelAt(shot, c.width, 0)), 100 + 20 * firstRow) << "past the background";
    }
  }
}

// A knob that follows the cursor's angle (flag 0x10) does so only while the
// program's settings allow it (bit 0x200 of Flags4 clear): the first move
// of a drag then only brings the cursor onto the pointer. With the bit set
// it drags as any other knob, one step a pixel.
TEST_F(JonKnobTest, TheAngleModeFollowsTheProgramsSettings) {
  const QVShellValues start = QVGetShellValues();
  const struct Case {
    UINT flags4;
    int afterMove;
  } cases[] = {{0x200, 56}, {0, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags4);
    QVShellValues values = start;
    values.flags4 = c.flags4;
    QVSetShellValues(values);
    CJonKnob knob;
    ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 50}, &owner_, 4));
    knob.Setup(4, 100, 20, 0, 50, &owner_, 0x10);
    ui::testing::MouseDown(knob.GetSafeHwnd(), POINT{20, 20});
    ui::testing::MouseMove(knob.GetSafeHwnd(), POINT{26, 20}, ui::testing::kLeft);
    EXPECT_EQ(knob.GetPos(), c.afterMove);
    ui::testing::MouseUp(knob.GetSafeHwnd(), POINT{26, 20});
  }
  QVSetShellValues(start);
}

// In the angle mode, once the pointer was put on the knob's tip (the first
// move) and that move passed (the second), the value is the pointer's
// angle around the knob's centre: right of it 80 of 100, left 20, above
// 50, below right 95.
TEST_F(JonKnobTest, InTheAngleModeTheValueIsThePointersAngleAroundTheCentre) {
  const QVShellValues start = QVGetShellValues();
  QVShellValues values = start;
  values.flags4 = 0;
  QVSetShellValues(values);
  const struct {
    POINT to;
    int value;
  } rows[] = {{{30, 20}, 80}, {{10, 20}, 20}, {{20, 5}, 50}, {{30, 30}, 95}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.to.x << "," << r.to.y);
    CJonKnob knob;
    ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 50}, &owner_, 4));
    knob.Setup(4, 100, 20, 0, 50, &owner_, 0x10);
    HWND h = knob.GetSafeHwnd();
    ui::testing::MouseDown(h, POINT{20, 20});
    ui::testing::MouseMove(h, POINT{26, 20}, ui::testing::kLeft);
    ui::testing::MouseMove(h, POINT{25, 20}, ui::testing::kLeft);
    EXPECT_EQ(knob.GetPos(), 50);
    ui::testing::MouseMove(h, r.to, ui::testing::kLeft);
    EXPECT_EQ(knob.GetPos(), r.value);
    ui::testing::MouseUp(h, r.to);
  }
  QVSetShellValues(start);
}

// Every direction the knob takes, each alone from the middle of its range:
// a drag to the right or up raises the value by the pixels moved, to the
// left or down lowers it, with Shift a tenth (truncated) and with Ctrl ten
// times as much; the wheel steps ten up or down, with Shift one; the ends
// of the range hold. The owner hears each new value.
TEST_F(JonKnobTest, EveryDirectionOfDragAndWheelMovesTheValueItsWay) {
  struct Case {
    const char* name;
    POINT to;      // the drag's end from (20, 20); {0, 0}: no drag
    int wheel;     // the wheel's delta; 0: none
    int mods;
    int from, want;
  };
  using ui::testing::kCtrl;
  using ui::testing::kNone;
  using ui::testing::kShift;
  const Case cases[] = {
      {"right", {26, 20}, 0, kNone, 50, 56},
      {"left", {14, 20}, 0, kNone, 50, 44},
      {"up", {20, 13}, 0, kNone, 50, 57},
      {"down", {20, 27}, 0, kNone, 50, 43},
      {"right and down cancel", {25, 25}, 0, kNone, 50, 50},
      {"up with Ctrl", {20, 17}, 0, kCtrl, 50, 80},
      {"down with Ctrl", {20, 23}, 0, kCtrl, 50, 20},
      {"right with Ctrl past the top", {28, 20}, 0, kCtrl, 50, 100},
      {"left with Ctrl past the bottom", {12, 20}, 0, kCtrl, 50, 0},
      {"up with Shift, ten pixels one by one", {20, 10}, 0, kShift, 50, 50},
      {"wheel up", {0, 0}, 120, kNone, 50, 60},
      {"wheel down", {0, 0}, -120, kNone, 50, 40},
      {"wheel up with Shift", {0, 0}, 120, kShift, 50, 51},
      {"wheel down with Shift", {0, 0}, -120, kShift, 50, 49},
      {"wheel up at the top", {0, 0}, 120, kNone, 95, 100},
      {"wheel down at the bottom", {0, 0}, -120, kNone, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CJonKnob knob;
    ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 50}, &owner_, 4));
    knob.Setup(4, 100, 20, 0, short(c.from), &owner_, 0);
    MessageSpy spy(owner_.GetSafeHwnd());
    if (c.wheel != 0) {
      // The keys held are those of the last input, as the wheel's own.
      ui::testing::MouseMove(knob.GetSafeHwnd(), POINT{20, 20}, 0, c.mods);
      ::SendMessage(knob.GetSafeHwnd(), WM_QVGUI_MOUSEWHEEL, WPARAM(c.wheel), 0);
    } else {
      // One pixel a step: a tenth of each stays below one.
      const int steps = std::max(std::abs(c.to.x - 20), std::abs(c.to.y - 20));
      ui::testing::Drag(knob.GetSafeHwnd(), POINT{20, 20}, c.to, steps, ui::testing::kLeft, c.mods);
    }
    EXPECT_EQ(knob.GetPos(), c.want);
    const MSG* m = spy.Last(WM_JONKNOB_CHANGED);
    ASSERT_NE(m, nullptr) << "the owner heard nothing";
    EXPECT_EQ(int(m->lParam), c.want);
    knob.DestroyWindow();
  }
}

// With arrow zones the lower corners of a 40 x 40 knob step it: the left
// one down, the right one up, once at the press and then again and again
// (after 400 ms, then every 100 ms) until the release. The zones are the
// triangles below the diagonals 18 pixels up from the corners.
TEST_F(JonKnobTest, TheArrowZonesStepAndRepeatUntilTheRelease) {
  struct Case {
    const char* what;
    POINT press;
    int step;  // 0: a drag begins instead
  } cases[] = {
      {"left zone", {5, 28}, -1},         {"above the left zone", {5, 27}, 0},
      {"right zone", {35, 28}, 1},        {"above the right zone", {35, 27}, 0},
      {"left corner", {0, 39}, -1},       {"right corner", {39, 39}, 1},
      {"between the zones", {20, 39}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CJonKnob knob;
    ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 50}, &owner_, 6));
    knob.Setup(6, 100, 20, 0, 50, &owner_, CJonKnob::kArrowZones);
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::MouseDown(knob.GetSafeHwnd(), c.press);
    EXPECT_EQ(knob.GetPos(), 50 + c.step) << "at the press";
    ui::testing::Advance(399);
    EXPECT_EQ(knob.GetPos(), 50 + c.step) << "before the first repeat";
    ui::testing::Advance(1);
    EXPECT_EQ(knob.GetPos(), 50 + 2 * c.step) << "the first repeat";
    ui::testing::Advance(100);
    EXPECT_EQ(knob.GetPos(), 50 + 3 * c.step) << "the next";
    ui::testing::Advance(300);
    EXPECT_EQ(knob.GetPos(), 50 + 6 * c.step) << "every 100 ms";
    ui::testing::MouseUp(knob.GetSafeHwnd(), c.press);
    ui::testing::Advance(500);
    EXPECT_EQ(knob.GetPos(), 50 + 6 * c.step) << "none after the release";
    if (c.step != 0) {
      const MSG* m = spy.Last(WM_JONKNOB_CHANGED);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->wParam, WPARAM(6));
      EXPECT_EQ(int(m->lParam), 50 + 6 * c.step);
    }
    knob.DestroyWindow();
  }
  // Without the flag the corners drag like the rest.
  CJonKnob plain;
  ASSERT_TRUE(plain.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 50}, &owner_, 6));
  plain.Setup(6, 100, 20, 0, 50, &owner_, 0);
  ui::testing::MouseDown(plain.GetSafeHwnd(), POINT{0, 39});
  ui::testing::Advance(500);
  EXPECT_EQ(plain.GetPos(), 50);
  ui::testing::MouseUp(plain.GetSafeHwnd(), POINT{0, 39});

  // The whole way of the repeats: 400 ms, then 100, 99 ... 10, and 10 on.
  CJonKnob held;
  ASSERT_TRUE(held.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 50}, &owner_, 7));
  held.Setup(7, 1000, 0, 0, 0, &owner_, CJonKnob::kArrowZones);
  ui::testing::MouseDown(held.GetSafeHwnd(), POINT{35, 28});
  ASSERT_EQ(held.GetPos(), 1);
  std::vector<int> intervals = {400};
  for (int ms = 100; ms >= 10; --ms) intervals.push_back(ms);
  intervals.insert(intervals.end(), {10, 10});
  int expected = 1;
  for (const int ms : intervals) {
    ui::testing::Advance(UINT(ms - 1));
    ASSERT_EQ(held.GetPos(), expected) << "before the repeat after " << ms << " ms";
    ui::testing::Advance(1);
    ASSERT_EQ(held.GetPos(), ++expected) << "the repeat after " << ms << " ms";
  }
  ui::testing::MouseUp(held.GetSafeHwnd(), POINT{35, 28});
}

// A double click in the middle half toggles between the default and the
// value before; in the outer quarters it is a press. The right button tells
// the parent the id and the value.
TEST_F(JonKnobTest, TheDoubleClickTogglesInTheMiddleHalfAndTheRightButtonTellsTheParent) {
  struct Case {
    int x;
    bool toggles;
  } cases[] = {{9, false}, {10, true}, {30, true}, {31, false}};
  for (const Case& c : cases) {
    CJonKnob knob;
    ASSERT_TRUE(knob.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 50}, &owner_, 7));
    knob.Setup(7, 100, 20, 0, 50, &owner_, 0);
    MessageSpy spy(owner_.GetSafeHwnd());
    ::SendMessage(knob.GetSafeHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(c.x, 20));
    ui::testing::Pump();
    EXPECT_EQ(knob.GetPos(), c.toggles ? 20 : 50) << c.x;
    EXPECT_EQ(spy.Count(WM_LBUTTONDBLCLK), c.toggles ? 1 : 0) << c.x;
    ::SendMessage(knob.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(c.x, 20));
    spy.Clear();
    ui::testing::Click(knob.GetSafeHwnd(), POINT{20, 20}, ui::testing::kRight);
    const MSG* right = spy.Last(WM_JONKNOB_RBUTTONUP);
    ASSERT_NE(right, nullptr) << c.x;
    EXPECT_EQ(right->wParam, WPARAM(7));
    EXPECT_EQ(int(right->lParam), c.toggles ? 20 : 50);
    knob.DestroyWindow();
  }
}

TEST_F(JonKnobTest, SkinColoursOnlyInRange) {
  guikit_test::TempFolder folder;
  folder.Write("Surface.ini", "[Rack]\r\nGainColor=10,20,30\r\nGainColorDefPos=300,0,0\r\n");
  SetSkinFolder(folder.Path(""));
  CJonKnob knob;
  ApplySkinKnobColours(&knob, "Rack", "Gain", RGB(0, 0, 100), RGB(100, 0, 0));
  EXPECT_EQ(knob.PointerColour(), RGB(10, 20, 30));
  EXPECT_EQ(knob.DefaultColour(), RGB(100, 0, 0));
  SetSkinFolder(folder.Path("none"));
}

// A key name of up to 254 characters is read: a prefix of 249 characters
// still gives its pointer colour and one of 243 its colour at the default
// position; one character more and the given colours stay.
TEST_F(JonKnobTest, SkinColourKeysAreReadUpTo254Characters) {
  const struct {
    size_t length;
    bool pointer, atDefault;
  } rows[] = {{243, true, true}, {244, true, false}, {249, true, false}, {250, false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.length);
    const std::string prefix(r.length, 'k');
    guikit_test::TempFolder folder;
    folder.Write("Surface.ini",
                 "[Rack]\r\n" + prefix + "Color=10,20,30\r\n" + prefix + "ColorDefPos=40,50,60\r\n");
    SetSkinFolder(folder.Path(""));
    CJonKnob knob;
    ApplySkinKnobColours(&knob, "Rack", prefix.c_str(), RGB(0, 0, 100), RGB(100, 0, 0));
    EXPECT_EQ(knob.PointerColour(), r.pointer ? RGB(10, 20, 30) : RGB(0, 0, 100));
    EXPECT_EQ(knob.DefaultColour(), r.atDefault ? RGB(40, 50, 60) : RGB(100, 0, 0));
    SetSkinFolder(folder.Path("none"));
  }
}

}  // namespace
}  // namespace rx
