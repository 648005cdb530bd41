#pragma once
// Handing files to the outside CD burning program: the exchange text file
// with one path per line and the switches that tell the program to read it.
// The program is started with an argument vector, never through a shell, so
// no title or path can add switches of its own.
#include <string>
#include <vector>

#include "platform/base/folders.h"

namespace rx::periphery {

// Where the program is configured: the program ini, section "CDBurner",
// key "ProgramPath" (a full path to an executable).
using platform::kProgramIni;
inline constexpr const char* kBurnerSection = "CDBurner";
inline constexpr const char* kBurnerPathKey = "ProgramPath";
inline constexpr const char* kExchangeFileName = "QVCDRExchange.txt";
// The program's name on PATH or as a desktop entry, when no path is set.
inline constexpr const char* kBurnerProgramName = "qvcdr";

// The configured program, else the one installed under its name; empty when
// there is none or it cannot be run: the commands that need it are then not
// offered.
std::string FindBurnerProgram();
bool IsBurnerAvailable();

// Files to burn, in the order added; paths that do not exist or are folders
// are skipped without a word.
class BurnList {
 public:
  bool AddFileToBurnList(const std::string& path);
  const std::vector<std::string>& files() const { return files_; }

 private:
  std::vector<std::string> files_;
};

struct BurnerLaunch {
  std::string program;
  std::vector<std::string> args;  // without the program itself
  std::string exchangeFile;       // empty when the paths went onto the arguments
};

// A project backup: "/burnvip", "/backup", the load switch with the
// exchange file, "/deletetextfile", then the label ("Backup" when empty).
// When the exchange file cannot be written, the paths follow the label in
// the same argument as `,"path"` each.
BurnerLaunch PrepareBackupLaunch(const std::string& program, const BurnList& list, const std::string& label);
// A data or MP3 CD: the load switch with the exchange file,
// "/deletetextfile", then the label ("CD" when empty); without an exchange
// file the paths follow the label as for a backup.
BurnerLaunch PrepareDataCdLaunch(const std::string& program, const BurnList& list, const std::string& label);
// Plain start: no switches; a label becomes the only argument.
BurnerLaunch PreparePlainLaunch(const std::string& program, const std::string& label);

// The exchange file path for a program path (beside the program).
std::string BurnerExchangeFile(const std::string& program);
// Writes one path per line; false when the file cannot be written.
bool WriteExchangeFile(const std::string& path, const std::vector<std::string>& files);

enum class BurnerStart { kStarted, kNotAvailable, kNotFound };
// Starts the program detached from this process (no shell, no waiting).
BurnerStart StartBurner(const BurnerLaunch& launch);

}  // namespace rx::periphery
