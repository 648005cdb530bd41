#pragma once
// The in-place editor a double click opens over a track header's volume
// or pan value field (the value in dB) or over its title (the track's
// name). Enter or a click elsewhere (the focus leaves) applies the text,
// Escape puts back the value the editor opened on. A value that does not
// read as a number counts as 0; a volume above +40 dB is ignored. The
// arrows, page keys, wheel and a vertical drag step a dB value, each step
// applied at once. What an editor changed is one undo step
// "Switch/Control", taken when it closes.
//
// User-interface thread; at most one editor in each project window.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "platform/ui/win/winapi.h"
#include "shell/view/lane_buttons.h"

namespace rx {

class CVel4View;

inline constexpr int kValueEditVolume = 0, kValueEditPan = 1, kValueEditName = 5;
// Child window id of the editor in its view.
inline constexpr unsigned kValueEditorId = 257;
// Posted to the view by the editor: wParam the close mode (1 apply, 0
// restore).
inline constexpr unsigned kMsgCloseValueEditor = 1179;

// Each project window owns its editor: the forms that take a project act
// on the project's window. A close posted by an editor names it by serial,
// so one that reaches a window whose editor is gone or another does
// nothing; a focus moving to another window closes the editor (applied) in
// the window it leaves, never in the one it enters.
//
// Opens the editor on track `trackIndex` for `kind` (other kinds do
// nothing). An editor open on the same track and kind is closed (applied)
// instead; one open elsewhere in the window is applied first. 1 when one
// opened.
int OpenTrackValueEditor(CVel4View* view, int trackIndex, int kind);
int OpenTrackValueEditor(ProjektInfo* project, int trackIndex, int kind);
// mode above 0: apply the text first (none when the project was closed
// meanwhile); 0: put the value back; below 0: leave the value. The editor
// goes either way.
void CloseTrackValueEditor(CVel4View* view, int mode);
void CloseTrackValueEditor(ProjektInfo* project, int mode);
// The text read and set on the track (the editor stays open; the undo
// step comes with the close).
void ApplyTrackValueEditor(CVel4View* view);
void ApplyTrackValueEditor(ProjektInfo* project);
// The button the editor covers and its kind; null and -1 when none is open
// in this window.
ViewButton* GetEditedTrackButton(CVel4View* view, int* kind);
ViewButton* GetEditedTrackButton(ProjektInfo* project, int* kind);
// The editor's window (tests type into it), null when none is open; without
// a view the one open in any project window.
[[nodiscard]] HWND GetValueEditorWindow(const CVel4View* view);
[[nodiscard]] HWND GetValueEditorWindow();
// The open editor's serial (0 none); without a view that of any window.
[[nodiscard]] unsigned CurrentValueEditorSerial(const CVel4View* view);
[[nodiscard]] unsigned CurrentValueEditorSerial();

// The keys typed into an in-place editor of the view are the editor's:
// the key messages meant for `edit` are dispatched to it at once, before
// any window above it (the frame's shortcuts) sees them. TRUE when the
// message was taken.
BOOL DispatchInPlaceEditKeys(HWND edit, MSG* msg);

// The text the editor starts with: the dB value ("-90" for off) or the name.
[[nodiscard]] std::string ValueEditorText(const SampleInfo* track, int kind);

}  // namespace rx
