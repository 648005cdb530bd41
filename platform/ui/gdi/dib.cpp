// Device-independent bitmaps: packed rows of 1 to 32 bits per pixel, with
// palettes and bit-field masks, converted to and from our 32-bit images.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/ui/gdi/gdi_internal.h"
#include "platform/ui/gdi/surface.h"

namespace rx::ui::gdi::detail {

// Rows are padded to whole 32-bit words. Three pixels of 24 bits are 72 bits, which round up to
// three words, or 12 bytes.
int DibRowBytes(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

int DibPaletteEntries(const BITMAPINFOHEADER& h) {
  if (h.biBitCount <= 8) {
    const int full = 1 << h.biBitCount;
    // A count of zero or one beyond the table means the full table: at 4 bits per pixel, 10 gives
    // 10 entries, while 0 and 20 both give 16.
    if (h.biClrUsed > 0 && h.biClrUsed < static_cast<DWORD>(full))
      return static_cast<int>(h.biClrUsed);
    return full;
  }
  if (h.biCompression == BI_BITFIELDS) return 3;  // the three masks
  return 0;
}

// Zero doubles as "unusable header", and the functions below rely on it as their check of size and
// depth before they compute with either.
size_t DibImageBytes(const BITMAPINFOHEADER& h) {
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 65535) return 0;
  // Widened before the sign changes, because the lowest 32-bit value has no positive counterpart
  // in 32 bits.
  const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  // This limit also makes it valid for later code to negate biHeight as a plain int.
  if (height > 65535) return 0;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return 0;
  }
  return static_cast<size_t>(DibRowBytes(h.biWidth, h.biBitCount)) * static_cast<size_t>(height);
}

