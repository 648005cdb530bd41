#pragma once
// Setting a track envelope to one value over a range while it keeps its
// values outside the range.
#include <cstdint>
#include <utility>
#include <vector>

namespace rx {

struct ProjektInfo;
struct RubberBand;
struct RubberListEntry;
struct SampleInfo;

// Inserts a point behind every point at or before its position, so the list
// stays in position order even when the added points meet in a short range
// (null when the pool has none). For any envelope or lane; takes the list
// lock for the insertion.
RubberListEntry* AddLanePoint(RubberBand* band, int64_t position, float value);

// Removes the points of envelope `envelope` (0..3) of `track` in
// [start, end] and, where the new value differs from the old one, adds the
// step points that keep the envelope unchanged before start and after end
// (the latter only while end lies before the project's length). An envelope
// without points has no old value: only the removal applies to it.
// Returns 1, or 0 for bad arguments or when a point cannot be had.
int SetEnvelopeRange(ProjektInfo* project, SampleInfo* track, int64_t start, int64_t end, int envelope,
                     float value);

// Copies the points of all four envelopes of `from` lying in [start, end)
// into `to`, each moved by `shift`, in position order among the points `to`
// has. Clips carry the curves of their range this way. Returns 1, or 0 for
// bad arguments or when a point cannot be had (the points copied stay).
int CopyTrackEnvelopeSpan(const SampleInfo* from, SampleInfo* to, int64_t start, int64_t end, int64_t shift);
// Single points of envelope `envelope` (0..3) of a track, as the curve
// modes of the arrangement edit them. Add: a new point in position order
// (null when the pool has none). Find: the point nearest to `position`
// within `tolerance` samples (null none). Remove: takes the point out and
// frees it.
RubberListEntry* AddTrackEnvelopePoint(SampleInfo* track, int envelope, int64_t position, float value);
// A run of points in rising position order (position, value) added as
// AddTrackEnvelopePoint adds each, the list walked once for the whole run.
// The number added (fewer when the pool has no more).
int AddTrackEnvelopeRun(SampleInfo* track, int envelope, const std::vector<std::pair<int64_t, float>>& run);
RubberListEntry* FindTrackEnvelopePoint(SampleInfo* track, int envelope, int64_t position, int64_t tolerance);
void RemoveTrackEnvelopePoint(SampleInfo* track, int envelope, RubberListEntry* point);

// The object edits that delete material on some tracks only: the points of
// the four envelopes in [start, end) go, with closeGap those behind move
// back. Holds PlayBufferLock meanwhile: not on the refill's thread, before
// any later lock.
void RemoveTrackEnvelopeSpan(SampleInfo* track, int64_t start, int64_t end, int closeGap);

}  // namespace rx
