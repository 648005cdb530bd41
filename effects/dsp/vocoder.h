#pragma once
// The vocoder's spectral stage: the smoothed spectral envelope of the
// modulator is imposed on the carrier.
//
// Threads: Prepare and Release on the user-interface thread while nothing
// processes; StartRun and ProcessSpectra on the audio thread, without
// allocation once Prepare ran for the FFT length.
#include <cstdint>
#include <vector>

struct VocoderSettings {
  float smoothTime = 0.0f;     // "SmoothTime", 0..100
  float ampSmooth = 0.0f;      // "AmpSmooth", 0 off
  float formant = 0.0f;        // "Formant", semitones
  float smoothing = 0.0f;      // "GlaettungFilter", 0..100
  float shift = 0.0f;          // "ShiftFilter", half-bins
  float carrierGain = 0.0f;    // dry carrier added
  float modulatorGain = 0.0f;  // dry modulator added
  float outputGain = 1.0f;
};

// A level in dB as a gain; a value at its declared minimum counts as
// -100 dB when that minimum lies above -100 (so that the minimum is mute).
float VocoderLevelGain(float db, float declaredMinimumDb);
// The time smoothing of the envelope: 0.01 per step up to 90, then slower.
float VocoderTimeSmoothing(float smoothTime);
// The width in bins of the frequency smoothing; 1 smooths nothing.
int32_t VocoderSmoothingWidth(float smoothing);
// value x factor plus spread times a random integer 0..32767 when the
// spread is above 0: the noise a carrier channel is given.
float CarrierNoiseSample(float value, float spread, float factor);

inline constexpr float kVocoderEnvelopeLimit = 3.5f;

class VocoderProcessor {
 public:
  bool Prepare(int32_t n);
  void Release();
  int32_t PreparedLength() const { return n_; }
  // Every run starts with the envelope state taken from its first block and
  // the pre-emphasis made anew, for each channel.
  void StartRun();

  // Audio thread: modulator and carrier spectra (CCS, n + 2 floats); the
  // result replaces the modulator. filterCurve holds n / 2 gains, or null
  // for 1. smoothedEnvelope (n / 2 floats) persists over the run, one per
  // channel (0 or 1). Nothing when n is not the prepared length.
  void ProcessSpectra(float* modulator, const float* carrier, int32_t n, const VocoderSettings& settings,
                      const float* filterCurve, float* smoothedEnvelope, int32_t channel);
  // The envelope of the last block after its shaping (n / 2 values).
  const float* Envelope() const { return envelope_.data(); }

 private:
  int32_t n_ = 0;
  bool firstBlock_[2] = {true, true};
  std::vector<float> envelope_, work_, emphasis_, modulatorCopy_;
};
