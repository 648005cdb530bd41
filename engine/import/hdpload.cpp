#include "engine/import/hdpload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/import/filecheck.h"
#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/import/scramblekey.h"
#include "engine/import/viewmemory.h"
#include "engine/import/wavechunks.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/projectfile/marker_source.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include "engine/services/import_wavemarkers.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/waveformat.h"
#include "engine/storage/import_reader.h"
#include "platform/base/files.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

using projectfile::WaveProjectHeader;

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Stored names may carry '\' separators.
std::string PosixPath(std::string p) {
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

void MarkNotWritable(ProjektInfo* p) {
  p->pi_Flags |= kPiNoWrite;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    s->si_Flags2 |= 0x20000;
  }
}

// The body of the first whole chunk `id` of a list of kept chunks.
bool FindKeptChunk(const std::vector<std::string>& chunks, const char* id, std::string_view* body) {
  for (const std::string& c : chunks) {
    if (c.size() < 8 || c.compare(0, 4, id) != 0) continue;
    const uint32_t size = Le32(reinterpret_cast<const uint8_t*>(c.data() + 4));
    if (size > c.size() - 8) return false;
    *body = std::string_view(c).substr(8, size);
    return true;
  }
  return false;
}

// Each track's data follows the one before in the track's stored width;
// each track was masked on its own from its first byte.
bool ReadRamTracks(ProjektInfo* p, std::string_view data, uint32_t key) {
  int64_t offset = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    const int64_t bytes = SampleDataBytes(s);
    if (bytes > static_cast<int64_t>(data.size()) - offset) return false;
    std::vector<uint8_t> buf(data.begin() + offset, data.begin() + offset + bytes);
    ApplyScramble(buf.data(), buf.size(), key);
    if (!WriteSampleValues(s, 0, buf.data(), bytes)) return false;
    offset += bytes;
  }
  return true;
}

// The markers of a sample file used in place are saved into its project
// file as well; read from both, each would come twice and once more with
// every save. A marker equal to one before it in its list is dropped.
void DropRepeatedMarkers(ProjektInfo* p) {
  for (int list = 0; list < 2; ++list) {
    MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[list]);
    while (m != nullptr) {
      MarkerListEntry* next = ListNextAs(m);
      for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&p->pi_Markers[list]); e != m;
           e = ListNextAs(e)) {
        const char* a = e->ml_Name != nullptr ? e->ml_Name : "";
        const char* b = m->ml_Name != nullptr ? m->ml_Name : "";
        if (e->ml_Kind == m->ml_Kind && e->ml_Position == m->ml_Position &&
            e->ml_TypeBits == m->ml_TypeBits && std::strcmp(a, b) == 0) {
          ListRemove(&m->node, &p->pi_MarkerCount[list], kListIndexLists);
          FreeMarkerListEntry(m);
          break;
        }
      }
      m = next;
    }
  }
}

// The part lengths the last save recorded ("lwav") against what the
// samples hold now; a difference goes to the crash log for support.
void CheckPartLengths(ProjektInfo* p, const std::vector<std::string>& tail, const std::string& path) {
  for (const std::string& c : tail) {
    if (c.size() < 16 || c.compare(0, 4, "lwav") != 0) continue;
    const size_t size = Le32(reinterpret_cast<const uint8_t*>(c.data() + 4));
    const std::string_view body = std::string_view(c).substr(8, std::min(size, c.size() - 8));
    if (body.size() < 8) continue;
    const auto* w = reinterpret_cast<const uint8_t*>(body.data());
    const int32_t track = static_cast<int32_t>(Le32(w));
    const int32_t count = std::clamp(static_cast<int32_t>(Le32(w + 4)), 0, 16);
    int64_t bytes = 0;
    for (int32_t n = 0; n < count && 8 + 4 * (n + 1) <= static_cast<int32_t>(body.size()); ++n) {
      bytes += Le32(w + 8 + 4 * n);
    }
    SampleInfo* s = GetProjektSample(p, track);
    if (s == nullptr || bytes == SampleDataBytes(s)) continue;
    char line[1400];
    std::snprintf(line, sizeof line, "File %s  LargeWaveCount loaded: %d  LargeWaveSamples: %lld  si_Size: %lld",
                  path.c_str(), count, static_cast<long long>(bytes / std::max(1, s->si_FileWidth)),
                  static_cast<long long>(s->si_Size));
    AppendCrashLog(line, 1);
  }
}

}  // namespace

