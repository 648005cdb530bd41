// Any bytes as a plug-in chain file (".plg"): the marker search, the list
// and its chunks must stay inside the bytes given, and what is found must
// be whole "vstx" chunks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/plugins/plugin_chain_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  rx::PluginChainFileParts parts;
  std::string error;
  if (!rx::ParsePluginChainFile(bytes, &parts, &error)) {
    if (!parts.vstChunks.empty() || error.empty()) std::abort();
    return 0;
  }
  size_t total = 0;
  for (const std::string& chunk : parts.vstChunks) {
    if (chunk.size() < 8 || chunk.compare(0, 4, "vstx") != 0) std::abort();
    total += chunk.size();
  }
  if (total > size) std::abort();
  return 0;
}
