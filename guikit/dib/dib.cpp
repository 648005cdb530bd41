/*
 * Keeps a device-independent bitmap as two byte vectors, one for the header with its colour table
 * and one for the pixel rows, and loads, joins, recolours and draws it. The loaders for files,
 * resources and JPEGs build both vectors aside and move them in at the end, so a failed load
 * leaves the old picture; creating a blank or packed one frees it first. Drawing hands the vectors
 * to the GDI, except for keyed and grey drawing, which work on the pixels themselves. Error texts
 * go through one replaceable reporter.
 */
#include "guikit/dib/dib.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Being local to the function, the reporter is constructed on first use and so is ready even while
// other files' static objects are being built.
DIBMessageReporter& Reporter() {
  static DIBMessageReporter reporter;
  return reporter;
}

// Without a reporter set, the text appears in a message box.
void Report(const char* text) {
  if (Reporter()) {
    Reporter()(text);
  } else {
    AfxMessageBox(text, MB_OK);
  }
}

constexpr uint16_t kBmpType = 0x4D42;  // "BM"

// Reads byte by byte, so neither alignment nor the machine's byte order matters: a file starting
// with 0x42 0x4D gives 0x42 | 0x4D << 8 = 0x4D42. The result is 32 bits wide so that Le32 can
// shift the upper half without loss.
uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

// Rows are padded to whole groups of 4 bytes. A 24-bit row of 5 pixels has 120 bits: (120 + 31) /
// 32 = 4 groups, so 16 bytes, of which 15 are used. The 64-bit type keeps large widths from
// overflowing.
int64_t StrideOf(int64_t width, int bits) { return ((width * bits + 31) / 32) * 4; }

// The colour count of a header: by depth, replaced by a nonzero biClrUsed.
int ColoursOf(const BITMAPINFOHEADER& h, bool core) {
  int n = h.biBitCount == 1 ? 2 : h.biBitCount == 4 ? 16 : h.biBitCount == 8 ? 256 : 0;
  // The count is capped before it becomes an int; a huge one would otherwise turn negative and
  // slip past the limit of 256 in HeaderIsSound. Core headers have no such field.
  if (!core && h.biClrUsed != 0) n = h.biClrUsed > 0x7FFFFFFFu ? 0x7FFFFFFF : int(h.biClrUsed);
  return n;
}

// Checks what a header asks of the memory before anything is allocated:
// the table must fit the 256 entries of the header block and the depth, the
// sides must be sane. The required pixel bytes go to *rowsBytes.
bool HeaderIsSound(const BITMAPINFOHEADER& h, bool core, uint64_t* rowsBytes) {
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (h.biCompression != BI_RGB) return false;
  // A negative height is allowed and means rows stored from the top down; zero is not. Since the
  // lower bound is tested here, negating the height below can't overflow.
  if (h.biWidth <= 0 || h.biWidth > CDIB::kMaxSide || h.biHeight == 0 || h.biHeight < -CDIB::kMaxSide ||
      h.biHeight > CDIB::kMaxSide)
    return false;
  const int colours = ColoursOf(h, core);
  // A palette picture may not claim more colours than its depth can index, so 17 at 4 bits is
  // refused. Deeper pictures may carry a table of up to 256.
  if (colours > 256 || (bits <= 8 && colours > (1 << bits))) return false;
  const uint64_t rows = uint64_t(StrideOf(h.biWidth, bits)) * uint64_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  if (rows > CDIB::kMaxPixelBytes) return false;
  *rowsBytes = rows;
  return true;
}

// Entry i of the table is the grey level i, so an 8-bit picture made by Create shows its pixel
// bytes directly as brightness.
std::vector<uint8_t> GreyHeaderBlock() {
  std::vector<uint8_t> block(CDIB::kHeaderBlock, 0);
  for (int i = 0; i < 256; ++i) {
    uint8_t* q = block.data() + 40 + 4 * i;
    q[0] = q[1] = q[2] = uint8_t(i);
  }
  return block;
}

// A whole JPEG file ends its last scan with the end-of-image marker: inside
// a scan every 0xFF byte of the data is followed by 0 or a restart marker,
// so the marker 0xFF 0xD9 after the last start-of-scan marker is the end
// of the image, not picture data.
bool JpegIsComplete(const QByteArray& bytes) {
  // The search starts from the last scan because a progressive file has several scans, and an
  // embedded thumbnail brings an end marker of its own earlier in the file. A file without a scan
  // counts as incomplete.
  const qsizetype scan = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
  return scan != -1 && bytes.indexOf(QByteArray("\xFF\xD9", 2), scan + 2) != -1;
}

}  // namespace

