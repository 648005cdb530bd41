#pragma once
// The object editor's rules that the arrangement edits follow: how many
// tracks and busses an arrangement may have, the question about locked
// objects in the way of a ripple, and moving the objects behind an object
// whose length changed. No Qt: the engine includes this header.
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kTrackLimitMessage = 625;   // "\"%v\" supports 2 Stereo Tracks only!"
inline constexpr int kSubmixLimitMessage = 906;
inline constexpr int kAuxLimitMessage = 907;
inline constexpr int kMaxArrangementTracks = 2;
inline constexpr int kMaxSubmixBusses = 0;
inline constexpr int kMaxAuxBusses = 1;

// TRUE when an arrangement may have `count` tracks (below 3); otherwise
// message 625 and FALSE.
[[nodiscard]] int CheckTrackCountLimit(int count);
// TRUE when `count` busses of the kind (kBusSubmix, kBusAux) are allowed (no
// submix bus, one AUX bus); otherwise message 906 or 907 and FALSE.
[[nodiscard]] int CheckBusCountLimit(int count, uint32_t kind);

// Answers of AskLockedObjects.
inline constexpr int kLockedNone = 0;        // no locked object in the way
inline constexpr int kLockedDoNotMove = 1;   // edit without moving anything
inline constexpr int kLockedCancel = 2;
inline constexpr int kLockedIgnore = 5;      // locked objects move with the rest
inline constexpr int kLockedKeep = 6;        // locked objects stay in place
inline constexpr const char* kLockedObjectsQuestion = "When moving, a conflict has ocured  with the locked object.";
// Flags8: locked objects in the way stay in place without the question.
inline constexpr uint32_t kFlags8KeepLockedUnasked = 0x80;
// Asks, when an object locked against moving (its lock with the shift
// lock of the lock options on) lies at or behind `position` on the tracks
// first..last (-1: all tracks), what the ripple should do with it; with
// kFlags8KeepLockedUnasked it stays without asking. flags: unused, 0.
[[nodiscard]] int AskLockedObjects(ProjektInfo* project, int firstTrack, int lastTrack, int64_t position,
                                   uint32_t flags);

// TRUE when the edit mode moves the objects behind an object whose length
// changed (ripple mode, or a single-file arrangement whose object is not
// locked).
[[nodiscard]] int MayMoveFollowingObjects(const ProjektInfo* arrangement, const PlayListEntry* object);
// Moves the objects that start at or behind `position` by `difference`,
// except `object` itself and objects locked in place, and the CD markers
// behind the position with them. The objects of the object's track, or of
// the first track when `object` is null; flags bit 1: of every track.
inline constexpr uint32_t kMoveFollowingAllTracks = 0x1;
void MoveFollowingObjects(ProjektInfo* arrangement, PlayListEntry* object, int64_t difference, int64_t position,
                          uint32_t flags);

}  // namespace rx
