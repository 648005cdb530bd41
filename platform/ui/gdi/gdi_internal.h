#pragma once
// Internal object model of the drawing half: the handle table, the records
// behind each handle, and the pixel pipeline every drawing call ends in.
#include <QFont>
#include <QImage>
#include <QRegion>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/gdi/gdi.h"

namespace rx::ui::gdi::detail {

enum class Kind : uint8_t { Pen = 1, Brush, Font, Bitmap, Region, Palette, DC, Icon };

struct Pen {
  int style = PS_SOLID;  // PS_ style, without end cap and join bits
  int width = 1;
  COLORREF color = 0;
  bool dcPen = false;  // the DC_PEN stock object: colour comes from the DC
};

struct Brush {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  QImage pattern;  // BS_PATTERN: RGB32 copy of the pattern bitmap
  bool patternMono = false;
  bool dcBrush = false;
};

struct Font {
  LOGFONT lf;
  QFont font;
};

struct Bitmap {
  QImage image;   // always 32-bit; the alpha byte is kept as stored
  int bpp = 32;   // nominal depth: 1 for monochrome bitmaps
  // DIB section: the caller's view of the pixels. When `wraps` is set the
  // image shares the memory (32-bit top-down); otherwise the two are kept in
  // step around every drawing call.
  bool dibSection = false;
  bool wraps = false;
  BITMAPINFOHEADER dibHeader;
  std::vector<RGBQUAD> dibPalette;
  std::unique_ptr<uint8_t[]> dibBits;
  size_t dibBytes = 0;
};

struct Region {
  QRegion region;
};

struct Palette {
  std::vector<PALETTEENTRY> entries;
};

struct Icon {
  QImage color;  // 32-bit; alpha used when any pixel has some
  QImage mask;   // 32-bit black/white: white keeps the background
  bool hasColor = false;
  bool isIcon = true;
  POINT hotspot{};
};

struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;  // memory DCs only
  HPALETTE palette = nullptr;  // null: the stock default palette
  COLORREF text = 0;
  COLORREF bk = 0xFFFFFF;
  COLORREF dcBrush = 0xFFFFFF;
  COLORREF dcPen = 0;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT align = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int stretch = BLACKONWHITE;
  int polyFill = ALTERNATE;
  int mapMode = MM_TEXT;
  int charExtra = 0;
  POINT vpOrg{}, winOrg{}, brushOrg{}, cur{};
  bool hasClip = false;
  QRegion clip;  // device coordinates
};

struct Dc {
  bool memory = false;
  QImage* surface = nullptr;  // surface DCs: the window's retained image
  POINT surfaceOrigin{};      // device (0, 0) on the surface
  bool hasSurfaceClip = false;
  QRegion surfaceClip;  // surface coordinates
  QSize screen;         // the screen DC: the size it reports, drawing goes nowhere
  DcState st;
  std::vector<DcState> saved;
};

// ---- handle table ----
void* NewHandle(Kind kind, void* record, bool stock = false);
// The record behind a handle of the given kind, or null.
void* Lookup(const void* handle, Kind kind);
Kind KindOf(const void* handle);  // 0 cast for an invalid handle
bool IsStock(const void* handle);
// Removes the handle and returns its record (the caller deletes it).
void* Release(const void* handle);
bool IsSelectedAnywhere(const void* handle);
void DestroyRecord(Kind kind, void* record);
size_t LiveCount();
HBITMAP StockBitmap();

Pen* GetPen(HGDIOBJ h);
Brush* GetBrush(HGDIOBJ h);
Font* GetFont(HGDIOBJ h);
Bitmap* GetBitmap(HGDIOBJ h);
Region* GetRegion(HGDIOBJ h);
// The palette's record; the stock default palette's for the stock handle.
Palette* GetPalette(HGDIOBJ h);
// A colour as the DC draws it (PALETTEINDEX looked up in its palette).
COLORREF ResolveColour(const DcState& st, COLORREF c);
// A pen's or brush's colour as kept until drawing: a palette index stays
// one (the DC it is drawn in decides), anything else is its RGB part.
inline COLORREF StoredColour(COLORREF c) { return (c >> 24) == 0x01 ? c : c & 0xFFFFFF; }
Dc* GetDc(HDC h);

template <typename T>
HGDIOBJ AsObj(T h) {
  return reinterpret_cast<HGDIOBJ>(h);
}

