#include "guikit/framework/tex_font.h"

#include <gtest/gtest.h>

#include <string>

#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Glyphs 'A' (2 wide, black) and 'B' (3 wide, grey 128), 4 high.
CQV_DIB Strip() {
  CQV_DIB strip;
  strip.Create(5, 4, 24);
  strip.FillRect(RECT{0, 0, 5, 4}, RGB(255, 255, 255));
  strip.FillRect(RECT{0, 0, 2, 4}, RGB(0, 0, 0));
  strip.FillRect(RECT{2, 1, 5, 3}, RGB(128, 128, 128));
  return strip;
}

const char kDescription[] = "Test font\n0x10 010\n7\n4\n\nchar. 65: 2\nchar. 66: 3\nchar. 300: 9\n";

class TexFontTest : public ui::testing::WindowTest {
 protected:
  guikit_test::MemoryCanvas canvas_{40, 20, RGB(9, 9, 9)};
  HDC dc_ = canvas_.dc();
};

TEST_F(TexFontTest, DescriptionsAreCheckedLineByLine) {
  CQVTexFontMapper font;
  ASSERT_TRUE(font.LoadFrom(kDescription, Strip()));
  EXPECT_EQ(font.Title(), "Test font");
  EXPECT_EQ(font.GlyphWidth('A'), 2);
  EXPECT_EQ(font.GlyphWidth('B'), 3);
  EXPECT_EQ(font.GlyphHeight(), 4);  // the picture's height, not the described 4 by chance
  EXPECT_FALSE(font.LoadFrom(kDescription, Strip()));  // once per mapper

  const struct {
    const char* what;
    std::string text;
  } refused[] = {
      {"trailing empty line", std::string(kDescription) + "\n"},
      {"short header", "T\n1 2 3\n"},
      {"no dot", "T\n1\n2\n3\n4\nchar 65: 2\n"},
      {"code 0", "T\n1\n2\n3\n4\nchar. 0: 2\n"},
      {"no colon", "T\n1\n2\n3\n4\nchar. 65 2\n"},
      {"wider than the strip", "T\n1\n2\n3\n4\nchar. 65: 9\n"},
      {"negative width", "T\n1\n2\n3\n4\nchar. 65: -2\n"},
  };
  for (const auto& r : refused) {
    CQVTexFontMapper other;
    EXPECT_FALSE(other.LoadFrom(r.text, Strip())) << r.what;
    EXPECT_FALSE(other.DrawText(dc_, 0, 0, "A", 1, 4)) << r.what;
  }
}

TEST_F(TexFontTest, LoadsItsTwoFiles) {
  guikit_test::TempFolder dir;
  CQVTexFontMapper font;
  EXPECT_FALSE(font.Load(dir.Path("caption").c_str()));
  dir.Write("caption.bmp.description.txt", "T\n1\n2\n3\n4\nchar. 65: 1\n");
  EXPECT_FALSE(font.Load(dir.Path("caption").c_str()));  // no strip
}

TEST_F(TexFontTest, GlyphsScaleAndBlend) {
  CQVTexFontMapper font;
  ASSERT_TRUE(font.LoadFrom(kDescription, Strip()));
  // At the glyph height: described widths; 'z' takes no space.
  ASSERT_TRUE(font.DrawText(dc_, 0, 0, "AzB", 3, 4));
  EXPECT_EQ(::GetPixel(dc_, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(dc_, 3, 0), RGB(255, 255, 255));  // white shows the background colour
  EXPECT_EQ(::GetPixel(dc_, 3, 1), RGB(127, 127, 127));  // grey 128 half covered
  EXPECT_EQ(::GetPixel(dc_, 5, 0), RGB(9, 9, 9));        // the text ends after 2 + 3
  // Twice as high: twice as wide.
  ASSERT_TRUE(font.DrawText(dc_, 0, 10, "AB", 2, 8));
  EXPECT_EQ(::GetPixel(dc_, 3, 10), RGB(0, 0, 0));
  EXPECT_NE(::GetPixel(dc_, 9, 10), RGB(9, 9, 9));
  EXPECT_EQ(::GetPixel(dc_, 10, 10), RGB(9, 9, 9));

  // From a snapshot: white glyph pixels show exactly what lay beneath.
  HBRUSH b = CreateSolidBrush(RGB(20, 40, 60));
  const RECT area{20, 0, 40, 10};
  ::FillRect(dc_, &area, b);
  DeleteObject(b);
  font.SetBackgroundSnapshot(dc_, RECT{0, 0, 40, 20});
  font.SetOptions(1);
  font.SetTextColor(RGB(255, 0, 0));
  ASSERT_TRUE(font.DrawText(dc_, 20, 0, "B", 1, 4));
  EXPECT_EQ(::GetPixel(dc_, 20, 0), RGB(20, 40, 60));
  EXPECT_EQ(::GetPixel(dc_, 20, 1), RGB(137, 20, 30));  // half red over the snapshot
}

}  // namespace
}  // namespace rx
