#include "engine/import/rawimport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/memory.h"
#include "engine/services/strings.h"
#include "engine/storage/samplefile.h"
#include "engine/import/filecheck.h"
#include "engine/import/hdpload.h"
#include "engine/import/largewave.h"
#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/import/scramblekey.h"
#include "engine/import/wavechunks.h"
#include "engine/import/write_ring.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/import_wavemarkers.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/files.h"
#include "platform/base/threads.h"
#include "engine/import/import_hooks.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

RawImportState g_raw;
ImportFormatDialog g_dialog;
std::string g_targetFolder;

// The copy measures and reports progress (where the user may cancel) in
// chunks of kChunkBytes, and reads and writes in runs of kChunksPerWrite of
// them: each write hands a buffer to the writer thread and back, and a read
// of the source costs as much per call as it does per byte (a run read at
// once takes about half the time of its chunks read one by one).
constexpr int64_t kChunkBytes = 262144;
constexpr int64_t kChunksPerWrite = 4;
// Writes in flight between the copy and its writer: enough that neither
// waits for the other while a write takes longer than usual.
constexpr int kWriteRingBuffers = 4;

std::string TitleOf(const std::string& file) {
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}
bool KeepRunning() { return ProcessRunFlag.load() != 0; }

void CheckAbortBeforeBlock() {
  if (AbortAllowed.load() != 0 && AbortQuestionOpen.load() == 0) CheckUserAbortSimple();
}

// The copy of a broadcast wave keeps the source's description with the
// chunks taken from the source, so that an export writes it again.
void KeepBextChunk(ProjektInfo* p, MmioHandle source) {
  SampleInfo* s = GetProjektSample(p, 0);
  if (s == nullptr || s->si_Extension == nullptr || s->si_Extension->sfi_ExtraChunks != nullptr) {
    return;
  }
  const std::vector<uint8_t> bext =
      ReadWaveChunkBytes(source, MakeFourCC("bext"), kCustomChunkLimit - 16);
  if (bext.empty()) return;
  auto* block = static_cast<uint8_t*>(
      MyGlobalAllocMemPtr(static_cast<int64_t>(bext.size()), mem::kWorkBuffer));
  if (block == nullptr) return;
  std::memcpy(block, bext.data(), bext.size());
  s->si_Extension->sfi_ExtraChunks = block;
  s->si_Extension->sfi_ExtraChunkSize = static_cast<int32_t>(bext.size());
}

}  // namespace

RawLayout RawLayoutForId(int32_t id) {
  RawLayout l;
  l.id = id;
  switch (id) {
    case 6: l.bits = 8; l.fileBytes = 1; break;
    case 10: case 11: l.bits = 16; l.fileBytes = 2; break;
    case 12: case 13: case 16: case 17: l.bits = 8; l.fileBytes = 1; break;
    case 14: case 15: case 24: l.bits = 16; l.fileBytes = 2; break;
    case 18: case 19: case 53: case 54: l.bits = 32; l.fileBytes = 4; break;
    case 27: case 28: case 29: case 30: case 55: case 56: l.bits = 32; l.fileBytes = 3; break;
    default: l.id = 0; return l;
  }
  l.channels = IsStereoRawId(id) ? 2 : 1;
  return l;
}

bool IsStereoRawId(int32_t id) {
  switch (id) {
    case 10: case 12: case 14: case 16: case 18: case 24: case 27: case 29: case 53: case 55:
      return true;
    default:
      return false;
  }
}

int32_t RawIdForLayout(int layoutNumber, bool stereo) {
  static const int32_t kMono[8] = {11, 15, 17, 13, 19, 28, 56, 54};
  static const int32_t kStereo[8] = {10, 14, 16, 12, 18, 27, 55, 53};
  if (layoutNumber < 0 || layoutNumber > 7) return -1;
  return stereo ? kStereo[layoutNumber] : kMono[layoutNumber];
}

RawImportState& GetRawImportState() { return g_raw; }
void SetImportFormatDialog(ImportFormatDialog dialog) { g_dialog = std::move(dialog); }
void SetImportTargetFolder(const std::string& folder) { g_targetFolder = folder; }