// Without a file this reads 0 bytes, which callers see as a short read.
size_t CDIBFileStream::Read(void* into, size_t bytes) { return file_ ? std::fread(into, 1, bytes, file_) : 0; }
bool CDIBFileStream::Seek(uint64_t position) {
  // The position is checked against the signed range before the cast, so a large one can't become
  // a negative offset.
  return file_ && position <= uint64_t(INT64_MAX) && fseeko(file_, off_t(position), SEEK_SET) == 0;
}
uint64_t CDIBFileStream::Position() const {
  if (!file_) return 0;
  const off_t p = ftello(file_);
  // A failed query is reported as position 0.
  return p < 0 ? 0 : uint64_t(p);
}

size_t CDIBMemoryStream::Read(void* into, size_t bytes) {
  // A request beyond the end is cut to what is left. As Seek and this cut keep position_ from
  // passing size_, the subtraction can't wrap.
  const size_t n = std::min(bytes, size_ - position_);
  if (n) std::memcpy(into, data_ + position_, n);
  position_ += n;
  return n;
}
bool CDIBMemoryStream::Seek(uint64_t position) {
  // The end itself is a valid position; reading there gives 0 bytes.
  if (position > size_) return false;
  position_ = size_t(position);
  return true;
}

// Returns the former reporter so that a caller can put it back later. Passing an empty one brings
// the message box back.
DIBMessageReporter SetDIBMessageReporter(DIBMessageReporter reporter) {
  DIBMessageReporter before = std::move(Reporter());
  Reporter() = std::move(reporter);
  return before;
}

// A default picture isn't empty: it is 16 by 16 at 8 bits, all black, because index 0 is black in
// the grey table.
CDIB::CDIB() { Create(16, 16, 1); }

CDIB::CDIB(const CDIB* other) {
  // Copying from null or from an empty picture leaves this one without a bitmap, unlike the
  // default constructor.
  if (!other || !other->HasBitmap()) return;
  header_ = other->header_;
  bits_ = other->bits_;
}

CDIB& CDIB::operator=(const CDIB& other) {
  if (this != &other) {
    header_ = other.header_;
    bits_ = other.bits_;
  }
  return *this;
}

void CDIB::Free() {
  header_.clear();
  // Clearing a vector keeps its capacity; this asks for the memory to be given back as well.
  header_.shrink_to_fit();
  bits_.clear();
  bits_.shrink_to_fit();
}

void CDIB::Adopt(std::vector<uint8_t> header, std::vector<uint8_t> bits) {
  // A short header is filled up with zeros so that the whole colour table can be addressed, as
  // ModifyColours does. The pixel bytes are taken as they come; matching them to the header is up
  // to the caller.
  if (header.size() < kHeaderBlock) header.resize(kHeaderBlock, 0);
  header_ = std::move(header);
  bits_ = std::move(bits);
}

// The pointer leads into header_ and is invalid once that vector is replaced or freed. Null means
// no picture.
BITMAPINFOHEADER* CDIB::Header() {
  return header_.empty() ? nullptr : reinterpret_cast<BITMAPINFOHEADER*>(header_.data());
}
const BITMAPINFOHEADER* CDIB::Header() const {
  return header_.empty() ? nullptr : reinterpret_cast<const BITMAPINFOHEADER*>(header_.data());
}
const BITMAPINFO* CDIB::Info() const { return reinterpret_cast<const BITMAPINFO*>(Header()); }
// The table starts right behind the 40 bytes of the header.
RGBQUAD* CDIB::Colours() { return header_.empty() ? nullptr : reinterpret_cast<RGBQUAD*>(header_.data() + 40); }

int CDIB::GetWidth() const { return Header() ? Header()->biWidth : 0; }
// May be negative, for rows stored from the top down; the drawing methods take the absolute value
// where they need a size.
int CDIB::GetHeight() const { return Header() ? Header()->biHeight : 0; }
int CDIB::GetBitCount() const { return Header() ? Header()->biBitCount : 0; }
int CDIB::GetStride() const { return Header() ? int(StrideOf(GetWidth(), GetBitCount())) : 0; }

int CDIB::GetColourCount() const {
  const BITMAPINFOHEADER* h = Header();
  if (!h) return 0;
  // Every header block holds at most 256 entries, so a count read from a
  // header never reaches past it.
  return std::min(ColoursOf(*h, false), 256);
}

BOOL CDIB::Create(int width, int height, int bytesPerPixel) {
  // The old picture goes first, so a refused size leaves the object empty.
  Free();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || bytesPerPixel < 1 || bytesPerPixel > 4) {
    Report("Kein Speicher für DIB-Header!");
    return FALSE;
  }
  std::vector<uint8_t> block = GreyHeaderBlock();
  // Same padding as StrideOf: 5 pixels of 3 bytes are 15, and (15 + 3) & ~3 gives 16.
  const size_t rows = size_t((width * bytesPerPixel + 3) & ~3) * size_t(height);
  std::vector<uint8_t> bits(rows, 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
  *h = BITMAPINFOHEADER{};
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = WORD(8 * bytesPerPixel);
  h->biCompression = 0;
  header_ = std::move(block);
  bits_ = std::move(bits);
  return TRUE;
}

