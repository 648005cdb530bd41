// Lines, shapes, fills and single pixels.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/gdi/gdi_internal.h"
#include "platform/ui/win/winapi.h"

using namespace rx::ui::gdi::detail;

namespace {

// The defaults describe no pen at all, so callers test `null` before they use the style, width or
// colour.
struct PenInfo {
  bool null = true;
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

// A pen that can't be resolved and a PS_NULL pen both come back as `null`, so drawing code needs a
// single test for "no outline".
PenInfo PenOf(Dc* d) {
  PenInfo p;
  const Pen* pen = GetPen(AsObj(d->st.pen));
  if (!pen || pen->style == PS_NULL) return p;
  p.null = false;
  p.style = pen->style;
  p.width = pen->width;
  // A DC pen carries no colour of its own here: it takes the DC's current one at drawing time,
  // while other pens go through ResolveColour.
  p.color = pen->dcPen ? d->st.dcPen : ResolveColour(d->st, pen->color);
  return p;
}

// On/off run lengths of the styled cosmetic pens.
const std::vector<int>& DashPattern(int style) {
  // The empty pattern sums to zero, which ThinLine takes as a solid line. PS_SOLID and
  // PS_INSIDEFRAME both end up here.
  static const std::vector<int> none;
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  static const std::vector<int> alternate{1, 1};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    case PS_ALTERNATE: return alternate;
    default: return none;
  }
}

// Where a line's pixels go: the image's rows taken once, and the clip as a
// plain rectangle when it is one (the common case), so a pixel costs a
// compare instead of a region search and a row look-up.
class PixelWriter {
 public:
  // The target is held by reference and the row pointer is fetched once, so the writer must not
  // outlive the target, and the image must keep its buffer meanwhile. An empty clip has no
  // rectangles, so `simple_` is false and the region test rejects the points.
  explicit PixelWriter(const Target& t)
      : t_(t), bits_(t.img->bits()), stride_(t.img->bytesPerLine()), simple_(t.clip.rectCount() == 1),
        box_(t.clip.boundingRect()) {}
  void Put(int x, int y, uint32_t rgb, int rop2) {
    if (simple_ ? !box_.contains(x, y) : !t_.clip.contains(QPoint(x, y))) return;
    // The stride is in bytes, so the row is found on the byte pointer before the cast. Widening y
    // first keeps the product out of int range limits.
    auto* px = reinterpret_cast<uint32_t*>(bits_ + qsizetype(y) * stride_) + x;
    // A plain copy needs no look at the old pixel; other modes combine the new colour with what is
    // there.
    uint32_t v = rop2 == R2_COPYPEN ? rgb & 0xFFFFFFu : Rop2(rop2, rgb, *px);
    if (t_.mono) v = ToMono(v);
    *px = (*px & 0xFF000000u) | v;
  }
  // Whether the point lies in a rectangular clip.
  [[nodiscard]] bool Holds(QPoint p) const { return simple_ && box_.contains(p); }
  // There is no bounds or clip test here. The caller must have shown with Holds that the point is
  // inside.
  [[nodiscard]] uint32_t* At(int x, int y) const {
    return reinterpret_cast<uint32_t*>(bits_ + qsizetype(y) * stride_) + x;
  }

