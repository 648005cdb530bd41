#pragma once
// Sample transfers that bypass the system file cache: whole sectors at
// sector-aligned file positions from aligned buffers (O_DIRECT), with the
// unaligned heads and tails through an ordinary descriptor. A file system
// that refuses O_DIRECT (tmpfs, some network mounts) is served through the
// ordinary descriptor alone, so a refusal never fails the transfer.
#include <cstdint>
#include <string>

namespace rx {

struct SampleInfo;

// Bytes per sector of the file system holding the path; cached per device
// except for paths beginning with a backslash (network shares), which are
// asked every time. 512 when it cannot be asked.
int GetSectorSize(const std::string& path);
// The value a caller with a buffer of `bufferSize` bytes uses: below 32 or
// above bufferSize / divisor counts as 512.
int UsableSectorSize(int sector, int64_t bufferSize, int divisor);
// For tests: forget the cached sector sizes.
void ForgetSectorSizes();

class UnbufferedFile {
 public:
  explicit UnbufferedFile(int64_t bufferSize);
  ~UnbufferedFile();
  UnbufferedFile(const UnbufferedFile&) = delete;
  UnbufferedFile& operator=(const UnbufferedFile&) = delete;

  // 1 when the unbuffered read descriptor is open.
  int OpenRead(const std::string& name);
  // Bytes delivered (fewer at the end of the file or after a read error).
  int64_t Read(void* dst, int64_t count, int64_t position, const char* name = nullptr);
  // 1 when the unbuffered write descriptor is open.
  int OpenWrite(const std::string& name);
  // Bytes taken (written, or collected for the next whole-buffer write).
  // A whole buffer the unbuffered descriptor refuses goes through the
  // ordinary one, which then serves the file. After a write error there
  // too, Failed() is set and the answer is the bytes of this call that
  // reached the file: the collected ones are lost, never counted.
  int64_t Write(const void* src, int64_t count, int64_t position, const char* name = nullptr);
  // Writes the bytes still collected in the buffer; false after a write error.
  bool Flush();

  // True once any write failed; the bytes collected since were dropped.
  [[nodiscard]] bool Failed() const { return failed_; }
  [[nodiscard]] bool DirectRead() const { return readDirect_ >= 0; }
  [[nodiscard]] bool DirectWrite() const { return writeDirect_ >= 0; }
  [[nodiscard]] int WriteSector() const { return writeSector_; }
  [[nodiscard]] int64_t PendingStart() const { return pendingStart_; }
  [[nodiscard]] int64_t PendingCount() const { return pendingCount_; }
  // Counters of the transfers that went each way (tests and benchmarks).
  int64_t directWrites = 0;
  int64_t bufferedWrites = 0;

 private:
  void CloseRead();
  void CloseWrite();
  bool WriteBuffered(const void* src, int64_t count, int64_t position);

  int readDirect_ = -1, readPlain_ = -1;
  int writeDirect_ = -1, writePlain_ = -1;
  std::string readName_, writeName_;
  uint8_t* writeBuffer_ = nullptr;
  uint8_t* readBuffer_ = nullptr;
  int64_t bufferSize_ = 0;
  int writeSector_ = 512, readSector_ = 512;
  int64_t pendingStart_ = -1;
  int64_t pendingCount_ = 0;
  bool failed_ = false;
};

// Aligned memory for O_DIRECT transfers (4096-byte aligned); null on failure.
uint8_t* AllocAligned(int64_t bytes);
void FreeAligned(uint8_t* p);

// Moves `frames` frames between (or within) disk samples in 4 MB steps:
// forward copies front to back, backward copies back to front so that a
// move to higher positions in one file never overwrites what it still has
// to read. 1 done; 0 refused, cancelled, or a read or write came up short.
int CopySampleDataForward(SampleInfo* src, SampleInfo* dst, int64_t srcFrame, int64_t dstFrame,
                          int64_t frames, int textId, bool checkAbort);
int CopySampleDataBackward(SampleInfo* src, SampleInfo* dst, int64_t srcFrame, int64_t dstFrame,
                           int64_t frames, int textId, bool checkAbort);

}  // namespace rx
