// Skin description numbers and the crop that cuts skin backgrounds.
#include "guikit/framework/skin_data.h"

#include <gtest/gtest.h>

#include "guikit/tests/guikit_test_files.h"

namespace rx {
namespace {

TEST(SkinData, RectanglesComeFromTheDescriptionMovedByTheSectionOffset) {
  guikit_test::TempFolder folder;
  folder.Write("bitmaps/Surface.ini",
               "[EQ]\r\nSectionOffset=5,7\r\nCurve=10,20,110,70\r\nFlat=3,4,9,0\r\nCommas=,,,\r\n"
               "Spaced= 1 , -2,,3,4,99\r\nShort=8\r\n[Other]\r\nCurve=1,2,3,4\r\n");
  SetSkinFolder(folder.Path("bitmaps"));
  EXPECT_EQ(GetSkinDescriptionPath(), folder.Path("bitmaps/Surface.ini"));
  struct Case {
    const char* section;
    const char* key;
    int found;
    RECT rect;
  };
  const Case cases[] = {
      {"EQ", "Curve", 1, {15, 27, 115, 77}},
      {"eq", "CURVE", 1, {15, 27, 115, 77}},  // names without regard to case
      {"Other", "Curve", 1, {1, 2, 3, 4}},     // no offset in this section
      {"EQ", "Flat", 1, {3, 4, 9, 0}},         // bottom 0: left where it is
      {"EQ", "Commas", 1, {0, 0, 0, 0}},
      {"EQ", "Spaced", 1, {6, 5, 8, 11}},      // runs of commas are one separator
      {"EQ", "Short", 1, {8, 0, 0, 0}},        // missing fields are 0, bottom 0 unmoved
      {"EQ", "Missing", 0, {0, 0, 1, 1}},
      {"Nowhere", "Curve", 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    RECT r{-9, -9, -9, -9};
    EXPECT_EQ(GetSkinRect(c.section, c.key, &r), c.found) << c.section << "/" << c.key;
    EXPECT_EQ(r.left, c.rect.left) << c.key;
    EXPECT_EQ(r.top, c.rect.top) << c.key;
    EXPECT_EQ(r.right, c.rect.right) << c.key;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.key;
  }
  // The description is read once: a later change of the file is not seen.
  folder.Write("bitmaps/Surface.ini", "[EQ]\r\nCurve=0,0,2,2\r\n");
  RECT r{};
  ASSERT_EQ(GetSkinRect("EQ", "Curve", &r), 1);
  EXPECT_EQ(r.right, 115);
  // Without a description every key is missing.
  SetSkinFolder(folder.Path("none"));
  EXPECT_EQ(GetSkinRect("EQ", "Curve", &r), 0);
  EXPECT_EQ(r.right, 1);
}

TEST(SkinData, CropKeepsDepthAndRefusesRectanglesOutsideTheSource) {
  for (const int bits : {8, 24}) {
    CQV_DIB source;
    ASSERT_TRUE(source.Create(6, 5, bits));
    source.FillRect(RECT{0, 0, 6, 5}, RGB(30, 30, 30));
    source.FillRect(RECT{2, 1, 4, 3}, RGB(240, 240, 240));
    CQV_DIB crop;
    ASSERT_EQ(CropDIB(&crop, source, 1, 1, 5, 4), 1) << bits;
    EXPECT_EQ(crop.BitCount(), bits);
    EXPECT_EQ(crop.Width(), 4);
    EXPECT_EQ(crop.Height(), 3);
    EXPECT_EQ(crop.GetPixel(0, 0), source.GetPixel(1, 1));
    EXPECT_EQ(crop.GetPixel(1, 0), source.GetPixel(2, 1));
    EXPECT_EQ(crop.GetPixel(3, 2), source.GetPixel(4, 3));
    EXPECT_NE(crop.GetPixel(1, 0), crop.GetPixel(0, 0));
    // Failures leave the destination as it was.
    EXPECT_EQ(CropDIB(&crop, source, 0, 0, 7, 2), 0);
    EXPECT_EQ(CropDIB(&crop, source, 3, 3, 3, 4), 0);
    EXPECT_EQ(CropDIB(&crop, source, -1, 0, 2, 2), 0);
    EXPECT_EQ(CropDIB(nullptr, source, 0, 0, 2, 2), 0);
    EXPECT_EQ(crop.Width(), 4);
  }
  CQV_DIB empty, crop;
  EXPECT_EQ(CropDIB(&crop, empty, 0, 0, 1, 1), 0);
}

}  // namespace
}  // namespace rx
