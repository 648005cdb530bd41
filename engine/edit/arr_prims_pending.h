#pragma once
// Track-level object edits the clip exchange and the track commands are
// built from: splits at a position, deleting or shifting the objects of a
// span, copies into and out of the clip, group numbers made unique, and
// the crossfades at a cut. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/playback/object_positions.h"

namespace rx {

// Object flag bits of these edits.
inline constexpr uint32_t kObjSelectionDrawn = 0x2;
inline constexpr uint32_t kObjTouched = 0x10;
inline constexpr uint32_t kObjRippleMark = 0x400000;

// The track edits give 1, or 0 when a split could not make its piece (the
// pool ran out); what was done before stays.
// Splits every object of the track with start < position < end. flags 8:
// the right-hand pieces are marked for a ripple move.
int SplitObjectsAtPosition(ProjektInfo* project, SampleInfo* track, int64_t position, uint32_t flags);
// flags 1 split at both borders first; 2 with closeGap mark the objects at
// and behind `to` instead of moving them; 4 delete nothing, move only
// marked objects.
int DeleteObjectsInRange(ProjektInfo* project, SampleInfo* track, int64_t from, int64_t to, int closeGap,
                          uint32_t flags);
// Opens a gap of to - from at `from`. flags 1 split first; 2 only mark the
// objects at and behind `from`; 4 move only marked objects.
int ShiftTrackObjects(ProjektInfo* project, SampleInfo* track, int64_t from, int64_t to, uint32_t flags);
// Marked objects move by delta; the marks stay.
void MoveMarkedObjects(SampleInfo* track, int64_t delta);
void ClearRippleMarks(ProjektInfo* project);
void DeselectObjectsAllTracks(ProjektInfo* project);
void ClearTouchedFlags(ProjektInfo* project);

// Copies of the objects overlapping [from, to), cut to it and moved by
// -from, appended to `to`'s list in order. 1, or 0 when the pool ran out
// (copies made so far stay).
int CopyTrackObjectsInRange(ProjektInfo* project, const SampleInfo* source, SampleInfo* target, int64_t from,
                            int64_t to, uint32_t mask);
int CopySelectedTrackObjects(ProjektInfo* project, const SampleInfo* source, SampleInfo* target, int64_t from,
                             int64_t to);
void MoveSelectedObjectsToTrack(SampleInfo* source, SampleInfo* target, int64_t from);
// flags 4 / 8: split at from / to first; objects with from <= start < to
// move into `target`, moved by -from.
int MoveTrackObjectsInRange(ProjektInfo* project, SampleInfo* source, SampleInfo* target, int64_t from,
                             int64_t to, uint32_t flags);
// Pastes the source objects starting at or behind `from` moved by
// limit - origin (with a factor other than 1 their starts scaled by
// 1 / factor). select 1 selects the pasted objects, 2 only the first; a
// name is given to each. 1, or 0 when the pool ran out.
int PasteTrackObjects(ProjektInfo* project, const SampleInfo* source, SampleInfo* target, int64_t from,
                      int64_t origin, int64_t limit, int select, const char* name, double factor, int limited,
                      uint32_t mask);
int PasteAllTrackObjects(ProjektInfo* project, const SampleInfo* source, SampleInfo* target, int64_t offset);

// Group numbers of the project that another open arrangement uses get
// numbers no open arrangement uses.
void MakeGroupNumbersUnique(ProjektInfo* project);
void RenumberSplitGroups(ProjektInfo* project, int64_t position);

// Crossfades at a cut (nothing while the project's switch is off).
void CrossfadeTrackAt(ProjektInfo* project, SampleInfo* track, int64_t position, int preset);
void CrossfadeRangeTracksAt(ProjektInfo* project, int64_t position, int preset);

}  // namespace rx
