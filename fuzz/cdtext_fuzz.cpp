// Any bytes as a CD-Text file: every section the reader would take is read
// into a record, and each text must come out terminated inside its field
// (the file's texts are the user's, of any length), then written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/edit/cd_text.h"
#include "platform/base/profile.h"

namespace {

template <size_t N>
void CheckField(const char (&field)[N]) {
  if (std::memchr(field, '\0', N) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rx::platform::IniFile file;
  file.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int n = 0; n < 100; ++n) {
    const std::string section = "Track" + std::to_string(n);
    rx::MarkerCdExtension record;
    std::memset(&record, 0x55, sizeof record);
    std::string title;
    rx::ReadCdTextSection(file, section.c_str(), n == 0, &record, &title);
    if (title.size() >= rx::kCdTextFieldSize) std::abort();
    CheckField(record.artist);
    CheckField(record.songwriter);
    CheckField(record.composer);
    CheckField(record.arranger);
    CheckField(record.message);
    CheckField(record.year);
    CheckField(record.upcEan);
    CheckField(record.genre);
    if (n == 0) {
      CheckField(record.discId);
      CheckField(record.suppGenre);
    }
    // Writing what was read never fails on it.
    rx::platform::IniFile out;
    rx::WriteCdTextSection(&out, section.c_str(), n == 0, record, title);
    (void)out.Serialize();
  }
  return 0;
}
