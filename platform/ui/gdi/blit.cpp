// Copies between DCs: raster-operation blits, stretching, alpha blending,
// colour-keyed copies and gradients.
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "platform/ui/gdi/gdi_internal.h"

using namespace rx::ui::gdi::detail;

namespace {

bool UsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }
bool UsesPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x0F0000) != 0; }

// The source side of a blit: its pixels, already copied when source and
// destination share a surface, so that overlapping copies read the old
// pixels.
struct Source {
  Target t;
  QImage copy;
  // The 32-bit pixels read: an image's or the caller's.
  const uchar* bits = nullptr;
  qsizetype stride = 0;
  int width = 0, height = 0;
  QPoint offset;
  bool mono = false;
  COLORREF bk = 0xFFFFFF;
  void Use(const QImage& img) {
    bits = img.constBits();
    stride = img.bytesPerLine();
    width = img.width();
    height = img.height();
  }
  const uint32_t* Row(int y) const { return reinterpret_cast<const uint32_t*>(bits + qsizetype(y) * stride); }
  QRect Rect() const { return QRect(0, 0, width, height); }
  bool Get(int lx, int ly, uint32_t* px) const {
    const int x = lx + offset.x(), y = ly + offset.y();
    if (!bits || x < 0 || y < 0 || x >= width || y >= height) return false;
    *px = Row(y)[x];
    return true;
  }
};

bool OpenSource(HDC src, const Target& dst, Source* s) {
  s->t = BeginUnclipped(src);
  if (!s->t.img) return false;
  s->offset = s->t.offset;
  s->mono = s->t.mono;
  s->bk = s->t.dc->st.bk;
  if (s->t.img == dst.img) {
    s->copy = s->t.img->copy();
    s->Use(s->copy);
  } else {
    s->Use(*s->t.img);
  }
  return true;
}

// 32-bit pixels handed in by the caller.
struct Pixels {
  const uint32_t* bits;
  int width, height;
  qsizetype stride;
};

// A picture handed in by the caller stands for a fresh memory DC holding a
// copy of it: colour, white background, no offset. Only when its pixels lie
// in the destination's own memory is it copied, as OpenSource does.
void OpenPicture(const Pixels& picture, const Target& dst, Source* s) {
  const auto* from = reinterpret_cast<const uchar*>(picture.bits);
  s->bits = from;
  s->stride = picture.stride;
  s->width = picture.width;
  s->height = picture.height;
  const uchar* to = static_cast<const QImage*>(dst.img)->constBits();
  const qsizetype n = picture.stride * picture.height, m = dst.img->sizeInBytes();
  if (from < to + m && to < from + n) {
    s->copy = QImage(from, picture.width, picture.height, picture.stride, QImage::Format_ARGB32).copy();
    s->Use(s->copy);
  }
}

// Brings a source pixel to the destination's kind: monochrome sources take
// the destination's text (0) and background (1) colours; colour sources
// into a monochrome destination become white where they match the source's
// background colour.
uint32_t ConvertSource(uint32_t s, const Source& src, const Target& dst) {
  s &= 0xFFFFFF;
  if (src.mono && !dst.mono) return ToRgb32(s ? dst.dc->st.bk : dst.dc->st.text);
  if (!src.mono && dst.mono) return s == ToRgb32(src.bk) ? 0xFFFFFF : 0;
  return s;
}

inline void Store(const Target& t, uint32_t* px, uint32_t v) {
  if (t.mono) v = ToMono(v);
  *px = (*px & 0xFF000000u) | (v & 0xFFFFFF);
}

// Maps destination pixel i of n onto a source span (mirrored when the signs
// of the two extents differ).
inline int MapCoord(int i, int n, int s0, int sn) {
  // Centre sampling keeps 1:1 copies exact and spreads enlargements evenly.
  const int64_t num = (2 * static_cast<int64_t>(i) + 1) * sn;
  int64_t v = num / (2 * static_cast<int64_t>(n));
  if (num < 0 && num % (2 * n)) --v;  // floor for mirrored spans
  return s0 + static_cast<int>(v);
}

QRect NormalDest(int x, int y, int w, int h) {
  if (w < 0) {
    x += w + 1;
    w = -w;
  }
  if (h < 0) {
    y += h + 1;
    h = -h;
  }
  return QRect(x, y, w, h);
}

