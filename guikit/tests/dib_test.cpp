/*
 * Checks pictures from creation to the screen: they are loaded from BMP and JPEG files, resources
 * and GDI bitmaps, then cut, scaled, joined and drawn, and layers are blended over each other. The
 * plain tests read results from the picture itself, while the DibDrawing ones draw into a small
 * memory canvas and read its pixels back. Most expectations rest on a grid whose colours encode
 * the column and row, so a pixel tells where it came from. One setting is shared between tests,
 * the switch for msimg32, and the drawing fixture turns it on again after each test.
 */
#include "guikit/framework/dib.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <string>
#include <vector>

#include "guikit/framework/layer.h"
#include "guikit/framework/toolkit_state.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"

namespace rx {
namespace {

using guikit_test::Bmp40;
using guikit_test::CoreBmp;

// A 3 x 3 24-bit picture with nine colours, colour of (x, y) = RGB(10 x, 10 y, 99).
CQV_DIB Grid(int w = 3, int h = 3) {
  // Red gives the column and green the row, counted from the top: RGB(20, 10, 99) can only come
  // from (2, 1). The fixed blue sets grid pixels apart from the RGB(1, 2, 3) canvas.
  CQV_DIB dib;
  dib.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.FillRect(RECT{x, y, x + 1, y + 1}, RGB(10 * x, 10 * y, 99));
  return dib;
}

// Strips grow by pictures put below them: rows and palette stay, and a
// picture of another width or depth is refused without a change.
// A drawing description no template touched: quality 1, a plain copy, the
// key colour as transparency and no centre fill.
TEST(Dib, ADrawingDescriptionStartsFromTheToolkitsDefaults) {
  const QVGenericDrawInfo info;
  EXPECT_EQ(info.quality, 1u);
  EXPECT_EQ(info.rop, DWORD(SRCCOPY));
  // Magenta, with the same value whether read as RGB or as BGR.
  EXPECT_EQ(info.transparency, COLORREF(0xFF00FF));
  // The top byte is set, which no RGB() value has, so "no fill" cannot be confused with a real
  // colour.
  EXPECT_EQ(info.centerColor, COLORREF(0xFFFFFFFF));
  EXPECT_EQ(info.flags, 0u);
  EXPECT_EQ(info.center, 0);
  EXPECT_EQ(info.left + info.top + info.right + info.bottom, 0u);
}

TEST(Dib, AppendBelowKeepsRowsAndPalette) {
  CQV_DIB paletted;
  const std::string core = CoreBmp();
  ASSERT_TRUE(paletted.LoadBmpData(core.data(), core.size()));
  CQV_DIB strip;
  ASSERT_TRUE(strip.AppendBelow(paletted));  // an empty strip becomes a copy
  // The source is 2 x 1, so two copies make a strip 2 high.
  ASSERT_TRUE(strip.AppendBelow(paletted));
  EXPECT_EQ(strip.Width(), 2);
  EXPECT_EQ(strip.Height(), 2);
  EXPECT_EQ(strip.BitCount(), 8);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(strip.GetPixel(0, y), paletted.GetPixel(0, 0)) << y;
    EXPECT_EQ(strip.GetPixel(1, y), paletted.GetPixel(1, 0)) << y;
  }
  EXPECT_NE(strip.GetPixel(0, 0), strip.GetPixel(1, 0));  // the palette, not grey

