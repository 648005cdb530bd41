// Regions: sets of pixels kept as Qt regions (unions of rectangles).
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>

#include "platform/ui/gdi/gdi_internal.h"
#include "platform/ui/gdi/surface.h"

using namespace rx::ui::gdi::detail;

namespace {
// Accepts corners in either order and treats right and bottom as exclusive: (10, 20, 5, 8) becomes
// x 5, y 8, width 5, height 12. Equal edges give an empty rectangle.
QRect NormalRect(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}

HRGN NewRegion(const QRegion& r) {
  auto* rec = new Region;
  rec->region = r;
  return static_cast<HRGN>(NewHandle(Kind::Region, rec));
}

// Emptiness is tested first, because an empty region has no rectangles and would otherwise count
// as complex.
int TypeOf(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QPolygon ToPolygon(const POINT* pts, int count) {
  QPolygon poly(count);
  for (int i = 0; i < count; ++i) poly.setPoint(i, pts[i].x, pts[i].y);
  return poly;
}
}  // namespace

namespace rx::ui::gdi {
// An invalid handle yields an empty region, which the caller can't tell from a valid handle whose
// region is empty.
QRegion RegionToQRegion(HRGN rgn) {
  Region* r = GetRegion(AsObj(rgn));
  return r ? r->region : QRegion();
}
HRGN RegionFromQRegion(const QRegion& region) { return NewRegion(region); }
}  // namespace rx::ui::gdi

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(QRegion(NormalRect(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  const QRect rect = NormalRect(left, top, right, bottom);
  if (rect.isEmpty()) return NewRegion(QRegion());
  // The corner ellipse is given by its full width and height; it is clamped to the rectangle here
  // and halved into radii below.
  width = std::min(std::abs(width), rect.width());
  height = std::min(std::abs(height), rect.height());
  // Corners under two pixels across round nothing off, so the region stays a plain rectangle.
  if (width < 2 || height < 2) return NewRegion(QRegion(rect));
  QPainterPath path;
  path.addRoundedRect(QRectF(rect), width / 2.0, height / 2.0);
  return NewRegion(QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  const QRect rect = NormalRect(left, top, right, bottom);
  if (rect.isEmpty()) return NewRegion(QRegion());
  return NewRegion(QRegion(rect, QRegion::Ellipse));
}

HRGN CreateEllipticRgnIndirect(const RECT* r) {
  return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  if (!pts || count < 0 || (fillMode != WINDING && fillMode != ALTERNATE)) return nullptr;
  // Fewer than three points enclose no area: the result is a valid empty region, not a failure.
  if (count < 3) return NewRegion(QRegion());
  return NewRegion(QRegion(ToPolygon(pts, count),
                           fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const int* counts, int polygons, int fillMode) {
  if (!pts || !counts || polygons < 0 || (fillMode != WINDING && fillMode != ALTERNATE))
    return nullptr;
  // Polygons that overlap add up under the winding rule and cancel under the
  // alternate rule.
  QRegion result;
  const POINT* p = pts;
  for (int i = 0; i < polygons; ++i) {
    // Leaving here leaks nothing, as the handle is made only after the loop.
    if (counts[i] < 0) return nullptr;
    if (counts[i] >= 3) {
      const QRegion one(ToPolygon(p, counts[i]),
                        fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
      // Two overlapping squares merge into one shape under WINDING; under ALTERNATE their overlap
      // becomes a hole.
      result = fillMode == WINDING ? result.united(one) : result.xored(one);
    }
    // Skipped polygons still use up their points: with counts {2, 4} the second polygon starts at
    // pts[2].
    p += counts[i];
  }
  return NewRegion(result);
}

// dst must be an existing region, whose contents are replaced. It may also be a or b, since each
// result is computed in full before it is assigned.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  Region* d = GetRegion(AsObj(dst));
  Region* ra = GetRegion(AsObj(a));
  if (!d || !ra) return RGN_ERROR;
  // A copy ignores b, so this is handled before b is looked up and b may be null.
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return TypeOf(d->region);
  }
  Region* rb = GetRegion(AsObj(b));
  if (!rb) return RGN_ERROR;
  switch (mode) {
    case RGN_AND: d->region = ra->region.intersected(rb->region); break;
    case RGN_OR: d->region = ra->region.united(rb->region); break;
    case RGN_XOR: d->region = ra->region.xored(rb->region); break;
    case RGN_DIFF: d->region = ra->region.subtracted(rb->region); break;
    // An unknown mode leaves dst as it was.
    default: return RGN_ERROR;
  }
  return TypeOf(d->region);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Region* r = GetRegion(AsObj(rgn));
  if (!r) return RGN_ERROR;
  r->region.translate(dx, dy);
  return TypeOf(r->region);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region* r = GetRegion(AsObj(rgn));
  return r && r->region.contains(QPoint(x, y));
}

// The rectangle may be given with its edges swapped; one without area touches nothing, even inside
// the region.
BOOL RectInRegion(HRGN rgn, const RECT* rect) {
  Region* r = GetRegion(AsObj(rgn));
  if (!r || !rect) return FALSE;
  const QRect q = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
  return !q.isEmpty() && r->region.intersects(q);
}

int GetRgnBox(HRGN rgn, RECT* out) {
  Region* r = GetRegion(AsObj(rgn));
  if (!r || !out) return RGN_ERROR;
  // QRect's own right() and bottom() are inclusive, so the exclusive edges are built from position
  // plus size: columns 10 to 19 give left 10, right 20.
  const QRect b = r->region.boundingRect();
  if (r->region.isEmpty()) {
    *out = RECT{0, 0, 0, 0};
  } else {
    *out = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  }
  return TypeOf(r->region);
}

// Compares the areas covered, not the handles, so two separate regions of the same shape are
// equal. An invalid handle equals nothing, not even itself.
BOOL EqualRgn(HRGN a, HRGN b) {
  Region* ra = GetRegion(AsObj(a));
  Region* rb = GetRegion(AsObj(b));
  return ra && rb && ra->region == rb->region;
}

// Replaces the area under an existing handle, so the handle stays valid wherever it is held. A
// rectangle without area empties the region and still succeeds.
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  Region* r = GetRegion(AsObj(rgn));
  if (!r) return FALSE;
  r->region = QRegion(NormalRect(left, top, right, bottom));
  return TRUE;
}
