/*
 * Finds bitmap files by name in a list of folders, unpacks them and draws them at a shared scale.
 * A loaded file becomes a record in a doubly linked list, holding a packed bitmap of header,
 * colour table and bits. The first draw that needs pixels decodes that bitmap and keeps the result
 * in the record, where rescaled 24-bit parts are kept too. Whole-picture, part and stretched
 * drawing meet in DrawSource, which picks the method from kind, flags and scale. The scale must be
 * set before scaled drawing, and neither it nor the caches are locked.
 */
#include "io/sctrl/sctrl_pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <strings.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "io/sctrl/copy_string.h"

namespace rx {
namespace {

// Device pixels per picture unit, applied to positions and sizes unless a call asks for unscaled
// drawing. SctrlDrawPictureStretched replaces both for the length of one draw and puts them back.
double g_scaleX = 1.0, g_scaleY = 1.0;

// Far beyond any skin picture; keeps every size product inside 32 bits.
constexpr int kMaxSide = 16384;
constexpr size_t kMaxFileBytes = size_t(256) << 20;
// A run is two bytes for at most 255 pixels, 127.5 a byte, rounded up here. A stream of 100 bytes
// may therefore claim no more than 12800 pixels.
constexpr size_t kMaxRunPixelsPerByte = 128;

// Numbers are put together byte by byte, low byte first, so the file data needs no alignment and
// the byte order of the machine does not matter.
uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Bitmap rows are padded to whole 32-bit words. Five pixels of 24 bits are 120 bits, (120 + 31) /
// 32 = 4 words, so 16 bytes with the last one unused.
size_t Stride(int width, int bits) { return (size_t(width) * size_t(bits) + 31) / 32 * 4; }

// A name that stays inside the folders of the list: no absolute path, no
// ".." step, no drive or backslash tricks.
bool SafePictureName(const char* name) {
  if (!name || !*name) return false;
  if (name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
  // Backslashes become slashes first, so that "a\..\b" is split into the same steps as "a/../b"
  // and is refused too. Only a whole step of two dots counts: "a..b" passes.
  std::string n(name);
  std::replace(n.begin(), n.end(), '\\', '/');
  size_t start = 0;
  while (start <= n.size()) {
    size_t end = n.find('/', start);
    if (end == std::string::npos) end = n.size();
    if (n.compare(start, end - start, "..") == 0) return false;
    // When the last step ends at the end of the name, this puts start one past it and ends the
    // loop.
    start = end + 1;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A failed tellg gives -1, which must be caught before the cast to an unsigned size. An empty
  // file counts as read and leaves an empty vector, which the parser then refuses.
  if (size < 0 || size_t(size) > kMaxFileBytes) return false;
  in.seekg(0);
  bytes->resize(size_t(size));
  if (size > 0) in.read(reinterpret_cast<char*>(bytes->data()), size);
  return bool(in) || size == 0;
}

bool CanOpen(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return bool(in);
}

// Empties the record but leaves its name, id, key colour and list links, so a picture whose load
// failed stays in its list as an empty one. The decoded and rescaled pixels must go together with
// the bitmap, or later draws would show the old picture.
void FreeContents(SctrlPicture* p) {
  if (p->pic_palette) DeleteObject(p->pic_palette);
  p->pic_palette = nullptr;
  p->pic_dib.clear();
  p->pic_pixels.clear();
  p->pic_scaled.clear();
  p->pic_header.clear();
  p->pic_kind = SCTRL_PIC_EMPTY;
  p->pic_width = p->pic_height = 0;
}

// Gives the picture's own colours as a palette, or the colour cube for a 24-bit picture without a
// table. Null is the normal answer for 16 and 32 bits without a table, so the loader treats null
// as a failure only in the other cases. The parser has already limited the table to 256 colours,
// which the block is sized for.
HPALETTE MakePalette(const SctrlDibLayout& l) {
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  if (l.colours > 0) {
    lp->palNumEntries = WORD(l.colours);
    for (int i = 0; i < l.colours; ++i)
      lp->palPalEntry[i] = PALETTEENTRY{l.palette[size_t(i)].rgbRed, l.palette[size_t(i)].rgbGreen,
                                        l.palette[size_t(i)].rgbBlue, 0};
    return CreatePalette(lp);
  }
  if (l.header.biBitCount != 24) return nullptr;
  // A colour cube for true-colour pictures: red fastest, then green, then blue.
  lp->palNumEntries = 256;
  // Four blues, eight greens and eight reds fill exactly 256 entries. Red 64, green 32, blue 64
  // lands at 2 + 8 + 64 = entry 74.
  int i = 0;
  for (int b = 0; b <= 192; b += 64)
    for (int g = 0; g <= 224; g += 32)
      for (int r = 0; r <= 224; r += 32) lp->palPalEntry[i++] = PALETTEENTRY{BYTE(r), BYTE(g), BYTE(b), 0};
  return CreatePalette(lp);
}

// The header sits at the front of pic_dib, so a null or emptied picture gives null here. Callers
// use that as the test for having a bitmap at all.
const BITMAPINFOHEADER* HeaderOf(const SctrlPicture* p) {
  if (!p || p->pic_dib.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
  return reinterpret_cast<const BITMAPINFOHEADER*>(p->pic_dib.data());
}

// Expands run-length data of 4 or 8 bits into palette indexes, rows from
// the bottom as stored. False when the data runs past its rows or ends early
// without an end-of-bitmap mark being needed (a short stream leaves the
// rest at index 0, as the format allows).
bool ExpandRle(const uint8_t* data, size_t size, int width, int height, int bits, std::vector<uint8_t>* out) {
  out->assign(size_t(width) * size_t(height), 0);
  int x = 0, y = 0;
  size_t i = 0;
  // Pixels beyond the row or the picture are dropped, but x still moves on. A row that is too long
  // does not wrap into the next one; only an end-of-line or delta code changes y.
  auto put = [&](uint8_t index) {
    if (x < width && y < height) (*out)[size_t(y) * size_t(width) + size_t(x)] = index;
    ++x;
  };
  while (i + 1 < size) {
    const uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // With 4 bits the two halves of the value take turns, high half first: count 5 with value
      // 0x12 paints 1, 2, 1, 2, 1.
      for (int k = 0; k < count; ++k)
        put(bits == 8 ? value : ((k & 1) ? (value & 0x0F) : (value >> 4)));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (i + 1 >= size) return false;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {  // absolute run of `value` pixels, padded to 16 bits
      // Five pixels of 4 bits take 3 bytes, and the next code starts after 4. The check below asks
      // for the 3 real bytes only, so a stream may end without its padding byte, and the step
      // forward is cut to what is left.
      const size_t bytes = bits == 8 ? value : (size_t(value) + 1) / 2;
      const size_t padded = (bytes + 1) & ~size_t(1);
      if (i + bytes > size) return false;
      for (int k = 0; k < value; ++k)
        put(bits == 8 ? data[i + size_t(k)] : ((k & 1) ? (data[i + size_t(k) / 2] & 0x0F) : (data[i + size_t(k) / 2] >> 4)));
      i += std::min(padded, size - i);
    }
    // y equal to the height is allowed, because a stream may close its last row with an
    // end-of-line before the end-of-bitmap mark. Pixels painted there are dropped by put.
    if (y > height) return false;
  }
  return true;
}

}  // namespace

int DibNumColors(const BITMAPINFOHEADER& h) {
  // A count given in the header wins over the one the depth implies. It is returned unchecked, so
  // the parser compares biClrUsed with its limit before it calls this.
  if (h.biClrUsed) return int(h.biClrUsed);
  switch (h.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Reads a bitmap with or without the 14-byte file header and checks that its colour table and bits
// lie inside the given bytes. The result is built in a local and moved to the output at the very
// end, so a refused bitmap leaves the caller's layout as it was.
bool SctrlParseDib(const uint8_t* bytes, size_t size, SctrlDibLayout* out) {
  if (!bytes || !out) return false;
  SctrlDibLayout l;
  size_t pos = 0;
  bool fileHeader = false;
  size_t declaredOffset = 0;
  if (size >= 14 && bytes[0] == 'B' && bytes[1] == 'M') {
    fileHeader = true;
    // The file header tells where the bits begin, counted from the start of the file. Without that
    // header the bits are taken to follow the colour table directly.
    declaredOffset = Le32(bytes + 10);
    pos = 14;
  }
  if (size < pos + 4) return false;
  const uint32_t headerSize = Le32(bytes + pos);
  BITMAPINFOHEADER& h = l.header;
  // The short header has 16-bit sizes, no compression field and colours of three bytes instead of
  // four. Its fields are copied into the 40-byte form, so the rest of the code knows one layout
  // only.
  if (headerSize == 12) {
    if (size < pos + 12) return false;
    l.core = true;
    h.biWidth = LONG(Le16(bytes + pos + 4));
    // The height is read as signed so that a negative one is seen as such and refused below,
    // instead of passing as a large positive number.
    h.biHeight = LONG(int16_t(Le16(bytes + pos + 6)));
    h.biPlanes = WORD(Le16(bytes + pos + 8));
    h.biBitCount = WORD(Le16(bytes + pos + 10));
    h.biCompression = BI_RGB;
    pos += 12;
  } else if (headerSize == 40) {
    if (size < pos + 40) return false;
    const uint8_t* p = bytes + pos;
    h.biWidth = LONG(Le32(p + 4));
    h.biHeight = LONG(Le32(p + 8));
    h.biPlanes = WORD(Le16(p + 12));
    h.biBitCount = WORD(Le16(p + 14));
    h.biCompression = Le32(p + 16);
    h.biSizeImage = Le32(p + 20);
    h.biXPelsPerMeter = LONG(Le32(p + 24));
    h.biYPelsPerMeter = LONG(Le32(p + 28));
    h.biClrUsed = Le32(p + 32);
    h.biClrImportant = Le32(p + 36);
    pos += 40;
  } else {
    return false;
  }
  h.biSize = 40;
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (h.biWidth < 1 || h.biWidth > kMaxSide) return false;
  // Only bottom-up pictures: the run-length forms have no top-down variant
  // and the skins never carry one.
  if (h.biHeight < 1 || h.biHeight > kMaxSide) return false;
  const uint32_t c = h.biCompression;
  // Each run-length form goes with one depth, and any other compression code is refused. This
  // includes bitmaps with their own channel masks, which is why the decoder can read 16-bit pixels
  // as 5-5-5.
  if (c == BI_RLE8 ? bits != 8 : c == BI_RLE4 ? bits != 4 : c != BI_RGB) return false;
  const int implied = bits <= 8 ? (1 << bits) : 0;
  // An indexed picture may not name more colours than its depth can address: 17 colours at 4 bits
  // are refused. Deeper pictures may carry a table of up to 256 entries, which must still be
  // skipped to reach the bits.
  if (h.biClrUsed > uint32_t(implied ? implied : 256)) return false;
  l.colours = DibNumColors(h);
  const size_t entry = l.core ? 3 : 4;
  if (size < pos + entry * size_t(l.colours)) return false;
  l.palette.resize(size_t(l.colours));
  for (int i = 0; i < l.colours; ++i) {
    const uint8_t* e = bytes + pos + entry * size_t(i);
    // Table entries are stored blue, green, red, the same order as RGBQUAD. The fourth byte of
    // long entries is dropped and set to 0.
    l.palette[size_t(i)] = RGBQUAD{e[0], e[1], e[2], 0};
  }
  const size_t tableEnd = pos + entry * size_t(l.colours);
  const size_t needed = Stride(h.biWidth, bits) * size_t(h.biHeight);
  if (c == BI_RGB) {
    // An uncompressed picture may leave its size at 0, and it is then computed from the padded
    // rows. A stated size larger than needed is kept, while a smaller one would let the decoder
    // run out of rows and is refused.
    if (h.biSizeImage == 0 || l.core) h.biSizeImage = DWORD(needed);
    if (h.biSizeImage < needed) return false;
  } else if (h.biSizeImage == 0) {
    return false;  // a compressed picture must tell its length
  } else if (size_t(h.biWidth) * size_t(h.biHeight) > kMaxRunPixelsPerByte * size_t(h.biSizeImage)) {
    // A pair of bytes paints at most 255 pixels; a header promising more
    // than its runs can paint would make a few bytes cost gigabytes.
    return false;
  }
  // The real number of colours is written back, so later code finds the bits at 40 + 4 * biClrUsed
  // without asking about the depth again. A plain 8-bit file with 0 here gets 256, and its bits
  // start at 1064.
  h.biClrUsed = DWORD(l.colours);
  l.bitsOffset = fileHeader ? declaredOffset : tableEnd;
  // The stated start may leave a gap after the colour table but not overlap it. It is compared
  // with the size before the subtraction below, which would otherwise wrap around to a huge
  // unsigned number.
  if (l.bitsOffset < tableEnd || l.bitsOffset > size) return false;
  l.imageSize = h.biSizeImage;
  if (size - l.bitsOffset < l.imageSize) return false;
  *out = std::move(l);
  return true;
}

// Turns the packed bitmap into one 0x00RRGGBB value a pixel, with rows from the top although they
// are stored from the bottom. On failure the output may already be filled with zeros, so the
// caller must go by the result and not by the vector's size.
bool SctrlDecodePicture(const SctrlPicture* p, std::vector<uint32_t>* pixels) {
  const BITMAPINFOHEADER* hp = HeaderOf(p);
  if (!hp || !pixels) return false;
  const BITMAPINFOHEADER& h = *hp;
  const int w = h.biWidth, ht = h.biHeight, bits = h.biBitCount;
  const int colours = int(h.biClrUsed);
  const uint8_t* table = p->pic_dib.data() + 40;
  const size_t tableBytes = size_t(colours) * 4;
  if (p->pic_dib.size() < 40 + tableBytes) return false;
  const uint8_t* data = table + tableBytes;
  const size_t dataSize = p->pic_dib.size() - 40 - tableBytes;
  auto paletteColour = [&](unsigned index) -> uint32_t {
    // An index beyond a short colour table paints black instead of reading the bits as colours.
    if (int(index) >= colours) return 0;
    const uint8_t* e = table + size_t(index) * 4;
    return (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
  };
  pixels->assign(size_t(w) * size_t(ht), 0);
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    std::vector<uint8_t> indexes;
    if (!ExpandRle(data, dataSize, w, ht, bits, &indexes)) return false;
    for (int y = 0; y < ht; ++y)
      for (int x = 0; x < w; ++x)
        (*pixels)[size_t(ht - 1 - y) * size_t(w) + size_t(x)] = paletteColour(indexes[size_t(y) * size_t(w) + size_t(x)]);
    return true;
  }
  const size_t stride = Stride(w, bits);
  if (dataSize < stride * size_t(ht)) return false;
  for (int y = 0; y < ht; ++y) {
    const uint8_t* row = data + stride * size_t(y);
    uint32_t* out = pixels->data() + size_t(ht - 1 - y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      switch (bits) {
        // The leftmost pixel is the highest bit of its byte: x = 0 shifts by 7, x = 7 by 0. With 4
        // bits the high half likewise comes first.
        case 1: out[x] = paletteColour((row[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: out[x] = paletteColour((x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4)); break;
        case 8: out[x] = paletteColour(row[x]); break;
        case 16: {
          const uint32_t v = Le16(row + 2 * x);
          // Five bits are stretched to eight so that 31 becomes 255; 16 becomes 16 * 255 / 31 =
          // 131. The top bit of the 16 is ignored.
          out[x] = ((((v >> 10) & 31) * 255 / 31) << 16) | ((((v >> 5) & 31) * 255 / 31) << 8) | ((v & 31) * 255 / 31);
          break;
        }
        case 24: out[x] = (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x]; break;
        // The fourth byte is cut off, so that pixels of every depth have the same form.
        default: out[x] = Le32(row + 4 * x) & 0xFFFFFF; break;
      }
    }
  }
  return true;
}

// Returns the picture's kind, or 0 after a warning. The old contents go first, so a failed load
// leaves an empty picture and not the previous one. The record itself and its place in a list are
// not touched.
int SctrlLoadPictureFile(SctrlPicture* p, const char* path) {
  if (!p || !path) return 0;
  FreeContents(p);
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) {
    SctrlShowWarning((std::string("Can't open bitmapfile ") + path).c_str());
    return 0;
  }
  SctrlDibLayout l;
  if (!SctrlParseDib(bytes.data(), bytes.size(), &l)) {
    // Offset 14 holds the header size and offset 30 the compression code, so 34 bytes must be
    // there before either is read. This only chooses the wording of the warning.
    const bool compressed = bytes.size() >= 34 && bytes[0] == 'B' && bytes[1] == 'M' && Le32(bytes.data() + 14) == 40 &&
                            Le32(bytes.data() + 30) != 0;
    SctrlShowWarning(compressed ? "Could not load RLE!" : (std::string(path) + " is not a Legitimate DIB File!").c_str());
    return 0;
  }
  p->pic_width = l.header.biWidth;
  p->pic_height = l.header.biHeight;
  p->pic_palette = MakePalette(l);
  if (!p->pic_palette && (l.colours > 0 || l.header.biBitCount == 24)) {
    SctrlShowWarning("CreatePalette() Failed");
    FreeContents(p);
    return 0;
  }
  // pic_header becomes the 40-byte header with its colour table, and pic_dib the same followed by
  // the bits. Decoding and rescaling depend on this layout, where each colour takes four bytes
  // even if the file used three.
  p->pic_header.resize(40 + size_t(l.colours) * 4);
  std::memcpy(p->pic_header.data(), &l.header, 40);
  for (int i = 0; i < l.colours; ++i) std::memcpy(p->pic_header.data() + 40 + 4 * size_t(i), &l.palette[size_t(i)], 4);
  p->pic_dib = p->pic_header;
  // Only the bits themselves are taken, without a gap before them or bytes after them, so they
  // start right behind the table.
  p->pic_dib.insert(p->pic_dib.end(), bytes.begin() + std::ptrdiff_t(l.bitsOffset),
                    bytes.begin() + std::ptrdiff_t(l.bitsOffset + l.imageSize));
  p->pic_kind = SCTRL_PIC_DIB;
  if (l.header.biCompression != BI_RGB) {
    // Run-length data is checked now, so that a damaged stream is an
    // empty picture rather than a picture that draws garbage.
    std::vector<uint32_t> probe;
    // The decoded pixels are thrown away here; the first draw decodes again and keeps them.
    if (!SctrlDecodePicture(p, &probe)) {
      SctrlShowWarning("Could not load RLE!");
      FreeContents(p);
      return 0;
    }
  }
  return p->pic_kind;
}

// Sets up the links without looking at what they held, so a list in use must be emptied with
// SctrlFreePictureList first or its pictures are lost. The path is a row of folders separated by
// semicolons.
void SctrlInitPictureList(SctrlPictureList* list, const char* path) {
  if (!list) return;
  list->pl_first = list->pl_last = nullptr;
  list->pl_count = 0;
  list->pl_path = path ? path : "";
}

// Returns the listed picture of that name, else loads it from the first folder that has the file.
// The id is stored only with a newly loaded picture; one already listed keeps its own. Null means
// that no usable file was found, while a file that was found but could not be read still gives a
// picture, an empty one.
SctrlPicture* SctrlFindPicture(SctrlPictureList* list, const char* name, int id) {
  if (!list || !name || !*name) return nullptr;
  for (SctrlPicture* p = list->pl_first; p; p = p->pic_next)
    if (strcasecmp(p->pic_name, name) == 0) return p;
  if (!SafePictureName(name)) return nullptr;
  std::string relative(name);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  std::string found;
  size_t start = 0;
  const std::string& path = list->pl_path;
  // With the path "skins;common/" and the name "a\b.bmp" this tries skins/a/b.bmp and then
  // common/a/b.bmp. Empty entries are skipped, so an empty path finds nothing and the current
  // folder is not searched by accident.
  while (start <= path.size() && found.empty()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    if (folder.back() == '\\') folder.back() = '/';
    if (folder.back() != '/') folder += '/';
    if (CanOpen(folder + relative)) found = folder + relative;
  }
  if (found.empty()) return nullptr;
  auto* p = new SctrlPicture();
  p->pic_id = id;
  CopyStringN(p->pic_name, name, sizeof p->pic_name);
  // The record is linked in before its file is read and stays there if the reading fails. Later
  // requests for the name then find the empty picture and do not open the file or warn again.
  p->pic_prev = list->pl_last;
  if (list->pl_last) list->pl_last->pic_next = p;
  else list->pl_first = p;
  list->pl_last = p;
  (void)SctrlLoadPictureFile(p, found.c_str());
  ++list->pl_count;
  return p;
}

// Makes a picture from pixels in memory, given as 0x00RRGGBB with rows from the top. A listed
// picture of the same name is deleted first, so pointers to that one must no longer be used. At
// the largest size a row takes 98304 bytes and the whole 3221127168, which still fits the 32-bit
// size field.
SctrlPicture* SctrlAddPicturePixels(SctrlPictureList* list, const char* name, int width, int height,
                                    const uint32_t* pixels) {
  if (!list || !name || !*name || !pixels || width <= 0 || height <= 0 || width > 32767 || height > 32767)
    return nullptr;
  for (SctrlPicture* old = list->pl_first; old; old = old->pic_next)
    if (strcasecmp(old->pic_name, name) == 0) {
      SctrlDeletePicture(list, old);
      break;
    }
  BITMAPINFOHEADER header{};
  std::vector<uint8_t> bits = AllocDib24(&header, width, height);
  if (bits.empty()) return nullptr;
  const size_t stride = Stride(width, 24);
  for (int r = 0; r < height; ++r) {
    // The rows are turned over, because the bitmap is stored from the bottom: source row 0 goes to
    // stored row height - 1.
    uint8_t* row = bits.data() + stride * size_t(height - 1 - r);
    for (int c = 0; c < width; ++c) {
      const uint32_t v = pixels[size_t(r) * size_t(width) + size_t(c)];
      row[3 * c] = uint8_t(v);
      row[3 * c + 1] = uint8_t(v >> 8);
      row[3 * c + 2] = uint8_t(v >> 16);
    }
  }
  auto* p = new SctrlPicture();
  CopyStringN(p->pic_name, name, sizeof p->pic_name);
  p->pic_header.resize(40);
  std::memcpy(p->pic_header.data(), &header, 40);
  p->pic_dib = p->pic_header;
  p->pic_dib.insert(p->pic_dib.end(), bits.begin(), bits.end());
  p->pic_width = width;
  p->pic_height = height;
  p->pic_kind = SCTRL_PIC_DIB;
  p->pic_prev = list->pl_last;
  if (list->pl_last) list->pl_last->pic_next = p;
  else list->pl_first = p;
  list->pl_last = p;
  ++list->pl_count;
  return p;
}

SctrlPicture* SctrlFindPictureById(SctrlPictureList* list, int id) {
  if (!list) return nullptr;
  for (SctrlPicture* p = list->pl_first; p; p = p->pic_next)
    if (p->pic_id == id) return p;
  return nullptr;
}

// Frees the picture and joins its neighbours, or moves the list's ends when it had none on a side.
// The picture must belong to this list. Controls that point to it are not told, while a null
// picture is ignored, which FreeSharedPicture relies on for unknown ids.
void SctrlDeletePicture(SctrlPictureList* list, SctrlPicture* p) {
  if (!list || !p) return;
  FreeContents(p);
  if (p->pic_prev) p->pic_prev->pic_next = p->pic_next;
  else list->pl_first = p->pic_next;
  if (p->pic_next) p->pic_next->pic_prev = p->pic_prev;
  else list->pl_last = p->pic_prev;
  if (list->pl_count > 0) --list->pl_count;
  delete p;
}

void SctrlFreePictureList(SctrlPictureList* list) {
  if (!list) return;
  while (list->pl_first) SctrlDeletePicture(list, list->pl_first);
}

namespace {
// Gives no picture while the window has its building option set. The first missing file is shown
// as an error and clears the report flag, so a skin lacking many files brings up one message until
// the flag is set again.
SctrlPicture* LoadForControl(SctrlControl* c, const char* name) {
  SctrlWindow* w = c->sc_window;
  if (!w || !name || (w->sw_options & SCTRL_OPT_BUILDING)) return nullptr;
  SctrlPicture* p = SctrlFindPicture(w->sw_pictures, name, 0);
  if (!p && (SctrlLibraryFlags() & SCTRL_FLAG_REPORT_MISSING)) {
    char text[300];
    std::snprintf(text, sizeof text, "Could not open %s!", name);
    SctrlShowError(text);
    SctrlLibraryFlags() &= ~SCTRL_FLAG_REPORT_MISSING;
  }
  return p;
}
}  // namespace

// The slot takes whatever the lookup gives, so a missing file clears a picture that was there. A
// null name, a bad slot or a window being built leaves it alone.
void SctrlLoadPicture(SctrlControl* c, int slot, const char* name) {
  if (!c || slot < 0 || slot >= kSctrlPictureSlots || !name || !c->sc_window) return;
  if (c->sc_window->sw_options & SCTRL_OPT_BUILDING) return;
  c->sc_picture[slot] = LoadForControl(c, name);
}

void SctrlLoadPictures(SctrlControl* c, const char* name0, const char* name1, const char* name2) {
  if (name0) SctrlLoadPicture(c, 0, name0);
  if (name1) SctrlLoadPicture(c, 1, name1);
  if (name2) SctrlLoadPicture(c, 2, name2);
}

void SctrlLoadMarkerPicture(SctrlControl* c, const char* name) {
  if (!c || c->sc_kind != SCTRL_FADER || !name || !c->sc_window) return;
  if (c->sc_window->sw_options & SCTRL_OPT_BUILDING) return;
  SctrlPicture* p = LoadForControl(c, name);
  // The kind belongs to the shared record and not to this control: wherever else the same name is
  // used, it is now drawn as a mask too, and part drawing refuses it. An empty picture stays
  // empty, so that it is not taken for drawable.
  if (p && p->pic_kind != SCTRL_PIC_EMPTY) p->pic_kind = SCTRL_PIC_MASK;
  static_cast<SctrlSlider*>(c)->sc_marker_picture = p;
}

void SctrlLoadSmallBodyPicture(SctrlControl* c, const char* name) {
  if (!c || c->sc_kind != SCTRL_FADER || !name || !c->sc_window) return;
  if (c->sc_window->sw_options & SCTRL_OPT_BUILDING) return;
  static_cast<SctrlSlider*>(c)->sc_small_body = LoadForControl(c, name);
}

// Only a plain picture becomes keyed; masks and empty ones keep their kind. The colour 0xFFFFFFFF
// stands for no change, so the key already stored remains in use.
void SctrlSetPictureTransparent(SctrlPicture* p, COLORREF colour) {
  if (!p) return;
  if (p->pic_kind == SCTRL_PIC_DIB) p->pic_kind = SCTRL_PIC_KEYED;
  if (colour != 0xFFFFFFFFu) p->pic_key_colour = colour;
}

SctrlPictureList* SctrlSharedPictures() {
  static SctrlPictureList list;
  return &list;
}
SctrlPicture* LoadSharedPicture(const char* name, int id) { return SctrlFindPicture(SctrlSharedPictures(), name, id); }
SctrlPicture* FindSharedPicture(int id) { return SctrlFindPictureById(SctrlSharedPictures(), id); }
void FreeSharedPicture(int id) { SctrlDeletePicture(SctrlSharedPictures(), FindSharedPicture(id)); }
// The size handed back is the picture's own, whatever the drawing scale. For an unknown id neither
// output is written.
bool DrawSharedPicture(int id, HDC dc, int x, int y, int* width, int* height) {
  SctrlPicture* p = FindSharedPicture(id);
  if (!p) return false;
  SctrlDrawPictureUnscaled(p, dc, x, y, nullptr);
  if (width) *width = p->pic_width;
  if (height) *height = p->pic_height;
  return true;
}

int PictureWidth(const SctrlPicture* p) { return p ? p->pic_width : 0; }
int PictureHeight(const SctrlPicture* p) { return p ? p->pic_height : 0; }
void PictureRect(const SctrlPicture* p, RECT* r) {
  if (r) *r = RECT{0, 0, PictureWidth(p), PictureHeight(p)};
}

void SctrlSetDrawScale(double h, double v) {
  g_scaleX = h;
  g_scaleY = v;
}
double SctrlDrawScaleX() { return g_scaleX; }
double SctrlDrawScaleY() { return g_scaleY; }

namespace {

// The picture's decoded pixels, decoded once; null when they cannot be.
const std::vector<uint32_t>* DecodedPixels(const SctrlPicture* p) {
  // Filled through a const picture, so drawing changes the record. The pointer holds until the
  // contents are freed. After a failure the vector is cleared, since one full of zeros would pass
  // for decoded pixels on the next call.
  if (p->pic_pixels.empty() && !SctrlDecodePicture(p, &p->pic_pixels)) {
    p->pic_pixels.clear();
    return nullptr;
  }
  return &p->pic_pixels;
}

// Copies the rectangle (sx, sy, w, h; rows from the top) of the decoded
// pixels 1:1 to (x, y), or with a raster operation.
void BlitPixels(HDC dc, int x, int y, const std::vector<uint32_t>& px, int pw, int sx, int sy, int w, int h) {
  if (w <= 0 || h <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = pw;
  // A negative height tells GDI that the rows run from the top, as the decoded ones do. It is
  // worked out from the number of pixels, so the vector must hold whole rows of pw pixels.
  info.bmiHeader.biHeight = -int(px.size() / size_t(pw));
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, DWORD(w), DWORD(h), sx, sy, 0, UINT(-info.bmiHeader.biHeight), px.data(), &info,
                    DIB_RGB_COLORS);
}

void StretchPixels(HDC dc, int x, int y, int w, int h, const std::vector<uint32_t>& px, int pw, int sx, int sy, int sw,
                   int sh, DWORD rop) {
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = pw;
  info.bmiHeader.biHeight = -int(px.size() / size_t(pw));
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(dc, x, y, w, h, sx, sy, sw, sh, px.data(), &info, DIB_RGB_COLORS, rop);
}

// Pixel by pixel: the key colour left out, or every pixel in its grey.
void DrawKeyed(const SctrlPicture* p, const std::vector<uint32_t>& px, HDC dc, int x, int y, int sx, int sy, int w,
               int h, bool transparent, bool grey) {
  const COLORREF key = p->pic_key_colour;
  // A COLORREF keeps red in its low byte, the decoded pixels keep blue there, so the key is turned
  // round once before the comparison. The match is exact, and it is made before any greying.
  const uint32_t keyRgb = (uint32_t(GetRValue(key)) << 16) | (uint32_t(GetGValue(key)) << 8) | GetBValue(key);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const uint32_t v = px[size_t(sy + r) * size_t(p->pic_width) + size_t(sx + c)];
      if (transparent && v == keyRgb) continue;
      int red = int(v >> 16) & 0xFF, green = int(v >> 8) & 0xFF, blue = int(v) & 0xFF;
      if (grey) red = green = blue = (red + green + blue) / 3;
      SetPixelV(dc, x + c, y + r, RGB(red, green, blue));
    }
}

// The source rectangle of a 24-bit picture rescaled to w x h (made once,
// then kept with the picture); null when it cannot be made.
constexpr size_t kScaledPartsKept = 8;
// Looks for the same source rectangle at the same size before doing the work. The picture must be
// 24-bit and uncompressed, which DrawSource makes sure of. The result points into the picture's
// cache and holds only until the next call for that picture, because adding or replacing an entry
// may move or overwrite it.
const std::vector<uint32_t>* ScaledPart(const SctrlPicture* p, const RECT& src, int w, int h) {
  // Counts uses across pictures; only the order within one picture's entries matters, and the
  // smallest value marks the one to replace.
  static uint64_t clock = 0;
  for (SctrlPicture::ScaledPart& part : p->pic_scaled)
    if (part.width == w && part.height == h && part.source.left == src.left && part.source.top == src.top &&
        part.source.right == src.right && part.source.bottom == src.bottom) {
      part.used = ++clock;
      return &part.pixels;
    }
  const BITMAPINFOHEADER* hp = HeaderOf(p);
  const int sw = src.right - src.left, sh = src.bottom - src.top;
  const size_t srcStride = Stride(p->pic_width, 24);
  // A 24-bit picture may carry a colour table as well, so the bits are not assumed to start right
  // after the header.
  const size_t bitsAt = 40 + size_t(hp->biClrUsed) * 4;
  if (p->pic_dib.size() < bitsAt + srcStride * size_t(p->pic_height)) return nullptr;
  // The part read in place: its bottom row is the picture's row (height -
  // bottom) counted from the bottom, its rows a picture's stride apart.
  BITMAPINFOHEADER partHeader{};
  partHeader.biSize = 40;
  partHeader.biWidth = sw;
  partHeader.biHeight = sh;
  partHeader.biPlanes = 1;
  partHeader.biBitCount = 24;
  partHeader.biCompression = BI_RGB;
  // In a picture 100 rows high, a part whose bottom is 40 begins at stored row 100 - 40 = 60.
  // Nothing is copied; the scaler gets the whole picture's stride to step from row to row.
  const uint8_t* partBits =
      p->pic_dib.data() + bitsAt + srcStride * size_t(p->pic_height - src.bottom) + size_t(src.left) * 3;
  BITMAPINFOHEADER target{};
  std::vector<uint8_t> out = AllocDib24(&target, w, h);
  if (out.empty()) return nullptr;
  if (!ScaleDib24(&partHeader, partBits, &target, out.data(), 0, 0, w, h, int(srcStride))) return nullptr;
  SctrlPicture::ScaledPart made{src, w, h, std::vector<uint32_t>(size_t(w) * size_t(h)), ++clock};
  const size_t outStride = Stride(w, 24);
  for (int r = 0; r < h; ++r) {
    const uint8_t* row = out.data() + outStride * size_t(h - 1 - r);
    uint32_t* to = made.pixels.data() + size_t(r) * size_t(w);
    for (int c = 0; c < w; ++c)
      to[c] = (uint32_t(row[3 * c + 2]) << 16) | (uint32_t(row[3 * c + 1]) << 8) | row[3 * c];
  }
  // With eight parts kept, the one unused for longest is overwritten in its place, which limits
  // the memory a window resized many times can take.
  if (p->pic_scaled.size() >= kScaledPartsKept) {
    auto oldest = std::min_element(p->pic_scaled.begin(), p->pic_scaled.end(),
                                   [](const auto& a, const auto& b) { return a.used < b.used; });
    *oldest = std::move(made);
    return &oldest->pixels;
  }
  p->pic_scaled.push_back(std::move(made));
  return &p->pic_scaled.back().pixels;
}

// Rescales a source rectangle of a 24-bit picture to w x h and copies it.
void DrawRescaled(const SctrlPicture* p, HDC dc, int x, int y, int w, int h, const RECT& src) {
  const BITMAPINFOHEADER* hp = HeaderOf(p);
  if (!hp || w <= 0 || h <= 0) return;
  const int sw = src.right - src.left, sh = src.bottom - src.top;
  if (sw <= 0 || sh <= 0) return;
  const std::vector<uint32_t>* scaled = ScaledPart(p, src, w, h);
  if (!scaled) return;
  BlitPixels(dc, x, y, *scaled, w, 0, 0, w, h);
}

// DrawSource uses the header without testing it, so each way into it must pass this check first.
bool Drawable(const SctrlPicture* p) {
  return p && (p->pic_kind == SCTRL_PIC_DIB || p->pic_kind == SCTRL_PIC_KEYED || p->pic_kind == SCTRL_PIC_MASK) &&
         HeaderOf(p) && p->pic_width > 0 && p->pic_height > 0;
}

// The common body of whole-picture and part drawing: `src` lies inside the
// picture, (x, y) are target pixels already scaled, (w, h) the scaled size.
void DrawSource(const SctrlPicture* p, HDC dc, int x, int y, int w, int h, const RECT& src, int flags) {
  const BITMAPINFOHEADER* hp = HeaderOf(p);
  const bool transparent = p->pic_kind == SCTRL_PIC_KEYED || (flags & SCTRL_DRAW_TRANSPARENT);
  const bool grey = (flags & SCTRL_DRAW_GREY) != 0;
  const bool unscaled = (flags & SCTRL_DRAW_UNSCALED) != 0;
  // Scales a little under 1 count as full size, so rounding does not switch off keyed drawing. At
  // 0.95 a keyed picture is drawn opaque and rescaled. At 1.5 it is still keyed, with its position
  // scaled but its size left as it is.
  const bool full = unscaled || (g_scaleX > 0.99 && g_scaleY > 0.99);
  const int sw = src.right - src.left, sh = src.bottom - src.top;
  if (sw <= 0 || sh <= 0) return;
  const bool rgb24 = hp->biBitCount == 24 && hp->biCompression == BI_RGB;
  if (transparent || grey) {
    if (!full) {
      // Below full scale the picture is drawn opaque (rescaled).
    } else if (!rgb24) {
      return;  // keyed or grey drawing exists for 24-bit pictures only
    } else {
      const std::vector<uint32_t>* decoded = DecodedPixels(p);
      if (!decoded) return;
      const std::vector<uint32_t>& px = *decoded;
      DrawKeyed(p, px, dc, x, y, src.left, src.top, sw, sh, transparent, grey);
      return;
    }
  }
  if (unscaled) {
    const std::vector<uint32_t>* decoded = DecodedPixels(p);
    if (!decoded) return;
    const std::vector<uint32_t>& px = *decoded;
    BlitPixels(dc, x, y, px, p->pic_width, src.left, src.top, sw, sh);
    return;
  }
  // The pixels are combined with the target by AND: white leaves it alone and black makes it
  // black. This comes before the size and depth tests, so a mask of any depth can be stretched.
  if (p->pic_kind == SCTRL_PIC_MASK) {
    const std::vector<uint32_t>* decoded = DecodedPixels(p);
    if (!decoded) return;
    const std::vector<uint32_t>& px = *decoded;
    StretchPixels(dc, x, y, w, h, px, p->pic_width, src.left, src.top, sw, sh, SRCAND);
    return;
  }
  if (w == sw && h == sh) {
    // At full size every depth is copied as it is, scale or no scale.
    const std::vector<uint32_t>* decoded = DecodedPixels(p);
    if (!decoded) return;
    const std::vector<uint32_t>& px = *decoded;
    BlitPixels(dc, x, y, px, p->pic_width, src.left, src.top, sw, sh);
    return;
  }
  if (!rgb24) return;  // the rescaler takes 24-bit pictures only
  DrawRescaled(p, dc, x, y, w, h, src);
}

}  // namespace

void SctrlDrawPicture(const SctrlPicture* p, HDC dc, int x, int y, const RECT* part, int flags) {
  // A part whose right edge is 0 stands for the whole picture, just like a null part.
  if (part && part->right != 0) {
    SctrlDrawPicturePart(p, dc, x, y, part, flags);
    return;
  }
  if (!Drawable(p)) return;
  const bool unscaled = (flags & SCTRL_DRAW_UNSCALED) != 0;
  // At scale 0.5, position 7 becomes 3 and a width of 15 becomes 7. A picture can shrink to 0
  // pixels this way, and the drawing helpers then do nothing.
  const int tx = unscaled ? x : int(x * g_scaleX), ty = unscaled ? y : int(y * g_scaleY);
  const int w = unscaled ? p->pic_width : int(p->pic_width * g_scaleX);
  const int h = unscaled ? p->pic_height : int(p->pic_height * g_scaleY);
  DrawSource(p, dc, tx, ty, w, h, RECT{0, 0, p->pic_width, p->pic_height}, flags);
}

void SctrlDrawPicturePart(const SctrlPicture* p, HDC dc, int x, int y, const RECT* part, int flags) {
  if (!Drawable(p) || !part || p->pic_kind == SCTRL_PIC_MASK) return;
  const bool unscaled = (flags & SCTRL_DRAW_UNSCALED) != 0;
  if (!unscaled && (g_scaleX < 0.1 || g_scaleY < 0.1)) return;
  // A part that starts outside the picture is refused, while one that reaches too far right or
  // down is cut. Moving the left or top edge would shift the image against the target.
  if (part->left < 0 || part->top < 0) return;
  RECT src = *part;
  src.right = std::min<LONG>(src.right, p->pic_width);
  src.bottom = std::min<LONG>(src.bottom, p->pic_height);
  if (src.right <= src.left || src.bottom <= src.top) return;
  const int sw = src.right - src.left, sh = src.bottom - src.top;
  int tx = x, ty = y, w = sw, h = sh;
  if (!unscaled) {
    tx = int(x * g_scaleX);
    ty = int(y * g_scaleY);
    // Sizes from the far edge, so that neighbouring parts meet exactly.
    w = int((sw + x) * g_scaleX - x * g_scaleX);
    h = int((sh + y) * g_scaleY - y * g_scaleY);
  }
  DrawSource(p, dc, tx, ty, w, h, src, flags);
}

void SctrlDrawPictureUnscaled(const SctrlPicture* p, HDC dc, int x, int y, const RECT* part) {
  SctrlDrawPicture(p, dc, x, y, part, SCTRL_DRAW_UNSCALED);
}

// Fills a rectangle of device pixels, which is not scaled itself. The scale is set to the stretch
// for the moment, so DrawSource judges full size by it: a keyed picture 100 wide put into 50
// counts as 0.5 and is drawn opaque.
void SctrlDrawPictureStretched(const SctrlPicture* p, HDC dc, const RECT* rect) {
  if (!Drawable(p) || !rect) return;
  const double ox = g_scaleX, oy = g_scaleY;
  if (p->pic_width > 0) g_scaleX = double(rect->right - rect->left) / p->pic_width;
  if (p->pic_height > 0) g_scaleY = double(rect->bottom - rect->top) / p->pic_height;
  const int w = rect->right - rect->left, h = rect->bottom - rect->top;
  // The target size is passed straight from the rectangle; multiplying the picture size by the
  // scale again could truncate to one pixel less.
  DrawSource(p, dc, rect->left, rect->top, w, h, RECT{0, 0, p->pic_width, p->pic_height}, 0);
  g_scaleX = ox;
  g_scaleY = oy;
}

// Stretches the source columns sx0 to sx1 at full height over a width of x1 - x0, both scaled. x0
// and x1 give only that width; the place comes from x. Cutting the source range to the picture
// does not narrow the target. Keyed and mask pictures are not drawn, but plain ones of any depth
// are.
void SctrlDrawPictureColumns(const SctrlPicture* p, HDC dc, int x, int y, int x0, int x1, int sx0, int sx1) {
  if (!p || p->pic_kind != SCTRL_PIC_DIB || x1 <= x0 || sx1 <= sx0) return;
  sx0 = std::max(0, sx0);
  sx1 = std::min(sx1, p->pic_width);
  if (sx1 <= sx0) return;
  const std::vector<uint32_t>* decoded = DecodedPixels(p);
  if (!decoded) return;
  const std::vector<uint32_t>& px = *decoded;
  const int tx = int(x * g_scaleX), ty = int(y * g_scaleY);
  const int w = int((x1 - x0) * g_scaleX), h = int(p->pic_height * g_scaleY);
  StretchPixels(dc, tx, ty, w, h, px, p->pic_width, sx0, 0, sx1 - sx0, p->pic_height, SRCCOPY);
}

void SctrlTilePictureX(const SctrlPicture* p, HDC dc, int x0, int x1, int y, const RECT* part) {
  if (!Drawable(p) || x0 >= x1) return;
  RECT src = part && part->right != 0 ? *part : RECT{0, 0, p->pic_width, p->pic_height};
  const int tile = src.right - src.left;
  if (tile <= 0 || src.bottom <= src.top) return;
  // Covers x0 up to x1 in device pixels, cutting the last tile: 250 pixels with a tile of 100 take
  // pieces of 100, 100 and 50. A tile width of 0 was refused above, as this loop would never end
  // with it.
  for (int x = x0; x < x1; x += tile) {
    RECT piece = src;
    piece.right = piece.left + std::min(tile, x1 - x);
    SctrlDrawPicturePart(p, dc, x, y, &piece, SCTRL_DRAW_UNSCALED);
  }
}

void SctrlTilePictureY(const SctrlPicture* p, HDC dc, int x, int y0, int y1, const RECT* part, int flags) {
  if (!Drawable(p) || y0 >= y1) return;
  RECT src = part && part->right != 0 ? *part : RECT{0, 0, p->pic_width, p->pic_height};
  const int tile = src.bottom - src.top;
  if (tile <= 0 || src.right <= src.left) return;
  for (int y = y0; y < y1; y += tile) {
    RECT piece = src;
    piece.bottom = piece.top + std::min(tile, y1 - y);
    SctrlDrawPicturePart(p, dc, x, y, &piece, flags | SCTRL_DRAW_UNSCALED);
  }
}

// An empty vector means a size out of range, with the header left untouched. Otherwise the header
// is filled for a bottom-up bitmap, and the bits start out black.
std::vector<uint8_t> AllocDib24(BITMAPINFOHEADER* header, int width, int height) {
  if (!header || width < 1 || height < 1 || width > kMaxSide * 4 || height > kMaxSide * 4) return {};
  *header = BITMAPINFOHEADER{};
  header->biSize = 40;
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  header->biSizeImage = DWORD(Stride(width, 24) * size_t(height));
  return std::vector<uint8_t>(header->biSizeImage, 0);
}

namespace {
// out = top + floor((bottom - top) x f / 65536), f in 1..65535, eight
// values at a time where the vector unit is there. The signed high product
// takes f above 32767 as f - 65536: adding the difference back makes it
// the unsigned product.
void BlendRows(const int16_t* top, const int16_t* bottom, int f, uint8_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i weight = _mm_set1_epi16(int16_t(f));
  // With difference 10 and f = 49152 the lane holds -16384. The signed high product is floor(-2.5)
  // = -3, and adding the difference gives 7, the same as floor(10 x 0.75).
  const __m128i high = f >= 32768 ? _mm_set1_epi16(-1) : _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
    const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i + 8));
    const __m128i d0 = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i)), t0);
    const __m128i d1 = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i + 8)), t1);
    const __m128i r0 = _mm_add_epi16(t0, _mm_add_epi16(_mm_mulhi_epi16(d0, weight), _mm_and_si128(d0, high)));
    const __m128i r1 = _mm_add_epi16(t1, _mm_add_epi16(_mm_mulhi_epi16(d1, weight), _mm_and_si128(d1, high)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(r0, r1));
  }
#endif
  // The shift rounds toward minus infinity for falling values too: from 20 to 15 at one half gives
  // 20 - 3 = 17. The vector part gives the same number, so the result does not depend on where it
  // stops.
  for (; i < n; ++i) out[i] = uint8_t(top[i] + (((bottom[i] - top[i]) * f) >> 16));
}
// out = the bytes widened to 16 bits, sixteen at a time.
void Widen(const uint8_t* in, int16_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
  }
