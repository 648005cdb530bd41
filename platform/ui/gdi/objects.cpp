// The handle table and the drawing objects: pens, brushes, fonts, bitmaps.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/ui/gdi/gdi_internal.h"

namespace rx::ui::gdi::detail {
namespace {

// One entry of the handle table. Entries are reused and not removed, so a slot's index stays the
// same for the whole run.
struct Slot {
  void* record = nullptr;
  Kind kind = Kind::Pen;
  // Raised each time the slot is handed out, and compared with the number carried in the handle.
  uint32_t generation = 0;
  bool live = false;
  bool stock = false;
};

// Guards the slots and the free list, but not the contents of the records. It is not recursive, so
// code that holds it must not call the functions below that lock it themselves.
std::mutex& TableMutex() {
  static std::mutex m;
  return m;
}
// Never destroyed: stock objects and late handles stay valid through exit.
std::vector<Slot>& Slots() {
  static auto* s = new std::vector<Slot>;
  return *s;
}
// Indices of released slots; the one released last is used first.
std::vector<uint32_t>& FreeList() {
  static auto* f = new std::vector<uint32_t>;
  return *f;
}

// Slot index in the low 32 bits (plus one, so no handle is null), generation
// in the high 32 bits: a reused slot never answers to an old handle.
bool Decode(const void* h, uint32_t* index, uint32_t* generation) {
  const auto v = reinterpret_cast<uintptr_t>(h);
  if (v == 0) return false;
  const uint64_t w = static_cast<uint64_t>(v);
  // A zero low half would turn into index -1 after the subtraction, so it is refused even when the
  // upper half is set.
  if ((w & 0xFFFFFFFFu) == 0) return false;
  *index = static_cast<uint32_t>(w & 0xFFFFFFFFu) - 1;
  *generation = static_cast<uint32_t>(w >> 32);
  return true;
}

// The caller must hold the table's mutex, also while it uses the result: adding a slot can move
// the vector's storage and leave the pointer dangling.
Slot* FindSlot(const void* h) {
  uint32_t index, generation;
  if (!Decode(h, &index, &generation)) return nullptr;
  auto& table = Slots();
  if (index >= table.size()) return nullptr;
  Slot& s = table[index];
  // The live flag rejects a handle whose slot is free, and the generation rejects one whose slot
  // has since been given to another object.
  if (!s.live || s.generation != generation) return nullptr;
  return &s;
}

}  // namespace

// Takes over the record: from here on it is reached through the handle until Release gives it
// back. Stock entries are marked so that DeleteObject leaves them alone.
void* NewHandle(Kind kind, void* record, bool stock) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto& table = Slots();
  auto& free = FreeList();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(table.size());
    table.emplace_back();
  }
  // Taken only after the table may have grown, since growth invalidates earlier references.
  Slot& s = table[index];
  s.record = record;
  s.kind = kind;
  s.live = true;
  s.stock = stock;
  s.generation = s.generation + 1;
  // After wrapping round, 0 is skipped, so a live slot has a generation of at least 1.
  if (s.generation == 0) s.generation = 1;
  // Index 4 in generation 2 becomes 0x0000000200000005, which Decode splits back into 4 and 2.
  // This needs 64-bit pointers to hold both halves.
  const uint64_t v = (static_cast<uint64_t>(s.generation) << 32) | (index + 1ull);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(v));
}

// The lock ends with the call, so it does not keep the record alive: the caller must see to it
// that the handle is not released while the pointer is in use. A handle of another kind gives
// null, which is what makes the casts in the typed getters valid.
void* Lookup(const void* handle, Kind kind) {
  std::lock_guard<std::mutex> lock(TableMutex());
  Slot* s = FindSlot(handle);
  return (s && s->kind == kind) ? s->record : nullptr;
}

Kind KindOf(const void* handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  Slot* s = FindSlot(handle);
  // The enumeration starts at 1, so 0 cannot be mistaken for a real kind.
  return s ? s->kind : static_cast<Kind>(0);
}

