/*
 * Hands a project of positive length to the mixdown as a wave bounce, flagging the marked range
 * only if its right end lies past its left.
 */
#include "shell/dialogs/bounce_dialog.h"

#include "engine/core/records.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown.h"

namespace rx {

ProjektInfo* ShowBounceDialog(ProjektInfo* project, int /*mode*/) {
  if (project == nullptr || project->pi_Length <= 0) return nullptr;
  const RangeInfo& r = project->pi_RangeInfo;
  const bool range = r.ri_Right > r.ri_Left;
  return BouncingIntern(project, 0, 1, range ? 1 : 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, nullptr,
                        0, 0, 0, -1);
}

}  // namespace rx
