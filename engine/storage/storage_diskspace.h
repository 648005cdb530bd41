#pragma once
// Free disk space and byte-count formatting for the messages of the file
// layer. No Qt here: the engine calls these.
#include <cstdint>
#include <string>

namespace rx {

// Free bytes available to this user on the file system that holds the path
// (or, when the path does not exist yet, its nearest existing parent); -1
// when unknown.
int64_t GetDiskFreeBytes(const std::string& path);

// 1234567 -> "1.234.567" (digits grouped by three).
std::string FormatGroupedNumber64(int64_t value);

// A byte count for messages: "512 Bytes", "12.3 KB", "1.5 MB", "2.00 GB".
std::string FormatByteSize(int64_t bytes);

}  // namespace rx