// Takes a header, its table and its pixels from one block of memory with the given size. The old
// picture is freed at once, so a failure leaves the object empty.
BOOL CDIB::CreateFromPackedDib(const BITMAPINFOHEADER* packed, size_t size) {
  Free();
  if (!packed || size < 40) return FALSE;
  BITMAPINFOHEADER h;
  // Copied into a local header, so the checks below work on values that don't depend on the
  // caller's block.
  std::memcpy(&h, packed, 40);
  uint64_t rowsBytes = 0;
  if (h.biSize != 40 || !HeaderIsSound(h, false, &rowsBytes)) {
    Report("Datei hat kein Windows oder PM DIB-Format");
    return FALSE;
  }
  const size_t colours = h.biClrUsed;
  // A nonzero biSizeImage may exceed the rows, and then the surplus is kept too; one that falls
  // short of them is refused below.
  const uint64_t pixels = h.biSizeImage ? h.biSizeImage : rowsBytes;
  // The pixels start 4 bytes after the table; all of it must lie inside.
  const uint64_t offset = 40 + colours * 4 + 4;
  // HeaderIsSound has limited the colours to 256, and the sums are 64 bits wide, so they can't
  // wrap. With 16 colours the pixels start at 40 + 64 + 4 = 108.
  if (pixels < rowsBytes || offset + pixels > size) {
    Report("Fehler beim Lesen der Bildbit's");
    return FALSE;
  }
  std::vector<uint8_t> block(kHeaderBlock, 0);
  std::memcpy(block.data(), packed, 40 + colours * 4);
  const auto* from = reinterpret_cast<const uint8_t*>(packed) + offset;
  header_ = std::move(block);
  bits_.assign(from, from + pixels);
  return TRUE;
}

// Reads a bitmap file from the stream's present position, which need not be the start of the
// stream. The current picture is replaced only once everything has been read. Less than 14 bytes
// fails without a message, the later errors with one.
BOOL CDIB::LoadFile(CDIBStream& file) {
  // Later seeks are relative to this, because the offsets in the file count from the bitmap's own
  // first byte.
  const uint64_t start = file.Position();
  uint8_t fileHeader[14];
  if (file.Read(fileHeader, 14) != 14) return FALSE;
  if (Le16(fileHeader) != kBmpType) {
    Report("Keine Bitmap-Datei");
    return FALSE;
  }
  const uint32_t fileSize = Le32(fileHeader + 2);
  const uint32_t offBits = Le32(fileHeader + 10);
  uint8_t raw[40];
  if (file.Read(raw, 40) != 40) {
    Report("Fehler beim Lesen des BITMAPINFOHEADER");
    return FALSE;
  }
  BITMAPINFOHEADER h;
  bool core = false;
  if (Le32(raw) == 40) {
    std::memcpy(&h, raw, 40);
  } else if (Le32(raw) == 12) {
    core = true;
    uint8_t c[12];
    // The 40 bytes read above ran past the 12-byte header into its colour table. Going back and
    // reading just 12 leaves the stream at the first table entry.
    if (!file.Seek(start + 14) || file.Read(c, 12) != 12) {
      Report("Fehler beim Lesen des BITMAPCOREHEADER");
      return FALSE;
    }
    // The short header is rewritten as a 40-byte one, so the rest of the class has to deal with
    // one kind only. Its sides are unsigned 16-bit values, so they can't be negative.
    h = BITMAPINFOHEADER{};
    h.biSize = 40;
    h.biWidth = LONG(Le16(c + 4));
    h.biHeight = LONG(Le16(c + 6));
    h.biPlanes = WORD(Le16(c + 8));
    h.biBitCount = WORD(Le16(c + 10));
    h.biCompression = 0;
  } else {
    Report("Datei hat kein Windows oder PM DIB-Format");
    return FALSE;
  }
  uint64_t rowsBytes = 0;
  if (!HeaderIsSound(h, core, &rowsBytes)) {
    Report("Datei hat kein Windows oder PM DIB-Format");
    return FALSE;
  }
  const int colours = ColoursOf(h, core);
  // The pixel size the file claims must hold every row; a short or negative
  // size would leave the rows unread or the reader past its block.
  const int64_t pixelSize = int64_t(fileSize) - int64_t(offBits);
  if (pixelSize < int64_t(rowsBytes)) {
    Report("Fehler beim Lesen der Bildbit's");
    return FALSE;
  }
  std::vector<uint8_t> block(kHeaderBlock, 0);
  std::memcpy(block.data(), &h, 40);
  if (core) {
    // The old table has 3 bytes an entry and is spread to 4, the fourth staying 0: entry 2 comes
    // from table bytes 6 to 8 and goes to block bytes 48 to 50.
    for (int i = 0; i < colours; ++i) {
      uint8_t t[3];
      if (file.Read(t, 3) != 3) {
        Report("Fehler beim Lesen der RGBTRIPLE!");
        return FALSE;
      }
      std::memcpy(block.data() + 40 + 4 * i, t, 3);
    }
  } else if (colours > 0 && file.Read(block.data() + 40, size_t(colours) * 4) != size_t(colours) * 4) {
    Report("Fehler beim Lesen der Farbtabelle!");
    return FALSE;
  }
  // Only the rows are kept; bytes the file has beyond them are not read.
  // They are read in steps, so that a small file whose header claims a
  // huge picture fails at its end instead of first taking that much memory.
  std::vector<uint8_t> bits;
  // The pixels are found through the offset in the file header, not by assuming that they follow
  // the table.
  bool complete = file.Seek(start + offBits);
  constexpr size_t kStep = size_t(1) << 20;
  while (complete && bits.size() < rowsBytes) {
    const size_t done = bits.size();
    // Steps are 1 MiB, the last one shorter: 2.5 MiB of rows are read as 1, 1 and 0.5.
    const size_t step = std::min<size_t>(kStep, size_t(rowsBytes) - done);
    bits.resize(done + step);
    complete = file.Read(bits.data() + done, step) == step;
  }
  if (!complete) {
    Report("Fehler beim Lesen der Bildbit's");
    return FALSE;
  }
  header_ = std::move(block);
  bits_ = std::move(bits);
  return TRUE;
}

