#pragma once
// The pitch-class analysis of a beat analysis run: the sound brought down
// to a 2400 Hz time base, split into four octave bands (one forward FFT per
// window, short inverse FFTs for the lower bands) and run through fourteen
// two-pole resonators a semitone apart per octave. Every quarter frame a
// twelve-value profile (C to B) goes to the beat lists with its position.
//
// Everything is allocated at construction; feeding allocates nothing. One
// analyzer per run, on the thread that runs it.
#include <cstdint>
#include <vector>

namespace rx {

class BeatLists;

class PitchClassAnalyzer {
 public:
  static constexpr int kFrame = 512;  // samples at 2400 Hz
  static constexpr int kBands = 4;
  static constexpr int kFilters = 14;

  // `lists` may be null: the profiles are computed and dropped. Samples
  // come on the 16-bit scale; `inputScale` 32768 takes them in -1..1.
  PitchClassAnalyzer(float rate, int channels, BeatLists* lists, float inputScale = 1.0f);
  PitchClassAnalyzer(const PitchClassAnalyzer&) = delete;
  PitchClassAnalyzer& operator=(const PitchClassAnalyzer&) = delete;

  // rate / 2400, and the input samples one frame takes (ceil(N x D)).
  [[nodiscard]] double Decimation() const { return decimation_; }
  [[nodiscard]] int FrameInput() const { return need_; }

  // `frames` frames of interleaved samples on the 16-bit scale whose first
  // one lies at `position`; full frames are analysed, the rest waits.
  void Feed(const float* samples, int64_t frames, int64_t position);

  // The profiles delivered so far (also without lists), and the last one.
  [[nodiscard]] int64_t Profiles() const { return profiles_; }
  [[nodiscard]] const float* LastProfile() const { return classes_; }
  [[nodiscard]] int64_t LastPosition() const { return lastPosition_; }
  [[nodiscard]] int Pending() const { return fill_; }

 private:
  void AnalyseFrame(int64_t position);
  void Resonate(int band, const float* x, int count, float* peaks);
  void Deliver(int64_t position);

  double decimation_;
  int channels_;
  float scale_;
  int need_;
  BeatLists* lists_;
  std::vector<float> input_;     // mono, 1/32768 scale
  int fill_ = 0;
  int64_t fillStart_ = 0;        // position of input_[0]
  std::vector<float> converted_; // kFrame at 2400 Hz
  std::vector<float> history_;   // N/2 of the last frame, then N new
  std::vector<float> work_, inverse_, window_;
  std::vector<float> overlap_[kBands];
  float a1_[kFilters], a2_[kFilters], b0_[kFilters];
  float state_[kBands][kFilters][2] = {};
  float peaks_[2][kBands][kFilters] = {};
  float classes_[12] = {};
  int64_t profiles_ = 0;
  int64_t lastPosition_ = -1;
};

}  // namespace rx
