#pragma once
// The document's rate and resample commands: 1559 the "DSP 4" conversion
// into a new project, 1563 the active project at another rate, 33310 the
// selected object's source at another rate with the object then playing
// the converted copy (one undo step). User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

[[nodiscard]] bool IsResampleCommand(uint32_t id);
// 1 when something was made, 0 otherwise.
int RunResampleCommand(ProjektInfo* project, uint32_t id);

}  // namespace rx
