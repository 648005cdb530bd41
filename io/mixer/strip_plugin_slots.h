#pragma once
// The plug-in slots of a channel strip (283, one per skin slot; 284 beside
// each shows the insert menu), as the master's slots over the track's own
// list: a slot shows the name of the plug-in at its position and is lit
// while it plays. Pressing a filled slot bypasses or resumes its plug-in;
// pressing an empty one, or its menu button, shows the insert menu, whose
// choice replaces the slot's plug-in ("No effect" removes it) and puts the
// track's plug-ins on. A right click on a filled slot opens the plug-in.
// A filled slot dragged onto a slot or menu button of a strip (its own
// too) copies its plug-in onto that track, as it is; the press that began
// the drag switches nothing.
//
// User-interface thread.

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct SctrlGroup;

inline constexpr int kTrackPluginSlot = 283;
inline constexpr int kTrackPluginSlotMenu = 284;
// The insert menu type of a strip's slot: the track's entries, replacing
// the slot's effect.
inline constexpr int kTrackSlotInsertMenuType = 16385;

void BuildStripPluginSlots(ProjektInfo* project, SctrlGroup* strip, int index);
// The slots' names and lamps and the plug-in button (303) from the track's
// present plug-ins; the number of controls that changed.
int RefreshStripPluginSlots(ProjektInfo* project, SctrlGroup* strip, int index, SampleInfo* track);
// What the controls do, as the window's press and right click call them.
void PressTrackPluginSlot(ProjektInfo* project, int track, int slot);
void RightClickTrackPluginSlot(ProjektInfo* project, int track, int slot);
void ShowTrackSlotInsertMenu(ProjektInfo* project, int track, int slot);

}  // namespace rx
