// Any bytes as an edit decision list; what reads is written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/periphery/edl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx::periphery;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const EdlReadResult r = ReadEdlText(text, [](int, const std::string&) { return true; });
  if (r.status != EdlReadStatus::kOk) return 0;
  const EdlReadResult again = ReadEdlText(WriteEdlText(r.doc));
  // The writer's own output must always be readable with the same tracks.
  if (again.status != EdlReadStatus::kOk || again.doc.tracks.size() != r.doc.tracks.size()) std::abort();
  return 0;
}
