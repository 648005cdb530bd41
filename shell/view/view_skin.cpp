#include "shell/view/view_skin.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <vector>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "io/sctrl/arrange_skin.h"
#include "io/sctrl/sctrl_pictures.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

// A built-in glyph: rows of '.' (transparent), '#' (outline) and 'o'
// (fill), its fill colour.
struct BuiltInGlyph {
  int id;
  int variant;
  const char* rows[9];
  COLORREF fill;
};

// Each glyph's top row lies on the ruler's top edge, centred on the marker.
const BuiltInGlyph kGlyphs[] = {
    {kGlyphMarker, 0, {"#########", ".#ooooo#.", "..#ooo#..", "...#o#...", "....#....", nullptr}, 0x00D7FF},
    {kGlyphCdPause, 0, {"#########", "#ooooooo#", "#o#ooo#o#", "#o#ooo#o#", "#ooooooo#", "#########", nullptr},
     0x808080},
    {kGlyphPunchIn, 0, {"#####....", "#ooo#....", "#o#......", "#o#......", "#o#......", "#ooo#....", "#####....",
                        nullptr},
     0x00C000},
    {kGlyphPunchOut, 0, {"....#####", "....#ooo#", "......#o#", "......#o#", "......#o#", "....#ooo#", "....#####",
                         nullptr},
     0x00C000},
    {kGlyphCdTrack, 0, {"....#####", "....#ooo#", "....#ooo#", "....#####", "....#....", "....#....", nullptr},
     0xFF6020},
    {kGlyphCdIndex, 0, {"....###..", "....#o#..", "....###..", "....#....", nullptr}, 0xFF6020},
    {kGlyphC, 0, {"..#####..", ".#ooooo#.", "#oo###oo#", "#o#...#o#", "#o#......", "#o#...#o#", "#oo###oo#",
                  ".#ooooo#.", "..#####.."},
     0x40C0FF},
    {kGlyphA, 0, {"...###...", "..#ooo#..", ".#oo#oo#.", ".#o#.#o#.", "#ooooooo#", "#o#...#o#", "###...###",
                  nullptr},
     0xC0A000},
    {kGlyphA, 1, {"...###...", "..#ooo#..", ".#oo#oo#.", ".#o#.#o#.", "#ooooooo#", "#o#...#o#", "###...###",
                  nullptr},
     0x2020E0},
};

const BuiltInGlyph* FindGlyph(int id, int variant) {
  for (const BuiltInGlyph& g : kGlyphs) {
    if (g.id == id && g.variant == variant) return &g;
  }
  return nullptr;
}

SkinSize GlyphSize(const BuiltInGlyph& g) {
  SkinSize s;
  for (const char* row : g.rows) {
    if (row == nullptr) break;
    s.width = std::max(s.width, static_cast<int>(std::strlen(row)));
    ++s.height;
  }
  return s;
}

std::set<int>& Missing() {
  static std::set<int> ids;
  return ids;
}

// The arrangement skin's element with a picture to draw, unless the skin
// lacks the element altogether.
const SkinElement* Drawn(int id, int variant) {
  return Missing().count(id) != 0 ? nullptr : GetDrawnSkinElement(id, variant);
}

// The size of an element's states: its part 0.
SkinSize PartSize(const SkinElement& e) {
  return {static_cast<int>(e.parts[0].right - e.parts[0].left), static_cast<int>(e.parts[0].bottom - e.parts[0].top)};
}

// A state of the element the skin gives a picture for; null otherwise.
const SctrlPicture* StatePicture(const SkinElement& e, int part) {
  if (part < 0 || part >= 5 || e.pictures[part] == nullptr) return nullptr;
  const RECT& r = e.parts[part];
  return r.right > r.left && r.bottom > r.top ? e.pictures[part] : nullptr;
}

constexpr int kSkinDraw = SCTRL_DRAW_UNSCALED | SCTRL_DRAW_TRANSPARENT;

}  // namespace

int GetSkinMinTrackHeight() { return 20; }

int GetSkinDefaultTrackHeight() { return 0; }

namespace {
// The built-in skin sets no colours: every index reads as unset.
struct SkinColours {
  COLORREF colour[kViewSkinColourCount];
  SkinColours() {
    for (COLORREF& c : colour) c = kSkinColourUnset;
  }
};
SkinColours& TheSkinColours() {
  static SkinColours colours;
  return colours;
}
}  // namespace

