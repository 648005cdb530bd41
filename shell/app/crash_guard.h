#pragma once
// The crash guard: a hardware fault or abort in any thread appends a report
// to "Crash.log" (the dated header, the failing thread by name, then the
// fault, registers, code bytes, modules and call stack) and the process
// ends. Nothing tries to continue after such a fault: the program's data
// may be broken, and saving it over the originals could destroy them.
// A C++ exception that escapes a guarded loop is logged through the filter
// and the loop goes on.
#include <cstdint>

namespace rx {

// Installs the guard for the process; the calling thread is named "Main"
// in reports. Call once at start; again after the settings folder changed.
void InstallCrashGuard();
void RemoveCrashGuard();

// A thread whose faults the report names ("Playback", "Cache"); the
// thread's own id is taken. Any thread.
void NameCrashGuardThread(const char* name);

// The verdicts of the guard filter.
inline constexpr int kCrashContinueSearch = 0;
inline constexpr int kCrashExecuteHandler = 1;
// For the guards around the message loop and the real-time threads' loops:
// logs the escaped exception (`what` may be null) with the header and
// answers kCrashExecuteHandler, so that the loop resumes behind its guard.
// A second entry while one is handled (a failure inside the handling)
// answers kCrashContinueSearch and writes no second report; more than 100
// such entries end the process. Any thread.
int CrashGuardFilter(uint32_t code, const char* what);

}  // namespace rx
