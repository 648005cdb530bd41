#include "guikit/dib/dib.h"

#include <gtest/gtest.h>

#include <QImage>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using guikit_test::Bmp40;

// Records the picture class's messages instead of showing them.
class MessageLog {
 public:
  MessageLog() {
    before_ = SetDIBMessageReporter([this](const char* text) { texts.emplace_back(text); });
  }
  ~MessageLog() { SetDIBMessageReporter(std::move(before_)); }
  std::vector<std::string> texts;

 private:
  DIBMessageReporter before_;
};

BOOL LoadBytes(CDIB* dib, const std::string& bytes) {
  CDIBMemoryStream stream(bytes.data(), bytes.size());
  return dib->LoadFile(stream);
}

std::string Palette(int entries) {
  std::string p;
  for (int i = 0; i < entries; ++i) p += std::string{char(i), char(i), char(i), 0};
  return p;
}

// 8 bits, 4 x 2 (one padded row of 4 bytes each).
std::string Bmp8(uint32_t coloursUsed, int paletteEntries) {
  return Bmp40(4, 2, 8, coloursUsed, Palette(paletteEntries), std::string(8, char(3)));
}

TEST(CDIBTest, NewPictureIsSixteenSquareGreyEightBits) {
  CDIB dib;
  EXPECT_EQ(dib.GetWidth(), 16);
  EXPECT_EQ(dib.GetHeight(), 16);
  EXPECT_EQ(dib.GetBitCount(), 8);
  ASSERT_EQ(dib.BitsSize(), 256u);
  for (size_t i = 0; i < dib.BitsSize(); ++i) ASSERT_EQ(dib.Bits()[i], 0);
  EXPECT_EQ(dib.Colours()[200].rgbRed, 200);
  EXPECT_EQ(dib.Colours()[200].rgbBlue, 200);
  EXPECT_EQ(dib.GetColourCount(), 256);
  CDIB colour;
  ASSERT_TRUE(colour.Create(3, 2, 3));
  EXPECT_EQ(colour.GetColourCount(), 0);
  EXPECT_EQ(colour.GetStride(), 12);
}

// Every depth Create takes: the header's fields, the rows padded to four
// bytes, zero pixels and the grey ramp to its last entry; a depth beside
// them or an empty side leaves no picture.
TEST(CDIBTest, CreateWritesEveryHeaderFieldForEachDepth) {
  for (int bytes = 1; bytes <= 4; ++bytes) {
    SCOPED_TRACE(bytes);
    CDIB dib;
    ASSERT_TRUE(dib.Create(3, 2, bytes));
    const BITMAPINFOHEADER* h = dib.Header();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, 3);
    EXPECT_EQ(h->biHeight, 2);
    EXPECT_EQ(h->biPlanes, 1);
    EXPECT_EQ(h->biBitCount, 8 * bytes);
    EXPECT_EQ(h->biCompression, 0u);
    EXPECT_EQ(h->biSizeImage + h->biClrUsed + h->biClrImportant, 0u);
    EXPECT_EQ(h->biXPelsPerMeter + h->biYPelsPerMeter, 0);
    const size_t stride = size_t((3 * bytes + 3) & ~3);
    ASSERT_EQ(dib.BitsSize(), stride * 2);
    for (size_t i = 0; i < dib.BitsSize(); ++i) ASSERT_EQ(dib.Bits()[i], 0) << i;
    for (const int i : {0, 1, 254, 255}) {
      const RGBQUAD q = dib.Colours()[i];
      EXPECT_EQ(q.rgbRed, i);
      EXPECT_EQ(q.rgbGreen, i);
      EXPECT_EQ(q.rgbBlue, i);
      EXPECT_EQ(q.rgbReserved, 0);
    }
  }
  MessageLog log;
  const struct {
    int width, height, bytes;
  } refused[] = {{3, 2, 0}, {3, 2, 5}, {0, 2, 1}, {3, 0, 1}};
  for (const auto& r : refused) {
    CDIB dib;
    EXPECT_FALSE(dib.Create(r.width, r.height, r.bytes)) << r.width << " x " << r.height << " x " << r.bytes;
    EXPECT_FALSE(dib.HasBitmap());
  }
}

