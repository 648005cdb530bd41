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

// A marker of that name at `position`, placed after the markers at or
// before it; a marker of the same kind and name (or without one) already
// there is returned instead. Null without a project or memory.
MarkerListEntry* AddNamedMarker(ProjektInfo* project, const char* name, int64_t position);
// Deletes the first marker of that name at `position`; whether one went.
bool DeleteNamedMarkerAt(ProjektInfo* project, const char* name, int64_t position);
// Deletes every marker of that name; how many went.
int DeleteNamedMarkers(ProjektInfo* project, const char* name);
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