void RescanProjektPartFiles(ProjektInfo* p) {
  int64_t frames = -1;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    if (RescanPartFiles(s) > 0 && (s->si_Flags & 0x4000)) {
      frames = std::max(frames, s->si_Size / std::max(1, s->si_Channels));
    }
  }
  if (frames >= 0) p->pi_Length = frames;
}

bool ReadWaveProjectHeader(const std::string& path, WaveProjectHeader* header, bool* sizeOk) {
  header->SetDefaults();
  if (sizeOk != nullptr) *sizeOk = false;
  MmioHandle h = MyOpen(path, kMmioRead, false);
  if (h == nullptr) return false;
  uint8_t head[20];
  bool ok = MmioReadAt(h, head, 20, 0) == 20 && std::memcmp(head, "RIFF", 4) == 0 &&
            std::memcmp(head + 8, "WOLB", 4) == 0 &&
            (std::memcmp(head + 12, "SHDP", 4) == 0 || std::memcmp(head + 12, "SRAP", 4) == 0);
  if (ok) {
    const uint32_t size = Le32(head + 16);
    const int64_t n = std::min<int64_t>(size, WaveProjectHeader::kSize);
    ok = MmioReadAt(h, header->b.data(), n, 20) == n;
    if (ok && size != WaveProjectHeader::kSize) {
      // Another writer's record: its sample file name cannot be trusted.
      std::memset(&header->b[WaveProjectHeader::kSampleFile], 0, 260);
    }
    if (sizeOk != nullptr) *sizeOk = ok && size == WaveProjectHeader::kSize;
  }
  MyClose(h);
  return ok;
}

std::string FindHdSampleFile(const std::string& projectPath, const WaveProjectHeader& header) {
  const std::string stored = PosixPath(header.Text(WaveProjectHeader::kSampleFile, 260));
  std::string ext = GetPathExtension(GetPathFileName(stored));
  if (ext.empty()) ext = ".WAV";
  std::string beside = projectPath;
  ChangeFileExtension(beside, ext, true);
  if (platform::FileExists(beside)) return beside;
  // The same name in other case (files copied from a case-blind disk).
  std::string lower = projectPath;
  std::string lowerExt = ext;
  std::transform(lowerExt.begin(), lowerExt.end(), lowerExt.begin(), ::tolower);
  ChangeFileExtension(lower, lowerExt, true);
  if (platform::FileExists(lower)) return lower;
  if (!stored.empty() && platform::FileExists(stored)) return stored;
  return {};
}

namespace {

void TellSampleFileChanged(const std::string& sampleFile, const std::string& path) {
  const std::string text = "The sample file \"" + sampleFile + "\" differs from the one the project \"" + path +
                           "\" was saved with. It is opened as it is now; check the markers.";
  ShowMessageText(text.c_str(), 0);
}

// Markers set on a longer file that the file no longer reaches go; the
// others keep their places. The selection is kept inside the file.
void DropMarkersPastEnd(ProjektInfo* p) {
  for (int list = 0; list < 2; ++list) {
    MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[list]);
    while (m != nullptr) {
      MarkerListEntry* next = ListNextAs(m);
      if (m->ml_Position > p->pi_Length) {
        ListRemove(&m->node, &p->pi_MarkerCount[list], kListIndexLists);
        FreeMarkerListEntry(m);
      }
      m = next;
    }
  }
  auto& r = p->pi_RangeInfo;
  r.ri_Left = std::clamp<int64_t>(r.ri_Left, 0, p->pi_Length);
  r.ri_Right = std::clamp<int64_t>(r.ri_Right, 0, p->pi_Length);
}

