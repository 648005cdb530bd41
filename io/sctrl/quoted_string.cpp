#include "io/sctrl/quoted_string.h"

#include <cstring>

namespace rx {

int ReadQuotedString(const char* text, char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!text) return 0;
  const int length = int(std::strlen(text));
  const char* open = std::strchr(text, '"');
  if (!open) return length;
  const char* p = open + 1;
  int n = 0;
  while (*p && *p != '"') {
    if (buffer && n < size - 1) buffer[n++] = *p;
    ++p;
  }
  if (buffer && size > 0) buffer[n] = '\0';
  const int next = int(p - text) + 2;
  // An unclosed quote, or one closing the text, stops at the terminator.
  return next > length ? length : next;
}

}  // namespace rx
