#pragma once
// Exact rational sample-rate conversion by L:M (L = lcm / source rate,
// M = lcm / target rate): a windowed-sinc kernel of L x taps-per-phase
// values run polyphase, one input frame at a time, with 64-bit clocks so
// that consecutive calls form one continuous stream.
//
// Not on the audio thread: set-up allocates. PolyphaseProcess allocates
// nothing and may run on any one thread at a time per state.
#include <cstdint>
#include <memory>

#include "effects/resample/polyphase_table.h"
#include "effects/resample/rate_converter.h"

// The rates above which the kernel would be unreasonably large: L and M are
// kept at or below this, larger pairs go to CRateConverter.
inline constexpr int64_t kPolyphaseMaxFactor = 1280;

struct PolyphaseState {
  int preset = 3;
  int targetRate = 44100;
  int sourceRate = 44100;
  int quality = 3;
  int rememberedQuality = 3;
  double ratio = 1.0;
  double ratioAtAllocation = 1.0;
  int L = 1;
  int M = 1;
  int kernelLength = 0;
  int kernelLengthAtAllocation = 0;
  int outputCount = 0;
  int64_t inputClock = 0;
  int64_t outputClock = 0;
  int tapsPerPhase = 64;
  int firstBlock = 0;
  // Delay frames a stage has still to drop: a first block that produced
  // fewer frames than the delay leaves the rest for the next blocks.
  int delayLeft = 0;
};

struct PolyphaseBuffers {
  int inputBlockFrames = 512;
  int outputBlockFrames = 0;
  // Per channel one run of historyCapacity values: the newest taps values
  // (historyLength) begin at historyPosition, and a block's inputs go in
  // right behind them, so that its windows are one contiguous run without
  // a copy of the history. The position moves on by the block; only when
  // the run has no room left for a block and the rows' padding behind it
  // do the newest values move back to its start (every few blocks), a
  // 64-byte line's values in: the windows of some kernels are moved back
  // by up to that many, and stay inside the run.
  std::unique_ptr<float[]> historyLeft;
  std::unique_ptr<float[]> historyRight;
  int historyPosition = 0;
  int historyLength = 0;
  int historyCapacity = 0;
  // The kernel per phase, shared with every converter of the same design.
  std::shared_ptr<const PolyphaseTable> table;
  // The outputs a block makes, converted several of one phase at a time,
  // so that a row is read once for all of them.
  std::unique_ptr<int32_t[]> outputPlan;    // per output: phase, input it follows
  std::unique_ptr<uint8_t[]> converted;     // per output: converted already
  std::unique_ptr<int32_t[]> inputOutputs;  // per input of the block: its first output
  std::unique_ptr<int32_t[]> runs;          // per run of the kernels: 4 values, at most one per output
  // The plan of two periods of a stream whose first output is of phase 0
  // (phase, input it follows, per output) and where in it each phase
  // comes first: every block's first period is read from it, not walked.
  // Room for the largest L.
  std::unique_ptr<int32_t[]> period;
  std::unique_ptr<int32_t[]> periodAt;
  bool backward = false;                    // the next block's runs go from its last output back
  std::unique_ptr<float[]> floatInput;
  std::unique_ptr<float[]> floatOutput;
  std::unique_ptr<int16_t[]> shortOutput;
  int inputCapacity = 0;   // floats
  int outputCapacity = 0;  // frames
};

// Greatest common divisor by Euclid on 64-bit values.
int64_t Gcd64(int64_t a, int64_t b);
// Taps per phase of the qualities 1..5 (0, 32, 64, 256, 1024; others clamped).
int PolyphaseTapsForQuality(int quality);
// Taps per phase chosen by the bounce flag bits (64 without any).
int PolyphaseTapsForFlags(uint32_t flags);
// True when the rate pair gives L and M within kPolyphaseMaxFactor.
bool PolyphaseRatesSupported(int sourceRate, int targetRate);

