#pragma once
// The four envelopes of an arrangement track: 0 volume, 1 pan, 2 never
// shown, 3 surround front-rear. Sorted point lists changed and evaluated
// under ListAccess 0 (the playback thread evaluates them while the view
// edits them); their value scales and defaults, and the adjustments that
// keep them in step with edits and the track's own level. Evaluation
// allocates nothing and waits only for the list lock.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kEnvVolume = 0;
inline constexpr int kEnvPan = 1;
inline constexpr int kEnvSurround = 3;
inline constexpr uint32_t kEnvHoldEnds = 0x40;  // laneFlags: before/after the points hold their values
// Shown and active, in the track's mix flags (the word the mix reads).
inline constexpr uint32_t kTrackEnvelopeBits[4] = {0x4000, 0x40000, 0, 0x40000000};
inline constexpr float kEnvelopeVolumeMax = 8388607.0f;

// Track n's envelope (0..3), null otherwise.
[[nodiscard]] RubberBand* GetTrackEnvelope(SampleInfo* track, int n);
[[nodiscard]] bool IsEnvelopeActive(const SampleInfo* track, int n);
// Sorted insert; a position that holds two points already reuses the second.
RubberListEntry* AddEnvelopePoint(RubberBand* envelope, int64_t position, float value, uint32_t flags,
                                  double relative);
// Appended unsorted (loaders reading points in order).
RubberListEntry* AddEnvelopePointTail(RubberBand* envelope, int64_t position, float value, uint32_t flags,
                                      double relative);
// With the relative value to the track's level; null for n > 3 or, without
// force, an envelope that is not active.
RubberListEntry* AddTrackEnvelopePoint(SampleInfo* track, int64_t position, int32_t value, uint32_t flags, int n,
                                       bool force);
void RemoveEnvelopePoint(RubberBand* envelope, RubberListEntry* point);
// The point goes, with alsoLinked first every point of the linked
// partner's envelope n at its position within 0.5 of its value.
void DeleteEnvelopePoint(SampleInfo* track, RubberListEntry* point, int n, bool alsoLinked);
// Flags of RemoveEnvelopePoints.
inline constexpr uint32_t kEnvRemoveInactiveToo = 0x1;
inline constexpr uint32_t kEnvRemoveKeepCurve = 0x2;
inline constexpr uint32_t kEnvRemoveCloseGap = 0x4;
inline constexpr uint32_t kEnvRemoveBothEnds = 0x8;
// The points of envelope n (only an active one without kEnvRemoveInactiveToo)
// between a and b: [lo, hi] with kEnvRemoveBothEnds, else [a, b) when a < b.
// When a >= b the points in (b, a] go, and with kEnvRemoveKeepCurve and a
// point after a the last of them (or a new one) stands at a with the
// curve's value there, so the curve from a on is unchanged. With
// kEnvRemoveCloseGap the points after hi move back by hi - lo.
void RemoveEnvelopePoints(const ProjektInfo* project, SampleInfo* track, int64_t a, int64_t b, int n, uint32_t flags);
// Every source point added to envelope n at offset + its position (only to
// an active envelope); a point made redundant by the first one goes.
void PasteEnvelopePoints(SampleInfo* track, int64_t offset, const RubberBand* source, int n);
// The volume, pan and surround points of `source` added to `track` from
// `position` on, after a point at position - 1 that keeps the track's curve
// before the paste as it was.
void InsertEnvelopesFrom(const ProjektInfo* project, SampleInfo* track, SampleInfo* source, int64_t position);
// InsertEnvelopesFrom for each pair of tracks the two projects have.
void PasteEnvelopesAt(ProjektInfo* target, ProjektInfo* source, int64_t position);
// The point of envelope `curve` (0..3) marked on each track of an
// arrangement and every point whose selected bit (pointFlags 0x1) is set,
// with the linked partner's point at the same place, go; true when any
// went. Other curves (and wave projects) have none.
bool DeleteSelectedEnvelopePoints(ProjektInfo* project, int curve);
[[nodiscard]] bool HasSelectedEnvelopePoint(const ProjektInfo* project, int curve);
// Removes the middle of three points within 0.5 of each other.
void RemoveRedundantPoint(SampleInfo* track, RubberListEntry* point, int n);

struct EnvelopeSegmentEnd {
  int64_t position = -1;
  float value = 0;
};
// The value at a position: linear between points, the start value before
// the first, the end value (up to `limit`, negative: no end) after the last.
float EvaluateEnvelope(RubberBand* envelope, int64_t position, int64_t limit, float startValue, float endValue,
                       EnvelopeSegmentEnd* prev, EnvelopeSegmentEnd* next, bool noLock);
// Defaults without points: the track's volume, minus its pan, 11119 for surround, 0.
[[nodiscard]] int32_t GetEnvelopeDefault(const SampleInfo* track, int n);
[[nodiscard]] float GetEnvelopeStartValue(SampleInfo* track, int n);
[[nodiscard]] float GetEnvelopeEndValue(SampleInfo* track, int n);
// The value for the mix; pan and surround limited to -32768..32767 (volume not).
int32_t GetTrackEnvelopeValue(const ProjektInfo* project, SampleInfo* track, int64_t position, int n,
                              EnvelopeSegmentEnd* prev, EnvelopeSegmentEnd* next);

// kind 1: [a, b] removed; 2: b - a inserted at a; 3: the project cut to [a, b].
void AdjustTrackEnvelopesForEdit(const ProjektInfo* project, SampleInfo* track, int64_t a, int64_t b, int kind);
void AdjustEnvelopesForEdit(ProjektInfo* project, int64_t a, int64_t b, int kind);
void HalveEnvelopePositions(ProjektInfo* project);
// Appends every source point; the number copied.
int CopyEnvelope(RubberBand* target, const RubberBand* source);
// A new track level (volume) or pan carried into envelope n's points.
void ApplyTrackPanToEnvelope(SampleInfo* track, int32_t pan, int n);
void ApplyTrackLevelToEnvelope(SampleInfo* track, int32_t level, int n);

}  // namespace rx
