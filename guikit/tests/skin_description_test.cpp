// The skin description as the older skinned windows read it: value texts,
// colours, picture elements, texts read afresh, pictures (JPEG before BMP)
// and the cut of a window's part.
#include "guikit/legacy/skin_description.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "guikit/tests/guikit_test_files.h"

namespace rx {
namespace {

using guikit_test::Bmp40;

class SkinDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = SetDIBMessageReporter([this](const char* text) { messages_.emplace_back(text); });
  }
  void TearDown() override {
    SetSkinFolder(folder_.Path("none"));
    SetDIBMessageReporter(std::move(before_));
  }
  void UseSkin(const std::string& ini) {
    folder_.Write("bitmaps/Surface.ini", ini);
    SetSkinFolder(folder_.Path("bitmaps"));
  }
  void WriteJpeg(const std::string& name, QColor colour) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(folder_.Path("bitmaps/" + name)), "JPEG", 100));
  }
  // A 4 x 3 24-bit BMP of one colour (blue, green, red bytes).
  void WriteBmp(const std::string& name, char b, char g, char r) {
    std::string row;
    for (int x = 0; x < 4; ++x) row += std::string{b, g, r};
    folder_.Write("bitmaps/" + name, Bmp40(4, 3, 24, 0, "", row + row + row));
  }
  guikit_test::TempFolder folder_;
  std::vector<std::string> messages_;
  DIBMessageReporter before_;
};

TEST(SkinValueText, CommasSeparateAndRunsOfCommasCountAsOne) {
  struct Case {
    const char* text;
    int found;
    int v[4];
  };
  const Case cases[] = {
      {"1 2 3 4", 1, {1, 0, 0, 0}},  // blanks do not separate
      {"1, 2, 3, 4", 1, {1, 2, 3, 4}},
      {"10,,20", 1, {10, 20, 0, 0}},
      {",,,", 1, {0, 0, 0, 0}},
      {"-5,+6,x7,8,9", 1, {-5, 6, 0, 8}},  // fields past the fourth are ignored
      {"99999999999,3", 1, {0x7FFFFFFF, 3, 0, 0}},
      {"", 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    int v[4] = {7, 7, 7, 7};
    EXPECT_EQ(ParseSkinValueText(c.text, v), c.found) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.v[i]) << c.text << " field " << i;
  }
}

TEST_F(SkinDescriptionTest, ColoursInRangeAreTakenOthersLeaveTheColour) {
  UseSkin("[M]\r\nGood=250,128,0\r\nBig=256,0,0\r\nFourth=1,2,3,4\r\nNegative=-1,0,0\r\nTop=255,255,255\r\n"
          "Bottom=0,0,0\r\nBigGreen=0,256,0\r\nBigBlue=0,0,256\r\n");
  struct Case {
    const char* key;
    int result;
    COLORREF colour;
  };
  const Case cases[] = {{"Good", 1, RGB(250, 128, 0)},
                        {"Big", 0, 0x123456},
                        {"Top", 1, RGB(255, 255, 255)},
                        {"Bottom", 1, RGB(0, 0, 0)},
                        {"BigGreen", 0, 0x123456},
                        {"BigBlue", 0, 0x123456},
                        {"Fourth", 0, 0x123456},
                        {"Negative", 0, 0x123456},
                        {"Missing", 0, 0x123456}};
  for (const Case& c : cases) {
    COLORREF colour = 0x123456;
    EXPECT_EQ(GetSkinColor("M", c.key, &colour), c.result) << c.key;
    EXPECT_EQ(colour, c.colour) << c.key;
  }
  EXPECT_EQ(GetSkinColor("M", "Good", nullptr), 0);
}

