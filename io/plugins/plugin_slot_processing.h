#pragma once
// One buffer through the active plug-ins of a slot table, in slot order and
// in sub-blocks of the plug-in block size, in place. A plug-in's output is
// the next one's input; a one-input plug-in in a stereo chain gets
// (L + R) / 2 and its one output goes to both channels; the first samples
// after a plug-in is switched on are silenced for its latency.
//
// Mixing thread (or the user-interface thread while nothing plays), under
// the play lock. No allocation once the scratch buffers were reserved for
// the longest buffer (ReserveScratchChannelBuffers).
#include <cstdint>

namespace rx {

struct PluginSlotTable;

// Mode bits: 0x20 16-bit interleaved stereo, 0x1000 one float channel,
// both together one 16-bit channel, neither interleaved stereo float.
inline constexpr uint32_t kSlotProcess16BitStereo = 0x20;
inline constexpr uint32_t kSlotProcessMonoFloat = 0x1000;
inline constexpr uint32_t kSlotProcessPreFader = 0x10000;

// True when at least one plug-in ran (the buffer then holds its output).
bool ProcessPluginSlotTable(PluginSlotTable* const* table, void* buffer, int32_t frames, uint32_t mode);

}  // namespace rx
