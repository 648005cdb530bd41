#pragma once
// The time fields along the bottom of a project window's panes (the
// range start, length and end, or what the time-field settings choose)
// and the in-place time editor a double click opens over one: Enter, a
// press elsewhere or the loss of the focus take the typed position (it
// moves the cursor or the range as the field's kind says), Escape leaves
// everything as it was; a text that is no time in the project's unit
// changes nothing. A typed "+" counts on from the position the field
// shows; in the start field a typed "-" counts back from it.
//
// User-interface thread; at most one time editor in each project window.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"
#include "shell/view/lane_buttons.h"

namespace rx {

class CVel4View;

// Child window id of the time editor in its view.
inline constexpr unsigned kTimeEditorId = 256;
// Posted to the view by the editor: wParam the close mode; lParam the
// editor's serial.
inline constexpr unsigned kMsgCloseTimeEditor = 1183;
inline constexpr int kTimeFieldWidth = 120;
inline constexpr int kTimeFieldGap = 10;

// The time-field group pane `pane` shows, -1 none: none with view option
// 0x20000; with the project flag 0x100000 group 2 in pane 0 and group 1 in
// pane 1; otherwise group 0 in pane 0.
[[nodiscard]] int GetTimeFieldGroup(const ProjektInfo* project, int pane);
// Places each pane's fields at the left end of the button row in its
// bottom margin (`panes` the panes' whole rectangles; in pane 0 right of
// the channel buttons), one every width + 10 pixels; the first that would reach
// the pane's zoom buttons (or its right edge) is hidden with all after it.
// Run after the pane buttons are placed.
void PlaceTimeFields(ProjektInfo* project, const RECT* panes, int count);
// Paints the fields of `pane` (every pane for -1) with their positions.
void DrawTimeFields(ProjektInfo* project, int pane, HDC dc);
// The time field under (x, y): 1 with its group, field index and pane
// (remembered for the time-field commands), 0 none.
int TimeFieldButtonAt(ProjektInfo* project, int32_t x, int32_t y, int* group, int* field, int* pane);
// The field and pane TimeFieldButtonAt found last (-1 before any).
void GetLastTimeField(int* field, int* pane);
// The fields lie over the lanes' bottom, so the first press of a double
// click on one is an ordinary press that may mark a cursor there: a left
// press notes the range it found over a field, and the double click on the
// same field gives that range back (unless the press changed the project)
// before it opens the editor. 1 when a field took the double click.
void NoteTimeFieldPress(ProjektInfo* project, int32_t x, int32_t y);
int DoubleClickTimeField(ProjektInfo* project, int32_t x, int32_t y);

// Each project window owns its time editor: the forms that take a project
// act on the project's window.
//
// Opens the editor over field `field` of pane `pane`. An open value editor
// is applied first; an open time editor is closed with its text, and when
// it was this field that is all. A window without a project only loses its
// editor (untaken); nothing opens for a field without a value. 1 when an
// editor opened.
int OpenTimeFieldEditor(CVel4View* view, int field, int pane);
int OpenTimeFieldEditor(ProjektInfo* project, int field, int pane);
// Close modes: the text left, the typed position taken, taken with Alt
// held (a range keeps its length).
inline constexpr int kTimeEditCancel = 0, kTimeEditCommit = 1, kTimeEditCommitKeepLength = 2;
// The editor goes in every mode; a project closed meanwhile takes nothing.
void CloseTimeFieldEditor(CVel4View* view, int mode);
void CloseTimeFieldEditor(ProjektInfo* project, int mode);
// kTimeEditCommit, or kTimeEditCommitKeepLength while Alt is held.
[[nodiscard]] int TimeEditCommitMode();
// The field the editor covers, null when none is open in this window.
ViewButton* GetEditedTimeField(CVel4View* view);
ViewButton* GetEditedTimeField(ProjektInfo* project);
// The editor's window and serial (null, 0 when none is open); without a
// view those of any project window.
[[nodiscard]] HWND GetTimeEditorWindow(const CVel4View* view);
[[nodiscard]] HWND GetTimeEditorWindow();
[[nodiscard]] unsigned CurrentTimeEditorSerial(const CVel4View* view);
[[nodiscard]] unsigned CurrentTimeEditorSerial();

}  // namespace rx
