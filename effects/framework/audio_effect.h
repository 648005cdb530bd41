#pragma once
// The base of every audio effect: state word, switches, capabilities, stream
// description, parameters, presets, reference counting, edit copies and the
// effect's own recursive lock, with one fixed order of virtual operations.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "effects/framework/afx_interface.h"
#include "effects/framework/audio_parameter.h"
#include "effects/framework/mrlist.h"
#include "engine/core/recursive_lock.h"

class TAFXSampleFifo;
namespace rx::projectfile {
class RiffWriter;
struct RiffChunk;
}  // namespace rx::projectfile
struct TAFXTempoRecord;
class EffectWorkBufferSet;
struct TAFXSourceDesc;
struct TAFXFillContext;
struct FillSourceRoom;
class CAudioEffect;
namespace rx {
struct CountedList;
struct ProjektInfo;
}

using AudioEffectId = int32_t;

// Results of effect operations.
namespace afx {
inline constexpr int kDone = 0;
inline constexpr int kEmptyBlock = 1;
inline constexpr int kRewindFifo = 5;
inline constexpr int kCreated = 9;
inline constexpr int kNotImplemented = 10;
inline constexpr int kQueued = 11;
inline constexpr int kNotSupported = -1;
inline constexpr int kNoMemory = -2;
inline constexpr int kBadArgument = -3;
inline constexpr int kWrongState = -4;
inline constexpr int kNotOpened = -6;
inline constexpr int kNoMember = -7;
inline constexpr int kBadFormat = -8;
inline constexpr int kPresetWithoutName = -11;
inline constexpr int kPresetWithoutValues = -12;
inline constexpr int kStreamKindNotSupported = -14;
inline constexpr int kFifoEmpty = -15;
inline constexpr int kBadDefinition = -16;
inline constexpr int kReservedParameterId = -17;
inline constexpr int kUpdateTimedOut = -23;
inline constexpr int kUpdateRunning = -24;
}  // namespace afx

// States (low byte) and flags of the state word.
enum : uint32_t {
  EFFECT_STATE_UNKNOWN = 0,
  EFFECT_CLOSED = 1,
  EFFECT_OPENED = 2,
  EFFECT_CALC = 6,
  EFFECT_CALC_ASYNCH = 7,
  EFFECT_GLOBAL_PLAYING = 0x100,
  EFFECT_LOCAL_PLAYING = 0x200,
  EFFECT_PREPARED = 0x400,
  EFFECT_ENGINE_RUNNING = 0x800,
  EFFECT_WAS_RESETED = 0x1000,
  EFFECT_DEFAULT = 0x2000,
  EFFECT_HAS_ASYNCH_FILL_FUNC = 0x4000,
  EFFECT_PARAMS_CHANGED = 0x8000,
  EFFECT_RESTART_LOCAL_PLAY = 0x10000,
  EFFECT_RESTART_REQUESTED = 0x20000,
  EFFECT_ENGINE_CREATED = 0x40000,
  EFFECT_ENGINE_BUSY = 0x80000,
  EFFECT_RESTART_PENDING = 0x200000,
  EFFECT_DORMANT = 0x400000,
  EFFECT_RELEASING = 0x1000000,
  EFFECT_DETACHED = 0x2000000,
  EFFECT_RESYNC_PENDING = 0x4000000,
  EFFECT_RESTARTED = 0x10000000,
  EFFECT_LOADING_INI = 0x20000000,
  EFFECT_STARTING_ENGINE = 0x40000000,
};

