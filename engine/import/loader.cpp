#include "engine/import/loader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/import/filecheck.h"
#include "engine/periphery/folders.h"
#include "engine/import/hdpload.h"
#include "engine/import/scramblekey.h"
#include "engine/import/largewave.h"
#include "engine/import/rawimport.h"
#include "engine/storage/progress.h"
#include "engine/storage/pagecache.h"
#include "engine/projectfile/project_binding.h"
#include "engine/project/tempprojects.h"
#include "engine/project/overview.h"
#include "engine/import/sampledata.h"
#include "engine/import/oldwave.h"
#include "engine/import/wavechunks.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/storage/filenames.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "platform/base/files.h"
#include "engine/services/import_wavemarkers.h"
#include "engine/core/fastmem.h"
#include "engine/storage/import_reader.h"
#include "engine/project/project_io.h"
#include "platform/base/userbridge.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx {
namespace {


std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void MarkNotWritable(ProjektInfo* p) {
  p->pi_Flags |= kPiNoWrite;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    s->si_Flags2 |= 0x20000;
  }
}

// Asks whether a damaged hard-disk project is rebuilt from its WAV file:
// the requester's answer, 0 Repair, 1 Cancel, 2 Ignore.
int AskRepairDamagedProject(const std::string& projectPath, const std::string& waveName) {
  char text[2400];
  std::snprintf(text, sizeof text,
                "The project \"%s\" is damaged.\nWould you import the WAV file \"%s\" and rebuild "
                "the project files ?",
                projectPath.c_str(), waveName.c_str());
  platform::RequesterRequest req;
  req.buttons = 3;
  req.text = text;
  req.captions = {"&Repair", "Cancel", "&Ignore"};
  return platform::GetUserBridge().Requester(req);
}

// The samples of an old hard-disk project: the ".wav" beside its project
// file, in the case it has there.
std::string OldHdSampleFile(const std::string& projectPath) {
  for (const char* ext : {".wav", ".WAV"}) {
    std::string wave = projectPath;
    ChangeFileExtension(wave, ext, true);
    if (platform::FileExists(wave)) return wave;
  }
  return {};
}

// "Open": the old project file gets the letter O as the last character of
// its name, so that the next save writes the new format under its name. A
// file already there under that name is never replaced.
bool SetOldProjectFileAside(const std::string& path) {
  if (path.empty()) return false;
  std::string aside = path;
  aside.back() = aside.back() == 'O' ? 'o' : 'O';
  if (platform::FileExists(aside)) return false;
  return std::rename(path.c_str(), aside.c_str()) == 0;
}

