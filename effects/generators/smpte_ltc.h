#pragma once
// Linear time code: the 80-bit SMPTE frames sent as a biphase-mark signal
// of two levels, one level byte per sample. One encoder per generation;
// no allocation.
#include <cstdint>

namespace rx::gen {

struct SmpteTime {
  int32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
};

// The frame-rate codes of the dialog: 24, 25, 30, 31 (30 drop frame), 28
// (29.97), 29 (29.97 drop frame); any other counts as 25.
struct LtcRate {
  int32_t type;            // 0..5
  int32_t framesPerSecond;
  int32_t halfBitsPerSecond;
  bool pulledDown;         // 29.97: the effective rate is the rate x 1.001
  bool dropFrame;
};
LtcRate LtcRateOfCode(int32_t code);

class SmpteLtcGenerator {
 public:
  static constexpr uint8_t kFirstLevel = 192, kSecondLevel = 64;
  // A sample rate of 0 or below counts as 44100 Hz.
  void Start(int32_t rateType, int32_t sampleRate, const SmpteTime& start);
  // With restart 0 the code starts again from the start time; then one
  // level byte per sample.
  void Fill(int restart, uint8_t* out, int32_t count);

  const SmpteTime& Time() const { return time_; }
  const uint8_t* FrameBytes() const { return bytes_; }
  int32_t EffectiveRate() const { return R_; }
  int32_t HalfBitsPerSecond() const { return H_; }
  // The frame bits of a time (parity in bit 27, the sync word in bytes 8, 9).
  static void BuildFrame(const SmpteTime& t, uint8_t bytes[10]);

 private:
  void Restart();
  void HalfBit();
  void AdvanceFrame();

  int32_t type_ = 1;
  int32_t rate_ = 44100;
  SmpteTime start_{}, time_{};
  uint8_t bytes_[10] = {};
  uint8_t level_ = kFirstLevel;
  int32_t H_ = 4000, R_ = 44100;
  int64_t k_ = 0, n_ = 0;
  bool carried_ = false;  // the frame advance carried into the seconds
};

}  // namespace rx::gen