// The playing thread writes the state of a block and the engine flags while
// the user's thread marks moved parameters: every change is one atomic step,
// so neither undoes the other's (a lost write once left the effect in its
// block state, refusing every later block).
class CAudioEffectState {
 public:
  void SetState(uint32_t state) {
    const uint32_t s = state > 10 ? EFFECT_STATE_UNKNOWN : state;
    uint32_t w = word_.load(std::memory_order_relaxed);
    while (!word_.compare_exchange_weak(w, (w & ~0xFFu) | s, std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
  }
  uint32_t GetState() const { return word_.load(std::memory_order_acquire) & 0xFFu; }
  uint32_t GetWord() const { return word_.load(std::memory_order_acquire); }
  uint32_t SetFlags(uint32_t flags) {
    const uint32_t f = flags & ~0xFFu;
    return word_.fetch_or(f, std::memory_order_acq_rel) | f;
  }
  uint32_t ClearFlags(uint32_t flags) {
    const uint32_t f = flags & ~0xFFu;
    return word_.fetch_and(~f, std::memory_order_acq_rel) & ~f;
  }
  bool HasFlag(uint32_t flag) const { return (word_.load(std::memory_order_acquire) & flag) != 0; }
  static const char* GetStateName(uint32_t stateOrFlag);
  // True when the flag is set (or clear with testForClear). The trace sink
  // of failed tests does nothing here.
  bool TestFlag(uint32_t flag, int traceLevel, bool testForClear, const char* text) const;
  bool CheckState(uint32_t state, int traceLevel, bool negate, const char* text) const;

 private:
  std::atomic<uint32_t> word_{EFFECT_STATE_UNKNOWN};
};

// Sample formats: bit 0 float, bit 1 stereo.
enum AFXSampleFormat : uint8_t {
  AFX_FORMAT_NONE = 0,
  AFX_MONO_16 = 4,
  AFX_MONO_FLOAT = 5,
  AFX_STEREO_16 = 6,
  AFX_STEREO_FLOAT = 7,
};
inline int AfxFrameBytes(int format) {
  switch (format) {
    case 4: return 2;
    case 5: case 6: return 4;
    case 7: return 8;
    default: return 0;
  }
}

enum AudioEffectClass : int { AFX_CLASS_PLAIN = 0, AFX_CLASS_FACADE = 1, AFX_CLASS_CHAIN = 2, AFX_CLASS_COMPOUND = 3 };

struct TAFXStreamInfo {
  uint32_t flags = 0x10;
  int32_t blockLength = -1;
  int32_t lookAheadLength = -1;
  int32_t sampleRate = 44100;
  int32_t fifoBlockCount = 0;
  uint8_t option1 = 0;
  uint8_t option2 = 0;
  uint8_t latencyCompensation = 0;
  uint8_t format = 0;
  int32_t playbackThreadMark = 0;
  int32_t contextKind = -1;
  int32_t reserved = 0;
};

// Automation read request of an effect: a value of a lane at a position (or
// one value per sample into `values`), or the count of click markers in a
// window.
struct TAFXAutomationQuery {
  int64_t position = 0;
  int32_t length = 0;
  float* values = nullptr;
  int32_t capacity = 0;
  int32_t written = 0;
  uint32_t flags = 0;  // 0x20 lane gap, 0x40 outside the lane's points
  float result = 0.0f;
  float minimum = 0.0f;
  float maximum = 0.0f;
  float def = 0.0f;
  int32_t laneId = -1;
  int32_t kind = 0;  // 0 value, 1 click-marker count
  int32_t sourceKind = -1;
};

// What an effect is asked when its latency is measured.
struct TAFXLatencyQuery {
  uint8_t realTime = 0;
  int32_t lookAheadFrames = 0;
  int32_t blockFrames = 0;
  int32_t contextKind = -1;
  int32_t extra[3] = {-1, -1, -1};
  int32_t latency = -4;
  int32_t outputLatency = -4;
  uint8_t wholeBlocks = 0;
};

struct AudioEffectPreset {
  char name[65] = {};
  std::vector<float*> valuePointers;
  std::vector<float> values;
  std::vector<int32_t> parameterIds;
  int32_t count = 0;
  uint8_t prefixed = 0;
};

// What an effect's dialog is opened with: where the effect sits (a track or
// the master section) and the chain slot that holds it.
struct EffectDialogContext {
  int32_t kind = -1;    // 3 track, 4 master, -1 none
  int32_t number = -1;  // the track number, -1 none
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  int32_t slotIndex = -1;
  // [3] the dialog switched the effect on, [4] it took the effect out of
  // bypass, [5] an option of the caller.
  uint8_t options[6] = {};
  int32_t reserved3 = -1;
  int32_t reserved4 = -1;
  CAudioEffect** chainSlot = nullptr;  // may be null
  void* reserved = nullptr;
  rx::ProjektInfo* project = nullptr;  // the arrangement the parent window shows, may be null
};

struct EditCopyRecord {
  CAudioEffect* untouched = nullptr;
  CAudioEffect* chain = nullptr;
  CAudioEffect** holder = nullptr;
  uint8_t keep = 0;
};

class CAudioEffect : public CAFXGraphicContextInterface, public CAudioEffectState {
 public:
  explicit CAudioEffect(uint32_t switchWord = 0, uint32_t capabilities = 0,
                        const TAFXStreamInfo* stream = nullptr);

  // 0 .. 3: the interface kind, graph requests and drawing come from the
  // interface bases.
  ~CAudioEffect() override;
  // 4 .. 11
  virtual CAudioEffect* Duplicate(uint32_t flags);
  virtual int Release(bool force = false);
  virtual int PrepareRelease(int /*flag*/) { return 0; }
  virtual int WaitWhileCalculating();
  virtual void LockMembers() { Lock(23); }
  virtual void UnlockMembers() { Unlock(24); }
  virtual CAudioEffect* FindEffect(AudioEffectId idOrGroup, uint32_t searchFlags);
  virtual CAudioEffect* FindNextEffect(AudioEffectId /*idOrGroup*/, uint32_t /*searchFlags*/) { return nullptr; }
  // 12 .. 19
  virtual const char* GetEffectName();
  virtual const char* GetDisplayName();
  virtual bool GetIniSectionName(char* buffer, int size, int group);
  virtual AudioEffectId GetEffectId(int ignored = 0);
  virtual int GetEffectClass() { return AFX_CLASS_PLAIN; }
  virtual int GetObjectSize() { return static_cast<int>(sizeof(CAudioEffect)); }
  virtual int SetProperty(int key, int32_t value);
  virtual int GetProperty(int key, int32_t* value);
  // 20 .. 32
  virtual uint32_t SetSwitchFlags(uint32_t word, bool notify);
  virtual uint32_t SetOn(bool on, int ignored = 0, bool remember = false);
  virtual bool RestoreOnState();
  virtual bool IsOn(int /*ignored*/ = 0) { return (switch_ & 0x2) == 0; }
  virtual uint32_t SetBypass(bool bypass, int ignored = 0, bool remember = false);
  virtual bool RestoreBypassState();
  virtual bool IsBypassed(int /*ignored*/ = 0) { return (switch_ & 0x1) != 0; }
  virtual int NotifySwitchChange(int flag) { return OnSwitchChange(flag); }
  virtual int OnSwitchChange(int /*flag*/) { return afx::kNotImplemented; }
  virtual bool TestParamsChanged(bool clear, int ignored = 0);
  virtual bool TestWasReset(bool clear);
  virtual bool IsActive() { return IsOn() && !HasFlag(EFFECT_ENGINE_BUSY); }
  virtual bool HasAudibleSetting(int /*flag*/) { return true; }
  // 33 .. 49
  virtual int DefineParameters() { return 0; }
  virtual int GetParameterCount(int memberId = 0, int occurrence = 0);
  virtual const char* GetParameterNameById(int32_t id, int memberId = 0, int occurrence = 0);
  virtual const char* GetParameterName(int index, int memberId = 0, int occurrence = 0);
  virtual bool GetParameterRangeById(int32_t id, float* minimum, float* maximum, float* def,
                                     int memberId = 0, int occurrence = 0);
  virtual bool SetParameterRangeById(int32_t id, float minimum, float maximum, float def);
  virtual bool GetParameterRange(int index, float* minimum, float* maximum, float* def,
                                 int memberId = 0, int occurrence = 0);
  virtual bool SetParameterRange(int index, float minimum, float maximum, float def);
  virtual float GetParameterValueById(int32_t id, TAFXAutomationQuery* query = nullptr,
                                      int memberId = 0, int occurrence = 0);
  virtual float GetParameterValue(int index, TAFXAutomationQuery* query = nullptr,
                                  int memberId = 0, int occurrence = 0);
  virtual float GetAutomatedValue(TAFXAutomationQuery* query);
  virtual int32_t GetParameterId(int index);
  virtual void SetParameterValueById(int32_t id, float value, bool notify = true, bool clamp = true,
                                     int memberId = 0, int occurrence = 0);
  virtual void SetParameterValue(int index, float value, bool notify = true, bool clamp = true,
                                 int memberId = 0, int occurrence = 0);
  virtual int32_t SetStringParameter(const char* text, int32_t id, uint32_t flags);
  virtual const int32_t* SetGraphPoint(int index, float value);
  virtual float GetGraphPoint(int index);
  // 50 .. 61
  virtual int GlobalPlayStart(const TAFXStreamInfo* stream);
  virtual int GlobalPlayStop();
  virtual int LocalPlayStart(uint32_t flags);
  virtual int LocalPlayStop();
  virtual int OnGlobalPlayStart() { return 0; }
  virtual int OnGlobalPlayStop() { return 0; }
  virtual int OnLocalPlayStart() { return 0; }
  virtual int OnLocalPlayStop() { return 0; }
  virtual int AllocateEngine() { return afx::kNotImplemented; }
  virtual int FreeEngine() { return afx::kNotImplemented; }
  virtual int CreateEngineInterface() { return afx::kNotImplemented; }
  virtual int OnSourceEffectAttached() { return afx::kNotImplemented; }
  // 62 .. 78
  virtual int ConvertOldParameters() { return 0; }
  virtual CAudioEffect* GetWorkingEffect(bool addReference);
  virtual void Reset();
  virtual void OnReset() {}
  virtual int ProcessWorkBuffers(EffectWorkBufferSet* /*buffers*/) { return 0; }
  virtual void BeforeFill() {}
  virtual void AfterFill() {}
  virtual void ReservedSlot69() {}
  virtual int GetLatency(void* /*query*/) { return 0; }
  virtual int GetEngineObject(int /*kind*/, void** /*out*/) { return -1; }
  virtual int ProcessAsynch(uint8_t* buffer, int32_t bytes, int32_t count, TAFXSourceDesc* source,
                            EffectWorkBufferSet* in, EffectWorkBufferSet* out);
  virtual int ProcessBlock(uint8_t* /*buffer*/, int32_t /*bytes*/, EffectWorkBufferSet* /*buffers*/) { return 0; }
  virtual int Process(uint8_t* buffer, int32_t bytes, TAFXSourceDesc* source, EffectWorkBufferSet* buffers);
  virtual int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers);
  // The base opens the dialog registered for the effect id (-1 without one).
  virtual int OpenDialog(EffectDialogContext* context);
  virtual int BeforeOpenDialog() { return -1; }
  virtual int AfterOpenDialog() { return -1; }
  // 79 .. 100: presets
  virtual int GetPresetCount();
  virtual int GetMatchingPresetIndex();
  virtual const char* GetFirstPresetName();
  virtual const char* GetNextPresetName(bool* prefixed);
  virtual const char* GetPresetName(int index);
  virtual const char* GetMatchingPresetName();
  virtual const char* FindMatchingPresetName(int count, int ignored, int* index);
  virtual const char* GetPresetDisplayName(int index, const char* name, bool* flag);
  virtual const char* GetFirstPresetDisplayName();
  virtual const char* GetNextPresetDisplayName(bool* prefixed);
  virtual const char* GetPresetDisplayNameAt(int index);
  virtual const char* GetMatchingPresetDisplayName();
  virtual const char* FindMatchingPresetDisplayName(int count, int ignored, int* index);
  virtual void ApplyPreset(int index, int ignored = 0);
  virtual AudioEffectPreset* FindMatchingPreset(int* index);
  virtual AudioEffectPreset* CreatePresetRecord(const char* name, const float* values,
                                                const int32_t* ids, int count);
  virtual void ClearPresets();
  virtual AudioEffectPreset* GetPreset(int index);
  virtual int AddPreset(const char* name, const float* values, const int32_t* ids, int count);
  virtual int AddPresetValues(const char* name, const float* values, int count);
  virtual int InsertPreset(int index, const char* name, const float* values, const int32_t* ids, int count);
  virtual int InsertPresetValues(int index, const char* name, const float* values, int count);
  // 101 .. 110
  virtual int OnBeforeParameterChange(int32_t /*id*/, float /*value*/) { return 0; }
  virtual int OnParametersChanged(int32_t /*id*/) { return 1; }
  virtual int CommitParameterChanges(uint32_t /*bits*/, uint32_t /*flags*/) { return afx::kNotImplemented; }
  virtual int UpdateEngine(uint32_t /*bits*/, uint32_t /*flags*/, uint32_t* /*mode*/) { return afx::kNotImplemented; }
  virtual bool NeedsEngineRebuild(uint32_t /*bits*/, uint32_t /*flags*/) { return false; }
  virtual const int32_t* SaveParametersToBuffer(int32_t* length);
  virtual int LoadParametersFromBuffer(const int32_t* words, int32_t availableWords = -1);
  // Extra data: blocks of bytes an effect keeps beside its parameters. The
  // one-argument form is block 0 and is all most effects need; an effect
  // with several blocks overrides the indexed form, which answers block
  // `index` and nothing (length 0) past the last block. Callers always use
  // the indexed form.
  virtual const void* GetExtraData(int32_t* length) {
    if (length) *length = 0;
    return nullptr;
  }
  virtual const void* GetExtraData(int32_t* length, int index) {
    if (index == 0) return GetExtraData(length);
    if (length) *length = 0;
    return nullptr;
  }
  // `index` is the block the data belongs to (0 for a one-block effect).
  virtual int SetExtraData(const void* data, int32_t /*length*/, int /*index*/ = 0) {
    return data ? 0 : afx::kBadArgument;
  }
  virtual int OnIniTransfer(int /*saving*/) { return 1; }
  // 111 .. 119: the effect's stored form inside RIFF data ("AFXE" records,
  // effects/stored). The base reads and writes the common record; an effect
  // with data of its own overrides a slot and calls the base for the rest.
  // Reads the "AFXD" list of an "AFXE" record (parameters, buffers, extra
  // data and, for a chain, its members) and restores the capability word;
  // `header` holds the eight "FXHD" words.
  virtual bool ReadRiff(const rx::projectfile::RiffChunk& afxe, const uint32_t* header, const TAFXStreamInfo* stream);
  // One "AFXP" chunk (the chunk's data).
  virtual bool ReadParameterChunk(std::string_view data);
  // One "FXUL" list.
  virtual bool ReadUserData(const rx::projectfile::RiffChunk& fxul);
  // The whole "AFXE" record; true without writing for an internal effect.
  virtual bool WriteRiff(rx::projectfile::RiffWriter* writer, bool storeSecond);
  // The content of "AFXD": every parameter, buffer parameter and extra-data
  // block.
  virtual bool WriteParameters(rx::projectfile::RiffWriter* writer, bool storeSecond);
  virtual bool WriteParameter(rx::projectfile::RiffWriter* writer, int index);
  virtual bool WriteBufferParameter(rx::projectfile::RiffWriter* writer, CAudioParameterBuffer* buffer, bool storeSecond);
  // One "FXUL" list: `id` is the buffer id or extra-data index.
  virtual bool WriteUserData(rx::projectfile::RiffWriter* writer, const void* data, int32_t length, int32_t id, int32_t kind);
  virtual int BeforeReadRiff() { return 0; }
  // 120 .. 128
  virtual int LoadFromIni(const char* file, int group, int ignored = 0);
  virtual int LoadIniSection(const char* file, const char* section);
  virtual int LoadIniParameter(const char* file, const char* section, int index);
  virtual int LoadIniBuffer(const char* file, const char* section, CAudioParameterBuffer* buffer);
  virtual int SaveToIni(const char* file, int group, int ignored = 0);
  virtual int SaveIniSection(const char* file, const char* section);
  virtual int SaveIniParameter(const char* file, const char* section, int index);
  virtual int SaveIniBuffer(const char* file, const char* section, CAudioParameterBuffer* buffer);
  virtual int GetEffectGroup();
  // 129 .. 138
  virtual CAudioEffect* BeginEditCopyInChain(CAudioEffect* chain, bool keep);
  virtual CAudioEffect* BeginEditCopy(CAudioEffect** holder, bool keep);
  virtual int CommitEditCopy();
  virtual CAudioEffect* CancelEditCopy(CAudioEffect** holder);
  virtual bool HasEditCopy() { return editRecord_ != nullptr; }
  virtual bool Lock(int reason, int ignored = 0);
  virtual bool Unlock(int reason);
  virtual int AssignFrom(CAudioEffect* source, uint32_t flags);
  virtual int ReservedSlot137(int /*value*/) { return 0; }
  virtual EffectWorkBufferSet* GetWorkBuffers(int /*count*/, int32_t /*bytes*/) { return nullptr; }

  // --- non-virtual helpers ---
  uint32_t AddCapabilityFlags(uint32_t bits);
  void RemoveCapabilityFlags(uint32_t bits);
  bool HasCapability(uint32_t bits) const { return (capability_ & bits) != 0; }
  uint32_t GetSwitchFlags() const { return switch_; }
  bool HasSwitch(uint32_t bits) const { return (switch_ & bits) != 0; }
  uint32_t SetSwitchBits(uint32_t bits) { return SetSwitchFlags(switch_ | bits, true); }
  uint32_t ClearSwitchBits(uint32_t bits) { return SetSwitchFlags(switch_ & ~bits, true); }
  static bool GetGraphPointRange(int index, float* minimum, float* maximum, float* def);
  int32_t GetRefCount() const { return refCount_.load(); }
  int32_t AddReference() { return ++refCount_; }
  // Any thread: drops one reference unless it is the last one, which stays
  // (false) for a Release where freeing is allowed (see ReleaseFromBlock).
  [[nodiscard]] bool DropReferenceUnlessLast() {
    int32_t current = refCount_.load();
    while (current > 1)
      if (refCount_.compare_exchange_weak(current, current - 1)) return true;
    return false;
  }
  int32_t GetSampleRate() const { return sampleRate_; }
  const TAFXStreamInfo& GetStreamInfo() const { return stream_; }
  void SetStreamInfo(const TAFXStreamInfo& info) { stream_ = info; }
  int32_t GetDataVersion() const { return dataVersion_; }
  void SetDataVersion(int32_t v) { dataVersion_ = v; }
  uint8_t GetInputFormat() const { return inFormat_; }
  uint8_t GetProcessingFormat() const { return procFormat_; }
  uint8_t GetOutputFormat() const { return outFormat_; }
  bool PostProcessingOn() const { return postProcessing_; }
  bool PrePeakOn() const { return prePeak_; }
  TAFXSampleFifo* GetSampleFifo(bool create);
  bool HasSampleFifo() const { return fifo_ != nullptr; }

  // Declaring parameters.
  int AddParameter(int32_t id, const char* name, float minimum, float maximum, float def, uint32_t flags);
  int AddCommonParameter(int32_t id, uint32_t flags);
  int AddBufferParameter(int32_t id, const char* name, int32_t count, const float* defaultData,
                         int32_t defaultCount, uint32_t flags);
  int AddStringParameter(int32_t id, const char* name, int32_t length, const void* defaultData,
                         int32_t defaultLength, uint32_t flags);
  // 0 without parameters, -1 for an index out of range.
  int32_t ParameterIdAt(int index) const;
  int FindParameterIndex(int32_t id) const;
  CAudioParameter* ParameterAt(int index) const;
  int32_t GetAutomationIndexById(int32_t id);
  void SetAutomationIndexById(int32_t id, int32_t index);

  // Buffer parameters.
  CAudioParameterBuffer* GetParameterBuffer(int32_t id);
  CAudioParameterBuffer* BeginBufferIteration();
  CAudioParameterBuffer* NextBuffer();
  void EndBufferIteration();
  int32_t ReadBufferParameter(void* destination, int32_t id, int32_t length);
  int32_t GetBufferParameterSize(int32_t id);
  int32_t GrowBufferParameter(int32_t id, int32_t bytes);
  bool BufferHasSignal(int32_t id);
  void* GetBufferData(int32_t id, int32_t count, int32_t* outCount);
  float GetBufferValue(int32_t id);
  void SetBufferValue(int32_t id, float value);

  // Engine notification.
  int ApplyParameterChanges(uint32_t flags);
  int ApplyParameterChangeBits(uint32_t bits);
  int FlushParameterChanges();
  void GetPendingChanges(uint32_t* bits, uint32_t* flags);

  void ResetParameterValues();
  void ResetParameterBuffers();
  void FreeSavedParameters();
  AudioEffectPreset* FindMatchingPresetExcept(int* index, const int32_t* excludedIds, int excludedCount);

  // --- running the effect (play start/stop, blocks, fill sources) ---
  using FillCallback = int (*)(TAFXFillContext* context);
  int Prepare();
  int Unprepare();
  int CreateEngine();
  int DestroyEngine();
  int StartEngine();
  int StopEngine();
  // Not on the audio thread (a no-op there). In play, starts the engine of
  // the working effect that is not running while this effect is on, not
  // bypassed and audible (switched on in play, or a setting that turned
  // audible): a real-time block never starts one, it passes its input on
  // until the engine runs. True when an engine was started.
  bool StartEngineInPlay();
  // Settings thread, in real-time play: stops the running engine at a
  // moment no block is inside this effect (the blocks that come meanwhile
  // pass it by). False, and the engine left as it is, when no such moment
  // came within about 10 ms.
  bool StopEngineBetweenBlocks();
  // Any thread. True while this effect plays in a real-time stream (its own,
  // or the real-time chain that pulls it): its blocks may then come at any
  // moment, and they only look at what is ready (the switch word, the
  // prepared and running flags), so the settings side neither takes their
  // lock nor changes what they use.
  bool PlaysInRealtime() const;
  // The settings side's own lock: it orders the threads that read or change
  // an effect's switches and a chain's members, and no block ever takes it,
  // so a block never waits for the settings side. Not on the audio thread.
  void LockSettings() { settingsLock_.Lock(); }
  void UnlockSettings() { settingsLock_.Unlock(); }
  bool HoldsSettingsLock() const { return settingsLock_.HeldByMe(); }
  // True on the thread that holds the lock the blocks take (inside a block,
  // or a change that shuts the blocks out).
  bool HoldsBlockLock() const { return lock_.HeldByMe(); }
  // Audio thread: the blocks' lock when no other thread holds it, never
  // waiting for it. False leaves it untouched (Unlock after a true).
  [[nodiscard]] bool TryLockBlocks() { return lock_.TryLock(); }
  // Any thread. Asks the chains that fill this effect (a member's source
  // names its chain) to start their stream again at their next block, as
  // after an underrun: their latency is measured anew, the output muted
  // until it is filled.
  void RequestChainRestart();
  // Any thread. The chain this effect is a member of, as its fill source
  // names it (null for an effect filled otherwise).
  CAudioEffect* FillingChain() const;
  int SetFillSource(const TAFXSourceDesc* desc, int64_t start, FillCallback callback);
  int SetFillSourceEffect(CAudioEffect* source);
  int ClearFillSource();
  int ProcessFromSource(uint8_t* buffer, int32_t bytes, const TAFXSourceDesc* source, int64_t start,
                        int inFormat, int outFormat, FillCallback callback);
  int SetStreamInfo(const TAFXStreamInfo* info, int ignored, bool quiet);
  int GetRequiredFormat(int offered);
  int32_t UpdateLatency(bool force);
  int32_t GetTotalLatency();
  int RefreshLatency();
  int32_t ResetLatencyCache(bool force);
  int32_t GetLatencyBytes() const { return latencyBytes_ < 0 ? 0 : latencyBytes_; }
  int32_t GetOutputLatencyBytes() const { return outLatencyBytes_ < 0 ? 0 : outLatencyBytes_; }
  int32_t GetReportedLatency(bool raw) const { return lastLatency_ == -4 ? (raw ? -4 : 0) : lastLatency_; }
  int32_t GetLatencyFrames(bool updateFirst, bool raw);
  // Any thread. A member of this real-time stream delays its output by
  // `frames` more from now on (its engine, remade in play, reads further
  // ahead and holds the rise back itself): from the stream's next block on
  // its latency counts it. Allocates nothing.
  void TakeUpLatencyInPlay(int32_t frames);
  bool EnsureFifo(int count, int32_t bytes);
  // At local play start (never on the audio thread): gives the sample FIFO
  // the storage the stream's blocks need, so that no block takes it.
  void ReservePlayFifo();
  // Frames of input a real-time stream keeps beyond its blocks and latency
  // for members that take less input than the blocks bring (a tempo change
  // played in place); 0 for an effect that takes what it is given.
  virtual int32_t PlayBacklogFrames() { return 0; }
  int32_t GetFifoFill();
  int32_t GetFifoFillFrames();
  uint8_t* GetInputBlock(int32_t bytes, bool restart, EffectWorkBufferSet* buffers);
  int FillInputBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers);
  // An effect that computes on its block in place finds its input in the
  // block only where the block is what a real-time chain was handed (its
  // first member, or the effect played alone in place). Anywhere else (an
  // offline stream: object chains, the master stage, a mixdown; a member
  // after another) the block is filled from the source first, or the
  // members before it would never be heard. Answers 0, or the fill's answer
  // (below 0: a failure).
  int FillOfflineBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers);
  // Set by a chain on the audio thread right before it runs a member.
  void SetBlockHoldsInput(bool holds) { blockHoldsInput_ = holds; }
  // Set by the block of a chain bypassed as a whole around its last
  // member's block: the member passes the block on as if bypassed, with
  // its switch word and the settings side's lock left alone.
  void SetPassedByBlock(bool passed) { passedByBlock_ = passed; }
  int FillInput(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers);
  int WriteFifo(const uint8_t* data, int32_t bytes);
  int CheckProcessInput(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers);
  // Empties the holder's marker list and copies the markers of the fill
  // context into it; the fill context's marker count (0 without a context;
  // without a holder nothing is copied).
  int CopyFillMarkers(rx::CountedList* holder);
  // The same into another fill context, as a chain hands a member's markers
  // to the next in every block: the records come from and go back to that
  // context's own (see AddFillMarker), without waiting for the list lock.
  int CopyFillMarkersInto(TAFXFillContext* into);
  // The markers that came with a block just filled go into the sample FIFO
  // with it (before the block is committed), and those of a block read from
  // the FIFO back into the fill context.
  void PutFillMarkersIntoFifo(uint8_t* block);
  void TakeFifoMarkersIntoFill(const uint8_t* block);
  TAFXFillContext* GetFillContext() const { return fillContext_; }
  TAFXSourceDesc* GetFillSourceDesc() const { return fillSource_; }
  // The source the effect fills from now: its fill context's, else the one
  // set with SetFillSource (null without either).
  const TAFXSourceDesc* CurrentFillSource() const;
  FillCallback GetFillCallback() const { return fillCallback_; }
  int64_t GetFillStart() const { return fillStart_; }
  int64_t GetProcessedBytes() const { return processedBytes_; }
  int64_t GetStreamPosition() const { return streamPosition_; }
  int StreamKind() const { return static_cast<int>(stream_.flags & 0xF0u); }

  // --- parameter automation (lanes of the feeding object, click markers) ---
  int EnableAutomation(int32_t laneId, int kind, bool on);
  bool EnableSourceAutomation(int32_t laneId, int kind, int sourceKind, bool on);
  CAudioEffect* FindEffectBySourceKind(int sourceKind);
  void RequestAutomationRestart();
  float GetAutomationLaneValue(TAFXAutomationQuery* query);
  int CountQueryClickMarkers(TAFXAutomationQuery* query);

  // Opens the effect's dialog: switches the effect's capability 0x4 on, lets
  // BeforeOpenDialog refuse (-2), gives a stopped effect the stream of the
  // context's chain and its engine interface, then OpenDialog and
  // AfterOpenDialog. A dialog result of 1 or 2 marks the effect as edited
  // (switch bit 0x400). The result is OpenDialog's.
  int OpenEffectDialog(EffectDialogContext* context);

  // Facade support: the compound chain a facade stands for (null otherwise).
  virtual CAudioEffect* GetCompoundChain() { return nullptr; }

 protected:
  friend class CAudioEffectTestAccess;
  friend class CAudioEffChain;
  // SetSwitchFlags under the settings lock: `word` replaces `old`, with the
  // engine prepared, started or stopped as the change asks.
  void ApplySwitchWord(uint32_t old, uint32_t word);
  int ApplyCommonParameters(uint8_t* block, int32_t bytes);
  // Offline stream: refills the FIFO by one block after a block that read
  // its input out of the FIFO without writing into it.
  int TopUpOfflineFifo(int32_t length, const TAFXTempoRecord* tempo, int frameBytes);
  int RunLatencyQuery();
  void SetEffectIdField(AudioEffectId id) { effectId_ = id; }
  void SetProcessingFormat(uint8_t f) { procFormat_ = f; }
  void RecomputeCommonBytes();
  int RunEngineUpdate(uint32_t bits, uint32_t flags, uint32_t mode);
  void QueueChanges(uint32_t bits, uint32_t flags, int* result);
  void CopySettingsFrom(CAudioEffect* from);
  static void DeletePreset(AudioEffectPreset* p);
  void CopyPresetName(const char* given, AudioEffectPreset* p);
  bool PresetMatches(const AudioEffectPreset* p, const int32_t* excluded, int excludedCount);

  TAFXSourceDesc* fillSource_ = nullptr;
  std::atomic<int32_t> refCount_{1};
  bool prePeak_ = false;
  bool postProcessing_ = false;
  // Read by the blocks without a lock, so written whole by the settings side.
  std::atomic<uint32_t> switch_{0};
  int32_t sampleRate_ = 44100;
  uint32_t capability_ = 0;
  int32_t dataVersion_ = 0;
  AudioEffectId effectId_ = 3;
  uint8_t inFormat_ = 0;
  uint8_t procFormat_ = 0;
  uint8_t outFormat_ = 0;
  int64_t streamPosition_ = 0;
  int64_t startPosition_ = 0;
  int64_t processedBytes_ = 0;
  int64_t fillStart_ = -1;
  int32_t blockBytes_ = 0;
  FillCallback fillCallback_ = nullptr;
  TAFXFillContext* fillContext_ = nullptr;
  // Where SetFillSource keeps its copy and context (made with the effect).
  std::unique_ptr<FillSourceRoom> fillRoom_;
  TAFXSourceDesc* currentSource_ = nullptr;  // the source of the block being processed
  TAFXSampleFifo* fifo_ = nullptr;
  TAFXSampleFifo* fifo2_ = nullptr;
  TAFXStreamInfo stream_;
  std::atomic<int32_t> processNesting_{0};
  std::atomic<int32_t> latencyRise_{0};  // TakeUpLatencyInPlay, to the next block
  bool blockHoldsInput_ = false;
  bool passedByBlock_ = false;  // see SetPassedByBlock; the blocks' only
  rx::RecursiveLock lock_;  // taken on every block: re-entry costs no atomic operation
  rx::RecursiveLock settingsLock_;  // the settings side's (see LockSettings); never a block's
  EditCopyRecord* editRecord_ = nullptr;
  int32_t latencyFrames_ = -4;
  int32_t latencyBytes_ = -4;
  int32_t outLatencyFrames_ = -4;
  int32_t outLatencyBytes_ = -4;
  int32_t totalLatency_ = -4;
  int32_t lastLatency_ = -4;
  uint8_t wholeBlocks_ = 0;
  uint32_t pendingBits_ = 0;
  uint32_t pendingFlags_ = 0;
  std::vector<CAudioParameter*> params_;
  CMRList<CAudioParameterBuffer>* buffers_ = nullptr;
  int32_t* graphPoints_ = nullptr;
  float graphValues_[2] = {120.0f, 120.0f};
  int32_t presetEnumIndex_ = 0;
  CMRList<AudioEffectPreset>* presets_ = nullptr;
  char displayName_[64] = {};
  float presetTolerance_ = 1e-6f;
  int32_t* savedSettings_ = nullptr;
  int32_t savedLength_ = 0;
  std::mutex changeLock_;
  uint32_t engineMode_ = 0;
};