// The name is a resource number, with or without a leading '#': "#123" and "123" both mean 123. A
// bad name or an unknown number returns FALSE without a message; damaged data is reported.
BOOL CDIB::LoadResource(const char* name) {
  if (!name) return FALSE;
  std::string_view digits(name);
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  UINT id = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // The whole text has to be a number. For "12a" the parser stops at the 'a', so end isn't the end
  // of the text and the name is refused; a number too large for UINT sets ec.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return FALSE;
  const std::vector<uint8_t>* data = ui::dlg::FindResourceData("BITMAP", id);
  if (!data) return FALSE;
  if (data->size() < 40 || Le32(data->data()) != 40) {
    Report("Datei hat kein Windows oder PM DIB-Format");
    return FALSE;
  }
  BITMAPINFOHEADER h;
  std::memcpy(&h, data->data(), 40);
  uint64_t rowsBytes = 0;
  if (!HeaderIsSound(h, false, &rowsBytes)) {
    Report("Datei hat kein Windows oder PM DIB-Format");
    return FALSE;
  }
  const size_t table = size_t(ColoursOf(h, false)) * 4;
  // The table is at most 1024 bytes and the sum is 64 bits wide, so the comparison can't wrap.
  if (40 + table + rowsBytes > data->size()) {
    Report("Nicht genügend Speicher für die DIB-Bits");
    return FALSE;
  }
  std::vector<uint8_t> block(kHeaderBlock, 0);
  std::memcpy(block.data(), data->data(), 40 + table);
  // Here the rows follow the table directly, without the 4 bytes that CreateFromPackedDib skips.
  const uint8_t* rows = data->data() + 40 + table;
  header_ = std::move(block);
  bits_.assign(rows, rows + rowsBytes);
  return TRUE;
}

// Each failure returns FALSE without a message and leaves the current picture alone, so the caller
// can try another source.
BOOL CDIB::LoadJpeg(const char* path) {
  if (!path) return FALSE;
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly)) return FALSE;
  const QByteArray bytes = file.readAll();
  // The decoder fills what a cut file lacks with grey and reports success;
  // such a picture counts as damaged, so the skin's BMP is taken instead.
  if (!JpegIsComplete(bytes)) return FALSE;
  QImage image;
  if (!image.loadFromData(bytes, "JPEG") || image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) return FALSE;
  image = image.convertToFormat(QImage::Format_BGR888);
  const int w = image.width(), h = image.height();
  // The image's own row length may differ from ours, so just the w * 3 colour bytes of each row
  // are copied and the padding stays 0. With 3 rows, the image's row 0 goes into stored row 2.
  const size_t stride = size_t(StrideOf(w, 24));
  std::vector<uint8_t> bits(stride * size_t(h), 0);
  // Format_BGR888 keeps blue, green, red in memory order, as the rows do;
  // the rows are stored from the bottom up.
  for (int y = 0; y < h; ++y) std::memcpy(bits.data() + size_t(h - 1 - y) * stride, image.constScanLine(y), size_t(w) * 3);
  std::vector<uint8_t> block(kHeaderBlock, 0);
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::memcpy(block.data(), &header, 40);
  header_ = std::move(block);
  bits_ = std::move(bits);
  return TRUE;
}

