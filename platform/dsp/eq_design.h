#pragma once
// Equaliser band design: every equaliser describes its bands by the same
// band parameters and runs them through the same 15-word filter sections.
// The design turns band parameters into sections at a sample rate; the
// section recurrence is the one every user of a section runs.
#include <cstdint>

namespace rx::dsp {

enum EqFilterType : int32_t {
  EQ_PEAK = 0,        // all-pass peak, pole radius from the bandwidth
  EQ_LOW_SHELF = 1,
  EQ_HIGH_SHELF = 2,
  EQ_PEAK_TAN = 3,    // all-pass peak with a tangent bandwidth
  EQ_LOW_PASS = 4,    // Butterworth, gain and quality ignored
  EQ_HIGH_PASS = 5,
};

struct EqBandParams {
  float gain;       // dB
  float frequency;  // Hz
  float quality;
  int32_t type;     // EqFilterType
};

// Words: 0 input scale (b0), 1 k or a (b1), 2 g or H0 (b2), 3 (g + 1) k,
// 4 c (a1), 5 1 - c (a2), 6..9 input history of the first and second
// channel, 10..13 output history, 14 spare.
struct EqFilterSection {
  float w[15];
};

struct EqDesignRecord {
  float frequency;
  float bandwidth;
  float gain;
  float inputScale;
  float k;  // a for the shelves
  float g;  // H0 for the shelves
  float c;
};

// The work block of one design of up to five bands.
struct EqDesignBlock {
  EqFilterSection sections[5];
  float lowPass[5];   // a2, a1, b0, b1, b2 of the last low pass designed
  float highPass[5];  // the same of the last high pass
  int32_t count;
  EqDesignRecord records[5];
  int32_t types[5];
  float volume;        // linear
  float displayLevel;  // dB
  // Each pass band's own coefficients (a2, a1, b0, b1, b2): presets may put
  // two low or high passes of different corners into one design, and each
  // must keep its own corner.
  float passSets[5][5];
};

// The bandwidth a band is designed with: frequency / quality for a boost,
// twice that for a cut (a gain of 0 counts as a cut). A quality that is not
// above 0 (or not a number) counts as 0.1, the smallest a control offers.
float EqBandwidth(float gain, float frequency, float quality);

// Designs the first `count` bands of the block at the sample rate (the
// 256-point reference measurement) into the design records and the pass
// sets; the sections are not touched. No allocation. A frequency that is
// not above 0 is designed at 1 Hz, a gain that is not a number at 0 dB; the
// shelves, the tangent peak and the passes stay below 0.45 of the rate
// (above half the rate the passes turn unstable).
void DesignEqBlock(EqDesignBlock* block, int sampleRate);
// Copies the design results into the sections; a non-zero reset clears the
// history words 6..13.
void FillEqSections(EqDesignBlock* block, int resetHistory);
// Designs `count` bands into `count` sections at the sample rate (44100 when
// not above 0), in batches of five; each section keeps its history.
void DesignEQBands(const EqBandParams* bands, EqFilterSection* sections, int count, int sampleRate);

// One sample of one channel (0 or 1) through a section of a type.
inline float RunEqSection(EqFilterSection& s, int32_t type, int channel, float x) {
  float* w = s.w;
  const int h = 6 + 2 * channel, o = 10 + 2 * channel;
  switch (type) {
    case EQ_LOW_PASS:
    case EQ_HIGH_PASS: {
      const float v = x - w[4] * w[h] - w[5] * w[h + 1];
      const float y = w[0] * v + w[1] * w[h] + w[2] * w[h + 1];
      w[h + 1] = w[h];
      w[h] = v;
      return y;
    }
    case EQ_HIGH_SHELF: {
      const float xs = w[0] * x, a = w[1], h0 = w[2];
      const float y = (a + (a - 1.0f) * h0 * 0.5f) * w[h] + (1.0f + h0 * (1.0f - a) * 0.5f) * xs - a * w[o];
      w[h] = xs;
      w[o] = y;
      return y;
    }
    case EQ_LOW_SHELF: {
      const float xs = w[0] * x, a = w[1], e = (a + 1.0f) * w[2] * 0.5f;
      const float y = (e + a) * w[h] + (e + 1.0f) * xs - a * w[o];
      w[h] = xs;
      w[o] = y;
      return y;
    }
    default: {
      const float xs = w[0] * x;
      const float A = w[2] * xs + w[3] * w[h] + w[h + 1] - w[3] * w[o] - w[2] * w[o + 1];
      w[h + 1] = w[h];
      w[h] = xs;
      w[o + 1] = w[o];
      w[o] = A;
      return (xs - A) * w[5] + (xs + A) * w[4];
    }
  }
}

// The response of a section (input scale as it stands, history cleared
// first) to an impulse of height 10000 followed by length - 1 zeros,
// measured at one bin: |X(bin)| / length. Lengths up to 4096.
float SectionImpulseMagnitude(const EqFilterSection& section, int32_t type, int length, int bin);

// The magnitude |X(bin)| / n of the DFT of n real values at one bin.
float DftMagnitude(const float* values, int n, int bin);

}  // namespace rx::dsp
