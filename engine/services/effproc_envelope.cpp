/*
 * Finds the points on either side of a position and interpolates between them, leaving the earlier
 * one in the envelope's cursor. A lookup therefore writes to the envelope, so threads sharing one
 * need a lock.
 */
#include "engine/services/effproc_envelope.h"

#include <cmath>

#include "engine/core/lists.h"
#include "engine/core/records.h"

namespace rx {

double GetEnvelopeValue(RubberBand* envelope, int64_t position, int64_t endBound, double fallback,
                        uint32_t* flags) {
  auto mark = [flags](uint32_t bit) {
    if (flags) *flags |= bit;
  };
  if (!envelope || ListIsEmpty(&envelope->points)) {
    mark(kEnvelopeOutside);
    return fallback;
  }
  auto* first = ListFirstAs<RubberListEntry>(&envelope->points);
  auto* last = ListLastAs<RubberListEntry>(&envelope->points);
  if (position < first->position || position > last->position || (endBound > 0 && position >= endBound)) {
    mark(kEnvelopeOutside);
    return fallback;
  }
  // Start from the cached segment when it lies at or before the position.
  RubberListEntry* p = envelope->cursor;
  // Only forward links are followed below, so a cursor past the position restarts at the first
  // point.
  if (!p || p->position > position) p = first;
  while (RubberListEntry* n = ListNextAs(p)) {
    // Among points sharing a position the last one wins, which keeps the divisor of t above zero.
    if (n->position > position) break;
    p = n;
  }
  envelope->cursor = p;
  RubberListEntry* n = ListNextAs(p);
  // Tested before the exact hit: a point followed by a gap point gives the fallback even at its
  // own position.
  if ((p->pointFlags & 0x20) || (n && (n->pointFlags & 0x20))) {
    mark(kEnvelopeGap);
    return fallback;
  }
  if (!n || p->position == position) return p->value;
  const double a = p->value, b = n->value;
  if (std::fabs(a - b) < 0.5) return a;
  // With 100 at 1000 and 200 at 3000, position 1500 gives t = 0.25 and the value 125.
  const double t = static_cast<double>(position - p->position) / static_cast<double>(n->position - p->position);
  return a + (b - a) * t;
}

}  // namespace rx
