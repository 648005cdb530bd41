#pragma once
// Objects placed by hand for the tests of the edits that work on an
// arrangement's objects.
#include <cstdint>
#include <vector>

#include "engine/core/lists.h"
#include "engine/import/sampledata.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/project_io.h"

namespace rx::edittest {

// An object on `track` at `at` that plays [from, to) of the wave's first
// track, selected unless asked otherwise.
inline PlayListEntry* PlaceObject(ProjektInfo* vip, ProjektInfo* wave, int track, int64_t at, int64_t from,
                                  int64_t to, bool selected = true) {
  SetActiveProject(wave);  // objects are made of the active wave
  SampleInfo* t = nullptr;
  PlayListEntry* o = InsertObjectAtFreePlace(vip, at, track, 0, 0, 0, "o", 0, &t);
  if (o == nullptr) return nullptr;
  o->ple_SI = GetProjektSample(wave, 0);
  o->ple_PI = wave;
  o->ple_SourceOffset = from;
  o->ple_SourceEnd = to;
  o->ple_StartZeit = at;
  o->ple_EndZeit = at + (to - from);
  if (selected) o->ple_Flags |= kObjectSelected;
  return o;
}

// The objects of one track, or of every track for -1.
inline std::vector<PlayListEntry*> TrackObjects(ProjektInfo* vip, int track = -1) {
  std::vector<PlayListEntry*> out;
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t), ++index) {
    if (track >= 0 && index != track) continue;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) out.push_back(o);
  }
  return out;
}

}  // namespace rx::edittest
