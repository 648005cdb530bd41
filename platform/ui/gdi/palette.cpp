// Logical palettes. The surfaces are true colour, so a palette only maps
// PALETTEINDEX colours and answers nearest-entry questions; realising one
// changes nothing on the screen.
#include <algorithm>
#include <climits>

#include "platform/ui/gdi/gdi_internal.h"

namespace rx::ui::gdi::detail {

// Only a top byte of 0x01 marks a palette index; any other value loses its top byte and passes as
// plain RGB. With 20 entries, 0x01000003 gives entry 3 and 0x01000019 (index 25) gives entry 0.
COLORREF ResolveColour(const DcState& st, COLORREF c) {
  if ((c >> 24) != 0x01) return c & 0xFFFFFF;
  // A DC with no palette selected resolves through the stock default palette.
  const Palette* pal = GetPalette(st.palette ? AsObj(st.palette) : GetStockObject(DEFAULT_PALETTE));
  const size_t i = c & 0xFFFF;
  // An index past the end is the first entry, as on a palette device.
  if (!pal || pal->entries.empty()) return 0;
  const PALETTEENTRY& e = pal->entries[i < pal->entries.size() ? i : 0];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

}  // namespace rx::ui::gdi::detail

using namespace rx::ui::gdi::detail;

namespace {
constexpr UINT kMaxPaletteEntries = 1024;
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > kMaxPaletteEntries) return nullptr;
  auto* pal = new Palette;
  // The entries run on past the declared one-element array.
  const PALETTEENTRY* e = lp->palPalEntry;
  // The entries are copied, so the caller may free its LOGPALETTE afterwards.
  pal->entries.assign(e, e + lp->palNumEntries);
  return static_cast<HPALETTE>(NewHandle(Kind::Palette, pal));
}

// A null buffer asks for the palette's size, whatever start and count say.
UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY* out) {
  const Palette* pal = GetPalette(AsObj(h));
  if (!pal) return 0;
  const UINT size = static_cast<UINT>(pal->entries.size());
  if (!out) return size;
  if (start >= size) return 0;
  // The check above keeps this subtraction from wrapping: size 20, start 18 and count 5 copy 2
  // entries.
  const UINT n = std::min(count, size - start);
  std::copy_n(pal->entries.begin() + start, n, out);
  return n;
}

UINT SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
  Palette* pal = GetPalette(AsObj(h));
  // Stock palettes are read-only here, and ResizePalette refuses them too.
  if (!pal || !in || IsStock(AsObj(h))) return 0;
  const UINT size = static_cast<UINT>(pal->entries.size());
  if (start >= size) return 0;
  const UINT n = std::min(count, size - start);
  std::copy_n(in, n, pal->entries.begin() + start);
  return n;
}

BOOL ResizePalette(HPALETTE h, UINT count) {
  Palette* pal = GetPalette(AsObj(h));
  if (!pal || IsStock(AsObj(h)) || count == 0 || count > kMaxPaletteEntries) return FALSE;
  // Shrinking drops the tail; growing keeps the old entries and appends zeroed ones, which read as
  // black.
  pal->entries.resize(count);
  return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF c) {
  const Palette* pal = GetPalette(AsObj(h));
  if (!pal) return CLR_INVALID;
  UINT best = 0;
  long bestDistance = LONG_MAX;
  for (size_t i = 0; i < pal->entries.size(); ++i) {
    const PALETTEENTRY& e = pal->entries[i];
    const long dr = e.peRed - GetRValue(c), dg = e.peGreen - GetGValue(c), db = e.peBlue - GetBValue(c);
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when two entries are equally near.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL) {
  Dc* d = GetDc(dc);
  if (!d || !GetPalette(AsObj(pal))) return nullptr;
  // A DC that never had a palette reports the stock one, so a caller can always select the
  // returned handle back.
  HPALETTE old = d->st.palette ? d->st.palette : reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  d->st.palette = pal;
  return old;
}

UINT RealizePalette(HDC dc) { return GetDc(dc) ? 0 : GDI_ERROR; }

COLORREF GetNearestColor(HDC dc, COLORREF c) {
  Dc* d = GetDc(dc);
  // A plain RGB colour comes back unchanged, since only palette indexes need resolving.
  return d ? ResolveColour(d->st, c) : CLR_INVALID;
}
