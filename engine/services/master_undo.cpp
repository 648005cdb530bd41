#include "engine/services/master_undo.h"

#include <bit>
#include <cstdint>
#include <unordered_map>

#include "engine/core/records.h"
#include "engine/services/mix_state.h"

namespace rx {

namespace {

// By the snapshot's record and serial: a record freed and made again for
// another snapshot does not find the gains of the one before.
struct Kept {
  uint64_t serial = 0;
  std::array<float, 2> gains{1.0f, 1.0f};
};

std::unordered_map<const ProjektInfo*, Kept>& KeptGains() {
  static std::unordered_map<const ProjektInfo*, Kept> kept;
  return kept;
}

std::array<float, 2> CurrentGains(const ProjektInfo* project) {
  // Only looked up, never made: the registry takes a mutable key.
  const MasterMixState* s = GetMasterMixState(const_cast<ProjektInfo*>(project), false);
  return s != nullptr ? std::array<float, 2>{s->volumeFactor[0], s->volumeFactor[1]} : std::array<float, 2>{1, 1};
}

bool SameBits(const std::array<float, 2>& a, const std::array<float, 2>& b) {
  return std::bit_cast<uint32_t>(a[0]) == std::bit_cast<uint32_t>(b[0]) &&
         std::bit_cast<uint32_t>(a[1]) == std::bit_cast<uint32_t>(b[1]);
}

}  // namespace

void KeepMasterGainsInSnapshot(const ProjektInfo* project, const ProjektInfo* snapshot) {
  if (project == nullptr || snapshot == nullptr) return;
  KeptGains()[snapshot] = Kept{snapshot->pi_Serial, CurrentGains(project)};
}

std::array<float, 2> SnapshotMasterGains(const ProjektInfo* snapshot) {
  const auto it = KeptGains().find(snapshot);
  if (it == KeptGains().end() || snapshot == nullptr || it->second.serial != snapshot->pi_Serial)
    return {1.0f, 1.0f};
  return it->second.gains;
}

bool SameMasterGainsAsSnapshot(const ProjektInfo* project, const ProjektInfo* snapshot) {
  return SameBits(CurrentGains(project), SnapshotMasterGains(snapshot));
}

void RestoreMasterGainsFromSnapshot(ProjektInfo* project, const ProjektInfo* snapshot) {
  if (project == nullptr || snapshot == nullptr) return;
  const std::array<float, 2> gains = SnapshotMasterGains(snapshot);
  if (SameBits(CurrentGains(project), gains)) return;
  if (MasterMixState* s = GetMasterMixState(project, true)) {
    s->volumeFactor[0] = gains[0];
    s->volumeFactor[1] = gains[1];
  }
}

void ForgetSnapshotMasterGains(const ProjektInfo* snapshot) { KeptGains().erase(snapshot); }

}  // namespace rx
