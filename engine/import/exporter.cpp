#include "engine/import/exporter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/import/sampledata.h"
#include "engine/import/scramblekey.h"
#include "engine/import/largewave.h"
#include "engine/import/wavechunks.h"
#include "engine/services/strings.h"
#include "engine/storage/samplefile.h"
#include "engine/project/tempprojects.h"
#include "engine/services/import_output.h"
#include "engine/edit/wave_chunk_writer.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "platform/audio/wave_file.h"
#include "platform/base/files.h"
#include "engine/import/import_hooks.h"

namespace rx {
namespace {

ExportFormatDialog g_formatDialog;
constexpr int64_t kChunk = 262144;

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
void PutId(std::vector<uint8_t>& v, const char* id) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(id[i]));
}

bool WriteAll(MmioHandle h, const void* data, int64_t n, const std::string& path) {
  return n == 0 || MyWrite(h, data, n, path, true) == n;
}

// The word of an export whose file could not be put in place, with the
// system's reason when it is known.
void ShowWriteFailed(int error) {
  std::string text = "Error occurred while writing data!";
  if (error != 0) text += "\n(" + std::string(std::strerror(error)) + ")";
  ShowMessageText(text.c_str(), 0x10);
}

// Writes through `body` into a temporary file beside the target and renames
// it over the target when body reports success; the temporary file goes on
// failure or cancel. Nothing else is touched.
int WriteReplacing(const std::string& path, const std::function<int(MmioHandle)>& body) {
  // The rename would replace a file the user write-protected: a rename
  // ignores the file's own mode.
  if (platform::FileExists(path) && platform::IsReadOnly(path)) {
    ShowMessageText("Error occurred while writing data! (access denied)", 0);
    return 0;
  }
  // A name of our own making: a user's file beside the target is never
  // truncated, and an interrupted export is cleaned up at the next save.
  errno = 0;
  const std::string tmp = platform::CreateTemporarySibling(path);
  if (tmp.empty()) {
    ShowWriteFailed(errno);
    return 0;
  }
  MmioHandle h = MyOpen(tmp, kMmioCreate | kMmioReadWrite, true);
  if (h == nullptr) {
    std::remove(tmp.c_str());
    return 0;
  }
  // A body that fails has said why (the file layer's writing error); what
  // fails after it (the disk found full by the delayed writes, a rename
  // refused) is said here, or the export would end without a word.
  const int wrote = body(h);
  int ok = wrote;
  int why = 0;
  // The rename replaces the old file: only data the disk has kept may
  // take its place (a delayed write can still find the disk full).
  errno = 0;
  if (ok && !MmioSync(h)) {
    ok = 0;
    why = errno;
  }
  MyClose(h);
  const bool cancelled = ProcessRunFlag.load() == 0;
  if (ok && !cancelled) {
    errno = 0;
    if (std::rename(tmp.c_str(), path.c_str()) == 0) return 1;
    why = errno;
  }
  std::remove(tmp.c_str());
  if (wrote && !cancelled) ShowWriteFailed(why);
  return 0;
}

// Empty when the header is sound; otherwise nothing is written and the user
// is told why (a damaged project can carry a rate of 0, and a byte rate
// beyond 32 bits would be stored cut).
bool WaveHeaderIsWritable(int tag, int channels, int rate, int bytesPerValue, int bits) {
  WaveFormatInfo f;
  f.formatTag = static_cast<uint16_t>(tag);
  f.channels = static_cast<uint16_t>(std::clamp(channels, 0, 0xFFFF));
  f.sampleRate = static_cast<uint32_t>(std::max(rate, 0));
  f.blockAlign = static_cast<uint16_t>(std::clamp(bytesPerValue * channels, 0, 0xFFFF));
  f.bitsPerSample = static_cast<uint16_t>(std::clamp(bits, 0, 0xFFFF));
  std::string fault = rate < 0 ? "a negative sample rate" : WaveFormatFault(f);
  if (fault.empty() && static_cast<uint64_t>(f.sampleRate) * f.blockAlign > 0xFFFFFFFFull) {
    fault = "a byte rate beyond 4 GB per second";
  }
  if (fault.empty()) return true;
  const std::string text = "The project cannot be written as a WAV file: it has " + fault + ".";
  ShowMessageText(text.c_str(), 0);
  return false;
}

