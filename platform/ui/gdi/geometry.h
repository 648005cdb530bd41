/*
 * Adds constructors, operators and rectangle arithmetic to the plain POINT, SIZE and RECT structs
 * without adding any data, so the classes can be used wherever the structs are expected. Most
 * operators of the rectangle class forward to its named members, and the set operations build on
 * one another: subtraction first intersects, and each of them tests its result for emptiness. An
 * empty result is normalised to all zeros and reported as false. The free functions at the end add
 * null checks to the same arithmetic, for callers that hold bare struct pointers. Coordinates are
 * plain ints with no overflow checks, so sums and differences must stay in range.
 */
#pragma once
// Framework value classes over POINT, SIZE and RECT. A rectangle's right and
// bottom edges are exclusive; an empty rectangle has no width or no height.
#include <algorithm>

#include "platform/ui/wintypes.h"

// Declared ahead because some point operators return these types by value. Their bodies can only
// follow once the returned class is complete, which is why they are defined further down.
class CSize;
class CRect;

class CPoint : public POINT {
 public:
  constexpr CPoint() : POINT{0, 0} {}
  constexpr CPoint(int ix, int iy) : POINT{ix, iy} {}
  constexpr CPoint(const POINT& p) : POINT(p) {}  // NOLINT: framework conversion
  // Explicit, like the reverse conversion in CSize, so that an extent does not silently turn into
  // a position where an overload accepts either.
  constexpr explicit CPoint(const SIZE& s) : POINT{s.cx, s.cy} {}
  // A packed coordinate pair as carried in a message's LPARAM.
  constexpr explicit CPoint(LPARAM packed)
      : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}

  void Offset(int dx, int dy) { x += dx; y += dy; }
  void Offset(const POINT& p) { x += p.x; y += p.y; }
  void SetPoint(int ix, int iy) { x = ix; y = iy; }

  constexpr bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
  constexpr bool operator!=(const POINT& p) const { return !(*this == p); }
  CPoint& operator+=(const POINT& p) { x += p.x; y += p.y; return *this; }
  CPoint& operator-=(const POINT& p) { x -= p.x; y -= p.y; return *this; }
  CPoint& operator+=(const SIZE& s) { x += s.cx; y += s.cy; return *this; }
  CPoint& operator-=(const SIZE& s) { x -= s.cx; y -= s.cy; return *this; }
  constexpr CPoint operator-() const { return CPoint(-x, -y); }
  constexpr CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
  constexpr CPoint operator-(const SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
  constexpr CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
  // The distance between two points is an extent, so this yields a CSize, while subtracting a SIZE
  // yields another point. For example (12, 9) - (10, 4) gives the size (2, 5).
  inline CSize operator-(const POINT& p) const;
  // Adding a rectangle to a point gives that rectangle moved by the point. The matching minus
  // moves the rectangle by the negated point; it does not subtract the rectangle from anything.
  inline CRect operator+(const RECT& r) const;
  inline CRect operator-(const RECT& r) const;
};

class CSize : public SIZE {
 public:
  constexpr CSize() : SIZE{0, 0} {}
  constexpr CSize(int w, int h) : SIZE{w, h} {}
  constexpr CSize(const SIZE& s) : SIZE(s) {}  // NOLINT: framework conversion
  constexpr explicit CSize(const POINT& p) : SIZE{p.x, p.y} {}

  void SetSize(int w, int h) { cx = w; cy = h; }
  constexpr bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
  constexpr bool operator!=(const SIZE& s) const { return !(*this == s); }
  CSize& operator+=(const SIZE& s) { cx += s.cx; cy += s.cy; return *this; }
  CSize& operator-=(const SIZE& s) { cx -= s.cx; cy -= s.cy; return *this; }
  constexpr CSize operator-() const { return CSize(-cx, -cy); }
  constexpr CSize operator+(const SIZE& s) const { return CSize(cx + s.cx, cy + s.cy); }
  constexpr CSize operator-(const SIZE& s) const { return CSize(cx - s.cx, cy - s.cy); }
  constexpr CPoint operator+(const POINT& p) const { return CPoint(cx + p.x, cy + p.y); }
  constexpr CPoint operator-(const POINT& p) const { return CPoint(cx - p.x, cy - p.y); }
};

inline CSize CPoint::operator-(const POINT& p) const { return CSize(x - p.x, y - p.y); }