bool IsStock(const void* handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  Slot* s = FindSlot(handle);
  return s && s->stock;
}

// Checks neither the kind nor the stock mark; callers do that first. The generation stays as it is
// until the slot is reused, and meanwhile the cleared live flag makes the old handle invalid.
void* Release(const void* handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  Slot* s = FindSlot(handle);
  if (!s) return nullptr;
  void* record = s->record;
  s->record = nullptr;
  s->live = false;
  // The index is recovered from the slot's distance to the start of the table.
  FreeList().push_back(static_cast<uint32_t>(s - Slots().data()));
  return record;
}

// Gathers the DCs under the lock and examines them after letting go of it. The cost grows with the
// table and the saved states, and DeleteObject pays it for each object that is not stock.
bool IsSelectedAnywhere(const void* handle) {
  std::vector<Dc*> dcs;
  {
    std::lock_guard<std::mutex> lock(TableMutex());
    for (const Slot& s : Slots())
      if (s.live && s.kind == Kind::DC) dcs.push_back(static_cast<Dc*>(s.record));
  }
  auto uses = [handle](const DcState& st) {
    return st.pen == handle || st.brush == handle || st.font == handle || st.bitmap == handle ||
           st.palette == handle;
  };
  for (Dc* dc : dcs) {
    if (uses(dc->st)) return true;
    // States put aside by a save count as well, because restoring one would bring the handle back
    // into use.
    for (const DcState& st : dc->saved)
      if (uses(st)) return true;
  }
  return false;
}

size_t LiveCount() {
  std::lock_guard<std::mutex> lock(TableMutex());
  size_t n = 0;
  // Stock objects would distort the count, as they are created on first use and then stay. DCs and
  // icons are left out too, matching the kinds DeleteObject refuses.
  for (const Slot& s : Slots())
    if (s.live && !s.stock && s.kind != Kind::DC && s.kind != Kind::Icon) ++n;
  return n;
}

Pen* GetPen(HGDIOBJ h) { return static_cast<Pen*>(Lookup(h, Kind::Pen)); }
Brush* GetBrush(HGDIOBJ h) { return static_cast<Brush*>(Lookup(h, Kind::Brush)); }
Font* GetFont(HGDIOBJ h) { return static_cast<Font*>(Lookup(h, Kind::Font)); }
Bitmap* GetBitmap(HGDIOBJ h) { return static_cast<Bitmap*>(Lookup(h, Kind::Bitmap)); }
Region* GetRegion(HGDIOBJ h) { return static_cast<Region*>(Lookup(h, Kind::Region)); }
Palette* GetPalette(HGDIOBJ h) { return static_cast<Palette*>(Lookup(h, Kind::Palette)); }
Dc* GetDc(HDC h) { return static_cast<Dc*>(Lookup(h, Kind::DC)); }

// The pixels are 32-bit whatever the depth; bpp only records whether the bitmap behaves as
// monochrome. The size is not checked here, and the record belongs to the caller until it is given
// a handle.
Bitmap* NewBitmapRecord(int w, int h, int bpp) {
  auto* b = new Bitmap;
  b->bpp = bpp;
  b->image = QImage(w, h, QImage::Format_RGB32);
  // A new device bitmap is black (and a monochrome one too).
  b->image.fill(0xFF000000u);
  return b;
}

// The record arrives untyped, so the kind has to be the one it was registered with, or the wrong
// destructor would run.
void DestroyRecord(Kind kind, void* record) {
  switch (kind) {
    case Kind::Pen: delete static_cast<Pen*>(record); break;
    case Kind::Brush: delete static_cast<Brush*>(record); break;
    case Kind::Font: delete static_cast<Font*>(record); break;
    case Kind::Bitmap: delete static_cast<Bitmap*>(record); break;
    case Kind::Region: delete static_cast<Region*>(record); break;
    case Kind::DC: delete static_cast<Dc*>(record); break;
    case Kind::Icon: delete static_cast<Icon*>(record); break;
    case Kind::Palette: delete static_cast<Palette*>(record); break;
  }
}

}  // namespace rx::ui::gdi::detail

