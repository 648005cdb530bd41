// The pixel pipeline: raster operations and writing a brush through a mask.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ui/gdi/gdi_internal.h"

namespace rx::ui::gdi::detail {

uint32_t Rop2(int rop2, uint32_t p, uint32_t d) {
  p &= 0xFFFFFF;
  d &= 0xFFFFFF;
  uint32_t r;
  switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    case R2_COPYPEN:
    default: r = p; break;
  }
  return r & 0xFFFFFF;
}

// The operation's index byte is its truth table over (pattern, source,
// destination) bits, pattern the most significant.
uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
  switch (rop) {
    case SRCCOPY: return s & 0xFFFFFF;
    case SRCPAINT: return (s | d) & 0xFFFFFF;
    case SRCAND: return s & d & 0xFFFFFF;
    case SRCINVERT: return (s ^ d) & 0xFFFFFF;
    case PATCOPY: return p & 0xFFFFFF;
    case PATINVERT: return (p ^ d) & 0xFFFFFF;
    case DSTINVERT: return ~d & 0xFFFFFF;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    case NOTSRCCOPY: return ~s & 0xFFFFFF;
    default: break;
  }
  const uint32_t table = (rop >> 16) & 0xFF;
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(table & (1u << i))) continue;
    const uint32_t pm = (i & 4) ? p : ~p;
    const uint32_t sm = (i & 2) ? s : ~s;
    const uint32_t dm = (i & 1) ? d : ~d;
    r |= pm & sm & dm;
  }
  return r & 0xFFFFFF;
}

// A monochrome surface keeps black or white; light colours become white.
uint32_t ToMono(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return (r * 30 + g * 59 + b * 11) >= 12800 ? 0xFFFFFF : 0;
}

namespace {
// 8x8 hatch patterns, one byte a row, bit 7 leftmost.
const uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};
int Mod(int a, int m) {
  const int r = a % m;
  return r < 0 ? r + m : r;
}
}  // namespace

bool BrushPaint::At(int x, int y, uint32_t* rgb) const {
  if (null) return false;
  if (!brush || brush->style == BS_SOLID || brush->dcBrush) {
    *rgb = ToRgb32(solid);
    return true;
  }
  if (brush->style == BS_HATCHED) {
    const int px = Mod(x - origin.x(), 8), py = Mod(y - origin.y(), 8);
    if (kHatch[brush->hatch][py] & (0x80 >> px)) {
      *rgb = ToRgb32(solid);
      return true;
    }
    if (!opaque) return false;
    *rgb = ToRgb32(bk);
    return true;
  }
  if (brush->style == BS_PATTERN && !brush->pattern.isNull()) {
    const int px = Mod(x - origin.x(), brush->pattern.width());
    const int py = Mod(y - origin.y(), brush->pattern.height());
    const uint32_t v =
        reinterpret_cast<const uint32_t*>(brush->pattern.constScanLine(py))[px] & 0xFFFFFF;
    if (brush->patternMono) {
      // Monochrome patterns take the DC's colours: set bits the background.
      *rgb = ToRgb32(v ? bk : text);
    } else {
      *rgb = v;
    }
    return true;
  }
  return false;
}

BrushPaint SolidPaint(COLORREF c) {
  BrushPaint p;
  p.null = false;
  p.solid = c & 0xFFFFFF;
  return p;
}

BrushPaint MakeBrushPaint(const Target& t, HBRUSH h) {
  BrushPaint p;
  const Brush* b = GetBrush(AsObj(h));
  if (!b || b->style == BS_NULL) return p;
  p.null = false;
  p.brush = b;
  p.solid = b->dcBrush ? (t.dc ? t.dc->st.dcBrush : 0) : t.dc ? ResolveColour(t.dc->st, b->color) : b->color & 0xFFFFFF;
  if (t.dc) {
    p.text = t.dc->st.text;
    p.bk = t.dc->st.bk;
    p.opaque = t.dc->st.bkMode == OPAQUE;
    p.origin = QPoint(t.dc->st.brushOrg.x, t.dc->st.brushOrg.y) +
               QPoint(t.dc->surfaceOrigin.x, t.dc->surfaceOrigin.y);
  }
  return p;
}

