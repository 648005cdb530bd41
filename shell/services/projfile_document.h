#pragma once
// The shell's Save of a document: arrangements are written as project files
// (through the lock they hold), hard-disk wave projects write their project
// file beside their sample file, RAM wave projects go to the handler that
// was in place before. No Qt here.

namespace rx {

struct ProjektInfo;

// Puts the project-file save in front of the shell's save handler. Calling
// it again does not stack a second copy.
void InstallProjectFileSave();

// Saves the document: 1 on success, 0 when nothing was saved.
int SaveProjektDocument(ProjektInfo* project);

}  // namespace rx