int32_t AskImportFormat(int32_t* rate) {
  if (rate != nullptr) g_raw.rate = *rate;
  const int32_t word = g_dialog ? g_dialog(g_raw) : AskImportFormatDialog(g_raw);
  if (word < 0) return -1;
  if (g_raw.rate < 8000 || g_raw.rate > 1000000) g_raw.rate = 44100;
  if (g_raw.skipBytes < 0) g_raw.skipBytes = 0;
  g_raw.formatWord = static_cast<uint32_t>(word);
  if (rate != nullptr) *rate = g_raw.rate;
  return word;
}

bool ImportWritesOnOwnThread(const SampleInfo* sample) {
  return sample != nullptr && !IsMemorySample(sample) && platform::UsableProcessorCount() > 1;
}

int ReadRawSampleData(ProjektInfo* project, SampleInfo* sample, MmioHandle handle,
                      const std::string& /*path*/, int conversion, FirstLevelBuilder* overview) {
  if (sample == nullptr || handle == nullptr) return 0;
  // Only memory samples are ever stored scrambled.
  const bool memory = IsMemorySample(sample);
  const uint32_t key = memory ? GetProjektScrambleKey(project) : 0;
  const int64_t total = SampleDataBytes(sample);
  const int64_t run = std::max<int64_t>(1, std::min(total, kChunkBytes * kChunksPerWrite));
  // A file's runs are written by a thread of their own while this one reads
  // and measures the next; a memory copy is written in place.
  ImportWriteRing ring(run, kWriteRingBuffers,
                       [sample](int64_t at, const uint8_t* data, int64_t bytes) {
                         return WriteSampleValues(sample, at, data, bytes);
                       },
                       ImportWritesOnOwnThread(sample));
  StartProgress(0, total, 21319, 0, 0, 0);
  bool ok = true;
  int64_t pos = 0;
  uint8_t* buf = nullptr;  // the run being filled
  int64_t runStart = 0;
  for (; pos < total && ok && KeepRunning(); pos += kChunkBytes) {
    CheckAbortBeforeBlock();
    if (!KeepRunning()) break;
    const int64_t n = std::min(kChunkBytes, total - pos);
    if (buf == nullptr) {
      buf = ring.Acquire();
      runStart = pos;
    }
    if (buf == nullptr) {
      ok = false;
      break;
    }
    if (pos == runStart) {
      const int64_t runBytes = std::min(run, total - pos);
      if (MyRead(handle, buf, runBytes) != runBytes) {
        ok = false;
        break;
      }
    }
    uint8_t* chunk = buf + (pos - runStart);
    const size_t count = static_cast<size_t>(n / std::max(1, sample->si_Width));
    // Chunks start at multiples of four bytes, so the mask lines up per chunk.
    ApplyScramble(chunk, static_cast<size_t>(n), key);
    if (conversion == 1 && sample->si_Width == 1) FlipSign8(chunk, count);
    if (conversion == 2 && sample->si_Width == 2) SwapBytes16(chunk, count);
    if (conversion == 3 && sample->si_Width == 4) Int32ToFloat(chunk, count);
    // A failed write ends the copy at the next Acquire; the peaks measured
    // meanwhile go with the failed project.
    if (overview != nullptr) overview->Add(chunk, n);
    if (pos + n - runStart == run || pos + n == total) {
      ring.Submit(runStart, pos + n - runStart);
      buf = nullptr;
    }
    SetProgress(pos + n, false);
  }
  if (!ring.Finish()) ok = false;
  EndProgress();
  // A copy the user cancelled is not a whole one: it fails, and the caller
  // closes the half-made project.
  return ok && pos >= total ? 1 : 0;
}

