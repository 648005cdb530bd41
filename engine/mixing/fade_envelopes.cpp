#include "engine/mixing/fade_envelopes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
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

}  // namespace

double ExpRatio(double a, double b) {
  if (a == 0.0) return 0.0;
  return std::exp(-20.0 * b / a) / std::exp(-20.0 * b);
}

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

namespace {

// A lane's points held aside from any lane the mix can reach, freed with
// it unless handed over.
struct AsidePoints {
  RubberBand band{};
  AsidePoints() { ListInit(&band.points, &band.count); }
  ~AsidePoints() { FreeEnvelopePoints(&band); }
  AsidePoints(const AsidePoints&) = delete;
  AsidePoints& operator=(const AsidePoints&) = delete;
};

// Gives `envelope` the points of `fresh` and the active state in one step
// under PlayBufferLock and the list lock, so that a mix block reads either the old envelope
// or the new one, never one half built. `fresh` is left empty.
void SwapInEnvelope(RubberBand* envelope, AsidePoints& fresh, bool active) {
  AsidePoints old;
  {
    ObjectListEdit edit;  // the refill reads the envelope without the list lock
    ListAccess lock(1, kListIndexLists);
    if (envelope->points.first == nullptr) ListInit(&envelope->points, &envelope->count);
    ListMoveAll(&envelope->points, &envelope->count, &old.band.points, &old.band.count, -1);
    ListMoveAll(&fresh.band.points, &fresh.band.count, &envelope->points, &envelope->count, -1);
    envelope->cursor = nullptr;
    envelope->marked = nullptr;
    if (active) envelope->laneFlags |= kLaneFlagged;
    else envelope->laneFlags &= ~kLaneFlagged;
  }
  // The old points are freed outside the lock, with `old`.
}

}  // namespace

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
  AsidePoints fresh;
  if (curve == nullptr || (curve->laneFlags & kLaneFlagged) == 0) {
    SwapInEnvelope(envelope, fresh, false);
    return 0;
  }
  const int64_t d = r->fadeOut ? object->ple_FadeOutLen : object->ple_FadeInLen;
  const int shape = r->ownShape ? object->ple_FadeShape[r->fadeOut ? 1 : 0] : 100;
  RubberBand* aside = &fresh.band;
  if (AddLanePoint(aside, 0, r->startValue) == nullptr) return 0;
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
    // Out of memory the envelope stays as it was rather than cut short.
    if (AddLanePoint(aside, r->mirrored ? d - o : o, static_cast<float>((w - 0.5) * 65536.0)) == nullptr) return 0;
    last = o;
  }
  if (last < d && AddLanePoint(aside, d, r->endValue) == nullptr) return 0;
  SwapInEnvelope(envelope, fresh, true);
  return 1;
}

void ResetObjectFadeCurve(PlayListEntry* object, int curveLane, bool clearName) {
  if (object == nullptr || (curveLane != kFadeInCurveLane && curveLane != kFadeOutCurveLane)) return;
  RubberBand* curve = FindAutomationLane(object, curveLane, false);
  if (curve == nullptr) return;
  curve->laneFlags &= ~kLaneFlagged;
  if (clearName) std::memset(curve->laneName, 0, sizeof curve->laneName);
  FreeEnvelopePoints(curve);
  object->ple_ChangeBits |= 2;
  (void)UpdateObjectFadeEnvelope(object, curveLane == kFadeOutCurveLane ? kFadeOutEnvelopeLane : kFadeInEnvelopeLane);
}

}  // namespace rx
