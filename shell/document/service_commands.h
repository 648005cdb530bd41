#pragma once
// The document's commands whose work a service of another part of the
// program does: the restoration side's commands (colour waveform, applause
// removal, similar audio), the CD track list, object files, mixer set-up
// files and the current track's effect editors and rack. The document
// answers them before the main frame does, so it passes them on here.
// User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;

[[nodiscard]] bool IsServiceCommand(uint32_t id);
[[nodiscard]] bool ServiceCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui);
// 1 when the service ran to its end (OK, or a toggle), 0 when it was
// refused or cancelled.
int RunServiceCommand(ProjektInfo* project, uint32_t id);

}  // namespace rx
