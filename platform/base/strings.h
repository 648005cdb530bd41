#pragma once
// The program's string table: user texts by number, in English and German,
// built into the library from platform/base/resources/strings_*.txt.
#include <cstdint>
#include <string>

namespace rx::platform {

// The UTF-8 text of an id in the current language, "%v" standing for the
// program name. A text missing in the current language falls back to
// English; an unknown id gives "[string <id>]".
std::string StringTableText(int id);
// True when the current language or English has a text for the id.
bool HasStringTableText(int id);
// Selects "en" or "de" (case-insensitive); false and no change for others.
bool SetStringTableLanguage(const std::string& language);
std::string StringTableLanguage();

// The locale of the user-interface thread by its Windows number (1033
// English, 1031 German): it selects the language of the string table, which
// is what the program's texts follow. The C library's locale is left alone,
// so numbers written into files keep their decimal point. False and no
// change for a number without a language here. User-interface thread.
inline constexpr uint32_t kLocaleEnglish = 1033, kLocaleGerman = 1031;
bool SetThreadLocale(uint32_t localeId);
uint32_t GetThreadLocale();

// The name texts give the program where they say "%v". Each program sets its
// own at start; until then it is the string table's program title.
std::string ProgramName();
void SetProgramName(const std::string& name);
// The text with every "%v" replaced by the program name.
std::string ExpandProgramName(std::string text);

}  // namespace rx::platform
