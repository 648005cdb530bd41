#pragma once
// Where an arrangement object lies: its span on the track, its window into
// the source (in source time, that is project samples, and in source
// samples = source time x speed), its fades with their anchors and its loop.
// Every edit here keeps end - start = source out - source in and ends by
// refreshing the derived values. The object list of a track stays sorted by
// start.
//
// User-interface thread. The playback thread reads the same fields while it
// mixes; callers that move objects of a playing project hold the PlayLock or
// stop play first.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// `which` of GetObjectPosition (low byte); kObjectEffective asks for the
// effective form (effective end, effective fade lengths).
inline constexpr int kObjStart = 1;
inline constexpr int kObjEnd = 2;
inline constexpr int kObjFadeInLength = 4;
inline constexpr int kObjFadeOutLength = 8;
inline constexpr int kObjFadeInAnchor = 16;
inline constexpr int kObjFadeOutAnchor = 32;
inline constexpr int kObjFadeInEnd = 64;
inline constexpr int kObjFadeOutStart = 128;
inline constexpr int kObjectEffective = 0x8000;
// `space`: project samples (0 or 0x10000), source time, source samples, and
// source samples where a looping object ends at its loop end.
inline constexpr int kSpaceProject = 0x10000;
inline constexpr int kSpaceSourceSamples = 0x20000;
inline constexpr int kSpaceSourceTime = 0x40000;
inline constexpr int kSpaceLoopSamples = 0x80000;

inline constexpr uint32_t kObjectSelected = 0x1;
inline constexpr uint32_t kObjectLoop = 0x40;
inline constexpr uint32_t kObjectAutoCrossfade = 0x100;

// -1 for a null object; 0 for a code it does not know.
[[nodiscard]] int64_t GetObjectPosition(const PlayListEntry* object, int which, int space);
// flags2 0x20000: flags bit 1 / 2 resynchronise source in / out (samples);
// flags 0x10 / 0x20 recompute the fade-in / fade-out anchor; flags2 0x10000
// with flags 0x8000 and 2 copies end into the effective end. The last value
// computed, 0 when none.
int64_t UpdateObjectDerivedPositions(PlayListEntry* object, uint32_t flags, uint32_t flags2);
int64_t SyncSourceInSamples(PlayListEntry* object);
int64_t SyncSourceOutSamples(PlayListEntry* object);
int64_t UpdateFadeInAnchor(PlayListEntry* object);
int64_t UpdateFadeOutAnchor(PlayListEntry* object);
int64_t ScaleLoopToSourceSamples(PlayListEntry* object);

// The whole source in project samples (its source out without a source).
[[nodiscard]] int64_t GetObjectLength(const PlayListEntry* object);
[[nodiscard]] int64_t SourceSampleToProjectPosition(const PlayListEntry* object, int64_t position);

// Edge edits by a sample count.
void ShiftObject(PlayListEntry* object, int64_t delta);
void ShiftObjectSourceOffset(PlayListEntry* object, int64_t delta);
void SlideObjectContent(PlayListEntry* object, int64_t delta);
void TrimObjectHeadKeepStart(PlayListEntry* object, int64_t delta);
void TrimObjectTailKeepEnd(PlayListEntry* object, int64_t delta);
// flags bit 0 clear: trims the right edge by `value`. Bit 0 set: applies the
// speed drag factors to the object's speed (bit 1: keep the speed of a
// source that carries sample flag bit 15).
void ApplyObjectSpeedFactor(PlayListEntry* object, int64_t value, uint32_t flags);
// The object's stretch factor set to `factor` (source samples per project
// sample) with the length that follows from it; the start stays. Flags: 1
// always; with kStretchRippleTrack the later objects of its track move by
// the change of its length, and on the first track the markers follow (those
// after it move, those inside it keep their place in proportion). The
// arrangement's length is the caller's. Nothing for a factor not above 0.
inline constexpr uint32_t kStretchRippleTrack = 16;
void SetObjectStretchFactor(ProjektInfo* arrangement, PlayListEntry* object, double factor, uint32_t flags);
// The two program-wide factors of a speed drag (1.0 when none runs).
void SetSpeedDragFactors(double dragFactor, double referenceFactor);

