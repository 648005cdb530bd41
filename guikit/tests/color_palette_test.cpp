// Palette files of the colour dialog: reading what other versions wrote,
// writing the 48 keys, and a cancelled save writing nothing.
#include "guikit/legacy/color_palette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <filesystem>
#include <string>

#include "guikit/legacy/color_dialog.h"
#include "guikit/legacy/legacy_hooks.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/base/files.h"
#include "platform/base/strings.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/testing/fixture.h"

namespace rx {
namespace {

// A palette can be read whatever is in the file: a missing key or section gives 0, and each value
// is cut to its low eight bits, so 300 becomes 300 - 256 = 44 and -1 becomes 255. Text after the
// digits is ignored, so 12abc counts as 12.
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
    // Grey beforehand, so a black result proves that the read itself stored the 0 for an absent
    // key and did not just leave the entry alone.
    for (COLORREF& x : colours) x = 0x777777;
    ASSERT_TRUE(ReadPaletteFile(folder.Path("p.BAL16"), colours)) << c.text;
    EXPECT_EQ(colours[c.colour], c.expected) << c.text;
  }
  // A file that cannot be found is the one failure here: the call returns false and must leave the
  // caller's colours as they were.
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
  // Holds whether the folder is still absent or was created empty; only a file in it would fail.
  EXPECT_TRUE(platform::FindFiles(PaletteFolder(), "*.*").empty());
  // Stands in for the file dialog. It checks the title, filter and suggested name it is handed,
  // then answers with a bare "warm"; the file read below is warm.BAL16, so the save has to add the
  // extension.
  SetLegacyFileDialogHook([](int title, std::string* folder, std::string* name, int filter, UINT) {
    EXPECT_EQ(title, 425);
    EXPECT_EQ(filter, 424);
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
  // The last colour was never set, yet its key must be there: black entries are written out too,
  // not skipped.
  EXPECT_NE(bytes.find("Color15_B=0"), std::string::npos);
  COLORREF back[kPaletteColours] = {};
  ASSERT_TRUE(ReadPaletteFile(PaletteFolder() + "warm.BAL16", back));
  EXPECT_EQ(back[2], RGB(10, 20, 30));
  std::filesystem::remove_all(PaletteFolder());
}

}  // namespace
}  // namespace rx


namespace rx {
namespace {

// Runs of the chooser scripted: each run may choose a menu command.
class ScriptedColorDialog : public CPZColorDialog {
 public:
  std::vector<UINT> commands;  // one per run; 0 ends with OK
  int runs = 0;