// Holds the effect's lock for a scope; every path out releases it.
class EffectLockScope {
 public:
  EffectLockScope(CAudioEffect* e, int reason) : effect_(e), reason_(reason) { effect_->Lock(reason); }
  ~EffectLockScope() { effect_->Unlock(reason_); }
  EffectLockScope(const EffectLockScope&) = delete;
  EffectLockScope& operator=(const EffectLockScope&) = delete;

 private:
  CAudioEffect* effect_;
  int reason_;
};

// The audio thread's way into an effect's blocks: holds its lock for the
// scope when it was free (or already this thread's) and never waits for it.
// A block that did not get it leaves its buffer as it came.
class EffectTryLockScope {
 public:
  explicit EffectTryLockScope(CAudioEffect* e) : effect_(e), owns_(e->TryLockBlocks()) {}
  ~EffectTryLockScope() {
    if (owns_) effect_->Unlock(0);
  }
  EffectTryLockScope(const EffectTryLockScope&) = delete;
  EffectTryLockScope& operator=(const EffectTryLockScope&) = delete;
  [[nodiscard]] bool Owns() const { return owns_; }

 private:
  CAudioEffect* effect_;
  bool owns_;
};

// Holds an effect's settings lock for a scope (see LockSettings).
class SettingsLockScope {
 public:
  explicit SettingsLockScope(CAudioEffect* e) : e_(e) { e_->LockSettings(); }
  ~SettingsLockScope() { e_->UnlockSettings(); }
  SettingsLockScope(const SettingsLockScope&) = delete;
  SettingsLockScope& operator=(const SettingsLockScope&) = delete;

