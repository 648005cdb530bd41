#include "engine/storage/storage_diskspace.h"

#include <cstdio>

#include "platform/base/files.h"

namespace rx {

int64_t GetDiskFreeBytes(const std::string& path) { return platform::GetDiskFreeBytes(path); }

std::string FormatGroupedNumber64(int64_t value) {
  const bool negative = value < 0;
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(v);
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[i];
    const std::size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += '.';
  }
  return negative ? "-" + out : out;
}

std::string FormatByteSize(int64_t bytes) {
  char buf[64];
  const double b = static_cast<double>(bytes);
  if (bytes < 1024) {
    std::snprintf(buf, sizeof buf, "%lld Bytes", static_cast<long long>(bytes));
  } else if (bytes < 1024LL * 1024) {
    std::snprintf(buf, sizeof buf, "%.1f KB", b / 1024.0);
  } else if (bytes < 1024LL * 1024 * 1024) {
    std::snprintf(buf, sizeof buf, "%.1f MB", b / (1024.0 * 1024.0));
  } else {
    std::snprintf(buf, sizeof buf, "%.2f GB", b / (1024.0 * 1024.0 * 1024.0));
  }
  return buf;
}

}  // namespace rx
