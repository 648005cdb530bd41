#pragma once
// String-table texts for the engine.
#include <string>

namespace rx {

// The string-table text of an id with "%v" replaced by the product title;
// the default text (or an empty text) when the id has no text. The result
// lives in a per-thread buffer of 2048 bytes that the next call on the same
// thread overwrites.
const char* LoadResString(int id, const char* defaultText = nullptr);

// The same as a string (no shared buffer).
std::string ResString(int id, const char* defaultText = nullptr);

// The product title that replaces "%v".
inline constexpr const char* kProductTitle = "restorix";

}  // namespace rx