  CQV_DIB grid = Grid();
  // Rows 0 and 1 of the added picture become rows 3 and 4: (2, 4) reads its row 4 - 3 = 1, hence
  // green 10.
  ASSERT_TRUE(grid.AppendBelow(Grid(3, 2)));
  EXPECT_EQ(grid.Height(), 5);
  EXPECT_EQ(grid.GetPixel(2, 2), RGB(20, 20, 99));
  EXPECT_EQ(grid.GetPixel(2, 4), RGB(20, 10, 99));
  // A narrower picture, one of another width and depth, and an empty one. An empty strip accepts a
  // picture, but a filled strip does not accept an empty one.
  for (const CQV_DIB& wrong : {Grid(2, 2), paletted, CQV_DIB()}) {
    EXPECT_FALSE(grid.AppendBelow(wrong));
    EXPECT_EQ(grid.Height(), 5);
  }
}

TEST(Dib, LoadsCheckedBmpFiles) {
  CQV_DIB dib;
  const std::string core = CoreBmp();
  ASSERT_TRUE(dib.LoadBmpData(core.data(), core.size()));
  // The core format has a shorter header; in memory the picture has the 40-byte one, so later code
  // deals with a single layout.
  EXPECT_EQ(dib.Info()->bmiHeader.biSize, 40u);  // widened
  EXPECT_EQ(dib.Width(), 2);
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(7, 252, 3));
  EXPECT_EQ(dib.GetPixel(1, 0), RGB(7, 55, 200));

  const std::string rows(16, '\x11');  // 2 x 2, 24-bit: two rows of 6 + 2 padding
  const std::string good = Bmp40(2, 2, 24, 0, "", rows);
  ASSERT_TRUE(dib.LoadBmpData(good.data(), good.size()));
  EXPECT_EQ(dib.GetPixel(1, 1), RGB(0x11, 0x11, 0x11));

  // Each entry spoils one thing in otherwise complete data. A 4-bit pixel can name 16 colours, so
  // 17 are too many, and the absurd width comes with all its 100000 * 3 = 300000 row bytes, so it
  // is the width that is refused and not a shortage of data.
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"truncated rows", good.substr(0, good.size() - 1)},
      {"truncated header", good.substr(0, 30)},
      {"palette over 256", Bmp40(1, 1, 24, 257, std::string(257 * 4, '\0'), std::string(4, '\0'))},
      {"palette over the depth", Bmp40(1, 1, 4, 17, std::string(17 * 4, '\0'), std::string(4, '\0'))},
      {"absurd width", Bmp40(100000, 1, 24, 0, "", std::string(300000, '\0'))},
      {"zero height", Bmp40(1, 0, 24, 0, "", "")},
      {"not BM", "XY" + good.substr(2)},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(dib.LoadBmpData(r.bytes.data(), r.bytes.size())) << r.what;
    // A failed load does not keep the former picture: the good one loaded above is gone after the
    // first refusal.
    EXPECT_TRUE(dib.IsEmpty()) << r.what;
  }
}

TEST(Dib, FileTypesByExtensionInAnyCase) {
  guikit_test::TempFolder dir;
  // One pixel stored blue, green, red plus a padding byte to fill the row to four, so bytes 1, 2,
  // 3 read back as RGB(3, 2, 1).
  const std::string bmp = Bmp40(1, 1, 24, 0, "", std::string("\x01\x02\x03\x00", 4));
  // The same valid BMP bytes go under three names and only the .BMP one loads: the extension picks
  // the reader, not the content.
  dir.Write("A.BMP", bmp);
  dir.Write("a.jpeg", bmp);
  dir.Write("a.gif", bmp);
  CQV_DIB dib;
  EXPECT_TRUE(dib.LoadFile(dir.Path("A.BMP").c_str()));
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(3, 2, 1));
  EXPECT_EQ(dib.GetFileName(), dir.Path("A.BMP"));
  EXPECT_FALSE(dib.LoadFile(dir.Path("a.jpeg").c_str()));
  EXPECT_FALSE(dib.LoadFile(dir.Path("a.gif").c_str()));

  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 10));
  // JPEG is lossy even at quality 100, so the colours below are compared with a tolerance of 4.
  ASSERT_TRUE(image.save(QString::fromStdString(dir.Path("p.Jpg")), "JPEG", 100));
  ASSERT_TRUE(dib.LoadFile(dir.Path("p.Jpg").c_str()));
  EXPECT_EQ(dib.BitCount(), 24);
  EXPECT_GT(dib.Info()->bmiHeader.biHeight, 0);  // bottom-up
  const COLORREF c = dib.GetPixel(3, 1);
  EXPECT_NEAR(GetRValue(c), 200, 4);
  EXPECT_NEAR(GetGValue(c), 40, 4);
  EXPECT_NEAR(GetBValue(c), 10, 4);
}

