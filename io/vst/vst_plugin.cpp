/*
 * Wraps a shared library and the effect record its entry returns, and passes the host's requests
 * to the record's function pointers with exceptions caught. Load finds the entry, opens the
 * plug-in, sends the first settings and reads its identity; Unload closes it and lets the module
 * go. effect_ is set early in Load and loaded_ last, so set-up calls can run while the object does
 * not yet count as loaded. The flag kVstPluginOn records whether the plug-in was switched on, and
 * the methods that send effMainsChanged keep it up to date.
 */
#include "io/vst/vst_plugin.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/mixing/output_conversion.h"
#include "io/vst/vst_editor_window.h"
#include "io/vst/vst_host_callback.h"
#include "io/vst/vst_host_environment.h"
#include "io/vst/vst_preset_files.h"
#include "io/vst/vst_suite_effects.h"

namespace rx {

namespace {

std::atomic<int> g_liveCount{0};
std::atomic<int32_t> g_nextSerial{1};
// Plug-ins are loaded one at a time on the user-interface thread: the one
// whose entry and effOpen run now, and the shell id it is to be told.
VSTPlugin* g_loading = nullptr;
int32_t g_pendingShellId = 0;

// A plug-in's text answer, never read past the buffer it was given.
std::string TextFrom(const char* buffer, size_t size) { return std::string(buffer, strnlen(buffer, size)); }

// "/fx/Reverb.2.so" gives "Reverb.2". A name whose only dot comes first, such as ".so", is kept
// whole.
std::string BaseNameWithoutExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The symbol `name` of the module itself: dlsym also searches the
// module's dependencies, whose entries are not this plug-in's.
void* OwnSymbol(void* module, const char* name) {
  void* symbol = dlsym(module, name);
  if (!symbol) return nullptr;
  link_map* map = nullptr;
  Dl_info info{};
  // If the loader cannot tell where the module or the symbol lies, the symbol is accepted.
  // Otherwise a matching load address or a matching file name is enough.
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !dladdr(symbol, &info)) return symbol;
  return reinterpret_cast<uintptr_t>(info.dli_fbase) == static_cast<uintptr_t>(map->l_addr) ||
                 (info.dli_fname && map->l_name && std::strcmp(info.dli_fname, map->l_name) == 0)
             ? symbol
             : nullptr;
}

// The destructor sets g_loading to null and does not restore an earlier value, so these scopes
// must not be nested.
struct LoadingScope {
  explicit LoadingScope(VSTPlugin* plugin, int32_t shellId) {
    g_loading = plugin;
    g_pendingShellId = shellId;
  }
  ~LoadingScope() { g_loading = nullptr; }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;
};

}  // namespace

VSTPlugin* FindVstPluginByEffect(vst2::AEffect* effect) {
  if (!effect) return nullptr;
  // Once Load has set effect_, callbacks made during effOpen match here and do not depend on the
  // record's user field. After that the field is the only link back, so nothing else may be stored
  // in it.
  if (g_loading && g_loading->effect_ == effect) return g_loading;
  return static_cast<VSTPlugin*>(effect->user);
}

int32_t TakePendingVstShellId() {
  const int32_t id = g_pendingShellId;
  g_pendingShellId = 0;
  return id;
}

VSTPlugin::VSTPlugin() : serial_(g_nextSerial.fetch_add(1)) { g_liveCount.fetch_add(1); }

// VstStoredState is only declared in the header, so the destructor has to be defined where the
// full type is known.
VSTPlugin::~VSTPlugin() {
  g_liveCount.fetch_sub(1);
  if (g_loading == this) g_loading = nullptr;
  // The editor lives in the plug-in: it closes before the plug-in goes.
  CloseVstEditor(this);
  storedState_.reset();
  Unload();
}

int VSTPlugin::LiveCount() { return g_liveCount.load(); }

std::unique_ptr<VstStoredState>& VSTPlugin::StoredState() { return storedState_; }

