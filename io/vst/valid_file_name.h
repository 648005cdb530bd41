#pragma once
// Text made usable as a file name. Any thread.
#include <string>

namespace rx {

// Backslash, star, double quote, slash, question mark, colon, angle
// brackets and bar become "_" (or are removed with `remove`); dots are
// removed. True when nothing had to change.
bool MakeValidFileName(std::string* text, bool remove);

}  // namespace rx
