#pragma once
// The document's commands that set the project mode (33290, 33291), make a
// soft loop of the marked range (32967) and join the two pieces of the
// last object cut again (39839). User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;

[[nodiscard]] bool IsLoopCutCommand(uint32_t id);
// 1 when it acted, 0 when it was refused or had nothing to act on.
int RunLoopCutCommand(ProjektInfo* project, uint32_t id);

// Where the soft loop of [left, right) starts its crossfade: the marker of
// the first list closest before `left` that lies after left - (right -
// left); without one left - half the loop's length, not below 0.
[[nodiscard]] int64_t SoftLoopFadeStart(const ProjektInfo* project, int64_t left, int64_t right);

}  // namespace rx