#endif
  for (; i < n; ++i) out[i] = int16_t(in[i]);
}
// out = the 16-bit values 0..255 as bytes, sixteen at a time.
void Narrow(const int16_t* in, uint8_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
#endif
  for (; i < n; ++i) out[i] = uint8_t(in[i]);
}
// Each target pixel c of a row: p + floor((q - p) x f / 65536) per channel,
// p the widened source pixel at at[c], q the one at pair[c], f the column's
// weight in `weights` (four lanes a column; null: every f is 0, p itself).
// Three values a pixel go out, and the fourth lane of each store spills
// one value past the pixel, which the next pixel's store (or the row's
// slack) takes.
void InterpolateAcross(const int16_t* wide, const uint32_t* at, const uint32_t* pair, const int16_t* weights,
                       int16_t* out, size_t cols) {
  size_t c = 0;
#if defined(__SSE2__)
  auto load = [&](size_t offset) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wide + offset)); };
  if (!weights) {
    // Each load takes four values, one more than the pixel has, so the widened row needs spare
    // room at its end. Pixels must be written from left to right, or a spilled lane would destroy
    // a finished neighbour.
    for (; c < cols; ++c) _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * c), load(at[c]));
    return;
  }
  auto blend = [](__m128i p, __m128i q, __m128i f) {
    const __m128i d = _mm_sub_epi16(q, p);
    // The signed high product takes a lane's f - 65536; adding d where the
    // lane is negative gives the unsigned product's high half.
    return _mm_add_epi16(p, _mm_add_epi16(_mm_mulhi_epi16(d, f), _mm_and_si128(d, _mm_srai_epi16(f, 15))));
  };
  for (; c + 2 <= cols; c += 2) {
    const __m128i p = _mm_unpacklo_epi64(load(at[c]), load(at[c + 1]));
    const __m128i q = _mm_unpacklo_epi64(load(pair[c]), load(pair[c + 1]));
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 4 * c));
    const __m128i r = blend(p, q, f);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * c), r);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * c + 3), _mm_unpackhi_epi64(r, r));
  }
  if (c < cols) {
    const __m128i f = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + 4 * c));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * c), blend(load(at[c]), load(pair[c]), f));
  }