using namespace rx::ui::gdi::detail;

size_t LiveGdiObjectCount() { return LiveCount(); }

HPEN CreatePen(int style, int width, COLORREF color) {
  const int s = style & PS_STYLE_MASK;
  // Rejects style numbers beyond the last known one, after the other bits have been masked off.
  if (s > PS_ALTERNATE) return nullptr;
  auto* p = new Pen;
  p->style = s;
  // A width of zero or less means the thinnest line, so drawing code can count on at least one
  // pixel.
  p->width = width < 1 ? 1 : width;
  // Styled lines are only drawn one pixel wide, as the interface does for
  // cosmetic pens.
  if (s != PS_SOLID && s != PS_INSIDEFRAME && s != PS_NULL) p->width = 1;
  p->color = StoredColour(color);
  return static_cast<HPEN>(NewHandle(Kind::Pen, p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  // The width is a POINT in this structure, and only its x is used.
  return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new Brush;
  b->style = BS_SOLID;
  // Keeps a palette index as such, to be resolved by the DC that draws with it; other colours are
  // reduced to their RGB part.
  b->color = StoredColour(color);
  return static_cast<HBRUSH>(NewHandle(Kind::Brush, b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* b = new Brush;
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = StoredColour(color);
  return static_cast<HBRUSH>(NewHandle(Kind::Brush, b));
}

HBRUSH CreatePatternBrush(HBITMAP pattern) {
  Bitmap* bm = GetBitmap(AsObj(pattern));
  if (!bm || bm->image.isNull()) return nullptr;
  // Without this, the copy below could miss pixels written straight into a DIB section's memory.
  PullDib(bm);
  auto* b = new Brush;
  b->style = BS_PATTERN;
  // The brush keeps its own copy: the bitmap may be deleted afterwards.
  b->pattern = bm->image.copy();
  // Has to be remembered separately, since the copied image is 32-bit for either kind of bitmap.
  b->patternMono = bm->bpp == 1;
  return static_cast<HBRUSH>(NewHandle(Kind::Brush, b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    // The same field holds a hatch number for hatched brushes and a bitmap handle for pattern
    // brushes, so the style decides how it is read.
    case BS_PATTERN8X8: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: {
      auto* b = new Brush;
      b->style = BS_NULL;
      return static_cast<HBRUSH>(NewHandle(Kind::Brush, b));
    }
    default: return nullptr;
  }
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto* f = new Font;
  f->lf = *lf;
  // The caller's name may fill the whole array, so the last byte is forced to zero before the name
  // is used as a string.
  f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  // The Qt font is worked out once here and kept beside the LOGFONT, which GetObject can then
  // return as it was given.
  f->font = MapLogFont(f->lf);
  return static_cast<HFONT>(NewHandle(Kind::Font, f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compared with zero before narrowing: a flag value such as 256 would otherwise become 0 when
  // cut to a byte.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) {
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    // strncpy adds no terminator when the name is as long as the space it is given.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  }
  return CreateFontIndirect(&lf);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || planes != 1) return nullptr;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
      bitsPerPixel != 24 && bitsPerPixel != 32)
    return nullptr;
  // Device bitmaps are colour or monochrome; other depths are kept as colour.
  Bitmap* b = NewBitmapRecord(width, height, bitsPerPixel == 1 ? 1 : 32);
  // The handle comes before the pixels because SetBitmapBits finds its bitmap through one.
  HBITMAP h = static_cast<HBITMAP>(NewHandle(Kind::Bitmap, b));
  if (bits) {
    // Device-bitmap rows are padded to 2 bytes, top-down.
    const int rowBytes = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
    SetBitmapBits(h, static_cast<DWORD>(rowBytes * height), bits);
  }
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  int bpp = 32;
  // Compatible with a memory DC means compatible with its selected bitmap,
  // which is monochrome until another one is selected.
  if (Dc* d = GetDc(dc)) {
    if (d->memory) {
      Bitmap* sel = GetBitmap(AsObj(d->st.bitmap));
      // Just a monochrome selection changes the result. A window DC, or a handle that is not a DC,
      // gives a colour bitmap.
      if (sel && sel->bpp == 1) bpp = 1;
    }
  }
  return static_cast<HBITMAP>(NewHandle(Kind::Bitmap, NewBitmapRecord(width, height, bpp)));
}

// Copies whole rows from the top for as long as they fit, and returns the number of bytes written.
// A monochrome bitmap 10 pixels wide has 2-byte rows, so a 5-byte buffer receives two rows and the
// result is 4.
LONG GetBitmapBits(HBITMAP bmp, LONG bytes, void* bits) {
  Bitmap* b = GetBitmap(AsObj(bmp));
  if (!b || !bits || bytes <= 0) return 0;
  PullDib(b);
  const int w = b->image.width(), h = b->image.height();
  auto* out = static_cast<uint8_t*>(bits);
  LONG n = 0;
  if (b->bpp == 1) {
    const int rowBytes = ((w + 15) / 16) * 2;
    for (int y = 0; y < h && n + rowBytes <= bytes; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(b->image.constScanLine(y));
      // The loop only sets bits, so the row has to start at zero; this also gives the padding a
      // defined value.
      std::memset(out + n, 0, static_cast<size_t>(rowBytes));
      // The leftmost pixel is the highest bit. Pixel 10 goes to byte 1 with the bit 0x80 >> 2 =
      // 0x20, and any colour other than black counts as set.
      for (int x = 0; x < w; ++x)
        if ((row[x] & 0xFFFFFF) != 0) out[n + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      n += rowBytes;
    }
  } else {
    const int rowBytes = w * 4;
    for (int y = 0; y < h && n + rowBytes <= bytes; ++y) {
      std::memcpy(out + n, b->image.constScanLine(y), static_cast<size_t>(rowBytes));
      n += rowBytes;
    }
  }
  return n;
}

LONG SetBitmapBits(HBITMAP bmp, DWORD bytes, const void* bits) {
  Bitmap* b = GetBitmap(AsObj(bmp));
  if (!b || !bits) return 0;
  // The buffer may cover just the first rows. The rest must hold the current pixels, because
  // PushDib afterwards writes the image back to the DIB memory.
  PullDib(b);
  const int w = b->image.width(), h = b->image.height();
  const auto* in = static_cast<const uint8_t*>(bits);
  DWORD n = 0;
  if (b->bpp == 1) {
    const int rowBytes = ((w + 15) / 16) * 2;
    for (int y = 0; y < h && n + static_cast<DWORD>(rowBytes) <= bytes; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
      // A set bit becomes white and a clear one black, both with a full alpha byte, the reverse of
      // what GetBitmapBits does.
      for (int x = 0; x < w; ++x)
        row[x] = (in[n + x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
      n += static_cast<DWORD>(rowBytes);
    }
  } else {
    const int rowBytes = w * 4;
    for (int y = 0; y < h && n + static_cast<DWORD>(rowBytes) <= bytes; ++y) {
      std::memcpy(b->image.scanLine(y), in + n, static_cast<size_t>(rowBytes));
      n += static_cast<DWORD>(rowBytes);
    }
  }
  PushDib(b);
  return static_cast<LONG>(n);
}

BOOL GetBitmapDimensionEx(HBITMAP bmp, SIZE* size) {
  // No dimensions are stored with a bitmap, so a valid one reports zero by zero.
  if (!GetBitmap(AsObj(bmp)) || !size) return FALSE;
  *size = SIZE{0, 0};
  return TRUE;
}

BOOL GdiFlush() { return TRUE; }

namespace {
// Creates a stock object anew on each call; GetStockObject keeps the result, so each index is made
// once. Fields not set here keep the defaults of their record.
HGDIOBJ MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
      // Indexed directly by the stock number, so the order of the colours must follow the
      // constants from WHITE_BRUSH to BLACK_BRUSH, which run from 0 to 4.
      static const COLORREF colours[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
      auto* b = new Brush;
      b->color = colours[index];
      return static_cast<HGDIOBJ>(NewHandle(Kind::Brush, b, true));
    }
    case NULL_BRUSH: {
      auto* b = new Brush;
      b->style = BS_NULL;
      return static_cast<HGDIOBJ>(NewHandle(Kind::Brush, b, true));
    }
    case DC_BRUSH: {
      auto* b = new Brush;
      // Only the flag matters here: the colour is taken from the DC at drawing time, so one shared
      // object can serve DCs with different colours. DC_PEN works the same way.
      b->dcBrush = true;
      return static_cast<HGDIOBJ>(NewHandle(Kind::Brush, b, true));
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
    case DC_PEN: {
      auto* p = new Pen;
      p->color = index == WHITE_PEN ? 0xFFFFFF : 0;
      p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
      p->dcPen = index == DC_PEN;
      return static_cast<HGDIOBJ>(NewHandle(Kind::Pen, p, true));
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: {
      auto* f = new Font;
      const bool fixed =
          index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
      if (index == SYSTEM_FONT || index == DEVICE_DEFAULT_FONT) {
        f->lf.lfHeight = 16;
        f->lf.lfWeight = FW_BOLD;
        std::strcpy(f->lf.lfFaceName, "System");
      } else if (fixed) {
        f->lf.lfHeight = 12;
        f->lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        std::strcpy(f->lf.lfFaceName, "Courier");
      } else {
        // In a LOGFONT a negative height asks for a character height, and a positive one, as in
        // the branches above, for the height of the whole cell.
        f->lf.lfHeight = -11;
        std::strcpy(f->lf.lfFaceName, "MS Sans Serif");
      }
      f->font = MapLogFont(f->lf);
      return static_cast<HGDIOBJ>(NewHandle(Kind::Font, f, true));
    }
    case DEFAULT_PALETTE: {
      // The twenty colours every display reserves.
      static constexpr BYTE kStatic[20][3] = {
          {0, 0, 0},       {128, 0, 0},     {0, 128, 0},   {128, 128, 0},   {0, 0, 128},
          {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
          {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
          {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
      auto* pal = new Palette;
      for (const auto& c : kStatic) pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
      return static_cast<HGDIOBJ>(NewHandle(Kind::Palette, pal, true));
    }
    default: return nullptr;
  }
}
}  // namespace

HGDIOBJ GetStockObject(int index) {
  // A lock of its own, because MakeStock registers the object through NewHandle, which takes the
  // table's mutex. Holding that one here would deadlock.
  static std::mutex m;
  static HGDIOBJ table[DC_PEN + 1] = {};
  if (index < 0 || index > DC_PEN) return nullptr;
  std::lock_guard<std::mutex> lock(m);
  // Made on first request and returned from then on, so callers can compare stock handles. An
  // index in range that names no stock object stays null.
  if (!table[index]) table[index] = MakeStock(index);
  return table[index];
}

namespace rx::ui::gdi::detail {
// The 1x1 monochrome bitmap every new memory DC starts with.
HBITMAP StockBitmap() {
  // The static initialiser runs once even when several threads arrive together, so all memory DCs
  // share this bitmap.
  static HBITMAP h =
      static_cast<HBITMAP>(NewHandle(Kind::Bitmap, NewBitmapRecord(1, 1, 1), true));
  return h;
}
}  // namespace rx::ui::gdi::detail

BOOL DeleteObject(HGDIOBJ obj) {
  const Kind kind = KindOf(obj);
  // DCs and icons are not deleted through this function; icons have DestroyIcon.
  if (kind == static_cast<Kind>(0) || kind == Kind::DC || kind == Kind::Icon) return FALSE;
  if (IsStock(obj)) return TRUE;  // stock objects live for the whole run
  // The DC looks its objects up by handle, so deleting one still in use would leave the DC with a
  // handle that finds nothing. The caller has to select something else first.
  if (IsSelectedAnywhere(obj)) return FALSE;
  // The handle becomes invalid before the record is freed, so later lookups give null and not a
  // pointer to freed memory.
  void* record = Release(obj);
  DestroyRecord(kind, record);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj) {
  switch (KindOf(obj)) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    case Kind::Palette: return OBJ_PAL;
    // An icon is a valid handle in this table but not a drawing object, so it gets the same answer
    // as an invalid handle.
    case Kind::Icon: return 0;
    case Kind::DC: {
      Dc* d = GetDc(reinterpret_cast<HDC>(obj));
      return d && d->memory ? OBJ_MEMDC : OBJ_DC;
    }
  }
  return 0;
}

// With a null out, the result is the number of bytes needed. Otherwise the structure is filled in
// locally and copied bytewise, so the buffer needs no particular alignment. A buffer that is too
// small gives 0, except for fonts.
int GetObject(HGDIOBJ obj, int size, void* out) {
  switch (KindOf(obj)) {
    case Kind::Pen: {
      const Pen* p = GetPen(obj);
      if (!out) return sizeof(LOGPEN);
      if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
      LOGPEN lp;
      lp.lopnStyle = static_cast<UINT>(p->style);
      lp.lopnWidth.x = p->width;
      // This can be a palette index and not an RGB value, since the colour is returned as stored.
      lp.lopnColor = p->color;
      std::memcpy(out, &lp, sizeof lp);
      return sizeof(LOGPEN);
    }
    case Kind::Brush: {
      const Brush* b = GetBrush(obj);
      if (!out) return sizeof(LOGBRUSH);
      if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
      LOGBRUSH lb;
      lb.lbStyle = b->style;
      lb.lbColor = b->color;
      lb.lbHatch = static_cast<uintptr_t>(b->hatch);
      std::memcpy(out, &lb, sizeof lb);
      return sizeof(LOGBRUSH);
    }
    case Kind::Font: {
      const Font* f = GetFont(obj);
      if (!out) return sizeof(LOGFONT);
      // A font may be read in part: a smaller buffer gets the leading bytes of the LOGFONT, and
      // the result tells how many.
      const int n = std::min<int>(size, sizeof(LOGFONT));
      if (n <= 0) return 0;
      std::memcpy(out, &f->lf, static_cast<size_t>(n));
      return n;
    }
    case Kind::Bitmap: {
      Bitmap* b = GetBitmap(obj);
      if (!out) return sizeof(BITMAP);
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      BITMAP bm;
      bm.bmWidth = b->image.width();
      bm.bmHeight = b->image.height();
      if (b->dibSection) {
        // A DIB section reports the depth and row size of the caller's view, not those of the
        // 32-bit image behind it.
        bm.bmBitsPixel = b->dibHeader.biBitCount;
        bm.bmWidthBytes = DibRowBytes(bm.bmWidth, bm.bmBitsPixel);
        // The memory belongs to the bitmap's record, so this pointer is valid only until the
        // bitmap is deleted.
        bm.bmBits = b->dibBits.get();
      } else {
        bm.bmBitsPixel = static_cast<WORD>(b->bpp);
        // Monochrome rows are padded to 2 bytes as in GetBitmapBits, so a width of 17 gives 4
        // bytes against 68 for a colour bitmap.
        bm.bmWidthBytes = b->bpp == 1 ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
      }
      std::memcpy(out, &bm, sizeof bm);
      return sizeof(BITMAP);
    }
    case Kind::Palette: {
      // The number of entries as one 16-bit word.
      if (!out) return sizeof(WORD);
      if (size < static_cast<int>(sizeof(WORD))) return 0;
      const WORD n = static_cast<WORD>(GetPalette(obj)->entries.size());
      std::memcpy(out, &n, sizeof n);
      return sizeof(WORD);
    }
    default: return 0;
  }
}
