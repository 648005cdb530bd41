#pragma once
// The program's picture: one device-independent bitmap in memory, a
// 1064-byte header block (BITMAPINFOHEADER and room for 256 colours) and a
// block of pixel rows, bottom-up, each padded to 4 bytes. It is created,
// read from BMP files (also the old 12-byte headers), bitmap resources and
// JPEG files, joined with a bitmap of the same width, recoloured, and drawn
// through the window layer, among others with a colour key and blending for
// the 24-bit skins of the older controls and the effect-rack pages.
//
// User-interface thread only. Failures answer FALSE; the readers and
// allocations report what went wrong through the message reporter (a
// message box unless a test or a fuzz target sets one of its own).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Where the BMP reader takes its bytes from, at the stream's position.
class CDIBStream {
 public:
  virtual ~CDIBStream() = default;
  // The number of bytes read (fewer at the end).
  [[nodiscard]] virtual size_t Read(void* into, size_t bytes) = 0;
  [[nodiscard]] virtual bool Seek(uint64_t position) = 0;
  [[nodiscard]] virtual uint64_t Position() const = 0;
};

// An open file; the caller keeps it open and closes it.
class CDIBFileStream final : public CDIBStream {
 public:
  explicit CDIBFileStream(std::FILE* file) : file_(file) {}
  size_t Read(void* into, size_t bytes) override;
  bool Seek(uint64_t position) override;
  uint64_t Position() const override;

 private:
  std::FILE* file_;
};

