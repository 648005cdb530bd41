/*
 * Positions windows relative to other windows and builds window shapes from pictures. The align
 * and anchor functions compute in screen coordinates; Place converts the result to the parent's
 * coordinates just before moving the window. Both anchor entry points differ in the reference
 * rectangle they pass to Anchor, the outer window or its client area, and in the window whose old
 * area is repainted. QVGUICreateWindowRegion is independent of these and joins runs of opaque
 * pixels into one region.
 */
#include "guikit/framework/window_placement.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "guikit/framework/text_parsers.h"
#include "platform/ui/gdi/region_runs.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

void Place(HWND window, RECT r, bool resize, UINT extraFlags) {
  // For a window that is no child the conversion fails and leaves the rectangle in screen
  // coordinates, which is what SetWindowPos expects for a top-level window.
  QVGUIScreenToParent(window, &r);
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | (resize ? 0 : SWP_NOSIZE) | extraFlags);
}

// The codes and values are in the order left, top, right, bottom. Edges are set first and centring
// is applied to the result, so centring overrides an edge position on its axis but keeps the size
// reached.
void Anchor(HWND window, const RECT& ref, HWND invalidateIn, const UINT codes[4], UINT options,
            const int values[4], UINT extraFlags, const POINT* centreOffset) {
  RECT own;
  if (!GetWindowRect(window, &own)) return;
  const RECT old = own;
  // One percent code switches the whole call to percentages: edge codes in the other entries are
  // then ignored, and those sides stay where they are.
  const bool percent = (codes[0] | codes[2]) & QVGUI_PERCENT_WIDTH || (codes[1] | codes[3]) & QVGUI_PERCENT_HEIGHT;
  const float hundredth = 0.01f;
  // The factor is single precision, the product double: 50 % of 301 is
  // 150.4999966..., which rounds to 150 (a float product would be 150.5).
  auto pct = [&](LONG size, int value) {
    return LONG(RoundToInt(double(int64_t(size) * value) * double(hundredth)));
  };
  if (percent) {
    if (codes[0] == QVGUI_PERCENT_WIDTH) own.left = ref.left + pct(ref.right - ref.left, values[0]);
    if (codes[2] == QVGUI_PERCENT_WIDTH) own.right = ref.left + pct(ref.right - ref.left, values[2]);
    if (codes[1] == QVGUI_PERCENT_HEIGHT) own.top = ref.top + pct(ref.bottom - ref.top, values[1]);
    if (codes[3] == QVGUI_PERCENT_HEIGHT) own.bottom = ref.top + pct(ref.bottom - ref.top, values[3]);
  } else {
    auto edgeOf = [&](UINT code, LONG* out) {
      switch (code) {
        case QVGUI_LEFT: *out = ref.left; return true;
        case QVGUI_RIGHT: *out = ref.right; return true;
        case QVGUI_TOP: *out = ref.top; return true;
        case QVGUI_BOTTOM: *out = ref.bottom; return true;
        default: return false;
      }
    };
    LONG* sides[4] = {&own.left, &own.top, &own.right, &own.bottom};
    LONG* opposite[4] = {&own.right, &own.bottom, &own.left, &own.top};
    const bool sized[4] = {(options & QVGUI_SIZEX) != 0, (options & QVGUI_SIZEY) != 0, (options & QVGUI_SIZEX) != 0,
                           (options & QVGUI_SIZEY) != 0};
    for (int i = 0; i < 4; ++i) {
      LONG edge;
      if (!edgeOf(codes[i], &edge)) continue;
      // The side lands at edge - value, so a positive value shifts it left or up. With the
      // reference's left at 100 and value -5, a window from 10 to 60 gets left 105; without
      // QVGUI_SIZEX its right follows by 95 to 155. Sides are handled in turn, so without sizing a
      // code for the right side overrides one for the left.
      const LONG moved = edge - values[i] - *sides[i];
      *sides[i] += moved;
      if (!sized[i]) *opposite[i] += moved;
    }
  }
  if (options & (QVGUI_CENTERX | QVGUI_CENTERY)) {
    // Moving both edges by the distance between the midpoints keeps the size. A window from 0 to
    // 100 in a reference from 0 to 300 moves by 150 - 50 = 100.
    const LONG dx = (ref.left + ref.right) / 2 - (own.left + own.right) / 2 + (centreOffset ? centreOffset->x : 0);
    const LONG dy = (ref.top + ref.bottom) / 2 - (own.top + own.bottom) / 2 + (centreOffset ? centreOffset->y : 0);
    if (options & QVGUI_CENTERX) own.left += dx, own.right += dx;
    if (options & QVGUI_CENTERY) own.top += dy, own.bottom += dy;
  }
  Place(window, own, percent || (options & (QVGUI_SIZEX | QVGUI_SIZEY)), extraFlags);
  if (options & QVGUI_REDRAW) {
    // The window has already moved, so the area it left must come from the rectangle saved at the
    // start, converted to the client coordinates of the window that is repainted.
    RECT stale = old;
    POINT a{stale.left, stale.top}, b{stale.right, stale.bottom};
    if (invalidateIn) {
      ScreenToClient(invalidateIn, &a);
      ScreenToClient(invalidateIn, &b);
      stale = RECT{a.x, a.y, b.x, b.y};
      InvalidateRect(invalidateIn, &stale, TRUE);
    }
    InvalidateRect(window, nullptr, TRUE);
  }
}

}  // namespace

