#pragma once
// The one host callback every loaded plug-in calls with its requests.
// Any thread: a plug-in may call it from the playback thread (time, idle)
// or the user-interface thread (everything else); what must touch windows
// is handed to the user-interface thread.
#include <cstdint>

#include "io/vst/vst2_abi.h"

namespace rx {

intptr_t VstAudioMasterCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                void* ptr, float opt);

// The host's version (audioMasterVersion) and identity.
inline constexpr intptr_t kVstHostVersion = 2300;
inline constexpr const char* kVstHostVendor = "Quovi";
inline constexpr const char* kVstHostProduct = "Velmora";
inline constexpr intptr_t kVstHostVendorVersion = 9001;

// User-interface thread: the main frame's answer to a plug-in's posted idle
// or display request (reasons 3 and 14 send effIdle).
void OnVstIdleMessage(vst2::AEffect* effect, int32_t reason);

}  // namespace rx
