/*
 * Handles two ways of failing and keeps a log queue. A fault reaches Reporter through the hook set
 * by InstallCrashGuard, which must have run first because the report relies on the path, title and
 * time offset it stores. An escaped exception reaches CrashGuardFilter, which logs it and on the
 * user-interface thread may ask the user for a verdict. Separately, QueueSyncLogText collects text
 * in memory under a lock, and AppendSyncLog, driven by the heartbeat, moves it to the file and
 * puts it back when writing fails.
 */
#include "shell/app/crash_guard.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "engine/core/failure.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/base/faulthook.h"
#include "platform/base/folders.h"
#include "platform/base/userbridge.h"
#include "platform/ui/win/app.h"
#include "shell/app/crash_dialog.h"
#include "shell/services/main_frame.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

// Everything the report needs is prepared at install: the reporter runs in
// a signal handler, where nothing may allocate or lock.
struct GuardState {
  char logPath[4096] = {};
  char title[256] = {};
  long utcOffset = 0;  // seconds east of UTC at install
  // Slot 0 belongs to the thread that installs the guard, slots 1 to 3 to threads named later; a
  // tid of 0 marks a free slot.
  struct Named {
    std::atomic<long> tid{0};
    char name[16] = {};
  } threads[4];
  std::atomic<int> depth{0};
};
// Allocated once and never destroyed, so threads still running while the process exits can use it.
// InstallCrashGuard makes the first allocation before the hook is set, which keeps it out of the
// signal handler.
GuardState& Guard() {
  static GuardState* g = new GuardState;
  return *g;
}

long ThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

// Uses only write(), which a signal handler may call. A short write continues with the rest; an
// error drops the remainder, as there is nowhere to report it.
void Put(int fd, const char* s) {
  size_t n = std::strlen(s);
  while (n > 0) {
    const ssize_t w = ::write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}
// Zero-padded decimal, safe in a signal handler.
void PutNumber(int fd, long v, int width) {
  char buf[24];
  int i = sizeof buf;
  buf[--i] = 0;
  const bool negative = v < 0;
  unsigned long u = negative ? static_cast<unsigned long>(-v) : static_cast<unsigned long>(v);
  // Digits are filled from the end backwards, so 7 with width 2 gives "07" and 0 still gives one
  // digit. The sign is not counted in the width.
  do {
    buf[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
    --width;
  } while (u != 0 || width > 0);
  if (negative) buf[--i] = '-';
  Put(fd, buf + i);
}
void PutHex8(int fd, unsigned long v) {
  char buf[9];
  for (int i = 7; i >= 0; --i, v >>= 4) buf[i] = "0123456789abcdef"[v & 0xF];
  buf[8] = 0;
  Put(fd, buf);
}


constexpr const char* kRule = "----------------------------------------------------------------------";

void WriteHeader(int fd) {
  const long now = static_cast<long>(::time(nullptr)) + Guard().utcOffset;
  int y = 0, m = 0, d = 0;
  // C++ division truncates towards zero, so times before 1970 are shifted to round down: -1 gives
  // day -1, and the seconds below become 86399, which is 23:59:59.
  CivilFromDays(now >= 0 ? now / 86400 : (now - 86399) / 86400, &y, &m, &d);
  const long secs = ((now % 86400) + 86400) % 86400;
  Put(fd, "\r\n\r\n");
  Put(fd, kRule);
  Put(fd, "\r\n");
  Put(fd, Guard().title);
  Put(fd, "   ");
  PutNumber(fd, d, 2);
  Put(fd, ".");
  PutNumber(fd, m, 2);
  Put(fd, ".");
  PutNumber(fd, y, 1);
  Put(fd, "  ");
  PutNumber(fd, secs / 3600, 2);
  Put(fd, ":");
  PutNumber(fd, secs / 60 % 60, 2);
  Put(fd, "\r\n");
  Put(fd, kRule);
  Put(fd, "\r\n");
}

const char* ThreadName(long tid) {
  for (const auto& t : Guard().threads)
    if (t.tid.load() == tid && t.name[0] != 0) return t.name;
  return "Unknown";
}

void Reporter(const platform::FaultInfo& info, int fd) {
  WriteHeader(fd);
  platform::WriteFaultReport(info, fd);
  const long tid = ThreadId();
  Put(fd, "\r\n");
  Put(fd, ThreadName(tid));
  Put(fd, " Thread   (ThreadID: ");
  PutHex8(fd, static_cast<unsigned long>(tid));
  Put(fd, ")\r\n");
}

// The name is stored before the id, so a reader that matches the id finds the name in place. At
// most 15 characters are copied, which leaves the final zero byte untouched.
void Name(int slot, const char* name, long tid) {
  auto& t = Guard().threads[slot];
  std::strncpy(t.name, name, sizeof t.name - 1);
  t.tid.store(tid);
}

}  // namespace

// Counts from 1 March of year 0, so that a leap day falls at the end of its year, and splits the
// days into 400-year eras of 146097 days. Day 0 becomes 719468: era 4, year 369 of it, day 306,
// month index 10, hence 1 January, and January and February add one to the year: 1970.
void CivilFromDays(long z, int* y, int* m, int* d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2 ? 1 : 0));
}

