#include "shell/settings/ini_access.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "guikit/framework/skin_data.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

// The bytes 0x8D 0x8A of a Windows-1252 file as the profile layer gives
// them: 0x8D is undefined there and keeps its C1 value, 0x8A is S caron.
constexpr const char kEscapedBreak[] = "\xC2\x8D\xC5\xA0";
constexpr size_t kEscapedBreakSize = sizeof(kEscapedBreak) - 1;

std::string FileOrProgramIni(const std::string& file) { return file.empty() ? ProgramIniPath() : file; }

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

// A file of `folder` by its name, the case of the name not counting: the
// installation files are named in different cases by the tools that make
// them. Empty when there is none.
std::string FileAnyCase(const std::string& folder, const std::string& name) {
  if (folder.empty()) return {};
  std::error_code ec;
  const std::filesystem::path exact = std::filesystem::path(folder) / name;
  if (std::filesystem::is_regular_file(exact, ec)) return exact.string();
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string found = entry.path().filename().string();
    if (found.size() == name.size() && entry.is_regular_file(ec) &&
        std::equal(found.begin(), found.end(), name.begin(), [](unsigned char a, unsigned char b) {
          return std::tolower(a) == std::tolower(b);
        }))
      return entry.path().string();
  }
  return {};
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The settings readers keep at most 4095 characters of a value.
constexpr size_t kInstallValueSize = 4096 - 1;

std::string ReadCapped(const std::string& file, const char* section, const char* key, const std::string& def) {
  std::string v = platform::GetProfileString(file, section, key, def);
  if (v.size() > kInstallValueSize) v.resize(kInstallValueSize);
  return v;
}

}  // namespace

std::string ReadInstallSetting(uint32_t kind, const char* section, const char* key, const std::string& def) {
  const uint32_t sources = kind & 3;
  const uint32_t base = (kind >> 16) & 0xFF;
  const std::string program = platform::ProgramFolder();
  const std::string skin = WithSlash(GetBitmapsFolder()) + "Default/surface.ini";
  std::string baseFile, dataFolder;
  bool hasData = true;
  switch (base) {
    case 3: case 7: case 8: case 9: case 10:
      baseFile = FileAnyCase(program, "install.cfg");
      dataFolder = program;
      break;
    // No folder of its own is named for this file: the program's.
    case 0x20: baseFile = FileAnyCase(program, "channelidentify.ini"); hasData = false; break;
    case 11: baseFile = skin; hasData = false; break;
    case 15: baseFile = skin; dataFolder = WithSlash(program) + "Bitmaps/Default/SatFiles"; break;
    case 16: baseFile = skin; dataFolder = WithSlash(program) + "EPG"; break;
    default: baseFile = skin; dataFolder = program; break;
  }
  std::string value = def;
  if (!baseFile.empty() && (sources == 1 || sources == 3)) value = ReadCapped(baseFile, section, key, value);
  std::string installFile;
  if (sources == 1) {
    // the base file only
  } else if (((kind >> 2) & 3) == 1) {
    installFile = ProgramIniPath();
  } else if (hasData) {
    installFile = FileAnyCase(dataFolder, base == 14 ? "devicemanager.dat" : "installation.ini");
  }
  if (!installFile.empty() && (sources & 2) != 0) value = ReadCapped(installFile, section, key, value);
  return value;
}

std::string ReadSkinSetting(const char* key, const std::string& def) {
  if (const std::string install = FileAnyCase(platform::ProgramFolder(), "install.cfg"); !install.empty()) {
    platform::IniFile ini;
    if (ini.Load(install) && ini.HasKey(kProgramSkinSection, key))
      return ReadCapped(install, kProgramSkinSection, key, def);
  }
  return ReadCapped(GetSkinDescriptionPath(), kProgramSkinSection, key, def);
}

std::string ProgramIniPath() { return platform::SettingsFolder() + "/" + platform::kProgramIni; }

std::string ToolbarIniPath(const std::string& ini) {
  const size_t slash = ini.find_last_of('/');
  const size_t dot = ini.find_last_of('.');
  const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? ini.substr(0, dot) : ini;
  return base + "_TB.ini";
}

std::string EscapeIniLineBreaks(const std::string& text) { return ReplaceAll(text, "\r\n", 2, kEscapedBreak); }

std::string UnescapeIniLineBreaks(const std::string& text) {
  return ReplaceAll(text, kEscapedBreak, kEscapedBreakSize, "\r\n");
}

bool ParseIniLong(const std::string& text, int32_t* value) {
  const char* s = text.c_str();
  char* end = nullptr;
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
  if (text == nullptr) return platform::DeleteProfileKey(FileOrProgramIni(file), section, key);
  return platform::WriteProfileString(FileOrProgramIni(file), section, key, EscapeIniLineBreaks(text));
}

bool WriteIniInt(const char* section, const char* key, int value, const std::string& file) {
  return platform::WriteProfileString(FileOrProgramIni(file), section, key, std::to_string(value));
}

bool WriteIniDouble(const char* section, const char* key, double value, const std::string& file) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%lf", value);
  return platform::WriteProfileString(FileOrProgramIni(file), section, key, buffer);
}

}  // namespace rx
