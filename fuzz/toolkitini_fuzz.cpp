// Any bytes as a toolkit ini file (skin, style, layout and template files):
// parsed, every key read through each accessor and as a flag text, keys changed, and the saved
// text parsed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "guikit/framework/ini_reader.h"
#include "guikit/framework/symbol_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rx::CQVIniFileReader reader;
  const std::string text(reinterpret_cast<const char*>(data), size);
  reader.OpenText(text.c_str(), text.size());
  std::vector<char> buffer(64);
  reader.GetSectionNames(buffer.data(), int(buffer.size()));
  for (const rx::QVIniSection& s : std::vector<rx::QVIniSection>(reader.Sections())) {
    reader.GetSection(s.name.c_str(), buffer.data(), int(buffer.size()));
    std::string key, value;
    for (bool more = reader.GetFirstKey(s.name.c_str(), &key, &value); more;
         more = reader.GetNextKey(s.name.c_str(), &key, &value)) {
    }
    for (const rx::QVIniKey& k : s.keys) {
      reader.GetString(s.name.c_str(), k.key.c_str(), nullptr, buffer.data(), int(buffer.size()));
      (void)reader.GetInt(s.name.c_str(), k.key.c_str(), 0);
      static const rx::CQVStringAndIntTable names;
      int32_t flags = 0;
      names.ParseFlags(k.value.c_str(), &flags);
    }
  }
  if (!reader.Sections().empty()) {
    const rx::QVIniSection first = reader.Sections().front();
    if (!first.keys.empty()) reader.WriteString(first.name.c_str(), first.keys.front().key.c_str(), nullptr);
    reader.WriteString(first.name.c_str(), "added", "1");
    if (reader.Sections().size() > 1) reader.WriteString(reader.Sections().back().name.c_str(), nullptr, nullptr);
  }
  const bool fresh = !reader.HasSection("Fuzz");
  reader.WriteString("Fuzz", "key", "value");
  (void)reader.EstimateSize();
  // A key written into a new section is found again in the saved text.
  const std::string saved = reader.SavedText();
  rx::CQVIniFileReader again;
  again.OpenText(saved.c_str(), saved.size());
  char check[16];
  if (fresh && again.GetString("Fuzz", "key", "", check, sizeof check) != 5) std::abort();
  return 0;
}
