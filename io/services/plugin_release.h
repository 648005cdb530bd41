#pragma once
// Plug-in hosting as far as the project model frees objects.
#include <cstdint>

namespace rx {

// Takes out and releases every plug-in of a slot table (slot -1: all slots).
// Options: 14, or 0x4000E when an object is freed with flag 0x1000.
void RemovePluginFromSlotTable(void* slotTable, int slot, uint32_t options);
// Tears down an object's plug-in filter graph (mode 2 with flag 0x1000,
// else 1).
void DestroyFilterGraph(void* filterGraph, int mode);

}  // namespace rx
