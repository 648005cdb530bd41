/*
 * Locates the burning program, collects the files for it and starts it as a process of its own.
 * The backup and data CD launches differ just in their switches and default label; both go through
 * PrepareListLaunch, which hands the paths over in the exchange file or, if that cannot be
 * written, in the last argument. Preparing a launch therefore already writes to disk, while
 * StartBurner only turns the finished BurnerLaunch into a process.
 */
#include "engine/periphery/burner.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "engine/storage/registered_program.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/textcodec.h"

extern char** environ;

namespace rx::periphery {

// A configured path that fails the test gives an empty result and does not fall back to the
// registered name; that lookup runs only when the setting is empty.
std::string FindBurnerProgram() {
  const std::string path = platform::GetProfileString(kProgramIni, kBurnerSection, kBurnerPathKey, "");
  // Not configured: the program as the system knows it by name.
  if (path.empty()) return FindRegisteredProgram(kBurnerProgramName);
  struct stat st {};
  // The regular-file test is needed because folders usually carry the execute bit too and would
  // pass access() alone.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return {};
  return path;
}

bool IsBurnerAvailable() { return !FindBurnerProgram().empty(); }

bool BurnList::AddFileToBurnList(const std::string& path) {
  if (path.empty() || !platform::FileExists(path) || platform::FolderExists(path)) return false;
  files_.push_back(path);
  return true;
}

// "/opt/qvcdr/qvcdr" gives "/opt/qvcdr/QVCDRExchange.txt". A program name without a slash gives
// the bare file name, relative to the current folder.
std::string BurnerExchangeFile(const std::string& program) {
  const size_t slash = program.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
  return folder + kExchangeFileName;
}

bool WriteExchangeFile(const std::string& path, const std::vector<std::string>& files) {
  std::string text;
  for (const std::string& f : files) text += f + "\n";
  // The burning program reads the 8-bit code page.
  return platform::WriteFileAtomically(path, platform::Utf8ToCp1252(text)) == platform::FileResult::kOk;
}

namespace {

BurnerLaunch PrepareListLaunch(const std::string& program, const BurnList& list, std::vector<std::string> switches,
                               const std::string& label) {
  BurnerLaunch launch;
  launch.program = program;
  launch.args = std::move(switches);
  const std::string exchange = BurnerExchangeFile(program);
  std::string tail = label;
  if (WriteExchangeFile(exchange, list.files())) {
    launch.exchangeFile = exchange;
    launch.args.push_back("/loadfilesfrom=" + exchange);
    launch.args.push_back("/deletetextfile");
  } else {
    // Label "CD" with two files becomes the single argument CD,"/a.wav","/b.wav". The quotes reach
    // the program as typed, since no shell strips them.
    for (const std::string& f : list.files()) tail += ",\"" + f + "\"";
  }
  launch.args.push_back(tail);
  return launch;
}

}  // namespace

BurnerLaunch PrepareBackupLaunch(const std::string& program, const BurnList& list, const std::string& label) {
  return PrepareListLaunch(program, list, {"/burnvip", "/backup"}, label.empty() ? std::string("Backup") : label);
}

BurnerLaunch PrepareDataCdLaunch(const std::string& program, const BurnList& list, const std::string& label) {
  return PrepareListLaunch(program, list, {}, label.empty() ? std::string("CD") : label);
}

BurnerLaunch PreparePlainLaunch(const std::string& program, const std::string& label) {
  BurnerLaunch launch;
  launch.program = program;
  if (!label.empty()) launch.args.push_back(label);
  return launch;
}

BurnerStart StartBurner(const BurnerLaunch& launch) {
  if (launch.program.empty()) return BurnerStart::kNotAvailable;
  if (::access(launch.program.c_str(), X_OK) != 0) return BurnerStart::kNotFound;
  std::vector<std::string> args;
  args.push_back(launch.program);
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  // The pointers are taken only once args is complete: a growing vector moves its strings and
  // would leave them dangling.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so any nonzero value is a failure. It does not
  // search PATH.
  if (::posix_spawn(&pid, launch.program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return BurnerStart::kNotFound;
  }
  // The program lives on its own; a thread reaps it so no zombie stays.
  std::thread([pid] {
    // A signal can interrupt the wait, so EINTR tries again; any other error ends the thread. The
    // pid is captured by value because the thread outlives this call.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return BurnerStart::kStarted;
}

}  // namespace rx::periphery
