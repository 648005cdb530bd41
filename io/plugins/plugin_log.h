#pragma once
// The plug-in log "AMLog.txt" in the settings folder: a line for each step
// of the plug-in host that a user may want traced when a plug-in set-up
// goes wrong. Off unless the setting "Logging" of section "DirectX" is 1;
// switching it on empties the file, and every write opens the file for
// appending and closes it again, so that a crash loses nothing written.
// User-interface and playback threads.
#include <cstdint>
#include <string>

namespace rx {

inline constexpr const char* kPluginLogName = "AMLog.txt";
inline constexpr const char* kPluginLogFailedText = "PlugIn Logfile could not be opened!";

// The log's path in the settings folder.
[[nodiscard]] std::string PluginLogPath();

// Reads "Logging" once, at the first call of any of these (and opens the
// log when it is on). SetPluginLogging(true) empties the file; a file
// that cannot be made is told with kPluginLogFailedText and logging stays
// on, each write then doing nothing.
void SetPluginLogging(bool on);
[[nodiscard]] bool IsPluginLogging();
// At exit: "Logging" is stored back when it was read.
void StorePluginLogging();

// The pieces of a line; each does nothing while logging is off.
// "%s"
void LogText(const std::string& text);
// "%s, additional info: %lx\n"
void LogTextInfo(const std::string& text, uint64_t value);
// "...successful\n" or "...failed\n"
void LogResult(bool success);
// "...successful, additional info: %lx\n" or "...failed, error code: %lx\n"
void LogResultCode(bool success, uint64_t value);

// Tests: forget the setting read, so that the next call reads it again.
void ResetPluginLogForTests();

}  // namespace rx