TEST(Dib, SectionsScalingAndNineSlices) {
  const CQV_DIB grid = Grid();
  CQV_DIB part;
  // Right and bottom are exclusive: 1 to 3 covers columns 1 and 2, and the section's (0, 0) is the
  // grid's (1, 1).
  ASSERT_TRUE(part.CopySection(grid, RECT{1, 1, 3, 3}));
  EXPECT_EQ(part.GetPixel(0, 0), RGB(10, 10, 99));
  // Column 4 is past the width of 3. A section reaching outside is refused, not clipped.
  EXPECT_FALSE(part.CopySection(grid, RECT{1, 1, 4, 3}));
  CQV_DIB wide;
  wide.Create(2, 2, 32);
  // The rectangle fits; it is the 32-bit depth that is refused.
  EXPECT_FALSE(part.CopySection(wide, RECT{0, 0, 1, 1}));

  CQV_DIB grey;
  grey.Create(4, 4, 8);
  ASSERT_TRUE(part.CopyScaled(grey, RECT{0, 0, 2, 2}, 2, 2, QVDIB_IMG_STRETCH, 1));
  EXPECT_EQ(part.BitCount(), 8);  // same size: the section as it is
  // One column more and real scaling sets in, whose result is 24-bit even from an 8-bit source.
  ASSERT_TRUE(part.CopyScaled(grey, RECT{0, 0, 2, 2}, 3, 2, QVDIB_IMG_STRETCH, 1));
  EXPECT_EQ(part.BitCount(), 24);

  // A source of 2 x 1 is repeated, so column x shows source column x % 2: column 4 shows column 0
  // again, and both rows are alike.
  ASSERT_TRUE(part.CopyScaled(grid, RECT{0, 0, 2, 1}, 5, 2, QVDIB_IMG_TILEX | QVDIB_IMG_TILEY, 0));
  const COLORREF row[5] = {RGB(0, 0, 99), RGB(10, 0, 99), RGB(0, 0, 99), RGB(10, 0, 99), RGB(0, 0, 99)};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(part.GetPixel(x, 0), row[x]) << x;
    EXPECT_EQ(part.GetPixel(x, 1), row[x]) << x;
  }

  // 3 x 3 with margins 1 into 6 x 5: corners exact, edges and centre stretched.
  CQV_DIB nine;
  // The margins leave 6 - 2 = 4 columns (1 to 4) and 5 - 2 = 3 rows (1 to 3) for the middle. The
  // source's middle is a single pixel, so each stretched part has one flat colour and can be
  // compared exactly.
  ASSERT_TRUE(nine.CopyNineSlice(grid, RECT{0, 0, 3, 3}, RECT{1, 1, 1, 1}, 6, 5, QVDIB_IMG_STRETCH, nullptr, 0));
  EXPECT_EQ(nine.GetPixel(0, 0), grid.GetPixel(0, 0));
  EXPECT_EQ(nine.GetPixel(5, 0), grid.GetPixel(2, 0));
  EXPECT_EQ(nine.GetPixel(0, 4), grid.GetPixel(0, 2));
  EXPECT_EQ(nine.GetPixel(5, 4), grid.GetPixel(2, 2));
  for (int x = 1; x <= 4; ++x) {
    EXPECT_EQ(nine.GetPixel(x, 0), grid.GetPixel(1, 0)) << x;
    EXPECT_EQ(nine.GetPixel(x, 2), grid.GetPixel(1, 1)) << x;
    EXPECT_EQ(nine.GetPixel(x, 4), grid.GetPixel(1, 2)) << x;
  }
  for (int y = 1; y <= 3; ++y) {
    EXPECT_EQ(nine.GetPixel(0, y), grid.GetPixel(0, 1)) << y;
    EXPECT_EQ(nine.GetPixel(5, y), grid.GetPixel(2, 1)) << y;
  }

  CQV_DIB target = Grid(4, 4);
  // 5 % 4 = 1 and 6 % 4 = 2. From there only 3 columns and 2 rows are left, so the grid's last row
  // falls off the bottom; it does not come back at the top, as (0, 0) shows.
  ASSERT_TRUE(grid.CopyTo(&target, 5, 6));  // wraps to (1, 2), clipped
  EXPECT_EQ(target.GetPixel(1, 2), grid.GetPixel(0, 0));
  EXPECT_EQ(target.GetPixel(3, 3), grid.GetPixel(2, 1));
  EXPECT_EQ(target.GetPixel(0, 0), RGB(0, 0, 99));
}