// Modes 1 (old RAM project) and 2 (old hard-disk project) of
// ImportFileAsProjekt. The handle is the old project file behind its header.
ProjektInfo* ImportOldWaveProject(MmioHandle h, uint32_t mode, const std::string& path,
                                  ProjektInfoRecord* info) {
  const ImportFileInfo fi = GetImportFileInfo();
  const bool ram = mode == kImportOldRam;
  const int32_t width = GetBitWidth(fi.bits);
  if (h == nullptr || width == 0 || fi.channels < 1 || fi.channels > 2 || fi.dataLength < 0 ||
      fi.rate <= 0) {
    ShowMessageId(21270, 0);
    return nullptr;
  }
  const std::string wave = ram ? std::string() : OldHdSampleFile(path);
  const int64_t dataBytes = ram ? int64_t{fi.dataLength} * width * fi.channels : 0;
  NewProjectRequest req = WaveProjectRequest(fi.bits, fi.rate, fi.dataLength, fi.channels);
  req.flags = (static_cast<uint32_t>(fi.sampleFlags) & 0xE0u) |
              (ram ? kSiRam : kSiDisk | kSiOpenExisting);
  req.sourceFile = ram ? path : wave;
  req.folder = GetPathFolderOrCurrent(ram ? path : (wave.empty() ? path : wave));
  req.name = GetPathFileName(ram ? path : (wave.empty() ? path : wave));
  if (info != nullptr) {
    info->kind = kProjektWave;
    info->length = req.length;
    info->mode = fi.channels;
    info->bytesPerSample = width;
    info->fileFlags = static_cast<uint32_t>(fi.sampleFlags);
    info->flags = 0;
    if (!ram) {
      info->folder = req.folder;
      info->name = req.name;
    }
    projectfile::ProjectFileDocument tables;
    if (MySeek(h, kOldWaveHeaderBytes + dataBytes, 1) == kOldWaveHeaderBytes + dataBytes &&
        ReadOldWaveTables(h, &tables)) {
      info->rangeCount += static_cast<int32_t>(tables.ranges.size());
      info->markerCount += static_cast<int32_t>(tables.markers[0].size());
    }
    if (!ram && !(IsFileWritable(path) && !wave.empty() && IsFileWritable(wave))) {
      info->flags |= kPiNoWrite;
    }
    return nullptr;
  }
  if (!ram && wave.empty()) {
    const std::string text = "The sample file of the project \"" + path + "\" cannot be found.";
    ShowMessageText(text.c_str(), 0);
    return nullptr;
  }
  // The stored frame count sizes the project only as far as the file
  // holds data for it: a damaged word must not take the memory or the
  // block lists of a project many times the file's size.
  if (ram && kOldWaveHeaderBytes + dataBytes > MmioLength(h)) {
    const std::string text = "The sample data of the project \"" + path + "\" is incomplete.";
    ShowMessageText(text.c_str(), 0);
    return nullptr;
  }
  if (!ram) req.length = std::min<int64_t>(req.length, SampleFileBytesOnDisk(wave) / width);
  const bool writable = ram || (IsFileWritable(path) && IsFileWritable(wave));
  if (!writable) req.openOptions |= 0x1;
  ProcessRunFlag.store(1);
  ProjektInfo* p = SendNewProjectCommand(&req);
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (p == nullptr) return nullptr;
  p->pi_Displays = 1;
  p->pi_Rate = fi.rate;
  MySeek(h, kOldWaveHeaderBytes, 1);
  if (ram) {
    FreeAllPagesForProjekt(p);
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
      if (ReadRawSampleData(p, s, h, path, 0) != 1 || ProcessRunFlag.load() == 0) {
        const std::string text = "The sample data of the project \"" + path + "\" is incomplete.";
        ShowMessageText(text.c_str(), 0);
        CloseProjekt(p, 0);
        return nullptr;
      }
    }
  } else {
    ReadWaveMarkerChunks(p, wave);
  }
  projectfile::ProjectFileDocument tables;
  if (!ReadOldWaveTables(h, &tables)) {
    // What the tables held is lost, the samples are not: the project opens
    // without them and the user is told.
    const std::string text = "The ranges, markers and settings of the project \"" + path +
                             "\" could not be read.";
    ShowMessageText(text.c_str(), 0);
  } else {
    projectfile::ApplyWaveProjectDocument(p, tables, false);
  }
  if (!writable) MarkNotWritable(p);
  if (ram) BuildAllPeaks(p, 0, p->pi_Length);
  p->pi_HasFile = 1;
  p->pi_ChangeCount = 0;
  if (!ram && writable) {
    char text[1400];
    std::snprintf(text, sizeof text, "The file\n%s\n is with an older version of", path.c_str());
    platform::RequesterRequest q;
    q.buttons = 3;
    q.text = text;
    q.captions = {"Open", "Cancel", "Open with write protection"};
    const int answer = platform::GetUserBridge().Requester(q);
    if (answer == 0) {
      if (!SetOldProjectFileAside(path)) {
        const std::string t = "The old project file \"" + path +
                              "\" could not be renamed. The project is opened with write protection.";
        ShowMessageText(t.c_str(), 0);
        MarkNotWritable(p);
      }
    } else if (answer == 2) {
      MarkNotWritable(p);
    } else {
      MarkNotWritable(p);
      CloseProjekt(p, 0);
      return nullptr;
    }
  }
  return p;
}

// The request of a wave file used where it is, as one sample (an
// interleaved pair for two channels).
NewProjectRequest InPlaceRequest(const std::string& path, int32_t bits, int32_t rate,
                                 int32_t channels, uint32_t extraFlags) {
  NewProjectRequest req = WaveProjectRequest(bits, rate, 0, 1);
  req.sourceFile = path;
  req.folder = GetPathFolderOrCurrent(path);
  req.name = GetPathFileName(path);
  req.flags = (static_cast<uint32_t>(GetImportFileInfo().sampleFlags) & 0xAA800026u) | 0x26u |
              (channels == 1 ? kSiMono : kSiStereo) | extraFlags;
  return req;
}

