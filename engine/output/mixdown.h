#pragma once
// The one mixdown: a project rendered offline into a file, as fast as the
// machine allows. An arrangement goes through the renderer that plays it
// (the bounce unit of the transport), a wave project is read from its
// samples. Every command that makes a file of a project ends here: the
// bounce dialog, the format exports, the CD and DVD-Audio preparation and
// the wave views' renders.
//
// User-interface thread, with the output devices closed: the render is
// driven synchronously, so the playback thread is idle.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/output/audio_exporter.h"

namespace rx {

struct ProjektInfo;

// ---- options and settings ------------------------------------------------------------------
inline constexpr uint32_t kBounce8Bit = 0x1;
inline constexpr uint32_t kBounce24Bit = 0x2;
inline constexpr uint32_t kBounce32Bit = 0x4;
// The asked-for width (24-bit PCM, 32-bit float) even when the program
// processes in 16 bits: the bounce renders in float for its duration. A
// file written back in place of the user's own keeps its resolution.
inline constexpr uint32_t kBounceKeepWidth = 0x8;
inline constexpr uint32_t kBounceCaptionCopy = 0x10;
inline constexpr uint32_t kBounceCaptionSaving = 0x20;
inline constexpr uint32_t kBounceCaptionExport = 0x40;
inline constexpr uint32_t kBounceKeepRange = 0x200;
inline constexpr uint32_t kBounceNoRepaint = 0x800;
inline constexpr uint32_t kBounceNoCdMarkers = 0x1000;
inline constexpr uint32_t kBounceNoUndo = 0x4000;
inline constexpr uint32_t kBounceAddTail = 0x8000;
inline constexpr uint32_t kBounceAtTargetEnd = 0x100000;
inline constexpr uint32_t kBounceStateBit8 = 0x400000;
inline constexpr uint32_t kBounceMultichannel = 0x1000000;
inline constexpr uint32_t kBounceSetState = 0x4000000;

// "Flags" and "Flags2" bits the mixdown reads.
inline constexpr uint32_t kFlagsPeakReport = 0x10;
inline constexpr uint32_t kFlags2NoExistCheck = 0x20;
inline constexpr uint32_t kFlags2InsertObject = 0x40;
inline constexpr uint32_t kFlags2NewArrangement = 0x80;
inline constexpr uint32_t kFlags2NoOverwriteQuestion = 0x800000;
// The bits the quiet callers clear so that no result window opens.
inline constexpr uint32_t kFlagsResultWindows = 0x1030;
inline constexpr uint32_t kFlags2ResultWindows = 0xE0;

// The mixdown's program settings ("Flags2" and "Flags7" are the project
// settings' words); the shell fills them at start-up.
struct MixdownSettings {
  uint32_t flags = 0;                  // "Flags" (section "Factors")
  uint32_t flags6 = 0;                 // "Flags6"
  int milliSecondsAfterObject = 5000;  // "MilliSecondsAfterObject": the tail
  bool noDiskCachePrep = false;        // "NoZezozOzozoForBouncing" (section "Setup")
  std::string exportFolder;            // ends in '/'; empty: the current folder
  std::string temporaryFolder;         // ends in '/'
  std::string defaultProjectName;      // the program's default project name
};
MixdownSettings& GetMixdownSettings();
// Reads the words above from the program ini over the defaults; a missing
// key keeps its default. The folders and the default name stay.
void ReadMixdownSettings(const std::string& programIni);

// ---- the range ------------------------------------------------------------------------------
// What a bounce renders: from `left`, `frames` result frames (tail and rate
// conversion included), of which `tail` source frames are the tail; the
// renderer plays to `rangeEnd`. ratio = target rate / project rate.
struct BounceRange {
  int64_t left = 0;
  int64_t sourceFrames = 0;  // before the rate conversion
  int64_t frames = 0;
  int64_t tail = 0;
  int64_t rangeEnd = 0;
  int32_t targetRate = 0;
  double ratio = 1.0;
  bool hasRange = true;  // rangeMode 1 and 3: false when nothing was marked
};
// rangeMode 0 up to the last object plus the tail, 1 the marked range, 2
// as 0 at 44100 Hz, 3 as 1 at 44100 Hz, 4 from the first CD track marker.
[[nodiscard]] BounceRange ComputeBounceRange(const ProjektInfo* project, int whole, int rangeMode, uint32_t options,
                                             int rate, int bufferFrames);

// ---- the mixdown ----------------------------------------------------------------------------
// The result project (the new wave project, the target, or the project
// loaded from the exported file); null when nothing was made (cancelled,
// failed, aborted: the partial file is deleted). channelMode 0 stereo, 1
// left, 2 right, 3 the mean of both, 4 multichannel, 6 as 0 with bounce
// bit 0x20. rate 0 keeps the project's. trackIndex -1: the first free track
// for a result object. A target wave project is rendered into at its cursor
// (at its end with option 0x100000), in its own channels and sample format;
// an aborted render takes back what it grew.
[[nodiscard]] ProjektInfo* BouncingIntern(ProjektInfo* project, int whole, int keepStereo, int rangeMode,
                                          int placeResult, int float32, const char* fileName, int askWaveName,
                                          AudioExporter* exporter, int kind, ProjektInfo* targetProject,
                                          int channelMode, uint32_t options, int rate, int trackIndex);

// The same, telling whether the file was written whole: an exporter's
// file of a kind that is not loaded back, and a 24- or 32-bit PCM file
// (options 0x2 and 0x4), have no result project.
struct BounceOutcome {
  ProjektInfo* result = nullptr;
  bool made = false;
  std::string path;  // the file written (with the kind's extension)
  int error = 0;     // errno of a failed file write, 0 when none is known
};
[[nodiscard]] BounceOutcome BounceWithOutcome(ProjektInfo* project, int whole, int keepStereo, int rangeMode,
                                              int placeResult, int float32, const char* fileName, int askWaveName,
                                              AudioExporter* exporter, int kind, ProjektInfo* targetProject,
                                              int channelMode, uint32_t options, int rate, int trackIndex);

// The multichannel and DVD-Audio writer, installed by the export layer.
// Gets the prepared range, the result rate, kind, exporter, options and
// float32; returns the result project or null.
using MultichannelBounce = std::function<ProjektInfo*(ProjektInfo* project, const BounceRange& range, int rate,
                                                      int kind, AudioExporter* exporter, uint32_t options,
                                                      int float32, const std::string& fileName)>;
void SetMultichannelBounce(MultichannelBounce writer);
// The channel files' projects of a multichannel bounce: as objects at `at` on
// new tracks of the source arrangement when results go into it ("Flags2"
// 0x40), else each in its window.
void PlaceMultichannelResults(ProjektInfo* source, const std::vector<ProjektInfo*>& results, int64_t at,
                              uint32_t options);

// The peak report's texts for a peak on the 16-bit scale (0: the zeros text).
[[nodiscard]] std::string BouncePeakText(int peak);

// True when an open project (wave or arrangement) has this file name.
[[nodiscard]] bool IsNameUsedByOpenProject(const std::string& path);
// The project's name without its extension (the result's default name).
[[nodiscard]] std::string ProjectBaseName(const ProjektInfo* project);

// True while a bounce renders (one at a time).
[[nodiscard]] bool IsBounceRunning();
// The CD image sets it while it fills a buffer for the writer.
void SetBounceRunningFlag(bool running);

}  // namespace rx
