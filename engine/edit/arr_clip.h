#pragma once
// The clip exchange of arrangements: the marked range or the selected
// objects go into the virtual clip ("VirtClip"), are cut, a range is
// deleted (with or without closing the gap, or whole tracks), and the clip
// is pasted back: overwriting, inserting with a ripple move, as new tracks
// or at a position. Every change runs in the arrangement undo frame: a
// failure half way leaves the arrangement as it was and takes no step.
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"

namespace rx {

// Command ids.
inline constexpr int kCmdArrCopy = 57634;            // also 33299
inline constexpr int kCmdArrCopy2 = 33299;
inline constexpr int kCmdArrCopyTracks = 33285;
inline constexpr int kCmdArrCut = 57635;             // also 33298, 33799
inline constexpr int kCmdArrCut2 = 33298;
inline constexpr int kCmdArrCut3 = 33799;
inline constexpr int kCmdArrCutTracks = 33288;
inline constexpr int kCmdArrDeleteRange = 33295;
inline constexpr int kCmdArrDeleteTracks = 33284;
inline constexpr int kCmdArrPaste = 57637;           // also 33301, 33797
inline constexpr int kCmdArrPaste2 = 33301;
inline constexpr int kCmdArrPaste3 = 33797;
inline constexpr int kCmdArrOverwrite = 32929;       // also 33300
inline constexpr int kCmdArrOverwrite2 = 33300;
inline constexpr int kCmdArrInsertTracks = 33286;
inline constexpr int kCmdArrInsertAtPosition = 32814;
inline constexpr int kCmdArrCopyObjects = 32810;
inline constexpr int kCmdArrCutObjects = 32811;

// Texts.
inline constexpr const char* kCopyClipToClipText = "The contents of the Clip may not be copied to the Clip!";
inline constexpr const char* kCutClipToClipText = "The contents of the Clip may not be clipped to the Clip!";
inline constexpr const char* kPasteClipIntoClipText = "The contents of the Clip may not be inserted into the Clip!";
inline constexpr const char* kWholeTracksText = "Complete tracks cannot be deleted or cut out!";
inline constexpr const char* kMissingTracksText =
    "It was not possible to insert all tracks from the clips. Please create %d  empty track(s) before hand.";
inline constexpr const char* kClipCopyFailedText =
    "The objects could not be copied into the Clip. The arrangement was left as it was.";
inline constexpr const char* kEditFailedText =
    "Trouble while Changing Objects. The arrangement was left as it was.";

// Undo step texts of the pastes and deletions.
inline constexpr ArrStepText kStepErase{501, "Erase"};
inline constexpr ArrStepText kStepInsert{502, "Insert"};

// DeleteVipRange / CutVipRange / PasteClipIntoVip flags.
inline constexpr uint32_t kVipStepErase = 0x2;
inline constexpr uint32_t kVipRipple = 0x10;
inline constexpr uint32_t kVipPresetOne = 0x40;
inline constexpr uint32_t kVipAllTracks = 0x80;
inline constexpr uint32_t kVipNoRepaint = 0x200;
inline constexpr uint32_t kVipNoLockQuestion = 0x1000;
inline constexpr uint32_t kVipSkipLockedTracks = 0x4000;
// DeleteVipRange only: the caller's ArrangementEditStep holds the change (a
// command of several deletions that is undone as one). No frame, no step
// and no message of its own; a failure leaves the arrangement half changed
// for the caller's Fail to put back.
inline constexpr uint32_t kVipCallerStep = 0x8000;
// The lock bit of a track's flag word (SampleInfo::si_MixFlags, the word
// the project file keeps): it keeps range edits off the track and, with
// the lock option, its objects in place.
inline constexpr uint32_t kTrackStateLocked = 0x40;

// Copies the marked range (whole tracks: the whole project) of the range's
// tracks into the virtual clip; `out` (may be null) receives it. mode 1
// copies with the mask of the mix copies. 1 done, 0 refused or failed (the
// arrangement is never changed).
int CopyVipRangeToClip(ProjektInfo* project, int wholeTracks, ProjektInfo** out, int mode);
// The same for an explicit range and track span.
int CopyRangeToClip(ProjektInfo* project, const RangeInfo& range, int whole);
// The selected objects of every track, relative to the earliest start,
// into a clip with one track per track from the first to the last track
// with a selected object. cut: they leave the arrangement (step "Cut
// objects"). 0 when nothing is selected, refused or failed.
int CopyObjectsToClip(ProjektInfo* project, int cut);
int CutObjectsToClip(ProjektInfo* project);
int CutVipRange(ProjektInfo* project, int wholeTracks, uint32_t flags);
// flags: kVip... above; preset: the crossfade preset at the cuts.
int DeleteVipRange(ProjektInfo* project, int wholeTracks, uint32_t flags, int preset);
// asTracks: the clip's tracks become new tracks at the first target track.
// flags 0x10: insert with a ripple move; 0: overwrite.
int PasteClipIntoVip(ProjektInfo* project, int asTracks, uint32_t flags);
// clip null: the clip of the project's kind; position -1: the range start.
int InsertClipAtPosition(ProjektInfo* project, ProjektInfo* clip, int64_t position, int warn);
// Pastes the clip (or the source arrangement) over [position,
// position + targetLength) of the target's range tracks, scaled with
// stretch to targetLength / sourceLength (0.5 .. 2).
int PasteClipObjectsAt(ProjektInfo* target, ProjektInfo* source, const RangeInfo& targetRange,
                       const RangeInfo& sourceRange, int64_t sourceLength, int64_t targetLength, int insert,
                       int presetPair, int stretch, const char* name);

// Shared with the range edits. Copies the markers and range entries of
// [left, right] into a fresh clip, with the span's start as their origin.
void CopySpanMarkers(ProjektInfo* from, ProjektInfo* clip, int64_t left, int64_t right);
// A new clip with tracks first..last of [left, right): their objects (copy
// mask), mix settings (selector) and, with markers, the markers and range
// entries. The arrangement is never changed; null when no clip could be had
// (told) or a copy failed (told; the clip taken away).
ProjektInfo* CopySpanToClip(ProjektInfo* project, int64_t left, int64_t right, int32_t first, int32_t last,
                            uint32_t mask, uint32_t selector, bool markers);

// The command of the document: 1 when the id is one of the clip exchange's
// and it ran (for an arrangement).
int RunArrangementClipCommand(ProjektInfo* project, int commandId);

}  // namespace rx
