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
  void SetAnalysisReserved(bool reserved) { analysisReserved_.store(reserved ? 1 : 0); }

 private:
  CAudioEffect* Ref(int32_t which) const;
  CAudioEffect* FilterEffect() const;
  CAudioEffect* BandEffect() const;
  std::atomic<int32_t>& CountFor(int32_t id);

  CDSPEngine* engine_;
  std::atomic<int32_t> generalUses_{0};
  std::atomic<int32_t> drawUses_{0};      // buffer 30
  std::atomic<int32_t> analysisUses_{0};  // buffer 13
  std::atomic<int32_t> buffer44Uses_{0};
  std::atomic<uint8_t> analysisReserved_{0};
  CAudioParameterBuffer* heldStatistics_ = nullptr;
  std::atomic<int32_t> statisticsUses_{0};
  CAudioEffect* effect_ = nullptr;
};
