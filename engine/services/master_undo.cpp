#include "engine/services/master_undo.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "engine/core/lists.h"
#include "engine/core/play_lock_within.h"
#include "engine/core/records.h"
#include "engine/mixing/plugin_release.h"
#include "engine/mixing/effect_slots.h"
#include "engine/projectfile/master_plugin_hooks.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"

namespace rx {

namespace {

// By the snapshot's record and serial: a record freed and made again for
// another snapshot does not find the gains of the one before.
// Beside the gains, what the console's master section edits: the EQ
// bands and switch, mono, the faders' link, the mix into a file, the
// distortion switch, and the master modules' switches and the values their
// knobs set.
constexpr uint32_t kKeptFlags = 0x1 | 0x800 | 0x400000 | 0x10000000 | 0x20000000;
constexpr uint32_t kKeptDynamicsFlags = 0x8;
constexpr int kKeptModules[4] = {4, 32, 36, 37};
struct KnobValue {
  int effect, parameter;
};
constexpr KnobValue kKeptValues[5] = {{236, 1}, {235, 13}, {238, 110}, {238, 111}, {238, 112}};

struct Section {
  MixEqBand eq[4]{};
  uint32_t flags = 0;
  uint32_t dynamicsFlags = 0;
  // The dynamics record's settings: the console's Reset FX puts them to
  // their defaults, and Undo must give the user's back.
  int32_t dynamics[26] = {};
  int modules[4] = {0, 0, 0, 0};
  float values[5] = {0, 0, 0, 0, 0};
  bool operator==(const Section& o) const {
    return std::memcmp(eq, o.eq, sizeof eq) == 0 && flags == o.flags && dynamicsFlags == o.dynamicsFlags &&
           std::memcmp(dynamics, o.dynamics, sizeof dynamics) == 0 &&
           std::memcmp(modules, o.modules, sizeof modules) == 0 && std::memcmp(values, o.values, sizeof values) == 0;
  }
};

// The master's plug-ins: the chunks a save writes of them (the stored
// DirectX part, one "vstx" per live plug-in, those a load could not make),
// and what tells whether the master still has them: the live plug-ins and
// the chunks kept as bytes.
struct Plugins {
  std::vector<std::string> chunks;
  std::vector<const void*> live;
  std::vector<std::string> stored, missing;
};

// A track's plug-ins: the chunks a save writes of its live table and, to
// tell whether the track still has them, the live plug-ins.
struct TrackPlugins {
  std::vector<std::string> chunks;
  std::vector<const void*> live;
};

struct Kept {
  uint64_t serial = 0;
  std::array<float, 2> gains{1.0f, 1.0f};
  bool hasSection = false;
  Section section{};
  bool hasPlugins = false;
  Plugins plugins;
  // One entry per track in the arrangement's order; empty while no host
  // is installed (the tables then stay as they are).
  std::vector<TrackPlugins> tracks;
};

std::vector<const void*> TableLivePlugins(const void* table) {
  const MasterPluginHooks& hooks = GetMasterPluginHooks();
  return hooks.slotLivePlugins && table != nullptr ? hooks.slotLivePlugins(table) : std::vector<const void*>{};
}

std::vector<TrackPlugins> CurrentTrackPlugins(const ProjektInfo* project, bool withChunks) {
  const MasterPluginHooks& hooks = GetMasterPluginHooks();
  std::vector<TrackPlugins> out;
  if (!hooks.slotLivePlugins || !hooks.slotChunksToWrite || !hooks.takeSlotStored) return out;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    TrackPlugins& kept = out.emplace_back();
    const void* table = t->si_MixSettings.dxChain;
    kept.live = TableLivePlugins(table);
    if (withChunks && table != nullptr) kept.chunks = hooks.slotChunksToWrite(table);
  }
  return out;
}

bool SameTrackPlugins(const ProjektInfo* project, const std::vector<TrackPlugins>& kept) {
  if (kept.empty()) return true;
  size_t i = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t && i < kept.size();
       t = ListNextAs(t), ++i)
    if (TableLivePlugins(t->si_MixSettings.dxChain) != kept[i].live) return false;
  return true;
}

