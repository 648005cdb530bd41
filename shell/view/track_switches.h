#pragma once
// The switches of an arrangement track beyond mute, solo and lock: the
// volume and pan envelopes shown and active, record arming with the record
// groups, the window's mute and solo indicators, and hiding the bus tracks
// at the end of the track list. The halves of a linked stereo pair switch
// together; each user change is one undo step "Switch/Control".
//
// User-interface thread; the mix reads the flag words at its next block.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// si_MixFlags of a track (the word the mix reads).
inline constexpr uint32_t kTrackVolumeEnvelopeShown = 0x4000;
inline constexpr uint32_t kTrackPanEnvelopeShown = 0x40000;
inline constexpr uint32_t kTrackSurroundEnvelopeShown = 0x40000000;
inline constexpr uint32_t kTrackArmReleasedWhilePlaying = 0x200;
inline constexpr uint32_t kTrackSecondRecordState = 0x10000000;
// si_TrackFlags: the track's second input switch (a bus track never
// carries it).
inline constexpr uint32_t kTrackSecondInputSwitch = 0x80000000u;
// The window option that draws envelopes inverted over the lanes instead
// of repainting the track.
inline constexpr uint32_t kViewEnvelopesInverted = 0x800000;

// The volume envelope of track `index`: state -1 toggles, 0 off, 1 on. The
// partner of a linked pair follows; the lanes are redrawn and, with `undo`,
// one undo step taken. The new state (1 on, 0 off), -1 for no such track of
// an arrangement.
int SetTrackEnvelopeVisible(ProjektInfo* project, int index, int state, int undo = 1);
// Toggles the pan envelope; switched off, the surround envelope goes off
// too. The partner follows; one undo step. The new state, -1 no track.
int TogglePanEnvelope(ProjektInfo* project, int index);

// Record arming. Nothing while recording runs, nothing for an index beyond
// the tracks. A non-zero state arms an unarmed track (with conflictMode the
// tracks that cannot record beside it are disarmed and the channel limit
// kept, which may disarm it again); any state but 1 disarms an armed one
// (while playing, the release is kept as a mark). True when the track was
// armed now and stays armed.
[[nodiscard]] bool SetRecordArm(ProjektInfo* project, int index, int state, int conflictMode, int monitorUpdate);
// The record switch of a track as the header and the document commands
// use it: a non-zero `exclusive` outside recording sets every other track
// (from the last to the first, except tracks switched off, kTrackOff) —
// exclusive > 0 makes them follow the track, < 0 leaves it armed alone —
// then the track itself. Without it a track of a record group sets the
// other members that way (an inverted member the other way). One undo
// step outside recording.
void ToggleRecordArm(ProjektInfo* project, int index, int exclusive, int state);

// The input switch of track `index` goes off (this program never switches
// it on), with `exclusive` that of every track, in an input group that of
// every member. The headers are repainted. The number of switches turned
// off, -1 for no such track of an arrangement. `state` is not used.
int SetTrackInputSwitch(ProjektInfo* project, int index, int exclusive, int state);
// The second input switch: state -1 toggles, 0 off, else on; never on a bus
// track. One undo step "Switch/Control" when it changed. The new state,
// -1 for no such track (or a bus track asked to switch it on).
int SetTrackInputSwitch2(ProjektInfo* project, int index, int state);

// The window's mute indicator is checked while any track is muted, the
// solo indicator while any track is solo. Without repainting.
void UpdateMuteSoloIndicators(ProjektInfo* project);
// After any mute or solo change: which tracks the solos silence, the
// indicators, the headers repainted. (No mixer strips to take the words
// from yet: `fromMixer` changes nothing.)
void SyncTrackSwitchStates(ProjektInfo* project, int fromMixer);
// The checked bits of the two indicators (false without a window record).
[[nodiscard]] bool IsMuteIndicatorOn(ProjektInfo* project);
[[nodiscard]] bool IsSoloIndicatorOn(ProjektInfo* project);

// Bus tracks are the submix and aux buses. The index of the last track
// that is not a bus, counting from the end (0 for a wave project or a wave
// view). Bus hiding is the checked bit of the window's bus-hiding switch.
[[nodiscard]] int LastNonBusTrack(const ProjektInfo* project);
[[nodiscard]] bool IsBusHidingOn(ProjektInfo* project);
[[nodiscard]] bool HasBusTracks(const ProjektInfo* project);
// On: every pane reaching past the last non-bus track ends after it (one
// starting behind it starts at 0); off clears the switch. Repaints.
void SetBusHiding(ProjektInfo* project, bool on);

}  // namespace rx
