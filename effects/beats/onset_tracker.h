#pragma once
// Finds the attacks (onsets) that beats are fitted to. It works on a peak
// envelope in steps of 1000 frames with ten sub-windows of 100: an onset is
// a step whose peak rises over both previous steps by more than a threshold
// that a sensitivity may set, placed at the sub-window of the steepest
// rise, moved back to the zero crossing before it and measured (level and
// a zero-crossing class). Onsets closer than a minimum distance (2500
// frames at the usual threshold) count once.
//
// Per frame only absolute values and maxima are taken; the rest happens
// once per step. Nothing is allocated after construction. One analysis run
// at a time, on the thread that runs it.
#include <array>
#include <cstdint>

namespace rx {

struct OnsetRecord {
  int64_t position = -1;  // -1: an empty place of the ring
  float strength = 0.0f;  // the rise of the step peak
  float level = 0.0f;     // mean (|left| + |right|) / 2 over 600 frames, / 1000
  int zeroClass = 0;      // 1 busy (80 or more sign changes), 2 mid, 3 calm (below 30)
};

class OnsetTracker {
 public:
  static constexpr int kStep = 1000;
  static constexpr int kSubWindow = 100;
  static constexpr int kRing = 100;

  // Starts a run: every counter, peak and list cleared; the next step
  // counts as the first call (minimum distance 450, the onset at 460).
  void Reset();
  // A sensitivity (0..100) sets the threshold (10000 - 100 s) / 2;
  // without one it is 4000.
  void SetSensitivity(float sensitivity) {
    sensitivity_ = sensitivity;
    useSensitivity_ = true;
  }
  void ClearSensitivity() { useSensitivity_ = false; }
  [[nodiscard]] float Threshold() const;
  // The minimum onset distance the threshold gives (2500 above 600).
  [[nodiscard]] static int MinimumDistance(float threshold);

  // One block of `frames` frames of `channels` (1 or 2) interleaved floats
  // in -1..1 starting at sample position `origin` (blocks follow each other
  // without gaps). `onOnset` (may be null) hears every new onset. Returns
  // the number of onsets found in the block.
  using OnsetHook = void (*)(void* user, const OnsetRecord& onset);
  int Feed(const float* samples, int64_t frames, int channels, int64_t origin, OnsetHook onOnset = nullptr,
           void* user = nullptr);

  [[nodiscard]] const std::array<OnsetRecord, kRing>& Ring() const { return ring_; }
  [[nodiscard]] int WriteIndex() const { return write_; }
  [[nodiscard]] int64_t Found() const { return found_; }
  [[nodiscard]] int64_t FirstOnset() const { return firstOnset_; }

  // The sub-window (-9..9, negative in the previous step) where the onset
  // of the current step lies, from the sub-window peaks.
  [[nodiscard]] static int LocateOnsetInWindow(const float previous[10], const float current[10]);

 private:
  void StepDone();
  [[nodiscard]] int64_t ZeroCrossingBefore(int64_t position) const;
  void Measure(int64_t position, OnsetRecord* onset) const;
  [[nodiscard]] float History(int64_t position) const;

  static constexpr int kHistory = 4096;  // frames of left + right kept for the look-backs

  float sensitivity_ = 0.0f;
  bool useSensitivity_ = false;
  bool firstCall_ = true;
  int64_t step_ = 0;          // steps completed in the run
  int64_t frame_ = 0;         // frames seen in the run
  int64_t origin_ = 0;        // position of the run's first frame
  int inStep_ = 0, inWindow_ = 0, window_ = 0;
  float stepPeak_ = 0.0f, windowPeak_ = 0.0f;
  float windows_[10] = {}, previousWindows_[10] = {};
  float peaks_[3] = {};       // current, previous, second previous step peak
  int64_t lastOnset_ = -1000000000;
  int64_t firstOnset_ = -1;
  int64_t found_ = 0;
  std::array<OnsetRecord, kRing> ring_{};
  int write_ = 0;
  OnsetHook hook_ = nullptr;
  void* hookUser_ = nullptr;
  int foundInBlock_ = 0;
  std::array<float, kHistory> history_{};  // left + right, by frame
  std::array<float, kHistory> historyAbs_{};
};

}  // namespace rx
