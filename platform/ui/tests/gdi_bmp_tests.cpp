// The BMP reader: well-formed files load, malformed ones are rejected.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/test_env.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/surface.h"

namespace {

// Stores the low 16 bits of v lowest byte first, the order BMP fields use, whatever the byte order
// of the machine. Nothing is appended: at + 1 must already lie inside b, so the builders size the
// vector first.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 2x2 8-bit picture with a 4-entry palette: index (x + 2y).
std::vector<uint8_t> Bmp8() {
  // A row holds two index bytes padded to 4, so the pixels take 8 bytes. They start at 14 + 40 +
  // 16 = 70 and the file is 78 bytes long.
  const uint32_t palette = 4 * 4, rowBytes = 4, pixels = rowBytes * 2;
  const uint32_t offset = 14 + 40 + palette;
  std::vector<uint8_t> b(offset + pixels, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, offset);
  Put32(b, 14, 40);
  Put32(b, 18, 2);
  Put32(b, 22, 2);
  Put16(b, 26, 1);
  Put16(b, 28, 8);
  Put32(b, 46, 4);  // colours used
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};  // RGB
  for (int i = 0; i < 4; ++i) {
    // Palette entries are stored blue, green, red and a fourth byte left at 0, the reverse of the
    // RGB table above. Entry 0, red, becomes 0, 0, 255, 0.
    b[54 + 4 * i] = colours[i][2];
    b[54 + 4 * i + 1] = colours[i][1];
    b[54 + 4 * i + 2] = colours[i][0];
  }
  // Bottom-up: the bottom row (indices 2, 3) first.
  b[offset + 0] = 2;
  b[offset + 1] = 3;
  b[offset + 4] = 0;
  b[offset + 5] = 1;
  return b;
}

// The same picture with the old 12-byte core header and 3-byte palette entries.
std::vector<uint8_t> BmpCore() {
  // The core header has no field for a colour count, so an 8-bit picture carries the full 256
  // entries: pixels start at 14 + 12 + 768 = 794.
  const uint32_t offset = 14 + 12 + 256 * 3;
  std::vector<uint8_t> b(offset + 8, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 10, offset);
  Put32(b, 14, 12);
  Put16(b, 18, 2);
  Put16(b, 20, 2);
  Put16(b, 22, 1);
  Put16(b, 24, 8);
  b[26 + 3 * 1 + 1] = 255;  // entry 1: green
  b[offset + 4] = 0;
  b[offset + 5] = 1;
  return b;
}

TEST(GdiBmp, WellFormedFilesLoad) {
  rx::ui::gdi::PackedDib dib;
  std::string error;
  const auto b = Bmp8();
  ASSERT_TRUE(rx::ui::gdi::ParseBmp(b.data(), b.size(), &dib, &error)) << error;
  EXPECT_EQ(dib.header.biWidth, 2);
  EXPECT_EQ(dib.header.biBitCount, 8);
  EXPECT_EQ(dib.palette.size(), 16u);
  EXPECT_EQ(dib.pixels.size(), 8u);

  const auto core = BmpCore();
  // dib still holds the first picture here, so the sizes below also show that a second parse
  // replaces the old palette: 16 bytes become 1024.
  ASSERT_TRUE(rx::ui::gdi::ParseBmp(core.data(), core.size(), &dib, &error)) << error;
  EXPECT_EQ(dib.header.biSize, 40u) << "the core header is widened";
  ASSERT_EQ(dib.palette.size(), 256u * 4);
  EXPECT_EQ(static_cast<uint8_t>(dib.palette[4 + 1]), 255) << "entry 1 widened to 4 bytes";
  EXPECT_EQ(dib.palette[4 + 3], 0);
}

struct Damage {
  const char* name;
  void (*apply)(std::vector<uint8_t>&);
};