#else
  for (; c < cols; ++c) {
    const int16_t* p = wide + at[c];
    const int16_t* q = wide + pair[c];
    // The weights are stored as signed 16-bit values; reading them as unsigned brings back those
    // above 32767.
    const int f = weights ? int(uint16_t(weights[4 * c])) : 0;
    for (int k = 0; k < 3; ++k) out[3 * c + k] = int16_t(p[k] + (((q[k] - p[k]) * f) >> 16));
  }
#endif
}
// row = (row + other) / 2 byte by byte, truncated: (a & b) + ((a ^ b) >> 1).
void AverageInto(uint8_t* row, const uint8_t* other, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i low7 = _mm_set1_epi8(0x7F);
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(other + i));
    // The shift works on 16-bit lanes, so the low bit of each upper byte falls into the lower one;
    // the mask removes it. For 7 and 4 the sum is 4 + (3 >> 1) = 5, which is 11 / 2 truncated.
    const __m128i half = _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(a, b), 1), low7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(_mm_and_si128(a, b), half));
  }
#endif
  for (; i < n; ++i) row[i] = uint8_t((row[i] + other[i]) / 2);
}
}  // namespace

// Scales the whole source over a width x height rectangle of the target. Columns are interpolated,
// rows are blended or repeated. It returns 0 for unusable headers, compression or an empty
// rectangle, and 1 otherwise, even where nothing was written because of another depth or a
// rectangle outside the target. Source and target must not overlap.
int ScaleDib24(const BITMAPINFOHEADER* sh, const uint8_t* sbits, const BITMAPINFOHEADER* th, uint8_t* tbits, int x,
               int y, int width, int height, int sourceStride) {
  if (!sh || !th || sh->biSize != 40 || th->biSize != 40) return 0;
  if (sh->biCompression != BI_RGB) return 0;
  if (width <= 0 || height <= 0) return 0;
  if (sh->biBitCount != 24 || th->biBitCount != 24 || !sbits || !tbits) return 1;
  const int srcW = sh->biWidth, srcH = sh->biHeight < 0 ? -sh->biHeight : sh->biHeight;
  const int dstW = th->biWidth, dstH = th->biHeight < 0 ? -th->biHeight : th->biHeight;
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return 1;
  const size_t sStride = sourceStride ? size_t(sourceStride) : Stride(srcW, 24);
  const size_t tStride = Stride(dstW, 24);
  if (x < 0) x = 0;
  // y counts from the top while the stored rows count from the bottom: in a target 100 high, y =
  // 10 with height 30 starts at stored row 60.
  const int row0 = std::max(0, dstH - y - height);
  const int cols = std::min(width, dstW - x);
  const int rows = std::min(height, dstH - row0);
  if (cols <= 0 || rows <= 0) return 1;
  // Source pixels per target pixel in 16.16 form: 100 columns to 150 give 43690. The steps come
  // from the requested size and not from the clipped one, so clipping cuts the image without
  // changing its scale. The product is taken in 64 bits because a side of 65536 would overflow 32.
  const uint32_t hstep = uint32_t(uint64_t(srcW) * 65536 / uint64_t(width));
  const uint32_t vstep = uint32_t(uint64_t(srcH) * 65536 / uint64_t(height));
  auto target = [&](int r) { return tbits + tStride * size_t(row0 + r) + size_t(x) * 3; };
  if (hstep == 65536 && vstep == 65536) {
    for (int r = 0; r < rows && r < srcH; ++r) std::memcpy(target(r), sbits + sStride * size_t(r), size_t(std::min(cols, srcW)) * 3);
    return 1;
  }
  // a x (1 - f) + b x f in 16.16 and truncated is a + floor((b - a) x f /
  // 65536): the same value without the 17-bit complement, so that the
  // source rows can be interpolated once into 16-bit rows and blended
  // many lanes at a time.
  // The columns' source offsets and weights, the same for every row. Each
  // column's weight fills four 16-bit lanes (three channels and a fourth
  // lane of 0) so that two target pixels are interpolated in one vector.
  thread_local std::vector<uint32_t> columnAt, pairAt;
  // These buffers stay with the thread to save allocations from call to call. Their contents are
  // written anew each time before they are read.
  thread_local std::vector<int16_t> weights;
  columnAt.resize(size_t(cols));
  pairAt.resize(size_t(cols));
  weights.resize(size_t(cols) * 4);
  bool whole = true;  // every column falls on a source pixel
  int lastColumn = 0;
  {
    uint32_t hx = 0;
    for (int c = 0; c < cols; ++c, hx += hstep) {
      // With a step of 43690, column 2 stands at 87380: source pixel 1 with weight 21844, about a
      // third of the way to pixel 2.
      const int sx = std::min(int(hx >> 16), srcW - 1);
      columnAt[size_t(c)] = uint32_t(sx * 3);
      // The last column pairs with itself.
      pairAt[size_t(c)] = uint32_t(sx + 1 < srcW ? sx * 3 + 3 : sx * 3);
      // Above 32767 the lane holds f - 65536, which the blend corrects.
      const int16_t f = int16_t(uint16_t(sx + 1 < srcW ? (hx & 0xffff) : 0));
      int16_t* lanes = &weights[size_t(c) * 4];
      lanes[0] = lanes[1] = lanes[2] = f;
      lanes[3] = 0;
      // If no column has a weight, as when 200 pixels become 100 with a step of 131072, the rows
      // are gathered without any multiplication. The pixels between are then skipped, not
      // averaged.
      whole = whole && f == 0;
      // Records the furthest source pixel used, so that no more of a row is widened than needed.
      // This matters for a part read in place, where bytes past its last row may lie outside the
      // bitmap.
      lastColumn = std::max(lastColumn, int(pairAt[size_t(c)] / 3));
    }
  }
  // The source values a row reads, widened to 16 bits once per source row;
  // four lanes past the last pixel read are there for the pixel-wide loads.
  const size_t wideSpan = size_t(lastColumn + 1) * 3;
  thread_local std::vector<int16_t> wide;
  wide.resize(wideSpan + 8);
  // Source rows interpolated across, kept while the next target rows still
  // read them (with a lane past the end that each pixel's store spills to).
  const size_t span = size_t(cols) * 3;
  thread_local std::vector<int16_t> rowA, rowB;
  rowA.resize(span + 4);
  rowB.resize(span + 4);
  // -1 marks both rows as holding nothing from this call, since their buffers still contain an
  // earlier one.
  int haveA = -1, haveB = -1;
  auto across = [&](int sourceRow, std::vector<int16_t>& into) {
    Widen(sbits + sStride * size_t(sourceRow), wide.data(), wideSpan);
    InterpolateAcross(wide.data(), columnAt.data(), pairAt.data(), whole ? nullptr : weights.data(), into.data(),
                      size_t(cols));
  };
  auto rowOf = [&](int sourceRow) -> const int16_t* {
    if (haveA == sourceRow) return rowA.data();
    if (haveB == sourceRow) return rowB.data();
    // The row kept longest goes: rows are read in rising order.
    if (haveA < haveB) {
      across(sourceRow, rowA);
      haveA = sourceRow;
      return rowA.data();
    }
    across(sourceRow, rowB);
    haveB = sourceRow;
    return rowB.data();
  };
  // Rows counted from the rectangle's bottom in both bitmaps (bottom-up).
  uint32_t acc = 0;
  int srcRow = 0;
  bool lastCopied = false;
  for (int r = 0; r < rows; ++r) {
    // A target row is computed only when the position has moved on to another source row; until
    // then the previous target row is repeated. When shrinking, each row is new and the position
    // may jump over several source rows.
    if (r == 0 || acc > 0xffff) {
      srcRow += int(acc >> 16);
      acc &= 0xffff;
      if (srcRow > srcH - 1) srcRow = srcH - 1;
      const int nextRow = std::min(srcRow + 1, srcH - 1);
      uint8_t* out = target(r);
      const int vf = int(acc);
      const int16_t* top = rowOf(srcRow);
      // At weight 0 the blend would change nothing, and the last source row has no row after it to
      // blend with.
      if (vf == 0 || nextRow == srcRow) {
        Narrow(top, out, span);
      } else {
        const int16_t* bottom = rowOf(nextRow);  // never puts out the row just read
        BlendRows(top, bottom, vf, out, span);
      }
      // Softens the edge between repeated rows and the next new one. Two rows scaled to four have
      // a step of 32768: row 1 first copies row 0, then becomes the average of rows 0 and 2 once
      // row 2 is made. With more repeats only the last copy is averaged.
      if (lastCopied && r > 0) AverageInto(target(r - 1), out, span);
      lastCopied = false;
    } else {
      std::memcpy(target(r), target(r - 1), span);
      lastCopied = true;
    }
    acc += vstep;
  }
  return 1;
}

}  // namespace rx
