// Classification of a plug-in module in a child process. A module that
// crashes or hangs in its entry takes only the child down; the parent sees
// the child not come back and keeps the module marked as being scanned.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

#include "io/vst/vst2_abi.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_list.h"

namespace rx {

namespace {

// Tabs separate fields and newlines separate records in the child's report, so a name containing
// either would shift everything Parse reads after it.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// A pipe may accept only part of the text, hence the loop. After a failed write the report lacks
// its "end" line, which Parse treats as a crash.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The child's whole life: load, describe, leave without unloading.
[[noreturn]] void ClassifyInChild(const std::string& path, int fd) {
  // A module that crashes here leaves no core file behind.
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // Both ways out use _exit, which runs no destructors, so the module's own unloading code gets no
  // chance to crash or hang.
  VSTPlugin plugin;
  if (plugin.TryLoad(path) != kVstLoadOk) {
    WriteAll(fd, "fail\n");
    ::_exit(0);
  }
  std::ostringstream out;
  const bool shell = plugin.Dispatch(vst2::effGetPlugCategory) == vst2::kPlugCategShell;
  // The field order is a contract with Parse: name, vendor, version, instrument, suite index,
  // shell.
  out << "ok\t" << OneLine(plugin.GetName()) << '\t' << OneLine(plugin.Vendor()) << '\t' << plugin.PluginVersion()
      << '\t' << ((plugin.Flags() & kVstPluginInstrument) ? 1 : 0) << '\t' << plugin.SuiteIndex() << '\t'
      << (shell ? 1 : 0) << '\n';
  if (shell) {
    // The cap ends the listing for a shell that never answers with id 0.
    for (int n = 0; n < 4096; ++n) {
      char name[256] = {};
      const intptr_t id = plugin.Dispatch(vst2::effShellGetNextPlugin, 0, 0, name);
      if (id == 0) break;
      name[sizeof name - 1] = 0;
      out << "sub\t" << static_cast<int32_t>(id) << '\t' << OneLine(name) << '\n';
    }
  }
  out << "end\n";
  // The report goes out in one go at the end, so a crash while listing sub-plug-ins sends no
  // partial list.
  WriteAll(fd, out.str());
  ::_exit(0);
}

VstClassification Parse(const std::string& text) {
  VstClassification c;
  std::istringstream in(text);
  std::string line;
  bool ended = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    std::getline(fields, kind, '\t');
    if (kind == "fail") {
      c.outcome = VstClassification::Outcome::kFailed;
      return c;
    }
    if (kind == "ok") {
      std::string version, instrument, suite, shell;
      std::getline(fields, c.name, '\t');
      std::getline(fields, c.vendor, '\t');
      std::getline(fields, version, '\t');
      std::getline(fields, instrument, '\t');
      std::getline(fields, suite, '\t');
      std::getline(fields, shell, '\t');
      c.version = std::atoi(version.c_str());
      c.instrument = instrument == "1";
      c.suiteIndex = std::atoi(suite.c_str());
      c.shell = shell == "1";
    } else if (kind == "sub") {
      std::string id, name;
      std::getline(fields, id, '\t');
      std::getline(fields, name);
      c.subs.push_back({static_cast<int32_t>(std::atol(id.c_str())), name});
    } else if (kind == "end") {
      ended = true;
    }
  }
  // "end" is the child's last line, so its absence means the report was cut short; empty text
  // gives kCrashed as well.
  c.outcome = ended ? VstClassification::Outcome::kLoaded : VstClassification::Outcome::kCrashed;
  return c;
}

}  // namespace

VstClassification ClassifyVstModule(const std::string& path, int timeoutMs) {
  int fds[2];
  // Close-on-exec keeps the write end out of programs started elsewhere in the process, which
  // would otherwise hold the pipe open and delay its end.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  if (pid == 0) {
    ::close(fds[0]);
    ClassifyInChild(path, fds[1]);
  }
  ::close(fds[1]);
  std::string text;
  // One deadline covers the whole exchange: with 5000 ms allowed and 1200 gone, the next poll
  // waits at most 3800. A steady clock is unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 means that no process holds the write end any more, normally because the child
    // has exited.
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  // Killed before the wait below, which would otherwise block on a hung module. The wait is needed
  // in either case, or the child would remain as a zombie.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Text from a child that timed out, died by a signal or exited with an error is dropped, even if
  // it looks complete.
  if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return Parse(text);
}

}  // namespace rx
