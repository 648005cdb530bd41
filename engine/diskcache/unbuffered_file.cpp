/*
 * Moves sample bytes between memory and files in whole sectors through O_DIRECT descriptors, and
 * builds the large sample copies on top of that. The sector size, asked of the file system and
 * remembered per device, decides how reads are widened and how writes are split. Write gathers
 * consecutive bytes and sends full buffers, so bytes it has taken may stay in memory until Flush
 * or the destructor runs. The forward copy sends its transfers through one UnbufferedFile; the
 * backward copy passes no request. Both write out the samples' pages first, and read the
 * destination's again before remaking the cut overview units.
 */
#include "engine/diskcache/unbuffered_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/records.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/services/storage_diskcache.h"
#include "engine/storage/samplefile.h"
#include "platform/base/writefault.h"

namespace rx {

namespace {

// O_DIRECT needs the memory address aligned as well as the file offset and the length; buffers
// start on this boundary and their sizes are rounded up to it.
constexpr int64_t kAlign = 4096;

// Guards the sector table only. An UnbufferedFile has no lock of its own, so one object must not
// be used by two threads at once.
std::mutex& SectorLock() {
  static std::mutex m;
  return m;
}
// Keyed by the device number from stat, so files on one file system share an entry. Hold
// SectorLock for every access.
std::unordered_map<uint64_t, int>& SectorCache() {
  static std::unordered_map<uint64_t, int> cache;
  return cache;
}

// The nearest existing folder of a path, so that a file about to be made
// is asked about through the folder it goes into.
std::string ExistingPart(std::string path) {
  // With only /a/b present, "/a/b/new/x.wav" is cut to "/a/b/new" and then to "/a/b". A bare name
  // that does not exist yet has no folder part and gives ".".
  struct stat st{};
  while (!path.empty() && ::stat(path.c_str(), &st) != 0) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    path.resize(slash == 0 ? 1 : slash);
  }
  return path.empty() ? "." : path;
}

int AskSectorSize(const std::string& path) {
  struct statvfs vfs{};
  if (::statvfs(ExistingPart(path).c_str(), &vfs) != 0 || vfs.f_bsize == 0) return 512;
  return static_cast<int>(vfs.f_bsize);
}

// Reads or writes the whole count, going on after short transfers; the
// bytes done (fewer only at the end of the file or after an error).
int64_t FullPread(int fd, void* dst, int64_t count, int64_t pos) {
  // A caller sees an error only as a short count. An interrupted call is repeated, while 0 bytes
  // or any other error ends the loop with what was done so far.
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = platform::PreadFd(fd, static_cast<uint8_t*>(dst) + done, static_cast<size_t>(count - done), pos + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}
// Callers compare the result with the count they asked for; anything less is a failed write, even
// though its first part may already be in the file.
int64_t FullPwrite(int fd, const void* src, int64_t count, int64_t pos) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n =
        platform::PwriteFd(fd, static_cast<const uint8_t*>(src) + done, static_cast<size_t>(count - done), pos + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

}  // namespace

int GetSectorSize(const std::string& path) {
  if (!path.empty() && path[0] == '\\') return AskSectorSize(path);
  struct stat st{};
  if (::stat(ExistingPart(path).c_str(), &st) != 0) return 512;
  // The lock is not held while the file system is asked, so a slow answer does not block other
  // threads. Two threads may both ask about a new device; the later one just stores its answer
  // over the first.
  const auto key = static_cast<uint64_t>(st.st_dev);
  {
    std::lock_guard<std::mutex> g(SectorLock());
    auto it = SectorCache().find(key);
    if (it != SectorCache().end()) return it->second;
  }
  const int value = AskSectorSize(path);
  std::lock_guard<std::mutex> g(SectorLock());
  SectorCache()[key] = value;
  return value;
}

// The limit makes sure at least `divisor` sectors fit into the buffer. With divisor 4, a buffer of
// 8192 bytes allows at most 2048, so a sector of 4096 becomes 512; a buffer of 16384 keeps 4096.
int UsableSectorSize(int sector, int64_t bufferSize, int divisor) {
  if (sector < 32 || sector > bufferSize / divisor) return 512;
  return sector;
}

void ForgetSectorSizes() {
  std::lock_guard<std::mutex> g(SectorLock());
  SectorCache().clear();
}

uint8_t* AllocAligned(int64_t bytes) {
  if (bytes <= 0) return nullptr;
  void* p = nullptr;
  // Rounds up to whole alignment units: 10000 bytes become 12288. Release the memory with
  // FreeAligned.
  const auto size = static_cast<size_t>((bytes + kAlign - 1) / kAlign * kAlign);
  if (::posix_memalign(&p, kAlign, size) != 0) return nullptr;
  return static_cast<uint8_t*>(p);
}
void FreeAligned(uint8_t* p) { std::free(p); }

// The allocation takes the parameter because bufferSize_ is declared after writeBuffer_ and is not
// set yet at that point. If it fails, the null buffer makes Write use the ordinary descriptor.
UnbufferedFile::UnbufferedFile(int64_t bufferSize)
    : writeBuffer_(AllocAligned(bufferSize)), bufferSize_(bufferSize) {}

UnbufferedFile::~UnbufferedFile() {
  // Must come before CloseWrite, since the collected tail goes out through the ordinary write
  // descriptor. The result is dropped here, so a caller who has to know about a failure calls
  // Flush first.
  Flush();
  CloseRead();
  CloseWrite();
  FreeAligned(writeBuffer_);
  FreeAligned(readBuffer_);
}

void UnbufferedFile::CloseRead() {
  if (readDirect_ >= 0) ::close(readDirect_);
  if (readPlain_ >= 0) ::close(readPlain_);
  readDirect_ = readPlain_ = -1;
}
void UnbufferedFile::CloseWrite() {
  if (writeDirect_ >= 0) ::close(writeDirect_);
  if (writePlain_ >= 0) ::close(writePlain_);
  writeDirect_ = writePlain_ = -1;
}

int UnbufferedFile::OpenRead(const std::string& name) {
  // Allocated on the first read, so an object used only for writing never holds a second buffer.
  if (readBuffer_ == nullptr) readBuffer_ = AllocAligned(bufferSize_);
  if (readPlain_ >= 0 || readDirect_ >= 0) {
    // Read passes through here on each call that gives a name; an unchanged name keeps the
    // descriptors open.
    if (strcasecmp(name.c_str(), readName_.c_str()) == 0) return readDirect_ >= 0 ? 1 : 0;
    CloseRead();
  }
  readName_ = name;
  readDirect_ = ::open(name.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
  readPlain_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  readSector_ = UsableSectorSize(GetSectorSize(name), bufferSize_, 4);
  return readDirect_ >= 0 ? 1 : 0;
}

int64_t UnbufferedFile::Read(void* dst, int64_t count, int64_t pos, const char* name) {
  if (name != nullptr) OpenRead(name);
  if (count <= 0 || pos < 0) return 0;
  // Without the aligned buffer or the direct descriptor the request goes unchanged to the ordinary
  // one, straight into the caller's memory.
  if (readBuffer_ == nullptr || readDirect_ < 0) {
    return readPlain_ >= 0 ? FullPread(readPlain_, dst, count, pos) : 0;
  }
  auto* out = static_cast<uint8_t*>(dst);
  // Widens the request to sector edges. With sector 4096, pos 5000 and count 10000, aligned is
  // 4096, skip 904 and want 4096 + 8192 = 12288, which covers bytes 4096 to 16383. A request
  // ending exactly on an edge reads one sector more than it needs.
  int64_t aligned = pos / readSector_ * readSector_;
  int64_t skip = pos - aligned;
  int64_t want = readSector_ + (skip + count) / readSector_ * readSector_;
  int64_t result = 0;
  while (count > 0 && want > 0) {
    const int64_t take = std::min(want, bufferSize_ / readSector_ * readSector_);
    const int64_t got = FullPread(readDirect_, readBuffer_, take, aligned);
    // The bytes before pos are not the caller's. If the file ends inside them, len is zero or
    // negative and nothing is copied.
    const int64_t len = std::min(got - skip, count);
    if (len <= 0) break;
    std::memcpy(out, readBuffer_ + skip, static_cast<size_t>(len));
    out += len;
    result += len;
    count -= len;
    want -= got;
    aligned += got;
    // Only the first round starts ahead of the wanted bytes; later rounds go on at the sector edge
    // where the last one stopped.
    skip = 0;
    // A short read means the end of the file or an error, so another round would bring nothing
    // more.
    if (got < take) break;
  }
  return result;
}

int UnbufferedFile::OpenWrite(const std::string& name) {
  if (writePlain_ >= 0 || writeDirect_ >= 0) {
    if (strcasecmp(name.c_str(), writeName_.c_str()) == 0) return writeDirect_ >= 0 ? 1 : 0;
    // The collected bytes belong to the old name and must be written before its descriptors close.
    // A failure here stays recorded in failed_.
    Flush();
    CloseWrite();
  }
  writeName_ = name;
  // The ordinary descriptor opens first because only it carries O_CREAT; the direct one needs the
  // file to exist. Without O_TRUNC, existing content stays.
  writePlain_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  writeDirect_ = ::open(name.c_str(), O_RDWR | O_DIRECT | O_CLOEXEC);
  writeSector_ = UsableSectorSize(GetSectorSize(name), bufferSize_, 4);
  pendingStart_ = -1;
  pendingCount_ = 0;
  return writeDirect_ >= 0 ? 1 : 0;
}

bool UnbufferedFile::WriteBuffered(const void* src, int64_t count, int64_t position) {
  // An empty write succeeds even with no descriptor open. Write relies on this when a refused
  // buffer was also the last of its data.
  if (count <= 0) return true;
  ++bufferedWrites;
  if (writePlain_ < 0 || FullPwrite(writePlain_, src, count, position) != count) {
    // Never cleared again, not even when another file is opened.
    failed_ = true;
    return false;
  }
  return true;
}

int64_t UnbufferedFile::Write(const void* src, int64_t count, int64_t pos, const char* name) {
  if (name != nullptr) OpenWrite(name);
  if (count <= 0 || pos < 0) return 0;
  if (writeBuffer_ == nullptr || writeDirect_ < 0) {
    if (pendingCount_ > 0 && !Flush()) return 0;
    return WriteBuffered(src, count, pos) ? count : 0;
  }
  const auto* in = static_cast<const uint8_t*>(src);
  const int64_t total = count;
  // Bytes of this call that reached the file, and those still collected: a
  // failed direct write loses the collected ones (earlier calls' bytes in
  // the buffer were answered for by those calls).
  int64_t stored = 0, collected = 0;
  // A write that does not continue the collected run starts a new one. With sector 4096, pos 5000
  // and count 10000, next is 8192: the first 3192 bytes go through the ordinary descriptor and the
  // other 6808 are collected from 8192. A position already on an edge still sends up to one full
  // sector that way.
  if (pendingStart_ < 0 || pos != pendingStart_ + pendingCount_) {
    // With nothing pending, Flush still reports an earlier failure, so after a failed write no new
    // run is begun.
    if (!Flush()) return 0;
    const int64_t next = pos / writeSector_ * writeSector_ + writeSector_;
    const int64_t head = std::min(count, next - pos);
    if (!WriteBuffered(in, head, pos)) return 0;
    pendingStart_ = next;
    pendingCount_ = 0;
    in += head;
    count -= head;
    stored = head;
  }
  const int64_t whole = bufferSize_ / writeSector_ * writeSector_;
  while (count > 0) {
    const int64_t take = std::min(whole - pendingCount_, count);
    std::memcpy(writeBuffer_ + pendingCount_, in, static_cast<size_t>(take));
    pendingCount_ += take;
    collected += take;
    in += take;
    count -= take;
    // Only a completely filled buffer goes out directly. Anything less stays collected for the
    // next call or for Flush.
    if (pendingCount_ == whole) {
      ++directWrites;
      if (FullPwrite(writeDirect_, writeBuffer_, whole, pendingStart_) != whole) {
        // The buffer holds bytes earlier calls were told were taken: it goes
        // through the ordinary descriptor instead, which serves the rest of
        // the file too. Only when that fails as well are they lost.
        ::close(writeDirect_);
        writeDirect_ = -1;
        if (!WriteBuffered(writeBuffer_, whole, pendingStart_)) {
          pendingCount_ = 0;
          return stored;
        }
        stored += collected;
        pendingStart_ += whole;
        pendingCount_ = 0;
        // The rest of this call skips the buffer. The direct descriptor is now closed, so later
        // calls for this file take the ordinary path at the top.
        return WriteBuffered(in, count, pendingStart_) ? total : stored;
      }
      stored += collected;
      collected = 0;
      pendingStart_ += whole;
      pendingCount_ = 0;
    }
  }
  return total;
}

bool UnbufferedFile::Flush() {
  if (pendingCount_ <= 0) return !failed_;
  // The tail can have any length, so it takes the ordinary descriptor, which has no alignment
  // rules.
  const bool ok = WriteBuffered(writeBuffer_, pendingCount_, pendingStart_);
  pendingStart_ += pendingCount_;
  // Emptied even after a failure, so the destructor does not try the same bytes again; failed_
  // keeps the result.
  pendingCount_ = 0;
  return ok;
}

// ---- bulk copies -------------------------------------------------------------------

namespace {

constexpr int64_t kCopyStep = 0x400000;

// Sends the sample transfers of a bulk copy through one UnbufferedFile.
class UnbufferedRequest final : public DiskCacheRequest {
 public:
  explicit UnbufferedRequest(UnbufferedFile* file) : file_(file) {}
  int64_t Read(void* buffer, int64_t count, int64_t fileOffset, const char* /*ext*/,
               MmioHandle handle) override {
    // The name goes along with each transfer, so one UnbufferedFile follows whichever file the
    // handle stands for. The file object keeps its own copy of it, as this string ends with the
    // statement.
    return file_->Read(buffer, count, fileOffset, MmioName(handle).c_str());
  }
  int64_t Write(const void* buffer, int64_t count, int64_t fileOffset, const char* /*ext*/,
                MmioHandle handle) override {
    return file_->Write(buffer, count, fileOffset, MmioName(handle).c_str());
  }

 private:
  UnbufferedFile* file_;
};

int64_t FrameBytes(const SampleInfo* s) {
  return static_cast<int64_t>(s->si_Width) * (s->si_Channels > 0 ? s->si_Channels : 1);
}

// Equal frame sizes are required because both copies use one byte count per frame for source and
// destination alike.
bool CopyQualifies(SampleInfo* src, SampleInfo* dst) {
  return src != nullptr && dst != nullptr && src->si_Extension != nullptr &&
         dst->si_Extension != nullptr && src->si_Extension->sfi_Handle != nullptr &&
         dst->si_Extension->sfi_Handle != nullptr && FrameBytes(src) == FrameBytes(dst);
}

bool Cancelled() { return ProcessRunFlag.load() == 0; }

// Keeps channel `keep` of the destination's existing frames in `work`.
void KeepChannel(uint8_t* work, const uint8_t* existing, int64_t bytes, int width, int keep) {
  const int64_t frame = 2 * width;
  // With width 2 and keep 1, bytes 2-3, 6-7, 10-11 and so on are taken from the existing data. The
  // buffer has to begin on a stereo frame.
  for (int64_t o = keep * width; o + width <= bytes; o += frame) std::memcpy(work + o, existing + o, width);
}

// The overview entries a step's buffer can give are those of the units it
// holds whole: measured from a step that begins inside a unit, every entry
// after it would stand for values shifted by that much. A unit cut by a
// step's edge (or the sample's end) is measured again from the values
// once the copy has written both of its parts.
class CopyPeaks {
 public:
  // A unit of 0, for a sample without overview, turns Step into a no-op, so Finish has nothing to
  // do. Indexes count single values, not frames.
  explicit CopyPeaks(SampleInfo* dst)
      : dst_(dst), unit_(dst->si_Peak == nullptr ? 0 : dst->si_Peak->si_Channels == 2 ? 256 : 128) {}
  void Step(int64_t firstIndex, int64_t count, const uint8_t* buffer) {
    if (unit_ == 0 || count <= 0) return;
    // Rounds the start up and the end down to whole units. With unit 256, firstIndex 300 and count
    // 1000, a is 512 and b is 1280: those entries come from the buffer, 212 values in, while 300
    // and 1299 are noted as cut. A step lying inside one unit gives b <= a and only notes its
    // edges.
    const int64_t a = (firstIndex + unit_ - 1) / unit_ * unit_, b = (firstIndex + count) / unit_ * unit_;
    if (b > a) UpdatePeaksFromBuffer(dst_, a, b - a, buffer + (a - firstIndex) * dst_->si_Width);
    if (firstIndex % unit_ != 0) edges_.push_back(firstIndex);
    if ((firstIndex + count) % unit_ != 0) edges_.push_back(firstIndex + count - 1);
  }
  // After the pages were read again: the cut units from the values.
  void Finish() {
    for (const int64_t index : edges_) (void)RemakeOverviewUnit(dst_, index);
  }

 private:
  SampleInfo* dst_;
  int64_t unit_;
  std::vector<int64_t> edges_;
};

}  // namespace

int CopySampleDataForward(SampleInfo* src, SampleInfo* dst, int64_t srcFrame, int64_t dstFrame,
                          int64_t frames, int textId, bool checkAbort) {
  if (!CopyQualifies(src, dst) || frames < 0) return 0;
  const int64_t fb = FrameBytes(src);
  WriteAllPagesForSI(nullptr, src, 1);
  WriteAllPagesForSI(nullptr, dst, 1);
  uint8_t* buffer = AllocAligned(kCopyStep);
  if (buffer == nullptr) return 0;
  int ok = 1;
  CopyPeaks peaks(dst);
  {
    // Larger than a step, so a step that starts inside a sector still fits into one direct read:
    // with 4096-byte sectors that is at most 4198400 of 4259840 bytes.
    UnbufferedFile file(kCopyStep + 0x10000);
    UnbufferedRequest request(&file);
    const int64_t total = frames * fb;
    StartProgress(0, total / 1024, textId, 0, 0, 1);
    // Set before the loop so that a 0 left from an earlier process does not cancel this copy.
    ProcessRunFlag = 1;
    int64_t done = 0, srcByte = srcFrame * fb, dstByte = dstFrame * fb, frame = dstFrame;
    while (done < total) {
      if (Cancelled()) { ok = 0; break; }
      const int64_t chunk = std::min(total - done, kCopyStep);
      const int64_t got = ReadSampleData(src, buffer, srcByte, chunk, false, &request);
      // A short read is accepted here, since the positions advance by what arrived; only an empty
      // one or an error ends the copy.
      if (got <= 0) { ok = 0; break; }
      if (checkAbort) CheckUserAbortSimple();
      // Asked again after the read, so that a cancel arriving meanwhile stops the step before it
      // writes.
      if (Cancelled()) { ok = 0; break; }
      if (WriteSampleData(dst, buffer, dstByte, got, false, &request) != got) { ok = 0; break; }
      peaks.Step(frame * dst->si_Channels, got / fb * dst->si_Channels, buffer);
      done += got;
      srcByte += got;
      dstByte += got;
      frame += got / fb;
      SetProgress(done / 1024, true);
      if (checkAbort) CheckUserAbortSimple();
    }
    EndProgress();
    // Needed even after all writes succeeded, because the last bytes may only be collected so far.
    // The destructor would write them too, but could not report a failure.
    if (!file.Flush()) ok = 0;
  }
  FreeAligned(buffer);
  // Also reached after a cancel or an error, as earlier steps may already have changed the
  // destination.
  MarkBlocksReadable(dst, dstFrame * dst->si_Channels, (dstFrame + frames) * dst->si_Channels);
  ReReadAllPagesForSI(dst, dst->si_Size);
  peaks.Finish();
  return ok;
}

int CopySampleDataBackward(SampleInfo* src, SampleInfo* dst, int64_t srcFrame, int64_t dstFrame,
                           int64_t frames, int textId, bool checkAbort) {
  if (!CopyQualifies(src, dst) || frames < 0) return 0;
  const int64_t fb = FrameBytes(src);
  WriteAllPagesForSI(nullptr, src, 1);
  WriteAllPagesForSI(nullptr, dst, 1);
  const bool oneChannel = (src->si_SkipChannels & 0x3000) != 0 && src->si_Channels == 2;
  uint8_t* existing = oneChannel ? AllocAligned(kCopyStep) : nullptr;
  uint8_t* buffer = AllocAligned(kCopyStep);
  // Either buffer may be null here, which FreeAligned accepts because free ignores null.
  if (buffer == nullptr || (oneChannel && existing == nullptr)) {
    FreeAligned(buffer);
    FreeAligned(existing);
    return 0;
  }
  int ok = 1;
  CopyPeaks peaks(dst);
  const int64_t total = frames * fb;
  int64_t srcEnd = (srcFrame + frames) * fb, dstEnd = (dstFrame + frames) * fb, done = 0;
  StartProgress(0, total / 1024, textId, 0, 0, 1);
  ProcessRunFlag = 1;
  while (done < total) {
    if (Cancelled()) { ok = 0; break; }
    const int64_t chunk = std::min(total - done, kCopyStep);
    srcEnd -= chunk;
    dstEnd -= chunk;
    // Must be complete, unlike in the forward copy: the ends have already moved down by the whole
    // chunk, so a short read would leave a gap.
    if (ReadSampleData(src, buffer, srcEnd, chunk, false) != chunk) { ok = 0; break; }
    if (oneChannel) {
      if (ReadSampleData(dst, existing, dstEnd, chunk, false) != chunk) { ok = 0; break; }
      // The channel the source does not carry keeps the destination's data.
      const int keep = (src->si_SkipChannels & 0x1000) ? 0 : 1;
      // Merged before the write, so the file and the overview step below both get the combined
      // frames.
      KeepChannel(buffer, existing, chunk, src->si_Width, keep);
    }
    if (checkAbort) CheckUserAbortSimple();
    if (Cancelled()) { ok = 0; break; }
    if (WriteSampleData(dst, buffer, dstEnd, chunk, false) != chunk) { ok = 0; break; }
    peaks.Step(dstEnd / fb * dst->si_Channels, chunk / fb * dst->si_Channels, buffer);
    done += chunk;
    SetProgress(done / 1024, true);
    if (checkAbort) CheckUserAbortSimple();
  }
  EndProgress();
  FreeAligned(buffer);
  FreeAligned(existing);
  MarkBlocksReadable(dst, dstFrame * dst->si_Channels, (dstFrame + frames) * dst->si_Channels);
  ReReadAllPagesForSI(dst, dst->si_Size);
  peaks.Finish();
  return ok;
}

}  // namespace rx