void InstallCrashGuard() {
  GuardState& g = Guard();
  std::snprintf(g.logPath, sizeof g.logPath, "%s", CrashLogPath().c_str());
  std::snprintf(g.title, sizeof g.title, "%s", ProgramTitle().c_str());
  // The offset is read here because localtime_r may lock, which the signal handler must not risk.
  // A later change to or from summer time shows only after another install.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  g.utcOffset = local.tm_gmtoff;
  Name(0, "Main", ThreadId());
  (void)platform::EnsureSettingsFolder();
  // The hook comes last, when everything Reporter reads is filled in and the folder has been
  // requested. The path lies in the guard state, which lives as long as the process.
  platform::InstallFaultHook(g.logPath, &Reporter);
}

void RemoveCrashGuard() { platform::RemoveFaultHook(); }

// A thread started again under the same name takes over its old slot with the new id. When slots 1
// to 3 hold other names, the call changes nothing.
void NameCrashGuardThread(const char* name) {
  const long tid = ThreadId();
  for (int slot = 1; slot < 4; ++slot) {
    auto& t = Guard().threads[slot];
    if (t.tid.load() == 0 || std::strcmp(t.name, name) == 0) {
      Name(slot, name, tid);
      return;
    }
  }
}

namespace {

std::function<void(int)>& CrashExit() {
  static std::function<void(int)>* f = new std::function<void(int)>;
  return *f;
}

// The dialog only where the user can answer it: on the user-interface
// thread of a program with a main window, never in a batch run.
bool MayAskTheUser() {
  return platform::GetUserBridge().IsUiThread() && AfxGetMainWnd() != nullptr && !IsQuietMode();
}

}  // namespace

void SetCrashGuardExit(std::function<void(int code)> exit) { CrashExit() = std::move(exit); }

int CrashGuardFilter(uint32_t code, const char* what) {
  // The count is shared by all threads: the first entry is handled, entries 2 to 100 are passed
  // on, and the 101st ends the process.
  const int depth = Guard().depth.fetch_add(1) + 1;
  if (depth > 100) ::_exit(-1);
  // A failure inside the handling: the next handler takes it; the depth
  // stays raised so that a storm of them ends the process.
  if (depth > 1) return kCrashContinueSearch;
  // The user-interface thread is "Main" even where no start named it.
  const char* thread = platform::GetUserBridge().IsUiThread() ? "Main" : ThreadName(ThreadId());
  // Logged before any dialog opens, so the record exists whatever happens there. An overlong
  // description is cut to fit the buffer.
  char text[640];
  std::snprintf(text, sizeof text, "%s Thread   (ThreadID: %.8lx)\r\nException 0x%.8x \"%s\"", thread,
                static_cast<unsigned long>(ThreadId()), code, what != nullptr ? what : "unknown C++ exception");
  (void)AppendCrashLog(text, 1);
  // Stays at "continue" when nobody can be asked, so a worker's loop or a quiet run resumes.
  int verdict = kCrashGuardContinue;
  if (MayAskTheUser()) {
    char shown[640];
    std::snprintf(shown, sizeof shown, "Exception 0x%.8x \"%s\"\nin a handler of the %s thread.", code,
                  what != nullptr ? what : "unknown C++ exception", thread);
    verdict = ShowCrashGuardDialog(shown);
  }
  // Lowered only after the dialog has closed, so an exception thrown while it is open counts as
  // nested.
  Guard().depth.fetch_sub(1);
  if (verdict == kCrashGuardExit) {
    if (!CrashExit()) ::_exit(-1);
    CrashExit()(-1);
    // Only a replaced exit comes back: the guard starts afresh.
    Guard().depth.store(0);
  }
  return kCrashExecuteHandler;
}

