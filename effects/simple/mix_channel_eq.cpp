/*
 * Resets the bands before designing the four sections from them, so the order matters; a null `eq`
 * does nothing.
 */
#include "effects/simple/mix_channel_eq.h"

#include "engine/core/records.h"
#include "engine/services/mix_records.h"
#include "platform/dsp/eq_design.h"

namespace rx {

void ResetChannelEQ(ProjektInfo* project, ChannelEq* eq) {
  if (!eq) return;
  InitChannelEq(eq);
  dsp::DesignEQBands(eq->bands, eq->sections, 4, project && project->pi_Rate > 0 ? project->pi_Rate : 44100);
}

}  // namespace rx
