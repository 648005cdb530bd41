#include "shell/services/view_options.h"

#include "engine/core/records.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

uint32_t* ViewOptionWords() {
  constexpr uint32_t kStart = kViewTrackHeaders | kViewMeters | 0x1 | 0x2 | kViewCursorShapes | kViewDragStartTest;
  static uint32_t words[kViewOptionSetCount] = {kStart, kStart, kStart, kStart, kStart, kStart, kStart, kStart};
  return words;
}

uint32_t* ViewOptionWords2() {
  static uint32_t words[kViewOptionSetCount] = {};
  return words;
}

uint32_t ProjectViewOptions(const ProjektInfo* project) {
  if (project == nullptr || project->pi_ViewOptionSet < 0 || project->pi_ViewOptionSet >= kViewOptionSetCount) return 0;
  return ViewOptionWords()[project->pi_ViewOptionSet];
}

uint32_t ProjectViewOptions2(const ProjektInfo* project) {
  if (project == nullptr || project->pi_ViewOptionSet < 0 || project->pi_ViewOptionSet >= kViewOptionSetCount) return 0;
  return ViewOptionWords2()[project->pi_ViewOptionSet];
}

void DrawMeterSegment(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) {
  if (dc == nullptr) return;
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace rx
