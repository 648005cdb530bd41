#pragma once
// The toolkit's picture: a plain memory bitmap (header, palette, pixel rows
// padded to 4 bytes) loaded from ".bmp" and ".jpg" skin files, cut, tiled,
// stretched and nine-slice scaled into new pictures, and drawn onto device
// contexts with or without a transparent colour.
//
// Row numbers always count from the top, whatever the picture's orientation;
// 24-bit pixels are blue, green, red; colours given to the operations are
// 0x00BBGGRR. The pixel operations handle 8-bit and 24-bit pictures; other
// depths are drawn as they are.
//
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guikit/framework/allocator.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/wintypes.h"

namespace rx {

// The toolkit's transparent colour.
inline constexpr COLORREF kQVTransparent = 0xFF00FF;

// Slice modes of a nine-grid description.
enum : UINT {
  QVDIB_IMG_NOSTRETCH = 0,
  QVDIB_IMG_STRETCH = 0x1,
  QVDIB_IMG_TILEX = 0x2,
  QVDIB_IMG_TILEY = 0x4,
  QVDIB_IMG_SPARE = 0x8,
};
inline constexpr DWORD QVDIB_IMG_FLAG_TRANSPARENT = 0x1;

// A nine-grid description: a section of a picture, the widths of its four
// edges, how each part is scaled, and an inner part that keeps its size.
struct QVGenericDrawInfo {
  uint16_t type = 0;
  DWORD flags = 0;  // QVDIB_IMG_FLAG_TRANSPARENT: leave out the transparent colour
  RECT source{};
  RECT inner{};     // empty for none
  RECT borders{};   // left, top, right and bottom edge widths
  UINT left = 0, top = 0, right = 0, bottom = 0;  // edge modes; 0 takes the centre's
  uint16_t center = 0;
  DWORD quality = 1;
  DWORD rop = SRCCOPY;
  COLORREF transparency = kQVTransparent;
  COLORREF centerColor = 0xFFFFFFFF;  // fills the centre instead of the picture
};

// How a picture is described to image-processing routines.
struct QVIplImageHeader {
  int channels = 0;
  char colorModel[5] = {};
  char channelSeq[5] = {};
  int width = 0;
  int height = 0;
  int widthStep = 0;  // bytes per row
  bool bottomUp = true;
  uint8_t* imageData = nullptr;  // the first stored row
};

class CQV_DIB;

// A part of a (shared) picture, as the controls' init records name it.
struct QVPictureSection {
  const CQV_DIB* picture = nullptr;
  RECT section{};
};

class CQV_DIB : public CQVGUINoBcAllocer<11> {
 public:
  // Larger pictures are refused: no skin picture comes near this.
  static constexpr int kMaxSide = 32767;

  CQV_DIB() = default;
  CQV_DIB(const CQV_DIB& other);
  CQV_DIB& operator=(const CQV_DIB& other);
  virtual ~CQV_DIB();

  // Each of these replaces the picture; false leaves it empty.
  bool Create(int width, int height, int bitsPerPixel, int coloursUsed = 0);
  void Free();
  // Uses outside header and pixels without owning them; header must stay
  // valid with its palette for as long as the picture is used.
  bool Attach(const BITMAPINFO* header, uint8_t* pixels, const char* fileName);
  // By extension, in any case: ".bmp" or ".jpg".
  bool LoadFile(const char* path);
  // Refuses short files, other types and header sizes, palettes larger than
  // the depth allows or the file holds, absurd sizes and missing pixel rows.
  bool LoadBmp(const char* path);
  bool LoadBmpData(const void* data, size_t size);
  // Decoded to a 24-bit bottom-up picture.
  bool LoadJpeg(const char* path);
  // A "BITMAP" resource of the program's modules ("#12" or "12"): header,
  // palette, rows, checked as a BMP file is.
  bool LoadResourceBitmap(const char* name);
  // The bitmap's pixels in its own depth, read through the screen; 16 and 32
  // bits with their three colour masks, 1 bit marked as 2 colours. False
  // unless every row was read.
  bool CreateFromBitmap(HBITMAP bitmap);
  // Describes this picture to an image-processing routine: 24 bits as three
  // channels "RGB"/"BGR", 8 bits as one "Gray"/"GRAY". False for other
  // depths and for an empty picture.
  bool MakeIplImageHeader(QVIplImageHeader* header);

