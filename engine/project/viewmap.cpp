/*
 * Maps linearly between a pane's rectangle and the section it shows: vm_First to vm_Last across
 * its width, vm_ValueTop to vm_ValueBottom down its height. The conversions compute in long double
 * and keep nothing between calls; they read the mapping without a null check, so callers must pass
 * a valid one. The lookups further down walk the project's track list and test the mapping each
 * track stores for a pane, and these do accept a null project.
 */
#include "engine/project/viewmap.h"

#include <cmath>

#include "engine/core/lists.h"

namespace rx {

namespace {
using ld = long double;
ld Span(const ViewMapping* m) { return static_cast<ld>(m->vm_Last - m->vm_First); }
// An empty pane would divide by zero; treat its span as one unit.
ld NonZero(ld v) { return v == 0 ? 1 : v; }
}  // namespace

int64_t PixelToPosition(const ViewMapping* m, int32_t x) {
  // The cut goes down to the start of a pixel's stretch: a section of 0 to 1000 over 100 pixels
  // puts pixel 37 at 370. An x outside the pane leaves the section and is pulled back by the two
  // clamps.
  const ld d = static_cast<ld>(x - m->vm_X0) * Span(m) / NonZero(m->vm_Width);
  int64_t p = m->vm_First + static_cast<int64_t>(d);
  if (p < m->vm_First) p = m->vm_First;
  if (p > m->vm_Last) p = m->vm_Last;
  return p;
}

int32_t PositionToPixel(const ViewMapping* m, int64_t p) {
  if (p <= m->vm_First) return m->vm_X0;
  if (p > m->vm_Last) return m->vm_X0 + m->vm_Width;
  // The added half makes the cut round to the nearest pixel: with vm_X0 0, width 100 and a section
  // of 0 to 1000, position 374 gives 37 and 375 gives 38.
  const ld v = static_cast<ld>(p - m->vm_First) * m->vm_Width / NonZero(Span(m)) + m->vm_X0 + 0.5L;
  return static_cast<int32_t>(v);
}

int32_t PositionToPixelInset(const ViewMapping* m, int64_t p, int32_t inset) {
  if (p <= m->vm_First) return m->vm_X0;
  if (p > m->vm_Last) return m->vm_X0 + m->vm_Width - inset;
  // Scaling over the reduced width puts vm_Last `inset` pixels before the right edge, the same
  // place the clamp above gives.
  const ld v = static_cast<ld>(p - m->vm_First) * (m->vm_Width - inset) / NonZero(Span(m)) +
               m->vm_X0 + 0.5L;
  return static_cast<int32_t>(v);
}

int64_t PositionToPixelUnclamped(const ViewMapping* m, int32_t p) {
  const ld v = static_cast<ld>(p - m->vm_First) * m->vm_Width / NonZero(Span(m)) + m->vm_X0 + 0.5L;
  constexpr ld kLimit = 9223372036854775808.0L;  // 2^63
  // Casting a value outside the 64-bit range is undefined, so it is tested first; the negated form
  // also catches a NaN.
  if (!(v >= -kLimit && v < kLimit)) return INT64_MIN;
  return static_cast<int64_t>(v);
}

int64_t PixelsToLength(const ViewMapping* m, int64_t dx) {
  // A length has no origin, so neither vm_X0 nor a clamp applies, and a negative dx gives a
  // negative length.
  return static_cast<int64_t>(Span(m) * dx / NonZero(m->vm_Width));
}

int64_t LengthToPixels(const ViewMapping* m, int64_t n) {
  return static_cast<int64_t>(static_cast<ld>(m->vm_Width) * n / NonZero(Span(m)));
}

long double LengthToPixelsExact(const ViewMapping* m, int64_t n) {
  return static_cast<ld>(m->vm_Width) * n / NonZero(Span(m));
}

float PixelYToValue(const ViewMapping* m, int32_t y) {
  const ld top = m->vm_ValueTop, bottom = m->vm_ValueBottom;
  // Rows count downwards while values grow upwards: top 1, bottom -1 and height 200 give 0.5 for
  // the row 50 below vm_Y0.
  ld v = top - static_cast<ld>(y - m->vm_Y0) * (top - bottom) / NonZero(m->vm_Height);
  if (v > top) v = top;
  if (v < bottom) v = bottom;
  return static_cast<float>(v);
}

int32_t ValueToPixelY(const ViewMapping* m, float v) {
  const float top = m->vm_ValueTop, bottom = m->vm_ValueBottom;
  // An empty or inverted value range ends here too, which keeps the divisor below above zero.
  if (v < bottom || top <= bottom) return m->vm_Y0 + m->vm_Height;
  if (v > top) return m->vm_Y0;
  const ld d = (static_cast<ld>(top) - v) * m->vm_Height / (static_cast<ld>(top) - bottom);
  return m->vm_Y0 + static_cast<int32_t>(d);
}

int32_t ValueToPixelYHalf(const ViewMapping* m, float v, int lower) {
  const float top = m->vm_ValueTop, bottom = m->vm_ValueBottom;
  // Halving drops an odd row: a height of 101 gives h = 50, so the halves cover offsets 0 to 50
  // and 50 to 100.
  const int32_t h = m->vm_Height / 2;
  const int32_t base = m->vm_Y0 + (lower ? h : 0);
  if (v < bottom || top <= bottom) return base + h;
  if (v > top) return base;
  const ld d = (static_cast<ld>(top) - v) * h / (static_cast<ld>(top) - bottom);
  return base + static_cast<int32_t>(d);
}

int32_t ValueSpanToPixels(const ViewMapping* m, float span) {
  const ld range = static_cast<ld>(m->vm_ValueTop) - m->vm_ValueBottom;
  return static_cast<int32_t>(static_cast<ld>(m->vm_Height) * span / NonZero(range));
}

namespace {
// Both edges count as inside, so a shared border row matches two lanes and the first track in list
// order wins.
bool InLane(const ViewMapping& m, int32_t y) { return y >= m.vm_Y0 && y <= m.vm_Y0 + m.vm_Height; }
bool InPane(const ViewMapping& m, int32_t x, int32_t y) {
  return m.vm_Width > 0 && x >= m.vm_X0 && x <= m.vm_X0 + m.vm_Width && InLane(m, y);
}
// The limit of 3 keeps the pane index within si_Views; GetTrackAtY applies the same bound.
int PaneCount(const ProjektInfo* p) { return p->pi_Displays < 1 ? 1 : p->pi_Displays > 3 ? 3 : p->pi_Displays; }
}  // namespace

const ViewMapping* FindPaneMappingAt(const ProjektInfo* project, int32_t x, int32_t y, int* paneIndex,
                                     int* trackIndex) {
  if (project == nullptr) return nullptr;
  for (int pane = 0; pane < PaneCount(project); ++pane) {
    int index = 0;
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr;
         t = ListNextAs(t), ++index) {
      // A folded track, or one outside the pane's run, keeps a rectangle of
      // no height on the first row of a shown lane: it has no lane to hit.
      const ViewMapping& m = t->si_Views[pane];
      // The fold state is read from view 0 whichever pane is tested, while the rectangle is the
      // pane's own.
      if (t->si_Views[0].vm_LaneState < kLaneMinimised || m.vm_Height <= 0 || !InPane(m, x, y)) continue;
      if (paneIndex != nullptr) *paneIndex = pane;
      if (trackIndex != nullptr) *trackIndex = index;
      return &m;
    }
  }
  return nullptr;
}

int TrackIndexAt(const ProjektInfo* project, int32_t x, int32_t y) {
  int track = -1;
  return FindPaneMappingAt(project, x, y, nullptr, &track) != nullptr ? track : -1;
}

int GetTrackAtY(const ProjektInfo* project, int pane, int32_t y) {
  if (project == nullptr || pane < 0 || pane > 2) return -1;
  int index = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr;
       t = ListNextAs(t), ++index) {
    // The height alone decides here whether a track has a lane; vm_LaneState is not read.
    if (t->si_Views[pane].vm_Height > 0 && InLane(t->si_Views[pane], y)) return index;
  }
  return -1;
}

}  // namespace rx
