// The skins of a kind the user can choose: "Default" when the skin folder
// holds the description itself, then the sub-folders that hold it.
#include <gtest/gtest.h>

#include <filesystem>

#include "io/sctrl/skin_choice.h"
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

}  // namespace
}  // namespace rx
