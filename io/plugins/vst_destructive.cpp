#include "io/plugins/vst_destructive.h"

#include <filesystem>
#include <string>

#include "effects/framework/audio_effect.h"
#include "effects/services/cached_chains.h"
#include "engine/core/records.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/plugins/plugin_slot_processing.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/vst/vst_editor_window.h"

namespace rx {

namespace {

// The slot table as one effect of an offline chain.
class VstSlotTableEffect : public CAudioEffect {
 public:
  VstSlotTableEffect(PluginSlotTable* table, const TAFXStreamInfo* stream)
      : CAudioEffect(0, 0x3, stream), table_(table) {}
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) override {
    const uint8_t format = GetProcessingFormat();
    const bool isFloat = format & 1;
    const bool stereo = format & 2;
    const int32_t frameBytes = (isFloat ? 4 : 2) * (stereo ? 2 : 1);
    if (bytes < frameBytes) return 0;
    uint32_t mode = 0;
    if (!isFloat) mode |= kSlotProcess16BitStereo;
    if (!stereo) mode |= kSlotProcessMonoFloat;
    for (const uint32_t group : {kSlotProcessPreFader, 0u}) {
      (void)ProcessPluginSlotTable(&table_, buffer, bytes / frameBytes, mode | group);
    }
    return 0;
  }

 private:
  PluginSlotTable* table_;
};

// The chain is made as an empty one (id 1) and then replaced by the table's
// effect, which the cache then holds.
constexpr int32_t kEmptyChainId = 1;

PluginSlotTable* g_destructiveTable = nullptr;

std::string ProjectTitle(const ProjektInfo* project) {
  return std::filesystem::path(project->pi_Name).filename().string();
}

}  // namespace

int ApplyVstSlotTableToRange(ProjektInfo* project, PluginSlotTable* table) {
  if (!project || !table || CountSlotTablePlugins(table, 0) == 0) return 0;
  const int32_t rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  effects::ReleaseCachedEffectChain(kVstDestructiveChainKey);
  CAudioEffect** slot = effects::GetCachedEffectChainSlot(kVstDestructiveChainKey, true, rate, 1, &kEmptyChainId);
  if (!slot || !*slot) return 0;
  TAFXStreamInfo stream;
  stream.sampleRate = rate;
  auto* effect = new VstSlotTableEffect(table, &stream);
  CAudioEffect* made = *slot;
  *slot = effect;
  made->Release();
  RestartSlotTable(table, 0, rate, 0, 0);
  const int done = ApplyEffectDestructive(project, kFxChain, 1, kVstDestructiveChainKey, 0, nullptr);
  effects::ReleaseCachedEffectChain(kVstDestructiveChainKey);
  return done;
}

PluginSlotTable** DestructivePluginTable() { return &g_destructiveTable; }

void FreeDestructivePluginTable() {
  if (g_destructiveTable != nullptr) {
    RemovePluginFromSlotTable(&g_destructiveTable, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  }
}

int OpenDestructivePluginEditor(ProjektInfo* project) {
  if (project == nullptr) return 0;
  const std::string title = ProjectTitle(project);
  // No post chain: every plug-in of the chain is listed under one header
  // and runs in table order.
  const int answer = RunPluginChainEditor(&g_destructiveTable, false, "DirectX / VST Plug-Ins " + title,
                                          " - \"" + title + "\"", nullptr);
  // The plug-ins' windows belong to the editor: the render that follows
  // runs without them, and a later edit opens them again.
  if (g_destructiveTable != nullptr) {
    for (VSTPlugin* p : g_destructiveTable->slots) {
      if (p != nullptr) CloseVstEditor(p);
    }
  }
  if (answer != IDOK) return 0;
  return CountSlotTablePlugins(g_destructiveTable, 0) > 0 ? 1 : 0;
}

int ApplyDestructivePlugins(ProjektInfo* project) {
  if (project == nullptr || g_destructiveTable == nullptr) return 0;
  const int done = ApplyVstSlotTableToRange(project, g_destructiveTable);
  // Off until the chain is used again: a kept chain holds no voices or
  // tails of this range into the next.
  (void)SuspendSlotTable(g_destructiveTable, true, true);
  return done;
}

}  // namespace rx
