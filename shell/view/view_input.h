#pragma once
// Keys, wheel, middle button and cursor shape of a project window: the
// keys that switch a mouse mode on while they are held (object and curve
// mode from the range mode, zoom, snap, object linking), the wheel and
// middle-button tables indexed by the modifiers held (Shift 1, Ctrl 2,
// Alt 4), and the cursor the window shows over what lies under the mouse.
// Other windows forward their keys to DoKeyDown.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kWheelActionScroll = 1;
inline constexpr int kWheelActionZoom = 2;
inline constexpr int kWheelActionVerticalZoom = 3;
inline constexpr int kWheelActionTrackHeight = 4;
inline constexpr int kWheelActionTrackScroll = 5;
inline constexpr int kWheelActionCurrentTrack = 6;
inline constexpr int kMiddlePlayStop = 100;
inline constexpr int kMiddleScrubKey = 101;
// The wheel leaves the section alone this long after a scrub step.
inline constexpr uint32_t kWheelAfterScrubMs = 1000;

// The eight actions of each table (the keyboard settings edit them).
int* WheelActionTable();
int* MiddleButtonTable();
// Back to the defaults, and every temporary mode off.
void ResetViewInput();

// 1 when handled.
int DoKeyDown(ProjektInfo* project, int key, int repeat, uint32_t flags);
int DoKeyUp(ProjektInfo* project, int key, int repeat, uint32_t flags);
void EndTemporaryKeyModes();
[[nodiscard]] int IsViewMouseButtonDown();
void SetViewMouseButtonDown(int down);
// Set while the left button is down and a mode key was released: the
// release of the button ends the temporary modes.
[[nodiscard]] bool IsTemporaryModeRestorePending();
[[nodiscard]] bool IsZoomKeyHeld();
// -1 plain, 1 objects of one track linked, 2 of all tracks, 0 none.
[[nodiscard]] int GetObjectLinkOverride();

// The wheel: delta > 0 up. mods: bit 0 Shift, 1 Ctrl, 2 Alt. Always handled.
void ViewWheel(ProjektInfo* project, int delta, int mods, uint32_t nowMs);
void ViewMiddleButton(ProjektInfo* project, int mods);

// The cursor over a window point: a program cursor resource id (204, 205,
// 208, 209, 408, 409, 431, 457..465, 547..549), one of the system cursors
// below, 0 the default arrow, or kCursorKeep (leave it as it is).
inline constexpr int kCursorSizeNS = -2;
inline constexpr int kCursorSizeWE = -3;
inline constexpr int kCursorKeep = -4;
[[nodiscard]] int ViewCursorAt(ProjektInfo* project, int32_t x, int32_t y);
// The handle shown for a cursor id (the program cursors stand for system
// shapes of the same sense).
HCURSOR ViewCursorHandle(int id);
// The id ViewCursorHandle was last asked for.
[[nodiscard]] int LastViewCursorId();

}  // namespace rx
