#pragma once
// Real FFTs of one power-of-two size over FFTW, in place, in CCS packing: a
// buffer of N + 2 floats holds the N/2 + 1 bins as (real, imaginary) pairs,
// with the imaginary parts of bins 0 and N/2 exactly 0. The forward
// transform is unscaled; the inverse of a spec made with scaleInverse
// divides by N, so forward then inverse returns the input.
#include <fftw3.h>

#include <cstddef>
#include <string>

namespace rx::dsp {

// Orders 0..kMaxFFTOrder can be planned; nothing larger.
inline constexpr int kMaxFFTOrder = 24;

struct RealFFTSpec;

// --- Not on the audio thread: these run the FFTW planner (serialised
// program-wide, the planner is not thread-safe). ---

// A spec of 2^order points. The plans are made once per size for the
// process and shared by every spec of that size (the planner runs only for
// the first); each spec keeps its own scratch, so specs of one size on
// different threads never meet. Sizes up to 2^16 keep their plans for the
// run. kStsFftOrderErr for an order outside 0..kMaxFFTOrder,
// kStsMemAllocErr when FFTW cannot plan; *spec is null then.
[[nodiscard]] int RealFFTSpecCreate(RealFFTSpec** spec, int order, bool scaleInverse);
// The same with plans FFTW measured on this machine, when measuring has
// found them (MeasureFFTPlansApart, or the measured wisdom below, kept
// between starts): faster for large sizes, and the bits may differ from
// machine to machine. It never measures, so it takes no longer than the
// estimated kind; a size measuring knows nothing of yet gets the estimated
// plans (RealFFTSpecMeasured tells which). For long-lived transform sets
// that run many transforms (a long convolution). Measured plans are kept
// for the run up to 2^21 points. What measuring finds is kept apart: the
// estimated sets never take it, so their bits stay as planned.
[[nodiscard]] int RealFFTSpecCreateMeasured(RealFFTSpec** spec, int order, bool scaleInverse);
// kStsNullPtrErr for null, else frees the plans.
int RealFFTSpecFree(RealFFTSpec* spec);
// True when the plan set transforms with measured plans.
[[nodiscard]] bool RealFFTSpecMeasured(const RealFFTSpec* spec);
// True when measuring has found the plans of 2^order points.
[[nodiscard]] bool MeasuredFFTPlansKnown(int order);
// Measures the plans of 2^order points in a process of its own (a copy of
// this one that runs nothing but FFTW, at a low priority, and ends with
// this one), so that the program's planner stays free: other threads plan
// meanwhile as ever, and no planning ever waits for the measuring. Takes
// from a fraction of a second to many seconds: never on the UI or audio
// thread (see RequestMeasuredFFTPlans in shared_fft.h). What it finds
// joins the measured wisdom. False when it could not measure (no process,
// FFTW refused): nothing changes then.
[[nodiscard]] bool MeasureFFTPlansApart(int order);
// The niceness the measuring process takes (10: it yields to the program
// and everything else the user runs). Tests that wait for the measuring on
// a machine busy with other tests set 0, so that it is not starved.
void SetFFTMeasuringNiceness(int niceness);
// The longest the measuring process may run, in seconds (600): one that
// takes longer (starved, or stuck) ends, and the estimated plans stay.
// MeasureFFTPlansApart answers false then. Seconds below 1 count as 1.
void SetFFTMeasuringTimeLimit(int seconds);

// The planner's results, kept between runs so that a start need not plan
// again ("wisdom" text). Import answers false for text FFTW refuses (or
// longer than kMaxFFTWisdomBytes); what it refuses changes nothing. Wisdom
// only ever saves planning time: a plan made from it transforms exactly as
// one planned afresh.
inline constexpr size_t kMaxFFTWisdomBytes = 1 << 20;
[[nodiscard]] bool ImportFFTWisdom(const char* text, size_t size);
[[nodiscard]] std::string ExportFFTWisdom();
// The same for what measuring found (the measured sets' own): kept between
// runs, a size is measured once on a machine. Import adds to what is known;
// text FFTW refuses changes nothing.
[[nodiscard]] bool ImportMeasuredFFTWisdom(const char* text, size_t size);
[[nodiscard]] std::string ExportMeasuredFFTWisdom();

// --- Any thread, also several at once on one spec (FFTW executes a plan on
// new arrays concurrently). Any float buffer: one that is not SIMD-aligned
// is transformed through the transform set's own aligned scratch, to the same bits
// as an aligned one. No planning, and no allocation, except for a call that
// needs the scratch while another call on the same spec holds it: it takes
// a buffer of its own from the heap. ---

// kStsNullPtrErr without a spec or data, kStsMemAllocErr when such a buffer
// of its own cannot be had; the data then stay untouched.
int RealFFTForwardCCS(const RealFFTSpec* spec, float* data);
int RealFFTInverseCCS(const RealFFTSpec* spec, float* data);

// The inverse from `spectrum` (N + 2 floats, overwritten) into `out` (room
// for N + 2 floats; the first N get the values, scaled as the transform was made),
// without the copy of an in-place inverse when both are SIMD-aligned and
// apart; otherwise as RealFFTInverseCCS on a copy in `out`. kStsNullPtrErr without a spec or either buffer.
int RealFFTInverseCCSTo(const RealFFTSpec* spec, float* spectrum, float* out);

int RealFFTSpecOrder(const RealFFTSpec* spec);  // -1 for null
int RealFFTSpecSize(const RealFFTSpec* spec);   // 0 for null

// The in-place plan on 16-byte aligned buffers, for measuring the layer
// against FFTW itself (bench/) and for seeing that specs of one size share
// it. Null for a null spec. Not on the audio thread: the transforms never
// run the in-place inverse, so it is planned at the first ask.
fftwf_plan RealFFTSpecPlan(const RealFFTSpec* spec, bool inverse);

}  // namespace rx::dsp
