#include "engine/services/import_diskspace.h"

#include <cstdio>

#include "engine/core/failure.h"
#include "shell/services/storage_diskspace.h"

namespace rx {

int CheckDiskSpaceForProjekt(const std::string& folder, int64_t bytes) {
  const int64_t free = GetDiskFreeBytes(folder);
  // Headers and overview files need a little more than the data.
  const int64_t need = bytes + bytes / 64 + 65536;
  if (free < 0 || free >= need) return 1;
  char text[512];
  std::snprintf(text, sizeof text,
                "Not enough disk space in %s.\n%s are needed, %s are free.\nChoose another place?",
                folder.c_str(), FormatByteSize(need).c_str(), FormatByteSize(free).c_str());
  return TwoReqTexts(text, "OK", "Cancel", nullptr, 0) ? 2 : 0;
}

}  // namespace rx
