#pragma once
// The gain of an object's fade: the one formula that the mix plays, the
// views draw and the editors preview. A fade side has a lin/log shape
// (-100..100: 0 the straight line, 100 "Exp.", -100 "Log.") and may take
// the cosine variant; its gain at the fraction t of the fade passed is
//   quadratic fade-in   (1 + s) t - s t^2
//   quadratic fade-out  1 - (1 - s) t - s t^2
//   cosine fade-in      s (1 - cos(pi t)) / 2 + (1 - s) t
//   cosine fade-out     s (1 + cos(pi t)) / 2 + (1 - s) (1 - t)
// with s = shape / 100, so that with one shape the fade-in is the fade-out
// mirrored in time. An object whose fade envelope (lane 0 in, 1 out) is
// active and has points follows the envelope instead. The mix evaluates
// the quadratic by forward differences along a block, which agree with
// these functions to float precision.
//
// Any thread for the shape formulas (no state); the object gains read the
// object's lanes without a lock, so the user-interface thread, or the mix
// under the list lock.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rx {

struct PlayListEntry;

// The constant of the cosine variant, as the fades have always used it.
inline constexpr double kFadePi = 3.1415925;

// Shapes beyond +-100 mean something only to curve shaping
// (ApplyFadeShape); as a formula shape they are held at the ends.
[[nodiscard]] inline int FormulaFadeShape(int shape) { return std::clamp(shape, -100, 100); }

// The fade-in's gain at fraction t (0..1) of the fade: 0 at t = 0, 1 at 1.
[[nodiscard]] inline double FadeInShapeGain(double t, int shape, bool cosine) {
  const double s = FormulaFadeShape(shape) / 100.0;
  if (s == 0.0) return t;
  if (cosine) return s * (1.0 - std::cos(kFadePi * t)) * 0.5 + (1.0 - s) * t;
  return (1.0 + s) * t - s * t * t;
}

// The fade-out's gain at fraction t (0..1) of the fade: 1 at t = 0, 0 at 1.
[[nodiscard]] inline double FadeOutShapeGain(double t, int shape, bool cosine) {
  const double s = FormulaFadeShape(shape) / 100.0;
  if (s == 0.0) return 1.0 - t;
  if (cosine) return s * (1.0 + std::cos(kFadePi * t)) * 0.5 + (1.0 - s) * (1.0 - t);
  return 1.0 - (1.0 - s) * t - s * t * t;
}

// The side's formula gain of the object: its shape and cosine flag.
[[nodiscard]] double ObjectFadeShapeGain(const PlayListEntry* object, bool fadeOut, double t);

// The object's fade-in gain 0..1 at `position` samples from its start,
// over its effective fade-in (ple_FadeInLen): 0 before the start, 1 from
// the fade's end on (and without a fade-in). A null object gives 1.
[[nodiscard]] double GetObjectFadeInGain(const PlayListEntry* object, int64_t position);
// The fade-out gain at `position` samples from the start: 1 up to the
// fade-out's start (the effective end less ple_FadeOutLen), 0 from the
// effective end on. A null object gives 1.
[[nodiscard]] double GetObjectFadeOutGain(const PlayListEntry* object, int64_t position);

// The gain of the object's fade side at `at` samples into a fade of
// `length` samples (the fade-out counted from its start): the side's
// envelope when it acts, else the formula. `at` is held to 0..length;
// a fade without length gives 1.
[[nodiscard]] double ObjectFadeGainAt(const PlayListEntry* object, bool fadeOut, int64_t length, int64_t at);

}  // namespace rx
