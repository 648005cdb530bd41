#pragma once
// The level meter bars of the effect dialogs, drawn straight into a dialog
// window through the drawing layer. User-interface thread.
#include <cstdint>

#include "effects/compute/level_meters.h"
#include "platform/ui/wintypes.h"

// A vertical bar: grey ground with a sunken edge, green up to -10 dB,
// yellow above, red at the top once the level reaches the clip mark (0.01
// dB with clipMark 1, else 0 dB; red only with flag bit 1), and a 4-pixel
// mark at the peak hold, which the call raises to the level. It is painted
// off-screen and copied in one piece, so it never flickers.
void DrawPeakMeterBar(HWND window, MeterBar* bar, float levelDb, uint32_t flags, int32_t clipMark);
// A bar whose zero sits near its top and that grows down for positive and
// up for negative values (a gain reduction). Flag 0x10 only remembers the
// value, 0x80 draws the remembered one.
void DrawCentreZeroMeterBar(HWND window, MeterBar* bar, float value, uint32_t flags);

// Lets the meters of the level routines draw their bars (the shell calls it
// at start).
void InstallMeterBarPainter();
