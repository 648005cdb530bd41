// Preset folders, translated names and the preset menus built from a folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/edit_presetmenu.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/ui/menu/menu.h"

namespace rx {
namespace {

// Writes small preset files into the preset folder, has menus built from them and reads the menus
// back as plain strings to compare. The fixture wipes the whole preset folder before and after
// each of its tests, so a test sees only the files it put there itself. BuildPresetMenu is used in
// two ways: with a menu it adds items, and with a null menu it looks up a file name by index or
// counts the presets. The path helpers are tested without the fixture, on character buffers alone.
class PresetMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(GetPresetFolder(""));
    menu_ = CreatePopupMenu();
  }
  void TearDown() override {
    DestroyMenu(menu_);
    std::filesystem::remove_all(GetPresetFolder(""));
  }
  // The folder text already ends in a separator, so the file name is simply appended. The ASSERT
  // macros need a void function, and a failure in here leaves only this helper, not the calling
  // test.
  static void Put(const std::string& sub, const std::string& name, const std::string& text = "x") {
    const std::string folder = GetPresetFolder(sub);
    ASSERT_TRUE(platform::CreateFolderTree(folder));
    ASSERT_EQ(platform::WriteFileAtomically(folder + name, text), platform::FileResult::kOk);
  }
  // Item texts in menu order; separators as "-", sub-menus as "name>".
  static std::vector<std::string> Texts(HMENU m) {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      char text[128] = {};
      GetMenuString(m, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      const UINT state = GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION);
      // Separators are recognised before sub-menus and checks, so their text is never looked at.
      if (state & MF_SEPARATOR)
        out.emplace_back("-");
      else if (GetSubMenu(m, i))
        out.push_back(std::string(text) + ">");
      else
        out.push_back(std::string(text) + ((state & MF_CHECKED) ? "*" : ""));
    }
    return out;
  }
  HMENU menu_ = nullptr;
};

TEST_F(PresetMenu, FolderUnderTheSettingsFolder) {
  // A backslash in the argument comes back as a slash, and a separator that is already there is
  // not doubled.
  EXPECT_EQ(GetPresetFolder("Vocoder\\"), platform::SettingsFolder() + "/fx-preset/Vocoder/");
  EXPECT_EQ(GetPresetFolder(""), platform::SettingsFolder() + "/fx-preset/");
  // The builder creates a missing folder.
  EXPECT_EQ(BuildPresetMenu(menu_, "*.fxp", nullptr, 0, 0, 0, "Echo", nullptr), 0);
  EXPECT_TRUE(platform::FolderExists(GetPresetFolder("Echo")));
}

TEST_F(PresetMenu, ItemsIdsCheckAndSeparators) {
  Put("Echo", "Hall.fxp");
  Put("Echo", "Room.fxp");
  Put("Echo", "Stage__.fxp");
  Put("Echo", "Room.fxpx");  // a longer extension is not a preset
  Put("Echo", "notes.txt");
  // Lower case on purpose: the current name finds "Room" without regard to case.
  char current[] = "room";
  // The result is the checked index plus one, which leaves 0 free to mean that the name was not
  // found. The trailing underscores of "Stage__" are not shown but put a separator in front of the
  // item.
  EXPECT_EQ(BuildPresetMenu(menu_, "*.fxp", current, 0, 5, 0, "Echo", nullptr), 2);  // checked index 1, + 1
  EXPECT_EQ(Texts(menu_), (std::vector<std::string>{"Hall", "Room*", "-", "Stage"}));
  EXPECT_EQ(GetMenuItemID(menu_, 0), 34605u);
  EXPECT_EQ(GetMenuItemID(menu_, 1), 34606u);
  // Ids start at 34600 plus the 5 passed in. The separator at position 2 uses up no id, so
  // position 3 gets 34607 and not 34608.
  EXPECT_EQ(GetMenuItemID(menu_, 3), 34607u);

  // Without a current name the result is the item count; a name that is not
  // in the folder checks nothing.
  HMENU other = CreatePopupMenu();
  // The pattern also works without its star, and the separator is not counted: three presets give
  // 3, although the menu has four entries.
  EXPECT_EQ(BuildPresetMenu(other, ".fxp", nullptr, 0, 0, 0, "Echo", nullptr), 3);
  char missing[] = "Cave";
  HMENU third = CreatePopupMenu();
  EXPECT_EQ(BuildPresetMenu(third, "fxp", missing, 0, 0, 0, "Echo", nullptr), 0);
  DestroyMenu(other);
  DestroyMenu(third);
}