int Read24BitSampleData(SampleInfo* sample, MmioHandle handle, const std::string& /*path*/,
                        int bits, bool littleEndian, FirstLevelBuilder* overview) {
  if (sample == nullptr || handle == nullptr || sample->si_Width != 4) return 0;
  const int64_t values = sample->si_Size;
  constexpr int64_t kValues = kChunkBytes / 4;
  const int64_t runValues = std::max<int64_t>(1, std::min(values, kValues * kChunksPerWrite));
  // The packed values of a run, read at once as above.
  std::vector<uint8_t> in(static_cast<size_t>(runValues * 3));
  // As above: the converted runs are written by a thread of their own.
  ImportWriteRing ring(runValues * 4, kWriteRingBuffers,
                       [sample](int64_t at, const uint8_t* data, int64_t bytes) {
                         return WriteSampleValues(sample, at, data, bytes);
                       },
                       ImportWritesOnOwnThread(sample));
  StartProgress(0, values, 21319, 0, 0, 0);
  bool ok = true;
  int64_t v = 0;
  uint8_t* buf = nullptr;  // the run being filled
  int64_t runStart = 0;
  for (; v < values && KeepRunning(); v += kValues) {
    CheckAbortBeforeBlock();
    if (!KeepRunning()) break;
    const int64_t n = std::min(kValues, values - v);
    if (buf == nullptr) {
      buf = ring.Acquire();
      runStart = v;
    }
    if (buf == nullptr) {
      ok = false;
      break;
    }
    if (v == runStart) {
      const int64_t runBytes = std::min(runValues, values - v) * 3;
      if (MyRead(handle, in.data(), runBytes) != runBytes) {
        ok = false;
        break;
      }
    }
    uint8_t* out = buf + 4 * (v - runStart);
    Packed24ToFloat(in.data() + 3 * (v - runStart), reinterpret_cast<float*>(out), static_cast<size_t>(n),
                    littleEndian, bits == 20 ? 16.0f : 1.0f);
    if (overview != nullptr) overview->Add(out, n * 4);
    if (v + n - runStart == runValues || v + n == values) {
      ring.Submit(runStart * 4, (v + n - runStart) * 4);
      buf = nullptr;
    }
    SetProgress(v + n, false);
  }
  if (!ring.Finish()) ok = false;
  EndProgress();
  return ok && v >= values ? 1 : 0;  // a cancelled copy fails, as above
}

int ImportRawData(ProjektInfo* project, MmioHandle handle, int32_t id, const std::string& path,
                  bool* firstLevelBuilt) {
  if (firstLevelBuilt != nullptr) *firstLevelBuilt = false;
  SampleInfo* s = GetProjektSample(project, 0);
  if (s == nullptr) return 0;
  // Pages read while the project was made would hide what is written below.
  FreeAllPagesForProjekt(project);
  // The overview's first level is measured from the values as they are
  // copied, instead of reading them all again afterwards.
  std::optional<FirstLevelBuilder> overview;
  if (firstLevelBuilt != nullptr) overview.emplace(s);
  FirstLevelBuilder* ov = overview ? &*overview : nullptr;
  int ok = 0;
  switch (id) {
    case 6: case 10: case 11: case 12: case 13: case 18: case 19:
      ok = ReadRawSampleData(project, s, handle, path, 0, ov);
      break;
    case 14: case 15: case 24:
      ok = ReadRawSampleData(project, s, handle, path, 2, ov);
      break;
    case 16: case 17:
      ok = ReadRawSampleData(project, s, handle, path, 1, ov);
      break;
    case 53: case 54:
      ok = ReadRawSampleData(project, s, handle, path, 3, ov);
      break;
    case 27: case 28:
      ok = Read24BitSampleData(s, handle, path, 24, true, ov);
      break;
    case 29: case 30:
      ok = Read24BitSampleData(s, handle, path, 20, true, ov);
      break;
    case 55: case 56:
      ok = Read24BitSampleData(s, handle, path, 24, false, ov);
      break;
    default: {
      char text[96];
      std::snprintf(text, sizeof text, "Import for file type %d is not possible!", id);
      ShowMessageText(text, 0);
      return 0;
    }
  }
  if (overview) {
    const bool built = overview->Finish();
    if (ok && KeepRunning()) *firstLevelBuilt = built;
  }
  // A failed copy's pages may hold what its disk refused: they go with the
  // project, which the caller closes.
  if (ok) FreeAllPagesForProjekt(project);
  return ok;
}

