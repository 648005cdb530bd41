/*
 * Fetches a text by id, falling back to the caller's built-in one, and puts one string or number
 * into it through snprintf.
 */
#include "effects/restoration/restoration_texts.h"

#include <cstdio>

#include "platform/base/strings.h"

std::string RestorationText(int id, const char* builtIn) {
  return rx::platform::HasStringTableText(id) ? rx::platform::StringTableText(id) : std::string(builtIn);
}

namespace {

// T goes through snprintf's variadic list, so callers pass a plain int or a C string, not a
// std::string.
template <typename T>
std::string Format(const std::string& pattern, T argument) {
  const int n = std::snprintf(nullptr, 0, pattern.c_str(), argument);
  if (n <= 0) return n == 0 ? std::string() : pattern;
  // The extra byte takes snprintf's terminating zero; the resize below drops it again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), pattern.c_str(), argument);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

std::string FormatRestorationText(int id, const char* builtIn, const std::string& argument) {
  return Format(RestorationText(id, builtIn), argument.c_str());
}

std::string FormatRestorationText(int id, const char* builtIn, int argument) {
  return Format(RestorationText(id, builtIn), argument);
}
