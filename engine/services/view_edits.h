#pragma once
// How an edit of a project's length carries its display panes, range
// entries and markers along. User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// Edit kinds.
inline constexpr int kViewEditRemoved = 1;   // [from, to) was removed
inline constexpr int kViewEditInserted = 2;  // [from, to) was inserted
inline constexpr int kViewEditKept = 3;      // only [from, to) was kept
inline constexpr int kViewEditHalved = 4;    // the sample count was halved
inline constexpr int kViewEditDoubled = 5;   // doubled
inline constexpr int kViewEditScale = 6;     // every position x factor

// Marker option bits.
inline constexpr uint32_t kViewMarkersOnlyBeforeTo = 0x200000;  // a removal leaves markers from `to` on
inline constexpr uint32_t kViewMarkersKeepRanges = 0x4;         // markers of kind 4 stay

// Applies one edit to the panes of every track and the range entries; with
// `markers` nonzero also to marker list 0 (a marker in a removed span is
// deleted, and the marker displays are told). The project's length is the
// new one already. Kind 1 with a negative old length moves only panes that
// start behind `to`; with an old length of 0 everything shows the whole
// project. Kind 6 also scales the beat markers and the marked range, and
// keeps every position within [0, length]. 0 without a project or for an
// unknown kind.
int AdjustViewsForEdit(ProjektInfo* project, int64_t oldLength, int64_t from, int64_t to, int kind,
                       double factor, int curves, uint32_t markers);

// After an object edit that changed the time line of the first track only:
// the CD markers of list 0 follow a removal of [from, to) (those inside go,
// those behind move back; with kViewMarkersOnlyBeforeTo in `options` those
// behind stay) or an insertion of [from, to) (those at or behind `from`
// move on). The CD tracks are numbered again when a track start moved.
void AdjustCdMarkersForRemoval(ProjektInfo* project, int64_t from, int64_t to, uint32_t options);
void AdjustCdMarkersForInsert(ProjektInfo* project, int64_t from, int64_t to, uint32_t options);

}  // namespace rx
