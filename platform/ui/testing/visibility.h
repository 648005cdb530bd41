// What the window layer calls visible against what is on the screen.
#pragma once

#include <vector>

#include "platform/ui/win/winapi.h"

namespace rx::ui::testing {

// The windows under `root` (and itself) that IsWindowVisible calls visible
// while nothing of them is on the screen, or the other way round.
std::vector<HWND> ScreenDisagreements(HWND root);

}  // namespace rx::ui::testing
