#pragma once
// How plug-ins come into effect slots, always from an entry of the plug-in
// list: a fresh effect or instrument with its default bank, a plug-in
// recreated from a stored-state record, and a copy of a plug-in for
// another slot. User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/vst/vst_plugin.h"

namespace rx {

class VstPluginList;

class VSTFX : public VSTPlugin {
 public:
  ~VSTFX() override = default;
};

class VSTInstrument : public VSTPlugin {
 public:
  VSTInstrument() { AddFlags(kVstPluginInstrument); }
  ~VSTInstrument() override = default;
  // With flush, one block of the current block size is rendered first
  // (marking the parameters changed), so the instrument lets go of what
  // it holds.
  void Suspend(bool onlyIfOn, bool flush) override;

 private:
  std::vector<float> block_;
};

// Creation options.
inline constexpr uint32_t kVstCreateOneChannel = 0x1000;  // effects fed one channel
inline constexpr uint32_t kVstCreateNoDefaultBank = 0x2000;

// The default bank beside a module: its extension replaced by
// ".QUOVI_DEFAULT.fxb".
[[nodiscard]] std::string DefaultVstBankPath(const std::string& modulePath);

// The n-th effect / instrument entry made into a loaded, switched-on
// plug-in (reference count 1, the caller's until a table takes it), its
// default bank loaded unless kVstCreateNoDefaultBank. Null without such an
// entry, and after "Failed to create VST effect:\n\n<name>" (or
// instrument) when the module does not load.
VSTPlugin* CreateVstEffect(const VstPluginList& list, int index, uint32_t options);
VSTPlugin* CreateVstInstrument(const VstPluginList& list, int index, uint32_t options);

// A plug-in recreated from a stored-state record (516-byte header, then
// its state): the usable entry of the header's file name and shell id is
// created and given the state; it leaves the pre-fader group (the caller
// places it). No matching entry: "Failed to load VST plugin:\n\n<display
// name>" unless the options' low 16 bits form a negative number; null. A
// short record: null without a message. `consumed` receives the record's
// length on success.
VSTPlugin* LoadVstPluginFromState(const VstPluginList& list, std::span<const uint8_t> record, uint32_t options,
                                  size_t* consumed);

// A copy of `plugin` for another slot: with `loaded` false an unloaded
// object that only carries the state (undo snapshots, object copies), else
// a loaded plug-in with the same state. Null for a null plug-in, or after
// "Failed to load VST plugin:\n\n<display name>" when no entry matches.
VSTPlugin* LoadVstPluginForSlot(const VstPluginList& list, VSTPlugin* plugin, bool loaded);

}  // namespace rx
