#pragma once
// The host side of one loaded VST 2 plug-in: the module and its effect
// record, switching on and off, rate and block size, parameters, programs
// and names, and one block of audio. Every call into the plug-in is
// guarded: an exception it raises is caught, the call answers 0 (or does
// nothing) and the host goes on.
//
// Threads: loading, unloading, editing and the queries run on the
// user-interface thread (plug-ins are loaded one at a time); Process runs
// on the mixing thread under the play lock and never allocates.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/vst/vst2_abi.h"

namespace rx {

// VSTPlugin flags.
inline constexpr uint32_t kVstPluginInstrument = 0x1;
inline constexpr uint32_t kVstPluginBypassed = 0x8;
inline constexpr uint32_t kVstPluginPreFader = 0x10;
inline constexpr uint32_t kVstPluginNoRestart = 0x20;
inline constexpr uint32_t kVstPluginOn = 0x40;
inline constexpr uint32_t kVstPluginNeedsIdle = 0x400;
inline constexpr uint32_t kVstPluginParametersChanged = 0x800;
inline constexpr uint32_t kVstPluginMidi = 0x2000;
inline constexpr uint32_t kVstPluginSpecial = 0x8000;
inline constexpr uint32_t kVstPluginSuspendedByTable = 0x10000;
inline constexpr uint32_t kVstPluginKept40000 = 0x40000;
inline constexpr uint32_t kVstPluginEditorOpen = 0x100000;
inline constexpr uint32_t kVstPluginKept800000 = 0x800000;

// Load results.
inline constexpr int kVstLoadOk = 0;
inline constexpr int kVstLoadNoLibrary = -1;
inline constexpr int kVstLoadNoEntry = -2;
inline constexpr int kVstLoadNotAPlugin = -3;

struct VstStoredState;

class VSTPlugin {
 public:
  VSTPlugin();
  VSTPlugin(const VSTPlugin&) = delete;
  VSTPlugin& operator=(const VSTPlugin&) = delete;
  virtual ~VSTPlugin();

  // ---- user-interface thread -------------------------------------------------------------
  // 0, or kVstLoadNoLibrary / kVstLoadNoEntry / kVstLoadNotAPlugin. A given
  // module (a shell's, shared by its sub-plug-ins) is used instead of
  // loading `path` and is never freed here. Opens the plug-in, selects
  // program 0 and sets rate and block size; it is not switched on.
  [[nodiscard]] int Load(const std::string& path, void* module = nullptr);
  // Load inside an exception guard: an escaping exception leaves the object
  // unloaded and answers kVstLoadNotAPlugin.
  [[nodiscard]] int TryLoad(const std::string& path, void* module = nullptr);
  void Unload();
  [[nodiscard]] bool IsLoaded() const { return loaded_; }

  // The plug-in's dispatcher; 0 when not loaded or when it raised an
  // exception.
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);

  // The initial switch-on: program 0, the host's rate and block size, the
  // program names and channel set-up read; answers effMainsChanged's answer.
  virtual intptr_t Resume();
  virtual void Restart(int32_t blockSize, int32_t sampleRate, int32_t channels);
  virtual void Suspend(bool onlyIfOn, bool flush);
  virtual void MarkParametersChanged() { flags_ |= kVstPluginParametersChanged; }

  // Sent only when changed. switchOn: 0 never switches on; 1 switches on
  // when off; 2 also when the size changed.
  void SetBlockSize(int32_t size, int switchOn);
  void SetSampleRate(int32_t rate);

  [[nodiscard]] float GetParameter(int32_t index);
  bool SetParameter(int32_t index, float value);
  // trunc(value x 65535); -1 for an index outside the parameters.
  [[nodiscard]] virtual int32_t GetParameterValue16(int32_t index);
  // "Out of Range" for an index outside the parameters.
  virtual std::string GetParameterName(int32_t index);
  virtual std::string GetParameterDisplay(int32_t index);
  // "Not loaded", "NumParams Exeeded", else "display label" (+ " (A)").
  std::string GetParameterText(int32_t index);

