// Preset menus built into the toolkit's owner-drawn menus: with the editing
// dialogs installed, a menu found by its handle takes the preset items
// itself (drawn by the toolkit); a plain menu gets plain items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/services/edit_presetmenu.h"
#include "guikit/controls/menu.h"
#include "platform/base/files.h"
#include "platform/ui/menu/menu.h"
#include "shell/editdialogs/edit_dialogs.h"
#include "platform/testing/test_env.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

TEST(PresetMenuHook, TheToolkitsMenusTakeThePresetItems) {
  const std::string home = rx::ScratchFolder() + "/rx-presetmenu-" + std::to_string(getpid());
  const rx::testing::ScopedHome scopedHome(home);
  const std::string folder = GetPresetFolder("Eq");
  ASSERT_TRUE(platform::CreateFolderTree(folder));
  for (const std::string& name : {std::string("Short.eq"), std::string(80, 'L') + ".eq"}) {
    ASSERT_EQ(platform::WriteFileAtomically(folder + name, "x"), platform::FileResult::kOk);
  }
  InstallEditDialogs();
  {
    CDynMenu dyn;
    EXPECT_EQ(CDynMenu::FromHandle(dyn.GetSafeHmenu()), &dyn);
    EXPECT_EQ(BuildPresetMenu(dyn.GetSafeHmenu(), "*.eq", nullptr, 0, 0, kPresetMenuFindOwnerDrawn, "Eq", nullptr), 2);
    ASSERT_EQ(dyn.ItemCount(), 2u);
    std::vector<std::string> texts;
    for (UINT i = 0; i < 2; ++i) texts.push_back(dyn.GetItemData(i, TRUE)->text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Short"), texts.end());
    for (const std::string& t : texts) EXPECT_LE(t.size(), kOwnerDrawnItemTextMax);
  }
  // A handle that is no toolkit menu (or one gone) gets plain items.
  HMENU plain = CreatePopupMenu();
  EXPECT_EQ(BuildPresetMenu(plain, "*.eq", nullptr, 0, 0, kPresetMenuFindOwnerDrawn, "Eq", nullptr), 2);
  EXPECT_EQ(GetMenuItemCount(plain), 2);
  DestroyMenu(plain);
  RemoveEditDialogs();
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace rx
