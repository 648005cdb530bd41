#pragma once
// The spectral restoration of a chain: one compound (ids 203, 353, 363) that
// owns the engine interface and three facade members that carry the
// parameters, presets and buffers: the noise-print denoiser, the dehisser and
// the FFT filter. The members never process audio themselves.
//
// Threads: parameters, switches, dialogs and engine updates on the
// user-interface thread; DoProcess on the playback or offline thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "effects/chains/chain_core.h"
#include "effects/dsp/fft_interface.h"
#include "effects/framework/framework_effects.h"

class CCompoundDenoisDehiss;
class CDSP1;
namespace rx {
struct ProjektInfo;
}

// What the user is told when a noise print would be taken from damaged samples.
extern const char* const kDamagedNoisePrintText;

// The program-wide mains frequency of the denoiser: the default built-in
// noise print and which stored settings files are offered.
struct DenoiserMainsSetting {
  int32_t defaultIndex = 6;  // row of BuiltInNoisePrintNames: 6 at 50 Hz, 12 at 60 Hz
  int32_t mainsFrequency = 50;
  int32_t showMode = 0;  // 0, 1 or 2
};
DenoiserMainsSetting GetDenoiserMainsSetting();
// 50 or 60 (other values change nothing); show modes 0..2 (others ignored).
void SetDenoiserMainsFrequency(int32_t frequency, int32_t showMode);
// Rows 0..14 are the built-in prints; row 15, "None", ends the list.
inline constexpr int32_t kBuiltInNoisePrintRows = 16;
inline constexpr const char* BuiltInNoisePrintNames[kBuiltInNoisePrintRows] = {
    "TapeNoise_Weak",     "TapeNoise_Strong",   "Buzz_Hiss_1",        "Buzz_Hiss_2",
    "Buzz_50Hz_Deep_1",   "Buzz_50Hz_Deep_2",   "Buzz_50Hz_Bright_1", "Buzz_50Hz_Bright_2",
    "Mains_Humm_50Hz",    "Recorder",           "Buzz_60Hz_Deep_1",   "Buzz_60Hz_Deep_2",
    "Buzz_60Hz_Bright_1", "Buzz_60Hz_Bright_2", "Mains_Humm_60Hz",    "None"};
const char* DefaultNoisePrintName();
// Unless the show mode is 2: ORs 2 into flags and writes "%s.nrd" made with
// the other mains frequency's pattern into pattern (at least 16 bytes).
void GetNoisePrintPresetFilter(char* pattern, int32_t size, uint32_t* flags);

// The quality an "AudioType" asks of the compound: 0..2 -> 2, 3 -> 11, else
// -1 (no change).
int32_t QualityForAudioType(float audioType);

class CVirtualDenoiser : public CVirtualAudioEffect {
 public:
  CVirtualDenoiser(CCompoundDenoisDehiss* owner, const TAFXStreamInfo* stream);
  AudioEffectId GetEffectId(int = 0) override;
  const char* GetEffectName() override;
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  uint32_t SetSwitchFlags(uint32_t word, bool notify) override;
  bool IsActive() override { return IsOn() && !IsBypassed(); }
  void OnReset() override;
  // Command entry, codes 1..10; others -10.
  int GetEngineObject(int code, void** argument) override;
  int OpenDialog(EffectDialogContext* context) override;
  int BeforeOpenDialog() override;
  int AfterOpenDialog() override;
  int OnParametersChanged(int32_t id) override;
  // User-interface thread: the translated name of a stored noise print,
  // "Camcorder " and the model for an untranslated "VCam_" print, else the
  // base's name.
  const char* GetPresetDisplayName(int index, const char* name, bool* flag) override;
  // From another denoiser only (-3 otherwise): its noise-print name and
  // selection, noise reduction on, then the base's copy.
  int AssignFrom(CAudioEffect* source, uint32_t flags) override;
  const void* GetExtraData(int32_t* length, int index) override;
  const void* GetExtraData(int32_t* length) override { return GetExtraData(length, 0); }
  int SetExtraData(const void* data, int32_t length, int index = 0) override;

  // Sets the noise-print list up for this denoiser once its owner has an
  // engine interface (the engine's invert setting kept across); nothing
  // when it was set up before or there is no owner.
  virtual void InitNoisePrintList();

