#pragma once
// The SMPTE generator command ("SMPTE sync signal...", 33636): the dialog,
// the file of the new project, and a mono 16-bit project of linear time
// code in its own window, or as a new object of the command's arrangement.
//
// User-interface thread only.
namespace rx {
struct ProjektInfo;
}

// `project`: the project of the command's window, or null. The new
// project, or null when the user cancelled or stopped it, or it could not
// be made (said); nothing is left then.
rx::ProjektInfo* GenerateSmpteProject(rx::ProjektInfo* project);
