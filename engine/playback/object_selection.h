#pragma once
// What the objects of an arrangement select and redraw: the source range an
// object plays, marked in its wave project; an object's span or a marker's
// position as the project's range; and the redraw of the tracks whose
// objects changed. User-interface thread.
#include <functional>

#include "engine/core/records.h"

namespace rx {

// Selections. The range of the source wave project becomes the span the
// object plays of it (folded into the loop of a looping object, in source
// samples), or a marker entry's own span; the project becomes the active
// one, play restarts there and the entry is remembered as its source
// object. A wave project shown as an arrangement marks it in that
// arrangement. Nothing for no project.
void SetRangeFromObjectSource(ProjektInfo* sourceProject, PlayListEntry* entry);
// The range becomes [start, effective end] of the object (all tracks when
// the range had none) with the object's value range.
void SelectObjectSpan(ProjektInfo* project, const PlayListEntry* object);
// The cursor goes to the marker, play restarts there, the project becomes
// the active one and the marker its current marker. Refused while a
// recording plays, except for a punch recording of an arrangement whose
// inputs are not monitored.
void JumpToMarker(ProjektInfo* project, MarkerListEntry* marker);

// Redraw. The arrangement view installs the redraw of one track's lanes in
// every pane that shows it, and the refresh of the track views; empty
// without an arrangement window.
struct ObjectDisplayHooks {
  std::function<void(ProjektInfo*, int track)> redrawTrack;
  std::function<void(ProjektInfo*)> refreshTrackViews;
};
ObjectDisplayHooks& GetObjectDisplayHooks();
// An arrangement object changed: its effective end follows its end and its
// track is drawn afresh. Nothing for a wave project.
void InvalidateObjectDisplay(ProjektInfo* project, PlayListEntry* object);
// Redraws tracks a and b (after an object moved from one to the other).
void RedrawTwoTracks(ProjektInfo* project, int trackA, int trackB);

}  // namespace rx
