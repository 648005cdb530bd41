#pragma once
// The crash guard: a hardware fault or abort in any thread appends a report
// to "Crash.log" (the dated header, the failing thread by name, then the
// fault, registers, code bytes, modules and call stack) and the process
// ends. Nothing tries to continue after such a fault: the program's data
// may be broken, and saving it over the originals could destroy them.
// A C++ exception that escapes a guarded loop is logged through the filter;
// on the user-interface thread the crash guard dialog then offers copies of
// the open projects and the choice to end or go on, a worker's loop goes
// on at once (no dialog on a worker).
//
// Also the synchronisation log "Sync.log": its text is queued from any
// thread and written by the main window's heartbeat.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace rx {

// Installs the guard for the process; the calling thread is named "Main"
// in reports. Call once at start; again after the settings folder changed.
void InstallCrashGuard();
void RemoveCrashGuard();

// A thread whose faults the report names ("Playback", "Cache"); the
// thread's own id is taken. Any thread.
void NameCrashGuardThread(const char* name);

// The civil date (Gregorian, also before its adoption) of a day count
// from 1970-01-01; no library call, so that a signal handler may use it.
void CivilFromDays(long days, int* year, int* month, int* day);

// The verdicts of the guard filter.
inline constexpr int kCrashContinueSearch = 0;
inline constexpr int kCrashExecuteHandler = 1;
// For the guards around the message loop and the real-time threads' loops:
// logs the escaped exception (`what` may be null) with the header. On the
// user-interface thread with a main window the crash guard dialog follows:
// "Exit program" ends the process with -1 (no shut-down runs), "Continue
// program" answers kCrashExecuteHandler like every other thread, so that
// the loop resumes behind its guard. A second entry while one is handled
// (a failure inside the handling) answers kCrashContinueSearch and writes
// no second report; more than 100 such entries end the process. Any thread.
int CrashGuardFilter(uint32_t code, const char* what);
// What ends the process after "Exit program" (by default _exit); tests
// replace it. An empty function restores the default.
void SetCrashGuardExit(std::function<void(int code)> exit);

// The synchronisation log, "Sync.log" in the settings folder.
std::string SyncLogPath();
// At most this much text waits; beyond it the oldest text goes (and is
// counted, and the count is written into the log once it can be written).
inline constexpr size_t kSyncLogLimit = 256 * 1024;
// Queues log text. Any thread; never blocks on the file.
void QueueSyncLogText(const char* text, size_t length);
// Appends what is queued to the log. TRUE when nothing waited or all was
// written. When the file cannot be written the text stays queued and the
// user is told once, until a write succeeds again. User-interface thread.
bool AppendSyncLog();
// Bytes waiting (tests read it).
[[nodiscard]] size_t PendingSyncLogBytes();
// Runs AppendSyncLog from the main window's heartbeat; the handler's handle.
int InstallSyncLogWriter();

}  // namespace rx