namespace {
// One entry each for red, green and blue, in that order: the mask, the position of its lowest set
// bit, and the number of consecutive set bits from there.
struct Masks {
  uint32_t m[3];
  int shift[3];
  int bits[3];
};

Masks MakeMasks(const BITMAPINFOHEADER& h, const RGBQUAD* palette) {
  Masks k{};
  if (h.biCompression == BI_BITFIELDS && palette) {
    // With BI_BITFIELDS the three masks stand where the colour table would be, so the first three
    // palette entries are really three 32-bit words.
    std::memcpy(k.m, palette, 12);
  } else if (h.biBitCount == 16) {
    // Without explicit masks, 16-bit pixels have five bits per channel and leave the top bit
    // unused.
    k.m[0] = 0x7C00;
    k.m[1] = 0x03E0;
    k.m[2] = 0x001F;
  } else {
    k.m[0] = 0xFF0000;
    k.m[1] = 0x00FF00;
    k.m[2] = 0x0000FF;
  }
  for (int i = 0; i < 3; ++i) {
    uint32_t m = k.m[i];
    int s = 0, b = 0;
    // An empty mask has no set bit to stop the first loop. It keeps a bit count of 0, which Expand
    // and Pack take as a missing channel. The mask 0x03E0 gives shift 5 and 5 bits.
    if (m) {
      while (!(m & 1)) {
        m >>= 1;
        ++s;
      }
      while (m & 1) {
        m >>= 1;
        ++b;
      }
    }
    k.shift[i] = s;
    k.bits[i] = b;
  }
  return k;
}

uint32_t Expand(uint32_t v, const Masks& k, int i) {
  if (!k.bits[i]) return 0;
  uint32_t c = (v & k.m[i]) >> k.shift[i];
  // Channels wider than 8 bits keep their top 8.
  if (k.bits[i] >= 8) return c >> (k.bits[i] - 8);
  // Widen to 8 bits by repeating the top bits, so full scale stays full.
  uint32_t out = 0;
  int have = 0;
  // For five bits, 0x10 is repeated to 0x210 over ten bits, and dropping the lowest two gives
  // 0x84. In the same way 0x1F becomes 0xFF.
  while (have < 8) {
    out = (out << k.bits[i]) | c;
    have += k.bits[i];
  }
  return (out >> (have - 8)) & 0xFF;
}

// The reverse of Expand: narrow channels lose their low bits, so 0x84 goes back to 0x10 in five
// bits. Alpha is not carried over.
uint32_t Pack(uint32_t rgb, const Masks& k) {
  const uint32_t ch[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
  uint32_t v = 0;
  for (int i = 0; i < 3; ++i) {
    if (!k.bits[i]) continue;
    const uint32_t c = k.bits[i] >= 8 ? (ch[i] << (k.bits[i] - 8)) : (ch[i] >> (8 - k.bits[i]));
    v |= (c << k.shift[i]) & k.m[i];
  }
  return v;
}

uint32_t PaletteColour(const RGBQUAD* pal, int count, int index) {
  // Pixels may hold an index beyond a short palette; those come out as opaque black instead of
  // reading past the table.
  if (!pal || index >= count) return 0xFF000000u;
  const RGBQUAD& q = pal[index];
  return 0xFF000000u | (static_cast<uint32_t>(q.rgbRed) << 16) |
         (static_cast<uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
}

int NearestIndex(const RGBQUAD* pal, int count, uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // The starting distance is above the largest possible one, 3 * 255 * 255 = 195075, so the first
  // entry is always taken as a candidate. On a tie the lower index wins, and an exact match ends
  // the search.
  int best = 0, bestDist = 1 << 30;
  for (int i = 0; i < count; ++i) {
    const int dr = pal[i].rgbRed - r, dg = pal[i].rgbGreen - g, db = pal[i].rgbBlue - b;
    const int dist = dr * dr + dg * dg + db * db;
    if (dist < bestDist) {
      bestDist = dist;
      best = i;
      if (!dist) break;
    }
  }
  return best;
}
}  // namespace

bool DibToImage(const BITMAPINFOHEADER& h, const RGBQUAD* palette, int paletteCount,
                const uint8_t* bits, QImage* out) {
  if (!bits || !out || !DibImageBytes(h)) return false;
  // Bit fields are accepted for 16 and 32 bits only, and every other compression is refused, so
  // the rows below are always plain packed pixels.
  if (h.biCompression != BI_RGB &&
      !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
    return false;
  const int w = h.biWidth;
  const bool topDown = h.biHeight < 0;
  const int ht = topDown ? -h.biHeight : h.biHeight;
  const int rowBytes = DibRowBytes(w, h.biBitCount);
  const Masks k = MakeMasks(h, palette);
  const bool plain32 = h.biBitCount == 32 && h.biCompression == BI_RGB;
  // Only plain 32-bit pixels bring a fourth byte that is kept as alpha. All other layouts are
  // written as opaque pixels.
  const QImage::Format format = plain32 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  // Every pixel is written below: a picture of the same shape is filled in
  // place, so that a caller drawing frame after frame keeps one buffer.
  QImage img;
  if (out->width() == w && out->height() == ht && out->format() == format) {
    // Moving instead of copying leaves a single reference to the pixels, so scanLine below writes
    // into the same buffer rather than detaching to a new one.
    img = std::move(*out);
    *out = QImage();
  } else {
    img = QImage(w, ht, format);
  }
  if (img.isNull()) return false;
  for (int y = 0; y < ht; ++y) {
    // Bottom-up pictures store their last row first: with a height of 10, image row 0 is read from
    // stored row 9.
    const uint8_t* src = bits + static_cast<size_t>(topDown ? y : ht - 1 - y) * rowBytes;
    auto* dst = reinterpret_cast<uint32_t*>(img.scanLine(y));
    switch (h.biBitCount) {
      case 1:
        // The leftmost pixel sits in the highest bit: x 0 shifts by 7, and x 7 by 0.
        for (int x = 0; x < w; ++x)
          dst[x] = PaletteColour(palette, paletteCount, (src[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case 4:
        // Two pixels share a byte, the even one in the high half.
        for (int x = 0; x < w; ++x)
          dst[x] = PaletteColour(palette, paletteCount, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
        break;
      case 8:
        for (int x = 0; x < w; ++x) dst[x] = PaletteColour(palette, paletteCount, src[x]);
        break;
      case 16:
        for (int x = 0; x < w; ++x) {
          // Built from single bytes, low byte first, so the source needs no alignment.
          const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
          dst[x] = 0xFF000000u | (Expand(v, k, 0) << 16) | (Expand(v, k, 1) << 8) | Expand(v, k, 2);
        }
        break;
      case 24:
        // Three bytes per pixel, stored as blue, green, red.
        for (int x = 0; x < w; ++x)
          dst[x] = 0xFF000000u | (static_cast<uint32_t>(src[3 * x + 2]) << 16) |
                   (static_cast<uint32_t>(src[3 * x + 1]) << 8) | src[3 * x];
        break;
      case 32:
        if (plain32) {
          // Blue, green, red, alpha: the byte order of our 32-bit images.
          std::memcpy(dst, src, static_cast<size_t>(w) * 4);
        } else {
          for (int x = 0; x < w; ++x) {
            uint32_t v;
            // Copied rather than read through a pointer, because the caller's bits may not be
            // aligned for 32-bit access.
            std::memcpy(&v, src + 4 * x, 4);
            dst[x] =
                0xFF000000u | (Expand(v, k, 0) << 16) | (Expand(v, k, 1) << 8) | Expand(v, k, 2);
          }
        }
        break;
    }
  }
  *out = std::move(img);
  return true;
}

bool ImageToDib(const QImage& src, const BITMAPINFOHEADER& h, const RGBQUAD* palette,
                int paletteCount, uint8_t* bits) {
  if (!bits || !DibImageBytes(h) || src.isNull() || src.depth() != 32) return false;
  // Only the overlap of image and DIB is written; rows and columns of the DIB beyond the image
  // keep their contents.
  const int w = std::min<int>(h.biWidth, src.width());
  const bool topDown = h.biHeight < 0;
  const int ht = std::min(topDown ? -h.biHeight : h.biHeight, src.height());
  // Bottom-up rows are counted from the DIB's own height, not from the overlap: 4 image rows going
  // into a DIB of 10 fill stored rows 9 down to 6.
  const int fullHt = topDown ? -h.biHeight : h.biHeight;
  const int rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
  const Masks k = MakeMasks(h, palette);
  const bool plain32 = h.biBitCount == 32 && h.biCompression == BI_RGB;
  for (int y = 0; y < ht; ++y) {
    uint8_t* dst = bits + static_cast<size_t>(topDown ? y : fullHt - 1 - y) * rowBytes;
    const auto* s = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
    switch (h.biBitCount) {
      case 1:
      case 4:
      case 8: {
        const int bpp = h.biBitCount;
        // Without colours to choose from no index can be found. The test fails on the first row,
        // before anything is written.
        if (!palette || paletteCount <= 0) return false;
        for (int x = 0; x < w; ++x) {
          const int idx = NearestIndex(palette, paletteCount, s[x] & 0xFFFFFF);
          if (bpp == 8) {
            dst[x] = static_cast<uint8_t>(idx);
          } else if (bpp == 4) {
            // The byte is shared with the neighbouring pixel, so only this pixel's half is
            // replaced.
            uint8_t& b = dst[x >> 1];
            b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | idx)
                        : static_cast<uint8_t>((b & 0x0F) | (idx << 4));
          } else {
            uint8_t& b = dst[x >> 3];
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            // One bit can tell only entry 0 from the rest, so any other index sets it. The other
            // seven pixels of the byte are preserved.
            b = idx ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
          }
        }
        break;
      }
      case 16:
        for (int x = 0; x < w; ++x) {
          const uint32_t v = Pack(s[x], k);
          dst[2 * x] = static_cast<uint8_t>(v);
          dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x) {
          // Written as blue, green, red; the alpha byte is dropped.
          dst[3 * x] = static_cast<uint8_t>(s[x]);
          dst[3 * x + 1] = static_cast<uint8_t>(s[x] >> 8);
          dst[3 * x + 2] = static_cast<uint8_t>(s[x] >> 16);
        }
        break;
      case 32:
        if (plain32) {
          std::memcpy(dst, s, static_cast<size_t>(w) * 4);
        } else {
          for (int x = 0; x < w; ++x) {
            const uint32_t v = Pack(s[x], k);
            std::memcpy(dst + 4 * x, &v, 4);
          }
        }
        break;
    }
  }
  return true;
}

// Refreshes the image from the DIB section's bits, which the program can write to directly. A
// wrapping bitmap has image and bits in the same memory, so there is nothing to copy.
void PullDib(Bitmap* b) {
  if (!b || !b->dibSection || b->wraps) return;
  const BITMAPINFOHEADER& h = b->dibHeader;
  // Only bottom-up rows arrive here, since CreateDIBSection makes the top-down ones wrap. The
  // image already has the header's size, so no new one is needed.
  if (h.biBitCount == 32 && h.biCompression == BI_RGB && !b->image.isNull()) {
    // Plain 32-bit rows only change order: copy them into the image in place.
    const int height = b->image.height();
    const size_t rowBytes = static_cast<size_t>(h.biWidth) * 4;
    for (int y = 0; y < height; ++y)
      std::memcpy(b->image.scanLine(y), b->dibBits.get() + static_cast<size_t>(height - 1 - y) * rowBytes,
                  rowBytes);
    return;
  }
  // Also the path of the first call from CreateDIBSection, when there is no image yet. If the
  // conversion fails, the bitmap keeps the image it had.
  QImage img;
  if (DibToImage(b->dibHeader, b->dibPalette.data(), static_cast<int>(b->dibPalette.size()),
                 b->dibBits.get(), &img))
    b->image = img;
}

// The counterpart of PullDib, called once the image has changed. In a section with a palette each
// pixel becomes the nearest entry, so the next PullDib brings back that entry's colour and not the
// one drawn.
void PushDib(Bitmap* b) {
  if (!b || !b->dibSection || b->wraps) return;
  ImageToDib(b->image, b->dibHeader, b->dibPalette.data(), static_cast<int>(b->dibPalette.size()),
             b->dibBits.get());
}

}  // namespace rx::ui::gdi::detail

using namespace rx::ui::gdi::detail;

namespace {
// Plain 32-bit top-down rows are laid out as our images are.
bool PlainTopDown32(const BITMAPINFOHEADER& h) {
  return h.biBitCount == 32 && h.biCompression == BI_RGB && h.biHeight < 0;
}

// Header and palette of a caller's BITMAPINFO; false when unusable.
bool ReadInfo(const BITMAPINFO* info, UINT usage, BITMAPINFOHEADER* h,
              std::vector<RGBQUAD>* palette) {
  if (!info || usage != DIB_RGB_COLORS) return false;
  *h = info->bmiHeader;
  // The size check comes before the palette is counted: it limits the bit depth to known values,
  // on which the shift in DibPaletteEntries depends.
  if (h->biSize < 40 || !DibImageBytes(*h)) return false;
  const int entries = DibPaletteEntries(*h);
  // For bit fields the three "entries" are the masks, which MakeMasks later reads from this copy.
  palette->assign(info->bmiColors, info->bmiColors + entries);
  return true;
}
}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD) {
  // Cleared first, so that each failure below leaves the caller with a null pointer.
  if (bits) *bits = nullptr;
  BITMAPINFOHEADER h;
  std::vector<RGBQUAD> palette;
  // Memory is always allocated here, so a request to use an existing section object is refused.
  if (section || !ReadInfo(info, usage, &h, &palette)) return nullptr;
  if (h.biCompression != BI_RGB &&
      !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
    return nullptr;
  const size_t bytes = DibImageBytes(h);
  auto* b = new Bitmap;
  // Drawing sees either monochrome or 32-bit. The real depth stays in dibHeader, where PullDib and
  // PushDib find it.
  b->bpp = h.biBitCount == 1 ? 1 : 32;
  b->dibSection = true;
  b->dibHeader = h;
  b->dibHeader.biSizeImage = static_cast<DWORD>(bytes);
  b->dibPalette = palette;
  // The trailing parentheses zero the memory, so a new section starts from defined contents.
  b->dibBits.reset(new uint8_t[bytes]());
  b->dibBytes = bytes;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (h.biBitCount == 32 && h.biCompression == BI_RGB && h.biHeight < 0) {
    // Shares the caller's memory: what the caller writes is what we draw.
    b->wraps = true;
    // This QImage does not own its pixels: dibBits has to live as long as the image does. The two
    // share a row length because 32-bit rows need no padding.
    b->image = QImage(b->dibBits.get(), h.biWidth, height, h.biWidth * 4, QImage::Format_ARGB32);
  } else {
    PullDib(b);
  }
  // The bitmap still owns this memory, so the pointer is good only until the bitmap is deleted.
  if (bits) *bits = b->dibBits.get();
  return static_cast<HBITMAP>(NewHandle(Kind::Bitmap, b));
}

// The size comes from `header`, while `info` describes the layout of the initial bits. Without
// CBM_INIT, bits or info the bitmap is returned without being filled.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!header || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP bmp = CreateCompatibleBitmap(dc, header->biWidth, height);
  if (!bmp) {
    // Without a DC (or with an unusable one) the bitmap is a colour one.
    bmp = static_cast<HBITMAP>(
        NewHandle(Kind::Bitmap, NewBitmapRecord(header->biWidth, height, 32)));
  }
  if ((init & CBM_INIT) && bits && info) {
    if (!SetDIBits(dc, bmp, 0, static_cast<UINT>(height), bits, info, usage)) {
      // The caller gets no handle on failure, so the new bitmap has to be deleted here or nobody
      // could.
      DeleteObject(bmp);
      return nullptr;
    }
  }
  return bmp;
}

int SetDIBits(HDC, HBITMAP bmp, UINT startScan, UINT scanLines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  Bitmap* b = GetBitmap(AsObj(bmp));
  BITMAPINFOHEADER h;
  std::vector<RGBQUAD> palette;
  if (!b || !bits || !ReadInfo(info, usage, &h, &palette)) return 0;
  QImage img;
  // The caller's rows hold `scanLines` lines starting at `startScan` counted
  // from the bottom (bottom-up) or the top (top-down).
  const int fullHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Lines beyond the end of the picture are cut off: a height of 10, a start of 8 and 5 lines
  // leave 2. A start at or past the end leaves none.
  const int lines = std::min<int>(static_cast<int>(scanLines), fullHeight - static_cast<int>(startScan));
  if (lines <= 0) return 0;
  // `bits` begins with the first line supplied, not with the first line of the picture, so the
  // conversion gets a header describing those lines alone.
  BITMAPINFOHEADER part = h;
  part.biHeight = h.biHeight < 0 ? -lines : lines;
  if (!DibToImage(part, palette.data(), static_cast<int>(palette.size()),
                  static_cast<const uint8_t*>(bits), &img))
    return 0;
  // The lines may cover only part of the bitmap. Without this, PushDib would write old pixels over
  // whatever the program had put into the rest of the bits.
  PullDib(b);
  // Where the strip begins, counted from the top: bottom-up with a height of 10, a start of 2 and
  // 3 lines gives row 5, so rows 5 to 7 are written.
  const int top = h.biHeight < 0 ? static_cast<int>(startScan)
                                 : fullHeight - static_cast<int>(startScan) - lines;
  for (int y = 0; y < lines; ++y) {
    const int ty = top + y;
    // The picture may be taller than the bitmap. Rows that fall outside are skipped but still
    // counted in the result.
    if (ty < 0 || ty >= b->image.height()) continue;
    auto* dst = reinterpret_cast<uint32_t*>(b->image.scanLine(ty));
    const auto* src = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    const int w = std::min(img.width(), b->image.width());
    for (int x = 0; x < w; ++x) dst[x] = b->bpp == 1 ? (0xFF000000u | ToMono(src[x])) : src[x];
  }
  PushDib(b);
  return lines;
}

int GetDIBits(HDC, HBITMAP bmp, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info,
              UINT usage) {
  Bitmap* b = GetBitmap(AsObj(bmp));
  if (!b || !info || usage != DIB_RGB_COLORS) return 0;
  PullDib(b);
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount == 0) {
    // Asked for the format only.
    h.biSize = 40;
    h.biWidth = b->image.width();
    h.biHeight = b->image.height();
    h.biPlanes = 1;
    // Set before biSizeImage, which is computed from the fields filled in above it.
    h.biBitCount = static_cast<WORD>(b->dibSection ? b->dibHeader.biBitCount : b->bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(DibImageBytes(h));
    h.biClrUsed = 0;
    return 1;
  }
  // The bitmap is neither scaled nor cropped: width and height must match it exactly, and only the
  // sign of the height is the caller's choice.
  if (!DibImageBytes(h) || h.biWidth != b->image.width()) return 0;
  const int fullHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (fullHeight != b->image.height()) return 0;
  h.biSizeImage = static_cast<DWORD>(DibImageBytes(h));
  // Palettised output gets a palette of its own: black and white, 16 or 256
  // standard colours (grey levels for 8-bit, which suits our uses).
  const int entries = DibPaletteEntries(h);
  if (h.biBitCount <= 8) {
    for (int i = 0; i < entries; ++i) {
      RGBQUAD& q = info->bmiColors[i];
      // Spreads the greys from black to white: two entries are 0 and 255, sixteen go in steps of
      // 17 up to 15 * 17 = 255, and otherwise the index is the level.
      const int v = entries == 2 ? i * 255 : (entries == 16 ? i * 17 : i);
      q.rgbRed = q.rgbGreen = q.rgbBlue = static_cast<BYTE>(v);
      q.rgbReserved = 0;
    }
  } else if (h.biCompression == BI_BITFIELDS) {
    const uint32_t masks16[3] = {0x7C00, 0x03E0, 0x001F};
    const uint32_t masks32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    std::memcpy(info->bmiColors, h.biBitCount == 16 ? masks16 : masks32, 12);
  }
  // With no buffer the call still fills in the header and the colours or masks, so a caller can
  // size its memory first.
  if (!bits) return fullHeight;
  const int lines = std::min<int>(static_cast<int>(scanLines), fullHeight - static_cast<int>(startScan));
  if (lines <= 0) return 0;
  const int top = h.biHeight < 0 ? static_cast<int>(startScan)
                                 : fullHeight - static_cast<int>(startScan) - lines;
  // The wanted rows are cut out as a picture of their own, so that ImageToDib places the first of
  // them at the start of the caller's buffer.
  QImage part = b->image.copy(0, top, b->image.width(), lines);
  BITMAPINFOHEADER ph = h;
  ph.biHeight = h.biHeight < 0 ? -lines : lines;
  std::vector<RGBQUAD> pal(info->bmiColors, info->bmiColors + (h.biBitCount <= 8 ? entries : (h.biCompression == BI_BITFIELDS ? 3 : 0)));
  if (!ImageToDib(part, ph, pal.data(), h.biBitCount <= 8 ? entries : 3,
                  static_cast<uint8_t*>(bits)))
    return 0;
  return lines;
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  BITMAPINFOHEADER hd;
  std::vector<RGBQUAD> palette;
  if (!GetDc(dc) || !bits || !ReadInfo(info, usage, &hd, &palette)) return 0;
  // A video draws a picture of one shape frame after frame: the picture's
  // buffer is kept for the next call rather than given back and taken
  // again each time (which faults in every page of it anew).
  thread_local QImage converted;
  if (PlainTopDown32(hd) && !StretchesSmoothly(dc, w, h, sw, sh, rop)) {
    // Already in our pixel layout: read in place.
    return BlitPixels(dc, x, y, w, h, static_cast<const uint32_t*>(bits), hd.biWidth, -hd.biHeight,
                      qsizetype(hd.biWidth) * 4, sx, sy, sw, sh, rop)
               ? std::abs(sh)
               : 0;
  }
  QImage shared;
  const QImage* picture = &converted;
  if (PlainTopDown32(hd)) {
    // Wraps the caller's memory without copying it; the image is used only within this call, while
    // `bits` is still valid.
    shared = QImage(static_cast<const uchar*>(bits), hd.biWidth, -hd.biHeight, hd.biWidth * 4,
                    QImage::Format_ARGB32);
    picture = &shared;
  } else if (!DibToImage(hd, palette.data(), static_cast<int>(palette.size()),
                         static_cast<const uint8_t*>(bits), &converted)) {
    return 0;
  }
  const QImage& img = *picture;
  // Source coordinates count from the picture's bottom-left corner for a
  // bottom-up picture, as the interface defines them.
  const int height = img.height();
  int top = sy;
  // Turned into a row counted from the top: with a height of 100, a source y of 10 and 20 rows,
  // the rectangle starts at row 70.
  if (hd.biHeight > 0) top = height - sy - sh;
  if (!StretchesSmoothly(dc, w, h, sw, sh, rop))
    return BlitPicture(dc, x, y, w, h, img, sx, top, sw, sh, rop) ? std::abs(sh) : 0;
  // Smooth stretching is left to StretchBlt, which reads from a DC, so the picture is copied into
  // a temporary bitmap first.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = rx::ui::gdi::BitmapFromImage(img);
  HGDIOBJ old = SelectObject(mem, bmp);
  const BOOL ok = StretchBlt(dc, x, y, w, h, mem, sx, top, sw, sh, rop);
  // The bitmap is taken out of the DC before it is deleted, so that the DC never holds a deleted
  // object.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  // The result counts source rows; a negative height, which mirrors the picture, still gives a
  // positive count.
  return ok ? std::abs(sh) : 0;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  BITMAPINFOHEADER hd;
  std::vector<RGBQUAD> palette;
  if (!GetDc(dc) || !bits || !ReadInfo(info, usage, &hd, &palette)) return 0;
  const int fullHeight = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
  const int lines = std::min<int>(static_cast<int>(scanLines), fullHeight - static_cast<int>(startScan));
  if (lines <= 0) return 0;
  BITMAPINFOHEADER part = hd;
  part.biHeight = hd.biHeight < 0 ? -lines : lines;
  // The top row of the source rectangle: bottom-up with a height of 100, a source y of 10 and 30
  // rows gives row 60.
  const int top = hd.biHeight > 0 ? fullHeight - sy - static_cast<int>(h) : sy;
  if (lines == fullHeight) {
    // The rows given are the whole picture: copy from it straight, read in
    // place when already in our pixel layout.
    if (PlainTopDown32(hd)) {
      BlitPixels(dc, x, y, static_cast<int>(w), static_cast<int>(h), static_cast<const uint32_t*>(bits), hd.biWidth,
                 fullHeight, qsizetype(hd.biWidth) * 4, sx, top, static_cast<int>(w), static_cast<int>(h), SRCCOPY);
      // The result is the number of lines supplied, whatever part of them clipping let through.
      return lines;
    }
    thread_local QImage converted;
    if (!DibToImage(part, palette.data(), static_cast<int>(palette.size()),
                    static_cast<const uint8_t*>(bits), &converted))
      return 0;
    BlitPicture(dc, x, y, static_cast<int>(w), static_cast<int>(h), converted, sx, top,
                static_cast<int>(w), static_cast<int>(h), SRCCOPY);
    return lines;
  }
  QImage strip;
  if (!DibToImage(part, palette.data(), static_cast<int>(palette.size()),
                  static_cast<const uint8_t*>(bits), &strip))
    return 0;
  // Place the strip inside a picture of the full height, then copy the
  // asked-for rectangle (source y counted from the bottom when bottom-up).
  QImage full(hd.biWidth, fullHeight, QImage::Format_RGB32);
  // Rows the caller did not supply are opaque black, and appear so where the requested rectangle
  // reaches beyond the strip.
  full.fill(0xFF000000u);
  const int stripTop = hd.biHeight < 0 ? static_cast<int>(startScan)
                                       : fullHeight - static_cast<int>(startScan) - lines;
  // Both images hold four bytes per pixel at the same width, so whole rows can be copied.
  for (int r = 0; r < lines; ++r)
    std::memcpy(full.scanLine(stripTop + r), strip.constScanLine(r),
                static_cast<size_t>(hd.biWidth) * 4);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = rx::ui::gdi::BitmapFromImage(full);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(dc, x, y, static_cast<int>(w), static_cast<int>(h), mem, sx, top, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  return lines;
}