// The depths a file may have: 1, 4, 8, 16, 24 and 32 bits load, a depth
// beside them (2, 15, 17) is refused and the old picture stays.
TEST(CDIBTest, EveryDepthOfAFileLoadsAndNoOther) {
  struct Case {
    int bits;
    bool loads;
  } cases[] = {{1, true},  {2, false},  {4, true},  {8, true},  {15, false},
               {16, true}, {17, false}, {24, true}, {32, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const int entries = c.bits <= 8 ? 1 << c.bits : 0;
    const size_t stride = (size_t(4 * c.bits) + 31) / 32 * 4;  // 4 pixels a row
    MessageLog log;
    CDIB dib;
    ASSERT_TRUE(dib.Create(5, 5, 3));
    EXPECT_EQ(LoadBytes(&dib, Bmp40(4, 2, c.bits, 0, Palette(entries), std::string(2 * stride, char(1)))),
              c.loads ? TRUE : FALSE);
    EXPECT_EQ(dib.GetWidth(), c.loads ? 4 : 5);
    EXPECT_EQ(dib.GetBitCount(), c.loads ? c.bits : 24);
  }
}

// The file's colour count and pixel size decide what the reader allocates
// and reads, so both are checked against the depth and the rows.
TEST(CDIBTest, ReaderChecksColourCountAndPixelSize) {
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
    const char* message;
  };
  std::string shortPixels = Bmp8(0, 256);
  shortPixels.resize(shortPixels.size() - 1);
  std::string negativeSize = Bmp8(0, 256);
  negativeSize[2] = 10, negativeSize[3] = negativeSize[4] = negativeSize[5] = 0;  // bfSize below bfOffBits
  std::string notBmp = Bmp8(0, 256);
  notBmp[0] = 'X';
  const Case cases[] = {
      {"20 colours used", Bmp8(20, 20), true, nullptr},
      {"300 colours used", Bmp8(300, 300), false, "Datei hat kein Windows oder PM DIB-Format"},
      {"17 colours at 4 bits", Bmp40(8, 1, 4, 17, Palette(17), std::string(4, 0)), false,
       "Datei hat kein Windows oder PM DIB-Format"},
      {"huge count", Bmp8(0x40000000u, 0), false, "Datei hat kein Windows oder PM DIB-Format"},
      {"pixels one byte short", shortPixels, false, "Fehler beim Lesen der Bildbit's"},
      {"negative pixel size", negativeSize, false, "Fehler beim Lesen der Bildbit's"},
      {"colour table cut", Bmp8(0, 256).substr(0, 14 + 40 + 100), false, "Fehler beim Lesen der Farbtabelle!"},
      {"not BM", notBmp, false, "Keine Bitmap-Datei"},
      {"file header only", Bmp8(0, 256).substr(0, 14), false, "Fehler beim Lesen des BITMAPINFOHEADER"},
  };
  for (const Case& c : cases) {
    MessageLog log;
    CDIB dib;
    ASSERT_TRUE(dib.Create(5, 5, 3));
    EXPECT_EQ(LoadBytes(&dib, c.bytes), c.loads ? TRUE : FALSE) << c.name;
    if (c.loads) {
      EXPECT_EQ(dib.GetWidth(), 4) << c.name;
      EXPECT_EQ(dib.GetColourCount(), 20) << c.name;
      EXPECT_TRUE(log.texts.empty()) << c.name;
    } else {
      // The old picture stays.
      EXPECT_EQ(dib.GetWidth(), 5) << c.name;
      EXPECT_EQ(dib.GetBitCount(), 24) << c.name;
      ASSERT_EQ(log.texts.size(), 1u) << c.name;
      EXPECT_EQ(log.texts[0], c.message) << c.name;
    }
  }
}

