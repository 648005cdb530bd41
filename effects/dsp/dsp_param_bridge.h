#pragma once
// The parameter bridge of a DSP engine: the engine's processing and the
// dialogs of the engine-based effects read and write effect parameters and
// parameter buffers without knowing which effect holds them. Each operation
// finds the effect that serves it (the bound effect or one of the engine's
// effect references), asks it, and falls back on the engine's own settings
// records when the effect does not declare the parameter.
//
// Threads: the processing calls it on the playback thread, the dialogs on
// the user-interface thread. The buffer use counts and the statistics count
// change only atomically; a writer that is not a buffer's only user skips
// its write. Buffers are sized on the user-interface thread (PrepareBuffers)
// so that the playback thread's look-ups never grow them.
#include <atomic>
#include <cstdint>

class CAudioEffect;
class CAudioParameterBuffer;
class CDSPEngine;

class CDSPParamBridge {
 public:
  explicit CDSPParamBridge(CDSPEngine* engine, CAudioEffect* effect = nullptr);
  CDSPParamBridge(const CDSPParamBridge&) = delete;
  CDSPParamBridge& operator=(const CDSPParamBridge&) = delete;

  void SetEffect(CAudioEffect* effect) { effect_ = effect; }
  CAudioEffect* GetEffect() const { return effect_; }
  // The compound's rate, else the bound effect's (property 1); 44100.
  int GetSampleRate();

  // ---- by id (answers 0 / does nothing when the effect is missing or does
  // not declare the id, unless a fallback is named) ----
  float GetDenoiserParameterById(int32_t id, float* outMin = nullptr, float* outMax = nullptr, float* outDef = nullptr);
  void SetDenoiserParameterById(int32_t id, float value, bool useDefault = false);
  float GetDehisserParameter(int32_t id, float* outMin = nullptr, float* outMax = nullptr, float* outDef = nullptr);
  void SetDehisserParameter(int32_t id, float value, bool useDefault = false);
  float GetVocoderParameterById(int32_t id, float* outMin = nullptr, float* outMax = nullptr, float* outDef = nullptr);
  void SetVocoderParameterById(int32_t id, float value, bool useDefault = false);
  // Bypass id 14; without a declaring filter: the dehisser, then id 5 answers
  // 2048, then the engine's filter settings.
  float GetFilterParameter(int32_t id, float* outMin = nullptr, float* outMax = nullptr, float* outDef = nullptr);
  void SetFilterParameter(int32_t id, float value, bool useDefault = false);
  float GetBrillianceParameter(int32_t id);
  void SetBrillianceParameter(int32_t id, float value, bool useDefault = false);
  // The same vocoder with the other bypass ids (get 1200, set 14).
  float GetVocoderParameterByIdAlt(int32_t id, float* outMin = nullptr, float* outMax = nullptr,
                                   float* outDef = nullptr);
  void SetVocoderParameterByIdAlt(int32_t id, float value, bool useDefault = false);
  // The band filter (bound effect, else the band-filter reference); 15 the bypass.
  float GetBandParameterById(int32_t id, float* outMin = nullptr, float* outMax = nullptr, float* outDef = nullptr);
  // The dynamics reference; 8 the bypass (set: on at 1.0 within 1e-6).
  // The set answers the value it was given.
  float GetDynamicsParameterById(int32_t id);
  float SetDynamicsParameterById(int32_t id, float value, bool useDefault, bool notify);
  // The enhancer reference; 18 the bypass (set: on at 1.0 within 1e-6).
  float GetEnhancerParameter(int32_t id, float* outMin = nullptr, float* outMax = nullptr, float* outDef = nullptr);
  void SetEnhancerParameter(int32_t id, float value, bool useDefault = false);

  // ---- the page of the FFT dialog that is open ----
  enum OpenPage : uint32_t { kFilterPage = 1, kDehisserPage = 2, kVocoderPage = 4 };
  void SetPageOpen(OpenPage page, bool open);
  // The pages open now (OpenPage bits): an effect of the engine runs.
  uint32_t OpenPages() const { return pages_.load(); }
  // With exactly one page open: the filter, the dehisser (by id) or the
  // vocoder (bypass 14) operations; otherwise 0 / nothing.
  float GetActiveParameter(int32_t id, float* outMin = nullptr, float* outMax = nullptr, float* outDef = nullptr);
  void SetActiveParameter(int32_t id, float value, bool useDefault = false);

