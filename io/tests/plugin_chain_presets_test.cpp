// The chain editor's preset box: the titles of the preset folder's chain
// files, each once, after the unsaved entry; the index a slot's editor
// opens on, kept in the box; which chosen files are presets.
#include "io/plugins/plugin_chain_presets.h"
#include "platform/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rx {
namespace {

namespace fs = std::filesystem;

TEST(PluginChainPresets, TheBoxListsEachChainFileOfTheFolderOnce) {
  std::string name = rx::ScratchFolder() + "/rx_chain_presets_XXXXXX";
  ASSERT_NE(mkdtemp(name.data()), nullptr);
  const fs::path dir = name;
  const struct {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> titles;  // after the unsaved entry, in any order
  } cases[] = {
      {"an empty folder: the unsaved entry only", {}, {}},
      {"chain files by title; others left out", {"Loud.plg", "Soft.plg", "notes.txt", "Loud.plg.bak"}, {"Loud", "Soft"}},
      {"a folder named like a chain file is no preset", {"Loud.plg", "Dir.plg/"}, {"Loud"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& f : c.files) {
      if (f.back() == '/') fs::create_directories(dir / f);
      else std::ofstream(dir / f) << "x";
    }
    std::vector<std::string> entries = PluginChainPresetEntries(dir.string() + "/");
    ASSERT_FALSE(entries.empty()) << c.what;
    EXPECT_EQ(entries.front(), "Unsaved Plug-In Configuration") << c.what;
    entries.erase(entries.begin());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, c.titles) << c.what;
  }
  fs::remove_all(dir);
}

TEST(PluginChainPresets, AStoredIndexIsClampedAndFilesPlaced) {
  EXPECT_EQ(ClampPluginChainPresetIndex(-3, 4), 0);
  EXPECT_EQ(ClampPluginChainPresetIndex(2, 4), 2);
  EXPECT_EQ(ClampPluginChainPresetIndex(9, 4), 3) << "beyond the last entry: the last";
  EXPECT_EQ(ClampPluginChainPresetIndex(5, 1), 0) << "a folder without chain files";
  const struct {
    const char* path;
    bool inFolder;
  } places[] = {
      {"/p/fx-preset/Loud.plg", true},
      {"/p/fx-preset//Loud.plg", true},
      {"/p/fx-preset/sub/Loud.plg", false},
      {"/p/other/Loud.plg", false},
  };
  for (const auto& p : places) EXPECT_EQ(IsInPresetFolder(p.path, "/p/fx-preset/"), p.inFolder) << p.path;
  EXPECT_EQ(PresetTitleOf("/p/fx-preset/Loud.plg"), "Loud");
  // Each slot's editor keeps its own entry.
  PluginSlotTable* a = nullptr;
  PluginSlotTable* b = nullptr;
  PluginChainPresetIndex(&a) = 2;
  EXPECT_EQ(PluginChainPresetIndex(&b), 0);
  EXPECT_EQ(PluginChainPresetIndex(&a), 2);
}

}  // namespace
}  // namespace rx
