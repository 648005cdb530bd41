#pragma once
// The spectroscope's and spectrogramme's analyser: blocks of FFT size
// frames from the ring, windowed, transformed, as magnitudes; streaming
// reads are averaged over a tick, and mapped onto the window's bands with
// the meters' level, fall and hold. User-interface thread.
#include <vector>

#include "effectui/visual/core/visu_analyzer.h"
#include "platform/dsp/real_fft.h"

namespace rx {

// Window ids of the FFT settings.
inline constexpr int32_t kVisuWindowRectangle = -1, kVisuWindowTriangular = 0, kVisuWindowBlackman = 1,
                         kVisuWindowHann = 2, kVisuWindowHamming = 3;
// Display flags of the band mapping.
inline constexpr uint32_t kVisuBandsSum = 0x40, kVisuBandsAverage = 0x20, kVisuBandsToMeters = 0x10,
                          kVisuBandsKeepPower = 0x2000, kVisuBandsInterpolate = 0x400000;
// Which signal is analysed (display flags masked with 0x300).
inline constexpr uint32_t kVisuChannelMask = 0x300, kVisuChannelMid = 0, kVisuChannelLeft = 0x100,
                          kVisuChannelRight = 0x200, kVisuChannelSide = 0x300;

// A ring of spectrum buffers (FFT size + 2 floats each) and one
// accumulation buffer.
class FftBufferRing {
 public:
  void Setup(int32_t size, int32_t count);
  void Clear();
  // The next buffer (zeroed with `clear`); counts it as filled.
  float* Next(bool clear);
  // The buffer `back` steps before the newest; null when none is filled.
  [[nodiscard]] float* Latest(int32_t back = 0);
  float* Accumulator(int32_t& length);
  [[nodiscard]] int32_t Filled() const { return filled_; }
  void ResetFilled() { filled_ = 0; }

 private:
  std::vector<std::vector<float>> buffers_;
  std::vector<float> accumulator_;
  int32_t next_ = -1;
  int32_t filled_ = 0;
  int32_t length_ = 0;
};

// Fills table[0..n] with the window of `id` for n points; false for an id
// without a window (the table is left).
bool FillVisuWindow(std::vector<float>& table, int32_t id, int32_t n);

// Maps the magnitudes p[0..n/2] onto bands with upper edges e[0..bands-1]
// in Hz (ascending) at `rate`: level in word 5, column in word 0 of each
// band's state. `c` is the smoothing coefficient for kVisuBandsKeepPower.
void MapSpectrumToBands(const float* p, int32_t n, const float* e, int32_t bands, double rate, uint32_t flags,
                        MeterState* states, double c);

class VisuAnalFft : public VisuAnalyzer {
 public:
  explicit VisuAnalFft(VisuWindowList* group) : VisuAnalyzer(group) {}
  ~VisuAnalFft() override;
  // flags, FFT size (a power of two), band count, spectrum buffers (0: 5).
  bool Configure(uint32_t flags, int32_t fftSize, int32_t bands, int32_t bufferCount) override;
  bool Analyse() override;
  bool GetResults(VisuResult& result, VisuRegistration* registration) override;
  bool SetSampleRate(const VisuResult& result) override;
  bool Release() override;
  void Reset(bool full) override;
  void SetDisplayFlags(uint32_t flags) { displayFlags_ = flags; }
  void SetWindowId(int32_t id) { windowId_ = id; }
  [[nodiscard]] int32_t FftSize() const { return fftSize_; }
  [[nodiscard]] const MeterState* BandState(int32_t band) const;
  // The magnitudes of the last analysis (FFT size / 2 + 1), or null.
  [[nodiscard]] const float* LastSpectrum();

 private:
  // `frames` stereo frames of the read buffer into `out` (FFT size + 2).
  void PrepareInput(float* out, int32_t frames);
  bool Transform(float* data);
  void EnsureWindow();

  int32_t fftSize_ = 0;
  int32_t bands_ = 0;
  int32_t windowId_ = kVisuWindowRectangle;
  int32_t tableId_ = -2;  // the id the table was computed for; -2 none
  std::vector<float> table_;
  std::vector<MeterState> bandStates_;
  FftBufferRing ring_;
  dsp::RealFFTSpec* spec_ = nullptr;
  int32_t fullReads_ = 0;
};

}  // namespace rx
