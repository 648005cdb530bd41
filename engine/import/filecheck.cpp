/*
 * Works out which import type a file belongs to and returns it as a number, 0 meaning that it is
 * not accepted. CheckFile goes from cheap tests to costly ones: extension, RIFF header through
 * CheckRiffFile, audio reader, older project headers, media probes, and raw data as the last
 * resort. Format details travel beside the return value in file-level variables, which the next
 * check may overwrite, so callers fetch them through the getters before checking another file.
 * Several types return without touching these variables, which then still describe an earlier
 * file.
 */
#include "engine/import/filecheck.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/core/failure.h"
#include "engine/import/wavechunks.h"
#include "engine/periphery/edl.h"
#include "engine/storage/filenames.h"
#include "engine/import/import_probes.h"
#include "engine/core/fastmem.h"

namespace rx {
namespace {

ImportFileInfo g_info;
// Byte length of the sample data at full width; g_info.dataLength holds the same length capped at
// 0x7FFFFFFF. Whoever sets one must set the other.
int64_t g_dataLength64 = 0;
// Why the last CheckRiffFile refused a WAVE file's format (empty: it did
// not): shown when no reader takes the file either, so that such a file
// is never read as raw data.
std::string g_refusal;

// Assembles the value byte by byte, so host byte order and alignment of p do not matter: 01 02 00
// 00 gives 513. The casts come before the shifts because a top byte of 0x80 or more would not fit
// a signed int after << 24.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void Report(bool report, int id) {
  if (report) ShowMessageId(id, 0);
}

}  // namespace

ImportFileInfo& GetImportFileInfo() { return g_info; }
int32_t GetImportDataLength() { return g_info.dataLength; }
void SetImportDataLength(int32_t length) {
  g_info.dataLength = length;
  g_dataLength64 = length;
}
int64_t GetImportDataLength64() { return g_dataLength64; }

bool IsLayoutFile(MmioHandle handle, const std::string& path) {
  if (handle == nullptr || GetLowerPathExtension(path) != ".vel") return false;
  char b[10];
  return MmioReadAt(handle, b, 10, 0) == 10 && std::memcmp(b, kLayoutFileSignature, 10) == 0;
}

