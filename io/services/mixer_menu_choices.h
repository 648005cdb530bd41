#pragma once
// What the popup menus of skins and surround presets choose: a surround
// preset (".sur") for the current track (not part of this version: the
// user is told and nothing changes), and the skin of the project windows
// (kind 0) or of the mixer (kind 2) from the skins of the skin folder.
// User-interface thread.

namespace rx {

struct ProjektInfo;

// Loads entry `index` (from 0) of the surround preset list into the
// current track. 0 when nothing was loaded (the user is told), 1 loaded.
int LoadSurroundPresetByIndex(ProjektInfo* project, int index);

// With `apply` the skin of list entry `index` (entry 0 "Default" when the
// skin folder has the kind's description) becomes the skin of `kind` (0
// projects, 2 mixer) and the main frame is told to load it; 1 when it
// did, 0 for an index outside the list. Without `apply` nothing changes:
// the index of the skin in use; -1 when it is not listed and for another
// kind.
inline constexpr int kSkinOfProjects = 0, kSkinOfMixer = 2;
int SelectSkinByIndex(void* owner, int index, int kind, int apply, void* reserved);

}  // namespace rx
