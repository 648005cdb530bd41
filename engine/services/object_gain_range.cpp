#include "engine/services/object_gain_range.h"

#include <algorithm>
#include <cmath>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/services/project_engine.h"

namespace rx {

int ScaleObjectGainsInRange(ProjektInfo* arrangement, int64_t left, int64_t right, double factor) {
  if (arrangement == nullptr || right <= left || !(factor > 0.0)) return 0;
  SampleInfo* track = ListFirstAs<SampleInfo>(&arrangement->pi_Samples);
  if (track == nullptr) return 0;
  // Splits first: a split puts the right piece behind its object, so the
  // walk meets it next and may split it at the other border.
  for (auto* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListNextAs(o)) {
    for (int64_t at : {left, right})
      if (o->ple_StartZeit < at && at < o->ple_EndZeit) (void)SplitObjectAt(track, o, at, 0);
  }
  int changed = 0;
  for (auto* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListNextAs(o)) {
    if (o->ple_StartZeit < left || o->ple_EndZeit > right) continue;
    const double g = std::round(static_cast<double>(o->ple_Gain) * factor);
    o->ple_Gain = static_cast<uint32_t>(std::clamp(g, 0.0, 4294967295.0));
    o->ple_Changed = 1;
    ++changed;
  }
  return changed;
}

}  // namespace rx
