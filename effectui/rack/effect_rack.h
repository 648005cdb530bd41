#pragma once
// The effect rack the start shows below the main frame. Until its pages are
// built it opens empty: no effect, no page window. User-interface thread.
#include "effects/framework/rack_page.h"
#include "platform/ui/win/winapi.h"

struct EffectDialogContext;

namespace rx {

// Shows the rack at the left and bottom edge of the frame; FALSE ends the
// start.
[[nodiscard]] BOOL ShowEffectRack(int left, int bottom, int options, int page);
[[nodiscard]] bool IsEffectRackShown();
// The count of effects in the rack (0 while it is empty).
[[nodiscard]] int EffectRackEffectCount();
void CloseEffectRack();

// The page binding and refresh (ShowAudioFXPage, RefreshAudioFXRack) tell
// an open rack through CountEffectRackRefresh; how often that happened
// since it opened (0 while closed).
void CountEffectRackRefresh();
[[nodiscard]] int EffectRackRefreshCount();
// The rack's answer to a module request (effdlg_registry's opener): the
// modal rack with that one module on the request's chain and its result
// (IDOK 1, IDCANCEL 2); -1 for a request without an effect chain. The
// registry reaches it while the section window is open.
[[nodiscard]] int ShowEffectRackModule(EffectDialogContext* request, int module);

}  // namespace rx
