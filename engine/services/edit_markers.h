#pragma once
// Named markers of a project as the editing commands place and take them:
// markers are found by name and position, kept in position order, and the
// marker manager is told once a command has changed them. UI thread.
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "engine/core/records.h"

namespace rx {

// Names keep at most this many characters.
inline constexpr int kNamedMarkerChars = 49;

// Position -1 of the calls below: the play position while the project
// plays, else the range start.
inline constexpr int64_t kAtPlayPosition = -1;

// The number of markers of list 0 with exactly that name; with a limit
// above 0 counting stops there.
[[nodiscard]] int CountMarkersNamed(const ProjektInfo* project, const char* name, int limit);
// A marker of that name at `position`, placed after the markers at or
// before it; a marker of the same kind and name (or without one) already
// there is returned instead. With an object the position must lie inside
// its span [start, end]. An arrangement (not a single-file view) counts a
// change; `redraw` tells the marker displays. Null without a project, for a
// position outside the object, or without memory.
MarkerListEntry* AddNamedMarker(ProjektInfo* project, const char* name, int64_t position,
                                const PlayListEntry* object = nullptr, int redraw = 0);
// Deletes the first marker of that name at `position` that is no CD marker
// (none when the object is given and the position lies outside it);
// whether one went.
bool DeleteNamedMarkerAt(ProjektInfo* project, const char* name, int64_t position,
                         const PlayListEntry* object = nullptr, int redraw = 0);
// Deletes every marker of that name (inside the object's span when one is
// given); how many went.
int DeleteNamedMarkers(ProjektInfo* project, const char* name, const PlayListEntry* object = nullptr,
                       int redraw = 0);
// The nearest marker of one of `names` strictly after (`forward`) or
// before `position`, or null.
MarkerListEntry* FindNextNamedMarker(const ProjektInfo* project, int64_t position, bool forward,
                                     std::initializer_list<const char*> names);

// Tells those that follow a project's markers (the marker manager, a running
// command that keeps its own view of them) that the markers changed.
void NotifyMarkersChanged(ProjektInfo* project);
// Hooks are kept for the program run, called in the order added.
void AddMarkersChangedHook(std::function<void(ProjektInfo*)> hook);

}  // namespace rx
