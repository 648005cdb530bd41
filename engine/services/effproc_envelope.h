#pragma once
// Reading envelopes and automation lanes of objects: the value of an
// envelope at a position and the lookup of an object's lane by its id.
#include <cstdint>

#include "engine/services/automation_store.h"

namespace rx {

struct RubberBand;
struct PlayListEntry;

// Envelope flags reported by GetEnvelopeValue.
inline constexpr uint32_t kEnvelopeGap = 0x20;      // the segment touches a gap point
inline constexpr uint32_t kEnvelopeOutside = 0x40;  // before the first / after the last point, or empty

// The value at `position`: linear between the two surrounding points (the
// earlier value when they differ by less than 0.5). Positions outside the
// points, an empty envelope and positions at or beyond `endBound` (when it
// is above 0) give `fallback` with kEnvelopeOutside set in *flags; a segment
// that touches a point flagged 0x20 gives `fallback` with kEnvelopeGap.
// The envelope's cursor caches the segment so rising positions are cheap.
double GetEnvelopeValue(RubberBand* envelope, int64_t position, int64_t endBound, double fallback,
                        uint32_t* flags);

}  // namespace rx
