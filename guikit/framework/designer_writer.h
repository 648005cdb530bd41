#pragma once
// The clock the layout writer stamps its backups with, and the backup name
// it forms: the layout file's path, "_", the local time as
// "Tue_Dec_15_15_57_36_2026_", then ".ini". Tests set a fixed clock.
//
// User-interface thread only.
#include <ctime>
#include <string>

namespace rx {

using LayoutWriterClock = std::tm (*)();
// Null restores the local time.
void SetLayoutWriterClock(LayoutWriterClock clock);
[[nodiscard]] std::string LayoutBackupName(const std::string& path, const std::tm& localTime);

}  // namespace rx
