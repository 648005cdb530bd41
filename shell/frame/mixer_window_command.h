#pragma once
// The main frame's "Mixer" command: opens the mixer console of the
// arrangement worked in (the active project, else the arrangement whose
// mixer was shown last, else the first open arrangement) and closes it when
// it is open; the menu item is checked while it is open. With no
// arrangement open it says so. User-interface thread.
#include <cstdint>

#include "platform/ui/win/winapi.h"

class CCmdUI;

namespace rx {

inline constexpr unsigned kCmdOpenMixerWindow = 33271;

[[nodiscard]] bool IsMixerWindowCommand(unsigned id);
// FALSE for an id it does not own.
BOOL RunMixerWindowCommand(unsigned id);
BOOL UpdateMixerWindowCommand(unsigned id, CCmdUI* update);
// The main frame's message 1147 from a strip's AUX send that found no bus:
// an AUX bus is added to the console's arrangement while the send is still
// without one; and message 1143 of the skin choice (wParam the kind): a
// new arrangement skin redraws the project windows in it, a new mixer skin
// makes the consoles again. True when the message was one of these.
bool HandleMixerFrameMessage(unsigned message, uintptr_t wParam = 0);

// The text shown when no arrangement is open.
inline constexpr const char* kNoArrangementForMixer =
    "The mixer belongs to an arrangement.\nOpen an arrangement or make a new one (File > New project...) first.";

}  // namespace rx
