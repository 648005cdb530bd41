#pragma once
// Real FFTs of the dialogs and engines through the program's shared
// transforms, a self-contained real FFT, and block convolution of
// interleaved stereo blocks. Spectra are in CCS packing: N + 2 floats of
// (real, imaginary) pairs for the bins 0..N/2; inverses divide by N.
#include <cstdint>

// In place on length + 2 floats. Status 0, or negative when the length is
// not a power of two of at most 2^16 (the data stay untouched): such a
// length has no transform, it is never rounded to a neighbouring one.
int RealFFTForward(float* data, int32_t length, int32_t unused1 = 0, int32_t unused2 = 0);
int RealFFTInverse(float* data, int32_t length, int32_t unused1 = 0, int32_t unused2 = 0);
int RealFFTForwardAlt(float* data, int32_t length);
int RealFFTInverseAlt(float* data, int32_t length);

// Forward, unscaled, in place on n + 2 floats, for n a power of two from 2
// to 2^19; needs no prepared transform. False for other lengths.
bool RadixFourRealFFT(float* data, int32_t n);

// A FIR that filters one channel of a block (CFIRFilter is one).
class BlockFIRFilter {
 public:
  virtual ~BlockFIRFilter() = default;
  virtual bool IsReady(int32_t channel) const = 0;
  virtual void Process(const float* source, float* destination, int32_t length, int32_t channel, bool swapFirst) = 0;
};

// The taps and delay line of a direct-form FIR: the line holds 2 x tapCount
// floats and its index advances.
struct DirectFIR {
  const float* taps = nullptr;
  int32_t tapCount = 0;
  float* delayLine = nullptr;
  int32_t delayIndex = 0;
};

// One channel of overlap-add convolution. The caller has put the channel's
// count samples into work (2 x count + 2 floats, the upper half zero);
// spectrum holds 2 x count + 2 floats, overlap count floats. Writes the
// channel's output (mono: count values; else channel 0 the even and 1 the
// odd positions of an interleaved block). Answers output.
float* FFTConvolveBlock(int32_t count, float* output, const float* spectrum, float* overlap, float* work,
                        int32_t channel, bool skipLowBins, bool mono);
// Two filters over an interleaved block of count frames (odd filter: right,
// even filter: left; sameFilter: the odd filter for both).
void FFTFilterStereoBlock(bool firstCall, bool reloadOdd, int32_t count, int32_t tapCount, const float* oddTaps,
                          const float* evenTaps, const float* input, float* output, float* oddSpectrum,
                          float* evenSpectrum, float* oddOverlap, float* evenOverlap, float* work, bool mono,
                          int32_t spectrumSource, bool sameFilter);
// Direct FIR over an interleaved block of count frames (or count values in
// mono), through `fir` when it is ready for the channel, else the direct
// filters. Scratch buffers hold count floats.
void FIRFilterStereoBlock(int32_t count, const float* input, float* output, float* scratchIn, float* scratchOut,
                          DirectFIR* left, DirectFIR* right, bool mono, BlockFIRFilter* fir);

// Mode 1 runs FFTFilterStereoBlock, mode 0 FIRFilterStereoBlock, other
// modes nothing.
struct StereoFilterBlockArgs {
  int32_t mode = 0;
  bool firstCall = false, reloadOdd = false, mono = false, sameFilter = false;
  int32_t count = 0, tapCount = 0, spectrumSource = 0;
  const float* oddTaps = nullptr;
  const float* evenTaps = nullptr;
  const float* input = nullptr;
  float* output = nullptr;
  float *oddSpectrum = nullptr, *evenSpectrum = nullptr, *oddOverlap = nullptr, *evenOverlap = nullptr;
  float* work = nullptr;
  float *scratchIn = nullptr, *scratchOut = nullptr;
  DirectFIR *left = nullptr, *right = nullptr;
  BlockFIRFilter* fir = nullptr;
};
void FilterStereoBlock(const StereoFilterBlockArgs& args);
