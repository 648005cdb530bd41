#include "engine/mixing/fade_gain.h"

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/object_render.h"
#include "engine/services/automation_store.h"

namespace rx {

namespace {

// The object's fade envelope when it shapes the fade: present, active and
// holding points.
const RubberBand* ActingEnvelope(const PlayListEntry* object, bool fadeOut) {
  // Finding a lane never changes the object; the search only takes a
  // mutable record.
  const RubberBand* lane = FindAutomationLane(const_cast<PlayListEntry*>(object), fadeOut ? 1 : 0, false);
  if (lane == nullptr || (lane->laneFlags & kLaneFlagged) == 0) return nullptr;
  if (ListFirstAs<RubberListEntry>(&lane->points) == nullptr) return nullptr;
  return lane;
}

// The envelope's value at `at` over a fade of `length`, straight between
// its points; before its first point it starts from silence at 0, after
// its last it rises to full level at `length`.
double EnvelopeValue(const RubberBand* lane, int64_t length, int64_t at) {
  int64_t x0 = 0;
  double v0 = -32768.0;
  for (const auto* p = ListFirstAs<RubberListEntry>(&lane->points); p != nullptr; p = ListNextAs(p)) {
    const double v = p->value;
    if (p->position >= at) {
      if (p->position == x0) return v;
      const double f = static_cast<double>(at - x0) / static_cast<double>(p->position - x0);
      return v0 + f * (v - v0);
    }
    x0 = p->position;
    v0 = v;
  }
  if (length <= x0) return v0;
  const double f = static_cast<double>(at - x0) / static_cast<double>(length - x0);
  return v0 + f * (32768.0 - v0);
}

}  // namespace

double ObjectFadeShapeGain(const PlayListEntry* object, bool fadeOut, double t) {
  if (object == nullptr) return 1.0;
  if (fadeOut) return FadeOutShapeGain(t, object->ple_FadeShape[1], (object->ple_Flags & kObjCosineFadeOut) != 0);
  return FadeInShapeGain(t, object->ple_FadeShape[0], (object->ple_Flags & kObjCosineFadeIn) != 0);
}

double ObjectFadeGainAt(const PlayListEntry* object, bool fadeOut, int64_t length, int64_t at) {
  if (object == nullptr || length <= 0) return 1.0;
  at = std::clamp<int64_t>(at, 0, length);
  if (const RubberBand* lane = ActingEnvelope(object, fadeOut)) {
    // A fade-out's envelope counts back from the fade's end.
    const double v = EnvelopeValue(lane, length, fadeOut ? length - at : at);
    return (std::clamp(v, -32768.0, 32767.0) + 32768.0) / 65536.0;
  }
  return std::clamp(ObjectFadeShapeGain(object, fadeOut, static_cast<double>(at) / static_cast<double>(length)),
                    0.0, 1.0);
}

double GetObjectFadeInGain(const PlayListEntry* object, int64_t position) {
  if (object == nullptr) return 1.0;
  const int64_t length = object->ple_FadeInLen;
  if (position < 0) return 0.0;
  if (length <= 0 || position >= length) return 1.0;
  return ObjectFadeGainAt(object, false, length, position);
}

double GetObjectFadeOutGain(const PlayListEntry* object, int64_t position) {
  if (object == nullptr) return 1.0;
  const int64_t span = object->ple_EffEndZeit - object->ple_StartZeit;
  const int64_t length = object->ple_FadeOutLen;
  if (position >= span) return 0.0;
  if (length <= 0 || position <= span - length) return 1.0;
  return ObjectFadeGainAt(object, true, length, position - (span - length));
}

}  // namespace rx
