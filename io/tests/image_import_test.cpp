/*
 * Checks the picture importer through its public calls: open a file, ask for its size, then copy a
 * region out as bottom-up 24-bit rows. The samples are tiny pictures held as bytes; each fixture
 * test writes them, or altered copies, into a scratch folder and opens them by path, so real file
 * reading is covered. Buffers are filled with 0xEE beforehand, so any byte the importer writes or
 * leaves alone shows up in the comparison. The size arithmetic is tested separately, without
 * files.
 */
#include "io/formats/image_import.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

// Overwrites four existing bytes, lowest first, and never grows the vector, so at + 4 must not
// exceed its size. The value -2, cast to unsigned, becomes FE FF FF FF.
void Put32(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = uint8_t(v >> (8 * i));
}

// A 2 x 2 24-bit BMP as a paint program saves it: top row red, green;
// bottom row blue, white; rows bottom first, padded to 8 bytes.
const Bytes kBmp2x2 = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                         // file header
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,  // info header
    0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0,  // bottom row: blue, white
    0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,  // top row: red, green
};

// The same as written by ImageMagick's convert (3 x 2, RGB, no metadata):
// top row (255,0,0) (0,255,0) (0,0,255), bottom row (16,32,48) white black.
const Bytes kPng3x2 = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12, 0x16, 0xf1, 0x4d, 0x00,
    0x00, 0x00, 0x18, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0x00, 0xc1, 0x02,
    0x0a, 0x06, 0xff, 0xff, 0xff, 0x67, 0x60, 0x60, 0x00, 0x00, 0x3e, 0xb8, 0x06, 0x5b, 0xce, 0xbc, 0x1f,
    0x6e, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Only the width at offset 18 and the height at offset 22 change; the 16 bytes of rows stay. A
// header can thus claim far more than the 70-byte file holds.
Bytes BmpOfSize(int32_t width, int32_t height) {
  Bytes b = kBmp2x2;
  Put32(&b, 18, uint32_t(width));
  Put32(&b, 22, uint32_t(height));
  return b;
}

class ImageImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("rx_image_import_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = (dir_ / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(ImageImportTest, HandsOutBottomUpRowsPaddedToFourBytes) {
  struct Case {
    const char* name;
    const Bytes* file;
    RECT region;
    int width, height;
    Bytes rows;  // bottom row first, as a 24-bit device-independent bitmap
  };
  // A negative height marks the rows as stored top first. The same bytes now put blue and white on
  // top, so red and green must come out first.
  const Bytes topDown = BmpOfSize(2, -2);
  // Regions count from the top left, with right and bottom exclusive. For {1, 1, 3, 2} of the PNG
  // that is white and black of the lower row: 6 bytes, padded to 8.
  const Case cases[] = {
      {"top_down.bmp", &topDown, {0, 0, 2, 2}, 2, 2,
       {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0}},
      {"a.bmp", &kBmp2x2, {0, 0, 2, 2}, 2, 2, Bytes(kBmp2x2.begin() + 54, kBmp2x2.end())},
      // The extension does not decide the format.
      {"bmp.png", &kBmp2x2, {1, 0, 2, 2}, 2, 2, {0xFF, 0xFF, 0xFF, 0, 0x00, 0xFF, 0x00, 0}},
      {"b.png", &kPng3x2, {0, 0, 3, 2}, 3, 2,
       {48, 32, 16, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}},
      {"c.png", &kPng3x2, {1, 1, 3, 2}, 3, 2, {255, 255, 255, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImageImport image;
    ASSERT_EQ(image.Open(Write(c.name, *c.file)), kImageOk);
    ImageImportInfo info;
    ASSERT_EQ(image.ReadInfo(&info, 1, 0), kImageOk);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.refused, 0);
    BITMAPINFOHEADER header;
    // Padding is compared too: it must be written as zero, or the 0xEE would remain.
    Bytes pixels(c.rows.size(), 0xEE);
    ASSERT_EQ(image.ReadPixels(&header, pixels.data(), pixels.size(), c.region), kImageOk);
    EXPECT_EQ(pixels, c.rows);
    EXPECT_EQ(header.biSize, 40u);
    // The header describes the region, not the whole picture: c.png is 3 x 2, but its header says
    // 2 x 1.
    EXPECT_EQ(header.biWidth, c.region.right - c.region.left);
    EXPECT_EQ(header.biHeight, c.region.bottom - c.region.top);  // positive: bottom-up
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(header.biSizeImage, c.rows.size());
  }
}

TEST_F(ImageImportTest, RefusesWhatItCannotHandOut) {
  // Leaves 60 bytes: the full 54-byte header and 6 of the 16 bytes of rows.
  Bytes cutBmp(kBmp2x2.begin(), kBmp2x2.end() - 10);
  // Keeps the signature, the whole IHDR chunk and four bytes of compressed data, so the size is
  // still readable and only the decode fails.
  Bytes cutPng(kPng3x2.begin(), kPng3x2.begin() + 45);
  Bytes brokenPng = kPng3x2;
  brokenPng[45] ^= 0xFF;  // inside the compressed rows
  const Bytes text = {'[', 'L', 'a', 'y', 'o', 'u', 't', ']', '\n'};
  struct Case {
    const char* name;
    Bytes file;
    int info;     // ReadInfo's answer
    int refused;  // and its refusal
    int pixels;   // ReadPixels' answer
  };
  const Case cases[] = {
      // The toolkit's reader would hand out the missing rows uninitialised.
      {"cut.bmp", cutBmp, kImageDamaged, 0, kImageDamaged},
      {"cut.png", cutPng, kImageOk, 0, kImageDamaged},
      {"broken.png", brokenPng, kImageOk, 0, kImageDamaged},
      {"text.bmp", text, kImageDamaged, 0, kImageDamaged},
      {"empty.bmp", {}, kImageDamaged, 0, kImageDamaged},
      // A forged header asks for 30 GB of rows: refused before anything is decoded.
      {"huge.bmp", BmpOfSize(100000, 100000), kImageOk, kImageTooLarge, kImageTooLarge},
      {"wide.bmp", BmpOfSize(0x7FFFFFFF, 1), kImageOk, kImageTooLarge, kImageTooLarge},
      {"zero.bmp", BmpOfSize(0, 2), kImageOk, kImageEmpty, kImageEmpty},
      {"flat.bmp", BmpOfSize(2, 0), kImageOk, kImageEmpty, kImageEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImageImport image;
    ASSERT_EQ(image.Open(Write(c.name, c.file)), kImageOk);
    ImageImportInfo info;
    const int rc = image.ReadInfo(&info, 1, 0);
    // Some damaged files are only noticed by the decode.
    EXPECT_EQ(rc, c.info);
    if (rc == kImageOk) {
      EXPECT_EQ(info.refused, c.refused);
    }
    BITMAPINFOHEADER header;
    header.biWidth = 77;
    Bytes pixels(64, 0xEE);
    // Needs 16 of the 64 bytes, so the buffer is never the reason for a refusal. It lies outside
    // the zero-sized pictures, yet those must answer kImageEmpty, not kImageBadRegion.
    const RECT all{0, 0, 2, 2};
    EXPECT_EQ(image.ReadPixels(&header, pixels.data(), pixels.size(), all), c.pixels);
    EXPECT_EQ(header.biWidth, 77) << "untouched on failure";
    EXPECT_EQ(pixels, Bytes(64, 0xEE));
  }
}

TEST_F(ImageImportTest, CallerMistakesAreAnsweredNotWritten) {
  const std::string path = Write("a.bmp", kBmp2x2);
  CImageImport image;
  ImageImportInfo info;
  EXPECT_EQ(image.ReadInfo(&info, 1, 0), kImageNotOpened);
  EXPECT_EQ(image.Open((dir_ / "missing.bmp").string()), kImageNotOpened);
  EXPECT_EQ(image.Open(dir_.string()), kImageNotOpened) << "a folder";
  // The same object is used after two failed opens: a failure must not stop a later Open.
  ASSERT_EQ(image.Open(path), kImageOk);
  EXPECT_EQ(image.ReadInfo(&info, 2, 0), kImageNoSuchPicture);
  ASSERT_EQ(image.ReadInfo(&info, 1, 0), kImageOk);
  BITMAPINFOHEADER header;
  Bytes pixels(16, 0xEE);
  struct Case {
    RECT region;
    size_t size;
    int rc;
  };
  // The size is what ReadPixels is told, not the vector's real 16 bytes. Two rows of 6 bytes pad
  // to 16, so 15 is one short. The one successful case comes last and fills only the first 8
  // bytes.
  const Case cases[] = {
      {{0, 0, 3, 2}, 16, kImageBadRegion}, {{-1, 0, 1, 2}, 16, kImageBadRegion},
      {{1, 1, 1, 2}, 16, kImageBadRegion}, {{0, 0, 2, 2}, 15, kImageBufferTooSmall},
      {{0, 1, 2, 2}, 8, kImageOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(image.ReadPixels(&header, pixels.data(), c.size, c.region), c.rc)
        << c.region.left << "," << c.region.top << "," << c.region.right << "," << c.region.bottom;
  }
  // The buffer is shared by all cases, so this also shows that the refused calls left its second
  // half alone.
  EXPECT_EQ(Bytes(pixels.begin() + 8, pixels.end()), Bytes(8, 0xEE)) << "one row asked, one row written";
  image.Destroy();
  EXPECT_EQ(image.ReadInfo(&info, 1, 0), kImageNotOpened);
}

TEST(ImageImportBytes, CountsPaddedRowsAndRefusesBeyondTheLimit) {
  struct Case {
    int width, height;
    int64_t bytes;
  };
  // Five pixels take 15 bytes, padded to 16, so two rows give 32. The last case would come to
  // about 1.4e19 bytes, more than int64_t holds, and must still give -1 rather than a wrapped
  // number.
  const Case cases[] = {{1, 1, 4}, {2, 3, 24}, {4, 1, 12}, {5, 2, 32}, {0, 5, -1}, {5, -1, -1},
                        {4096, 4096, 4096 * 3 * 4096}, {8192, 8192, -1}, {0x7FFFFFFF, 0x7FFFFFFF, -1}};
  for (const Case& c : cases) EXPECT_EQ(ImageImportBytes(c.width, c.height), c.bytes) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace rx
