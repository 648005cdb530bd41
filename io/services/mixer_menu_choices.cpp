#include "io/services/mixer_menu_choices.h"

#include "engine/services/unbuilt_commands.h"
#include "guikit/skin/skin_pictures.h"
#include "io/sctrl/skin_choice.h"

namespace rx {

namespace {
constexpr const char* kMixerWindow = "The mixer window";
// The popup items the choices stand for (the first item of a popup list).
constexpr int kFirstPopupItem = 34600;
}  // namespace

int LoadSurroundPresetByIndex(ProjektInfo*, int index) {
  if (index < 0) return 0;
  return RefuseUnbuiltCommand(kMixerWindow, kFirstPopupItem + index);
}

int SelectSkinByIndex(void*, int index, int kind, int apply, void*) {
  if (kind != kSkinOfProjects && kind != kSkinOfMixer) return apply != 0 ? 0 : -1;
  // The popup's kinds 0 and 2 are the skin kinds 0 (arrangement) and 1 (mixer).
  const int skinKind = kind == kSkinOfProjects ? 0 : 1;
  const std::string folder = GetBitmapsFolder();
  if (apply == 0) {
    // No entry stands for a chosen skin that is not listed.
    const SkinChoice skins = ListSkins(folder, skinKind);
    const int chosen = ChosenSkinIndex(skins, ChosenSkinName(skinKind));
    return size_t(chosen) < skins.names.size() ? chosen : -1;
  }
  return ChooseSkinByIndex(folder, skinKind, index) ? 1 : 0;
}

}  // namespace rx
