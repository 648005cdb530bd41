/*
 * Keeps two static tables of option words and looks up a project's word by its set index, so a
 * write through either table's pointer shows at the next read.
 */
#include "engine/project/view_options.h"

#include "engine/core/records.h"

namespace rx {

uint32_t* ViewOptionWords() {
  constexpr uint32_t kStart = kViewTrackHeaders | kViewMeters | 0x1 | 0x2 | kViewCursorShapes | kViewDragStartTest;
  // One kStart (0x40643) per set: a larger kViewOptionSetCount would leave the added sets at 0.
  static uint32_t words[kViewOptionSetCount] = {kStart, kStart, kStart, kStart, kStart, kStart, kStart, kStart};
  return words;
}

uint32_t* ViewOptionWords2() {
  static uint32_t words[kViewOptionSetCount] = {};
  return words;
}

uint32_t ProjectViewOptions(const ProjektInfo* project) {
  // Index 7 reads the last word; -1 or 8 gives 0.
  if (project == nullptr || project->pi_ViewOptionSet < 0 || project->pi_ViewOptionSet >= kViewOptionSetCount) return 0;
  return ViewOptionWords()[project->pi_ViewOptionSet];
}

uint32_t ProjectViewOptions2(const ProjektInfo* project) {
  if (project == nullptr || project->pi_ViewOptionSet < 0 || project->pi_ViewOptionSet >= kViewOptionSetCount) return 0;
  return ViewOptionWords2()[project->pi_ViewOptionSet];
}

}  // namespace rx