 private:
  const Target& t_;
  uchar* bits_;
  qsizetype stride_;
  bool simple_;
  QRect box_;
};

// A one-pixel line from a to b in surface coordinates, b itself left out.
// `phase` carries the dash pattern from one segment to the next.
void ThinLine(const Target& t, Dc* d, const PenInfo& pen, QPoint a, QPoint b, int* phase) {
  const std::vector<int>& pattern = DashPattern(pen.style);
  int total = 0;
  for (int n : pattern) total += n;
  int x = a.x(), y = a.y();
  // dy is kept negative so that both step tests below can compare the same doubled error against
  // dy and dx.
  const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
  const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
  int err = dx + dy;
  const uint32_t on = ToRgb32(pen.color);
  const uint32_t off = ToRgb32(d->st.bk);
  const bool opaqueGaps = d->st.bkMode == OPAQUE;
  PixelWriter out(t);
  // Testing the two ends is enough, because x and y move steadily from a to b and so can't leave a
  // rectangle that holds both. Dashes and other raster modes need the general loop.
  if (total == 0 && d->st.rop2 == R2_COPYPEN && out.Holds(a) && out.Holds(b)) {
    // A solid line inside a rectangular clip (a curve's polyline): the same
    // pixels without a clip test each.
    const uint32_t v = t.mono ? ToMono(on) : on;
    while (x != b.x() || y != b.y()) {
      uint32_t* px = out.At(x, y);
      *px = (*px & 0xFF000000u) | v;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
    return;
  }
  while (x != b.x() || y != b.y()) {
    bool draw = true;
    if (total) {
      // Finds the run that holds the current position. With {18, 6} and a phase of 20, the 18 is
      // taken off, 2 is left in run 1, and odd runs are gaps. The patterns have an even number of
      // runs, so this still holds after wrapping round.
      int pos = *phase % total, i = 0;
      while (pos >= pattern[static_cast<size_t>(i)]) {
        pos -= pattern[static_cast<size_t>(i)];
        ++i;
      }
      draw = (i % 2) == 0;
      // The phase moves on for gaps and clipped pixels too, so the dashes stay in place when just
      // part of a line is repainted.
      ++*phase;
    }
    // In OPAQUE mode the gaps are painted in the background colour with the same raster mode;
    // otherwise they leave the surface as it was.
    if (draw) out.Put(x, y, on, d->st.rop2);
    else if (opaqueGaps) out.Put(x, y, off, d->st.rop2);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Renders a path into a mask: filled, or stroked with a pen of `width`.
// The pixels of `area` that the path covers, filled or stroked with a pen
// of `width`, aliased, as a mask.
QImage PathMask(const QPainterPath& path, bool fill, int width, const QRect& area) {
  QImage mask = NewMask(area.width(), area.height());
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing, false);
  // Moves the corner of `area` to the mask's origin; callers must place the mask back at that
  // corner.
  p.translate(-area.topLeft());
  if (fill) {
    p.fillPath(path, Qt::white);
  } else {
    QPen pen(Qt::white);
    // Qt treats width 0 as a cosmetic pen, one pixel wide whatever the transformation.
    pen.setWidth(width <= 1 ? 0 : width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.strokePath(path, pen);
  }
  p.end();
  return mask;
}

// `width` matters for strokes; fills pass 0. The path must already be in surface coordinates.
void PaintPath(const Target& t, const QPainterPath& path, bool fill, int width, Qt::FillRule rule,
               const BrushPaint& paint, int rop2) {
  // A stroke reaches half its width beyond the path, so growing the box by the width plus one
  // leaves room for it and for rounding. A width of 5 adds 6 pixels on each side.
  const QRect box = path.boundingRect().toAlignedRect().adjusted(-width - 1, -width - 1,
                                                                width + 1, width + 1);
  // Cutting the box to the clip's bounds keeps the mask small when a large shape is mostly out of
  // view.
  const QRect area = box.intersected(t.clip.boundingRect());
  if (area.isEmpty()) return;
  // The fill rule belongs to the path, and the caller's path is const, so it is set on a copy.
  QPainterPath copy = path;
  copy.setFillRule(rule);
  ApplyMask(t, PathMask(copy, fill, width, area), area.topLeft(), paint, rop2);
}

QPainterPath PolyPath(const QPoint* pts, int n, bool close) {
  QPainterPath path;
  if (n <= 0) return path;
  path.moveTo(pts[0]);
  for (int i = 1; i < n; ++i) path.lineTo(pts[i]);
  if (close) path.closeSubpath();
  return path;
}

// Draws the outline through the points with the DC's pen.
void Outline(const Target& t, Dc* d, const PenInfo& pen, const std::vector<QPoint>& pts,
             bool close) {
  if (pen.null || pts.size() < 2) return;
  // Thin pens go through ThinLine, which handles dashes. Wider pens are stroked as one path in a
  // solid colour, so their style has no effect here.
  if (pen.width <= 1) {
    int phase = 0;
    // Segments leave out their end point, so a shared corner is drawn once, by the segment that
    // starts there. With an inverting raster mode a second visit would undo the first. The last
    // point of an open thin outline stays undrawn.
    for (size_t i = 0; i + 1 < pts.size(); ++i) ThinLine(t, d, pen, pts[i], pts[i + 1], &phase);
    if (close) ThinLine(t, d, pen, pts.back(), pts.front(), &phase);
    return;
  }
  PaintPath(t, PolyPath(pts.data(), static_cast<int>(pts.size()), close), false, pen.width,
            Qt::WindingFill, SolidPaint(pen.color), d->st.rop2);
}

// A brush given as a system colour index plus one, as window classes and
// callers of FillRect do, stands for that colour's shared brush.
HBRUSH ResolveBrush(HBRUSH brush) {
  const auto v = reinterpret_cast<uintptr_t>(brush);
  // A value of 6 means index 5. Values from 1 to 31 are taken as indexes, and null or larger
  // values pass through as handles.
  if (v >= 1 && v <= 31) return GetSysColorBrush(static_cast<int>(v) - 1);
  return brush;
}

// Accepts corners in either order. Right and bottom are exclusive, so x from 10 to 4 gives left 4
// and width 6.
QRect NormRect(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}

}  // namespace

// The position is stored in the DC's own coordinates; the surface offset is added at drawing time.
// The old position is copied out before it is replaced.
BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  Dc* d = GetDc(dc);
  if (!d) return FALSE;
  if (old) *old = d->st.cur;
  d->st.cur = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* p) {
  Dc* d = GetDc(dc);
  if (!d || !p) return FALSE;
  *p = d->st.cur;
  return TRUE;
}

// The position moves even when there is no valid target to draw on, so a chain of calls stays
// consistent. A thin line leaves its end point to the next LineTo, which starts there.
BOOL LineTo(HDC dc, int x, int y) {
  Dc* d = GetDc(dc);
  if (!d) return FALSE;
  Target t = Begin(dc);
  if (t.valid()) {
    const PenInfo pen = PenOf(d);
    std::vector<QPoint> pts{QPoint(d->st.cur.x, d->st.cur.y) + t.offset, QPoint(x, y) + t.offset};
    Outline(t, d, pen, pts, false);
    Finish(t);
  }
  d->st.cur = POINT{x, y};
  return TRUE;
}

// Draws from the points alone: the current position is neither read nor moved.
BOOL Polyline(HDC dc, const POINT* pts, int count) {
  Dc* d = GetDc(dc);
  if (!d || !pts || count < 2) return FALSE;
  Target t = Begin(dc);
  if (t.valid()) {
    std::vector<QPoint> q;
    for (int i = 0; i < count; ++i) q.emplace_back(QPoint(pts[i].x, pts[i].y) + t.offset);
    Outline(t, d, PenOf(d), q, false);
    Finish(t);
  }
  return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* pts, int count) {
  Dc* d = GetDc(dc);
  if (!d || !pts || count < 1) return FALSE;
  // Putting the current position first turns the call into a plain Polyline, so even a single
  // given point makes a line.
  std::vector<POINT> all{d->st.cur};
  all.insert(all.end(), pts, pts + count);
  Polyline(dc, all.data(), static_cast<int>(all.size()));
  d->st.cur = pts[count - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC dc, const POINT* pts, const DWORD* counts, DWORD polylines) {
  if (!GetDc(dc) || !pts || !counts) return FALSE;
  const POINT* p = pts;
  for (DWORD i = 0; i < polylines; ++i) {
    if (counts[i] >= 2) Polyline(dc, p, static_cast<int>(counts[i]));
    // The pointer moves on for skipped lines as well; otherwise later polylines would start at the
    // wrong point.
    p += counts[i];
  }
  return TRUE;
}

// The polygons are gathered into a single path before filling, so the fill rule works across them.
// With OddEvenFill, a square inside another leaves a hole.
BOOL PolyPolygon(HDC dc, const POINT* pts, const int* counts, int polygons) {
  Dc* d = GetDc(dc);
  if (!d || !pts || !counts || polygons < 1) return FALSE;
  Target t = Begin(dc);
  if (t.valid()) {
    QPainterPath path;
    const POINT* p = pts;
    std::vector<std::vector<QPoint>> outlines;
    for (int i = 0; i < polygons; ++i) {
      // A negative count gives no way to find the next polygon, so reading stops there. Those
      // already gathered are still drawn.
      if (counts[i] < 0) break;
      std::vector<QPoint> q;
      for (int k = 0; k < counts[i]; ++k) q.emplace_back(QPoint(p[k].x, p[k].y) + t.offset);
      if (q.size() >= 2) {
        // Fill to the pixel centres the outline passes through.
        QPainterPath one = PolyPath(q.data(), static_cast<int>(q.size()), true);
        path.addPath(one.translated(0.5, 0.5));
        outlines.push_back(q);
      }
      p += counts[i];
    }
    const Qt::FillRule rule = d->st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    PaintPath(t, path, true, 0, rule, MakeBrushPaint(t, d->st.brush), d->st.rop2);
    const PenInfo pen = PenOf(d);
    // Outlines come after the fill so that the brush doesn't cover them. The outlines use the
    // whole-pixel points, without the half-pixel shift given to the fill.
    for (const auto& q : outlines) Outline(t, d, pen, q, true);
    Finish(t);
  }
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* pts, int count) {
  if (count < 2) return FALSE;
  return PolyPolygon(dc, pts, &count, 1);
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  Dc* d = GetDc(dc);
  if (!d) return FALSE;
  Target t = Begin(dc);
  if (!t.valid()) return TRUE;
  const QRect r = NormRect(left, top, right, bottom).translated(t.offset);
  const PenInfo pen = PenOf(d);
  if (pen.null) {
    // Without a pen the interface fills one pixel less on the right and bottom.
    ApplyRegion(t, QRegion(r.adjusted(0, 0, -1, -1)), MakeBrushPaint(t, d->st.brush), d->st.rop2);
  } else {
    const int w = pen.width;
    QRect outer = r;
    // A wide pen is centred on the edge, except for PS_INSIDEFRAME, which keeps it within the
    // bounds. With width 4 the rectangle grows by 2 on the left and top and by 1 on the right and
    // bottom.
    if (w > 1 && pen.style != PS_INSIDEFRAME)
      outer = r.adjusted(-(w / 2), -(w / 2), (w - 1) / 2, (w - 1) / 2);
    // A 10 by 10 rectangle with a pen of 3 has an outer size of 12 and an inner size of 6. If the
    // pen leaves no room, the inner region is empty and the border covers everything.
    const QRect inner = outer.adjusted(w, w, -w, -w);
    ApplyRegion(t, QRegion(inner), MakeBrushPaint(t, d->st.brush), d->st.rop2);
    // Thin dashed pens need the pixel walk of ThinLine to get their pattern, so the corners are
    // given as inclusive pixels. Other pens paint the ring between `outer` and `inner`, which
    // doesn't overlap the fill, so no pixel goes through the raster mode twice.
    if (w <= 1 && pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME) {
      const int l = r.left(), tp = r.top(), rr = r.left() + r.width() - 1,
                b = r.top() + r.height() - 1;
      std::vector<QPoint> pts{{l, tp}, {rr, tp}, {rr, b}, {l, b}};
      Outline(t, d, pen, pts, true);
    } else {
      ApplyRegion(t, QRegion(outer).subtracted(QRegion(inner)), SolidPaint(pen.color), d->st.rop2);
    }
  }
  Finish(t);
  return TRUE;
}

namespace {
// Fills and outlines a closed path given in pixel-edge coordinates, the
// outline one pixel inside the bounds as the interface draws it.
BOOL Shape(HDC dc, const QPainterPath& fillPath, const QPainterPath& outline) {
  Dc* d = GetDc(dc);
  if (!d) return FALSE;
  Target t = Begin(dc);
  if (!t.valid()) return TRUE;
  PaintPath(t, fillPath.translated(t.offset), true, 0, Qt::WindingFill,
            MakeBrushPaint(t, d->st.brush), d->st.rop2);
  const PenInfo pen = PenOf(d);
  if (!pen.null)
    PaintPath(t, outline.translated(t.offset), false, pen.width, Qt::WindingFill,
              SolidPaint(pen.color), d->st.rop2);
  Finish(t);
  return TRUE;
}

// Gives degrees counter-clockwise from the right, as QPainterPath's arcs expect. Screen y grows
// downwards, hence the sign change: a point straight above the centre gives 90.
double AngleOf(const QRectF& r, double x, double y) {
  const QPointF c = r.center();
  return std::atan2(-(y - c.y()), x - c.x()) * 180.0 / M_PI;
}

enum class ArcKind { Arc, Pie, Chord };

BOOL ArcShape(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
  const QRect box = NormRect(l, t, r, b);
  // An empty box counts as success without drawing, provided that the DC is valid.
  if (box.isEmpty()) return GetDc(dc) ? TRUE : FALSE;
  // Half a pixel is taken off each side so the curve runs through pixel centres. A box from 0 to
  // 10 gives a curve from 0.5 to 9.5.
  const QRectF edge(box.left() + 0.5, box.top() + 0.5, box.width() - 1.0, box.height() - 1.0);
  const double a0 = AngleOf(edge, xs, ys);
  // A start at 90 and an end at 0 give -90, which becomes a sweep of 270. The difference can be as
  // low as -360, which takes two rounds to become positive.
  double sweep = AngleOf(edge, xe, ye) - a0;
  while (sweep <= 0) sweep += 360.0;  // counter-clockwise, a full turn when equal
  QPainterPath path;
  if (kind == ArcKind::Pie) {
    // Starting at the centre makes arcTo add the first radius, and closing the path adds the
    // second.
    path.moveTo(edge.center());
    path.arcTo(edge, a0, sweep);
    path.closeSubpath();
  } else {
    // Starts on the curve itself; otherwise arcTo would join the path's origin to the arc with a
    // line.
    path.arcMoveTo(edge, a0);
    path.arcTo(edge, a0, sweep);
    if (kind == ArcKind::Chord) path.closeSubpath();
  }
  // An arc is open and has no inside, so it is stroked without touching the brush. Pies and chords
  // are filled and outlined by Shape.
  if (kind == ArcKind::Arc) {
    Dc* d = GetDc(dc);
    if (!d) return FALSE;
    Target tg = Begin(dc);
    const PenInfo pen = PenOf(d);
    if (tg.valid() && !pen.null)
      PaintPath(tg, path.translated(tg.offset), false, pen.width, Qt::WindingFill,
                SolidPaint(pen.color), d->st.rop2);
    Finish(tg);
    return TRUE;
  }
  return Shape(dc, path, path);
}
}  // namespace

namespace {
// The inside and the outline of an ellipse as masks, made once per size and
// pen width: shifted by whole pixels an ellipse covers the same pixels, and
// a dialog's radio buttons draw the same few again and again.
struct EllipseMasks {
  QSize size;
  int penWidth = 0;
  QImage inside, outline;
  QPoint insideAt, outlineAt;  // the masks' corners from the ellipse's corner
};

// The whole mask of `path` as PaintPath makes it, with its corner.
void MaskOf(const QPainterPath& path, bool fill, int width, QImage* mask, QPoint* at) {
  const QRect box = path.boundingRect().toAlignedRect().adjusted(-width - 1, -width - 1, width + 1, width + 1);
  *mask = PathMask(path, fill, width, box);
  *at = box.topLeft();
}

// The masks hold coverage but no colour, so size and pen width are enough as the key. The returned
// reference lasts until the next call on the same thread, which may grow the vector or overwrite
// the entry.
const EllipseMasks& MasksOfEllipse(QSize size, int penWidth) {
  // Per thread: memory DCs are drawn on other threads too.
  thread_local std::vector<EllipseMasks> cache;
  // The slot to replace next once the cache is full. Entries are replaced in turn, in the order
  // they were made, however recently they were used.
  thread_local size_t next = 0;
  constexpr size_t kKept = 16;
  for (const EllipseMasks& m : cache)
    if (m.size == size && m.penWidth == penWidth) return m;
  EllipseMasks m;
  m.size = size;
  m.penWidth = penWidth;
  QPainterPath inside, outline;
  inside.addEllipse(QRectF(0, 0, size.width(), size.height()));
  inside.setFillRule(Qt::WindingFill);
  outline.addEllipse(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
  outline.setFillRule(Qt::WindingFill);
  MaskOf(inside, true, 0, &m.inside, &m.insideAt);
  MaskOf(outline, false, penWidth, &m.outline, &m.outlineAt);
  if (cache.size() < kKept) {
    cache.push_back(std::move(m));
    return cache.back();
  }
  cache[next] = std::move(m);
  const EllipseMasks& made = cache[next];
  next = (next + 1) % kKept;
  return made;
}
}  // namespace

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  const QRect r = NormRect(left, top, right, bottom);
  Dc* d = GetDc(dc);
  if (!d) return FALSE;
  Target t = Begin(dc);
  if (!t.valid()) return TRUE;
  const PenInfo pen = PenOf(d);
  // Without a pen, width 0 serves as the key and the outline mask is left unused below.
  const EllipseMasks& m = MasksOfEllipse(r.size(), pen.null ? 0 : pen.width);
  // Mask corners are relative to the ellipse's own corner and can be negative, since the masks
  // have a margin.
  const QPoint corner = r.topLeft() + t.offset;
  ApplyMask(t, m.inside, corner + m.insideAt, MakeBrushPaint(t, d->st.brush), d->st.rop2);
  if (!pen.null) ApplyMask(t, m.outline, corner + m.outlineAt, SolidPaint(pen.color), d->st.rop2);
  Finish(t);
  return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  const QRect r = NormRect(left, top, right, bottom);
  // The corner ellipse is limited to the rectangle's size and then halved to a radius. A width of
  // 30 on a rectangle 20 wide gives 10.
  const double rx = std::min(std::abs(width), r.width()) / 2.0;
  const double ry = std::min(std::abs(height), r.height()) / 2.0;
  QPainterPath fill, outline;
  fill.addRoundedRect(QRectF(r), rx, ry);
  outline.addRoundedRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1.0, r.height() - 1.0),
                         rx, ry);
  return Shape(dc, fill, outline);
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}
BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

// Writes directly, without the DC's raster mode, and returns the colour really stored, which on a
// mono target can differ from the one asked for. Points outside the clip give CLR_INVALID.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c) {
  Target t = Begin(dc);
  if (!t.img) return CLR_INVALID;
  const QPoint p = QPoint(x, y) + t.offset;
  if (!t.clip.contains(p)) return CLR_INVALID;
  auto* px = reinterpret_cast<uint32_t*>(t.img->scanLine(p.y())) + p.x();
  uint32_t v = ToRgb32(c);
  if (t.mono) v = ToMono(v);
  *px = (*px & 0xFF000000u) | v;
  Finish(t);
  return FromRgb32(v);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF c) { return SetPixel(dc, x, y, c) != CLR_INVALID; }

