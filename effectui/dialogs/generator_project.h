#pragma once
// What the wave and SMPTE generator commands share around their signal:
// the command's arrangement, the question for the new project's file, its
// creation through the program's new-project command, and its completion
// (or removal with its files when the user stopped the generation),
// inserted as an object when the command came from an arrangement.
//
// User-interface thread only.
#include <cstdint>
#include <string>

namespace rx {
struct NewProjectRequest;
struct ProjektInfo;
}  // namespace rx

namespace rx::gen {

inline constexpr int kNewProjectTitleId = 311;          // "File name for new project"
inline constexpr int kRamFilterId = 21263;
inline constexpr const char* kRamFilter = "RAM-Wave projects (*.rap)|*.rap|all files (*.*)|*.*||";
inline constexpr int kWavFilterId = 21265;
inline constexpr const char* kWavFilter = "WAV-files (*.wav)|*.wav|All files (*.*)|*.*||";
inline constexpr int kOverwriteTextId = 607;
inline constexpr const char* kOverwriteText = "The project\n%s\nalready exists!\nOverwrite?";
inline constexpr int kOverwriteButtonId = 333, kCancelButtonId = 21368;
inline constexpr const char* kInUseText =
    "The file\n%s\nbelongs to an open project and cannot be written over.\nPlease choose another name.";
inline constexpr int kInsertUndoTextId = 542;        // "Creating new object by Drag & Drop"
inline constexpr int kRamFolderKind = 32, kDiskFolderKind = 24;
inline constexpr uint32_t kGeneratedObjectColour = 0xC0C0C0, kGeneratedObjectFlags = 0x804000;

// The command's project when it counts: an arrangement (no wave view)
// whose window is not minimised; null otherwise.
[[nodiscard]] ProjektInfo* CommandArrangement(ProjektInfo* project);

// For the time of a command: the run flag set, Esc asks whether to stop
// the generation; afterwards the run flag is set again.
class GeneratorCommandScope {
 public:
  GeneratorCommandScope();
  ~GeneratorCommandScope();
  GeneratorCommandScope(const GeneratorCommandScope&) = delete;
  GeneratorCommandScope& operator=(const GeneratorCommandScope&) = delete;

 private:
  int32_t abortAllowed_;
};

// The file of a new project as the user chose it: the folder (ending in
// '/') and the name with ".rap" (memory) or ".wav" (hard disk).
struct GeneratedFile {
  std::string folder, name;
  [[nodiscard]] std::string Path() const { return folder + name; }
};
// Asks for the file of a new project named after `baseName`; a hard-disk
// file that exists is written over only when the user says so, and never
// one an open project holds. False when the user cancelled.
[[nodiscard]] bool AskGeneratedFile(const char* baseName, bool ram, GeneratedFile* file);

// The request for a new wave project in the file: its sample file for hard
// disk; shown unless it goes into an arrangement.
void FillGeneratedRequest(NewProjectRequest* r, const GeneratedFile& file, bool ram, bool hidden);
// Creates the project through the new-project command; the message
// "cannot open new project!" and null when that failed.
[[nodiscard]] ProjektInfo* OpenGeneratedProject(NewProjectRequest* r);
// The generation stopped: the project goes with its files.
void DiscardGeneratedProject(ProjektInfo* made, const GeneratedFile& file, bool ram);
// The generation done: one pane, the type word of the command's project,
// the rate; with an arrangement the project becomes an object at the start
// of its range (one undo step) and the arrangement's window comes up.
void CompleteGeneratedProject(ProjektInfo* made, ProjektInfo* arrangement, int32_t rate);

}  // namespace rx::gen
