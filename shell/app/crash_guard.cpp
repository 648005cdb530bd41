#include "shell/app/crash_guard.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/base/faulthook.h"
#include "platform/base/folders.h"
#include "shell/services/runtime.h"

namespace rx {

namespace {

// Everything the report needs is prepared at install: the reporter runs in
// a signal handler, where nothing may allocate or lock.
struct GuardState {
  char logPath[4096] = {};
  char title[256] = {};
  long utcOffset = 0;  // seconds east of UTC at install
  struct Named {
    std::atomic<long> tid{0};
    char name[16] = {};
  } threads[4];
  std::atomic<int> depth{0};
};
GuardState& Guard() {
  static GuardState* g = new GuardState;
  return *g;
}

long ThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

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

// Civil date of a day count since 1970 (no library call: signal handler).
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

constexpr const char* kRule = "----------------------------------------------------------------------";

void WriteHeader(int fd) {
  const long now = static_cast<long>(::time(nullptr)) + Guard().utcOffset;
  int y = 0, m = 0, d = 0;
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

void Name(int slot, const char* name, long tid) {
  auto& t = Guard().threads[slot];
  std::strncpy(t.name, name, sizeof t.name - 1);
  t.tid.store(tid);
}

}  // namespace

void InstallCrashGuard() {
  GuardState& g = Guard();
  std::snprintf(g.logPath, sizeof g.logPath, "%s", CrashLogPath().c_str());
  std::snprintf(g.title, sizeof g.title, "%s", ProgramTitle().c_str());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  g.utcOffset = local.tm_gmtoff;
  Name(0, "Main", ThreadId());
  (void)platform::EnsureSettingsFolder();
  platform::InstallFaultHook(g.logPath, &Reporter);
}

void RemoveCrashGuard() { platform::RemoveFaultHook(); }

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

int CrashGuardFilter(uint32_t code, const char* what) {
  const int depth = Guard().depth.fetch_add(1) + 1;
  if (depth > 100) ::_exit(-1);
  // A failure inside the handling: the next handler takes it; the depth
  // stays raised so that a storm of them ends the process.
  if (depth > 1) return kCrashContinueSearch;
  char text[640];
  std::snprintf(text, sizeof text, "%s Thread   (ThreadID: %.8lx)\r\nException 0x%.8x \"%s\"", ThreadName(ThreadId()),
                static_cast<unsigned long>(ThreadId()), code, what != nullptr ? what : "unknown C++ exception");
  (void)AppendCrashLog(text, 1);
  Guard().depth.fetch_sub(1);
  return kCrashExecuteHandler;
}

}  // namespace rx
