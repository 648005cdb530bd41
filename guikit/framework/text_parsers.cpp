#include "guikit/framework/text_parsers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rx {

int ReadDecimalList(std::string_view text, int count, int* out) {
  std::string copy(text);
  for (char& c : copy)
    if (c == ',') c = ' ';
  for (int i = 0; i < count; ++i) out[i] = 0;
  const char* at = copy.c_str();
  int read = 0;
  while (read < count) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(at, &end, 10);
    if (end == at) break;
    out[read++] = int(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    at = end;
  }
  return read;
}

COLORREF ColorFromNumbers(const int* rgb) {
  return COLORREF(rgb[0] & 0xFF) | COLORREF(rgb[1] & 0xFF) << 8 | COLORREF(rgb[2] & 0xFF) << 16;
}

bool ParseRect(const char* text, RECT* out) {
  if (!text || !out) return false;
  int v[4];
  ReadDecimalList(text, 4, v);
  *out = RECT{v[0], v[1], v[2], v[3]};
  return true;
}

bool ParseColor(const char* text, COLORREF* out) {
  if (!text || !out) return false;
  int v[3];
  ReadDecimalList(text, 3, v);
  *out = ColorFromNumbers(v);
  return true;
}

bool GetNthToken(const char* text, std::string* out, const char* separator, int n) {
  if (!text || !out || !separator || !*separator || n < 1) return false;
  const std::string_view all(text), sep(separator);
  size_t start = 0;
  int passed = 0;
  for (;;) {
    const size_t found = all.find(sep, start);
    if (found == std::string_view::npos) break;
    if (passed + 1 == n) {
      *out = std::string(all.substr(start, found - start));
      return true;
    }
    ++passed;
    start = found + sep.size();
  }
  if (passed == 0 || passed != n - 1) return false;
  *out = std::string(all.substr(start));
  return true;
}

bool GetNthTokenInt(const char* text, int* out, const char* separator, int n) {
  std::string token;
  if (!out || !GetNthToken(text, &token, separator, n)) return false;
  *out = std::atoi(token.c_str());
  return true;
}

int ParsePointList(const char* text, std::vector<QVRegionPoint>* out) {
  if (!text || !out) return 0;
  out->clear();
  std::string s(text);
  for (char& c : s)
    if (c == ',' || c == ';' || c == '(' || c == ')') c = ' ';
  std::vector<int> numbers;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
    if (i >= s.size()) break;
    size_t end = s.find(' ', i);
    if (end == std::string::npos) end = s.size();
    numbers.push_back(std::atoi(s.substr(i, end - i).c_str()));
    i = end;
  }
  for (size_t k = 0; k + 4 <= numbers.size(); k += 4)
    out->push_back({numbers[k], numbers[k + 1], numbers[k + 2], numbers[k + 3]});
  return int(out->size());
}

void LongestToken(std::string* out, const char* text, const char* separators) {
  if (!out) return;
  out->clear();
  if (!text) return;
  const std::string_view all(text);
  const char* seps = separators ? separators : "";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find_first_of(seps, start);
    if (end == std::string_view::npos) end = all.size();
    if (end - start > out->size()) *out = std::string(all.substr(start, end - start));
    start = end + 1;
  }
}

bool QVNameLeavesFolder(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

int64_t RoundToInt(double x) { return int64_t(x >= 0 ? x + 0.5 : x - 0.5); }

}  // namespace rx
