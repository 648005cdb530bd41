/*
 * Appends pieces of text to a log file, gated by one setting that is read lazily. The log
 * functions build their piece and pass it to Append, which settles the setting on first use and
 * drops the piece while logging is off. g_read says whether the setting is settled and g_on holds
 * its value; both are atomic, and g_write covers the file access of an append.
 */
#include "io/plugins/plugin_log.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "engine/core/failure.h"
#include "platform/ui/bridge/msgbox_flags.h"

namespace rx {

namespace {

constexpr const char* kSection = "DirectX";
constexpr const char* kKey = "Logging";

std::atomic<bool> g_read{false};
std::atomic<bool> g_on{false};
// One line's pieces from two threads must not interleave inside a piece.
std::mutex g_write;

bool Empty() {
  std::FILE* f = std::fopen(PluginLogPath().c_str(), "wb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

void Open() {
  if (!Empty()) (void)ShowMessageText(kPluginLogFailedText, MB_OK | MB_ICONERROR);
}

void ReadOnce() {
  if (g_read.exchange(true)) return;
  // Just the value 1 turns logging on; 2, say, counts as off and is stored back as 0.
  g_on.store(platform::GetProfileInt(platform::kProgramIni, kSection, kKey, 0) == 1);
  if (g_on.load()) Open();
}

void Append(const std::string& piece) {
  ReadOnce();
  if (!g_on.load()) return;
  std::lock_guard lock(g_write);
  std::FILE* f = std::fopen(PluginLogPath().c_str(), "ab");
  if (f == nullptr) return;
  (void)std::fwrite(piece.data(), 1, piece.size(), f);
  std::fclose(f);
}

std::string Hex(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIx64, value);
  return text;
}

}  // namespace

std::string PluginLogPath() { return platform::SettingsFolder() + "/" + kPluginLogName; }

void SetPluginLogging(bool on) {
  g_read.store(true);
  const bool was = g_on.exchange(on);
  // Switching on what is already on keeps the lines written so far.
  if (on && !was) Open();
}

bool IsPluginLogging() {
  ReadOnce();
  return g_on.load();
}

void StorePluginLogging() {
  // Unread, g_on is merely its initial false, and storing it would overwrite a 1 in the settings.
  if (!g_read.load()) return;
  (void)platform::WriteProfileInt(platform::kProgramIni, kSection, kKey, g_on.load() ? 1 : 0);
}

void LogText(const std::string& text) { Append(text); }

void LogTextInfo(const std::string& text, uint64_t value) { Append(text + ", additional info: " + Hex(value) + "\n"); }

void LogResult(bool success) { Append(success ? "...successful\n" : "...failed\n"); }

void LogResultCode(bool success, uint64_t value) {
  Append(success ? "...successful, additional info: " + Hex(value) + "\n" : "...failed, error code: " + Hex(value) + "\n");
}

void ResetPluginLogForTests() {
  g_read.store(false);
  g_on.store(false);
}

}  // namespace rx
