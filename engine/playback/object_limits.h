#pragma once
// Whether an arrangement object may take part in a move, trim, slide or
// fade edit, and how far it may go. The object editor's commands and the
// mouse editing ask the same questions, so that a drag and a menu step obey
// the same rules; the edits themselves are in object_positions.h.
//
// User-interface thread only. Alt is read from the live keyboard at each
// test and lifts every lock.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Object flag bits read here (ple_Flags).
inline constexpr uint32_t kObjectLocked = 0x4;
inline constexpr uint32_t kObjectFollowMark = 0x400000;  // second selection mark: moves with the pressed one
// The pair marks of a cut (ObjectExtension::oe_EditMarks, set by the object
// editor's cut selection).
inline constexpr uint32_t kCutLeftObject = 0x1;
inline constexpr uint32_t kCutRightObject = 0x2;
inline constexpr uint32_t kCutRightEdgeFixed = 0x40;
inline constexpr uint32_t kCutMarkBits = kCutLeftObject | kCutRightObject | kCutRightEdgeFixed;
// SampleInfo::si_MixFlags: the track is locked (the bit the lock switch
// sets); with the lock option on its objects stay where they are.
inline constexpr uint32_t kTrackLocked = 0x40;
// ple_Flags2: speed changes pitch (the resample mode).
inline constexpr uint32_t kObjectResampleMode = 0x20;

// Bits of the settings word "Flags" (TransportSettings::flags).
inline constexpr uint32_t kFlagsMoveLocks = 0x8000;
inline constexpr uint32_t kFlagsVolumeLocks = 0x10000;
// The lock options dialog keeps the fade lock in 0x20000 and the length
// lock in 0x40000: read as the fade lock, its "Length changes" check would
// have frozen the fades and "Fade-in/out changes" nothing at all.
inline constexpr uint32_t kFlagsFadeLocks = 0x20000;

// The furthest a virtual project reaches, and the longest fade.
inline constexpr int64_t kMaxProjectPosition = 0x635C18A00LL;
inline constexpr int64_t kMaxFadeLength = 16777216;

// Object edit modes ("ObjectMode").
inline constexpr int kEditModeNormal = 1;
inline constexpr int kEditModeTrackBehind = 2;
inline constexpr int kEditModeAllTracks = 4;
inline constexpr int kEditModeLockAll = 16;
inline constexpr int kEditModeToSilence = 32;
inline constexpr int kEditModeCurves = 64;

// Operation codes beside the object commands' ids.
inline constexpr int kOpMouse = 0;
inline constexpr int kOpMouseSeveral = 64;
inline constexpr int kOpFadeOthers = 256;

struct ObjectEditSettings {
  int objectMode = kEditModeTrackBehind;  // "Factors" "ObjectMode"
  // 0 none; set while an override key is held (SetEditModeOverrideKey).
  int modeOverride = 0;
  bool commandLocks = false;  // the object editor's lock option for its commands
  int64_t objectGap = 88200;  // how far a landed-on object is pushed behind a moved one
  // The user switched off the question whether a long take is split before
  // its effects open (a settings bit).
  bool splitQuestionOff = false;
};
ObjectEditSettings& GetObjectEditSettings();

// ---- edit mode and locks --------------------------------------------------------------
// 4 for a wave project shown as a single-track arrangement; else the mode
// with the override applied.
[[nodiscard]] int GetObjectEditMode(const ProjektInfo* project);
// key 1 or 2 pressed (0 released): the override that key gives under the
// current mode.
void SetEditModeOverrideKey(int key);
[[nodiscard]] int IsObjectMoveLocked(const PlayListEntry* object);
[[nodiscard]] int IsObjectLockedForCommands(const PlayListEntry* object);
// 1 (and counted) when the object is move-locked and Alt is up.
[[nodiscard]] int SkipLockedObject(const PlayListEntry* object);
// 1 when the track is locked and the lock option (Flags bit 15) is on.
[[nodiscard]] int IsTrackMoveLocked(const SampleInfo* track);
// SkipLockedObject, and 1 (counted) as well for any object of a
// move-locked track while Alt is up.
[[nodiscard]] int SkipLockedObjectOnTrack(const PlayListEntry* object, const SampleInfo* track);
[[nodiscard]] int SkippedLockedCount();
void ResetSkippedLockedCount();
// The pair marks of a cut (0 without an extension).
[[nodiscard]] uint32_t GetCutMarks(const PlayListEntry* object);
void SetCutMarks(PlayListEntry* object, uint32_t marks);

// ---- permission tests: 1 or 0 --------------------------------------------------------
[[nodiscard]] int CanMoveObject(const void* ignored, const PlayListEntry* object, const void* ignored2, int code);
[[nodiscard]] int CanSlideObjectContent(const void* ignored, const PlayListEntry* object, int allowMouse, int code);
[[nodiscard]] int CanEditFadeIn(const PlayListEntry* object, const PlayListEntry* other, int code);
[[nodiscard]] int CanEditFadeOut(PlayListEntry* object, const PlayListEntry* other, int code, uint32_t options);
[[nodiscard]] int ShareFadeInEdit(const PlayListEntry* object, const PlayListEntry* other, int code);
[[nodiscard]] int ShareFadeOutEdit(const PlayListEntry* object, const PlayListEntry* other, int code);
[[nodiscard]] int SameFadeIn(const PlayListEntry* a, const PlayListEntry* b, int code);
[[nodiscard]] int SameFadeOut(const PlayListEntry* a, const PlayListEntry* b, int code);

// ---- limits: the allowed part of a signed delta in samples ------------------------------
// neighbourMode 0 none, 1 all neighbour rules, 2 only for unselected
// neighbours, 3 the next-object rule always and the previous-object rules
// for unselected neighbours and a previous left object of a cut.
[[nodiscard]] int64_t ClampObjectMoveDelta(const PlayListEntry* object, int64_t delta, int neighbourMode);
[[nodiscard]] int64_t ClampSlideDelta(const PlayListEntry* object, int64_t delta);
[[nodiscard]] int64_t ClampLeftTrimDelta(const PlayListEntry* object, int64_t delta, int withNeighbours);
// With stretch the length stays within 1/4 .. 4 (1/10 .. 10 in the
// resample mode) of the source span in source samples.
[[nodiscard]] int64_t ClampRightTrimDelta(const PlayListEntry* object, int64_t delta, int stretch);
[[nodiscard]] int64_t ClampHeadTrimKeepStart(const PlayListEntry* object, int64_t delta);
[[nodiscard]] int64_t ClampTailTrimKeepEnd(const PlayListEntry* object, int64_t delta);
[[nodiscard]] int64_t ClampFadeInAnchorMove(const PlayListEntry* object, int64_t delta, int withNeighbours);
[[nodiscard]] int64_t ClampFadeOutAnchorMove(const PlayListEntry* object, int64_t delta);
// mode as SetObjectFadeInLength: nonzero changes the length, 0 moves the
// fade's edge. When a bound cuts the change, the largest change that keeps
// every bound is returned, so the anchor keeps its relative place.
[[nodiscard]] int64_t ClampFadeInChange(const PlayListEntry* object, int64_t delta, int mode, int withNeighbours);
[[nodiscard]] int64_t ClampFadeOutChange(const PlayListEntry* object, int64_t delta, int mode, int withNeighbours);

}  // namespace rx
