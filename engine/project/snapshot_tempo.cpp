/*
 * Keeps loop records and tempos beside the undo snapshots, so that undo can put them back both in
 * a project and in separate wave projects it draws on. The project's own record is copied into the
 * snapshot itself, while those of other waves go into a static map keyed by the snapshot's
 * address. Storing starts a snapshot's set afresh, adding extends it, and applying or comparing
 * walks it, skipping waves that have since closed.
 */
#include "engine/project/snapshot_tempo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/project/projects.h"

namespace rx {

namespace {

// A wave's record and tempo as a snapshot took them. The serial tells a
// wave from a later project at the same address.
struct WaveTempo {
  ProjektInfo* wave = nullptr;
  uint64_t serial = 0;
  std::array<uint8_t, sizeof(ProjektInfo::pi_LoopInfo)> record{};
  double tempo = 0.0;
};

// By snapshot; an entry lives as long as its snapshot.
std::unordered_map<const ProjektInfo*, std::vector<WaveTempo>>& Kept() {
  static std::unordered_map<const ProjektInfo*, std::vector<WaveTempo>> kept;
  return kept;
}

WaveTempo Take(ProjektInfo* wave) {
  WaveTempo w;
  w.wave = wave;
  w.serial = wave->pi_Serial;
  std::memcpy(w.record.data(), wave->pi_LoopInfo, w.record.size());
  w.tempo = wave->pi_Tempo;
  return w;
}

// The wave of the entry while it is still the one the entry was taken of.
ProjektInfo* Open(const WaveTempo& w) {
  // The validity test must come before the serial is read, since the record of a closed wave may
  // no longer be there to read.
  if (w.wave == nullptr || IsValidPhysicalPI(w.wave) == 0 || w.wave->pi_Serial != w.serial) return nullptr;
  return w.wave;
}

const std::vector<WaveTempo>* Find(const ProjektInfo* snapshot) {
  const auto it = Kept().find(snapshot);
  return it == Kept().end() ? nullptr : &it->second;
}

}  // namespace

ProjektInfo* FileTempoWaveOf(const ProjektInfo* project) {
  if (project == nullptr || (project->pi_Flags & kPiWaveView) == 0) return nullptr;
  ProjektInfo* wave = project->pi_LinkedWaveProjekt;
  if (wave == nullptr || wave == project || IsValidPhysicalPI(wave) == 0) return nullptr;
  return wave;
}

// The old entry has to go first: adding refuses a wave already held, so a second store would
// otherwise keep the values of the first.
void StoreFileTempoInSnapshot(const ProjektInfo* project, ProjektInfo* snapshot) {
  if (project == nullptr || snapshot == nullptr) return;
  std::memcpy(snapshot->pi_LoopInfo, project->pi_LoopInfo, sizeof snapshot->pi_LoopInfo);
  Kept().erase(snapshot);
  // Without its wave (not linked yet, closed) a view's snapshot keeps no
  // wave record: applied, it leaves the wave alone.
  if (ProjektInfo* wave = FileTempoWaveOf(project)) (void)AddFileTempoToSnapshot(snapshot, wave);
}

// The first values taken for a wave stay; a later call returns false and changes nothing. An entry
// of serial 5 does not block a wave of serial 9 at the same address, because Open gives null for
// it.
bool AddFileTempoToSnapshot(ProjektInfo* snapshot, ProjektInfo* wave) {
  if (snapshot == nullptr || wave == nullptr) return false;
  std::vector<WaveTempo>& kept = Kept()[snapshot];
  if (std::any_of(kept.begin(), kept.end(), [&](const WaveTempo& w) { return Open(w) == wave; })) return false;
  kept.push_back(Take(wave));
  return true;
}

// Matches by address alone, so entries of a closed wave that had the same address go too.
void RemoveFileTempoFromSnapshot(const ProjektInfo* snapshot, const ProjektInfo* wave) {
  const auto it = Kept().find(snapshot);
  if (it == Kept().end()) return;
  std::erase_if(it->second, [&](const WaveTempo& w) { return w.wave == wave; });
  if (it->second.empty()) Kept().erase(it);
}

// Of the project itself only pi_LoopInfo is written, not pi_Tempo; the waves get both.
void ApplyFileTempoOfSnapshot(ProjektInfo* project, const ProjektInfo* snapshot) {
  if (project == nullptr || snapshot == nullptr) return;
  std::memcpy(project->pi_LoopInfo, snapshot->pi_LoopInfo, sizeof project->pi_LoopInfo);
  const std::vector<WaveTempo>* kept = Find(snapshot);
  if (kept == nullptr) return;
  for (const WaveTempo& w : *kept) {
    ProjektInfo* wave = Open(w);
    if (wave == nullptr) continue;
    std::memcpy(wave->pi_LoopInfo, w.record.data(), w.record.size());
    wave->pi_Tempo = w.tempo;
  }
}

// A null argument counts as no difference, and so does a wave closed since the snapshot.
bool SameFileTempoAsSnapshot(const ProjektInfo* project, const ProjektInfo* snapshot) {
  if (project == nullptr || snapshot == nullptr) return true;
  if (std::memcmp(project->pi_LoopInfo, snapshot->pi_LoopInfo, sizeof project->pi_LoopInfo) != 0) return false;
  if (project->pi_Tempo != snapshot->pi_Tempo) return false;
  const std::vector<WaveTempo>* kept = Find(snapshot);
  if (kept == nullptr) return true;
  for (const WaveTempo& w : *kept) {
    const ProjektInfo* wave = Open(w);
    if (wave == nullptr) continue;
    if (wave->pi_Tempo != w.tempo || std::memcmp(wave->pi_LoopInfo, w.record.data(), w.record.size()) != 0)
      return false;
  }
  return true;
}

// Carries over which waves are held, not their stored values: each is taken anew as it stands now.
void CarryFileTempoWaves(const ProjektInfo* from, ProjektInfo* to) {
  const std::vector<WaveTempo>* kept = Find(from);
  if (kept == nullptr || to == nullptr) return;
  const std::vector<WaveTempo> waves = *kept;  // `to` may grow the map
  for (const WaveTempo& w : waves)
    if (ProjektInfo* wave = Open(w)) (void)AddFileTempoToSnapshot(to, wave);
}

// Needed when a snapshot goes, or a later one at the same address would find its waves.
void ForgetFileTempoOf(const ProjektInfo* snapshot) { Kept().erase(snapshot); }

}  // namespace rx
