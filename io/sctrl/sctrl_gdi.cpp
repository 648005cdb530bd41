/*
 * Makes and owns the pens and fonts shared by the engine's windows, kept in tables indexed by
 * number. A pen is made when it is first asked for, while the fonts are made together by
 * SctrlSetupFonts for one scale and only looked up afterwards. Callers borrow the handles and must
 * not delete them; a colour, height or scale change can delete the object behind one, so fetch it
 * again rather than keep it.
 */
#include "io/sctrl/sctrl_gdi.h"

namespace rx {
namespace {

struct PenSpec {
  int width;
  COLORREF colour;
  bool used;
};
PenSpec g_penSpecs[kSctrlPenCount] = {
    {1, 0x000000, true}, {1, 0x141414, true}, {0, 0, false},       {1, 0xdcdcdc, true}, {0, 0, false},
    {1, 0x0000ff, true}, {0, 0, false},       {1, 0xc87878, true}, {1, 0x7878c8, true}, {1, 0x5050c8, true},
    {1, 0x505050, true}, {2, 0xdcdcdc, true}, {2, 0x505050, true}, {2, 0x969696, true}, {2, 0x9696ff, true},
    {2, 0x96ffff, true}, {1, 0x00ff00, true}};
HPEN g_pens[kSctrlPenCount] = {};

struct FontSlot {
  int height;
  HFONT font;
};
FontSlot g_fonts[kSctrlFontSlots] = {{-14, nullptr}, {-11, nullptr}, {11, nullptr}, {14, nullptr}, {0, nullptr},
                                     {0, nullptr},   {0, nullptr},   {0, nullptr},  {0, nullptr},  {0, nullptr},
                                     {0, nullptr},   {0, nullptr},   {-18, nullptr}, {18, nullptr}, {-14, nullptr}};
// A fixed slot is built once and then skipped; clearing its flag makes the next SctrlSetupFonts
// build it again.
bool g_fontsMade[kSctrlFontSlots] = {};

HFONT MakeFont(int slot, int cellHeight) {
  if (slot == 2 || slot == 11) {
    // The bold interface font whatever height the slot holds.
    const int height = slot == 2 ? -16 : -12;
    // When this font cannot be made, its size goes on as a positive cell height: slot 2 continues
    // with 16 and so gets Arial.
    if (HFONT f = CreateFont(height, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY,
                             FF_SWISS, "Sans Serif"))
      return f;
    cellHeight = height < 0 ? -height : height;
  }
  const char* face = (slot == 12 || slot == 13) ? "IMPACT" : slot == 14 ? "ARIAL"
                     : (cellHeight >= 12 ? "ARIAL" : "SMALL FONTS");
  const int weight = slot == 14 ? 700 : 0;
  return CreateFont(cellHeight, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0, face);
}

}  // namespace

HPEN SctrlGetPen(int index) {
  if (index < 0 || index >= kSctrlPenCount || !g_penSpecs[index].used) return nullptr;
  if (!g_pens[index]) g_pens[index] = CreatePen(PS_SOLID, g_penSpecs[index].width, g_penSpecs[index].colour);
  return g_pens[index];
}

void SctrlSetKnobMarkPen(int index, COLORREF colour) {
  if (index != 11 && index != 12) return;
  // The pen is only dropped here. SctrlGetPen makes the new one on the next request, with the
  // width from the table.
  if (g_pens[index]) DeleteObject(g_pens[index]);
  g_pens[index] = nullptr;
  g_penSpecs[index].colour = colour;
}

int SctrlFontHeight(int slot) { return slot >= 0 && slot < kSctrlFontSlots ? g_fonts[slot].height : 0; }
void SctrlSetFontHeight(int slot, int height) {
  if (slot < 0 || slot >= kSctrlFontSlots) return;
  g_fonts[slot].height = height;
  if (g_fonts[slot].font) DeleteObject(g_fonts[slot].font);
  g_fonts[slot].font = nullptr;
  g_fontsMade[slot] = false;
}

int SctrlSetupFonts(double scale) {
  for (int i = 0; i < kSctrlFontSlots; ++i) {
    FontSlot& s = g_fonts[i];
    if (s.height == 0) continue;
    if (s.height > 0) {
      if (!g_fontsMade[i]) s.font = MakeFont(i, s.height);
    } else {
      if (s.font) DeleteObject(s.font);
      // The product is cut to a whole number: -14 at scale 1.5 gives 21, -11 gives 16. At scale 1
      // the -11 slots give 11, which MakeFont serves with the small-size face.
      s.font = MakeFont(i, int(-s.height * scale));
    }
    g_fontsMade[i] = true;
  }
  return int(scale * 1000 + 0.5);
}

HFONT SctrlGetFont(int slot) { return slot >= 0 && slot < kSctrlFontSlots ? g_fonts[slot].font : nullptr; }

// Pen specs and font heights survive, so pens come back on request while fonts need
// SctrlSetupFonts again.
void SctrlFreeGdiObjects() {
  for (HPEN& p : g_pens) {
    if (p) DeleteObject(p);
    p = nullptr;
  }
  for (int i = 0; i < kSctrlFontSlots; ++i) {
    if (g_fonts[i].font) DeleteObject(g_fonts[i].font);
    g_fonts[i].font = nullptr;
    g_fontsMade[i] = false;
  }
}

}  // namespace rx
