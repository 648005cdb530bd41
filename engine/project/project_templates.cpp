/*
 * Keeps the track templates in one process-wide table behind a mutex, while the default time unit
 * is read from the project settings without that lock. Readers get copies of single fields and
 * writers replace whole entries, so no reference into the table leaves it.
 */
#include "engine/project/project_templates.h"

#include <array>
#include <mutex>

#include "engine/project/project_shell.h"

namespace rx {

namespace {

struct Templates {
  std::mutex mutex;
  std::array<TrackTemplate, kTrackTemplateCount> entries{};
};

Templates& Store() {
  static Templates t;
  return t;
}

// Checked before the lock and the array access, because operator[] checks no bounds: template 10
// with track 1 is the last valid pair.
bool Known(int32_t templateIndex, int32_t track) {
  return templateIndex >= 0 && templateIndex < kTrackTemplateCount && track >= 0 &&
         track < kTemplateTracks;
}

}  // namespace

int32_t GetDefaultTimeUnit() { return GetProjectSettings().defaultTimeUnit; }

uint32_t GetTemplateTrackFlags(int32_t templateIndex, int32_t track) {
  if (!Known(templateIndex, track)) return 0;
  std::lock_guard<std::mutex> lock(Store().mutex);
  return Store().entries[templateIndex].flags[track];
}

int32_t GetTemplateTrackValue(int32_t templateIndex, int32_t track) {
  if (!Known(templateIndex, track)) return 0;
  std::lock_guard<std::mutex> lock(Store().mutex);
  return Store().entries[templateIndex].values[track];
}

void SetTrackTemplate(int32_t templateIndex, const TrackTemplate& entry) {
  if (templateIndex < 0 || templateIndex >= kTrackTemplateCount) return;
  std::lock_guard<std::mutex> lock(Store().mutex);
  Store().entries[templateIndex] = entry;
}

void ResetTrackTemplates() {
  std::lock_guard<std::mutex> lock(Store().mutex);
  Store().entries.fill(TrackTemplate{});
}

}  // namespace rx
