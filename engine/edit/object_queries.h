#pragma once
// Read-only questions about the objects of an arrangement that the views,
// playback, recording and the edits ask: where the objects end and begin,
// the next object or CD track to play, a free track for a new take, the
// span of the selection, snap and navigation edges, and the markers around
// a position. Positions are project samples; "none" is -1 unless said.
// User-interface thread (the lists are read under no lock).
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Track state bits the queries test: the mix word's mute and solo-mute,
// the second word's hidden bit, and the frozen bit of the mix word.
inline constexpr uint32_t kTrackMuted = 0x1;
inline constexpr uint32_t kTrackSoloMuted = 0x10;
inline constexpr uint32_t kTrackFrozen = 0x20000;
inline constexpr uint32_t kTrackHidden2 = 0x400;  // si_Flags2

// GetVipEndPosition flags.
inline constexpr uint32_t kEndStopAfterFirst = 0x20;
inline constexpr uint32_t kEndSkipSilentTracks = 0x10;
inline constexpr uint32_t kEndCurrentTrackOnly = 0x40;

// The latest object end over the tracks (0 without tracks or objects).
[[nodiscard]] int64_t GetVipEndPosition(const ProjektInfo* project, uint32_t flags);
// The earliest object start; the project length without objects.
[[nodiscard]] int64_t GetVipStartPosition(const ProjektInfo* project);
// The start of the first object behind `position` in track order (the
// first track that has one decides); that object's span becomes the
// marked range. `position` when there is none.
int64_t NextObjectStart(ProjektInfo* project, int64_t position);
// The next CD track start b after `position`; with a later track start e
// the range becomes [b, e). `position` without a next track.
int64_t NextCdTrackRange(ProjektInfo* project, int64_t position);
// 1 when no object of the track overlaps [position, position + length) and
// the track is not frozen; the track (index clamped) through `outTrack`.
int IsTrackFreeAt(const ProjektInfo* project, int32_t trackIndex, int64_t position, int64_t length,
                  SampleInfo** outTrack);
// The range's track when free; else, from the last track upwards skipping
// frozen ones, the index after the last track that is not free (with
// *outTrack null: a new track is needed there); 0 with the first track when
// all are free.
int32_t FindFreeTrack(const ProjektInfo* project, int64_t position, int64_t end, SampleInfo** outTrack);
// The number of selected objects of the track; widens [*earliest, *latest]
// to their earliest start and latest end.
int SelectionBounds(const SampleInfo* track, int64_t* earliest, int64_t* latest);
// The earliest start of a selected object, else the project length.
[[nodiscard]] int64_t EarliestSelectedStart(const ProjektInfo* project);
// The signed distance from `position` to the nearest snap point of an
// object whose flags have none of `skipMask`; `position` itself when none
// is nearer than 0 is.
[[nodiscard]] int64_t NearestObjectEdge(const ProjektInfo* project, int64_t position, uint32_t skipMask,
                                        int fadeAnchors, int noLoopGrid);
// Distance to the nearest object edge behind / before `position`; 0 none.
[[nodiscard]] int64_t NextObjectEdge(const ProjektInfo* project, int64_t position);
[[nodiscard]] int64_t PreviousObjectEdge(const ProjektInfo* project, int64_t position);
// Markers of list 0 strictly before / behind `position` (-1 none); cdOnly
// keeps only CD track starts.
[[nodiscard]] int64_t LastMarkerBefore(const ProjektInfo* project, int64_t position, int cdOnly);
[[nodiscard]] int64_t FirstMarkerAfter(const ProjektInfo* project, int64_t position, int cdOnly);

// The hotspot of an object as a track position, -1 when it has none.
[[nodiscard]] int64_t ObjectHotspot(const PlayListEntry* object);

}  // namespace rx