// ---- bitmaps ----
Bitmap* NewBitmapRecord(int w, int h, int bpp);
void PullDib(Bitmap* b);  // DIB bits -> image
void PushDib(Bitmap* b);  // image -> DIB bits
// Converts packed DIB rows into a 32-bit image (upright); false on a bad
// header. `bits` must hold the rows the header calls for.
bool DibToImage(const BITMAPINFOHEADER& h, const RGBQUAD* palette, int paletteCount,
                const uint8_t* bits, QImage* out);
// Writes an image into packed rows of the header's depth and orientation.
bool ImageToDib(const QImage& img, const BITMAPINFOHEADER& h, const RGBQUAD* palette,
                int paletteCount, uint8_t* bits);
int DibRowBytes(int width, int bpp);
int DibPaletteEntries(const BITMAPINFOHEADER& h);  // colour entries following the header
// The pixel bytes a header's rows need; 0 when the header is unusable.
size_t DibImageBytes(const BITMAPINFOHEADER& h);

// ---- fonts ----
QFont MapLogFont(const LOGFONT& lf);
const QFont& FontOfDc(Dc* dc);

// ---- pixel pipeline ----
// Everything a drawing call needs about its target, resolved once.
struct Target {
  Dc* dc = nullptr;
  QImage* img = nullptr;
  Bitmap* bitmap = nullptr;  // memory DC: the selected bitmap
  QRegion clip;              // surface coordinates, within the image
  QPoint offset;             // logical + offset = surface
  bool mono = false;
  bool valid() const { return img != nullptr && !clip.isEmpty(); }
};
// Resolves the target of a DC and brings a DIB section's pixels in; Finish
// writes them back. Both are cheap for ordinary surfaces.
Target Begin(HDC h);
void Finish(const Target& t);
// Begin for the calls that copy rectangles, without making the clip region
// when the visible area is one rectangle: true with that rectangle in
// `clip` (surface coordinates; empty when nothing is visible) and the
// target's own `clip` left empty; false, with the target as Begin makes it,
// when the area is a region of several rectangles.
bool BeginSimple(HDC h, Target* t, QRect* clip);
// The target of a DC read as a source: no clip is worked out.
Target BeginUnclipped(HDC h);

// Copies from a 32-bit colour picture as BitBlt and StretchBlt copy from a
// memory DC holding a copy of it (white background colour), without making
// the DC and the copy. Never the smooth stretch: see StretchesSmoothly.
BOOL BlitPicture(HDC dst, int x, int y, int w, int h, const QImage& picture, int sx, int sy, int sw,
                 int sh, DWORD rop);
// The same from 32-bit pixels held by the caller (`stride` bytes a row),
// without wrapping them in an image first.
BOOL BlitPixels(HDC dst, int x, int y, int w, int h, const uint32_t* pixels, int width, int height,
                qsizetype stride, int sx, int sy, int sw, int sh, DWORD rop);
// Whether StretchBlt onto `dst` with these extents takes the smooth
// (halftone) stretch rather than picking pixels.
bool StretchesSmoothly(HDC dst, int w, int h, int sw, int sh, DWORD rop);

uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst);  // RGB only
uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d);
inline uint32_t ToRgb32(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF FromRgb32(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
uint32_t ToMono(uint32_t rgb);

// The brush's pixel at surface (x, y); false where a hatch leaves the
// background transparent.
struct BrushPaint {
  const Brush* brush = nullptr;
  COLORREF solid = 0;
  COLORREF text = 0, bk = 0;
  bool opaque = true;
  QPoint origin;  // brush origin in surface coordinates
  bool null = true;
  bool At(int x, int y, uint32_t* rgb) const;
};
BrushPaint MakeBrushPaint(const Target& t, HBRUSH brush);
BrushPaint SolidPaint(COLORREF c);

// Writes `paint` with the ROP2 where `mask` (ARGB32 premultiplied, alpha
// above half) covers, the mask's (0, 0) at surface point `at`.
void ApplyMask(const Target& t, const QImage& mask, QPoint at, const BrushPaint& paint, int rop2);
// Same for a plain region in surface coordinates.
void ApplyRegion(const Target& t, const QRegion& area, const BrushPaint& paint, int rop2);
// A fresh transparent mask of the given size.
QImage NewMask(int w, int h);

}  // namespace rx::ui::gdi::detail
