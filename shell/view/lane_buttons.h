#pragma once
// The small buttons a project window draws itself instead of child
// windows: the per-pane buttons, the window button array (track-state and
// view snapshots, the six tool modes, the window buttons), the header row
// of an arrangement window. One record per button, kept with the project;
// painting in its state, hit tests, the button under the mouse, and the
// repaint of the groups from the project's state.
// User-interface thread only (the button under the mouse is one global).
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int32_t kViewButtonChecked = 0x1;
inline constexpr int32_t kViewButtonPressed = 0x2;
inline constexpr int32_t kViewButtonSliderMarked = 0x200;

struct ViewButton {
  int32_t x = 0;
  int32_t width = 0;
  int32_t y = 0;
  int32_t height = 0;         // 0 or less: not shown, not hit
  int32_t stateOverride = 0;  // above 0: the skin state drawn whatever the flags
  int32_t flags = 0;
  COLORREF sunkenColour = 0xC0C0C0;
  int32_t raisedColour = 0xC0C0C0;  // a skinned button keeps a value here (the bus button: its bus)
  char text[32] = {};
  int32_t minimum = 0;
  int32_t defaultValue = 0;
  int32_t maximum = 0;
  int32_t current = 0;
  int32_t knobWidth = 0;
  int32_t step = 0;
  int32_t knobLeft = 0;
  int32_t knobRight = 0;
  void* tool = nullptr;  // the tooltip tool
  HBITMAP sunkenImage = nullptr;
  HBITMAP raisedImage = nullptr;
  uint32_t skinElement = 0;  // 0: the plain faces
  uint32_t skinVariant = 0;
  int32_t skinKind = 0;  // a slider's knob: 1 or 2 its skin look, 0 the plain grey
};

// The six kinds of per-pane buttons; kinds 0 to 3 post these commands
// (vertical zoom in, two tracks / one track, zoom in, zoom out).
inline constexpr int kPaneButtonKinds = 6;
inline constexpr UINT kPaneButtonCommands[kPaneButtonKinds] = {32794, 32796, 32772, 32774, 0, 0};
inline constexpr int kWindowButtonCount = 19;  // 0..3, 4..7 snapshots; 9..14 tool modes; 15..18 window
inline constexpr int kHeaderRowCount = 15;
// A pane shows at most five time fields (one time-field group).
inline constexpr int kTimeFieldsPerGroup = 5;

struct ViewButtonGroups {
  ViewButton pane[kPaneButtonKinds][3];
  ViewButton window[kWindowButtonCount];
  ViewButton headerRow[kHeaderRowCount];
  // Checked while any track is muted / solo; the bus-hiding switch.
  ViewButton muteIndicator, soloIndicator, busHiding;
  // Each pane's time fields, the kind of position each shows and the
  // group they come from (-1 none).
  ViewButton timeField[3][kTimeFieldsPerGroup];
  int32_t timeFieldKind[3][kTimeFieldsPerGroup] = {};
  int32_t timeFieldGroup[3] = {-1, -1, -1};
};

// The project's buttons, made on first use; null for no project.
ViewButtonGroups* GetViewButtons(ProjektInfo* project);
// Forgets them (the project closes); the hovered button too when it was one.
void ForgetViewButtons(ProjektInfo* project);

// Paints one button (the project window's own DC when `dc` is null). 0
// when nothing was drawn.
int DrawViewButton(ViewButton* button, ProjektInfo* project, HDC dc);
// Height above 0 and (x, y) inside, right and bottom edges included.
[[nodiscard]] bool HitViewButton(const ViewButton* button, int x, int y);
// The button under the mouse after a move to (x, y): 0 none before or
// after, 1 a button (another one or the same as before), 2 a button where
// none was, -1 the mouse left the buttons. Repaints what changed.
int TrackViewButtonHover(ProjektInfo* project, int x, int y);
void ClearHoveredViewButton(ProjektInfo* project, bool repaint);
[[nodiscard]] const ViewButton* GetHoveredViewButton();
// Flips the checked bit and repaints.
void ToggleViewButton(ProjektInfo* project, ViewButton* button);

void DrawHeaderRowButton(int index, HDC dc, ProjektInfo* project);       // window entry index (0..3)
void DrawHeaderRowButtonLower(int index, HDC dc, ProjektInfo* project);  // window entry index + 4
// Entries 9 to 14: the one of the current tool mode checked.
void DrawToolModeButtons(ProjektInfo* project, HDC dc);
// Entries 15 to 18, checked from the project's state.
void DrawWindowButtons(ProjektInfo* project, HDC dc);
// Only for an arrangement window with track headers; `skipMask` bits 0x8,
// 0x10, 0x20, 0x40 leave groups out.
void RedrawHeaderButtons(ProjektInfo* project, uint32_t skipMask);
// The pane's header buttons: header-row entries 8 and 9 (not for a plain
// arrangement), the first four per-pane kinds, then the window buttons.
void DrawPaneHeader(ProjektInfo* project, int pane, HDC dc);
[[nodiscard]] bool IsHeaderPane(const ProjektInfo* project, int pane);
[[nodiscard]] bool IsTrackHeaderShown(const ProjektInfo* project, int trackIndex);

// A header slider takes `value` (limited to its range) and places its knob;
// the knob is drawn when the project has a length. A partner that is not
// under the mouse copies the slider's text and is redrawn. Nothing without
// a window showing track headers, or when neither button is shown.
void SetViewButtonSliderValue(ProjektInfo* project, ViewButton* button, int32_t value, ViewButton* partner);

// The plain faces.
void PaintViewButtonRaised(const ViewButton* button, HDC dc, const ProjektInfo* project);
void PaintViewButtonSunken(const ViewButton* button, HDC dc, const ProjektInfo* project);

// Places the per-pane buttons side by side at the right end of the button
// row in each pane's bottom margin (`panes`, `count` of them, the panes'
// whole rectangles), the menu buttons leftmost; the track-count kind only
// in a plain arrangement. A wave project or wave view also gets its two
// channel buttons (left only, right only) at the row's left end in pane 0.
void PlacePaneButtons(ProjektInfo* project, const RECT* panes, int count);
// The pane's track-count button shows checked while the pane's visible
// track end is 2 or more.
void UpdatePaneTracksButton(ProjektInfo* project, int pane);
// Shows the button pressed now and lets it go at the first heartbeat at or
// after nowMs + ms (a later hold of the same button moves the time on).
// A project closed before then takes its buttons with it.
void HoldViewButtonPressed(ProjektInfo* project, ViewButton* button, uint32_t nowMs, uint32_t ms);
void ReleaseHeldViewButtons(uint32_t nowMs);
[[nodiscard]] bool IsViewButtonHeld(const ViewButton* button);
// The command of the channel button at (x, y) (33834 left only, 33835
// right only), 0 when none is hit.
[[nodiscard]] UINT ChannelButtonCommandAt(ProjektInfo* project, int x, int y);

}  // namespace rx
