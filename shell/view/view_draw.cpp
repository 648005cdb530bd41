#include "shell/view/view_draw.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "shell/services/view_options.h"

namespace rx {

COLORREF GetObjectColourTableEntry(int n) {
  static constexpr COLORREF kTable[16] = {
      RGB(64, 0, 64),    RGB(128, 255, 0), RGB(128, 0, 128), RGB(0, 0, 255),   RGB(255, 200, 0), RGB(64, 128, 128),
      RGB(255, 0, 0),    RGB(128, 0, 64),  RGB(255, 255, 0), RGB(0, 128, 64),  RGB(255, 0, 255), RGB(128, 255, 255),
      RGB(255, 0, 128),  RGB(128, 128, 64), RGB(255, 128, 64), RGB(255, 255, 255)};
  return kTable[((n % 16) + 16) % 16];
}

bool IsAutoScaleOn(const ProjektInfo* project) { return (ProjectViewOptions2(project) & kViewOpt2AutoScale) != 0; }

bool IsTransposed(const ProjektInfo* project) { return (ProjectViewOptions(project) & kViewOptTransposed) != 0; }

namespace {
// The device point of a view point.
void Device(const ProjektInfo* project, int* x, int* y) {
  if (IsTransposed(project)) std::swap(*x, *y);
}
}  // namespace

void ViewMoveTo(HDC dc, int x, int y, const ProjektInfo* project) {
  Device(project, &x, &y);
  ::MoveToEx(dc, x, y, nullptr);
}

void ViewLineTo(HDC dc, int x, int y, const ProjektInfo* project) {
  Device(project, &x, &y);
  ::LineTo(dc, x, y);
}

void DrawViewLine(HDC dc, int x0, int y0, int x1, int y1, const ProjektInfo* project) {
  if (dc == nullptr) return;
  // A line of one point ends a pixel lower, so that the point shows.
  if (x0 == x1 && y0 == y1) ++y1;
  ViewMoveTo(dc, x0, y0, project);
  ViewLineTo(dc, x1, y1, project);
}

RECT ViewToDevice(const RECT& r, const ProjektInfo* project) {
  if (!IsTransposed(project)) return r;
  return RECT{r.top, r.left, r.bottom, r.right};
}

void FillViewRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour, const ProjektInfo* project) {
  if (dc == nullptr || right <= left || bottom <= top) return;
  HBRUSH brush = ::CreateSolidBrush(colour);
  if (brush == nullptr) return;
  const RECT r = ViewToDevice(RECT{left, top, right, bottom}, project);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void FillViewColumn(HDC dc, int x, int y1, int y2, COLORREF colour, const ProjektInfo* project) {
  FillViewRect(dc, x, y1, x + 1, y1 + (y2 - y1) + (y1 == y2 ? 1 : 0), colour, project);
}

void ViewRectangle(HDC dc, const RECT& r, const ProjektInfo* project) {
  if (dc == nullptr) return;
  const RECT d = ViewToDevice(r, project);
  ::Rectangle(dc, d.left, d.top, d.right, d.bottom);
}

void ViewInvertRect(HDC dc, const RECT& r, const ProjektInfo* project) {
  if (dc == nullptr || r.right <= r.left || r.bottom <= r.top) return;
  const RECT d = ViewToDevice(r, project);
  ::PatBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, DSTINVERT);
}

void DrawFittedText(HDC dc, const char* text, int x, int y, int maxWidth, COLORREF colour, const ProjektInfo* project) {
  if (dc == nullptr || text == nullptr || maxWidth <= 0) return;
  int n = static_cast<int>(std::strlen(text));
  SIZE size{};
  while (n > 0 && ::GetTextExtentPoint32(dc, text, n, &size) && size.cx > maxWidth) --n;
  if (n <= 0 || (n == 1 && text[0] == ' ')) return;
  Device(project, &x, &y);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, colour);
  ::TextOut(dc, x, y, text, n);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
}

namespace {
void InvertPart(HDC dc, int l, int t, int r, int b) {
  if (r > l && b > t) ::PatBlt(dc, l, t, r - l, b - t, DSTINVERT);
}
}  // namespace

void InvertRectDifference(HDC dc, const RECT& a, const RECT& b) {
  if (dc == nullptr) return;
  // The symmetric difference of two rectangles is the union of the
  // horizontal bands each cut by the other's span; every pixel in exactly
  // one of them is inverted once.
  int ys[4] = {static_cast<int>(a.top), static_cast<int>(a.bottom), static_cast<int>(b.top),
               static_cast<int>(b.bottom)};
  std::sort(ys, ys + 4);
  for (int i = 0; i < 3; ++i) {
    const int t = ys[i], bo = ys[i + 1];
    if (bo <= t) continue;
    const bool inA = t >= a.top && bo <= a.bottom && a.right > a.left;
    const bool inB = t >= b.top && bo <= b.bottom && b.right > b.left;
    if (inA && inB) {
      if (a.right <= b.left || b.right <= a.left) {
        InvertPart(dc, a.left, t, a.right, bo);
        InvertPart(dc, b.left, t, b.right, bo);
      } else {
        InvertPart(dc, std::min(a.left, b.left), t, std::max(a.left, b.left), bo);
        InvertPart(dc, std::min(a.right, b.right), t, std::max(a.right, b.right), bo);
      }
    } else if (inA) {
      InvertPart(dc, a.left, t, a.right, bo);
    } else if (inB) {
      InvertPart(dc, b.left, t, b.right, bo);
    }
  }
}

}  // namespace rx