// The project of a file used in place; an information-only load fills the
// record with what the project would be and makes nothing.
ProjektInfo* MakeInPlaceProject(NewProjectRequest& req, int32_t channels, uint32_t infoFlags,
                                const std::string& path, ProjektInfoRecord* info) {
  if (info != nullptr) {
    info->kind = kProjektWave;
    info->length = req.length;
    info->mode = channels;
    info->bytesPerSample = GetBitWidth(req.bits);
    info->fileFlags = infoFlags;
    return nullptr;
  }
  const bool writable = IsFileWritable(path);
  if (!writable) req.openOptions |= 0x1;
  ProjektInfo* p = SendNewProjectCommand(&req);
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (p == nullptr) return nullptr;
  p->pi_Displays = 1;
  p->pi_Rate = req.rate;
  RescanProjektPartFiles(p);
  ReadWaveMarkerChunks(p, path);
  if (!writable) MarkNotWritable(p);
  p->pi_ChangeCount = 0;
  return p;
}

// A file used in place through the import reader (24-bit data, which the
// project sees as float). *opened tells whether the reader took the file;
// when it did not, nothing was shown and nothing made, so the caller may
// import the file another way.
ProjektInfo* ImportThroughReader(const std::string& path, ProjektInfoRecord* info, bool* opened) {
  *opened = false;
  SampleDataReader* reader = nullptr;
  ImportReaderInfo ri;
  if (!OpenImportReader(path, &reader, &ri)) return nullptr;
  *opened = true;
  // The sample holds its own reference; this one goes with the call.
  struct ReaderRef {
    SampleDataReader* r;
    ~ReaderRef() { r->Release(); }
  } held{reader};
  // The reader names its source (the extended-header bit makes the sample
  // ask the 24-bit reader where the data starts); the file is opened as it
  // is, never made anew.
  NewProjectRequest req = InPlaceRequest(path, ri.bits, ri.rate, ri.channels, kSiReader | ri.sourceFlags);
  req.length = ri.frames;
  req.reader = reader;
  req.readerKind = ri.kind;
  return MakeInPlaceProject(req, ri.channels, req.flags, path, info);
}

// A file that cannot be used in place (32-bit integer data, more than two
// channels, RF64, 24 bits the reader cannot take) is copied into a work
// project in the program's temporary folder, as the import reads it; the
// copy goes with the project. A file of many channels gives one project
// per output, but the caller takes one project: a wave project holds one or
// two channels, so a file of more is refused as a format this loader does
// not take (message 21270 when reporting) before anything is copied, never
// opened as its first channel alone. (The import command makes one project
// per channel.)
// 32-bit integer PCM, which a work copy holds as float.
bool HoldsInt32Pcm(const std::string& path) {
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return false;
  WaveFormatInfo f;
  const bool read = ReadWaveFormatInfo(h, &f);
  MyClose(h);
  return read && f.bitsPerSample == 32 && f.IsPcm();
}

ProjektInfo* MarkIntegerSource(ProjektInfo* copy, const std::string& path) {
  if (copy == nullptr) return copy;
  if (HoldsInt32Pcm(path)) copy->pi_SourceIntegerBits = 32;
  if (IsWorkCopy(copy)) periphery::SetWorkCopyOrigin(copy, path);
  return copy;
}

ProjektInfo* OpenWorkCopy(void* window, const std::string& path, int32_t type, bool report) {
  if (WaveFileChannelCount(path) > 2) {
    if (report) ShowMessageId(21270, 0);
    return nullptr;
  }
  if (type != kFtLargeWave) {
    return MarkIntegerSource(OpenAudioFile(window, path, 0, 0, kOpenCheck | (window != nullptr ? kOpenShow : 0)),
                             path);
  }
  const std::string folder = GetTempFolder();
  std::string name = GetPathFileName(path);
  MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
  LargeWaveImportOptions options;
  options.target = folder + name;
  options.present = false;  // the loader's caller shows what it loads
  const LargeWaveImportResult r = ImportLargeWaveFile(nullptr, path, options);
  for (ProjektInfo* made : r.projects) MarkProjektFilesTemporary(made);
  if (r.projects.size() > 1) {
    // The format said two channels at most; should the import still split
    // the file, none of it is passed off as the whole.
    for (ProjektInfo* made : r.projects) CloseProjektAndFiles(made);
    if (report) ShowMessageId(21270, 0);
    return nullptr;
  }
  return r.projects.empty() ? nullptr : MarkIntegerSource(r.projects.front(), path);
}

