#pragma once
// The document's commands whose work lies with another part of the
// program that has only its entry points yet: the mixer window's strips
// and modes, the view's lasso and track options, the system information
// and outside-waves dialogs, synchronisation, the visualisation windows,
// the wave view's save, the bounce of the real-time effects and the object
// processing. The document checks its own rules and passes them on; the
// entries tell the user what is missing and change nothing.
// User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;

[[nodiscard]] bool IsForwardedCommand(uint32_t id);
[[nodiscard]] bool ForwardedCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui);
// 1 when the entry acted, 0 when it refused or had nothing to act on.
int RunForwardedCommand(ProjektInfo* project, uint32_t id);

}  // namespace rx