// Each track whose plug-ins are not the kept ones gets a table made from
// the kept chunks (none when it kept none); its own goes, the chain editor
// shown on it with it. The new table is built aside and put in between
// two blocks. The kept live plug-ins become the made ones, so that the
// step still tells the track as it left it.
void RestoreTrackPlugins(ProjektInfo* project, std::vector<TrackPlugins>* kept) {
  const MasterPluginHooks& hooks = GetMasterPluginHooks();
  if (kept->empty() || !hooks.takeSlotStored) return;
  size_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t && i < kept->size(); t = ListNextAs(t), ++i) {
    TrackPlugins& k = (*kept)[i];
    void** field = &t->si_MixSettings.dxChain;
    if (TableLivePlugins(*field) == k.live) continue;
    void* made = nullptr;
    if (!k.chunks.empty()) (void)hooks.takeSlotStored(k.chunks, std::string(), &made);
    ReleaseOwnedSlotTable(field, 14);
    if (made != nullptr) {
      const PlayLockWithin lock(kPlugInWaitMs);
      if (!lock.Held()) {
        // A hung plug-in keeps the lock: the track plays without plug-ins
        // rather than with a table put in under a running block.
        ReleaseOwnedSlotTable(&made, 14);
        continue;
      }
      *field = made;
    }
    k.live = TableLivePlugins(*field);
  }
}

// Never made, as the section; false without a master state.
bool CurrentPlugins(const ProjektInfo* project, bool withChunks, Plugins* out) {
  const MasterMixState* s = GetMasterMixState(const_cast<ProjektInfo*>(project), false);
  if (s == nullptr) return false;
  const MasterPluginHooks& hooks = GetMasterPluginHooks();
  out->live = hooks.livePlugins ? hooks.livePlugins(*s) : std::vector<const void*>{};
  out->stored = s->pluginChunks;
  out->missing = s->missingVstChunks;
  if (withChunks && hooks.chunksToWrite) out->chunks = hooks.chunksToWrite(*s);
  return true;
}

bool SamePlugins(const Plugins& a, const Plugins& b) {
  return a.live == b.live && a.stored == b.stored && a.missing == b.missing;
}

// The master's plug-ins made again from the kept chunks (the table it has
// released): the "vstx" chunks become the live table, the rest stays bytes.
void RestorePlugins(ProjektInfo* project, const Plugins& kept) {
  MasterMixState* s = GetMasterMixState(project, false);
  const MasterPluginHooks& hooks = GetMasterPluginHooks();
  Plugins now;
  if (s == nullptr || !hooks.takeStored || !CurrentPlugins(project, false, &now) || SamePlugins(now, kept)) return;
  // Those a load could not make stay bytes without being tried (and told
  // of) again.
  s->pluginChunks.clear();
  for (const std::string& chunk : kept.chunks)
    if (std::find(kept.missing.begin(), kept.missing.end(), chunk) == kept.missing.end()) s->pluginChunks.push_back(chunk);
  hooks.takeStored(project, s, std::string());
  for (const std::string& chunk : kept.missing)
    if (std::find(s->missingVstChunks.begin(), s->missingVstChunks.end(), chunk) == s->missingVstChunks.end())
      s->missingVstChunks.push_back(chunk);
}

CAudioEffect* ChainEffect(ProjektInfo* project, int id) {
  return GetMasterChainEffect(project, id, false, -1, nullptr);
}

// Never made: a project without a master has nothing of its own to keep.
bool CurrentSection(const ProjektInfo* project, Section* out) {
  auto* p = const_cast<ProjektInfo*>(project);
  const MasterMixState* s = GetMasterMixState(p, false);
  if (s == nullptr) return false;
  std::memcpy(out->eq, s->eq, sizeof out->eq);
  out->flags = s->flags & kKeptFlags;
  out->dynamicsFlags = s->dynamics.flags & kKeptDynamicsFlags;
  static_assert(sizeof out->dynamics == sizeof s->dynamics.params);
  std::memcpy(out->dynamics, s->dynamics.params, sizeof out->dynamics);
  for (int i = 0; i < 4; ++i) out->modules[i] = SwitchMasterFx(p, kKeptModules[i], kFxQueryOn, -1) == 1 ? 1 : 0;
  for (int i = 0; i < 5; ++i) {
    CAudioEffect* e = ChainEffect(p, kKeptValues[i].effect);
    out->values[i] = e != nullptr ? e->GetParameterValueById(kKeptValues[i].parameter) : 0.0f;
  }
  return true;
}

