#pragma once
// Take names with a running number ("Take01", "Take02", ...) and the file
// names of recorded wave projects and of record-armed tracks. Plain text
// handling on the user-interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;

struct TakeNameState {
  std::string buffer;              // the take name shown by the record window
  std::string setting = "Take";    // "Record" "TakeName"
  int32_t takeNumber = 0;          // the program's take number
  bool threeDigits = false;        // Flags7 0x400000: "%03d" instead of "%02d"
};
TakeNameState& GetTakeNameState();

// Finds a number in the text (mode 1: the last number, otherwise the first)
// and gives it (newNumber -1), or replaces it by newNumber (-2: the number
// found + 1) written "%02d" (width 2), "%03d" (width 3) or "%d", keeping
// the text after it. Mode 2 cuts the text at its first digit, mode 4 right
// after its first number; both give -1. -1 when the text has no digit.
int NumberInName(std::string& text, size_t size, int newNumber, int width, int mode);
void AppendTakeNumber(std::string& text, int number);
// The highest number of the names "Take<digits>" (any case) among the
// project's markers and objects; with recurse also in the source projects
// of an arrangement's objects. 0 when none.
int GetHighestTakeNumber(const ProjektInfo* project, bool recurse);
// Updates the take name buffer, the take numbers and the take name setting.
void NextTakeName(ProjektInfo* project, int request);
// The take number of the project's next recordings becomes `number` (at
// least 1); the take name buffer and the project's take name carry it, so
// the next take is named by it.
void SetTakeNumber(ProjektInfo* project, int number);

// The file of a wave project's sample: the path's folder, its name with
// "%02d" of the index, "M" for mono, and ".HDP" (hard disk, flags 0x2) or
// ".RAP".
std::string MakeRecordFileName(const ProjektInfo* project, const std::string& path, int index, uint32_t flags,
                               bool stereo);

// Record-target checks of a reused or new target, as message ids:
// 294 a 16-bit project for a 24- or 32-bit recording, 293 a float project
// for a 16-bit recording, 1025 a hard-disk recording into a CD-ROM folder,
// kRecordFolderNotWritable a reused target whose folder cannot be written.
// 0 when the target may be used.
inline constexpr int kRecordFolderNotWritable = -1;
int CheckRecordTargetBits(int sampleBits, bool highResolutionRecording);
int CheckRecordFolder(const std::string& folder, bool hardDisk);
std::string RecordTargetMessage(int id, const std::string& folder);

// Tests and the record-folder check: whether a folder lies on an optical
// drive. The platform layer installs the real probe.
void SetCdromFolderProbe(bool (*probe)(const std::string& folder));

// A track's record name made free: the base (dots removed from the file
// part, the resolution suffix, the project extension), then the base with
// "_00", "_01", ... (name mode 2) or "_T%03d" of the take number, until
// neither an open project nor a file in the folder has the name.
std::string MakeTrackRecordName(ProjektInfo* arrangement, const std::string& recordName, const std::string& folder,
                                uint32_t modeFlags, bool stereo, int nameMode, int resolutionBits);

// Makes the record file name of a wave-project recording free of the open
// wave projects' names: unless forced, while an encoder waits or an open
// project has the name, the name stays. Otherwise two digits at its end (a
// name of more than two characters) go and "00", "01", ... follow until no
// open wave project has the name.
void MakeNumberedRecordName(std::string& name, bool force);

// A record file that exists but cannot be opened is never deleted: it is
// reported in the crash log and the caller takes a new name. True when the
// path is free to be made (no file there).
bool RecordFileNameUsable(const std::string& path);

}  // namespace rx
