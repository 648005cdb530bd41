#pragma once
// The document's CD marker commands: a track, sub-index or pause marker at
// the cursor, and removing every CD marker. Markers of an arrangement are
// one undo step each command; a wave project keeps no undo step for them.
// User-interface thread.
#include <cstdint>
#include <functional>

#include "engine/edit/arr_undo.h"

class CCmdUI;

namespace rx {

struct ProjektInfo;

[[nodiscard]] bool IsCdMarkerCommand(uint32_t id);
[[nodiscard]] bool CdMarkerCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui);
// 1 when a marker was set or removed, 0 when nothing changed.
int RunCdMarkerCommand(ProjektInfo* project, uint32_t id);

// Every CD marker (track starts, sub-indices, pauses and the other kind)
// goes, without an undo step; the count removed.
int RemoveCdMarkers(ProjektInfo* project);
// A CD marker of `type` (0 a track start, 1 a sub-index, 2 a pause) at the
// CD frame at or before `position`: refused (null) when a marker of that
// kind stands there already; the first track start later than 4 s gets a
// track start at 0 before it; the track starts are numbered again.
struct MarkerListEntry;
MarkerListEntry* SetCdMarkerAt(ProjektInfo* project, int type, int64_t position);

// Runs a marker command's `change` (1 when it changed something) inside one
// undo step `text` of an arrangement, so that Undo finds the state before
// even in a fresh history; a wave project changes without one. The result
// of `change`.
int RunMarkerStep(ProjektInfo* project, ArrStepText text, const std::function<int()>& change);

}  // namespace rx
