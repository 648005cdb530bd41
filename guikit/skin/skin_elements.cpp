/*
 * Keeps one bitmap per element id in a map and copies it unstretched to a device context.
 * RegisterSkinElement fills the map, DrawSkinElement looks the id up, and PaintSkinButton draws
 * the face through it before adding a frame. The tool mode, the menu title and the knob helpers
 * are independent of that map; the knob mode is read through the source function set beforehand.
 */
#include "guikit/skin/skin_elements.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "platform/base/textcodec.h"
#include "platform/ui/menu/menu.h"

namespace rx {
namespace {

struct Elements {
  std::map<int, HBITMAP> bitmaps;
  ~Elements() {
    for (auto& [id, bitmap] : bitmaps) DeleteObject(bitmap);
  }
};

Elements& TheElements() {
  static Elements elements;
  return elements;
}

std::function<UINT()>& KnobSource() {
  static std::function<UINT()> source;
  return source;
}

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kMaxTitle = 100;

std::atomic<int> g_toolMode{0};

}  // namespace

int GetToolModeIndex() { return g_toolMode.load(std::memory_order_relaxed); }
void SetToolModeIndex(int mode) { g_toolMode.store(mode < 0 || mode > 5 ? 0 : mode, std::memory_order_relaxed); }

BOOL PaintSkinButton(HDC dc, int element, int x, int y, int width, int height, int state) {
  if (dc == nullptr || !DrawSkinElement(element, dc, x, y, nullptr, nullptr)) return FALSE;
  if (state == 0 || width < 2 || height < 2) return TRUE;
  // Sunken: dark above and left; raised (the mouse over it): light there.
  const bool sunken = state != 4;
  HPEN dark = CreatePen(PS_SOLID, 1, RGB(64, 64, 64)), light = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(dc, sunken ? dark : light);
  // LineTo leaves out its end point: the top right corner takes the second pen's colour, and the
  // bottom left corner keeps the first's.
  MoveToEx(dc, x, y + height - 1, nullptr);
  LineTo(dc, x, y);
  LineTo(dc, x + width - 1, y);
  SelectObject(dc, sunken ? light : dark);
  LineTo(dc, x + width - 1, y + height - 1);
  LineTo(dc, x, y + height - 1);
  SelectObject(dc, old);
  DeleteObject(dark);
  DeleteObject(light);
  return TRUE;
}

void RegisterSkinElement(int id, HBITMAP bitmap) {
  auto& map = TheElements().bitmaps;
  auto it = map.find(id);
  if (it != map.end()) {
    // Registering the same bitmap again must not delete it, or the map would keep a dead handle.
    if (it->second != bitmap) DeleteObject(it->second);
    map.erase(it);
  }
  if (bitmap) map[id] = bitmap;
}

BOOL DrawSkinElement(int id, HDC dc, int x, int y, int* width, int* height) {
  auto& map = TheElements().bitmaps;
  const auto it = map.find(id);
  if (it == map.end()) return FALSE;
  BITMAP info{};
  if (!GetObject(it->second, sizeof info, &info)) return FALSE;
  if (dc) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, it->second);
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  if (width) *width = info.bmWidth;
  if (height) *height = info.bmHeight;
  return TRUE;
}

BOOL SetMenuTitle(HMENU menu, const char* title, const char* pictureName) {
  if (!menu || !IsMenu(menu)) return FALSE;
  std::string text;
  if (pictureName && *pictureName) {
    text = pictureName;
  } else if (title && *title) {
    text = title;
  } else {
    char first[kMaxTitle + 1] = {};
    // Position 0 is read before the title is inserted there; a menu whose first item has no text
    // gives FALSE.
    if (GetMenuString(menu, 0, first, int(sizeof first), MF_BYPOSITION) <= 0) return FALSE;
    text = first;
  }
  text.resize(platform::Utf8CutLength(text, kMaxTitle));
  return InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING | MF_DISABLED | MF_GRAYED, 0, text.c_str());
}

void SetKnobSettingsSource(std::function<UINT()> flags4) { KnobSource() = std::move(flags4); }

int IsKnobAngleModeOn() {
  const UINT flags4 = KnobSource() ? KnobSource()() : 0u;
  return (flags4 & 0x200u) ? 0 : 1;
}

double KnobFractionFromOffset(int dx, int dy, BOOL endless) {
  if (dx == 0 && dy == 0) return 0.5;
  // Screen y grows downwards, so -dy makes straight up angle 0 and the fraction 0.5. Straight
  // right is pi / 2: 0.75 when endless, 0.8 otherwise. Straight down gives 1.1 when not endless,
  // so the result can leave the range 0 to 1.
  const double angle = std::atan2(double(dx), -double(dy));
  return endless ? 0.5 + angle / (2 * kPi) : 0.5 + angle * 3 / (5 * kPi);
}

}  // namespace rx
