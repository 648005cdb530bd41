#pragma once
// An object's fade curves as a lane shows them: the mix's own curve,
// column by column, between the object's top and the lane's bottom, for
// objects whose fades have a curve shape (or every object, with the
// option that keeps the transitions' shapes). User-interface thread.
#include <cstdint>
#include <vector>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Whether the object's fade (0 in, 1 out) is drawn as its curve rather
// than a straight slope.
[[nodiscard]] bool HasDrawnFadeCurve(const PlayListEntry* object, int side);
// The points of the fade-in curve from its end at the top (x of
// start + length, `top`) down to the start at `bottom`, one a column of
// the section; where the section cuts the fade the curve stops at the
// edge at its height there.
[[nodiscard]] std::vector<POINT> FadeInCurvePoints(const PlayListEntry* object, const ViewMapping* mapping,
                                                   int64_t length, int top, int bottom);
// The fade-out's points from the end at `bottom` (x of `end`) up to the
// fade's start at `top`.
[[nodiscard]] std::vector<POINT> FadeOutCurvePoints(const PlayListEntry* object, const ViewMapping* mapping,
                                                    int64_t end, int64_t length, int top, int bottom);
// Draws the curves with the DC's pen and raster operation, the current
// point left at the curve's end.
void DrawFadeInCurve(const ProjektInfo* project, const SampleInfo* track, HDC dc, const PlayListEntry* object,
                     const ViewMapping* mapping, int top, int bottom);
void DrawFadeOutCurve(const ProjektInfo* project, const SampleInfo* track, HDC dc, const PlayListEntry* object,
                      const ViewMapping* mapping, int top, int bottom);

}  // namespace rx
