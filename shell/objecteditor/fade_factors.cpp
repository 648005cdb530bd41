/*
 * Reads the mix's fade gain one frame at a time for drawing. The first two factors take their
 * length from the object and settle frames outside the fade themselves, while the third takes a
 * length from the caller; all end in the same curve helper.
 */
#include "shell/objecteditor/fade_factors.h"

#include <algorithm>

#include "engine/mixing/fade_gain.h"

namespace rx {
namespace {

// A length of 0 or less falls back to the second field.
int64_t FadeInLength(const PlayListEntry* o) { return o->ple_FadeInLen > 0 ? o->ple_FadeInLen : o->ple_FadeIn; }
int64_t FadeOutLength(const PlayListEntry* o) { return o->ple_FadeOutLen > 0 ? o->ple_FadeOutLen : o->ple_FadeOut; }

// The fade's curve at one frame, without the object's gain: the formula
// (or the envelope) the mix plays.
double CurveAt(const PlayListEntry* o, int64_t length, int64_t at, bool in) {
  // The gain function's flag means fade-out, hence the negation.
  return ObjectFadeGainAt(o, !in, length, at);
}

}  // namespace

double GetFadeInFactor(const PlayListEntry* object, int64_t frame) {
  if (object == nullptr) return 1.0;
  const int64_t length = FadeInLength(object);
  if (length <= 0 || frame >= length) return 1.0;
  if (frame < 0) return 0.0;
  return CurveAt(object, length, frame, true);
}

double GetFadeOutFactor(const PlayListEntry* object, int64_t frame) {
  if (object == nullptr) return 1.0;
  const int64_t length = FadeOutLength(object);
  const int64_t span = object->ple_EndZeit - object->ple_StartZeit;
  // With span 1000 and length 200 the fade begins at 800, so frame 900 reads the curve at 100.
  const int64_t begin = span - length;
  if (length <= 0 || frame < begin) return 1.0;
  if (frame >= span) return 0.0;
  return CurveAt(object, length, frame - begin, false);
}

double GetFadeCurveFactor(const PlayListEntry* object, int64_t length, int64_t at, bool fadeIn) {
  if (object == nullptr || length <= 0) return 1.0;
  // The length itself is allowed, so a caller can read the curve's end point.
  return CurveAt(object, length, std::clamp<int64_t>(at, 0, length), fadeIn);
}

}  // namespace rx