// The sides a header may give, at and one beyond each bound: a side of
// kMaxSide pixels reads, one more is refused, as are 0 and a negative
// width; a negative height (top-down rows) counts by its size.
TEST(CDIBTest, TheSidesOfAHeaderAreTakenUpToTheirLimitAndNoFurther) {
  constexpr int kMax = CDIB::kMaxSide;
  struct Case {
    const char* name;
    int width, height;
    bool loads;
  };
  const Case cases[] = {
      {"widest", kMax, 1, true},           {"one wider", kMax + 1, 1, false},
      {"tallest", 1, kMax, true},          {"one taller", 1, kMax + 1, false},
      {"tallest top-down", 1, -kMax, true}, {"one taller top-down", 1, -(kMax + 1), false},
      {"no width", 0, 1, false},           {"negative width", -1, 1, false},
      {"no height", 1, 0, false},          {"one pixel", 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 8 bits a pixel: rows of the width rounded up to 4 bytes.
    const size_t stride = (static_cast<size_t>(std::max(c.width, 0)) + 3) / 4 * 4;
    const size_t rows = stride * static_cast<size_t>(std::abs(c.height));
    MessageLog log;
    CDIB dib;
    ASSERT_TRUE(dib.Create(5, 5, 3));
    EXPECT_EQ(LoadBytes(&dib, Bmp40(c.width, c.height, 8, 2, Palette(2), std::string(rows, char(1)))),
              c.loads ? TRUE : FALSE);
    EXPECT_EQ(dib.GetWidth(), c.loads ? c.width : 5);
    EXPECT_EQ(log.texts.empty(), c.loads);
  }
}

// A file of a few bytes whose header claims a picture of 200 MB: the
// reader fails at the file's end without taking that memory first.
TEST(CDIBTest, ShortFileClaimingAHugePictureFailsWithoutTakingItsSize) {
  std::string bytes = Bmp40(8192, 8192, 24, 0, "", std::string(64, 'x'));
  bytes[2] = bytes[3] = bytes[4] = bytes[5] = char(0xFF);  // bfSize: the whole 32-bit range
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  MessageLog log;
  CDIB dib;
  EXPECT_FALSE(LoadBytes(&dib, bytes));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(log.texts[0], "Fehler beim Lesen der Bildbit's");
  EXPECT_EQ(dib.GetWidth(), 16);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB of peak memory taken";
}

TEST(CDIBTest, CoreHeaderTriplesBecomeQuads) {
  const std::string s = guikit_test::CoreBmp();
  CDIB dib;
  ASSERT_TRUE(LoadBytes(&dib, s));
  EXPECT_EQ(dib.GetWidth(), 2);
  EXPECT_EQ(dib.GetHeight(), 1);
  EXPECT_EQ(dib.Header()->biSize, 40u);
  const RGBQUAD q = dib.Colours()[200];
  EXPECT_EQ(q.rgbBlue, 200);
  EXPECT_EQ(q.rgbGreen, 55);
  EXPECT_EQ(q.rgbRed, 7);
  EXPECT_EQ(q.rgbReserved, 0);
  EXPECT_EQ(dib.Bits()[1], 200);
}

TEST(CDIBTest, AppendPutsTheOtherPictureBelow) {
  CDIB top, below;
  ASSERT_TRUE(top.Create(10, 5, 3));
  ASSERT_TRUE(below.Create(10, 3, 3));
  std::memset(top.Bits(), 0x11, top.BitsSize());
  std::memset(below.Bits(), 0x22, below.BitsSize());
  ASSERT_TRUE(top.Append(&below));
  EXPECT_EQ(top.GetWidth(), 10);
  EXPECT_EQ(top.GetHeight(), 8);
  const int stride = top.GetStride();
  EXPECT_EQ(top.Header()->biSizeImage, DWORD(8 * stride));
  // Bottom-up: the first three stored rows are the appended picture.
  EXPECT_EQ(top.Bits()[0], 0x22);
  EXPECT_EQ(top.Bits()[3 * stride - 1], 0x22);
  EXPECT_EQ(top.Bits()[3 * stride], 0x11);

  CDIB wide, narrow, grey;
  ASSERT_TRUE(wide.Create(12, 2, 3));
  ASSERT_TRUE(narrow.Create(10, 2, 3));
  ASSERT_TRUE(grey.Create(12, 2, 1));
  EXPECT_FALSE(wide.Append(&narrow));
  EXPECT_FALSE(wide.Append(&grey));  // another depth would mix row sizes
  EXPECT_FALSE(wide.Append(static_cast<const CDIB*>(nullptr)));
  EXPECT_EQ(wide.GetHeight(), 2);
  // Headers of no rows or of top-down rows are refused as well.
  const std::vector<uint8_t> rows(size_t(wide.GetStride()) * 2, 0x33);
  for (const LONG height : {0L, -2L}) {
    BITMAPINFOHEADER other = *wide.Header();
    other.biHeight = height;
    EXPECT_FALSE(wide.Append(&other, rows.data())) << height;
    EXPECT_EQ(wide.GetHeight(), 2) << height;
  }
  BITMAPINFOHEADER same = *wide.Header();
  EXPECT_TRUE(wide.Append(&same, rows.data()));
  EXPECT_EQ(wide.GetHeight(), 4);
  // One row, below or above, is a picture to append like any other.
  BITMAPINFOHEADER row = *wide.Header();
  row.biHeight = 1;
  EXPECT_TRUE(wide.Append(&row, rows.data()));
  EXPECT_EQ(wide.GetHeight(), 5);
  CDIB single;
  ASSERT_TRUE(single.Create(12, 1, 3));
  EXPECT_TRUE(single.Append(&wide));
  EXPECT_EQ(single.GetHeight(), 6);
}

TEST(CDIBTest, ModifyColoursOnEightBitsChangesOnlyTheTable) {
  CDIB dib;
  dib.Colours()[5] = RGBQUAD{0xC0, 0xC0, 0xC0, 0};
  dib.Bits()[0] = 5;
  dib.ModifyColours(3, 0xC0C0C0, RGB(1, 2, 3));
  EXPECT_EQ(dib.Colours()[5].rgbRed, 1);
  EXPECT_EQ(dib.Colours()[5].rgbBlue, 3);
  EXPECT_EQ(dib.Colours()[0xC0].rgbRed, 1);  // the grey ramp's own 0xC0 entry
  EXPECT_EQ(dib.Bits()[0], 5);
  CDIB colour;
  ASSERT_TRUE(colour.Create(2, 1, 3));
  colour.Bits()[0] = colour.Bits()[1] = colour.Bits()[2] = 0xC0;
  colour.ModifyColours(3, 0xC0C0C0, RGB(9, 8, 7));
  EXPECT_EQ(colour.Bits()[0], 7);
  EXPECT_EQ(colour.Bits()[2], 9);
  EXPECT_EQ(colour.Bits()[3], 0);
}

// Each mode on a 24-bit picture, every pixel of every row looked at (the
// last one matches too) and the row padding left alone: 1 grey, 2 halves
// and then replaces, 3 replaces, any other mode nothing.
TEST(CDIBTest, ModifyColoursOnTwentyFourBitsTouchesEveryPixelByItsMode) {
  using Px = std::array<int, 3>;  // blue, green, red
  const Px given[6] = {{0xC0, 0xC0, 0xC0}, {10, 20, 30}, {0xC0, 0xC0, 0xC0},
                       {1, 2, 3},          {200, 100, 50}, {0xC0, 0xC0, 0xC0}};
  const Px swapped{7, 8, 9};  // RGB(9, 8, 7)
  struct Case {
    int mode;
    COLORREF from;
    Px want[6];
  } cases[] = {
      {1, 0xC0C0C0, {{0xC0, 0xC0, 0xC0}, {20, 20, 20}, {0xC0, 0xC0, 0xC0}, {2, 2, 2}, {116, 116, 116},
                     {0xC0, 0xC0, 0xC0}}},
      {2, 0x606060, {swapped, {5, 10, 15}, swapped, {0, 1, 1}, {100, 50, 25}, swapped}},
      {3, 0xC0C0C0, {swapped, {10, 20, 30}, swapped, {1, 2, 3}, {200, 100, 50}, swapped}},
      {4, 0xC0C0C0, {given[0], given[1], given[2], given[3], given[4], given[5]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CDIB dib;
    ASSERT_TRUE(dib.Create(3, 2, 3));
    ASSERT_EQ(dib.GetStride(), 12);
    uint8_t* bits = dib.Bits();
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 3; ++col)
        for (int b = 0; b < 3; ++b) bits[row * 12 + col * 3 + b] = uint8_t(given[row * 3 + col][size_t(b)]);
      for (int pad = 9; pad < 12; ++pad) bits[row * 12 + pad] = 0xEE;
    }
    dib.ModifyColours(c.mode, c.from, RGB(9, 8, 7));
    for (int k = 0; k < 6; ++k) {
      const int at = (k / 3) * 12 + (k % 3) * 3;
      const Px got{bits[at], bits[at + 1], bits[at + 2]};
      EXPECT_EQ(got, c.want[k]) << "pixel " << k;
    }
    for (int row = 0; row < 2; ++row)
      for (int pad = 9; pad < 12; ++pad) EXPECT_EQ(bits[row * 12 + pad], 0xEE) << "padding of row " << row;
  }
}

// A packed picture: the header, its colours, 4 bytes, then the pixels, all
// inside the block's size. Each colour and pixel byte is taken, the last
// ones too; a block one byte short, a header of another size or fewer
// pixel bytes than the rows need leave no picture.
TEST(CDIBTest, APackedPictureIsTakenWhenItsPartsLieInsideTheBlock) {
  auto block = [](uint32_t headerSize, uint32_t sizeImage) {
    std::string b(40, '\0');
    auto put = [&b](size_t at, uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    put(0, headerSize, 4);
    put(4, 3, 4);   // width
    put(8, 2, 4);   // height
    put(12, 1, 2);  // planes
    put(14, 8, 2);  // bits
    put(20, sizeImage, 4);
    put(32, 2, 4);  // colours used
    b += std::string{10, 20, 30, 0, 40, 50, 60, 0};  // two colours
    b += std::string(4, char(0xEE));                 // the 4 bytes before the pixels
    b += std::string{1, 2, 3, 0, 4, 5, 6, 0};        // two rows of 3, padded to 4
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    size_t size;
    bool taken;
    const char* message;  // nullptr: none
  } cases[] = {
      {"exact size", block(40, 8), 60, true, nullptr},
      {"no image size: the rows", block(40, 0), 60, true, nullptr},
      {"one byte short", block(40, 8), 59, false, "Fehler beim Lesen der Bildbit's"},
      {"image size below the rows", block(40, 7), 60, false, "Fehler beim Lesen der Bildbit's"},
      {"another header size", block(12, 8), 60, false, "Datei hat kein Windows oder PM DIB-Format"},
      {"shorter than a header", block(40, 8), 39, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageLog log;
    CDIB dib;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(c.bytes.data());
    EXPECT_EQ(dib.CreateFromPackedDib(header, c.size), c.taken ? TRUE : FALSE);
    EXPECT_EQ(dib.HasBitmap(), c.taken);
    if (c.message) {
      ASSERT_EQ(log.texts.size(), 1u);
      EXPECT_EQ(log.texts[0], c.message);
    } else {
      EXPECT_TRUE(log.texts.empty());
    }
    if (!c.taken || !dib.HasBitmap()) continue;
    EXPECT_EQ(dib.GetWidth(), 3);
    EXPECT_EQ(dib.GetHeight(), 2);
    EXPECT_EQ(dib.GetColourCount(), 2);
    EXPECT_EQ(dib.Colours()[0].rgbBlue, 10);
    EXPECT_EQ(dib.Colours()[0].rgbRed, 30);
    EXPECT_EQ(dib.Colours()[1].rgbBlue, 40);
    EXPECT_EQ(dib.Colours()[1].rgbGreen, 50);
    EXPECT_EQ(dib.Colours()[1].rgbRed, 60);
    ASSERT_EQ(dib.BitsSize(), 8u);
    const uint8_t want[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dib.Bits()[i], want[i]) << i;
  }
  CDIB none;
  EXPECT_FALSE(none.CreateFromPackedDib(nullptr, 100));
}

// The palette made of a picture carries every entry of its colour table in
// order, the last one too, with no flags, also from a file whose table has
// a single entry; a picture without a table makes none and says so.
TEST(CDIBTest, ThePaletteTakesEveryEntryOfTheColourTable) {
  auto entry = [](int i) { return RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i ^ 0x55), BYTE(0x7F)}; };
  std::string three;
  for (int i = 0; i < 3; ++i) {
    const RGBQUAD q = entry(i * 40 + 1);
    three += std::string{char(q.rgbBlue), char(q.rgbGreen), char(q.rgbRed), char(q.rgbReserved)};
  }
  CDIB full;  // a new picture: 256 entries
  for (int i = 0; i < 256; ++i) full.Colours()[i] = entry(i);
  CDIB small;
  ASSERT_TRUE(LoadBytes(&small, Bmp40(4, 1, 8, 3, three, std::string(4, char(2)))));
  CDIB single;  // a table of one entry is a table too
  ASSERT_TRUE(LoadBytes(&single, Bmp40(8, 1, 1, 1, three.substr(0, 4), std::string(4, 0))));
  struct Case {
    const char* what;
    const CDIB* dib;
    int count;
    int step;  // entry n of the palette is entry(n * step + first)
    int first;
  } cases[] = {{"256 entries", &full, 256, 1, 0},
               {"3 entries of a file", &small, 3, 40, 1},
               {"1 entry of a file", &single, 1, 40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDIBPal palette;
    ASSERT_TRUE(palette.Create(c.dib));
    ASSERT_EQ(palette.GetEntryCount(), UINT(c.count));
    std::vector<PALETTEENTRY> got(size_t(c.count));
    ASSERT_EQ(palette.GetPaletteEntries(0, UINT(c.count), got.data()), UINT(c.count));
    for (int i = 0; i < c.count; ++i) {
      const RGBQUAD want = entry(i * c.step + c.first);
      EXPECT_EQ(got[size_t(i)].peRed, want.rgbRed) << i;
      EXPECT_EQ(got[size_t(i)].peGreen, want.rgbGreen) << i;
      EXPECT_EQ(got[size_t(i)].peBlue, want.rgbBlue) << i;
      EXPECT_EQ(got[size_t(i)].peFlags, 0) << i;
    }
  }
  // Made again from another picture, the palette is the new one.
  CDIBPal palette;
  ASSERT_TRUE(palette.Create(&full));
  ASSERT_TRUE(palette.Create(&small));
  EXPECT_EQ(palette.GetEntryCount(), 3u);

  MessageLog log;
  CDIB colour;
  ASSERT_TRUE(colour.Create(2, 2, 3));
  CDIBPal none;
  EXPECT_FALSE(none.Create(&colour));
  EXPECT_FALSE(none.Create(nullptr));
  ASSERT_EQ(log.texts.size(), 2u);
  EXPECT_EQ(log.texts[0], "Keine Farbtabelle vorhanden");
  EXPECT_EQ(log.texts[1], "Keine Farbtabelle vorhanden") << "no picture has no colour table either";
}

class CDIBDrawTest : public ui::testing::WindowTest {};

// The plain draws of a 4 x 1 picture of four colours, each destination
// pixel looked at: 1:1, a section, the whole picture stretched into a
// section, stretched coordinates, and the erasing section, which keeps the
// picture only where the canvas was black.
TEST_F(CDIBDrawTest, EachPlainDrawPutsThePicturesPixelsWhereItsCoordinatesSay) {
  CDIB dib;
  ASSERT_TRUE(dib.Create(4, 1, 3));
  const COLORREF p[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0)};
  for (int i = 0; i < 4; ++i) {
    dib.Bits()[3 * i] = GetBValue(p[i]);
    dib.Bits()[3 * i + 1] = GetGValue(p[i]);
    dib.Bits()[3 * i + 2] = GetRValue(p[i]);
  }
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  struct Case {
    const char* what;
    COLORREF canvas;
    std::function<int(CDIB&, CDC*)> draw;
    std::vector<COLORREF> row;  // canvas row 0 after the draw, from x = 0
  } cases[] = {
      {"1:1 at x 2", white, [](CDIB& d, CDC* dc) { return d.Draw(dc, 2, 0); },
       {white, white, p[0], p[1], p[2], p[3], white, white}},
      {"a section from x 1", white, [](CDIB& d, CDC* dc) { return d.DrawSection(dc, 0, 0, 2, 1, 1, 0, FALSE); },
       {p[1], p[2], white, white, white, white, white, white}},
      {"the whole picture into 8", white,
       [](CDIB& d, CDC* dc) { return d.DrawSection(dc, 0, 0, 8, 1, 0, 0, TRUE); },
       {p[0], p[0], p[1], p[1], p[2], p[2], p[3], p[3]}},
      {"stretched from x 2", white,
       [](CDIB& d, CDC* dc) { return d.DrawStretched(dc, 1, 0, 4, 1, 2, 0, 2, 1); },
       {white, p[2], p[2], p[3], p[3], white, white, white}},
      {"erasing on black", black,
       [](CDIB& d, CDC* dc) { return d.DrawSectionErase(dc, 0, 0, 2, 1, 2, 0, FALSE); },
       {p[2], p[3], black, black, black, black, black, black}},
      {"erasing on white", white,
       [](CDIB& d, CDC* dc) { return d.DrawSectionErase(dc, 0, 0, 2, 1, 2, 0, FALSE); },
       {black, black, white, white, white, white, white, white}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    guikit_test::MemoryCanvas canvas(8, 1, c.canvas);
    CDC dc;
    dc.Attach(canvas.dc());
    EXPECT_NE(c.draw(dib, &dc), 0);
    dc.Detach();
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.At(x, 0), c.row[size_t(x)]) << "x " << x;
    EXPECT_EQ(c.draw(dib, nullptr), 0) << "no device context";
  }
}

TEST_F(CDIBDrawTest, KeyedDrawLeavesMagentaAndBlends) {
  CDIB dib;
  ASSERT_TRUE(dib.Create(2, 1, 3));
  uint8_t* p = dib.Bits();
  p[0] = p[1] = p[2] = 255;          // white
  p[3] = 255, p[4] = 0, p[5] = 255;  // magenta
  struct Case {
    int alpha;
    COLORREF first, second;
  };
  const Case cases[] = {
      {0, RGB(0, 0, 0), RGB(0, 0, 0)},
      {255, RGB(255, 255, 255), RGB(0, 0, 0)},
      {128, RGB(127, 127, 127), RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    guikit_test::MemoryCanvas canvas(4, 3, RGB(0, 0, 0));
    CDC dc;
    dc.Attach(canvas.dc());
    dib.DrawTransparent(&dc, 1, 1, c.alpha);
    dc.Detach();
    EXPECT_EQ(canvas.At(1, 1), c.first) << c.alpha;
    EXPECT_EQ(canvas.At(2, 1), c.second) << c.alpha;
    EXPECT_EQ(canvas.At(0, 1), RGB(0, 0, 0)) << c.alpha;
  }
}

// Each channel of each non-key pixel against the blend's own formula, at
// the alpha bounds and one beyond each: below 1 nothing is drawn, 255 and
// above copy the picture, in between (s x a + d x (255 - a)) >> 8; the key
// pixel keeps the device's colour. Both the picture's own draw and the
// plain call are asked, the latter also without a section.
TEST_F(CDIBDrawTest, TheKeyedBlendAtEveryAlphaBoundGivesEachChannelByTheFormula) {
  constexpr int kW = 4;
  CDIB dib;
  ASSERT_TRUE(dib.Create(kW, 1, 3));
  // Stored blue, green, red; pixel 2 is the key.
  const uint8_t picture[kW][3] = {{10, 200, 250}, {255, 1, 0}, {255, 0, 255}, {77, 128, 3}};
  for (int x = 0; x < kW; ++x)
    for (int c = 0; c < 3; ++c) dib.Bits()[3 * x + c] = picture[x][c];
  const COLORREF under[kW] = {RGB(240, 30, 5), RGB(1, 254, 100), RGB(9, 8, 7), RGB(200, 60, 180)};
  const int alphas[] = {-1, 0, 1, 2, 127, 128, 254, 255, 256, 300, 100000};
  for (int way = 0; way < 3; ++way) {
    for (int alpha : alphas) {
      SCOPED_TRACE("alpha " + std::to_string(alpha) + " way " + std::to_string(way));
      guikit_test::MemoryCanvas canvas(kW + 2, 1, RGB(0, 0, 0));
      for (int x = 0; x < kW; ++x) SetPixel(canvas.dc(), x + 1, 0, under[x]);
      if (way == 0) {
        CDC dc;
        dc.Attach(canvas.dc());
        dib.DrawTransparent(&dc, 1, 0, alpha);
        dc.Detach();
      } else {
        const RECT whole{0, 0, kW, 1};
        DrawDib24Keyed(canvas.dc(), 1, 0, dib.Info(), dib.Bits(), way == 1 ? &whole : nullptr, 0xFF00FF, alpha);
      }
      for (int x = 0; x < kW; ++x) {
        const uint8_t s[3] = {picture[x][2], picture[x][1], picture[x][0]};  // red, green, blue
        const uint8_t d[3] = {GetRValue(under[x]), GetGValue(under[x]), GetBValue(under[x])};
        uint8_t want[3];
        for (int c = 0; c < 3; ++c) {
          if (alpha < 1 || x == 2) want[c] = d[c];
          else if (alpha >= 255) want[c] = s[c];
          else want[c] = uint8_t((s[c] * alpha + d[c] * (255 - alpha)) >> 8);
        }
        EXPECT_EQ(canvas.At(x + 1, 0), RGB(want[0], want[1], want[2])) << "pixel " << x;
      }
      EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0)) << "left of the picture";
      EXPECT_EQ(canvas.At(kW + 1, 0), RGB(0, 0, 0)) << "right of the picture";
    }
  }
}

