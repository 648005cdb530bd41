#include "effectui/dialogs/eq_preview_meters.h"

#include "effects/eq/shared_eq.h"
#include "engine/edit/fx_preview.h"

namespace rx::eq {

bool TickPreviewMeters(HWND dialog, bool previewing, MeterBar* const bars[2], float levels[2]) {
  if (!previewing || rx::PreviewPlayState() == 0) return false;
  float in = -100.0f, out = -100.0f;
  TakePreviewPeaks(&in, &out);
  if (in <= -100.0f && out <= -100.0f) return true;
  levels[0] = in;
  levels[1] = out;
  for (int c = 0; c < 2; ++c)
    if (bars[c]->x != 0) DrawPeakMeterBar(dialog, bars[c], levels[c], 0, 1);
  return true;
}

}  // namespace rx::eq
