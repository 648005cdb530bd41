#pragma once
// The program-wide real FFTs that any thread may borrow for one transform:
// two sets of transform set-ups of orders 0..kSharedFFTMaxOrder, each made
// once, when the first caller that transforms at that order is prepared.
#include <cstdint>
#include <string>

#include "platform/dsp/real_fft.h"

// Orders above this have no shared transform set and are refused.
inline constexpr int kSharedFFTMaxOrder = 16;

// UI thread, before StartSharedFFTPlanning: the file that keeps the
// planner's results between starts. The first planning reads it, and any
// planning that found what the file lacked writes it anew (a missing,
// damaged or foreign file is only slower); one that found all it needed
// leaves the file as it is. Empty (the default): none.
void SetFFTWisdomFile(const std::string& path);

// UI thread, at the program's start: reads the planner's kept results, so
// that the plannings to come start from them, and makes no transform set.
// The sets of the large orders cost most of the sets' memory and few runs
// use them, so each engine, stretch or dialog makes the orders it
// transforms when it is prepared (InitSharedFFTSpecs), off the audio
// thread. Answers false when the kept results could not be taken (none,
// damaged or foreign: the plannings only take longer).
bool StartSharedFFTPlanning();

// Not on the audio thread, after measuring found plans
// (MeasureFFTPlansApart): writes what measuring found to the file's
// neighbour "<file>.measured" when the file lacks any of it, so that the
// next starts take it (the first reading, as above, reads both files).
void KeepMeasuredFFTWisdom();

// Not on the audio thread: where an engine, stretch or dialog is prepared,
// or before a first transform anywhere else. Makes both sets of the orders
// up to maxOrder that are not made yet, under the planning lock; a call
// that asks for nothing new returns at once without the lock. A caller
// that knows the largest order it transforms asks for that alone. Answers
// the status of the planning so far.
int InitSharedFFTSpecs(int maxOrder = kSharedFFTMaxOrder);

// Any thread, at any time, without a lock or a wait: one real FFT in place on
// 2^order samples (a buffer of 2^order + 2 floats, CCS packing); direction 2
// is the inverse (divided by N), any other value the forward. A caller that
// finds both slots of its order busy runs on set 0's plan without a slot
// (FFTW executes one plan on different buffers concurrently), so nothing is
// ever planned here; only such an unslotted inverse may allocate (see
// RealFFTInverseCCS). Status: 0, or kStsFftOrderErr for an order
// outside 0..kSharedFFTMaxOrder, kStsNullPtrErr without data or before
// InitSharedFFTSpecs made the order; the data are untouched then.
int SharedRealFFT(float* data, int order, int direction);

// For tests and the benchmark; null for an order not made yet.
const rx::dsp::RealFFTSpec* SharedFFTSpec(int set, int order);
uint64_t SharedFFTUnslottedCount();  // transforms that found both slots busy
