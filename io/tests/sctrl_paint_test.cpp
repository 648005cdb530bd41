// Painting of the skin-control records into an offscreen picture: the
// knob's pointer by value, the fader's thumb picture at and off its
// default, the hidden pan point, the bar at value 0 and the value boxes
// that a small zoom leaves out.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_gdi.h"
#include "io/sctrl/sctrl_paint.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/tests/sctrl_test_util.h"

namespace rx {
namespace {

using namespace sctrltest;

// Differs from every picture, pen and face colour the tests look for, so a pixel that still holds
// it shows the window ground and not a control.
constexpr COLORREF kBack = RGB(1, 2, 3);

// The bounding box of the pixels of one colour.
struct Ink {
  // The edges start inverted so that the first matching pixel sets all four. They are inclusive: a
  // run from column 20 to 22 has left 20 and right 22. With no match count stays 0 and the edges
  // keep their extreme values, so check count before doing arithmetic on them.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, count = 0;
};
// Compares for the exact colour, so a blended pixel at the edge of a glyph or line does not count.
Ink InkOf(const Canvas& canvas, int width, int height, COLORREF colour) {
  Ink ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (canvas.At(x, y) == colour) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ++ink.count;
      }
  return ink;
}

// Needs no frame window: each test builds records under window_, paints them into a Canvas and
// reads pixels back. The window and its controls only point at pictures in pictures_, which the
// fixture itself holds.
class SctrlPaintTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ResetMixerLayout();
    folder_ = MakeTempFolder("sctrl-paint");
    SctrlInitPictureList(&pictures_, folder_.string().c_str());
    window_ = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
    SctrlInitControl(window_, SCTRL_WINDOW, 0, 0, 120, 160);
    window_->sw_pictures = &pictures_;
  }
  void TearDown() override {
    // The window goes before the picture list, because sw_pictures and the sc_picture slots of its
    // controls point into that list.
    SctrlDestroyControl(window_);
    SctrlFreePictureList(&pictures_);
    SctrlFreeGdiObjects();
    // With an error_code, remove_all reports a file it cannot delete instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    WindowTest::TearDown();
  }
  // Writes the file first, then looks it up by its bare name, which the list resolves in the
  // folder given in SetUp. The colour is written 0xRRGGBB, the reverse of a COLORREF's byte order:
  // 0x0000FF here is found on the canvas as RGB(0, 0, 255).
  SctrlPicture* Picture(const std::string& name, int w, int h, uint32_t rgb) {
    WriteFile(folder_ / name, SolidBmp24(w, h, rgb));
    return SctrlFindPicture(&pictures_, name.c_str(), 0);
  }
  void Paint(Canvas* canvas) { SctrlPaintWindow(window_, canvas->dc()); }
  std::filesystem::path folder_;
  SctrlPictureList pictures_;
  SctrlWindow* window_ = nullptr;
};

TEST_F(SctrlPaintTest, AKnobPointsByItsValue) {
  SctrlControl* knob = SctrlCreateControl(window_, SCTRL_KNOB, 10, 10, 32, 32);
  SctrlSlider* s = SctrlAsSlider(knob);
  // The middle of the 32 x 32 knob at (10, 10): 10 + 16.
  const int cx = 26, cy = 26;
  struct Case {
    double value;
    COLORREF pen;  // 11 off the default, 12 at it
    bool left, right, up, down;
  };
  // 0.5 points straight up, and the two ends of the range lie on either side of a gap at the
  // bottom. By the angles of KnobAngleToValue, 0.3 of the range is 90 degrees, so 0.0 is 150
  // degrees left of up; a pointer 7 pixels long would end about 3.5 left of and 6 below the
  // centre, in line with the bounds 3 and 6 used below.
  const Case cases[] = {{0.5, RGB(220, 220, 220), false, false, true, false},
                        {0.0, RGB(80, 80, 80), true, false, false, true},
                        {1.0, RGB(220, 220, 220), false, true, false, true}};
  for (const Case& c : cases) {
    s->sc_value = c.value;
    // A new canvas for each value, so that no pointer of the case before is counted.
    Canvas canvas(120, 160, kBack);
    Paint(&canvas);
    const Ink ink = InkOf(canvas, 120, 160, c.pen);
    // Must stop the test here: without any ink the edges are still INT_MAX and INT_MIN, and right
    // - left would overflow.
    ASSERT_GT(ink.count, 3) << c.value;
    if (c.up) {
      EXPECT_LE(ink.top, cy - 7) << c.value;
      EXPECT_GE(ink.bottom, cy - 1) << c.value;
      EXPECT_LE(ink.right - ink.left, 2) << "straight up";
    }
    if (c.down) {
      EXPECT_GE(ink.bottom, cy + 6) << c.value;
    }
    if (c.left) {
      EXPECT_LE(ink.left, cx - 3) << c.value;
    }
    if (c.right) {
      EXPECT_GE(ink.right, cx + 3) << c.value;
    }
    // The pointer starts at the centre, so one pixel beyond it is allowed for the pen; more would
    // mean that it also reaches to the other side.
    if (c.left) {
      EXPECT_LE(ink.right, cx + 1) << c.value;
    }
    if (c.right) {
      EXPECT_GE(ink.left, cx - 1) << c.value;
    }
  }
}

