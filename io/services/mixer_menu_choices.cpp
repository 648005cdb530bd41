#include "io/services/mixer_menu_choices.h"

#include "engine/services/unbuilt_commands.h"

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
  if (apply == 0) return -1;  // no skin list: none of it is in use
  if (index < 0 || (kind != kSkinOfProjects && kind != kSkinOfMixer)) return 0;
  return RefuseUnbuiltCommand(kMixerWindow, kFirstPopupItem + index);
}

}  // namespace rx
