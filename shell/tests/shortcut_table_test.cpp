// The shortcut table: the 96 built-in entries, their texts in menus and
// tooltips, the stored form ("b 43 e122" for Ctrl+C), the move of old
// command ids in stores before version 8900, and a store that is empty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/profile.h"
#include "shell/frame/uni_toolbar.h"
#include "platform/ui/menu/menu.h"
#include "shell/menus/shortcut_lists.h"
#include "shell/menus/shortcut_table.h"
#include "shell/settings/ini_access.h"
#include "platform/ui/dlg/resources.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

class ShortcutTableTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ShortcutTable() = DefaultShortcutTable();
    std::filesystem::remove(file_);
    std::filesystem::remove(file_ + ".lock");  // the lock the settings writer leaves beside it
  }
  const std::string file_ = rx::ScratchFolder() + "/rx-shortcuts-" + std::to_string(::getpid()) + ".ssc";
};

TEST_F(ShortcutTableTest, TheBuiltInTableAndItsTexts) {
  const std::vector<ACCEL>& t = DefaultShortcutTable();
  ASSERT_EQ(t.size(), 96u);
  EXPECT_EQ(t.front().key, '+');
  EXPECT_EQ(t.front().fVirt, FNOINVERT);
  EXPECT_EQ(t.back().key, 246);
  EXPECT_EQ(t.back().cmd, 33758);
  const struct Case {
    unsigned command;
    const char* text;
  } cases[] = {
      {57603, "S, Ctrl+S"},
      {57634, "C, Ctrl+C, Ctrl+Insert"},
      {32975, "Ctrl+Shift+I"},
      {32976, "Alt+Shift+Cursor Left"},
      {57669, "Shift+F 1"},
      {102, "<Space>"},
      {33014, "Shift+Space"},
      {32772, "+, NumPad +, Ctrl+Cursor Left"},
      // A character key above ASCII is the character in the program's text,
      // not its lone 8-bit code.
      {33758, "\xC3\xB6"},
      {12345, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetShortcutText(c.command), c.text) << c.command;
  EXPECT_EQ(TooltipWithShortcut("Save", GetShortcutText(57603)), "Save [S, Ctrl+S]");
  EXPECT_EQ(FindCommandForShortcut({FVIRTKEY | FCONTROL, 'Z', 0}), 32968u);
  EXPECT_EQ(FindCommandForShortcut({FVIRTKEY | FCONTROL | FNOINVERT, 'S', 0}), 57603u);
  EXPECT_EQ(FindCommandForShortcut({FVIRTKEY | FALT, 'S', 0}), 0u);
}

// The built-in table, entry by entry in its order: each key as the lists
// name it, its command, whether it is a character entry (no virtual key),
// and FNOINVERT on every one.
TEST_F(ShortcutTableTest, EveryBuiltInEntryInItsOrder) {
  struct Row {
    const char* key;
    unsigned command;
    bool character;
  };
  const Row rows[] = {
      {"+", 32772, true}, {",", 33590, true}, {"-", 32774, true},
      {"0", 33146, false}, {"Shift+0", 33148, false}, {"1", 33145, false},
      {"Ctrl+1", 33938, false}, {"Shift+1", 32884, false}, {"2", 32796, false},
      {"Ctrl+2", 33939, false}, {"Shift+2", 32885, false}, {"Ctrl+3", 33940, false},
      {"Shift+3", 33673, false}, {"4", 33948, false}, {"Shift+4", 33152, false},
      {"6", 33147, false}, {"A", 32775, false}, {"Shift+A", 39690, false},
      {"B", 33183, false}, {"C", 57634, false}, {"Ctrl+C", 57634, false},
      {"Alt+C", 33297, false}, {"Shift+C", 33077, false}, {"D", 33236, false},
      {"Ctrl+D", 42024, false}, {"E", 32907, false}, {"Shift+E", 39689, false},
      {"F", 33975, false}, {"G", 39687, false}, {"H", 33578, false},
      {"I", 33019, false}, {"Ctrl+I", 32803, false}, {"Ctrl+Shift+I", 32975, false},
      {"J", 39686, false}, {"K", 33003, false}, {"L", 33382, false},
      {"Shift+L", 32898, false}, {"M", 33150, false}, {"Ctrl+M", 39693, false},
      {"Alt+M", 33562, false}, {"Shift+M", 33160, false}, {"Ctrl+Shift+M", 33156, false},
      {"N", 32873, false}, {"Shift+N", 39691, false}, {"O", 32899, false},
      {"Ctrl+O", 32973, false}, {"P", 32954, false}, {"Q", 33195, false},
      {"R", 32903, false}, {"Ctrl+R", 33048, false}, {"S", 57603, false},
      {"Ctrl+S", 57603, false}, {"Shift+S", 57604, false}, {"T", 32942, false},
      {"Ctrl+T", 33755, false}, {"Shift+T", 33158, false}, {"U", 42223, false},
      {"V", 33013, false}, {"Ctrl+V", 32814, false}, {"Alt+V", 32929, false},
      {"NumPad +", 32772, false}, {"Back", 33037, false}, {"Alt+Back", 32968, false},
      {"Delete", 32804, false}, {"Ctrl+Delete", 33585, false}, {"Shift+Delete", 32811, false},
      {"Cursor Down", 33590, false}, {"Ctrl+Cursor Down", 33182, false}, {"End", 32783, false},
      {"Shift+F 1", 57669, false}, {"Home", 32782, false}, {"Insert", 32929, false},
      {"Ctrl+Insert", 57634, false}, {"Shift+Insert", 57637, false}, {"Cursor Left", 33067, false},
      {"Ctrl+Cursor Left", 32772, false}, {"Alt+Cursor Left", 32978, false}, {"Shift+Cursor Left", 32784, false},
      {"Alt+Shift+Cursor Left", 32976, false}, {"Cursor Right", 33068, false}, {"Ctrl+Cursor Right", 32774, false},
      {"Alt+Cursor Right", 32979, false}, {"Shift+Cursor Right", 32785, false}, {"Alt+Shift+Cursor Right", 32977, false},
      {"Shift+Space", 33014, false}, {"NumPad -", 32774, false}, {"Tab", 32947, false},
      {"Ctrl+Cursor Up", 33181, false}, {"W", 32983, false}, {"X", 33368, false},
      {"Ctrl+X", 32811, false}, {"Y", 33275, false}, {"Ctrl+Y", 32969, false},
      {"Z", 33302, false}, {"Ctrl+Z", 32968, false}, {"\xC3\xB6", 33758, true},
  };
  const std::vector<ACCEL>& t = DefaultShortcutTable();
  ASSERT_EQ(t.size(), std::size(rows));
  for (size_t i = 0; i < t.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "entry " << i << " " << rows[i].key);
    std::string key;
    AppendShortcutDescription(&key, t[i]);
    EXPECT_EQ(key, rows[i].key);
    EXPECT_EQ(t[i].cmd, rows[i].command);
    EXPECT_EQ((t[i].fVirt & FVIRTKEY) == 0, rows[i].character);
    EXPECT_NE(t[i].fVirt & FNOINVERT, 0);
  }
}