COLORREF GetViewSkinColour(int n) {
  return n >= 0 && n < kViewSkinColourCount ? TheSkinColours().colour[n] : kSkinColourUnset;
}

void SetViewSkinColour(int n, COLORREF colour) {
  if (n >= 0 && n < kViewSkinColourCount) TheSkinColours().colour[n] = colour;
}

// The lanes' two flags are the arrangement skin's style flags
// "alternatingtrackcolor" and "disablegradients".
bool ViewSkinAlternatesTracks() { return (GetArrangeSkin().style_flags & kViewSkinAlternating) != 0; }
bool ViewSkinFlat() { return (GetArrangeSkin().style_flags & kViewSkinFlatLanes) != 0; }
void SetViewSkinFlags(uint32_t flags) {
  constexpr uint32_t kLaneFlags = kViewSkinAlternating | kViewSkinFlatLanes;
  uint32_t& style = GetArrangeSkin().style_flags;
  style = (style & ~kLaneFlags) | (flags & kLaneFlags);
}

SkinSize GetViewSkinPart(int id, int variant) {
  if (Missing().count(id) != 0) return {};
  // The ruler, the header column and the pane margins keep their built-in
  // measures whatever the skin's pictures: the view reads them as the
  // thicknesses of strips it draws itself, not as pictures' sizes.
  const bool layout = id == kSkinRuler || id == kSkinTrackHeader || id == kSkinPaneBottomMargin ||
                      id == kSkinPaneRightMargin;
  if (const SkinElement* e = layout ? nullptr : Drawn(id, variant)) return PartSize(*e);
  switch (id) {
    case kSkinRuler: return {24, 24};         // the ruler's height is this element's width
    case kSkinTrackHeader: return {120, 120};  // the header column's width is its height
    // The bottom margin's height is this element's width; its height is
    // where a header pane's position bar starts (under the header column's
    // right edge, as the lanes do). The margin holds a row of buttons and
    // time fields above the bar.
    case kSkinPaneBottomMargin: return {32, 120};
    case kSkinPaneRightMargin: return {0, 0};
    // The window's tool-mode buttons and its command buttons.
    case 91: case 92: case 93: case 94: case 95: case 99: return {20, 16};
    case 96: case 97: case 100: case 101: return {24, 16};
    case 108: case 109: return {16, 16};  // the window's scroll arrows
    default: break;
  }
  if (const BuiltInGlyph* g = FindGlyph(id, variant)) return GlyphSize(*g);
  return {};
}

BOOL GetSkinElementRect(int id, RECT* out, int x, int y, int /*variant*/) {
  if (out == nullptr) return FALSE;
  *out = RECT{x, y, x, y};
  // The position bar runs the pane's width along the margin's last twelve
  // rows: the twenty above it hold the buttons' row. The value bar would
  // keep one pixel at its sides.
  if (id == kSkinPositionBar) *out = RECT{x, y, x, y + 20};
  else if (id == kSkinValueBar) *out = RECT{x - 1, y, x + 1, y + 1};
  else return FALSE;
  return TRUE;
}

uint32_t GetSkinElementFlags(int id, int variant) {
  const SkinElement* e = GetSkinElement(id, variant);
  return e != nullptr ? e->flags : 0;
}

void SetSkinElementFlags(int id, int variant, uint32_t flags) {
  if (SkinElement* e = GetSkinElement(id, variant)) e->flags = flags;
}

void SetViewSkinElementMissing(int id, bool missing) {
  if (missing) {
    Missing().insert(id);
  } else {
    Missing().erase(id);
  }
}

void SetViewSkinElement(int id, HBITMAP bitmap, COLORREF key) { SetViewSkinElementParts(id, 0, bitmap, key, 1); }

void SetViewSkinElementParts(int id, int variant, HBITMAP bitmap, COLORREF key, int parts) {
  std::vector<uint32_t> pixels;
  BITMAP info{};
  if (bitmap != nullptr && ::GetObject(bitmap, sizeof info, &info) && info.bmWidth > 0 && info.bmHeight > 0) {
    // Its pixels, rows from the top, go into the element table; the
    // bitmap itself is done with.
    BITMAPINFO want{};
    want.bmiHeader.biSize = sizeof want.bmiHeader;
    want.bmiHeader.biWidth = info.bmWidth;
    want.bmiHeader.biHeight = -info.bmHeight;
    want.bmiHeader.biPlanes = 1;
    want.bmiHeader.biBitCount = 32;
    want.bmiHeader.biCompression = BI_RGB;
    pixels.resize(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
    HDC memory = ::CreateCompatibleDC(nullptr);
    const int rows = ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &want,
                                 DIB_RGB_COLORS);
    ::DeleteDC(memory);
    if (rows != info.bmHeight) pixels.clear();
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
  }
  if (bitmap != nullptr) ::DeleteObject(bitmap);
  (void)SetSkinElementPixels(id, variant, info.bmWidth, info.bmHeight, pixels.empty() ? nullptr : pixels.data(), key,
                             std::max(parts, 1));
}

