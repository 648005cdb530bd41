#pragma once
// The VST host as the mix and the project model reach it: the slot-table
// processing, the reset before a new play, the slot labels and the last
// release of a plug-in, installed into the hooks the lower layers declare
// (with the filter chains of objects, tracks and the master, which the mix
// runs and their owners let go of), and the host's view of the mixer
// project (rate, tempo, metre, transport).
#include <cstdint>
#include <string>

namespace rx {

// User-interface thread, once at start (again is harmless). Reserves the
// scratch buffers for the play-buffer length.
void InstallVstPluginHost();

// What the installed hooks run (the mixing thread for the first).
bool RunVstSlotTableHook(void* table, void* block, int32_t frames, uint32_t flags);
void ResetVstSlotTableHook(void* table);
void AppendVstSlotLabelHook(const void* table, std::string* text);
void ReleaseVstPluginHook(void* plugin);
// User-interface thread: a new table of the source's slots, each plug-in a
// loaded copy with the state its original has now, made through the
// program's plug-in list. Special plug-ins (hardware-based or very
// resource hungry) are left out, as every copy leaves them. Null when no
// plug-in could be copied.
[[nodiscard]] void* DuplicateVstSlotTableHook(const void* table);

}  // namespace rx
