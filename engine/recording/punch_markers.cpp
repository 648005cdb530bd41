/*
 * Keeps an arrangement's punch points as markers in the project's position-sorted list, the points
 * known by type bits and the candidates by name alone. Setting a point chooses a position, removes
 * an opposite point that would lie on the wrong side, then moves or creates the marker. Applying a
 * punch range feeds candidates, or else the selected range, through that same path. Insertion
 * keeps the list sorted, and the candidate search depends on that order.
 */
#include "engine/recording/punch_markers.h"

#include <strings.h>

#include <cstdio>

#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/playback/play_project.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"

namespace rx {

namespace {

// While this is null, the record position is reported as -1.
int64_t (*gRecordPositionProbe)(ProjektInfo*) = nullptr;

bool NameIs(const MarkerListEntry* m, const char* name) { return m->ml_Name && strcasecmp(m->ml_Name, name) == 0; }

void DeleteMarker(ProjektInfo* p, MarkerListEntry* m) {
  ListRemove(&m->node, &p->pi_MarkerCount[0], -1);
  FreeMarkerListEntry(m);
}

// Passes every entry at the same or a lower position, so a marker at an occupied position lands
// behind those already there. The predecessor stays null when the list is empty or starts later.
void InsertSorted(ProjektInfo* p, MarkerListEntry* m) {
  MarkerListEntry* before = nullptr;
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); e && e->ml_Position <= m->ml_Position;
       e = ListNextAs(e)) {
    before = e;
  }
  ListInsert(&p->pi_Markers[0], &m->node, before ? &before->node : nullptr, &p->pi_MarkerCount[0], -1);
}

MarkerListEntry* NewNamedMarker(ProjektInfo* p, int64_t position, const char* name) {
  MarkerListEntry* m = CreateMarkerListEntry();
  if (m == nullptr) return nullptr;
  m->ml_Kind = kEntryMarker;
  m->ml_Position = m->ml_End = position;
  m->ml_StartChannel = m->ml_EndChannel = -1;
  SetMarkerName(m, name);
  InsertSorted(p, m);
  return m;
}

// No undo step is made while a recording runs.
void UndoStep(ProjektInfo* p, int text) {
  if (!IsRecordingRunning()) CreateUndoProjekt(p, text, 0, 0, 0);
}

}  // namespace

MarkerListEntry* NewCursorEntry(ProjektInfo* project, int64_t position, const char* name, uint32_t flags) {
  if (project == nullptr) return nullptr;
  MarkerListEntry* m = NewNamedMarker(project, position, name);
  if (m != nullptr) m->ml_Flags |= flags;
  return m;
}

std::atomic<uint32_t>& PunchState() {
  static std::atomic<uint32_t> word{0};
  return word;
}

PunchSettings& GetPunchSettings() {
  static PunchSettings s;
  return s;
}

void SetRecordPositionProbe(int64_t (*probe)(ProjektInfo*)) { gRecordPositionProbe = probe; }

int64_t GetRecordPositionOfProjekt(ProjektInfo* project) {
  return gRecordPositionProbe ? gRecordPositionProbe(project) : -1;
}

// Answers the first match in list order; a mask of several bits matches a marker that has any of
// them.
MarkerListEntry* FindMarkerByType(ProjektInfo* project, uint32_t mask) {
  if (project == nullptr) return nullptr;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m->ml_TypeBits & mask) return m;
  }
  return nullptr;
}

void OrderPunchMarkers(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return;
  MarkerListEntry* in = FindMarkerByType(project, kMarkerPunchIn);
  MarkerListEntry* out = FindMarkerByType(project, kMarkerPunchOut);
  if (in == nullptr || out == nullptr || in->ml_Position <= out->ml_Position) return;
  // The markers swap roles, not positions, so the list stays sorted without moving an entry: PI at
  // 900 and PO at 400 become PI at 400 and PO at 900.
  SetMarkerName(in, "PO");
  in->ml_TypeBits = (in->ml_TypeBits & ~kMarkerPunchIn) | kMarkerPunchOut;
  SetMarkerName(out, "PI");
  out->ml_TypeBits = (out->ml_TypeBits & ~kMarkerPunchOut) | kMarkerPunchIn;
}