// Whether the hard-disk project file plays `sampleFile` (the same file,
// whatever the path's spelling).
bool IsProjectOfSampleFile(const std::string& project, const std::string& sampleFile) {
  projectfile::WaveProjectHeader header;
  if (!ReadWaveProjectHeader(project, &header)) return false;
  const std::string played = FindHdSampleFile(project, header);
  std::error_code ec;
  return !played.empty() && std::filesystem::equivalent(played, sampleFile, ec) && !ec;
}

}  // namespace

int WaveFileChannelCount(const std::string& path) {
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return 0;
  WaveFormatInfo f;
  const bool read = ReadWaveFormatInfo(h, &f);
  MyClose(h);
  // A format that cannot be read at all is refused for that reason first.
  return read && WaveFormatProblem(f).empty() ? f.channels : 0;
}

bool IsFileWritable(const std::string& path) {
  // The write bits count even where the system would let this user write
  // anyway: a file the user marked read-only stays so.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 0222) == 0) return false;
  return ::access(path.c_str(), W_OK) == 0;
}

ProjektInfo* ImportFileAsProjekt(void* window, MmioHandle* handle, ProjektInfo* target,
                                 uint32_t mode, const std::string& path, ProjektInfoRecord* info) {
  (void)target;
  auto closeHandle = [&]() {
    if (handle != nullptr && *handle != nullptr) {
      MyClose(*handle);
      *handle = nullptr;
    }
  };
  const ImportFileInfo& fi = GetImportFileInfo();
  if (mode == kImportRaw) {
    closeHandle();
    return OpenAudioFile(window, path, 0, 0, kOpenCheck | kOpenAskName |
                                                 (window != nullptr ? kOpenShow : 0));
  }
  if (mode == kImportOldRam || mode == kImportOldHd) {
    ProjektInfo* p = ImportOldWaveProject(handle != nullptr ? *handle : nullptr, mode, path, info);
    closeHandle();
    return p;
  }
  if (mode == kImportReaderInPlace) {
    closeHandle();
    bool opened = false;
    ProjektInfo* p = ImportThroughReader(path, info, &opened);
    if (!opened) ShowMessageId(21270, 0);
    return p;
  }
  if (mode != kImportWaveInPlace) {
    ShowMessageId(21270, 0);
    closeHandle();
    return nullptr;
  }
  if (fi.bits == 0 || fi.channels < 1 || fi.channels > 2) {
    ShowMessageId(21270, 0);
    closeHandle();
    return nullptr;
  }
  NewProjectRequest req = InPlaceRequest(path, fi.bits, fi.rate, fi.channels, 0);
  const int32_t width = GetFileBitWidth(fi.bits);
  req.length = width > 0 ? GetImportDataLength64() / (width * fi.channels) : 0;
  closeHandle();
  return MakeInPlaceProject(req, fi.channels, static_cast<uint32_t>(fi.sampleFlags), path, info);
}

