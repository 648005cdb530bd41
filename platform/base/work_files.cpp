#include "platform/base/work_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/base/files.h"

namespace rx::platform {
namespace {

constexpr char kJournalPrefix[] = "rx-work-";

struct Journal {
  std::mutex mutex;
  std::string folder;  // with a final '/', empty: nothing noted
  std::string path;
};
Journal& TheJournal() {
  static Journal j;
  return j;
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// When the process started, in clock ticks since the boot (field 22 of
// /proc/<pid>/stat); empty when there is no such process.
std::string StartTicks(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return {};
  // The command name in parentheses may hold blanks: fields count from
  // behind its closing parenthesis.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  size_t at = close + 2;
  for (int field = 3; field < 22 && at < line.size(); ++field) {
    at = line.find(' ', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  const size_t end = line.find(' ', at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

struct JournalFile {
  long pid = 0;
  std::string path;
};

// The journals in a folder ("rx-work-<pid>").
std::vector<JournalFile> Journals(const std::string& folder) {
  std::vector<JournalFile> out;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (d == nullptr) return out;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name.substr(0, sizeof kJournalPrefix - 1) != kJournalPrefix) continue;
    const std::string digits(name.substr(sizeof kJournalPrefix - 1));
    char* stop = nullptr;
    const long pid = std::strtol(digits.c_str(), &stop, 10);
    if (digits.empty() || *stop != '\0' || pid <= 0) continue;
    out.push_back({pid, folder + e->d_name});
  }
  ::closedir(d);
  return out;
}

// The first line is the run's start ticks, then one work file a line.
bool ReadJournal(const std::string& path, std::string* ticks, std::vector<std::string>* files) {
  std::ifstream in(path);
  if (!in || !std::getline(in, *ticks)) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) files->push_back(line);
  }
  return true;
}

// Whether the run that wrote the journal still runs: its process is there
// and is the same one (a number is given again to a later process).
bool RunIsAlive(long pid, const std::string& ticks) {
  if (pid == ::getpid()) return true;
  const std::string now = StartTicks(pid);
  return !now.empty() && (ticks.empty() || now == ticks);
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
  return WithSlash(cwd) + path;
}

}  // namespace

void SetWorkFileJournalFolder(const std::string& folder) {
  Journal& j = TheJournal();
  std::lock_guard<std::mutex> g(j.mutex);
  if (!j.path.empty()) (void)::unlink(j.path.c_str());
  j.folder.clear();
  j.path.clear();
  if (folder.empty()) return;
  const std::string dir = WithSlash(folder);
  (void)::mkdir(dir.c_str(), 0777);
  const std::string path = dir + kJournalPrefix + std::to_string(::getpid());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const std::string head = StartTicks(::getpid()) + "\n";
  const bool ok = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
  ::close(fd);
  if (!ok) {
    (void)::unlink(path.c_str());
    return;
  }
  j.folder = dir;
  j.path = path;
}

void NoteWorkFile(const std::string& path) {
  Journal& j = TheJournal();
  std::lock_guard<std::mutex> g(j.mutex);
  if (j.path.empty() || path.empty()) return;
  const int fd = ::open(j.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  const std::string line = Absolute(path) + "\n";
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

int RemoveWorkFilesOfEndedRuns(const std::string& folder) {
  int removed = 0;
  for (const JournalFile& jf : Journals(WithSlash(folder))) {
    std::string ticks;
    std::vector<std::string> files;
    if (!ReadJournal(jf.path, &ticks, &files) || RunIsAlive(jf.pid, ticks)) continue;
    for (const std::string& f : files) {
      const size_t slash = f.find_last_of('/');
      const std::string name = slash == std::string::npos ? f : f.substr(slash + 1);
      struct stat st {};
      // Only a work file's name: a user's file that took the path since
      // (a rename of ours over it is the user's file) stays.
      if (!IsWorkFileName(name) || ::lstat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || IsFileHeld(f) ||
          IsNotedByRunningProgram(f)) {
        continue;
      }
      if (::unlink(f.c_str()) == 0) ++removed;
    }
    (void)::unlink(jf.path.c_str());
  }
  return removed;
}

bool IsNotedByRunningProgram(const std::string& path) {
  std::string folder;
  {
    Journal& j = TheJournal();
    std::lock_guard<std::mutex> g(j.mutex);
    folder = j.folder;
  }
  if (folder.empty()) return false;
  const std::string wanted = Absolute(path);
  for (const JournalFile& jf : Journals(folder)) {
    std::string ticks;
    std::vector<std::string> files;
    if (!ReadJournal(jf.path, &ticks, &files) || !RunIsAlive(jf.pid, ticks)) continue;
    for (const std::string& f : files) {
      if (f == wanted) return true;
    }
  }
  return false;
}

}  // namespace rx::platform