// The keyed draw over a patterned device: partly outside the surface, in a
// clip region, moved by the viewport origin, as a section, and over a
// monochrome bitmap. The expected sums are those of the draw made of
// device reads and writes through the blit calls, kept so that a faster
// draw gives the same pixels.
TEST_F(CDIBDrawTest, KeyedDrawGivesTheSamePixelsEverywhere) {
  CDIB dib;
  ASSERT_TRUE(dib.Create(37, 23, 3));
  for (int y = 0; y < 23; ++y) {
    uint8_t* row = dib.Bits() + size_t(y) * size_t(dib.GetStride());
    for (int x = 0; x < 37; ++x) {
      const bool key = (x * 3 + y) % 5 == 0;
      row[3 * x] = key ? 255 : uint8_t(x * 7 + y);
      row[3 * x + 1] = key ? 0 : uint8_t(255 - y * 11);
      row[3 * x + 2] = key ? 255 : uint8_t(x * y);
    }
  }
  struct Case {
    int alpha, x, y;
    int mode;  // 0 plain, 1 clip region, 2 viewport origin, 3 section, 4 monochrome bitmap
    uint32_t sum;
  };
  const Case cases[] = {
      {128, 5, 4, 0, 1257467093u},  {1, 5, 4, 0, 400634817u},    {77, -6, -3, 0, 2296529112u},
      {254, 30, 20, 0, 761357220u}, {255, 2, 2, 0, 2025489085u}, {300, 2, 2, 0, 2025489085u},
      {128, 3, 1, 1, 3654704997u},  {200, 3, 1, 2, 2013336648u}, {128, 4, 6, 3, 3415368544u},
      {128, 2, 2, 4, 2905870657u},
  };
  for (const Case& c : cases) {
    guikit_test::MemoryCanvas canvas(48, 32, RGB(0, 0, 0));
    HBITMAP mono = nullptr;
    HGDIOBJ before = nullptr;
    if (c.mode == 4) {
      mono = CreateBitmap(48, 32, 1, 1, nullptr);
      before = SelectObject(canvas.dc(), mono);
    }
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; x += 1) SetPixel(canvas.dc(), x, y, RGB(x * 5, y * 8, (x + y) * 3));
    if (c.mode == 1) {
      HRGN clip = CreateRectRgn(0, 0, 20, 12);
      HRGN other = CreateRectRgn(25, 8, 40, 30);
      CombineRgn(clip, clip, other, RGN_OR);
      SelectClipRgn(canvas.dc(), clip);
      DeleteObject(clip);
      DeleteObject(other);
    }
    if (c.mode == 2) SetViewportOrgEx(canvas.dc(), 7, -2, nullptr);
    if (c.mode == 3) {
      const RECT section{4, 3, 30, 19};
      DrawDib24Keyed(canvas.dc(), c.x, c.y, dib.Info(), dib.Bits(), &section, 0xFF00FF, c.alpha);
    } else {
      CDC dc;
      dc.Attach(canvas.dc());
      dib.DrawTransparent(&dc, c.x, c.y, c.alpha);
      dc.Detach();
    }
    SelectClipRgn(canvas.dc(), nullptr);
    SetViewportOrgEx(canvas.dc(), 0, 0, nullptr);
    uint32_t sum = 2166136261u;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) sum = (sum ^ canvas.At(x, y)) * 16777619u;
    if (mono) {
      SelectObject(canvas.dc(), before);
      DeleteObject(mono);
    }
    EXPECT_EQ(sum, c.sum) << "alpha " << c.alpha << " at " << c.x << "," << c.y << " mode " << c.mode;
  }
}

