/*
 * Builds nested RIFF chunks in one growing buffer and walks them again without copying their data.
 * The writer keeps a stack of size-field offsets: opening a chunk pushes one, and End pops it and
 * fills in the size, so each opening call needs its own End. The reader hands out views into the
 * caller's bytes, which must outlive the chunks read from them.
 */
#include "engine/projectfile/riff_bytes.h"

#include <cstring>
#include <limits>

namespace rx::projectfile {

void RiffWriter::Header(const char* id) {
  buffer_.append(id, 4);
  open_.push_back(buffer_.size());
  buffer_.append(4, '\0');
}

void RiffWriter::BeginForm(const char* form) {
  Header("RIFF");
  buffer_.append(form, 4);
}

void RiffWriter::BeginList(const char* type) {
  Header("LIST");
  buffer_.append(type, 4);
}

void RiffWriter::BeginChunk(const char* id) { Header(id); }

void RiffWriter::Write(const void* data, size_t size) {
  if (size) buffer_.append(static_cast<const char*>(data), size);
}

void RiffWriter::WriteI32(int32_t value) {
  uint8_t b[4];
  PutU32(b, static_cast<uint32_t>(value));
  Write(b, 4);
}

bool RiffWriter::End() {
  if (open_.empty()) {
    ok_ = false;
    return false;
  }
  const size_t at = open_.back();
  open_.pop_back();
  // The size leaves out the pad byte: 3 data bytes store size 3 but take 12 bytes with header and
  // pad. An enclosing list counts that pad, as it is already in the buffer.
  const size_t size = buffer_.size() - at - 4;
  if (size > std::numeric_limits<uint32_t>::max() - 1) {
    ok_ = false;
    return false;
  }
  PutU32(reinterpret_cast<uint8_t*>(buffer_.data() + at), static_cast<uint32_t>(size));
  if (size & 1) buffer_.push_back('\0');
  return true;
}

void RiffWriter::Chunk(const char* id, const void* data, size_t size) {
  BeginChunk(id);
  Write(data, size);
  End();
}

std::string WholeChunk(const char* id, const void* data, size_t size) {
  RiffWriter w;
  w.Chunk(id, data, size);
  return w.Ok() ? w.Take() : std::string();
}

bool RiffReader::Next(RiffChunk* chunk) {
  if (rest_.size() < 8) {
    // Fewer than eight left-over zero bytes pass as padding; anything else there means a cut
    // header.
    if (!rest_.empty() && rest_.find_first_not_of('\0') != std::string_view::npos) truncated_ = true;
    rest_ = {};
    return false;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(rest_.data());
  const uint64_t size = GetU32(p + 4);
  if (size > rest_.size() - 8) {
    truncated_ = true;
    rest_ = {};
    return false;
  }
  chunk->id.assign(rest_.data(), 4);
  chunk->listType.clear();
  chunk->data = rest_.substr(8, size);
  const size_t padded = size + (size & 1);
  // A last odd chunk may lack its pad byte: size 3 with 11 bytes left uses 11, not 12.
  const size_t used = 8 + std::min<size_t>(padded, rest_.size() - 8);
  chunk->whole = rest_.substr(0, used);
  rest_.remove_prefix(used);
  if (chunk->id == "LIST" || chunk->id == "RIFF") {
    if (chunk->data.size() < 4) {
      truncated_ = true;
      rest_ = {};
      return false;
    }
    chunk->listType.assign(chunk->data.data(), 4);
    chunk->data.remove_prefix(4);
  }
  return true;
}

bool ParseForm(std::string_view file, const char* form, RiffChunk* out) {
  RiffReader reader(file);
  if (!reader.Next(out)) return false;
  return out->id == "RIFF" && out->listType == form;
}

size_t ReadRecord(std::string_view data, void* record, size_t size) {
  const size_t n = std::min(size, data.size());
  if (n) std::memcpy(record, data.data(), n);
  return n;
}

}  // namespace rx::projectfile
