#pragma once
// The arrangement skin in the program: loaded at start-up from "vip.ini" of
// the skin chosen in the settings ("Skins", "VIPSkin"; the skin folder
// itself for "Default") and released at exit. The View menu's "Project
// window skin..." lists the arrangement skins in a popup at the pointer;
// the one picked becomes the setting and the main frame's message 1143
// (kind 0) loads it again and redraws every project window in it. The skin
// choice's hooks read and write both kinds' names in the settings.
// User-interface thread.
#include "platform/ui/win/winapi.h"

class CCmdUI;

namespace rx {

inline constexpr unsigned kCmdArrangementSkin = 33998;

// The choice's hooks installed and the chosen skin loaded.
void StartArrangementSkin();
void EndArrangementSkin();
// Message 1143 of kind 0: the chosen skin again, every project window
// laid out and redrawn in it.
void ReloadArrangementSkin();

[[nodiscard]] bool IsSkinChoiceCommand(unsigned id);
// FALSE for an id it does not own.
BOOL RunSkinChoiceCommand(unsigned id);

}  // namespace rx
