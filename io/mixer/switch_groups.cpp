/*
 * Stores, for each of a track's four switches, the group it belongs to and whether it acts
 * inverted, packed into one byte. SetSwitchGroup writes the byte and GetSwitchGroup takes it
 * apart; both find it through SlotOf, whose order therefore fixes the meaning of stored data.
 */
#include "io/mixer/switch_groups.h"

#include "engine/core/records.h"

namespace rx {
namespace {

// The top bit marks an inverted member: group 5 inverted is stored as 0x85.
constexpr uint8_t kInvertedMember = 0x80;

int SlotOf(int controlId) {
  switch (controlId) {
    case kSwitchGroupRecord:
      return 0;
    case kSwitchGroupInput:
      return 1;
    case kSwitchGroupMute:
      return 2;
    case kSwitchGroupSolo:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

int GetSwitchGroup(const ProjektInfo* project, const SampleInfo* track, int controlId, bool raw, bool* inverted) {
  if (inverted != nullptr) *inverted = false;
  const int slot = SlotOf(controlId);
  // Outside a virtual project the answer is 0, whatever the track has stored.
  if (project == nullptr || project->pi_Kind != kProjektVirtual || track == nullptr || slot < 0) return 0;
  const uint8_t stored = track->si_SwitchGroups[slot];
  const int group = stored & ~kInvertedMember;
  if (group == 0) return 0;
  if (inverted != nullptr) *inverted = (stored & kInvertedMember) != 0;
  // The raw form keeps the inverted bit, so 0x85 returns 133 instead of 5.
  return raw ? stored : group;
}

bool SetSwitchGroup(SampleInfo* track, int controlId, int group, bool inverted) {
  const int slot = SlotOf(controlId);
  if (track == nullptr || slot < 0 || group < 0 || group > kMaxSwitchGroup) return false;
  // Group 0 clears the whole byte, dropping the inverted mark too.
  track->si_SwitchGroups[slot] = group == 0 ? 0 : static_cast<uint8_t>(group | (inverted ? kInvertedMember : 0));
  return true;
}

}  // namespace rx
