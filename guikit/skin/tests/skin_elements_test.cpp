#include "guikit/skin/skin_elements.h"

#include <gtest/gtest.h>

#include "guikit/tests/guikit_test_canvas.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/fixture.h"

namespace rx {
namespace {

TEST(KnobHelpers, OffsetsGiveFractionsOfATurn) {
  struct Case {
    int dx, dy;
    BOOL endless;
    double fraction;
  };
  const Case cases[] = {
      {0, 0, FALSE, 0.5},   {0, -10, FALSE, 0.5},  // straight up: the middle
      {10, 0, FALSE, 0.8},  {-10, 0, FALSE, 0.2},  // a quarter turn is 3/10 of the range
      {10, 0, TRUE, 0.75},  {0, 10, TRUE, 1.0},    // endless: straight down is a whole turn
  };
  for (const Case& c : cases)
    EXPECT_NEAR(KnobFractionFromOffset(c.dx, c.dy, c.endless), c.fraction, 1e-12) << c.dx << "," << c.dy;
}

TEST(KnobHelpers, AngleModeFollowsBit0x200OfFlags4) {
  UINT flags4 = 0;
  SetKnobSettingsSource([&flags4] { return flags4; });
  EXPECT_EQ(IsKnobAngleModeOn(), 1);
  flags4 = 0x200 | 0x1;
  EXPECT_EQ(IsKnobAngleModeOn(), 0);
  flags4 = 0x40000000;
  EXPECT_EQ(IsKnobAngleModeOn(), 1);
  SetKnobSettingsSource({});
  EXPECT_EQ(IsKnobAngleModeOn(), 1);
}

class SkinElementsTest : public ui::testing::WindowTest {};

TEST_F(SkinElementsTest, ElementsDrawByIdAndMissingOnesLeaveTheOutputs) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 6, 4);
  ReleaseDC(nullptr, screen);
  {
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, 6, 4};
    FillRect(memory, &all, red);
    DeleteObject(red);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  RegisterSkinElement(7, bitmap);
  guikit_test::MemoryCanvas canvas(20, 20, RGB(0, 0, 0));
  int w = -1, h = -1;
  ASSERT_TRUE(DrawSkinElement(7, canvas.dc(), 2, 3, &w, &h));
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(canvas.At(2, 3), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(8, 3), RGB(0, 0, 0));
  w = h = -1;
  EXPECT_FALSE(DrawSkinElement(8, canvas.dc(), 0, 0, &w, &h));
  EXPECT_EQ(w, -1);
  RegisterSkinElement(7, nullptr);
  EXPECT_FALSE(DrawSkinElement(7, canvas.dc(), 0, 0, &w, &h));
}

TEST_F(SkinElementsTest, MenuTitlesAreDisabledFirstEntries) {
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 10, "First item");
  ASSERT_TRUE(SetMenuTitle(menu, "Color palettes", ""));
  char text[128];
  GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Color palettes");
  EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
  ASSERT_TRUE(SetMenuTitle(menu, nullptr, nullptr));  // the first item's text
  GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Color palettes");
  const std::string longTitle(150, 'x');
  ASSERT_TRUE(SetMenuTitle(menu, longTitle.c_str(), nullptr));
  GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_EQ(std::string(text).size(), 100u);
  DestroyMenu(menu);
}

}  // namespace
}  // namespace rx
