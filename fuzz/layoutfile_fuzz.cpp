// Any bytes as a window layout file: the window list parsed; every line it
// gives holds a path of at most one line and placement numbers as read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/view/layout_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const rx::LayoutLine& l : rx::ParseLayoutText(text)) {
    if (l.path.size() > 259 || l.path.find('\n') != std::string::npos) std::abort();
    if (l.mainWindow && !l.path.empty()) std::abort();
  }
  return 0;
}
