/*
 * Shrinks one working rectangle `p` strip by strip, so that a strip spans what the earlier ones
 * left over. Sizes come from the axes, and the strip rectangles go back into them.
 */
#include "effectui/curves/hv_freehand_layout.h"

FreehandLayout LayOutFreehand(const RECT& client, FreehandAxis axes[2], const bool sliderExists[2]) {
  FreehandLayout l;
  l.client = client;
  l.inner = client;
  constexpr int kBar = 16;
  FreehandStrip& left = axes[0].strips[0];
  FreehandStrip& right = axes[0].strips[1];
  FreehandStrip& bottom = axes[1].strips[0];
  FreehandStrip& top = axes[1].strips[1];
  if (sliderExists[0] && axes[0].sliderVisible) {
    l.sliders[0] = RECT{client.left + left.size, client.bottom - kBar, client.right - right.size - kBar, client.bottom};
    l.sliderShown[0] = true;
    l.inner.bottom = client.bottom - kBar;
  }
  if (sliderExists[1] && axes[1].sliderVisible) {
    l.sliders[1] =
        RECT{client.right - kBar, client.top + top.size - 1, client.right, client.bottom - bottom.size - kBar};
    l.sliderShown[1] = true;
    l.inner.right = client.right - kBar;
  }
  RECT p = l.inner;
  p.right += 1;
  p.bottom += 1;
  // Emptied first, so a strip of size 0 keeps no rectangle from an earlier layout.
  for (FreehandStrip* s : {&left, &right, &bottom, &top}) s->rect = RECT{};
  if (left.size > 0) {
    left.rect = p;
    p.left += left.size;
    left.rect.right = p.left;
  }
  if (right.size > 0) {
    right.rect = p;
    p.right -= right.size;
    // Client 200 wide, no y slider, right strip of 30: p.right goes from 201 to 171 and the strip
    // starts at 172. Column 171 stays between them for the plot's edge line.
    right.rect.left = p.right + 1;
  }
  if (bottom.size > 0) {
    bottom.rect = p;
    p.bottom -= bottom.size;
    bottom.rect.top = p.bottom + 1;
  }
  if (top.size > 0) {
    top.rect = p;
    p.top += top.size;
    top.rect.bottom = p.top;
  }
  if (bottom.size > 0 && left.size > 0) bottom.rect.left = left.rect.left;
  if (top.size > 0 && right.size > 0) top.rect.left = left.rect.left;
  l.plot = p;
  return l;
}
