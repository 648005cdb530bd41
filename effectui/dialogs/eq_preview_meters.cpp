/*
 * PlacePreviewMeters sets where the two bars stand, and TickPreviewMeters then redraws them from
 * the preview's peaks on each timer tick.
 */
#include "effectui/dialogs/eq_preview_meters.h"

#include "effects/eq/shared_eq.h"
#include "engine/edit/fx_preview.h"
#include "platform/ui/win/winapi.h"

namespace rx::eq {

bool TickPreviewMeters(HWND dialog, bool previewing, MeterBar* const bars[2], float levels[2]) {
  if (!previewing || rx::PreviewPlayState() == 0) return false;
  float in = -100.0f, out = -100.0f;
  TakePreviewPeaks(&in, &out);
  // Both still at the floor: nothing to draw, but true keeps the timer running.
  if (in <= -100.0f && out <= -100.0f) return true;
  levels[0] = in;
  levels[1] = out;
  for (int c = 0; c < 2; ++c)
    if (bars[c]->x != 0) DrawPeakMeterBar(dialog, bars[c], levels[c], 0, 1);
  return true;
}

void PlacePreviewMeters(HWND d, int meterId, MeterBar* const bars[2]) {
  HWND meter = d != nullptr ? ::GetDlgItem(d, meterId) : nullptr;
  if (meter == nullptr) return;
  RECT r{};
  ::GetWindowRect(meter, &r);
  POINT at{r.left, r.top};
  ::ScreenToClient(d, &at);
  // For a control 30 pixels wide at x = 100, the bars' right edges fall at 109 and 147.
  const int h = r.bottom - r.top;
  *bars[0] = MeterBar{at.x + 9, at.y + h, -100.0f, 8, h};
  *bars[1] = MeterBar{at.x + (r.right - r.left) + 17, at.y + h, -100.0f, 8, h};
  for (int c = 0; c < 2; ++c) DrawPeakMeterBar(d, bars[c], -100.0f, 0, 1);
}

}  // namespace rx::eq
