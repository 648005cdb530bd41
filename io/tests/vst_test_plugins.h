#pragma once
// Where the test plug-ins lie and how a test looks inside one.
#include <cstdint>
#include <string>

#include "effects/framework/fill_context.h"
#include "engine/diskcache/cache_settings.h"
#include "io/vst/vst2_abi.h"
#include "io/vst/vst_host_environment.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_time_info.h"

namespace rx::testing {

// The module of a test plug-in variant ("gain", "mono", "chunks", ...).
inline std::string VstTestPlugin(const std::string& variant) {
  return std::string(RX_VST_TEST_PLUGIN_DIR) + "/rx_test_" + variant + ".so";
}

// The test plug-in's counters (see vst_test_plugin.cc).
enum class Probe : int32_t {
  kIdAtEntry = -1,
  kReplacingCalls = -2,
  kAccumulatingCalls = -3,
  kSetProgramCalls = -4,
  kLastChunkSize = -5,
  kBlockSize = -6,
  kBlockSizeCalls = -7,
  kSampleRate = -8,
  kMainsOn = -9,
  kSwitchOns = -10,
  kProcessCalls = -11,
  kIdles = -12,
  kEditorOpens = -13,
  kEditorIdles = -14,
  kEditorCloses = -15,
  kEditorParent = -16,  // the window handed to effEditOpen
  kUncleanInputs = -17,  // the "inputs" variant only
  kFramesOfCall0 = -20,  // the frames of process call i are asked at -20 - i
};
inline intptr_t Ask(VSTPlugin& plugin, Probe probe) {
  return plugin.Dispatch(vst2::effVendorSpecific, static_cast<int32_t>(probe));
}
// A host call made by the plug-in itself, through the host's callback.
inline intptr_t HostCallFromPlugin(VSTPlugin& plugin, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                                   void* ptr = nullptr) {
  return plugin.Dispatch(vst2::effVendorSpecific, opcode, value, ptr, static_cast<float>(index));
}

// The host's settings as a test starts, and again when it ends.
class VstHostEnvironmentGuard {
 public:
  VstHostEnvironmentGuard() { Reset(); }
  ~VstHostEnvironmentGuard() { Reset(); }
  VstHostEnvironmentGuard(const VstHostEnvironmentGuard&) = delete;
  VstHostEnvironmentGuard& operator=(const VstHostEnvironmentGuard&) = delete;

 private:
  static void Reset() {
    SetVstHostEnvironment({});
    ResetVstTimeInfo();
    SetPlayBufferSize(16384);
    GetPluginBufferSettings().vstMaxBufferSize = 0;
  }
};

}  // namespace rx::testing
