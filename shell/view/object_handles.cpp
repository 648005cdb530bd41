#include "shell/view/object_handles.h"

#include <algorithm>

#include "engine/project/viewmap.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

bool Inside(const ViewMapping* m, int64_t p) { return p >= m->vm_First && p <= m->vm_Last; }

void Invert(HDC dc, const RECT& r, const ProjektInfo* project) {
  if (r.left >= 0) ViewInvertRect(dc, r, project);
}

}  // namespace

ObjectHandles ComputeObjectHandles(const PlayListEntry* o, const ViewMapping* m) {
  ObjectHandles h;
  if (o == nullptr || m == nullptr || o->ple_EndZeit <= o->ple_StartZeit || m->vm_Height <= 0) return h;
  const int64_t end = o->ple_EffEndZeit > o->ple_StartZeit ? o->ple_EffEndZeit : o->ple_EndZeit;
  const int xs = PositionToPixel(m, o->ple_StartZeit), xe = PositionToPixel(m, end);
  if (xe - xs < kMinHandleObjectWidth) return h;
  const int hw = kDefaultHandleWidth, hh = std::min(kDefaultHandleHeight, m->vm_Height);
  const int top = m->vm_Y0, bottom = m->vm_Y0 + m->vm_Height;
  const int mid = top + m->vm_Height / 2;
  const int trimTop = std::max(top, mid - hh / 2);
  const int trimBottom = std::min(trimTop + hh + 1, bottom);
  if (Inside(m, o->ple_StartZeit)) h.trimStart = RECT{xs + 1, trimTop + 1, xs + hw + 1, trimBottom};
  if (Inside(m, end) && end == o->ple_EndZeit) h.trimEnd = RECT{xe - hw, trimTop + 1, xe, trimBottom};
  const int fadeTop = top + 1, fadeBottom = std::min(top + hh + 1, bottom);
  const int64_t fadeInEnd = o->ple_StartZeit + std::max(o->ple_FadeIn, 0);
  const int64_t fadeOutStart = end - std::max(o->ple_FadeOut, 0);
  if (Inside(m, fadeInEnd)) {
    const int x = PositionToPixel(m, fadeInEnd);
    h.fadeIn = RECT{x + 1, fadeTop, x + hw + 1, fadeBottom};
  }
  if (Inside(m, fadeOutStart)) {
    const int x = PositionToPixel(m, fadeOutStart);
    h.fadeOut = RECT{x - hw, fadeTop, x, fadeBottom};
    // Handles that would overlap move apart.
    if (h.fadeIn.left >= 0 && h.fadeOut.left < h.fadeIn.right) {
      const int overlap = h.fadeIn.right - h.fadeOut.left;
      const int back = std::min(overlap / 2, h.fadeIn.left - (xs + 1));
      h.fadeIn.left -= back;
      h.fadeIn.right -= back;
      h.fadeOut.left += overlap - back;
      h.fadeOut.right += overlap - back;
    }
  }
  return h;
}

void DrawObjectSelection(HDC dc, const PlayListEntry* o, const ViewMapping* m, const ProjektInfo* project) {
  if (dc == nullptr || o == nullptr || m == nullptr || o->ple_EndZeit <= o->ple_StartZeit) return;
  const ObjectHandles h = ComputeObjectHandles(o, m);
  const int xs = PositionToPixel(m, o->ple_StartZeit), xe = PositionToPixel(m, o->ple_EndZeit);
  const int hh = std::min(kDefaultHandleHeight, m->vm_Height);
  const int bottom = m->vm_Y0 + m->vm_Height;
  Invert(dc, RECT{xs + 1, bottom - hh + 1, xe, bottom}, project);
  for (const RECT& r : {h.trimStart, h.trimEnd, h.fadeIn, h.fadeOut}) Invert(dc, r, project);
}

}  // namespace rx
