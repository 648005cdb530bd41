// The skins of a kind the user can choose: "Default" when the skin folder
// holds the description itself, then the sub-folders that hold it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "guikit/skin/skin_pictures.h"
#include "io/sctrl/arrange_skin.h"
#include "io/sctrl/skin_choice.h"
#include "io/services/mixer_menu_choices.h"
#include "platform/ui/menu/menu.h"
#include "io/tests/sctrl_test_util.h"

namespace rx {
namespace {

TEST(SkinChoice, TheFolderAndItsSubFoldersThatHoldTheDescription) {
  const std::filesystem::path root = sctrltest::MakeTempFolder("skin-choice");
  sctrltest::WriteFile(root / "mixer.ini", "[dialog]\n");
  for (const char* sub : {"Night", "My.Skin", ".hidden", "empty"}) std::filesystem::create_directories(root / sub);
  for (const char* sub : {"Night", "My.Skin", ".hidden"}) sctrltest::WriteFile(root / sub / "mixer.ini", "[dialog]\n");
  sctrltest::WriteFile(root / "Night" / "vip.ini", "[dialog]\n");
  const SkinChoice mixer = ListSkins(root.string(), 1);
  EXPECT_EQ(mixer.names, (std::vector<std::string>{"Default", "My.Skin", "Night"}));
  const SkinChoice arrange = ListSkins(root.string(), 0);
  EXPECT_EQ(arrange.names, (std::vector<std::string>{"Night"})) << "no Default without the folder's own vip.ini";
  EXPECT_TRUE(ListSkins(root.string(), 2).names.empty()) << "other kinds have no skins";
  struct Case {
    const SkinChoice* skins;
    const char* chosen;
    int index;
    const char* name;
  };
  for (const Case& c : {Case{&mixer, "", 0, ""}, Case{&mixer, "my.skin", 1, "My.Skin"}, Case{&mixer, "Night", 2, "Night"},
                        Case{&mixer, "Gone", 3, ""}, Case{&arrange, "", 1, ""}, Case{&arrange, "NIGHT", 0, "Night"}}) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(ChosenSkinIndex(*c.skins, c.chosen), c.index);
    EXPECT_EQ(SkinNameAt(*c.skins, c.index), c.name);
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

// The popup lists of skins: "Default Skin" and the skins as commands from
// 34600, the chosen one checked; an entry picked becomes the kind's name in
// the settings (through the hooks) and is announced with the skin kind (0
// arrangement, 1 mixer), once; an entry past the list changes nothing.
TEST(SkinChoice, APickedEntryBecomesTheChosenSkinOfItsKind) {
  const std::filesystem::path root = sctrltest::MakeTempFolder("skin-pick");
  sctrltest::WriteFile(root / "mixer.ini", "[dialog]\n");
  for (const char* sub : {"Dusk", "Night"}) {
    std::filesystem::create_directories(root / sub);
    sctrltest::WriteFile(root / sub / "vip.ini", "[dialog]\n");
  }
  sctrltest::WriteFile(root / "Night" / "mixer.ini", "[dialog]\n");
  SetBitmapsFolder(root.string() + "/");
  std::string names[2];
  std::vector<int> announced;
  SkinChoiceHooks& h = GetSkinChoiceHooks();
  h.chosen = [&](int kind) { return names[kind]; };
  h.choose = [&](int kind, const std::string& name) { names[kind] = name; };
  h.announce = [&](int kind) { announced.push_back(kind); };
  struct Case {
    const char* what;
    int popupKind, index, result;
    const char* arrangement;
    const char* mixer;
    std::vector<int> announced;
  } cases[] = {
      {"the first arrangement skin", kSkinOfProjects, 0, 1, "Dusk", "", {0}},
      {"the second", kSkinOfProjects, 1, 1, "Night", "", {0}},
      {"past the list", kSkinOfProjects, 2, 0, "Night", "", {}},
      {"a negative entry", kSkinOfProjects, -1, 0, "Night", "", {}},
      {"a mixer skin", kSkinOfMixer, 1, 1, "Night", "Night", {1}},
      {"the default mixer skin", kSkinOfMixer, 0, 1, "Night", "", {1}},
      {"another kind", 1, 0, 0, "Night", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    announced.clear();
    EXPECT_EQ(SelectSkinByIndex(nullptr, c.index, c.popupKind, 1, nullptr), c.result);
    EXPECT_EQ(names[0], c.arrangement);
    EXPECT_EQ(names[1], c.mixer);
    EXPECT_EQ(announced, c.announced);
  }
  EXPECT_EQ(SelectSkinByIndex(nullptr, 0, kSkinOfProjects, 0, nullptr), 1) << "Night is in use";
  EXPECT_EQ(SelectSkinByIndex(nullptr, 0, kSkinOfMixer, 0, nullptr), 0) << "Default is in use";
  names[0] = "Gone";
  EXPECT_EQ(SelectSkinByIndex(nullptr, 0, kSkinOfProjects, 0, nullptr), -1) << "no entry for a skin not listed";
  EXPECT_EQ(SelectSkinByIndex(nullptr, 0, 1, 0, nullptr), -1);
  // The menu of a kind: its entries in order, the chosen one checked.
  names[0] = "night";
  HMENU menu = CreatePopupMenu();
  ASSERT_EQ(FillSkinChoiceMenu(menu, root.string(), 0), 2);
  ASSERT_EQ(FillSkinChoiceMenu(menu, root.string(), 1), 2);
  const struct {
    UINT id;
    const char* text;
    bool checked;
  } items[] = {{34600, "Dusk", false}, {34601, "Night", true}, {34600, "Default Skin", true}, {34601, "Night", false}};
  ASSERT_EQ(GetMenuItemCount(menu), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    char text[64] = {};
    (void)GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(GetMenuItemID(menu, i), items[i].id);
    EXPECT_STREQ(text, items[i].text);
    EXPECT_EQ((GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_CHECKED) != 0, items[i].checked);
  }
  DestroyMenu(menu);
  h = SkinChoiceHooks{};
  SetBitmapsFolder("");
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}


// The shipped skin folder holds both descriptions of its own: each list
// starts with "Default Skin", checked while no skin is chosen, and the
// arrangement description it names gives the built-in look (no element
// with a picture of its own).
TEST(SkinChoice, TheShippedFolderListsDefaultSkinForBothKinds) {
  const std::string shipped = std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/";
  GetSkinChoiceHooks() = SkinChoiceHooks{};
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    HMENU menu = CreatePopupMenu();
    ASSERT_GE(FillSkinChoiceMenu(menu, shipped, kind), 1);
    char text[64] = {};
    (void)GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Default Skin");
    EXPECT_EQ(GetMenuItemID(menu, 0), kSkinMenuFirst);
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);
    DestroyMenu(menu);
  }
  ASSERT_EQ(LoadArrangeSkin(shipped.c_str(), ""), 1) << "the default skin's vip.ini is read";
  for (int id = 1; id < kSkinElementCount; ++id)
    for (int variant = 0; variant < kSkinVariants; ++variant) {
      const SkinElement* e = GetSkinElement(id, variant);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->pictures[0], nullptr) << "element " << id;
    }
  UnloadArrangeSkin();
}

}  // namespace
}  // namespace rx
