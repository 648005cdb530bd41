#pragma once
// The diagnostic trace of the processing code: inconsistencies the code
// notices and works around (a ring asked for more than it holds, a process
// slot table run full) are reported here with a level, two small codes and
// a text. Nothing is shown or logged in this build; processing goes on as
// the caller states. Any thread, no allocation, no lock.
#include <cstdint>

namespace rx {

// The level the stretch engine reports its inconsistencies at.
inline constexpr int32_t kEngineTraceLevel = 11;

void EmptyHandler0(int32_t level, int32_t code, int32_t subcode, const char* text);

// The text of the calling thread's last trace (null before the first one),
// so tests can see which path a call took.
[[nodiscard]] const char* LastDiagnosticTrace();
void ClearDiagnosticTrace();

}  // namespace rx