BOOL DrawSkinElementPart(int id, int variant, int part, HDC dc, int left, int top, const ProjektInfo* project) {
  if (dc == nullptr || Missing().count(id) != 0) return FALSE;
  const SkinElement* e = Drawn(id, variant);
  if (e == nullptr) {
    if (part != 0) return FALSE;
    const SkinSize size = GetViewSkinPart(id, variant);
    return DrawSkinElementClipped(id, variant, dc, left + size.width / 2, top, INT_MIN, INT_MAX, project);
  }
  const SctrlPicture* picture = StatePicture(*e, part);
  const SkinSize size = PartSize(*e);
  if (picture == nullptr || size.width <= 0 || size.height <= 0) return FALSE;
  const RECT at = ViewToDevice(RECT{left, top, left + size.width, top + size.height}, project);
  const RECT& source = e->parts[part];
  const RECT cut{source.left, source.top, source.left + size.width, source.top + size.height};
  SctrlDrawPicturePart(picture, dc, at.left, at.top, &cut, kSkinDraw);
  return TRUE;
}

BOOL InvertSkinElementPart(int id, int variant, int part, HDC dc, const RECT& within, const ProjektInfo* project) {
  if (dc == nullptr || Missing().count(id) != 0) return FALSE;
  const SkinSize size = GetViewSkinPart(id, variant);
  if (size.width <= 0 || size.height <= 0 || part < 0) return FALSE;
  const int width = std::min<int>(size.width, within.right - within.left);
  const int height = std::min<int>(size.height, within.bottom - within.top);
  if (width <= 0 || height <= 0) return FALSE;
  // The picture's pixels, its key left out as black: XOR with black keeps
  // the pixel, so only the picture's shape changes and a second call takes
  // it away again.
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP shape = ::CreateCompatibleBitmap(dc, size.width, size.height);
  HGDIOBJ oldShape = ::SelectObject(memory, shape);
  bool drawn = false;
  if (const SkinElement* e = Drawn(id, variant)) {
    const SctrlPicture* picture = StatePicture(*e, part);
    std::vector<uint32_t> pixels;
    if (picture != nullptr && SctrlDecodePicture(picture, &pixels)) {
      const COLORREF key = picture->pic_key_colour;
      const uint32_t keyRgb = (uint32_t{GetRValue(key)} << 16) | (uint32_t{GetGValue(key)} << 8) | GetBValue(key);
      const RECT& source = e->parts[part];
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          const int sx = source.left + x, sy = source.top + y;
          if (sx >= picture->pic_width || sy >= picture->pic_height) continue;
          const uint32_t v = pixels[static_cast<size_t>(sy) * static_cast<size_t>(picture->pic_width) + sx];
          ::SetPixel(memory, x, y, v == keyRgb ? 0 : RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF));
        }
      }
      drawn = true;
    }
  } else if (const BuiltInGlyph* g = FindGlyph(id, variant); g != nullptr && part == 0) {
    // A built-in glyph's outline, black on its own, shows inverted.
    for (int y = 0; y < size.height; ++y) {
      const char* r = g->rows[y];
      const int n = static_cast<int>(std::strlen(r));
      for (int x = 0; x < size.width; ++x) {
        const char c = x < n ? r[x] : '.';
        ::SetPixel(memory, x, y, c == '.' ? 0 : c == '#' ? 0xFFFFFF : g->fill);
      }
    }
    drawn = true;
  }
  if (drawn) {
    // Upright in the transposed layout too, at the exchanged corner.
    const RECT at = ViewToDevice(RECT{within.left, within.top, within.left + width, within.top + height}, project);
    ::BitBlt(dc, at.left, at.top, width, height, memory, 0, 0, SRCINVERT);
  }
  ::SelectObject(memory, oldShape);
  ::DeleteObject(shape);
  ::DeleteDC(memory);
  return drawn ? TRUE : FALSE;
}

