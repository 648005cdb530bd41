#pragma once
// The plug-in slot buttons of the mixer, the master's and a strip's alike:
// each shows the name of the plug-in at its position of the owner's list
// and is lit while that plug-in plays (not bypassed); the slot's menu
// button shows the plug-in insert menu below it.
//
// User-interface thread.
#include <functional>
#include <string>

namespace rx {

struct ProjectMixer;
struct SctrlControl;

// An owner's list as the buttons see it: the name at a position (empty
// beyond the list) and whether the plug-in there is bypassed.
struct PluginSlotList {
  std::function<std::string(int position)> name;
  std::function<bool(int position)> bypassed;
};

// Buttons `slotId` columns 0..count-1 of `track` under `root` take the
// names and lamps of the list; the number that changed.
int RefreshPluginSlotButtons(SctrlControl* root, int slotId, int track, int count, const PluginSlotList& list);
// The insert menu of `menuType` for position `slot`, below the slot's menu
// button (`menuId`, else the slot button itself) with its right edge there;
// the command chosen, 0 for none.
unsigned ShowPluginSlotMenu(ProjectMixer* mixer, SctrlControl* root, int menuId, int slotId, int track, int slot,
                            int menuType, const std::string& current);

}  // namespace rx
