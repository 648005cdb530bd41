// Any bytes as the video link chunk of a project file: read into a record,
// the link's path and second text stay terminated, the factor is one a
// link can have, and writing the record gives a chunk that reads back the
// same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/projectfile/video_link_chunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx::projectfile;
  auto p = std::make_unique<rx::ProjektInfo>();
  std::memset(static_cast<void*>(p.get()), 0, sizeof(rx::ProjektInfo));
  const std::string bytes = "vlnk" + std::string(reinterpret_cast<const char*>(data), size);
  if (!ApplyVideoLinkChunk(p.get(), bytes)) return 0;
  if (std::memchr(p->pi_MediaPath, 0, sizeof p->pi_MediaPath) == nullptr ||
      std::memchr(p->pi_MediaPath2, 0, sizeof p->pi_MediaPath2) == nullptr) {
    std::abort();
  }
  if (!(p->pi_SpeedFactor > 0) || (p->pi_LinkFlags & ~kStoredLinkFlags) != 0) std::abort();
  const std::string again = VideoLinkChunk(p.get());
  if (p->pi_MediaPath[0] == 0) return 0;
  auto q = std::make_unique<rx::ProjektInfo>();
  std::memset(static_cast<void*>(q.get()), 0, sizeof(rx::ProjektInfo));
  if (!ApplyVideoLinkChunk(q.get(), again) || std::strcmp(q->pi_MediaPath, p->pi_MediaPath) != 0 ||
      q->pi_SmpteOffset != p->pi_SmpteOffset || q->pi_SpeedFactor != p->pi_SpeedFactor ||
      q->pi_LinkFlags != p->pi_LinkFlags) {
    std::abort();
  }
  return 0;
}
