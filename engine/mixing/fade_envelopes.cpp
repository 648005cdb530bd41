#include "engine/mixing/fade_envelopes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/services/automation_store.h"
#include "engine/storage/envelope_range.h"

namespace rx {

namespace {

struct EnvelopeRecipe {
  int32_t curveLane;
  bool fadeOut;     // length and shape of the fade-out
  bool ownShape;    // the object's lin/log shape; transitions follow their path as drawn
  float startValue;
  float endValue;
  bool mirrored;    // laid out from the far end of the fade
};

const EnvelopeRecipe* RecipeOf(int which) {
  static const EnvelopeRecipe kRecipes[] = {
      {kFadeInCurveLane, false, true, -32768.0f, 32768.0f, false},
      {kFadeOutCurveLane, true, true, -32768.0f, 32768.0f, false},
      {kInPathXCurveLane, false, false, 0.0f, 0.0f, false},
      {kInPathYCurveLane, false, false, -32768.0f, 32768.0f, false},
      {kOutPathXCurveLane, true, false, 0.0f, 0.0f, true},
      {kOutPathYCurveLane, true, false, 32768.0f, -32768.0f, true},
  };
  if (which == kFadeInEnvelopeLane || which == kFadeOutEnvelopeLane) return &kRecipes[which];
  if (which >= kInPathXEnvelopeLane && which <= kOutPathYEnvelopeLane) return &kRecipes[which - 4];
  return nullptr;
}

// exp(-20 b / a) / exp(-20 b); 0 for a = 0.
double ExpRatio(double a, double b) {
  if (a == 0.0) return 0.0;
  return std::exp(-20.0 * b / a) / std::exp(-20.0 * b);
}

}  // namespace

double BendFadeCurvePoint(double x, double y, double k) {
  const double d = y - x;
  const double q = (1.0 - std::pow(x, 10.0) - std::pow(1.0 - x, 10.0)) * std::pow(1.0 - std::fabs(d), 20.0);
  const double g = y > x ? 1.0 - ExpRatio(1.0 - x, k) : ExpRatio(x, k);
  return x + (1.0 - k) * d + k * q * (g - x);
}

double ApplyFadeShape(double x, double y, int shape) {
  const double h = std::clamp(shape / 100.0, -1.0, 1.0);
  double v = x + h * (y - x);
  if (std::abs(shape) > 100) v = BendFadeCurvePoint(x, v, std::abs(shape) / 100.0 - 1.0);
  return std::clamp(v, 0.0, 1.0);
}

int UpdateObjectFadeEnvelope(PlayListEntry* object, int which) {
  const EnvelopeRecipe* r = RecipeOf(which);
  if (object == nullptr || r == nullptr) return 0;
  if (which == kFadeInEnvelopeLane) {
    (void)UpdateObjectFadeEnvelope(object, kInPathXEnvelopeLane);
    (void)UpdateObjectFadeEnvelope(object, kInPathYEnvelopeLane);
  } else if (which == kFadeOutEnvelopeLane) {
    (void)UpdateObjectFadeEnvelope(object, kOutPathXEnvelopeLane);
    (void)UpdateObjectFadeEnvelope(object, kOutPathYEnvelopeLane);
  }
  const RubberBand* curve = FindAutomationLane(object, r->curveLane, false);
  RubberBand* envelope = FindAutomationLane(object, which, true);
  if (envelope == nullptr) return 0;
  FreeEnvelopePoints(envelope);
  if (curve == nullptr || (curve->laneFlags & kLaneFlagged) == 0) {
    envelope->laneFlags &= ~kLaneFlagged;
    return 0;
  }
  const int64_t d = r->fadeOut ? object->ple_FadeOutLen : object->ple_FadeInLen;
  const int shape = r->ownShape ? object->ple_FadeShape[r->fadeOut ? 1 : 0] : 100;
  (void)AddLanePoint(envelope, 0, r->startValue);
  int64_t last = 0;
  for (const auto* p = ListFirstAs<RubberListEntry>(&curve->points); p != nullptr; p = ListNextAs(p)) {
    // The curve's time is a single-precision fraction, as the curve editor
    // stores it.
    const float x = static_cast<float>(p->position) / 32768.0f;
    const auto o = static_cast<int64_t>(static_cast<double>(x) * static_cast<double>(d));
    // Points closer than 50 samples would only make the mix walk tiny
    // segments.
    if (o < last + 50) continue;
    const double w = ApplyFadeShape(x, p->value / 32768.0, shape);
    (void)AddLanePoint(envelope, r->mirrored ? d - o : o, static_cast<float>((w - 0.5) * 65536.0));
    last = o;
  }
  if (last < d) (void)AddLanePoint(envelope, d, r->endValue);
  envelope->laneFlags |= kLaneFlagged;
  return 1;
}

}  // namespace rx