// Computes L, M, ratio, kernel length and the block sizes from the state's
// rates and taps and buffers.inputBlockFrames, reallocates the buffers
// (16-bit output when shortOutput), designs the kernel or shares the
// design another converter holds, and starts a new stream. False (buffers freed) for rates <= 0 or L or M above the limit.
[[nodiscard]] bool PolyphaseInit(PolyphaseState& state, PolyphaseBuffers& buffers, bool shortOutput);
void PolyphaseFree(PolyphaseState& state, PolyphaseBuffers& buffers);
// A new stream through the design PolyphaseInit made: clocks, histories and
// the delay to drop as PolyphaseInit leaves them. Allocates nothing.
void PolyphaseRestart(PolyphaseState& state, PolyphaseBuffers& buffers);
// Converts count input frames (interleaved stereo unless mono) from the
// float or the 16-bit input into the buffers' float and/or 16-bit output;
// at most inputBlockFrames per call. Sets state.outputCount. 16-bit output
// saturates. The inner products run on the processor's vector path
// (effects/resample/polyphase_dot.h, which states how far its sums may
// lie from the exact ones).
void PolyphaseProcess(PolyphaseState& state, PolyphaseBuffers& buffers, int count, const float* floatInput,
                      const int16_t* shortInput, bool mono);
// Any thread, allocates nothing and waits for no lock: the converter set up
// anew for the state's rates on the taps, block size and buffers it has,
// its kernel designed into `room` (a table of MakePolyphaseTableRoom that
// only this converter uses), as PolyphaseInit would set it up, and a new
// stream. The table the buffers held before must be held elsewhere too, so
// that no last reference goes here. False, with the converter as it was,
// when the rates are unsupported or need more phases than the room has or
// more output than the buffers hold.
[[nodiscard]] bool PolyphaseRedesign(PolyphaseState& state, PolyphaseBuffers& buffers, PolyphaseTable& room);
// One value of the kernel before its scaling to the sum 0.9999.
float PolyphaseKernelTap(int i, int length, float cutoff);
// Window 0.5 - 0.46 cos, sinc at cutoff fc (fraction of the upsampled
// Nyquist), sum 0.9999; clears length + 20000 floats first.
void DesignPolyphaseKernel(float* buffer, int length, float cutoff);
// The filter delay in output frames: trunc(L / M x taps / 2). Once that
// many outputs of a fresh stream are dropped, output k lies at input
// k / ratio exactly (the stream's first clock holds the fraction).
int PolyphaseDelay(const PolyphaseState& state);

// ---- bounce: the mixdown's block path (one program-wide converter) -----------------------
// What the mixdown hands its 16-bit bounce: the writer of the output file
// and its two format words. The mixdown installs the writer.
struct BounceMixContext {
  void (*writeBlock)(void* destination, const float* values, int count, uint32_t format1,
                     uint32_t format2) = nullptr;
  void* destination = nullptr;
  uint32_t format1 = 0;
  uint32_t format2 = 0;
};

// Rates whose L or M exceed the limit run through a high-quality
// CRateConverter instead (the steep pre-filter when one rate is 88 kHz or
// more and the other 48 kHz or less). False when nothing could be set up.
bool BounceResamplerOpen(int sourceRate, int targetRate, int inputBlockFrames, uint32_t flags);
void BounceResamplerClose();
// count = input values (interleaved stereo, count / 2 frames), at most
// 2 x inputBlockFrames. The float form writes the output frames to
// `output`; the 16-bit form hands them (scaled to +-1) to the context's
// writer and, when output is given, stores them saturated there too. The
// first block drops the filter delay; a first block shorter than the delay
// drops what it has and the rest of the delay from the next block. Return
// the bytes written (8 or 4 per frame).
int BounceResample16(const BounceMixContext* context, const int16_t* input, int16_t* output, int count);
int BounceResampleFloat(const float* input, float* output, int count);
// The program-wide state of the bounce (for tests and the mixdown's sizing).
const PolyphaseState& BounceState();
bool BounceUsesRateConverter();
