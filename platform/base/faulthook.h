#pragma once
// The fault hook: a hardware fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or an
// abort (SIGABRT) in any thread writes a report - the fault's name and code
// in the system's own terms ("ACCESS_VIOLATION" 0xC0000005 ...), the
// failing address and its module, the registers, the code bytes around the
// failing instruction, the loaded modules and the call stack - and then the
// process ends with that signal. The hook never returns into the code that
// faulted; a fault inside the hook itself ends the process at once.
//
// Everything here runs inside a signal handler: no allocation, no locks,
// only calls that are safe there.
#include <cstdint>

namespace rx::platform {

struct FaultInfo {
  int signal = 0;
  uint32_t code = 0;         // the system's exception code
  const char* name = "";     // "ACCESS_VIOLATION", "INT_DIVIDE_BY_ZERO" ...
  uintptr_t address = 0;     // the failing instruction
  uintptr_t dataAddress = 0; // the address that was accessed (faults of memory)
  const void* context = nullptr;  // the signal's ucontext_t
};

// The report goes to `fd` (the crash log, opened for appending). Null
// reporter: WriteFaultReport to the file.
using FaultReporter = void (*)(const FaultInfo& info, int fd);

// Installs the hook for the five signals, on an alternate stack so that a
// stack overflow is reported too. `logPath` names the crash log (appended,
// created 0600 when missing); `reporter` may add to or replace the report.
// Call once at start; later calls replace path and reporter.
void InstallFaultHook(const char* logPath, FaultReporter reporter = nullptr);
void RemoveFaultHook();

// Writes the standard report: crash text, registers and code bytes, modules
// (from /proc/self/maps), call stack.
void WriteFaultReport(const FaultInfo& info, int fd);

// The name and code for a signal and its si_code ("ACCESS_VIOLATION" for
// SIGSEGV, "INT_DIVIDE_BY_ZERO" for SIGFPE/FPE_INTDIV ...).
void DescribeFault(int signal, int siCode, uint32_t* code, const char** name);

}  // namespace rx::platform
