#pragma once
// Range, marker, envelope and track-setting records copied and read the way
// the undo snapshots and the edits need them, without any window.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Appends copies of the markers or ranges of `from` that start in
// [start, end] to `to`; the number copied, -1 when the pool runs out.
int CopyMarkersInRange(const ListHeader* from, ListHeader* to, int32_t* toCount, int64_t start,
                       int64_t end);
// Replaces the four envelopes of `to` by copies of those of `from`.
int CopyTrackEnvelopes(const SampleInfo* from, SampleInfo* to);
// The track settings that travel with undo: name, number, track flags,
// stereo-pair bits, the input switch and the switch groups.
void CopyTrackSettings(const SampleInfo* from, SampleInfo* to);
// The two program-wide remembered ranges A and B (a zoom's old and new
// section, the range at a mouse press). A negative start copies the
// project's range into A; otherwise slot B (slot != 0) or A takes
// [start, end] with -1 in the value words, so ri_Top != -1 tells a copied
// range from stored positions. Both start with -1 in every position word.
void SetRememberedRange(const ProjektInfo* project, int64_t start, int64_t end, int slot);
// The slot into destination; with clear both slots' ends become -1.
void GetRememberedRange(const ProjektInfo* project, RangeInfo* destination, int slot, bool clear);
// The track where what is placed into an arrangement goes: the first track
// of the marked range (a negative one gives 0), or with an empty range the
// first track the active pane shows; held to the project's tracks (0 for a
// null project). Any thread; reads the project only.
int32_t GetRangeTrack(const ProjektInfo* project);

}  // namespace rx