// Each entry edits a fresh 78-byte Bmp8 picture that would otherwise load, so a rejection can be
// traced to that edit. 0xFFFFFFFE reads as -2 in the signed width field, and offset 20 falls
// inside the 54 bytes of headers.
const Damage kDamage[] = {
    {"wrong type", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
    {"header size 64", [](std::vector<uint8_t>& b) { Put32(b, 14, 64); }},
    {"palette beyond depth", [](std::vector<uint8_t>& b) { Put32(b, 46, 257); }},
    {"palette beyond file",
     [](std::vector<uint8_t>& b) {
       // Depth 4 allows 16 entries, so the count itself is legal; the 64-byte table fails on
       // length, as the cut leaves room for 20 bytes, or five entries.
       Put16(b, 28, 4);
       Put32(b, 46, 16);
       b.resize(14 + 40 + 20);
     }},
    {"zero width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0); }},
    {"negative width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0xFFFFFFFEu); }},
    {"huge height", [](std::vector<uint8_t>& b) { Put32(b, 22, 0x7FFFFFFF); }},
    {"pixels cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
    {"pixel offset beyond file", [](std::vector<uint8_t>& b) { Put32(b, 10, 5000); }},
    {"pixel offset inside header", [](std::vector<uint8_t>& b) { Put32(b, 10, 20); }},
    {"depth 7", [](std::vector<uint8_t>& b) { Put16(b, 28, 7); }},
    {"compressed", [](std::vector<uint8_t>& b) { Put32(b, 30, 1); }},
    {"truncated header", [](std::vector<uint8_t>& b) { b.resize(30); }},
    {"two planes", [](std::vector<uint8_t>& b) { Put16(b, 26, 2); }},
};

TEST(GdiBmp, MalformedFilesAreRejected) {
  for (const Damage& d : kDamage) {
    SCOPED_TRACE(d.name);
    auto b = Bmp8();
    d.apply(b);
    rx::ui::gdi::PackedDib dib;
    std::string error;
    EXPECT_FALSE(rx::ui::gdi::ParseBmp(b.data(), b.size(), &dib, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(GdiBmp, LoadBitmapFileByExtension) {
  const std::string dir = rx::testing::TestRoot();
  const auto b = Bmp8();
  const std::string upper = dir + "/PICTURE.BMP";
  {
    // The inner scope closes the stream, so the bytes are written out before the loader opens the
    // file.
    std::ofstream f(upper, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  HBITMAP bmp = rx::ui::gdi::LoadBitmapFile(upper);
  ASSERT_NE(bmp, nullptr);
  QImage* img = rx::ui::gdi::ImageOfBitmap(bmp);
  ASSERT_NE(img, nullptr);
  // The mask drops the alpha byte of the pixel. The file stores the bottom row first, so a loader
  // that kept file order would show index 2 here.
  EXPECT_EQ(img->pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // top-left: index 0, red
  EXPECT_EQ(img->pixel(1, 1) & 0xFFFFFF, 0x090909u);
  DeleteObject(bmp);

  const std::string gif = dir + "/picture.gif";
  std::ofstream(gif, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), 10);
  EXPECT_EQ(rx::ui::gdi::LoadBitmapFile(gif), nullptr);

  QImage jpeg(4, 4, QImage::Format_RGB32);
  jpeg.fill(0xFF336699u);
  const std::string jpg = dir + "/picture.jpg";
  ASSERT_TRUE(jpeg.save(QString::fromStdString(jpg), "JPEG", 100));
  HBITMAP fromJpeg = rx::ui::gdi::LoadBitmapFile(jpg);
  ASSERT_NE(fromJpeg, nullptr);
  // JPEG is lossy, so exact colours would be no firm check; the width is compared instead.
  BITMAP info{};
  GetObject(fromJpeg, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 4);
  DeleteObject(fromJpeg);
  EXPECT_EQ(rx::ui::gdi::LoadBitmapFile(dir + "/missing.bmp"), nullptr);
}

}  // namespace