// On false the rectangle is unchanged and still in screen coordinates.
bool QVGUIScreenToParent(HWND window, RECT* rect) {
  if (!window || !rect || !(GetWindowLong(window, GWL_STYLE) & WS_CHILD)) return false;
  HWND parent = GetParent(window);
  if (!parent) return false;
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ScreenToClient(parent, &a);
  ScreenToClient(parent, &b);
  *rect = RECT{a.x, a.y, b.x, b.y};
  return true;
}

void QVGUIAlignWindowTo(HWND window, HWND reference, UINT referenceEdges, UINT ownEdges, BOOL resize,
                        const POINT* offset, UINT extraFlags) {
  RECT own, ref;
  if (!window || !reference || !GetWindowRect(window, &own) || !GetWindowRect(reference, &ref)) return;
  const LONG dx = offset ? offset->x : 0, dy = offset ? offset->y : 0;
  // Without resizing, the opposite edge moves by the same distance, so the size holds. With
  // resizing it stays, and matching two opposite edges stretches the window between them.
  auto set = [&](LONG* edge, LONG* other, LONG value) {
    const LONG moved = value - *edge;
    *edge = value;
    if (!resize) *other += moved;
  };
  auto both = [&](UINT own_, UINT ref_) { return (ownEdges & own_) && (referenceEdges & ref_); };
  if (both(QVGUI_LEFT, QVGUI_LEFT)) set(&own.left, &own.right, ref.left + dx);
  if (both(QVGUI_LEFT, QVGUI_RIGHT)) set(&own.left, &own.right, ref.right + dx);
  // The offset is subtracted for the window's right and bottom edges, so a positive one leaves a
  // gap or an inset on those sides too. With the reference's left at 100 and dx 4, the right edge
  // goes to 96.
  if (both(QVGUI_RIGHT, QVGUI_LEFT)) set(&own.right, &own.left, ref.left - dx);
  if (both(QVGUI_RIGHT, QVGUI_RIGHT)) set(&own.right, &own.left, ref.right - dx);
  if (both(QVGUI_TOP, QVGUI_TOP)) set(&own.top, &own.bottom, ref.top + dy);
  if (both(QVGUI_TOP, QVGUI_BOTTOM)) set(&own.top, &own.bottom, ref.bottom + dy);
  if (both(QVGUI_BOTTOM, QVGUI_TOP)) set(&own.bottom, &own.top, ref.top - dy);
  if (both(QVGUI_BOTTOM, QVGUI_BOTTOM)) set(&own.bottom, &own.top, ref.bottom - dy);
  Place(window, own, resize, extraFlags);
  if (ownEdges & QVGUI_REDRAW) InvalidateRect(window, nullptr, TRUE);
  if (referenceEdges & QVGUI_REDRAW) InvalidateRect(reference, nullptr, TRUE);
}

void QVGUIAnchorToWindow(HWND window, HWND reference, const UINT codes[4], UINT options, const int values[4],
                         UINT extraFlags, const POINT* centreOffset) {
  RECT ref;
  if (!window || !reference || !codes || !values || !GetWindowRect(reference, &ref)) return;
  // The outer rectangle is already in screen coordinates. The area the window leaves belongs to
  // its parent, so the parent is repainted.
  Anchor(window, ref, GetParent(window), codes, options, values, extraFlags, centreOffset);
}