// A device whose pixels are not read in place (a monochrome bitmap) gets
// the keyed draw through a copy of the area under it: each row of the
// copy takes the section's own pixels only, so that the key pixel at the
// start of the next row shows what lay under it, not the pixel right of
// the section. Sections with and without row padding in the copy.
TEST_F(CDIBDrawTest, TheKeyedDrawThroughACopyTakesOnlyTheSectionsPixelsOfEachRow) {
  struct Case {
    int width;  // of the section; the picture is 8 wide
  } cases[] = {{4}, {5}, {7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("section width " + std::to_string(c.width));
    CDIB dib;
    ASSERT_TRUE(dib.Create(8, 2, 3));
    // Bottom-up: stored row 1 is the top row. Black everywhere, white right
    // of the section on the top row, the key at the start of the second.
    for (int y = 0; y < 2; ++y) std::memset(dib.Bits() + size_t(y) * size_t(dib.GetStride()), 0, 24);
    uint8_t* top = dib.Bits() + size_t(dib.GetStride());
    uint8_t* second = dib.Bits();
    for (int x = c.width; x < 8; ++x) top[3 * x] = top[3 * x + 1] = top[3 * x + 2] = 255;
    second[0] = 255, second[1] = 0, second[2] = 255;
    guikit_test::MemoryCanvas canvas(10, 3, RGB(0, 0, 0));
    HBITMAP mono = CreateBitmap(10, 3, 1, 1, nullptr);
    HGDIOBJ before = SelectObject(canvas.dc(), mono);
    const RECT all{0, 0, 10, 3};
    FillRect(canvas.dc(), &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const RECT section{0, 0, c.width, 2};
    DrawDib24Keyed(canvas.dc(), 0, 0, dib.Info(), dib.Bits(), &section, 0xFF00FF, 255);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < c.width; ++x) EXPECT_EQ(canvas.At(x, y), RGB(0, 0, 0)) << x << "," << y;
    SelectObject(canvas.dc(), before);
    DeleteObject(mono);
  }
}

// The grey draw turns each pixel into the mean of its channels (the index
// itself at 8 bits), every row and column of it, the first stored row at
// the bottom; a top-down picture is drawn as it is.
TEST_F(CDIBDrawTest, TheGreyDrawCoversEveryRowAndColumnUpsideDown) {
  constexpr int kW = 3, kH = 3;
  struct Case {
    const char* what;
    int bytes;  // per pixel
    bool topDown;
  } cases[] = {{"24 bits", 3, false}, {"8 bits", 1, false}, {"24 bits top-down", 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDIB dib;
    ASSERT_TRUE(dib.Create(kW, kH, c.bytes));
    // Pixel (col, stored row) has channels 10 * (3 * row + col) + 0, 3, 6.
    for (int row = 0; row < kH; ++row)
      for (int col = 0; col < kW; ++col) {
        uint8_t* p = dib.Bits() + size_t(row) * size_t(dib.GetStride()) + size_t(col * c.bytes);
        const int v = 10 * (3 * row + col) + 3;
        if (c.bytes == 3) p[0] = uint8_t(v - 3), p[1] = uint8_t(v), p[2] = uint8_t(v + 3);
        else p[0] = uint8_t(v);
      }
    if (c.topDown) dib.Header()->biHeight = -kH;
    guikit_test::MemoryCanvas canvas(6, 6, RGB(1, 2, 3));
    CDC dc;
    dc.Attach(canvas.dc());
    dib.DrawGrey(&dc, 1, 2);
    dc.Detach();
    for (int row = 0; row < kH; ++row)
      for (int col = 0; col < kW; ++col) {
        const int v = 10 * (3 * row + col) + 3;
        const int y = 2 + (c.topDown ? row : kH - 1 - row);
        const COLORREF want = c.topDown ? RGB(v + 3, v, v - 3) : RGB(v, v, v);
        EXPECT_EQ(canvas.At(1 + col, y), want) << "col " << col << " row " << row;
      }
    EXPECT_EQ(canvas.At(0, 2), RGB(1, 2, 3));
    EXPECT_EQ(canvas.At(1 + kW, 2), RGB(1, 2, 3));
    EXPECT_EQ(canvas.At(1, 1), RGB(1, 2, 3));
    EXPECT_EQ(canvas.At(1, 2 + kH), RGB(1, 2, 3));
  }
}

TEST_F(CDIBDrawTest, JpegLoadsAsTwentyFourBitsBottomUp) {
  guikit_test::TempFolder folder;
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 0));
  image.setPixelColor(0, 0, QColor(250, 250, 250));
  ASSERT_TRUE(image.save(QString::fromStdString(folder.Path("p.jpg")), "JPEG", 100));
  CDIB dib;
  ASSERT_TRUE(dib.LoadJpeg(folder.Path("p.jpg").c_str()));
  EXPECT_EQ(dib.GetWidth(), 3);
  EXPECT_EQ(dib.GetHeight(), 2);
  EXPECT_EQ(dib.GetBitCount(), 24);
  // The top-left pixel is in the last stored row.
  EXPECT_GT(dib.Bits()[dib.GetStride()], 200);
  EXPECT_LT(dib.Bits()[0], 60);
  folder.Write("bad.jpg", "not a jpeg");
  EXPECT_FALSE(dib.LoadJpeg(folder.Path("bad.jpg").c_str()));
  EXPECT_EQ(dib.GetWidth(), 3);
  // A cut JPEG decodes with grey where data is missing: it is refused as
  // damaged and the old picture stays.
  QImage noisy(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noisy.setPixel(x, y, qRgb((x * 37) & 255, (y * 91) & 255, (x * y) & 255));
  ASSERT_TRUE(noisy.save(QString::fromStdString(folder.Path("whole.jpg")), "JPEG", 90));
  const std::string whole = folder.Read("whole.jpg");
  ASSERT_GT(whole.size(), 1000u);
  for (const size_t length : {whole.size() / 2, size_t(400), whole.size() - 2}) {
    folder.Write("cut.jpg", whole.substr(0, length));
    EXPECT_FALSE(dib.LoadJpeg(folder.Path("cut.jpg").c_str())) << length;
    EXPECT_EQ(dib.GetWidth(), 3) << length;
  }
  EXPECT_TRUE(dib.LoadJpeg(folder.Path("whole.jpg").c_str()));
  EXPECT_EQ(dib.GetWidth(), 64);
}

// A JPEG's sides are held to the same bound as a BMP header's: kMaxSide
// pixels loads, one more is refused and the old picture stays.
TEST_F(CDIBDrawTest, AJpegsSidesAreTakenUpToTheirLimitAndNoFurther) {
  constexpr int kMax = CDIB::kMaxSide;
  struct Case {
    const char* name;
    int width, height;
    bool loads;
  } cases[] = {
      {"widest", kMax, 1, true}, {"one wider", kMax + 1, 1, false},
      {"tallest", 1, kMax, true}, {"one taller", 1, kMax + 1, false},
  };
  guikit_test::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image(c.width, c.height, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    ASSERT_TRUE(image.save(QString::fromStdString(folder.Path("side.jpg")), "JPEG", 50));
    CDIB dib;
    ASSERT_TRUE(dib.Create(5, 5, 3));
    EXPECT_EQ(dib.LoadJpeg(folder.Path("side.jpg").c_str()), c.loads ? TRUE : FALSE);
    EXPECT_EQ(dib.GetWidth(), c.loads ? c.width : 5);
    EXPECT_EQ(dib.GetHeight(), c.loads ? c.height : 5);
  }
}

TEST_F(CDIBDrawTest, ResourcesAreCheckedAsFilesAndIconsPaint) {
  // A resource is the file without its 14-byte file header.
  const std::string file = Bmp40(2, 2, 24, 0, "", std::string(16, char(0xFF)));
  std::vector<uint8_t> resource(file.begin() + 14, file.end());
  ui::dlg::ProgramModule().AddResource("BITMAP", 4721, resource);
  std::vector<uint8_t> badCount = resource;
  badCount[32] = 0x2C, badCount[33] = 0x01;  // biClrUsed 300
  ui::dlg::ProgramModule().AddResource("BITMAP", 4722, badCount);
  MessageLog log;
  CDIB dib;
  ASSERT_TRUE(dib.LoadResource("#4721"));
  EXPECT_EQ(dib.GetWidth(), 2);
  EXPECT_EQ(dib.Bits()[0], 0xFF);
  EXPECT_FALSE(dib.LoadResource("4722"));
  EXPECT_FALSE(dib.LoadResource("#9999"));  // missing: no message
  EXPECT_FALSE(dib.LoadResource("#12x"));
  EXPECT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(dib.GetWidth(), 2);

  // Damaged resources, each with the message it gives: a header cut short
  // or of another size is no picture; one whose rows fall short, even all
  // of them, has too little for its bits; one that holds exactly its rows
  // loads.
  const auto cut = [&](size_t size) { return std::vector<uint8_t>(resource.begin(), resource.begin() + size); };
  std::vector<uint8_t> coreSized = resource;
  coreSized[0] = 12;
  const struct Case {
    const char* name;
    UINT id;
    std::vector<uint8_t> bytes;
    const char* message;  // null: loads
  } damaged[] = {
      {"39 bytes of header", 4731, cut(39), "Datei hat kein Windows oder PM DIB-Format"},
      {"the header alone", 4732, cut(40), "Nicht genügend Speicher für die DIB-Bits"},
      {"a byte of the rows short", 4733, cut(resource.size() - 1), "Nicht genügend Speicher für die DIB-Bits"},
      {"rows to the last byte", 4734, resource, nullptr},
      {"a 12-byte header", 4735, coreSized, "Datei hat kein Windows oder PM DIB-Format"},
  };
  for (const Case& c : damaged) {
    SCOPED_TRACE(c.name);
    ui::dlg::ProgramModule().AddResource("BITMAP", c.id, c.bytes);
    MessageLog messages;
    CDIB loaded;
    EXPECT_EQ(loaded.LoadResource(("#" + std::to_string(c.id)).c_str()), c.message ? FALSE : TRUE);
    EXPECT_EQ(messages.texts, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }

  // An icon of the program painted by the static it is attached to.
  std::string red;
  for (int i = 0; i < 4; ++i) red += std::string{0, 0, char(0xFF)};
  const std::string iconFile = Bmp40(2, 2, 24, 0, "", red.substr(0, 6) + std::string(2, 0) + red.substr(0, 6) +
                                                          std::string(2, 0));
  ui::dlg::ProgramModule().AddResource("ICON", 4723, std::vector<uint8_t>(iconFile.begin(), iconFile.end()));
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr));
  CStatic plain;
  ASSERT_TRUE(plain.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &owner, 31));
  HWND item = plain.Detach();
  (void)item;
  CIconStatic icon;
  ASSERT_TRUE(icon.Attach(&owner, 31, 4723));
  const QImage shot = ui::testing::Snapshot(icon.GetSafeHwnd());
  EXPECT_EQ(ui::testing::PixelAt(shot, 0, 0), RGB(255, 0, 0));
  CIconStatic none;
  EXPECT_FALSE(none.Attach(&owner, 77, 4723));
}

}  // namespace
}  // namespace rx
