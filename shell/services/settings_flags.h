#pragma once
// The settings flag words "Flags", "Flags2" ... "Flags8" of section
// "Factors" in the program ini, read and written in place so that every
// reader sees a change at once. Any thread.
#include <cstdint>

namespace rx {

// n = 1 for "Flags", 2..8 for "Flags2".."Flags8".
[[nodiscard]] uint32_t GetSettingsFlags(int n);
void SetSettingsFlags(int n, uint32_t value);
void SetSettingsFlagBits(int n, uint32_t bits, bool on);
[[nodiscard]] inline bool SettingsFlag(int n, uint32_t bits) { return (GetSettingsFlags(n) & bits) != 0; }

}  // namespace rx
