#pragma once
// The effect rack the start shows below the main frame. Until its pages are
// built it opens empty: no effect, no page window. User-interface thread.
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

struct ProjektInfo;
struct PlayListEntry;
// The rack follows `project` (or refreshes its page of it). Until the rack
// has pages there is nothing to show: it only counts the request while it
// is open. User-interface thread.
void ShowAudioFXPage(ProjektInfo* project, PlayListEntry* object, int a, int b, int c);
// Hands the two values to every module of an open rack (Refresh); nothing
// while the rack is closed.
void RefreshAudioFXRack(int a, int b);
// How often an open rack was asked to follow a page or refresh since it
// opened (0 while closed).
[[nodiscard]] int EffectRackRefreshCount();
// The rack's answer to a module request (effdlg_registry's opener): the
// modal rack with that one module on the request's chain and its result
// (IDOK 1, IDCANCEL 2); -1 for a request without an effect chain. The
// registry reaches it while the section window is open.
[[nodiscard]] int ShowEffectRackModule(EffectDialogContext* request, int module);

}  // namespace rx