  const std::string& NoisePrintName() const { return name_; }
  bool ListReady() const { return listReady_; }
  // Noise-print list operations through the compound's companion; each
  // answers its neutral value without one.
  // The list walk: the first entry (the default built-in name without a
  // list), then each next one; "" at the end.
  std::string GetFirstNoisePrintName();
  std::string GetNextNoisePrintName();
  // The same walk through the entries' display names (GetPresetDisplayName).
  std::string GetFirstNoisePrintDisplayName();
  std::string GetNextNoisePrintDisplayName();
  // The stored noise-print name, or the default built-in name when none is
  // stored; with a list and an index pointer also the selected position
  // (1-based, 0 for none).
  std::string GetCurrentNoisePrintName(int32_t* index);
  // The selected position into index (0 without a list) and the display
  // name of the current noise-print name.
  std::string GetCurrentNoisePrintDisplayName(int32_t* index);
  // The engine's state for noise-print work (its stages for the current
  // frame layout); nothing without an engine interface.
  void PrepareNoisePrintEngine();
  // Fills the list anew and selects the current noise print; false without
  // a list.
  bool LoadNoisePrintList();
  // Keeps the temporary print as a user print: one cut out of a project
  // under the name the user gives ("_User" added) in the noise-print
  // folder, one taken from samples as "PrivateNoisePrintSample_User". 1
  // kept, 0 without a temporary print or a list, or when the user cancelled.
  int StoreNoisePrintSample();
  // The 0-based position of the first entry that is neither the temporary
  // print nor a user print; the last position when there is none; -1 for
  // an empty list.
  int32_t GetFirstStoredNoisePrintIndex();
  // The engine's "bypflag" (0 when on) and "inversflag".
  void SetNoiseReductionActive(bool on);
  bool IsNoisePrintInverted();
  void SetNoisePrintInverted(bool on);
  int32_t GetSelectedNoisePrintIndex();
  int SelectNoisePrint(int32_t index, const char* name, uint32_t flags);
  bool RefreshNoisePrintSelection();
  // Takes the temporary print "NoisePrint" from the start of interleaved
  // samples (NoisePrintFrames of them at most): 1 when taken; 0 without a list or when a sample is not finite (then the user
  // is told, kDamagedNoisePrintText).
  int TakeNoisePrint(const float* samples, int64_t frames, int32_t channels);
  // User-interface thread. Profiles measured elsewhere (the automatic
  // cleaning's: `bins` values each) become this denoiser's print: the
  // analysis spectrum 13 and the channel spectra 11 and 12, named
  // "NoisePrint" and held by the noise-print list (its owner's engine
  // interface made for it when missing), so that no later refresh of the
  // selection puts the built-in print chosen before back in their place.
  void AdoptNoiseProfile(const float* combined, const float* first, const float* second, int32_t bins);
  // Takes the print from material of `frames` interleaved frames at a
  // position (negative: the range start) held inside the marked range; the
  // print's length (NoisePrintFrames) is cut to what follows the start, and
  // *clamped (may be null) tells that it was. As TakeNoisePrint otherwise.
  int TakeNoisePrintFromMaterial(const float* samples, int64_t frames, int32_t channels, int64_t position,
                                 int64_t rangeLeft, int64_t rangeRight, bool* clamped);
  // How many frames of the offered samples a print takes: a quarter second
  // with "AutoLengthFlag", else "Length" (tenths of a millisecond); always
  // 0.1 s to 2.5 s at the effect's rate.
  int64_t NoisePrintFrames();
  // With a source project, the whole of it (a search preview found in
  // object) becomes the print; without one, the print is cut at position
  // (negative: the range start) out of the project the companion was
  // prepared for, *clamped (may be null) telling that its length was cut at
  // the project's end. 1 taken, 0 none.
  int TakeNoisePrint(rx::ProjektInfo* source, void* object, int64_t position, bool* clamped = nullptr);
  // Keeps the current print as a user print named after name ("_User"
  // added): a print cut out of a project as "<name>_User.wav" in the
  // noise-print folder. 1 kept, -1 it exists and overwrite is off, 0 none
  // or a failed write (the old file then stays as it was).
  int AddUserNoisePrint(const char* name, uint32_t flags, bool overwrite);
  void DiscardTemporaryNoisePrint();
  // Listens to the noise-print sample the dialog holds (the samples the
  // temporary print was taken from): 1 when its play started, 0 without one.
  int PlayNoisePrintSample();
  // Listens to where the current print comes from: for the temporary
  // "NoisePrint" its sample, for a print of the noise-print folder its
  // sample file; 0 for a built-in print, which has no material.
  int PlayNoisePrintSource();
  // The companion's current print (a taken print's samples or the selected
  // entry's sample file); 0 without a companion or nothing to play.
  int PlayNoisePrint();
  // The companion's print project within its range (the rack refreshed
  // without one); 0 without a companion or project.
  int PlayNoiseSample();

 private:
  CCompoundDenoisDehiss* Owner() const;
  CDSP1* Companion();
  std::string name_;
  bool listReady_ = false;
  int32_t walk_ = 0;
  std::string displayName_;
};