  // ---- by name (names compared exactly) ----
  float GetDenoiserParameter(const char* name);
  void SetDenoiserParameter(const char* name, float value);
  float GetDehisserParameterByName(const char* name);
  void SetDehisserParameterByName(const char* name, float value);
  // The band filter (the bound effect, else the band-filter reference); the
  // set answers the value, 0 for an unknown name or without an effect.
  float GetBandParameter(const char* name);
  float SetBandParameter(const char* name, float value, int32_t extra);
  // Band 1..4; other bands read 0 and write nothing.
  float GetMultibandBandParameter(const char* name, int32_t band);
  void SetMultibandBandParameter(const char* name, float value, int32_t band, int32_t extra);
  float GetMultibandParameter(const char* name);
  void SetMultibandParameter(const char* name, float value, int32_t extra);
  // The vocoder reference only: no fallback.
  float GetVocoderParameter(const char* name);
  void SetVocoderParameter(const char* name, float value);
  // The dynamics reference, else nothing; the set answers the value.
  float GetDynamicsParameter(const char* name);
  float SetDynamicsParameter(const char* name, float value, int32_t extra);
  // -1 for a null or unknown name.
  static int32_t GetEnhancerParameterId(const char* name);
  float GetEnhancerParameterByName(const char* name);
  void SetEnhancerParameterByName(const char* name, float value, bool useDefault = false);

  // ---- strings ----
  // "NoisePrintName" through the denoiser, any other name the engine's
  // stored name (at most 255 characters); nothing without a denoiser.
  void GetDenoiserString(const char* name, char* dest);
  void SetDenoiserString(const char* name, const char* source);
  // Into the bound effect's byte-buffer parameter id; true when every byte
  // (for text: with its terminator) was written.
  bool SetStringParameter(int32_t id, const char* text);
  bool SetByteParameter(int32_t id, const void* data, int32_t length);
  // The enhancer's string parameter id (the enhancer reference's byte
  // buffer): set with its terminator, true when all of it was stored; get
  // into `buffer` of `length` bytes, always terminated (cut to fit), true
  // when the parameter was read. False without an enhancer or that buffer.
  bool SetEnhancerString(int32_t id, const char* text);
  bool GetEnhancerString(int32_t id, char* buffer, int32_t length);

  // "SpektrMin" / "SpektrMax" of the engine's spectrum display; other
  // names read 0 and write nothing.
  float GetSpectrumRange(const char* name);
  void SetSpectrumRange(const char* name, float value);

  // ---- buffers ----
  // The serving effect's buffer `id` with at least count floats (grown on
  // the calling thread when shorter: only the user-interface thread may ask
  // for more than PrepareBuffers made); else the engine's own buffer.
  float* GetBuffer(int32_t id, int32_t count, int32_t* outCount);
  float* GetFilterBuffer(int32_t id, int32_t count, int32_t* outCount);
  // "NBQKanal1", "NBQKanal2", "Analysebuffer" and their "...Backup" names
  // are buffers 11 to 16; null for any other name.
  float* GetNoiseSpectrum(const char* name, int32_t count, int32_t* outCount);
  // User-interface thread: sizes the noise prints 11 and 12 for the FFT length.
  void PrepareBuffers(int32_t fftLength);
  // Take (or give back) a buffer's use; true when the caller is its only user.
  bool AcquireBufferUse(int32_t id, bool take);
  // Adds (mode > 1), copies and scales (1), or copies and multiplies by gain
  // (0) into buffer id; negative modes force the divisor 2. Answers the use
  // count after the call; 0 without a source.
  int AddToBuffer(const float* source, int32_t count, int32_t id, float gain, int32_t mode, int32_t divisor);
  // The dynamics statistics buffer for the single taker; null otherwise.
  void* AcquireStatistics(int32_t* outRecordCount);
  void ReleaseStatistics();
  bool HasScaleFlag();
  // The bound effect's (else the enhancer's) buffer id; else the engine's
  // enhancer buffers 0 and 1; null otherwise.
  float* GetEnhancerBuffer(int32_t id, int32_t count);
  // The curves of the engine's (first) dynamics processor for the dialog's
  // graph: 0 the gain table, 1 the table before the soft knee, 2 the curve
  // points; null for other indices or without a processor. The block
  // replaces them only at its start, from the settings a set-up published.
  float* GetDynamicsStateBuffer(int32_t index);
  // Copies up to count values into the brilliance effect's float buffer
  // id (no more than it holds); answers 0.
  int PutBrillianceBuffer(int32_t id, const float* values, int32_t count);
  void SetAnalysisReserved(bool reserved) { analysisReserved_.store(reserved ? 1 : 0); }

 private:
  CAudioEffect* Ref(int32_t which) const;
  CAudioEffect* FilterEffect() const;
  CAudioEffect* BandEffect() const;
  std::atomic<int32_t>& CountFor(int32_t id);
  float VocoderGet(int32_t id, int32_t bypassId, float* mn, float* mx, float* def);
  void VocoderSet(int32_t id, float value, bool useDefault, int32_t bypassId, bool notify);

  CDSPEngine* engine_;
  std::atomic<int32_t> generalUses_{0};
  std::atomic<int32_t> drawUses_{0};      // buffer 30
  std::atomic<int32_t> analysisUses_{0};  // buffer 13
  std::atomic<int32_t> buffer44Uses_{0};
  std::atomic<uint8_t> analysisReserved_{0};
  CAudioParameterBuffer* heldStatistics_ = nullptr;
  std::atomic<int32_t> statisticsUses_{0};
  CAudioEffect* effect_ = nullptr;
  std::atomic<uint32_t> pages_{0};
};
