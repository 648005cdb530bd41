#pragma once
// The master section of the mix as effects see it: its built-in effects run
// on a block slot by slot (the mixer effect wrappers stand for the slots in
// a chain), and its editor opens for a slot.
#include <atomic>
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct MasterMixState;

// The effect slots of a mixer strip, the master and an object that the
// mixer effect wrappers stand for.
enum TrackFxSlotId : int {
  kSlotEqualizer = 2,
  kSlotDynamics = 4,
  kSlotPluginPost = 38,
  kSlotDelayReverb = 39,
  kSlotDistortion = 69,
  kSlotPluginPre = 70,
  kSlotVolume = 71,
  kSlotGain = 72,
  kSlotAuxSendPost = 73,
  kSlotAuxSendPre = 74,
  kSlotPan = 75,
};

// The program-wide count of 16-bit overflows in the mixing kernels.
extern std::atomic<uint32_t> MixClipCount;

// The master section that plays: the mix publishes it before play starts
// and withdraws it (null) after play stopped, so the audio thread only reads
// a pointer. Suspending takes every slot out.
void SetPlayingMasterSection(MasterMixState* state);
MasterMixState* GetPlayingMasterSection();
// Withdraws `state` when it is the playing section: its project is closed
// and the state goes, so no later arrangement whose state lands at the same
// address counts as playing.
void WithdrawPlayingMasterSection(const MasterMixState* state);
void SetMasterSectionSuspended(bool suspended);

// Not on the audio thread, before play (no block of the section runs): the
// section's EQ and distortion are made from the stored master records at
// sampleRate (44100 when 0 or less): the four bands designed, their filter
// history cleared, and the distortion's settings taken with their curve
// built (an amount of 0 drops the curve). Edits of the stored records are
// heard from the next preparation on; the on/off switches at once.
void PrepareMasterSection(MasterMixState* state, int32_t sampleRate);
// User-interface thread, after an edit of the stored master EQ bands: the
// bands are designed at sampleRate and replace the running set whole
// (their filter history kept): at once (1) when the section does not
// play, else (2) from the next block on, which the audio thread takes
// without waiting, so that no block runs a half-written set (the same
// handover as the tracks' EQ, HandOverEq). 0 for null, or when too many
// sets wait at once (then the set is heard from the next preparation).
int PublishMasterEq(MasterMixState* state, int32_t sampleRate);

// Audio thread: runs the master section's built-in effect of a slot on a
// stereo block of `bytes` (sample kind 2 float, else 16-bit; whole frames).
// Without a playing master section, while suspended, or for a slot without
// a built-in effect the block is unchanged. The EQ (slot 2) runs unless the
// master EQ is switched off (flag 0x400000) or no band is heard; the distortion (slot 69) when
// the master dynamics record has its distortion switched on (0x8) and the
// prepared amount is not 0. Neither runs while the track effects are
// bypassed (master flag 0x20) or the section's effects are off. The volume
// of slot 71 applies even while the section's effects are off: each channel
// by its own factor, a channel whose factor is 1.0 (16-bit: exactly; float:
// within 0.00001) left as it is; its 16-bit overloads are counted per
// channel, in the left or right clip counter and in MixClipCount. The
// pre plug-in slot (70) runs the master's plug-in slot table through the
// installed host while the master's plug-ins are on (flag 0x800), unless
// the track effects are bypassed or the section's effects are off; the
// stage holds PlayLock meanwhile, as table edits do. Always 0.
int ProcessMasterFxSlot(int slotId, uint8_t* block, int32_t bytes, int sampleKind);

// User-interface thread: opens the master section's editor of a slot for an
// arrangement; -2 without an open arrangement (or without an editor, in a
// program without windows), else 2.
int OpenMasterSectionEditor(int slot, ProjektInfo* arrangement);
using MasterSectionEditorOpener = int (*)(int slot, ProjektInfo* arrangement);
// The window layer installs the editor at start.
void SetMasterSectionEditorOpener(MasterSectionEditorOpener opener);

}  // namespace rx