  [[nodiscard]] int32_t GetNumParams() const;
  [[nodiscard]] int32_t GetNumPrograms() const;
  // Read for every plug-in of every block: inline.
  [[nodiscard]] int32_t GetNumInputs() const { return effect_ ? effect_->numInputs : 0; }
  [[nodiscard]] int32_t GetNumOutputs() const { return effect_ ? effect_->numOutputs : 0; }
  [[nodiscard]] int32_t GetProgram();
  bool SetProgram(int32_t program);
  std::string GetProgramName(int32_t program);
  // Re-reads the program-name cache: -2 the current program's name only,
  // -1 all, taking the current program; a program selects that one after.
  void ReadProgramNames(int32_t program);
  // channels <= 0 keeps the channel count, 2 sets 2, any other 1.
  void ReadChannelSetup(int32_t channels);

  [[nodiscard]] virtual std::string GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name.substr(0, 63); }
  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] const std::string& Vendor() const { return vendor_; }
  [[nodiscard]] int32_t VendorVersion() const { return vendorVersion_; }
  [[nodiscard]] int32_t VstVersion() const { return vstVersion_; }
  [[nodiscard]] int32_t PluginVersion() const { return pluginVersion_; }
  // The maker's suite row (1..19), 0 for any other plug-in.
  [[nodiscard]] int SuiteIndex() const { return suiteIndex_; }
  [[nodiscard]] vst2::AEffect* Effect() const { return effect_; }
  [[nodiscard]] void* Module() const { return module_; }

  [[nodiscard]] uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  void AddFlags(uint32_t flags) { flags_ |= flags; }
  void ClearFlags(uint32_t flags) { flags_ &= ~flags; }
  [[nodiscard]] int32_t ShellId() const { return shellId_; }
  void SetShellId(int32_t id) { shellId_ = id; }
  [[nodiscard]] int32_t ChannelCount() const { return channels_; }
  void SetChannelCount(int32_t channels) { channels_ = channels; }
  [[nodiscard]] int32_t SerialNumber() const { return serial_; }
  [[nodiscard]] int32_t BlockSize() const { return blockSize_; }
  [[nodiscard]] int32_t SampleRate() const { return sampleRate_; }
  int32_t& References() { return references_; }
  int32_t& LatencySilence() { return latencySilence_; }
  // Editor window position as stored (left + 1, top + 1; 0/0 never shown).
  int32_t& WindowLeft() { return windowLeft_; }
  int32_t& WindowTop() { return windowTop_; }

  // The state snapshot used to copy a plug-in (see vst_preset_files.h).
  std::unique_ptr<VstStoredState>& StoredState();

  // ---- mixing thread ---------------------------------------------------------------------
  // One block. The replacing call is used when the plug-in offers it (flag
  // and entry) and either its interface version is 2400 or more or
  // `replacing` is positive; otherwise the accumulating call adds into the
  // outputs, which the caller has zeroed. NaN, infinities and denormals in
  // the outputs become 0, unless the caller takes that on (`clean` false)
  // in a pass it makes over them anyway. False when the plug-in raised an
  // exception in its processing: what the outputs hold then is not its
  // result.
  bool Process(float** inputs, float** outputs, int32_t frames, int replacing, bool clean = true);

  // ---- process-wide ----------------------------------------------------------------------
  // Live VSTPlugin objects.
  [[nodiscard]] static int LiveCount();

 private:
  friend VSTPlugin* FindVstPluginByEffect(vst2::AEffect* effect);
  friend int32_t TakePendingVstShellId();

  uint32_t flags_ = 0;
  int32_t references_ = 1;
  int32_t serial_ = 0;
  int32_t shellId_ = 0;
  int32_t channels_ = 2;
  vst2::AEffect* effect_ = nullptr;
  void* module_ = nullptr;
  bool ownsModule_ = false;
  bool loaded_ = false;
  std::string path_;
  std::string name_;
  std::string vendor_;
  int32_t vendorVersion_ = 0;
  int32_t vstVersion_ = 0;
  int32_t pluginVersion_ = 0;
  int suiteIndex_ = 0;
  int32_t blockSize_ = 0;
  int32_t sampleRate_ = 0;
  int32_t latencySilence_ = 0;
  std::vector<std::string> programNameCache_;
  bool hasProgramNameCache_ = false;
  int32_t windowLeft_ = 0;
  int32_t windowTop_ = 0;
  std::unique_ptr<VstStoredState> storedState_;
};

// User-interface thread: the plug-in that owns `effect` (the one being
// loaded while its entry and effOpen run), or null.
[[nodiscard]] VSTPlugin* FindVstPluginByEffect(vst2::AEffect* effect);
// The shell id handed to a plug-in while its entry runs; answered once,
// then 0.
int32_t TakePendingVstShellId();

}  // namespace rx
