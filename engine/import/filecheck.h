#pragma once
// File identification: CheckFile names a file's kind (FileTypeId) before it
// is opened as a project or imported, and leaves the format values of WAV
// files and old project files in the program-wide ImportFileInfo.
#include <cstdint>
#include <string>

#include "engine/storage/mmiofile.h"

namespace rx {

// FileTypeId values.
enum FileTypeId : int32_t {
  kFtUnknown = 0,
  kFtRaw = 2,
  kFtRaw8Behind = 6,
  kFtRawTwoMono = 7,
  kFtRaw16LeStereo = 10, kFtRaw16LeMono = 11,
  kFtRaw8SStereo = 12, kFtRaw8SMono = 13,
  kFtRaw16BeStereo = 14, kFtRaw16BeMono = 15,
  kFtRaw8UStereo = 16, kFtRaw8UMono = 17,
  kFtRawFloatStereo = 18, kFtRawFloatMono = 19,
  kFtRaw16BeStereo2 = 24,
  kFtWave24Stereo = 27, kFtWave24Mono = 28,
  kFtWave20Stereo = 29, kFtWave20Mono = 30,
  kFtOldHdProject = 32,
  kFtOldPlayList = 34,
  kFtOldRamProject = 37,
  kFtWave = 40,
  kFtOldVip = 41, kFtOldVip2 = 42,
  kFtQuickTime = 43,
  kFtWaveMpeg = 44,
  kFtOldVip3 = 51,
  kFtReader = 52,
  kFtWave32IntStereo = 53, kFtWave32IntMono = 54,
  kFtRaw24BeStereo = 55, kFtRaw24BeMono = 56,
  kFtLargeWave = 57,
  kFtMp3Surround = 58,
  kFtMpeg4 = 59,
  kFtVirtualProject = 100,
  kFtHdProject = 101,
  kFtRamProject = 102,
  kFtObjectFile = 103,
  kFtMediaStream = 104,
  kFtSyn = 107,
  kFtMixerSetup = 110,
  kFtTrackEffects = 111,
  kFtEdl = 120,
  kFtLayout = 121,
  kFtCueSheet = 123,
  kFtPlayList = 124,
};

// The format values of the last check (seven int32 words, as the old
// project files store them behind their two tags).
struct ImportFileInfo {
  int32_t kind = 0;
  int32_t bits = 0;
  int32_t bytesPerValue = 0;
  int32_t channels = 0;
  int32_t dataLength = 0;   // bytes from a WAV check, frames from an old header
  int32_t rate = 0;
  int32_t sampleFlags = 0;
};
ImportFileInfo& GetImportFileInfo();
int32_t GetImportDataLength();
void SetImportDataLength(int32_t length);
// The data length of a WAV check in 64 bits (a data chunk of 2 GiB and more
// does not fit the stored word).
int64_t GetImportDataLength64();

inline constexpr char kLayoutFileSignature[] = "MainWindow";

// handle: an open read handle of the file (may be null); CheckFile may close
// it and open another, and leaves the one to use in *handle (null when the
// file could not be opened again). quick: unknown files give 0 instead of
// being handed to outside decoders. report: show the WAV messages.
int32_t CheckFile(MmioHandle* handle, const std::string& path, bool quick, bool report,
                  uint32_t flags);
int32_t CheckRiffFile(MmioHandle handle, bool report);
bool IsLayoutFile(MmioHandle handle, const std::string& path);

}  // namespace rx
