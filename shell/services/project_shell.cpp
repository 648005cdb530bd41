/*
 * Keeps the project settings and the hook table as statics made on first use, and passes a few
 * project commands on to the hooks. Without a hook, save, undo and redo answer 0, and a new
 * project is built directly by CreateProjekt.
 */
#include "shell/services/project_shell.h"

#include "engine/project/projects.h"

namespace rx {

ProjectSettings& GetProjectSettings() {
  static ProjectSettings settings;
  return settings;
}

ShellHooks& GetShellHooks() {
  static ShellHooks hooks;
  return hooks;
}

int QuickSaveHDProjekt(ProjektInfo* project) {
  const auto& save = GetShellHooks().quickSaveHdProjekt;
  return project != nullptr && save ? save(project) : 0;
}

NewProjectRequest* GlobalNewProjekt = nullptr;
ProjektInfo* GlobalNewProjektResult = nullptr;

ProjektInfo* SendNewProjectCommand(NewProjectRequest* request) {
  // Both globals keep their values after the return, so this one still points at the caller's
  // request, which it does not own.
  GlobalNewProjekt = request;
  const ShellHooks& h = GetShellHooks();
  GlobalNewProjektResult =
      h.newProjectWindow ? h.newProjectWindow(request) : CreateProjekt(request);
  return GlobalNewProjektResult;
}

int WaveUndoStep(ProjektInfo* project) {
  const ShellHooks& h = GetShellHooks();
  return h.waveUndoStep ? h.waveUndoStep(project) : 0;
}

int WaveRedoStep(ProjektInfo* project) {
  const ShellHooks& h = GetShellHooks();
  return h.waveRedoStep ? h.waveRedoStep(project) : 0;
}

}  // namespace rx
