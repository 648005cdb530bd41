#pragma once
// The noise profile and mains-hum analysis of the automatic cleaning: per
// channel of a range, how loud the steady background noise of the upper
// spectrum is, its spectral shape, and whether hum at 50 or 60 Hz is there.
// UI thread (offline); allocates its working arrays per pass.
#include <cstdint>
#include <functional>
#include <vector>

#include "effects/restoration/cleaning_records.h"

// Reads `count` values of the analysed channel from `frame` on, 16-bit
// scaled (a float sample times 32768); false when it cannot.
using ChannelValueReader = std::function<bool(int64_t frame, int32_t count, float* out)>;

struct NoiseProfilePass {
  int64_t start = 0;
  int64_t length = 0;
  int64_t sampleEnd = 0;
  int channel = 0;        // 0 or 1: which half of the result
  int kind = 1;           // 1 noise profile, 2 hum re-check
  int fftLength = 2048;   // N, a power of two up to 16384
  int precision = 0;      // hop: 0 N, 1 N/2, 2 N/8
  double sampleRate = 44100.0;
  std::function<bool()> running;  // the user's stop; null runs to the end
  // The wizard's display: the interim noise value of this channel and the
  // second half of the progress (`trackCount` tracks share it).
  CleaningDisplay display;
  int trackCount = 1;
};

// One analysis over the channels of one range; the hum profile is formed
// from the channels it saw.
class NoiseProfileAnalysis {
 public:
  explicit NoiseProfileAnalysis(NoiseAnalysisResult* result) : result_(result) {}
  // 1 when the pass completed or was stopped by the user, 0 when the reader
  // failed or the arguments are unusable (nothing of the pass is stored).
  [[nodiscard]] int Run(const ChannelValueReader& read, const NoiseProfilePass& pass);
  // The kind-1 hum profile: the mean of the hum outputs of the channels
  // analysed, at the frequency the result's flags name now (none: zeros).
  void FinishHumProfile();
  // The gain of the last report point (1 when no bin was accepted).
  float LastGain() const { return lastGain_; }

 private:
  NoiseAnalysisResult* result_;
  std::vector<float> hum50_[2], hum60_[2];
  bool seen_[2] = {};
  float lastGain_ = 1.0f;
};

// Whether the floor spectrum F shows hum at multiples of `mains`: writes
// the peak count and prominence always, and the hum profile built from the
// level source L into `out` (n = N/2 values, zeroed first) on 1.
int DetectMainsHum(const float* floor, const float* level, float* out, int N, double sampleRate, double threshold,
                   int kind, int mains, int* peakCount, double* prominence);

// The hum profile DetectMainsHum writes on 1, whatever the floor shows:
// for a frequency that another analysis found.
void BuildHumProfile(const float* floor, const float* level, float* out, int N, double sampleRate, int kind, int mains);

// 60 only when it was found with more peaks and more prominence than 50
// (or 50 was not found); 0 when neither was.
int ChooseMainsHum(int found50, int peaks50, double prominence50, int found60, int peaks60, double prominence60);
