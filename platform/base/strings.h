#pragma once
// The program's string table: user texts by number, in English and German,
// built into the library from platform/base/resources/strings_*.txt.
#include <string>

namespace rx::platform {

// The UTF-8 text of an id in the current language. A text missing in the
// current language falls back to English; an unknown id gives "[string <id>]".
std::string StringTableText(int id);
// True when the current language or English has a text for the id.
bool HasStringTableText(int id);
// Selects "en" or "de" (case-insensitive); false and no change for others.
bool SetStringTableLanguage(const std::string& language);
std::string StringTableLanguage();

}  // namespace rx::platform