// Expects an object that holds no plug-in: effect_ and module_ are overwritten without a call to
// Unload.
int VSTPlugin::Load(const std::string& path, void* module) {
  void* handle = module;
  bool own = false;
  if (!handle) {
    // RTLD_NOW makes a library with unresolved functions fail here and not in the middle of a
    // later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return kVstLoadNoLibrary;
    own = true;
  }
  auto entry = reinterpret_cast<vst2::EntryProc>(OwnSymbol(handle, "VSTPluginMain"));
  // "main" is the older name of the VST 2 entry, tried only when the newer one is missing.
  if (!entry) entry = reinterpret_cast<vst2::EntryProc>(OwnSymbol(handle, "main"));
  if (!entry) {
    if (own) dlclose(handle);
    return kVstLoadNoEntry;
  }
  vst2::AEffect* effect = nullptr;
  {
    LoadingScope loading(this, shellId_);
    try {
      effect = entry(&VstAudioMasterCallback);
    } catch (...) {
      effect = nullptr;
    }
    // A module passed in by the caller stays open on failure too; only one opened here is closed.
    if (!effect || effect->magic != vst2::kEffectMagic) {
      effect_ = nullptr;
      loaded_ = false;
      if (own) dlclose(handle);
      return kVstLoadNotAPlugin;
    }
    // These are set before effOpen because the plug-in may call the host back during it, and
    // Dispatch needs effect_.
    effect_ = effect;
    module_ = handle;
    ownsModule_ = own;
    effect->user = this;
    Dispatch(vst2::effOpen);
  }
  Dispatch(vst2::effSetProgram, 0, 0);
  // In a new object both stored values are 0, so the setters see a change and send it. The 0 for
  // switchOn leaves the plug-in switched off.
  SetSampleRate(VstHostSampleRate());
  SetBlockSize(GetVstBlockSize(), 0);

  name_ = BaseNameWithoutExtension(path).substr(0, 63);
  char text[256] = {};
  vendor_ = Dispatch(vst2::effGetVendorString, 0, 0, text) ? TextFrom(text, sizeof text) : "Unknown vendor";
  if (vendor_.empty()) vendor_ = "Unknown vendor";
  vendorVersion_ = static_cast<int32_t>(Dispatch(vst2::effGetVendorVersion));
  vstVersion_ = static_cast<int32_t>(Dispatch(vst2::effGetVstVersion));
  char effectName[256] = {};
  Dispatch(vst2::effGetEffectName, 0, 0, effectName);
  suiteIndex_ = FindSuiteEffectRow(vendor_, TextFrom(effectName, sizeof effectName), name_);

  pluginVersion_ = effect->version;
  if (effect->flags & vst2::kEffFlagsIsSynth) flags_ |= kVstPluginInstrument;
  path_ = path;
  loaded_ = true;
  char canDo[] = "receiveVstMidiEvent";
  if (Dispatch(vst2::effCanDo, 0, 0, canDo) != 0) flags_ |= kVstPluginMidi;
  return kVstLoadOk;
}

int VSTPlugin::TryLoad(const std::string& path, void* module) {
  try {
    return Load(path, module);
  } catch (...) {
    // Closes a module that Load had already taken over when the exception came.
    Unload();
    effect_ = nullptr;
    loaded_ = false;
    return kVstLoadNotAPlugin;
  }
}

