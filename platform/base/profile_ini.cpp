/*
 * Turns typed ini values into text and back around one call to the platform profile layer. Readers
 * and writers alike first resolve the file name, where an empty one means the program ini. All
 * readers but ReadIniInt hand the default down as text, so a missing key and a present one take
 * the same path through the parser. No state is kept here between calls.
 */
#include "platform/base/profile_ini.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

// The bytes 0x8D 0x8A of a Windows-1252 file as the profile layer gives
// them: 0x8D is undefined there and keeps its C1 value, 0x8A is S caron.
constexpr const char kEscapedBreak[] = "\xC2\x8D\xC5\xA0";
constexpr size_t kEscapedBreakSize = sizeof(kEscapedBreak) - 1;

std::string FileOrProgramIni(const std::string& file) { return file.empty() ? ProgramIniPath() : file; }

// Scans left to right and jumps past each hit, so inserted text is not searched again. fromSize
// must not be 0: the hit would stay at pos and the loop would not end.
std::string ReplaceAll(const std::string& text, const char* from, size_t fromSize, const char* to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(from, pos, fromSize);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += to;
    pos = hit + fromSize;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace

std::string ProgramIniPath() { return platform::SettingsFolder() + "/" + platform::ProgramIniName(); }

// Only the pair is escaped; a lone CR or LF passes through unchanged.
std::string EscapeIniLineBreaks(const std::string& text) { return ReplaceAll(text, "\r\n", 2, kEscapedBreak); }

std::string UnescapeIniLineBreaks(const std::string& text) {
  return ReplaceAll(text, kEscapedBreak, kEscapedBreakSize, "\r\n");
}

// Text after the digits is ignored, so "12px" gives 12, while "px" and "2147483648" fail and leave
// *value untouched.
bool ParseIniLong(const std::string& text, int32_t* value) {
  const char* s = text.c_str();
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
  // mistaken for a new one.
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool ParseIniDouble(const std::string& text, double* value) {
  const char* s = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  if (end == s) return false;
  *value = v;
  return true;
}

int ReadIniInt(const char* section, const char* key, int def, const std::string& file) {
  return platform::GetProfileInt(FileOrProgramIni(file), section, key, def);
}

int ReadIniIntText(const char* section, const char* key, int def, const std::string& file) {
  const std::string text = platform::GetProfileString(FileOrProgramIni(file), section, key, std::to_string(def));
  int32_t v = 0;
  return ParseIniLong(text, &v) ? v : def;
}

std::string ReadIniString(const char* section, const char* key, const std::string& def, const std::string& file) {
  return UnescapeIniLineBreaks(platform::GetProfileString(FileOrProgramIni(file), section, key, def));
}

// "255,128,0" gives 0x000080FF. A plain number is read as signed, so a colour with the top bit set
// has to be stored as a negative number: 0xFF000000 is "-16777216", the form in which the default
// is printed too.
uint32_t ReadIniColor(const char* section, const char* key, uint32_t def, const std::string& file) {
  const std::string text =
      platform::GetProfileString(FileOrProgramIni(file), section, key, std::to_string(static_cast<int32_t>(def)));
  if (text.find(',') != std::string::npos) {
    long r = 0, g = 0, b = 0;
    if (std::sscanf(text.c_str(), "%ld,%ld,%ld", &r, &g, &b) != 3) return def;
    // Blue is kept in 8 bits as red and green are: a larger number must not
    // reach the high byte, which the drawing code reads as a flag.
    return (static_cast<uint32_t>(r) & 0xFF) | ((static_cast<uint32_t>(g) & 0xFF) << 8) |
           ((static_cast<uint32_t>(b) & 0xFF) << 16);
  }
  int32_t v = 0;
  return ParseIniLong(text, &v) ? static_cast<uint32_t>(v) : def;
}

double ReadIniDouble(const char* section, const char* key, double def, const std::string& file) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%lf", def);
  const std::string text = platform::GetProfileString(FileOrProgramIni(file), section, key, buffer);
  double v = 0;
  return ParseIniDouble(text, &v) ? v : def;
}

bool WriteIniString(const char* section, const char* key, const char* text, const std::string& file) {
  // Tested before the escape, since building a std::string from null is undefined. An empty text
  // is passed on for writing and does not delete the key.
  if (text == nullptr) return platform::DeleteProfileKey(FileOrProgramIni(file), section, key);
  return platform::WriteProfileString(FileOrProgramIni(file), section, key, EscapeIniLineBreaks(text));
}

bool WriteIniInt(const char* section, const char* key, int value, const std::string& file) {
  return platform::WriteProfileString(FileOrProgramIni(file), section, key, std::to_string(value));
}

// Six decimals are kept: 0.1234567 is stored as "0.123457".
bool WriteIniDouble(const char* section, const char* key, double value, const std::string& file) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%lf", value);
  return platform::WriteProfileString(FileOrProgramIni(file), section, key, buffer);
}

}  // namespace rx
