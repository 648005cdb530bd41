#pragma once
// The small pictures of the shortcut editor's file and search buttons:
// icons 748 (a magnifying glass), 761 (an opened folder) and 762 (a
// diskette), 16 x 16 with transparent surroundings, kept as "ICON"
// resources of the program module so that LoadIcon finds them (a language
// module may bring its own). User-interface thread.
#include <cstdint>

#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr UINT kSearchIcon = 748, kOpenIcon = 761, kSaveIcon = 762;

// Adds the three icons to the program module unless it holds them already.
void RegisterEditorIcons();

}  // namespace rx
