// The help assistant's items as "helpwizard.ini" lists them: the outline
// numbers, the escapes of titles, which items count for the panel's height
// as categories open and close, the keys that open an item, and one open
// category at a time.
#include "shell/help/help_wizard_items.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rx {
namespace {

class HelpWizardItems : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (std::filesystem::temp_directory_path() / ("helpwizard-" + std::to_string(::getpid()) + ".ini")).string();
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::vector<SHelpWizardItem> Read(const std::string& text) {
    std::ofstream(path_, std::ios::binary) << text;
    return ReadHelpWizardItems(path_, 40, 20);
  }
  std::string path_;
};

TEST_F(HelpWizardItems, LevelsGiveTheOutlineNumbersAndTheKinds) {
  const auto items = Read(
      "[Layout]\r\nMargins=0 10 0 10\r\n"
      "ID=1\r\nLevel=0\r\nTitle=Record\r\n"
      "ID=2\r\nLevel=1\r\nTitle=Input\r\nHeight=33\r\n"
      "ID=3\r\nLevel=1\r\nTitle=Tips\\tTricks  \r\n"
      "ID=0\r\nLevel=0\r\nTitle=Clean\r\nIcon=1 2 3 4 5 6\r\n"
      "ID=5\r\nLevel=1\r\nText=a\\\\b\\nc\r\nunknown=line\r\n");
  ASSERT_EQ(items.size(), 5u);
  const struct {
    const char* number;
    int children, height;
  } want[] = {{"1.", 2, 40}, {"1.1", 0, 33}, {"1.2", 0, 20}, {"2.", 1, 40}, {"2.1", 0, 20}};
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].number, want[i].number);
    EXPECT_EQ(items[i].children, want[i].children);
    EXPECT_EQ(items[i].height, want[i].height);
  }
  EXPECT_EQ(items[2].title, "Tips\tTricks");
  EXPECT_EQ(items[4].text, "a\\b\nc");
  EXPECT_EQ(items[3].icons[5], 6);
  EXPECT_TRUE(Read("").empty());
  std::filesystem::remove(path_);
  EXPECT_TRUE(ReadHelpWizardItems(path_, 40, 20).empty());
}

// The depth the outline has reached decides, not the level of the item
// before: a level above it goes one deeper under the item before, a level
// below it goes back to its own depth.
TEST_F(HelpWizardItems, LevelsThatSkipNestOneDepthAtATime) {
  const struct {
    const char* levels;
    std::vector<std::string> numbers;
  } cases[] = {
      {"0 1 1 0 1", {"1.", "1.1", "1.2", "2.", "2.1"}},
      {"0 2 2 1", {"1.", "1.1", "1.1.1", "1.2"}},
      {"0 3 1 0", {"1.", "1.1", "1.2", "2."}},
      {"0 1 2 -1 1", {"1.", "1.1", "1.1.1", "2.", "2.1"}},
      {"2 2 0", {"1.", "1.1", "2."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    std::string file;
    int id = 1;
    for (const char* l = c.levels; *l != '\0';) {
      char* end = nullptr;
      const long level = std::strtol(l, &end, 10);
      file += "ID=" + std::to_string(id++) + "\nLevel=" + std::to_string(level) + "\n";
      l = *end == ' ' ? end + 1 : end;
    }
    std::vector<std::string> numbers;
    for (const SHelpWizardItem& item : Read(file)) numbers.push_back(item.number);
    EXPECT_EQ(numbers, c.numbers);
  }
}

TEST_F(HelpWizardItems, ClosedCategoriesHideTheirChildrenFromTheHeight) {
  auto items = Read("ID=1\nLevel=0\nID=2\nLevel=1\nID=3\nLevel=2\nID=4\nLevel=0\nID=5\nLevel=1\n");
  // 1 (40) > 2 (40) > 3 (20); 4 (40) > 5 (20).
  EXPECT_EQ(HelpPanelHeight(items, 10, 10), 40 + 40 + 20);
  OpenHelpCategory(items, 0, 0);
  EXPECT_EQ(HelpPanelHeight(items, 10, 10), 40 + 40 + 40 + 20);
  OpenHelpCategory(items, 1, 0);
  EXPECT_EQ(HelpPanelHeight(items, 10, 10), 40 + 40 + 20 + 40 + 20);
  // With style 5 opening the second top-level category closes the first.
  OpenHelpCategory(items, 3, 5);
  EXPECT_FALSE(items[0].IsOpen());
  EXPECT_TRUE(items[3].IsOpen());
  EXPECT_TRUE(items[1].IsOpen());  // below the top level nothing changes
  EXPECT_EQ(HelpPanelHeight(items, 10, 10), 40 + 40 + 20 + 20);
}

TEST_F(HelpWizardItems, SpaceOpensACategoryEnterOnlyATopic) {
  const auto items = Read("ID=7\nLevel=0\nID=8\nLevel=1\nID=0\nLevel=0\n");
  const struct {
    int item, key;
    bool opens;
  } cases[] = {{0, 32, true}, {0, 13, false}, {1, 13, true}, {1, 32, true}, {2, 32, false}, {1, 65, false}};
  for (const auto& c : cases) EXPECT_EQ(HelpKeyOpensItem(items[c.item], c.key), c.opens) << c.item << " " << c.key;
}

}  // namespace
}  // namespace rx
