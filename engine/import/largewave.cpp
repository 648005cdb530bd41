/*
 * Imports a WAVE file as new wave projects: a stereo file becomes one stereo project, other
 * channel counts give one mono project per channel. Format, names and disk space are settled
 * before anything is created; then all projects are made at full length, the samples are copied in
 * blocks, and headers and peaks are brought up to date. A failure while creating or copying
 * removes the projects made so far, whereas a cancel during the copy keeps them. Two further
 * functions hold the chunks behind a file's sample data in memory, one reading them from the file,
 * the other copying them between projects.
 */
#include "engine/import/largewave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/import/sampledata.h"
#include "engine/import/wavechunks.h"
#include "engine/periphery/folders.h"
#include "engine/periphery/waveview.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/import_diskspace.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/services/project_engine.h"
#include "platform/base/files.h"
#include "engine/import/import_probes.h"
#include "engine/storage/import_reader.h"
#include "engine/project/project_io.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx {
namespace {

// Only the last dot counts, and a leading one is no extension: "take.1.wav" gives "take.1", ".wav"
// stays whole.
std::string DropExtension(const std::string& file) {
  const size_t dot = file.rfind('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for negative values, which plain char gives for
    // non-ASCII bytes.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Status 0 means failed with the reason shown, against -1 for a cancel and 1 for success. The
// result comes in by value, so once projects exist they must be dropped before this call, or the
// returned copy would still list them.
LargeWaveImportResult Fail(LargeWaveImportResult r, const std::string& why) {
  r.status = 0;
  r.error = why;
  ShowMessageText(why.c_str(), 0);
  return r;
}

// Selects the conversion in the copy loop. Both k24 and kInt32 become float there, but only k24
// keeps its width on disk.
enum class SourceKind { k8, k16, k24, kInt32, kFloat };

}  // namespace

LargeWaveImportResult ImportLargeWaveFile(ProjektInfo* arrangement, const std::string& path,
                                          const LargeWaveImportOptions& options) {
  LargeWaveImportResult result;
  // Anything but a virtual project counts as no arrangement, so the projects are then at most
  // shown, not placed on tracks.
  if (arrangement != nullptr && arrangement->pi_Kind != kProjektVirtual) arrangement = nullptr;
  MmioHandle src = MyOpen(path, kMmioRead, false);
  if (src == nullptr) return Fail(result, "The file " + path + " cannot be opened.");
  struct Closer {
    MmioHandle h;
    ~Closer() { MyClose(h); }
  } closer{src};

  WaveFormatInfo fmt;
  if (!ReadWaveFormatInfo(src, &fmt)) return Fail(result, "This is not a valid WAV-file!");
  if (const std::string why = WaveFormatProblem(fmt); !why.empty()) return Fail(result, why);
  SourceKind kind;
  int32_t bits = 0;
  switch (fmt.bitsPerSample) {
    case 8: kind = SourceKind::k8; bits = 8; break;
    case 16: kind = SourceKind::k16; bits = 16; break;
    // The project is told 32 bits because its samples are seen as float; the 24 bits live only in
    // the file.
    case 24: kind = SourceKind::k24; bits = 32; break;
    case 32: {
      // At 32 bits the width does not tell integers from float, so the format tag decides, or the
      // subformat of an extensible header. Whatever is not marked PCM is taken as float and copied
      // unchanged.
      const bool pcm = fmt.formatTag == 1 || (fmt.extensible && fmt.subFormatPcm);
      kind = pcm ? SourceKind::kInt32 : SourceKind::kFloat;
      bits = 32;
      break;
    }
    default:
      return Fail(result, "This file format is not supported. The file cannot be loaded !");
  }
  const int channels = fmt.channels;
  const int64_t frameSize = static_cast<int64_t>(fmt.bitsPerSample) * channels / 8;
  // The zero tests also protect the division by frameSize below.
  if (channels < 1 || channels > kMaxWaveChannels || frameSize == 0 || fmt.sampleRate == 0) {
    return Fail(result, "This file format is not supported. The file cannot be loaded !");
  }
  int64_t dataSize = 0;
  if (!FindWaveChunk(src, MakeFourCC("data"), &dataSize, false)) {
    return Fail(result, "WAV-file has no Data-Chunk !");
  }
  // The chunk search leaves the position on the first sample byte. It is taken at once, as all
  // later reads are addressed from it.
  int64_t dataPos = GetFilePosition64(src);
  // A size of 0 is left by writers that never came back to fill it in: the
  // data runs to the end of the file, as every other open path reads it.
  if (dataSize == 0) dataSize = MmioLength(src) - dataPos;
  // A damaged size field must not send the copy past the end of the file.
  dataSize = std::min(dataSize, MmioLength(src) - dataPos);
  // A partial frame at the end is dropped: 1003 bytes at 4 bytes per frame give 250 frames.
  const int64_t frames = std::max<int64_t>(0, dataSize / frameSize);
  const int outputs = channels == 2 ? 1 : channels;
  const int unit = fmt.bitsPerSample / 8;                // bytes per value in the file
  const int outUnit = unit * (channels == 2 ? 2 : 1);    // bytes per output frame in the file
  // Width of one value as handed to the project. For 24-bit stereo, outUnit is 6 but memFrame is
  // 8, so the two must not be mixed up when sizing buffers or computing offsets.
  const int memWidth = kind == SourceKind::k8 ? 1 : kind == SourceKind::k16 ? 2 : 4;
  const int memFrame = memWidth * (channels == 2 ? 2 : 1);
  // A 24-bit source stays 24 bits on disk: its outputs are 24-bit files read
  // and written through the import reader, which shows them as float.
  const bool keep24 = kind == SourceKind::k24;
  const int diskFrame = keep24 ? 3 * (channels == 2 ? 2 : 1) : memFrame;

  // Target: the given one, else the user's choice, starting in the folder
  // remembered for this import. With an arrangement only its first import
  // asks; later ones take the proposed name.
  constexpr int kFolderKindLargeImport = 19;
  bool ask = arrangement == nullptr || !(arrangement->pi_StateFlags & kPiStateLargeImportAsked);
  std::string folder, base;
  // Repeats only when the disk space check asks for another place and the target was not given by
  // the caller; with a given target the same answer would come back, so that case ends as a
  // cancel.
  for (;;) {
    std::string target = options.target;
    if (target.empty()) {
      folder = periphery::GetDefaultFolder(kFolderKindLargeImport, arrangement);
      if (folder.empty() || !platform::FolderExists(folder)) folder = GetPathFolderOrCurrent(path);
      std::string name = GetPathFileName(path);
      MakeUniqueProjektName(nullptr, name, folder, ".wav", true);
      target = folder + name;
      if (ask) {
        std::string chosen;
        if (ShowFileDialog(1089, folder, name, "", 21265, 1, nullptr, &chosen) == 0) {
          result.status = -1;
          return result;
        }
        target = chosen.empty() ? folder + name : chosen;
        if (arrangement != nullptr) arrangement->pi_StateFlags |= kPiStateLargeImportAsked;
      }
      periphery::SetDefaultFolder(kFolderKindLargeImport, arrangement, GetPathFolderOrCurrent(target));
    }
    folder = GetPathFolderOrCurrent(target);
    base = DropExtension(GetPathFileName(target));
    // Characters that Windows does not allow in file names become underscores: "a:b" turns into
    // "a_b".
    for (char& c : base) {
      if (std::strchr("\\*\"/?:<>|", c) != nullptr) c = '_';
    }
    // Widened before multiplying, since long files pass 32 bits: 200000000 frames of six 24-bit
    // channels need 200000000 * 3 * 6 = 3600000000 bytes.
    const uint64_t need = static_cast<uint64_t>(frames) * static_cast<uint64_t>(diskFrame) *
                          static_cast<uint64_t>(outputs);
    const int space = CheckDiskSpaceForProjekt(folder, static_cast<int64_t>(need));
    if (space == 0) {
      result.status = -1;
      return result;
    }
    if (space == 2 && options.target.empty()) {
      ask = true;  // another place, chosen by the user
      continue;
    }
    if (space == 2) {
      result.status = -1;
      return result;
    }
    break;
  }

  // The output names. Every one that names an existing file is asked about
  // before anything is made, not only the first: the others would otherwise
  // be overwritten without a word.
  std::vector<std::string> titles;
  for (int i = 0; i < outputs; ++i) {
    std::string title = base;
    if (outputs > 1) {
      char num[8];
      // Numbers start at 1, so base "mix" with six channels gives "mix01" to "mix06".
      std::snprintf(num, sizeof num, "%02d", (i + 1) % 100);
      title += num;
    }
    // Writing to the source's own name would destroy it while it is still being read. Case is
    // ignored because Windows treats names differing only in case as the same file.
    if (SameIgnoringCase(folder + title + ".wav", path)) title += "_import";
    const std::string file = folder + title + ".wav";
    // A new-project request for the file of an open project hands back that
    // project: the copy would overwrite its samples, and the clean-up after
    // a failed copy would delete its files.
    if (FindProjekt(nullptr, 1, 0, file.c_str()) != nullptr) {
      return Fail(result, "The project\n" + file + "\nis open. Close it before importing into it.");
    }
    if (platform::FileExists(file)) {
      if (TwoReqTexts(AlreadyExistsText(file).c_str(), OverwriteCaption().c_str(), CancelCaption().c_str(), nullptr, 0) ==
          0) {
        result.status = -1;
        return result;
      }
    }
    titles.push_back(title);
  }

  // Make the projects; on any failure nothing is left behind.
  auto dropAll = [&]() {
    for (ProjektInfo* p : result.projects) {
      // Their files hold nothing of the user's yet.
      MarkProjektFilesTemporary(p);
      CloseProjektAndFiles(p);
    }
    // Emptied so that the result returned afterwards does not point to closed projects.
    result.projects.clear();
  };
  for (int i = 0; i < outputs; ++i) {
    NewProjectRequest req;
    req.kind = kProjektWave;
    req.length = frames;
    req.bits = bits;
    req.rate = static_cast<int32_t>(fmt.sampleRate);
    req.flags = channels == 2 ? 0xA2 : 0x62;
    req.channels = 1;
    req.folder = folder;
    req.name = titles[static_cast<size_t>(i)] + ".wav";
    req.tempo = 120.0;
    req.ticksPerQuarter = 384;
    req.show = 0;
    SampleDataReader* reader = nullptr;
    const std::string file = folder + req.name;
    if (keep24) {
      ImportReaderInfo info;
      // Order for 24 bits: create the file, open a reader on it, then request a project over that
      // existing file. The later steps rely on the header written here.
      if (!CreateEmptyWaveFile(file, 24, channels == 2 ? 2 : 1, req.rate)) {
        dropAll();
        return Fail(result, "The file " + file + " cannot be created.");
      }
      RegisterCreatedFile(file, false);
      if (!OpenImportReader(file, &reader, &info)) {
        // The clean-up reaches only projects already in the list, so the file of the output being
        // made has to be deleted separately.
        DeleteCreatedFile(file, false);
        dropAll();
        return Fail(result, "The file " + file + " cannot be opened.");
      }
      // Data through a reader, extended header, an existing file, on disk.
      req.flags = (req.flags & ~kSiRam) | kSiReader | kSiExtendedHeader | kSiOpenExisting | kSiDisk;
      req.reader = reader;
      req.readerKind = 0;
      req.sourceFile = file;
    }
    ProjektInfo* p = SendNewProjectCommand(&req);
    GlobalNewProjekt = nullptr;
    GlobalNewProjektResult = nullptr;
    // The project's sample holds its own reference.
    if (reader != nullptr) reader->Release();
    if (p == nullptr) {
      if (keep24) DeleteCreatedFile(file, false);
      dropAll();
      return Fail(result, "A new project cannot be opened.");
    }
    result.projects.push_back(p);
    // Pages the new project filled would otherwise stay cached, and a late
    // write of them would cover the copied data.
    WriteAllPagesForProjekt(p);
    FreeAllPagesForProjekt(p);
  }

  // Copy in blocks of 128 KiB per output.
  const int64_t block = std::max<int64_t>(1, 131072 / outUnit);
  std::vector<uint8_t> in, gathered, out;
  try {
    in.resize(static_cast<size_t>(block * frameSize));
    gathered.resize(static_cast<size_t>(block * outUnit));
    out.resize(static_cast<size_t>(block * memFrame));
  } catch (const std::bad_alloc&) {
    // Empty projects must not be left behind as if they held the file.
    dropAll();
    return Fail(result, "Not enough memory for the import.");
  }
  // Set before the loop, which stops once an abort check leaves it 0. The same flag later tells a
  // cancelled copy from a finished one.
  ProcessRunFlag.store(1);
  bool ok = true;
  {
  // The enclosing braces end this scope together with the progress display, before headers and
  // peaks are written.
  AbortAllowedScope escAllowed;
  StartProgress(0, frames, 21305, 0, 0, 0);
  for (int64_t done = 0; done < frames && ok;) {
    if (AbortQuestionOpen.load() == 0) CheckUserAbortSimple();
    if (ProcessRunFlag.load() == 0) break;
    // The last block may be shorter: 100000 frames in blocks of 32768 end with one of 1696.
    const int64_t n = std::min(block, frames - done);
    // The data size was already limited to the file's length, so a short read is a real error and
    // not the normal end.
    if (MmioReadAt(src, in.data(), n * frameSize, dataPos + done * frameSize) != n * frameSize) {
      ok = false;
      break;
    }
    for (int o = 0; o < outputs && ok; ++o) {
      // Each output starts at its own offset within the frame and then steps by whole frames. With
      // six 16-bit channels, output 2 takes bytes 4-5, then 16-17, and so on.
      const uint8_t* from = in.data() + static_cast<size_t>(o) * outUnit;
      for (int64_t f = 0; f < n; ++f) {
        std::memcpy(gathered.data() + f * outUnit, from + f * frameSize, static_cast<size_t>(outUnit));
      }
      const int64_t values = n * (channels == 2 ? 2 : 1);
      switch (kind) {
        case SourceKind::k8:
          std::memcpy(out.data(), gathered.data(), static_cast<size_t>(values));
          FlipSign8(out.data(), static_cast<size_t>(values));  // files hold unsigned bytes
          break;
        case SourceKind::k16:
        case SourceKind::kFloat:
          std::memcpy(out.data(), gathered.data(), static_cast<size_t>(values * unit));
          break;
        case SourceKind::k24:
          Packed24ToFloat(gathered.data(), reinterpret_cast<float*>(out.data()),
                          static_cast<size_t>(values), true);
          break;
        case SourceKind::kInt32:
          // The conversion works in place, so the integers are first copied to the output buffer.
          std::memcpy(out.data(), gathered.data(), static_cast<size_t>(values * 4));
          Int32ToFloat(out.data(), static_cast<size_t>(values));
          break;
      }
      SampleInfo* s = GetProjektSample(result.projects[static_cast<size_t>(o)], 0);
      // The offset is in memory widths, even where the file is narrower: frame 1000 of 24-bit
      // stereo is written at 8000, not 6000.
      ok = WriteSampleValues(s, done * memFrame, out.data(), n * memFrame);
    }
    done += n;
    SetProgress(done, true);
  }
  EndProgress();
  }
  if (!ok) {
    dropAll();
    return Fail(result, "Reading or writing the audio data failed.");
  }
  // A cancel is not treated as a failure. The projects keep their full length with the part copied
  // so far, still get headers and peaks, and stay in the result, but they are neither placed nor
  // shown.
  const bool cancelled = ProcessRunFlag.load() == 0;
  for (ProjektInfo* p : result.projects) {
    WriteAllPagesForProjekt(p);
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
      UpdateSampleFileHeader(s, p, -1);
    }
    BuildAllPeaks(p, 0, p->pi_Length);
    // Cleared only once the peaks have been built over the whole length.
    p->pi_Flags &= ~kPiOverviewInvalid;
    QuickSaveHDProjekt(p);
  }
  if (cancelled) {
    result.status = -1;
    return result;
  }
  if (arrangement != nullptr) {
    const int32_t first = GetRangeTrack(arrangement);
    // One id for all outputs, so the channels of one file form a group; with 0 the objects stay
    // ungrouped.
    uint16_t group = GetUnusedGroupId();
    for (size_t k = 0; k < result.projects.size(); ++k) {
      ProjektInfo* p = result.projects[k];
      // The insert call is not given the project, so it is made active first, with its range
      // covering the full length. Output k goes to track first + k: starting at track 3, six
      // channels fill tracks 3 to 8.
      p->pi_RangeInfo.ri_Left = 0;
      p->pi_RangeInfo.ri_Right = p->pi_Length;
      SetActiveProject(p);
      SampleInfo* track = nullptr;
      PlayListEntry* o = InsertNewObjectAddTracks(arrangement, arrangement->pi_RangeInfo.ri_Left,
                                                  first + static_cast<int32_t>(k), 0, 0, 0, "", 0,
                                                  1, &track);
      if (o != nullptr && group != 0) o->ple_Group = group;
    }
  } else if (options.present) {
    // Opened from the open command: each project is shown as the user works
    // with wave files, as a wave project or wrapped in an arrangement.
    for (ProjektInfo* p : result.projects) {
      // Projects that read through a reader, as the 24-bit ones do, are wrapped in an arrangement
      // even when the user prefers wave projects.
      if (periphery::IsWaveProjektModeOption() && !(p->pi_FileFlags & kSiReader)) {
        ShowProjektWindow(p, 1);
      } else {
        periphery::BuildVipFromWaveProjekt(p, false);
      }
    }
  }
  result.status = 1;
  return result;
}

// Stores everything between the data chunk and the end of the RIFF form as one block, without
// parsing it. Returns 0 when the sample, page access, handle or RIFF/WAVE header is missing; 1
// does not promise that a block was stored.
int ImportCustomWaveChunks(SampleInfo* sample, MmioHandle handle) {
  if (sample == nullptr || sample->si_Extension == nullptr) return 0;
  SampleFileInfo* fi = sample->si_Extension;
  // The old block goes first, so that an early return leaves none instead of one from an earlier
  // read.
  if (fi->sfi_ExtraChunks != nullptr) {
    MyGlobalFreeMemPtr(fi->sfi_ExtraChunks, fi->sfi_ExtraChunkSize, mem::kWorkBuffer);
    fi->sfi_ExtraChunks = nullptr;
    fi->sfi_ExtraChunkSize = 0;
  }
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  MmioHandle h = handle != nullptr ? handle : fi->sfi_Handle;
  if (h == nullptr) return 0;
  uint8_t form[12];
  if (MmioReadAt(h, form, 12, 0) != 12 || std::memcmp(form, "RIFF", 4) != 0 ||
      std::memcmp(form + 8, "WAVE", 4) != 0) {
    return 0;
  }
  // The RIFF size leaves out its own first 8 bytes: a field of 1100 means an end at 1108. The file
  // length caps it in case the field is too large.
  const int64_t formEnd = std::min<int64_t>(
      8 + static_cast<int64_t>(form[4] | form[5] << 8 | form[6] << 16 |
                               static_cast<uint32_t>(form[7]) << 24),
      MmioLength(h));
  int64_t dataSize = 0;
  if (!FindWaveChunk(h, MakeFourCC("data"), &dataSize, false)) return 1;
  // Chunks are padded to even length: 1001 data bytes from position 44 end at 1046, which leaves
  // 62 bytes of a form ending at 1108.
  const int64_t dataEnd = GetFilePosition64(h) + dataSize + (dataSize & 1);
  const int64_t rest = formEnd - dataEnd;
  if (rest > 0 && rest < kCustomChunkLimit) {
    auto* block = static_cast<uint8_t*>(MyGlobalAllocMemPtr(rest, mem::kWorkBuffer));
    if (block == nullptr) return 1;
    if (MmioReadAt(h, block, rest, dataEnd) != rest) {
      // The block is attached only after a full read, so the sample never holds a partly filled
      // one.
      MyGlobalFreeMemPtr(block, rest, mem::kWorkBuffer);
      return 1;
    }
    fi->sfi_ExtraChunks = block;
    fi->sfi_ExtraChunkSize = static_cast<int32_t>(rest);
  }
  return 1;
}

// Pairs the samples of both projects by position and stops at the shorter list. A target sample
// whose partner has no chunks keeps its own. Each side gets a separate block, because each frees
// its own.
void CopyCustomWaveChunks(ProjektInfo* from, ProjektInfo* to) {
  if (from == nullptr || to == nullptr || from->pi_Kind != kProjektWave ||
      to->pi_Kind != kProjektWave) {
    return;
  }
  SampleInfo* a = ListFirstAs<SampleInfo>(&from->pi_Samples);
  SampleInfo* b = ListFirstAs<SampleInfo>(&to->pi_Samples);
  for (; a && b; a = ListNextAs(a), b = ListNextAs(b)) {
    SampleFileInfo* fa = a->si_Extension;
    SampleFileInfo* fb = b->si_Extension;
    if (fa == nullptr || fb == nullptr || fa->sfi_ExtraChunks == nullptr ||
        fa->sfi_ExtraChunkSize <= 0) {
      continue;
    }
    if (fb->sfi_ExtraChunks != nullptr) {
      MyGlobalFreeMemPtr(fb->sfi_ExtraChunks, fb->sfi_ExtraChunkSize, mem::kWorkBuffer);
    }
    fb->sfi_ExtraChunks =
        static_cast<uint8_t*>(MyGlobalAllocMemPtr(fa->sfi_ExtraChunkSize, mem::kWorkBuffer));
    // The size follows the allocation, so a failed one leaves null with 0 and not a size without
    // memory.
    fb->sfi_ExtraChunkSize = fb->sfi_ExtraChunks ? fa->sfi_ExtraChunkSize : 0;
    if (fb->sfi_ExtraChunks) {
      std::memcpy(fb->sfi_ExtraChunks, fa->sfi_ExtraChunks,
                  static_cast<size_t>(fa->sfi_ExtraChunkSize));
    }
  }
}

}  // namespace rx
