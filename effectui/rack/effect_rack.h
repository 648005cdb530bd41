#pragma once
// The effect rack the start shows below the main frame. Until its pages are
// built it opens empty: no effect, no page window. User-interface thread.
#include "platform/ui/win/winapi.h"

namespace rx {

// Shows the rack at the left and bottom edge of the frame; FALSE ends the
// start.
[[nodiscard]] BOOL ShowEffectRack(int left, int bottom, int options, int page);
[[nodiscard]] bool IsEffectRackShown();
// The count of effects in the rack (0 while it is empty).
[[nodiscard]] int EffectRackEffectCount();
void CloseEffectRack();

}  // namespace rx