class CVirtualDehisser : public CVirtualAudioEffect {
 public:
  CVirtualDehisser(CCompoundDenoisDehiss* owner, const TAFXStreamInfo* stream);
  AudioEffectId GetEffectId(int = 0) override;
  const char* GetEffectName() override;
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  uint32_t SetSwitchFlags(uint32_t word, bool notify) override;
  bool IsActive() override { return IsOn() && !IsBypassed(); }
  void OnReset() override;
  int GetEngineObject(int code, void** argument) override;
  int OpenDialog(EffectDialogContext* context) override;
  int BeforeOpenDialog() override;
  int AfterOpenDialog() override;
  int OnParametersChanged(int32_t id) override;

 private:
  CCompoundDenoisDehiss* Owner() const;
};

class CVirtualFFT_Filter : public CVirtualAudioEffect {
 public:
  CVirtualFFT_Filter(CCompoundDenoisDehiss* owner, const TAFXStreamInfo* stream, bool spectralSimulation);
  AudioEffectId GetEffectId(int = 0) override;
  const char* GetEffectName() override;
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  uint32_t SetSwitchFlags(uint32_t word, bool notify) override;
  bool IsActive() override { return IsOn() && !IsBypassed(); }
  void OnReset() override;
  // Codes 1..11; others -1. 6 learns the material's spectrum as the sound
  // clone's reference, 8 loads a filter preset (a sound-clone preset is
  // then built against the material at hand), 9 saves, 10 deletes one.
  int GetEngineObject(int code, void** argument) override;
  // The same commands with the argument as the caller holds it: 2 a
  // location for the engine interface, 8 and 9 a preset path (9's buffer of
  // kFftPresetPathBytes takes the final path). Negative on failure.
  int ExecuteCommand(int command, void* argument) {
    return GetEngineObject(command, static_cast<void**>(argument));
  }
  int OpenDialog(EffectDialogContext* context) override;
  int OnParametersChanged(int32_t id) override;
  bool AnalysisHeld() const { return analysisHeld_; }

 private:
  CCompoundDenoisDehiss* Owner() const;
  bool analysisHeld_ = false;
};

class CCompoundDenoisDehiss : public CCompoundEffChain, public RestorationInputSource {
 public:
  explicit CCompoundDenoisDehiss(AudioEffectId id = 203, const TAFXStreamInfo* stream = nullptr);
  ~CCompoundDenoisDehiss() override;

  AudioEffectId GetEffectId(int = 0) override;
  const char* GetEffectName() override;
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  bool IsActive() override;
  // The chain's copy, and per member its buffers, default mark, noise-print
  // name and capability word.
  CAudioEffect* Duplicate(uint32_t flags) override;
  int OnGlobalPlayStart() override;
  int OnGlobalPlayStop() override;
  int OnLocalPlayStart() override;
  int AllocateEngine() override;
  int FreeEngine() override;
  int CreateEngineInterface() override;
  int GetLatency(void* query) override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  int OpenDialog(EffectDialogContext*) override { return -2; }
  int OnParametersChanged(int32_t id) override;
  int UpdateEngine(uint32_t maskA, uint32_t maskB, uint32_t* control) override;
  const int32_t* SaveParametersToBuffer(int32_t* length) override;
  // Every sub-block is checked before anything is loaded, and a member
  // that fails to load puts the earlier members back: all or nothing.
  int LoadParametersFromBuffer(const int32_t* words, int32_t availableWords = -1) override;

  const uint8_t* PullInput(int32_t bytes, bool restart) override;

  int EnsureEngineInterface();
  int GetQuality();
  bool SetQuality(float value, bool notify);
  int ConfigureEngine(uint32_t mask, bool carryCurve);
  CAECFFTInterface* Interface() { return interface_; }
  CDSP1* Companion() { return companion_; }
  CVirtualDenoiser* Denoiser();
  CVirtualDehisser* Dehisser();
  CVirtualFFT_Filter* Filter();
  AudioEffectId DenoiserId() const { return id_ == 353 ? 350 : id_ == 363 ? 360 : 200; }
  // The members' dialogs opening and closing: -2 without the member or an
  // interface, else 0.
  int OnDenoiserDialogOpening();
  int OnDehisserDialogOpening();
  int OnDenoiserDialogClosed();
  int OnDehisserDialogClosed();
  int RunDenoiserDialog(EffectDialogContext* context);
  int RunDehisserDialog(EffectDialogContext* context);
  int RunFFTFilterDialog(EffectDialogContext* context);

 private:
  CAudioEffect* Member(AudioEffectId id);
  int FullReconfiguration();
  AudioEffectId id_;
  CAECFFTInterface* interface_ = nullptr;
  CDSP1* companion_ = nullptr;
  int32_t* saved_ = nullptr;  // the last save buffer, owned
  // Found once (the members live as long as the compound), then read on
  // any thread without the lock.
  std::atomic<CVirtualDenoiser*> denoiser_{nullptr};
  std::atomic<CVirtualDehisser*> dehisser_{nullptr};
  std::atomic<CVirtualFFT_Filter*> filter_{nullptr};
};
