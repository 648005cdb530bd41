/*
 * Keeps two lists of project pointers for one dialog run: those that must stay and those the
 * dialog opened. MarkOpenProjectsKept starts a run and fills the first list,
 * NoteDialogOpenedProject fills the second, and CloseUnmarkedProjects closes what is in the second
 * but not the first. The lists are shared without a lock, so the calls belong on one thread.
 */
#include "effects/dsp/dialog_services.h"

#include <algorithm>
#include <vector>

#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"

namespace {

// The projects open when the run started, and those the dialog opened.
std::vector<rx::ProjektInfo*> g_kept;
std::vector<rx::ProjektInfo*> g_opened;

bool Contains(const std::vector<rx::ProjektInfo*>& list, const rx::ProjektInfo* p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

void Keep(rx::ProjektInfo* p) {
  if (p != nullptr && !Contains(g_kept, p)) g_kept.push_back(p);
}

}  // namespace

// Works on the file name alone, so a "#" in a folder name cannot match. Example:
// "a/take#44kHz.wav" has "#" at 4 and "kHz" at 7, two characters between, and becomes
// "a/take.wav". On false the path is unchanged.
bool StripRateSuffix(std::string* path) {
  if (path == nullptr || path->empty()) return false;
  const size_t slash = path->find_last_of("/\\");
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path->substr(nameAt);
  std::string ext;
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) {
    ext = name.substr(dot);
    name.resize(dot);
  }
  const size_t khz = name.rfind("kHz");
  const size_t hash = name.rfind('#');
  if (khz == std::string::npos || hash == std::string::npos || hash > khz) return false;
  const size_t between = khz - (hash + 1);
  if (between < 1 || between > 3) return false;
  *path = path->substr(0, nameAt) + name.substr(0, hash) + ext;
  return true;
}

void MarkOpenProjectsKept() {
  g_kept.clear();
  g_opened.clear();
  if (rx::SysBase == nullptr) return;
  for (rx::ProjektInfo* p = rx::ListFirstAs<rx::ProjektInfo>(&rx::SysBase->sb_Projekts); p; p = rx::ListNextAs(p))
    g_kept.push_back(p);
}

void NoteDialogOpenedProject(rx::ProjektInfo* project) {
  if (project != nullptr && !Contains(g_opened, project)) g_opened.push_back(project);
}

int CloseUnmarkedProjects(rx::ProjektInfo* project) {
  if (project != nullptr && rx::IsValidPhysicalPI(project)) {
    // Keeping comes before the loop, so a project the dialog opened itself survives when it is the
    // one handed in.
    Keep(project);
    std::string source = rx::GetProjektFileName(project);
    if (StripRateSuffix(&source)) {
      const size_t slash = source.find_last_of("/\\");
      const std::string folder = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
      const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
      Keep(rx::FindProjekt(name.c_str(), 1, 0, folder.c_str()));
    }
  }
  int closed = 0;
  // The note may hold projects closed meanwhile: only open ones count.
  const std::vector<rx::ProjektInfo*> opened = g_opened;
  // A noted pointer may be stale, so validity is tested before closing; testing again afterwards
  // counts just the projects that really went.
  for (rx::ProjektInfo* p : opened) {
    if (Contains(g_kept, p) || !rx::IsValidPhysicalPI(p)) continue;
    rx::CloseProjekt(p, 1);
    if (!rx::IsValidPhysicalPI(p)) ++closed;
  }
  g_opened.clear();
  return closed;
}
