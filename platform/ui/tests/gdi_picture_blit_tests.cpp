// Drawing a caller's rows (SetDIBitsToDevice, StretchDIBits) copies from
// them in place instead of through a memory DC of their own: every pixel
// must be the one the memory-DC copy (CreateDIBitmap, then BitBlt or
// StretchBlt) gives, at every depth, orientation, stretch and clip.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/surface.h"

namespace {

constexpr int kPicW = 13, kPicH = 9;
constexpr int kSurfW = 40, kSurfH = 30;

// A picture whose every pixel differs, with alpha bytes that must not reach
// the destination.
struct Picture {
  BITMAPINFO info{};
  std::vector<uint8_t> bits;
  uint32_t Rgb(int x, int y) const { return (uint32_t(x * 19 + 7) << 16) | (uint32_t(y * 27 + 3) << 8) | uint32_t(x * y + 11); }
};

Picture MakePicture(int bpp, bool topDown) {
  Picture p;
  BITMAPINFOHEADER& h = p.info.bmiHeader;
  h.biSize = 40;
  h.biWidth = kPicW;
  h.biHeight = topDown ? -kPicH : kPicH;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = BI_RGB;
  const int rowBytes = ((kPicW * bpp + 31) / 32) * 4;
  p.bits.assign(size_t(rowBytes) * kPicH, 0xEE);
  for (int y = 0; y < kPicH; ++y) {
    uint8_t* row = &p.bits[size_t(topDown ? y : kPicH - 1 - y) * rowBytes];
    for (int x = 0; x < kPicW; ++x) {
      const uint32_t v = p.Rgb(x, y);
      uint8_t* px = row + x * (bpp / 8);
      px[0] = uint8_t(v), px[1] = uint8_t(v >> 8), px[2] = uint8_t(v >> 16);
      if (bpp == 32) px[3] = uint8_t((x + y) * 40);
    }
  }
  return p;
}

// A surface with alpha bytes of its own (kept under copied colours).
struct Target {
  QImage img;
  HDC dc = nullptr;
  explicit Target(const RECT* clip) {
    img = QImage(kSurfW, kSurfH, QImage::Format_ARGB32);
    for (int y = 0; y < kSurfH; ++y)
      for (int x = 0; x < kSurfW; ++x)
        reinterpret_cast<uint32_t*>(img.scanLine(y))[x] = (uint32_t((x * 7 + y) & 0xFF) << 24) | uint32_t(x * 5 + y * 300);
    dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
    if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  }
  ~Target() { ReleaseSurfaceDC(dc); }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
};

struct Case {
  const char* name;
  int x, y, w, h;      // destination
  int sx, sy, sw, sh;  // source (DIB coordinates: from the bottom for bottom-up rows)
  DWORD rop;
  bool halftone;
  bool clip;  // a clip rectangle cutting into the destination from every side
};

// Source rows counted from the top, as a memory DC holding the picture sees them.
int TopOf(const Picture& p, int sy, int sh) { return p.info.bmiHeader.biHeight > 0 ? kPicH - sy - sh : sy; }

void ExpectSame(const QImage& got, const QImage& want, const std::string& what) {
  int bad = 0;
  for (int y = 0; y < kSurfH && bad < 5; ++y)
    for (int x = 0; x < kSurfW && bad < 5; ++x) {
      const uint32_t g = reinterpret_cast<const uint32_t*>(got.constScanLine(y))[x];
      const uint32_t w = reinterpret_cast<const uint32_t*>(want.constScanLine(y))[x];
      if (g != w) {
        ADD_FAILURE() << what << " at (" << x << ", " << y << "): " << std::hex << g << " instead of " << w;
        ++bad;
      }
    }
}

const Case kCases[] = {
    {"whole picture", 3, 2, kPicW, kPicH, 0, 0, kPicW, kPicH, SRCCOPY, false, false},
    {"one column", 5, 5, 1, 6, 4, 1, 1, 6, SRCCOPY, false, false},
    {"three columns", 5, 5, 3, 6, 2, 1, 3, 6, SRCCOPY, false, false},
    {"five columns", 5, 5, 5, 6, 2, 1, 5, 6, SRCCOPY, false, false},
    {"nine columns", 5, 5, 9, 4, 1, 2, 9, 4, SRCCOPY, false, false},
    {"off the left edge", -4, 3, kPicW, kPicH, 0, 0, kPicW, kPicH, SRCCOPY, false, false},
    {"off the top edge", 6, -5, kPicW, kPicH, 0, 0, kPicW, kPicH, SRCCOPY, false, false},
    {"off the right edge", kSurfW - 6, 3, kPicW, kPicH, 0, 0, kPicW, kPicH, SRCCOPY, false, false},
    {"off the bottom edge", 6, kSurfH - 4, kPicW, kPicH, 0, 0, kPicW, kPicH, SRCCOPY, false, false},
    {"clipped on every side", 10, 10, kPicW, kPicH, 0, 0, kPicW, kPicH, SRCCOPY, false, true},
    {"source past the picture", 4, 4, 10, 8, 6, 3, 10, 8, SRCCOPY, false, false},
    {"stretched up", 1, 1, 31, 23, 1, 1, 11, 7, SRCCOPY, false, false},
    {"stretched down", 2, 2, 6, 4, 0, 0, kPicW, kPicH, SRCCOPY, false, false},
    {"stretched up and clipped", 1, 1, 31, 23, 1, 1, 11, 7, SRCCOPY, false, true},
    {"mirrored", 20, 3, -kPicW, kPicH, 0, 0, kPicW, kPicH, SRCCOPY, false, false},
    {"inverting", 3, 2, kPicW, kPicH, 0, 0, kPicW, kPicH, SRCINVERT, false, false},
    {"stretched and anded", 1, 1, 20, 15, 0, 0, kPicW, kPicH, SRCAND, false, false},
    {"smooth stretch", 1, 1, 31, 23, 0, 0, kPicW, kPicH, SRCCOPY, true, false},
};

TEST(GdiPictureBlit, CallersRowsDrawAsTheirMemoryDcCopyDoes) {
  const RECT clip{12, 12, 19, 17};
  for (const int bpp : {24, 32})
    for (const bool topDown : {false, true})
      for (const Case& c : kCases) {
        const Picture pic = MakePicture(bpp, topDown);
        const std::string what =
            std::string(c.name) + ", " + std::to_string(bpp) + " bit" + (topDown ? ", top-down" : ", bottom-up");
        Target ref(c.clip ? &clip : nullptr);
        HBITMAP bmp = CreateDIBitmap(ref.dc, &pic.info.bmiHeader, CBM_INIT, pic.bits.data(), &pic.info, DIB_RGB_COLORS);
        ASSERT_NE(bmp, nullptr) << what;
        HDC mem = CreateCompatibleDC(ref.dc);
        HGDIOBJ old = SelectObject(mem, bmp);
        if (c.halftone) SetStretchBltMode(ref.dc, HALFTONE);
        StretchBlt(ref.dc, c.x, c.y, c.w, c.h, mem, c.sx, TopOf(pic, c.sy, c.sh), c.sw, c.sh, c.rop);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bmp);

        Target got(c.clip ? &clip : nullptr);
        if (c.halftone) SetStretchBltMode(got.dc, HALFTONE);
        EXPECT_EQ(StretchDIBits(got.dc, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, pic.bits.data(), &pic.info,
                                DIB_RGB_COLORS, c.rop),
                  c.sh)
            << what;
        ExpectSame(got.img, ref.img, "StretchDIBits, " + what);

        // The unstretched copies again through SetDIBitsToDevice, and against
        // the colours themselves: the picture's colour under the surface's
        // alpha inside the visible part, the surface untouched outside.
        if (c.w != c.sw || c.h != c.sh || c.rop != SRCCOPY || c.halftone) continue;
        Target direct(c.clip ? &clip : nullptr);
        const Target untouched(nullptr);
        EXPECT_EQ(SetDIBitsToDevice(direct.dc, c.x, c.y, DWORD(c.w), DWORD(c.h), c.sx, c.sy, 0, kPicH,
                                    pic.bits.data(), &pic.info, DIB_RGB_COLORS),
                  kPicH)
            << what;
        ExpectSame(direct.img, ref.img, "SetDIBitsToDevice, " + what);
        const int top = TopOf(pic, c.sy, c.sh);
        for (int y = 0; y < kSurfH; ++y)
          for (int x = 0; x < kSurfW; ++x) {
            const uint32_t before = reinterpret_cast<const uint32_t*>(untouched.img.constScanLine(y))[x];
            const uint32_t now = reinterpret_cast<const uint32_t*>(direct.img.constScanLine(y))[x];
            const int px = c.sx + x - c.x, py = top + y - c.y;
            const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h && px >= 0 && py >= 0 && px < kPicW && py < kPicH &&
                                (!c.clip || (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom));
            const uint32_t want = inside ? (before & 0xFF000000u) | pic.Rgb(px, py) : before;
            if (now != want) {
              ADD_FAILURE() << "SetDIBitsToDevice colours, " << what << " at (" << x << ", " << y << "): " << std::hex
                            << now << " instead of " << want;
              goto next;
            }
          }
      next:;
      }
}