ProjektInfo* LoadHDProjekt(std::string& path, void* window, int kind, bool report,
                           ProjektInfoRecord* info, ProjektInfo* target,
                           const std::string& sourceName, bool makeObject,
                           uint32_t objectFlags, uint32_t checkFlags) {
  if (target != nullptr && (target->pi_Kind != kProjektVirtual || (target->pi_Flags & kPiWaveView))) {
    target = nullptr;
  }
  // The check reads only; the write test comes later without writing.
  MmioHandle h = MyOpen(path, kMmioRead, report);
  if (h == nullptr) return nullptr;
  CPerfMon timing("LoadHDProjekt");
  int32_t type = CheckFile(&h, path, false, report, checkFlags);
  if (type >= 27 && type <= 30) type = kFtReader;
  if ((type == kFtWave || type == kFtReader) && info == nullptr) {
    // A hard-disk project made from this file before is opened in its place.
    std::string project = path;
    SetExtensionHDP(project, true);
    MmioHandle ph = project != path ? MyOpen(project, kMmioRead, false) : nullptr;
    if (ph == nullptr) {
      // A file in a read-only place keeps its project in the program's
      // folder for such projects.
      std::string mirrored = project;
      MakeMirrorPath(mirrored);
      if (mirrored != path) ph = MyOpen(mirrored, kMmioRead, false);
      if (ph != nullptr) project = mirrored;
    }
    if (ph != nullptr) {
      // Only a project of this very file stands in for it: "take.HDP" may
      // be the project of "take.wav" beside "take.aiff".
      if (CheckFile(&ph, project, true, false, 0) == kFtHdProject && IsProjectOfSampleFile(project, path)) {
        if (h != nullptr) MyClose(h);
        h = ph;
        ph = nullptr;
        path = project;
        type = kFtHdProject;
        kind = 2;
      }
      if (ph != nullptr) MyClose(ph);
    }
  }
  ProjektInfo* p = nullptr;
  if (type == kFtWave && (kind == 32 || kind == 2)) {
    p = ImportFileAsProjekt(window, &h, target, kImportWaveInPlace, path, info);
    if (p != nullptr) {
      ImportCustomWaveChunks(ListFirstAs<SampleInfo>(&p->pi_Samples), nullptr);
      QuickSaveHDProjekt(p);
    }
  } else if (type == kFtReader && (kind == 32 || kind == 2)) {
    if (h != nullptr) MyClose(h);
    h = nullptr;
    bool opened = false;
    p = ImportThroughReader(path, info, &opened);
    if (p != nullptr) {
      ImportCustomWaveChunks(ListFirstAs<SampleInfo>(&p->pi_Samples), nullptr);
      QuickSaveHDProjekt(p);
    } else if (!opened && info == nullptr) {
      // 20 bits, or a file the reader may not open for writing.
      p = OpenWorkCopy(window, path, type, report);
    }
  } else if ((type == kFtWave32IntStereo || type == kFtWave32IntMono || type == kFtLargeWave) &&
             (kind == 32 || kind == 2) && info == nullptr) {
    if (h != nullptr) MyClose(h);
    h = nullptr;
    p = OpenWorkCopy(window, path, type, report);
  } else if (type == kFtOldHdProject && kind == 2) {
    p = ImportFileAsProjekt(window, &h, target, kImportOldHd, path, info);
    if (p != nullptr) ImportCustomWaveChunks(ListFirstAs<SampleInfo>(&p->pi_Samples), nullptr);
    ChangeFileExtension(path, ".wav", true);
  } else if (type == kFtOldRamProject && kind == 1) {
    p = ImportFileAsProjekt(window, &h, target, kImportOldRam, path, info);
  } else if (type == kFtRaw && kind == 32) {
    ImportFileInfo& fi = GetImportFileInfo();
    fi = ImportFileInfo{kFtRaw, 16, 2, 1, 0, 44100, 0};
    p = ImportFileAsProjekt(window, &h, target, kImportRaw, path, info);
  } else if ((type == kFtHdProject && kind == 2) || (type == kFtRamProject && kind == 1)) {
    if (h != nullptr) MyClose(h);
    h = nullptr;
    if (type == kFtHdProject) {
      p = CheckAndLoadHDPFile(window, path, target, sourceName);
      if (p != nullptr) ImportCustomWaveChunks(ListFirstAs<SampleInfo>(&p->pi_Samples), nullptr);
    } else {
      p = LoadWaveProjectFile(path, report);
    }
    if (p != nullptr) {
      QuickSaveHDProjekt(p);
    }
  } else if (report) {
    // A WAVE file whose data cannot be read is refused by name: the check
    // has said so already for a plain one; a many-channel or RF64 one is
    // told here, as the import would.
    std::string problem;
    if (type == kFtUnknown || type == kFtLargeWave) {
      MmioHandle wh = MyOpen(path, kMmioRead, false);
      WaveFormatInfo f;
      if (wh != nullptr && ReadWaveFormatInfo(wh, &f)) problem = WaveFormatProblem(f);
      if (wh != nullptr) MyClose(wh);
    }
    if (problem.empty()) {
      ShowMessageId(type == kFtQuickTime ? 627 : 21270, 0);
    } else if (type == kFtLargeWave) {
      ShowMessageText(problem.c_str(), 0);
    }
  }
  if (h != nullptr) MyClose(h);
  if (p != nullptr && makeObject && target != nullptr) {
    BuildVipObjectForLoadedFile(p, target, window, type, objectFlags);
  }
  return p;
}

