// Any bytes as a VST program file, bank file and stored-state record, read
// into a plug-in of this program's own making (with and without program
// chunks) as the host reads them from files, projects and chains.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <span>

#include "io/vst/vst2_abi.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_preset_files.h"

namespace {

using namespace rx::vst2;

constexpr int kParams = 4;
constexpr int kPrograms = 3;
struct FuzzPlugin {
  AEffect effect{};
  float values[kPrograms][kParams] = {};
  char names[kPrograms][32] = {};
  int program = 0;
};
FuzzPlugin g_plugins[2];
int g_next = 0;

FuzzPlugin* Self(AEffect* e) { return static_cast<FuzzPlugin*>(e->object); }

intptr_t Dispatch(AEffect* e, int32_t opcode, int32_t, intptr_t value, void* ptr, float) {
  FuzzPlugin* p = Self(e);
  switch (opcode) {
    case effSetProgram:
      // The host must only ask for programs the plug-in has.
      if (value >= 0 && value < kPrograms) p->program = static_cast<int>(value);
      return 0;
    case effGetProgram:
      return p->program;
    case effSetProgramName:
      std::strncpy(p->names[p->program], static_cast<const char*>(ptr), sizeof p->names[0] - 1);
      return 0;
    case effGetProgramName:
      std::memcpy(ptr, p->names[p->program], kProgramNameLength);
      static_cast<char*>(ptr)[kProgramNameLength - 1] = 0;
      return 0;
    case effSetChunk:
      // Reads every byte it was told it got.
      if (value < 0) std::abort();
      for (intptr_t i = 0; i < value; ++i) p->names[0][0] ^= static_cast<const char*>(ptr)[i];
      return 0;
    default:
      return 0;
  }
}
void SetParameter(AEffect* e, int32_t index, float value) {
  if (index < 0 || index >= kParams) std::abort();
  Self(e)->values[Self(e)->program][index] = value;
}
float GetParameter(AEffect* e, int32_t index) { return Self(e)->values[Self(e)->program][index]; }

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(HostCallback) {
  FuzzPlugin* p = &g_plugins[g_next++ % 2];
  AEffect& e = p->effect;
  e.magic = kEffectMagic;
  e.dispatcher = &Dispatch;
  e.setParameter = &SetParameter;
  e.getParameter = &GetParameter;
  e.numPrograms = kPrograms;
  e.numParams = kParams;
  e.numInputs = e.numOutputs = 2;
  e.flags = kEffFlagsCanReplacing | (p == &g_plugins[1] ? kEffFlagsProgramChunks : 0);
  e.object = p;
  return &e;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The executable is its own plug-in module.
  static rx::VSTPlugin plugins[2];
  static const bool loaded = [] {
    void* self = dlopen(nullptr, RTLD_NOW);
    return plugins[0].Load("fuzz", self) == 0 && plugins[1].Load("fuzz", self) == 0;
  }();
  if (!loaded) std::abort();
  const std::span<const uint8_t> bytes(data, size);
  for (rx::VSTPlugin& plugin : plugins) {
    (void)rx::LoadVstPresetBytes(plugin, rx::VstPresetKind::kProgram, bytes, "fuzz.fxp");
    (void)rx::LoadVstPresetBytes(plugin, rx::VstPresetKind::kBank, bytes, std::string());
    size_t consumed = 0;
    if (rx::LoadVstStoredState(plugin, bytes, &consumed) == 1 && consumed > size) std::abort();
    rx::VstStateHeaderInfo info;
    (void)rx::ReadVstStateHeaderInfo(bytes, &info);
  }
  return 0;
}
