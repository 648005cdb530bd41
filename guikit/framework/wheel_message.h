#pragma once
// The wheel message the skinned windows pass on to the window under the
// cursor, shared by the toolkit's dialogs and the older bitmap windows.
#include "platform/ui/wintypes.h"

namespace rx {

// Sent to the window under the cursor with the signed wheel delta in wParam.
inline constexpr UINT WM_QVGUI_MOUSEWHEEL = 0x4E0;

}  // namespace rx
