// Our own BMP reader: every size and count in the file is checked against the
// file itself before anything is read, so that a damaged picture fails
// instead of reading past its end.
#include <QImage>
#include <QString>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/ui/gdi/gdi_internal.h"
#include "platform/ui/gdi/surface.h"

using namespace rx::ui::gdi::detail;

namespace rx::ui::gdi {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 128 or more
// would be shifted into the sign bit. The low byte comes first, so 54, 4, 0, 0 reads as 54 + 4 *
// 256 = 1078.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Gives back false so that a check can report and leave in one statement. A null error pointer
// just drops the message.
bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// This limit also keeps the size sums in range: 32767 pixels of 32 bits make a row of 131068
// bytes, and 32767 such rows make 4294705156 bytes, which still fits the 32-bit biSizeImage.
constexpr int kMaxSide = 32767;

}  // namespace

// All the checks come before the first write to *out, so a refused file leaves the caller's
// PackedDib as it was.
bool ParseBmp(const void* data, size_t size, PackedDib* out, std::string* error) {
  if (!data || !out) return Fail(error, "no data");
  const auto* p = static_cast<const uint8_t*>(data);
  // These 26 bytes cover both fields read next and the whole 12-byte header; the 40-byte header
  // needs its own length check below.
  if (size < 14 + 12) return Fail(error, "file too short");
  if (U16(p) != 19778) return Fail(error, "not a BMP file");
  const uint32_t pixelOffset = U32(p + 10);
  const uint32_t headerSize = U32(p + 14);
  BITMAPINFOHEADER h;
  size_t paletteEntrySize = 4;
  if (headerSize == 40) {
    if (size < 14 + 40) return Fail(error, "file too short");
    const uint8_t* q = p + 14;
    h.biSize = 40;
    h.biWidth = static_cast<LONG>(U32(q + 4));
    // The cast brings back the sign: a negative height marks a picture whose rows are stored from
    // the top down.
    h.biHeight = static_cast<LONG>(U32(q + 8));
    h.biPlanes = U16(q + 12);
    h.biBitCount = U16(q + 14);
    h.biCompression = U32(q + 16);
    h.biSizeImage = U32(q + 20);
    h.biXPelsPerMeter = static_cast<LONG>(U32(q + 24));
    h.biYPelsPerMeter = static_cast<LONG>(U32(q + 28));
    h.biClrUsed = U32(q + 32);
    h.biClrImportant = U32(q + 36);
  } else if (headerSize == 12) {
    // The old core header: 16-bit sizes, 3-byte palette entries.
    const uint8_t* q = p + 14;
    // The short header is rewritten in the 40-byte form, so the code after this branch deals with
    // one layout. headerSize keeps the file's own value for finding the palette.
    h.biSize = 40;
    h.biWidth = U16(q + 4);
    h.biHeight = U16(q + 6);
    h.biPlanes = U16(q + 8);
    h.biBitCount = U16(q + 10);
    h.biCompression = BI_RGB;
    paletteEntrySize = 3;
  } else {
    return Fail(error, "unsupported header size");
  }
  if (h.biPlanes != 1) return Fail(error, "bad plane count");
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Fail(error, "unsupported depth");
  }
  const bool bitfields = h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
  if (h.biCompression != BI_RGB && !bitfields) return Fail(error, "unsupported compression");
  // Widened before negating, because the lowest 32-bit value has no positive 32-bit counterpart.
  // It becomes 2147483648 here and is then refused as too large.
  const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  if (h.biWidth <= 0 || h.biWidth > kMaxSide || height == 0 || height > kMaxSide)
    return Fail(error, "bad picture size");
  if (h.biClrUsed > 256) return Fail(error, "palette too large");
  // A 4-bit pixel can name 16 colours, so a count of 17 is refused here even though it passed the
  // limit of 256.
  if (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount))
    return Fail(error, "palette larger than the depth allows");
  uint32_t entries = h.biClrUsed;
  // A count of zero stands for a full table at these depths: 16 entries for 4 bits, 256 for 8.
  // Deeper pictures with zero have no table.
  if (entries == 0 && h.biBitCount <= 8) entries = 1u << h.biBitCount;
  if (headerSize == 12 && h.biBitCount <= 8) entries = 1u << h.biBitCount;
  // With bit fields, three 4-byte channel masks stand between the 40-byte header and any colour
  // entries.
  const size_t maskBytes = (bitfields && headerSize == 40) ? 12 : 0;
  const size_t paletteStart = 14 + headerSize;
  // For an 8-bit picture with a 40-byte header and a full table this is 256 * 4 = 1024 bytes
  // starting at 54, so the file must reach at least byte 1078.
  const size_t paletteBytes = maskBytes + entries * paletteEntrySize;
  if (paletteStart + paletteBytes > size) return Fail(error, "palette beyond the end of the file");
  if (pixelOffset < paletteStart || pixelOffset > size)
    return Fail(error, "bad pixel offset");
  const size_t rowBytes = static_cast<size_t>(DibRowBytes(h.biWidth, h.biBitCount));
  const size_t need = rowBytes * static_cast<size_t>(height);
  // The subtraction cannot wrap, since pixelOffset was just found to be no larger than size.
  if (size - pixelOffset < need) return Fail(error, "pixel data too short");

  out->header = h;
  // The size stated in the file is replaced by the computed one, which matches the bytes copied
  // into pixels.
  out->header.biSizeImage = static_cast<DWORD>(need);
  out->palette.clear();
  const uint8_t* pal = p + paletteStart;
  // The masks go in front of the colours in the same buffer, so a reader of palette must look at
  // biCompression to know what its first 12 bytes are.
  if (maskBytes) out->palette.assign(reinterpret_cast<const char*>(pal), maskBytes);
  pal += maskBytes;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = pal + i * paletteEntrySize;
    // Both entry sizes come out as four bytes with a zero at the end, so the buffer can be read as
    // an array of RGBQUAD.
    const char quad[4] = {static_cast<char>(e[0]), static_cast<char>(e[1]),
                          static_cast<char>(e[2]), 0};
    out->palette.append(quad, 4);
  }
  if (bitfields) out->header.biClrUsed = 0;
  out->pixels.assign(reinterpret_cast<const char*>(p + pixelOffset), need);
  return true;
}

