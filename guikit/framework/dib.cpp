/*
 * Keeps a device-independent bitmap that either owns its header and pixels or points at a
 * caller's, and loads, cuts, tiles, stretches and draws it. Loaders and copies get their memory
 * from Create, which frees the old content first, so a failure there leaves the picture empty. Row
 * copies go through GetRow, which counts from the top whichever way the rows lie in memory. The
 * scaling methods build on each other: CopySection feeds Section24, that feeds CopyScaled, and
 * CopyNineSlice joins up to nine such pieces. Drawing hands the pixels to GDI or sets them one by
 * one.
 */
#include "guikit/framework/dib.h"
#include "guikit/framework/dib_section.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "guikit/framework/layer.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/base/files.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Rows are padded to whole 32-bit words. For width 5 at 24 bits: 120 + 31 = 151, 151 / 32 = 4
// words, so 16 bytes, of which 15 hold pixels.
int RowBytesFor(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

int Sq(int v) { return v * v; }

// The distance is squared, so tolerances compared with it are squared too: (10, 20, 30) against
// (13, 24, 30) gives 9 + 16 + 0 = 25, a distance of 5. The top byte of either colour plays no
// part.
int KeyDistance(COLORREF a, COLORREF b) {
  return Sq(int(GetRValue(a)) - int(GetRValue(b))) + Sq(int(GetGValue(a)) - int(GetGValue(b))) +
         Sq(int(GetBValue(a)) - int(GetBValue(b)));
}

bool ExtensionIs(const std::string& path, const char* ext) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string e = path.substr(dot + 1);
  for (char& c : e) c = char((c >= 'A' && c <= 'Z') ? c + 32 : c);
  return e == ext;
}

}  // namespace

CQV_DIB::CQV_DIB(const CQV_DIB& other) { *this = other; }

// Makes an owned deep copy, even of an attached picture. Rows are copied by their number from the
// top, so a top-down source ends up stored bottom-up with its rows in the right places. An empty
// source leaves this picture empty but still passes on its file name.
CQV_DIB& CQV_DIB::operator=(const CQV_DIB& other) {
  if (this == &other) return *this;
  Free();
  if (!other.IsEmpty() && Create(other.Width(), other.Height(), other.BitCount(), other.GetPaletteSize())) {
    const int n = std::min(other.GetPaletteSize(), 256);
    for (int i = 0; i < n; ++i) ownHeader_->colours[i] = other.Palette()[i];
    for (int y = 0; y < Height(); ++y) std::memcpy(GetRow(y), other.GetRow(y), size_t(GetRowBytes()));
  }
  fileName_ = other.fileName_;
  return *this;
}

CQV_DIB::~CQV_DIB() { Free(); }

// Attached memory is only let go, not released, since it belongs to the caller. The file name
// survives, so a loader or copy that should change it has to set it itself.
void CQV_DIB::Free() {
  ownHeader_.reset();
  ownPixels_.clear();
  ownPixels_.shrink_to_fit();
  header_ = nullptr;
  pixels_ = nullptr;
  owned_ = false;
}

// A failure leaves the picture empty, because the old content goes before the checks. Success
// gives zeroed pixels in bottom-up order, marked by the positive biHeight.
bool CQV_DIB::Create(int width, int height, int bitsPerPixel, int coloursUsed) {
  Free();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
      bitsPerPixel != 32)
    return false;
  ownHeader_ = std::make_unique<HeaderBlock>();
  BITMAPINFOHEADER& h = ownHeader_->header;
  h = BITMAPINFOHEADER{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bitsPerPixel);
  h.biCompression = BI_RGB;
  h.biClrUsed = DWORD(std::clamp(coloursUsed, 0, 256));
  h.biSizeImage = DWORD(RowBytesFor(width, bitsPerPixel) * height);
  // The grey ramp is filled in whatever the depth, so an 8-bit picture shows each index as a
  // brightness until a caller writes other colours.
  for (int i = 0; i < 256; ++i) ownHeader_->colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  ownPixels_.assign(size_t(RowBytesFor(width, bitsPerPixel)) * size_t(height), 0);
  header_ = reinterpret_cast<const BITMAPINFO*>(ownHeader_.get());
  pixels_ = ownPixels_.data();
  owned_ = true;
  return true;
}

