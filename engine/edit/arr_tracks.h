#pragma once
// Tracks of an arrangement: empty tracks at the range's tracks, copies of
// the range's tracks with their objects, tracks appended at the end or put
// at the top, submix and AUX bus tracks, and the upkeep after any change
// of the track count (pairing of mono tracks, left/right bits, solo-mute
// bits). Tracks go away through DeleteVipRange. User-interface thread.
//
// The refill mixes under PlayBufferLock and reads the track list, the bus
// and aux routes (list indices) and the pairing bits in every block. Every
// change of the list here relinks, reroutes and renumbers under that lock in
// one hold, with the records made (and prepared for a playing unit) before
// and freed after it, so a block never sees a list half edited.
#include <cstdint>
#include <vector>

#include "engine/core/records.h"

namespace rx {

// AddTracks flags.
inline constexpr uint32_t kAddTracksCopy = 0x1;        // copy the objects of the range's tracks
inline constexpr uint32_t kAddTracksAppend = 0x2;      // `count` tracks at the end
inline constexpr uint32_t kAddTracksTop = 0x4;         // one (stereo first track) or two at the top
inline constexpr uint32_t kAddTracksUndo = 0x8;        // step "Add tracks/Copy"
inline constexpr uint32_t kAddTracksRepaint = 0x10;
inline constexpr uint32_t kAddTracksTakeOutput = 0x20; // output and state bit 0x1 from the insertion point
inline constexpr uint32_t kAddTracksMarkFirst = 0x40;  // the first new track gets state bit 0x400
inline constexpr uint32_t kAddTracksSubmix = 0x10000;
inline constexpr uint32_t kAddTracksAux = 0x20000;
inline constexpr uint32_t kAddTracksDefaultSetUp = 0x40000;

// Command ids and their calls.
inline constexpr int kCmdAddEmptyTracks = 33283;   // AddTracks (project, 0x38, 1)
inline constexpr int kCmdCopyTracks = 33320;       // AddTracks (project, 0x19, 1)
inline constexpr int kCmdAddStereoTrack = 33321;   // AddTracks (project, 0x1a, 1)
inline constexpr int kCmdAddSeveralTracks = 33633; // AddTracks (project, 0x1a, asked)

// Track state bits.
inline constexpr uint32_t kTrackStateMarked = 0x400;
inline constexpr uint32_t kTrackMixMute = 0x1;
inline constexpr uint32_t kTrackMixSolo = 0x4;
inline constexpr uint32_t kTrackMixSoloMuted = 0x10;

// The first new track, or null: refused (not an arrangement, a single-file
// arrangement, the track or bus count check said no) or a track could not
// be made, in which case the arrangement is as before and no step taken.
SampleInfo* AddTracks(ProjektInfo* project, uint32_t flags, int count);
// When the first track is mono and the count odd, one more track after the
// first; then the left/right bits by index and the solo-mute bits. False
// when the extra track could not be made.
bool UpdateTrackPairing(ProjektInfo* project);
// Takes tracks first..last out of the arrangement, with the routes into
// them dropped and those behind them renumbered, and frees them. False when
// the user refused the dropped routes (or the refill lock could not be had):
// nothing changed. The pairing is made again when its extra track could be
// made; the caller's UpdateTrackPairing reports it otherwise.
[[nodiscard]] bool RemoveTracks(ProjektInfo* project, int32_t first, int32_t last);
// Links tracks made with NewTrackSample (not linked yet) in before `before`
// (null: at the end), names them by their places and renumbers every track;
// the routes into tracks behind them move along. Their mix records are made
// first when units play the arrangement, so they sound in the next block.
// False: the refill lock could not be had; the tracks were freed and the
// arrangement is as it was.
[[nodiscard]] bool LinkNewTracks(ProjektInfo* project, std::vector<SampleInfo*> tracks, SampleInfo* before);
// The track whose creation time and number both match, else null.
SampleInfo* FindTrackByIds(const ProjektInfo* project, int64_t created, int32_t number);

// Shared with the clip exchange: the range's track span (the current track
// when the range names none), clamped to the track count.
void RangeTrackSpan(const ProjektInfo* project, int32_t* first, int32_t* last);
// The end of the last object of any track (0 without objects).
[[nodiscard]] int64_t ArrangementObjectsEnd(const ProjektInfo* project);
// Links a new track into the project before `before` (null: at the end).
void InsertTrackBefore(ProjektInfo* project, SampleInfo* track, SampleInfo* before);
// Numbers every track 1.. by its place and gives default names their new
// numbers.
void RenumberTracks(ProjektInfo* project);

}  // namespace rx
