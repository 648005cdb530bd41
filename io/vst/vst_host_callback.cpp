/*
 * Answers the calls plug-ins make to their host. One switch maps each opcode to a fixed reply, a
 * value from the playback state or an action on the plug-in's window or flags. Idle work is either
 * done at once or posted through the environment's hooks, in which case OnVstIdleMessage later
 * delivers it to the plug-in.
 */
#include "io/vst/vst_host_callback.h"

#include <cstring>
#include <string_view>

#include "engine/playback/effects_playback_thread.h"
#include "io/vst/vst_editor_window.h"
#include "io/vst/vst_host_environment.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_time_info.h"

namespace rx {

namespace {

// What the host tells plug-ins it can do; compared exactly.
constexpr std::string_view kHostCanDo[] = {"sendVstEvents",     "sendVstMidiEvent", "sendVstTimeInfo",
                                           "receiveVstTimeInfo", "sizeWindow",       "supplyIdle",
                                           "shellCategory"};

// Copies the text with its terminator into the plug-in's buffer, which must have room for both. A
// null buffer gives 0.
intptr_t CopyText(void* ptr, const char* text) {
  if (!ptr) return 0;
  std::strcpy(static_cast<char*>(ptr), text);
  return 1;
}

// Whatever the plug-in raises ends here, so it cannot unwind into the message handling.
void SendIdle(vst2::AEffect* effect) {
  if (!effect || !effect->dispatcher) return;
  try {
    effect->dispatcher(effect, vst2::effIdle, 0, 0, nullptr, 0.0f);
  } catch (...) {
  }
}

}  // namespace

intptr_t VstAudioMasterCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                void* ptr, float /*opt*/) {
  // The hooks in here are optional, so each one is tested before it is called.
  const VstHostEnvironment& env = GetVstHostEnvironment();
  switch (opcode) {
    case vst2::audioMasterVersion:
      return kVstHostVersion;
    case vst2::audioMasterCurrentId:
      return TakePendingVstShellId();
    case vst2::audioMasterIdle:
      // The playback thread must not pump window messages, so the request is posted with reason 3
      // and comes back through OnVstIdleMessage.
      if (IsPlaybackThread()) {
        if (env.postIdleRequest) env.postIdleRequest(effect, 3);
        return 1;
      }
      // Covers the message pump as well as the plug-in; if either raises, the answer is 0.
      try {
        if (env.pumpMessages) env.pumpMessages();
        if (effect && effect->dispatcher) effect->dispatcher(effect, vst2::effIdle, 0, 0, nullptr, 0.0f);
      } catch (...) {
        return 0;
      }
      return 1;
    case vst2::audioMasterPinConnected:
      // Pins 0 and 1 answer 0, which is "connected" in VST 2; from pin 2 on the answer is 1.
      return index <= 1 ? 0 : 1;
    case vst2::audioMasterGetTime:
      // The plug-in gets the address of the time record; `value` carries its request flags.
      return reinterpret_cast<intptr_t>(FillVstTimeInfo(static_cast<int32_t>(value)));
    case vst2::audioMasterSetTime:
      return 1;
    case vst2::audioMasterTempoAt:
      // In units of 1/10000 BPM: 120 BPM is returned as 1200000.
      return static_cast<intptr_t>(VstHostTempo() * 10000.0);
    case vst2::audioMasterGetNumAutomatableParameters:
      return 1024;
    case vst2::audioMasterNeedIdle:
      // An effect that is not found is passed over, and the answer is the same.
      if (VSTPlugin* plugin = FindVstPluginByEffect(effect)) plugin->AddFlags(kVstPluginNeedsIdle);
      return 1;
    case vst2::audioMasterSizeWindow:
      // The editor window follows the plug-in's size.
      if (VSTPlugin* plugin = FindVstPluginByEffect(effect)) {
        // `index` is the width and `value` the height. The call has no effect while the window is
        // closed or its editor view hidden.
        ResizeVstEditorFrame(plugin, index, static_cast<int>(value));
      }
      return 0;
    case vst2::audioMasterGetSampleRate:
      return VstHostSampleRate();
    case vst2::audioMasterGetCurrentProcessLevel:
      return static_cast<intptr_t>(VstHostProcessLevel());
    case vst2::audioMasterGetVendorString:
      return CopyText(ptr, kVstHostVendor);
    case vst2::audioMasterGetProductString:
      return CopyText(ptr, kVstHostProduct);
    case vst2::audioMasterGetVendorVersion:
      return kVstHostVendorVersion;
    case vst2::audioMasterCanDo: {
      if (!ptr) return 0;
      const std::string_view asked(static_cast<const char*>(ptr));
      for (std::string_view can : kHostCanDo) {
        if (asked == can) return 1;
      }
      return 0;
    }
    case vst2::audioMasterGetLanguage:
      return env.language ? env.language() : 1;
    case vst2::audioMasterUpdateDisplay:
      // Posted, not run here, so the plug-in is not entered again from inside its own call.
      if (env.postIdleRequest) env.postIdleRequest(effect, 3);
      return 1;
    default:
      return 0;
  }
}

// Reason 3 is what the callback above posts; 14 is handled alike, and other reasons are ignored.
void OnVstIdleMessage(vst2::AEffect* effect, int32_t reason) {
  if (reason == 3 || reason == 14) SendIdle(effect);
}

}  // namespace rx