MarkerListEntry* SetPunchMarker(ProjektInfo* project, int which, int64_t position) {
  if (project == nullptr) return nullptr;
  const bool playing = GetPlaybackProject() == project && IsPlaybackRunning();
  // Candidates are simply added, however many exist, and touch no punch point. If both bits are
  // given, the punch-out name wins.
  if (which & 0xC) {
    if (position < 0) {
      // The smaller edge is taken, so a range drawn backwards gives its left end too.
      position = std::min(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
      if (playing) position = GetPlayPosition(project, 0);
    }
    MarkerListEntry* m = NewNamedMarker(project, position, (which & 8) ? "Punch Out+" : "Punch In+");
    UndoStep(project, kTextCreatePunchMarker);
    return m;
  }
  if (position < 0) {
    if (playing) {
      const PunchSettings& set = GetPunchSettings();
      // Half the crossfade in samples: 10 ms at 48000 Hz is 480, so 240. A punch-in moves later by
      // that much, a punch-out earlier.
      int64_t shift = set.crossfade ? static_cast<int64_t>(project->pi_Rate * set.crossfadeMs * 0.001) / 2 : 0;
      shift = which == 1 ? shift : which == 2 ? -shift : 0;
      if (IsRecordingRunning()) {
        const int64_t rec = GetRecordPositionOfProjekt(project);
        // Without a record position, it gives up before any marker has changed.
        if (rec < 0) return nullptr;
        position = rec + shift;
      } else {
        position = GetPlayPosition(project, 0) + shift;
      }
    } else {
      position = which == 1 ? project->pi_RangeInfo.ri_Left : project->pi_RangeInfo.ri_Right;
    }
  }
  if (which == 1) {
    // A punch-out at or before the new punch-in would leave an empty or reversed span, so it is
    // deleted; the branch below mirrors this.
    if (MarkerListEntry* out = FindMarkerByType(project, kMarkerPunchOut); out && out->ml_Position <= position) {
      DeleteMarker(project, out);
    }
  } else if (which == 2) {
    if (MarkerListEntry* in = FindMarkerByType(project, kMarkerPunchIn); in && in->ml_Position >= position) {
      DeleteMarker(project, in);
    }
  } else {
    return nullptr;
  }
  const uint32_t type = which == 1 ? kMarkerPunchIn : kMarkerPunchOut;
  MarkerListEntry* m = FindMarkerByType(project, type);
  if (m != nullptr) {
    m->ml_Position = m->ml_End = position;
    // The new position can break the sort order, so the entry is taken out and inserted again.
    ListRemove(&m->node, &project->pi_MarkerCount[0], -1);
    InsertSorted(project, m);
  } else {
    m = NewNamedMarker(project, position, which == 1 ? "PI" : "PO");
    if (m != nullptr) m->ml_TypeBits |= type;
  }
  OrderPunchMarkers(project);
  if (GetPunchSettings().punchRecording && IsRecordingRunning() && playing && !(PunchState().load() & 0x1)) {
    // Atomic changes to bit 0x40 alone keep the word's other bits intact when another thread
    // updates them.
    if (which == 1) PunchState().fetch_or(0x40);
    else PunchState().fetch_and(~0x40u);
  }
  UndoStep(project, kTextCreatePunchMarker);
  return m;
}

int RemovePunchMarkers(ProjektInfo* project, int which) {
  if (project == nullptr) return 0;
  int removed = 0;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m;) {
    // Fetched first, because a hit frees the entry.
    MarkerListEntry* next = ListNextAs(m);
    // Shifting by 13 brings 0x2000 to bit 1 and 0x4000 to bit 2, the same values as in the
    // argument.
    const bool hit = ((which & 3) & (m->ml_TypeBits >> 13)) != 0 || ((which & 4) && NameIs(m, "Punch In+")) ||
                     ((which & 8) && NameIs(m, "Punch Out+"));
    if (hit) {
      DeleteMarker(project, m);
      ++removed;
      // A request for one punch point ends at its first match; combined masks and candidates go
      // through the whole list.
      if (which == 1 || which == 2) break;
    }
    m = next;
  }
  if (removed == 0) return 0;
  UndoStep(project, kTextErasePunchMarker);
  return removed;
}

void ApplyPunchRange(ProjektInfo* project, int64_t start) {
  if (project == nullptr) return;
  MarkerListEntry* inCand = nullptr;
  MarkerListEntry* outCand = nullptr;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m->ml_Position < start) continue;
    // A punch-in at or after the start that comes before any candidate ends the search, so no
    // candidate is used.
    if (inCand == nullptr && (m->ml_TypeBits & kMarkerPunchIn)) break;
    // A punch-out candidate counts only once a punch-in candidate has been found before it.
    if (inCand == nullptr && NameIs(m, "Punch In+")) {
      inCand = m;
    } else if (inCand != nullptr && NameIs(m, "Punch Out+")) {
      outCand = m;
      break;
    }
  }
  // Positions first: setting a punch point can delete markers.
  const int64_t inPos = inCand ? inCand->ml_Position : -1;
  const int64_t outPos = outCand ? outCand->ml_Position : -1;
  if (inCand) SetPunchMarker(project, 1, inPos);
  if (outCand) SetPunchMarker(project, 2, outPos);
  const RangeInfo& r = project->pi_RangeInfo;
  // An empty range, or the setting, leaves the markers as they are now.
  if (r.ri_Right <= r.ri_Left || GetPunchSettings().noPunchMarkerOnRange) return;
  const MarkerListEntry* p = FindMarkerByType(project, kMarkerPunchIn);
  const MarkerListEntry* o = FindMarkerByType(project, kMarkerPunchOut);
  bool keep = false;
  // The markers stay if their span touches the range; a missing one leaves its side open. PI 100
  // and PO 300 stay for the range 200 to 400, but not for 500 to 600.
  if (p && o) keep = p->ml_Position <= r.ri_Right && o->ml_Position >= r.ri_Left;
  else if (p) keep = p->ml_Position <= r.ri_Right;
  else if (o) keep = o->ml_Position >= r.ri_Left;
  if (!keep) {
    // Punch-in goes first: at 500 it deletes the old PO at 300, and the next call creates one at
    // 600.
    SetPunchMarker(project, 1, r.ri_Left);
    SetPunchMarker(project, 2, r.ri_Right);
  }
}

}  // namespace rx
