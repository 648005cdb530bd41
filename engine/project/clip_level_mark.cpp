/*
 * Keeps one clipping-level mark for the whole program: setting it overwrites the last one and
 * redraws the window, and a query tells whether it applies to a given lane.
 */
#include "engine/project/clip_level_mark.h"

#include <algorithm>

#include "engine/project/project_io.h"
#include "engine/project/project_shell.h"

namespace rx {

namespace {
ClipLevelMark g_clipLevelMark;
}  // namespace

void SetClipLevelDisplay(ProjektInfo* project, PlayListEntry* object, int32_t level) {
  g_clipLevelMark = ClipLevelMark{project, level != 0 ? object : nullptr, std::clamp<int32_t>(level, 0, 32767)};
  ProjektInfo* shown = project != nullptr ? project : GetMixerProjekt();
  if (shown != nullptr) (void)RefreshProjectWindowOf(shown, 1);
}

const ClipLevelMark& GetClipLevelDisplay() { return g_clipLevelMark; }

int32_t ClipLevelMarkFor(const ProjektInfo* project, const PlayListEntry* object) {
  const ClipLevelMark& m = g_clipLevelMark;
  if (m.level <= 0 || project == nullptr) return 0;
  // Looked up at query time, so a mark without a project moves along when the mixer project
  // changes.
  const ProjektInfo* marked = m.project != nullptr ? m.project : GetMixerProjekt();
  if (marked != project) return 0;
  return m.object == nullptr || m.object == object ? m.level : 0;
}

}  // namespace rx
