#include "shell/wizards/start_markers.h"

#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/loudness.h"
#include "engine/edit/silence_markers.h"
#include "engine/services/cd_markers.h"

namespace rx {
namespace {

bool TrackStartAt(const ProjektInfo* project, int64_t position) {
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (IsCdTrackMarker(m) && m->ml_Position == position) return true;
  }
  return false;
}

}  // namespace

int FindStartMarkersForAllObjects(ProjektInfo* arrangement, int /*flags*/) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) return 0;
  // The objects first: setting markers changes no object, but the scan of
  // one must not see the list it walks change under it.
  std::vector<const PlayListEntry*> objects;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      objects.push_back(o);
    }
  }
  int set = 0;
  SilenceScan scan;
  scan.cdMarkers = true;
  for (const PlayListEntry* o : objects) {
    if (!TrackStartAt(arrangement, o->ple_StartZeit) && AddCdMarker(arrangement, o->ple_StartZeit, 0, "") != nullptr) {
      ++set;
    }
    ProjektInfo* wave = o->ple_SI != nullptr ? FindProjektOfSample(o->ple_SI) : nullptr;
    const SampleInfo* first = wave != nullptr ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
    // Without an overview, or shorter than one overview value, the object
    // has no pause to find; the scan would only ask for a range.
    if (first == nullptr || first->si_Peak == nullptr || first->si_Peak->si_Size == 0) continue;
    if (o->ple_EndZeit - o->ple_StartZeit < 128) continue;
    set += MarkersOnSilence(wave, arrangement, o, scan);
  }
  SortMarkersAndNumberCdTracks(arrangement);
  return set;
}

void InstallWizardStartMarkers() {
  GetLoudnessHooks().findStartMarkers = [](ProjektInfo* arrangement) {
    (void)FindStartMarkersForAllObjects(arrangement, 0);
  };
}

}  // namespace rx
