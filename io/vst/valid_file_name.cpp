/*
 * Filters the text byte by byte into a copy, compared with the original before replacing it.
 */
#include "io/vst/valid_file_name.h"

#include <cstring>

namespace rx {

bool MakeValidFileName(std::string* text, bool remove) {
  std::string out;
  out.reserve(text->size());
  for (char c : *text) {
    if (c == '.') continue;
    // strchr also finds the terminating zero, so without the first test an embedded zero would be
    // replaced.
    if (c != '\0' && std::strchr("\\*\"/?:<>|", c)) {
      if (!remove) out.push_back('_');
      continue;
    }
    out.push_back(c);
  }
  const bool unchanged = out == *text;
  *text = std::move(out);
  return unchanged;
}

}  // namespace rx
