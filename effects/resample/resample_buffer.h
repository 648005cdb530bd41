#pragma once
// The output stage of the tempo/pitch engine: changes the speed of the
// engine's output by a ratio (fixed, or per sample from the pitch
// automation ring) with a linear or the polyphase interpolator, and passes
// the result through an output FIFO so that the frames handed out per call
// do not depend on the ratio.
//
// Runs on the thread of the engine; set-up (SetupResampleBuffer*,
// ChoosePolyphaseRates, the FIFO's Allocate) allocates, the block path
// does not.
#include <cstdint>
#include <memory>

#include "effects/resample/polyphase.h"

struct LinearResampleState {
  double outPos = 0.0;  // time of the next output, in input samples
  double inPos = 0.0;   // time of the current input sample
  double current[2] = {0.0, 0.0};
  double previous[2] = {0.0, 0.0};
};
void ResetLinearResampleState(LinearResampleState& state);
void ClearLinearResampleState(LinearResampleState& state);

// The engine's pitch automation: in its ring mode the stage takes one ratio
// per output frame from it (PitchAutomation::NextStageRatio).
namespace rx::tempo {
class PitchAutomation;
}
using PitchAutomation = rx::tempo::PitchAutomation;

// Float and 16-bit rings of 2 x size values (stereo pairs).
struct ResampleOutputFifo {
  bool Allocate(int frames, bool withFloat, bool withShort);
  void Clear();
  int size = 0;
  std::unique_ptr<float[]> floatRing;
  std::unique_ptr<int16_t[]> shortRing;
  int floatWrite = 0, floatRead = 0;
  int shortWrite = 0, shortRead = 0;
  int64_t written = 0;  // values
  int64_t read = 0;     // values
};

// Resampler kinds of the engine.
inline constexpr int kResamplerLinear = 0;
inline constexpr int kResamplerLinear8 = 8;
inline constexpr int kResamplerPolyphase = 24;

// Resamples inputFrames frames (1 channel, else stereo) into the FIFO and
// takes requestedFrames frames out of it into the given outputs (a FIFO
// short of frames gives zeros for the rest). Returns the output count:
// frames produced for the polyphase kind and the pass-through, twice that
// for the linear kinds; 0 when every sample pointer is null.
int ProcessResampleBuffer(const float* floatIn, float* floatOut, const int16_t* shortIn, int16_t* shortOut,
                          int inputFrames, int requestedFrames, double ratio, int channels, int resamplerKind,
                          ResampleOutputFifo& fifo, LinearResampleState& linear, PolyphaseState& poly,
                          PolyphaseBuffers& buffers, PitchAutomation* automation);

// Output frames written (at most maxOut).
int LinearResampleFloat(int inputFrames, int requestedFrames, const float* in, float* out, int maxOut, int channels,
                        double ratio, LinearResampleState& state, PitchAutomation* automation);
int LinearResample16(int inputFrames, int requestedFrames, const int16_t* in, int16_t* out, int maxOut,
                     int channels, double ratio, LinearResampleState& state, PitchAutomation* automation);

// Both block sizes := blockFrames, the ratio kept, the converter buffers
// made anew for 16-bit or float output (44.1 kHz to ratio x 44.1 kHz).
bool SetupResampleBuffer16(int blockFrames, double ratio, PolyphaseState& state, PolyphaseBuffers& buffers);
bool SetupResampleBufferFloat(int blockFrames, double ratio, PolyphaseState& state, PolyphaseBuffers& buffers);

// Picks the exact rate pair for a ratio (nudging the ratio by 1.00001 until
// L and M are within the limit) and sets the converter up. Returns the
// ratio used; 0 for a ratio of 0 or when no pair could be set up.
double ChoosePolyphaseRates(int blockFrames, double ratio, int tapsPerPhase, PolyphaseState& state,
                            PolyphaseBuffers& buffers, bool shortOutput);
// Any thread, allocates nothing and waits for nothing: the same choice of
// rate pair, the converter set up by PolyphaseRedesign in `room` on the
// buffers it has. False, the converter as it was, when it does not fit.
[[nodiscard]] bool RedesignPolyphaseRates(double ratio, PolyphaseState& state, PolyphaseBuffers& buffers,
                                          PolyphaseTable& room);
