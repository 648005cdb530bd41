#pragma once
// The mixer's switch groups: tracks of one record, input, mute or solo
// group switch together, an inverted member the other way. Each track
// keeps its group per switch; the mixer console sets them, the track
// headers and commands read them.
//
// User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SampleInfo;

// The switches by the mixer's control ids.
inline constexpr int kSwitchGroupRecord = 279, kSwitchGroupInput = 285, kSwitchGroupMute = 301, kSwitchGroupSolo = 302;
inline constexpr int kMaxSwitchGroup = 127;

// The group of `track` for switch `controlId` (0 none, and for a switch
// the mixer has no groups of). raw: the stored value (the group with 0x80
// for an inverted member) instead of the number. `inverted` (when given)
// tells an inverted member.
int GetSwitchGroup(const ProjektInfo* project, const SampleInfo* track, int controlId, bool raw, bool* inverted);
// Puts the track into group `group` (0 takes it out) of the switch. False
// for another control id or a group out of range (nothing changes).
bool SetSwitchGroup(SampleInfo* track, int controlId, int group, bool inverted);

}  // namespace rx