// n source colours written under the destination's alpha bytes, four
// pixels at a time where the vector unit is there, else two.
inline void CopyKeepingAlpha(uint32_t* dst, const uint32_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 3 < n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_or_si128(_mm_and_si128(d, alpha), _mm_andnot_si128(alpha, v)));
  }
#endif
  for (; i + 1 < n; i += 2) {
    uint64_t d, v;
    std::memcpy(&d, dst + i, sizeof d);
    std::memcpy(&v, src + i, sizeof v);
    d = (d & 0xFF000000FF000000ull) | (v & 0x00FFFFFF00FFFFFFull);
    std::memcpy(dst + i, &d, sizeof d);
  }
  for (; i < n; ++i) dst[i] = (dst[i] & 0xFF000000u) | (src[i] & 0xFFFFFFu);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Sixteen colours at a time stored under a byte mask: the destination is
// not read at all, so that a copy into a large window costs what a plain
// copy costs.
__attribute__((target("avx512f,avx512bw"))) void CopyKeepingAlphaMasked(uint32_t* dst, const uint32_t* src, int n) {
  constexpr uint64_t kColourBytes = 0x7777777777777777ull;
  int i = 0;
  for (; i + 16 <= n; i += 16) _mm512_mask_storeu_epi8(dst + i, kColourBytes, _mm512_loadu_si512(src + i));
  if (i < n) {
    const int left = n - i;
    const __m512i v = _mm512_maskz_loadu_epi32(static_cast<__mmask16>((1u << left) - 1), src + i);
    _mm512_mask_storeu_epi8(dst + i, kColourBytes & ((1ull << (left * 4)) - 1), v);
  }
}
#endif

using RowCopy = void (*)(uint32_t*, const uint32_t*, int);
void CopyKeepingAlphaPortable(uint32_t* dst, const uint32_t* src, int n) { CopyKeepingAlpha(dst, src, n); }

// The widest row copy this processor has, chosen once.
RowCopy ChooseRowCopy() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return CopyKeepingAlphaMasked;
#endif
  return CopyKeepingAlphaPortable;
}