// Puts another picture of the same width and depth below this one. The colour table of this
// picture is kept; the other's isn't looked at. otherBits must hold all rows that the other header
// describes, since their length isn't known here.
BOOL CDIB::Append(const BITMAPINFOHEADER* other, const void* otherBits) {
  const BITMAPINFOHEADER* mine = Header();
  if (!mine || !other || !otherBits) return FALSE;
  // Rows of another depth or orientation would be mixed up with these.
  if (other->biWidth != mine->biWidth || other->biBitCount != mine->biBitCount || other->biHeight <= 0 ||
      mine->biHeight <= 0 || int64_t(other->biHeight) + mine->biHeight > kMaxSide)
    return FALSE;
  const size_t stride = size_t(GetStride());
  const size_t otherBytes = stride * size_t(other->biHeight);
  const size_t mineBytes = stride * size_t(mine->biHeight);
  // Bytes beyond the rows, which CreateFromPackedDib may have kept, are dropped by the copy below.
  if (bits_.size() < mineBytes) return FALSE;
  // Header and rows are built aside, so mine and otherBits stay readable until the end, even if a
  // picture is appended to itself. Heights of 10 and 5 give 15, the first 5 stored rows being the
  // other's.
  std::vector<uint8_t> block = header_;
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
  h->biHeight = mine->biHeight + other->biHeight;
  h->biSizeImage = DWORD(stride * size_t(h->biHeight));
  std::vector<uint8_t> bits;
  bits.reserve(otherBytes + mineBytes);
  // Bottom-up: the other rows first puts the other picture below this one.
  const auto* o = static_cast<const uint8_t*>(otherBits);
  bits.insert(bits.end(), o, o + otherBytes);
  bits.insert(bits.end(), bits_.begin(), bits_.begin() + ptrdiff_t(mineBytes));
  header_ = std::move(block);
  bits_ = std::move(bits);
  return TRUE;
}

BOOL CDIB::Append(const CDIB* other) {
  if (!other || !other->HasBitmap()) return FALSE;
  // Checks that the other's rows are really there, which the pointer version can't do. A negative
  // height counts as 0 here and is refused there.
  if (other->BitsSize() < size_t(other->GetStride()) * size_t(std::max(other->GetHeight(), 0))) return FALSE;
  return Append(other->Header(), other->Bits());
}

int CDIB::DrawStretched(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                        int sourceHeight) {
  if (!dc || !HasBitmap()) return 0;
  return StretchDIBits(dc->GetSafeHdc(), x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, Bits(),
                       Info(), DIB_RGB_COLORS, SRCCOPY);
}

int CDIB::DrawSection(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY, BOOL wholeSource) {
  if (!dc || !HasBitmap()) return 0;
  // With wholeSource the full picture is scaled into the target size; otherwise a piece of the
  // target's size is copied without scaling.
  const int sw = wholeSource ? GetWidth() : width;
  const int sh = wholeSource ? std::abs(GetHeight()) : height;
  return StretchDIBits(dc->GetSafeHdc(), x, y, width, height, sourceX, sourceY, sw, sh, Bits(), Info(),
                       DIB_RGB_COLORS, SRCCOPY);
}

// Works as DrawSection does, but SRCERASE ANDs the picture with the inverted target: over black it
// appears unchanged, over white it comes out black.
int CDIB::DrawSectionErase(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY,
                           BOOL wholeSource) {
  if (!dc || !HasBitmap()) return 0;
  const int sw = wholeSource ? GetWidth() : width;
  const int sh = wholeSource ? std::abs(GetHeight()) : height;
  return StretchDIBits(dc->GetSafeHdc(), x, y, width, height, sourceX, sourceY, sw, sh, Bits(), Info(),
                       DIB_RGB_COLORS, SRCERASE);
}

int CDIB::Draw(CDC* dc, int x, int y) {
  if (!dc || !HasBitmap()) return 0;
  const int w = GetWidth(), h = std::abs(GetHeight());
  return StretchDIBits(dc->GetSafeHdc(), x, y, w, h, 0, 0, w, h, Bits(), Info(), DIB_RGB_COLORS, SRCCOPY);
}

