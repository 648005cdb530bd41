#pragma once
// The echo dialog's graph: ten seconds of the echo pattern in a plot box
// (the direct sound, the echoes at the delay falling by the feedback, the
// multi-tap's early taps, or the hall's decay as an area down to nothing at
// its reverb time), with a grid of seconds and a 0 dB line. User-interface
// thread.
#include "effectui/dialogs/echo_values.h"
#include "platform/ui/wintypes.h"

namespace echo_dialog {

// Draws the graph into `dc` (a picture of width x height pixels); linked:
// the dry level is what the wet one leaves.
void DrawEchoGraph(HDC dc, int width, int height, const EchoValues& v, bool linked);

}  // namespace echo_dialog
