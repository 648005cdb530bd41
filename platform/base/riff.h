#pragma once
// RIFF files in the shape of the multimedia file functions: a buffered file
// with 64-bit positions and chunk descend/ascend/create. Errors are returned
// as values; nothing here throws.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rx::platform {

// Four characters packed little-endian, as they are stored: "RIFF" reads
// 'R','I','F','F' from the file. Names shorter than 4 are padded with blanks.
constexpr uint32_t MakeFourCC(std::string_view s) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) {
    const unsigned char c = i < static_cast<int>(s.size()) ? static_cast<unsigned char>(s[i]) : ' ';
    v = (v << 8) | c;
  }
  return v;
}
std::string FourCCToString(uint32_t fourcc);

inline constexpr uint32_t kFourCCRiff = MakeFourCC("RIFF");
inline constexpr uint32_t kFourCCList = MakeFourCC("LIST");

enum class RiffError {
  kOk = 0,
  kCannotOpen,
  kNotOpen,
  kChunkNotFound,  // no (matching) chunk before the end of the parent/file
  kCannotRead,     // short read or read error
  kCannotWrite,    // write error, full disk, or a chunk too large for 32 bits
  kCannotSeek,
  kBadArgument,
};
const char* RiffErrorText(RiffError error);

struct RiffChunk {
  uint32_t id = 0;       // chunk id ("RIFF"/"LIST" for the two containers)
  uint32_t size = 0;     // data size (for containers including the form type)
  uint32_t fccType = 0;  // form or list type of a container
  int64_t dataOffset = 0;  // file offset of the data (of the form type for containers)
  uint32_t flags = 0;      // kChunkDirty for created chunks
};

enum RiffOpenMode {
  kRiffRead,       // existing file, read only
  kRiffWrite,      // existing file, write only
  kRiffReadWrite,  // existing file
  kRiffCreate,     // creates or empties the file, read and write
};

enum RiffSeekOrigin { kSeekBegin = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// Descend flags.
inline constexpr uint32_t kFindChunk = 0x10;  // chunk with id == chunk.id
inline constexpr uint32_t kFindRiff = 0x20;   // "RIFF" with fccType == chunk.fccType
inline constexpr uint32_t kFindList = 0x40;   // "LIST" with fccType == chunk.fccType
// CreateChunk flags.
inline constexpr uint32_t kCreateRiff = 0x20;
inline constexpr uint32_t kCreateList = 0x40;
// RiffChunk::flags: the chunk was created and its size is written on Ascend.
inline constexpr uint32_t kChunkDirty = 0x10000000;

class RiffFile {
 public:
  RiffFile() = default;
  ~RiffFile();
  RiffFile(const RiffFile&) = delete;
  RiffFile& operator=(const RiffFile&) = delete;

  RiffError Open(const std::string& path, RiffOpenMode mode);
  // Writes the buffer and closes; the result tells whether the buffer made it.
  RiffError Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // The system's text for the last failure (empty when none).
  const std::string& LastErrorText() const { return errorText_; }

  // Bytes read (0 at the end of the file), -1 on error.
  int64_t Read(void* buffer, int64_t count);
  // Bytes written (all of them), -1 on error.
  int64_t Write(const void* buffer, int64_t count);
  // The new position, -1 (position unchanged) for a negative target or error.
  int64_t Seek(int64_t offset, RiffSeekOrigin origin = kSeekBegin);
  int64_t Tell() const { return pos_; }
  // Current length of the file including buffered writes, -1 when not open.
  int64_t Size();
  // Writes the buffer to the file.
  RiffError Flush();
  // Flush, then make the data durable (fsync).
  RiffError Sync();
  // Sets the file length; the position stays.
  RiffError SetLength(int64_t length);

  // Reads the chunk header at the current position into chunk. With a find
  // flag, skips chunks until one matches (not beyond parent's end when a
  // parent is given); a chunk running past the parent's end fails the walk
  // with kCannotRead. On failure the position is left where it was. After
  // success the position is at the chunk's data (after the form type of a
  // container).
  RiffError Descend(RiffChunk& chunk, const RiffChunk* parent = nullptr, uint32_t flags = 0);
  // Leaves a chunk: for a created chunk writes its size (the bytes from its
  // data offset to the current position) and the pad byte of an odd size;
  // then moves to the byte after the chunk (and its pad byte).
  RiffError Ascend(RiffChunk& chunk);
  // Writes a chunk header at the current position: chunk.id (or "RIFF" /
  // "LIST" with chunk.fccType for the create flags) and chunk.size (usually
  // 0, fixed by Ascend). Marks the chunk dirty.
  RiffError CreateChunk(RiffChunk& chunk, uint32_t flags = 0);

 private:
  RiffError FlushBuffer();
  RiffError Fail(RiffError e, int err = 0);
  int64_t ReadAt(int64_t offset, void* out, int64_t count);

  int fd_ = -1;
  bool canRead_ = false;
  bool canWrite_ = false;
  std::string path_;
  std::string errorText_;
  int64_t pos_ = 0;
  int64_t fileSize_ = 0;  // size on disk, ignoring the buffer
  // One window of the file: bytes [bufStart_, bufStart_ + bufLen_).
  std::vector<unsigned char> buf_;
  int64_t bufStart_ = 0;
  int64_t bufLen_ = 0;
  int64_t dirtyLo_ = -1;  // dirty range inside the window, -1 when clean
  int64_t dirtyHi_ = -1;
};

}  // namespace rx::platform
