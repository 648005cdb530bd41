#pragma once
// Editing an object's source wave file in melodrom: the file is handed over
// (to a running melodrom over the sync messages, else by starting it), kept
// read-only here while it is out, and taken back when melodrom reports it
// saved or closed, or goes away. User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;
struct SampleInfo;

// pi_StateFlags of a wave project whose file is open in melodrom.
inline constexpr uint32_t kPiStateExternalEdit = 0x8000;
inline constexpr int kMsgSourceOpenElsewhere = 2441;
inline constexpr int kReopenReadOnly = 0;
inline constexpr int kReopenReadWrite = 2;

// Reports a failed start (start results below 32) with its message and
// answers the button pressed; results of 32 and more come back unchanged.
int ShowWinExecError(int code);
// The message text of a start result below 32 (strings 150 to 165).
std::string WinExecErrorText(int code);

// Closes and reopens the sample's file in the mode (0 read-only, 2
// read-write); when that fails it is opened read-only and marked so. With
// `restore` the read-only state saved by the last reopen comes back. FALSE
// after such a fallback.
int ReopenSampleFiles(SampleInfo* sample, int mode, int restore);

// Asks for melodrom's path (the "?" file dialog picks one); TRUE with the
// new path in `path`, FALSE on Break.
int AskExternalProgramPath(ProjektInfo* project, std::string& path);

inline constexpr uint32_t kCmdEditInMelodrom = 33195;

// Hands the source of the selected object of an arrangement to melodrom.
// 1 when it was handed over (the source is then marked), 0 otherwise; 0
// in melodrom itself, which would only start itself again.
int EditWithMelodrom(ProjektInfo* project, std::string& programPath, bool drawWave);

// A peer reported the file (a ".wav" path or its ".HDP") saved (release
// clear) or closed (release set).
void OnExternalEditDone(const std::string& path, bool release);

// Releases every source still marked (melodrom went away).
void ReleaseExternalEdits();

// Connects the sync messages to the two above; once at start.
void InstallMelodromEdit();

}  // namespace rx