class DibDrawing : public ui::testing::WindowTest {
 protected:
  void TearDown() override {
    // The switch lives in shared toolkit state and one test leaves it off. Doing this in TearDown
    // restores it even when an assertion ends the test early.
    QVGUIUtils().EnableMsimg32(1);
    WindowTest::TearDown();
  }
  void Fill(COLORREF c) { canvas_.Fill(c); }
  guikit_test::MemoryCanvas canvas_{20, 20, RGB(1, 2, 3)};
  // Has to stay below canvas_: members are initialised in the order of declaration, and this one
  // asks the canvas for its context.
  HDC dc_ = canvas_.dc();
};

TEST_F(DibDrawing, KeyedDrawingLeavesTheSharedPictureAlone) {
  CQV_DIB dib = Grid();
  // It is 5 off magenta in red and in blue, which counts as the key at tolerance 100 but not at
  // 10.
  dib.FillRect(RECT{1, 1, 2, 2}, RGB(250, 0, 250));  // near magenta
  // Both ways of drawing must give the same pixels, and neither may write into the picture to mark
  // what is left out.
  for (bool perPixel : {false, true}) {
    Fill(RGB(1, 2, 3));
    dib.DrawColorKeyed(dc_, 5, 5, kQVTransparent, 100, perPixel);
    EXPECT_EQ(::GetPixel(dc_, 6, 6), RGB(1, 2, 3)) << perPixel;    // left out
    EXPECT_EQ(::GetPixel(dc_, 5, 5), dib.GetPixel(0, 0)) << perPixel;
    EXPECT_EQ(dib.GetPixel(1, 1), RGB(250, 0, 250)) << perPixel;  // picture unchanged
  }
  // A smaller tolerance draws the near-key pixel again.
  dib.DrawColorKeyed(dc_, 5, 5, kQVTransparent, 10, false);
  EXPECT_EQ(::GetPixel(dc_, 6, 6), RGB(250, 0, 250));

  Fill(RGB(1, 2, 3));
  dib.DrawTransparent(dc_, 0, 0);
  EXPECT_EQ(::GetPixel(dc_, 1, 1), RGB(250, 0, 250));  // only exact magenta is left out
  // Drawn at (10, 10), the picture starts in row 11, so its middle pixel, here exactly the key,
  // belongs at (11, 12) and leaves the canvas visible.
  dib.DrawBlended(dc_, 10, 10, RGB(250, 0, 250), 255);
  EXPECT_EQ(::GetPixel(dc_, 10, 11), dib.GetPixel(0, 0));  // one line lower than Draw
  EXPECT_EQ(::GetPixel(dc_, 11, 12), RGB(1, 2, 3));
}

