#pragma once
// The object side of the range edits and clip pastes when their project is
// an arrangement: delete the range (closing the gap on every track),
// insert silence, silence a single-file project's range, extract, cut and copy into the virtual clip, insert the
// clip and attach another project at the end. The wave-project commands
// reach them through ArrangementRangeEdits. Each runs in the arrangement
// undo frame. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Installs the arrangement branches into GetArrangementRangeEdits (at
// start, and by tests).
void InstallArrangementRangeEdits();

// The branches themselves; 1 done, 0 refused or failed (as before, no
// step).
int DeleteArrangementRange(ProjektInfo* project, int textId, uint32_t flags);
int InsertArrangementSilence(ProjektInfo* project, int64_t position, int64_t length);
// A single-file project's range (the whole project when none is marked)
// rendered into a wave of its own and zeroed there with the channel mode;
// step "Erase". Other arrangements: 0.
int SilenceArrangementRange(ProjektInfo* project, int channelMode);
int ExtractArrangementRange(ProjektInfo* project);
int CutArrangementRangeToClip(ProjektInfo* project, uint32_t flags);
int CopyArrangementRangeToClip(ProjektInfo* project);
int InsertClipIntoArrangement(ProjektInfo* project, int count, int redraw, uint32_t objectFlags);
int AttachToArrangement(ProjektInfo* target, ProjektInfo* source);

}  // namespace rx