// The section offset moves an element's placement by each of its parts,
// also when the other part is 0.
TEST_F(SkinDescriptionTest, AnElementMovesByEitherPartOfTheSectionOffset) {
  UseSkin(
      "[Both]\r\nSectionOffset=5,7\r\nrcPlacement=10,10,40,40\r\n"
      "[Down]\r\nSectionOffset=0,7\r\nrcPlacement=10,10,40,40\r\n"
      "[Right]\r\nSectionOffset=5,0\r\nrcPlacement=10,10,40,40\r\n"
      "[Still]\r\nSectionOffset=0,0\r\nrcPlacement=10,10,40,40\r\n"
      "[Flat]\r\nSectionOffset=5,7\r\nrcPlacement=10,10,40,0\r\n"
      "[Low]\r\nSectionOffset=5,7\r\nrcPlacement=10,-5,40,1\r\n");
  struct Case {
    const char* section;
    RECT want;
  } cases[] = {
      {"Both", {15, 17, 45, 47}},
      {"Down", {10, 17, 40, 47}},
      {"Right", {15, 10, 45, 40}},
      {"Still", {10, 10, 40, 40}},
      {"Flat", {10, 10, 40, 0}},  // a bottom of 0 or less is not moved
      {"Low", {15, 2, 45, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    RECT r{};
    ASSERT_EQ(GetSkinBitmapElement(c.section, nullptr, &r, nullptr, nullptr, TRUE), 1);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
}

TEST_F(SkinDescriptionTest, ElementsAndTextsAreReadAtEveryLookup) {
  UseSkin(
      "[Knob]\r\nSectionOffset=5,7\r\nBitmapName=knob_film\r\nrcPlacement=10,10,40,40\r\nNumFramesXY=10,10\r\n"
      "[NameOnly]\r\nSectionOffset=2,3\r\nBitmapName=x\r\n[ZeroFrames]\r\nNumFramesXY=0,4\r\n"
      "[NoRows]\r\nNumFramesXY=4,0\r\n[OneFrame]\r\nNumFramesXY=1,1\r\n");
  char name[kSkinTextSize] = "old";
  RECT r{};
  int fx = -1, fy = -1;
  ASSERT_EQ(GetSkinBitmapElement("Knob", name, &r, &fx, &fy, TRUE), 1);
  EXPECT_STREQ(name, "knob_film");
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.bottom, 47);
  EXPECT_EQ(fx, 10);
  EXPECT_EQ(fy, 10);
  ASSERT_EQ(GetSkinBitmapElement("Knob", name, &r, &fx, &fy, FALSE), 1);
  EXPECT_EQ(r.left, 10);
  // Only the name: the moved rectangle is the missing one plus the offset.
  ASSERT_EQ(GetSkinBitmapElement("NameOnly", name, &r, &fx, &fy, TRUE), 1);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 4);
  fx = fy = -1;
  ASSERT_EQ(GetSkinBitmapElement("ZeroFrames", name, &r, &fx, &fy, TRUE), 1);
  EXPECT_EQ(fx, -1);  // a zero count leaves the caller's values
  ASSERT_EQ(GetSkinBitmapElement("NoRows", name, &r, &fx, &fy, TRUE), 1);
  EXPECT_EQ(fx, -1);
  EXPECT_EQ(fy, -1);
  ASSERT_EQ(GetSkinBitmapElement("OneFrame", name, &r, &fx, &fy, TRUE), 1);
  EXPECT_EQ(fx, 1);
  EXPECT_EQ(fy, 1);
  EXPECT_EQ(GetSkinBitmapElement("Missing", name, &r, &fx, &fy, TRUE), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(r.right, 1);

  // A changed picture name is seen at the next lookup, a changed number not.
  UseSkin("[Knob]\r\nBitmapName=other\r\nrcPlacement=1,1,2,2\r\n");
  SetSkinFolder(folder_.Path("bitmaps"));
  ASSERT_EQ(GetSkinRect("Knob", "rcPlacement", &r), 1);
  folder_.Write("bitmaps/Surface.ini", "[Knob]\r\nBitmapName=third\r\nrcPlacement=9,9,9,9\r\n");
  ASSERT_EQ(GetSkinString("Knob", "BitmapName", name), 1);
  EXPECT_STREQ(name, "third");
  ASSERT_EQ(GetSkinRect("Knob", "rcPlacement", &r), 1);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(GetSkinString("Knob", "Nothing", name), 0);
  EXPECT_STREQ(name, "");
  // Texts are cut to 255 characters.
  folder_.Write("bitmaps/Surface.ini", "[K]\r\nLong=" + std::string(400, 'a') + "\r\n");
  ASSERT_EQ(GetSkinString("K", "Long", name), 1);
  EXPECT_EQ(std::strlen(name), 255u);
}

TEST_F(SkinDescriptionTest, JpegBeforeBmpAndBmpWhenTheJpegIsDamaged) {
  UseSkin("[x]\r\n");
  const std::string bitmaps = folder_.Path("bitmaps");
  WriteBmp("both.BMP", 0, 0, char(200));
  WriteJpeg("both.jpg", QColor(0, 0, 250));
  WriteBmp("damaged.bmp", 0, char(200), 0);
  folder_.Write("bitmaps/damaged.JPG", "not a picture");
  // A real JPEG cut in half decodes as grey where it is cut: damaged too.
  QImage blue(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) blue.setPixel(x, y, qRgb((x * y) & 63, (x * 7) & 63, 200 + (y & 31)));
  ASSERT_TRUE(blue.save(QString::fromStdString(folder_.Path("bitmaps/cut.jpg")), "JPEG", 90));
  const std::string whole = folder_.Read("bitmaps/cut.jpg");
  folder_.Write("bitmaps/cut.jpg", whole.substr(0, whole.size() / 2));
  WriteBmp("cut.bmp", 0, char(200), 0);
  WriteBmp("bmponly.bmp", char(200), 0, 0);
  struct Case {
    const char* name;
    int result;
    int blueAbove, redAbove, greenAbove;  // which channel is strong, -1 for no picture
  };
  const Case cases[] = {
      {"both", 1, 1, 0, 0},
      {"damaged", 1, 0, 0, 1},
      {"cut", 1, 0, 0, 1},
      {"bmponly", 1, 1, 0, 0},
      {"nothing", 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CDIB> picture = std::make_unique<CDIB>();
    EXPECT_EQ(LoadSkinImage(c.name, bitmaps.c_str(), &picture) != 0, c.result == 1) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(picture, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(picture, nullptr) << c.name;
    EXPECT_EQ(picture->GetBitCount(), 24) << c.name;
    const uint8_t* p = picture->Bits();
    EXPECT_EQ(p[0] > 150, c.blueAbove == 1) << c.name;
    EXPECT_EQ(p[1] > 150, c.greenAbove == 1) << c.name;
  }
  // "both" was the JPEG (blue), not the BMP (red).
  std::unique_ptr<CDIB> both;
  ASSERT_NE(LoadSkinImage("both", (bitmaps + "\\").c_str(), &both), 0);
  EXPECT_LT(both->Bits()[2], 60);
}

TEST_F(SkinDescriptionTest, CopySkinRectReachesTheSourceEdgeAndNoFurther) {
  CDIB source;
  ASSERT_TRUE(source.Create(6, 4, 3));
  // Image row y (from the top) has red = 10 y, column x has green = x.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      uint8_t* p = source.Bits() + size_t(3 - y) * size_t(source.GetStride()) + size_t(3 * x);
      p[1] = uint8_t(x), p[2] = uint8_t(10 * y);
    }
  CDIB part;
  ASSERT_EQ(CopySkinRect(&part, &source, 2, 1, 6, 4), 1);
  EXPECT_EQ(part.GetWidth(), 4);
  EXPECT_EQ(part.GetHeight(), 3);
  EXPECT_EQ(part.Header()->biSizeImage, DWORD(3 * part.GetStride()));
  // The part's top row is the source's row 1, its first column column 2.
  const uint8_t* top = part.Bits() + size_t(2) * size_t(part.GetStride());
  EXPECT_EQ(top[1], 2);
  EXPECT_EQ(top[2], 10);
  EXPECT_EQ(part.Bits()[2], 30);
  struct Bad {
    int l, t, r, b;
  };
  for (const Bad& b : {Bad{0, 0, 7, 4}, Bad{0, 0, 6, 5}, Bad{-1, 0, 2, 2}, Bad{3, 0, 2, 2}}) {
    EXPECT_EQ(CopySkinRect(&part, &source, b.l, b.t, b.r, b.b), 0) << b.r << "," << b.b;
    EXPECT_EQ(part.GetWidth(), 4);
  }
  EXPECT_EQ(CopySkinRect(&part, nullptr, 0, 0, 1, 1), 0);
  EXPECT_EQ(CopySkinRect(nullptr, &source, 0, 0, 1, 1), 0);

  // A 4-bit picture is cut as 24 bits through its colours.
  std::string palette(64, 0);
  palette[4 * 3 + 2] = char(0xEE);  // colour 3 red
  const std::string rows = std::string{char(0x30), char(0x03), 0, 0};  // pixels 3, 0, 0, 3
  CDIB nibbles;
  ASSERT_EQ(LoadSkinBitmapFile("n.bmp", "", &nibbles), 0);  // no such file
  guikit_test::TempFolder f;
  f.Write("n.bmp", Bmp40(4, 1, 4, 0, palette, rows));
  ASSERT_EQ(LoadSkinBitmapFile("n.bmp", f.Path("").c_str(), &nibbles), 1);
  ASSERT_EQ(CopySkinRect(&part, &nibbles, 0, 0, 4, 1), 1);
  EXPECT_EQ(part.GetBitCount(), 24);
  EXPECT_EQ(part.Bits()[2], 0xEE);
  EXPECT_EQ(part.Bits()[5], 0);
  EXPECT_EQ(part.Bits()[11], 0xEE);
  // Cut from an odd column: the pixels 0, 0, 3 after the first.
  ASSERT_EQ(CopySkinRect(&part, &nibbles, 1, 0, 4, 1), 1);
  EXPECT_EQ(part.GetWidth(), 3);
  EXPECT_EQ(part.Bits()[2], 0);
  EXPECT_EQ(part.Bits()[8], 0xEE);

  // A 1-bit picture, highest bit first, across a byte's end: pixels
  // 1 0 0 1 0 0 0 1 | 1 0, colour 1 green.
  std::string two(8, 0);
  two[4 + 1] = char(0xCC);
  f.Write("bits.bmp", Bmp40(10, 1, 1, 0, two, std::string{char(0x91), char(0x80), 0, 0}));
  CDIB bits;
  ASSERT_EQ(LoadSkinBitmapFile("bits.bmp", f.Path("").c_str(), &bits), 1);
  const int pixels[10] = {1, 0, 0, 1, 0, 0, 0, 1, 1, 0};
  for (const int left : {0, 3}) {
    SCOPED_TRACE(left);
    ASSERT_EQ(CopySkinRect(&part, &bits, left, 0, 10, 1), 1);
    ASSERT_EQ(part.GetBitCount(), 24);
    ASSERT_EQ(part.GetWidth(), 10 - left);
    for (int x = left; x < 10; ++x) EXPECT_EQ(part.Bits()[3 * (x - left) + 1], pixels[x] ? 0xCC : 0) << "pixel " << x;
  }
}

}  // namespace
}  // namespace rx
