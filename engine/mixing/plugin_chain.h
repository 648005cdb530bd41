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

// {2C48C160-A323-4209-A87A-1DB4D463F226} as a class id is stored (the first
// three groups little-endian, the last eight bytes as written): the
// descratcher plug-in, whose latency the program knows beforehand.
inline constexpr uint8_t kDescratcherClassId[16] = {0x60, 0xC1, 0x48, 0x2C, 0x23, 0xA3, 0x09, 0x42,
                                                    0xA8, 0x7A, 0x1D, 0xB4, 0xD4, 0x63, 0xF2, 0x26};

// The code of a chain or an index that holds nothing.
inline constexpr int kPlugInChainNoEntry = -1;

}  // namespace rx
