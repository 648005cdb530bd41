/*
 * Maps the CD marker command ids to edits of the project's marker list. RunCdMarkerCommand wraps
 * SetCdMarkerAt or RemoveCdMarkers in RunMarkerStep, which adds the undo step and the redraw;
 * called directly, those two change the list and the change count but do neither.
 */
#include "shell/document/cd_marker_commands.h"

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/marker_list.h"
#include "engine/services/cd_markers.h"

namespace rx {

namespace {

constexpr uint32_t kCmdTrackMarker = 33150, kCmdSubIndexMarker = 33151, kCmdPauseMarker = 33160,
                   kCmdRemoveCdMarkers = 33157;
constexpr uint32_t kCdKinds = kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause | kMarkerCdOther;
constexpr ArrStepText kCreateMarkerStep{574, "Create Marker"};
constexpr ArrStepText kEraseMarkerStep{573, "Erase Marker"};

// Types other than 1 and 2 count as a track start.
uint32_t TypeBits(int type) {
  return type == 1 ? kMarkerCdSubIndex : type == 2 ? kMarkerCdPause : kMarkerCdTrackStart;
}

int CountCdMarkers(const ProjektInfo* p) {
  int n = 0;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    n += (m->ml_TypeBits & kCdKinds) != 0 ? 1 : 0;
  }
  return n;
}

}  // namespace

// The project must not be null. `change` has to return 0 exactly when it left the markers alone,
// because that result decides whether a step is committed and the window redrawn.
int RunMarkerStep(ProjektInfo* p, ArrStepText text, const std::function<int()>& change) {
  if (p->pi_Kind != kProjektVirtual) {
    const int done = change();
    if (done) RedrawArrangement(p);
    return done;
  }
  ArrangementEditStep step;
  // Begun before `change` runs, so the step can hold the markers as they were.
  if (!step.BeginWithMarkers(p)) return 0;
  if (!change()) return 0;  // the step ends unused, the state is unchanged
  (void)step.Commit(text);
  RedrawArrangement(p);
  return 1;
}

int RemoveCdMarkers(ProjektInfo* p) {
  if (p == nullptr) return 0;
  int removed = 0;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m;) {
    // Fetched first, because m cannot be followed once it is deleted.
    MarkerListEntry* next = ListNextAs(m);
    if ((m->ml_TypeBits & kCdKinds) != 0) {
      DeleteMarker(p, m, 0);
      ++removed;
    }
    m = next;
  }
  if (removed > 0) ++p->pi_ChangeCount;
  return removed;
}

MarkerListEntry* SetCdMarkerAt(ProjektInfo* p, int type, int64_t position) {
  if (p == nullptr || p->pi_Rate <= 0) return nullptr;
  // Aligned before the duplicate test, so two cursor positions within one CD frame count as the
  // same place. Negative positions become 0.
  const int64_t at = AlignToCdFrame(p, position < 0 ? 0 : position, false);
  const uint32_t bits = TypeBits(type);
  bool anyTrack = false;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    if ((m->ml_TypeBits & bits) != 0 && m->ml_Position == at) return nullptr;
    anyTrack = anyTrack || (m->ml_TypeBits & kMarkerCdTrackStart) != 0;
  }
  // A disc's first track starts at its beginning: a first track start set
  // later than 4 s gets one at 0 before it.
  if (bits == kMarkerCdTrackStart && !anyTrack && at * 1000 / p->pi_Rate > kCdTrackMinDistanceMs) {
    // Whole milliseconds are compared: at 44100 Hz, sample 176400 gives 4000 and adds nothing,
    // while 180000 gives 4081 and puts a start at 0.
    if (AddCdMarker(p, 0, 0, "") == nullptr) return nullptr;
  }
  MarkerListEntry* m = AddCdMarker(p, at, type, "");
  SortMarkersAndNumberCdTracks(p);
  if (m != nullptr) ++p->pi_ChangeCount;
  return m;
}

bool IsCdMarkerCommand(uint32_t id) {
  return id == kCmdTrackMarker || id == kCmdSubIndexMarker || id == kCmdPauseMarker || id == kCmdRemoveCdMarkers;
}

bool CdMarkerCommandRule(ProjektInfo* p, uint32_t id, CCmdUI*) {
  if (id == kCmdRemoveCdMarkers) return p != nullptr && CountCdMarkers(p) > 0;
  return true;
}

int RunCdMarkerCommand(ProjektInfo* p, uint32_t id) {
  if (p == nullptr) return 0;
  if (id == kCmdRemoveCdMarkers) {
    return RunMarkerStep(p, kEraseMarkerStep, [p] { return RemoveCdMarkers(p) > 0 ? 1 : 0; });
  }
  // Any other id would end up as a track start, so callers check IsCdMarkerCommand first.
  const int type = id == kCmdSubIndexMarker ? 1 : id == kCmdPauseMarker ? 2 : 0;
  return RunMarkerStep(p, kCreateMarkerStep,
                    [p, type] { return SetCdMarkerAt(p, type, p->pi_RangeInfo.ri_Left) != nullptr ? 1 : 0; });
}

}  // namespace rx
