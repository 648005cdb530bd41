// Any bytes as the body of each of the four old binary virtual-project
// formats, and as a whole file; what reads is written back as a project file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/projectfile/old_formats.h"
#include "engine/projectfile/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx::projectfile;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* tag : {"WOLBPLAY", "WOLBVIP ", "WOLBVIP2", "WOLBVIP3"}) {
    std::string file = tag;
    // A seed that is already a whole file is also tried under each tag.
    file.append(bytes.size() >= 8 && bytes.substr(0, 4) == "WOLB" ? bytes.substr(8) : bytes);
    for (int limit : {0, 2}) {
      ProjectReadOptions options;
      options.trackLimit = limit;
      const ProjectReadResult r = ReadOldProjectBytes(file, options);
      if (r.ok) (void)WriteProjectFileBytes(r.doc);
    }
  }
  const ProjectReadResult whole = ReadOldProjectBytes(bytes);
  if (whole.ok) (void)WriteProjectFileBytes(whole.doc);
  return 0;
}