// Returns 0 both for files that are not RIFF and for WAVE files it turns down; only g_refusal
// tells CheckFile about a format refusal. It is cleared before the first return, so a reason from
// an earlier file cannot leak into this one.
int32_t CheckRiffFile(MmioHandle handle, bool report) {
  g_refusal.clear();
  if (handle == nullptr) return 0;
  uint8_t form[12];
  if (MmioReadAt(handle, form, 12, 0) != 12 || std::memcmp(form, "RIFF", 4) != 0) return 0;
  if (std::memcmp(form + 8, "WOLB", 4) == 0) {
    // The header chunk comes first in every project file; walk a few chunks
    // in case a writer put something before it.
    int64_t pos = 12;
    // The limit ends the walk in a damaged file, as a zero-size chunk advances only 8 bytes.
    for (int i = 0; i < 64; ++i) {
      uint8_t h[8];
      if (MmioReadAt(handle, h, 8, pos) != 8) return 0;
      const uint32_t id = Le32(h);
      if (id == MakeFourCC("SOBJ")) return kFtObjectFile;
      if (id == MakeFourCC("SRAP")) return kFtRamProject;
      if (id == MakeFourCC("SHDP")) return kFtHdProject;
      if (id == MakeFourCC("SVIP")) return kFtVirtualProject;
      if (id == MakeFourCC("SMIX")) return kFtMixerSetup;
      if (id == MakeFourCC("TMIX")) return kFtTrackEffects;
      const uint32_t size = Le32(h + 4);
      // RIFF pads odd chunks to an even length: an unknown chunk of size 5 at 12 puts the next
      // header at 12 + 8 + 5 + 1 = 26. The 64-bit sum keeps sizes near 4 GB from wrapping.
      pos += 8 + static_cast<int64_t>(size) + (size & 1);
    }
    return 0;
  }
  if (std::memcmp(form + 8, "WAVE", 4) != 0) return 0;
  int64_t fmtSize = 0, fmtPos = 0;
  if (!LocateWaveChunk(handle, MakeFourCC("fmt "), &fmtSize, false, &fmtPos)) {
    Report(report, 21232);
    return 0;
  }
  uint8_t fmt[40] = {};
  const int64_t want = std::min<int64_t>(fmtSize, 40);
  WaveFormatInfo f;
  // A chunk shorter than 16 bytes cannot describe the data.
  if (fmtSize < 16 || MmioReadAt(handle, fmt, want, fmtPos) != want ||
      !ParseWaveFormat(fmt, want, &f)) {
    Report(report, 21392);
    return 0;
  }
  g_refusal = WaveFormatProblem(f);
  // Tested before the refusal, so MPEG data in a WAVE file is accepted even when WaveFormatProblem
  // objects. g_info is not filled on this path.
  if (!f.extensible && f.formatTag == kWaveTagMpeg) return kFtWaveMpeg;
  if (!g_refusal.empty()) return 0;
  const int channels = f.channels;
  // Extensible files name their container width here; their samples sit
  // at its top, so the container decides how they are read.
  const int bits = f.bitsPerSample;
  ImportFileInfo& info = g_info;
  info.bits = bits;
  info.channels = channels;
  info.rate = static_cast<int32_t>(f.sampleRate);
  info.sampleFlags = 0x20 | (channels == 1 ? 0x40 : channels == 2 ? 0x80 : 0);
  int64_t dataSize = 0;
  if (!FindWaveChunk(handle, MakeFourCC("data"), &dataSize, false)) {
    Report(report, 21391);
    return 0;
  }
  info.kind = kFtWave;
  // A size of 0 is taken as running to the end of the file. Both this and the cut below count from
  // the current position, so nothing may seek between finding the data chunk and here.
  if (dataSize == 0) dataSize = MmioLength(handle) - GetFilePosition64(handle);
  // A data chunk that claims more than the file holds is cut to the file.
  const int64_t rest = MmioLength(handle) - GetFilePosition64(handle);
  if (dataSize > rest) dataSize = rest;
  if (dataSize < 0) dataSize = 0;
  g_dataLength64 = dataSize;
  // For 3,000,000,000 bytes this stores 2,147,483,647, while g_dataLength64 keeps the true length.
  info.dataLength = dataSize > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(dataSize);
  if (bits == 32) {
    if (f.IsFloat()) return kFtWave;
    return channels == 2 ? kFtWave32IntStereo : kFtWave32IntMono;
  }
  // 20 bits in 3-byte containers are stored low-aligned; the extensible
  // form names 24-bit containers, whatever their valid bits.
  if (bits == 24 || bits == 20) {
    int32_t id = kFtWave;
    // The block size picks the packed layouts: 20 bits with 6-byte blocks gives kFtWave20Stereo
    // and info.bits 24, the container width. Other block sizes stay kFtWave with the bits as read.
    if (f.blockAlign == 6) id = bits == 24 ? kFtWave24Stereo : kFtWave20Stereo;
    if (f.blockAlign == 3) id = bits == 24 ? kFtWave24Mono : kFtWave20Mono;
    if (id != kFtWave) info.bits = 24;
    return id;
  }
  return kFtWave;
}

