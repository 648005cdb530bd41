#pragma once
// Conversion of a float stream (mono or interleaved stereo) by any ratio:
// an anti-alias low-pass, oversampling by 20 or 3 through a fixed IIR with
// 5-point Lagrange reading, and an anti-image low-pass. One converter per
// stream, used by one thread at a time; it keeps its state between blocks.
#include <cstdint>
#include <memory>

#include "effects/dsp/iir_biquad.h"

// A cascade of identical second-order Butterworth low-passes that follows
// the ratio (input samples per output sample).
class CRateLowpass {
 public:
  CRateLowpass() = default;
  ~CRateLowpass() { Free(); }
  CRateLowpass(const CRateLowpass&) = delete;
  CRateLowpass& operator=(const CRateLowpass&) = delete;

  // Not on the audio thread: allocates the cascade (pass-through sections).
  void Init(int stages, float threshold);
  void Design(float ratio);
  // In place. Skipped while silenced; redesigns when the ratio moved by
  // more than the threshold (relative), which clears the history.
  void Apply(float* buffer, int count, float ratio);
  void ClearHistory() { filter_.ResetDelayLine(); }
  void Free() { filter_.Free(); }

  void SetSilenced(bool on) { silenced_ = on; }
  bool Silenced() const { return silenced_; }
  bool Active() const { return active_; }
  float DesignedRatio() const { return designedRatio_; }
  int Stages() const { return stages_; }
  // Number of Design calls since Init (for tests of the redesign rule).
  int Designs() const { return designs_; }

 private:
  CIIRBiquad filter_;
  bool redesign_ = false;
  float threshold_ = 0.0f;
  int stages_ = 0;
  float designedRatio_ = 0.0f;
  bool active_ = false;
  bool silenced_ = false;
  int designs_ = 0;
};

// One channel's oversampling interpolator.
class CRateInterpolator {
 public:
  CRateInterpolator() = default;
  ~CRateInterpolator() { FreeBuffers(); }
  CRateInterpolator(const CRateInterpolator&) = delete;
  CRateInterpolator& operator=(const CRateInterpolator&) = delete;

  // Not on the audio thread: 20 selects the 8-section anti-image set, any
  // other value the 3x 2-section set.
  void Init(int factor);
  void FreeBuffers();
  void ClearHistory() { filter_.ResetDelayLine(); }
  // Not on the audio thread: room to oversample calls of up to `frames`
  // input samples in one filter run instead of one run per sample.
  void ReserveBlock(int frames);
  int BlockCapacity() const { return blockCapacity_; }

  int factor = 0;
  float ratio = 0.0f;
  double step = 0.0;
  double offset = 0.0;
  int bufferLength = 0;
  std::unique_ptr<float[]> stuffing;
  std::unique_ptr<float[]> history;
  int64_t outputCount = 0;
  int64_t inputPosition = -1;
  int64_t pendingTarget = 0;
  int pendingFraction = 0;
  bool pending = false;
  bool silenced = false;
  // The window the Lagrange read uses: the history, or during a call that
  // was oversampled in one run, the place in that run.
  const float* window = nullptr;

  // Oversamples the whole call behind the history; false when it does not
  // fit the reserve (the call then goes sample by sample).
  bool PrepareBlock(const float* in, int count);
  // The last window becomes the history again.
  void FinishBlock();

 private:
  friend void StuffInputSample(CRateInterpolator& state, float value);
  CIIRBiquad filter_;
  std::unique_ptr<float[]> blockStuffing_;
  std::unique_ptr<float[]> block_;
  int blockCapacity_ = 0;
};

// The five Lagrange weight tables (nodes -2..2, 4000 fractional steps);
// built once, shared read-only.
inline constexpr int kLagrangeSteps = 4000;
void BuildLagrangeTables();
// Table k (0..4 for the nodes -2..2).
const float* LagrangeTable(int k);

// Outputs written (at most maxOut).
int InterpolateMono(const float* in, int count, float* out, int maxOut, float ratio, CRateInterpolator& state);
int InterpolateStereo(const float* inLeft, const float* inRight, int count, float* outLeft, float* outRight,
                      int maxOut, float ratio, CRateInterpolator& left, CRateInterpolator& right);

class CRateConverter {
 public:
  CRateConverter(bool highQuality, bool steepPrefilter);
  ~CRateConverter();
  CRateConverter(const CRateConverter&) = delete;
  CRateConverter& operator=(const CRateConverter&) = delete;

  // Made with room for calls of kDefaultReserveFrames at ratio 1.
  static constexpr int kDefaultReserveFrames = 1024;

  // Not on the audio thread: sizes the work buffers for calls of up to
  // `frames` input frames at `ratio` (play start, for the largest block and
  // ratio the stream will see), so that a call runs in one piece.
  void Reserve(int frames, float ratio);

  // Audio thread: never allocates or frees. Converts `frames` input frames
  // (interleaved stereo unless mono) at ratio = input rate / output rate and
  // writes at most maxOut frames to dst; a call larger than the reserve is
  // converted in pieces, to the same output. Returns the frames written; 0
  // and nothing touched for no frames or a ratio of 0.01 or less.
  [[nodiscard]] int Process(const float* src, float* dst, int frames, int maxOut, bool mono, float ratio);

  // The delay of the output behind the input at low frequencies, in output
  // frames, for a stream run at `ratio`.
  double DelayFrames(float ratio) const;

  const CRateLowpass& PreFilter(int channel) const { return pre_[channel]; }
  const CRateLowpass& PostFilter(int channel) const { return post_[channel]; }
  const CRateInterpolator& Interpolator(int channel) const { return interp_[channel]; }
  bool Silenced() const { return pre_[0].Silenced(); }

 private:
  void EnsureScratch(int frames, float inverse);
  // The largest piece of input whose output fits the room at 1 / ratio.
  [[nodiscard]] int PieceFrames(float inverse) const;
  // One piece that fits the room; the frames written (at most maxOut).
  int ConvertPiece(const float* src, float* dst, int frames, int maxOut, bool mono, float ratio);

  CRateLowpass pre_[2];
  CRateLowpass post_[2];
  CRateInterpolator interp_[2];
  std::unique_ptr<float[]> inL_, inR_, outL_, outR_;
  int inCapacity_ = 0;
  int outCapacity_ = 0;
};