// Borrows both buffers without copying, so they must stay valid until the next Free or the end of
// this object. The name is kept even when a null pointer makes the call fail.
bool CQV_DIB::Attach(const BITMAPINFO* header, uint8_t* pixels, const char* fileName) {
  Free();
  fileName_ = fileName ? fileName : "";
  if (!header || !pixels) return false;
  header_ = header;
  pixels_ = pixels;
  return true;
}

bool CQV_DIB::AdoptPacked(const ui::gdi::PackedDib& packed) {
  const BITMAPINFOHEADER& h = packed.header;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (!Create(h.biWidth, height, h.biBitCount, int(h.biClrUsed))) return false;
  // Create was given the absolute height. Putting the parsed header back restores a negative
  // biHeight, which marks top-down rows, and the compression field, so the pixel bytes can be
  // copied in their stored order without turning rows over.
  ownHeader_->header = h;
  const size_t entries = std::min<size_t>(packed.palette.size() / 4, 256);
  std::memcpy(ownHeader_->colours, packed.palette.data(), entries * 4);
  const size_t bytes = std::min(packed.pixels.size(), ownPixels_.size());
  std::memcpy(ownPixels_.data(), packed.pixels.data(), bytes);
  return true;
}

bool CQV_DIB::LoadFile(const char* path) {
  const std::string p = path ? path : "";
  bool ok = false;
  // The extension alone picks the reader, so "photo.jpeg" is refused and the picture emptied. The
  // name is recorded afterwards whether or not loading worked.
  if (ExtensionIs(p, "jpg")) ok = LoadJpeg(path);
  else if (ExtensionIs(p, "bmp")) ok = LoadBmp(path);
  else Free();
  fileName_ = p;
  return ok;
}

bool CQV_DIB::LoadBmp(const char* path) {
  Free();
  std::string bytes;
  if (!path || !platform::ReadWholeFile(path, bytes)) return false;
  return LoadBmpData(bytes.data(), bytes.size());
}

bool CQV_DIB::LoadBmpData(const void* data, size_t size) {
  Free();
  ui::gdi::PackedDib packed;
  if (!ui::gdi::ParseBmp(data, size, &packed)) return false;
  return AdoptPacked(packed);
}

