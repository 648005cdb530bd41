#include "engine/import/scramblekey.h"

#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "engine/project/projects.h"

namespace rx {
namespace {

// Kept beside the project record, which has no field for it. An entry is
// only believed while the record still names the same project (creation
// time and name), so a record made later at the same address never
// inherits a key.
struct KeyEntry {
  uint32_t key = 0;
  int64_t created = 0;
  char name[260] = {};
};

std::mutex g_mutex;
std::map<const ProjektInfo*, KeyEntry>& Keys() {
  static std::map<const ProjektInfo*, KeyEntry> keys;
  return keys;
}

bool SameProject(const KeyEntry& e, const ProjektInfo* p) {
  return e.created == p->pi_Created && std::strncmp(e.name, p->pi_Name, sizeof e.name) == 0;
}

}  // namespace

uint32_t GetProjektScrambleKey(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& keys = Keys();
  auto it = keys.find(project);
  if (it == keys.end()) return 0;
  if (!SameProject(it->second, project)) {
    keys.erase(it);
    return 0;
  }
  return it->second.key;
}

void SetProjektScrambleKey(ProjektInfo* project, uint32_t key) {
  if (project == nullptr) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& keys = Keys();
  // Entries of records that are no longer open projects go on the way.
  for (auto it = keys.begin(); it != keys.end();) {
    if (it->first != project && !IsValidPhysicalPI(it->first)) {
      it = keys.erase(it);
    } else {
      ++it;
    }
  }
  if (key == 0) {
    keys.erase(project);
    return;
  }
  KeyEntry e;
  e.key = key;
  e.created = project->pi_Created;
  std::memcpy(e.name, project->pi_Name, sizeof e.name);
  e.name[sizeof e.name - 1] = '\0';
  keys[project] = e;
}

void ForgetProjektScrambleKey(const ProjektInfo* project) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Keys().erase(project);
}

uint32_t NewScrambleKey() {
  static std::mutex m;
  static std::mt19937 gen(std::random_device{}());
  std::lock_guard<std::mutex> lock(m);
  uint32_t key = 0;
  while (key == 0) key = static_cast<uint32_t>(gen());
  return key;
}

}  // namespace rx