void VSTPlugin::Unload() {
  // Makes a second call do nothing, as when the destructor runs after an explicit Unload.
  if (!loaded_ && !effect_) return;
  // With effect_ set but loaded_ still false, Load did not finish; the record is then dropped
  // without effClose.
  if (loaded_) {
    loaded_ = false;
    // Cleared before effClose, so that a callback the plug-in makes while closing no longer leads
    // to this object.
    effect_->user = nullptr;
    try {
      if (effect_->dispatcher) effect_->dispatcher(effect_, vst2::effClose, 0, 0, nullptr, 0.0f);
    } catch (...) {
    }
    // Threads a plug-in started may still be leaving its code.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The record may lie in the module's own memory, so the pointer goes before the library does.
  effect_ = nullptr;
  if (module_ && ownsModule_) dlclose(module_);
  module_ = nullptr;
  ownsModule_ = false;
}

// Tests effect_ and not loaded_, because Load calls it before loaded_ is set. An answer of 0 can
// be the plug-in's own or stand for a failed call; callers cannot tell which.
intptr_t VSTPlugin::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  if (!effect_ || !effect_->dispatcher) return 0;
  try {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

intptr_t VSTPlugin::Resume() {
  Dispatch(vst2::effSetProgram, 0, 0);
  // Sent directly and not through the setters, so the plug-in gets both even when the stored
  // values already match.
  Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(VstHostSampleRate()));
  Dispatch(vst2::effSetBlockSize, 0, GetVstBlockSize());
  // Reading the names may select each program in turn, so it is done before the plug-in is
  // switched on.
  ReadProgramNames(-1);
  ReadChannelSetup(-1);
  const intptr_t answer = Dispatch(vst2::effMainsChanged, 0, 1);
  flags_ |= kVstPluginOn;
  return answer;
}

// The plug-in is switched off first, so that size and rate change while it is not running.
void VSTPlugin::Restart(int32_t blockSize, int32_t sampleRate, int32_t channels) {
  Dispatch(vst2::effMainsChanged, 0, 0);
  SetBlockSize(blockSize, 0);
  SetSampleRate(sampleRate);
  ReadChannelSetup(channels);
  Dispatch(vst2::effMainsChanged, 0, 1);
  // Read after switching on, since a plug-in may set a new delay for the new rate or block size.
  latencySilence_ = effect_ ? effect_->initialDelay : 0;
  flags_ |= kVstPluginOn;
}

void VSTPlugin::Suspend(bool onlyIfOn, bool /*flush*/) {
  // With onlyIfOn false the off call is sent even if the flag says the plug-in is off already.
  if (onlyIfOn && !(flags_ & kVstPluginOn)) return;
  Dispatch(vst2::effMainsChanged, 0, 0);
  flags_ &= ~kVstPluginOn;
}

void VSTPlugin::SetBlockSize(int32_t size, int switchOn) {
  const bool changed = size != blockSize_;
  if (changed) {
    Dispatch(vst2::effSetBlockSize, 0, size);
    blockSize_ = size;
  }
  const bool off = !(flags_ & kVstPluginOn);
  // For a plug-in that is on and goes from 512 to 1024, switchOn 2 sends effMainsChanged again and
  // 1 does not. For one that is off, either switches it on, even when the size stayed the same.
  if ((switchOn != 0 && off) || (switchOn >= 2 && changed)) {
    Dispatch(vst2::effMainsChanged, 0, 1);
    latencySilence_ = effect_ ? effect_->initialDelay : 0;
    flags_ |= kVstPluginOn;
  }
}

void VSTPlugin::SetSampleRate(int32_t rate) {
  if (rate != sampleRate_) Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
  sampleRate_ = rate;
}

int32_t VSTPlugin::GetNumParams() const { return effect_ ? effect_->numParams : 0; }
int32_t VSTPlugin::GetNumPrograms() const { return effect_ ? effect_->numPrograms : 0; }

float VSTPlugin::GetParameter(int32_t index) {
  if (!effect_ || !effect_->getParameter || index < 0 || index >= effect_->numParams) return 0.0f;
  try {
    return effect_->getParameter(effect_, index);
  } catch (...) {
    return 0.0f;
  }
}

bool VSTPlugin::SetParameter(int32_t index, float value) {
  // loaded_ is true only while effect_ is set, so effect_ needs no test of its own here.
  if (!loaded_ || !effect_->setParameter || index < 0 || index >= effect_->numParams) return false;
  try {
    effect_->setParameter(effect_, index, value);
  } catch (...) {
    return false;
  }
  return true;
}

int32_t VSTPlugin::GetParameterValue16(int32_t index) {
  if (index < 0 || index >= GetNumParams()) return -1;
  // 1.0 gives 65535, and 0.5 gives 32767.5 and so 32767.
  return static_cast<int32_t>(std::trunc(GetParameter(index) * 65535.0f));
}

std::string VSTPlugin::GetParameterName(int32_t index) {
  if (index < 0 || index >= GetNumParams()) return "Out of Range";
  char text[256] = {};
  Dispatch(vst2::effGetParamName, index, 0, text);
  return TextFrom(text, sizeof text);
}

std::string VSTPlugin::GetParameterDisplay(int32_t index) {
  // Checked before GetParameterText, so an object without a plug-in, which has 0 parameters,
  // answers "Out of Range" here and not "Not loaded".
  if (index < 0 || index >= GetNumParams()) return "Out of Range";
  return GetParameterText(index);
}

std::string VSTPlugin::GetParameterText(int32_t index) {
  if (!loaded_) return "Not loaded";
  if (index < 0 || index >= GetNumParams()) return "NumParams Exeeded";
  // Zeroed first, so a plug-in that writes nothing gives an empty string and not leftover bytes.
  char display[256] = {};
  char label[256] = {};
  Dispatch(vst2::effGetParamDisplay, index, 0, display);
  Dispatch(vst2::effGetParamLabel, index, 0, label);
  // A display of "0.50" with the label "dB" gives "0.50 dB", or "0.50 dB (A)" when the parameter
  // can be automated.
  std::string text = TextFrom(display, sizeof display) + " " + TextFrom(label, sizeof label);
  if (Dispatch(vst2::effCanBeAutomated, index) != 0) text += " (A)";
  return text;
}

int32_t VSTPlugin::GetProgram() { return loaded_ ? static_cast<int32_t>(Dispatch(vst2::effGetProgram)) : 0; }

bool VSTPlugin::SetProgram(int32_t program) {
  if (!loaded_) return false;
  Dispatch(vst2::effSetProgram, 0, program);
  return true;
}

std::string VSTPlugin::GetProgramName(int32_t program) {
  char text[256] = {};
  if (Dispatch(vst2::effGetProgramNameIndexed, program, -1, text) && text[0]) return TextFrom(text, sizeof text);
  // The first call may have written something and still answered 0, so the buffer is cleared
  // before the second.
  std::memset(text, 0, sizeof text);
  if (Dispatch(vst2::effGetProgramNameIndexed, program, 0, text) && text[0]) return TextFrom(text, sizeof text);
  if (program >= 0 && static_cast<size_t>(program) < programNameCache_.size()) return programNameCache_[program];
  return "<Default>";
}

void VSTPlugin::ReadProgramNames(int32_t program) {
  char text[256] = {};
  // A plug-in that names program 0 by index needs no cache: GetProgramName can ask it directly.
  if ((Dispatch(vst2::effGetProgramNameIndexed, 0, -1, text) && text[0]) ||
      (Dispatch(vst2::effGetProgramNameIndexed, 0, 0, text) && text[0])) {
    programNameCache_.clear();
    hasProgramNameCache_ = false;
    return;
  }
  const int32_t count = GetNumPrograms();
  if (count <= 0) return;
  // Without a cache, -2 falls through to the full read below.
  if (program == -2 && hasProgramNameCache_) {
    const int32_t current = GetProgram();
    if (current >= 0 && static_cast<size_t>(current) < programNameCache_.size()) {
      char name[256] = {};
      Dispatch(vst2::effGetProgramName, 0, 0, name);
      programNameCache_[current] = TextFrom(name, 32);
    }
    return;
  }
  programNameCache_.assign(static_cast<size_t>(count), std::string());
  hasProgramNameCache_ = true;
  // The current program has to be read before the loop, which selects every program in turn; the
  // last line of the method selects it again.
  if (program < 0) program = GetProgram();
  for (int32_t i = 0; i < count; ++i) {
    if (loaded_) Dispatch(vst2::effSetProgram, 0, i);
    char name[256] = {};
    Dispatch(vst2::effGetProgramName, 0, 0, name);
    // Cached names are cut at 32 characters, although the plug-in gets a larger buffer to write
    // into.
    programNameCache_[i] = TextFrom(name, 32);
  }
  if (loaded_) Dispatch(vst2::effSetProgram, 0, program);
}

void VSTPlugin::ReadChannelSetup(int32_t channels) {
  // Plug-ins are fed one or two channels; wider speaker layouts are not
  // offered to them.
  if (channels <= 0) return;
  channels_ = channels == 2 ? 2 : 1;
}

// `outputs` needs an entry for each of the plug-in's numOutputs channels. With no plug-in or no
// frames the outputs stay untouched and the answer is true.
bool VSTPlugin::Process(float** inputs, float** outputs, int32_t frames, int replacing, bool clean) {
  vst2::AEffect* effect = effect_;
  if (!effect || frames <= 0) return true;
  bool done = true;
  const bool offersReplacing = (effect->flags & vst2::kEffFlagsCanReplacing) && effect->processReplacing;
  try {
    // A plug-in of version 2300 that offers both calls gets the accumulating one when `replacing`
    // is 0 and the replacing one when it is 1. If it has neither, the outputs stay as the caller
    // left them.
    if (offersReplacing && (vstVersion_ >= 2400 || replacing > 0)) {
      effect->processReplacing(effect, inputs, outputs, frames);
    } else if (effect->process) {
      effect->process(effect, inputs, outputs, frames);
    }
  } catch (...) {
    // Cleaning still runs after an exception, since the block may be partly written.
    done = false;
  }
  if (!outputs || !clean) return done;
  // Nearly every block is clean: one read of all channels, and only a bad
  // one is written.
  if (FloatBlocksNeedCleaning(outputs, effect->numOutputs, frames)) {
    for (int32_t ch = 0; ch < effect->numOutputs; ++ch) {
      if (outputs[ch]) (void)CleanFloatBlock(outputs[ch], frames, 1);
    }
  }
  return done;
}

}  // namespace rx
