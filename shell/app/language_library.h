#pragma once
// The alternative language resources (commands 32987 and 32988): the
// program's texts come from its string tables, so the English library is
// the English table and the default resources are the language the program
// had before the library came. User-interface thread.
#include <string>

namespace rx {

// The language the alternative library holds.
inline constexpr char kLanguageLibraryLanguage[] = "en";

// Releases a loaded library (the default language again); with load, the
// library then becomes the source of the texts. FALSE, after the message
// "Language.dll kann nicht geladen werden", when it cannot be loaded: the
// default language stays. TRUE otherwise.
bool SwitchLanguageLibrary(bool load);
// The same for a library of another language (a table the program lacks
// cannot be loaded).
bool SwitchLanguageLibrary(bool load, const std::string& language);
[[nodiscard]] bool IsLanguageLibraryLoaded();

}  // namespace rx