BOOL DrawSkinElementClipped(int id, int variant, HDC dc, int x, int top, int clipLeft, int clipRight,
                            const ProjektInfo* project) {
  if (dc == nullptr) return FALSE;
  // In the transposed layout the element stands at the exchanged point,
  // upright, and is not cut.
  if (IsTransposed(project)) {
    const SkinSize size = GetViewSkinPart(id, variant);
    return DrawSkinElementClipped(id, variant, dc, top + size.width / 2, x, INT_MIN, INT_MAX, nullptr);
  }
  const SkinSize size = GetViewSkinPart(id, variant);
  if (size.width <= 0 || size.height <= 0) return FALSE;
  const int left = x - size.width / 2;
  const int from = std::max(left, clipLeft), to = std::min(left + size.width - 1, clipRight);
  if (const SkinElement* e = Drawn(id, variant)) {
    if (to < from) return TRUE;
    const RECT& source = e->parts[0];
    const RECT cut{source.left + (from - left), source.top, source.left + (to - left) + 1, source.top + size.height};
    SctrlDrawPicturePart(e->pictures[0], dc, from, top, &cut, kSkinDraw);
    return TRUE;
  }
  const BuiltInGlyph* g = FindGlyph(id, variant);
  if (g == nullptr) return FALSE;
  HBRUSH fill = ::CreateSolidBrush(g->fill);
  HBRUSH outline = ::CreateSolidBrush(0x000000);
  for (int row = 0; row < size.height; ++row) {
    const char* r = g->rows[row];
    const int n = static_cast<int>(std::strlen(r));
    for (int c = 0; c < n; ++c) {
      const int px = left + c;
      if (px < from || px > to || r[c] == '.') continue;
      const RECT cell{px, top + row, px + 1, top + row + 1};
      ::FillRect(dc, &cell, r[c] == '#' ? outline : fill);
    }
  }
  ::DeleteObject(fill);
  ::DeleteObject(outline);
  return TRUE;
}

BOOL DrawSkinSliderBackground(HDC dc, const RECT& box, const ProjektInfo* project) {
  if (dc == nullptr || box.right - box.left < 3 || box.bottom - box.top < 3) return FALSE;
  const int mid = box.top + (box.bottom - box.top) / 2;
  // The light line stays inside the box, so a low box gives up a groove row
  // rather than paint under itself.
  const int light = std::min(mid + 2, static_cast<int>(box.bottom) - 1);
  const RECT groove = ViewToDevice(RECT{box.left, mid - 1, box.right, light}, project);
  const RECT under = ViewToDevice(RECT{box.left + 1, light, box.right, light + 1}, project);
  HBRUSH dark = ::CreateSolidBrush(kSkinSliderGroove), lit = ::CreateSolidBrush(kSkinSliderGrooveLight);
  ::FillRect(dc, &groove, dark);
  ::FillRect(dc, &under, lit);
  ::DeleteObject(dark);
  ::DeleteObject(lit);
  return TRUE;
}

MarkerGlyph ChooseMarkerGlyph(const MarkerListEntry* k) {
  MarkerGlyph g;
  if (k == nullptr) return g;
  const uint32_t t = k->ml_TypeBits;
  if (t & (kMarkerCdTrack | kMarkerCdOther)) g = {kGlyphCdTrack, 0, 0, true};
  if (t & kMarkerCdIndex) g = {kGlyphCdIndex, 0, 0, true};
  if (t & kMarkerCdPause) g = {kGlyphCdPause, 0, 0xFFFFFF, true};
  if (t & kMarkerPunchIn) {
    g.element = kGlyphPunchIn;
    g.colour = 0x008000;
  }
  if (t & kMarkerPunchOut) {
    g.element = kGlyphPunchOut;
    g.colour = 0x008000;
  }
  if (g.element == kGlyphMarker && k->ml_Name != nullptr) {
    if (std::strcmp(k->ml_Name, "C") == 0) {
      g.element = kGlyphC;
    } else if (std::strncmp(k->ml_Name, "A0", 2) == 0) {
      g.element = kGlyphA;
    } else if (std::strncmp(k->ml_Name, "A1", 2) == 0) {
      g.element = kGlyphA;
      g.variant = 1;
    }
  }
  if ((k->ml_Flags & 0x1) != 0) g.colour = 0x8000E0;
  if (GetViewSkinPart(g.element, g.variant).height <= 0) {
    g.element = kGlyphMarker;
    g.variant = 0;
  }
  return g;
}

}  // namespace rx