// The overview files beside the project were measured on the old file;
// left there, a size that still fits would have them drawn for the new one.
void DropOverviewFiles(const std::string& projectPath, uint32_t fileFlags) {
  for (int channel = 0; channel < 2; ++channel) {
    const std::string peak = MakePeakFileNameFromPath(projectPath, channel, fileFlags);
    if (platform::FileExists(peak)) std::remove(peak.c_str());
  }
}

// Whether the one wave file a project plays in place still has the format
// and length the project file recorded. Only a file that reads as a wave
// file is judged: one that does not is refused by the sample file's own
// open, as before.
bool WaveFileDiffersFromHeader(const std::string& sampleFile, int bits, int channels, int rate,
                               int64_t length, bool formatOnly) {
  MmioHandle h = MyOpen(sampleFile, kMmioRead, false);
  if (h == nullptr) return false;
  WaveFormatInfo f;
  int64_t size = 0, at = 0;
  const bool read = ReadWaveFormatInfo(h, &f) && WaveFormatProblem(f).empty() &&
                    LocateWaveChunk(h, MakeFourCC("data"), &size, false, &at);
  const int64_t fileBytes = MmioLength(h);
  MyClose(h);
  if (!read || f.blockAlign == 0) return false;
  // A data size larger than the file is the damage check's matter; the
  // frames the file holds are what is compared.
  const int64_t frames = std::min(size, std::max<int64_t>(fileBytes - at, 0)) / f.blockAlign;
  // 32 bits in place are float; 32-bit integers are never used in place.
  const bool sameCoding = bits == 32 ? f.IsFloat() : f.IsPcm();
  // A full first part goes on in part files, which the open measures.
  const bool split = std::min(size, std::max<int64_t>(fileBytes - at, 0)) >= LargeWaveMaxPartBytes;
  return !sameCoding || f.bitsPerSample != bits || f.channels != channels ||
         static_cast<int>(f.sampleRate) != rate || (frames != length && !split && !formatOnly);
}

// The file a project was made from was saved again by another program in
// another format or length: it is opened anew as the wave file it is now,
// with the markers and ranges the project file adds, so that neither the
// file nor the user's work is shut out and no word of the old file sizes,
// shapes or draws the new one.
ProjektInfo* ReopenReplacedWave(const std::string& path, const std::string& sampleFile,
                                const projectfile::ProjectFileDocument& doc, bool report) {
  MmioHandle h = MyOpen(sampleFile, kMmioRead, false);
  int32_t type = h != nullptr ? CheckFile(&h, sampleFile, false, false, 0) : 0;
  const bool throughReader = type >= kFtWave24Stereo && type <= kFtWave20Mono;
  if (type != kFtWave && !throughReader) {
    if (h != nullptr) MyClose(h);
    if (report) {
      const std::string text = "The sample file \"" + sampleFile + "\" of the project \"" + path +
                               "\" cannot be read any more. The project file is left as it is.";
      ShowMessageText(text.c_str(), 0);
    }
    return nullptr;
  }
  DropOverviewFiles(path, doc.waveHeader.U32(WaveProjectHeader::kFileFlags));
  ProjektInfo* p = ImportFileAsProjekt(nullptr, &h, nullptr, throughReader ? kImportReaderInPlace : kImportWaveInPlace,
                                       sampleFile, nullptr);
  if (h != nullptr) MyClose(h);
  if (p == nullptr) return nullptr;
  projectfile::ApplyWaveProjectDocument(p, doc, false);
  DropRepeatedMarkers(p);
  DropMarkersPastEnd(p);
  p->pi_HasFile = 1;
  p->pi_ChangeCount = 0;
  if (report) TellSampleFileChanged(sampleFile, path);
  return p;
}

}  // namespace

