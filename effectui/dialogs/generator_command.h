#pragma once
// The wave generator command ("Wellenform Generator...", 33279): the
// dialog, the file of the new project, and the project filled with the
// chosen waveform in its own window, or as a new object of the command's
// arrangement.
//
// User-interface thread only.
namespace rx {
struct ProjektInfo;
}

// `project`: the project of the command's window, or null (the main
// frame's command). The new project, or null when the user cancelled or
// stopped it, or it could not be made (said); nothing is left then.
rx::ProjektInfo* GenerateWaveProject(rx::ProjektInfo* project);