ChannelFileVerdict CheckChannelFile(const std::string& path) {
  ChannelFileVerdict v;
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return v;
  v.opened = true;
  const int64_t length = MmioLength(h);
  v.tooBig = length > 0x7FFFFFF0;
  uint8_t form[12];
  if (MmioReadAt(h, form, 12, 0) == 12 && std::memcmp(form, "RIFF", 4) == 0 &&
      std::memcmp(form + 8, "WAVE", 4) == 0) {
    WaveFormatInfo f;
    int64_t size = 0;
    const bool haveFmt = ReadWaveFormatInfo(h, &f);
    if (haveFmt && FindWaveChunk(h, MakeFourCC("data"), &size, false)) {
      const int64_t start = GetFilePosition64(h);
      v.dataSizeField = start - 4;
      const int64_t rest = length - start;
      int64_t trueSize = std::min(size, rest);
      if (f.blockAlign != 0) trueSize -= trueSize % f.blockAlign;
      v.trueDataSize = trueSize;
      v.sizeTooLarge = size > rest;
      v.headerGood = WaveFormatProblem(f).empty() && f.channels <= 2 && f.bitsPerSample >= 8;
    }
  }
  MyClose(h);
  return v;
}

bool RepairChannelFileSize(const std::string& path, const ChannelFileVerdict& v) {
  if (!v.opened || !v.sizeTooLarge || v.dataSizeField <= 0) return false;
  MmioHandle h = MyOpen(path, kMmioReadWrite, true);
  if (h == nullptr) return false;
  uint8_t sz[4];
  const uint32_t size = static_cast<uint32_t>(v.trueDataSize);
  for (int i = 0; i < 4; ++i) sz[i] = static_cast<uint8_t>(size >> (8 * i));
  const bool ok = MmioWriteAt(h, sz, 4, v.dataSizeField) == 4;
  MyClose(h);
  return ok;
}

int CheckAndRepairChannelFiles(const std::string& projectPath, const std::string& wavePath,
                               int channels) {
  ChannelFileVerdict verdict;
  bool damaged = channels > 2;
  if (!damaged) {
    ChannelFileVerdict v = CheckChannelFile(wavePath);
    if (v.opened) verdict = v;
    damaged = verdict.opened && !verdict.Sound();
  }
  if (!damaged) return 1;
  const int answer = AskRepairDamagedProject(projectPath, GetPathFileName(wavePath));
  if (answer == 0) {
    if (verdict.sizeTooLarge && !RepairChannelFileSize(wavePath, verdict)) return 0;
    return 1;
  }
  return answer == 2 ? 2 : 0;
}

namespace {
// The most data bytes a sample file and its part files on disk can hold:
// every part of a split file counted full.
int64_t MostSampleFileBytes(const std::string& file) {
  int parts = 0;
  while (parts < kLargeWaveMaxParts && platform::FileExists(LargeWavePartName(file, parts + 1))) ++parts;
  return parts > 0 ? (parts + 1) * LargeWaveMaxPartBytes : SampleFileBytesOnDisk(file);
}
}  // namespace

std::string HdChannelFileName(const std::string& projectPath, int channel, int channels) {
  std::string folder, title, ext;
  SplitFolderPath(projectPath, nullptr, &folder, &title, &ext);
  return MakeSampleFileName(folder, title, channel, kSiWaveFile, channels, "wav", "");
}

HdProjectDamage CheckHdProjectFiles(const std::string& projectPath,
                                    const projectfile::WaveProjectHeader& header) {
  HdProjectDamage d;
  const int32_t channels = header.I32(projectfile::WaveProjectHeader::kChannels);
  if (channels > 2) {
    d.damaged = true;
    return d;
  }
  if (header.U32(projectfile::WaveProjectHeader::kFileFlags) & kSiReader) {
    d.readerData = true;
    return d;
  }
  // An interleaved pair lives in one file that holds both values of a frame.
  const bool interleaved = channels == 2 &&
                           (header.U32(projectfile::WaveProjectHeader::kFileFlags) & kSiStereo);
  const int n = interleaved ? 1 : std::max(1, channels);
  const int64_t length = header.I64(projectfile::WaveProjectHeader::kLength);
  const int64_t width = std::max(1, GetFileBitWidth(header.Bits())) * (interleaved ? 2 : 1);
  for (int c = 0; c < n; ++c) {
    std::string file = HdChannelFileName(projectPath, c, n);
    if (n == 1 && !platform::FileExists(file)) {
      std::string upper = file;
      ChangeFileExtension(upper, ".WAV", true);
      if (platform::FileExists(upper)) file = upper;
    }
    // Only files that could be repaired are judged, as the repair needs
    // to write them; looking never changes them.
    if (!platform::FileExists(file) || !IsFileWritable(file)) continue;
    const ChannelFileVerdict v = CheckChannelFile(file);
    if (!v.opened) continue;
    d.files.push_back(file);
    d.verdicts.push_back(v);
    // One damaged channel file makes the project damaged, whatever the
    // files after it look like.
    if (!v.headerGood || v.tooBig) d.badHeader = true;
    if (!v.Sound()) d.damaged = true;
    // A stored length beyond what the files hold is damage of the project
    // file: opening it as it is would size the project by that word. The
    // last part of a split file may have grown or shrunk since the save (the
    // open takes the lengths the parts have now), so there only a length no
    // part on disk could reach is damage.
    if (length < 0 || length > MostSampleFileBytes(file) / width) d.damaged = true;
  }
  return d;
}

