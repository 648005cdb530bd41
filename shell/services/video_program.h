#pragma once
// Handing a disc project file to the video program: it is started when no
// running copy is among the peers, then every running copy is asked to load
// the file. User-interface thread.
#include <functional>
#include <string>

namespace rx {

// One round (about 10 ms) of the wait for a starting video program: lets the
// window messages run, so that the new peer can register. Tests count rounds.
void SetVideoProgramWaitRound(std::function<void()> round);
inline constexpr int kVideoProgramWaitRounds = 10000;

// Starts the video program when needed and sends every running copy the disc
// project file (nothing is sent for an empty path). The number of copies
// told; -1 when no video program is configured or it could not be started
// (the failure is reported).
int OpenVideoOnDVD(const std::string& discProject);
// Makes OpenVideoOnDVD the video program the engine's DVD export tells
// (ShellHooks). Once at start.
void InstallVideoProgram();

}  // namespace rx
