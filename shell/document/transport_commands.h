#pragma once
// The document's transport and recording-mode commands: previews around
// the range, the object play, record now and its pause, punch-in and
// live-input modes, punch markers, input monitoring. The mode switches
// are bits of the settings words, mirrored into the recording's own copy
// so that the next start sees them. User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;

// Whether the id is one of these commands.
[[nodiscard]] bool IsTransportCommand(uint32_t id);
// The enabling rule (and check mark when `ui` is given) of such a command.
[[nodiscard]] bool TransportCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui);
// Runs it: 1 when it acted, 0 when it was refused.
int RunTransportCommand(ProjektInfo* project, uint32_t id);

// Punch-in mode on or off (live-input mode goes off with it on; off while
// an arrangement plays ends its recording).
void SetPunchInMode(ProjektInfo* project, bool on);
// Starts a punch-in recording, or while one runs moves on to its next
// punch point. A rate of 0 or less takes the project's.
int StartPunchInRecording(ProjektInfo* project, int rate, int64_t position, bool follow);

}  // namespace rx
