// Pixel rules of drawing: edges, raster operations, alpha byte, blits.
#include <QPainter>
#include <QPainterPath>
#include <cstring>
#include <functional>
#include <vector>

#include "gdi_test_support.h"
#include "platform/ui/gdi/gdi_internal.h"

using gditest::At;
using gditest::Raw;

namespace {

// Common ground for the drawing tests: the base fixture supplies the surface img_, its DC dc_ and
// the readers, and the two helpers here add source sections and a varied background.
class GdiDraw : public gditest::SurfaceTest {
 protected:
  // A top-down 32-bit section of width x height pixels and its bits.
  HBITMAP Section32(int width, int height, uint32_t** pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so pixel (x, y) is found at pixels[y * width +
    // x].
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    *pixels = static_cast<uint32_t*>(bits);
    // The caller owns the section and deletes it after deselecting it; the pixel pointer is valid
    // no longer than the section.
    return section;
  }
  // A busy, deterministic picture with varied alpha bytes.
  void Scramble() {
    // Rows are written as 32-bit words, so img_ must have a 32-bit format. The values depend on
    // the position alone: pixel (1, 0) gets alpha 37 and colour 7919, or 0x25001EEF.
    for (int y = 0; y < img_.height(); ++y)
      for (int x = 0; x < img_.width(); ++x)
        reinterpret_cast<uint32_t*>(img_.scanLine(y))[x] =
            (static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 24) | ((x * 7919u + y * 104729u) & 0xFFFFFF);
  }
};

TEST_F(GdiDraw, FillRectLeavesOutRightAndBottomEdges) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Covers x 2 to 6 and y 3 to 8. The scan goes beyond these edges on each side, so one row or
  // column too many is noticed.
  const RECT r{2, 3, 7, 9};
  ASSERT_TRUE(FillRect(dc_, &r, red));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 7 && y >= 3 && y < 9;
      EXPECT_EQ(Px(x, y), inside ? RGB(255, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
    }
  DeleteObject(red);
}

TEST_F(GdiDraw, SurfaceOriginAndClipPlaceTheDrawing) {
  // Logical (0, 0) at (10, 5) of the surface, drawing limited to a clip.
  HRGN clip = CreateRectRgn(10, 5, 14, 8);
  // The clip is given in surface coordinates, not relative to the origin. The handle can be
  // deleted right after Make, while the DC goes on clipping.
  Make(32, 32, QImage::Format_RGB32, POINT{10, 5}, clip);
  DeleteObject(clip);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT r{0, 0, 10, 10};
  FillRect(dc_, &r, blue);
  int painted = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (Px(x, y) == RGB(0, 0, 255)) {
        ++painted;
        EXPECT_TRUE(x >= 10 && x < 14 && y >= 5 && y < 8) << x << "," << y;
      }
  EXPECT_EQ(painted, 4 * 3);
  RECT box;
  // The box comes back in logical coordinates: the clip's 10..14 by 5..8 less the origin (10, 5)
  // gives 0..4 by 0..3.
  EXPECT_EQ(GetClipBox(dc_, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 4);
  EXPECT_EQ(box.bottom, 3);
  DeleteObject(blue);
}

struct LineCase {
  int x0, y0, x1, y1;
};
// Inherits the surface from GdiDraw and receives one LineCase per run, so each direction is
// reported as a test of its own.
class GdiLine : public GdiDraw, public ::testing::WithParamInterface<LineCase> {};

TEST_P(GdiLine, LineToLeavesOutItsEndPixel) {
  const LineCase c = GetParam();
  MoveToEx(dc_, c.x0, c.y0, nullptr);
  ASSERT_TRUE(LineTo(dc_, c.x1, c.y1));
  EXPECT_EQ(Px(c.x0, c.y0), RGB(0, 0, 0));
  EXPECT_EQ(Px(c.x1, c.y1), RGB(255, 255, 255));
  int black = 0;
  for (int y = 0; y < img_.height(); ++y)
    for (int x = 0; x < img_.width(); ++x) black += Px(x, y) == RGB(0, 0, 0);
  // A line takes one pixel per step along its longer axis, without the end pixel: (20, 3) to (5,
  // 9) gives max(15, 6) = 15, and (6, 6) to (7, 6) a single pixel.
  EXPECT_EQ(black, std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)));
  POINT cur;
  GetCurrentPositionEx(dc_, &cur);
  // The current position still moves to the undrawn end point, which is where a following LineTo
  // would start.
  EXPECT_EQ(cur.x, c.x1);
  EXPECT_EQ(cur.y, c.y1);
}

INSTANTIATE_TEST_SUITE_P(Directions, GdiLine,
                         ::testing::Values(LineCase{2, 5, 12, 5}, LineCase{12, 5, 2, 5},
                                           LineCase{4, 2, 4, 20}, LineCase{3, 3, 13, 13},
                                           LineCase{20, 3, 5, 9}, LineCase{6, 6, 7, 6}));

// An ellipse covers the pixels of its shape as the toolkit's aliased
// rasteriser fills and outlines it in place, wherever it stands: sizes drawn
// again at other places, other pens and the DC's origin and clip included.
TEST_F(GdiDraw, AnEllipseCoversThePixelsOfItsShapeWhereverItIsDrawn) {
  struct Case {
    const char* what;
    RECT r;
    int penWidth;
    POINT origin;
    RECT clip;  // surface coordinates; empty for none
  } cases[] = {
      {"radio box", {3, 2, 16, 15}, 1, {0, 0}, {}},
      {"the same size elsewhere", {30, 20, 43, 33}, 1, {0, 0}, {}},
      {"the same size, a wide pen", {30, 20, 43, 33}, 3, {0, 0}, {}},
      {"the same size, moved origin", {3, 2, 16, 15}, 1, {9, 4}, {}},
      {"cut by a clip", {10, 8, 40, 30}, 1, {0, 0}, {12, 12, 25, 40}},
      {"odd and tall", {5, 1, 10, 40}, 2, {0, 0}, {}},
      {"the dot of a checked radio", {7, 6, 12, 11}, 1, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An all-zero rectangle stands for no clip; it would be an empty region if it were made into
    // one, so a null handle is passed instead.
    const bool clipped = c.clip.right > c.clip.left;
    HRGN clip = clipped ? CreateRectRgn(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom) : nullptr;
    Make(64, 48, QImage::Format_RGB32, c.origin, clip);
    // The grey background differs from both the white fill and the red edge, so missing and
    // surplus pixels show up alike.
    img_.fill(0xFF808080u);
    HBRUSH inside = CreateSolidBrush(RGB(255, 255, 255));
    HPEN edge = CreatePen(PS_SOLID, c.penWidth, RGB(200, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc_, inside);
    HGDIOBJ oldPen = SelectObject(dc_, edge);
    ASSERT_TRUE(Ellipse(dc_, c.r.left, c.r.top, c.r.right, c.r.bottom));
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
    DeleteObject(inside);
    DeleteObject(edge);
    QImage expected(64, 48, QImage::Format_RGB32);
    expected.fill(0xFF808080u);
    {
      // The reference picture is painted in a scope of its own, so the painter has finished with
      // the image before its pixels are read.
      QPainter p(&expected);
      p.setRenderHint(QPainter::Antialiasing, false);
      // Set before the translation, because the clip is in surface coordinates; after translate it
      // would move along with the origin.
      if (clipped) p.setClipRect(QRect(c.clip.left, c.clip.top, c.clip.right - c.clip.left, c.clip.bottom - c.clip.top));
      p.translate(c.origin.x, c.origin.y);
      const QRectF box(c.r.left, c.r.top, c.r.right - c.r.left, c.r.bottom - c.r.top);
      QPainterPath fill, outline;
      fill.addEllipse(box);
      // Half a pixel inwards puts the centre of the outline on pixel centres. The box 3..16
      // becomes 3.5..15.5, so a one-pixel edge lies on columns 3 to 15 and leaves out the right
      // edge.
      outline.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
      p.fillPath(fill, Qt::white);
      QPen pen(QColor(200, 0, 0));
      // Qt treats width 0 as a cosmetic pen that is one pixel wide.
      pen.setWidth(c.penWidth <= 1 ? 0 : c.penWidth);
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      p.strokePath(outline, pen);
    }
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        if ((img_.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF)) ++wrong;
    EXPECT_EQ(wrong, 0);
    if (clip != nullptr) DeleteObject(clip);
  }
}

TEST_F(GdiDraw, RasterNotDrawnTwiceRestoresEveryPixel) {
  Make(64, 48, QImage::Format_ARGB32);
  Scramble();
  const QImage before = img_.copy();
  // R2_NOT ignores the pen colour and inverts what is there. If a pass inverts a pixel k times,
  // two passes invert it 2k times, so overlapping shapes do no harm as long as both passes cover
  // the same pixels.
  SetROP2(dc_, R2_NOT);
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  const POINT poly[] = {{5, 40}, {30, 2}, {60, 44}, {20, 30}};
  for (int pass = 0; pass < 2; ++pass) {
    MoveToEx(dc_, 1, 1, nullptr);
    LineTo(dc_, 50, 30);
    LineTo(dc_, 10, 45);
    Rectangle(dc_, 8, 8, 40, 30);
    Ellipse(dc_, 12, 4, 50, 40);
    Polygon(dc_, poly, 4);
    HGDIOBJ old = SelectObject(dc_, wide);
    MoveToEx(dc_, 3, 20, nullptr);
    LineTo(dc_, 60, 25);
    SelectObject(dc_, old);
    const RECT focus{4, 4, 30, 20};
    // The focus rectangle is drawn by exclusive or whatever the raster mode, so the second pass
    // removes it as well.
    DrawFocusRect(dc_, &focus);
  }
  EXPECT_EQ(img_, before);
  // The first pass did change the picture.
  SetROP2(dc_, R2_NOT);
  Rectangle(dc_, 8, 8, 40, 30);
  // Guards against a pass for the wrong reason: drawing that did nothing at all would also satisfy
  // the comparison above.
  EXPECT_NE(img_, before);
  DeleteObject(wide);
}

TEST_F(GdiDraw, XorOperationsNeverTouchTheAlphaByte) {
  Make(40, 30, QImage::Format_ARGB32);
  Scramble();
  // Filled row by row; the check at the end walks the picture in the same order, so the running
  // index i finds the matching byte.
  std::vector<uint32_t> alpha;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) alpha.push_back(Raw(img_, x, y) >> 24);

  SetROP2(dc_, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  SelectObject(dc_, pen);
  MoveToEx(dc_, 0, 0, nullptr);
  LineTo(dc_, 39, 29);
  const RECT r{5, 5, 30, 20};
  InvertRect(dc_, &r);
  PatBlt(dc_, 0, 0, 40, 30, DSTINVERT);
  HBRUSH brush = CreateSolidBrush(RGB(12, 34, 56));
  SelectObject(dc_, brush);
  PatBlt(dc_, 2, 2, 20, 20, PATINVERT);
  // A source with alpha 0 xored onto the surface.
  HDC mem = CreateCompatibleDC(dc_);
  HBITMAP bmp = CreateCompatibleBitmap(dc_, 40, 30);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  PatBlt(mem, 0, 0, 40, 30, WHITENESS);
  BitBlt(dc_, 0, 0, 40, 30, mem, 0, 0, SRCINVERT);

  size_t i = 0;
  // An assertion, not an expectation, so a broken operation reports its first pixel and not up to
  // 1200 of them.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Raw(img_, x, y) >> 24, alpha[i++]) << x << "," << y;

  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
  // The stock objects go back in first, because pen and brush are still selected and a selected
  // object cannot be deleted.
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(GdiDraw, RectangleWithPenAndWithoutPen) {
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  SelectObject(dc_, green);
  // Covers x 2 to 7 and y 2 to 5. The pen takes the outermost pixels, so the brush starts at (3,
  // 3).
  Rectangle(dc_, 2, 2, 8, 6);
  EXPECT_EQ(Px(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(Px(7, 5), RGB(0, 0, 0));
  EXPECT_EQ(Px(8, 5), RGB(255, 255, 255));
  EXPECT_EQ(Px(3, 3), RGB(0, 255, 0));
  // Without a pen the filled area is one pixel smaller to the right and below.
  SelectObject(dc_, GetStockObject(NULL_PEN));
  // The same kind of box without a pen fills x 20 to 24 and y 20 to 22; column 25 and row 23 would
  // have belonged to the border.
  Rectangle(dc_, 20, 20, 26, 24);
  EXPECT_EQ(Px(20, 20), RGB(0, 255, 0));
  EXPECT_EQ(Px(24, 22), RGB(0, 255, 0));
  EXPECT_EQ(Px(25, 22), RGB(255, 255, 255));
  EXPECT_EQ(Px(22, 23), RGB(255, 255, 255));
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(green);
}

// The same 3x2 picture as 24-bit rows, bottom-up and top-down.
struct Dib24 {
  BITMAPINFO info{};
  std::vector<uint8_t> bits;
};
Dib24 MakeDib24(bool topDown) {
  static const COLORREF rows[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                      {RGB(10, 20, 30), RGB(200, 100, 50), RGB(1, 2, 3)}};
  Dib24 d;
  d.info.bmiHeader.biWidth = 3;
  d.info.bmiHeader.biHeight = topDown ? -2 : 2;
  d.info.bmiHeader.biBitCount = 24;
  const int rowBytes = 12;  // 9 bytes padded to 4
  // The two rows are filled with 0xEE first, so that the three padding bytes of each can be told
  // from pixel data and any write to them is noticed.
  d.bits.assign(rowBytes * 2, 0xEE);
  for (int y = 0; y < 2; ++y) {
    // Maps the picture row to its place in memory: bottom-up, picture row 0 goes to stored row 1
    // and begins at byte 12.
    const int stored = topDown ? y : 1 - y;
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = &d.bits[static_cast<size_t>(stored * rowBytes + x * 3)];
      // DIB pixels are stored blue, green, red, while COLORREF has red in its lowest byte; RGB(10,
      // 20, 30) becomes the bytes 30, 20, 10.
      p[0] = GetBValue(rows[y][x]);
      p[1] = GetGValue(rows[y][x]);
      p[2] = GetRValue(rows[y][x]);
    }
  }
  return d;
}

TEST_F(GdiDraw, BottomUpAndTopDownDibsBlitToTheSamePixels) {
  for (bool topDown : {false, true}) {
    img_.fill(0xFFFFFFFFu);
    const Dib24 d = MakeDib24(topDown);
    ASSERT_EQ(StretchDIBits(dc_, 4, 4, 3, 2, 0, 0, 3, 2, d.bits.data(), &d.info, DIB_RGB_COLORS,
                            SRCCOPY),
              2);
    // Both calls return the number of rows handled, hence the 2. Here the last two numbers before
    // the bits are the first row and the row count of the data supplied.
    ASSERT_EQ(SetDIBitsToDevice(dc_, 10, 4, 3, 2, 0, 0, 0, 2, d.bits.data(), &d.info,
                                DIB_RGB_COLORS),
              2);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc_, &d.info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    // A plain copy is enough because the section is made from the same header and so has the same
    // row order and the same 12-byte rows.
    std::memcpy(bits, d.bits.data(), d.bits.size());
    HDC mem = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(mem, section);
    BitBlt(dc_, 16, 4, 3, 2, mem, 0, 0, SRCCOPY);
    // The three positions are the results of StretchDIBits, SetDIBitsToDevice and BitBlt from the
    // section, all checked against one picture. The pixel to the right of it must stay white, so
    // padding is not drawn.
    for (int base : {4, 10, 16}) {
      SCOPED_TRACE(testing::Message() << "topDown " << topDown << " at " << base);
      EXPECT_EQ(Px(base + 0, 4), RGB(255, 0, 0));
      EXPECT_EQ(Px(base + 1, 4), RGB(0, 255, 0));
      EXPECT_EQ(Px(base + 2, 4), RGB(0, 0, 255));
      EXPECT_EQ(Px(base + 0, 5), RGB(10, 20, 30));
      EXPECT_EQ(Px(base + 1, 5), RGB(200, 100, 50));
      EXPECT_EQ(Px(base + 2, 5), RGB(1, 2, 3));
      EXPECT_EQ(Px(base + 3, 4), RGB(255, 255, 255));
    }
    // Drawing into the section lands in the caller's rows, padding untouched.
    SetPixel(mem, 2, 0, RGB(9, 8, 7));
    // Row 0 of the picture is at the start of a top-down section and 12 bytes in for a bottom-up
    // one. Pixel 2 takes bytes 6 to 8, blue first, and byte 9 is padding.
    const uint8_t* topRow = static_cast<uint8_t*>(bits) + (topDown ? 0 : 12);
    EXPECT_EQ(topRow[6], 7);
    EXPECT_EQ(topRow[8], 9);
    EXPECT_EQ(topRow[9], 0xEE);
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_TRUE(DeleteObject(section));
  }
}

TEST_F(GdiDraw, GetDIBitsReadsRowsInTheAskedOrientation) {
  HDC mem = CreateCompatibleDC(dc_);
  HBITMAP bmp = CreateCompatibleBitmap(dc_, 3, 2);
  HGDIOBJ old = SelectObject(mem, bmp);
  SetPixel(mem, 0, 0, RGB(1, 2, 3));
  SetPixel(mem, 2, 1, RGB(4, 5, 6));
  // GetDIBits needs a bitmap that is not selected into a DC, so the old one goes back before the
  // call.
  SelectObject(mem, old);
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = 2;  // bottom-up
  info.bmiHeader.biBitCount = 24;
  std::vector<uint8_t> bits(24, 0);
  ASSERT_EQ(GetDIBits(mem, bmp, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
  // RGB(1, 2, 3) at (0, 0) is read as 3, 2, 1 from byte 12. The other pixel, (2, 1), is in the
  // bottom row, stored first, at bytes 6 to 8.
  EXPECT_EQ(bits[12 + 0], 3);  // top row stored last
  EXPECT_EQ(bits[12 + 2], 1);
  EXPECT_EQ(bits[6], 6);
  EXPECT_EQ(bits[8], 4);
  DeleteObject(bmp);
  DeleteDC(mem);
}

// Adds an 8 x 8 source bitmap, selected into a memory DC, to the surface of GdiDraw.
class GdiBlend : public GdiDraw {
 protected:
  // The base goes first, since the memory DC and the bitmap are made from its dc_.
  void SetUp() override {
    GdiDraw::SetUp();
    mem_ = CreateCompatibleDC(dc_);
    bmp_ = CreateCompatibleBitmap(dc_, 8, 8);
    old_ = SelectObject(mem_, bmp_);
  }
  // Undoes SetUp in reverse: deselect, delete the bitmap, delete the DC, and leave the base for
  // last.
  void TearDown() override {
    SelectObject(mem_, old_);
    DeleteObject(bmp_);
    DeleteDC(mem_);
    GdiDraw::TearDown();
  }
  HDC mem_ = nullptr;
  HBITMAP bmp_ = nullptr;
  // The bitmap the memory DC started with; it has to be selected again before bmp_ can be deleted.
  HGDIOBJ old_ = nullptr;
};

TEST_F(GdiBlend, TransparentBltLeavesTheKeyColourOut) {
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  HBRUSH orange = CreateSolidBrush(RGB(255, 128, 0));
  const RECT all{0, 0, 8, 8}, inner{2, 2, 6, 6};
  FillRect(mem_, &all, magenta);
  FillRect(mem_, &inner, orange);
  HBRUSH grey = CreateSolidBrush(RGB(50, 60, 70));
  const RECT dst{0, 0, 64, 48};
  FillRect(dc_, &dst, grey);
  ASSERT_TRUE(TransparentBlt(dc_, 10, 10, 8, 8, mem_, 0, 0, 8, 8, RGB(255, 0, 255)));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The key colour surrounds an orange square at 2 to 5 in both directions, so the grey
      // background must show wherever the source is outside it.
      const bool key = !(x >= 2 && x < 6 && y >= 2 && y < 6);
      EXPECT_EQ(Px(10 + x, 10 + y), key ? RGB(50, 60, 70) : RGB(255, 128, 0)) << x << "," << y;
    }
  // Doubled in size: every source pixel becomes two by two.
  ASSERT_TRUE(TransparentBlt(dc_, 30, 10, 16, 16, mem_, 0, 0, 8, 8, RGB(255, 0, 255)));
  // At double size source pixel 2 covers 4 and 5, and pixel 5 covers 10 and 11. So offsets 4 and
  // 11 are the outermost orange ones, with key colour at 3 and 12.
  EXPECT_EQ(Px(30 + 4, 10 + 4), RGB(255, 128, 0));
  EXPECT_EQ(Px(30 + 3, 10 + 4), RGB(50, 60, 70));
  EXPECT_EQ(Px(30 + 11, 10 + 11), RGB(255, 128, 0));
  EXPECT_EQ(Px(30 + 12, 10 + 11), RGB(50, 60, 70));
  // A source rectangle beyond the source fails.
  EXPECT_FALSE(TransparentBlt(dc_, 0, 0, 8, 8, mem_, 4, 4, 8, 8, RGB(255, 0, 255)));
  DeleteObject(magenta);
  DeleteObject(orange);
  DeleteObject(grey);
}

TEST_F(GdiBlend, AlphaBlendAtConstantAlphaIsWithinOneOfTheExactValue) {
  const COLORREF src[] = {RGB(255, 0, 0), RGB(0, 200, 17), RGB(90, 91, 250), RGB(255, 255, 255)};
  const COLORREF dst[] = {RGB(0, 0, 255), RGB(255, 255, 255), RGB(3, 140, 77), RGB(0, 0, 0)};
  for (int i = 0; i < 4; ++i) {
    SetPixel(mem_, i, 0, src[i]);
    SetPixel(dc_, i, 0, dst[i]);
  }
  // Constant alpha 128 with format 0: the alpha byte of the source takes no part.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
  ASSERT_TRUE(AlphaBlend(dc_, 0, 0, 4, 1, mem_, 0, 0, 4, 1, bf));
  // The unrounded blend, with weights 128 and 127 out of 255. Red 255 over 0 gives 128.0 and blue
  // 0 over 255 gives 127.0; the tolerance of 1 leaves room for either way of rounding.
  auto exact = [](int s, int d) { return (s * 128.0 + d * 127.0) / 255.0; };
  for (int i = 0; i < 4; ++i) {
    const COLORREF got = Px(i, 0);
    EXPECT_NEAR(GetRValue(got), exact(GetRValue(src[i]), GetRValue(dst[i])), 1.0) << i;
    EXPECT_NEAR(GetGValue(got), exact(GetGValue(src[i]), GetGValue(dst[i])), 1.0) << i;
    EXPECT_NEAR(GetBValue(got), exact(GetBValue(src[i]), GetBValue(dst[i])), 1.0) << i;
    EXPECT_EQ(Raw(img_, i, 0) >> 24, 0xFFu) << "an opaque surface stays opaque";
  }
}

// Every pixel of a blend, in both modes, is exactly the blend formula of
// its source and destination pixel, alpha byte included; the viewport
// origin moves the drawing, the clip region limits it, a section of the
// source is taken from its own place, and a stretched blend samples the
// same source pixels as a copy.
TEST_F(GdiDraw, AlphaBlendIsTheFormulaAtEveryPixel) {
  uint32_t* src = nullptr;
  HBITMAP section = Section32(20, 12, &src);
  ASSERT_NE(section, nullptr);
  for (int i = 0; i < 20 * 12; ++i) {
    // Premultiplied: no colour above its alpha.
    const uint32_t a = (i * 53u) & 0xFF;
    // The remainder by a + 1 keeps each colour within 0..a. For i = 1 this gives alpha 53, red 31,
    // green 17 and blue 7.
    const uint32_t r = (i * 31u) % (a + 1), g = (i * 17u) % (a + 1), b = (i * 7u) % (a + 1);
    src[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  HDC mem = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(mem, section);
  // The reference blend of one source pixel sp over one destination pixel dp with constant alpha
  // sca. It works in integers, and adding 127 before dividing by 255 rounds to the nearest value.
  auto formula = [](uint32_t sp, uint32_t dp, uint32_t sca, bool perPixel) {
    uint32_t out = 0;
    if (perPixel) {
      // The pixel's own alpha is scaled by the constant one, and the destination keeps the
      // remaining 255 - sa. With sa 128, a destination value of 200 contributes (200 * 127 + 127)
      // / 255 = 100.
      const uint32_t sa = ((sp >> 24) * sca + 127) / 255;
      for (int k = 0; k < 32; k += 8) {
        const uint32_t sc = (((sp >> k) & 0xFF) * sca + 127) / 255, d = (dp >> k) & 0xFF;
        // The two terms are rounded separately; the limit keeps a sum above 255 from carrying into
        // the next channel.
        out |= std::min<uint32_t>(255, sc + (d * (255 - sa) + 127) / 255) << k;
      }
    } else {
      for (int k = 0; k < 24; k += 8)
        out |= ((((sp >> k) & 0xFF) * sca + ((dp >> k) & 0xFF) * (255 - sca) + 127) / 255) << k;
      // With constant alpha the source counts as opaque whatever its alpha byte holds, so alpha is
      // blended from 255. At sca 90 a destination alpha of 0 becomes 90.
      out |= ((255 * sca + (dp >> 24) * (255 - sca) + 127) / 255) << 24;
    }
    return out;
  };
  struct Case {
    const char* name;
    BYTE sca, format;
    POINT origin;      // viewport origin of the destination
    RECT clip;         // device clip; empty: none
    // Destination rectangle in logical coordinates, then the source section.
    int x, y, w, h, sx, sy, sw, sh;
    bool ownColours = false;  // the source holds the destination's colours, half of them opaque
  } cases[] = {
      {"constant alpha", 90, 0, {0, 0}, {0, 0, 0, 0}, 3, 4, 20, 12, 0, 0, 20, 12},
      {"per-pixel alpha", 200, AC_SRC_ALPHA, {0, 0}, {0, 0, 0, 0}, 3, 4, 20, 12, 0, 0, 20, 12},
      {"origin, clip and a section", 128, 0, {5, 7}, {9, 10, 19, 16}, 1, 2, 12, 8, 6, 3, 12, 8},
      {"per-pixel, clipped at the surface's edge", 255, AC_SRC_ALPHA, {50, 40}, {0, 0, 0, 0}, 0, 0, 20, 12, 0, 0, 20, 12},
      {"one column", 77, 0, {0, 0}, {0, 0, 0, 0}, 30, 2, 1, 9, 13, 2, 1, 9},
      {"stretched twice as wide", 150, 0, {0, 0}, {0, 0, 0, 0}, 2, 2, 40, 12, 0, 0, 20, 12},
      {"over its own colours", 100, 0, {0, 0}, {0, 0, 0, 0}, 4, 3, 20, 12, 0, 0, 20, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scramble();
    if (c.ownColours)
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
          // Copies the destination's colours into the source with alpha 0 and makes the even
          // columns of the destination opaque. Blending equal colours leaves them as they are, so
          // only alpha can change. This overwrites src, so a case added after it would read the
          // changed source.
          auto* d = reinterpret_cast<uint32_t*>(img_.scanLine(c.y + y)) + c.x + x;
          if (x % 2 == 0) *d |= 0xFF000000u;
          src[y * 20 + x] = *d & 0xFFFFFFu;
        }
    // Taken after the own-colour case has edited the surface, because the expected values are
    // worked out from these pixels.
    const QImage before = img_.copy();
    SetViewportOrgEx(dc_, c.origin.x, c.origin.y, nullptr);
    HRGN clip = c.clip.right > c.clip.left ? CreateRectRgn(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom) : nullptr;
    // The clip region is in device coordinates and is not moved by the viewport origin set just
    // before; a null region removes the limit.
    SelectClipRgn(dc_, clip);
    const BLENDFUNCTION bf{AC_SRC_OVER, 0, c.sca, c.format};
    ASSERT_TRUE(AlphaBlend(dc_, c.x, c.y, c.w, c.h, mem, c.sx, c.sy, c.sw, c.sh, bf));
    // Clip and origin belong to the DC and outlast the call, so both are reset for the next case.
    SelectClipRgn(dc_, nullptr);
    if (clip) DeleteObject(clip);
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    int blended = 0;
    for (int y = 0; y < img_.height(); ++y)
      for (int x = 0; x < img_.width(); ++x) {
        // Position inside the destination rectangle. With origin (5, 7) and target (1, 2) the
        // blend begins at surface pixel (6, 9), and a clip starting at x 9 lets through lx from 3
        // on.
        const int lx = x - c.origin.x - c.x, ly = y - c.origin.y - c.y;
        const bool inClip = c.clip.right <= c.clip.left ||
                            (x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom);
        const uint32_t dp = reinterpret_cast<const uint32_t*>(before.constScanLine(y))[x];
        uint32_t want = dp;
        if (inClip && lx >= 0 && ly >= 0 && lx < c.w && ly < c.h) {
          // Centre sampling: source pixel (2i + 1) * sn / (2 n).
          const int sx = c.sx + (2 * lx + 1) * c.sw / (2 * c.w), sy = c.sy + (2 * ly + 1) * c.sh / (2 * c.h);
          // The source is 20 pixels wide, hence the row step. For the doubled width, lx 0 and 1
          // sample column 0 and lx 2 samples 100 / 80 = 1. Pixels outside rectangle or clip must
          // equal dp.
          want = formula(src[sy * 20 + sx], dp, c.sca, c.format == AC_SRC_ALPHA);
          ++blended;
        }
        ASSERT_EQ(reinterpret_cast<const uint32_t*>(img_.constScanLine(y))[x], want) << x << "," << y;
      }
    // Ensures that a case compared some blended pixels and not just untouched ones.
    EXPECT_GT(blended, 0);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(section);
}

TEST_F(GdiDraw, AlphaBlendWithPerPixelAlpha) {
  // A premultiplied 32-bit source: half-transparent red and a clear pixel.
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = -1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  auto* px = static_cast<uint32_t*>(bits);
  px[0] = 0x80800000u;  // alpha 128, red 128 (premultiplied)
  // In a premultiplied source an all-zero pixel adds nothing and leaves the whole destination in
  // place.
  px[1] = 0x00000000u;
  HDC mem = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(mem, section);
  SetPixel(dc_, 0, 0, RGB(0, 0, 200));
  SetPixel(dc_, 1, 0, RGB(0, 0, 200));
  // A constant alpha of 255 changes nothing, so the per-pixel alpha acts alone. The first pixel
  // gives red 128 and blue 200 * 127 / 255, about 100.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(dc_, 0, 0, 2, 1, mem, 0, 0, 2, 1, bf));
  EXPECT_NEAR(GetRValue(Px(0, 0)), 128, 1);
  EXPECT_NEAR(GetBValue(Px(0, 0)), 100, 1);
  EXPECT_EQ(Px(1, 0), RGB(0, 0, 200));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(section);
}

TEST_F(GdiDraw, MonochromeMaskCopiesAsTheClassicMaskedBlit) {
  // Colour picture with a key colour, its mask made through a monochrome
  // bitmap, then AND and OR so that key pixels show the background.
  HDC colour = CreateCompatibleDC(dc_);
  HBITMAP pic = CreateCompatibleBitmap(dc_, 4, 1);
  HGDIOBJ oldPic = SelectObject(colour, pic);
  const COLORREF key = RGB(255, 0, 255);
  SetPixel(colour, 0, 0, key);
  SetPixel(colour, 1, 0, RGB(10, 20, 30));
  SetPixel(colour, 2, 0, key);
  SetPixel(colour, 3, 0, RGB(40, 50, 60));
  HDC maskDc = CreateCompatibleDC(dc_);
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  // Copying colour to monochrome turns pixels in the source DC's background colour white and the
  // others black, so the key has to be set on the picture's DC and not on the mask's.
  SetBkColor(colour, key);
  BitBlt(maskDc, 0, 0, 4, 1, colour, 0, 0, SRCCOPY);  // key -> white
  EXPECT_EQ(GetPixel(maskDc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(maskDc, 1, 0), RGB(0, 0, 0));
  // Key pixels of the picture to black, through the inverted mask.
  SetBkColor(colour, RGB(255, 255, 255));
  // Copying monochrome to colour uses the target DC's text colour for black and its background
  // colour for white. With plain black and white the mask acts as all zeros or all ones.
  SetTextColor(colour, RGB(0, 0, 0));
  // Destination AND NOT source: white mask pixels clear the key colour, black ones leave the
  // picture alone. The key pixels have to be black before the final OR.
  BitBlt(colour, 0, 0, 4, 1, maskDc, 0, 0, 0x00220326 /* DSna */);
  for (int x = 0; x < 4; ++x) SetPixel(dc_, x, 0, RGB(7, 7, 7));
  SetBkColor(dc_, RGB(255, 255, 255));
  SetTextColor(dc_, RGB(0, 0, 0));
  // AND keeps the background under white mask pixels and clears it elsewhere; the OR then fills
  // the cleared places. Pixel 0 stays at 7, while pixel 1 goes from 7 to 0 and then to (10, 20,
  // 30).
  BitBlt(dc_, 0, 0, 4, 1, maskDc, 0, 0, SRCAND);
  BitBlt(dc_, 0, 0, 4, 1, colour, 0, 0, SRCPAINT);
  EXPECT_EQ(Px(0, 0), RGB(7, 7, 7));
  EXPECT_EQ(Px(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(Px(2, 0), RGB(7, 7, 7));
  EXPECT_EQ(Px(3, 0), RGB(40, 50, 60));
  SelectObject(maskDc, oldMask);
  SelectObject(colour, oldPic);
  DeleteObject(mask);
  DeleteObject(pic);
  DeleteDC(maskDc);
  DeleteDC(colour);
}

TEST_F(GdiDraw, StretchBltMirrorsWithANegativeExtent) {
  HDC mem = CreateCompatibleDC(dc_);
  HBITMAP bmp = CreateCompatibleBitmap(dc_, 3, 1);
  HGDIOBJ old = SelectObject(mem, bmp);
  SetPixel(mem, 0, 0, RGB(1, 0, 0));
  SetPixel(mem, 1, 0, RGB(2, 0, 0));
  SetPixel(mem, 2, 0, RGB(3, 0, 0));
  // A width of -3 from x 2 runs leftwards over pixels 2, 1, 0, so source column 0 lands on pixel
  // 2.
  ASSERT_TRUE(StretchBlt(dc_, 2, 0, -3, 1, mem, 0, 0, 3, 1, SRCCOPY));
  EXPECT_EQ(Px(0, 0), RGB(3, 0, 0));
  EXPECT_EQ(Px(1, 0), RGB(2, 0, 0));
  EXPECT_EQ(Px(2, 0), RGB(1, 0, 0));
  ASSERT_TRUE(StretchBlt(dc_, 0, 2, 6, 2, mem, 0, 0, 3, 1, SRCCOPY));
  EXPECT_EQ(Px(0, 3), RGB(1, 0, 0));
  EXPECT_EQ(Px(1, 2), RGB(1, 0, 0));
  EXPECT_EQ(Px(2, 2), RGB(2, 0, 0));
  EXPECT_EQ(Px(5, 3), RGB(3, 0, 0));
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

TEST_F(GdiDraw, PlainCopiesMatchTheGeneralRasterOperation) {
  // A copy onto black through SRCPAINT (source OR destination) takes the
  // general loop; SRCCOPY must give the same pixels in every geometry:
  // 1:1, enlarged, shrunk, mirrored, partly outside the source, clipped and
  // with a DC origin.
  HDC mem = CreateCompatibleDC(dc_);
  HBITMAP bmp = CreateCompatibleBitmap(dc_, 7, 5);
  HGDIOBJ old = SelectObject(mem, bmp);
  // The added 1 and 2 keep red and green above zero, so a copied pixel can always be told from the
  // black surface.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) SetPixel(mem, x, y, RGB(x * 30 + 1, y * 40 + 2, (x * 7 + y * 13) % 251));
  struct Case {
    int x, y, w, h, sx, sy, sw, sh;
    bool ownColours = false;  // the source holds the destination's colours, half of them opaque
  } cases[] = {
      {1, 1, 7, 5, 0, 0, 7, 5},   {0, 0, 13, 9, 0, 0, 7, 5}, {2, 3, 4, 3, 0, 0, 7, 5},
      {9, 0, -7, 5, 0, 0, 7, 5},  {0, 8, 7, -5, 0, 0, 7, 5}, {0, 0, 7, 5, 3, 2, 7, 5},
      {0, 0, 10, 10, -2, -2, 10, 10},
  };
  HRGN clip = CreateRectRgn(1, 0, 11, 7);
  for (const Case& c : cases) {
    // One picture per raster operation, drawn from the same source onto equal black surfaces.
    QImage results[2];
    const DWORD rops[2] = {SRCCOPY, SRCPAINT};
    for (int k = 0; k < 2; ++k) {
      // Makes a new surface for each run, so nothing from the previous run can hide a difference.
      // The memory DC and its bitmap stay in use throughout.
      Make(20, 14, QImage::Format_RGB32, POINT{2, 1}, clip);
      img_.fill(0xFF000000u);
      ASSERT_TRUE(StretchBlt(dc_, c.x, c.y, c.w, c.h, mem, c.sx, c.sy, c.sw, c.sh, rops[k]));
      results[k] = img_;
    }
    QImage black(20, 14, QImage::Format_RGB32);
    black.fill(0xFF000000u);
    // Two untouched surfaces would also be equal, so the copy must have drawn something first.
    EXPECT_FALSE(results[0] == black) << "the copy drew nothing";
    EXPECT_TRUE(results[0] == results[1]) << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx
                                          << "," << c.sy;
  }
  DeleteObject(clip);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

TEST_F(GdiDraw, OverlappingBlitWithinOneSurfaceReadsTheOldPixels) {
  for (int x = 0; x < 6; ++x) SetPixel(dc_, x, 0, RGB(x * 10, 0, 0));
  // The target lies one pixel right of the source in the same row. Copying left to right in place
  // would read pixels already overwritten and spread pixel 0 along the row.
  BitBlt(dc_, 1, 0, 5, 1, dc_, 0, 0, SRCCOPY);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(Px(x, 0), RGB((x - 1) * 10, 0, 0));
}

TEST_F(GdiDraw, GradientFillRunsFromColourToColour) {
  TRIVERTEX v[2];
  v[0].x = 0;
  v[0].y = 0;
  v[0].Red = 0;
  v[1].x = 11;
  v[1].y = 2;
  // Vertex colours have 16 bits per channel, so 0xFF00 stands for 255 in eight bits.
  v[1].Red = 0xFF00;
  // The two numbers are indices into v: the upper-left and the lower-right corner. The right edge
  // x 11 is left out, so the full colour is reached at pixel 10.
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(GradientFill(dc_, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(Px(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(Px(10, 1), RGB(255, 0, 0));
  EXPECT_EQ(Px(11, 1), RGB(255, 255, 255));
  for (int x = 1; x < 11; ++x) EXPECT_GE(GetRValue(Px(x, 0)), GetRValue(Px(x - 1, 0)));
}

TEST_F(GdiDraw, SaveAndRestoreBringBackTheState) {
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  // The level names this saved state for RestoreDC. The changes that follow touch pen, text
  // colour, origin and clip, and one restore must undo them together.
  const int level = SaveDC(dc_);
  SelectObject(dc_, red);
  SetTextColor(dc_, RGB(1, 2, 3));
  SetViewportOrgEx(dc_, 5, 5, nullptr);
  IntersectClipRect(dc_, 0, 0, 2, 2);
  // Refused while the pen is selected, and the handle stays usable; the same call succeeds further
  // down, once the restore has put the black pen back.
  EXPECT_FALSE(DeleteObject(red)) << "a selected pen is not deleted";
  ASSERT_TRUE(RestoreDC(dc_, level));
  EXPECT_EQ(GetTextColor(dc_), RGB(0, 0, 0));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), GetStockObject(BLACK_PEN));
  POINT org;
  GetViewportOrgEx(dc_, &org);
  EXPECT_EQ(org.x, 0);
  RECT box;
  GetClipBox(dc_, &box);
  EXPECT_EQ(box.right, 64);
  // The restore above removed the saved state, so its level no longer names anything.
  EXPECT_FALSE(RestoreDC(dc_, level)) << "each saved state is restored once";
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_FALSE(DeleteObject(red)) << "a deleted handle stays invalid";
  EXPECT_EQ(GetObjectType(red), 0u);
}

TEST_F(GdiDraw, HatchBrushPatternFollowsTheBrushOrigin) {
  HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, RGB(0, 0, 0));
  // The gaps between the lines are left unpainted, so just the lines change the white surface.
  SetBkMode(dc_, TRANSPARENT);
  const RECT r{0, 0, 16, 1};
  FillRect(dc_, &r, hatch);
  int dark = 0;
  for (int x = 0; x < 16; ++x) dark += Px(x, 0) == RGB(0, 0, 0);
  // The pattern repeats after 8 pixels, so 16 pixels show two lines, at 4 and 12. Moving the brush
  // origin by 1 shifts the first to 5.
  EXPECT_EQ(dark, 2);
  EXPECT_EQ(Px(4, 0), RGB(0, 0, 0));
  SetBrushOrgEx(dc_, 1, 0, nullptr);
  const RECT r2{0, 1, 16, 2};
  FillRect(dc_, &r2, hatch);
  EXPECT_EQ(Px(5, 1), RGB(0, 0, 0));
  DeleteObject(hatch);
}

TEST_F(GdiDraw, AnOpaqueHatchShowsItsGapsInTheBackgroundColour) {
  const COLORREF colour = RGB(30, 60, 90);
  struct Case {
    int mode;
    COLORREF bk;
    int lines;  // pixels of the hatch colour in one 8 x 8 cell
  } cases[] = {
      {OPAQUE, colour, 64},            // gaps in the same colour: all of it
      {OPAQUE, RGB(255, 0, 0), 15},    // a cross: one row and one column
      {TRANSPARENT, colour, 15},       // gaps left alone
  };
  for (const Case& c : cases) {
    img_.fill(0xFFFFFFFFu);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, colour);
    SetBkMode(dc_, c.mode);
    SetBkColor(dc_, c.bk);
    const RECT r{0, 0, 8, 8};
    FillRect(dc_, &r, hatch);
    int n = 0, gaps = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        n += Px(x, y) == colour;
        // A gap shows the background colour in opaque mode and the white surface in transparent
        // mode.
        gaps += Px(x, y) == (c.mode == OPAQUE ? c.bk : RGB(255, 255, 255));
      }
    EXPECT_EQ(n, c.lines) << c.mode << " " << c.bk;
    // The check is skipped when the gaps have the hatch colour: the 64 pixels would then count as
    // gaps too, while 64 - 64 is 0. A cross has 8 + 8 - 1 = 15 line pixels.
    if (c.lines < 64) {
      EXPECT_EQ(gaps, 64 - c.lines) << c.mode;
    }
    DeleteObject(hatch);
  }
}

// Patterned fills through a clip of narrow and wide pieces, off the brush
// origin: every pixel takes the pattern's phase of its own position, and
// the raster operation sees that colour (gaps of a transparent hatch stay).
TEST_F(GdiDraw, PatternedFillsTakeEachPixelsPhaseThroughEveryClipPiece) {
  // The brush origin. A pixel's phase in a pattern is its distance from here, modulo the pattern's
  // size.
  constexpr int kOrgX = 3, kOrgY = 2;
  // COLORREF has red in the lowest byte and the image has blue there, so the channels change
  // places before they are compared.
  const auto Rgb = [](COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); };
  // A 5 x 3 colour pattern (a width that divides no row), a 3 x 11 one
  // (taller than a fill keeps rows of phases for), an 8 x 8 monochrome one
  // and a diagonal cross hatch.
  HBITMAP colour = CreateBitmap(5, 3, 1, 32, nullptr);
  HDC mem = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(mem, colour);
  // Gives each pixel of the pattern its own colour, so a phase that is off by one in either
  // direction yields a wrong value.
  const auto ColourAt = [](int px, int py) { return RGB(px * 50, py * 90, 200 - px * 10 - py); };
  for (int py = 0; py < 3; ++py)
    for (int px = 0; px < 5; ++px) SetPixel(mem, px, py, ColourAt(px, py));
  HBITMAP tall = CreateBitmap(3, 11, 1, 32, nullptr);
  SelectObject(mem, tall);
  const auto TallAt = [](int px, int py) { return RGB(px * 80, py * 20, 255 - py * 7); };
  for (int py = 0; py < 11; ++py)
    for (int px = 0; px < 3; ++px) SetPixel(mem, px, py, TallAt(px, py));
  // Neither pattern bitmap is selected any longer when the brushes are made from them below.
  SelectObject(mem, old);
  DeleteDC(mem);
  uint16_t monoRows[8];
  const uint8_t mono[8] = {0xF0, 0x0F, 0xAA, 0x55, 0x81, 0x7E, 0x01, 0x80};
  // CreateBitmap takes monochrome rows in units of 16 bits. On a little-endian machine the low
  // byte comes first in memory, which is where the leftmost eight pixels are read.
  for (int i = 0; i < 8; ++i) monoRows[i] = static_cast<uint16_t>(mono[i]);  // one byte a row, padded to two
  HBITMAP monoBits = CreateBitmap(8, 8, 1, 1, monoRows);
  const uint8_t diagCross[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  const COLORREF text = RGB(10, 20, 30), bk = RGB(200, 150, 100), hatchColour = RGB(0, 128, 255);
  // The brushes are created as the table is set up, and the loop deletes each after its case. The
  // functions capture the locals by reference; their comma expressions store the colour and then
  // return whether the pixel is painted.
  struct Case {
    const char* name;
    HBRUSH brush;
    int rop2;
    // The pattern colour at phase (px, py); false leaves the pixel alone.
    std::function<bool(int, int, uint32_t*)> at;
  } cases[] = {
      {"colour copy", CreatePatternBrush(colour), R2_COPYPEN,
       [&](int x, int y, uint32_t* c) { return *c = Rgb(ColourAt(x % 5, y % 3)), true; }},
      {"colour xor", CreatePatternBrush(colour), R2_XORPEN,
       [&](int x, int y, uint32_t* c) { return *c = Rgb(ColourAt(x % 5, y % 3)), true; }},
      {"tall colour copy", CreatePatternBrush(tall), R2_COPYPEN,
       [&](int x, int y, uint32_t* c) { return *c = Rgb(TallAt(x % 3, y % 11)), true; }},
      {"mono copy", CreatePatternBrush(monoBits), R2_COPYPEN,
       [&](int x, int y, uint32_t* c) { return *c = Rgb((mono[y % 8] & (0x80 >> (x % 8))) ? bk : text), true; }},
      {"transparent hatch xor", CreateHatchBrush(HS_DIAGCROSS, hatchColour), R2_XORPEN,
       [&](int x, int y, uint32_t* c) { return *c = Rgb(hatchColour), (diagCross[y % 8] & (0x80 >> (x % 8))) != 0; }},
  };
  // Pieces 2, 2 and 27 pixels wide across the fill of x 5..38, y 3..18.
  HRGN clip = CreateRectRgn(0, 0, 7, 48);
  HRGN piece = CreateRectRgn(9, 0, 11, 48);
  // The same region may be both operand and result, so clip grows piece by piece. Each piece can
  // be deleted once it has been merged.
  CombineRgn(clip, clip, piece, RGN_OR);
  DeleteObject(piece);
  piece = CreateRectRgn(12, 0, 64, 48);
  CombineRgn(clip, clip, piece, RGN_OR);
  DeleteObject(piece);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scramble();
    const QImage before = img_.copy();
    SelectClipRgn(dc_, clip);
    SetBrushOrgEx(dc_, kOrgX, kOrgY, nullptr);
    SetTextColor(dc_, text);
    SetBkColor(dc_, bk);
    // Both exclusive-or cases run in transparent mode, which the hatch needs for its gaps to stay
    // untouched.
    SetBkMode(dc_, c.rop2 == R2_XORPEN ? TRANSPARENT : OPAQUE);
    SetROP2(dc_, c.rop2);
    // Without a pen the filled area ends one pixel earlier, so the rectangle to (40, 20) reaches x
    // 38 and y 18. The bounds in the check below depend on this.
    SelectObject(dc_, GetStockObject(NULL_PEN));
    HGDIOBJ was = SelectObject(dc_, c.brush);
    Rectangle(dc_, 5, 3, 40, 20);
    SelectObject(dc_, was);
    int wrong = 0;
    for (int y = 0; y < img_.height(); ++y)
      for (int x = 0; x < img_.width(); ++x) {
        const uint32_t d = Raw(before, x, y);
        uint32_t want = d, p = 0;
        const bool inside = x >= 5 && x < 39 && y >= 3 && y < 19 && (x < 7 || (x >= 9 && x < 11) || x >= 12);
        // The fill begins right of and below the brush origin, so the differences are positive and
        // the remainders valid phases. Pixel (5, 3) has phase (2, 1), which is RGB(100, 90, 179)
        // in the colour pattern.
        if (inside && c.at(x - kOrgX, y - kOrgY, &p))
          want = (d & 0xFF000000u) | ((c.rop2 == R2_XORPEN ? (d ^ p) : p) & 0xFFFFFFu);
        // Counts each wrong pixel but prints the first three, so a broken fill does not flood the
        // log.
        if (Raw(img_, x, y) != want && ++wrong <= 3)
          ADD_FAILURE() << "at " << x << "," << y << std::hex << " got " << Raw(img_, x, y) << " want " << want;
      }
    EXPECT_EQ(wrong, 0);
    DeleteObject(c.brush);
  }
  // The DC gets its copy mode and full area back before the clip is deleted. The pattern bitmaps
  // go last, after the brushes made from them.
  SetROP2(dc_, R2_COPYPEN);
  SelectClipRgn(dc_, nullptr);
  DeleteObject(clip);
  DeleteObject(colour);
  DeleteObject(tall);
  DeleteObject(monoBits);
}

TEST_F(GdiDraw, IconMaskShowsTheBackgroundAroundThePicture) {
  // 4x4 icon: a 2x2 red centre, transparent elsewhere.
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
  HBITMAP colour = CreateCompatibleBitmap(dc_, 4, 4);
  HDC mem = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(mem, mask);
  // White in the mask means that the background shows, black that the picture does. The colour
  // bitmap is black outside the centre, so it adds nothing there.
  PatBlt(mem, 0, 0, 4, 4, WHITENESS);
  PatBlt(mem, 1, 1, 2, 2, BLACKNESS);
  SelectObject(mem, colour);
  PatBlt(mem, 0, 0, 4, 4, BLACKNESS);
  SetPixel(mem, 1, 1, RGB(255, 0, 0));
  SetPixel(mem, 2, 1, RGB(255, 0, 0));
  SetPixel(mem, 1, 2, RGB(255, 0, 0));
  SetPixel(mem, 2, 2, RGB(255, 0, 0));
  // Takes the colour bitmap out of the DC, so neither bitmap is selected when the icon is made or
  // when they are deleted.
  SelectObject(mem, old);
  ICONINFO info;
  info.hbmMask = mask;
  info.hbmColor = colour;
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  DeleteObject(mask);
  DeleteObject(colour);  // the icon keeps its own copies
  HBRUSH grey = CreateSolidBrush(RGB(90, 90, 90));
  const RECT all{0, 0, 64, 48};
  FillRect(dc_, &all, grey);
  ASSERT_TRUE(DrawIcon(dc_, 10, 10, icon));
  EXPECT_EQ(Px(10, 10), RGB(90, 90, 90));
  EXPECT_EQ(Px(11, 11), RGB(255, 0, 0));
  EXPECT_EQ(Px(12, 12), RGB(255, 0, 0));
  EXPECT_EQ(Px(13, 12), RGB(90, 90, 90));
  // Drawn at 8 x 8 each icon pixel becomes two by two: the centre covers offsets 2 to 5, so (22,
  // 12) is its first pixel and (27, 17) lies in the transparent border.
  ASSERT_TRUE(DrawIconEx(dc_, 20, 10, icon, 8, 8, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(Px(22, 12), RGB(255, 0, 0));
  EXPECT_EQ(Px(27, 17), RGB(90, 90, 90));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIcon(dc_, 0, 0, icon));
  DeleteDC(mem);
  DeleteObject(grey);
}

// One 2x1 picture (red, then blue) at every depth the DIB functions take.
struct DepthCase {
  int bpp;
  DWORD compression;
  std::vector<uint8_t> row;  // padded to 4 bytes
  std::vector<RGBQUAD> colours;
};

TEST_F(GdiDraw, DibsOfEveryDepthGiveTheSameColours) {
  // The members of RGBQUAD run blue, green, red, reserved, so 255 in third place is red.
  const RGBQUAD red{0, 0, 255, 0}, blue{255, 0, 0, 0};
  // The 8-bit case lists its colours in reverse and uses index 1 first, so a reader that took
  // indices in order without the table would swap the two pixels.
  const std::vector<DepthCase> cases = {
      {1, BI_RGB, {0x40, 0, 0, 0}, {red, blue}},          // pixels 0, 1
      {4, BI_RGB, {0x01, 0, 0, 0}, {red, blue}},          // nibbles 0, 1
      {8, BI_RGB, {1, 0, 0, 0}, {blue, red}},             // indices 1, 0
      {16, BI_RGB, {0x00, 0x7C, 0x1F, 0x00}, {}},         // 5-5-5
      {16, BI_BITFIELDS, {0x00, 0xF8, 0x1F, 0x00}, {}},   // 5-6-5 masks
      {24, BI_RGB, {0, 0, 255, 255, 0, 0, 0, 0}, {}},
      {32, BI_RGB, {0, 0, 255, 0, 255, 0, 0, 0}, {}},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bits, compression " << c.compression);
    // BITMAPINFO itself has room for one colour; the buffer is sized for a full table of 256, so
    // the writes to bmiColors stay inside it.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader = BITMAPINFOHEADER{};
    bi->bmiHeader.biWidth = 2;
    bi->bmiHeader.biHeight = 1;
    bi->bmiHeader.biBitCount = static_cast<WORD>(c.bpp);
    bi->bmiHeader.biCompression = c.compression;
    bi->bmiHeader.biClrUsed = static_cast<DWORD>(c.colours.size());
    for (size_t i = 0; i < c.colours.size(); ++i) bi->bmiColors[i] = c.colours[i];
    // With BI_BITFIELDS three 32-bit masks, for red, green and blue, stand where the colour table
    // would be. They have to be in place before the call that reads them.
    if (c.compression == BI_BITFIELDS) {
      const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
      std::memcpy(bi->bmiColors, masks, sizeof masks);
    }
    img_.fill(0xFFFFFFFFu);
    ASSERT_EQ(StretchDIBits(dc_, 0, 0, 2, 1, 0, 0, 2, 1, c.row.data(), bi, DIB_RGB_COLORS,
                            SRCCOPY),
              1);
    EXPECT_EQ(Px(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(Px(1, 0), RGB(0, 0, 255));
  }
}

TEST_F(GdiDraw, DibFunctionsRejectBadHeaders) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = 1;
  bi.bmiHeader.biBitCount = 7;
  const uint8_t row[8] = {};
  // Starts as a non-null value, so the check below proves that the failing call itself set the
  // pointer to null.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(StretchDIBits(dc_, 0, 0, 2, 1, 0, 0, 2, 1, row, &bi, DIB_RGB_COLORS, SRCCOPY), 0);
  // Each step repairs the previous error and brings in another: first the depth, then a zero
  // width, then a compression that is not accepted. So each refusal has one cause.
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biWidth = 0;
  EXPECT_EQ(CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biCompression = BI_RLE8;
  EXPECT_EQ(StretchDIBits(dc_, 0, 0, 2, 1, 0, 0, 2, 1, row, &bi, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST_F(GdiDraw, BottomUp32BitSectionStaysInStepWithItsRows) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = 2;  // bottom-up
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  auto* px = static_cast<uint32_t*>(bits);
  // Memory starts with the bottom row, so pixel (x, y) is px[(1 - y) * 2 + x]: px[0] is (0, 1) and
  // px[3] is (1, 0).
  px[0] = 0x00FF0000u;  // bottom-left red, alpha 0
  px[3] = 0x7F0000FFu;  // top-right blue, alpha 0x7F
  HDC mem = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(mem, section);
  EXPECT_EQ(GetPixel(mem, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 255));
  BitBlt(dc_, 0, 0, 2, 2, mem, 0, 0, SRCCOPY);
  EXPECT_EQ(Px(0, 1), RGB(255, 0, 0));
  SetPixel(mem, 0, 0, RGB(0, 255, 0));  // top-left: the last row in memory
  EXPECT_EQ(px[2] & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(px[3], 0x7F0000FFu) << "untouched pixels keep their alpha";
  // Reading the pixel next must give the new value, so a copy of the rows kept from an earlier
  // call would not do.
  px[1] = 0x00123456u;  // written by the caller between two calls
  EXPECT_EQ(GetPixel(mem, 1, 1), RGB(0x12, 0x34, 0x56));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(section);
}

// Where each destination pixel of a copy comes from, fixed by hand for a
// one-row source "ABCD": 1:1 copies, centre-sampled stretches, mirroring,
// and source sections reaching past the picture (those pixels stay). The
// destination's alpha byte is kept.
TEST_F(GdiDraw, BlitsTakeTheirPixelsFromTheCentreSampledSourceColumns) {
  struct Case {
    int x, y, w, h, sx, sy, sw, sh;
    // The expected rows, one character per destination pixel; a letter names the source column.
    const char* row0;  // '.' an untouched pixel
    const char* row1;
  };
  // Destination pixel i samples column (2i + 1) * sw / (2 * w). Four columns reduced to three give
  // 4/6, 12/6 and 20/6, or columns 0, 2 and 3: "ACD". Reduced to two they give 1 and 3: "BD".
  const Case cases[] = {
      {0, 0, 4, 1, 2, 0, 4, 1, "CD......", "........"},   // past the right edge
      {0, 0, 3, 1, -1, 0, 3, 1, ".AB.....", "........"},  // before the left edge
      {5, 0, 3, 1, 1, 0, 3, 1, ".....BCD", "........"},   // an odd run at the row's end
      {0, 0, 8, 2, 0, 0, 4, 1, "AABBCCDD", "AABBCCDD"},   // enlarged both ways
      {1, 0, 2, 1, 0, 0, 4, 1, ".BD.....", "........"},   // reduced
      {0, 0, 3, 1, 0, 0, 4, 1, "ACD.....", "........"},   // reduced unevenly
      {3, 0, -4, 1, 0, 0, 4, 1, "DCBA....", "........"},  // mirrored
      {0, 0, 4, 2, 0, 0, 4, 2, "ABCD....", "........"},   // the second row has no source
  };
  HDC mem = CreateCompatibleDC(dc_);
  HBITMAP bmp = CreateCompatibleBitmap(dc_, 4, 1);
  HGDIOBJ old = SelectObject(mem, bmp);
  // Red and blue differ from column to column, so each letter has a colour of its own: A is (10,
  // 3, 200) and D is (40, 3, 197).
  for (int i = 0; i < 4; ++i) SetPixel(mem, i, 0, RGB(10 * (i + 1), 3, 200 - i));
  for (const Case& c : cases) {
    Make(8, 2, QImage::Format_ARGB32);
    img_.fill(0x80FFFFFFu);
    // Equal sizes go through BitBlt, the rest through StretchBlt. A mirrored copy counts as
    // stretched, since -4 differs from 4.
    const bool stretch = c.w != c.sw || c.h != c.sh;
    ASSERT_TRUE(stretch ? StretchBlt(dc_, c.x, c.y, c.w, c.h, mem, c.sx, c.sy, c.sw, c.sh, SRCCOPY)
                        : BitBlt(dc_, c.x, c.y, c.w, c.h, mem, c.sx, c.sy, SRCCOPY));
    for (int y = 0; y < 2; ++y) {
      const char* want = y == 0 ? c.row0 : c.row1;
      for (int x = 0; x < 8; ++x) {
        const int k = want[x] == '.' ? -1 : want[x] - 'A';
        // Puts the column's colour under the alpha of 0x80 that the surface was filled with. For
        // "B", k is 1 and the pixel is 0x801403C7.
        const uint32_t expected = k < 0 ? 0x80FFFFFFu : 0x80000000u | (uint32_t(10 * (k + 1)) << 16) | (3u << 8) |
                                                            uint32_t(200 - k);
        EXPECT_EQ(gditest::Raw(img_, x, y), expected) << c.row0 << " pixel " << x << "," << y;
      }
    }
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

// Solid fills write the colour under each pixel's own alpha byte, for
// spans of every length and start (odd and even, one pixel, the row's end).
TEST_F(GdiDraw, SolidFillsKeepEachPixelsAlphaAtAnySpan) {
  Make(9, 1, QImage::Format_ARGB32);
  HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
  for (int left = 0; left < 9; ++left) {
    for (int right = left + 1; right <= 9; ++right) {
      // The row is rebuilt for each span, so no colour is left from the previous one. The alpha
      // values run from 0 to 160 in steps of 20, and each pixel must keep its own.
      for (int x = 0; x < 9; ++x) reinterpret_cast<uint32_t*>(img_.scanLine(0))[x] = (uint32_t(x * 20) << 24) | 0xABCDEFu;
      const RECT r{left, 0, right, 1};
      ASSERT_TRUE(FillRect(dc_, &r, brush));
      for (int x = 0; x < 9; ++x) {
        // The span is half open: 2..5 changes pixels 2, 3 and 4. The loops cover each of the 45
        // spans that fit into nine pixels.
        const uint32_t colour = (x >= left && x < right) ? 0x123456u : 0xABCDEFu;
        EXPECT_EQ(gditest::Raw(img_, x, 0), (uint32_t(x * 20) << 24) | colour) << left << ".." << right << " at " << x;
      }
    }
  }
  DeleteObject(brush);
}

}  // namespace