namespace {

WaveFormatDialog g_waveFormatDialog;

void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v & 0xFFFF);
  PutLe16(p + 2, v >> 16);
}

}  // namespace

WaveFormatChoice& GetWaveFormatDefaults() {
  static WaveFormatChoice defaults;
  return defaults;
}

void SetWaveFormatDialog(WaveFormatDialog dialog) { g_waveFormatDialog = std::move(dialog); }

int RepairWaveHeaders(const std::string& projectPath, const projectfile::WaveProjectHeader& header) {
  using projectfile::WaveProjectHeader;
  const int n = std::clamp(header.I32(WaveProjectHeader::kChannels), 1, 2);
  for (int c = 0; c < n; ++c) {
    std::string file = HdChannelFileName(projectPath, c, n);
    if (n == 1 && !platform::FileExists(file)) {
      std::string upper = file;
      ChangeFileExtension(upper, ".WAV", true);
      if (platform::FileExists(upper)) file = upper;
    }
    if (!platform::FileExists(file)) continue;
    const int64_t size = GetFileSize64(file);
    const bool large = size > 0x7FFFFFF0;
    WaveFormatChoice choice = GetWaveFormatDefaults();
    const int32_t rate = header.I32(WaveProjectHeader::kRate);
    if (rate >= 101 && rate <= 999999) choice.rate = rate;
    const int32_t bits = header.I32(WaveProjectHeader::kBits);
    if (bits >= 8 && bits <= 32) choice.bits = bits;
    choice.channels = (header.U32(WaveProjectHeader::kFileFlags) & kSiStereo) ? 2 : 1;
    const bool ok = g_waveFormatDialog ? g_waveFormatDialog(GetPathFileName(file), choice)
                                       : AskWaveFormatDialog(GetPathFileName(file), choice);
    // Without a format from the user nothing is written: a guessed header
    // would turn the data into noise.
    if (!ok) return 0;
    if (choice.rate <= 0 || GetFileBitWidth(choice.bits) == 0 || choice.channels < 1 ||
        choice.channels > 2) {
      return 0;
    }
    GetWaveFormatDefaults() = choice;
    const int32_t width = GetFileBitWidth(choice.bits);
    const uint32_t align = static_cast<uint32_t>(choice.channels * width);
    const int64_t end = large ? 0x7FFF0000 : std::max<int64_t>(size, 44);
    uint8_t head[44];
    std::memcpy(head, "RIFF", 4);
    PutLe32(head + 4, static_cast<uint32_t>(end - 8));
    std::memcpy(head + 8, "WAVEfmt ", 8);
    PutLe32(head + 16, 16);
    // Float data keeps its float tag, else it would read back as integers.
    PutLe16(head + 20, choice.bits == 32 ? 3 : 1);
    PutLe16(head + 22, static_cast<uint32_t>(choice.channels));
    PutLe32(head + 24, static_cast<uint32_t>(choice.rate));
    PutLe32(head + 28, align * static_cast<uint32_t>(choice.rate));
    PutLe16(head + 32, align);
    PutLe16(head + 34, static_cast<uint32_t>(choice.bits));
    std::memcpy(head + 36, "data", 4);
    PutLe32(head + 40, static_cast<uint32_t>(end - 44));
    MmioHandle h = MyOpen(file, kMmioReadWrite, true);
    if (h == nullptr) return 0;
    const bool written = MmioWriteAt(h, head, 44, 0) == 44;
    MyClose(h);
    if (!written) return 0;
  }
  return 1;
}

