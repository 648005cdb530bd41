// Starting programs without a shell.
#include "platform/base/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace rx::platform {

unsigned StartProgram(const std::vector<std::string>& argv) { return StartProgramIn(argv, std::string()); }

namespace {
unsigned Start(const std::vector<std::string>& argv, const std::string& folder, int inputFd);
}  // namespace

unsigned StartProgramIn(const std::vector<std::string>& argv, const std::string& folder) {
  return Start(argv, folder, -1);
}

unsigned StartProgramWithInput(const std::vector<std::string>& argv, const std::string& input) {
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC) != 0) return kStartOutOfMemory;
  const unsigned started = Start(argv, std::string(), fds[0]);
  ::close(fds[0]);
  if (started == kStartOk) {
    // A program that ends without reading must not end this one: the
    // broken-pipe signal is held back for this thread and taken here.
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    size_t done = 0;
    while (done < input.size()) {
      const ssize_t w = ::write(fds[1], input.data() + done, input.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    const timespec none{0, 0};
    while (::sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ::close(fds[1]);
  return started;
}

namespace {

unsigned Start(const std::vector<std::string>& argv, const std::string& folder, int inputFd) {
  if (argv.empty() || argv[0].empty()) return kStartFileNotFound;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const bool bare = argv[0].find('/') == std::string::npos;
  struct stat folderStat {};
  if (!folder.empty() && (::stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))) {
    return kStartPathNotFound;
  }
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (inputFd >= 0) ::posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  const int err = bare ? ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                       : ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    switch (err) {
      case ENOENT: {
        if (bare) return kStartFileNotFound;
        const size_t slash = argv[0].rfind('/');
        struct stat st {};
        const std::string dir = slash == 0 ? "/" : argv[0].substr(0, slash);
        return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kStartFileNotFound : kStartPathNotFound;
      }
      case ENOTDIR:
        return kStartPathNotFound;
      case EACCES:
      case EPERM:
        return kStartAccessDenied;
      case ENOMEM:
      case EAGAIN:
        return kStartOutOfMemory;
      case ENOEXEC:
        return kStartBadFormat;
      default:
        return 0;
    }
  }
  // No zombie is left behind; nobody waits for the program's end.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return kStartOk;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool inArg = false, quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
      cur += '"';
      inArg = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArg) out.push_back(cur);
      cur.clear();
      inArg = false;
    } else {
      cur += c;
      inArg = true;
    }
  }
  if (inArg) out.push_back(cur);
  return out;
}

}  // namespace rx::platform

unsigned WinExec(const char* commandLine, unsigned) {
  if (!commandLine) return 0;
  return rx::platform::StartProgram(rx::platform::SplitCommandLine(commandLine));
}
