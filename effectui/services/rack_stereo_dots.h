#pragma once
// The rack's phase scope: the stereo dots of the stereo enhancer module's
// meter display, drawn from the samples of the last block the master
// played (the playback level feed). A mono signal lies on the vertical
// centre line, opposite channels on the horizontal one.
//
// User-interface thread only.
#include <cstdint>

#include "platform/ui/gdi/gdi.h"

namespace rx {

// The trace colour of the scope, -1 for the default one (0x0A0AFF on a
// background of 0x0A288C); another colour draws on a background of its
// three channels halved.
void SetRackPhaseScopeColour(int32_t colour);
// The trace and background colours now in use.
[[nodiscard]] COLORREF RackPhaseScopeTrace();
[[nodiscard]] COLORREF RackPhaseScopeBackground();
// Draws the dots of the newest block into the rectangle: one per frame at
// (x centre + (R - L) / (65536 / half width), y centre - (L + R) / (65536 /
// half height)), integer divisions. Without a new block since the last
// draw, or within 30 ms of it (the newer block is then left for a later
// paint), the dots of the last draw are set again. Nothing for a rectangle
// not wider and higher than one pixel.
void DrawRackPhaseScope(HDC dc, const RECT* rect);
// Forgets the dots (the display's next paint shows its face only).
void ClearRackPhaseScope();

// The paint callback of the stereo meter display (a user bitmap control):
// draws the scope while `active` (a bool*, the display's active flag; null
// counts as active) is set.
void PaintStereoMeter(HDC dc, RECT* inner, void* active);
// The colour the stereo meter is drawn in (RGB 255,10,10 while none was set).
void SetStereoMeterColor(COLORREF colour);

}  // namespace rx
