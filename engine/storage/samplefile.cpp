/*
 * Maps byte positions in a sample's data to wave files on disk and moves the data. Each file holds
 * up to LargeWaveMaxPartBytes; what lies beyond goes on in numbered part files, while part 0 is
 * the sample's own file. LargeWaveInit sets up part 0, LargeWaveAddParts opens or creates the
 * others, and LargeWaveGetHandle turns a position into a handle and file offset for the loops in
 * ReadSampleData and WriteSampleData. MovePosition sits on top of these. Samples with a reader
 * pass by the files. The shared state is the sample's SampleFileInfo, whose handles are used for
 * transfers under the page lock.
 */
#include "engine/storage/samplefile.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/services/storage_diskcache.h"
#include "engine/storage/filenames.h"
#include "engine/storage/samples.h"
#include "engine/storage/storage_reader.h"
#include "engine/core/runtime.h"
#include "platform/audio/wave_file.h"

namespace rx {

namespace {

// Stores the low byte first whatever the host's byte order, as RIFF files require.
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
// Uses the byte order of Le32, so Fourcc("data") equals the id that Le32 reads from a file.
constexpr uint32_t Fourcc(const char* s) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

// 12 bytes of form header, 24 of a "fmt " chunk with a 16-byte body, and 8 of the data chunk's
// header.
constexpr int64_t kWaveHeaderBytes = 44;

// si_Size counts values over all channels, not frames. One second of 16-bit stereo at 44100 is
// 88200 values, or 176400 bytes at a file width of 2.
int64_t SampleDataBytes(const SampleInfo* s) { return s->si_Size * s->si_FileWidth; }

// Writes `count` bytes at a file offset through the handle; the bytes written.
int64_t WriteAt(MmioHandle h, const void* buffer, int64_t count, int64_t offset, bool report,
                const char* name) {
  // A seek that ends elsewhere gives -1 before anything is written, which the transfer loop takes
  // as the end.
  if (MySeek(h, offset, 1) != offset) return -1;
  return MyWrite(h, buffer, count, name != nullptr ? name : "", report);
}

int64_t ReadAt(MmioHandle h, void* buffer, int64_t count, int64_t offset) {
  if (MySeek(h, offset, 1) != offset) return -1;
  return ReadRaw(h, buffer, count);
}

// Part n's data header, written for `dataBytes` of data.
bool WritePartHeader(SampleInfo* sample, LargeWavePart* part, int64_t dataBytes) {
  int64_t offset = 0;
  return WriteWaveHeaderFor(sample, part->handle, dataBytes, &offset, &part->riff, &part->fmt,
                            &part->data) != 0;
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The "data" chunk of a part file as its header says, wherever other
// chunks put it; false when the file is no WAVE file with a data chunk.
bool ReadPartHeader(MmioHandle h, RiffChunkRecord* riff, RiffChunkRecord* data) {
  uint8_t head[12];
  if (MmioReadAt(h, head, 12, 0) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return false;
  }
  *riff = {Le32(head), Le32(head + 4), Le32(head + 8), 8, 0};
  const int64_t end = MmioLength(h);
  int64_t pos = 12;
  // Only a whole 8-byte chunk header is worth reading; fewer bytes at the end of the file end the
  // walk.
  while (pos + 8 <= end) {
    uint8_t ck[8];
    if (MmioReadAt(h, ck, 8, pos) != 8) return false;
    const uint32_t size = Le32(ck + 4);
    if (std::memcmp(ck, "data", 4) == 0) {
      *data = {Le32(ck), size, 0, pos + 8, 0};
      return true;
    }
    // A chunk of odd size is followed by a pad byte its size does not count: 5 bytes in a chunk at
    // 12 put the next at 12 + 8 + 5 + 1 = 26. The sum is made in 64 bits so that a size near 4 GB
    // does not wrap.
    pos += 8 + static_cast<int64_t>(size) + (size & 1);
  }
  return false;
}

// Where part n's data starts in its file (our own parts: after 44 bytes).
int64_t PartDataOffset(const LargeWavePart* part) {
  // An offset of 0 means that no header of this part has been read or written yet.
  return part->data.dataOffset > 0 ? part->data.dataOffset : kWaveHeaderBytes;
}

// The data bytes that part n holds of a sample of `total` data bytes.
int64_t PartDataBytes(int n, int64_t total) {
  // With a total of 2.5 times the limit, parts 0 and 1 hold the full limit, part 2 half of it and
  // part 3 nothing.
  const int64_t start = static_cast<int64_t>(n) * LargeWaveMaxPartBytes;
  if (total <= start) return 0;
  return std::min(LargeWaveMaxPartBytes, total - start);
}

}  // namespace

// Leaves the handle's position at the start of the file, whatever it was before. A file of fewer
// than 4 bytes is no RIFF file.
bool IsRiffFile(MmioHandle handle) {
  uint8_t id[4] = {0, 0, 0, 0};
  const int64_t n = MmioReadAt(handle, id, 4, 0);
  MySeek(handle, 0, 1);
  return n == 4 && std::memcmp(id, "RIFF", 4) == 0;
}

// Missing values are replaced so that the header stays usable: no channels count as 1, no file
// width as 2 bytes. Stereo with a width of 3 at 48000 gives a block of 6 bytes and 288000 bytes
// per second.
audio::WaveFormat SampleWaveFormat(const SampleInfo* sample) {
  audio::WaveFormat f;
  const uint16_t channels = static_cast<uint16_t>(sample->si_Channels > 0 ? sample->si_Channels : 1);
  const int32_t fw = sample->si_FileWidth > 0 ? sample->si_FileWidth : 2;
  // Float needs both 32 bits and 4 bytes in the file; every other combination is written as PCM.
  f.tag = sample->si_Bits == 32 && fw == 4 ? audio::kWaveTagFloat : audio::kWaveTagPcm;
  f.channels = channels;
  f.sampleRate = static_cast<uint32_t>(sample->si_Rate);
  f.avgBytesPerSec = static_cast<uint32_t>(channels) * static_cast<uint32_t>(sample->si_Rate) * static_cast<uint32_t>(fw);
  f.blockAlign = static_cast<uint16_t>(channels * fw);
  f.bitsPerSample = static_cast<uint16_t>(sample->si_Bits);
  return f;
}

// The header's length depends on the format, so one is built with a data size of 0 just to be
// measured.
int64_t OwnWaveHeaderBytes(const SampleInfo* sample) {
  if (sample == nullptr) return kWaveHeaderBytes;
  return static_cast<int64_t>(audio::WaveFileHeader(SampleWaveFormat(sample), 0).size());
}

// Writes over the start of the file and leaves the data behind the header alone, so it can be
// called again whenever the length changes. The records and dataOffset, each optional, are filled
// only after the header has been written; 0 leaves them as they were.
int WriteWaveHeaderFor(SampleInfo* sample, MmioHandle handle, int64_t dataBytes,
                       int64_t* dataOffset, RiffChunkRecord* riff, RiffChunkRecord* fmt,
                       RiffChunkRecord* data) {
  if (sample == nullptr || handle == nullptr) return 0;
  const audio::WaveFormat format = SampleWaveFormat(sample);
  // Built without data first, because the header's length is needed to limit the data size below.
  std::vector<uint8_t> h = audio::WaveFileHeader(format, 0);
  const int64_t headerBytes = static_cast<int64_t>(h.size());
  // The RIFF size field has 32 bits and must also cover the header, so a longer length is stored
  // as the limit: with 44 header bytes that is 4294967251.
  const uint32_t size32 = static_cast<uint32_t>(std::min<int64_t>(dataBytes, 0xFFFFFFFFLL - headerBytes));
  // An odd data chunk is followed by a pad byte, which the form counts; a
  // file that already holds it (sox writes one) keeps its own RIFF size.
  const uint32_t pad = (size32 & 1) != 0 && size32 < 0xFFFFFFFFu - headerBytes &&
                               MmioLength(handle) >= headerBytes + size32 + 1
                           ? 1
                           : 0;
  h = audio::WaveFileHeader(format, size32);
  // The form's size leaves out its own first 8 bytes. A 44-byte header with 1001 data bytes and a
  // pad byte in the file gives 36 + 1001 + 1 = 1038.
  const uint32_t riffSize = static_cast<uint32_t>(headerBytes - 8) + size32 + pad;
  PutU32(h.data() + 4, riffSize);
  if (MmioWriteAt(handle, h.data(), headerBytes, 0) != headerBytes) return 0;
  // The size of the "fmt " body is taken from the finished header; its low two bytes are enough.
  // The body itself starts at 20.
  const uint32_t fmtBytes = static_cast<uint32_t>(h[16]) | static_cast<uint32_t>(h[17]) << 8;
  if (riff) *riff = {Fourcc("RIFF"), riffSize, Fourcc("WAVE"), 8, 0};
  if (fmt) *fmt = {Fourcc("fmt "), fmtBytes, 0, 20, 0};
  if (data) *data = {Fourcc("data"), size32, 0, headerBytes, 0};
  if (dataOffset) *dataOffset = headerBytes;
  return 1;
}

// ---- split large wave files ----------------------------------------------------

std::string LargeWavePartName(const std::string& firstName, int part) {
  // The first file's extension chooses the pattern. Part 3 of "x.wav" is "x.W03", of "x.WA0" it is
  // "x.W30" and of "x.WA1" it is "x.W31".
  const std::string ext = GetPathExtension(firstName);
  char buf[16];
  if (::strcasecmp(ext.c_str(), ".WA0") == 0) {
    std::snprintf(buf, sizeof buf, ".W%01d0", part);
  } else if (::strcasecmp(ext.c_str(), ".WA1") == 0) {
    std::snprintf(buf, sizeof buf, ".W%01d1", part);
  } else {
    std::snprintf(buf, sizeof buf, ".W%02d", part);
  }
  std::string name = firstName;
  ChangeFileExtension(name, buf, true);
  return name;
}

// Goes by names alone, so the sample need not be open. The sizes include the headers, a missing
// first file counts as 0, and the first missing or empty part ends the sum.
int64_t SampleFileBytesOnDisk(const std::string& firstName) {
  int64_t total = std::max<int64_t>(0, GetFileSize64(firstName));
  for (int n = 1; n <= kLargeWaveMaxParts; ++n) {
    const int64_t part = GetFileSize64(LargeWavePartName(firstName, n));
    if (part <= 0) break;
    total += part;
  }
  return total;
}

// A position exactly at the limit already belongs to part 1. -1 for a position behind the last
// part known to the sample; no part is opened here.
int LargeWavePartForPosition(const SampleInfo* sample, int64_t position) {
  if (sample == nullptr || sample->si_Extension == nullptr || position < 0) return -1;
  const int n = static_cast<int>(position / LargeWaveMaxPartBytes);
  return n <= sample->si_Extension->sfi_Parts ? n : -1;
}

// Changes both arguments: the count is cut at the end of the part and the position becomes
// relative to the part's data. For 30 bytes starting 10 before the limit, the answer is part 0
// with a count of 10; the caller asks again for the other 20. An unsplit sample gives 0 and leaves
// both as they are.
int FindFileSegment(const SampleInfo* sample, int64_t* position, int64_t* count) {
  if (sample == nullptr || position == nullptr || count == nullptr) return -1;
  const SampleFileInfo* fi = sample->si_Extension;
  if (fi == nullptr || fi->sfi_Parts <= 0) return 0;
  const int k = LargeWavePartForPosition(sample, *position);
  if (k < 0) return -1;
  const int64_t partStart = static_cast<int64_t>(k) * LargeWaveMaxPartBytes;
  const int64_t partEnd = partStart + LargeWaveMaxPartBytes;
  *count = std::min(*count, partEnd - *position);
  *position -= partStart;
  return k;
}

// Opens every part from 1 up to the one that holds `position`, so the numbering has no gaps; parts
// already open are left alone. With `create`, each part opened here gets a fresh header. On
// failure it returns 0 at once, and the parts opened before stay open and counted.
int LargeWaveAddParts(SampleInfo* sample, int64_t position, bool create, bool setLength) {
  SampleFileInfo* fi = sample != nullptr ? sample->si_Extension : nullptr;
  if (fi == nullptr) return 0;
  const int needed = static_cast<int>(position / LargeWaveMaxPartBytes);
  if (needed > kLargeWaveMaxParts) return 0;
  // While a sample grows, si_Size may still be behind the position being written; the larger value
  // keeps the header of the last part from being sized too small for it.
  const int64_t total = std::max(SampleDataBytes(sample), position + 1);
  for (int n = 1; n <= needed; ++n) {
    LargeWavePart* part = &fi->sfi_Part[n];
    if (part->handle == nullptr) {
      part->dataStart = static_cast<int64_t>(n) * LargeWaveMaxPartBytes;
      part->dataEnd = part->dataStart + (part->length > 0 ? part->length : LargeWaveMaxPartBytes);
      const std::string name = LargeWavePartName(fi->sfi_Name, n);
      const std::string ext = GetPathExtension(name);
      std::snprintf(part->extension, sizeof part->extension, "%s", ext.c_str());
      const bool exists = FileExists(name);
      part->handle = MyOpen(name, kMmioReadWrite | ((create && !exists) ? kMmioCreate : kMmioWriteOnDemand), true);
      if (part->handle == nullptr) return 0;
      const int64_t bytes = PartDataBytes(n, total);
      // Without `create`, a part that is already a RIFF file keeps its own header, since its data
      // may start elsewhere than ours would.
      if (create || !IsRiffFile(part->handle)) {
        if (!WritePartHeader(sample, part, bytes)) return 0;
      } else if (!ReadPartHeader(part->handle, &part->riff, &part->data)) {
        // Writing at a guessed offset would overwrite the part's own chunks.
        MyClose(part->handle);
        part->handle = nullptr;
        return 0;
      }
      // Without setLength the file is not stretched beforehand and grows as data is written, which
      // is how LargeWaveGetHandle asks for a new part.
      if (create && setLength) {
        SetFileLength(&part->handle, PartDataOffset(part) + bytes, 0, name, true);
      }
    }
    if (fi->sfi_Parts < n) fi->sfi_Parts = n;
  }
  // Marks the sample as split; LargeWaveSetDataLength takes the bit away when one file is enough
  // again.
  if (fi->sfi_Parts > 0) sample->si_Flags |= 0x4000;
  return 1;
}

// Needs sfi_Handle to be set already, as part 0 only copies it. Data of exactly the limit still
// fits the first file; one byte more needs part 1, hence the position dataBytes - 1 for the last
// byte.
int LargeWaveInit(SampleInfo* sample, int64_t dataBytes, bool create) {
  SampleFileInfo* fi = sample != nullptr ? sample->si_Extension : nullptr;
  if (fi == nullptr) return 0;
  fi->sfi_Part[0].handle = fi->sfi_Handle;
  fi->sfi_Part[0].dataStart = 0;
  fi->sfi_Part[0].dataEnd = LargeWaveMaxPartBytes;
  fi->sfi_DataSizeLimit = LargeWaveMaxPartBytes;
  if (dataBytes > LargeWaveMaxPartBytes) {
    return LargeWaveAddParts(sample, dataBytes - 1, create, create);
  }
  return 1;
}

// bytesLeft is the room up to the part's limit, not up to the end of the data, so callers take the
// smaller of it and their own count. `extension` points into the part's record and holds only
// while that part stays open. With data at 44, a position 100 bytes behind the limit gives part 1
// and file offset 144.
MmioHandle LargeWaveGetHandle(SampleInfo* sample, int64_t position, int64_t* bytesLeft, bool grow,
                              const char** extension, int64_t* fileOffset) {
  SampleFileInfo* fi = sample != nullptr ? sample->si_Extension : nullptr;
  if (fi == nullptr || position < 0) return nullptr;
  int n = static_cast<int>(position / LargeWaveMaxPartBytes);
  // With `grow` a missing part is created; without it the answer is null, so a read never makes a
  // file.
  if (n > fi->sfi_Parts || (n > 0 && fi->sfi_Part[n].handle == nullptr)) {
    if (!grow || !LargeWaveAddParts(sample, position, true, false)) return nullptr;
  }
  const int64_t partStart = static_cast<int64_t>(n) * LargeWaveMaxPartBytes;
  if (bytesLeft) *bytesLeft = partStart + LargeWaveMaxPartBytes - position;
  if (n == 0) {
    if (extension) *extension = "";
    if (fileOffset) *fileOffset = fi->sfi_DataOffset + position;
    return fi->sfi_Handle;
  }
  LargeWavePart* part = &fi->sfi_Part[n];
  if (extension) *extension = part->extension;
  if (fileOffset) *fileOffset = PartDataOffset(part) + (position - partStart);
  return part->handle;
}

// Part 0 stays open, because its handle is the sample's own. The cache pages are let go first,
// while the part handles are still open. The count is 0 afterwards, so a caller that needs it must
// keep it beforehand.
void LargeWaveCloseParts(SampleInfo* sample) {
  SampleFileInfo* fi = sample != nullptr ? sample->si_Extension : nullptr;
  if (fi == nullptr) return;
  ReleaseSampleCachePages(sample);
  for (int n = 1; n <= kLargeWaveMaxParts; ++n) {
    if (fi->sfi_Part[n].handle != nullptr) MyClose(fi->sfi_Part[n].handle);
    fi->sfi_Part[n] = LargeWavePart{};
  }
  fi->sfi_Parts = 0;
}

// Cuts or extends the files to newLength data bytes, headers not counted; si_Size is left to the
// caller. The page lock is held because handles are closed and replaced on the way. If one file
// does not get its length, the others are still set and the result is 0.
int LargeWaveSetDataLength(SampleInfo* sample, int64_t newLength) {
  SampleFileInfo* fi = sample != nullptr ? sample->si_Extension : nullptr;
  if (fi == nullptr || newLength < 0) return 0;
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  // Counted from the last byte: a length of exactly the limit needs part 0 alone, one byte more
  // needs part 1.
  const int lastNeeded = newLength > 0 ? static_cast<int>((newLength - 1) / LargeWaveMaxPartBytes) : 0;
  if (lastNeeded > kLargeWaveMaxParts) return 0;
  int ok = 1;
  // Parts wholly behind the new end go.
  for (int n = fi->sfi_Parts; n > lastNeeded; --n) {
    LargeWavePart* part = &fi->sfi_Part[n];
    if (part->handle != nullptr) MyClose(part->handle);
    MyDeleteFile(LargeWavePartName(fi->sfi_Name, n), false, false);
    *part = LargeWavePart{};
    fi->sfi_Parts = n - 1;
  }
  if (fi->sfi_Parts == 0 && lastNeeded == 0) {
    sample->si_Flags &= ~0x4000u;
    const int64_t len = fi->sfi_DataOffset + newLength;
    if (SetFileLength(&fi->sfi_Handle, len, 0, fi->sfi_Name, true) != len) ok = 0;
    // SetFileLength is given the address of the handle, so part 0's copy is taken anew after it.
    fi->sfi_Part[0].handle = fi->sfi_Handle;
    return ok;
  }
  if (lastNeeded > fi->sfi_Parts && !LargeWaveAddParts(sample, newLength - 1, true, false)) {
    return 0;
  }
  // Part 0 and every full part get their full size, the last its rest.
  for (int n = 0; n <= lastNeeded; ++n) {
    const int64_t bytes = PartDataBytes(n, newLength);
    if (n == 0) {
      const int64_t len = fi->sfi_DataOffset + bytes;
      if (SetFileLength(&fi->sfi_Handle, len, 0, fi->sfi_Name, true) != len) ok = 0;
      fi->sfi_Part[0].handle = fi->sfi_Handle;
    } else {
      LargeWavePart* part = &fi->sfi_Part[n];
      const int64_t len = PartDataOffset(part) + bytes;
      if (SetFileLength(&part->handle, len, 0, LargeWavePartName(fi->sfi_Name, n), true) != len)
        ok = 0;
      part->length = bytes;
    }
  }
  return ok;
}

// Covers parts 1 and up; the first file's header is not written here. The sizes come from si_Size,
// so that must be final before the call. A part that fails does not keep the rest from being
// updated.
int LargeWaveUpdateHeaders(SampleInfo* sample, ProjektInfo* /*project*/) {
  SampleFileInfo* fi = sample != nullptr ? sample->si_Extension : nullptr;
  if (fi == nullptr) return 0;
  const int64_t total = SampleDataBytes(sample);
  int ok = 1;
  for (int n = 1; n <= fi->sfi_Parts; ++n) {
    LargeWavePart* part = &fi->sfi_Part[n];
    if (part->handle == nullptr) continue;
    const int64_t bytes = PartDataBytes(n, total);
    // Data that starts where our own header would end is taken as our layout, and the whole header
    // is written again.
    if (PartDataOffset(part) == OwnWaveHeaderBytes(sample)) {
      if (!WritePartHeader(sample, part, bytes)) ok = 0;
      continue;
    }
    // A part of another layout keeps its chunks; only the sizes change.
    uint8_t size[4];
    // The form's size is the file without its first 8 bytes: data at 100 with 1001 bytes gives 100
    // + 1001 + 1 - 8 = 1094. The data chunk's size stands in the 4 bytes before the data, the
    // form's at offset 4.
    const int64_t formSize = PartDataOffset(part) + bytes + (bytes & 1) - 8;
    PutU32(size, static_cast<uint32_t>(bytes));
    if (MmioWriteAt(part->handle, size, 4, PartDataOffset(part) - 4) != 4) ok = 0;
    PutU32(size, static_cast<uint32_t>(formSize));
    if (MmioWriteAt(part->handle, size, 4, 4) != 4) ok = 0;
  }
  return ok;
}

// Finds the sample's data length from the files on disk and grows or shrinks si_Size to it when
// there is more than one file. Returns the total in bytes, or -1 when the sample is no open wave
// file or cannot be adjusted.
int64_t RescanPartFiles(SampleInfo* sample) {
  SampleFileInfo* fi = sample != nullptr ? sample->si_Extension : nullptr;
  if (fi == nullptr || fi->sfi_Handle == nullptr || fi->sfi_Reader != nullptr || !(sample->si_Flags & kSiWaveFile)) {
    return -1;
  }
  int64_t first = fi->sfi_Data.cksize;
  // A data size of 0 in the header is replaced by what the file holds behind the data offset.
  if (first == 0) first = std::max<int64_t>(0, MmioLength(fi->sfi_Handle) - fi->sfi_DataOffset);
  first = std::min(first, LargeWaveMaxPartBytes);
  int64_t total = first;
  int files = 1;
  // Only a full file can have a successor, so the search does not start behind a short first file
  // and ends after the first short part.
  for (int n = 1; first == LargeWaveMaxPartBytes && n <= kLargeWaveMaxParts; ++n) {
    const std::string name = LargeWavePartName(fi->sfi_Name, n);
    if (!FileExists(name)) break;
    MmioHandle h = MyOpen(name, kMmioRead, false);
    if (h == nullptr) break;
    RiffChunkRecord riff{}, data{};
    // A part without a readable data chunk is measured by its length less the header we would
    // write.
    int64_t bytes = ReadPartHeader(h, &riff, &data) ? static_cast<int64_t>(data.cksize)
                                                    : MmioLength(h) - OwnWaveHeaderBytes(sample);
    MyClose(h);
    bytes = std::clamp<int64_t>(bytes, 0, LargeWaveMaxPartBytes);
    total += bytes;
    ++files;
    if (bytes < LargeWaveMaxPartBytes) break;
  }
  // A single file leaves the sample's size and flags untouched.
  if (files < 2) return total;
  sample->si_Flags |= 0x4000;
  const int64_t values = total / std::max(1, sample->si_FileWidth);
  if (values != sample->si_Size) {
    if (!SetSampleSize(sample, values, 0, 1) || !LargeWaveAddParts(sample, total - 1, false, false)) return -1;
  }
  return total;
}

// Renames parts 1 and up and stores the new name; the first file itself is not renamed here. The
// parts are closed for the renaming and opened again by LargeWaveInit. A failed rename makes the
// result 0 but does not stop the others.
int LargeWaveRenameParts(SampleInfo* sample, const std::string& oldName,
                         const std::string& newName) {
  SampleFileInfo* fi = sample != nullptr ? sample->si_Extension : nullptr;
  if (fi == nullptr) return 0;
  // Kept here because LargeWaveCloseParts sets the count to 0.
  const int parts = fi->sfi_Parts;
  LargeWaveCloseParts(sample);
  int ok = 1;
  for (int n = 1; n <= parts; ++n) {
    const RenameResult r =
        RenameFileAsk(LargeWavePartName(oldName, n), LargeWavePartName(newName, n), false, true);
    if (r != RenameResult::kRenamed && r != RenameResult::kCopied) ok = 0;
  }
  // Must come before LargeWaveInit, which forms the part names from it.
  std::snprintf(fi->sfi_Name, sizeof fi->sfi_Name, "%s", newName.c_str());
  // Bits are rounded up to whole bytes: 12 bits take 2, 24 bits take 3.
  const int64_t bytes = static_cast<int64_t>(sample->si_Bits + 7) / 8 * sample->si_Size;
  if (!LargeWaveInit(sample, bytes, false)) ok = 0;
  return ok;
}

// ---- sample data transfers ------------------------------------------------------------

namespace {

// The bytes of one frame of a sample read and written through its reader.
// Positions and counts are bytes of the sample's own frames (channels x
// width), while the reader moves frames of its own size; the two must be
// one size, or every frame after the first would land elsewhere. 0 (after
// reporting the fault) when they differ.
int64_t ReaderFrameBytes(const SampleInfo* sample, const SampleDataReader* reader) {
  // The width in memory counts here, not si_FileWidth, since the reader delivers frames as the
  // sample holds them.
  const int64_t unit = static_cast<int64_t>(sample->si_Channels > 0 ? sample->si_Channels : 1) * sample->si_Width;
  if (unit <= 0 || reader->FrameBytes() != unit) {
    RX_INTERNAL_FAILURE("Sample frame differs from its reader's frame");
    return 0;
  }
  return unit;
}

}  // namespace

// `position` counts data bytes from the start of the sample, without any header. The result may be
// less than `count`, so callers must compare the two; si_Size is not changed.
int64_t WriteSampleData(SampleInfo* sample, const void* buffer, int64_t position, int64_t count,
                        bool report, DiskCacheRequest* request) {
  if (sample == nullptr || sample->si_Extension == nullptr || count <= 0) return 0;
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  SampleFileInfo* fi = sample->si_Extension;
  if ((sample->si_Flags & kSiReader) && fi->sfi_Reader != nullptr) {
    const int64_t unit = ReaderFrameBytes(sample, fi->sfi_Reader);
    if (unit == 0) return 0;
    // Bytes become whole frames here; a remainder smaller than a frame is not written.
    const int64_t frames = fi->sfi_Reader->WriteFrames(position / unit, buffer, count / unit);
    if (frames > 0) fi->sfi_DataWritten = 1;
    return frames * unit;
  }
  const auto* src = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const int64_t pos = position + done;
    int64_t left = count - done;
    int64_t fileOffset = 0;
    const char* ext = "";
    MmioHandle h;
    // Also taken by an unsplit sample when the write crosses the limit. Of 30 bytes starting 10
    // before it, 10 go to part 0, and the next turn creates part 1 for the other 20.
    if (fi->sfi_Parts > 0 || pos + left > LargeWaveMaxPartBytes) {
      int64_t inPart = 0;
      h = LargeWaveGetHandle(sample, pos, &inPart, true, &ext, &fileOffset);
      left = std::min(left, inPart);
    } else {
      h = fi->sfi_Handle;
      fileOffset = fi->sfi_DataOffset + pos;
    }
    if (h == nullptr) break;
    const int64_t n = request != nullptr
                          ? request->Write(src + done, left, fileOffset, ext, h)
                          : WriteAt(h, src + done, left, fileOffset, report, MmioName(h).c_str());
    if (n <= 0) break;
    done += n;
    // A short transfer ends the loop instead of being tried again, and the caller sees the
    // shortfall in the result.
    if (n < left) break;
  }
  if (done > 0) fi->sfi_DataWritten = 1;
  return done;
}

// Bytes behind the end of the data are filled with zeros and count as read, so a request wholly
// behind the end succeeds. With 1000 data bytes, 300 from position 900 are 100 from the file and
// 200 zeros.
int64_t ReadSampleData(SampleInfo* sample, void* buffer, int64_t position, int64_t count,
                       bool /*report*/, DiskCacheRequest* request) {
  if (sample == nullptr || sample->si_Extension == nullptr || count <= 0) return 0;
  SampleFileInfo* fi = sample->si_Extension;
  auto* dst = static_cast<uint8_t*>(buffer);
  // Past the end of the data: zeros.
  const int64_t dataEnd = SampleDataBytes(sample);
  int64_t want = count;
  if (position + count > dataEnd) {
    const int64_t keep = std::max<int64_t>(0, dataEnd - position);
    std::memset(dst + keep, 0, static_cast<size_t>(count - keep));
    want = keep;
  }
  if (want == 0) return count;
  if (sample->si_Flags & kSiReader) {
    // Without a usable reader the sample sounds as silence and the call still reports success, so
    // the caller does not take it for a disk error.
    if (fi->sfi_Reader == nullptr || (RuntimeFlags.load() & kRuntimeNoReaderData)) {
      std::memset(dst, 0, static_cast<size_t>(want));
      return count;
    }
    // A reader serialises its own transfers and keeps no state in the page
    // cache, so its reads go without the page lock: the mix reads its
    // sources here, and must not wait behind an edit holding that lock.
    const int64_t unit = ReaderFrameBytes(sample, fi->sfi_Reader);
    if (unit == 0) {
      std::memset(dst, 0, static_cast<size_t>(want));
      return count - want;
    }
    return ReaderReadFrames(fi->sfi_Reader, dst, position / unit, want / unit * unit) + (count - want);
  }
  // A file's handles (opened on first use) and its parts are shared with the
  // writers, which change them under the page lock.
  PageAccess guard(1);
  if (!guard.Held()) return 0;
  // Opened for writing too if possible, as later writes use the same handle; a file that refuses
  // this is opened for reading only.
  if (fi->sfi_Handle == nullptr) {
    fi->sfi_Handle = MyOpen(fi->sfi_Name, kMmioReadWrite | kMmioWriteOnDemand, false);
    if (fi->sfi_Handle == nullptr) fi->sfi_Handle = MyOpen(fi->sfi_Name, kMmioRead, false);
    fi->sfi_Part[0].handle = fi->sfi_Handle;
  }
  int64_t done = 0;
  while (done < want) {
    const int64_t pos = position + done;
    int64_t left = want - done;
    int64_t fileOffset = 0;
    const char* ext = "";
    MmioHandle h;
    if (fi->sfi_Parts > 0 || pos + left > LargeWaveMaxPartBytes) {
      int64_t inPart = 0;
      // `grow` is false: a missing part ends the read short and creates nothing.
      h = LargeWaveGetHandle(sample, pos, &inPart, false, &ext, &fileOffset);
      left = std::min(left, inPart);
    } else {
      h = fi->sfi_Handle;
      fileOffset = fi->sfi_DataOffset + pos;
    }
    if (h == nullptr) break;
    const int64_t n = request != nullptr ? request->Read(dst + done, left, fileOffset, ext, h)
                                         : ReadAt(h, dst + done, left, fileOffset);
    if (n <= 0) break;
    done += n;
    if (n < left) break;
  }
  return done + (count - want);
}

// Mode 1 reads and mode 2 writes; any other mode does nothing and returns 1. Only a complete
// transfer counts as success, so a partly written page gives 0 too. A sample not kept on disk is
// reported as a fault but returns 1.
int MovePosition(SampleInfo* sample, void* buffer, int64_t count, int64_t position, int mode) {
  if (sample == nullptr) {
    RX_INTERNAL_FAILURE("No SampleInfo in ReadPosition");
    return 0;
  }
  if (!(sample->si_Flags & kSiDisk)) {
    RX_INTERNAL_FAILURE("SI is MEM_RAM  MovePosition");
    return 1;
  }
  SampleFileInfo* fi = sample->si_Extension;
  if (fi == nullptr) {
    RX_INTERNAL_FAILURE("No SI-Extension in MovePosition");
    return 0;
  }
  if (fi->sfi_Handle == nullptr && fi->sfi_Reader == nullptr && !FileExists(fi->sfi_Name)) {
    RX_INTERNAL_FAILURE("No FilePointer in MovePosition");
    return 0;
  }
  // Either of the two bits silences the message; this method itself sets and clears only 0x4.
  const bool report = (sample->si_Flags3 & 0xC) == 0;
  int64_t moved;
  if (mode == 1) {
    moved = ReadSampleData(sample, buffer, position, count, report);
  } else if (mode == 2) {
    moved = WriteSampleData(sample, buffer, position, count, report);
    // Cleared even after a failed write, as part of the data may have reached the file.
    fi->sfi_HeaderUpToDate = 0;
  } else {
    return 1;
  }
  if (moved != count) {
    // Told once for a run of refusals (one edit may write many pages); a
    // write the disk takes again ends the run.
    sample->si_Flags3 |= 0x4;
    return 0;
  }
  // A successful read leaves the bit alone, so reads between failing writes do not bring the
  // message back.
  if (mode == 2) sample->si_Flags3 &= ~0x4u;
  return 1;
}

// Dropping the const is sound because mode 2 only reads from the buffer.
int WritePosition(SampleInfo* sample, const void* buffer, int64_t count, int64_t position) {
  if (sample == nullptr) return 0;
  return MovePosition(sample, const_cast<void*>(buffer), count, position, 2);
}

}  // namespace rx
