#pragma once
// The CD layout's edits of a project's material: a track cut out with its
// audio. User-interface thread.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"

namespace rx {

// Widens [*start, *end) to the object borders that lie within one second
// of its ends, marks it over all tracks and cuts it out (the range
// command's undo step with it). The length removed, 0 when nothing was
// (the marked range is put back then); *start and *end hold the span used.
int64_t DeleteCdTrack(ProjektInfo* project, int64_t* start, int64_t* end);

// Moves the material of [from, to) to `destination`, which lies at or
// before `from` or at or after `to`; what lay between closes up behind it.
// In an arrangement the objects of every track and the markers move;
// objects across the borders are split there first, and the caller takes
// the undo snapshot afterwards. In a wave project the samples of every
// track and the markers of list 0 move, lengths unchanged, in one range
// undo step taken here (a failure, or a stop by the user, puts the samples
// back; a failure is reported).
// False when nothing changed: a destination inside the span, a span or
// destination outside the project, or a failed or refused edit.
[[nodiscard]] bool MoveCdTrack(ProjektInfo* project, int64_t from, int64_t to, int64_t destination);

// Before the table of contents is read: the first track start becomes the
// project's CD start (0 without one), and the sub-indices and pauses that
// lie before it, which belong to no track, are deleted. The CD markers are
// renumbered. The number of markers deleted.
int NormalizeCdMarkers(ProjektInfo* project);
// Deletes every CD marker of marker list 0 (track starts, sub-indices,
// pauses and the CD end) and numbers what is left. The number deleted.
int RemoveAllCdMarkers(ProjektInfo* project);
// The track starts before the first CD end marker.
[[nodiscard]] int CountCdTrackStarts(const ProjektInfo* project);
// The entry of marker list `list` (0 or 1) at `position`, with `nearby`
// also one sample before or after it (the exact one first); else null.
[[nodiscard]] MarkerListEntry* FindMarkerAtPosition(ProjektInfo* project, int list, int64_t position, bool nearby);
// Opens or closes the CD track list of the project with the second filter
// word; the window layer installs the toggle. False when none is installed.
void SetCdTrackListToggle(std::function<void(ProjektInfo*)> toggle);
bool ToggleCdTrackList(ProjektInfo* project);
}  // namespace rx
