/*
 * Turns an object or a marker into a project's range and redraws the tracks whose objects changed.
 * The three selecting functions copy pi_RangeInfo, overwrite the fields they decide and hand the
 * copy to ApplyRangeSelection, so a field they leave alone keeps its previous value.
 * SetRangeFromObjectSource and JumpToMarker then restart playback, make the project the active one
 * and remember what was chosen; SelectObjectSpan stops at the range. Track redraws go through one
 * shared set of hooks that may be empty, so they are tested before each call.
 */
#include "engine/playback/object_selection.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/edit/edit_notify.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/recording/record_state.h"
#include "engine/services/effproc_playglobals.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"
#include "engine/project/ranges.h"

namespace rx {

namespace {

constexpr uint16_t kMarkersJumpedTo = 21;

// A range without tracks spans all of them.
void AllTracksWhenNone(const ProjektInfo* project, RangeInfo* r) {
  // Both ends must be -1 to count as no tracks. With pi_Mode 8 the range becomes 0 to 7.
  if (r->ri_StartChannel == -1 && r->ri_EndChannel == -1) {
    r->ri_StartChannel = 0;
    r->ri_EndChannel = project->pi_Mode - 1;
  }
}

void ValueRangeOfFirstTrack(const ProjektInfo* project, RangeInfo* r) {
  // Without a first track the value range already in r stays.
  if (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples)) {
    r->ri_Top = t->si_MaxValue;
    r->ri_Bottom = t->si_MinValue;
  }
}

// The part of the source an object plays, in source time: a looping
// object's window folded into the first pass of its loop.
void PlayedSourceSpan(const PlayListEntry* o, int64_t* left, int64_t* right) {
  int64_t in = o->ple_SourceOffset, out = o->ple_SourceEnd;
  const int64_t loopStart = o->ple_LoopStart;
  const int64_t loop = static_cast<int32_t>(o->ple_LoopEnd - o->ple_LoopStart);
  // A loop of zero or negative length counts as no loop, which also keeps the modulo below from
  // dividing by zero.
  if ((o->ple_Flags & kObjectLoop) != 0 && loop > 0) {
    // With a loop from 1000 to 1400, an in point of 1900 lies 900 past the loop start and 900 %
    // 400 = 100, so it folds to 1100. An out point of 2100 is at least one whole loop on and
    // becomes 1400, so the span is 1100 to 1400.
    if (in > loopStart) in = loopStart + (in - loopStart) % loop;
    if (out - loopStart >= loop) out = o->ple_LoopEnd;
    else if (out > loopStart) out = loopStart + (out - loopStart) % loop;
  }
  *left = std::min(in, out);
  *right = std::max(in, out);
}

void MakeActive(ProjektInfo* project) {
  if (SysBase != nullptr) SysBase->sb_CurrentProjekt = project;
}

}  // namespace

void SetRangeFromObjectSource(ProjektInfo* sourceProject, PlayListEntry* entry) {
  ProjektInfo* p = sourceProject;
  if (p == nullptr || entry == nullptr) return;
  if (p->pi_Kind == kProjektWave && (p->pi_Flags & periphery::kPiShownAsView) != 0) {
    p = periphery::FindVipForWaveProjekt(p);
    if (p == nullptr) return;
  }
  RangeInfo r = p->pi_RangeInfo;
  const bool marker = entry->ple_Kind != kEntryObject;
  if (marker) {
    r.ri_Left = entry->ple_StartZeit;
    r.ri_Right = entry->ple_EndZeit;
  } else {
    int64_t left = 0, right = 0;
    PlayedSourceSpan(entry, &left, &right);
    const double speed = entry->ple_Stretch;
    // Source time times speed gives source samples: 1100 to 1400 at speed 0.5 becomes 550 to 700,
    // with any fraction cut off.
    r.ri_Left = static_cast<int64_t>(static_cast<double>(left) * speed);
    r.ri_Right = static_cast<int64_t>(static_cast<double>(right) * speed);
  }
  AllTracksWhenNone(p, &r);
  if (marker) {
    ValueRangeOfFirstTrack(p, &r);
  } else {
    r.ri_Top = entry->ple_RangeHigh;
    r.ri_Bottom = entry->ple_RangeLow;
  }
  ApplyRangeSelection(p, r, 1);
  RestartPlaybackAtCursor(p, 0);
  MakeActive(p);
  // Only the pointer is kept; the entry still belongs to its list.
  p->pi_CurrentSourceObject = entry;
}

void SelectObjectSpan(ProjektInfo* project, const PlayListEntry* object) {
  if (project == nullptr || object == nullptr) return;
  RangeInfo r = project->pi_RangeInfo;
  r.ri_Left = object->ple_StartZeit;
  r.ri_Right = GetObjectPosition(object, kObjEnd | kObjectEffective, kSpaceProject);
  AllTracksWhenNone(project, &r);
  r.ri_Top = object->ple_RangeHigh;
  r.ri_Bottom = object->ple_RangeLow;
  ApplyRangeSelection(project, r, 1);
}

void JumpToMarker(ProjektInfo* project, MarkerListEntry* marker) {
  if (project == nullptr || marker == nullptr) return;
  if (IsPlaybackRunning() && IsRecordingRunning()) {
    // A punch recording of an arrangement may move on while its inputs are
    // not heard; any other recording stays where it records.
    const bool punchArrangement = project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) == 0 &&
                                  (GetTransportSettings().flags & 0x4) != 0 && !IsInputMonitoringOn(project);
    if (!punchArrangement) return;
  }
  RangeInfo r = project->pi_RangeInfo;
  // Equal ends make an empty range, which is how the cursor is placed. The channels go to -1 here
  // and are not widened to all tracks.
  r.ri_Left = r.ri_Right = marker->ml_Position;
  r.ri_StartChannel = r.ri_EndChannel = -1;
  ApplyRangeSelection(project, r, 1);
  RestartPlaybackAtCursor(project, 0);
  MakeActive(project);
  project->pi_CurrentMarker = marker;
  NotifyMarkersChanged(project, marker, kMarkersJumpedTo);
}

ObjectDisplayHooks& GetObjectDisplayHooks() {
  static ObjectDisplayHooks hooks;
  return hooks;
}

void InvalidateObjectDisplay(ProjektInfo* project, PlayListEntry* object) {
  if (project == nullptr || object == nullptr || project->pi_Kind != kProjektVirtual) return;
  int32_t track = -1;
  // An object that is on none of the project's tracks is left untouched, its effective end
  // included.
  if (LocateObjectInProject(project, object, &track) == nullptr) return;
  // Set before the hooks run, so that whatever they read already has the new end.
  object->ple_EffEndZeit = object->ple_EndZeit;
  const ObjectDisplayHooks& hooks = GetObjectDisplayHooks();
  if (hooks.redrawTrack) hooks.redrawTrack(project, track);
  if (hooks.refreshTrackViews) hooks.refreshTrackViews(project);
  RedrawProjectTracks(project, 0, 1);
}

void RedrawTwoTracks(ProjektInfo* project, int trackA, int trackB) {
  const ObjectDisplayHooks& hooks = GetObjectDisplayHooks();
  if (project == nullptr || !hooks.redrawTrack) return;
  for (int t : {trackA, trackB}) {
    // An index outside the project is skipped, so a caller may pass -1 for a track it does not
    // have.
    if (t >= 0 && t < project->pi_Mode) hooks.redrawTrack(project, t);
  }
}

}  // namespace rx
