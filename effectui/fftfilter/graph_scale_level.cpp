/*
 * Holds one zoom level for the process and turns it into the Zoomx of whichever settings record is
 * passed in. Stepping or toggling changes no setting until ApplyOfflineZoomLevel runs.
 */
#include "effectui/fftfilter/graph_scale_level.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/offline_fft_buffers.h"

OfflineZoomState& OfflineZoom() {
  static OfflineZoomState z;
  return z;
}

void OfflineZoomIn(OfflineZoomState* z) {
  z->toggled = false;
  z->level = z->level < 11.0f ? z->level + 1.0f : 10.0f;
}

void OfflineZoomOut(OfflineZoomState* z) {
  z->toggled = false;
  z->level = z->level >= 0.0f ? z->level - 1.0f : 0.0f;
}

// From level 3, Max gives 10 and All then goes back to 3: the second press restores, whatever its
// target.
void OfflineZoomToggle(OfflineZoomState* z, float to) {
  if (!z->toggled) {
    z->saved = z->level;
    z->level = to;
    z->toggled = true;
  } else {
    z->level = z->saved;
    z->toggled = false;
  }
}

void ApplyOfflineZoomLevel(const OfflineZoomState& z) { ApplyOfflineZoomLevel(z, OfflineSettings()); }

void ApplyOfflineZoomLevel(const OfflineZoomState& z, OfflineSpectralSettings& s) {
  const float level = std::clamp(z.level, 0.0f, 1000.0f);
  double zoom = s.Zoomx;
  if (s.Freq_lin_vs_log == 1) {
    zoom = std::trunc(100.0 * level);
  } else if (s.Freq_lin_vs_log == 2) {
    // Level 3 gives 8; level 10 gives 1024, cut to 1000 below. The cap at 30 bounds the power.
    zoom = std::trunc(std::pow(2.0, std::min(level, 30.0f)));
    if (zoom == 1.0) zoom = 0.0;
  }
  s.Zoomx = static_cast<int16_t>(std::clamp(zoom, 0.0, 1000.0));
}

void OfflineScrollBy(float delta) {
  OfflineSpectralSettings& s = OfflineSettings();
  s.Scrollx = std::clamp(s.Scrollx + delta, 0.0f, 1000.0f);
}
