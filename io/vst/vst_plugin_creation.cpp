/*
 * Turns list entries and stored state into plug-in objects, handed out as raw pointers that the
 * caller then owns. Create does the loading for both kinds; CreateVstEffect and
 * CreateVstInstrument look up the n-th entry for it. The two state paths read file name and shell
 * id from the record header, let FindStoredEntry turn them into a per-kind index, create through
 * that index and only then put the state in. VSTInstrument renders one block with silent input
 * before it suspends.
 */
#include "io/vst/vst_plugin_creation.h"

#include <strings.h>
#include <sys/stat.h>

#include <memory>

#include "engine/core/failure.h"
#include "io/vst/vst_plugin_list.h"
#include "io/vst/vst_preset_files.h"

namespace rx {

namespace {

constexpr int kMaxRenderChannels = 256;

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Tell(const char* what, const std::string& name) {
  const std::string text = std::string(what) + "\n\n" + name;
  (void)ShowMessageText(text.c_str(), mb::kOk | mb::kIconWarning);
}

VSTPlugin* Create(const VstPluginListEntry* entry, bool instrument, uint32_t options) {
  if (!entry) return nullptr;
  std::unique_ptr<VSTPlugin> plugin;
  if (instrument) {
    plugin = std::make_unique<VSTInstrument>();
  } else {
    plugin = std::make_unique<VSTFX>();
    if (options & kVstCreateOneChannel) plugin->SetChannelCount(1);
  }
  // The shell id goes in before TryLoad, so it is in place when the module loads. Until release()
  // the unique_ptr deletes the object on a failed load.
  plugin->SetShellId(entry->shellId);
  if (plugin->TryLoad(entry->path) != kVstLoadOk) {
    Tell(instrument ? "Failed to create VST instrument:" : "Failed to create VST effect:", entry->name);
    return nullptr;
  }
  if (!entry->name.empty()) plugin->SetName(entry->name);
  if (entry->flags & kVstEntrySpecial) plugin->AddFlags(kVstPluginSpecial);
  plugin->Resume();
  if (!(options & kVstCreateNoDefaultBank)) {
    const std::string bank = DefaultVstBankPath(entry->path);
    // A missing bank, or one that does not load, is no error: the plug-in is handed out either
    // way.
    if (FileExists(bank)) (void)LoadVstPresetFile(*plugin, VstPresetKind::kBank, bank, true);
  }
  return plugin.release();
}

// The usable entry of a module's file name and shell id, and its index
// among the entries of its kind.
const VstPluginListEntry* FindStoredEntry(const VstPluginList& list, const VstStateHeaderInfo& info, int* index) {
  int effects = 0, instruments = 0;
  for (const VstPluginListEntry& e : list.Entries()) {
    // Unusable entries must not count, because EffectEntry and InstrumentEntry skip them too. With
    // effect, hidden effect, instrument, effect, a match on the last one gives index 1.
    if (e.flags & kVstEntryUnusable) continue;
    const bool instrument = e.flags & kVstEntryInstrument;
    // The folder is not compared, so a record still finds its module after a move.
    if (e.shellId == info.shellId && strcasecmp(FileNamePart(e.path).c_str(), info.fileName.c_str()) == 0) {
      *index = instrument ? instruments : effects;
      return &e;
    }
    ++(instrument ? instruments : effects);
  }
  return nullptr;
}

VSTPlugin* CreateEntry(const VstPluginList& list, const VstPluginListEntry* entry, int index, uint32_t options) {
  return (entry->flags & kVstEntryInstrument) ? CreateVstInstrument(list, index, options)
                                             : CreateVstEffect(list, index, options);
}

// Tests bit 15: 0x8000 reads as -32768 and is quiet, 0x3000 reads as 12288 and is not.
bool Quiet(uint32_t options) { return static_cast<int16_t>(options & 0xffff) < 0; }

}  // namespace

void VSTInstrument::Suspend(bool onlyIfOn, bool flush) {
  if (onlyIfOn && !(Flags() & kVstPluginOn)) return;
  if (flush && IsLoaded()) {
    MarkParametersChanged();
    const int32_t frames = std::max(BlockSize(), 1);
    const int32_t inputs = std::max(GetNumInputs(), 0), outputs = std::max(GetNumOutputs(), 0);
    if (inputs <= kMaxRenderChannels && outputs <= kMaxRenderChannels) {
      // Outputs lie first, then inputs, then one spare block that keeps the buffer non-empty
      // without any channels. With 512 frames, 2 outputs and 1 input that is 2048 floats, the
      // input starting at 1024. The zero fill makes the inputs silent.
      block_.assign(static_cast<size_t>(frames) * static_cast<size_t>(inputs + outputs + 1), 0.0f);
      std::vector<float*> out(static_cast<size_t>(outputs) + 1), in(static_cast<size_t>(std::max(inputs, 1)));
      for (int32_t c = 0; c < outputs; ++c) out[static_cast<size_t>(c)] = block_.data() + static_cast<size_t>(c) * frames;
      // For an odd count the pointer after the last output repeats it.
      out[static_cast<size_t>(outputs)] = outputs > 0 ? out[static_cast<size_t>(outputs - 1)] : block_.data();
      for (int32_t c = 0; c < inputs; ++c) {
        in[static_cast<size_t>(c)] = block_.data() + static_cast<size_t>(outputs + c) * frames;
      }
      Process(inputs > 0 ? in.data() : nullptr, out.data(), frames, 0);
    }
  }
  VSTPlugin::Suspend(onlyIfOn, flush);
}

std::string DefaultVstBankPath(const std::string& modulePath) {
  const size_t slash = modulePath.find_last_of('/');
  const size_t dot = modulePath.find_last_of('.');
  // A dot counts only behind the last slash: "/a/x.so" loses ".so", while "/a.b/x" is kept whole.
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? modulePath.substr(0, dot) : modulePath;
  return stem + ".QUOVI_DEFAULT.fxb";
}

VSTPlugin* CreateVstEffect(const VstPluginList& list, int index, uint32_t options) {
  return Create(list.EffectEntry(index), false, options);
}

VSTPlugin* CreateVstInstrument(const VstPluginList& list, int index, uint32_t options) {
  return Create(list.InstrumentEntry(index), true, options);
}

VSTPlugin* LoadVstPluginFromState(const VstPluginList& list, std::span<const uint8_t> record, uint32_t options,
                                  size_t* consumed) {
  VstStateHeaderInfo info;
  if (!ReadVstStateHeaderInfo(record, &info)) return nullptr;
  int index = 0;
  const VstPluginListEntry* entry = FindStoredEntry(list, info, &index);
  if (!entry) {
    if (!Quiet(options)) Tell("Failed to load VST plugin:", info.displayName);
    return nullptr;
  }
  VSTPlugin* plugin = CreateEntry(list, entry, index, options);
  if (!plugin) return nullptr;
  // A result other than 1 still returns the plug-in, but reports zero consumed bytes. The null
  // returns above leave consumed unwritten.
  if (LoadVstStoredState(*plugin, record, consumed) != 1) {
    // The plug-in stays with what the record held up to the fault.
    if (consumed) *consumed = 0;
  }
  plugin->ClearFlags(kVstPluginPreFader);
  return plugin;
}

VSTPlugin* LoadVstPluginForSlot(const VstPluginList& list, VSTPlugin* plugin, bool loaded) {
  if (!plugin) return nullptr;
  std::unique_ptr<VstStoredState> made;
  // An existing stored state is used as it is. Otherwise a snapshot is taken and moved out again,
  // so the source ends without one, as it began; made keeps it alive during this call.
  const VstStoredState* state = plugin->StoredState().get();
  if (!state) {
    TakeVstSnapshot(*plugin);
    made = std::move(plugin->StoredState());
    state = made.get();
  }
  if (!state) return nullptr;
  if (!loaded) {
    std::unique_ptr<VSTPlugin> copy;
    if (plugin->Flags() & kVstPluginInstrument) {
      copy = std::make_unique<VSTInstrument>();
    } else {
      copy = std::make_unique<VSTFX>();
    }
    // A fresh snapshot is handed over, while a state that belongs to the source is cloned, so both
    // objects own their own.
    copy->StoredState() = made ? std::move(made) : std::make_unique<VstStoredState>(*state);
    copy->SetName(plugin->GetName());
    copy->SetShellId(plugin->ShellId());
    return copy.release();
  }
  VstStateHeaderInfo info;
  if (!ReadVstStateHeaderInfo(state->record, &info)) return nullptr;
  int index = 0;
  const VstPluginListEntry* entry = FindStoredEntry(list, info, &index);
  if (!entry) {
    Tell("Failed to load VST plugin:", info.displayName);
    return nullptr;
  }
  VSTPlugin* copy = CreateEntry(list, entry, index, kVstCreateNoDefaultBank);
  if (!copy) return nullptr;
  // RestoreVstSnapshot gets the state through the copy, which drops it afterwards. Left in place,
  // it would be used by a later call of this function instead of a new snapshot.
  copy->StoredState() = std::make_unique<VstStoredState>(*state);
  (void)RestoreVstSnapshot(*copy);
  copy->StoredState().reset();
  return copy;
}

}  // namespace rx
