#include "shell/services/projfile_document.h"

#include <functional>

#include "engine/core/records.h"
#include "engine/projectfile/project_binding.h"
#include "engine/project/project_shell.h"

namespace rx {

namespace {

std::function<int(ProjektInfo*)>& WaveSave() {
  static std::function<int(ProjektInfo*)> previous;
  return previous;
}

int SaveHook(ProjektInfo* project) { return SaveProjektDocument(project); }

}  // namespace

int SaveProjektDocument(ProjektInfo* project) {
  if (project == nullptr) return 0;
  if (project->pi_Kind == kProjektVirtual) return projectfile::SaveVipProjekt(project, true, 0) != nullptr ? 1 : 0;
  if (project->pi_Kind == kProjektWave && (project->pi_FileFlags & (kSiDisk | kSiRam))) {
    // A hard-disk project's file keeps the header, markers, ranges and
    // project info that go with its sample file; a RAM project's file holds
    // its samples as well.
    if (projectfile::SaveProjektFile(project, true) == 0) return 0;
    project->pi_ChangeCount = 0;
    return 1;
  }
  return WaveSave() ? WaveSave()(project) : 0;
}

void InstallProjectFileSave() {
  auto& hook = GetShellHooks().saveProjekt;
  using Fn = int (*)(ProjektInfo*);
  if (const Fn* f = hook.target<Fn>(); f != nullptr && *f == &SaveHook) return;
  WaveSave() = hook;
  hook = &SaveHook;
}

}  // namespace rx