bool CQV_DIB::LoadResourceBitmap(const char* name) {
  Free();
  if (!name) return false;
  // Accepts "#120" and "120" alike: the mark is dropped and the rest must be a whole decimal
  // number. A lone "#" leaves no digits and is refused.
  std::string_view digits(name);
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  UINT id = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return false;
  const std::vector<uint8_t>* data = ui::dlg::FindResourceData("BITMAP", id);
  if (!data || data->size() < 12) return false;
  // The rows end the resource; their size follows from the header, and the
  // file reader checks the rest as it does for files.
  const uint8_t* p = data->data();
  auto u16 = [p](size_t at) { return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const uint32_t headerSize = u32(0);
  int64_t width = 0, height = 0, bits = 0;
  // The first field tells the two layouts apart: 40 is BITMAPINFOHEADER with signed 32-bit sides,
  // 12 the older core header with unsigned 16-bit ones. Other sizes are refused.
  if (headerSize == 40 && data->size() >= 40) {
    width = int32_t(u32(4));
    height = int32_t(u32(8));
    bits = u16(14);
  } else if (headerSize == 12) {
    width = u16(4);
    height = u16(6);
    bits = u16(10);
  } else {
    return false;
  }
  if (width <= 0 || width > kMaxSide || height == 0 || std::abs(height) > kMaxSide || bits <= 0 || bits > 32)
    return false;
  const size_t rows = size_t(RowBytesFor(int(width), int(bits))) * size_t(std::abs(height));
  if (rows > data->size()) return false;
  // A bitmap resource lacks the 14-byte file header, so one is built in front: the two letters,
  // the total size, a reserved zero and the offset of the rows. With 1064 bytes of data, 1024 of
  // them rows, the offset is 14 + 1064 - 1024 = 54.
  std::string file = "BM";
  auto put32 = [&file](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(char((v >> (8 * i)) & 0xFF));
  };
  put32(uint32_t(14 + data->size()));
  put32(0);
  put32(uint32_t(14 + data->size() - rows));
  file.append(reinterpret_cast<const char*>(p), data->size());
  if (!LoadBmpData(file.data(), file.size())) return false;
  SetFileName(name);
  return true;
}

bool CQV_DIB::CreateFromBitmap(HBITMAP bitmap) {
  Free();
  BITMAP info;
  if (!bitmap || !GetObject(bitmap, sizeof info, &info)) return false;
  const int bits = info.bmBitsPixel;
  if (!Create(info.bmWidth, info.bmHeight, bits, bits == 1 ? 2 : 0)) return false;
  auto* header = reinterpret_cast<BITMAPINFO*>(ownHeader_.get());
  if (bits == 16 || bits == 32) header->bmiHeader.biCompression = BI_BITFIELDS;
  HDC screen = ::GetDC(nullptr);
  const int height = info.bmHeight;
  const int read = ::GetDIBits(screen, bitmap, 0, UINT(height), pixels_, header, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (bits == 1) header->bmiHeader.biClrUsed = 2;
  // A partial read counts as a failure, so a picture with only some of its rows is never kept.
  if (read != height) {
    Free();
    return false;
  }
  return true;
}

// Describes the pixels in place: imageData points into this picture, so the result is good only
// until the picture is freed, reloaded or destroyed. bottomUp tells the reader that the first
// bytes are the lowest row.
bool CQV_DIB::MakeIplImageHeader(QVIplImageHeader* out) {
  if (!out || IsEmpty()) return false;
  const int bits = BitCount();
  if (bits != 24 && bits != 8) return false;
  const bool colour = bits == 24;
  out->channels = colour ? 3 : 1;
  std::snprintf(out->colorModel, sizeof out->colorModel, "%s", colour ? "RGB" : "Gray");
  std::snprintf(out->channelSeq, sizeof out->channelSeq, "%s", colour ? "BGR" : "GRAY");
  out->width = Width();
  out->height = Height();
  out->widthStep = GetRowBytes();
  out->bottomUp = header_->bmiHeader.biHeight > 0;
  out->imageData = pixels_;
  return true;
}

bool CQV_DIB::LoadJpeg(const char* path) {
  Free();
  if (!path) return false;
  QImage image(QString::fromUtf8(path), "JPEG");
  if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) return false;
  image = image.convertToFormat(QImage::Format_BGR888);
  if (!Create(image.width(), image.height(), 24)) return false;
  // Format_BGR888 keeps blue, green, red in memory order, as our rows do.
  for (int y = 0; y < Height(); ++y) std::memcpy(GetRow(y), image.constScanLine(y), size_t(Width()) * 3);
  return true;
}

int CQV_DIB::Width() const { return header_ ? header_->bmiHeader.biWidth : 0; }
int CQV_DIB::Height() const {
  if (!header_) return 0;
  const LONG h = header_->bmiHeader.biHeight;
  return h < 0 ? -h : h;
}
int CQV_DIB::BitCount() const { return header_ ? header_->bmiHeader.biBitCount : 0; }
int CQV_DIB::GetRowBytes() const { return header_ ? RowBytesFor(Width(), BitCount()) : 0; }

// For a bottom-up picture of height 10, row 0 from the top is row 9 in memory. A row out of range
// gives null, so callers that use the pointer unchecked must keep y inside the height.
const uint8_t* CQV_DIB::GetRow(int y) const {
  if (!header_ || y < 0 || y >= Height()) return nullptr;
  const bool bottomUp = header_->bmiHeader.biHeight > 0;
  return pixels_ + size_t(bottomUp ? Height() - 1 - y : y) * size_t(GetRowBytes());
}
uint8_t* CQV_DIB::GetRow(int y) { return const_cast<uint8_t*>(std::as_const(*this).GetRow(y)); }

// Memory holds blue first while RGB takes red first, hence the reversed offsets. Only 24-bit and
// 8-bit pixels are decoded; other depths and points outside give kQVTransparent, and an index past
// the palette gives black.
COLORREF CQV_DIB::GetPixel(int x, int y) const {
  const uint8_t* row = GetRow(y);
  if (!row || x < 0 || x >= Width()) return kQVTransparent;
  if (BitCount() == 24) return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  if (BitCount() == 8) {
    const int index = row[x];
    if (index >= GetPaletteSize()) return 0;
    const RGBQUAD& q = Palette()[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  return kQVTransparent;
}

RECT CQV_DIB::ClipRect(const RECT& r) const {
  auto clamp = [](LONG v, LONG hi) { return std::clamp<LONG>(v, 0, hi); };
  return RECT{clamp(r.left, Width()), clamp(r.top, Height()), clamp(r.right, Width()), clamp(r.bottom, Height())};
}

int CQV_DIB::GetPaletteSize() const {
  if (!header_) return 0;
  const BITMAPINFOHEADER& h = header_->bmiHeader;
  if (h.biClrUsed) return int(std::min<DWORD>(h.biClrUsed, 256));
  switch (h.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

void CQV_DIB::FillRect(const RECT& rect, COLORREF colour) {
  const RECT r = ClipRect(rect);
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint8_t* row = GetRow(y);
    for (LONG x = r.left; x < r.right; ++x) {
      if (BitCount() == 24) {
        row[3 * x] = GetBValue(colour);
        row[3 * x + 1] = GetGValue(colour);
        row[3 * x + 2] = GetRValue(colour);
      } else if (BitCount() == 8) {
        row[x] = uint8_t((GetRValue(colour) + 2 * GetBValue(colour)) / 3);
      }
    }
  }
}

bool CQV_DIB::CopySection(const CQV_DIB& source, const RECT& rect) {
  // Create would free the very pixels being read, so a section of the picture itself is cut from a
  // copy.
  if (&source == this) {
    const CQV_DIB copy(source);
    return CopySection(copy, rect);
  }
  const int bits = source.BitCount();
  if (bits != 8 && bits != 24) return false;
  // Checked before Create, so a refused rectangle leaves the present picture untouched.
  if (rect.left < 0 || rect.top < 0 || rect.right > source.Width() || rect.bottom > source.Height() ||
      rect.right <= rect.left || rect.bottom <= rect.top)
    return false;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (!Create(w, h, bits, source.header_->bmiHeader.biClrUsed ? source.GetPaletteSize() : 0)) return false;
  for (int i = 0; i < source.GetPaletteSize(); ++i) ownHeader_->colours[i] = source.Palette()[i];
  const int bpp = bits / 8;
  for (int y = 0; y < h; ++y)
    std::memcpy(GetRow(y), source.GetRow(rect.top + y) + size_t(rect.left) * bpp, size_t(w) * bpp);
  fileName_ = source.fileName_;
  return true;
}

// The rows are joined in a separate picture that is assigned last, so a picture may be appended to
// itself. For 8-bit parts only the indices are copied, and they are read through this picture's
// palette from then on.
bool CQV_DIB::AppendBelow(const CQV_DIB& part) {
  if (part.IsEmpty()) return false;
  if (IsEmpty()) {
    *this = part;
    return !IsEmpty();
  }
  const int bits = BitCount();
  if ((bits != 8 && bits != 24) || part.BitCount() != bits || part.Width() != Width()) return false;
  CQV_DIB joined;
  if (!joined.Create(Width(), Height() + part.Height(), bits, header_->bmiHeader.biClrUsed ? GetPaletteSize() : 0))
    return false;
  for (int i = 0; i < GetPaletteSize(); ++i) joined.ownHeader_->colours[i] = Palette()[i];
  const size_t row = size_t(Width()) * size_t(bits / 8);
  for (int y = 0; y < Height(); ++y) std::memcpy(joined.GetRow(y), GetRow(y), row);
  for (int y = 0; y < part.Height(); ++y) std::memcpy(joined.GetRow(Height() + y), part.GetRow(y), row);
  joined.fileName_ = fileName_;
  *this = joined;
  return true;
}

// The cut keeps the source depth; an 8-bit one is then widened pixel by pixel through its palette,
// blue first. out may be this same picture, because the section is held apart before out is
// written.
bool CQV_DIB::Section24(const RECT& rect, CQV_DIB* out) const {
  CQV_DIB section;
  if (!section.CopySection(*this, rect)) return false;
  if (section.BitCount() == 24) {
    *out = section;
    return true;
  }
  if (!out->Create(section.Width(), section.Height(), 24)) return false;
  for (int y = 0; y < section.Height(); ++y)
    for (int x = 0; x < section.Width(); ++x) {
      const COLORREF c = section.GetPixel(x, y);
      uint8_t* p = out->GetRow(y) + 3 * x;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return true;
}

bool CQV_DIB::CopyScaled(const CQV_DIB& source, const RECT& rect, int width, int height, UINT flags,
                         int stretchMode) {
  const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  // A width or height of zero or less means the natural size. That and an equal size give a plain
  // cut which keeps an 8-bit source at 8 bits, while the tiled or stretched result below is
  // 24-bit.
  if (width <= 0 || height <= 0 || (width == rw && height == rh)) return CopySection(source, rect);
  if (width > kMaxSide || height > kMaxSide) return false;
  CQV_DIB section;
  // Success here proves that rw and rh are above zero, which the modulo and the x += rw step below
  // depend on. The section is also a copy, so source may be this object.
  if (!source.Section24(rect, &section)) return false;
  CQV_DIB strip;
  // A tiled axis is filled to its target size first, so a later stretch changes only the other
  // one. A 10 by 4 section going to 25 by 8 with QVDIB_IMG_TILEX and QVDIB_IMG_STRETCH makes a 25
  // by 4 strip, from two full copies and one of 5 pixels, which is then stretched in height.
  const int stripW = (flags & QVDIB_IMG_TILEX) ? width : rw;
  const int stripH = (flags & QVDIB_IMG_TILEY) ? height : rh;
  if (!strip.Create(stripW, stripH, 24)) return false;
  for (int y = 0; y < stripH; ++y) {
    const uint8_t* from = section.GetRow(y % rh);
    uint8_t* to = strip.GetRow(y);
    for (int x = 0; x < stripW; x += rw) std::memcpy(to + 3 * x, from, size_t(std::min(rw, stripW - x)) * 3);
  }
  if (!Create(width, height, 24)) return false;
  // Without the stretch flag the strip is pasted at the top left: what is too large is cut off,
  // and what it does not cover stays black from Create.
  if (flags & QVDIB_IMG_STRETCH) strip.StretchTo(this, stretchMode);
  else strip.CopyTo(this, 0, 0);
  fileName_ = source.fileName_;
  return true;
}

bool CQV_DIB::CopyNineSlice(const CQV_DIB& source, const RECT& rect, const RECT& m, int width, int height,
                            UINT flags, const UINT* sideFlags, int stretchMode) {
  if (m.left == 0 && m.top == 0 && m.right == 0 && m.bottom == 0)
    return CopyScaled(source, rect, width, height, flags, stretchMode);
  if (&source == this) {
    const CQV_DIB copy(source);
    return CopyNineSlice(copy, rect, m, width, height, flags, sideFlags, stretchMode);
  }
  if (source.BitCount() != 8 && source.BitCount() != 24) return false;
  CQV_DIB result;
  if (!result.Create(width, height, 24)) return false;
  // These are the cut lines in source and target. With a source 30 wide, side margins of 10 and
  // width 100, sx is 0, 10, 20, 30 and dx is 0, 10, 90, 100: the corners keep their size and the
  // middle column takes up the change.
  const LONG sx[4] = {rect.left, rect.left + m.left, rect.right - m.right, rect.right};
  const LONG sy[4] = {rect.top, rect.top + m.top, rect.bottom - m.bottom, rect.bottom};
  const LONG dx[4] = {0, m.left, width - m.right, width};
  const LONG dy[4] = {0, m.top, height - m.bottom, height};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const RECT from{sx[col], sy[row], sx[col + 1], sy[row + 1]};
      const int w = dx[col + 1] - dx[col], h = dy[row + 1] - dy[row];
      // Target margins may overlap. At width 15 with side margins of 10, dx is 0, 10, 5, 15, so
      // the middle is -5 wide and skipped, and the right column is pasted over part of the left.
      if (w <= 0 || h <= 0 || from.right <= from.left || from.bottom <= from.top) continue;  // zero-size slice
      UINT mode = flags;
      // sideFlags runs left, top, right, bottom. The centre keeps flags, and corners ignore the
      // mode because they are cut without scaling.
      if (sideFlags) {
        if (col == 0 && row == 1) mode = sideFlags[0];
        if (row == 0 && col == 1) mode = sideFlags[1];
        if (col == 2 && row == 1) mode = sideFlags[2];
        if (row == 2 && col == 1) mode = sideFlags[3];
      }
      CQV_DIB slice;
      const bool corner = row != 1 && col != 1;
      if (!(corner ? source.Section24(from, &slice)
                   : slice.CopyScaled(source, from, w, h, mode, stretchMode)))
        return false;
      if (slice.BitCount() != 24) {
        CQV_DIB wide;
        if (!slice.Section24(RECT{0, 0, slice.Width(), slice.Height()}, &wide)) return false;
        slice = wide;
      }
      slice.CopyTo(&result, dx[col], dy[row]);
    }
  }
  result.fileName_ = source.fileName_;
  *this = result;
  return true;
}

bool CQV_DIB::CopyResized(const CQV_DIB& source, int width, int height, UINT flags, int stretchMode) {
  if (source.IsEmpty()) return false;
  // For equal sizes CopyScaled would keep an 8-bit source at 8 bits; this path gives a 24-bit
  // picture, with CopyTo converting through the palette.
  if (source.Width() == width && source.Height() == height) {
    if (&source == this) {
      const CQV_DIB copy(source);
      return CopyResized(copy, width, height, flags, stretchMode);
    }
    return Create(width, height, 24) && source.CopyTo(this, 0, 0);
  }
  return CopyScaled(source, RECT{0, 0, source.Width(), source.Height()}, width, height, flags, stretchMode);
}

bool CQV_DIB::CopySectionScaled(const CQV_DIB& source, const RECT& from, const RECT& to, UINT flags,
                                int stretchMode) {
  CQV_DIB scaled;
  if (!scaled.CopyScaled(source, from, to.right - to.left, to.bottom - to.top, flags, stretchMode)) return false;
  return scaled.CopyTo(this, to.left, to.top);
}

bool CQV_DIB::CopyTo(CQV_DIB* target, int x, int y) const {
  if (!target || target->IsEmpty() || IsEmpty()) return false;
  const int tw = target->Width(), th = target->Height();
  // Wraps the position into the target, negative ones too: x = -3 with tw = 10 gives (-3 + 10) %
  // 10 = 7. Only the start wraps; what passes the right or bottom edge is cut off.
  x = ((x % tw) + tw) % tw;
  y = ((y % th) + th) % th;
  const int w = std::min(Width(), tw - x), h = std::min(Height(), th - y);
  const int sb = BitCount(), tb = target->BitCount();
  for (int row = 0; row < h; ++row) {
    const uint8_t* from = GetRow(row);
    uint8_t* to = target->GetRow(y + row);
    // Equal whole-byte depths are copied raw, so between 8-bit pictures the indices move but the
    // palettes are not matched.
    if (sb == tb && sb % 8 == 0) {
      std::memcpy(to + size_t(x) * (sb / 8), from, size_t(w) * (sb / 8));
      continue;
    }
    for (int col = 0; col < w; ++col) {
      const COLORREF c = GetPixel(col, row);
      if (tb == 24) {
        uint8_t* p = to + 3 * (x + col);
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      } else if (tb == 8) {
        to[x + col] = uint8_t((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3);
      }
    }
  }
  return true;
}

bool CQV_DIB::StretchTo(CQV_DIB* target, int mode) const {
  if (!target || IsEmpty() || target->IsEmpty() || BitCount() != target->BitCount()) return false;
  QImage::Format format;
  if (BitCount() == 24) {
    format = QImage::Format_RGB888;  // only the byte order matters: it stays blue first
  } else if (BitCount() == 8) {
    format = QImage::Format_Grayscale8;
  } else {
    return false;
  }
  QImage from(Width(), Height(), format);
  for (int y = 0; y < Height(); ++y) std::memcpy(from.scanLine(y), GetRow(y), size_t(Width()) * (BitCount() / 8));
  // Mode 0 repeats or drops whole pixels and makes no new colours. Other modes blend neighbours,
  // which can move pixels at the edge of a keyed area off the key colour.
  const QImage scaled = from.scaled(target->Width(), target->Height(), Qt::IgnoreAspectRatio,
                                    mode == 0 ? Qt::FastTransformation : Qt::SmoothTransformation);
  for (int y = 0; y < target->Height(); ++y)
    std::memcpy(target->GetRow(y), scaled.constScanLine(y), size_t(target->Width()) * (BitCount() / 8));
  return true;
}

void CQV_DIB::Draw(HDC dc, int x, int y) const {
  if (IsEmpty()) return;
  StretchDIBits(dc, x, y, Width(), Height(), 0, 0, Width(), Height(), pixels_, header_, DIB_RGB_COLORS, SRCCOPY);
}

void CQV_DIB::DrawSection(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY) const {
  if (IsEmpty()) return;
  // The device-independent calls count source rows from the bottom of a
  // bottom-up picture; ours count from the top.
  const int sy = header_->bmiHeader.biHeight > 0 ? Height() - sourceY - height : sourceY;
  StretchDIBits(dc, x, y, width, height, sourceX, sy, width, height, pixels_, header_, DIB_RGB_COLORS, SRCCOPY);
}

void CQV_DIB::DrawStretched(HDC dc, int x, int y, int width, int height, const RECT& s, DWORD rop) const {
  if (IsEmpty()) return;
  const int sh = s.bottom - s.top;
  const int sy = header_->bmiHeader.biHeight > 0 ? Height() - s.top - sh : s.top;
  StretchDIBits(dc, x, y, width, height, s.left, sy, s.right - s.left, sh, pixels_, header_, DIB_RGB_COLORS, rop);
}

void CQV_DIB::DrawTransparent(HDC dc, int x, int y) const {
  DrawTransparentSection(dc, x, y, 0, 0, -1, -1, kQVTransparent);
}

void CQV_DIB::DrawTransparentSection(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height,
                                     COLORREF key) const {
  if (IsEmpty()) return;
  if (width == -1) width = Width();
  if (height == -1) height = Height();
  if (BitCount() != 24) {
    DrawSection(dc, x, y, width, height, sourceX, sourceY);
    return;
  }
  // A section that reaches outside is refused as a whole, not clipped, because the keyed copy
  // below reads its rows without checking bounds.
  if (sourceX < 0 || sourceY < 0 || width < 0 || height < 0 || sourceX + width > Width() ||
      sourceY + height > Height())
    return;
  if (width == 0 || height == 0) return;
  // The section goes over in one colour-keyed blit from a 32-bit copy of
  // its rows. A monochrome target maps colours its own way pixel by pixel,
  // and a key with flag bits matches no pixel: those keep the pixel path.
  if ((key >> 24) == 0 && ::GetDeviceCaps(dc, BITSPIXEL) != 1 && DrawKeyedSection(dc, x, y, sourceX, sourceY, width, height, key))
    return;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      const COLORREF c = GetPixel(sourceX + col, sourceY + row);
      if (c != key) SetPixelV(dc, x + col, y + row, c);
    }
}

bool CQV_DIB::DrawKeyedSection(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height,
                               COLORREF key) const {
  uint32_t* to = nullptr;
  HBITMAP section = CreateTopDownSection32(dc, width, height, &to);
  if (section == nullptr) return false;
  // Each pixel is packed as 0x00RRGGBB. The pointer runs straight on from row to row because
  // 32-bit rows need no padding, and from the top because the section is top-down.
  for (int row = 0; row < height; ++row) {
    const uint8_t* from = GetRow(sourceY + row) + 3 * sourceX;
    for (int col = 0; col < width; ++col, from += 3)
      *to++ = (uint32_t(from[2]) << 16) | (uint32_t(from[1]) << 8) | from[0];
  }
  HDC mem = ::CreateCompatibleDC(dc);
  bool done = false;
  if (mem != nullptr) {
    // The old object is kept to be selected back before the section is deleted, since a bitmap
    // must not be deleted while a device context holds it.
    HGDIOBJ old = ::SelectObject(mem, section);
    done = ::TransparentBlt(dc, x, y, width, height, mem, 0, 0, width, height, key) != FALSE;
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  }
  ::DeleteObject(section);
  return done;
}

void CQV_DIB::DrawDesaturated(HDC dc, int x, int y, int amount) const {
  if (BitCount() != 24) {
    Draw(dc, x, y);
    return;
  }
  for (int row = 0; row < Height(); ++row)
    for (int col = 0; col < Width(); ++col) {
      const COLORREF c = GetPixel(col, row);
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      const int grey = (r + g + b) / 3;
      // amount is the weight of grey against 1 for the colour: 0 leaves the pixel alone, and 3
      // turns v = 200 with grey 100 into (200 + 300) / 4 = 125. Values of -1 and below give full
      // grey, which also keeps the divisor from reaching zero.
      auto mix = [&](int v) { return amount <= -1 ? grey : (v + amount * grey) / (amount + 1); };
      SetPixelV(dc, x + col, y + row, RGB(mix(r), mix(g), mix(b)));
    }
}

void CQV_DIB::DrawColorKeyed(HDC dc, int x, int y, COLORREF key, int tolerance, bool perPixel) const {
  if (BitCount() != 24) {
    Draw(dc, x, y);
    return;
  }
  QVTransparentBltFn blit = QVGUIUtils().GetTransparentBlt();
  if (blit && !perPixel) {
    // Near-key pixels become the key in a copy: the cached picture stays.
    CQV_DIB keyed(*this);
    for (int row = 0; row < Height(); ++row) {
      uint8_t* p = keyed.GetRow(row);
      for (int col = 0; col < Width(); ++col, p += 3)
        if (KeyDistance(RGB(p[2], p[1], p[0]), key) < tolerance) {
          p[0] = GetBValue(key);
          p[1] = GetGValue(key);
          p[2] = GetRValue(key);
        }
    }
    // The blit compares with one exact key, hence the rewritten copy. It reads from a device
    // context, so the copy is first drawn into a memory bitmap.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, Width(), Height());
    HGDIOBJ old = SelectObject(memory, bitmap);
    keyed.Draw(memory, 0, 0);
    blit(dc, x, y, Width(), Height(), memory, 0, 0, Width(), Height(), key);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return;
  }
  for (int row = 0; row < Height(); ++row)
    for (int col = 0; col < Width(); ++col) {
      const COLORREF c = GetPixel(col, row);
      if (KeyDistance(c, key) > tolerance) SetPixelV(dc, x + col, y + row, c);
    }
}

void CQV_DIB::DrawBlended(HDC dc, int x, int y, COLORREF key, int alpha) const {
  if (alpha <= 0 || BitCount() != 24) return;
  for (int row = Height() - 1; row >= 0; --row) {
    const int ty = y + 1 + row;
    for (int col = 0; col < Width(); ++col) {
      const COLORREF c = GetPixel(col, row);
      if (c == key) continue;
      if (alpha >= 255) {
        SetPixelV(dc, x + col, ty, c);
        continue;
      }
      const COLORREF s = ::GetPixel(dc, x + col, ty);
      // Weighs the picture's channel p against the target's q: alpha 128 with p = 200 and q = 100
      // gives (25600 + 12700) / 256 = 149.
      auto mix = [&](int p, int q) { return std::clamp((alpha * p - (alpha - 255) * q) / 256, 0, 255); };
      SetPixelV(dc, x + col, ty,
                RGB(mix(GetRValue(c), GetRValue(s)), mix(GetGValue(c), GetGValue(s)), mix(GetBValue(c), GetBValue(s))));
    }
  }
}

void CQV_DIB::DrawNineSlice(HDC dc, const RECT& target, const RECT& source, const RECT& margins, UINT centreMode,
                            const UINT* edgeModes, const RECT* fixedInner, COLORREF centreFill) const {
  QVGenericDrawInfo info;
  info.source = source;
  info.borders = margins;
  info.center = uint16_t(centreMode);
  // Without edge modes the four edges follow the centre; with them the order is left, top, right,
  // bottom.
  info.left = edgeModes ? edgeModes[0] : centreMode;
  info.top = edgeModes ? edgeModes[1] : centreMode;
  info.right = edgeModes ? edgeModes[2] : centreMode;
  info.bottom = edgeModes ? edgeModes[3] : centreMode;
  if (fixedInner) info.inner = *fixedInner;
  info.centerColor = centreFill;
  DrawDescription(dc, target, info);
}

void CQV_DIB::DrawDescription(HDC dc, const RECT& target, const QVGenericDrawInfo& given) const {
  if (IsEmpty()) return;
  // Works on a copy, so the defaults filled in below, the whole picture for an all-zero source and
  // SRCCOPY for a zero rop, do not reach the caller's description.
  QVGenericDrawInfo info = given;
  if (info.source.left == 0 && info.source.top == 0 && info.source.right == 0 && info.source.bottom == 0)
    info.source = RECT{0, 0, Width(), Height()};
  if (info.rop == 0) info.rop = SRCCOPY;
  const int tw = target.right - target.left, th = target.bottom - target.top;
  if (info.source.left == 0 && info.source.top == 0 && info.source.right == tw && info.source.bottom == th) {
    if (info.flags & QVDIB_IMG_FLAG_TRANSPARENT) DrawTransparent(dc, target.left, target.top);
    else Draw(dc, target.left, target.top);
    return;
  }
  // Other cases go through an off-screen layer that holds the whole picture, since the free
  // function draws from a device context. Its ::rx:: prefix is needed because this member of the
  // same name would hide it.
  CQVDCLayer layer(dc, RECT{0, 0, Width(), Height()}, false);
  if (!layer.IsValid()) return;
  Draw(layer.GetDC(), 0, 0);
  ::rx::DrawDescription(dc, target, layer.GetDC(), info);
}

}  // namespace rx
