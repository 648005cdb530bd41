/*
 * Lists the skins found in a folder, marks the chosen one in a menu and passes a new choice on
 * through installed hooks. Filling the menu and choosing from it each read the folder anew, so an
 * index counts in the list as the disk gives it at that moment. The chosen name itself is kept
 * behind the hooks, which are one shared object.
 */
#include "io/sctrl/skin_choice.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/ui/menu/menu.h"

namespace rx {
namespace {

const char* DescriptionOf(int kind) { return kind == 0 ? "vip.ini" : kind == 1 ? "mixer.ini" : nullptr; }

}  // namespace

SkinChoice ListSkins(const std::string& skinFolder, int kind) {
  SkinChoice out;
  const char* file = DescriptionOf(kind);
  if (file == nullptr || skinFolder.empty()) return out;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder(skinFolder);
  if (fs::is_regular_file(folder / file, ec)) {
    out.names.push_back("Default");
    out.hasDefault = true;
  }
  std::vector<std::string> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // A separate error code, so that an entry that cannot be examined is left out without ending
    // the loop.
    std::error_code one;
    if (it->is_directory(one) && fs::is_regular_file(it->path() / file, one)) found.push_back(name);
  }
  // The folder's own order differs between file systems; the user's list
  // does not.
  std::sort(found.begin(), found.end());
  out.names.insert(out.names.end(), found.begin(), found.end());
  return out;
}

int ChosenSkinIndex(const SkinChoice& skins, const std::string& chosen) {
  if (chosen.empty()) return skins.hasDefault ? 0 : int(skins.names.size());
  // The search starts after "Default", so a sub-folder that bears that name is still found as
  // itself.
  for (size_t i = skins.hasDefault ? 1 : 0; i < skins.names.size(); ++i)
    if (::strcasecmp(skins.names[i].c_str(), chosen.c_str()) == 0) return int(i);
  return int(skins.names.size());
}

std::string SkinNameAt(const SkinChoice& skins, int index) {
  // Empty stands for "Default" and for a bad index alike; ChooseSkinByIndex checks the range first
  // to tell them apart.
  if (index < 0 || size_t(index) >= skins.names.size() || (skins.hasDefault && index == 0)) return {};
  return skins.names[size_t(index)];
}

SkinChoiceHooks& GetSkinChoiceHooks() {
  static SkinChoiceHooks hooks;
  return hooks;
}

std::string ChosenSkinName(int kind) {
  const SkinChoiceHooks& h = GetSkinChoiceHooks();
  return h.chosen ? h.chosen(kind) : std::string();
}

int FillSkinChoiceMenu(HMENU menu, const std::string& skinFolder, int kind) {
  if (menu == nullptr) return 0;
  const SkinChoice skins = ListSkins(skinFolder, kind);
  const int chosen = ChosenSkinIndex(skins, ChosenSkinName(kind));
  for (size_t i = 0; i < skins.names.size(); ++i) {
    const bool isDefault = skins.hasDefault && i == 0;
    const UINT flags = MF_STRING | (int(i) == chosen ? MF_CHECKED : MF_UNCHECKED);
    (void)AppendMenu(menu, flags, kSkinMenuFirst + i, isDefault ? "Default Skin" : skins.names[i].c_str());
  }
  return int(skins.names.size());
}

bool ChooseSkinByIndex(const std::string& skinFolder, int kind, int index) {
  const SkinChoice skins = ListSkins(skinFolder, kind);
  if (index < 0 || size_t(index) >= skins.names.size()) return false;
  const SkinChoiceHooks& h = GetSkinChoiceHooks();
  // The name is stored before the announcement, so a listener that asks for it gets the new one.
  if (h.choose) h.choose(kind, SkinNameAt(skins, index));
  if (h.announce) h.announce(kind);
  return true;
}

}  // namespace rx
