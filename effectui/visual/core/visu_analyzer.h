#pragma once
// The analyser of one window: it reads the group's ring (VisuWindowList)
// and turns the samples into what the window draws. On each tick the group
// runs SetSampleRate, Analyse and GetResults, in that order.
//
// User-interface thread only: analysers run inside their group's tick, and
// their reads take the group's lock for the copy alone.
#include <cstdint>
#include <vector>

#include "effectui/visual/core/visu_settings.h"

namespace rx {

class VisuWindowList;
struct VisuRegistration;

// The running state of one meter channel or spectrum band; the words are
// named where they are used (the level, the 500 ms windows, the fall, the
// hold and the clip counts). Times are milliseconds of the analysers' clock.
struct MeterState {
  double w[26] = {};
};
// One channel's or band's display record, as the drawing reads it.
struct MeterBand {
  float w[10] = {};
};

// What an analyser hands the window at one tick.
struct VisuBitState {
  bool currentAbove32 = false;
  int32_t currentBits = 0;
  bool maximumAbove32 = false;
  int32_t maximumBits = 0;
  bool delivered = false;
};
inline constexpr int32_t kVisuResultOsci = 0, kVisuResultPhase = 1, kVisuResultPeak = 2, kVisuResultSpectrum = 3,
                         kVisuResultCorr = 4, kVisuResultDir = 5, kVisuResultBits = 6;
struct VisuResult {
  int32_t kind = -1;
  const VisuSettings* settings = nullptr;
  MeterBand* records = nullptr;
  int32_t recordCount = 0;
  const float* bandEdges = nullptr;  // upper edge of each band in Hz, ascending
  float* spectrum = nullptr;
  int32_t spectrumLength = 0;
  int32_t sampleRate = 0;  // 0 means 44100
  float* wave = nullptr;   // frames x the analyser's channels
  int32_t waveFrames = 0;
  float triple[3] = {};  // low edge, value, high edge
  VisuBitState bits;
};

// The analysers' millisecond clock; tests install their own.
using VisuClock = double (*)();
void SetVisuClock(VisuClock clock);  // null: the steady clock
[[nodiscard]] double VisuNowMs();

class VisuAnalyzer {
 public:
  explicit VisuAnalyzer(VisuWindowList* group) : group_(group) {}
  virtual ~VisuAnalyzer() = default;
  VisuAnalyzer(const VisuAnalyzer&) = delete;
  VisuAnalyzer& operator=(const VisuAnalyzer&) = delete;

  // Stores the read mode, the channels (2 for 0 or less) and sizes the read
  // buffer for framesPerRead frames (kept when 0 or less).
  virtual bool Configure(uint32_t flags, int32_t framesPerRead, int32_t channels, int32_t extra);
  // Reads and accumulates; true when data arrived.
  virtual bool Analyse() = 0;
  // Fills the result record; true when it was filled.
  virtual bool GetResults(VisuResult& result, VisuRegistration* registration) = 0;
  virtual bool SetSampleRate(const VisuResult&) { return false; }
  virtual bool Release() { return true; }
  // Clears the running state; `full` the long-term state (peaks, holds) too.
  virtual void Reset(bool full) = 0;

  [[nodiscard]] uint32_t Flags() const { return flags_; }
  void AddFlags(uint32_t bits) { flags_ |= bits; }
  [[nodiscard]] bool IsSnapshot() const { return (flags_ & kSnapshotBit) != 0; }
  [[nodiscard]] int32_t Channels() const { return channels_; }
  [[nodiscard]] int32_t FramesPerRead() const { return framesPerRead_; }
  [[nodiscard]] VisuWindowList* Group() const { return group_; }

 protected:
  static constexpr uint32_t kSnapshotBit = 0x10000;
  // One read of framesPerRead frames into the read buffer, the end bits
  // cleared first: the frames copied.
  int32_t ReadBlock();
  // The group's ring channel count (0 without a ring).
  [[nodiscard]] int32_t RingChannels() const;
  [[nodiscard]] VisuRegistration* OwnRegistration() const;

  VisuWindowList* group_;
  uint32_t flags_ = 0;
  int32_t channels_ = 2;
  int32_t framesPerRead_ = 0;
  std::vector<float> buffer_;
  float coefficient_ = 1.0f;
  uint32_t displayFlags_ = 0;
};

// 1 - e^(-2.2 * 2000 / (rate * ms)); rate <= 0 counts as 44100, ms <= 0 as 5000.
[[nodiscard]] float SmoothingCoefficient(double rate, double ms);
// The shared level, RMS, fall and hold update of meter channels and
// spectrum bands, at the clock's present time.
void UpdateMeterStates(const VisuSettings& settings, MeterState* states, int32_t count, bool fromExtremes);

}  // namespace rx
