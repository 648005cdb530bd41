#pragma once
// Project file bytes in tests: the fixed chunks a writer is expected to
// give, and two saves of the same project compared (they differ only in the
// time of saving that the project-info record carries).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/projectfile/riff_bytes.h"

namespace rx::projecttest {

// A whole plain chunk of `size` zero bytes with the given 32-bit words at
// their byte offsets: the fixed bytes a test expects of a writer.
inline std::string ChunkWithWords(const char* id, uint32_t size,
                                  std::initializer_list<std::pair<size_t, uint32_t>> words) {
  std::string out(id, 4);
  out.append(4, '\0');
  projectfile::PutU32(reinterpret_cast<uint8_t*>(out.data() + 4), size);
  out.append(size + (size & 1), '\0');
  for (const auto& [offset, word] : words)
    projectfile::PutU32(reinterpret_cast<uint8_t*>(out.data() + 8 + offset), word);
  return out;
}

// The bytes of a project file with the time of saving in "PROI" set to 0.
inline std::string WithoutSaveTime(std::string bytes) {
  projectfile::RiffChunk form;
  if (!projectfile::ParseForm(bytes, "WOLB", &form)) return bytes;
  projectfile::RiffReader r(form.data);
  projectfile::RiffChunk c;
  while (r.Next(&c)) {
    if (!c.Is("PROI") || c.data.size() < 488) continue;
    const size_t at = static_cast<size_t>(c.data.data() - bytes.data()) + 484;
    bytes.replace(at, 4, 4, '\0');
  }
  return bytes;
}

}  // namespace rx::projecttest
