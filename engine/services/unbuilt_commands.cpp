/*
 * Builds the refusal into one static string, shows it and returns 0; the pointer from
 * UnbuiltCommandText holds only until the next refusal rebuilds that string.
 */
#include "engine/services/unbuilt_commands.h"

#include <cstdio>
#include <string>

#include "engine/core/failure.h"

namespace rx {

namespace {
std::string& LastText() {
  static std::string text;
  return text;
}
}  // namespace

int RefuseUnbuiltCommand(const char* area, int) {
  LastText() = std::string(area != nullptr ? area : "This function") +
               " is not part of this version yet. Nothing was changed.";
  ShowMessageText(LastText().c_str(), 0x40);
  return 0;
}

const char* UnbuiltCommandText() { return LastText().c_str(); }

}  // namespace rx