 private:
  CAudioEffect* e_;
};

// Holds an effect's member lock for a scope (a plain effect's is its own
// lock).
class MemberLockScope {
 public:
  explicit MemberLockScope(CAudioEffect* e) : e_(e) { e_->LockMembers(); }
  ~MemberLockScope() { e_->UnlockMembers(); }
  MemberLockScope(const MemberLockScope&) = delete;
  MemberLockScope& operator=(const MemberLockScope&) = delete;

 private:
  CAudioEffect* e_;
};

// Holds one reference of an effect for a scope: one the caller got (a
// counted GetWorkingEffect), or with Pin a new one.
class EffectRef {
 public:
  explicit EffectRef(CAudioEffect* adopted = nullptr) : e_(adopted) {}
  static EffectRef Pin(CAudioEffect* e) {
    if (e) e->AddReference();
    return EffectRef(e);
  }
  ~EffectRef() {
    if (e_) e_->Release();
  }
  EffectRef(EffectRef&& other) noexcept : e_(other.e_) { other.e_ = nullptr; }
  EffectRef(const EffectRef&) = delete;
  EffectRef& operator=(const EffectRef&) = delete;
  EffectRef& operator=(EffectRef&&) = delete;
  CAudioEffect* get() const { return e_; }

 private:
  CAudioEffect* e_;
};

// Built-in English names, id groups and effect groups.
const char* GetAudioEffectName(AudioEffectId id);
bool EffectIdMatchesGroup(AudioEffectId actual, AudioEffectId wanted);
int GetEffectGroupOfId(AudioEffectId id);

// Converts a byte length between two sample formats by their frame sizes
// (equal formats or 0 bytes: unchanged; an unknown format: 0).
int32_t ConvertFormatLength(int32_t bytes, int toFormat, int fromFormat);
// Widens a block in place towards more channels or float; `bytes` is the
// length in the target format. 0 done, -1 a narrowing pair, -8 an unknown
// target.
int WidenSamplesInPlace(uint8_t* buffer, int32_t bytes, int fromFormat, int toFormat);
// Turns a float block into 16-bit samples of the same channels in place,
// rounded and clipped; `bytes` is the length in the 16-bit format. 0 done,
// -1 any other pair, -8 an unknown format.
int NarrowFloatTo16InPlace(uint8_t* buffer, int32_t bytes, int fromFormat, int toFormat);