// Keys outside the named ones go by the character they type, so every name
// is text a menu or a file can hold.
TEST_F(ShortcutTableTest, AKeyIsNamedByTheCharacterItTypesOrAsUnknown) {
  const struct Case {
    int key;
    const char* name;
  } cases[] = {
      {'7', "7"},      {'Q', "Q"},        {0x2D, "Insert"}, {0x63, "NumPad 3"}, {0x71, "F 2"},
      {0xBE, "."},     {0xBA, ";"},       {0xBF, "/"},      {0xDE, "'"},        {0xC0, "`"},
      {0xE2, "Unknown"}, {0x5B, "Unknown"}, {0xFF, "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyName(c.key), c.name) << std::hex << c.key;
  std::string text;
  AppendShortcutDescription(&text, {FVIRTKEY | FCONTROL, 0xBC, 0});
  EXPECT_EQ(text, "Ctrl+,");
  text.clear();
  AppendShortcutDescription(&text, {FCONTROL, 0xFC, 0});
  EXPECT_EQ(text, "Ctrl+\xC3\xBC");
  // Every modifier and every pair of them, each joined by its "+".
  struct Modifiers {
    BYTE flags;
    const char* text;
  };
  const Modifiers modifiers[] = {
      {0, "X"},
      {FCONTROL, "Ctrl+X"},
      {FALT, "Alt+X"},
      {FSHIFT, "Shift+X"},
      {FCONTROL | FALT, "Ctrl+Alt+X"},
      {FALT | FSHIFT, "Alt+Shift+X"},
      {FCONTROL | FALT | FSHIFT, "Ctrl+Alt+Shift+X"},
  };
  for (const Modifiers& m : modifiers) {
    text.clear();
    AppendShortcutDescription(&text, {static_cast<BYTE>(FVIRTKEY | m.flags), 'X', 0});
    EXPECT_EQ(text, m.text);
  }
}

// Every named key by its default name, and the ranges that stand for
// themselves or count up, each at both ends and one beyond.
TEST_F(ShortcutTableTest, EveryNamedKeyAndTheEndsOfTheRanges) {
  const struct Case {
    int key;
    const char* name;
  } cases[] = {
      {0x08, "Back"},       {0x09, "Tab"},         {0x0C, "Clear/Num5"}, {0x0D, "Return"},
      {0x10, "Shift"},      {0x11, "Ctrl"},        {0x12, "Alt"},        {0x13, "Pause"},
      {0x14, "Capital"},    {0x1B, "Escape"},      {0x20, "Space"},      {0x21, "Page Up"},
      {0x22, "Page Down"},  {0x23, "End"},         {0x24, "Home"},       {0x25, "Cursor Left"},
      {0x26, "Cursor Up"},  {0x27, "Cursor Right"}, {0x28, "Cursor Down"}, {0x29, "Select"},
      {0x2A, "Print"},      {0x2B, "Execute"},     {0x2C, "Snapshot"},   {0x2D, "Insert"},
      {0x2E, "Delete"},     {0x6A, "NumPad *"},    {0x6B, "NumPad +"},   {0x6C, "Separator"},
      {0x6D, "NumPad -"},   {0x6E, "NumPad ,"},    {0x6F, "NumPad /"},   {0x91, "Scroll"},
      {0xA2, "Ctrl left"},  {0xA3, "Ctrl right"},
      // The digits and letters stand for themselves, nothing either side.
      {0x2F, "Unknown"},    {'0', "0"},            {'9', "9"},           {0x3A, "Unknown"},
      {0x40, "Unknown"},    {'A', "A"},            {'Z', "Z"},
      // The number block and the function keys count from their first.
      {0x5F, "Unknown"},    {0x60, "NumPad 0"},    {0x69, "NumPad 9"},   {0x70, "F 1"},
      {0x7B, "F 12"},       {0x7C, "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyName(c.key), c.name) << std::hex << c.key;
}

// With a string table that has them, the keys take their names from their
// own strings: every named key, the ends of the number block and of the
// function keys.
TEST_F(ShortcutTableTest, EveryKeyNameComesFromItsOwnString) {
  const struct Case {
    int key;
    UINT string;
    const char* text;
  } cases[] = {
      {0x08, 6472, "Backspace"},    {0x09, 6473, "Tab key"},        {0x0C, 6474, "Clear"},
      {0x0D, 6475, "Enter"},        {0x10, 4349, "Shift key"},      {0x11, 4350, "Ctrl key"},
      {0x12, 6476, "Alt key"},      {0x13, 6478, "Pause key"},      {0x14, 6477, "Caps Lock key"},
      {0x1B, 6480, "Escape key"},   {0x20, 6479, "Space bar"},      {0x21, 6481, "Page up"},
      {0x22, 6496, "Page down"},    {0x23, 6482, "End key"},        {0x24, 6483, "Home key"},
      {0x25, 6484, "Left"},         {0x26, 6485, "Up"},             {0x27, 6486, "Right"},
      {0x28, 6487, "Down"},         {0x29, 6488, "Select key"},     {0x2A, 6489, "Print key"},
      {0x2B, 6490, "Execute key"},  {0x2C, 6491, "Print screen"},   {0x2D, 6493, "Ins"},
      {0x2E, 6492, "Del"},          {0x60, 6444, "Number block '0'"}, {0x69, 6453, "Number block '9'"},
      {0x6A, 6454, "Number block *"}, {0x6B, 6455, "Number block +"}, {0x6C, 6456, "Number block ,"},
      {0x6D, 6457, "Number block -"}, {0x6E, 6458, "Number block ."}, {0x6F, 6459, "Number block /"},
      {0x70, 6460, "F1"},           {0x7B, 6471, "F12"},            {0x91, 6494, "Scroll Lock"},
      {0xA2, 4351, "Ctrl left key"}, {0xA3, 4352, "Ctrl right key"},
  };
  ui::dlg::ResourceModule language("key names");
  for (const Case& c : cases) language.AddString(c.string, c.text);
  ui::dlg::SetResourceModule(language.handle());
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(KeyName(c.key));
  ui::dlg::SetResourceModule(nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(names[i], cases[i].text) << std::hex << cases[i].key;
}

// A store before version 8900 names 35 commands by their id plus 21400:
// each of them moves, the ids beside them stay as they are.
TEST_F(ShortcutTableTest, EveryOldCommandIdMovesAndTheIdsBesideThemStay) {
  const unsigned moved[] = {63383, 63401, 63423, 63424, 63425, 63441, 63443, 63454, 63459, 63461, 63462, 63463,
                            63464, 63470, 63471, 63473, 63474, 63475, 63476, 63477, 63478, 63479, 63480, 63481,
                            63482, 63483, 63484, 63485, 63583, 63585, 63586, 63587, 63588, 63591, 63595};
  const unsigned kept[] = {63382, 63384, 63400, 63402, 63422, 63426, 63442, 63460, 63465, 63469,
                           63472, 63486, 63582, 63584, 63589, 63590, 63592, 63594, 63596};
  std::vector<std::pair<unsigned, unsigned>> want;
  for (const unsigned id : moved) want.emplace_back(id, id - 21400);
  for (const unsigned id : kept) want.emplace_back(id, id);
  {
    std::ofstream out(file_);
    out << "[Accelerators]\nAccelNumbers=" << want.size() << "\nVersion=8899\n";
    for (size_t i = 0; i < want.size(); ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "Acc%03zu=3 44 %x\n", i, want[i].first);
      out << line;
    }
  }
  platform::ClearProfileCache();
  ASSERT_TRUE(LoadShortcutTable(file_));
  ASSERT_EQ(ShortcutTable().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(ShortcutTable()[i].cmd, want[i].second) << want[i].first;
}

TEST_F(ShortcutTableTest, TheStoredForm) {
  std::filesystem::remove(file_);
  platform::ClearProfileCache();
  ASSERT_TRUE(WriteShortcutTable({{FVIRTKEY | FNOINVERT | FCONTROL, 'C', 57634}}, file_));
  {
    std::ifstream in(file_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "[Accelerators]\r\nAccelNumbers=1\r\nVersion=9001\r\nAcc000=b 43 e122\r\n");
  }
  EXPECT_EQ(platform::GetProfileString(file_, "Accelerators", "Acc000", ""), "b 43 e122");
  EXPECT_EQ(platform::GetProfileString(file_, "Accelerators", "Version", ""), "9001");
  EXPECT_EQ(platform::GetProfileString(file_, "Accelerators", "AccelNumbers", ""), "1");
  const struct Case {
    const char* stored;
    unsigned command;
  } cases[] = {
      {"[Accelerators]\nAccelNumbers=1\nVersion=8899\nAcc000=b 43 f7bf\n", 42023},  // 63423 moved
      {"[Accelerators]\nAccelNumbers=1\nAcc000=b 43 f7bf\n", 42023},               // no version: old
      {"[Accelerators]\nAccelNumbers=1\nVersion=8900\nAcc000=b 43 f7bf\n", 63423},
      {"[Accelerators]\nAccelNumbers=1\nVersion=9001\nAcc000=b 43 e122\n", 57634},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::ofstream(file_) << c.stored;
    platform::ClearProfileCache();
    ASSERT_TRUE(LoadShortcutTable(file_));
    ASSERT_EQ(ShortcutTable().size(), 1u);
    EXPECT_EQ(ShortcutTable()[0].cmd, c.command);
  }
  // Damaged lines: what cannot be read is taken from the entry before.
  std::ofstream(file_) << "[Accelerators]\nAccelNumbers=4\nVersion=9001\nAcc000=b 43\nAcc001=3 44 e123\n"
                          "Acc002=zz\nAcc003=1 x\n";
  platform::ClearProfileCache();
  ASSERT_TRUE(LoadShortcutTable(file_));
  ASSERT_EQ(ShortcutTable().size(), 4u);
  const unsigned expected[4][3] = {{0xb, 0x43, 0}, {3, 0x44, 0xe123}, {3, 0x44, 0xe123}, {1, 0x44, 0xe123}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ShortcutTable()[i].fVirt, expected[i][0]) << i;
    EXPECT_EQ(ShortcutTable()[i].key, expected[i][1]) << i;
    EXPECT_EQ(ShortcutTable()[i].cmd, expected[i][2]) << i;
  }
  // The largest table a store can hold loads and reaches the program ini in
  // full; one entry more is a damaged store and changes nothing.
  for (const int count : {4096, 4097}) {
    SCOPED_TRACE(count);
    ShortcutTable() = DefaultShortcutTable();
    {
      std::ofstream out(file_);
      out << "[Accelerators]\nAccelNumbers=" << count << "\nVersion=9001\n";
      for (int i = 0; i < count; ++i) out << "Acc" << (i < 10 ? "00" : i < 100 ? "0" : "") << i << "=3 44 e123\n";
    }
    platform::ClearProfileCache();
    EXPECT_EQ(LoadShortcutTable(file_), count == 4096);
    EXPECT_EQ(ShortcutTable().size(), count == 4096 ? 4096u : 96u);
    if (count == 4096) {
      EXPECT_EQ(platform::GetProfileString(ProgramIniPath(), "Accelerators", "AccelNumbers", ""), "4096");
      EXPECT_EQ(platform::GetProfileString(ProgramIniPath(), "Accelerators", "Acc4095", ""), "3 44 e123");
    }
  }
  for (const char* none : {"[Accelerators]\nAccelNumbers=0\n", "[Accelerators]\nAccelNumbers=-4\n", ""}) {
    ShortcutTable() = DefaultShortcutTable();
    std::ofstream(file_) << none;
    platform::ClearProfileCache();
    EXPECT_FALSE(LoadShortcutTable(file_));
    EXPECT_EQ(ShortcutTable().size(), 96u) << "an empty store changes nothing";
  }
}

// The exports and the menu labels over a small menu with a table of four
// entries: Copy has two keys (Ctrl+C and C), Paste one, Cut none; the text
// list fills to column 80, the menu list puts the keys in the fifth column.
class ShortcutListsTest : public ShortcutTableTest {
 protected:
  void SetUp() override {
    ShortcutTable() = {ACCEL{FVIRTKEY | FCONTROL, 'C', 57634}, ACCEL{FVIRTKEY, 'C', 57634},
                       ACCEL{FVIRTKEY | FCONTROL | FSHIFT, 'V', 57637}, ACCEL{FVIRTKEY | FALT, VK_F4, 57665}};
    using ui::dlg::MenuCommand;
    using ui::dlg::MenuPopup;
    menu_ = {MenuPopup("&Edit", {MenuCommand(57634, "&Copy\tOld"), MenuCommand(57635, "Cu&t"),
                                 MenuPopup("&More", {MenuCommand(57637, "&Paste")})})};
  }
  ui::dlg::MenuResource menu_;
};

TEST_F(ShortcutListsTest, TheExportsListEveryCommandWithItsKeys) {
  const std::string header =
      "*********************************************************\r\n*\t\tMenu Shortcuts\r\n"
      "*********************************************************\r\n\r\n";
  // "\tCopy" is 5 characters and level 1 adds 8: dots to 80 - 8 = 72.
  const std::string copy = "\tCopy" + std::string(72 - 5, '.') + "\tCtrl+C\r\n" + std::string(90, ' ') + "C\r\n";
  const std::string paste = "\t\tPaste" + std::string(80 - 16 - 7, '.') + "\tCtrl+Shift+V\r\n";
  EXPECT_EQ(ShortcutListText(kCmdShortcutListDots, menu_), header + "Edit\r\n" + copy + "\tCut\r\n\tMore\r\n" + paste);
  EXPECT_EQ(ShortcutListText(kCmdShortcutMenuCsv, menu_),
            "Menu item;;;;;Shortcut\r\n\r\nEdit\r\n;Copy;;;;Ctrl+C\r\n;;;;;C\r\n;Cut\r\n;More\r\n"
            ";;Paste;;;Ctrl+Shift+V\r\n");
  EXPECT_EQ(ShortcutListText(kCmdShortcutTableCsv, menu_),
            "Menu item;Modifier Ctrl;Modifier Alt;Modifier Shift;Key;Description\r\n\r\n"
            "Copy;Ctrl+;;;C;\r\nCopy;;;;C;\r\nPaste;Ctrl+;;Shft+;V;\r\n;;Alt+;;" +
                KeyName(VK_F4) + ";\r\n");
  EXPECT_EQ(ShortcutListText(4711, menu_), "");
}

// The list dialog's text pads each label with blanks to the column of 90
// blanks in the list's font (here one unit a character, so 0.9944 of 90
// ends at 90), puts further keys after 90 blanks, and never outgrows its
// buffer: a list that would not fit ends at the last whole line.
TEST_F(ShortcutListsTest, TheListDialogTextLinesUpItsKeysAndStaysInItsBuffer) {
  const auto width = [](const std::string& s) { return static_cast<int>(s.size()); };
  const std::string copy = "\tCopy" + std::string(90 - 4, ' ') + "\tCtrl+C\r\n" + std::string(90, ' ') + "C\r\n";
  const std::string paste = "\t\tPaste" + std::string(90 - 5, ' ') + "\tCtrl+Shift+V\r\n";
  const std::string whole = "Edit\r\n" + copy + "\tCut\r\n\tMore\r\n" + paste;
  EXPECT_EQ(AccelListText(menu_, width), whole);
  // Drawn widths count, not characters: with letters twice as wide as a
  // blank, "Copy" takes the room of 8 blanks and 82 follow it.
  const auto proportional = [](const std::string& s) {
    int w = 0;
    for (char c : s) w += c == ' ' ? 1 : 2;
    return w;
  };
  EXPECT_EQ(AccelListText(menu_, proportional).substr(6, 5 + 82 + 7), "\tCopy" + std::string(82, ' ') + "\tCtrl+C");
  const size_t upToCut = std::string("Edit\r\n" + copy + "\tCut\r\n").size();
  EXPECT_EQ(AccelListText(menu_, width, upToCut + 1), "Edit\r\n" + copy + "\tCut\r\n");
  EXPECT_EQ(AccelListText(menu_, width, upToCut), "Edit\r\n" + copy);
  EXPECT_EQ(AccelListText(menu_, width, 3), "");
}

// A popup opened from the menu bar shows the keys of the table in force
// after the tab; an item without keys keeps its label.
TEST_F(ShortcutListsTest, MenuLabelsCarryTheKeysOfTheTable) {
  HMENU bar = ui::dlg::MenuFromResource(menu_, false);
  ASSERT_NE(bar, nullptr);
  UpdateMenuShortcuts(bar);
  HMENU edit = GetSubMenu(bar, 0);
  char text[128] = {};
  ASSERT_GT(GetMenuString(edit, 0, text, sizeof text, MF_BYPOSITION), 0);
  EXPECT_STREQ(text, "&Copy\tCtrl+C, C");
  ASSERT_GT(GetMenuString(edit, 1, text, sizeof text, MF_BYPOSITION), 0);
  EXPECT_STREQ(text, "Cu&t");
  ASSERT_GT(GetMenuString(GetSubMenu(edit, 2), 0, text, sizeof text, MF_BYPOSITION), 0);
  EXPECT_STREQ(text, "&Paste\tCtrl+Shift+V");
  ASSERT_GT(GetMenuString(bar, 0, text, sizeof text, MF_BYPOSITION), 0);
  EXPECT_STREQ(text, "&Edit");
  DestroyMenu(bar);
}

// The lists go four levels below the bar: a popup at the fourth is listed,
// the items inside it are not.
TEST_F(ShortcutListsTest, TheListsGoFourLevelsBelowTheBar) {
  using ui::dlg::MenuCommand;
  using ui::dlg::MenuPopup;
  const ui::dlg::MenuResource deep = {MenuPopup(
      "&A", {MenuPopup("&B", {MenuPopup("&C", {MenuPopup("&D", {MenuCommand(57637, "&Paste"),
                                                                 MenuPopup("&E", {MenuCommand(57637, "&Deep")})})})})})};
  EXPECT_EQ(ShortcutListText(kCmdShortcutMenuCsv, deep),
            "Menu item;;;;;Shortcut\r\n\r\nA\r\n;B\r\n;;C\r\n;;;D\r\n;;;;Paste;Ctrl+Shift+V\r\n;;;;E\r\n");
  // Four tabs and "Paste" are 9 characters; with 8 a level they fill to 80.
  const std::string paste = "\t\t\t\tPaste" + std::string(80 - 32 - 9, '_') + "\tCtrl+Shift+V\r\n";
  EXPECT_EQ(ShortcutListText(kCmdShortcutListLines, deep).substr(ShortcutListText(kCmdShortcutListLines, {}).size()),
            "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\n" + paste + "\t\t\t\tE\r\n");
}

// Every popup of the bar is relabelled, the last as the first, and inside
// each the items of three levels: the popup's, its submenus' and theirs;
// a fourth level keeps its labels, as do the bar's own items. A relabelled
// item keeps its check mark and its greying.
TEST_F(ShortcutListsTest, EveryPopupOfTheBarIsRelabelledThreeLevelsDeep) {
  using ui::dlg::MenuCommand;
  using ui::dlg::MenuPopup;
  const ui::dlg::MenuResource bar = {
      MenuPopup("&File", {MenuCommand(57665, "E&xit")}),
      MenuPopup("&Edit", {MenuCommand(57635, "Cu&t")}),
      MenuPopup("&Window",
                {MenuCommand(57637, "&Paste"),
                 MenuPopup("&Two", {MenuCommand(57634, "Copy &2"),
                                    MenuPopup("&Three", {MenuCommand(57634, "Copy &3"),
                                                         MenuPopup("&Four", {MenuCommand(57634, "Copy &4")})})}),
                 MenuCommand(57634, "&Copy")}),
  };
  const auto label = [](HMENU menu, int position) {
    char text[128] = {};
    (void)GetMenuString(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return std::string(text);
  };
  for (const bool popupOnly : {false, true}) {
    SCOPED_TRACE(popupOnly ? "a popup alone" : "the bar");
    HMENU menu = ui::dlg::MenuFromResource(bar, false);
    ASSERT_NE(menu, nullptr);
    HMENU window = GetSubMenu(menu, 2);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(CheckMenuItem(window, 2, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(-1));
    ASSERT_NE(EnableMenuItem(window, 0, MF_BYPOSITION | MF_GRAYED), -1);
    if (popupOnly) {
      UpdatePopupShortcuts(window);
    } else {
      UpdateMenuShortcuts(menu);
    }
    HMENU two = GetSubMenu(window, 1);
    HMENU three = GetSubMenu(two, 1);
    HMENU four = GetSubMenu(three, 1);
    ASSERT_NE(four, nullptr);
    const struct {
      HMENU menu;
      int position;
      std::string text;
    } cases[] = {
        {menu, 0, "&File"},
        {menu, 2, "&Window"},
        {GetSubMenu(menu, 0), 0, popupOnly ? "E&xit" : "E&xit\tAlt+" + KeyName(VK_F4)},
        {GetSubMenu(menu, 1), 0, "Cu&t"},
        {window, 0, "&Paste\tCtrl+Shift+V"},
        {window, 1, "&Two"},
        {window, 2, "&Copy\tCtrl+C, C"},
        {two, 0, "Copy &2\tCtrl+C, C"},
        {three, 0, "Copy &3\tCtrl+C, C"},
        {four, 0, "Copy &4"},
    };
    for (const auto& c : cases) EXPECT_EQ(label(c.menu, c.position), c.text);
    EXPECT_NE(GetMenuState(window, 2, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(window, 2, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(window, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(window, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuItemID(window, 2), 57634u);
    DestroyMenu(menu);
  }
}

}  // namespace
}  // namespace rx