BOOL DoBlit(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
            DWORD rop, const Pixels* picture = nullptr) {
  rop &= 0x00FFFFFF;
  const bool needSource = UsesSource(rop);
  // A destination seen through one rectangle (the usual case) is clipped
  // without making regions: a paint makes thousands of small copies.
  Target t;
  QRect simpleClip;
  const bool simple = BeginSimple(dst, &t, &simpleClip);
  if (!t.dc) return FALSE;
  if (!t.img) return FALSE;
  Source s;
  if (needSource) {
    if (picture)
      OpenPicture(*picture, t, &s);
    else if (!OpenSource(src, t, &s))
      return FALSE;
    if (sw == 0 || sh == 0) return FALSE;
  }
  if (w == 0 || h == 0) return TRUE;
  const BrushPaint pattern =
      UsesPattern(rop) ? MakeBrushPaint(t, t.dc->st.brush) : SolidPaint(0);
  const QRect dr = NormalDest(x, y, w, h).translated(t.offset);
  // Mirroring: a negative extent on one side only flips the copy.
  const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
  const int asw = std::abs(sw), ash = std::abs(sh);
  const int sx0 = sw < 0 ? sx + sw + 1 : sx, sy0 = sh < 0 ? sy + sh + 1 : sy;
  const int aw = dr.width(), ah = dr.height();
  QRegion region;
  QRect single;
  const QRect* first = &single;
  const QRect* last = &single + 1;
  QRect box;
  if (simple) {
    single = simpleClip & dr;
    box = single;
  } else {
    region = t.clip.intersected(dr);
    first = region.begin();
    last = region.end();
    box = region.boundingRect();
  }
  if (box.isEmpty()) {
    Finish(t);
    return TRUE;
  }
  const bool pat = UsesPattern(rop);
  // Plain copies between colour surfaces write the source's colour under
  // the destination's alpha byte, as Store does, without the per-pixel
  // conversions.
  const bool plainCopy = needSource && rop == SRCCOPY && !pat && !s.mono && !t.mono;
  const bool oneToOne = !flipX && asw == aw;
  // Unstretched rows map straight across too: (2j + 1) n / 2n is j.
  const bool rowsOneToOne = !flipY && ash == ah;
  // The source column of each destination column the area covers (surface
  // coordinates), worked out once instead of per pixel: the mapping only
  // depends on the column. A 1:1 copy needs only the shift.
  thread_local std::vector<int> mapX;
  int shiftX = 0;
  if (needSource) {
    shiftX = sx0 + s.offset.x() - dr.left();
    if (!(plainCopy && oneToOne)) {
      mapX.resize(size_t(box.width()));
      for (int px = box.left(); px <= box.right(); ++px) {
        int i = px - dr.left();
        if (flipX) i = aw - 1 - i;
        mapX[size_t(px - box.left())] = MapCoord(i, aw, sx0, asw) + s.offset.x();
      }
    }
  }
  const int srcW = s.width, srcH = s.height;
  // The destination's rows found once: a call a row checks for sharing anew.
  uchar* dstBits = t.img->bits();
  const qsizetype dstStride = t.img->bytesPerLine();
  if (plainCopy && oneToOne && rowsOneToOne) {
    // Rows and columns map straight across: each row of each rectangle is
    // one run copied from one source row.
    static const RowCopy copy = ChooseRowCopy();
    const int shiftY = sy0 + s.offset.y() - dr.top();
    for (const QRect* r = first; r != last; ++r) {
      const int from = std::max(r->left(), -shiftX), to = std::min(r->right(), srcW - 1 - shiftX);
      const int top = std::max(r->top(), -shiftY), bottom = std::min(r->bottom(), srcH - 1 - shiftY);
      if (from > to) continue;
      for (int py = top; py <= bottom; ++py)
        copy(reinterpret_cast<uint32_t*>(dstBits + qsizetype(py) * dstStride) + from, s.Row(py + shiftY) + from + shiftX,
             to - from + 1);
    }
    Finish(t);
    return TRUE;
  }
  for (const QRect* r = first; r != last; ++r) {
    for (int py = r->top(); py <= r->bottom(); ++py) {
      auto* row = reinterpret_cast<uint32_t*>(dstBits + qsizetype(py) * dstStride);
      int j = py - dr.top();
      if (flipY) j = ah - 1 - j;
      const uint32_t* srcRow = nullptr;
      if (needSource) {
        const int y = (rowsOneToOne ? sy0 + j : MapCoord(j, ah, sy0, ash)) + s.offset.y();
        if (y < 0 || y >= srcH) continue;  // no source pixel on this row
        srcRow = s.Row(y);
      }
      if (plainCopy && oneToOne) {
        // Columns map straight across: the span inside the source is one run.
        const int from = std::max(r->left(), -shiftX), to = std::min(r->right(), srcW - 1 - shiftX);
        if (from <= to) CopyKeepingAlpha(row + from, srcRow + from + shiftX, to - from + 1);
        continue;
      }
      const int* cols = needSource ? mapX.data() : nullptr;
      const int base = box.left();
      if (plainCopy) {
        for (int px = r->left(); px <= r->right(); ++px) {
          const int x = cols[px - base];
          if (x < 0 || x >= srcW) continue;
          row[px] = (row[px] & 0xFF000000u) | (srcRow[x] & 0xFFFFFFu);
        }
        continue;
      }
      for (int px = r->left(); px <= r->right(); ++px) {
        uint32_t sv = 0, pv = 0;
        if (needSource) {
          const int x = cols[px - base];
          if (x < 0 || x >= srcW) continue;
          sv = ConvertSource(srcRow[x], s, t);
        }
        // The gaps of a hatch in transparent mode leave the pixel alone.
        if (pat && !pattern.At(px, py, &pv)) continue;
        Store(t, row + px, Rop3(rop, pv, sv, row[px]));
      }
    }
  }
  Finish(t);
  return TRUE;
}