void CDIB::DrawOnScreen(int x, int y) {
  // A null window gives the DC of the whole screen, so x and y are screen coordinates.
  HDC screen = GetDC(nullptr);
  if (!screen) return;
  CDC dc;
  dc.Attach(screen);
  if (GetBitCount() == 8) {
    DrawGrey(&dc, x, y);
  } else {
    Draw(&dc, x, y);
  }
  // The DC must be detached before it is released, as the CDC destructor would otherwise delete a
  // handle that it doesn't own.
  dc.Detach();
  ReleaseDC(nullptr, screen);
}

void CDIB::DrawGrey(CDC* dc, int x, int y) {
  if (!dc || !HasBitmap()) return;
  const int bits = GetBitCount();
  // Other depths and top-down pictures are drawn normally, since the loop below expects 8 or 24
  // bits and rows from the bottom up.
  if ((bits != 24 && bits != 8) || GetHeight() <= 0) {
    Draw(dc, x, y);
    return;
  }
  const int w = GetWidth(), h = GetHeight();
  const size_t stride = size_t(GetStride());
  for (int row = 0; row < h; ++row) {
    const uint8_t* p = Bits() + size_t(row) * stride;
    for (int col = 0; col < w; ++col) {
      // An 8-bit pixel is used as the grey level itself, without looking at the colour table.
      const int grey = bits == 24 ? (p[3 * col] + p[3 * col + 1] + p[3 * col + 2]) / 3 : p[col];
      // Stored row 0 is the bottom one: with a height of 10 it lands on y + 9.
      SetPixel(dc->GetSafeHdc(), x + col, y + h - 1 - row, RGB(grey, grey, grey));
    }
  }
}

// Only 24-bit pictures get the key colour 0xFF00FF left out and the alpha applied; other depths
// are drawn opaque in full. An alpha below 1 draws nothing.
void CDIB::DrawTransparent(CDC* dc, int x, int y, int alpha) {
  if (!dc || alpha < 1 || !HasBitmap()) return;
  if (GetBitCount() == 24) {
    DrawDib24Keyed(dc->GetSafeHdc(), x, y, Info(), Bits(), nullptr, 0xFF00FF, alpha);
  } else {
    Draw(dc, x, y);
  }
}

// Mode 1 turns a picture grey, mode 2 halves its brightness and then replaces a colour, mode 3
// just replaces it. All three work on 24-bit pixels; palette pictures react to mode 3 only, and 16
// and 32 bits stay unchanged.
void CDIB::ModifyColours(int mode, COLORREF from, COLORREF to) {
  BITMAPINFOHEADER* h = Header();
  if (!h) return;
  const int bits = h->biBitCount;
  const uint8_t fr = GetRValue(from), fg = GetGValue(from), fb = GetBValue(from);
  const uint8_t tr = GetRValue(to), tg = GetGValue(to), tb = GetBValue(to);
  if (bits == 24) {
    const int w = GetWidth(), hgt = std::abs(GetHeight());
    const size_t stride = size_t(GetStride());
    if (bits_.size() < stride * size_t(hgt)) return;
    for (int row = 0; row < hgt; ++row) {
      uint8_t* p = bits_.data() + size_t(row) * stride;
      for (int col = 0; col < w; ++col, p += 3) {
        if (mode == 1) {
          p[0] = p[1] = p[2] = uint8_t((p[0] + p[1] + p[2]) / 3);
          continue;
        }
        // Halving comes before the comparison, so in mode 2 the colour to look for is the darkened
        // one: a channel value of 100 matches an original 200 or 201.
        if (mode == 2) p[0] >>= 1, p[1] >>= 1, p[2] >>= 1;
        if ((mode == 2 || mode == 3) && p[0] == fb && p[1] == fg && p[2] == fr) p[0] = tb, p[1] = tg, p[2] = tr;
      }
    }
  } else if (bits <= 8 && mode == 3) {
    RGBQUAD* table = Colours();
    // Changing the table entry recolours each pixel that uses it, without touching the rows. At
    // most 256 entries are visited, which the header block holds.
    for (int i = 0; i < (1 << bits); ++i) {
      RGBQUAD& q = table[i];
      if (q.rgbBlue == fb && q.rgbGreen == fg && q.rgbRed == fr) q.rgbBlue = tb, q.rgbGreen = tg, q.rgbRed = tr;
    }
  }
}

