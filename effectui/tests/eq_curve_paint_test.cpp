// The equaliser curve as the painter puts it into a picture: grid lines,
// labels, the curve with its breaks and the blended fill, on a colour
// target (one blend over all bars) and on a monochrome one (bar by bar),
// pixel for pixel as recorded. The drawing is reused from a wider one, as
// a dialog's drawing is after its picture shrank: columns past the count
// still hold old values and must stay unpainted.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <string>

#include "effects/eq/eq_curve.h"
#include "effectui/dialogs/eq_curve_paint.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

constexpr int kWidth = 140, kHeight = 70;

// A drawing of `columns` columns over x 20..(20 + columns), y 5..60: a
// wave through the middle with a break of four columns; old columns up to
// 100 past the count lie at the top, drawn.
eq::EqCurveDrawing Drawing(int columns, bool fill, int alpha) {
  eq::EqCurveDrawing d;
  d.left = 20;
  d.top = 5;
  d.right = static_cast<int16_t>(20 + columns);
  d.bottom = 60;
  d.gridColour = RGB(0, 128, 0);
  d.labelColour = RGB(200, 200, 0);
  d.curveColour = RGB(0, 255, 255);
  d.fill = fill;
  d.alpha = alpha;
  d.lineCount = 3;
  d.lines[0] = {20, 32, static_cast<int16_t>(20 + columns), 32};
  d.lines[1] = {60, 5, 60, 60};
  d.lines[2] = {20, 5, 20, 60};
  d.labelCount = 2;
  d.labels[0] = {2, 26, "0"};
  std::strcpy(d.labels[1].text, "-9");
  d.labels[1].x = 2;
  d.labels[1].y = 50;
  for (int j = 0; j < 100; ++j) {
    d.columnY[j] = 5;
    d.columnDrawn[j] = true;
  }
  d.columnCount = columns;
  for (int j = 0; j < columns; ++j) {
    d.columnY[j] = static_cast<int16_t>(32 - std::lround(22 * std::sin(j * 0.09)));
    d.columnDrawn[j] = j < 40 || j >= 44;
  }
  d.hasCurve = true;
  return d;
}

// The target's pixels as an image (a monochrome target's as black and white).
QImage Pixels(HDC dc) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const COLORREF c = ::GetPixel(dc, x, y);
      image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  return image;
}

class EqCurvePictures : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    InstallEqCurvePainter();
  }
  void TearDown() override {
    eq::GetEqCurveHooks() = eq::EqCurveHooks{};
    WindowTest::TearDown();
  }
};

TEST_F(EqCurvePictures, TheCurveDrawsAsRecordedOnColourAndMonochromeTargets) {
  struct Case {
    const char* picture;
    bool monochrome, fill;
    int alpha;
  } cases[] = {
      {"eq-curve-line", false, false, 120},
      {"eq-curve-fill", false, true, 120},
      {"eq-curve-fill-opaque", false, true, 255},
      {"eq-curve-line-monochrome", true, false, 120},
      {"eq-curve-fill-monochrome", true, true, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP bitmap = ::CreateBitmap(kWidth, kHeight, 1, c.monochrome ? 1 : 32, nullptr);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ASSERT_EQ(::GetDeviceCaps(dc, BITSPIXEL), c.monochrome ? 1 : 32);
    const RECT all{0, 0, kWidth, kHeight};
    HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
    ::FillRect(dc, &all, black);
    ::DeleteObject(black);
    PaintEqCurve(Drawing(80, c.fill, c.alpha), nullptr, dc, nullptr);
    const QImage shot = Pixels(dc);
    // Nothing right of the columns the drawing counts (x 100 on).
    for (int y = 0; y < kHeight; ++y)
      for (int x = 101; x < kWidth; ++x) ASSERT_EQ(shot.pixel(x, y), qRgb(0, 0, 0)) << x << " " << y;
    rx::recordedpicture::ExpectRecordedImage(shot, "effectui/tests", c.picture);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
}

// The fill stands under every column from the first, on a colour target
// (all at once) and on a monochrome one (bar by bar).
TEST_F(EqCurvePictures, TheFillStandsUnderTheFirstColumnToo) {
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP bitmap = ::CreateBitmap(kWidth, kHeight, 1, monochrome ? 1 : 32, nullptr);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT all{0, 0, kWidth, kHeight};
    HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
    ::FillRect(dc, &all, black);
    ::DeleteObject(black);
    // No grid or labels; the curve runs flat along row 10, above the middle (32).
    eq::EqCurveDrawing d = Drawing(80, true, 255);
    d.lineCount = 0;
    d.labelCount = 0;
    for (int j = 0; j < 80; ++j) d.columnY[j] = 10, d.columnDrawn[j] = true;
    PaintEqCurve(d, nullptr, dc, nullptr);
    const QImage shot = Pixels(dc);
    for (const int x : {20, 21, 99}) EXPECT_NE(shot.pixel(x, 20), qRgb(0, 0, 0)) << "column " << x;
    EXPECT_EQ(shot.pixel(19, 20), qRgb(0, 0, 0)) << "left of the first column";
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
}

}  // namespace
}  // namespace rx
