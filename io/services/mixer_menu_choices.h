#pragma once
// What the mixer window's popup menus choose: a surround preset (".sur")
// for the current track, and the skin of the project windows (kind 0) or
// of the mixer (kind 2). The mixer window is not part of this version: a
// choice tells the user so and changes nothing; a query finds no current
// entry. User-interface thread.

namespace rx {

struct ProjektInfo;

// Loads entry `index` (from 0) of the surround preset list into the
// current track. 0 when nothing was loaded (the user is told), 1 loaded.
int LoadSurroundPresetByIndex(ProjektInfo* project, int index);

// With `apply` the skin of list entry `index` becomes the skin of `kind`
// (0 projects, 2 mixer); 1 when it did, 0 when refused (the user is told).
// Without `apply` nothing changes: the index of the skin in use, -1 when
// none of the list is in use.
inline constexpr int kSkinOfProjects = 0, kSkinOfMixer = 2;
int SelectSkinByIndex(void* owner, int index, int kind, int apply, void* reserved);

}  // namespace rx