// A keyed section of a 24-bit picture: the key colour's pixels are left
// out; a section up to the picture's edge draws, one reaching a pixel past
// it (or starting before it) draws nothing; a key with flag bits in its top
// byte matches no pixel.
TEST_F(DibDrawing, AKeyedSectionLeavesOutTheKeyAndStaysInsideThePicture) {
  CQV_DIB dib = Grid();
  constexpr COLORREF kMagenta = RGB(255, 0, 255), kPaper = RGB(1, 2, 3);
  dib.FillRect(RECT{1, 1, 2, 2}, kMagenta);
  // Read from the picture, so the table names the pixels expected and not their numbers.
  const COLORREF corner = dib.GetPixel(0, 0), far = dib.GetPixel(2, 2), middleTop = dib.GetPixel(1, 0);
  struct Case {
    const char* name;
    int sourceX, sourceY, width, height;
    COLORREF key;
    // Canvas pixel (5 + i, 5 + i) shows the source at (sourceX + i, sourceY + i). For a section
    // from (1, 1) the first is the key and stays paper, the second is the far corner, and (7, 7)
    // is already outside its 2 x 2. A width and height of -1 take the whole picture.
    COLORREF at55, at66, at77;  // canvas pixels, the section drawn at (5, 5)
  } cases[] = {
      {"whole picture", 0, 0, -1, -1, kMagenta, corner, kPaper, far},
      {"up to the edge", 1, 1, 2, 2, kMagenta, kPaper, far, kPaper},
      {"one past the right edge", 1, 1, 3, 2, kMagenta, kPaper, kPaper, kPaper},
      {"one past the bottom edge", 1, 1, 2, 3, kMagenta, kPaper, kPaper, kPaper},
      {"before the left edge", -1, 0, 2, 2, kMagenta, kPaper, kPaper, kPaper},
      {"a key with flag bits", 0, 0, -1, -1, 0x01000000u | kMagenta, corner, kMagenta, far},
      {"another key", 0, 0, -1, -1, corner, kPaper, kMagenta, far},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh canvas, a case that draws nothing would show the pixels of the one before.
    Fill(kPaper);
    dib.DrawTransparentSection(dc_, 5, 5, c.sourceX, c.sourceY, c.width, c.height, c.key);
    EXPECT_EQ(::GetPixel(dc_, 5, 5), c.at55);
    EXPECT_EQ(::GetPixel(dc_, 6, 6), c.at66);
    EXPECT_EQ(::GetPixel(dc_, 7, 7), c.at77);
    EXPECT_EQ(::GetPixel(dc_, 4, 4), kPaper);
    if (c.width == -1) {
      // The pixel at (1, 0) is none of the keys used with the whole picture, so it is drawn in
      // each of those cases.
      EXPECT_EQ(::GetPixel(dc_, 6, 5), middleTop);
    }
  }
}

TEST_F(DibDrawing, OwnBlendLoopsMatchTheLayersBlend) {
  const RECT r{0, 0, 8, 8};
  for (int alpha : {1, 64, 128, 200, 254}) {
    COLORREF results[2];
    for (int pass = 0; pass < 2; ++pass) {
      // Pass 0 blends with msimg32, pass 1 with the toolkit's own loops.
      QVGUIUtils().EnableMsimg32(pass == 0 ? 1 : 0);
      Fill(RGB(10, 100, 250));
      // A layer copies the canvas when it is made. Each Fill must therefore come before its layer,
      // and filling the canvas again does not change a layer already taken.
      CQVDCLayer under(dc_, r, true);
      Fill(RGB(240, 30, 77));
      CQVDCLayer over(dc_, r, alpha);
      under.Blend(over);
      results[pass] = ::GetPixel(under.GetDC(), 3, 3);
    }
    // The two ways may round differently, so one step per channel is allowed.
    EXPECT_NEAR(GetRValue(results[0]), GetRValue(results[1]), 1) << alpha;
    EXPECT_NEAR(GetGValue(results[0]), GetGValue(results[1]), 1) << alpha;
    EXPECT_NEAR(GetBValue(results[0]), GetBValue(results[1]), 1) << alpha;
  }
}

