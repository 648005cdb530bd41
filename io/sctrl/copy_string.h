#pragma once
// Bounded copying of C texts into the records' fixed buffers. Any thread.
namespace rx {

// Copies at most n - 1 characters of `source` and always terminates; n = 1
// gives an empty text; n < 1 or a null pointer writes nothing.
void CopyStringN(char* destination, const char* source, int n);

}  // namespace rx
