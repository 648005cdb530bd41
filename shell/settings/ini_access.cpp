/*
 * Looks up text settings in the ini files of the program folder and the skin, and derives the
 * bar-layout path from an ini path. ReadInstallSetting turns its kind word into a base file and an
 * installation file and reads them in that order, while ReadSkinSetting picks one file by whether
 * the key is present. Both find the program folder's files through FileAnyCase, where an empty
 * path means no file. Nothing is cached, so each call searches the disk again.
 */
#include "shell/settings/ini_access.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "guikit/framework/skin_data.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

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
    // The sizes must match first: std::equal runs over the whole found name and would read past
    // the end of a shorter `name`.
    if (found.size() == name.size() && entry.is_regular_file(ec) &&
        std::equal(found.begin(), found.end(), name.begin(), [](unsigned char a, unsigned char b) {
          return std::tolower(a) == std::tolower(b);
        }))
      return entry.path().string();
  }
  return {};
}

// An empty folder stays empty, as a lone "/" would point at the root.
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
  // 0x3000B gives sources 3 and base 3: "install.cfg", then "installation.ini". 0x70009 gives
  // sources 1 and base 7: "install.cfg" alone. Sources 0 reads neither file and returns the
  // default.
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
    // Tested before hasData, so bases 11 and 0x20 can have an installation file too, but only this
    // one.
    installFile = ProgramIniPath();
  } else if (hasData) {
    installFile = FileAnyCase(dataFolder, base == 14 ? "devicemanager.dat" : "installation.ini");
  }
  // The base file's result goes in as the default, so it survives when this file lacks the key.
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

std::string ToolbarIniPath(const std::string& ini) {
  const size_t slash = ini.find_last_of('/');
  const size_t dot = ini.find_last_of('.');
  // A dot counts only after the last slash: "/a.b/prog" becomes "/a.b/prog_TB.ini", not
  // "/a_TB.ini".
  const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? ini.substr(0, dot) : ini;
  return base + "_TB.ini";
}

}  // namespace rx