// Smooth scaling for the halftone stretch mode: the source section scaled
// with area averaging into a temporary, then copied 1:1.
BOOL HalftoneBlit(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                  DWORD rop) {
  Target st = BeginUnclipped(src);
  if (!st.img) return FALSE;
  QRect sr = NormalDest(sx, sy, sw, sh).translated(st.offset);
  const QRect inside = sr.intersected(st.img->rect());
  if (inside != sr) return DoBlit(dst, x, y, w, h, src, sx, sy, sw, sh, rop);
  QImage section = st.img->copy(sr).convertToFormat(QImage::Format_RGB32);
  const bool mirrorX = (w < 0) != (sw < 0), mirrorY = (h < 0) != (sh < 0);
  QImage scaled = section.scaled(std::abs(w), std::abs(h), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation)
                      .mirrored(mirrorX, mirrorY);
  HBITMAP tmp = static_cast<HBITMAP>(NewHandle(Kind::Bitmap, NewBitmapRecord(1, 1, 32)));
  GetBitmap(AsObj(tmp))->image = scaled;
  HDC mem = CreateCompatibleDC(dst);
  HGDIOBJ old = SelectObject(mem, tmp);
  // The source's background colour goes with it for monochrome targets.
  SetBkColor(mem, GetBkColor(src));
  const QRect dr = NormalDest(x, y, w, h);
  const BOOL ok = DoBlit(dst, dr.left(), dr.top(), dr.width(), dr.height(), mem, 0, 0,
                         dr.width(), dr.height(), rop);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(tmp);
  return ok;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return DoBlit(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop) {
  Dc* d = GetDc(dst);
  if (!d) return FALSE;
  if (d->st.stretch == HALFTONE && UsesSource(rop & 0xFFFFFF) && GetDc(src) &&
      (std::abs(w) != std::abs(sw) || std::abs(h) != std::abs(sh)) && w && h && sw && sh)
    return HalftoneBlit(dst, x, y, w, h, src, sx, sy, sw, sh, rop);
  return DoBlit(dst, x, y, w, h, src, sx, sy, sw, sh, rop);
}

namespace rx::ui::gdi::detail {
BOOL BlitPicture(HDC dst, int x, int y, int w, int h, const QImage& picture, int sx, int sy, int sw,
                 int sh, DWORD rop) {
  if (picture.isNull() || picture.depth() != 32) return FALSE;
  const Pixels pixels{reinterpret_cast<const uint32_t*>(picture.constBits()), picture.width(), picture.height(),
                      picture.bytesPerLine()};
  return DoBlit(dst, x, y, w, h, nullptr, sx, sy, sw, sh, rop, &pixels);
}
BOOL BlitPixels(HDC dst, int x, int y, int w, int h, const uint32_t* bits, int width, int height,
                qsizetype stride, int sx, int sy, int sw, int sh, DWORD rop) {
  if (!bits || width <= 0 || height <= 0) return FALSE;
  const Pixels pixels{bits, width, height, stride};
  return DoBlit(dst, x, y, w, h, nullptr, sx, sy, sw, sh, rop, &pixels);
}
bool StretchesSmoothly(HDC dst, int w, int h, int sw, int sh, DWORD rop) {
  Dc* d = GetDc(dst);
  return d && d->st.stretch == HALFTONE && UsesSource(rop & 0xFFFFFF) &&
         (std::abs(w) != std::abs(sw) || std::abs(h) != std::abs(sh)) && w && h && sw && sh;
}
}  // namespace rx::ui::gdi::detail

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  if (UsesSource(rop & 0xFFFFFF)) return FALSE;
  return DoBlit(dc, x, y, w, h, nullptr, 0, 0, w, h, rop);
}

namespace {
// Checks the rectangles common to AlphaBlend and TransparentBlt: positive
// extents and a source section that lies inside the source surface.
bool OpenBlend(HDC dst, int w, int h, HDC src, int sx, int sy, int sw, int sh, Target* t,
               Source* s) {
  if (w < 0 || h < 0 || sw < 0 || sh < 0) return false;
  *t = Begin(dst);
  if (!t->img || !GetDc(src) || !OpenSource(src, *t, s)) return false;
  const QRect sr = QRect(sx, sy, sw, sh).translated(s->offset);
  return s->Rect().contains(sr) || sw == 0 || sh == 0;
}
}  // namespace

