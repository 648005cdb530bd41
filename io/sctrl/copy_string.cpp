/*
 * Copies byte by byte, then writes the terminator at the index reached.
 */
#include "io/sctrl/copy_string.h"

namespace rx {

void CopyStringN(char* destination, const char* source, int n) {
  if (!destination || !source || n < 1) return;
  int i = 0;
  for (; i < n - 1 && source[i]; ++i) destination[i] = source[i];
  destination[i] = '\0';
}

}  // namespace rx
