#pragma once
// The document's navigation commands that work out a position or a length
// themselves before the view's section and range operations take over:
// the fixed and the user's zoom levels, the section to the range's ends
// or to the play position, the active pane, the page-mode steps, a range
// of whole beats, a range over the selected objects, the play direction
// and the restart of play at the cursor. User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;

[[nodiscard]] bool IsNavigationCommand(uint32_t id);
// Whether the item is enabled (sets no check mark: none of them has one).
[[nodiscard]] bool NavigationCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui);
// 1 when it acted, 0 when there was nothing to act on.
int RunNavigationCommand(ProjektInfo* project, uint32_t id);

// The user's zoom level n (1 to 4), in seconds, as the program settings
// keep it; a level stored below 10 samples of the project becomes 10.
[[nodiscard]] double UserZoomSeconds(int n);
void StoreUserZoomLength(int n, int64_t samples, int rate);

}  // namespace rx