// ---- the synchronisation log ----------------------------------------------------------------

namespace {

struct SyncLog {
  std::mutex lock;  // the pending text only; the file is written outside it
  std::string pending;
  size_t dropped = 0;
  bool told = false;  // the user heard of the failing file; reset by a success
  bool telling = false;
};
SyncLog& Sync() {
  static SyncLog* s = new SyncLog;
  return *s;
}

}  // namespace

std::string SyncLogPath() { return platform::SettingsFolder() + "/Sync.log"; }

void QueueSyncLogText(const char* text, size_t length) {
  if (text == nullptr || length == 0) return;
  SyncLog& s = Sync();
  std::lock_guard<std::mutex> hold(s.lock);
  // Text that fills the limit alone replaces everything waiting and keeps only its own end. With
  // 100 bytes waiting and a text 10 bytes over the limit, 110 are counted as dropped.
  if (length >= kSyncLogLimit) {
    s.dropped += s.pending.size() + (length - kSyncLogLimit);
    s.pending.assign(text + (length - kSyncLogLimit), kSyncLogLimit);
    return;
  }
  const size_t room = kSyncLogLimit - length;
  if (s.pending.size() > room) {
    const size_t cut = s.pending.size() - room;
    s.dropped += cut;
    s.pending.erase(0, cut);
  }
  s.pending.append(text, length);
}

size_t PendingSyncLogBytes() {
  std::lock_guard<std::mutex> hold(Sync().lock);
  return Sync().pending.size();
}

bool AppendSyncLog() {
  SyncLog& s = Sync();
  std::string out;
  size_t dropped = 0;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.pending.empty() && s.dropped == 0) return true;
    // Taking the text out by swap lets other threads go on queueing while the file is written
    // without the lock.
    out.swap(s.pending);
    dropped = s.dropped;
    s.dropped = 0;
  }
  // The note goes into a copy; on failure the plain text and the count go back separately, and the
  // next attempt builds a new note with the current total.
  std::string text = out;
  if (dropped != 0) {
    char note[128];
    std::snprintf(note, sizeof note, "\r\n[%zu bytes of this log were lost while it could not be written]\r\n", dropped);
    text.insert(0, note);
  }
  (void)platform::EnsureSettingsFolder();
  errno = 0;
  std::FILE* f = std::fopen(SyncLogPath().c_str(), "ab");
  bool ok = f != nullptr;
  int error = errno;
  if (f != nullptr) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (!ok) error = errno;
    // fclose flushes the buffer, so a full disk may show up only here. An earlier write error
    // keeps its own code.
    if (std::fclose(f) != 0 && ok) ok = false, error = errno;
  }
  if (ok) {
    std::lock_guard<std::mutex> hold(s.lock);
    s.told = false;
    return true;
  }
  bool tell = false;
  {
    // Back in front of what came meanwhile, within the limit.
    std::lock_guard<std::mutex> hold(s.lock);
    std::string again = out + s.pending;
    size_t lost = dropped;
    if (again.size() > kSyncLogLimit) {
      lost += again.size() - kSyncLogLimit;
      again.erase(0, again.size() - kSyncLogLimit);
    }
    s.pending.swap(again);
    s.dropped += lost;
    // `told` limits the message to one per run of failures; `telling` also blocks a second box
    // while the first is open, even if a success has cleared `told` meanwhile.
    tell = !s.told && !s.telling;
    if (tell) s.told = s.telling = true;
  }
  if (tell) {
    char message[1400];
    std::snprintf(message, sizeof message,
                  "The synchronisation log\n%s\ncannot be written (%s).\nIts lines are kept and written as soon as "
                  "the file can be written again.",
                  SyncLogPath().c_str(), error != 0 ? std::strerror(error) : "write failed");
    (void)AppendCrashLog(message, 1);
    (void)ShowMessageText(message, MB_OK | MB_ICONWARNING);
    // The lock is not held while the box is open, so queueing threads do not wait for the user.
    std::lock_guard<std::mutex> hold(s.lock);
    s.telling = false;
  }
  return false;
}

int InstallSyncLogWriter() {
  // The result can be ignored: unwritten text stays queued, and a later heartbeat tries again.
  return AddHeartbeatHandler([](uint32_t) { (void)AppendSyncLog(); });
}

}  // namespace rx
