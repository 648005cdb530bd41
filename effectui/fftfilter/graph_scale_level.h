#pragma once
// The view steps of the offline spectral dialogs: zoom level, zoom toggles
// and the scroll arrows, on SpectralFilterSettings. User-interface thread.
#include <cstdint>

struct OfflineSpectralSettings;

struct OfflineZoomState {
  float level = 0.0f;
  float saved = 0.0f;
  bool toggled = false;
};
OfflineZoomState& OfflineZoom();

// In: below 11 one step more, else back to 10. Out: one step less while
// not negative, else 0.
void OfflineZoomIn(OfflineZoomState* z);
void OfflineZoomOut(OfflineZoomState* z);
// All (0) and Max (10) share one saved level and one toggle.
void OfflineZoomToggle(OfflineZoomState* z, float to);
// Zoomx from the level: linear axis 100 x level, logarithmic 2^level (1
// becomes 0), limited to 0 .. 1000; into the run's settings or into a
// view's own record (the denoiser's).
void ApplyOfflineZoomLevel(const OfflineZoomState& z);
void ApplyOfflineZoomLevel(const OfflineZoomState& z, OfflineSpectralSettings& s);
// The scroll arrows: Scrollx + or - 0.1 within 0 .. 1000.
void OfflineScrollBy(float delta);
