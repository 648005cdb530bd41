#pragma once
// The frame of an arrangement object in its lane: a raised box (light top
// and left, dark right and bottom) with the top at the object's volume, the
// fade slopes at both ends, and the outline a move or trim inverts while
// the mouse drags it (drawn twice it is gone, so the lane is never
// repainted under a drag). User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Track flags (si_Flags2) the frames read.
inline constexpr uint32_t kTrackFadeSlopes = 0x1000;   // fades drawn as slopes; else the frame is a box
inline constexpr uint32_t kTrackVolumeLayout = 0x2000;  // the object's top follows its gain
inline constexpr uint32_t kObjectRecording = 0x40;      // display flag: being recorded (red right edge)
inline constexpr COLORREF kObjectRecordEdge = 0x0000FF;
inline constexpr uint32_t kObjectNoDottedEnd = 0x800000;  // display flag: no dotted end in a wave view
inline constexpr uint32_t kObjectWideFrame = 0x1;          // ple_ColourFlags
inline constexpr COLORREF kObjectOffsetLine = 0xC0C0C0;
inline constexpr uint32_t kViewOptCrossfadeEdges = 0x4000000;

// The y of the object's top: the value of its gain (unity at the lane's
// top) when the track lays objects out by gain, else the lane's top value.
[[nodiscard]] int GetObjectTopY(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* mapping,
                                const PlayListEntry* object);
// The y of the frame's bottom line: the lane's last row.
[[nodiscard]] int GetObjectBottomY(const ViewMapping* mapping);

inline constexpr COLORREF kLevelIndicatorColour = 0x0096FF;  // orange
inline constexpr int kLevelFillAlpha = 120;
inline constexpr uint32_t kFlags6NoTranslucentFills = 0x20000000;

// The level an effect dialog marks in the lanes (value > 0; `object`: only
// in that object, scaled by its gain), cleared by a value <= 0; the
// project's window (none: every window) is repainted.
void SetObjectCurveHighlight(ProjektInfo* project, const PlayListEntry* object, int32_t value);
// The level marked (0: none) and the object it belongs to (null: all).
[[nodiscard]] int32_t GetObjectCurveHighlight(const PlayListEntry** object);
// A translucent rectangle of the colour over [x1, x2) x [y1, y2) (alpha
// 120); nothing when empty or when the settings turn translucent fills off.
void AlphaFillRect(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);

// The raised frame between project positions a and b with its top at `topY`;
// under it the level indicator (orange lines at +-level, translucent fills
// towards the lane's edges) where one is marked for this object. A start
// crossfaded from `previous` gets a 2-px edge in the crossfade colour
// (option 0x4000000); a recorded object's end a red edge; a display
// factor below 1 a line where full scale stands; `offsetPosition` (0:
// none) a dotted line.
void DrawObjectFrame(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* mapping,
                     const PlayListEntry* object, HDC dc, int64_t a, int64_t b, int64_t offsetPosition, int topY,
                     const PlayListEntry* previous, const PlayListEntry* next);
// The fade slopes and the top line between them, in the DC's pen, with
// raster operation `rop` (keepRop: the DC's own); a following object that
// crossfades into this one hides its right edge. An object crossfading
// from `previous` inverts the previous object's edges once more.
void DrawObjectEdges(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* mapping, HDC dc,
                     const PlayListEntry* object, const PlayListEntry* previous, const PlayListEntry* next,
                     bool keepRop, int rop);
// The outline of the object (its own end and nominal fades) inverted:
// bottom line, the fade-out slope (where the section's end cuts it, up
// that edge to the slope's height there), the top, the fade-in slope and
// the left edge. Drawn twice, every pixel is as before.
void InvertObjectOutlineAt(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* mapping,
                           const PlayListEntry* object, HDC dc);
// The same over its effective end and fades, with the raster operation
// given (R2_NOT for a drag outline).
void InvertObjectOutline(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* mapping,
                         const PlayListEntry* object, HDC dc, int rop);

}  // namespace rx
