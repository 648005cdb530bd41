#pragma once
// Markers that travel with objects: copied from an arrangement into the
// wave project an object plays (placed in source positions), and from the
// source back into the arrangement over the object. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kCmdMarkersToSources = 39741;
inline constexpr int kCmdMarkersFromSources = 39742;
inline constexpr int kCreateMarkerTextId = 574;
inline constexpr const char* kCreateMarkerText = "Create Marker";

// Copies the markers of one object: `toSource` the arrangement's markers
// inside [start, end) into the source from the object's source start on,
// scaled by the speed; otherwise the source's markers inside the object's
// source span into the arrangement from the object's start. The number
// copied (0 for an object without a source).
int CopyObjectMarkers(ProjektInfo* project, const PlayListEntry* object, int toSource);
// The commands: every selected object of an arrangement (not a single-file
// view) with a source. 1 when a marker was copied; markers copied into the
// arrangement count a change, renumber the CD markers and take the undo
// step "Create Marker".
int CopyMarkersWithObjects(ProjektInfo* project, int toSource);

}  // namespace rx
