#pragma once
// Painting of the skin-control records: every kind of control drawn from
// its pictures (faders composed in a buffer and copied in one block), the
// window's background pass, frames, labels and value boxes. Values become
// positions by truncation toward zero.
//
// User-interface thread only.
#include "io/sctrl/sctrl_control.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

// Paints the whole window into `dc` (device pixels of the window): sets up
// the drawing scale, the fonts and the fader buffer, paints the tree and
// puts back what it changed in the context.
void SctrlPaintWindow(SctrlWindow* window, HDC dc);

// One record and everything inside it; the window's paint context must be
// set up (SctrlPaintWindow does so).
void SctrlPaintControl(SctrlControl* control);

// The slice of the picture behind the control (its parent's picture `slot`,
// else the grandparent's, else the strip area's) drawn at the control, or
// at 0, 0 of the fader buffer. False when no picture lies behind it.
bool SctrlDrawBackgroundPart(SctrlControl* control, int slot, bool intoBuffer);
// What lies under a slider or its value box.
void SctrlDrawSliderBackground(SctrlSlider* slider, bool valueBox);

// The fader buffer size: the largest fader seen, at least 100 x 200, at
// most 800 x 800.
[[nodiscard]] int SctrlFaderBufferWidth();
[[nodiscard]] int SctrlFaderBufferHeight();

// The angle of a knob's pointer for a value (radians; 0.5 straight up).
[[nodiscard]] double SctrlKnobAngle(double value);

}  // namespace rx
