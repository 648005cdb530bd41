#pragma once
// The entries of an object's plug-in chain as the plug-in host describes
// them. The host installs the reader when it starts; until then (and in a
// program without a host) every chain holds nothing. User-interface thread.
#include <cstdint>

namespace rx {

// One entry: the plug-in's 16-byte class id as the chain stores it.
struct PlugInChainEntry {
  uint8_t classId[16];
};

// The entry at `index` of `chain` (an object's ple_PluginSlots): 0 with
// *out filled, a failure code (nonzero) when the chain holds nothing there.
using PlugInChainEntryReader = int (*)(const void* chain, int index, PlugInChainEntry* out);
void SetPlugInChainEntryReader(PlugInChainEntryReader reader);
[[nodiscard]] int GetPlugInChainEntry(const void* chain, int index, PlugInChainEntry* out);

// The code of a chain or an index that holds nothing.
inline constexpr int kPlugInChainNoEntry = -1;

}  // namespace rx
