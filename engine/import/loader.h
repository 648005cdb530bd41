#pragma once
// Opening files as projects through the new-project request: WAV files
// used in place as hard-disk wave projects, raw files through the import,
// the damage check of a hard-disk project's channel files (repaired only
// with the user's consent), and the placing of a loaded file as an object
// in an arrangement.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/projectfile/project_records.h"
#include "engine/storage/mmiofile.h"
#include "engine/import/import_hooks.h"

namespace rx {

// Import modes of ImportFileAsProjekt.
inline constexpr uint32_t kImportOldRam = 1;
inline constexpr uint32_t kImportOldHd = 2;
inline constexpr uint32_t kImportWaveInPlace = 0x20;
inline constexpr uint32_t kImportReaderInPlace = 0x20000020;
inline constexpr uint32_t kImportRaw = 0x2000;

// What an information-only load leaves (the fields a project would get).
struct ProjektInfoRecord {
  int32_t kind = 0;
  int64_t length = 0;
  int32_t mode = 0;
  int32_t bytesPerSample = 0;
  uint32_t fileFlags = 0;
  uint32_t flags = 0;
  int32_t rangeCount = 0;   // ranges and markers in an old project file's tables
  int32_t markerCount = 0;
  std::string folder, name;
};

// Modes 1 and 2 take the handle of the old project file, positioned behind
// its header; for mode 2 `path` is that project file (its samples are in the
// ".wav" beside it).
ProjektInfo* ImportFileAsProjekt(void* window, MmioHandle* handle, ProjektInfo* target,
                                 uint32_t mode, const std::string& path, ProjektInfoRecord* info);
// kind: 1 RAM project wanted, 2 hard-disk project, 32 an audio file used as
// a hard-disk project.
ProjektInfo* LoadHDProjekt(std::string& path, void* window, int kind, bool report,
                           ProjektInfoRecord* info, ProjektInfo* target,
                           const std::string& sourceName, bool makeObject, uint32_t objectFlags,
                           uint32_t checkFlags);

// TRUE when the file may be written, found out without writing to it.
bool IsFileWritable(const std::string& path);

// The channel count of a WAVE (or RF64) file's format chunk; 0 when the
// file is not one, cannot be read or holds data in a format no reader takes.
// Any thread; reads the file.
int WaveFileChannelCount(const std::string& path);

// The look at one channel file of a hard-disk project.
struct ChannelFileVerdict {
  bool opened = false;        // the file exists and could be read
  bool headerGood = false;    // RIFF/WAVE, fmt and data found with sane values
  bool sizeTooLarge = false;  // the data chunk claims more than the file holds
  bool tooBig = false;        // larger than a plain wave file may be
  int64_t trueDataSize = 0;   // what the data chunk can hold, in whole blocks
  int64_t dataSizeField = 0;  // offset of the data chunk's size word
  bool Sound() const { return opened && headerGood && !sizeTooLarge && !tooBig; }
};
// Reads only; nothing is changed.
ChannelFileVerdict CheckChannelFile(const std::string& path);
// Writes the true data size; called only after the user agreed. TRUE when
// the size word was written.
bool RepairChannelFileSize(const std::string& path, const ChannelFileVerdict& verdict);
// Asks "The project ... is damaged" (Repair / Cancel / Ignore) for the
// project and its channel files; repairs on "Repair". 1 repaired or sound,
// 0 cancelled, 2 ignored.
int CheckAndRepairChannelFiles(const std::string& projectPath, const std::string& wavePath,
                               int channels);

// The damage check of a hard-disk project: its channel files (named after
// the project file, never after names stored inside it) looked at without
// changing them.
struct HdProjectDamage {
  bool damaged = false;
  bool badHeader = false;   // a channel file's header needs rewriting
  bool readerData = false;  // the samples come through a reader
  std::vector<std::string> files;             // the channel files looked at
  std::vector<ChannelFileVerdict> verdicts;   // one per file
};
std::string HdChannelFileName(const std::string& projectPath, int channel, int channels);
HdProjectDamage CheckHdProjectFiles(const std::string& projectPath,
                                    const projectfile::WaveProjectHeader& header);

// Opens a hard-disk project after checking its channel files. A damaged
// project asks "The project ... is damaged" (Repair / Cancel / Ignore);
// files are changed only after "Repair".
ProjektInfo* CheckAndLoadHDPFile(void* window, std::string path, ProjektInfo* target,
                                 const std::string& sourceName);

// The format that the repair of a wave header writes: the three program-wide
// values (start 44100 Hz, 16 bits, 2 channels), replaced by each answer.
WaveFormatChoice& GetWaveFormatDefaults();
// Answers in place of the CWaveFormat window (tests, batch); empty: the
// window asks.
using WaveFormatDialog = std::function<bool(const std::string& fileName, WaveFormatChoice& choice)>;
void SetWaveFormatDialog(WaveFormatDialog dialog);
// Writes a new RIFF/WAVE header (44 bytes) over the start of each channel
// file of the project, in the format the user confirms per file. Called
// only after the user agreed to the repair. 1 when every existing channel
// file was rewritten, 0 when the user cancelled or a write failed (files
// not reached stay as they were).
int RepairWaveHeaders(const std::string& projectPath, const projectfile::WaveProjectHeader& header);

// Places a loaded wave project as an object in an arrangement at the start
// of its marked range on the range's first track. The new object or null.
PlayListEntry* BuildVipObjectForLoadedFile(ProjektInfo* wave, ProjektInfo* target, void* window,
                                           int32_t type, uint32_t flags);

}  // namespace rx