bool ReadBmp(const std::string& path, PackedDib* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return Fail(error, "cannot open file");
  const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return Fail(error, "cannot read file");
  return ParseBmp(data.data(), data.size(), out, error);
}

// The extension alone picks the reader. A name without a dot, an unknown extension and a failed
// read all end in nullptr.
HBITMAP LoadBitmapFile(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
  if (ext == "bmp") {
    PackedDib dib;
    if (!ReadBmp(path, &dib)) return nullptr;
    QImage img;
    const auto* pal = reinterpret_cast<const RGBQUAD*>(dib.palette.data());
    const bool bitfields = dib.header.biCompression == BI_BITFIELDS;
    // 1024 palette bytes make 256 colours. For bit fields the count is 0, because the buffer
    // begins with masks that must not be taken for colours.
    const int count = bitfields ? 0 : static_cast<int>(dib.palette.size() / 4);
    if (!DibToImage(dib.header, pal, count, reinterpret_cast<const uint8_t*>(dib.pixels.data()),
                    &img))
      return nullptr;
    // Both kinds of file are brought to the same 32-bit format, so the depth of the file does not
    // show in the bitmap.
    return BitmapFromImage(img.convertToFormat(QImage::Format_RGB32));
  }
  if (ext == "jpg" || ext == "jpeg") {
    QImage img(QString::fromStdString(path), "JPEG");
    if (img.isNull()) return nullptr;
    return BitmapFromImage(img.convertToFormat(QImage::Format_RGB32));
  }
  return nullptr;
}

}  // namespace rx::ui::gdi