// Rows handed in a part at a time still land where the whole picture would.
TEST(GdiPictureBlit, PartOfTheRowsDrawsOnlyThoseRows) {
  for (const bool topDown : {false, true}) {
    const Picture pic = MakePicture(32, topDown);
    Target whole(nullptr), part(nullptr);
    ASSERT_EQ(SetDIBitsToDevice(whole.dc, 2, 2, kPicW, kPicH, 0, 0, 0, kPicH, pic.bits.data(), &pic.info,
                                DIB_RGB_COLORS),
              kPicH);
    ASSERT_EQ(SetDIBitsToDevice(part.dc, 2, 2, kPicW, kPicH, 0, 0, 0, 4, pic.bits.data(), &pic.info,
                                DIB_RGB_COLORS),
              4);
    // The first four rows stored: the top ones for top-down rows, the
    // bottom ones for bottom-up rows.
    const int firstRow = topDown ? 0 : kPicH - 4;
    for (int y = 0; y < kPicH; ++y) {
      const bool given = y >= firstRow && y < firstRow + 4;
      const uint32_t got = reinterpret_cast<const uint32_t*>(part.img.constScanLine(2 + y))[5];
      if (given)
        EXPECT_EQ(got, reinterpret_cast<const uint32_t*>(whole.img.constScanLine(2 + y))[5]) << y;
      else
        EXPECT_NE(got & 0xFFFFFFu, pic.Rgb(3, y)) << y;
    }
  }
}