QImage NewMask(int w, int h) {
  QImage m(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
  m.fill(Qt::transparent);
  return m;
}

namespace {
inline void Put(uint32_t* px, uint32_t color, int rop2, bool mono) {
  uint32_t v = Rop2(rop2, color, *px);
  if (mono) v = ToMono(v);
  // The alpha byte stays as it was, whatever the operation.
  *px = (*px & 0xFF000000u) | v;
}
}  // namespace

namespace {
// n pixels set to colour c under their own alpha bytes, two at a time: the
// surfaces' rows are long and this is most of a background's painting.
inline void FillKeepingAlpha(uint32_t* px, int n, uint32_t c) {
  int i = 0;
  if (n >= 2) {
    const uint64_t cc = (uint64_t(c) << 32) | c;
    for (; i + 1 < n; i += 2) {
      uint64_t two;
      std::memcpy(&two, px + i, sizeof two);
      two = (two & 0xFF000000FF000000ull) | cc;
      std::memcpy(px + i, &two, sizeof two);
    }
  }
  for (; i < n; ++i) px[i] = (px[i] & 0xFF000000u) | c;
}
// n pixels set to c whole, four at a time where the processor has the
// vector unit.
inline void FillWhole(uint32_t* px, int n, uint32_t c) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(static_cast<int>(c));
  for (; i + 3 < n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), four);
#endif
  for (; i < n; ++i) px[i] = c;
}
}  // namespace

// The widest pattern whose phases a row keeps on the stack.
constexpr int kLongestPeriod = 64;
// The tallest pattern whose rows of phases a rectangle keeps (a hatch and
// the usual 8 x 8 patterns).
constexpr int kKeptPatternRows = 8;