// Draws a 24-bit picture, or a section of it, leaving out pixels of the key colour and mixing the
// others with the target by alpha. It tries three ways in turn: directly in the device's pixels,
// through a copy of the area that is read and written back, and pixel by pixel.
void DrawDib24Keyed(HDC dc, int x, int y, const BITMAPINFO* info, const void* bits, const RECT* section,
                    COLORREF key, int alpha) {
  if (!dc || !info || !bits || alpha < 1 || info->bmiHeader.biBitCount != 24) return;
  alpha = std::min(alpha, 255);
  const int w = info->bmiHeader.biWidth;
  const int h = std::abs(info->bmiHeader.biHeight);
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  // The section is cut to the picture, and the corner of what remains lands on x, y: columns 10 to
  // 29 of the picture appear at x to x + 19.
  RECT s{0, 0, w, h};
  if (section) {
    s.left = std::max<LONG>(section->left, 0);
    s.top = std::max<LONG>(section->top, 0);
    s.right = std::min<LONG>(section->right, w);
    s.bottom = std::min<LONG>(section->bottom, h);
  }
  if (s.right <= s.left || s.bottom <= s.top) return;
  const size_t stride = size_t(StrideOf(w, 24));
  const uint8_t kb = GetBValue(key), kg = GetGValue(key), kr = GetRValue(key);
  const auto* rows = static_cast<const uint8_t*>(bits);
  const int sectionWidth = s.right - s.left;
  const int sectionHeight = s.bottom - s.top;
  // The picture's non-key pixels are put over the device's own pixels where
  // they lie, blended in place; only devices whose pixels are not colours
  // (monochrome bitmaps) go through a read and a write of the blit calls.
  struct Over {
    const uint8_t* rows;
    size_t stride;
    int h, left, top;
    bool bottomUp;
    // Rearranged from the COLORREF to match p below, with red highest and blue lowest: a pure red
    // key of 0x0000FF becomes 0xFF0000.
    uint32_t key;
    uint32_t alpha;
  } over{rows, stride, h, int(s.left), int(s.top), bottomUp, uint32_t(kr) << 16 | uint32_t(kg) << 8 | kb,
         uint32_t(alpha)};
  // Handles one run of device pixels; row and column count from the corner of the drawn section.
  // The lambda captures nothing, so all it needs comes in through context.
  auto blend = [](void* context, int row, int column, uint32_t* pixels, int count) {
    const Over& o = *static_cast<const Over*>(context);
    const int imageRow = o.top + row;
    // Bottom-up rows are counted from the end: with h = 10, image row 0 is stored row 9.
    const uint8_t* src = o.rows + size_t(o.bottomUp ? o.h - 1 - imageRow : imageRow) * o.stride +
                         size_t(o.left + column) * 3;
    // Local copies: the pixels written could otherwise alias them.
    const uint32_t a = o.alpha, inverse = 255 - a, key = o.key;
    for (int i = 0; i < count; ++i, src += 3) {
      // One 4-byte read a pixel (the fourth byte is the next pixel's), the
      // row's last pixel read by its bytes so as not to read past the row.
      uint32_t p;
      if (i + 1 < count) {
        std::memcpy(&p, src, 4);
        p &= 0xFFFFFFu;
      } else {
        p = uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16;
      }
      if (p == key) continue;
      const uint32_t d = pixels[i];
      // Full opacity has its own branch because the shift by 8 divides by 256, not 255: 255 * 255
      // >> 8 is 254, so opaque white would come out darker. The top byte of the device pixel is
      // kept in both cases.
      if (a == 255) {
        pixels[i] = (d & 0xFF000000u) | p;
        continue;
      }
      // Red and blue, then green, each (s * a + d * (255 - a)) >> 8: the
      // products stay below 1 << 16, so the two lanes never carry into
      // each other.
      const uint32_t rb = (((p & 0xFF00FFu) * a + (d & 0xFF00FFu) * inverse) >> 8) & 0xFF00FFu;
      // With a source of 200, a target of 100 and an alpha of 128, this gives (200 * 128 + 100 *
      // 127) >> 8 = 149.
      const uint32_t g = (((p & 0xFF00u) * a + (d & 0xFF00u) * inverse) >> 8) & 0xFF00u;
      pixels[i] = (d & 0xFF000000u) | rb | g;
    }
  };
  // A false result means that the device's pixels couldn't be visited, and the slower ways below
  // take over.
  if (ui::gdi::VisitDeviceRuns(dc, x, y, sectionWidth, sectionHeight, blend, &over)) return;
  BITMAPINFO areaInfo{};
  areaInfo.bmiHeader.biSize = 40;
  areaInfo.bmiHeader.biPlanes = 1;
  areaInfo.bmiHeader.biBitCount = 24;
  areaInfo.bmiHeader.biWidth = sectionWidth;
  areaInfo.bmiHeader.biHeight = -sectionHeight;  // top-down: row r is device row y + r
  const size_t areaStride = size_t(StrideOf(sectionWidth, 24));
  std::vector<uint8_t> area(areaStride * size_t(sectionHeight));
  bool read = false;
  {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP under = CreateCompatibleBitmap(dc, sectionWidth, sectionHeight);
    HGDIOBJ old = SelectObject(memory, under);
    read = BitBlt(memory, 0, 0, sectionWidth, sectionHeight, dc, x, y, SRCCOPY) != 0;
    // The bitmap has to be deselected before GetDIBits, which requires that it isn't selected into
    // a DC.
    SelectObject(memory, old);
    // GetDIBits returns the number of rows it delivered; anything but all of them counts as a
    // failed read.
    read = read && GetDIBits(memory, under, 0, UINT(sectionHeight), area.data(), &areaInfo, DIB_RGB_COLORS) ==
                       sectionHeight;
    DeleteObject(under);
    DeleteDC(memory);
  }
  if (!read) {
    // The surface could not be read back: pixel by pixel.
    for (int r = 0; r < sectionHeight; ++r) {
      const int imageRow = s.top + r;
      const uint8_t* src = rows + size_t(bottomUp ? h - 1 - imageRow : imageRow) * stride;
      for (int col = s.left; col < s.right; ++col) {
        const uint8_t* p = src + 3 * col;
        if (p[0] == kb && p[1] == kg && p[2] == kr) continue;
        const int dx = x + col - s.left, dy = y + r;
        COLORREF out = RGB(p[2], p[1], p[0]);
        if (alpha < 255) {
          const COLORREF d = GetPixel(dc, dx, dy);
          // Same formula and rounding as in blend, so the result doesn't depend on which way was
          // taken.
          auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha)) >> 8; };
          out = RGB(mix(p[2], GetRValue(d)), mix(p[1], GetGValue(d)), mix(p[0], GetBValue(d)));
        }
        SetPixel(dc, dx, dy, out);
      }
    }
    return;
  }
  const int inverse = 255 - alpha;
  // area holds the target's own pixels, so a key pixel that is skipped here is written back with
  // its former value.
  for (int r = 0; r < sectionHeight; ++r) {
    const int imageRow = s.top + r;
    const uint8_t* src = rows + size_t(bottomUp ? h - 1 - imageRow : imageRow) * stride + size_t(s.left) * 3;
    uint8_t* d = area.data() + size_t(r) * areaStride;
    // i counts bytes, not pixels, and stops before the padding of the row.
    for (int i = 0; i < sectionWidth * 3; i += 3) {
      if (src[i] == kb && src[i + 1] == kg && src[i + 2] == kr) continue;
      if (alpha == 255) {
        d[i] = src[i], d[i + 1] = src[i + 1], d[i + 2] = src[i + 2];
      } else {
        d[i] = uint8_t((src[i] * alpha + d[i] * inverse) >> 8);
        d[i + 1] = uint8_t((src[i + 1] * alpha + d[i + 1] * inverse) >> 8);
        d[i + 2] = uint8_t((src[i + 2] * alpha + d[i + 2] * inverse) >> 8);
      }
    }
  }
  SetDIBitsToDevice(dc, x, y, DWORD(sectionWidth), DWORD(sectionHeight), 0, 0, 0, UINT(sectionHeight), area.data(),
                    &areaInfo, DIB_RGB_COLORS);
}

