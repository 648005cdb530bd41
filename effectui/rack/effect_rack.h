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
// Repaints an open rack and hands the two values to every module; nothing
// while the rack is closed.
void RefreshAudioFXRack(int a, int b);
// How often an open rack was asked to follow a page or refresh since it
// opened (0 while closed).
[[nodiscard]] int EffectRackRefreshCount();
// The rack's answer to a module request (effdlg_registry's opener): the
// rack has no modules yet, so every module answers -1, as does a request
// without an effect chain.
[[nodiscard]] int ShowEffectRackModule(EffectDialogContext* request, int module);

}  // namespace rx
