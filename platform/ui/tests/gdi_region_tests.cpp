// Regions: combination results, hit testing and selection as a clip.
#include <gtest/gtest.h>

#include "gdi_test_support.h"
#include "platform/ui/gdi/gdi.h"

namespace {

// Probes regions in two ways. The first three tests build regions without a DC and ask for points,
// boxes and kinds, including the answers to empty results and bad arguments. The two clip tests
// fill a rectangle on the fixture's white image and read back which pixels turned black. The
// expected values rest on right and bottom edges lying outside the region.
struct CombineCase {
  const char* name;
  int mode;
  // Xor leaves two strips, x 0..4 and 10..14, hence COMPLEXREGION. The other modes leave one
  // rectangle.
  int expectType;
  // Probes mostly sit right at an edge: for "and" the overlap is x 5..9, so 5 and 9 are inside
  // while 4 and 10 are not.
  POINT inside[2];
  POINT outside[2];
};

// a = (0,0)-(10,10), b = (5,0)-(15,10): side by side, overlapping in x 5..9.
const CombineCase kCombine[] = {
    {"and", RGN_AND, SIMPLEREGION, {{5, 5}, {9, 9}}, {{4, 5}, {10, 5}}},
    {"or", RGN_OR, SIMPLEREGION, {{0, 0}, {14, 9}}, {{15, 5}, {-1, 5}}},
    {"xor", RGN_XOR, COMPLEXREGION, {{4, 5}, {10, 5}}, {{5, 5}, {9, 5}}},
    {"diff", RGN_DIFF, SIMPLEREGION, {{0, 0}, {4, 9}}, {{5, 0}, {12, 5}}},
    {"copy", RGN_COPY, SIMPLEREGION, {{0, 0}, {9, 9}}, {{10, 0}, {12, 5}}},
};

TEST(GdiRegion, CombineGivesTheSetAndItsKind) {
  for (const CombineCase& c : kCombine) {
    SCOPED_TRACE(c.name);
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 0, 15, 10);
    HRGN dst = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(dst, a, b, c.mode), c.expectType);
    for (const POINT& p : c.inside) EXPECT_TRUE(PtInRegion(dst, p.x, p.y)) << p.x << "," << p.y;
    for (const POINT& p : c.outside) EXPECT_FALSE(PtInRegion(dst, p.x, p.y)) << p.x << "," << p.y;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(dst);
  }
}

TEST(GdiRegion, EmptyResultsAndBadArguments) {
  HRGN a = CreateRectRgn(0, 0, 4, 4);
  HRGN b = CreateRectRgn(10, 10, 14, 14);
  HRGN dst = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(dst, a, b, RGN_AND), NULLREGION);
  // Starts as ones, so a zero afterwards shows that GetRgnBox wrote the box even for an empty
  // region.
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(dst, &box), NULLREGION);
  EXPECT_EQ(box.right, 0);
  EXPECT_EQ(CombineRgn(dst, a, b, 99), RGN_ERROR);
  EXPECT_EQ(CombineRgn(dst, a, nullptr, RGN_OR), RGN_ERROR);
  DeleteObject(b);
  EXPECT_EQ(CombineRgn(dst, a, b, RGN_OR), RGN_ERROR) << "a deleted region is no operand";
  EXPECT_FALSE(PtInRegion(b, 11, 11));
  DeleteObject(a);
  DeleteObject(dst);
}

TEST(GdiRegion, ShapesHitTestAndOffset) {
  HRGN ellipse = CreateEllipticRgn(0, 0, 20, 10);
  EXPECT_TRUE(PtInRegion(ellipse, 10, 5));
  EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
  EXPECT_FALSE(PtInRegion(ellipse, 20, 5)) << "right edge excluded";
  RECT box;
  GetRgnBox(ellipse, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_LE(box.right, 20);
  // The return value is the kind of the moved region, and an ellipse is more than one rectangle.
  EXPECT_EQ(OffsetRgn(ellipse, 100, 50), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(ellipse, 110, 55));
  EXPECT_FALSE(PtInRegion(ellipse, 10, 5));
  // The moved ellipse ends at x 119 at the latest, so touching meets only its last columns.
  const RECT touching{118, 50, 130, 60}, away{0, 0, 5, 5};
  EXPECT_TRUE(RectInRegion(ellipse, &touching));
  EXPECT_FALSE(RectInRegion(ellipse, &away));

  HRGN round = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  EXPECT_TRUE(PtInRegion(round, 10, 10));
  EXPECT_TRUE(PtInRegion(round, 10, 0));
  EXPECT_FALSE(PtInRegion(round, 0, 0)) << "corners are cut";

  // A star drawn in one stroke: its centre is inside with winding, outside
  // with alternate filling.
  const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  HRGN winding = CreatePolygonRgn(star, 5, WINDING);
  HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
  EXPECT_TRUE(PtInRegion(winding, 50, 50));
  EXPECT_FALSE(PtInRegion(alternate, 50, 50));
  EXPECT_TRUE(PtInRegion(alternate, 50, 10));
  EXPECT_EQ(CreatePolygonRgn(star, 5, 7), nullptr);
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  // RGN_COPY reads the first operand only, so null is accepted here although RGN_OR refuses it
  // above.
  CombineRgn(copy, winding, nullptr, RGN_COPY);
  EXPECT_TRUE(EqualRgn(copy, winding));
  EXPECT_FALSE(EqualRgn(copy, alternate));
  for (HRGN r : {ellipse, round, winding, alternate, copy}) EXPECT_TRUE(DeleteObject(r));
}

class GdiClip : public gditest::SurfaceTest {};

TEST_F(GdiClip, SelectedRegionClipsInDeviceCoordinates) {
  HRGN clip = CreateRectRgn(2, 2, 6, 6);
  SetViewportOrgEx(dc_, 10, 0, nullptr);
  EXPECT_EQ(SelectClipRgn(dc_, clip), SIMPLEREGION);
  DeleteObject(clip);  // the DC keeps its own copy
  HBRUSH black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // With the origin at x 10, logical -10..54 is device 0..64, the full image width.
  const RECT all{-10, 0, 54, 48};
  FillRect(dc_, &all, black);
  int painted = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      if (Px(x, y) == RGB(0, 0, 0)) {
        ++painted;
        EXPECT_TRUE(x >= 2 && x < 6 && y >= 2 && y < 6) << x << "," << y;
      }
  // The clip covers 4 by 4 pixels. The count shows that it was filled completely, the loop that
  // nothing outside was touched.
  EXPECT_EQ(painted, 16);
  // PtVisible takes logical points: -7 is device 3, inside the clip, while 2 is device 12,
  // outside.
  EXPECT_TRUE(PtVisible(dc_, -7, 3));
  EXPECT_FALSE(PtVisible(dc_, 2, 3));
  EXPECT_EQ(SelectClipRgn(dc_, nullptr), SIMPLEREGION);
  EXPECT_TRUE(PtVisible(dc_, 2, 3));
}

TEST_F(GdiClip, ExcludeClipRectPunchesAHole) {
  // No clip was selected before, so the hole is cut from the whole surface. It covers 4..7, which
  // leaves 3 and 8 paintable.
  EXPECT_EQ(ExcludeClipRect(dc_, 4, 4, 8, 8), COMPLEXREGION);
  HBRUSH black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT all{0, 0, 12, 12};
  FillRect(dc_, &all, black);
  EXPECT_EQ(Px(3, 3), RGB(0, 0, 0));
  EXPECT_EQ(Px(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(Px(7, 7), RGB(255, 255, 255));
  EXPECT_EQ(Px(8, 8), RGB(0, 0, 0));
}

}  // namespace