// The handle is both input and output: it may come back closed and null, or replaced by a newly
// opened one, so callers must reload it after the call. With quick set, the QuickTime and media
// probes and the final raw fallback are skipped.
int32_t CheckFile(MmioHandle* handle, const std::string& path, bool quick, bool report,
                  uint32_t /*flags*/) {
  CPerfMon timing("CheckFile");
  const std::string ext = GetLowerPathExtension(path);
  if (ext == ".m3u") return kFtPlayList;
  if (ext == ".cue") return kFtCueSheet;
  if (ext == ".mp4" || ext == ".aac" || ext == ".m4a") return kFtMpeg4;
  if (ext == ".syn") return kFtSyn;
  MmioHandle h = handle != nullptr ? *handle : nullptr;
  if (IsLayoutFile(h, path)) return kFtLayout;
  if (h != nullptr) MySeek(h, 0, 1);
  if (periphery::IsEdlFile(path)) return kFtEdl;
  // Must precede CheckRiffFile, which demands the RIFF signature and so would turn down an RF64
  // file.
  if (ext == ".wav" && (IsRf64File(path) || IsMultichannelWaveFile(path))) return kFtLargeWave;
  if ((ext == ".mp3" || ext == ".mp3s" || ext == ".hmp") && HasMp3SurroundData(path)) {
    return kFtMp3Surround;
  }
  const int32_t riff = CheckRiffFile(h, report);
  switch (riff) {
    // These types return with the caller's handle still open. A new type from CheckRiffFile has to
    // be listed here too, or the file is closed and sent on to the probes below.
    case 27: case 28: case 29: case 30: case 40: case 53: case 54:
    case 100: case 101: case 102: case 103: case 110: case 111:
      return riff;
    default:
      break;
  }
  if (h != nullptr) MyClose(h);
  if (handle != nullptr) *handle = nullptr;
  if (ProbeAudioReader(path)) return kFtReader;
  if (!g_refusal.empty()) {
    if (report) ShowMessageText(g_refusal.c_str(), 0);
    return 0;
  }
  h = MyOpen(path, kMmioRead, false);
  // Up to 50 more attempts, 100 ms apart, can block the calling thread for about five seconds; the
  // failure is reported on the first one only.
  for (int retry = 0; h == nullptr && retry < 50; ++retry) {
    if (retry == 0) InternalFailure("CheckFile: reopen failed", nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    h = MyOpen(path, kMmioRead, false);
  }
  if (h == nullptr) {
    InternalFailure("CheckFile: reopen loop failed also", nullptr, 0);
    return 0;
  }
  if (handle != nullptr) {
    *handle = h;
  }
  // Without a handle for the caller the file is closed again on return.
  struct Closer {
    MmioHandle h;
    bool own;
    ~Closer() {
      if (own) MyClose(h);
    }
  } closer{h, handle == nullptr};
  if (ext.empty() || ext == ".l" || ext == ".r") return kFtRaw;
  MySeek(h, 0, 1);
  uint8_t tag[4];
  if (MyRead(h, tag, 4) != 4) return 0;
  // Here the tag stands at the very start of the file, unlike the RIFF projects, which carry it at
  // offset 8.
  if (std::memcmp(tag, "WOLB", 4) == 0) {
    if (MyRead(h, tag, 4) != 4) return 0;
    int32_t id = 0;
    if (std::memcmp(tag, "VELH", 4) == 0) id = kFtOldHdProject;
    else if (std::memcmp(tag, "VELR", 4) == 0) id = kFtOldRamProject;
    else if (std::memcmp(tag, "PLAY", 4) == 0) return kFtOldPlayList;
    else if (std::memcmp(tag, "VIP ", 4) == 0) return kFtOldVip;
    else if (std::memcmp(tag, "VIP2", 4) == 0) return kFtOldVip2;
    else if (std::memcmp(tag, "VIP3", 4) == 0) return kFtOldVip3;
    else return 0;
    uint8_t rec[28];
    if (MyRead(h, rec, 28) != 28) return 0;
    int32_t* words = &g_info.kind;
    // The 28 bytes fill seven 32-bit fields by position, starting at kind, so the field order in
    // ImportFileInfo has to match the stored record.
    for (int i = 0; i < 7; ++i) words[i] = static_cast<int32_t>(Le32(rec + 4 * i));
    g_dataLength64 = g_info.dataLength;
    return id;
  }
  if (quick) return 0;
  if (ProbeQuickTime(path)) return kFtQuickTime;
  MySeek(h, 0, 1);
  switch (ProbeMediaAudioStream(path)) {
    case MediaStreamProbe::kAudioStream:
      return kFtMediaStream;
    case MediaStreamProbe::kNoAudioStream:
      if (report) ShowMessageText("This file does not contain any Zudove Audio-Stream-data.", 0);
      return 0;
    case MediaStreamProbe::kUnavailable:
      break;
  }
  MySeek(h, 0, 1);
  return kFtRaw;
}

}  // namespace rx