class CRect : public RECT {
 public:
  constexpr CRect() : RECT{0, 0, 0, 0} {}
  constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  constexpr CRect(const RECT& r) : RECT(r) {}  // NOLINT: framework conversion
  // A null pointer is accepted here and gives the all-zero rectangle, so the result can be used
  // without a further check.
  explicit CRect(const RECT* r) : RECT(r ? *r : RECT{}) {}
  constexpr CRect(const POINT& p, const SIZE& s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  constexpr CRect(const POINT& tl, const POINT& br) : RECT{tl.x, tl.y, br.x, br.y} {}

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr CSize Size() const { return CSize(Width(), Height()); }
  // The non-const forms return a reference into the rectangle itself, so writing through it moves
  // that corner and leaves the other where it was. This relies on left and top, and likewise right
  // and bottom, lying next to each other in the order of POINT's x and y. The const forms return
  // copies.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  constexpr CPoint TopLeft() const { return CPoint(left, top); }
  constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give
  // -2. The two edges are added first, so their sum has to fit an int as well.
  constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  // These let a CRect go straight to functions that take a RECT pointer, without an ampersand. The
  // pointer refers to this object, so whatever the callee writes changes it.
  operator RECT*() { return this; }              // NOLINT: framework conversion
  operator const RECT*() const { return this; }  // NOLINT: framework conversion

  // Inverted edges count as empty too, not just equal ones. A rectangle that may have been built
  // from corners in the wrong order needs NormalizeRect first.
  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  // Stricter than being empty: all four edges must be zero. (5, 5, 5, 5) is empty but not null.
  constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // With edges 0 and 10, x = 0 is inside and x = 10 is outside, so rectangles that share an edge
  // do not both claim a point on it. An empty rectangle contains no point.
  constexpr bool PtInRect(const POINT& p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }

  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRect(const POINT& tl, const POINT& br) { SetRect(tl.x, tl.y, br.x, br.y); }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void CopyRect(const RECT* r) { if (r) *static_cast<RECT*>(this) = *r; }
  bool EqualRect(const RECT* r) const { return r && *this == *r; }

  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
  void OffsetRect(const SIZE& s) { OffsetRect(s.cx, s.cy); }
  // The far edge is set first because Width() still needs the old left. Moving 10..30 to 5 gives
  // right = 20 + 5 = 25 and then left = 5; in the other order the width would change.
  void MoveToX(int x) { right = Width() + x; left = x; }
  void MoveToY(int y) { bottom = Height() + y; top = y; }
  void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
  void MoveToXY(const POINT& p) { MoveToXY(p.x, p.y); }

  void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
  void InflateRect(const SIZE& s) { InflateRect(s.cx, s.cy); }
  // Each member of the argument is the distance by which that side moves outwards, so the RECT
  // serves as four margins and not as an area.
  void InflateRect(const RECT& r) { left -= r.left; top -= r.top; right += r.right; bottom += r.bottom; }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  // Shrinking is growing by negative amounts. Nothing stops the edges from crossing: a width of 6
  // deflated by 4 on both sides becomes -2, which IsRectEmpty reports as empty.
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void DeflateRect(const SIZE& s) { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(const RECT& r) { left += r.left; top += r.top; right -= r.right; bottom -= r.bottom; }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // Both return false and leave this rectangle empty when the result is empty.
  bool IntersectRect(const RECT& a, const RECT& b) {
    // The result is built in a local first, so this rectangle may itself be one of the inputs, as
    // in operator&=. Rectangles that only touch, such as 0..10 and 10..20, give left = right = 10
    // and so count as not overlapping.
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    if (r.IsRectEmpty()) {
      SetRectEmpty();
      return false;
    }
    *this = r;
    return true;
  }
  // Empty inputs take no part in a union.
  bool UnionRect(const RECT& a, const RECT& b) {
    // Left in, an empty rectangle at (0, 0) would stretch the result to the origin. When just one
    // input is empty, the other is taken unchanged.
    const bool ea = CRect(a).IsRectEmpty(), eb = CRect(b).IsRectEmpty();
    if (ea && eb) {
      SetRectEmpty();
      return false;
    }
    if (ea) { *this = b; return true; }
    if (eb) { *this = a; return true; }
    // The bounding box of both, including any gap between them: 0..10 and 20..30 give 0..30.
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
    return true;
  }
  bool SubtractRect(const RECT& from, const RECT& sub);

  constexpr bool operator==(const RECT& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }
  constexpr bool operator!=(const RECT& r) const { return !(*this == r); }
  CRect& operator+=(const POINT& p) { OffsetRect(p); return *this; }
  CRect& operator-=(const POINT& p) { OffsetRect(-p.x, -p.y); return *this; }
  CRect& operator+=(const SIZE& s) { OffsetRect(s); return *this; }
  CRect& operator-=(const SIZE& s) { OffsetRect(-s.cx, -s.cy); return *this; }
  // With a RECT on the right, plus and minus use its members as margins to inflate or deflate by.
  // Set operations are & and |, and cutting one rectangle out of another is SubtractRect.
  CRect& operator+=(const RECT& r) { InflateRect(r); return *this; }
  CRect& operator-=(const RECT& r) { DeflateRect(r); return *this; }
  CRect& operator&=(const RECT& r) { IntersectRect(*this, r); return *this; }
  CRect& operator|=(const RECT& r) { UnionRect(*this, r); return *this; }
  CRect operator+(const POINT& p) const { CRect r(*this); r.OffsetRect(p); return r; }
  CRect operator-(const POINT& p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
  CRect operator+(const SIZE& s) const { CRect r(*this); r.OffsetRect(s); return r; }
  CRect operator-(const SIZE& s) const { CRect r(*this); r.OffsetRect(-s.cx, -s.cy); return r; }
  CRect operator+(const RECT& o) const { CRect r(*this); r.InflateRect(o); return r; }
  CRect operator-(const RECT& o) const { CRect r(*this); r.DeflateRect(o); return r; }
  CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(*this, o); return r; }
  CRect operator|(const RECT& o) const { CRect r; r.UnionRect(*this, o); return r; }
};

inline CRect CPoint::operator+(const RECT& r) const { return CRect(r) + *this; }
inline CRect CPoint::operator-(const RECT& r) const { return CRect(r) - *this; }

// The subtraction only shrinks `from` when `sub` covers a whole side of it.
inline bool CRect::SubtractRect(const RECT& from, const RECT& sub) {
  CRect f(from), s(sub), i;
  if (f.IsRectEmpty()) {
    SetRectEmpty();
    return false;
  }
  // Without an overlap there is nothing to cut away, so the source is returned whole.
  if (!i.IntersectRect(f, s)) {
    *this = f;
    return true;
  }
  // The overlap spans the full width, so a strip can come off the top or bottom. Taking 0..4 off a
  // height of 0..10 leaves 4..10. A strip in the middle, touching neither edge, leaves the
  // rectangle as it was, since the remainder would be two pieces.
  if (i.left == f.left && i.right == f.right) {
    if (i.top == f.top) f.top = i.bottom;
    else if (i.bottom == f.bottom) f.bottom = i.top;
  } else if (i.top == f.top && i.bottom == f.bottom) {
    if (i.left == f.left) f.left = i.right;
    else if (i.right == f.right) f.right = i.left;
  }
  // When everything was covered, the cut above moved top down to bottom, and the result is
  // reported as empty.
  if (f.IsRectEmpty()) {
    SetRectEmpty();
    return false;
  }
  *this = f;
  return true;
}

// Plain rectangle functions of the window system, over the same rules.
inline BOOL SetRect(RECT* r, int l, int t, int rr, int b) {
  if (!r) return FALSE;
  *r = RECT{l, t, rr, b};
  return TRUE;
}
inline BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
inline BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
// A null pointer counts as empty here, whereas PtInRect and EqualRect answer false for null, even
// when both rectangles are null.
inline BOOL IsRectEmpty(const RECT* r) { return !r || CRect(*r).IsRectEmpty(); }
inline BOOL PtInRect(const RECT* r, POINT p) { return r && CRect(*r).PtInRect(p); }
inline BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx; r->right += dx; r->top += dy; r->bottom += dy;
  return TRUE;
}
inline BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx; r->right += dx; r->top -= dy; r->bottom += dy;
  return TRUE;
}
// The result is written to dst even when it is empty, so FALSE with valid pointers means dst now
// holds zeros. It is worked out in a local, so dst may be the same object as a or b; the union and
// the subtraction below work the same way.
inline BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  CRect r;
  const bool ok = r.IntersectRect(*a, *b);
  *dst = r;
  return ok;
}
inline BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  CRect r;
  const bool ok = r.UnionRect(*a, *b);
  *dst = r;
  return ok;
}
inline BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  CRect r;
  const bool ok = r.SubtractRect(*a, *b);
  *dst = r;
  return ok;
}
inline BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && CRect(*a) == *b; }
