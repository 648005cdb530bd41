#pragma once
// The brilliance enhancer's spectral stage: a phase vocoder that moves the
// band from half the minimum frequency up by one octave and adds it, with
// an adjustable level, above the minimum frequency.
//
// Threads: Prepare and Release on the user-interface thread while nothing
// processes; Reset and ProcessSpectrum on the audio thread, without
// allocation once Prepare ran for the FFT length.
#include <cstdint>
#include <vector>

struct BrillianceSettings {
  float minFreq = 5000.0f;    // "minfreq", Hz
  float strength = 0.0f;      // "strength"
  bool bypass = false;        // "bypenhanceflag"
  bool originalPhase = false; // "originalphaseflag": running phases of the added bins
  bool enhancedOnly = false;  // "enhancedonlyflag": only what was added is heard
};

// What one block derives from the settings and the frame layout.
struct BrillianceBand {
  float binWidth = 0.0f;    // w, Hz per bin at the real sample rate
  int32_t sourceStart = 0;  // Q, the bin of half the minimum frequency
  int32_t top = 0;          // M, one past the highest bin that is added to
  float level = 0.0f;       // L
  float gain = 0.0f;        // P, 0 when it would add nothing audible
};

// The frame mode of the FFT stage that widens the added band.
inline constexpr int32_t kBrillianceWideFrameMode = 19;

// The top of the added band is a frequency (bin 204 of 512 at 44.1 kHz, bin
// 240 in the wide frame mode), so that it stays where it is at any rate and
// FFT length; never above the Nyquist bin.
BrillianceBand DeriveBrillianceBand(const BrillianceSettings& settings, int32_t n, int32_t sampleRate,
                                    int32_t frameMode);

class BrillianceProcessor {
 public:
  // User-interface thread: work arrays for FFT length n (a power of two, at
  // least 4). False when n is not usable; the stage then passes blocks.
  bool Prepare(int32_t n);
  void Release();
  int32_t PreparedLength() const { return n_; }

  // Audio thread. Clears the display sums (the phases belong to the caller
  // and are cleared with the engine's reset).
  void ResetDisplay();

  // Audio thread: one spectrum (CCS, n + 2 floats) in place. previousPhases
  // and outputPhases hold n / 2 floats each and persist between blocks of a
  // run. overlapCount is D, the frames that overlap one FFT length.
  // Nothing changes when bypassed, at strength 0, at a gain of 0 or when n
  // is not the prepared length.
  void ProcessSpectrum(float* spectrum, int32_t n, const BrillianceSettings& settings, const BrillianceBand& band,
                       int32_t overlapCount, float* previousPhases, float* outputPhases);

  // The displays sample every fifth block: the sums of input and output
  // magnitudes over the sampled blocks, and their number.
  void AccumulateDisplay(const float* spectrum, bool output);
  void CountDisplayBlock() { ++displayBlock_; }
  bool DisplaySampled() const { return displayBlock_ % 5 == 0; }
  // The averaged spectra (n / 2 values, scaled by 2^-15), then the sums are
  // cleared. False when nothing was sampled.
  bool TakeDisplay(float* input, float* output, int32_t count);

 private:
  int32_t n_ = 0;
  std::vector<float> magnitude_;     // A_j
  std::vector<float> phase_;         // phi_j
  std::vector<float> targetMag_;     // 2 A_j at l
  std::vector<float> targetFreq_;    // F_l
  std::vector<float> targetPhase_;   // the phase each added bin is built with
  std::vector<float> added_;         // Y, CCS
  std::vector<float> displayIn_, displayOut_;
  std::vector<float> displayMag_, displayPhase_;
  int32_t displayCount_[2] = {};
  int64_t displayBlock_ = 0;
};