BOOL CDIBPal::Create(const CDIB* dib) {
  // Pictures above 8 bits have no colours unless their header names some. In that case the call
  // fails and the old palette stays.
  const int count = dib ? dib->GetColourCount() : 0;
  if (count == 0) {
    Report("Keine Farbtabelle vorhanden");
    return FALSE;
  }
  // LOGPALETTE already contains one entry, so the block has room for one more than is used.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(count));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(count);
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(dib->Header()) + 40);
  for (int i = 0; i < count; ++i) {
    // The fields are copied one by one because RGBQUAD starts with blue and PALETTEENTRY with red.
    lp->palPalEntry[i].peRed = table[i].rgbRed;
    lp->palPalEntry[i].peGreen = table[i].rgbGreen;
    lp->palPalEntry[i].peBlue = table[i].rgbBlue;
    lp->palPalEntry[i].peFlags = 0;
  }
  // The former palette is deleted first, so that the object is free to take the new handle.
  DeleteObject();
  return CreatePalette(lp);
}

BOOL CIconStatic::Attach(CWnd* dialog, UINT controlId, UINT iconId) {
  // A FALSE from here means that the control wasn't taken over. With a FALSE from the last line it
  // was, but there is no icon to draw.
  if (!dialog || !SubclassDlgItem(controlId, dialog)) return FALSE;
  icon_ = LoadIcon(nullptr, iconId);
  return icon_ ? TRUE : FALSE;
}

LRESULT CIconStatic::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return CStatic::WindowProc(msg, wParam, lParam);
  PAINTSTRUCT ps;
  // The paint bracket runs even without an icon, since it is what validates the window.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  // Sizes of 0 without DI_DEFAULTSIZE draw the icon at its own size.
  if (icon_) DrawIconEx(dc, 0, 0, icon_, 0, 0, 0, nullptr, DI_NORMAL);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

}  // namespace rx