// Subject to the clip like SetPixel. It reads through constScanLine, so a shared image isn't
// detached.
COLORREF GetPixel(HDC dc, int x, int y) {
  Target t = Begin(dc);
  if (!t.img) return CLR_INVALID;
  const QPoint p = QPoint(x, y) + t.offset;
  if (!t.clip.contains(p)) return CLR_INVALID;
  return FromRgb32(reinterpret_cast<const uint32_t*>(t.img->constScanLine(p.y()))[p.x()]);
}

// Unlike Rectangle, this doesn't swap reversed sides: such a rectangle is empty, so nothing is
// painted and the call still returns 1. The brush is copied whatever the DC's raster mode.
int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  brush = ResolveBrush(brush);
  if (!r || !GetBrush(AsObj(brush))) return 0;
  Target t = Begin(dc);
  if (!t.img) return 0;
  const QRect q = QRect(r->left, r->top, r->right - r->left, r->bottom - r->top).translated(t.offset);
  if (!q.isEmpty()) ApplyRegion(t, QRegion(q), MakeBrushPaint(t, brush), R2_COPYPEN);
  Finish(t);
  return 1;
}

int FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
  brush = ResolveBrush(brush);
  if (!r || !GetBrush(AsObj(brush))) return 0;
  Target t = Begin(dc);
  if (!t.img) return 0;
  const QRect q = QRect(r->left, r->top, r->right - r->left, r->bottom - r->top).translated(t.offset);
  if (!q.isEmpty()) {
    // The frame is one pixel wide and lies inside the rectangle. If a side is 2 pixels or less,
    // the inner part is empty and the whole rectangle is painted.
    const QRegion frame = QRegion(q).subtracted(QRegion(q.adjusted(1, 1, -1, -1)));
    ApplyRegion(t, frame, MakeBrushPaint(t, brush), R2_COPYPEN);
  }
  Finish(t);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* r) {
  if (!r) return FALSE;
  Target t = Begin(dc);
  if (!t.img) return FALSE;
  const QRect q = QRect(r->left, r->top, r->right - r->left, r->bottom - r->top).translated(t.offset);
  // R2_NOT looks at the surface alone, so the paint's colour has no effect. A second call with the
  // same rectangle restores the pixels.
  if (!q.isEmpty()) ApplyRegion(t, QRegion(q), SolidPaint(0), R2_NOT);
  Finish(t);
  return TRUE;
}

