#pragma once
// What the project model needs of the arrangement view: copies of markers,
// ranges, envelopes and track settings for undo snapshots.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Appends copies of the markers or ranges of `from` that start in
// [start, end] to `to`; the number copied, -1 when the pool runs out.
int CopyMarkersInRange(const ListHeader* from, ListHeader* to, int32_t* toCount, int64_t start,
                       int64_t end);
// Into another project: the range entries of `from` lying wholly inside
// [start, end], except the one named "All", shifted by -start. The number
// copied, -1 when the pool runs out (those copied before stay).
int CopyRanges(const ProjektInfo* from, ProjektInfo* to, int64_t start, int64_t end);
// The markers of both marker lists of `from` at start <= position < end
// into the same lists of `to`: at ratio x (position - start) + offset
// (truncated) when ratio > 0, else at position - start + offset. Flags 0x10
// leave out markers without a CD type bit, 0x20 those with one. The number
// copied, -1 when the pool runs out.
int CopyMarkers(const ProjektInfo* from, ProjektInfo* to, int64_t start, int64_t end, int64_t offset,
                uint32_t flags, double ratio);
// Replaces the four envelopes of `to` by copies of those of `from`.
int CopyTrackEnvelopes(const SampleInfo* from, SampleInfo* to);
// The track settings that travel with undo: name, number, track flags and
// stereo-pair bits.
void CopyTrackSettings(const SampleInfo* from, SampleInfo* to);
// Replaces the project's marked range and has its window repaint it.
void ApplyRangeSelection(ProjektInfo* project, const RangeInfo& range, int notify);
// The marked range becomes [start, end] (end -1: the cursor at start), both
// limited to the project's length.
void SetRangeBounds(ProjektInfo* project, int64_t start, int64_t end);
// Has the project's window repaint (mode 0 a plain repaint, 1 after a
// bounce or a grown recording, 2 before a bounce); nothing without a
// window handler.
void RefreshProjectWindow(ProjektInfo* project, int mode);
// Moves the visible section of every pane showing the project so that it is
// centred on `position`, keeping its width; panes already showing the
// position stay where they are. True when a pane moved.
bool CenterSectionOnPosition(ProjektInfo* project, int64_t position);
// Widens the visible track span of every pane of an arrangement so that it
// shows track `trackIndex` (0-based), as a result placed on a track out of
// sight must be seen.
void WidenVisibleTrackSpan(ProjektInfo* project, int trackIndex);
// The track where what is placed into an arrangement goes: the first track
// of the marked range, or with no track marked the first track the active
// pane shows; held to the project's tracks (0 for a null project). Any
// thread; reads the project only.
int32_t GetRangeTrack(const ProjektInfo* project);
// Views and marker displays forget a project that goes away.
void ForgetProjektInViews(ProjektInfo* project);

}  // namespace rx