TEST_F(SctrlPaintTest, AFaderShowsItsDefaultThumbUntilMovedPastTheTolerance) {
  SctrlControl* fader = SctrlCreateControl(window_, SCTRL_FADER, 20, 10, 12, 100);
  // For this fader slot 0 is the body, slot 1 the thumb and slot 2 the thumb shown at the default.
  // Each has its own colour, so the colour alone tells which one was drawn.
  fader->sc_picture[0] = Picture("body.bmp", 12, 100, 0x0000FF);
  fader->sc_picture[1] = Picture("thumb.bmp", 10, 30, 0xFF0000);
  fader->sc_picture[2] = Picture("thumbdef.bmp", 10, 30, 0x00FF00);
  SctrlSlider* s = SctrlAsSlider(fader);
  struct Case {
    double value;
    COLORREF thumb;
    int thumbTop;
  };
  // The thumb, 30 high in a fader of 100, travels 70 pixels, and its top is 10 + (1 - value) * 70
  // without the fraction: 0.98 gives 11.4, so 11, and 0.0 gives 80. At 0.995 the offset is 0.35
  // and the thumb has not moved, so only the colour shows that the value still counts as the
  // default.
  const Case cases[] = {{1.0, RGB(0, 255, 0), 10},
                        {0.995, RGB(0, 255, 0), 10},
                        {0.98, RGB(255, 0, 0), 11},
                        {0.0, RGB(255, 0, 0), 80}};
  for (const Case& c : cases) {
    s->sc_value = c.value;
    Canvas canvas(120, 160, kBack);
    Paint(&canvas);
    const Ink thumb = InkOf(canvas, 120, 160, c.thumb);
    EXPECT_EQ(thumb.top, c.thumbTop) << c.value;
    EXPECT_EQ(thumb.left, 21) << "x offset 1";
    EXPECT_EQ(thumb.bottom, c.thumbTop + 29) << c.value;
    // Column 20 is the one body column left of the thumb, which starts at 21, so the body shows
    // there at any thumb position.
    EXPECT_EQ(canvas.At(20, 50), RGB(0, 0, 255)) << "the body around it";
    EXPECT_EQ(canvas.At(19, 50), kBack);
  }
}

TEST_F(SctrlPaintTest, PanPointsOutsideTheFieldAndAnEmptyBarDrawNothing) {
  SctrlControl* pan = SctrlCreateControl(window_, SCTRL_SURROUND_PAN_DISPLAY, 0, 0, 42, 42);
  auto* p = static_cast<SctrlPanDisplay*>(pan);
  // A negative x hides a point. The second point below has a y inside the field, so x alone must
  // be enough to hide it.
  p->sc_source_x[0] = -1.0;
  p->sc_point_x[0] = 0.5;
  p->sc_point_y[0] = 0.5;
  p->sc_point_x[1] = -1.0;
  p->sc_point_y[1] = 0.25;
  Canvas canvas(120, 160, kBack);
  Paint(&canvas);
  const Ink points = InkOf(canvas, 120, 160, RGB(0, 0, 255));
  EXPECT_EQ(points.count, 5) << "one plus of five pixels";
  EXPECT_EQ(points.left, 20);
  EXPECT_EQ(points.right, 22);
  EXPECT_EQ(InkOf(canvas, 120, 160, RGB(255, 50, 50)).count, 0) << "the hidden source";

  // The bar takes the same corner as the pan field, which would otherwise be painted in the same
  // place.
  SctrlDestroyControl(pan);
  SctrlControl* bar = SctrlCreateControl(window_, SCTRL_HFADER, 0, 0, 40, 8);
  // In a horizontal fader slot 2 can hold a bar that is uncovered from the left in proportion to
  // the value: 0.5 of 40 columns by 8 rows is 160 pixels, and 0 leaves not even one column.
  bar->sc_picture[2] = Picture("bar.bmp", 40, 8, 0xFFFF00);
  bar->sc_part[2] = RECT{0, 0, 40, 8};
  SctrlSlider* s = SctrlAsSlider(bar);
  s->sc_default = 0.0;
  struct Case {
    double value;
    int width;
  };
  for (const Case c : {Case{0.0, 0}, Case{0.5, 20}, Case{1.0, 40}}) {
    s->sc_value = c.value;
    Canvas painted(120, 160, kBack);
    Paint(&painted);
    EXPECT_EQ(InkOf(painted, 120, 160, RGB(255, 255, 0)).count, c.width * 8) << c.value;
  }
}