namespace {
BOOL RegionOp(HDC dc, HRGN rgn, HBRUSH brush, int rop2, bool useDcBrush) {
  Region* region = GetRegion(AsObj(rgn));
  Dc* d = GetDc(dc);
  if (!region || !d) return FALSE;
  Target t = Begin(dc);
  if (!t.img) return FALSE;
  // The brush handle is read just for fills that don't use the DC's brush, so PaintRgn and
  // InvertRgn can pass null.
  const BrushPaint paint =
      rop2 == R2_NOT ? SolidPaint(0) : MakeBrushPaint(t, useDcBrush ? d->st.brush : brush);
  ApplyRegion(t, region->region.translated(t.offset), paint, rop2);
  Finish(t);
  return TRUE;
}
}  // namespace

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  brush = ResolveBrush(brush);
  if (!GetBrush(AsObj(brush))) return FALSE;
  return RegionOp(dc, rgn, brush, R2_COPYPEN, false);
}
BOOL PaintRgn(HDC dc, HRGN rgn) { return RegionOp(dc, rgn, nullptr, R2_COPYPEN, true); }
BOOL InvertRgn(HDC dc, HRGN rgn) { return RegionOp(dc, rgn, nullptr, R2_NOT, false); }

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height) {
  Region* region = GetRegion(AsObj(rgn));
  if (!region || !GetBrush(AsObj(brush)) || width < 1 || height < 1) return FALSE;
  Target t = Begin(dc);
  if (!t.img) return FALSE;
  const QRegion& r = region->region;
  // What stays inside when the region is shrunk by the frame's width and height.
  const QRegion core = r.intersected(r.translated(width, 0))
                           .intersected(r.translated(-width, 0))
                           .intersected(r.translated(0, height))
                           .intersected(r.translated(0, -height));
  // For a 10 by 10 square with width and height 2, `core` is the middle 6 by 6. The region is
  // shifted to surface coordinates after the subtraction, since both sides share the region's own
  // coordinates.
  ApplyRegion(t, r.subtracted(core).translated(t.offset), MakeBrushPaint(t, brush), R2_COPYPEN);
  Finish(t);
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* r) {
  if (!r) return FALSE;
  Target t = Begin(dc);
  if (!t.img) return FALSE;
  const QRect q = QRect(r->left, r->top, r->right - r->left, r->bottom - r->top).translated(t.offset);
  if (q.width() > 0 && q.height() > 0) {
    // Every other pixel of the border inverted: drawing it again removes it.
    const QRegion frame = QRegion(q).subtracted(QRegion(q.adjusted(1, 1, -1, -1)));
    // The rectangles of a region don't overlap, so no pixel is flipped twice. Intersecting with
    // the clip first lets the loop write to the rows directly. The pattern counts from the
    // rectangle's corner, so partial repaints under different clips fit together.
    for (const QRect& rect : frame.intersected(t.clip)) {
      for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(t.img->scanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
          if (((x - q.left()) + (y - q.top())) % 2 == 0) row[x] ^= 0x00FFFFFFu;
      }
    }
  }
  Finish(t);
  return TRUE;
}

