#pragma once
// Device contexts, drawing objects, regions, blits, bitmaps and text of the
// window layer. Handles are generation-counted ids: a deleted object's handle
// is simply invalid and every call given one fails harmlessly. Drawing follows
// the pixel rules the interface is known for: no antialiasing, right and
// bottom edges exclusive, a line leaves out its end pixel, and raster
// operations never touch the alpha byte of a 32-bit surface.
//
// No Qt here: this header is included by most user-interface files.
#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/wintypes.h"

struct LOGPEN {
  UINT lopnStyle = PS_SOLID;
  POINT lopnWidth{};  // x is the width
  COLORREF lopnColor = 0;
};

struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  uintptr_t lbHatch = 0;  // hatch style, or the HBITMAP of a pattern brush
};

struct LOGFONT {
  LONG lfHeight = 0;  // < 0: character height in pixels; > 0: cell height
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = DEFAULT_CHARSET;
  BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
  BYTE lfClipPrecision = CLIP_DEFAULT_PRECIS;
  BYTE lfQuality = DEFAULT_QUALITY;
  BYTE lfPitchAndFamily = DEFAULT_PITCH;
  char lfFaceName[LF_FACESIZE] = {};  // UTF-8
};

struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 96;
  LONG tmDigitizedAspectY = 96;
  char tmFirstChar = 0x20;
  char tmLastChar = 0x7E;
  char tmDefaultChar = '?';
  char tmBreakChar = ' ';
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;  // the pixels of a DIB section, else null
};

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};

// The header of a logical palette; its `palNumEntries` entries follow in
// memory from palPalEntry on (the caller allocates room for them).
struct LOGPALETTE {
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;
  PALETTEENTRY palPalEntry[1];
};

// Palette-relative colours: PALETTERGB is the colour itself on this layer's
// true-colour surfaces; PALETTEINDEX names an entry of the palette selected
// into the DC when the colour is given to it.
constexpr COLORREF PALETTERGB(int r, int g, int b) { return 0x02000000u | RGB(r, g, b); }
constexpr COLORREF PALETTEINDEX(WORD index) { return 0x01000000u | index; }

struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};

// In memory as in the file: 40 bytes, little-endian fields.
struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // > 0 bottom-up, < 0 top-down
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = BI_RGB;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The header is followed by as many colour entries as the depth needs; a
// caller with a palette allocates room behind bmiColors.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BLENDFUNCTION {
  BYTE BlendOp = AC_SRC_OVER;
  BYTE BlendFlags = 0;
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;  // AC_SRC_ALPHA: the source has premultiplied alpha
};

struct TRIVERTEX {
  LONG x = 0;
  LONG y = 0;
  WORD Red = 0;  // 16-bit channels, 0xFF00 is full
  WORD Green = 0;
  WORD Blue = 0;
  WORD Alpha = 0;
};
struct GRADIENT_RECT {
  ULONG UpperLeft = 0;
  ULONG LowerRight = 0;
};
struct GRADIENT_TRIANGLE {
  ULONG Vertex1 = 0;
  ULONG Vertex2 = 0;
  ULONG Vertex3 = 0;
};

struct ICONINFO {
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
  HBITMAP hbmMask = nullptr;   // monochrome AND mask (twice the height without colour)
  HBITMAP hbmColor = nullptr;  // XOR colour picture; 32-bit with alpha is blended
};

// ---- Objects --------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP pattern);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
HFONT CreateFontIndirect(const LOGFONT* lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                 DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                         void* section, DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
HGDIOBJ GetStockObject(int index);
// Deleting a stock object or one selected into a DC does nothing and returns
// FALSE for the selected one, so that no DC ever draws with a dead object.
BOOL DeleteObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, void* out);
DWORD GetObjectType(HGDIOBJ obj);
// Total of live drawing objects (not stock ones); tests use it to find leaks.
size_t LiveGdiObjectCount();

// Every kind of drawing-object handle passes where a plain object handle is
// asked for, as callers of this interface expect.
template <typename H>
concept GdiObjectHandle = std::is_same_v<H, HPEN> || std::is_same_v<H, HBRUSH> ||
                          std::is_same_v<H, HFONT> || std::is_same_v<H, HBITMAP> ||
                          std::is_same_v<H, HRGN> || std::is_same_v<H, HPALETTE>;
template <GdiObjectHandle H>
inline BOOL DeleteObject(H h) {
  return DeleteObject(reinterpret_cast<HGDIOBJ>(h));
}
template <GdiObjectHandle H>
inline int GetObject(H h, int size, void* out) {
  return GetObject(reinterpret_cast<HGDIOBJ>(h), size, out);
}
template <GdiObjectHandle H>
inline DWORD GetObjectType(H h) {
  return GetObjectType(reinterpret_cast<HGDIOBJ>(h));
}

// ---- Device contexts ------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);  // regions: returns the region type
template <GdiObjectHandle H>
inline HGDIOBJ SelectObject(HDC dc, H h) {
  return SelectObject(dc, reinterpret_cast<HGDIOBJ>(h));
}
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);  // negative: relative to the newest
int GetDeviceCaps(HDC dc, int index);

// ---- Palettes ----
// Null for a missing header or no entries (at most 1024).
HPALETTE CreatePalette(const LOGPALETTE* lp);
// Entries from `start`; the number copied (with a null `out`, the size).
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in);
BOOL ResizePalette(HPALETTE pal, UINT count);
// The entry closest to the colour (squared distance); CLR_INVALID for an
// invalid palette.
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF c);
// The previous palette (the stock DEFAULT_PALETTE at first); null on failure.
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL forceBackground);
// True-colour surfaces have no system palette to change: always 0 entries.
UINT RealizePalette(HDC dc);
// The colour a DC draws for `c`: PALETTEINDEX through its palette,
// PALETTERGB and plain colours as they are.
COLORREF GetNearestColor(HDC dc, COLORREF c);

COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
COLORREF SetDCBrushColor(HDC dc, COLORREF c);
COLORREF SetDCPenColor(HDC dc, COLORREF c);
int SetTextCharacterExtra(HDC dc, int extra);

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* p);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* p);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC dc, POINT* p);
BOOL LPtoDP(HDC dc, POINT* pts, int count);
BOOL DPtoLP(HDC dc, POINT* pts, int count);

// Clipping. Clip regions are kept in device coordinates, as the interface does.
int SelectClipRgn(HDC dc, HRGN rgn);  // null removes the clip region
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, RECT* r);  // logical coordinates
int GetClipRgn(HDC dc, HRGN rgn);  // 1 with a clip region, 0 without, -1 error
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* r);

// ---- Lines and shapes -----------------------------------------------------
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* p);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* pts, int count);
BOOL PolylineTo(HDC dc, const POINT* pts, int count);
BOOL PolyPolyline(HDC dc, const POINT* pts, const DWORD* counts, DWORD polylines);
BOOL Polygon(HDC dc, const POINT* pts, int count);
BOOL PolyPolygon(HDC dc, const POINT* pts, const int* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Arc(HDC dc, int l, int t, int r, int b, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int l, int t, int r, int b, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int l, int t, int r, int b, int xStart, int yStart, int xEnd, int yEnd);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF c);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the surface or clip

int FillRect(HDC dc, const RECT* r, HBRUSH brush);
int FrameRect(HDC dc, const RECT* r, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* r);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN rgn);
BOOL DrawFocusRect(HDC dc, const RECT* r);
BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags);

// ---- Blits ----------------------------------------------------------------
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend);
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw,
                    int sh, UINT keyColor);
BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG nVertices, const void* mesh,
                  ULONG nMesh, ULONG mode);

// ---- Device-independent bitmaps --------------------------------------------
// Rows are padded to 4 bytes; a positive height is bottom-up.
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);
int GetDIBits(HDC dc, HBITMAP bmp, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info,
              UINT usage);
int SetDIBits(HDC dc, HBITMAP bmp, UINT startScan, UINT scanLines, const void* bits,
              const BITMAPINFO* info, UINT usage);
LONG GetBitmapBits(HBITMAP bmp, LONG bytes, void* bits);
LONG SetBitmapBits(HBITMAP bmp, DWORD bytes, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bmp, SIZE* size);
BOOL GdiFlush();

// ---- Text -----------------------------------------------------------------
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* r, const char* text, UINT count,
                const int* dx);
// Returns the height of the text drawn (or measured with DT_CALCRECT); count
// -1 means up to the terminating zero.
int DrawText(HDC dc, const char* text, int count, RECT* r, UINT format);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm);
int GetTextFace(HDC dc, int count, char* face);
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, int* widths);

// ---- Regions --------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* r);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* pts, const int* counts, int polygons, int fillMode);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* r);
int GetRgnBox(HRGN rgn, RECT* r);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);

// ---- Icons ----------------------------------------------------------------
// The icon keeps copies of the two bitmaps; GetIconInfo hands out new copies
// that the caller deletes.
HICON CreateIconIndirect(const ICONINFO* info);
BOOL DestroyIcon(HICON icon);
BOOL GetIconInfo(HICON icon, ICONINFO* info);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// Width or height 0 means the icon's own size.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h, UINT step, HBRUSH flickerFree,
                UINT flags);

// ---- Pictures -------------------------------------------------------------
namespace rx::ui::gdi {
// A loaded picture as a packed DIB: the 40-byte header, the palette the
// header calls for, then the rows (4-byte padded, in the file's orientation).
struct PackedDib {
  BITMAPINFOHEADER header;
  std::string palette;  // 4 bytes an entry
  std::string pixels;
};
// Reads a BMP file. Rejects files that are short, of another type, with a
// header size other than 40 or 12, with a palette larger than the depth
// allows or than the file holds, with a zero or oversized width or height,
// with a depth other than 1, 4, 8, 16, 24 or 32, compressed other than
// BI_RGB (or BI_BITFIELDS at 16 and 32 bits), or with fewer pixel bytes than
// the rows need. On failure *error (when given) says why.
bool ReadBmp(const std::string& path, PackedDib* out, std::string* error = nullptr);
bool ParseBmp(const void* data, size_t size, PackedDib* out, std::string* error = nullptr);
// Hands the caller the device's own pixels of the rectangle (logical x, y,
// width, height) that the DC's clip lets through, one run per row, so that a
// read-modify-write of many pixels costs no copies: visit(context, row,
// column, pixels, count) with row and column counted from the rectangle's
// top-left corner and pixels 0xXXRRGGBB, whose top byte the visitor must
// keep. False, visiting nothing, for a DC without pixels or a monochrome
// one (whose pixels are not colours). Thread: the DC's.
using DeviceRunVisitor = void (*)(void* context, int row, int column, uint32_t* pixels, int count);
bool VisitDeviceRuns(HDC dc, int x, int y, int width, int height, DeviceRunVisitor visit, void* context);
// Loads a ".bmp" (through ReadBmp) or ".jpg"/".jpeg" picture as a 32-bit
// bitmap; null on failure.
HBITMAP LoadBitmapFile(const std::string& path);
}  // namespace rx::ui::gdi
