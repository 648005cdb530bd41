/*
 * Turns byte counts and other large numbers into text for messages, and passes the question for
 * free space on to the platform layer.
 */
#include "engine/storage/storage_diskspace.h"

#include <cstdio>

#include "platform/base/files.h"

namespace rx {

int64_t GetDiskFreeBytes(const std::string& path) { return platform::GetDiskFreeBytes(path); }

std::string FormatGroupedNumber64(int64_t value) {
  const bool negative = value < 0;
  // Negating as unsigned also works for the smallest int64_t, whose magnitude does not fit the
  // signed type.
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(v);
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[i];
    // Counts the digits still to come: in 1234567 a dot follows the 1 (6 left) and the 4 (3 left).
    const std::size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += '.';
  }
  return negative ? "-" + out : out;
}

std::string FormatByteSize(int64_t bytes) {
  if (bytes == -1) return "???";
  const uint64_t magnitude = bytes < 0 ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
  // MB and GB count whole units of the one below.
  double value = 0;
  const char* unit = "KB";
  if (magnitude < 0x200000u) {
    value = static_cast<double>(magnitude) / 1024.0;
  } else if (magnitude < 0x80000000u) {
    value = static_cast<double>(magnitude / 1024) / 1024.0;
    unit = "MB";
  } else {
    value = static_cast<double>(magnitude / 1048576) / 1024.0;
    unit = "GB";
  }
  char buf[64];
  // The format is chosen before rounding, so 10200 bytes (9.96 KB) come out as "10.0 KB", not "10
  // KB".
  std::snprintf(buf, sizeof buf, value < 10 ? "%s%.1f %s" : "%s%.0f %s", bytes < 0 ? "-" : "", value, unit);
  return buf;
}

}  // namespace rx
