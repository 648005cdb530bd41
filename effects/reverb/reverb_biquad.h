#pragma once
// The second-order section that colours the room reverb's input and tail:
// the Audio EQ Cookbook designs, run in the transposed direct form II in
// double precision. A section designs only when its parameters change (the
// settings thread, or the audio thread's once-per-block smoothing); the
// processing step allocates nothing.
#include <cstdint>

namespace rx::reverb {

// The filter kinds of the design routine; the engine uses the shelves and
// the bilinear low pass.
enum ReverbBiquadType : int32_t {
  RB_LOW_PASS = 0,
  RB_BAND_PASS = 1,  // constant skirt gain
  RB_HIGH_PASS = 2,
  RB_LOW_SHELF = 3,
  RB_PEAK = 4,  // peaking equaliser (the engine never selects it)
  RB_HIGH_SHELF = 5,
  RB_BILINEAR_LOW_PASS = 6,  // width is the Q: 0.7071 is Butterworth
  RB_NOTCH = 7,
};

struct ReverbBiquad {
  // A fresh section: a 0 dB low shelf at 1000 Hz, 44100 Hz (unity).
  ReverbBiquad();
  // The defaults of a fresh section, designed again; the state cleared.
  void Init();
  // Coefficients from type, frequency, width, sampleRate, gain, linearGain.
  // An unknown type gives a section that passes its input.
  void Design();
  // Sets the parameters for use and designs: the frequency is held in 1 Hz
  // to 0.49 of the rate the section held before (the next design after a
  // rate change uses the new rate), the rate in 11025..192000 Hz.
  void Set(int32_t newType, double newFrequency, double newWidth, double newRate, double newGain,
           bool newLinearGain);

  double Process(double x) {
    const double y = b0 * x + s1;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
  }
  // The block in place, in double precision inside.
  void ProcessBlock(float* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) values[i] = static_cast<float>(Process(values[i]));
  }

  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double gain = 0;  // dB, or the linear amplitude with linearGain
  int32_t type = RB_LOW_SHELF;
  double frequency = 1000;
  double width = 1.0;  // octaves (0, 1, 2, 4, 7), shelf slope (3, 5), Q (6)
  double sampleRate = 44100;
  uint8_t linearGain = 0;
  double ln2Half;
  double s1 = 0, s2 = 0;
};

// min(max(x, lo), hi) for lo <= hi, in the branch-free form the designs use.
inline double ReverbClamp(double x, double lo, double hi) {
  return 0.5 * ((x - lo < 0 ? lo - x : x - lo) + lo + hi - (x - hi < 0 ? hi - x : x - hi));
}

}  // namespace rx::reverb