void ApplyRegion(const Target& t, const QRegion& area, const BrushPaint& paint, int rop2) {
  if (!t.valid() || paint.null) return;
  const QRegion r = area.intersected(t.clip);
  // An opaque hatch in the background colour paints its lines and its
  // gaps alike: one colour too.
  const bool sameHatch = paint.brush && paint.brush->style == BS_HATCHED && paint.opaque &&
                         (paint.solid & 0xFFFFFF) == (paint.bk & 0xFFFFFF);
  const bool solid = !paint.brush || paint.brush->style == BS_SOLID || paint.brush->dcBrush || sameHatch;
  if (solid && rop2 == R2_COPYPEN) {
    // The common case (backgrounds, FillRect): one colour, plain copy.
    uint32_t c = ToRgb32(paint.solid);
    if (t.mono) c = ToMono(c);
    // The rows taken once (a row look-up checks for a shared image each
    // time); an image without alpha has 0xFF in every alpha byte, so its
    // pixels are written whole.
    uchar* bits = t.img->bits();
    const qsizetype stride = t.img->bytesPerLine();
    const bool opaque = t.img->format() == QImage::Format_RGB32;
    for (const QRect& rect : r) {
      for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bits + qsizetype(y) * stride) + rect.left();
        if (opaque)
          FillWhole(row, rect.width(), c | 0xFF000000u);
        else
          FillKeepingAlpha(row, rect.width(), c);
      }
    }
    return;
  }
  // A hatch or a pattern repeats along a row and down the rows: each of its
  // phases is looked up once per rectangle (once per row for a pattern
  // taller than the rows kept) instead of once per pixel.
  const int period = !paint.brush                            ? 0
                     : paint.brush->style == BS_HATCHED       ? 8
                     : paint.brush->style == BS_PATTERN       ? paint.brush->pattern.width()
                                                              : 0;
  if (period > 0 && period <= kLongestPeriod) {
    const int rowPeriod = paint.brush->style == BS_HATCHED ? 8 : paint.brush->pattern.height();
    const bool keepRows = rowPeriod > 0 && rowPeriod <= kKeptPatternRows;
    uint32_t phases[kKeptPatternRows][kLongestPeriod];
    bool paintedRows[kKeptPatternRows][kLongestPeriod];
    uint32_t colour[kLongestPeriod];
    bool painted[kLongestPeriod];
    uchar* bits = t.img->bits();
    const qsizetype stride = t.img->bytesPerLine();
    // A plain copy (a scroll bar's dither) writes each phase's final value.
    const auto finalValue = [&](uint32_t c) {
      return rop2 != R2_COPYPEN ? c : t.mono ? ToMono(c & 0xFFFFFF) : c & 0xFFFFFF;
    };
    for (const QRect& rect : r) {
      const int n = std::min(period, rect.width());
      const int kept = keepRows ? std::min(rowPeriod, rect.height()) : 0;
      for (int j = 0; j < kept; ++j)
        for (int k = 0; k < n; ++k) {
          paintedRows[j][k] = paint.At(rect.left() + k, rect.top() + j, &phases[j][k]);
          phases[j][k] = finalValue(phases[j][k]);
        }
      for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const uint32_t* phase = colour;
        const bool* on = painted;
        if (kept > 0) {
          const int j = (y - rect.top()) % rowPeriod;
          phase = phases[j];
          on = paintedRows[j];
        } else {
          for (int k = 0; k < n; ++k) {
            painted[k] = paint.At(rect.left() + k, y, &colour[k]);
            colour[k] = finalValue(colour[k]);
          }
        }
        auto* row = reinterpret_cast<uint32_t*>(bits + qsizetype(y) * stride);
        int k = 0;
        if (rop2 == R2_COPYPEN) {
          for (int x = rect.left(); x <= rect.right(); ++x) {
            if (on[k]) row[x] = (row[x] & 0xFF000000u) | phase[k];
            if (++k == n) k = 0;
          }
          continue;
        }
        for (int x = rect.left(); x <= rect.right(); ++x) {
          if (on[k]) Put(row + x, phase[k], rop2, t.mono);
          if (++k == n) k = 0;
        }
      }
    }
    return;
  }
  for (const QRect& rect : r) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(t.img->scanLine(y));
      for (int x = rect.left(); x <= rect.right(); ++x) {
        uint32_t c;
        if (paint.At(x, y, &c)) Put(row + x, c, rop2, t.mono);
      }
    }
  }
}

void ApplyMask(const Target& t, const QImage& mask, QPoint at, const BrushPaint& paint, int rop2) {
  if (!t.valid() || paint.null) return;
  const QRegion r = t.clip.intersected(QRect(at, mask.size()));
  if ((!paint.brush || paint.brush->style == BS_SOLID || paint.brush->dcBrush) && rop2 == R2_COPYPEN) {
    // Text: one colour copied where the mask is set, the rows taken once,
    // as the loop below would write it pixel by pixel.
    uint32_t c = ToRgb32(paint.solid) & 0xFFFFFF;
    if (t.mono) c = ToMono(c);
    uchar* bits = t.img->bits();
    const qsizetype stride = t.img->bytesPerLine();
    const uchar* maskBits = mask.constBits();
    const qsizetype maskStride = mask.bytesPerLine();
    for (const QRect& rect : r) {
      for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bits + qsizetype(y) * stride);
        const auto* mrow = reinterpret_cast<const uint32_t*>(maskBits + qsizetype(y - at.y()) * maskStride);
        for (int x = rect.left(); x <= rect.right(); ++x)
          if ((mrow[x - at.x()] >> 24) >= 0x80) row[x] = (row[x] & 0xFF000000u) | c;
      }
    }
    return;
  }
  for (const QRect& rect : r) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(t.img->scanLine(y));
      const auto* mrow = reinterpret_cast<const uint32_t*>(mask.constScanLine(y - at.y()));
      for (int x = rect.left(); x <= rect.right(); ++x) {
        if ((mrow[x - at.x()] >> 24) < 0x80) continue;
        uint32_t c;
        if (paint.At(x, y, &c)) Put(row + x, c, rop2, t.mono);
      }
    }
  }
}

}  // namespace rx::ui::gdi::detail