// Draws up to two one-pixel rings, the outer first, then fills what is left if BF_MIDDLE is set.
// With both rings and all four sides, (0,0,20,20) shrinks to (2,2,18,18).
BOOL DrawEdge(HDC dc, RECT* rc, UINT edge, UINT flags) {
  if (!rc || !GetDc(dc)) return FALSE;
  const COLORREF kHilight = GetSysColor(COLOR_3DHILIGHT), kLight = GetSysColor(COLOR_3DLIGHT),
                 kShadow = GetSysColor(COLOR_3DSHADOW), kDkShadow = GetSysColor(COLOR_3DDKSHADOW),
                 kFace = GetSysColor(COLOR_3DFACE), kFrame = GetSysColor(COLOR_WINDOWFRAME),
                 kWindow = GetSysColor(COLOR_WINDOW);
  RECT r = *rc;
  // Left and top take `tl`, right and bottom `br`. The latter are painted later, so they win the
  // top-right and bottom-left corners.
  auto line = [&](const RECT& box, COLORREF tl, COLORREF br) {
    HBRUSH b1 = CreateSolidBrush(tl), b2 = CreateSolidBrush(br);
    if (flags & BF_LEFT) {
      RECT s{box.left, box.top, box.left + 1, box.bottom};
      FillRect(dc, &s, b1);
    }
    if (flags & BF_TOP) {
      RECT s{box.left, box.top, box.right, box.top + 1};
      FillRect(dc, &s, b1);
    }
    if (flags & BF_RIGHT) {
      RECT s{box.right - 1, box.top, box.right, box.bottom};
      FillRect(dc, &s, b2);
    }
    if (flags & BF_BOTTOM) {
      RECT s{box.left, box.bottom - 1, box.right, box.bottom};
      FillRect(dc, &s, b2);
    }
    DeleteObject(b1);
    DeleteObject(b2);
  };
  // Moves in just the sides that are drawn, so where a side is left out the inner ring and the
  // middle reach the original edge.
  auto shrink = [&](RECT& box) {
    if (flags & BF_LEFT) ++box.left;
    if (flags & BF_TOP) ++box.top;
    if (flags & BF_RIGHT) --box.right;
    if (flags & BF_BOTTOM) --box.bottom;
  };
  const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (outer) {
    COLORREF tl, br;
    // BF_MONO goes before BF_FLAT, and both go before the raised or sunken choice. BF_SOFT changes
    // just the raised colours.
    if (flags & BF_MONO) tl = br = kFrame;
    else if (flags & BF_FLAT) tl = br = kShadow;
    else if (outer & BDR_RAISEDOUTER) {
      tl = (flags & BF_SOFT) ? kHilight : kLight;
      br = kDkShadow;
    } else {
      tl = kShadow;
      br = kHilight;
    }
    line(r, tl, br);
    shrink(r);
  }
  if (inner) {
    COLORREF tl, br;
    if (flags & BF_MONO) tl = br = kWindow;
    else if (flags & BF_FLAT) tl = br = kFace;
    else if (inner & BDR_RAISEDINNER) {
      tl = (flags & BF_SOFT) ? kLight : kHilight;
      br = kShadow;
    } else {
      tl = kDkShadow;
      br = kLight;
    }
    line(r, tl, br);
    shrink(r);
  }
  if (flags & BF_MIDDLE) {
    HBRUSH face = CreateSolidBrush((flags & BF_MONO) ? kWindow : kFace);
    FillRect(dc, &r, face);
    DeleteObject(face);
  }
  // The caller gets back the area inside the rings, whether or not the middle was filled.
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}
