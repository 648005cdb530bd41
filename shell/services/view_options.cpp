#include "shell/services/view_options.h"

#include "engine/core/records.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

uint32_t* ViewOptionWords() {
  static uint32_t words[kViewOptionSetCount] = {
      kViewTrackHeaders | kViewMeters, kViewTrackHeaders | kViewMeters, kViewTrackHeaders | kViewMeters,
      kViewTrackHeaders | kViewMeters, kViewTrackHeaders | kViewMeters, kViewTrackHeaders | kViewMeters,
      kViewTrackHeaders | kViewMeters, kViewTrackHeaders | kViewMeters};
  return words;
}

uint32_t ProjectViewOptions(const ProjektInfo* project) {
  if (project == nullptr || project->pi_ViewOptionSet < 0 || project->pi_ViewOptionSet >= kViewOptionSetCount) return 0;
  return ViewOptionWords()[project->pi_ViewOptionSet];
}

void DrawMeterSegment(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) {
  if (dc == nullptr) return;
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace rx
