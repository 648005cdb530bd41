#include "effects/beats/beat_markers.h"

#include <strings.h>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/edit/marker_list.h"

namespace {

bool IsBeat(const rx::MarkerListEntry* m) { return m->ml_Name && strcasecmp(m->ml_Name, "Beat") == 0; }

void Bounds(const rx::ProjektInfo* p, int64_t start, int64_t* end) {
  if (*end < 0) {
    *end = start;
  } else if (*end <= start) {
    *end = p->pi_Length;
  }
}

}  // namespace

rx::MarkerListEntry* AddBeatMarker(rx::ProjektInfo* project, int64_t position) {
  if (!project) return nullptr;
  rx::MarkerListEntry* m = rx::CreateMarkerListEntry();
  if (!m) return nullptr;
  m->ml_Kind = rx::kEntryMarker;
  m->ml_Position = m->ml_End = position;
  rx::SetMarkerName(m, "Beat");
  rx::InsertMarkerSorted(project, m, 0);
  return m;
}

int DeleteBeatMarkersInRange(rx::ProjektInfo* project, int64_t start, int64_t end) {
  if (!project) return 0;
  Bounds(project, start, &end);
  int n = 0;
  for (rx::MarkerListEntry* m = rx::ListFirstAs<rx::MarkerListEntry>(&project->pi_Markers[0]); m;) {
    rx::MarkerListEntry* next = rx::ListNextAs(m);
    if (IsBeat(m) && m->ml_Position >= start && m->ml_Position <= end) {
      rx::DeleteMarker(project, m, 0);
      ++n;
    }
    m = next;
  }
  return n;
}

bool SaveBeatMarkerPositions(const rx::ProjektInfo* project, std::vector<int64_t>* positions, int64_t start,
                             int64_t end) {
  if (!positions) return false;
  positions->clear();
  if (!project) return false;
  Bounds(project, start, &end);
  for (const rx::MarkerListEntry* m = rx::ListFirstAs<rx::MarkerListEntry>(&project->pi_Markers[0]); m;
       m = rx::ListNextAs(m))
    if (IsBeat(m) && m->ml_Position >= start && m->ml_Position <= end) positions->push_back(m->ml_Position);
  return !positions->empty();
}

void RestoreBeatMarkerPositions(rx::ProjektInfo* project, const std::vector<int64_t>& positions, int64_t start,
                                int64_t end) {
  if (!project) return;
  Bounds(project, start, &end);
  (void)DeleteBeatMarkersInRange(project, start, end);
  for (int64_t p : positions)
    if (p >= start && p <= end) (void)AddBeatMarker(project, p);
}

bool FlagBeatMarkerAt(rx::ProjektInfo* project, int64_t position) {
  if (!project) return false;
  for (rx::MarkerListEntry* m = rx::ListFirstAs<rx::MarkerListEntry>(&project->pi_Markers[0]); m; m = rx::ListNextAs(m))
    if (IsBeat(m) && m->ml_Position == position) {
      m->ml_Flags |= 0x800;
      return true;
    }
  return false;
}