ProjektInfo* OpenAudioFile(void* /*window*/, const std::string& path, int /*reserved*/,
                           int askKind, uint32_t options) {
  ImportFileInfo& info = GetImportFileInfo();
  info = ImportFileInfo{0, 8, 1, 1, 0, 44100, 0};
  SetImportDataLength(0);
  MmioHandle h = MyOpen(path, kMmioRead, true);
  if (h == nullptr) return nullptr;
  const int64_t fileSize = MmioLength(h);
  MySeek(h, 0, 1);
  auto closeFile = [&]() {
    if (h != nullptr) MyClose(h);
    h = nullptr;
  };
  int32_t id = (options & kOpenCheck) ? CheckFile(&h, path, false, true, 0) : kFtRaw;
  const int32_t checkedId = id;
  const std::string ext = GetLowerPathExtension(path);
  if (ext.empty() || ext == ".l" || ext == ".r" || ext == ".sd2") id = kFtRaw;
  if (h == nullptr) return nullptr;

  int32_t bits = info.bits, channels = 1, rate = info.rate;
  int64_t frames = 0;
  uint32_t sampleFlags = 0;
  bool kindGiven = false, ram = false;
  const int64_t dataBytes = GetImportDataLength64();
  switch (id) {
    case 0: case kFtOldPlayList:
      closeFile();
      return nullptr;
    case kFtRaw: {
      if (IsQuietMode()) {
        closeFile();
        return nullptr;
      }
      int32_t r = g_raw.rate;
      const int32_t word = AskImportFormat(&r);
      if (word < 0) {
        closeFile();
        return nullptr;
      }
      const bool stereo = (word & kRawFormatStereo) != 0;
      id = RawIdForLayout(word & 0xFF, stereo);
      const RawLayout l = RawLayoutForId(id);
      if (l.id == 0) {
        closeFile();
        return nullptr;
      }
      bits = l.bits;
      channels = l.channels;
      rate = r;
      const int64_t skip = std::min<int64_t>(g_raw.skipBytes, fileSize);
      frames = (fileSize - skip) / l.fileBytes / channels;
      ram = (word & kRawFormatRam) != 0;
      kindGiven = true;
      MySeek(h, skip, 1);
      break;
    }
    case 6: case 7:
      bits = 8;
      channels = id == 7 ? 2 : 1;
      frames = (fileSize - GetFilePosition64(h)) / channels;
      break;
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: {
      const RawLayout l = RawLayoutForId(id);
      bits = l.bits;
      channels = l.channels;
      frames = (fileSize - GetFilePosition64(h)) / l.fileBytes / channels;
      break;
    }
    case 27: case 28: case 29: case 30:
      channels = id == 27 || id == 29 ? 2 : 1;
      bits = 32;
      rate = info.rate;
      frames = dataBytes / channels / 3;
      break;
    case kFtWave: {
      channels = info.channels;
      const int32_t width = GetBitWidth(info.bits);
      // Only the resolutions that the memory word holds as they are: a
      // 17- to 31-bit integer file would otherwise be read as float data.
      const bool usable = (channels == 1 || channels == 2) && width != 0 &&
                          (info.bits <= 16 || info.bits == 32);
      if (!usable) {
        ShowMessageId(21270, 0);
        closeFile();
        return nullptr;
      }
      bits = info.bits;
      rate = info.rate;
      frames = dataBytes / channels / width;
      if (channels == 1) id = width == 4 ? 19 : width == 2 ? 11 : 17;
      else id = width == 4 ? 18 : width == 2 ? 10 : 16;
      break;
    }
    case 53: case 54:
      channels = id == 53 ? 2 : 1;
      // A many-channel file outside the large import would be read as one
      // channel of interleaved values.
      if (info.channels != channels) {
        ShowMessageId(21270, 0);
        closeFile();
        return nullptr;
      }
      bits = 32;
      rate = info.rate;
      frames = dataBytes / channels / 4;
      break;
    case kFtLargeWave:
      closeFile();
      ImportLargeWaveFile(nullptr, path, LargeWaveImportOptions{});
      return nullptr;
    case kFtQuickTime: case kFtReader: case kFtMp3Surround: case kFtMediaStream: case kFtMpeg4:
      // No outside decoder is available for these in this build.
      closeFile();
      ShowMessageId(21270, 0);
      return nullptr;
    default:
      frames = dataBytes;
      break;
  }

  NewProjectRequest req;
  req.kind = kProjektWave;
  req.length = frames;
  req.bits = bits == 24 ? 32 : bits;
  req.channels = 1;
  req.rate = rate;
  req.tempo = 120.0;
  req.ticksPerQuarter = 384;
  req.show = (options & kOpenShow) ? 1 : 0;

  if (options & kOpenRamBesideSource) {
    ram = true;
  } else if (askKind == 1 && !kindGiven) {
    ram = TwoReqId(10, 11, 12, nullptr, 0) == 0;
  }
  if ((options & kOpenRamBesideSource) && !(options & kOpenNoSizeWarning)) {
    const int64_t bytes = static_cast<int64_t>(req.bits) * frames / 8 * 2;
    if (bytes > 10485760 && TwoReqId(426, 0, 0, nullptr, 0) == 0) {
      closeFile();
      return nullptr;
    }
  }
  std::string folder = GetPathFolderOrCurrent(path);
  std::string name = TitleOf(GetPathFileName(path));
  // A WAV file used where it is: no copy, no data read, its time stamp kept.
  const bool inPlace = !ram && (options & kOpenInPlace) && checkedId == kFtWave;
  bool workCopy = false;
  if (inPlace) {
    sampleFlags = 0x26 | kSiKeepTimeStamp | (channels == 1 ? kSiMono : 0);
    name = GetPathFileName(path);
    req.sourceFile = path;
    if (!IsFileWritable(path)) req.openOptions |= 0x1;
  } else if (ram) {
    sampleFlags = 1;
    name += ".rap";
  } else {
    sampleFlags = 0x22;
    // Unless the user named a place for imports (or names the file below),
    // the copy is a work file: it goes to the program's temporary folder,
    // never beside the user's file, and goes with the project.
    workCopy = g_targetFolder.empty() && !(options & kOpenAskName);
    if (!g_targetFolder.empty()) folder = g_targetFolder;
    else if (workCopy) folder = GetTempFolder();
    name += ".wav";
    MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
    for (;;) {
      if (options & kOpenAskName) {
        std::string chosen;
        if (ShowFileDialog(1089, folder, name, "", 21265, 1, nullptr, &chosen) == 0) {
          closeFile();
          return nullptr;
        }
        if (!chosen.empty()) {
          folder = GetPathFolderOrCurrent(chosen);
          name = GetPathFileName(chosen);
        }
      }
      const std::string target = folder + name;
      if (target == path) {
        ShowMessageId(1564, 0);
        if (!(options & kOpenAskName)) {
          closeFile();
          return nullptr;
        }
        continue;
      }
      if (platform::FileExists(target)) {
        if (TwoReqTexts(AlreadyExistsText(target).c_str(), OverwriteCaption().c_str(), CancelCaption().c_str(), nullptr,
                        0) == 0) {
          closeFile();
          return nullptr;
        }
      }
      break;
    }
  }
  if (IsStereoRawId(id)) sampleFlags |= 0xA0;
  req.flags = sampleFlags;
  req.name = name;
  req.folder = folder;

  ProcessRunFlag.store(1);
  ProjektInfo* p = SendNewProjectCommand(&req);
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (p == nullptr) {
    closeFile();
    return nullptr;
  }
  // A copy that failed or was cancelled leaves a project whose files hold
  // nothing of the user's yet: they go with it. Opened in place, the file is
  // the user's own and stays.
  auto dropProject = [&] {
    if (!inPlace) MarkProjektFilesTemporary(p);
    CloseProjektAndFiles(p);
  };
  bool firstLevelBuilt = false;
  if (!inPlace && !ImportRawData(p, h, id, path, &firstLevelBuilt)) {
    ProcessRunFlag.store(0);
    dropProject();
    closeFile();
    return nullptr;
  }
  if (!inPlace && checkedId != kFtRaw) KeepBextChunk(p, h);
  // A WAV used in place may be the first file of a split one: without its
  // part files the project would end where the first file does.
  if (inPlace) RescanProjektPartFiles(p);
  ReadWaveMarkerChunks(p, path);
  p->pi_Displays = 1;
  p->pi_ChangeCount = ram && kindGiven ? 1 : 0;
  closeFile();
  if (ProcessRunFlag.load() != 0) {
    BuildAllPeaks(p, 0, p->pi_Length, firstLevelBuilt ? GetProjektSample(p, 0) : nullptr);
    // After the overview: its file is one of the work files too.
    if (workCopy) MarkProjektFilesTemporary(p);
    return p;
  }
  dropProject();
  return nullptr;
}

}  // namespace rx
