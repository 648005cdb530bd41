// Any bytes as a shortcut file (".ssc") and as a menu configuration file
// (".men") the user picked: a table or list is taken whole or refused with
// a reason, and what is taken holds only entries the program can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/menus/menu_commands.h"
#include "shell/menus/shortcut_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<ACCEL> entries;
  std::string fault;
  if (rx::ParseShortcutFile(bytes, &entries, &fault)) {
    if (entries.empty() || !fault.empty()) std::abort();
    for (const ACCEL& e : entries)
      if (e.key == 0 || e.cmd == 0 || (e.fVirt & ~0x1F) != 0) std::abort();
  } else if (fault.empty() || !entries.empty()) {
    std::abort();
  }
  std::vector<uint32_t> ids{7};
  fault.clear();
  if (rx::ParseMenuConfigFile(bytes, &ids, &fault)) {
    if (!fault.empty()) std::abort();
    for (uint32_t id : ids)
      if (id == 0 || id > 0xFFFF) std::abort();
  } else if (fault.empty() || ids != std::vector<uint32_t>{7}) {
    std::abort();
  }
  return 0;
}
