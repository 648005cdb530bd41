#pragma once
// The multichannel writer: a surround arrangement (or, in the stereo
// variant, one output pair) rendered through the bounce source, one output
// pair per unit, and written as separate channel files, as one interleaved
// extensible wave file, or as a DVD-Audio stream through the multiplexer.
// Afterwards the disc project file for discwave and discwave itself, or the
// configured AC-3 encoder on the six channel files; every outside program is
// started with an argument list, never through a shell. Finally the peak
// report. User-interface thread; the render runs synchronously.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/output/mixdown.h"

namespace rx {

struct ProjektInfo;

// Options of a multichannel request beside the mixdown's (kBounce8Bit,
// kBounce24Bit, kBounce32Bit; kBounceStateBit8: the stereo variant writes
// the surround pair, "_SL" / "_SR"; kBounceMultichannel: the DVD-Audio
// stream).
inline constexpr uint32_t kMcOptionSingleFile = 0x2000000;
// A CD track marker inside a crossfade opens no track of the disc project.
inline constexpr uint32_t kMcOptionSkipCrossfadeTracks = 0x800000;

// Bounce state bits: the stereo variant wrote the front / surround pair.
inline constexpr int32_t kBounceFrontPair = 0x4;
inline constexpr int32_t kBounceSurroundPair = 0x8;

struct MultichannelRequest {
  ProjektInfo* project = nullptr;
  std::string target;  // the target name with the extension of the kind
  int64_t start = 0;
  int64_t length = 0;  // frames of the range
  int64_t tail = 0;    // frames after the range while it still sounds
  int targetRate = 44100;
  uint32_t options = 0;
  bool float32 = false;
  bool sixChannels = true;     // six mono files, else three stereo files
  bool stereoVariant = false;  // one pair into two mono files
  int kind = 0;                      // another kind than wave goes through exporters of the kind
  AudioExporter* exporter = nullptr;  // the caller's: kind 9 writes all channels into its one stream
  std::vector<int> channelMap;  // file channel k takes rendered channel map[k]; empty: speaker order
  std::string aobName;          // the DVD-Audio stream file (option 0x1000000)
};

// The settings the writer reads; Flags2 bits 0xC0 come back cleared after
// an encoder run.
struct MultichannelSettings {
  uint32_t flags = 0;   // 0x10 peak report
  uint32_t flags2 = 0;  // 0x800000 no overwrite question, 0x1000 AC-3 encoder, 0xC0 placement
  uint32_t flags7 = 0;  // 0x1 disc project file and discwave, 0x2 disc project file and the video program
  std::string discwave;    // discwave program ("" none)
  std::string ac3Encoder;  // the AC-3 encoder program ("" none)
  std::string videoProgram;  // the DVD video program ("" none)
  std::string dataFolder;  // the program's data folder, for the encoder
};

struct MultichannelResult {
  bool ok = false;
  std::vector<std::string> files;  // in file order (six-file order: C, LFE, FL, FR, SL, SR)
  std::string discProject;         // the ".WX" written, "" none
  std::array<int, 6> peaks{};      // 16-bit scale, per file
  std::string peakReport;          // the text shown, "" none
  unsigned programStart = 0;       // the start code of the outside program run, 0 none
  int videoProgramTold = -1;       // copies of the video program sent the disc project, -1 none
};

// The settings from the program's settings and folders.
[[nodiscard]] MultichannelSettings CurrentMultichannelSettings();

// Renders and writes; result.ok false when nothing was made (no units, a
// file that could not be created, a refused overwrite, a name in use).
MultichannelResult BounceMultichannel(const MultichannelRequest& request, MultichannelSettings& settings);

// Any thread (the mixing thread's master stage reads it): true from the
// start of BounceMultichannel until it returns, whichever way it returns.
[[nodiscard]] bool IsMultichannelExportRunning();

// Makes this writer the mixdown's multichannel and DVD-Audio output: the
// written channel files (16-bit or float wave files) are opened as the
// result projects, the first of them is the mixdown's result. Start-up.
void InstallMultichannelBounce();

// The disc project key of each rendered channel (C, LFE, FL, FR, SL, SR).
[[nodiscard]] const char* DiscProjectKey(int renderedChannel);
// The speaker mask of the channels a file holds, in that order; 0 (no
// speaker positions) when the order is not that of the speaker bits.
[[nodiscard]] uint32_t ChannelMaskOf(const std::vector<int>& renderedChannels);
// "The maximum level amounts to %.1f dB." and the six channel lines.
[[nodiscard]] std::string FormatMultichannelPeakReport(const std::array<int, 6>& peaks, int files);

}  // namespace rx
