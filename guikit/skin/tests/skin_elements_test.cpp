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
  // Registered again, the same picture stays alive; a new one takes the
  // old one's place and the old one is freed.
  BITMAP info{};
  RegisterSkinElement(7, bitmap);
  EXPECT_NE(GetObject(bitmap, sizeof info, &info), 0);
  EXPECT_TRUE(DrawSkinElement(7, canvas.dc(), 2, 3, &w, &h));
  HDC screen2 = GetDC(nullptr);
  HBITMAP wider = CreateCompatibleBitmap(screen2, 9, 4);
  ReleaseDC(nullptr, screen2);
  RegisterSkinElement(7, wider);
  EXPECT_EQ(GetObject(bitmap, sizeof info, &info), 0) << "the replaced picture is freed";
  ASSERT_TRUE(DrawSkinElement(7, canvas.dc(), 0, 0, &w, &h));
  EXPECT_EQ(w, 9);
  RegisterSkinElement(7, nullptr);
  EXPECT_EQ(GetObject(wider, sizeof info, &info), 0);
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

// The tool mode holds 0 to 5; anything else is the first mode.
TEST(ToolMode, TheIndexHoldsItsSixModesAndNothingBeyond) {
  const struct {
    int set, got;
  } cases[] = {{0, 0}, {5, 5}, {3, 3}, {6, 0}, {-1, 0}, {1000, 0}, {1, 1}};
  for (const auto& c : cases) {
    SetToolModeIndex(c.set);
    EXPECT_EQ(GetToolModeIndex(), c.got) << c.set;
  }
  SetToolModeIndex(0);
}

// A skin button in each state: sunken (dark above and left, light below
// and right), raised for the hovered state, plain for 0; the edge lines lie
// on the button's first and last rows and columns, not one beyond.
TEST_F(SkinElementsTest, ASkinButtonsEdgesLieOnItsOuterRowsAndColumnsByState) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 8);
  ReleaseDC(nullptr, screen);
  {
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const RECT all{0, 0, 10, 8};
    FillRect(memory, &all, blue);
    DeleteObject(blue);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  RegisterSkinElement(9, bitmap);
  constexpr COLORREF kDark = RGB(64, 64, 64), kLight = RGB(255, 255, 255), kFace = RGB(0, 0, 255),
                     kGround = RGB(0, 0, 0);
  const struct {
    int state;
    COLORREF topLeft, bottomRight;
  } cases[] = {{0, kFace, kFace}, {1, kDark, kLight}, {2, kDark, kLight}, {4, kLight, kDark}};
  const int x = 3, y = 4, w = 10, h = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    guikit_test::MemoryCanvas canvas(30, 30, kGround);
    ASSERT_TRUE(PaintSkinButton(canvas.dc(), 9, x, y, w, h, c.state));
    EXPECT_EQ(canvas.At(x, y + h / 2), c.topLeft) << "left column";
    EXPECT_EQ(canvas.At(x + w / 2, y), c.topLeft) << "top row";
    EXPECT_EQ(canvas.At(x + w - 1, y + h / 2), c.bottomRight) << "right column";
    EXPECT_EQ(canvas.At(x + w / 2, y + h - 1), c.bottomRight) << "bottom row";
    // The corners where the two colours meet: the left line reaches the
    // bottom row, the right one starts on the top row.
    EXPECT_EQ(canvas.At(x, y + h - 1), c.topLeft) << "bottom left corner";
    EXPECT_EQ(canvas.At(x + w - 1, y), c.bottomRight) << "top right corner";
    EXPECT_EQ(canvas.At(x + 1, y + 1), kFace) << "inside";
    EXPECT_EQ(canvas.At(x + w - 2, y + h - 2), kFace) << "inside";
    EXPECT_EQ(canvas.At(x + w, y + h / 2), kGround) << "beyond the right column";
    EXPECT_EQ(canvas.At(x + w / 2, y + h), kGround) << "beyond the bottom row";
    EXPECT_EQ(canvas.At(x - 1, y + h / 2), kGround) << "before the left column";
  }
  // Too small for edges: the picture alone.
  guikit_test::MemoryCanvas canvas(30, 30, kGround);
  ASSERT_TRUE(PaintSkinButton(canvas.dc(), 9, x, y, 1, h, 1));
  EXPECT_EQ(canvas.At(x, y), kFace);
  EXPECT_FALSE(PaintSkinButton(canvas.dc(), 10, x, y, w, h, 1)) << "no such element";
  RegisterSkinElement(9, nullptr);
}

}  // namespace
}  // namespace rx