// Fade lengths. mode != 0: delta changes the length; mode 0: delta moves
// the fade's outer edge. `shift` receives how far the edge moves.
int32_t ComputeFadeInChange(const PlayListEntry* object, int64_t delta, int mode, int64_t* shift);
int32_t ComputeFadeOutChange(const PlayListEntry* object, int64_t delta, int mode, int64_t* shift);
void SetObjectFadeInLength(PlayListEntry* object, int64_t delta, int mode, int keepAnchor);
void SetObjectFadeOutLength(PlayListEntry* object, int64_t delta, int mode, int keepAnchor);
void MoveObjectStartKeepFadeInAnchor(PlayListEntry* object, int64_t delta, double ratioHint);
void MoveObjectEndKeepFadeOutAnchor(PlayListEntry* object, int64_t delta, double ratioHint);

// Track lists (ListAccess index 0 for each change, PlayBufferLock around
// it: not on the refill's thread, before any later lock).
void InsertObjectSorted(PlayListEntry* object, SampleInfo* track);
void SortTrackObjects(int ignored, SampleInfo* track);
// Lookups; null for a null project or track. Filter 0 any, 1 selected
// only, 2 unselected only.
[[nodiscard]] PlayListEntry* FindObjectAtPosition(int ignored, const SampleInfo* track, int64_t position);
[[nodiscard]] PlayListEntry* FindObjectOnTrackAt(const ProjektInfo* project, int32_t trackNumber, int64_t position);
[[nodiscard]] PlayListEntry* FindFirstObjectStartingFrom(const SampleInfo* track, int64_t position, int filter);
[[nodiscard]] PlayListEntry* FindLastObjectEndingBy(const SampleInfo* track, int64_t position, int filter);
[[nodiscard]] PlayListEntry* LocateObjectInProject(const ProjektInfo* project, const PlayListEntry* object,
                                                   int32_t* trackIndex);
// Selected objects. Ties between tracks go to the earlier track.
[[nodiscard]] PlayListEntry* FindFirstSelectedObjectOnTrack(int ignored, const SampleInfo* track);
[[nodiscard]] PlayListEntry* FindLastSelectedObjectOnTrack(int ignored, const SampleInfo* track);
// The first selected object of the first track that has one.
[[nodiscard]] PlayListEntry* FindSelectedObject(const ProjektInfo* project);
// The selected object of an arrangement (null for any other project), its
// track's index in `trackIndex`. Options: 1 prefers the current track
// (pi_CurrentTrack) where it has a match; 2 answers the earliest start
// over every track (the earlier match keeps a tie, but with 1 a match on
// the current track takes it); 4 asks for the objects' alternative mark,
// which no object here carries, so nothing matches.
[[nodiscard]] PlayListEntry* FindSelectedTrackObject(const ProjektInfo* project, int32_t* trackIndex, int options);
// Among the tracks' first selected objects, the one that starts first.
[[nodiscard]] PlayListEntry* FindEarliestSelectedObject(const ProjektInfo* project);
// Among the tracks' last selected objects, the one that ends last.
[[nodiscard]] PlayListEntry* FindLatestEndingSelectedObject(const ProjektInfo* project);
// latest 0: the last selected object of the first track that has one;
// latest 1: among the tracks' last selected objects, the one that starts last.
[[nodiscard]] PlayListEntry* FindLastSelectedObject(const ProjektInfo* project, int latest);
// Walking every object of every track in order: the first one (selected,
// with selectedOnly) after `after`, or the first of all with a null
// `after`; null when none follows. *found tells whether `after` was met
// (always with a null `after`).
[[nodiscard]] PlayListEntry* FindNextObject(const ProjektInfo* project, const PlayListEntry* after, int selectedOnly,
                                            int* found);
[[nodiscard]] int IsFlagClear(int ignored, int64_t value);

// Sorts the objects of every track; with rangeOnly only those of the tracks
// the running mouse edit spans, which are then redrawn.
void SortAllTrackObjects(ProjektInfo* project, int rangeOnly);

}  // namespace rx
