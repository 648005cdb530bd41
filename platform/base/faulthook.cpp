// The fault hook (see faulthook.h). Only async-signal-safe calls below the
// handler: write, open, read, close, process_vm_readv, backtrace (primed at
// installation so that it does not load its unwinder inside the handler).
#include "platform/base/faulthook.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace rx::platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAltStackSize = 64 * 1024;

char g_logPath[1024] = {};
std::atomic<FaultReporter> g_reporter{nullptr};
std::atomic<int> g_depth{0};
bool g_installed = false;
alignas(16) char g_altStack[kAltStackSize];

// ---- Formatting without allocation ------------------------------------------------

class Out {
 public:
  explicit Out(int fd) : fd_(fd) {}
  ~Out() { Flush(); }
  Out& Str(const char* s) {
    while (s && *s) Put(*s++);
    return *this;
  }
  Out& Hex(uint64_t v, int digits) {
    char buf[16];
    for (int i = digits - 1; i >= 0; --i) {
      buf[i] = "0123456789abcdef"[v & 0xF];
      v >>= 4;
    }
    for (int i = 0; i < digits; ++i) Put(buf[i]);
    return *this;
  }
  Out& Dec(long v) {
    char buf[24];
    int n = 0;
    bool neg = v < 0;
    unsigned long u = neg ? static_cast<unsigned long>(-(v + 1)) + 1 : static_cast<unsigned long>(v);
    do {
      buf[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (neg) Put('-');
    while (n) Put(buf[--n]);
    return *this;
  }
  Out& Nl() { return Str("\r\n"); }
  void Flush() {
    size_t done = 0;
    while (done < len_) {
      const ssize_t w = ::write(fd_, buf_ + done, len_ - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    len_ = 0;
  }

 private:
  void Put(char c) {
    if (len_ == sizeof buf_) Flush();
    buf_[len_++] = c;
  }
  int fd_;
  char buf_[2048];
  size_t len_ = 0;
};

// Reads memory that may not be mapped without faulting.
bool ReadMemory(uintptr_t address, void* out, size_t size) {
  iovec local{out, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// Walks /proc/self/maps line by line; `each` gets start, end, permissions
// and path of every mapping. Returns false when the file cannot be read.
template <class Each>
bool ForEachMapping(Each each) {
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  char line[1024];
  size_t lineLen = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        if (lineLen + 1 < sizeof line) line[lineLen++] = buf[i];
        continue;
      }
      line[lineLen] = 0;
      lineLen = 0;
      // "start-end perms offset dev inode   path"
      char* p = line;
      uintptr_t start = 0, end = 0;
      auto hex = [](char*& q, uintptr_t& v) {
        v = 0;
        for (; *q; ++q) {
          const char c = *q;
          int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
          if (d < 0) break;
          v = v * 16 + static_cast<uintptr_t>(d);
        }
      };
      hex(p, start);
      if (*p == '-') ++p;
      hex(p, end);
      while (*p == ' ') ++p;
      const char* perms = p;
      int field = 0;
      while (*p && field < 4) {  // perms, offset, dev, inode
        while (*p && *p != ' ') ++p;
        while (*p == ' ') ++p;
        ++field;
      }
      each(start, end, perms, p);
    }
  }
  ::close(fd);
  return true;
}

void ModuleOf(uintptr_t address, char* out, size_t size) {
  out[0] = 0;
  ForEachMapping([&](uintptr_t s, uintptr_t e, const char*, const char* path) {
    if (out[0] || address < s || address >= e || !*path) return;
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    size_t n = 0;
    for (; name[n] && n + 1 < size; ++n) out[n] = name[n];
    out[n] = 0;
  });
  if (!out[0]) {
    std::strncpy(out, "Unknown", size - 1);
    out[size - 1] = 0;
  }
}

void WriteCodeLine(Out& out, uintptr_t at, bool current) {
  out.Str("  ").Hex(at, 16).Str(current ? " > " : "   ");
  for (int i = 0; i < 8; ++i) {
    unsigned char b;
    if (ReadMemory(at + static_cast<uintptr_t>(i), &b, 1))
      out.Hex(b, 2).Str(" ");
    else
      out.Str("?? ");
  }
  out.Nl();
}

void Handler(int sig, siginfo_t* si, void* context) {
  if (g_depth.fetch_add(1) > 0) {
    // A fault while reporting one: end now, without another report.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    ::_exit(128 + sig);
  }
  FaultInfo info;
  info.signal = sig;
  DescribeFault(sig, si ? si->si_code : 0, &info.code, &info.name);
  info.dataAddress = si ? reinterpret_cast<uintptr_t>(si->si_addr) : 0;
  info.context = context;
#if defined(__x86_64__)
  if (context) info.address = static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  if (context) info.address = static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#endif
  int fd = g_logPath[0] ? ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
  if (fd < 0) fd = ::dup(STDERR_FILENO);
  if (FaultReporter r = g_reporter.load())
    r(info, fd);
  else
    WriteFaultReport(info, fd);
  ::close(fd);
  // The default action ends the process with the signal: never back into
  // the faulting code.
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

}  // namespace

void DescribeFault(int signal, int siCode, uint32_t* code, const char** name) {
  uint32_t c = 0xC0000005;
  const char* n = "ACCESS_VIOLATION";
  switch (signal) {
    case SIGSEGV:
      break;
    case SIGBUS:
      if (siCode == BUS_ADRALN) {
        c = 0x80000002;
        n = "DATATYPE_MISALIGNMENT";
      } else {
        c = 0xC0000006;
        n = "IN_PAGE_ERROR";
      }
      break;
    case SIGFPE:
      switch (siCode) {
        case FPE_INTDIV: c = 0xC0000094; n = "INT_DIVIDE_BY_ZERO"; break;
        case FPE_INTOVF: c = 0xC0000095; n = "INT_OVERFLOW"; break;
        case FPE_FLTDIV: c = 0xC000008E; n = "FLT_DIVIDE_BY_ZERO"; break;
        case FPE_FLTOVF: c = 0xC0000091; n = "FLT_OVERFLOW"; break;
        case FPE_FLTUND: c = 0xC0000093; n = "FLT_UNDERFLOW"; break;
        case FPE_FLTRES: c = 0xC000008F; n = "FLT_INEXACT_RESULT"; break;
        case FPE_FLTSUB: c = 0xC000008C; n = "ARRAY_BOUNDS_EXCEEDED"; break;
        default: c = 0xC0000090; n = "FLT_INVALID_OPERATION"; break;
      }
      break;
    case SIGILL:
      if (siCode == ILL_PRVOPC || siCode == ILL_PRVREG) {
        c = 0xC0000096;
        n = "PRIV_INSTRUCTION";
      } else {
        c = 0xC000001D;
        n = "ILLEGAL_INSTRUCTION";
      }
      break;
    case SIGABRT:
      c = 0x40000015;
      n = "FATAL_APP_EXIT";
      break;
    default:
      c = 0;
      n = "UNKNOWN";
      break;
  }
  if (code) *code = c;
  if (name) *name = n;
}

void WriteFaultReport(const FaultInfo& info, int fd) {
  Out out(fd);
  char module[256];
  ModuleOf(info.address, module, sizeof module);
  out.Nl().Nl().Str("----------------------------------------------------------------------").Nl();
  out.Str("Failure in module \"").Str(module).Str("\" at address 0x").Hex(info.address, 16).Nl();
  out.Str("Exception 0x").Hex(info.code, 8).Str(" \"").Str(info.name).Str("\"").Nl();
  if (info.signal == SIGSEGV || info.signal == SIGBUS) out.Str("Accessed address 0x").Hex(info.dataAddress, 16).Nl();
  out.Nl();
  out.Str("Thread   (ThreadID: ").Hex(static_cast<uint64_t>(::gettid()), 8).Str(")").Nl();
#if defined(__x86_64__)
  if (info.context) {
    const auto& g = static_cast<const ucontext_t*>(info.context)->uc_mcontext.gregs;
    struct Reg {
      const char* name;
      int index;
    };
    static const Reg regs[] = {{"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX},
                               {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP},
                               {"r8", REG_R8},   {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11},
                               {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14}, {"r15", REG_R15},
                               {"rip", REG_RIP}, {"Flags", REG_EFL}};
    for (size_t i = 0; i < sizeof regs / sizeof regs[0]; ++i) {
      out.Str("  ").Str(regs[i].name).Str("=").Hex(static_cast<uint64_t>(g[regs[i].index]), 16);
      if (i % 4 == 3 || i + 1 == sizeof regs / sizeof regs[0]) out.Nl();
    }
    out.Nl();
  }
#endif
  if (info.address) {
    WriteCodeLine(out, info.address - 8, false);
    WriteCodeLine(out, info.address, true);
    WriteCodeLine(out, info.address + 8, false);
    out.Nl();
  }
  // Modules: every file mapped executable, with its base.
  out.Str("Modules:").Nl();
  ForEachMapping([&](uintptr_t start, uintptr_t, const char* perms, const char* path) {
    if (perms[2] != 'x' || path[0] != '/') return;
    out.Str("  ").Hex(start, 16).Str("  ").Str(path).Nl();
  });
  out.Nl().Str(" Call stack:").Nl();
  out.Flush();
  // A call through a stray pointer stops in no code: the unwinder reads the
  // bytes at the failing address to find its way and faults there itself,
  // which would end the report here. The caller's return address is then
  // still on top of the stack: it names the function that made the call.
  bool inCode = false;
  ForEachMapping([&](uintptr_t s, uintptr_t e, const char* perms, const char*) {
    if (info.address >= s && info.address < e && perms[2] == 'x') inCode = true;
  });
  if (!inCode) {
    const auto* uc = static_cast<const ucontext_t*>(info.context);
    void* caller = nullptr;
#if defined(__x86_64__)
    if (uc != nullptr && ReadMemory(static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]), &caller, sizeof caller))
      ::backtrace_symbols_fd(&caller, 1, fd);
#elif defined(__aarch64__)
    // The return address is still in the link register.
    if (uc != nullptr && (caller = reinterpret_cast<void*>(uc->uc_mcontext.regs[30])) != nullptr)
      ::backtrace_symbols_fd(&caller, 1, fd);
#endif
    return;
  }
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, n, fd);
}

void InstallFaultHook(const char* logPath, FaultReporter reporter) {
  std::strncpy(g_logPath, logPath ? logPath : "", sizeof g_logPath - 1);
  g_logPath[sizeof g_logPath - 1] = 0;
  g_reporter = reporter;
  g_depth = 0;
  if (g_installed) return;
  // backtrace loads its unwinder on first use, which allocates: not in the handler.
  void* prime[2];
  ::backtrace(prime, 2);
  stack_t ss{};
  ss.ss_sp = g_altStack;
  ss.ss_size = sizeof g_altStack;
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = &Handler;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  // A second fault while the handler runs is fatal at once: the kernel ends
  // a process whose synchronous fault signal is blocked.
  for (int s : kSignals) sigaddset(&sa.sa_mask, s);
  for (int s : kSignals) ::sigaction(s, &sa, nullptr);
  g_installed = true;
}

void RemoveFaultHook() {
  if (!g_installed) return;
  for (int s : kSignals) ::signal(s, SIG_DFL);
  g_installed = false;
}

}  // namespace rx::platform