TEST_F(PresetMenu, FilterPatternsAndFlags) {
  for (const char* name : {"Bass_L.eq", "Bass_R.eq", "Voice_L.eq", "Flat.eq"}) Put("Eq", name);
  // The fixed start or end of a pattern matches in either case, as "bass*" and "*_l" show. The
  // flags decide what happens to files that do not match: left out by default, shown alone, or
  // placed before or after the matching ones.
  struct Case {
    const char* pattern;
    uint32_t flags;
    std::vector<std::string> texts;
  } cases[] = {
      {"*_l.eq", 0, {"Bass_L", "Voice_L"}},
      {"*_L.eq", kPresetMenuOthersOnly, {"Bass_R", "Flat"}},
      {"bass*.eq", 0, {"Bass_L", "Bass_R"}},
      {"*ice*.eq", 0, {"Voice_L"}},
      {"*ICE*.eq", 0, {}},  // a contained part is compared with case
      {"*_L.eq", kPresetMenuMatchingFirst | kPresetMenuGroupSeparator, {"Bass_L", "Voice_L", "-", "Bass_R", "Flat"}},
      {"*_L.eq", kPresetMenuOthersFirst, {"Bass_R", "Flat", "Bass_L", "Voice_L"}},
      {"*.eq", 0, {"Bass_L", "Bass_R", "Flat", "Voice_L"}},
  };
  for (const Case& c : cases) {
    // A new menu for each row keeps the items of earlier rows out of the comparison.
    HMENU m = CreatePopupMenu();
    BuildPresetMenu(m, c.pattern, nullptr, 0, 0, c.flags, "Eq", nullptr);
    EXPECT_EQ(Texts(m), c.texts) << c.pattern << " flags " << c.flags;
    DestroyMenu(m);
  }
}

TEST_F(PresetMenu, FileNameOfAnItemAndCount) {
  Put("Eq", "A.eq");
  Put("Eq", "B.eq");
  Put("Eq/Sub", "C.eq");
  char name[64];
  // Without a menu the fifth argument is a zero-based item index instead of an id offset, and the
  // name buffer is filled rather than read. The result is 1 when the index exists; index 2 is past
  // A and B and gives 0.
  EXPECT_EQ(BuildPresetMenu(nullptr, "*.eq", name, sizeof name, 1, 0, "Eq", nullptr), 1);
  EXPECT_STREQ(name, "B");
  EXPECT_EQ(BuildPresetMenu(nullptr, "*.eq", name, sizeof name, 2, 0, "Eq", nullptr), 0);
  // Index -1 asks for the count. C.eq in the sub-folder is left out because the sub-folder flag is
  // not set.
  EXPECT_EQ(BuildPresetMenu(nullptr, "*.eq", nullptr, 0, -1, 0, "Eq", nullptr), 2);
  // With sub-folders the sub-folder's items come first, numbered on.
  const int marker = 0;
  EXPECT_EQ(BuildPresetMenu(nullptr, "*.eq", name, sizeof name, 0, kPresetMenuSubFolders, "Eq", &marker), 1);
  EXPECT_STREQ(name, "Sub/C");
  // The order is Sub/C as 0, A as 1 and B as 2, so B has moved up by one from the lookup without
  // sub-folders.
  EXPECT_EQ(BuildPresetMenu(nullptr, "*.eq", name, sizeof name, 2, kPresetMenuSubFolders, "Eq", &marker), 1);
  EXPECT_STREQ(name, "B");
  // A buffer too small for the name gets what fits.
  char small[2];
  EXPECT_EQ(BuildPresetMenu(nullptr, "*.eq", small, sizeof small, 0, 0, "Eq", nullptr), 1);
  EXPECT_STREQ(small, "A");

  // The result counts the presets C, A and B; the entry that opens the sub-menu is not one of
  // them.
  EXPECT_EQ(BuildPresetMenu(menu_, "*.eq", nullptr, 0, 0, kPresetMenuSubFolders, "Eq", &marker), 3);
  EXPECT_EQ(Texts(menu_), (std::vector<std::string>{"Sub>", "A", "B"}));
  HMENU sub = GetSubMenu(menu_, 0);
  ASSERT_NE(sub, nullptr);
  // Ids run on from the sub-menu into the main menu in the same order as the lookup index: C has
  // 34600, which is index 0 and gave "Sub/C" above. A change to one numbering has to be made in
  // the other.
  EXPECT_EQ(GetMenuItemID(sub, 0), 34600u);
  EXPECT_EQ(GetMenuItemID(menu_, 1), 34601u);
}

