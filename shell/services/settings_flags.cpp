#include "shell/services/settings_flags.h"

#include <string>

#include "engine/playback/transport.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

std::string Key(int n) { return n <= 1 ? std::string("Flags") : "Flags" + std::to_string(n); }

}  // namespace

uint32_t GetSettingsFlags(int n) {
  return static_cast<uint32_t>(platform::GetProfileInt(platform::kProgramIni, "Factors", Key(n), 0));
}

void SetSettingsFlags(int n, uint32_t value) {
  platform::WriteProfileInt(platform::kProgramIni, "Factors", Key(n), static_cast<int>(value));
  // The transport's copy read at start is what playback and the meters ask;
  // a word changed here must reach it too, or the two disagree until restart.
  TransportSettings& t = GetTransportSettings();
  uint32_t* const words[] = {&t.flags, &t.flags2, &t.flags3, &t.flags4, &t.flags5, &t.flags6};
  const int index = n <= 1 ? 0 : n - 1;
  if (index < 6) *words[index] = value;
}

int ReadProgramIniInt(const char* section, const char* key, int def) {
  return platform::GetProfileInt(platform::kProgramIni, section, key, def);
}

void WriteProgramIniInt(const char* section, const char* key, int value) {
  platform::WriteProfileInt(platform::kProgramIni, section, key, value);
}

void SetSettingsFlagBits(int n, uint32_t bits, bool on) {
  const uint32_t v = GetSettingsFlags(n);
  SetSettingsFlags(n, on ? v | bits : v & ~bits);
}

}  // namespace rx
