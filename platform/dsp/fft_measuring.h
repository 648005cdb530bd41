#pragma once
// Measured FFT plans without a wait: a transform set that wants measured
// plans of a size measuring does not know yet transforms with estimated
// ones and asks for the size here; one background thread measures the
// sizes asked for, one after another, each in a process of its own
// (MeasureFFTPlansApart), and keeps what it found for the next starts
// (KeepMeasuredFFTWisdom). The sets made afterwards take the measured
// plans; nobody ever waits for the measuring.
namespace rx::dsp {

// Any thread but the audio thread; returns at once. Sizes known already,
// asked for before, or outside 0..kMaxFFTOrder are not measured again (nor
// a size whose measuring failed: it keeps its estimated plans for the run).
void RequestMeasuredFFTPlans(int order);

// For tests and benchmarks: waits up to timeoutMs for the measuring asked
// for to end. True when measuring knows the size then.
bool AwaitMeasuredFFTPlans(int order, int timeoutMs);

}  // namespace rx::dsp