namespace {
// One pixel of AlphaBlend: the source pixel over the destination pixel.
inline uint32_t BlendPixel(uint32_t sp, uint32_t dp, uint32_t sca, bool perPixel, bool mono) {
  uint32_t out = 0;
  if (perPixel) {
    // Premultiplied source: d = s * sca + d * (1 - sa * sca).
    const uint32_t sa = ((sp >> 24) * sca + 127) / 255;
    for (int sh8 = 0; sh8 < 32; sh8 += 8) {
      const uint32_t sc = (((sp >> sh8) & 0xFF) * sca + 127) / 255;
      const uint32_t dc = (dp >> sh8) & 0xFF;
      const uint32_t v = std::min<uint32_t>(255, sc + (dc * (255 - sa) + 127) / 255);
      out |= v << sh8;
    }
  } else {
    // An opaque destination pixel under its own colour stays as it is:
    // (d * a + d * (255 - a) + 127) / 255 = d, and so for alpha 255.
    if (((sp ^ dp) & 0xFFFFFFu) == 0 && (dp >> 24) == 0xFF) return mono ? (dp & 0xFF000000u) | ToMono(dp) : dp;
    for (int sh8 = 0; sh8 < 24; sh8 += 8) {
      const uint32_t sc = (sp >> sh8) & 0xFF, dc = (dp >> sh8) & 0xFF;
      out |= ((sc * sca + dc * (255 - sca) + 127) / 255) << sh8;
    }
    const uint32_t da = dp >> 24;
    out |= ((255 * sca + da * (255 - sca) + 127) / 255) << 24;
  }
  if (mono) out = (out & 0xFF000000u) | ToMono(out);
  return out;
}
}  // namespace

BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) {
  if (blend.BlendOp != AC_SRC_OVER) return FALSE;
  Target t;
  Source s;
  if (!OpenBlend(dst, w, h, src, sx, sy, sw, sh, &t, &s)) return FALSE;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  const uint32_t sca = blend.SourceConstantAlpha;
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  const bool mono = t.mono;
  const QRect dr = QRect(x, y, w, h).translated(t.offset);
  // Without stretching, source column = destination column + shift: each
  // row is blended from the source row directly, without a call a pixel.
  const bool unscaled = w == sw && h == sh;
  const int imgW = s.width, imgH = s.height;
  for (const QRect& r : t.clip.intersected(dr)) {
    for (int py = r.top(); py <= r.bottom(); ++py) {
      auto* row = reinterpret_cast<uint32_t*>(t.img->scanLine(py));
      const int srcY = MapCoord(py - dr.top(), h, sy, sh);
      if (unscaled) {
        const int iy = srcY + s.offset.y();
        if (iy < 0 || iy >= imgH) continue;
        const uint32_t* from = s.Row(iy);
        const int shift = sx - dr.left() + s.offset.x();  // image column of destination column 0
        const int first = std::max(r.left(), -shift), last = std::min(r.right(), imgW - 1 - shift);
        for (int px = first; px <= last; ++px) row[px] = BlendPixel(from[px + shift], row[px], sca, perPixel, mono);
        continue;
      }
      for (int px = r.left(); px <= r.right(); ++px) {
        uint32_t sp;
        if (!s.Get(MapCoord(px - dr.left(), w, sx, sw), srcY, &sp)) continue;
        row[px] = BlendPixel(sp, row[px], sca, perPixel, mono);
      }
    }
  }
  Finish(t);
  return TRUE;
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                    UINT keyColor) {
  Target t;
  Source s;
  if (!OpenBlend(dst, w, h, src, sx, sy, sw, sh, &t, &s)) return FALSE;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  const uint32_t key = ToRgb32(keyColor & 0xFFFFFF);
  const QRect dr = QRect(x, y, w, h).translated(t.offset);
  // Without stretching each row is copied from the source row directly.
  const bool unscaled = w == sw && h == sh;
  const int imgW = s.width, imgH = s.height;
  for (const QRect& r : t.clip.intersected(dr)) {
    for (int py = r.top(); py <= r.bottom(); ++py) {
      auto* row = reinterpret_cast<uint32_t*>(t.img->scanLine(py));
      const int srcY = MapCoord(py - dr.top(), h, sy, sh);
      if (unscaled) {
        const int iy = srcY + s.offset.y();
        if (iy < 0 || iy >= imgH) continue;
        const uint32_t* from = s.Row(iy);
        const int shift = sx - dr.left() + s.offset.x();
        const int first = std::max(r.left(), -shift), last = std::min(r.right(), imgW - 1 - shift);
        for (int px = first; px <= last; ++px) {
          const uint32_t sp = from[px + shift];
          if ((sp & 0xFFFFFF) != key) Store(t, row + px, ConvertSource(sp, s, t));
        }
        continue;
      }
      for (int px = r.left(); px <= r.right(); ++px) {
        uint32_t sp;
        if (!s.Get(MapCoord(px - dr.left(), w, sx, sw), srcY, &sp)) continue;
        if ((sp & 0xFFFFFF) == key) continue;
        Store(t, row + px, ConvertSource(sp, s, t));
      }
    }
  }
  Finish(t);
  return TRUE;
}

