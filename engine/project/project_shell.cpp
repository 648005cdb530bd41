#include "engine/project/project_shell.h"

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
  // The request travels with the command; the pending pointer only mirrors
  // it for the length of the command, so that a command sent while another
  // one runs (a dialog of the first pumping messages) neither takes nor
  // leaves behind the other's request.
  NewProjectRequest* const outer = GlobalNewProjekt;
  GlobalNewProjekt = request;
  const ShellHooks& h = GetShellHooks();
  ProjektInfo* made = h.newProjectWindow ? h.newProjectWindow(request) : CreateProjekt(request);
  GlobalNewProjekt = outer;
  GlobalNewProjektResult = made;
  return made;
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