void RestoreSection(ProjektInfo* project, const Section& kept) {
  MasterMixState* s = GetMasterMixState(project, false);
  if (s == nullptr) return;
  Section now;
  if (!CurrentSection(project, &now) || now == kept) return;
  if (std::memcmp(now.eq, kept.eq, sizeof kept.eq) != 0) {
    std::memcpy(s->eq, kept.eq, sizeof kept.eq);
    (void)PublishMasterEq(s, project->pi_Rate);
  }
  s->flags = (s->flags & ~kKeptFlags) | kept.flags;
  s->dynamics.flags = (s->dynamics.flags & ~kKeptDynamicsFlags) | kept.dynamicsFlags;
  std::memcpy(s->dynamics.params, kept.dynamics, sizeof kept.dynamics);
  for (int i = 0; i < 5; ++i)
    if (now.values[i] != kept.values[i])
      if (CAudioEffect* e = ChainEffect(project, kKeptValues[i].effect))
        e->SetParameterValueById(kKeptValues[i].parameter, kept.values[i]);
  for (int i = 0; i < 4; ++i)
    if (now.modules[i] != kept.modules[i])
      (void)SwitchMasterFx(project, kKeptModules[i], kept.modules[i] ? kFxOn : kFxOff, -1);
}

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
  Kept kept;
  kept.serial = snapshot->pi_Serial;
  kept.gains = CurrentGains(project);
  kept.hasSection = CurrentSection(project, &kept.section);
  kept.hasPlugins = CurrentPlugins(project, true, &kept.plugins);
  kept.tracks = CurrentTrackPlugins(project, true);
  KeptGains()[snapshot] = std::move(kept);
}

std::array<float, 2> SnapshotMasterGains(const ProjektInfo* snapshot) {
  const auto it = KeptGains().find(snapshot);
  if (it == KeptGains().end() || snapshot == nullptr || it->second.serial != snapshot->pi_Serial)
    return {1.0f, 1.0f};
  return it->second.gains;
}

bool SameMasterGainsAsSnapshot(const ProjektInfo* project, const ProjektInfo* snapshot) {
  if (!SameBits(CurrentGains(project), SnapshotMasterGains(snapshot))) return false;
  const auto it = KeptGains().find(snapshot);
  if (it == KeptGains().end() || snapshot == nullptr || it->second.serial != snapshot->pi_Serial) return true;
  if (!SameTrackPlugins(project, it->second.tracks)) return false;
  if (!it->second.hasSection) return true;
  Section now;
  if (CurrentSection(project, &now) && !(now == it->second.section)) return false;
  Plugins plugins;
  return !it->second.hasPlugins || !CurrentPlugins(project, false, &plugins) || SamePlugins(plugins, it->second.plugins);
}

void RestoreMasterGainsFromSnapshot(ProjektInfo* project, const ProjektInfo* snapshot) {
  if (project == nullptr || snapshot == nullptr) return;
  const std::array<float, 2> gains = SnapshotMasterGains(snapshot);
  const auto it = KeptGains().find(snapshot);
  if (it != KeptGains().end() && it->second.serial == snapshot->pi_Serial && it->second.hasSection)
    RestoreSection(project, it->second.section);
  if (it != KeptGains().end() && it->second.serial == snapshot->pi_Serial && it->second.hasPlugins)
    RestorePlugins(project, it->second.plugins);
  if (it != KeptGains().end() && it->second.serial == snapshot->pi_Serial) RestoreTrackPlugins(project, &it->second.tracks);
  if (SameBits(CurrentGains(project), gains)) return;
  if (MasterMixState* s = GetMasterMixState(project, true)) {
    s->volumeFactor[0] = gains[0];
    s->volumeFactor[1] = gains[1];
  }
}

void ForgetSnapshotMasterGains(const ProjektInfo* snapshot) { KeptGains().erase(snapshot); }

}  // namespace rx