 protected:
  // Returns IDOK on every run, so DoModal can only learn from the handled command, not from this
  // result, that the chooser must open again. Runs past the end of the list count as 0, which
  // keeps a short script from looping for ever.
  INT_PTR RunChooser() override {
    const UINT command = runs < int(commands.size()) ? commands[size_t(runs)] : 0;
    ++runs;
    if (command) OnPaletteCommand(command);
    return IDOK;
  }
};

TEST(ColorDialog, PaletteMenuLoadsAndSavesAndRunsTheChooserAgain) {
  std::filesystem::remove_all(PaletteFolder());
  ASSERT_TRUE(platform::CreateFolderTree(PaletteFolder()));
  {
    COLORREF warm[kPaletteColours] = {};
    warm[0] = RGB(200, 100, 50);
    ASSERT_TRUE(WritePaletteFile(PaletteFolder() + "warm.BAL16", warm));
  }
  ScriptedColorDialog dialog;
  HMENU menu = CreatePopupMenu();
  // The result counts the palettes, not the menu items: one file gives 1, although the title and
  // the save entry are in the menu as well.
  EXPECT_EQ(dialog.BuildPaletteMenu(menu), 1);
  char text[128] = {};
  GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Color palettes");
  EXPECT_EQ(GetMenuItemID(menu, 1), 34600u);
  GetMenuString(menu, 3, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Save current user colors as...");
  EXPECT_EQ(GetMenuItemID(menu, 3), 42164u);
  DestroyMenu(menu);
  // In German both texts come from the program's string table.
  {
    // The language is remembered and put back at the end of the block, because the setting would
    // otherwise carry over into later tests.
    const std::string language = platform::StringTableLanguage();
    ASSERT_TRUE(platform::SetStringTableLanguage("de"));
    HMENU german = CreatePopupMenu();
    EXPECT_EQ(dialog.BuildPaletteMenu(german), 1);
    GetMenuString(german, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Farbpaletten");
    GetMenuString(german, 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Aktuelle Benutzerfarben speichern unter...");
    DestroyMenu(german);
    (void)platform::SetStringTableLanguage(language);
  }

  // Each palette file is an entry of its own, numbered from the first.
  {
    COLORREF cool[kPaletteColours] = {};
    ASSERT_TRUE(WritePaletteFile(PaletteFolder() + "cool.BAL16", cool));
    HMENU two = CreatePopupMenu();
    EXPECT_EQ(dialog.BuildPaletteMenu(two), 2);
    std::vector<std::string> names;
    // Looked up by command id rather than position, which shows that two files take two
    // consecutive ids.
    for (const UINT id : {kPaletteMenuFirst, kPaletteMenuFirst + 1}) {
      char name[128] = {};
      GetMenuString(two, id, name, sizeof name, MF_BYCOMMAND);
      names.push_back(name);
    }
    // Sorted because the test does not depend on the order in which the folder's files are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cool", "warm"}));
    DestroyMenu(two);
    // Leaves warm as the only palette, so the first entry chosen below can only mean that file and
    // the count of one file after the cancelled save holds.
    std::filesystem::remove(PaletteFolder() + "cool.BAL16");
  }

  // Load the palette, then ask to save (cancelled: nothing written), then OK.
  dialog.commands = {kPaletteMenuFirst, kPaletteSaveCommand, 0};
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // One run for the load, one for the cancelled save and one that ends with OK: a cancelled save
  // also brings the chooser back.
  EXPECT_EQ(dialog.runs, 3);
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[0], RGB(200, 100, 50));
  EXPECT_EQ(platform::FindFiles(PaletteFolder(), "*.*").size(), 1u);
  // With a single palette in the folder, an id five past the first has no file behind it and is
  // refused.
  EXPECT_FALSE(dialog.OnPaletteCommand(kPaletteMenuFirst + 5));
  std::filesystem::remove_all(PaletteFolder());
}

// A save the user names writes the chooser's sixteen custom colours, each
// as its three keys, and the chooser runs again with them unchanged.
TEST(ColorDialog, AnAcceptedSaveWritesEverySavedColourAndRunsTheChooserAgain) {
  std::filesystem::remove_all(PaletteFolder());
  COLORREF* custom = CColorDialog::GetSavedCustomColors();
  // The channels differ within each colour and from one colour to the next, so a swapped channel
  // or index shows up; colour 3 is (3, 103, 252). The pointer leads to the chooser's own stored
  // colours, so the loop at the end sees any change DoModal made.
  for (int i = 0; i < kPaletteColours; ++i) custom[i] = RGB(i, 100 + i, 255 - i);
  int asked = 0;
  SetLegacyFileDialogHook([&](int, std::string*, std::string* name, int, UINT) {
    ++asked;
    *name = "cool";
    return TRUE;
  });
  ScriptedColorDialog dialog;
  dialog.commands = {kPaletteSaveCommand, 0};
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The hook refers to the local counter, so it has to be removed before the test returns.
  SetLegacyFileDialogHook({});
  EXPECT_EQ(dialog.runs, 2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(dialog.PendingAction(), CPZColorDialog::kNone);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(PaletteFolder() + "cool.BAL16", bytes));
  EXPECT_NE(bytes.find("[Colors]"), std::string::npos);
  for (int i = 0; i < kPaletteColours; ++i) {
    SCOPED_TRACE(i);
    const std::string key = "Color" + std::to_string(i);
    // The line end is part of the search, otherwise Color1_R=1 would also be found in a wrong
    // Color1_R=15.
    EXPECT_NE(bytes.find(key + "_R=" + std::to_string(i) + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(key + "_G=" + std::to_string(100 + i) + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(key + "_B=" + std::to_string(255 - i) + "\r\n"), std::string::npos);
    EXPECT_EQ(custom[i], RGB(i, 100 + i, 255 - i));
  }
  std::filesystem::remove_all(PaletteFolder());
}

// A suite name of its own is needed: googletest does not allow TEST and TEST_F in one suite, and
// the ColorDialog tests above use plain TEST.
class ColorDialogWindow : public ui::testing::WindowTest {};

// The real chooser: a right click opens the palette menu, choosing the
// palette ends the chooser, which opens again with the palette's colours;
// OK there ends the dialog.
TEST_F(ColorDialogWindow, RightClickMenuLoadsAPaletteAndTheChooserOpensAgain) {
  std::filesystem::remove_all(PaletteFolder());
  ASSERT_TRUE(platform::CreateFolderTree(PaletteFolder()));
  COLORREF warm[kPaletteColours] = {};
  warm[3] = RGB(0, 44, 0);
  ASSERT_TRUE(WritePaletteFile(PaletteFolder() + "warm.BAL16", warm));
  // White everywhere first, so that entry 0 turning black at the end proves the whole palette was
  // taken over, not just the one colour that was set.
  std::fill(CColorDialog::GetSavedCustomColors(), CColorDialog::GetSavedCustomColors() + kPaletteColours,
            RGB(255, 255, 255));
  int chooserRuns = 0, menus = 0;
  // Called for the chooser's loop and again for the menu's, which starts inside the first call
  // while the right click is being sent. The order is therefore chooser, menu, chooser, and an
  // open menu has to be tested for first so that it is not counted as a chooser run.
  OnModalLoop([&](HWND h) {
    if (GetTrackingMenuWindow()) {
      ++menus;
      ui::testing::Key(VK_DOWN);  // the title, which cannot be chosen
      ui::testing::Key(VK_DOWN);  // the first palette
      ui::testing::Key(VK_RETURN);
      return;
    }
    if (++chooserRuns == 2) {
      // Opened again with the palette's colours: OK.
      EXPECT_EQ(QColorDialog::customColor(3), QColor(0, 44, 0));
      SendMessage(h, CHOOSER_RX_PRESS, IDOK, 0);
      return;
    }
    QColorDialog* chooser = nullptr;
    // The callback only receives a window handle, so the Qt dialog is searched for among all
    // widgets of the application.
    for (QWidget* w : QApplication::allWidgets())
      if (auto* c = qobject_cast<QColorDialog*>(w)) chooser = c;
    ASSERT_NE(chooser, nullptr);
    // The event carries the same point twice, relative to the chooser and on the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), chooser->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(chooser, &event);
  });
  CPZColorDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(chooserRuns, 2);
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[3], RGB(0, 44, 0));
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[0], RGB(0, 0, 0));
  EXPECT_EQ(dialog.PendingAction(), CPZColorDialog::kNone);
  std::filesystem::remove_all(PaletteFolder());
}

}  // namespace
}  // namespace rx
