#pragma once
// The skins a user can choose: "Default" (the skin folder itself) when it
// holds the kind's description, then every sub-folder that holds it, by
// its whole name. Kind 0 is the arrangement skin ("vip.ini"), kind 1 the
// mixer skin ("mixer.ini"); other kinds have none. Reads the disk; the
// user-interface thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

// The main-frame message the skin choice posts with the kind as wParam.
inline constexpr unsigned kSkinChosenMessage = 1143;
// Menu commands of the choice: "Default Skin", then one for each skin.
inline constexpr unsigned kSkinMenuFirst = 34600;

struct SkinChoice {
  std::vector<std::string> names;  // "Default" first when listed
  bool hasDefault = false;
};
[[nodiscard]] SkinChoice ListSkins(const std::string& skinFolder, int kind);

// The index of `chosen` (no name: "Default"; compared without case) in the
// list; the list's size when it is not listed.
[[nodiscard]] int ChosenSkinIndex(const SkinChoice& skins, const std::string& chosen);
// The name an entry stands for: empty for "Default".
[[nodiscard]] std::string SkinNameAt(const SkinChoice& skins, int index);

// The chosen names are program settings, kept above this library: the
// shell installs how a kind's name is read and written and how the main
// frame hears of a choice (it posts kSkinChosenMessage with the kind).
// Without hooks no skin is chosen and a choice goes unannounced.
struct SkinChoiceHooks {
  std::function<std::string(int kind)> chosen;
  std::function<void(int kind, const std::string& name)> choose;
  std::function<void(int kind)> announce;
};
[[nodiscard]] SkinChoiceHooks& GetSkinChoiceHooks();
[[nodiscard]] std::string ChosenSkinName(int kind);

// Appends the skins of the kind to the menu: "Default Skin" as
// kSkinMenuFirst when the folder has the kind's description (checked when
// no skin is chosen), then each skin (the chosen one checked), one command
// id after the other. The number of items appended.
int FillSkinChoiceMenu(HMENU menu, const std::string& skinFolder, int kind);
// Chooses entry `index` of the kind's list ("Default" clears the name) and
// announces it. False, changing nothing, for an index outside the list.
bool ChooseSkinByIndex(const std::string& skinFolder, int kind, int index);

}  // namespace rx
