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
// The marked range becomes [start, end], both limited to the project's
// length, and goes into the range history; an end not after the start
// gives the cursor at start, which no history entry keeps. End -234 (or
// -1) places the cursor at start as given.
inline constexpr int64_t kRangeCursorAtStart = -234;
void SetRangeBounds(ProjektInfo* project, int64_t start, int64_t end);
// Entry 0 of the range history (kept by PushRangeHistory of the
// transport's range code) becomes the range; the range it replaces, when a real one, takes
// the first empty entry: used again and again it cycles through them.
void RecallLastRange(ProjektInfo* project);
// Track spans: every track; or, for a real range without one, the span of
// history entry 0 (a single track there: the current track).
void SetFullChannelSpan(ProjektInfo* project, RangeInfo* range);
void FillChannelSpan(ProjektInfo* project, RangeInfo* range);
// Commands 33176..33179: the range's start (kinds 0, 1) or end (2, 3) one
// step left (even kinds) or right: to the snap point with beat-grid or
// time-code snapping, else by two pixels of the active pane (at least one
// sample). Ends held to the project and kept in order.
void NudgeRangeBorder(ProjektInfo* project, int kind);
inline constexpr unsigned kCmdNudgeRangeStartLeft = 33176;
inline constexpr unsigned kCmdNudgeRangeEndRight = 33179;
// Has the project's window repaint. Bit 0 clear: at once (bit 1 the tracks
// only, else the layout pass first). Bit 0 set: invalidated with erase for
// a later paint (bit 1 the track area of an arrangement, bit 2 its
// track-header column (nothing for a wave project), else the whole frame).
// 0 for a project that is not open or has no window.
int RefreshProjectWindow(ProjektInfo* project, int flags);
// Moves the visible section of every pane showing the project so that it is
// centred on `position`, keeping its width; panes already showing the
// position stay where they are. True when a pane moved.
bool CenterSectionOnPosition(ProjektInfo* project, int64_t position);
// Widens the visible track span of every pane of an arrangement so that it
// shows track `trackIndex` (0-based), as a result placed on a track out of
// sight must be seen.
void WidenVisibleTrackSpan(ProjektInfo* project, int trackIndex);
// The track where what is placed into an arrangement goes: the first track
// of the marked range (a negative one gives 0), or with an empty range the
// first track the active pane shows; held to the project's tracks (0 for a
// null project). Any thread; reads the project only.
int32_t GetRangeTrack(const ProjektInfo* project);
// Views and marker displays forget a project that goes away.
void ForgetProjektInViews(ProjektInfo* project);

}  // namespace rx
