#pragma once
// The settings records that the built-in kernels of the mix run on: the
// 4-band channel EQ, the dynamics/distortion record, and the delay/reverb
// slot's echo and reverb state. Plain records: the track, master and object
// records embed them; the kernels change only their run-time words.
#include <cstdint>

#include "effects/compute/dynamics_state.h"
#include "platform/dsp/eq_design.h"

namespace rx {

// One EQ band (gain dB, frequency Hz, quality, type) and the 15-word section
// it is designed into (words 6..13 the two channels' histories, word 14 a
// flag word: bit 0 of the first section feeds the EQ dialog's analyser).
using EqBand = dsp::EqBandParams;
using FilterSectionState = dsp::EqFilterSection;

struct ChannelEq {
  EqBand bands[4];
  FilterSectionState sections[4];
  float outputGain;  // dB, applied when its magnitude exceeds 0.0001
  int32_t reserved;
};

// The dynamics and distortion settings with their computed and running
// words; SetupDynamicsState fills the computed ones.
using DynamicsSettings = ::DynamicsState;

inline constexpr uint32_t kEchoCrossChannel = 0x2;  // ping-pong: read the other channel
inline constexpr uint32_t kEchoDryLinked = 0x8;     // dry = 32767 - wet
inline constexpr uint32_t kEchoOn = 0x400;

// The delay/reverb slot's settings (ten words).
struct EchoSettings {
  float delayMs;          // the set-up sizes the buffer from it
  int32_t delaySamples;   // even; below 2 the echo does not run
  int32_t feedback;       // fraction of 32767
  int32_t mode;           // 0 delay, 1 feedback echo, 2 early reflections, 3 delayed only, 4 reverb
  int32_t bufferBytes;
  int32_t readPos;        // in samples
  void* buffer;           // floats (float engine) or 16-bit samples (16-bit engine)
  int32_t wet;            // fraction of 32767
  int32_t dry;            // fraction of 32767
  uint32_t flags;         // kEcho...
};
// Delay 250 ms, feedback 9830, mode 1, wet and dry 32767, no buffer.
inline EchoSettings DefaultEchoSettings() { return EchoSettings{250.0f, 0, 9830, 1, 0, 0, nullptr, 32767, 32767, 0}; }

// The reverb of echo mode 4: 16 delay lines laid one after the other in one
// buffer (lines 0-5 left combs, 6-11 right combs, 12-13 left all-passes,
// 14-15 right all-passes).
struct ReverbState {
  int32_t lengths[16];
  float combFeedback[12];
  int32_t spare[4];
  float* buffer;          // every line, bufferLength floats
  int32_t bufferLength;
  float lowPass[16];      // comb low-pass states (0-5 left, 6-11 right), cleared with the buffer
  int32_t positions[16];  // current position in each line
  int32_t spare2;
  float roomSize;         // editor parameters, 20.0 and 1500.0 by default
  float decayMs;
  float dryShare;         // 1 - wet / 32767, stored by the kernel
  float crossMix;         // share of the same-side reverb in each output
  float damping;          // comb feedback low-pass coefficient, 0.75 by default
  float allPassGain;
};

}  // namespace rx