TEST_F(PresetMenu, TranslatedNames) {
  Put("Eq", "Warm__.eq");
  Put("Eq", "Cold.eq");
  Put("Other", "Cold.eq");
  // The section carries the name without the trailing underscores, not the file name.
  Put("Eq", "translation.ini", "[Warm]\r\nname=Warm and soft\r\n");
  Put("", "translation.ini", "[Cold]\r\nname=Icy\r\n");
  EXPECT_EQ(GetTranslatedPresetName(GetPresetFolder("Eq") + "Warm__.eq", "Warm", true), "Warm and soft");
  // The folder's own file wins; only folders without one use the root's.
  EXPECT_EQ(GetTranslatedPresetName(GetPresetFolder("Eq") + "Cold.eq", "Cold", true), "Cold");
  EXPECT_EQ(GetTranslatedPresetName(GetPresetFolder("Other") + "Cold.eq", "Cold", true), "Icy");
  // Outside the program's folders nothing is translated.
  EXPECT_EQ(GetTranslatedPresetName("/tmp/elsewhere/Cold.eq", "Cold", true), "Cold");
  EXPECT_EQ(GetTranslatedPresetName("", "Default", true), "Default");
  // A name too long for the list is cut after a whole character: 258 bytes
  // and a two-byte letter over the 259-byte limit keep the 258.
  const struct {
    std::string name, shown;
  } longNames[] = {
      {std::string(258, 'a') + "\xC3\xA9x", std::string(258, 'a')},
      {std::string(257, 'a') + "\xC3\xA9x", std::string(257, 'a') + "\xC3\xA9"},
      {std::string(257, 'a') + "\xE2\x82\xAC", std::string(257, 'a')},
  };
  for (const auto& c : longNames) {
    // The same file is rewritten for every row, so the lookup has to see its current content.
    // Wide.eq itself is never created: the path only tells which folder's translations apply.
    Put("Long", "translation.ini", "[Wide]\r\nname=" + c.name + "\r\n");
    EXPECT_EQ(GetTranslatedPresetName(GetPresetFolder("Long") + "Wide.eq", "Wide", true), c.shown) << c.shown.size();
  }

  BuildPresetMenu(menu_, "*.eq", nullptr, 0, 0, 0, "Eq", nullptr);
  // The separator asked for by "Warm__" stays even though the item shows its translated name.
  EXPECT_EQ(Texts(menu_), (std::vector<std::string>{"Cold", "-", "Warm and soft"}));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST(PresetFolderText, FolderAndSeparatorAreAppendedWithinTheBuffer) {
  struct Case {
    const char* path;
    const char* sub;
    int size;
    BOOL ok;
    const char* result;
  };
  // The full result has 25 characters and needs 26 bytes with its terminator, hence the last two
  // rows. On failure the buffer must keep the original path. A separator already at the end of the
  // path stays as it is, while those in the sub-folder become slashes.
  const Case cases[] = {
      {"/opt/rx", "Colors", 64, TRUE, "/opt/rx/fx-preset/Colors/"},
      {"/opt/rx/", nullptr, 64, TRUE, "/opt/rx/fx-preset/"},
      {"C:\\rx\\", "a\\b", 64, TRUE, "C:\\rx\\fx-preset/a/b/"},
      {"/opt/rx", "../etc", 64, FALSE, "/opt/rx"},  // may not leave the preset folder
      {"/opt/rx", "/etc", 64, FALSE, "/opt/rx"},
      {"/opt/rx", "Colors", 25, FALSE, "/opt/rx"},   // one byte short
      {"/opt/rx", "Colors", 26, TRUE, "/opt/rx/fx-preset/Colors/"},
  };
  for (const Case& c : cases) {
    // The real buffer is always 64 bytes; only the size passed in shrinks, so the short row tests
    // the stated limit.
    char buffer[64] = {};
    std::strcpy(buffer, c.path);
    // Streaming a null char pointer is undefined, so the row without a sub-folder prints a word
    // instead.
    EXPECT_EQ(AppendPresetFolder(buffer, c.size, c.sub), c.ok) << c.path << " + " << (c.sub ? c.sub : "null");
    EXPECT_STREQ(buffer, c.result);
  }
  char full[5] = "abcd";
  EXPECT_FALSE(EnsureTrailingBackslash(full, 5));  // no room for the separator
  EXPECT_STREQ(full, "abcd");
  char room[6] = "abcd";
  EXPECT_TRUE(EnsureTrailingBackslash(room, 6));
  EXPECT_STREQ(room, "abcd/");
  char windows[8] = "ab\\";
  // A backslash at the end already counts as a separator, so nothing is added.
  EXPECT_TRUE(EnsureTrailingBackslash(windows, -1));
  EXPECT_STREQ(windows, "ab\\");
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST_F(PresetMenu, OwnerDrawnMenusTakeTheirItemsThroughTheToolkit) {
  Put("Eq", "Short.eq");
  Put("Eq", std::string(80, 'L') + ".eq");
  std::vector<std::pair<UINT, std::string>> drawn;
  // The handler refers to the local list, so the previous one is kept and put back before the test
  // ends.
  const OwnerDrawnMenuAppend old = SetOwnerDrawnMenuAppend([&](HMENU, UINT flags, uintptr_t, const char* text) {
    drawn.emplace_back(flags, text != nullptr ? text : "");
    return true;
  });
  for (uint32_t flags : {kPresetMenuOwnerDrawn, kPresetMenuFindOwnerDrawn}) {
    drawn.clear();
    // Still 2 although the menu stays empty: the result counts presets, not entries in the menu.
    EXPECT_EQ(BuildPresetMenu(menu_, "*.eq", nullptr, 0, 0, flags, "Eq", nullptr), 2);
    ASSERT_EQ(drawn.size(), 2u);
    for (const auto& d : drawn) EXPECT_LE(d.second.size(), kOwnerDrawnItemTextMax);
    EXPECT_EQ(GetMenuItemCount(menu_), 0);  // nothing went into the plain menu
  }
  // A plain menu keeps the whole text.
  EXPECT_EQ(BuildPresetMenu(menu_, "*.eq", nullptr, 0, 0, 0, "Eq", nullptr), 2);
  // The handler is still installed here, so it is the flags that choose the route, not the
  // presence of a handler.
  EXPECT_EQ(GetMenuItemCount(menu_), 2);
  SetOwnerDrawnMenuAppend(old);
}

TEST_F(PresetMenu, DisplayNamesOfPresetFiles) {
  Put("Eq", "translation.ini", "[Warm]\nname=Warm and soft\n");
  Put("Eq", "Warm.eq");
  // A bare file name is looked up in the folder given beside it. Cold has no section and shows its
  // name without the extension; an empty path gives "User" or "None" depending on the last
  // argument.
  struct Case {
    const char* path;
    bool none;
    std::string name;
  } cases[] = {{"Warm.eq", false, "Warm and soft"},
               {"Cold.eq", false, "Cold"},
               {"", false, "None"},
               {"", true, "User"},
               {"/elsewhere/Warm.eq", false, "Warm"}};
  for (const Case& c : cases) EXPECT_EQ(GetPresetDisplayName(c.path, "Eq", c.none), c.name) << c.path;
  // With a full path the folder comes from the path itself, so the folder argument may be empty.
  EXPECT_EQ(GetPresetDisplayName(GetPresetFolder("Eq") + "Warm.eq", "", false), "Warm and soft");
}

}  // namespace
}  // namespace rx
