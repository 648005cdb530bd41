#pragma once
// The format dialogs that import, export and conversion ask: the shell
// installs its windows at start. Without them every call answers "not
// shown" (-1 or false) at once, as a program without windows (tests,
// batch) would, so no caller ever waits.
// Thread: the calling thread (the windows show only on the UI thread).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/records.h"
#include "engine/import/rawimport.h"

namespace rx {

// The format written into a repaired wave header.
struct WaveFormatChoice {
  int32_t rate = 44100;
  int32_t bits = 16;
  int32_t channels = 2;
};

// Any may be empty.
struct ImportHooks {
  // The raw import's format: starts with the state's word, rate and header
  // skip, stores them back on OK. The format word, or -1.
  std::function<int32_t(RawImportState& state)> importFormat;
  // The dump export formats of 8 and 16 bits: 0 or 1, -1 cancelled.
  std::function<int(int bits)> exportFormat;
  // The bit resolution of a conversion (1 to 16, or 32), -1 cancelled.
  std::function<int(int sourceBits)> convertBits;
  // The format of a repaired wave header: true with `choice` filled on OK.
  std::function<bool(const std::string& fileName, WaveFormatChoice& choice)> waveFormat;
  // The two mono projects to join; `importCommand` runs the import for the
  // refresh button. True on OK with both chosen.
  std::function<bool(ProjektInfo*& left, ProjektInfo*& right, const std::function<void()>& importCommand)>
      linkProjects;
};
ImportHooks& GetImportHooks();

// The installed dialogs, or the window-less answer where none is.
int32_t AskImportFormatDialog(RawImportState& state);
int AskExportFormatDialog(int bits);
int AskConvertBitsDialog(int sourceBits);
bool AskWaveFormatDialog(const std::string& fileName, WaveFormatChoice& choice);
bool AskLinkProjectsDialog(ProjektInfo*& left, ProjektInfo*& right, const std::function<void()>& importCommand);

}  // namespace rx