namespace {
uint32_t Mix(const TRIVERTEX& a, const TRIVERTEX& b, double f) {
  auto ch = [f](WORD ca, WORD cb) {
    const double v = (ca >> 8) + ((cb >> 8) - (ca >> 8)) * f;
    return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
  };
  return (ch(a.Red, b.Red) << 16) | (ch(a.Green, b.Green) << 8) | ch(a.Blue, b.Blue);
}
}  // namespace

BOOL GradientFill(HDC dc, const TRIVERTEX* v, ULONG nVertices, const void* mesh, ULONG nMesh,
                  ULONG mode) {
  if (!v || !mesh) return FALSE;
  Target t = Begin(dc);
  if (!t.img) return FALSE;
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG m = 0; m < nMesh; ++m) {
      if (rects[m].UpperLeft >= nVertices || rects[m].LowerRight >= nVertices) return FALSE;
      TRIVERTEX a = v[rects[m].UpperLeft], b = v[rects[m].LowerRight];
      // The colours belong to the corners, whichever way round they are given.
      if ((mode == GRADIENT_FILL_RECT_H && a.x > b.x) || (mode == GRADIENT_FILL_RECT_V && a.y > b.y))
        std::swap(a, b);
      const QRect r = QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                            QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1))
                          .translated(t.offset);
      const int span = mode == GRADIENT_FILL_RECT_H ? r.width() : r.height();
      for (const QRect& c : t.clip.intersected(r)) {
        for (int py = c.top(); py <= c.bottom(); ++py) {
          auto* row = reinterpret_cast<uint32_t*>(t.img->scanLine(py));
          for (int px = c.left(); px <= c.right(); ++px) {
            const int pos = mode == GRADIENT_FILL_RECT_H ? px - r.left() : py - r.top();
            const double f = span > 1 ? static_cast<double>(pos) / (span - 1) : 0.0;
            Store(t, row + px, Mix(a, b, f));
          }
        }
      }
    }
  } else if (mode == GRADIENT_FILL_TRIANGLE) {
    const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG m = 0; m < nMesh; ++m) {
      if (tris[m].Vertex1 >= nVertices || tris[m].Vertex2 >= nVertices ||
          tris[m].Vertex3 >= nVertices)
        return FALSE;
      const TRIVERTEX& a = v[tris[m].Vertex1];
      const TRIVERTEX& b = v[tris[m].Vertex2];
      const TRIVERTEX& c = v[tris[m].Vertex3];
      const double det =
          static_cast<double>(b.y - c.y) * (a.x - c.x) + static_cast<double>(c.x - b.x) * (a.y - c.y);
      if (det == 0) continue;
      const QRect box = QRect(QPoint(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y})),
                              QPoint(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})))
                            .translated(t.offset);
      for (const QRect& cr : t.clip.intersected(box)) {
        for (int py = cr.top(); py <= cr.bottom(); ++py) {
          auto* row = reinterpret_cast<uint32_t*>(t.img->scanLine(py));
          for (int px = cr.left(); px <= cr.right(); ++px) {
            const double lx = px - t.offset.x() + 0.5, ly = py - t.offset.y() + 0.5;
            const double w1 = ((b.y - c.y) * (lx - c.x) + (c.x - b.x) * (ly - c.y)) / det;
            const double w2 = ((c.y - a.y) * (lx - c.x) + (a.x - c.x) * (ly - c.y)) / det;
            const double w3 = 1.0 - w1 - w2;
            if (w1 < 0 || w2 < 0 || w3 < 0) continue;
            auto ch = [&](WORD TRIVERTEX::*f) {
              const double val = ((a.*f) >> 8) * w1 + ((b.*f) >> 8) * w2 + ((c.*f) >> 8) * w3;
              return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(val)), 0, 255));
            };
            Store(t, row + px,
                  (ch(&TRIVERTEX::Red) << 16) | (ch(&TRIVERTEX::Green) << 8) | ch(&TRIVERTEX::Blue));
          }
        }
      }
    }
  } else {
    Finish(t);
    return FALSE;
  }
  Finish(t);
  return TRUE;
}
