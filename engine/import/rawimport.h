#pragma once
// Import of audio and raw files into new wave projects: the raw layouts
// with their byte-order, sign and packing conversions, the import-format
// word of the raw dialog, and OpenAudioFile for files that are not project
// files.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/records.h"
#include "engine/storage/mmiofile.h"

namespace rx {

class FirstLevelBuilder;

// The answer of the raw import-format dialog: layout 0..7, 0x4000 a RAM
// project, 0x8000 two channels.
inline constexpr uint32_t kRawFormatRam = 0x4000;
inline constexpr uint32_t kRawFormatStereo = 0x8000;

struct RawLayout {
  int32_t id = 0;           // FileTypeId of the layout
  int32_t bits = 0;         // bits in the project (24-bit sources become 32)
  int32_t fileBytes = 0;    // bytes per value in the file
  int32_t channels = 1;
};
// The layout of a FileTypeId that ImportRawData reads; id 0 when unknown.
RawLayout RawLayoutForId(int32_t id);
// The id of a dialog layout number with its channels (-1 for a bad number).
int32_t RawIdForLayout(int layoutNumber, bool stereo);
bool IsStereoRawId(int32_t id);

// The raw-format dialog's state: the last word and the header bytes to skip.
struct RawImportState {
  uint32_t formatWord = 0;
  int64_t skipBytes = 0;
  int32_t rate = 44100;
};
RawImportState& GetRawImportState();
// The dialog in place of CImportFormat (tests, batch); without one the
// dialog window asks, and where none can be shown the import is cancelled
// (-1). It returns the format word and may change rate and skip.
using ImportFormatDialog = std::function<int32_t(RawImportState& state)>;
void SetImportFormatDialog(ImportFormatDialog dialog);
int32_t AskImportFormat(int32_t* rate);

// Reads the file from its current position into the project's first
// sample, converting as the layout asks. 1 on success, 0 for an id it
// cannot read ("Import for file type %d is not possible!") or a read error.
// `firstLevelBuilt`, when given, tells whether the first overview level of
// the sample was built on the way (see FirstLevelBuilder).
int ImportRawData(ProjektInfo* project, MmioHandle handle, int32_t id, const std::string& path,
                  bool* firstLevelBuilt = nullptr);
// Whether a copy into `sample` hands its writes to a thread of their own:
// a file sample's do, while the copying thread can use a second processor
// (on one, the two threads would only take turns, each handing over its
// buffer).
[[nodiscard]] bool ImportWritesOnOwnThread(const SampleInfo* sample);
// `overview`, when given, is fed every value written.
int ReadRawSampleData(ProjektInfo* project, SampleInfo* sample, MmioHandle handle,
                      const std::string& path, int conversion, FirstLevelBuilder* overview = nullptr);
int Read24BitSampleData(SampleInfo* sample, MmioHandle handle, const std::string& path, int bits,
                        bool littleEndian, FirstLevelBuilder* overview = nullptr);

// OpenAudioFile options.
inline constexpr uint32_t kOpenShow = 0x1;
inline constexpr uint32_t kOpenCheck = 0x2;
inline constexpr uint32_t kOpenInPlace = 0x4;
inline constexpr uint32_t kOpenAskName = 0x8;
inline constexpr uint32_t kOpenRamBesideSource = 0x10;
inline constexpr uint32_t kOpenNoSizeWarning = 0x20;

// Where a hard-disk copy goes (the remembered import folder); empty: the
// source's folder.
void SetImportTargetFolder(const std::string& folder);

// Turns a file that is not a project file into a new wave project.
ProjektInfo* OpenAudioFile(void* window, const std::string& path, int reserved, int askKind,
                           uint32_t options);

}  // namespace rx
