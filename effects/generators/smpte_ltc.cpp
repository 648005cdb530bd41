/*
 * Steps through the half bits of a biphase-mark time code and writes the current level for each
 * sample. Start chooses a row of the rate table and Restart loads the first frame; Fill then calls
 * HalfBit when a half bit is due, and AdvanceFrame builds the next frame after each 160 of them.
 * The position lives in the members, so successive Fill calls join without a gap.
 */
#include "effects/generators/smpte_ltc.h"

#include <cstring>

namespace rx::gen {

namespace {
// Start's rate type indexes this table, so row i must hold type i. Half bits per second are frames
// x 80 bits x 2: 25 x 160 = 4000.
constexpr LtcRate kRates[6] = {{0, 24, 3840, false, false}, {1, 25, 4000, false, false},
                               {2, 30, 4800, false, false}, {3, 30, 4800, false, true},
                               {4, 30, 4800, true, false},  {5, 30, 4800, true, true}};
}  // namespace

LtcRate LtcRateOfCode(int32_t code) {
  switch (code) {
    case 24: return kRates[0];
    case 30: return kRates[2];
    case 31: return kRates[3];
    case 28: return kRates[4];
    case 29: return kRates[5];
    default: return kRates[1];
  }
}

// One decimal digit goes into the low bits of each byte. 23:59:58:24 gives 4 2 8 5 9 5 3 2, then
// the sync bytes: 25 ones, so b[3] turns from 0x05 into 0x0D.
void SmpteLtcGenerator::BuildFrame(const SmpteTime& t, uint8_t b[10]) {
  std::memset(b, 0, 10);
  b[0] = static_cast<uint8_t>(t.frames % 10 & 0xf);
  b[1] = static_cast<uint8_t>(t.frames / 10 & 0x3);
  b[2] = static_cast<uint8_t>(t.seconds % 10 & 0xf);
  b[3] = static_cast<uint8_t>(t.seconds / 10 & 0x7);
  b[4] = static_cast<uint8_t>(t.minutes % 10 & 0xf);
  b[5] = static_cast<uint8_t>(t.minutes / 10 & 0x7);
  b[6] = static_cast<uint8_t>(t.hours % 10 & 0xf);
  b[7] = static_cast<uint8_t>(t.hours / 10 & 0x3);
  b[8] = 0xFC;
  b[9] = 0xBF;
  int ones = 0;
  for (int i = 0; i < 10; ++i) ones += __builtin_popcount(b[i]);
  // Bit 27 makes the frame's count of ones even.
  if (ones & 1) b[3] |= 0x08;
}

void SmpteLtcGenerator::Start(int32_t rateType, int32_t sampleRate, const SmpteTime& start) {
  type_ = rateType >= 0 && rateType <= 5 ? rateType : 1;
  rate_ = sampleRate > 0 ? sampleRate : 44100;
  start_ = start;
  Restart();
}

void SmpteLtcGenerator::Restart() {
  const LtcRate& r = kRates[type_];
  H_ = r.halfBitsPerSecond;
  // The slower 29.97 clock keeps the 4800 half bits and stretches the second instead: 48000
  // becomes 48048 samples.
  R_ = r.pulledDown ? static_cast<int32_t>(rate_ * 1.001001001001001 + 0.5) : rate_;
  time_ = start_;
  BuildFrame(time_, bytes_);
  level_ = kFirstLevel;
  k_ = n_ = 0;
}

void SmpteLtcGenerator::AdvanceFrame() {
  const LtcRate& r = kRates[type_];
  // Kept to notice a new minute: with drop frame 00:00:59:29 goes to 00:01:00:02, but 00:09:59:29
  // to 00:10:00:00.
  const int32_t minute = time_.minutes;
  if (++time_.frames >= r.framesPerSecond) {
    time_.frames = 0;
    carried_ = true;
    if (++time_.seconds >= 60) {
      time_.seconds = 0;
      if (++time_.minutes >= 60) {
        time_.minutes = 0;
        if (++time_.hours > 23) time_.hours = 0;
      }
    }
  }
  // Drop frame: frames 0 and 1 are skipped at every new minute but each tenth.
  if (r.dropFrame && time_.minutes != minute && time_.minutes % 10 != 0) time_.frames = 2;
  BuildFrame(time_, bytes_);
}

void SmpteLtcGenerator::HalfBit() {
  ++k_;
  bool change;
  // Odd half bits are the middle of a bit, where only a 1 changes the level; even ones are bit
  // ends and always change it. Bits go out lowest first in each byte.
  if (k_ & 1) {
    const int64_t j = ((k_ - 1) / 2) % 80;
    change = (bytes_[j / 8] >> (j % 8)) & 1;
  } else {
    change = true;
    if (k_ % 160 == 0) AdvanceFrame();
  }
  if (change) level_ = level_ == kFirstLevel ? kSecondLevel : kFirstLevel;
}

void SmpteLtcGenerator::Fill(int restart, uint8_t* out, int32_t count) {
  if (restart == 0) Restart();
  for (int32_t i = 0; i < count; ++i) {
    // Integer products keep the timing free of rounding drift. At 44100 Hz and 25 frames a half
    // bit lasts 11.025 samples, so the first one falls due at n_ = 12.
    if (static_cast<int64_t>(k_ + 1) * R_ < static_cast<int64_t>(H_) * n_) {
      HalfBit();
      if (carried_) {
        // The clock restarts each time code second, so n and k never
        // grow beyond one second.
        carried_ = false;
        n_ = 1;
        k_ = 0;
      }
    }
    ++n_;
    out[i] = level_;
  }
}

}  // namespace rx::gen
