#pragma once
// The plug-in controls of the mixer's master section: the master's
// plug-ins switch (311, "DirX") and the master's plug-in slots (329, one
// per skin slot; 336 beside each opens the insert menu). A slot shows the
// name of the plug-in at its position of the master's list and is lit
// while that plug-in plays (not bypassed). Pressing a filled slot bypasses
// or resumes its plug-in; pressing an empty one, or its menu button, shows
// the plug-in insert menu, whose choice replaces the slot's plug-in ("No
// effect" removes it). A right click on a filled slot opens the plug-in.
//
// User-interface thread.

namespace rx {

struct ProjectMixer;
struct ProjektInfo;

inline constexpr int kMasterPluginsButton = 311;
inline constexpr int kMasterPluginsLabel = 668;
inline constexpr int kMasterPluginSlot = 329;
inline constexpr int kMasterPluginSlotMenu = 336;
// The insert menu type of a master slot: the master's entries, replacing
// the slot's effect.
inline constexpr int kMasterSlotInsertMenuType = 16386;

// Made in the master group (placed by the skin, else at the group's top).
void BuildMasterPluginControls(ProjectMixer* mixer);
// The slots' names and lamps and the switch's lamp from the master's
// present plug-ins. 1 when the project has a mixer.
int RefreshMasterPluginControls(ProjektInfo* project);
// What the controls do, as the window's press and right click call them.
// `slot` counts from 0; the chosen menu command comes from the shown menu.
void PressMasterPluginSlot(ProjektInfo* project, int slot);
void RightClickMasterPluginSlot(ProjektInfo* project, int slot);
void ShowMasterSlotInsertMenu(ProjektInfo* project, int slot);
void SetMasterPluginsSwitch(ProjektInfo* project, bool on);

// The program's Delete command (32804) while the console has the keyboard
// (its frame is the active window): the master or strip slot that has the
// focus (the slot or its menu button, chosen with a click or the arrow
// keys) loses its plug-in, as "No effect" takes it out; like an insert, this is
// no undo step. 1 when a plug-in went.
inline constexpr unsigned kDeleteCommand = 32804;
[[nodiscard]] bool MixerHasKeyboard();
int MixerDeleteSelection(ProjektInfo* project, unsigned command);

}  // namespace rx
