#pragma once
// The envelopes the mix reads for an object's fades and its surround
// transitions, rebuilt from the curves that are edited (a fade curve,
// a transition path) with the object's fade shape and effective fade
// lengths.
//
// Object lanes come in pairs, the envelope the mix reads and the curve a
// user or a file edits: 0/2 fade-in, 1/3 fade-out, 6/10 and 7/11 the X and
// Y of the surround place during the fade-in, 8/12 and 9/13 during the
// fade-out. A curve holds normalised time and level (0..32768 both); an
// envelope holds samples 0..fade length and values -32768..32768.
//
// User-interface thread. A rebuild builds the new points aside and swaps
// them into the envelope in one step under the list lock, which the mix
// holds while it walks objects, so a playing object never meets an
// envelope half built.
#include <cstdint>

namespace rx {

struct PlayListEntry;

// Lane ids of the pairs above.
inline constexpr int32_t kFadeInEnvelopeLane = 0;
inline constexpr int32_t kFadeOutEnvelopeLane = 1;
inline constexpr int32_t kFadeInCurveLane = 2;
inline constexpr int32_t kFadeOutCurveLane = 3;
inline constexpr int32_t kInPathXEnvelopeLane = 6;
inline constexpr int32_t kInPathYEnvelopeLane = 7;
inline constexpr int32_t kOutPathXEnvelopeLane = 8;
inline constexpr int32_t kOutPathYEnvelopeLane = 9;
inline constexpr int32_t kInPathXCurveLane = 10;
inline constexpr int32_t kInPathYCurveLane = 11;
inline constexpr int32_t kOutPathXCurveLane = 12;
inline constexpr int32_t kOutPathYCurveLane = 13;

// A point (x, y) of a fade curve, both 0..1, under the object's lin/log
// shape (-200..200): 0 the straight line, 100 the curve as drawn, -100 the
// curve mirrored at the diagonal; beyond +-100 the curve is bent further
// towards an exponential. 0..1.
[[nodiscard]] double ApplyFadeShape(double x, double y, int shape);
[[nodiscard]] double BendFadeCurvePoint(double x, double y, double k);
// exp(-20 b / a) / exp(-20 b), the bend's exponential; 0 for a = 0.
[[nodiscard]] double ExpRatio(double a, double b);

// Rebuilds envelope lane `which` (0, 1, 6..9) of the object from its curve
// lane; 0 and 1 first rebuild the two transition envelopes of that fade.
// The envelope lane is made when missing; without an active curve it stays
// empty and inactive, and the fade falls back to its formula shape. Other
// values of `which` and a null object do nothing. 1 when the envelope
// holds the rebuilt curve, else 0.
int UpdateObjectFadeEnvelope(PlayListEntry* object, int which);

// Takes the fade curve off the object: curve lane 2 (fade-in) or 3
// (fade-out) is emptied and made inactive (its name cleared too with
// `clearName`), the object's change bit 2 set, and the fade's envelope
// rebuilt, so that the fade falls back to its formula. Nothing for a
// missing lane, another lane id or a null object.
void ResetObjectFadeCurve(PlayListEntry* object, int curveLane, bool clearName);

}  // namespace rx
