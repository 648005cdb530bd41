#pragma once
// DC offset: the mean value of each channel of a range, measured by a
// worker while the dialog shows it, and its removal from every sample of a
// channel whose offset exceeds a threshold.
#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/core/records.h"
#include "engine/edit/range_commands.h"

namespace rx {

class ProgressReporter;

inline constexpr int kDcRemoveProgressTextId = 266;  // "Eliminating direct current"

// Settings (section "Effects": "RemoveDCThreshold", "RemoveDCStereoSeparate").
struct DcOffsetSettings {
  float thresholdDb = -90.0f;  // only values below 0 are taken
  bool stereoSeparate = true;
};
DcOffsetSettings& GetDcOffsetSettings();
// Takes a typed threshold when it is below 0 dB; false (and the old one
// kept) otherwise.
bool SetDcThreshold(DcOffsetSettings* settings, double db);
// The threshold in 16-bit units.
double DcThresholdValue(double db);
// "%.1f dB" of an offset in 16-bit units, "---" at 0.5 or below.
std::string FormatDcOffset(double offset);

// ---- any thread ------------------------------------------------------------------
// The mean of the values at from, from + step ... below `to` (interleaved
// indexes), in 16-bit units. Stops when `stop` (or, without one,
// ProcessRunFlag) says so; `counter` is raised by one per value read.
double MeasureMean(SampleInfo* track, int64_t from, int64_t to, int step, ProgressReporter* progress,
                   const std::atomic<bool>* stop = nullptr, std::atomic<int64_t>* counter = nullptr);
// Adds `offset` (16-bit units) to `count` values from `first`, every
// `step`-th one; clipped for 8 and 16 bit.
KernelResult AddOffsetToSamples(SampleInfo* track, int64_t first, int64_t count, double offset, int step,
                                ProgressReporter* progress);

// The measurement the dialog shows: a worker measures the left and right
// offsets of every track over frames [first, end) of a wave project. The
// worker has its own stop flag and is joined by Stop() and the destructor,
// so it never outlives the dialog nor reads a project closed after it.
// What the dialog measures: the project itself; for an arrangement in
// virtual wave editing the source of the first object of its first track;
// for another arrangement the source of its first selected object (null
// when there is none).
ProjektInfo* DcMeasurementTarget(ProjektInfo* project);
// The target of the range [first, end) of a project, the range turned into
// the target's frames: a wave view measures the source of the object under
// the range's start, in that object's part of the range, so that the
// dialog shows what the range plays also after edits moved or replaced
// its objects. Other projects give DcMeasurementTarget and their range.
ProjektInfo* DcMeasurementSpan(ProjektInfo* project, int64_t* first, int64_t* end);

class DcMeasurement {
 public:
  DcMeasurement() = default;
  ~DcMeasurement() { Stop(); }
  DcMeasurement(const DcMeasurement&) = delete;
  DcMeasurement& operator=(const DcMeasurement&) = delete;

  // User-interface thread. Starts the worker (a running one is stopped first).
  void Start(ProjektInfo* project, int64_t first, int64_t end);
  // User-interface thread. Asks the worker to stop and waits for it.
  void Stop();

  // Any thread: the results so far.
  double Left() const { return left_.load(); }
  double Right() const { return right_.load(); }
  int64_t Measured() const { return counter_.load(); }
  // The number of values the measurement reads in all.
  int64_t Expected() const { return expected_; }
  bool Finished() const { return finished_.load(); }

 private:
  void Run(ProjektInfo* project, int64_t first, int64_t end);

  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::atomic<double> left_{0.0};
  std::atomic<double> right_{0.0};
  std::atomic<int64_t> counter_{0};
  int64_t expected_ = 0;
};

// Removes the offsets from frames [first, end) of every track, as a range
// edit of its own (undo step, failure put back). Without a range the range
// message is shown.
EditOutcome RemoveDCOffset(ProjektInfo* project, int64_t first, int64_t end,
                           const DcOffsetSettings& settings);

}  // namespace rx
