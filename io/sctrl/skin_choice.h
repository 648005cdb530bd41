#pragma once
// The skins a user can choose: "Default" (the skin folder itself) when it
// holds the kind's description, then every sub-folder that holds it, by
// its whole name. Kind 0 is the arrangement skin ("vip.ini"), kind 1 the
// mixer skin ("mixer.ini"); other kinds have none. Reads the disk; the
// user-interface thread.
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

}  // namespace rx
