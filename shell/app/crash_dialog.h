#pragma once
// The crash guard dialog, shown after an exception escaped a handler of the
// user-interface thread: it tells what failed, lists the open projects and
// lets the user save copies of them beside their originals before the
// program ends (or, at the user's own risk, goes on). A copy never replaces
// a file: the program's data may be damaged, and writing it over the
// originals could destroy the last good state. User-interface thread.
#include <string>
#include <vector>

namespace rx {

struct ProjektInfo;

// The dialog's results: "Exit program" and "Continue program".
inline constexpr int kCrashGuardExit = 1;
inline constexpr int kCrashGuardContinue = 92;

// The project list: a heading per group that has entries ("(VIP)" the
// arrangements, "(RAP)" the wave projects in memory, "(WAV)" those on
// disk), then "   " and the file name of each, " *" when it has unsaved
// changes. Headings carry no project.
struct CrashListEntry {
  std::string text;
  ProjektInfo* project = nullptr;
};
[[nodiscard]] std::vector<CrashListEntry> CrashGuardProjectList();

// Where the rescue copy of a project goes: beside its file as
// "<name> (rescued)<ext>", " (rescued 2)" and so on when that is taken
// (never an existing file); a project without a folder of its own goes to
// the settings folder's "Rescued" folder. Empty for a project that is not
// saved that way (a wave project on disk keeps its audio in its own files).
[[nodiscard]] std::string RescueCopyPath(const ProjektInfo* project);
// Writes the copy; its path, empty when nothing was written.
std::string SaveRescueCopy(ProjektInfo* project);

// Shows the dialog modally with the crash text; kCrashGuardExit or
// kCrashGuardContinue.
int ShowCrashGuardDialog(const std::string& crashText);

}  // namespace rx
