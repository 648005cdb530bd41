/*
 * Decides whether an edit may go ahead and moves the objects behind it. The limit checks show a
 * message and return 0 when a count is too high, AskLockedObjects settles what happens to locked
 * objects in the way, and MayMoveFollowingObjects tells whether later objects move along.
 * MoveFollowingObjects does the shift without calling these checks, so asking first is up to the
 * caller.
 */
#include "engine/edit/object_rules.h"

#include <cstdio>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/edit_mode.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/object_positions.h"
#include "engine/services/settings_flags.h"
#include "engine/services/strings.h"
#include "engine/services/view_edits.h"
#include "engine/core/requesters.h"

namespace rx {

int CheckTrackCountLimit(int count) {
  if (count <= kMaxArrangementTracks) return 1;
  ShowMessageText(ResString(kTrackLimitMessage, "\"%v\" supports 2 Stereo Tracks only!").c_str(), 0);
  return 0;
}

int CheckBusCountLimit(int count, uint32_t kind) {
  const bool submix = (kind & kBusSubmix) != 0;
  const int limit = submix ? kMaxSubmixBusses : kMaxAuxBusses;
  if (count <= limit) return 1;
  const std::string format =
      submix ? ResString(kSubmixLimitMessage, "This program allows only a maximal number of %d Submix Busses.")
             : ResString(kAuxLimitMessage, "This program allows only a maximal number of %d AUX Busses.");
  char text[512];
  // The format comes from the string resources; a text longer than the buffer is cut off, not
  // written past its end.
  std::snprintf(text, sizeof text, format.c_str(), limit);
  ShowMessageText(text, 0);
  return 0;
}

int AskLockedObjects(ProjektInfo* project, int firstTrack, int lastTrack, int64_t position, uint32_t /*flags*/) {
  if (project == nullptr) return kLockedNone;
  bool inTheWay = false;
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t && !inTheWay; t = ListNextAs(t), ++index) {
    // A negative firstTrack takes in all tracks, and lastTrack is then ignored.
    if (firstTrack >= 0 && (index < firstTrack || index > lastTrack)) continue;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject && IsObjectMoveLocked(o) != 0 && o->ple_StartZeit >= position) {
        inTheWay = true;
        break;
      }
    }
  }
  if (!inTheWay) return kLockedNone;
  // With this setting the user is not asked and locked objects stay in place.
  if (SettingsFlag(8, kFlags8KeepLockedUnasked)) return kLockedKeep;
  CFourReq ask(kLockedObjectsQuestion, "Do not move.", "Ignore lock status", "Keep locked objects in place",
               ResString(21248, "Cancel"), 0);
  const int answer = ask.DoModal();
  // Other answers are returned as they are, so the order of the buttons has to agree with the
  // kLocked codes.
  return answer == 0 ? kLockedCancel : answer;
}

int MayMoveFollowingObjects(const ProjektInfo* arrangement, const PlayListEntry* object) {
  if (arrangement == nullptr) return 0;
  // A wave view goes by the object's own lock and does not consult the edit mode; no object counts
  // as not locked.
  if (arrangement->pi_Flags & kPiWaveView) return object == nullptr || !(object->ple_Flags & kObjFlagLocked);
  return GetEditMode(arrangement) != kEditModeNoRipple;
}

void MoveFollowingObjects(ProjektInfo* arrangement, PlayListEntry* object, int64_t difference, int64_t position,
                          uint32_t flags) {
  if (arrangement == nullptr || difference == 0) return;
  // Stays null when all tracks shall move. Otherwise it is the object's track, or the first track
  // when the object is null or not found.
  SampleInfo* only = nullptr;
  if (!(flags & kMoveFollowingAllTracks)) {
    int32_t index = 0;
    if (object != nullptr && LocateObjectInProject(arrangement, object, &index) != nullptr) {
      only = ListFirstAs<SampleInfo>(&arrangement->pi_Samples);
      for (int32_t i = 0; i < index && only != nullptr; ++i) only = ListNextAs(only);
    } else {
      only = ListFirstAs<SampleInfo>(&arrangement->pi_Samples);
    }
  }
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
    if (only != nullptr && t != only) continue;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o == object || o->ple_Kind != kEntryObject || o->ple_StartZeit < position) continue;
      // Locked objects stay put while their neighbours move, so the list order can change.
      if (IsObjectLockedInPlace(o)) continue;
      ShiftObject(o, difference);
    }
    // Sorted after the walk, because reordering during it could skip objects or shift them twice.
    SortTrackObjects(0, t);
  }
  // The markers follow even when only one track moved. At position 1000 a difference of 200
  // inserts 1000 to 1200, and one of -200 removes 800 to 1000.
  if (difference > 0) {
    AdjustCdMarkersForInsert(arrangement, position, position + difference, 0);
  } else {
    AdjustCdMarkersForRemoval(arrangement, position + difference, position, 0);
  }
}

}  // namespace rx
