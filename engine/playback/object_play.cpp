/*
 * Limits a play to certain objects by marking the state words of the others, then sets the
 * project's range or cursor and its play mode and hands over to the transport. The marks go on
 * before the transport is called, and they are taken off again when the start fails. While a play
 * is running, a new request returns before it touches the marks or the range.
 */
#include "engine/playback/object_play.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"

namespace rx {

bool SetObjectPlayMarks(ProjektInfo* project, uint32_t mode, uint32_t bitsFlag1, uint32_t bitsFlag2,
                        PlayListEntry* object) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return false;
  // Bit 8 only asks for the track bit and is no mark itself: mode 0x4008 puts 0x4000 on the
  // objects left out.
  const uint32_t mark = mode & ~0x8u;
  bool changed = false;
  auto set = [&changed](uint32_t& word, uint32_t value) {
    if (word != value) changed = true;
    word = value;
  };
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (mark == 0 && bitsFlag1 == 0 && bitsFlag2 == 0) set(t->si_PlayState, t->si_PlayState & ~kTrackPlaysObject);
    bool holdsSelected = false, holdsObject = false;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      // The old marks come off before the new ones go on, so a second call replaces the first
      // choice instead of adding to it.
      uint32_t state = o->ple_State & ~kObjectPlayMarks;
      if (object != nullptr) {
        if (o == object) holdsObject = true;
        else state |= mark;
      } else {
        if ((o->ple_Flags & kObjectSelected) != 0) holdsSelected = true;
        else state |= mark;
        if ((o->ple_Flags & 0x2) != 0) state |= bitsFlag2;
        if ((o->ple_Flags & 0x1) != 0) state |= bitsFlag1;
      }
      set(o->ple_State, state);
    }
    if (holdsObject || (object == nullptr && (mode & 0x8) != 0 && holdsSelected)) {
      set(t->si_PlayState, t->si_PlayState | kTrackPlaysObject);
    }
  }
  return changed;
}

int PlaySelectedObject(ProjektInfo* project, PlayListEntry* object, int mode) {
  if (project == nullptr || Playback().playing.load() != 0) return 0;
  int64_t spanStart, spanEnd;
  if (object != nullptr) {
    spanStart = object->ple_StartZeit;
    spanEnd = object->ple_EndZeit;
  } else {
    const PlayListEntry* first = FindEarliestSelectedObject(project);
    const PlayListEntry* last = FindLatestEndingSelectedObject(project);
    if (first == nullptr || last == nullptr) return 0;
    spanStart = first->ple_StartZeit;
    spanEnd = last->ple_EndZeit;
  }
  SetObjectPlayMarks(project, 0x4008, 0, 0, object);
  if (mode < 0) mode = (project->pi_PlayMode & 0x8) != 0 ? 0 : 1;
  RangeInfo& r = project->pi_RangeInfo;
  auto inside = [spanStart, spanEnd](int64_t at) { return at >= spanStart && at <= spanEnd; };
  if (mode != 0) {
    project->pi_PlayMode = 0;
    const bool rangeInside = r.ri_Left != r.ri_Right && inside(r.ri_Left) && inside(r.ri_Right);
    // With a rate of 44100, a span end of 50000 and a range start of 1000, the range end becomes
    // 89200; a span end beyond that would be used itself.
    if (!rangeInside && inside(r.ri_Left)) {
      // A range that only starts on the objects plays at least two seconds.
      r.ri_Right = std::max(spanEnd, r.ri_Left + 2 * static_cast<int64_t>(project->pi_Rate));
    }
  } else {
    if (!inside(r.ri_Left)) r.ri_Left = r.ri_Right = spanStart;
    project->pi_PlayMode = 8;
  }
  if (!PreLoadPlay(project, 1.0, 1) || StartPreLoadedPlay(project, 0) == 0) {
    // Nothing plays: no object may stay left out of the next play.
    SetObjectPlayMarks(project, 0, 0, 0, nullptr);
    return 0;
  }
  return 1;
}

}  // namespace rx
