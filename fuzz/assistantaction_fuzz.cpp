// Any bytes as an action of the help-assistant panel: the first byte the
// kind, the rest the text. Whatever the text, nothing but a web address or
// an existing document of a reading kind is handed to the desktop, and no
// action runs without its kind's own sort of text.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/win/shell.h"
#include "shell/view/open_file.h"

namespace {

bool Allowed(const std::string& target) {
  std::string lower = target;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return true;
  static const char* const kKinds[] = {".htm", ".html", ".pdf", ".txt", ".rtf", ".png", ".jpg", ".gif"};
  const size_t dot = lower.find_last_of('.');
  return dot != std::string::npos &&
         std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return lower.substr(dot) == k; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static bool installed = false;
  if (!installed) {
    rx::ui::win::SetDesktopLauncher([](const std::vector<std::string>& argv) {
      if (argv.size() != 2 || argv[0] != "xdg-open" || !Allowed(argv[1])) std::abort();
      return 42u;
    });
    installed = true;
  }
  const int kind = data[0] % 10;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.substr(0, text.find('\0'));
  const int ran = rx::RunAssistantAction(kind, text.c_str());
  // Without an application there is no help and no main window to post to;
  // the tutorials cannot play.
  if (ran != 0 && kind != 2 && kind != 3) std::abort();
  return 0;
}