void QVGUIAnchorToClient(HWND window, HWND reference, const UINT codes[4], UINT options, const int values[4],
                         UINT extraFlags, const POINT* centreOffset) {
  RECT ref;
  if (!window || !reference || !codes || !values || !GetClientRect(reference, &ref)) return;
  POINT a{ref.left, ref.top}, b{ref.right, ref.bottom};
  // A client rectangle starts at 0, 0, while Anchor compares it with a window rectangle on the
  // screen, so both corners are converted first.
  ClientToScreen(reference, &a);
  ClientToScreen(reference, &b);
  Anchor(window, RECT{a.x, a.y, b.x, b.y}, reference, codes, options, values, extraFlags, centreOffset);
}

bool QVGUICreateWindowRegion(HRGN* region, const RECT& area, const RECT& margins, const CQV_DIB* picture,
                             COLORREF key, COLORREF tolerance) {
  if (!region || !picture || picture->IsEmpty()) return false;
  // The caller's old region is deleted and replaced by an empty one that the caller owns. From
  // here on even a false result leaves a valid handle in place, whereas the check above leaves it
  // untouched.
  if (*region) DeleteObject(*region);
  *region = CreateRectRgn(0, 0, 0, 0);
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return true;
  // The picture at the area's size, read straight from its rows, so that
  // the shape never depends on the display's depth.
  CQV_DIB sized;
  const CQV_DIB* source = picture;
  // The scan below reads three bytes per pixel and uses area coordinates as picture coordinates,
  // so the depth and both sizes must match before the original can be used directly.
  if (picture->BitCount() != 24 || picture->Width() != w || picture->Height() != h) {
    if (!sized.CopyResized(*picture, w, h, QVDIB_IMG_STRETCH, 0)) return false;
    source = &sized;
  }
  if (source->BitCount() != 24) return false;
  const int kr = GetRValue(key), kg = GetGValue(key), kb = GetBValue(key);
  const int tr = GetRValue(tolerance), tg = GetGValue(tolerance), tb = GetBValue(tolerance);
  // Opaque runs of a strip's rows, read straight from the picture's rows.
  auto scan = [&](const RECT& strip) {
    if (strip.right <= strip.left || strip.bottom <= strip.top) return;
    std::vector<RECT> runs;
    for (LONG y = strip.top; y < strip.bottom; ++y) {
      const uint8_t* row = source->GetRow(y);
      LONG runStart = -1;
      // The loop goes one step past the strip, where nothing counts as opaque, to close a run that
      // reaches the edge. In a strip from 0 to 6 with pixels 3 to 5 opaque, the run is closed at x
      // = 6 as 3 to 6, right edge exclusive.
      for (LONG x = strip.left; x <= strip.right; ++x) {
        bool opaque = false;
        if (x < strip.right) {
          const uint8_t* p = row + 3 * x;
          // The bytes lie in the order blue, green, red. A pixel is transparent only when all
          // three channels are within tolerance: for a key red of 255 and a tolerance of 10, red
          // 245 can still match, while 244 makes the pixel opaque.
          opaque = std::abs(p[2] - kr) > tr || std::abs(p[1] - kg) > tg || std::abs(p[0] - kb) > tb;
        }
        if (opaque && runStart < 0) runStart = x;
        if (!opaque && runStart >= 0) {
          runs.push_back(RECT{runStart, y, x, y + 1});
          runStart = -1;
        }
      }
    }
    // The runs were gathered row by row and from left to right, which gives the banded order this
    // call is named for. CombineRgn copies the shape, so the part is deleted afterwards.
    HRGN part = ui::gdi::RegionFromBandedRects(runs.data(), int(runs.size()));
    CombineRgn(*region, *region, part, RGN_OR);
    DeleteObject(part);
  };
  const LONG l = margins.left, t = margins.top, r = margins.right, b = margins.bottom;
  if (l == 0 && t == 0 && r == 0 && b == 0) {
    scan(RECT{0, 0, w, h});
    return true;
  }
  // The part inside the margins is taken as solid without looking at its pixels; only the four
  // border strips are scanned. For 100 x 80 with margins of 10 it spans 10, 10 to 90, 70.
  HRGN inner = CreateRectRgn(l, t, w - r, h - b);
  CombineRgn(*region, *region, inner, RGN_OR);
  DeleteObject(inner);
  // The limits keep a margin larger than the picture from reading past its rows. A margin of 0
  // gives an empty strip, which scan skips, and corners covered by two strips do no harm because
  // the parts are joined with OR.
  scan(RECT{0, 0, std::min<LONG>(l, w), h});
  scan(RECT{std::max<LONG>(w - r, 0), 0, w, h});
  scan(RECT{0, 0, w, std::min<LONG>(t, h)});
  scan(RECT{0, std::max<LONG>(h - b, 0), w, h});
  return true;
}

}  // namespace rx
