#pragma once
// The in-place editor a double click opens over a track header's volume
// or pan value field (the value in dB) or over its title (the track's
// name). Enter or a click elsewhere (the focus leaves) applies the text,
// Escape puts back the value the editor opened on. A value that does not
// read as a number counts as 0; a volume above +40 dB is ignored. An
// applied change is one undo step "Switch/Control".
//
// User-interface thread; one editor at a time.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "platform/ui/win/winapi.h"
#include "shell/view/lane_buttons.h"

namespace rx {

inline constexpr int kValueEditVolume = 0, kValueEditPan = 1, kValueEditName = 5;
// Child window id of the editor in its view.
inline constexpr unsigned kValueEditorId = 257;
// Posted to the view by the editor: wParam the close mode (1 apply, 0
// restore).
inline constexpr unsigned kMsgCloseValueEditor = 1179;

// Opens the editor on track `trackIndex` for `kind` (other kinds do
// nothing). An editor open on the same track and kind is closed (applied)
// instead; one open elsewhere is applied first. 1 when one opened.
int OpenTrackValueEditor(ProjektInfo* project, int trackIndex, int kind);
// mode above 0: apply the text first; 0: put the value back. The editor
// goes either way.
void CloseTrackValueEditor(ProjektInfo* project, int mode);
// The text read and set on the track (the editor stays open).
void ApplyTrackValueEditor(ProjektInfo* project);
// The button the editor covers and its kind; null and -1 when none is open
// in this project's window.
ViewButton* GetEditedTrackButton(ProjektInfo* project, int* kind);
// The editor's window (tests type into it), null when none is open.
[[nodiscard]] HWND GetValueEditorWindow();
// The open editor's serial (0 none): a posted close names the editor it
// was meant for.
[[nodiscard]] unsigned CurrentValueEditorSerial();

// The keys typed into an in-place editor of the view are the editor's:
// the key messages meant for `edit` are dispatched to it at once, before
// any window above it (the frame's shortcuts) sees them. TRUE when the
// message was taken.
BOOL DispatchInPlaceEditKeys(HWND edit, MSG* msg);

// The text the editor starts with: the dB value ("-90" for off) or the name.
[[nodiscard]] std::string ValueEditorText(const SampleInfo* track, int kind);

}  // namespace rx
