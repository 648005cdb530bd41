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

int RefreshProjectWindowOf(ProjektInfo* project, int flags) {
  const ShellHooks& h = GetShellHooks();
  if (project == nullptr) return 0;
  if (h.refreshProjectWindow) return h.refreshProjectWindow(project, flags);
  // Without the windows' code a project still tells the shell's repaint
  // hook, as the windows' refresh does before it finds no window.
  if (h.refreshWindow && (IsValidVip(project) || IsValidPhysicalPI(project))) h.refreshWindow(project, flags);
  return 0;
}

bool CenterSectionsOn(ProjektInfo* project, int64_t position) {
  const auto& centre = GetShellHooks().centerSectionOn;
  return project != nullptr && centre ? centre(project, position) : false;
}

void WidenVisibleTracksTo(ProjektInfo* project, int trackIndex) {
  if (const auto& widen = GetShellHooks().widenVisibleTracks; project != nullptr && widen) widen(project, trackIndex);
}

void ForgetProjectInViews(ProjektInfo* project) {
  if (const auto& forget = GetShellHooks().forgetProjectInViews; project != nullptr && forget) forget(project);
}

int OpenVideoProgramWith(const std::string& discProject) {
  const auto& open = GetShellHooks().openVideoProgram;
  return open ? open(discProject) : -1;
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
