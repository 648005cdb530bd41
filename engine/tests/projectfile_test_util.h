#pragma once
// Comparing two saves of the same project: they differ only in the time of
// saving that the project-info record carries.
#include <string>

#include "engine/projectfile/riff_bytes.h"

namespace rx::projecttest {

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