TEST_F(DibDrawing, LayerBlendRules) {
  const RECT r{0, 0, 8, 8};
  Fill(RGB(10, 10, 10));
  CQVDCLayer zero(dc_, r, 0);
  Fill(RGB(200, 200, 200));
  CQVDCLayer half(dc_, r, 128), opaque(dc_, r, 255);
  zero.Blend(half);
  EXPECT_EQ(::GetPixel(zero.GetDC(), 1, 1), RGB(10, 10, 10));  // alpha 0 takes no blended pixels
  // An opaque layer is copied and not blended, so it reaches even a target whose alpha is 0.
  zero.Blend(opaque);
  EXPECT_EQ(::GetPixel(zero.GetDC(), 1, 1), RGB(200, 200, 200));

  Fill(RGB(5, 5, 5));
  CQVDCLayer big(dc_, RECT{0, 0, 10, 10}, true);
  Fill(RGB(99, 0, 0));
  CQVDCLayer small(dc_, RECT{0, 0, 3, 3}, true);
  // The target has columns 0 to 9, so a layer starting at 10 just misses it. At 6 it covers
  // columns 6 to 8 and shows.
  small.SetOrigin(10, 2);  // beyond the target
  big.Blend(small);
  EXPECT_EQ(::GetPixel(big.GetDC(), 9, 2), RGB(5, 5, 5));
  small.SetOrigin(6, 2);
  big.Blend(small);
  EXPECT_EQ(::GetPixel(big.GetDC(), 6, 2), RGB(99, 0, 0));
  CQVDCLayer invalid;
  // A layer that was never given content refuses to draw and has no rectangle, so callers must
  // expect null from GetRect.
  EXPECT_FALSE(invalid.Draw(dc_, r));
  EXPECT_EQ(invalid.GetRect(), nullptr);
}

