#pragma once
// The document's commands on the mixer and the tracks of an arrangement:
// new buses, the bus kind of the current track, the mute, solo, lock and
// record switches of the current track, its volume and pan envelopes, bus
// hiding, stepping between tracks, the record
// channel mode, and the channel field and effect switch of the selected
// objects. User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;

[[nodiscard]] bool IsMixerCommand(uint32_t id);
// `virtualWithOption`: what the arrangement rule with its option says for
// the project.
[[nodiscard]] bool MixerCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui, bool virtualWithOption);
// 1 when it acted, 0 when it was refused or had nothing to act on.
int RunMixerCommand(ProjektInfo* project, uint32_t id);

}  // namespace rx
