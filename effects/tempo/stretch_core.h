#pragma once
// The grain stretcher of the tempo/pitch engine: overlap-add of Hann-windowed
// grains whose source positions are moved, within a quarter grain, to where
// they continue the previous grain best (waveform similarity), followed by an
// output stage that reads the stretched stream faster or slower to shift the
// pitch. Works on interleaved stereo floats. Configure allocates everything;
// Produce allocates nothing, so a playing engine can run it per block.
#include <cstdint>
#include <vector>

namespace rx::tempo {

// Where the stretcher takes its input: `read` writes n stereo frames from
// stream position pos (silence before 0 and past the end).
struct StretchInput {
  void* user = nullptr;
  void (*read)(void* user, float* destination, int64_t pos, int32_t n) = nullptr;
};

class StretchCore {
 public:
  // grainLength frames per grain (even, at least 64). False without memory.
  bool Configure(int32_t grainLength);
  // stretch: stretched length / input length; readRatio: stretched frames
  // read per output frame (2^(semitones / 12) shifts the pitch up).
  void SetRatios(double stretch, double readRatio);
  void Restart();
  // Writes `frames` output frames. False when the input failed (the rest of
  // the block is silence).
  bool Produce(float* out, int32_t frames, const StretchInput& input);

  int32_t grainLength() const { return grain_; }
  double stretch() const { return stretch_; }
  double readRatio() const { return readRatio_; }
  // The furthest input frame the stretcher has asked for so far.
  int64_t inputReach() const { return inputReach_; }

 private:
  bool NextGrain(const StretchInput& input);
  int32_t BestOffset(int64_t nominal, int64_t target);

  int32_t grain_ = 0;
  int32_t hop_ = 0;
  int32_t tolerance_ = 0;
  double stretch_ = 1.0;
  double readRatio_ = 1.0;
  std::vector<float> window_;
  std::vector<float> accumulator_;  // 2 x grain frames
  std::vector<float> candidates_;   // the search region, stereo
  std::vector<float> target_;       // the natural continuation, stereo
  std::vector<float> monoCandidates_;
  std::vector<float> monoTarget_;
  // Stretched frames waiting for the output stage, with three frames of
  // history for the interpolator.
  std::vector<float> stretched_;
  int32_t stretchedFill_ = 0;
  double readPhase_ = 0.0;
  double nominal_ = 0.0;
  int64_t previousStart_ = 0;
  bool first_ = true;
  int32_t discard_ = 0;
  int64_t inputReach_ = 0;
};

// The length a code gives `frames` input frames at a tempo factor (code 2
// without two beat markers slices, as code 8).
int64_t StretchedLength(int32_t code, int64_t frames, double tempo, int32_t beatCount = 0);

}  // namespace rx::tempo
