#pragma once
// The disk-space check before a new hard-disk project is written.
#include <cstdint>
#include <string>

namespace rx {

// 1 when the folder's file system holds `bytes` more (or the free space is
// unknown), else the user is told and asked: 2 choose another place, 0 stop.
int CheckDiskSpaceForProjekt(const std::string& folder, int64_t bytes);

}  // namespace rx
