#pragma once
// The settings flag words of section "Factors": "Flags", "Flags2" ...
// "Flags8", "NewVSTiFlags" and "FlagsDsp". They live in memory for the run:
// read once at start (with the upgrade and bit rules of the program), and
// at exit a word is written back only when the run changed it. Any thread:
// each word is one atomic value.
#include <cstdint>
#include <string>

namespace rx {

// n = 1 for "Flags", 2..8 for "Flags2".."Flags8", 9 "NewVSTiFlags", 10 "FlagsDsp".
inline constexpr int kSettingsFlagWords = 10;
[[nodiscard]] uint32_t GetSettingsFlags(int n);
void SetSettingsFlags(int n, uint32_t value);
void SetSettingsFlagBits(int n, uint32_t bits, bool on);
[[nodiscard]] inline bool SettingsFlag(int n, uint32_t bits) { return (GetSettingsFlags(n) & bits) != 0; }

// The word a missing key gives.
[[nodiscard]] uint32_t DefaultSettingsFlags(int n);

// User-interface thread, at start: reads the ten words from the ini. A file
// older than version 8905 has "Flags4" bits 21 and 31 cleared and bit 20
// set; "Flags" always starts with bits 0x980 set and 0x40 clear (float
// processing). Hands the words to the transport's copy.
void ReadSettingsFlags(const std::string& ini, int iniFileVersion);
// User-interface thread, at exit: "Flags" bit 0x2000000 is cleared, then
// every word that differs from the one stored in the file is written
// (also one that only the start rules changed).
void WriteSettingsFlags(const std::string& ini);

// Single values of the program ini, read and written at once.
[[nodiscard]] int ReadProgramIniInt(const char* section, const char* key, int def);
void WriteProgramIniInt(const char* section, const char* key, int value);

}  // namespace rx
