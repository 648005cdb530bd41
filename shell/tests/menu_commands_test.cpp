// Menus as the program shows them: commands restorix does not offer and
// those the user hid are taken out, emptied submenus and doubled or
// trailing separators go, a submenu holding 33548 is dropped whole; the
// hidden list's stored form; the path of a command for the editor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/profile.h"
#include "platform/ui/menu/menu_constants.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/menu_commands.h"
#include "shell/siblings/melodrom_edit.h"
#include "shell/tests/program_folder_files.h"
#include "shell/tests/scratch_home.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

using ui::dlg::MenuCommand;
using ui::dlg::MenuPopup;
using ui::dlg::MenuResource;
using ui::dlg::MenuSeparator;

// The labels of a menu, "-" for separators and "[...]" around submenus.
std::string Shape(const MenuResource& menu) {
  std::string s;
  for (const auto& item : menu) {
    if (!s.empty()) s += " ";
    if (item.popup) s += item.text + "[" + Shape(item.entries) + "]";
    else s += item.id == 0 ? "-" : item.text;
  }
  return s;
}

TEST(MenuCommands, FilterMenuTakesOutWhatTheProgramDoesNotOffer) {
  HiddenMenuCommands() = {1002};
  MenuResource menu = {
      MenuPopup("File", {MenuSeparator(), MenuCommand(1001, "Open"), MenuSeparator(), MenuSeparator(),
                         MenuCommand(33992, "Vocoder"), MenuCommand(1003, "Save"), MenuSeparator()}),
      MenuPopup("Freeze", {MenuCommand(39748, "Freeze"), MenuCommand(39749, "Unfreeze")}),
      MenuPopup("Edit", {MenuCommand(1004, "Copy"), MenuPopup("Points", {MenuCommand(33548, "In point"),
                                                                          MenuCommand(1005, "Other")})}),
      MenuPopup("Hidden", {MenuCommand(1002, "Mine")}),
      MenuPopup("Help", {MenuCommand(57668, "About Help"), MenuCommand(1006, "Manual")}),
  };
  EXPECT_EQ(FilterMenu(menu), 1);
  EXPECT_EQ(Shape(menu), "File[Open - Save] Edit[Copy] Help[Manual]");
  MenuResource holding = {MenuCommand(1001, "A"), MenuCommand(39722, "B")};
  EXPECT_EQ(FilterMenu(holding), 2);
  HiddenMenuCommands().clear();
}

