#include "engine/project/snapshot_tempo.h"

#include <array>
#include <cstring>
#include <unordered_map>

#include "engine/project/projects.h"

namespace rx {

namespace {

// A view's wave's record and tempo as a snapshot of the view took them.
struct WaveTempo {
  std::array<uint8_t, sizeof(ProjektInfo::pi_LoopInfo)> record{};
  double tempo = 0.0;
};

// By snapshot; an entry lives as long as its snapshot.
std::unordered_map<const ProjektInfo*, WaveTempo>& Kept() {
  static std::unordered_map<const ProjektInfo*, WaveTempo> kept;
  return kept;
}

}  // namespace

ProjektInfo* FileTempoWaveOf(const ProjektInfo* project) {
  if (project == nullptr || (project->pi_Flags & kPiWaveView) == 0) return nullptr;
  ProjektInfo* wave = project->pi_LinkedWaveProjekt;
  if (wave == nullptr || wave == project || IsValidPhysicalPI(wave) == 0) return nullptr;
  return wave;
}

void StoreFileTempoInSnapshot(const ProjektInfo* project, ProjektInfo* snapshot) {
  if (project == nullptr || snapshot == nullptr) return;
  std::memcpy(snapshot->pi_LoopInfo, project->pi_LoopInfo, sizeof snapshot->pi_LoopInfo);
  const ProjektInfo* wave = FileTempoWaveOf(project);
  // Without its wave (not linked yet, closed) a view's snapshot keeps no
  // wave record: applied, it leaves the wave alone.
  if (wave == nullptr) {
    Kept().erase(snapshot);
    return;
  }
  WaveTempo& w = Kept()[snapshot];
  std::memcpy(w.record.data(), wave->pi_LoopInfo, w.record.size());
  w.tempo = wave->pi_Tempo;
}

void ApplyFileTempoOfSnapshot(ProjektInfo* project, const ProjektInfo* snapshot) {
  if (project == nullptr || snapshot == nullptr) return;
  std::memcpy(project->pi_LoopInfo, snapshot->pi_LoopInfo, sizeof project->pi_LoopInfo);
  ProjektInfo* wave = FileTempoWaveOf(project);
  const auto it = Kept().find(snapshot);
  if (wave == nullptr || it == Kept().end()) return;
  std::memcpy(wave->pi_LoopInfo, it->second.record.data(), it->second.record.size());
  wave->pi_Tempo = it->second.tempo;
}

bool SameFileTempoAsSnapshot(const ProjektInfo* project, const ProjektInfo* snapshot) {
  if (project == nullptr || snapshot == nullptr) return true;
  if (std::memcmp(project->pi_LoopInfo, snapshot->pi_LoopInfo, sizeof project->pi_LoopInfo) != 0) return false;
  if (project->pi_Tempo != snapshot->pi_Tempo) return false;
  const ProjektInfo* wave = FileTempoWaveOf(project);
  const auto it = Kept().find(snapshot);
  if (wave == nullptr || it == Kept().end()) return true;
  return wave->pi_Tempo == it->second.tempo &&
         std::memcmp(wave->pi_LoopInfo, it->second.record.data(), it->second.record.size()) == 0;
}

void ForgetFileTempoOf(const ProjektInfo* snapshot) { Kept().erase(snapshot); }

}  // namespace rx
