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

// A byte count for messages: in KB below 2 MB, in MB below 2 GB, else in
// GB; one decimal below 10, none from 10 ("1.0 KB", "2048 KB", "2.0 MB");
// -1 (unknown) is "???".
std::string FormatByteSize(int64_t bytes);

}  // namespace rx