TEST_F(SctrlPaintTest, ValueBoxesShowOnlyAboveSixTenthsOfZoom) {
  SctrlControl* fader = SctrlCreateControl(window_, SCTRL_FADER, 10, 10, 30, 100);
  SctrlSetValueBox(fader, 0, 102, 30, RGB(255, 255, 255));
  SctrlAsSlider(fader)->sc_value_box[3] = 14;
  struct Case {
    double scale;
    bool text;
  };
  // 0.7 and 0.5 lie on either side of the limit; 0.6 itself is not tested. The count of 0 at 0.5
  // also shows that nothing else in the fader is painted pure white, so white pixels in the other
  // cases come from the text.
  for (const Case c : {Case{1.0, true}, Case{0.7, true}, Case{0.5, false}}) {
    window_->sw_zoom_mode = 3;
    window_->sw_scale_x = window_->sw_scale_y = c.scale;
    Canvas canvas(120, 160, kBack);
    Paint(&canvas);
    EXPECT_EQ(InkOf(canvas, 120, 160, RGB(255, 255, 255)).count > 0, c.text) << c.scale;
  }
  // The text remains in the record even though the last paint, at 0.5, did not show it.
  EXPECT_STREQ(SctrlAsSlider(fader)->sc_value_text, "1.00");
}

// The fader is drawn in a block as wide as its body and thumb room and as
// tall as the fader: pictures reaching past it are cut at its edges, and
// the window around it keeps its pixels.
TEST_F(SctrlPaintTest, AFadersPicturesAreCutAtItsBlock) {
  SctrlControl* fader = SctrlCreateControl(window_, SCTRL_FADER, 20, 10, 12, 100);
  SctrlSlider* s = SctrlAsSlider(fader);
  // Block width is the fader's 12 plus this 10, so it covers columns 20 to 41 and rows 10 to 109.
  s->sc_geom[1] = 10;  // the block: 22 x 100 from (20, 10)
  // Fixes the travel at 100 - 30 = 70 whatever the height of the picture, so the thumb's top is at
  // row 80 even for the picture 60 high.
  s->sc_geom[2] = 30;
  s->sc_value = 0.0;  // the thumb at the bottom: rows 80 to 109
  struct Case {
    const char* what;
    int bodyW, bodyH, thumbW, thumbH;
    int right, bottom;  // the last column and row of either colour
  };
  // A thumb 30 wide from column 21 would reach column 50 and is cut at 41; one 60 high from row 80
  // would reach 139 and is cut at 109. The body 130 high would also end at 139.
  const Case cases[] = {
      {"both inside", 12, 100, 10, 30, 31, 109},
      {"a thumb wider than the block", 12, 100, 30, 30, 41, 109},
      {"a body taller than the fader", 12, 130, 10, 30, 31, 109},
      {"a thumb taller than its room", 12, 100, 10, 60, 31, 109},
      {"a body wider than the block", 40, 100, 10, 30, 41, 109},
  };
  int n = 0;
  for (const Case& c : cases) {
    // New file names in each case, so that no lookup depends on how the list treats a name it has
    // already met.
    const std::string tag = std::to_string(n++);
    fader->sc_picture[0] = Picture("body" + tag + ".bmp", c.bodyW, c.bodyH, 0x0000FF);
    fader->sc_picture[1] = Picture("thumb" + tag + ".bmp", c.thumbW, c.thumbH, 0xFF0000);
    // The parts cover the whole pictures, so any cut comes from the block and not from the source
    // rectangle.
    s->sc_part[0] = RECT{0, 0, c.bodyW, c.bodyH};
    s->sc_part[1] = RECT{0, 0, c.thumbW, c.thumbH};
    Canvas canvas(120, 160, kBack);
    Paint(&canvas);
    const Ink body = InkOf(canvas, 120, 160, RGB(0, 0, 255)), thumb = InkOf(canvas, 120, 160, RGB(255, 0, 0));
    EXPECT_EQ(std::max(body.right, thumb.right), c.right) << c.what;
    EXPECT_EQ(std::max(body.bottom, thumb.bottom), c.bottom) << c.what;
    EXPECT_EQ(thumb.top, 80) << c.what;
    EXPECT_EQ(thumb.left, 21) << c.what;
    // Row 95 crosses the thumb, so a thumb that is not cut would show here. When both pictures
    // fit, column 32 still lies inside the block and must show the window's pixels.
    EXPECT_EQ(canvas.At(c.right + 1, 95), kBack) << c.what;
    // One row below the block, in a column that both the body and the thumb cover.
    EXPECT_EQ(canvas.At(25, 110), kBack) << c.what;
  }
}