bool IsHdWaveFileReplaced(const std::string& projectPath, const WaveProjectHeader& header, bool formatOnly) {
  const uint32_t stored = header.U32(WaveProjectHeader::kFileFlags);
  // A file decoded on read is measured by its reader when it is opened.
  if (stored & kSiReader) return false;
  const bool stereo = (stored & kSiStereo) != 0;
  if (!stereo && header.I32(WaveProjectHeader::kChannels) > 1) return false;
  const std::string sampleFile = FindHdSampleFile(projectPath, header);
  if (sampleFile.empty()) return false;
  return WaveFileDiffersFromHeader(sampleFile, header.Bits(), stereo ? 2 : 1, header.I32(WaveProjectHeader::kRate),
                                   header.I64(WaveProjectHeader::kLength), formatOnly);
}

ProjektInfo* LoadWaveProjectFile(const std::string& path, bool report) {
  projectfile::ProjectReadResult r = projectfile::LoadProjectFile(path);
  const bool hd = r.ok && r.doc.kind == projectfile::ProjectFileKind::kHardDisk;
  const bool ram = r.ok && r.doc.kind == projectfile::ProjectFileKind::kRam;
  if (!hd && !ram) {
    if (report) ShowMessageId(21270, 0);
    return nullptr;
  }
  const WaveProjectHeader& h = r.doc.waveHeader;
  uint32_t typeFlags = 0;
  const int bits = h.Bits(&typeFlags);
  const uint32_t stored = h.U32(WaveProjectHeader::kFileFlags);
  NewProjectRequest req;
  req.kind = kProjektWave;
  req.bits = bits;
  req.length = h.I64(WaveProjectHeader::kLength);
  req.channels = std::clamp(h.I32(WaveProjectHeader::kChannels), 1, 2);
  req.rate = h.I32(WaveProjectHeader::kRate);
  req.tempo = 120.0;
  req.ticksPerQuarter = 384;
  req.show = 0;
  SplitPathFolderAndFile(path, &req.folder, &req.name);
  if (GetBitWidth(bits) == 0 || req.length < 0 || req.rate <= 0) {
    if (report) ShowMessageId(21270, 0);
    return nullptr;
  }
  if (ProjektInfo* open = FindProjekt(req.name.c_str(), 1, 0, req.folder.c_str())) return open;
  std::string sampleFile;
  // Holds the reader of a decoded-on-read sample file until the sample has
  // taken its own reference.
  struct ReaderRef {
    SampleDataReader* r = nullptr;
    ~ReaderRef() {
      if (r != nullptr) r->Release();
    }
  } reader;
  const bool throughReader = hd && (stored & kSiReader) && !(stored & 0x40000000u);
  if (hd) {
    sampleFile = FindHdSampleFile(path, h);
    if (sampleFile.empty()) {
      if (report) {
        const std::string text = "The sample file of the project \"" + path + "\" cannot be found.";
        ShowMessageText(text.c_str(), 0);
      }
      return nullptr;
    }
  }
  if (throughReader) {
    // The samples are decoded from the user's file on every read: the reader
    // is attached to it again and its format, not the stored words, shapes
    // the project. The file is only ever read.
    ImportReaderInfo ri;
    if (!OpenImportReader(sampleFile, &reader.r, &ri) || ri.channels < 1 || ri.channels > 2) {
      if (reader.r != nullptr) {
        reader.r->Release();
        reader.r = nullptr;
      }
      return ReopenReplacedWave(path, sampleFile, r.doc, report);
    }
    if (ri.frames != req.length || ri.rate != req.rate || ri.channels != req.channels) {
      // The project's markers and ranges were set on the file as it was; the
      // user is told before they are shown on other audio.
      if (report) TellSampleFileChanged(sampleFile, path);
      DropOverviewFiles(path, stored);
    }
    req.bits = ri.bits;
    req.rate = ri.rate;
    req.channels = 1;
    req.length = ri.frames;
    req.flags = (stored & 0xAA8100E0u & ~(kSiMono | kSiStereo)) | kSiDisk | kSiOpenExisting | kSiWaveFile |
                (ri.channels == 1 ? kSiMono : kSiStereo) | kSiReader | ri.sourceFlags;
    req.sourceFile = sampleFile;
    req.reader = reader.r;
    req.readerKind = ri.kind;
    if (!IsFileWritable(path)) req.openOptions |= 0x1;
  } else if (hd) {
    // The project is sized by what its sample files can hold, never by the
    // stored word alone: a damaged word must not size the block lists.
    const int64_t frameBytes = static_cast<int64_t>(std::max(1, GetFileBitWidth(bits))) *
                               ((stored & kSiStereo) ? 2 : 1);
    const int64_t most = SampleFileBytesOnDisk(sampleFile) / frameBytes;
    if (req.length > most) req.length = most;
    if (IsHdWaveFileReplaced(path, h, false)) return ReopenReplacedWave(path, sampleFile, r.doc, report);
    req.flags = (stored & 0xAA8100E0u) | kSiDisk | kSiOpenExisting;
    // One file holds every channel only for one track (or an interleaved
    // pair); separate channel files are named after the project.
    if (req.channels == 1 || (req.flags & kSiStereo)) req.sourceFile = sampleFile;
    if (!IsFileWritable(path) || !IsFileWritable(sampleFile)) req.openOptions |= 0x1;
  } else {
    req.flags = (stored & 0xE0u) | kSiRam;
    // Memory for the tracks is taken only for data the file holds.
    std::string_view data;
    const int64_t perFrame = static_cast<int64_t>(GetBitWidth(bits)) *
                             std::max(req.channels, (req.flags & kSiStereo) ? 2 : 1);
    if (!FindKeptChunk(r.doc.lead, "data", &data) ||
        req.length > static_cast<int64_t>(data.size()) / perFrame) {
      if (report) {
        const std::string text = "The sample data of the project \"" + path + "\" is incomplete.";
        ShowMessageText(text.c_str(), 0);
      }
      return nullptr;
    }
  }
  ProjektInfo* p = SendNewProjectCommand(&req);
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (p == nullptr) return nullptr;
  p->pi_Displays = 1;
  // The project-level parts of the file (project info, ranges, markers,
  // views) come before anything kept beside the record by its creation
  // time, which the project info restores.
  if (hd) {
    RescanProjektPartFiles(p);
    CheckPartLengths(p, r.doc.tail, path);
    const bool headerOnly = std::any_of(r.doc.tail.begin(), r.doc.tail.end(),
                                        [](const std::string& c) { return c.compare(0, 4, "rxwb") == 0; });
    if (headerOnly) {
      p->pi_StateFlags |= kPiStateMarkersInHeader;
    } else {
      ReadWaveMarkerChunks(p, sampleFile);
    }
  }
  projectfile::ApplyWaveProjectDocument(p, r.doc, false);
  ApplyStoredViews(p, r.doc.views, r.doc.viewSpans);
  if (hd) {
    DropRepeatedMarkers(p);
    DropMarkersPastEnd(p);
  }
  if (ram) {
    std::string_view data, imrk;
    uint32_t key = 0;
    if (FindKeptChunk(r.doc.lead, "imrk", &imrk) && imrk.size() >= 16) {
      key = Le32(reinterpret_cast<const uint8_t*>(imrk.data() + 12));
    }
    FreeAllPagesForProjekt(p);
    if (!FindKeptChunk(r.doc.lead, "data", &data) || !ReadRamTracks(p, data, key)) {
      if (report) {
        const std::string text = "The sample data of the project \"" + path + "\" is incomplete.";
        ShowMessageText(text.c_str(), 0);
      }
      CloseProjekt(p, 0);
      return nullptr;
    }
    SetProjektScrambleKey(p, key);
    BuildAllPeaks(p, 0, p->pi_Length);
  } else if (req.openOptions & 0x1) {
    MarkNotWritable(p);
  }
  projectfile::ApplyColourChunks(p, r.doc);
  p->pi_HasFile = 1;
  p->pi_ChangeCount = 0;
  return p;
}

}  // namespace rx
