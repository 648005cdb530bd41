// The mixer's skin folder and registered skin pictures: registration by id,
// a failed load keeping the picture before, and painting stretched.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "guikit/skin/skin_pictures.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"

namespace rx {
namespace {

// Appends the value low byte first, the order in which BMP headers store numbers: 54 becomes the
// bytes 36 00 00 00 in hex.
void Put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(char((v >> (8 * i)) & 0xFF));
}

// A 24-bit BMP of one colour (blue, green, red bytes).
std::string SolidBmp(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
  // Each BMP row is padded to a multiple of four bytes: a width of 2 needs 6 bytes and takes 8, a
  // width of 4 needs 12 and takes no padding.
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string rows;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows += std::string{char(b), char(g), char(r)};
    rows.append(size_t(stride - width * 3), '\0');
  }
  std::string s = "BM";
  // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header, so the
  // file size is 54 plus the rows.
  Put32(&s, 54 + uint32_t(rows.size()));
  Put32(&s, 0);
  Put32(&s, 54);
  Put32(&s, 40);
  Put32(&s, uint32_t(width));
  Put32(&s, uint32_t(height));
  // One plane and 24 bits per pixel, as two 16-bit numbers. The braced list keeps the zero bytes,
  // at which a plain string literal would end.
  s += std::string{1, 0, 24, 0};
  Put32(&s, 0);
  Put32(&s, uint32_t(rows.size()));
  for (int i = 0; i < 4; ++i) Put32(&s, 0);
  return s + rows;
}

class SkinPicturesTest : public ui::testing::WindowTest {
 protected:
  // mkdtemp writes the final name over the XXXXXX in place, so it needs a writable string, and
  // folder_ is taken from it only afterwards.
  void SetUp() override {
    WindowTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "mixer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    SetBitmapsFolder(folder_);
  }
  // The folder setting and the pictures live outside the fixture, so both are reset here;
  // otherwise one test's ids would still be found in the next. The error code keeps remove_all
  // from throwing.
  void TearDown() override {
    ClearSkinPictures();
    SetBitmapsFolder("");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    WindowTest::TearDown();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string folder_;
};

TEST_F(SkinPicturesTest, PicturesAreRegisteredByIdAndAFailedLoadKeepsTheOld) {
  EXPECT_EQ(GetBitmapsFolder(), folder_ + "/");
  Write("startup.bmp", SolidBmp(4, 2, 0x30, 0x20, 0x10));
  EXPECT_EQ(FindSkinPicture(12), nullptr);
  ASSERT_TRUE(RegisterSkinPicture("startup.bmp", 12));
  const SkinPicture* p = FindSkinPicture(12);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->width, 4);
  EXPECT_EQ(p->height, 2);
  // The file has the right two-byte signature but no usable header after it, so the load fails on
  // its contents rather than on a missing file.
  Write("broken.bmp", "BM not a picture");
  EXPECT_FALSE(RegisterSkinPicture("broken.bmp", 12));
  EXPECT_FALSE(RegisterSkinPicture("missing.bmp", 12));
  // The same address as before shows that neither failed load touched the entry.
  EXPECT_EQ(FindSkinPicture(12), p);
  // A new picture under the id frees the one it replaces.
  const HBITMAP first = p->bitmap;
  Write("wide.bmp", SolidBmp(6, 2, 0x30, 0x20, 0x10));
  ASSERT_TRUE(RegisterSkinPicture("wide.bmp", 12));
  EXPECT_EQ(FindSkinPicture(12)->width, 6);
  BITMAP info{};
  // GetObject answers 0 for a handle that has been deleted. The handle was copied before the
  // second registration because the entry then holds the new one.
  EXPECT_EQ(GetObject(first, sizeof info, &info), 0);
  EXPECT_NE(GetObject(FindSkinPicture(12)->bitmap, sizeof info, &info), 0);
}

TEST_F(SkinPicturesTest, APictureIsPaintedStretchedToTheTarget) {
  Write("back.bmp", SolidBmp(2, 2, 0x30, 0x20, 0x10));
  ASSERT_TRUE(RegisterSkinPicture("back.bmp", 3));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Left equals right, so the target has no width and nothing can be painted.
  EXPECT_FALSE(PaintSkinPicture(FindSkinPicture(3), dc, RECT{5, 5, 5, 9}));
  EXPECT_FALSE(PaintSkinPicture(nullptr, dc, RECT{0, 0, 10, 10}));
  ASSERT_TRUE(PaintSkinPicture(FindSkinPicture(3), dc, RECT{0, 0, 10, 10}));
  // SolidBmp was given blue 0x30, green 0x20 and red 0x10, which a COLORREF packs as 0x302010.
  EXPECT_EQ(GetPixel(dc, 9, 9), 0x302010u);  // COLORREF: 0x00BBGGRR
  EXPECT_EQ(GetPixel(dc, 0, 0), 0x302010u);
  EXPECT_NE(GetPixel(dc, 12, 12), 0x302010u);
  // The bitmap has to leave the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
}  // namespace rx
