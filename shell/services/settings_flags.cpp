#include "shell/services/settings_flags.h"

#include <string>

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
}

void SetSettingsFlagBits(int n, uint32_t bits, bool on) {
  const uint32_t v = GetSettingsFlags(n);
  SetSettingsFlags(n, on ? v | bits : v & ~bits);
}

}  // namespace rx
