#pragma once
// The file part of a disk sample and the byte-level access to its data:
// a plain file, a split large wave file (a first file plus numbered part
// files of at most LargeWaveMaxPartBytes data bytes each, every part a valid
// WAVE file), or a reader/writer interface.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/storage/mmiofile.h"

namespace rx {

class SampleDataReader;

inline constexpr int64_t LargeWaveMaxPartBytes = 0x7fff0000;
inline constexpr int kLargeWaveMaxParts = 15;
inline constexpr int kSampleFileNameSize = 1024;

// A RIFF chunk record as the header writer keeps it.
struct RiffChunkRecord {
  uint32_t ckid;
  uint32_t cksize;
  uint32_t fccType;
  int64_t dataOffset;  // first byte of the chunk's contents in the file
  uint32_t flags;
};

// The 16-byte PCM format block.
struct WaveFormatBlock {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t sampleRate;
  uint32_t bytesPerSecond;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
};

// One part file of a split wave file (part 0 is the first file itself).
struct LargeWavePart {
  MmioHandle handle;
  char extension[8];
  RiffChunkRecord riff, fmt, data;
  int64_t dataStart;   // first byte of the sample's data held by this part
  int64_t dataEnd;     // end byte (exclusive)
  int64_t length;      // recorded data length (0: none yet)
};

// The file information of a disk sample (memory type 9, zero-filled).
struct SampleFileInfo {
  char sfi_Name[kSampleFileNameSize];
  MmioHandle sfi_Handle;
  int32_t sfi_State;              // 0 after a seek to the start
  int32_t sfi_HeaderUpToDate;     // cleared by every data write
  int32_t sfi_DataWritten;        // set by every data write since the file was opened
  int64_t sfi_DataOffset;         // byte offset of the sample data in the file
  RiffChunkRecord sfi_Riff, sfi_Fmt, sfi_Data;
  WaveFormatBlock sfi_Format;     // formatTag: the coding (1 PCM, 3 float), also of an extensible header
  int64_t sfi_LastWriteTime;      // saved time stamp (0: none)
  uint8_t* sfi_ExtraChunks;       // chunks copied from the source file
  int32_t sfi_ExtraChunkSize;
  int32_t sfi_Parts;              // part files beyond the first file (0: not split)
  int64_t sfi_DataSizeLimit;      // data bytes the split file may hold (0: unlimited)
  LargeWavePart sfi_Part[kLargeWaveMaxParts + 1];
  SampleDataReader* sfi_Reader;
  int32_t sfi_ReaderKind;
};

// Data transfers for the page cache. mode 1 reads, 2 writes; 1 on success, 0
// on failure; other modes do nothing and give 1.
int MovePosition(SampleInfo* sample, void* buffer, int64_t count, int64_t position, int mode);
int WritePosition(SampleInfo* sample, const void* buffer, int64_t count, int64_t position);

// A disk-cache request takes over a transfer instead of doing it. The
// bytes moved; a read gives zeros for the bytes past the sample's data.
// Positions and counts are bytes of the sample's frames (channels x width);
// a sample read through a reader whose frames are of another size moves
// nothing (an internal failure).
// A write that fails part way answers the bytes that landed before the
// failure, so that a recording keeps them.
// Any thread, the mixing thread included: a read through a reader takes no
// program-wide lock; a read of a file and every write take the page lock.
class DiskCacheRequest;
int64_t ReadSampleData(SampleInfo* sample, void* buffer, int64_t position, int64_t count,
                       bool report, DiskCacheRequest* request = nullptr);
int64_t WriteSampleData(SampleInfo* sample, const void* buffer, int64_t position, int64_t count,
                        bool report, DiskCacheRequest* request = nullptr);

// ---- split large wave files ----------------------------------------------------

// The file name of part n (1..15) of a first file.
std::string LargeWavePartName(const std::string& firstName, int part);
// The bytes of a sample file and of the part files beside it: more than
// its data can be, so a length stored elsewhere is checked against it
// before anything is sized by that length. 0 when the file is missing.
int64_t SampleFileBytesOnDisk(const std::string& firstName);
// Sets up the part table for a data length (creating or opening the parts).
int LargeWaveInit(SampleInfo* sample, int64_t dataBytes, bool create);
// Adds parts until the position lies inside them; 0 on failure.
int LargeWaveAddParts(SampleInfo* sample, int64_t position, bool create, bool setLength);
// The handle of the part holding a data byte position.
MmioHandle LargeWaveGetHandle(SampleInfo* sample, int64_t position, int64_t* bytesLeft, bool grow,
                              const char** extension, int64_t* fileOffset);
// Index of the part holding the position, -1 when none.
int LargeWavePartForPosition(const SampleInfo* sample, int64_t position);
// For a split sample: the part holding the data byte *position, which
// becomes relative to that part, and *count cut at the part's end. 0 with
// both unchanged for a sample that is not split; -1 with both unchanged
// for a position outside the sample's parts. Any thread; reads no file.
[[nodiscard]] int FindFileSegment(const SampleInfo* sample, int64_t* position, int64_t* count);
int LargeWaveSetDataLength(SampleInfo* sample, int64_t newLength);
int LargeWaveUpdateHeaders(SampleInfo* sample, ProjektInfo* project);
int LargeWaveRenameParts(SampleInfo* sample, const std::string& oldName,
                         const std::string& newName);
void LargeWaveCloseParts(SampleInfo* sample);
// Counts the part files of a wave sample on disk: each holds the bytes of
// its "data" chunk (its size less the header when it has none), and a part
// shorter than the largest part size is the last. With more than one file
// the sample is marked as split and sized to the total. The data bytes
// found, -1 when the sample has no wave file of its own or could not be
// resized. Not on the audio thread: reads the disk.
int64_t RescanPartFiles(SampleInfo* sample);

// ---- WAVE headers of sample files ---------------------------------------------------

// True when the file starts with "RIFF".
bool IsRiffFile(MmioHandle handle);
// Writes the program's WAVE header for the sample (platform/audio's: a
// 16-byte "fmt " for PCM; for float an 18-byte one and a "fact" chunk) and
// sets the data offset; `dataBytes` goes into the data chunk's size.
int WriteWaveHeaderFor(SampleInfo* sample, MmioHandle handle, int64_t dataBytes,
                       int64_t* dataOffset, RiffChunkRecord* riff, RiffChunkRecord* fmt,
                       RiffChunkRecord* data);
// Where the data starts behind that header: 44 bytes for PCM, 58 for float.
int64_t OwnWaveHeaderBytes(const SampleInfo* sample);

}  // namespace rx
