// Any bytes as a settings file: parsed, every key read, then written and
// parsed again, which must give the same sections, keys and values (a
// settings file must never change by being loaded and saved).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using rx::platform::IniFile;
  IniFile first;
  first.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = first.Serialize();
  IniFile second;
  second.Parse(written);
  if (second.Sections() != first.Sections()) std::abort();
  for (const std::string& section : first.Sections()) {
    const auto keys = first.Keys(section);
    if (second.Keys(section) != keys) std::abort();
    for (const std::string& key : keys) {
      if (second.Get(section, key) != first.Get(section, key)) std::abort();
      (void)rx::platform::ParseProfileInt(first.GetString(section, key, ""), 0);
    }
  }
  // The same changes the program makes: a key and a section gone, a value set.
  if (!first.Sections().empty()) {
    const std::string s = first.Sections().front();
    const auto keys = first.Keys(s);
    if (!keys.empty()) first.DeleteKey(s, keys.front());
    first.DeleteSection(s);
  }
  first.Set("Paths", "Last", "C:\\a\\b");
  IniFile third;
  third.Parse(first.Serialize());
  if (third.GetString("Paths", "Last", "") != "C:\\a\\b") std::abort();
  return 0;
}
