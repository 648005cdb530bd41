#include "engine/services/mix_state.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "effects/framework/audio_effect.h"
#include "engine/core/records.h"
#include "engine/project/projects.h"

namespace rx {

namespace {

// The project record has no slot for the master state, so it is kept here by
// project. A project that is gone from the open lists (or whose address was
// reused by a different project) loses its entry on the next look-up.
struct Entry {
  int64_t created;
  std::unique_ptr<MasterMixState> state;
};

std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::map<const ProjektInfo*, Entry>& Registry() {
  static std::map<const ProjektInfo*, Entry> r;
  return r;
}

bool SameProject(const Entry& e, const ProjektInfo* p) {
  return e.created == p->pi_Created;
}

}  // namespace

MasterMixState::~MasterMixState() {
  if (masterChain != nullptr) masterChain->Release();
}

MixDynamics DefaultMixDynamics() {
  MixDynamics d{};
  return d;
}

MixEcho DefaultMixEcho() {
  // Mode 0 at full level: what an echo record without levels reads as.
  MixEcho e{};
  e.w[2] = 32767;
  e.w[8] = 0;
  e.w[9] = 32767;
  return e;
}

MasterMixState* GetMasterMixState(ProjektInfo* project, bool create) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return nullptr;
  std::lock_guard<std::mutex> g(RegistryLock());
  auto& reg = Registry();
  for (auto it = reg.begin(); it != reg.end();) {
    if (it->first != project && !IsValidVip(it->first)) it = reg.erase(it);
    else ++it;
  }
  auto it = reg.find(project);
  if (it != reg.end() && !SameProject(it->second, project)) {
    reg.erase(it);
    it = reg.end();
  }
  if (it != reg.end()) return it->second.state.get();
  if (!create) return nullptr;
  Entry e{project->pi_Created, std::make_unique<MasterMixState>()};
  for (auto& ch : e.state->channels) ch.echo = DefaultMixEcho();
  MasterMixState* s = e.state.get();
  reg.emplace(project, std::move(e));
  return s;
}

void ReleaseProjektMixState(ProjektInfo* project) {
  std::lock_guard<std::mutex> g(RegistryLock());
  Registry().erase(project);
}

}  // namespace rx