ProjektInfo* CheckAndLoadHDPFile(void* window, std::string path, ProjektInfo* target,
                                 const std::string& sourceName) {
  using projectfile::WaveProjectHeader;
  CPerfMon timing("CheckAndLoadHDPFile");
  if (!IsHardDiskProjectFile(path)) SetExtensionHDP(path, true);
  WaveProjectHeader header;
  if (!ReadWaveProjectHeader(path, &header)) {
    ShowMessageId(21270, 0);
    return nullptr;
  }
  const std::string stored = header.Text(WaveProjectHeader::kSampleFile, 260);
  if (!sourceName.empty() && !IsHardDiskProjectFile(sourceName) &&
      Lower(GetPathExtension(sourceName)) != Lower(GetPathExtension(stored))) {
    // The project was made from a file of another format: that file is
    // imported anew through its reader.
    MmioHandle none = nullptr;
    return ImportFileAsProjekt(window, &none, target, kImportReaderInPlace, sourceName, nullptr);
  }
  CPerfMon part1("CheckAndLoadHDPFile_part1");
  const HdProjectDamage damage = CheckHdProjectFiles(path, header);
  if (!damage.damaged) return LoadWaveProjectFile(path, true);
  // A sound wave file that another program saved again in another format is
  // no damage to repair: the project opens it as it is now. (A stored length
  // beyond a file of the recorded format stays a question for the user.)
  const bool sound = std::all_of(damage.verdicts.begin(), damage.verdicts.end(),
                                 [](const ChannelFileVerdict& v) { return v.Sound(); });
  if (sound && !damage.badHeader && !damage.readerData && IsHdWaveFileReplaced(path, header, true)) {
    return LoadWaveProjectFile(path, true);
  }

  std::string offered = sourceName;
  if (offered.empty()) offered = stored;
  if (offered.empty()) {
    offered = path;
    ChangeFileExtension(offered, ".wav", true);
  }
  const int answer = AskRepairDamagedProject(path, GetPathFileName(offered));
  if (answer == 2) return LoadWaveProjectFile(path, true);
  if (answer != 0) return nullptr;  // Cancel, or the question could not be shown

  if (damage.readerData) {
    MmioHandle none = nullptr;
    return ImportFileAsProjekt(window, &none, target, kImportReaderInPlace, offered, nullptr);
  }
  if (damage.badHeader) {
    if (RepairWaveHeaders(path, header) == 0) return nullptr;
    return LoadWaveProjectFile(path, true);
  }
  for (size_t i = 0; i < damage.files.size(); ++i) {
    const ChannelFileVerdict& v = damage.verdicts[i];
    if (v.sizeTooLarge && !RepairChannelFileSize(damage.files[i], v)) return nullptr;
  }
  std::string wave = path;
  ChangeFileExtension(wave, ".wav", true);
  if (!platform::FileExists(wave)) return LoadWaveProjectFile(path, true);
  ProjektInfo* p = OpenAudioFile(window, wave, 0, 0, target != nullptr ? 15u : 14u);
  if (p != nullptr) p->pi_Flags &= ~0x100u;
  return p;
}

PlayListEntry* BuildVipObjectForLoadedFile(ProjektInfo* wave, ProjektInfo* target, void* /*window*/,
                                           int32_t /*type*/, uint32_t /*flags*/) {
  // Scrambled data is not placed into arrangements.
  if (wave == nullptr || wave->pi_Length <= 0 || target == nullptr ||
      target->pi_Kind != kProjektVirtual || (target->pi_Flags & kPiWaveView) ||
      GetProjektScrambleKey(wave) != 0) {
    return nullptr;
  }
  SetActiveProject(wave);
  wave->pi_RangeInfo.ri_Left = 0;
  wave->pi_RangeInfo.ri_Right = wave->pi_Length;
  const int32_t track = GetRangeTrack(target);
  SampleInfo* outTrack = nullptr;
  PlayListEntry* o = InsertNewObject(target, target->pi_RangeInfo.ri_Left, track, 0, 0, 0, "", 0,
                                     &outTrack, kFadeNoRatios, 1);
  if (o != nullptr) CreateUndoProjekt(target, 504, 0, 0, 0);
  return o;
}

}  // namespace rx
