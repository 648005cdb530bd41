#pragma once
// The parts of restorix's start and exit that do not need a window: the
// command-line switches, the refusal without a sound device, the program's
// own temporary folder, and the restart with default settings.
// User-interface thread, before the main window exists or after it is gone.
#include <functional>
#include <string>
#include <vector>

namespace rx {

enum class StartSwitch {
  kFiles,       // every argument is a file to open
  kNone,        // an empty command line: the start dialog
  kLogOn,       // "/L" somewhere: the restarted instance, also the start dialog
  kNoFiles,     // a first argument beginning with "-e" or "/e": nothing opened
  kRegister,    // "-register" alone: register the file types, no window
  kUnregister,  // "-unregister" alone: nothing at all
};
// The arguments after the program name.
[[nodiscard]] StartSwitch ClassifyCommandLine(const std::vector<std::string>& args);

// Message 382: no sound device to play on.
inline constexpr int kMsgNoSoundcard = 382;
// What the start asks of the machine (the device layer; tests script it).
struct StartDevices {
  std::function<int()> waveOutDevices;
};
[[nodiscard]] StartDevices& GetStartDevices();
// False (with message 382 shown) when the device layer reports no wave-out
// device; the null output counts as one.
[[nodiscard]] bool CheckSoundDevices();

// The folder of this program's temporary files below the shared one, named
// for the process, and emptied; the exit removes it again. The folders of
// programs no longer running (ended by a crash or a kill) are removed first.
void StartInstanceTempFolder();
void EndInstanceTempFolder();

// The restart with default settings: "<base>.ini" becomes "<base>.bak" and
// "<base>_TB.ini" "<base>_TB.bak" (an old ".bak" replaced, a missing file
// skipped), base being the ini path without its extension. Then the running
// program file is started again, shown, without arguments; false when it
// could not be started.
void MoveSettingsAsideForRestart(const std::string& ini);
bool StartProgramAgain();

struct ProjektInfo;
// The effect section window of the start: the project page docked in the
// main frame under its project windows, showing `arrangement`. False when
// its pictures are missing (the user was told; the program goes on).
bool StartEffectSection(ProjektInfo* arrangement);

// The layout the user left as "STARTUP.VEL" in the session folder, read in
// two passes of the start: the first only places the main window (before
// it is shown), the second opens the projects of the layout in their
// windows (once the frame can hold them). False when there is no such file
// to read: the start then uses the saved placement "Main" instead. A file
// that cannot be parsed, or names projects that are gone, opens what it
// can and is left as it is.
bool RestoreStartupLayout(bool openProjects);

}  // namespace rx