TEST_F(DibDrawing, SliceDrawing) {
  const CQV_DIB grid = Grid();
  CQVDCLayer source(grid, 255);
  ASSERT_TRUE(source.IsValid());

  // Mode 0x2 on a target narrower than the source: the section cropped.
  Fill(RGB(1, 2, 3));
  EXPECT_TRUE(TileOrStretchBlt(dc_, RECT{0, 0, 2, 1}, source.GetDC(), RECT{0, 0, 3, 1}, QVDIB_IMG_TILEX, SRCCOPY));
  EXPECT_EQ(::GetPixel(dc_, 1, 0), grid.GetPixel(1, 0));
  EXPECT_EQ(::GetPixel(dc_, 2, 0), RGB(1, 2, 3));
  // An empty target is reported as a failure.
  EXPECT_FALSE(TileOrStretchBlt(dc_, RECT{0, 0, 0, 1}, source.GetDC(), RECT{0, 0, 3, 1}, 0, SRCCOPY));

  // All margins 0: only the centre, stretched over the whole target.
  QVGenericDrawInfo info;
  info.source = RECT{0, 0, 3, 3};
  info.center = QVDIB_IMG_STRETCH;
  Fill(RGB(1, 2, 3));
  DrawSlices(dc_, RECT{0, 0, 6, 6}, source.GetDC(), info);
  EXPECT_EQ(::GetPixel(dc_, 0, 0), grid.GetPixel(0, 0));
  EXPECT_EQ(::GetPixel(dc_, 5, 5), grid.GetPixel(2, 2));

  // Centre left out with a fill colour: edges and corners, centre filled.
  info.borders = RECT{1, 1, 1, 1};
  // The centre mode is still the stretch set above, yet the fill colour wins: stretched, (3, 3)
  // would be the grid's middle, RGB(10, 10, 99).
  info.centerColor = RGB(7, 7, 7);
  Fill(RGB(1, 2, 3));
  DrawSlices(dc_, RECT{0, 0, 6, 6}, source.GetDC(), info);
  EXPECT_EQ(::GetPixel(dc_, 5, 5), grid.GetPixel(2, 2));
  EXPECT_EQ(::GetPixel(dc_, 3, 0), grid.GetPixel(1, 0));
  EXPECT_EQ(::GetPixel(dc_, 0, 3), grid.GetPixel(0, 1));
  EXPECT_EQ(::GetPixel(dc_, 3, 3), RGB(7, 7, 7));
  // This mode leaves the centre untouched, even with the fill colour still set.
  info.center = QVDIB_IMG_SPARE;
  Fill(RGB(1, 2, 3));
  DrawSlices(dc_, RECT{0, 0, 6, 6}, source.GetDC(), info);
  EXPECT_EQ(::GetPixel(dc_, 3, 3), RGB(1, 2, 3));
  EXPECT_EQ(::GetPixel(dc_, 0, 0), grid.GetPixel(0, 0));

  // Through the picture: a target of the picture's size draws it directly.
  Fill(RGB(1, 2, 3));
  // The empty source rectangle stands for the whole picture. The target runs from 2 to 5, so (4,
  // 4) shows the picture's last pixel (2, 2).
  grid.DrawNineSlice(dc_, RECT{2, 2, 5, 5}, RECT{}, RECT{1, 1, 1, 1}, QVDIB_IMG_STRETCH, nullptr, nullptr,
                     0xFFFFFFFF);
  EXPECT_EQ(::GetPixel(dc_, 4, 4), grid.GetPixel(2, 2));
  // Now 6 x 5, so the slices are needed: (15, 14) is the fixed bottom right corner, and (12, 10)
  // lies in the stretched top edge.
  grid.DrawNineSlice(dc_, RECT{10, 10, 16, 15}, RECT{}, RECT{1, 1, 1, 1}, QVDIB_IMG_STRETCH, nullptr, nullptr,
                     0xFFFFFFFF);
  EXPECT_EQ(::GetPixel(dc_, 15, 14), grid.GetPixel(2, 2));
  EXPECT_EQ(::GetPixel(dc_, 12, 10), grid.GetPixel(1, 0));
}

TEST(Dib, ResourceBitmapsAreCheckedAsFiles) {
  // A 2 x 2 24-bit picture, rows of 8 bytes: blue, green / red, white.
  const std::string rows = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8) +
                           std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);
  const std::string file = Bmp40(2, 2, 24, 0, "", rows);
  // A BMP file starts with a 14-byte file header that a bitmap resource does not have; the rest is
  // the same.
  const std::vector<uint8_t> resource(file.begin() + 14, file.end());  // no file header
  ui::dlg::ProgramModule().AddResource("BITMAP", 4711, resource);
  // One byte short, so its last row is incomplete.
  ui::dlg::ProgramModule().AddResource("BITMAP", 4712, std::vector<uint8_t>(resource.begin(), resource.end() - 1));
  for (const char* name : {"#4711", "4711"}) {
    CQV_DIB dib;
    ASSERT_TRUE(dib.LoadResourceBitmap(name)) << name;
    EXPECT_EQ(dib.Width(), 2);
    EXPECT_EQ(dib.GetPixel(0, 1), RGB(0, 0, 255));  // bottom-up: the first row is the bottom one
    EXPECT_EQ(dib.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dib.GetFileName(), name);
  }
  // In turn: the short resource, an id never added, and names that are no complete number. "47x"
  // must not be taken for 47.
  for (const char* name : {"#4712", "#4713", "abc", "#", "", "47x"}) {
    CQV_DIB dib;
    EXPECT_FALSE(dib.LoadResourceBitmap(name)) << name;
    EXPECT_TRUE(dib.IsEmpty());
  }
}

