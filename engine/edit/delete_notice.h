#pragma once
// DeleteProjekt tells the one window that edits a project apart from the
// project windows (the spectral cleaning dialog) that its project goes,
// while the project is still whole. Main thread.
namespace rx {

struct ProjektInfo;

using ProjektDeletedHook = void (*)(ProjektInfo* project);
// Null: nobody is told.
void SetProjektDeletedHook(ProjektDeletedHook hook);
void NotifyProjektDeleted(ProjektInfo* project);

}  // namespace rx