// Rows longer than the widest vector copy and every length around its
// multiples: the colours land under the surface's own alpha bytes and not
// one pixel past the run changes, whichever copy the processor takes.
TEST(GdiPictureBlit, LongRowsKeepTheSurfacesAlphaAndStopAtTheirEnd) {
  constexpr int kW = 70, kH = 4, kSrcW = 64;
  std::vector<uint32_t> source(size_t(kSrcW) * kH);
  for (int i = 0; i < int(source.size()); ++i) source[size_t(i)] = (uint32_t(i * 37) << 24) | uint32_t(i * 2654435761u >> 8);
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = kSrcW;
  info.bmiHeader.biHeight = -kH;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  for (const int length : {1, 15, 16, 17, 31, 32, 33, 48, 63, 64})
    for (const int at : {0, 5}) {
      QImage img(kW, kH, QImage::Format_ARGB32);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          reinterpret_cast<uint32_t*>(img.scanLine(y))[x] = (uint32_t(x * 3 + y) << 24) | uint32_t(0x10203 * (x + 1));
      const QImage before = img.copy();
      HDC dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
      ASSERT_EQ(SetDIBitsToDevice(dc, at, 1, DWORD(length), 2, 3, 1, 0, kH, source.data(), &info, DIB_RGB_COLORS), kH);
      ReleaseSurfaceDC(dc);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const uint32_t was = reinterpret_cast<const uint32_t*>(before.constScanLine(y))[x];
          const uint32_t now = reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
          const int sx = 3 + x - at, sy = 1 + y - 1;
          const bool inside = x >= at && x < at + length && y >= 1 && y < 3 && sx < kSrcW;
          const uint32_t want = inside ? (was & 0xFF000000u) | (source[size_t(sy * kSrcW + sx)] & 0xFFFFFFu) : was;
          ASSERT_EQ(now, want) << "length " << length << " at " << at << ", pixel (" << x << ", " << y << ")";
        }
    }
}

}  // namespace