TEST(Dib, ImageHeadersFor24And8Bits) {
  CQV_DIB colour, grey, other;
  ASSERT_TRUE(colour.Create(5, 3, 24));
  ASSERT_TRUE(grey.Create(5, 3, 8));
  ASSERT_TRUE(other.Create(5, 3, 16));
  QVIplImageHeader h;
  ASSERT_TRUE(colour.MakeIplImageHeader(&h));
  EXPECT_EQ(h.channels, 3);
  EXPECT_STREQ(h.colorModel, "RGB");
  EXPECT_STREQ(h.channelSeq, "BGR");
  EXPECT_EQ(h.width, 5);
  EXPECT_EQ(h.height, 3);
  // Rows are padded to a multiple of four: 5 * 3 = 15 bytes become 16, and the 5 bytes of the grey
  // picture become 8.
  EXPECT_EQ(h.widthStep, 16);
  EXPECT_EQ(h.imageData, colour.GetRow(2));  // bottom-up: the bottom row is stored first
  ASSERT_TRUE(grey.MakeIplImageHeader(&h));
  EXPECT_EQ(h.channels, 1);
  EXPECT_STREQ(h.colorModel, "Gray");
  EXPECT_STREQ(h.channelSeq, "GRAY");
  EXPECT_EQ(h.widthStep, 8);
  // Only 24 and 8 bits have a header here; the 16-bit and the empty picture are refused.
  EXPECT_FALSE(other.MakeIplImageHeader(&h));
  EXPECT_FALSE(CQV_DIB().MakeIplImageHeader(&h));
}

TEST_F(DibDrawing, PicturesFromBitmapsKeepTheirDepth) {
  // 1 bit: 8 x 2, the top row set, the bottom row clear (rows padded to 2 bytes).
  const uint8_t mono[4] = {0xFF, 0x00, 0x00, 0x00};
  // CreateBitmap wants rows padded to 2 bytes, so each 8-pixel row has one byte of pixels and one
  // of padding. A picture's rows are padded to 4, so the bits cannot be taken over as one block.
  HBITMAP bitmap = CreateBitmap(8, 2, 1, 1, mono);
  CQV_DIB dib;
  ASSERT_TRUE(dib.CreateFromBitmap(bitmap));
  EXPECT_EQ(dib.BitCount(), 1);
  EXPECT_EQ(dib.Width(), 8);
  EXPECT_EQ(dib.Info()->bmiHeader.biClrUsed, 2u);
  // GetRow counts from the top whatever the storage order: row 0 is the set one.
  EXPECT_EQ(dib.GetRow(0)[0], 0xFF);
  EXPECT_EQ(dib.GetRow(1)[0], 0x00);
  DeleteObject(bitmap);

  // The screen's depth, with its colour masks.
  guikit_test::MemoryCanvas canvas(3, 2, RGB(10, 20, 30));
  HBITMAP screenBitmap = reinterpret_cast<HBITMAP>(GetCurrentObject(canvas.dc(), OBJ_BITMAP));
  BITMAP info;
  // The depth depends on the screen, so it is asked for and the byte checks below run for 32 bits
  // only.
  ASSERT_TRUE(GetObject(screenBitmap, sizeof info, &info));
  ASSERT_TRUE(dib.CreateFromBitmap(screenBitmap));
  EXPECT_EQ(dib.BitCount(), info.bmBitsPixel);
  EXPECT_EQ(dib.Height(), 2);
  if (info.bmBitsPixel == 32) {
    EXPECT_EQ(dib.Info()->bmiHeader.biCompression, DWORD(BI_BITFIELDS));
    // The last pixel of the bottom row: two pixels of four bytes each come before it.
    const uint8_t* px = dib.GetRow(1) + 4 * 2;
    EXPECT_EQ(px[0], 30);  // blue, green, red
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 10);
  }
  // A null bitmap fails and also empties the picture held from the step before.
  EXPECT_FALSE(dib.CreateFromBitmap(nullptr));
  EXPECT_TRUE(dib.IsEmpty());
}

}  // namespace
}  // namespace rx
