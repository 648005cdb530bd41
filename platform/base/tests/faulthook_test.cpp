// The fault hook, in child processes: the report names the fault and the
// failing function, the process ends with the signal, and a fault inside
// the hook ends it too.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/faulthook.h"
#include "test_files_util.h"

// Outside any unnamed namespace, so that the call stack can name them.
// Not checked by the undefined-behaviour sanitizer: the fault itself is the test.
__attribute__((noinline, no_sanitize("undefined"))) void CrashByNullPointer() {
  volatile int* p = nullptr;
  *p = 1;
}
__attribute__((noinline)) void CrashByIntegerDivision() {
  volatile int zero = 0;
  volatile int seven = 7;  // a constant 1 / x would become a comparison
  volatile int r = seven / zero;
  (void)r;
}
volatile bool g_reallyAbort = true;
volatile int g_afterAbort = 0;
// Code follows the call, so that its return address still lies in this function;
// a cold function is not split into a part of its own.
__attribute__((noinline, cold)) void CrashByAbort() {
  if (g_reallyAbort) std::abort();
  g_afterAbort = g_afterAbort + 1;
}

namespace {

void FaultingReporter(const rx::platform::FaultInfo&, int) { CrashByNullPointer(); }

struct Outcome {
  int signal = 0;
  std::string report;
};

Outcome RunChild(const std::string& log, void (*crash)(), rx::platform::FaultReporter reporter = nullptr) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(10);  // a hang shows up as SIGALRM
    rx::platform::InstallFaultHook(log.c_str(), reporter);
    crash();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome o;
  o.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  o.report = rx::platform::testutil::Slurp(log);
  return o;
}

TEST(FaultHook, ReportsTheFaultAndItsFunctionThenEndsWithTheSignal) {
  struct Case {
    void (*crash)();
    int signal;
    const char* name;
    const char* code;
    const char* function;
  };
  const Case cases[] = {
      {&CrashByNullPointer, SIGSEGV, "ACCESS_VIOLATION", "0xc0000005", "CrashByNullPointer"},
#if !defined(__SANITIZE_ADDRESS__)
      {&CrashByIntegerDivision, SIGFPE, "INT_DIVIDE_BY_ZERO", "0xc0000094", "CrashByIntegerDivision"},
#endif
      {&CrashByAbort, SIGABRT, "FATAL_APP_EXIT", "0x40000015", "CrashByAbort"},
  };
  const std::string dir = rx::platform::testutil::FreshFolder("faulthook");
  for (const Case& c : cases) {
    const std::string log = dir + "/" + c.name + ".log";
    const Outcome o = RunChild(log, c.crash);
    EXPECT_EQ(o.signal, c.signal) << c.name;
    EXPECT_NE(o.report.find(std::string("Exception ") + c.code + " \"" + c.name + "\""), std::string::npos)
        << o.report;
    EXPECT_NE(o.report.find("Failure in module \""), std::string::npos);
    EXPECT_NE(o.report.find("  rip="), std::string::npos);
    EXPECT_NE(o.report.find(" > "), std::string::npos);  // the code bytes
    EXPECT_NE(o.report.find("Modules:"), std::string::npos);
    EXPECT_NE(o.report.find(" Call stack:"), std::string::npos);
    EXPECT_NE(o.report.find(c.function, o.report.find(" Call stack:")), std::string::npos) << o.report;
  }
}

TEST(FaultHook, AFaultInsideTheHookEndsTheProcess) {
  const std::string dir = rx::platform::testutil::FreshFolder("faulthook-again");
  const Outcome o = RunChild(dir + "/again.log", &CrashByNullPointer, &FaultingReporter);
  EXPECT_EQ(o.signal, SIGSEGV);
}

TEST(FaultHook, SignalsGetTheSystemsNames) {
  struct Case {
    int signal;
    int siCode;
    uint32_t code;
    const char* name;
  };
  const Case cases[] = {
      {SIGSEGV, SEGV_MAPERR, 0xC0000005, "ACCESS_VIOLATION"}, {SIGBUS, BUS_ADRALN, 0x80000002, "DATATYPE_MISALIGNMENT"},
      {SIGBUS, BUS_ADRERR, 0xC0000006, "IN_PAGE_ERROR"},      {SIGFPE, FPE_FLTDIV, 0xC000008E, "FLT_DIVIDE_BY_ZERO"},
      {SIGILL, ILL_ILLOPC, 0xC000001D, "ILLEGAL_INSTRUCTION"}, {SIGILL, ILL_PRVOPC, 0xC0000096, "PRIV_INSTRUCTION"},
  };
  for (const Case& c : cases) {
    uint32_t code = 0;
    const char* name = nullptr;
    rx::platform::DescribeFault(c.signal, c.siCode, &code, &name);
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_STREQ(name, c.name);
  }
}

}  // namespace
