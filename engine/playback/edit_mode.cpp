/*
 * Keeps one program-wide mode and overrides it with the fixed single-file mode only for a project
 * that is virtual and flagged as wave view.
 */
#include "engine/playback/edit_mode.h"

namespace rx {
namespace {
int32_t gEditMode = 0;
}  // namespace

int32_t GetProgramEditMode() { return gEditMode; }
void SetProgramEditMode(int32_t mode) { gEditMode = mode; }

int32_t GetEditMode(const ProjektInfo* project) {
  if (project != nullptr && project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) != 0) {
    return kEditModeSingleFile;
  }
  return gEditMode;
}

}  // namespace rx