  // This becomes a copy of the rectangle of source (8 or 24 bits); false when
  // it reaches beyond the source.
  bool CopySection(const CQV_DIB& source, const RECT& rect);
  // The section repeated (flags 0x2, 0x4) and/or stretched (0x1) to the size,
  // as a 24-bit picture; the same size (or a size of 0) copies the section.
  bool CopyScaled(const CQV_DIB& source, const RECT& rect, int width, int height, UINT flags, int stretchMode);
  // Nine slices: corners 1:1, edges scaled along their length (sideFlags:
  // left, top, right, bottom, or flags), the centre scaled with flags.
  bool CopyNineSlice(const CQV_DIB& source, const RECT& rect, const RECT& margins, int width, int height,
                     UINT flags, const UINT* sideFlags, int stretchMode);
  // The whole source resized to width x height (CopyScaled's flags and mode),
  // always 24-bit, also at the source's own size.
  bool CopyResized(const CQV_DIB& source, int width, int height, UINT flags, int stretchMode);
  bool CopySectionScaled(const CQV_DIB& source, const RECT& from, const RECT& to, UINT flags, int stretchMode);
  // Puts part below this picture (both 8 or 24 bits of one depth and width;
  // the palette and name stay this picture's). An empty picture becomes a
  // copy of part. False leaves this picture as it was.
  bool AppendBelow(const CQV_DIB& part);
  // Copies this picture into target at (x mod width, y mod height), clipped;
  // 8-bit and 24-bit pictures convert to the target's depth.
  bool CopyTo(CQV_DIB* target, int x, int y) const;
  // Resizes into target's size: mode 0 nearest neighbour, others smooth.
  bool StretchTo(CQV_DIB* target, int mode) const;

  [[nodiscard]] bool IsEmpty() const { return header_ == nullptr; }
  [[nodiscard]] int Width() const;
  [[nodiscard]] int Height() const;  // always positive
  [[nodiscard]] int BitCount() const;
  [[nodiscard]] const std::string& GetFileName() const { return fileName_; }
  void SetFileName(const std::string& name) { fileName_ = name; }
  [[nodiscard]] virtual int GetRowBytes() const;
  [[nodiscard]] uint8_t* GetRow(int y);
  [[nodiscard]] const uint8_t* GetRow(int y) const;
  // Colour of a pixel of an 8-bit or 24-bit picture; kQVTransparent
  // otherwise and outside.
  [[nodiscard]] COLORREF GetPixel(int x, int y) const;
  [[nodiscard]] RECT ClipRect(const RECT& rect) const;
  [[nodiscard]] int GetPaletteSize() const;
  [[nodiscard]] const BITMAPINFO* Info() const { return header_; }
  // 24-bit with the colour, 8-bit with the grey index (red + 2 x blue) / 3.
  void FillRect(const RECT& rect, COLORREF colour);

  // Drawing at 1:1 with SRCCOPY.
  void Draw(HDC dc, int x, int y) const;
  void DrawSection(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY) const;
  void DrawStretched(HDC dc, int x, int y, int width, int height, const RECT& source, DWORD rop) const;
  // Leaves out magenta pixels (24-bit).
  void DrawTransparent(HDC dc, int x, int y) const;
  // Width or height -1: the whole picture; a section beyond it draws nothing.
  virtual void DrawTransparentSection(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height,
                                      COLORREF key) const;
  // Each channel (c + amount x grey) / (amount + 1); amount <= -1 plain grey.
  void DrawDesaturated(HDC dc, int x, int y, int amount) const;
  // Leaves out pixels whose squared distance from the key is below the
  // tolerance. The picture itself is never changed: pictures are shared
  // through the cache.
  void DrawColorKeyed(HDC dc, int x, int y, COLORREF key, int tolerance, bool perPixel) const;
  // Rows from the bottom one at y + height to the top one at y + 1; alpha 255
  // copies the non-key pixels, others mix (alpha x picture + (255 - alpha) x
  // screen) / 256; alpha <= 0 draws nothing.
  void DrawBlended(HDC dc, int x, int y, COLORREF key, int alpha) const;
  // The picture (or the section of source) drawn into target in nine slices.
  void DrawNineSlice(HDC dc, const RECT& target, const RECT& source, const RECT& margins, UINT centreMode,
                     const UINT* edgeModes, const RECT* fixedInner, COLORREF centreFill) const;
  void DrawDescription(HDC dc, const RECT& target, const QVGenericDrawInfo& info) const;

 private:
  // The 24-bit section through one colour-keyed blit; false when the copy
  // or the blit could not be made.
  bool DrawKeyedSection(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height, COLORREF key) const;
  struct HeaderBlock {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  };
  const RGBQUAD* Palette() const { return header_ ? header_->bmiColors : nullptr; }
  bool AdoptPacked(const ui::gdi::PackedDib& packed);
  // A 24-bit copy of a section of an 8-bit or 24-bit picture.
  bool Section24(const RECT& rect, CQV_DIB* out) const;
  // A bitmap of this picture for blits; the caller deletes it.
  HBITMAP MakeBitmap(HDC dc) const;

  const BITMAPINFO* header_ = nullptr;
  uint8_t* pixels_ = nullptr;
  bool owned_ = false;
  std::string fileName_;
  std::unique_ptr<HeaderBlock> ownHeader_;
  std::vector<uint8_t> ownPixels_;
};


}  // namespace rx
