#pragma once
// The two level meters of an equaliser dialog while its preview plays.
// User-interface thread.
#include "effectui/services/meter_bars.h"
#include "platform/ui/wintypes.h"

namespace rx::eq {

// One tick of the meter timer: the preview's input and output peaks since
// the last tick drawn into `bars` (those placed on the dialog) and kept in
// `levels`. No block since the last tick leaves the bars as they are. False
// when no preview plays: the caller stops its timer.
bool TickPreviewMeters(HWND dialog, bool previewing, MeterBar* const bars[2], float levels[2]);

// Places both bars on the bottom edge of the dialog's control `meterId`
// (a bar's place is its bottom right corner: the input at the control's
// left edge, the output 8 pixels right of its right edge) and draws them
// empty (-100 dB). Nothing without the control.
void PlacePreviewMeters(HWND dialog, int meterId, MeterBar* const bars[2]);

}  // namespace rx::eq
