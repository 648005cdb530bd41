/*
 * Switches the program's string table to another language and back, with one static optional that
 * holds the replaced language and doubles as the loaded flag.
 */
#include "shell/app/language_library.h"

#include <optional>

#include "engine/core/failure.h"
#include "platform/base/strings.h"

namespace rx {

namespace {
// The language in force before the library came; empty while none is loaded.
std::optional<std::string>& DefaultLanguage() {
  static std::optional<std::string> language;
  return language;
}
}  // namespace

bool IsLanguageLibraryLoaded() { return DefaultLanguage().has_value(); }

bool SwitchLanguageLibrary(bool load) { return SwitchLanguageLibrary(load, kLanguageLibraryLanguage); }

bool SwitchLanguageLibrary(bool load, const std::string& language) {
  // An earlier load is undone first. Otherwise a second load would record the library's own
  // language as the default to return to.
  if (std::optional<std::string>& before = DefaultLanguage()) {
    (void)platform::SetStringTableLanguage(*before);
    before.reset();
  }
  if (!load) return true;
  const std::string current = platform::StringTableLanguage();
  if (!platform::SetStringTableLanguage(language)) {
    (void)ShowMessageText("Language.dll kann nicht geladen werden", 0);
    return false;
  }
  DefaultLanguage() = current;
  return true;
}

}  // namespace rx
