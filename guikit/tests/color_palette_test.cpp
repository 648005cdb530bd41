// Palette files of the colour dialog: reading what other versions wrote,
// writing the 48 keys, and a cancelled save writing nothing.
#include "guikit/legacy/color_palette.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "guikit/legacy/legacy_hooks.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/base/files.h"

namespace rx {
namespace {

TEST(ColorPalette, MissingKeysAreBlackAndOnlyTheLowEightBitsCount) {
  guikit_test::TempFolder folder;
  struct Case {
    const char* text;
    int colour;
    COLORREF expected;
  };
  const Case cases[] = {
      {"[Colors]\r\nColor3_G=300\r\n", 3, RGB(0, 44, 0)},
      {"[Colors]\r\nColor3_G=300\r\n", 4, RGB(0, 0, 0)},
      {"[Colors]\r\nColor0_R=255\r\nColor0_B=12abc\r\n", 0, RGB(255, 0, 12)},
      {"[Colors]\r\nColor15_R=-1\r\n", 15, RGB(255, 0, 0)},
      {"[Other]\r\nColor1_R=9\r\n", 1, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    folder.Write("p.BAL16", c.text);
    COLORREF colours[kPaletteColours];
    for (COLORREF& x : colours) x = 0x777777;
    ASSERT_TRUE(ReadPaletteFile(folder.Path("p.BAL16"), colours)) << c.text;
    EXPECT_EQ(colours[c.colour], c.expected) << c.text;
  }
  COLORREF untouched[kPaletteColours] = {0x123456};
  EXPECT_FALSE(ReadPaletteFile(folder.Path("missing.BAL16"), untouched));
  EXPECT_EQ(untouched[0], 0x123456u);
}

TEST(ColorPalette, SavingWritesTheKeysAndACancelWritesNothing) {
  COLORREF colours[kPaletteColours] = {};
  colours[2] = RGB(10, 20, 30);
  std::filesystem::remove_all(PaletteFolder());
  SetLegacyFileDialogHook({});  // no dialog: as cancelled
  EXPECT_FALSE(SavePaletteAs(colours));
  EXPECT_TRUE(platform::FindFiles(PaletteFolder(), "*.*").empty());
  SetLegacyFileDialogHook([](int title, std::string* folder, std::string* name, int filter, UINT) {
    EXPECT_EQ(title, kPaletteSaveTitleId);
    EXPECT_EQ(filter, kPaletteSaveFilterId);
    EXPECT_EQ(*name, "Setup.BAL16");
    *name = "warm";
    (void)folder;
    return TRUE;
  });
  ASSERT_TRUE(SavePaletteAs(colours));
  SetLegacyFileDialogHook({});
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(PaletteFolder() + "warm.BAL16", bytes));
  EXPECT_NE(bytes.find("Color2_G=20"), std::string::npos);
  EXPECT_NE(bytes.find("Color15_B=0"), std::string::npos);
  COLORREF back[kPaletteColours] = {};
  ASSERT_TRUE(ReadPaletteFile(PaletteFolder() + "warm.BAL16", back));
  EXPECT_EQ(back[2], RGB(10, 20, 30));
  std::filesystem::remove_all(PaletteFolder());
}

}  // namespace
}  // namespace rx
