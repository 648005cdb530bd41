// The crash guard in child processes: a fault writes its report to
// "Crash.log" in the settings folder after the dated header, names the
// failing module, function and thread, and ends the process with the
// signal; an
// exception that escapes a guarded loop is logged and the loop may go on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/tests/test_files_util.h"
#include "platform/base/userbridge.h"
#include "shell/app/crash_guard.h"
#include "engine/core/runtime.h"

// Outside any unnamed namespace, so that the call stack can name it.
__attribute__((noinline, no_sanitize("undefined"))) void GuardedHandlerDereferencesNull() {
  volatile int* p = nullptr;
  *p = 1;
}

// A call through a pointer that points into no mapped module.
__attribute__((noinline, no_sanitize("undefined"))) void GuardedHandlerCallsNowhere() {
  void (*volatile stray)() = reinterpret_cast<void (*)()>(uintptr_t{0x10});
  stray();
  // Keeps the call a call (not a jump), so that this function is the caller.
  asm volatile("" ::: "memory");
}

namespace rx {
namespace {

using platform::testutil::Slurp;

// The local date and time as the report's header gives them.
std::string HeaderStamp(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  char text[64];
  std::strftime(text, sizeof text, "%d.%m.%Y  %H:%M", &local);
  return text;
}

// The header a report starts with: two empty lines, the rule, the title,
// three blanks, the local date and time (of `before` or of now), the rule
// again.
void ExpectHeader(const std::string& log, std::time_t before) {
  const std::string rule(70, '-');
  const std::string start = "\r\n\r\n" + rule + "\r\n" + ProgramTitle() + "   ";
  ASSERT_EQ(log.rfind(start, 0), 0u) << log;
  const std::string stamp = log.substr(start.size(), 17);
  EXPECT_TRUE(stamp == HeaderStamp(before) || stamp == HeaderStamp(std::time(nullptr))) << stamp;
  EXPECT_EQ(log.compare(start.size() + 17, rule.size() + 4, "\r\n" + rule + "\r\n"), 0) << log;
}

class CrashGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("rx-crashguard-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const char* old = std::getenv("RESTORIX_HOME");
    if (old != nullptr) oldHome_ = old, hadHome_ = true;
    setenv("RESTORIX_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_) setenv("RESTORIX_HOME", oldHome_.c_str(), 1);
    else unsetenv("RESTORIX_HOME");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string oldHome_;
  bool hadHome_ = false;
};

// A fault in a handler of ours names the handler on the stack and its
// module; one at an address no module holds (a call through a stray
// pointer) names the module as "Unknown".
TEST_F(CrashGuardTest, AFaultWritesTheReportAndEndsTheProcess) {
  const struct {
    const char* what;
    void (*fault)();
    const char* module;    // in the failure line
    const char* onStack;   // a function the call stack names; null: none asked
  } cases[] = {
      {"null dereference", GuardedHandlerDereferencesNull, "rx_shell_tests", "GuardedHandlerDereferencesNull"},
      {"call to no module", GuardedHandlerCallsNowhere, "Unknown", "GuardedHandlerCallsNowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(CrashLogPath());
    const std::time_t before = std::time(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(10);
      InstallCrashGuard();
      c.fault();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string log = Slurp(CrashLogPath());
    ASSERT_FALSE(log.empty());
    // The header block: two empty lines, a rule of 70, the title and date.
    ExpectHeader(log, before);
    EXPECT_NE(log.find("Exception 0xc0000005 \"ACCESS_VIOLATION\""), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Failure in module \"") + c.module + "\" at address 0x"), std::string::npos)
        << log;
    const size_t stack = log.find(" Call stack:");
    ASSERT_NE(stack, std::string::npos);
    if (c.onStack != nullptr) {
      EXPECT_NE(log.find(c.onStack, stack), std::string::npos) << log;
    }
    // The report ends with the failing thread and its id (the child's own:
    // its main thread) in eight hex digits.
    char thread[64];
    std::snprintf(thread, sizeof thread, "\r\nMain Thread   (ThreadID: %08lx)\r\n", static_cast<unsigned long>(pid));
    EXPECT_TRUE(log.size() >= std::strlen(thread) && log.compare(log.size() - std::strlen(thread), std::string::npos, thread) == 0)
        << log;
  }
}

// The date of the report's header, day counts from 1970 on either side of
// it: month ends, leap days of a fourth, hundredth and four-hundredth year,
// and days before year 0.
TEST(CrashGuardCalendar, DayCountsGiveTheirCivilDates) {
  const struct {
    long days;
    int year, month, day;
  } cases[] = {
      {0, 1970, 1, 1},        {-1, 1969, 12, 31},     {11016, 2000, 2, 29},   {11017, 2000, 3, 1},
      {11047, 2000, 3, 31},   {-25508, 1900, 3, 1},   {47541, 2100, 3, 1},    {20822, 2027, 1, 4},
      {-719162, 1, 1, 1},     {-719468, 0, 3, 1},     {-719469, 0, 2, 29},    {-865565, -400, 3, 1},
  };
  for (const auto& c : cases) {
    int y = 0, m = 0, d = 0;
    CivilFromDays(c.days, &y, &m, &d);
    EXPECT_EQ(y, c.year) << c.days;
    EXPECT_EQ(m, c.month) << c.days;
    EXPECT_EQ(d, c.day) << c.days;
  }
}


TEST_F(CrashGuardTest, AnEscapedExceptionIsLoggedAndTheGuardedLoopGoesOn) {
  // 1: the handler runs (0 would hand the exception on).
  EXPECT_EQ(CrashGuardFilter(0xE06D7363, "std::bad_alloc"), 1);
  EXPECT_EQ(CrashGuardFilter(0xE06D7363, nullptr), 1);
  const std::string log = Slurp(CrashLogPath());
  EXPECT_NE(log.find("Exception 0xe06d7363 \"std::bad_alloc\""), std::string::npos) << log;
  EXPECT_NE(log.find("unknown C++ exception"), std::string::npos) << log;
  // Each report has its own header.
  size_t headers = 0;
  for (size_t at = log.find(std::string(70, '-')); at != std::string::npos; at = log.find(std::string(70, '-'), at + 70))
    ++headers;
  EXPECT_EQ(headers, 4u);
}

// Three threads besides the main one have names in the reports, the last
// as well as the first; a fourth stays "Unknown", and a new thread of a
// name already known takes that name's place. In a child process: the
// names are the process's for good.
TEST_F(CrashGuardTest, EachNamedThreadIsNamedInItsReport) {
  const struct {
    const char* name;
    const char* reported;
  } threads[] = {
      {"Playback", "Playback"}, {"Cache", "Cache"}, {"Record", "Record"}, {"Fourth", "Unknown"},
      {"Cache", "Cache"},  // once more, from a new thread
  };
  std::filesystem::remove(CrashLogPath());
  const std::time_t before = std::time(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(10);
    platform::ScriptedUserBridge bridge;
    bridge.SetUiThreadToCurrent();
    (void)platform::SetUserBridge(&bridge);
    InstallCrashGuard();
    for (const auto& t : threads) {
      std::thread worker([&] {
        NameCrashGuardThread(t.name);
        (void)CrashGuardFilter(0xE06D7363, t.name);
      });
      worker.join();
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  const std::string log = Slurp(CrashLogPath());
  ExpectHeader(log, before);
  size_t at = 0;
  for (const auto& t : threads) {
    SCOPED_TRACE(t.name);
    at = log.find(std::string(t.reported) + " Thread   (ThreadID: ", at);
    ASSERT_NE(at, std::string::npos) << log;
    const size_t exception = log.find("Exception 0xe06d7363 \"", at);
    ASSERT_NE(exception, std::string::npos);
    EXPECT_EQ(log.compare(exception + 22, std::strlen(t.name) + 1, std::string(t.name) + "\""), 0) << log;
    at = exception;
  }
}

}  // namespace
}  // namespace rx
