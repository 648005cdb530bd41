#pragma once
// Autoregressive modelling and least-squares gap interpolation for the
// click repair. Plain functions over caller-owned buffers: nothing here
// allocates, so they run on the audio thread.
#include <cstdint>

namespace dscr {

inline constexpr int kArOrder = 32;
// The longest run one interpolation handles (the look-ahead less the
// model's right context bounds it anyway).
inline constexpr int kMaxRunLength = 192;

// The Hann window of a fit over `count` values: it keeps the span's edges,
// where the neighbouring audio was cut off, from weighing as much as its
// middle.
void MakeFitWindow(double* window, int count);

// Prediction coefficients a[1..kArOrder] (x[n] ~ sum a[k] x[n-k]), a[0]
// unused. Fitted by the autocorrelation method over the windowed span;
// false for silence, non-finite input or an unstable recursion. `scratch`
// holds `count` values.
[[nodiscard]] bool FitArModel(const double* x, int count, const double* window, double* scratch, double* a);

// Forward residual x[n] - sum a[k] x[n-k] for n in [from, to) (from at least
// kArOrder), and the backward residual x[n] - sum a[k] x[n+k] for n in
// [from, to) (to at most count - kArOrder). Other entries are not written.
void ForwardResidual(const double* x, int from, int to, const double* a, double* e);
void BackwardResidual(const double* x, int count, int from, int to, const double* a, double* e);

// Scratch of one interpolation: a banded Cholesky factor and two vectors.
struct InterpolationScratch {
  double factor[kMaxRunLength][kArOrder + 1];
  double work[kMaxRunLength + 2 * kArOrder];
  double solution[kMaxRunLength];
};

// Replaces x[start .. start+length) by the values that minimise the model's
// residual energy over the run and kArOrder samples after it. Needs
// kArOrder known samples on both sides inside x. False (x unchanged) when
// the run does not fit or the system is singular.
[[nodiscard]] bool InterpolateRun(double* x, int count, int start, int length, const double* a,
                                  InterpolationScratch* scratch);

// Replaces x[start .. start+length) by predicting each value backwards from
// the kArOrder values after it, latest first: the repair of a run at the
// start of the audio, which has no left context. False (x unchanged) when
// the run does not fit or the prediction is not finite.
[[nodiscard]] bool ExtrapolateRunBackward(double* x, int count, int start, int length, const double* a);

}  // namespace dscr