// A button shows whether it is on: by its pictures when it has them, by a
// built-in lit face (filled, pressed in) when it has none, so that a skin
// without pictures still tells on from off. Hovering over it, off, adds
// no face.
TEST_F(SctrlPaintTest, AButtonWithoutPicturesShowsALitFaceOnlyWhenOn) {
  constexpr COLORREF kFace = RGB(40, 112, 116);
  const COLORREF off = RGB(0, 0, 255), on = RGB(255, 0, 0);
  // Variant v takes the picture in slot v + 1. Variant 2 finds slot 3 empty and falls back to the
  // off look in slot 1; the built-in face stays out because the button does have pictures.
  const struct {
    const char* what;
    bool pictures;  // off look in slot 1, variant 1 in slot 2
    int variant;
    bool hot;
    COLORREF centre;
  } cases[] = {
      {"no pictures, off", false, 0, false, kBack},
      {"no pictures, off and hovered", false, 0, true, kBack},
      {"no pictures, on", false, 1, false, kFace},
      {"no pictures, a second state", false, 2, false, kFace},
      {"no pictures, on and hovered", false, 1, true, kFace},
      {"pictures, off", true, 0, false, off},
      {"pictures, on", true, 1, false, on},
      {"pictures, a state without its own picture", true, 2, false, off},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SctrlControl* b = SctrlCreateControl(window_, SCTRL_BUTTON, 10, 20, 40, 16);
    ASSERT_NE(b, nullptr);
    if (c.pictures) {
      const std::string tag = std::to_string(n++);
      b->sc_picture[1] = Picture("off" + tag + ".bmp", 40, 16, 0x0000FF);
      b->sc_picture[2] = Picture("on" + tag + ".bmp", 40, 16, 0xFF0000);
    }
    b->sc_variant = c.variant;
    if (c.hot) b->sc_state |= SCTRL_STATE_HOT;
    Canvas canvas(120, 160, kBack);
    Paint(&canvas);
    // The centre of the button: 10 + 40 / 2 and 20 + 16 / 2.
    EXPECT_EQ(canvas.At(30, 28), c.centre);
    const Ink face = InkOf(canvas, 120, 160, kFace);
    if (c.centre == kFace) {
      // Inside the button, its edges drawn pressed in.
      EXPECT_GE(face.left, 10);
      EXPECT_LE(face.right, 49);
      EXPECT_GE(face.top, 20);
      EXPECT_LE(face.bottom, 35);
      // Without a border of one pixel the button has 38 x 14 pixels inside, and more than half of
      // them, over 266, must have the face colour. That tells a filled face from a mere outline.
      EXPECT_GT(face.count, 38 * 14 / 2);
      EXPECT_NE(canvas.At(10, 28), kFace) << "the left edge";
    } else {
      EXPECT_EQ(face.count, 0);
    }
    // The next case puts its button in the same place, so this one must not be left to paint there
    // too.
    SctrlDestroyControl(b);
  }
}

}  // namespace
}  // namespace rx
