// The crossfade editor's preview curve: one vertex per pixel column, at
// the height the mix's fade formula gives the side at that point of the
// fade (bottom gain 0, top full gain).
#include "shell/objecteditor/fade_preview.h"

#include <gtest/gtest.h>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

TEST(FadePreview, PointsFollowTheFormulaOfEachSide) {
  // A 101-pixel wide, 100-pixel high rectangle: column x is t = x / 100.
  struct Case {
    int16_t shape;
    bool cosine, fadeIn;
    int column;
    LONG y;  // 100 - 100 gain, rounded
  } cases[] = {
      {0, false, true, 50, 50},     {100, false, true, 50, 25},   {-100, false, true, 50, 75},
      {100, false, false, 50, 25},  {-100, false, false, 50, 75}, {100, false, false, 25, 6},
      {100, true, true, 25, 85},    {100, true, false, 25, 15},   {0, true, true, 25, 75},
      {0, false, true, 0, 100},     {0, false, true, 100, 0},     {0, false, false, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << " cosine " << c.cosine << " in " << c.fadeIn
                                    << " column " << c.column);
    FadeShapeSettings side;
    side.LinLog = c.shape;
    side.Flags = c.cosine ? kFadeSideCosine : 0u;
    const std::vector<POINT> points = FadePreviewPoints(side, c.fadeIn, 0, 101, 0, 100);
    ASSERT_EQ(points.size(), 101u);
    EXPECT_EQ(points[c.column].x, c.column);
    EXPECT_EQ(points[c.column].y, c.y);
  }
  EXPECT_TRUE(FadePreviewPoints(FadeShapeSettings{}, true, 10, 10, 0, 100).empty());
  EXPECT_TRUE(FadePreviewPoints(FadeShapeSettings{}, true, 0, 10, 50, 50).empty());
}

TEST(FadePreview, OffsetMarksStandAtTheirRatio) {
  // Inside a 102-pixel rectangle the mark runs over 100 pixels from x 1;
  // a fade-out's offset counts from the right.
  EXPECT_EQ(FadeOffsetMarkX(true, 0, 102, 0.0), 1);
  EXPECT_EQ(FadeOffsetMarkX(true, 0, 102, 0.25), 26);
  EXPECT_EQ(FadeOffsetMarkX(false, 0, 102, 0.25), 76);
  EXPECT_EQ(FadeOffsetMarkX(false, 0, 102, 1.0), 1);
}

// The curve is drawn where its points lie, in the bright pen or, dimmed,
// in the dim one; the offset mark stands at its column from top to bottom.
TEST(FadePreview, TheCurveAndItsMarkAreDrawnInTheirPens) {
  constexpr int kW = 102, kH = 60;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kW, kH);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  struct Case {
    unsigned mode;
    COLORREF pen;
  };
  const Case cases[] = {{0, kFadePreviewPen},
                        {kPreviewFadeIn, kFadePreviewPen},
                        {kPreviewDim, kFadePreviewDimPen},
                        {kPreviewFadeIn | kPreviewDim, kFadePreviewDimPen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const RECT all{0, 0, kW, kH};
    HBRUSH black = ::CreateSolidBrush(0);
    ::FillRect(dc, &all, black);
    ::DeleteObject(black);
    FadeShapeSettings side;
    side.LinLog = 100;
    const bool in = (c.mode & kPreviewFadeIn) != 0;
    DrawFadePreview(side, side, c.mode, dc, 0, kW, 0, kH - 1, 0.25);
    const std::vector<POINT> points = FadePreviewPoints(side, in, 0, kW, 0, kH - 1);
    ASSERT_FALSE(points.empty());
    const int mark = FadeOffsetMarkX(in, 0, kW, 0.25);
    int drawn = 0;
    for (const POINT& p : points) {
      if (p.x == mark) continue;
      if (::GetPixel(dc, p.x, p.y) == c.pen) ++drawn;
    }
    // Every vertex but the last (a line leaves its end point out).
    EXPECT_GE(drawn, static_cast<int>(points.size()) - 2);
    // The mark is dotted or dashed: a good part of its column, top to bottom.
    int marked = 0;
    for (int y = 0; y < kH - 1; ++y) marked += ::GetPixel(dc, mark, y) == kFadePreviewDimPen ? 1 : 0;
    EXPECT_GE(marked, kH / 4) << "the offset mark";
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace rx