// The broadcast-wave description travels with the audio: from wherever it
// stands in the sample's own file, else from the chunks kept from its
// source.
std::vector<uint8_t> BextChunkOf(SampleInfo* s) {
  if (s == nullptr || s->si_Extension == nullptr) return {};
  SampleFileInfo* fi = s->si_Extension;
  if (fi->sfi_Handle != nullptr && fi->sfi_Reader == nullptr) {
    PageAccess guard(1);
    if (guard.Held()) {
      std::vector<uint8_t> c = ReadWaveChunkBytes(fi->sfi_Handle, MakeFourCC("bext"), kCustomChunkLimit);
      if (!c.empty()) return c;
    }
  }
  const uint8_t* b = fi->sfi_ExtraChunks;
  const int64_t n = fi->sfi_ExtraChunkSize;
  for (int64_t at = 0; b != nullptr && at + 8 <= n;) {
    const int64_t size = static_cast<int64_t>(b[at + 4]) | b[at + 5] << 8 | b[at + 6] << 16 |
                         static_cast<int64_t>(b[at + 7]) << 24;
    if (size > n - at - 8) break;
    if (std::memcmp(b + at, "bext", 4) == 0 || std::memcmp(b + at, "BEXT", 4) == 0) {
      std::vector<uint8_t> c(b + at, b + at + 8 + size);
      std::memcpy(c.data(), "bext", 4);
      if (size & 1) c.push_back(0);
      return c;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// A WAV written over another leaves the project and peak files made for
// the old one beside it; the next open would take the old header and
// overview for the new samples. They go, unless an open project is theirs.
void DeleteStaleProjectFiles(const std::string& wavePath) {
  std::string folder, name;
  SplitPathFolderAndFile(wavePath, &folder, &name);
  for (const char* ext : {".HDP", ".hdp"}) {
    std::string project = wavePath;
    ChangeFileExtension(project, ext, true);
    if (!platform::FileExists(project)) continue;
    if (FindProjekt(GetPathFileName(project).c_str(), 1, 0, folder.c_str()) != nullptr) return;
    MyDeleteFile(project, false, false);
  }
  for (const char* ext : {".H0", ".h0"}) {
    std::string peak = wavePath;
    ChangeFileExtension(peak, ext, true);
    if (platform::FileExists(peak)) MyDeleteFile(peak, false, false);
  }
}

// The "fmt " chunk as every WAVE file of the program has it (and, for
// float data, the "fact" chunk behind it, its count set by WaveWriter::End).
std::vector<uint8_t> FormatChunk(int tag, int channels, int rate, int bytesPerValue, int bits) {
  audio::WaveFormat format;
  format.tag = static_cast<uint16_t>(tag);
  format.channels = static_cast<uint16_t>(channels);
  format.sampleRate = static_cast<uint32_t>(rate);
  format.avgBytesPerSec = static_cast<uint32_t>(rate * bytesPerValue * channels);
  format.blockAlign = static_cast<uint16_t>(bytesPerValue * channels);
  format.bitsPerSample = static_cast<uint16_t>(bits);
  const std::vector<uint8_t> header = audio::WaveFileHeader(format, 0);
  // Between "WAVE" and the data chunk's head.
  return std::vector<uint8_t>(header.begin() + 12, header.end() - 8);
}

// Header "RIFF" size "WAVE" + chunks, then data; the sizes are set at the end.
struct WaveWriter {
  MmioHandle h;
  const std::string& path;
  int64_t dataSizePos = 0;
  int64_t dataStart = 0;
  int64_t factPos = 0;
  uint32_t blockAlign = 0;
  bool Begin(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> b;
    PutId(b, "RIFF");
    Put32(b, 0);
    PutId(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    PutId(b, "data");
    dataSizePos = static_cast<int64_t>(b.size());
    Put32(b, 0);
    dataStart = static_cast<int64_t>(b.size());
    // The frame count of a "fact" chunk is known at the end.
    for (size_t at = 12; at + 8 <= chunks.size() + 12;) {
      const uint32_t size = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | static_cast<uint32_t>(b[at + 7]) << 24;
      if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) blockAlign = b[at + 20] | b[at + 21] << 8;
      if (std::memcmp(&b[at], "fact", 4) == 0 && size >= 4) factPos = static_cast<int64_t>(at + 8);
      at += 8 + size + (size & 1);
    }
    return WriteAll(h, b.data(), static_cast<int64_t>(b.size()), path);
  }
  bool End(ProjektInfo* project) {
    int64_t end = GetFilePosition64(h);
    const int64_t data = end - dataStart;
    if (data > 0xFFFFFFFFll - 64) return false;
    if (data & 1) {
      const uint8_t pad = 0;
      if (!WriteAll(h, &pad, 1, path)) return false;
      ++end;
    }
    MySeek(h, end, 1);
    if (project != nullptr && !WriteWaveMarkerChunks(project, h, nullptr, true)) return false;
    end = MySeek(h, 0, 2);
    // The form's size word must still hold the form with its chunks.
    if (end - 8 > 0xFFFFFFFFll) return false;
    uint8_t sz[4];
    auto put = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) sz[i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(static_cast<uint32_t>(data));
    if (MmioWriteAt(h, sz, 4, dataSizePos) != 4) return false;
    if (factPos != 0 && blockAlign != 0) {
      put(static_cast<uint32_t>(data / blockAlign));
      if (MmioWriteAt(h, sz, 4, factPos) != 4) return false;
    }
    put(static_cast<uint32_t>(end - 8));
    return MmioWriteAt(h, sz, 4, 4) == 4;
  }
};

}  // namespace

int WriteRawSampleData(ProjektInfo* project, SampleInfo* s, MmioHandle h,
                       const std::string& path, int conversion) {
  if (s == nullptr || h == nullptr) return 0;
  // A keyed project's memory samples go to the file masked; the values in
  // memory are never touched (the mask is applied to the copy).
  const uint32_t key = IsMemorySample(s) ? GetProjektScrambleKey(project) : 0;
  const int64_t total = SampleDataBytes(s);
  std::vector<uint8_t> buf(static_cast<size_t>(std::min(total, kChunk)));
  StartProgress(0, total, 21318, 0, 0, 0);
  bool ok = true;
  for (int64_t pos = 0; pos < total && ok && ProcessRunFlag.load() != 0; pos += kChunk) {
    const int64_t n = std::min(kChunk, total - pos);
    ok = ReadSampleValues(s, pos, buf.data(), n);
    if (!ok) break;
    const size_t count = static_cast<size_t>(n / s->si_Width);
    if (conversion == 1 && s->si_Width == 1) FlipSign8(buf.data(), count);
    if (conversion == 2 && s->si_Width == 2) SwapBytes16(buf.data(), count);
    ApplyScramble(buf.data(), static_cast<size_t>(n), key);
    ok = WriteAll(h, buf.data(), n, path);
    SetProgress(pos + n, false);
  }
  EndProgress();
  return ok ? 1 : 0;
}

namespace {

int Interleave(SampleInfo* a, SampleInfo* b, MmioHandle h, const std::string& path, int32_t id) {
  if (a == nullptr || b == nullptr || a->si_Width != b->si_Width) return 0;
  const int w = a->si_Width;
  if ((id == 10 || id == 14) && w != 2) return 0;
  if ((id == 12 || id == 16) && w != 1) return 0;
  if (id == 18 && w != 4) return 0;
  const int64_t values = std::min(a->si_Size, b->si_Size);
  constexpr int64_t kValues = kChunk / 4;
  std::vector<uint8_t> la(static_cast<size_t>(kValues * w)), lb(la.size()), out(la.size() * 2);
  StartProgress(0, values, 21318, 0, 0, 0);
  bool ok = true;
  for (int64_t i = 0; i < values && ok && ProcessRunFlag.load() != 0; i += kValues) {
    const int64_t n = std::min(kValues, values - i);
    ok = ReadSampleValues(a, i * w, la.data(), n * w) && ReadSampleValues(b, i * w, lb.data(), n * w);
    if (!ok) break;
    for (int64_t k = 0; k < n; ++k) {
      std::memcpy(&out[static_cast<size_t>(2 * k * w)], &la[static_cast<size_t>(k * w)], static_cast<size_t>(w));
      std::memcpy(&out[static_cast<size_t>((2 * k + 1) * w)], &lb[static_cast<size_t>(k * w)], static_cast<size_t>(w));
    }
    if (id == 14) SwapBytes16(out.data(), static_cast<size_t>(2 * n));
    if (id == 16) FlipSign8(out.data(), static_cast<size_t>(2 * n));
    ok = WriteAll(h, out.data(), 2 * n * w, path);
    SetProgress(i + n, false);
  }
  EndProgress();
  return ok ? 1 : 0;
}

}  // namespace

int ExportRawData(ProjektInfo* project, MmioHandle h, int32_t id, const std::string& path) {
  if (project == nullptr || project->pi_Kind != kProjektWave) {
    ShowMessageText("NOT YET IMPLEMENTED", 0);
    return 0;
  }
  FlushProjektPages(project);
  SampleInfo* a = GetProjektSample(project, 0);
  SampleInfo* b = GetProjektSample(project, 1);
  switch (id) {
    case 6: case 11: case 13: case 19:
      return WriteRawSampleData(project, a, h, path, 0);
    case 7:
      return WriteRawSampleData(project, a, h, path, 0) &&
             WriteRawSampleData(project, b, h, path, 0);
    case 15:
      return a != nullptr && a->si_Width == 2 && WriteRawSampleData(project, a, h, path, 2);
    case 17:
      return a != nullptr && a->si_Width == 1 && WriteRawSampleData(project, a, h, path, 1);
    case 10: case 12: case 14: case 16: case 18:
      return Interleave(a, b, h, path, id);
    default:
      ShowMessageText("NOT YET IMPLEMENTED", 0);
      return 0;
  }
}

int WriteWaveFile(ProjektInfo* project, MmioHandle h, const std::string& path) {
  if (project == nullptr || project->pi_Kind != kProjektWave) {
    // An arrangement has no data of its own to write here.
    ShowMessageText("NOT YET IMPLEMENTED", 0);
    return 0;
  }
  SampleInfo* s = GetProjektSample(project, 0);
  if (s == nullptr) return 0;
  const bool two = project->pi_Mode >= 2;
  const int channels = two || (s->si_Flags & kSiStereo) ? 2 : 1;
  const int w = s->si_Width;
  const int tag = s->si_Bits == 32 ? 3 : 1;
  const int bits = s->si_Bits == 32 ? 32 : s->si_Bits;
  const int rate = project->pi_Rate;
  int32_t id;
  if (!two) id = w == 4 ? 19 : w == 2 ? 11 : 17;
  else id = w == 4 ? 18 : w == 2 ? 10 : 16;
  if (!WaveHeaderIsWritable(tag, channels, rate, w, bits)) return 0;
  std::vector<uint8_t> chunks = FormatChunk(tag, channels, rate, w, bits);
  const std::vector<uint8_t> bext = BextChunkOf(s);
  chunks.insert(chunks.end(), bext.begin(), bext.end());
  WaveWriter ww{h, path};
  if (!ww.Begin(chunks)) return 0;
  if (!ExportRawData(project, h, id, path)) return 0;
  return ww.End(project) ? 1 : 0;
}

int SaveProjektToFile(const std::string& path, ProjektInfo* project) {
  FlushProjektPages(project);
  if (!WriteReplacing(path, [&](MmioHandle h) { return WriteWaveFile(project, h, path); })) return 0;
  DeleteStaleProjectFiles(path);
  return 1;
}

int ExportAsWave(ProjektInfo* project, int /*show*/, const char* fileName,
                 const char* defaultName) {
  SampleInfo* s = GetProjektSample(project, 0);
  if (s == nullptr || (s->si_Bits != 8 && s->si_Bits != 16 && s->si_Bits != 32)) {
    // Message 21219 names only the dump's resolutions.
    ShowMessageText("Export only with 8-bit, 16-bit or 32-bit float projects", 0);
    return 0;
  }
  if (project->pi_Kind == kProjektWave && project->pi_Mode > 2) {
    ShowMessageId(21220, 0);
    return 0;
  }
  ProcessRunFlag.store(1);
  if (fileName != nullptr) return SaveProjektToFile(fileName, project);
  std::string own = std::string(project->pi_Folder) + project->pi_Name;
  {
    const size_t dot = own.rfind('.');
    if (dot != std::string::npos && dot > own.find_last_of('/') + 0) own.resize(dot);
    own += ".wav";
  }
  std::string folder = project->pi_Folder;
  for (;;) {
    std::string name = defaultName != nullptr ? defaultName : project->pi_Name;
    MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
    std::string chosen;
    if (ShowFileDialog(21276, folder, name, "", 21265, 1, nullptr, &chosen) == 0) return 0;
    std::string target = chosen.empty() ? folder + name : chosen;
    const size_t dot = target.rfind('.');
    const size_t slash = target.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) target += ".wav";
    if (target == own) {
      ShowMessageId(1566, 0);
      continue;
    }
    if (platform::FileExists(target)) {
      if (TwoReqTexts(AlreadyExistsText(target).c_str(), OverwriteCaption().c_str(), CancelCaption().c_str(), nullptr, 0) == 0)
        return 0;
    }
    return SaveProjektToFile(target, project);
  }
}

void ScaleFloatBuffer(float* values, float factor, size_t count) {
  for (size_t i = 0; i < count; ++i) values[i] *= factor;
}

int64_t MaxFloatPcmFrames(int bits, int channels) {
  const int d = bits == 16 ? 2 : 3;
  return 2147417089LL / d / std::max(1, channels);
}

int WriteFloatAsPcmData(ProjektInfo* project, MmioHandle h, int bits, int d, int /*channels*/,
                        const std::string& path) {
  SampleInfo* s = GetProjektSample(project, 0);
  if (s == nullptr || s->si_Width != 4) return 0;
  FlushProjektPages(project);
  constexpr int64_t kValues = kChunk / 4;
  std::vector<float> in(static_cast<size_t>(kValues));
  std::vector<uint8_t> out(static_cast<size_t>(kValues * d));
  const int64_t dataStart = GetFilePosition64(h);
  // Values above full scale are rare: the data is converted as it stands
  // while its peak is measured, and only a louder one is converted again,
  // scaled down to full scale, over what was written.
  float peak = 0.0f;
  float factor = 1.0f;
  bool ok = true;
  for (int pass = 0; pass < 2 && ok; ++pass) {
    size_t phase = 0;
    StartProgress(0, s->si_Size, 21318, 0, 0, 0);
    for (int64_t i = 0; i < s->si_Size && ok && ProcessRunFlag.load() != 0; i += kValues) {
      if (AbortAllowed.load() != 0 && AbortQuestionOpen.load() == 0) CheckUserAbortSimple();
      const int64_t n = std::min(kValues, s->si_Size - i);
      ok = ReadSampleValues(s, i * 4, in.data(), n * 4);
      if (!ok) break;
      if (factor != 1.0f) ScaleFloatBuffer(in.data(), factor, static_cast<size_t>(n));
      float* measure = pass == 0 ? &peak : nullptr;
      if (bits == 16) {
        FloatToInt16(in.data(), reinterpret_cast<int16_t*>(out.data()), static_cast<size_t>(n), &phase, measure);
      } else {
        FloatToPacked24(in.data(), out.data(), static_cast<size_t>(n), &phase, measure);
      }
      ok = WriteAll(h, out.data(), n * d, path);
      SetProgress(i + n, false);
    }
    EndProgress();
    if (pass > 0 || !ok || ProcessRunFlag.load() == 0) break;
    // The peak in the 24-bit scale, as the file's full scale is measured.
    const double peak24 = static_cast<double>(peak) * 8388608.0;
    if (peak24 <= 8388608.0) break;
    factor = static_cast<float>(8388608.0 / peak24);
    ok = MySeek(h, dataStart, 1) == dataStart;
  }
  return ok ? 1 : 0;
}

int WriteFloatAsPcmWave(ProjektInfo* project, MmioHandle h, const std::string& path, int channels,
                        int bits) {
  const int d = bits == 16 ? 2 : 3;
  // 20-bit values travel in 3-byte containers: the header names 20 bits in
  // a block align of 3 bytes per channel.
  if (!WaveHeaderIsWritable(1, channels, project->pi_Rate, d, bits)) return 0;
  std::vector<uint8_t> chunks = FormatChunk(1, channels, project->pi_Rate, d, bits);
  PutId(chunks, "Afra");
  Put32(chunks, kAfraChunkSize);
  Put16(chunks, 5);
  chunks.push_back(6);
  chunks.push_back(0);
  Put32(chunks, static_cast<uint32_t>(project->pi_Length * d * channels));
  Put32(chunks, 0);
  const std::vector<uint8_t> bext = BextChunkOf(GetProjektSample(project, 0));
  chunks.insert(chunks.end(), bext.begin(), bext.end());
  WaveWriter ww{h, path};
  if (!ww.Begin(chunks)) return 0;
  if (!WriteFloatAsPcmData(project, h, bits, d, channels, path)) return 0;
  return ww.End(project) ? 1 : 0;
}

int WriteFloatAsPcmFile(const std::string& path, ProjektInfo* project, int channels, int bits) {
  FlushProjektPages(project);
  if (!WriteReplacing(path,
                      [&](MmioHandle h) { return WriteFloatAsPcmWave(project, h, path, channels, bits); })) {
    return 0;
  }
  DeleteStaleProjectFiles(path);
  return 1;
}

namespace {

int32_t FloatToInt32(float v) {
  // The inverse of the 2^-31 the integers were read with, held at the ends.
  const double x = static_cast<double>(v) * 2147483648.0;
  if (!(x > -2147483648.0)) return INT32_MIN;
  if (x >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(std::lrint(x));
}

int WriteFloatAsInt32Wave(ProjektInfo* project, MmioHandle h, const std::string& path) {
  SampleInfo* first = GetProjektSample(project, 0);
  SampleInfo* second = GetProjektSample(project, 1);
  if (first == nullptr || first->si_Bits != 32 || first->si_Width != 4) return 0;
  const bool interleaved = (first->si_Flags & kSiStereo) != 0;
  const bool pair = !interleaved && second != nullptr && second->si_Bits == 32 && second->si_Width == 4;
  const int channels = interleaved || pair ? 2 : 1;
  if (!WaveHeaderIsWritable(1, channels, project->pi_Rate, 4, 32)) return 0;
  WaveWriter ww{h, path};
  if (!ww.Begin(FormatChunk(1, channels, project->pi_Rate, 4, 32))) return 0;
  const int64_t perSample = interleaved ? 2 : 1;
  const int64_t frames = std::min<int64_t>(
      project->pi_Length, std::min(SampleDataBytes(first), pair ? SampleDataBytes(second) : INT64_MAX) / (4 * perSample));
  constexpr int64_t kBlock = 16384;
  std::vector<float> a(static_cast<size_t>(kBlock * perSample)), b(pair ? kBlock : 0);
  std::vector<int32_t> out(static_cast<size_t>(kBlock * channels));
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min(kBlock, frames - done);
    if (!ReadSampleValues(first, done * 4 * perSample, a.data(), n * 4 * perSample)) return 0;
    if (pair && !ReadSampleValues(second, done * 4, b.data(), n * 4)) return 0;
    for (int64_t i = 0; i < n; ++i) {
      if (pair) {
        out[static_cast<size_t>(2 * i)] = FloatToInt32(a[static_cast<size_t>(i)]);
        out[static_cast<size_t>(2 * i + 1)] = FloatToInt32(b[static_cast<size_t>(i)]);
      } else {
        for (int64_t c = 0; c < perSample; ++c) {
          out[static_cast<size_t>(i * perSample + c)] = FloatToInt32(a[static_cast<size_t>(i * perSample + c)]);
        }
      }
    }
    if (!WriteAll(h, out.data(), n * channels * 4, path)) return 0;
    done += n;
  }
  return ww.End(project) ? 1 : 0;
}

}  // namespace

int WriteFloatAsInt32File(const std::string& path, ProjektInfo* project) {
  FlushProjektPages(project);
  return WriteReplacing(path, [&](MmioHandle h) { return WriteFloatAsInt32Wave(project, h, path); });
}

int ExportFloatAsPcm(ProjektInfo* project, int bits, const char* name) {
  SampleInfo* s = GetProjektSample(project, 0);
  if (s == nullptr || s->si_Bits != 32) {
    ShowMessageText("Export as 16-, 20- or 24-bit PCM only with 32-bit float projects", 0);
    return 0;
  }
  if (project->pi_Mode >= 2) {
    ShowMessageId(21220, 0);
    return 0;
  }
  if (bits != 16 && bits != 20 && bits != 24) return 0;
  const int channels = s->si_Channels > 0 ? s->si_Channels : (s->si_Flags & kSiStereo) ? 2 : 1;
  if (project->pi_Length > MaxFloatPcmFrames(bits, channels)) {
    ShowMessageText("The created file cannot be larger than 2 GB.\nThe Length of the Audio material "
                    "is limited to the maximum.",
                    0);
    return 0;
  }
  ProcessRunFlag.store(1);
  std::string base = name != nullptr ? name : project->pi_Name;
  const size_t slash = base.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string(project->pi_Folder)
                                                  : base.substr(0, slash + 1);
  if (slash != std::string::npos) base = base.substr(slash + 1);
  const size_t dot = base.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : base.substr(dot);
  if (dot != std::string::npos) base.resize(dot);
  char num[16];
  std::snprintf(num, sizeof num, "%ld", static_cast<long>(bits));
  std::string file = base + num + ext + ".wav";
  MakeUniqueProjektName(nullptr, file, folder, ".wav", true);
  std::string chosen;
  if (ShowFileDialog(21276, folder, file, "", 21265, 1, nullptr, &chosen) == 0) return 0;
  const std::string target = chosen.empty() ? folder + file : chosen;
  if (platform::FileExists(target)) {
    if (TwoReqTexts(AlreadyExistsText(target).c_str(), OverwriteCaption().c_str(), CancelCaption().c_str(), nullptr, 0) == 0)
      return 0;
  }
  return WriteFloatAsPcmFile(target, project, channels, bits);
}

void SetExportFormatDialog(ExportFormatDialog dialog) { g_formatDialog = std::move(dialog); }
int AskExport8Format() { return g_formatDialog ? g_formatDialog(8) : AskExportFormatDialog(8); }
int AskExport16Format() { return g_formatDialog ? g_formatDialog(16) : AskExportFormatDialog(16); }

int WriteDumpFile(const std::string& path, ProjektInfo* project, int32_t id) {
  FlushProjektPages(project);
  return WriteReplacing(path, [&](MmioHandle h) { return ExportRawData(project, h, id, path); });
}

int ExportProjektDump(ProjektInfo* project, const char* fileName) {
  SampleInfo* s = GetProjektSample(project, 0);
  if (s == nullptr || (s->si_Bits != 8 && s->si_Bits != 16)) {
    ShowMessageId(21219, 0);
    return 0;
  }
  if (project->pi_Mode >= 3) {
    ShowMessageId(21220, 0);
    return 0;
  }
  int32_t id;
  if (s->si_Bits == 8) {
    const int a = AskExport8Format();
    if (a < 0) return 0;
    id = a == 0 ? 16 : 12;
  } else {
    const int a = AskExport16Format();
    if (a < 0) return 0;
    id = a == 0 ? 10 : 14;
  }
  if (project->pi_Mode == 1) id += 1;
  ProcessRunFlag.store(1);
  std::string path;
  if (fileName != nullptr) {
    path = fileName;
  } else {
    std::string folder = project->pi_Folder;
    std::string name = project->pi_Name;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    name += ".DMP";
    std::string chosen;
    // The dump asks nothing itself: the dialog asks before it is replaced.
    if (ShowFileDialog(21276, folder, name, "", 21265, kFileDialogSave | kFileDialogAskReplace, nullptr, &chosen) == 0)
      return 0;
    path = chosen.empty() ? folder + name : chosen;
  }
  return WriteDumpFile(path, project, id);
}

}  // namespace rx