// The community and blog items take the names the installation gives them
// ("install.cfg", the installation file winning), keep their state, and
// stay hidden when the user hid them.
TEST(MenuCommands, TheInstallationNamesTheWebPageItems) {
  const ScratchHome home("menu-labels");
  ProgramFolderFiles files;
  const struct Case {
    std::string install, installation;
    std::vector<uint32_t> hidden;
    std::string shape;
  } cases[] = {
      {"", "", {}, "Help[Community Blog]"},
      {"[WEB]\r\nCommunityName=Forum\r\n", "", {}, "Help[Forum Blog]"},
      {"[web]\r\nCommunityName=Forum\r\nBlogServiceName=News\r\n", "[WEB]\r\nBlogServiceName=Diary\r\n", {},
       "Help[Forum Diary]"},
      {"", "[WEB]\r\nCommunityName=Forum\r\n", {}, "Help[Forum Blog]"},
      {"[WEB]\r\nCommunityName=\r\nCommunityLink=https://x.example\r\n", "", {}, "Help[Community Blog]"},
      {"[Setup]\r\nCommunityName=Forum\r\n", "", {}, "Help[Community Blog]"},
      {"[WEB]\r\nBlogServiceName=Diary\r\n", "", {42336}, "Help[Community]"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(++index);
    files.Write("install.cfg", c.install);
    files.Write("installation.ini", c.installation);
    HiddenMenuCommands() = c.hidden;
    MenuResource menu = {MenuPopup("Help", {MenuCommand(42335, "Community", MF_GRAYED), MenuCommand(42336, "Blog")})};
    EXPECT_EQ(FilterMenu(menu), 1);
    EXPECT_EQ(Shape(menu), c.shape);
    EXPECT_EQ(menu[0].entries[0].flags, MF_GRAYED);
  }
  HiddenMenuCommands().clear();
}

TEST(MenuCommands, RemovedAndEditableCommands) {
  const struct Case {
    uint32_t id;
    bool removed, editable;
  } cases[] = {{39630, true, false}, {42338, true, false}, {42062, true, false}, {57668, true, false},
               {33783, true, false}, {39807, true, false}, {57634, false, true}, {0xFFFFFFFFu, false, true},
               {0x10000, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsCommandRemoved(c.id), c.removed) << c.id;
    EXPECT_EQ(IsCommandEditable(c.id), c.editable) << c.id;
  }
}

// Every command of the table the program never offers is removed, and the
// ids beside them (not in the table themselves) are kept: a table entry
// off by one would remove a command the user needs and keep one he cannot use.
TEST(MenuCommands, EveryCommandOfTheRemovedTableAndNoNeighbourIsRemoved) {
  const std::vector<uint32_t> removed = {
      39630, 34454, 39706, 39631, 33992, 39633, 39638, 33982, 34450, 39748, 39750, 39749, 39754, 39755, 39753,
      39758, 39751, 39752, 33971, 33984, 33556, 33592, 33593, 33681, 19401, 33563, 33564, 33645, 33542, 33541,
      33646, 33540, 33543, 33910, 33906, 33907, 33911, 33908, 33909, 33567, 33566, 39745, 39746, 33649, 33650,
      39730, 42202, 33569, 33549, 33568, 33663, 33664, 33666, 33665, 33641, 33644, 33682, 33705, 33929, 33685,
      33973, 33688, 33689, 33690, 33692, 33691, 33693, 33694, 33697, 33695, 33659, 33660, 33661, 33657, 33658,
      33662, 33679, 33667, 33668, 33669, 39778, 33599, 39759, 42260, 33963, 42337, 33993, 19397, 33514, 33524,
      39698, 42324, 39823, 33744, 39805, 33832, 33830, 34406, 34459, 33886, 33881, 34409, 42204, 33952, 39836,
      39830, 39831, 39833, 39897, 39756, 34455, 39932, 42233, 42234, 39922, 39921, 34476, 34423, 39728, 33888,
      39732, 33991, 5009,  42183, 42191, 33699, 33700, 33701, 33703, 33904, 33905, 33702, 33810, 33789, 33790,
      33811, 33791, 33792, 34494, 39898, 39899, 39839, 39788, 42061, 42062, 39801, 39790, 42061, 42062, 19412,
      42241, 42242, 33600, 42323, 33269, 33809, 42059, 42193, 39887, 34485, 34486, 34417, 40508, 39889, 39890,
      34408, 42197, 42264, 42224, 42265, 33754, 33974, 33757, 39864, 33054, 42338};
  ASSERT_EQ(removed.size(), 176u);
  // The ids the other rules decide.
  const std::vector<uint32_t> ruled = {33783, 33784, 39828, 34485, 39694, 39806, 39807, 39810,
                                       39811, 39812, 42222, 42298, 42299, 42300, 42301, 57668};
  const auto in = [](const std::vector<uint32_t>& ids, uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  for (uint32_t id : removed) {
    EXPECT_TRUE(IsCommandRemoved(id)) << id;
    EXPECT_FALSE(IsCommandEditable(id)) << id;
    for (uint32_t beside : {id - 1, id + 1}) {
      if (in(removed, beside) || in(ruled, beside) || beside == kCmdEditInMelodrom) continue;
      EXPECT_FALSE(IsCommandRemoved(beside)) << beside << " beside " << id;
    }
  }
}

TEST(MenuCommands, TheHiddenListKeepsItsStoredForm) {
  const std::string file = rx::ScratchFolder() + "/rx-menus-" + std::to_string(::getpid()) + "_TB.ini";
  std::ofstream(file) << "[MenuConfig]\nMenuConfigEntries=2\nL0=57634\nL1=32903\n";
  platform::ClearProfileCache();
  ReadHiddenMenuCommands(file);
  EXPECT_EQ(HiddenMenuCommands(), (std::vector<uint32_t>{57634, 32903}));
  EXPECT_FALSE(IsCommandVisible(57634));
  HiddenMenuCommands() = {33938};
  WriteHiddenMenuCommands(file);
  EXPECT_EQ(platform::GetProfileString(file, "MenuConfig", "MenuConfigEntries", ""), "1");
  EXPECT_EQ(platform::GetProfileString(file, "MenuConfig", "L0", ""), "33938");
  std::ofstream(file) << "[MenuConfig]\nMenuConfigEntries=-3\nL0=5\n";
  platform::ClearProfileCache();
  ReadHiddenMenuCommands(file);
  EXPECT_TRUE(HiddenMenuCommands().empty());
  // A damaged file claiming a huge list: the reading stops at what a menu
  // can hold, and the exit writes that list back in one piece.
  std::ofstream(file) << "[MenuConfig]\nMenuConfigEntries=100000\nL0=57634\n";
  platform::ClearProfileCache();
  ReadHiddenMenuCommands(file);
  ASSERT_EQ(HiddenMenuCommands().size(), 4096u);
  EXPECT_EQ(HiddenMenuCommands()[0], 57634u);
  WriteHiddenMenuCommands(file);
  platform::ClearProfileCache();
  EXPECT_EQ(platform::GetProfileString(file, "MenuConfig", "MenuConfigEntries", ""), "4096");
  EXPECT_EQ(platform::GetProfileString(file, "MenuConfig", "L4095", ""), "0");
  HiddenMenuCommands().clear();
  std::filesystem::remove(file);
}

TEST(MenuCommands, ThePathOfACommand) {
  AddMainMenuResources();
  std::string text = "unchanged";
  ASSERT_TRUE(GetMenuPathOfCommand(&text, 0xE122, false));
  EXPECT_EQ(text, "Edit -> Copy");
  ASSERT_TRUE(GetMenuPathOfCommand(&text, 0xE122, true));
  EXPECT_EQ(text, "Copy");
  text = "unchanged";
  EXPECT_FALSE(GetMenuPathOfCommand(&text, 12345, false));
  EXPECT_EQ(text, "unchanged");
}

// A tutorial video's item is there while the installation has its video
// and goes when the file is missing.
TEST(MenuCommands, ATutorialVideoItemStaysWhileItsVideoIsInstalled) {
  ProgramFolderFiles install;
  const std::string video = install.folder() + "rx-menu-tutorial.avi";
  install.Write("Install.cfg", "[Web]\nTutorialVideo1=rx-menu-missing.avi\nTutorialVideo2=rx-menu-tutorial.avi\n");
  EXPECT_TRUE(IsCommandRemoved(33783)) << "no video yet";
  install.Write("rx-menu-tutorial.avi", "RIFF");
  EXPECT_FALSE(IsCommandRemoved(33783)) << "video 1 (key TutorialVideo2) is there";
  EXPECT_TRUE(IsCommandRemoved(33784)) << "video 2 (key TutorialVideo1) is missing";
  ui::dlg::MenuResource menu = {ui::dlg::MenuPopup("&Help", {ui::dlg::MenuCommand(33783, "Tutorial"),
                                                             ui::dlg::MenuCommand(33784, "Other tutorial")})};
  RemoveUnusedMenuCommands(menu);
  ASSERT_EQ(menu.size(), 1u);
  ASSERT_EQ(menu[0].entries.size(), 1u);
  EXPECT_EQ(menu[0].entries[0].id, 33783u);
  install.Clear();
  EXPECT_TRUE(IsCommandRemoved(33783)) << "the video gone again";
}

}  // namespace
}  // namespace rx
