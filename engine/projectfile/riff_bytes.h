#pragma once
// RIFF chunks built and parsed in memory. Project files and stored effect
// chains are assembled here first and reach the disk in one atomic write, so
// an interrupted save never leaves half a file behind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rx::projectfile {

class RiffWriter {
 public:
  // Opens "RIFF" with a form type.
  void BeginForm(const char* form);
  // Opens "LIST" with a list type.
  void BeginList(const char* type);
  void BeginChunk(const char* id);
  void Write(const void* data, size_t size);
  void WriteI32(int32_t value);
  // Closes the innermost open chunk: sets its true size and pads it to an even length.
  bool End();
  // A whole plain chunk.
  void Chunk(const char* id, const void* data, size_t size);
  // Bytes of an already formed chunk (header included), copied as they are.
  void Raw(std::string_view bytes) { buffer_.append(bytes); }

  bool Ok() const { return ok_ && open_.empty(); }
  const std::string& Bytes() const { return buffer_; }
  std::string Take() { return std::move(buffer_); }
  size_t Depth() const { return open_.size(); }

 private:
  void Header(const char* id);
  std::string buffer_;
  std::vector<size_t> open_;  // offsets of the size fields of open chunks
  bool ok_ = true;
};

struct RiffChunk {
  std::string id;         // four characters
  std::string listType;   // for "LIST" and "RIFF"; empty otherwise
  std::string_view data;  // the chunk's data; for lists the bytes after the list type
  std::string_view whole; // the chunk with its header and padding, as stored

  bool IsList() const { return !listType.empty(); }
  bool IsList(const char* type) const { return listType == type; }
  bool Is(const char* four) const { return listType.empty() && id == four; }
};

// A whole plain chunk (header, data and padding) as its own bytes; empty
// when the chunk cannot be formed.
[[nodiscard]] std::string WholeChunk(const char* id, const void* data, size_t size);
[[nodiscard]] inline std::string WholeChunk(const char* id, std::string_view data) {
  return WholeChunk(id, data.data(), data.size());
}

// Walks the chunks of a data block. A chunk whose size runs beyond the block
// stops the walk and marks it truncated.
class RiffReader {
 public:
  explicit RiffReader(std::string_view data) : rest_(data) {}
  bool Next(RiffChunk* chunk);
  bool Truncated() const { return truncated_; }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
  bool truncated_ = false;
};

// Parses a block that is exactly one RIFF form (trailing bytes ignored).
bool ParseForm(std::string_view file, const char* form, RiffChunk* out);

// Copies the smaller of the chunk's size and `size` into `record`; the rest of
// the record keeps what the caller filled in (its defaults).
size_t ReadRecord(std::string_view data, void* record, size_t size);

inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace rx::projectfile
