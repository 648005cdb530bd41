/*
 * Turns an object's fade into a run of pixel points and strokes them with the view's line calls.
 * The draw functions take start, end and length from the object, the two point functions reduce
 * both fades to a start and a length, and the shared helper cuts that to the visible section and
 * samples the mix's factor. Points run from right to left for either side.
 */
#include "shell/objecteditor/fade_curves.h"

#include <algorithm>
#include <cmath>

#include "engine/project/viewmap.h"
#include "shell/objecteditor/fade_factors.h"
#include "shell/services/option_table.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

constexpr int kOptionKeepTransitionShapes = 65;

// The curve over project positions [from, to) of a fade starting at
// `fadeStart`, a point a column from the column of `to` back to that of
// `from`, each at top + (bottom - top) * (1 - factor).
std::vector<POINT> CurvePoints(const PlayListEntry* o, const ViewMapping* m, int64_t fadeStart, int64_t length,
                               bool fadeIn, int top, int bottom) {
  std::vector<POINT> pts;
  if (o == nullptr || m == nullptr || length <= 0 || m->vm_Width <= 0) return pts;
  // Only the drawn range is cut; the factor is still read over the whole fade. A fade at 1000 of
  // length 400 in a section from 1200 starts its left edge at 200 of 400, not at 0.
  const int64_t from = std::max(fadeStart, m->vm_First), to = std::min(fadeStart + length, m->vm_Last);
  if (to < from) return pts;
  const int xa = PositionToPixel(m, from), xb = PositionToPixel(m, to);
  auto yAt = [&](int64_t pos) {
    const double f = GetFadeCurveFactor(o, length, pos - fadeStart, fadeIn);
    // With top 10, bottom 110 and factor 0.25 this gives 10 + 75 = 85.
    return top + static_cast<int>(std::lround((bottom - top) * (1.0 - f)));
  };
  pts.push_back({xb, yAt(to)});
  // A column's position can round to just outside the range, so it is clamped; both ends are
  // pushed from their exact positions instead.
  for (int x = xb - 1; x > xa; --x) pts.push_back({x, yAt(std::clamp(PixelToPosition(m, x), from, to))});
  // A fade narrower than one column keeps a single point.
  if (xa != xb) pts.push_back({xa, yAt(from)});
  return pts;
}

void Trace(HDC dc, const std::vector<POINT>& pts, const ProjektInfo* project) {
  if (pts.empty()) return;
  ViewMoveTo(dc, pts[0].x, pts[0].y, project);
  for (size_t i = 1; i < pts.size(); ++i) ViewLineTo(dc, pts[i].x, pts[i].y, project);
}

}  // namespace

bool HasDrawnFadeCurve(const PlayListEntry* object, int side) {
  if (object == nullptr || side < 0 || side > 1) return false;
  return object->ple_FadeShape[side] != 0 || GetOptionValue(kOptionKeepTransitionShapes) != 0;
}

std::vector<POINT> FadeInCurvePoints(const PlayListEntry* o, const ViewMapping* m, int64_t length, int top,
                                     int bottom) {
  if (o == nullptr) return {};
  return CurvePoints(o, m, o->ple_StartZeit, length, true, top, bottom);
}

std::vector<POINT> FadeOutCurvePoints(const PlayListEntry* o, const ViewMapping* m, int64_t end, int64_t length,
                                      int top, int bottom) {
  std::vector<POINT> pts = CurvePoints(o, m, end - length, length, false, top, bottom);
  return pts;
}

void DrawFadeInCurve(const ProjektInfo* project, const SampleInfo*, HDC dc, const PlayListEntry* o,
                     const ViewMapping* m, int top, int bottom) {
  if (dc == nullptr || o == nullptr) return;
  Trace(dc, FadeInCurvePoints(o, m, std::max(o->ple_FadeInLen, 0), top, bottom), project);
}

void DrawFadeOutCurve(const ProjektInfo* project, const SampleInfo*, HDC dc, const PlayListEntry* o,
                      const ViewMapping* m, int top, int bottom) {
  if (dc == nullptr || o == nullptr) return;
  // The effective end counts only when it lies after the start; otherwise the plain end is used.
  const int64_t end = o->ple_EffEndZeit > o->ple_StartZeit ? o->ple_EffEndZeit : o->ple_EndZeit;
  Trace(dc, FadeOutCurvePoints(o, m, end, std::max(o->ple_FadeOutLen, 0), top, bottom), project);
}

}  // namespace rx
