#pragma once
// The stretch patcher: one further stretch dialog the program keeps from
// start-up to exit, built without a project or an accessor, which patches a
// wave file in place with the algorithm a stretch should use (the wave
// keeps the beat markers and the algorithm's code; the list marks that
// algorithm). No command of this program gives it a project, so the
// queries below answer "not shown"; the patch run is what its OK would
// start. User-interface thread only.
#include <cstdint>
#include <string>

namespace rx {
struct ProjektInfo;
}
class CDSPB_TSPSRES;

// The patcher's program-wide state.
struct WavePatcherState {
  int left = 0, top = 0;      // its window position
  int32_t lastPatchCode = 0;  // the code of the last patch run
  bool ready = false;         // OK may patch
  bool skipChecks = false;    // no algorithm and beat-marker checks at OK
  bool running = false;       // a patch run works
  bool reopen = false;        // load the wave again after patching
};
WavePatcherState& GetWavePatcherState();

// Built once at start-up, released at exit.
void CreateWavePatcher();
void ReleaseWavePatcher();
[[nodiscard]] CDSPB_TSPSRES* GetWavePatcher();

// False: the patcher has no window (this program never opens it).
[[nodiscard]] bool IsPatcherVisible();
// The wave the patcher works on; null.
[[nodiscard]] rx::ProjektInfo* GetPatcherProject();
// Closes an open patcher; nothing when none is open.
void ClosePatcher();

// The patch code of an object's stretch algorithm code (0 none), with
// 0x100 for the option check box.
[[nodiscard]] int32_t PatchCodeOfAlgorithm(int engineCode, bool option);

// How a patch run ended.
enum class WavePatchResult {
  kPatched,
  kNoWave,         // no open wave project with a file
  kSaveFailed,     // the copy could not be written: the project stays open
  kReplaceFailed,  // the copy could not take the file's place: both files stay
};

// Where the patched wave is opened again (the shell installs it); without
// one nothing is reopened.
void SetWavePatcherReopen(rx::ProjektInfo* (*open)(const std::string& path));

// Patches `wave` (with `project`, its wave view or the wave itself):
// playback stops, the project's markers become the wave's, the range is
// cleared, the code is stored, the wave is saved beside its file as
// ".WAV_", the project is closed and the copy replaces the file only once
// it is known whole and on the disk; with `reopen` it is loaded again.
// A failed save leaves the project open and the file untouched; the user is
// told either failure.
WavePatchResult RunWavePatch(rx::ProjektInfo* project, rx::ProjektInfo* wave, int32_t patchCode, bool reopen);