// Bytes in memory that outlive the stream.
class CDIBMemoryStream final : public CDIBStream {
 public:
  CDIBMemoryStream(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  size_t Read(void* into, size_t bytes) override;
  bool Seek(uint64_t position) override;
  uint64_t Position() const override { return position_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Shows the picture class's messages ("Keine Bitmap-Datei" ...); an empty
// function restores the message box. Returns the reporter set before.
using DIBMessageReporter = std::function<void(const char* text)>;
DIBMessageReporter SetDIBMessageReporter(DIBMessageReporter reporter);

class CDIB {
 public:
  // Bytes of every header block: the 40-byte header and 256 colours.
  static constexpr size_t kHeaderBlock = 40 + 256 * 4;
  // Larger pictures are refused: no skin or strip comes near this, and a
  // damaged header must not make the reader allocate gigabytes.
  static constexpr int kMaxSide = 32767;
  static constexpr uint64_t kMaxPixelBytes = 256u << 20;

  // A 16 x 16 picture of 8 bits per pixel, all pixels 0, grey colours.
  CDIB();
  // A copy of other (no bitmap when other is null or has none).
  explicit CDIB(const CDIB* other);
  CDIB(const CDIB& other) : CDIB(&other) {}
  CDIB& operator=(const CDIB& other);
  virtual ~CDIB() = default;

  // Replaces the picture by width x height pixels of bytesPerPixel (1..4)
  // bytes, all 0, with the grey ramp as colours. FALSE leaves no bitmap.
  virtual BOOL Create(int width, int height, int bytesPerPixel);
  // A header, its biClrUsed colours and biSizeImage bytes of pixels in one
  // block, the colours ending 4 bytes before the pixels; the block holds
  // at least `size` bytes. FALSE leaves no bitmap.
  virtual BOOL CreateFromPackedDib(const BITMAPINFOHEADER* packed, size_t size);
  // A BMP file from the stream's position: "BM", a 40- or 12-byte header,
  // the colour table and the rows at the file header's offset. Refuses more
  // colours than 256 or than the depth holds, compressed pixels, sizes
  // beyond kMaxSide and pixel data shorter than the rows. FALSE keeps the
  // previous picture.
  virtual BOOL LoadFile(CDIBStream& file);
  // A "BITMAP" resource of the program ("#12" or "12"), checked as a file.
  virtual BOOL LoadResource(const char* name);
  // A JPEG file as 24 bits per pixel. FALSE (without a message) keeps the
  // previous picture.
  virtual BOOL LoadJpeg(const char* path);
  // Puts the other bitmap below this one. FALSE, with nothing changed,
  // unless both have one width and one depth and are stored bottom-up.
  virtual BOOL Append(const BITMAPINFOHEADER* header, const void* bits);
  virtual BOOL Append(const CDIB* other);

  // Drawing into the device context; the results are the layer's.
  virtual int DrawStretched(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY,
                            int sourceWidth, int sourceHeight);
  // The section at (sourceX, sourceY) in the picture's own coordinates
  // (from the bottom row up), or with wholeSource the picture stretched.
  virtual int DrawSection(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY,
                          BOOL wholeSource);
  virtual int Draw(CDC* dc, int x, int y);
  virtual void DrawOnScreen(int x, int y);
  // Leaves out magenta pixels of a 24-bit picture and blends the others by
  // alpha (1..255); other depths are drawn as Draw. Alpha below 1 draws
  // nothing.
  virtual void DrawTransparent(CDC* dc, int x, int y, int alpha);
  virtual void DrawGrey(CDC* dc, int x, int y);
  virtual int DrawSectionErase(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY,
                               BOOL wholeSource);
  [[nodiscard]] virtual int GetWidth() const;
  [[nodiscard]] virtual int GetHeight() const;

  // Mode 1 grey, 2 halves the channels and then continues as 3, 3 replaces
  // `from` by `to` (24 bits: pixels; up to 8 bits: colour-table entries).
  void ModifyColours(int mode, COLORREF from, COLORREF to);
  // 2, 16 or 256 by the depth, 0 above 8 bits; a nonzero biClrUsed of an
  // info header replaces it.
  [[nodiscard]] int GetColourCount() const;

  [[nodiscard]] bool HasBitmap() const { return !header_.empty(); }
  [[nodiscard]] int GetBitCount() const;
  [[nodiscard]] int GetStride() const;
  // The header block (null without a bitmap) and the pixel rows.
  [[nodiscard]] BITMAPINFOHEADER* Header();
  [[nodiscard]] const BITMAPINFOHEADER* Header() const;
  [[nodiscard]] const BITMAPINFO* Info() const;
  [[nodiscard]] RGBQUAD* Colours();
  [[nodiscard]] uint8_t* Bits() { return bits_.empty() ? nullptr : bits_.data(); }
  [[nodiscard]] const uint8_t* Bits() const { return bits_.empty() ? nullptr : bits_.data(); }
  [[nodiscard]] size_t BitsSize() const { return bits_.size(); }
  // Takes these blocks (header block padded to kHeaderBlock).
  void Adopt(std::vector<uint8_t> header, std::vector<uint8_t> bits);
  void Free();

 private:
  std::vector<uint8_t> header_;
  std::vector<uint8_t> bits_;
};

// Draws a 24-bit picture, or the section of it (image coordinates, top row
// first) so that its top row lands on y: key-coloured pixels are left out;
// alpha 255 copies the others, alpha 1..254 mixes each channel as
// (picture x alpha + device x (255 - alpha)) >> 8.
void DrawDib24Keyed(HDC dc, int x, int y, const BITMAPINFO* info, const void* bits, const RECT* section,
                    COLORREF key, int alpha);

// A logical palette of a picture's colours.
class CDIBPal : public CPalette {
 public:
  ~CDIBPal() override { DeleteObject(); }
  BOOL Create(const CDIB* dib);
};

// A static control of a dialog that paints an icon of the program's
// resources at its origin, in the icon's own size. The icon is shared and
// never destroyed here.
class CIconStatic : public CStatic {
 public:
  // Subclasses the dialog's control; FALSE when it or the icon is missing.
  BOOL Attach(CWnd* dialog, UINT controlId, UINT iconId);
  [[nodiscard]] HICON Icon() const { return icon_; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  HICON icon_ = nullptr;
};

}  // namespace rx
