/*
 * Draws two kinds of level bar whose bottom right pixel is the bar's x and y. The peak bar is
 * composed in a memory bitmap and copied in one go; the centre-zero bar is drawn straight into the
 * window. The held peak lives in the MeterBar and is only raised here, so lowering it is up to the
 * bar's owner. The remembered centre value is a single one shared by all centre-zero bars.
 */
#include "effectui/services/meter_bars.h"

#include <atomic>
#include <cmath>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"

namespace {

constexpr COLORREF kGround = RGB(160, 160, 160);
constexpr COLORREF kOutline = RGB(192, 192, 192);

// A filled rectangle with the bars' outline colour.
void Box(HDC dc, int left, int top, int right, int bottom, COLORREF fill, COLORREF outline = kOutline) {
  HPEN pen = CreatePen(PS_SOLID, 1, outline);
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, left, top, right, bottom);
  // GDI does not delete a pen or brush that is still selected, so the old ones go back first.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Rounds down below zero too, where a cast would round towards it: -10.5 becomes -11.
int Floor(double v) { return static_cast<int>(std::floor(v)); }

std::atomic<float> g_rememberedCentre{0.0f};

}  // namespace

void DrawPeakMeterBar(HWND window, MeterBar* bar, float level, uint32_t flags, int32_t clipMark) {
  if (window == nullptr || bar == nullptr || bar->x == 0) return;
  const int w = bar->width > 0 ? bar->width : 10;
  const int h = bar->height > 0 ? bar->height : 100;
  const int right = w + 1, bottom = h + 1;
  // With clipMark 1 a level of exactly 0 does not yet count as red.
  const float t = clipMark == 1 ? 0.01f : 0.0f;
  const bool redZone = (flags & 0x2) != 0;
  HDC target = GetDC(window);
  if (target == nullptr) return;
  HDC dc = CreateCompatibleDC(target);
  // Made from the window's context: a new memory context holds a monochrome bitmap, and one made
  // from it would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(target, w + 2, h + 2);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);

  Box(dc, 0, 0, w + 2, h + 2, kGround, kGround);
  Line(dc, right, 0, right, bottom + 1, RGB(255, 255, 255));
  Line(dc, 0, bottom, right + 1, bottom, RGB(255, 255, 255));
  Line(dc, 0, 0, 0, bottom, RGB(0, 0, 0));
  Line(dc, 0, 0, right, 0, RGB(0, 0, 0));

  // Above -10 the scale is stretched to 3.333 percent of the height per unit. For h = 100 and
  // level -4, v is 75.998, so yellow reaches up to 75 and starts at o = 60. Green grows 1 percent
  // per unit and is drawn first, so yellow covers it where they overlap.
  const double v = h * ((level + 10.0) * 3.333 + 60.0 - 4.0) * 0.01;
  const int o = Floor(h * 60 * 0.01), u = Floor(h * 90 * 0.01);
  if (level > -70.0f) Box(dc, 1, bottom - Floor((level + 70.0 - 2.0) * h * 0.01), right, bottom, RGB(0, 255, 0));
  if (level > -10.0f) Box(dc, 1, bottom - Floor(v), right, bottom - o, RGB(255, 255, 0));
  if (redZone && level >= t) Box(dc, 1, 1, right, bottom - u, RGB(255, 0, 0));

  if (level > bar->peakHoldDb) bar->peakHoldDb = level;
  const float p = bar->peakHoldDb;
  const auto mark = [&](int end, COLORREF colour) { Box(dc, 1, end - 4, right, end, colour); };
  const int upper = bottom - Floor(h * ((p + 10.0) * 3.333 + 56.0) * 0.01);
  if (p > -60.0f && p < -10.0f) mark(bottom - Floor(h * (p + 70.0 - 2.0) * 0.01), RGB(0, 255, 0));
  if (p >= -10.0f && p < t) mark(upper, RGB(255, 255, 0));
  if (p >= t) {
    // The held peak keeps the whole red block lit after the level has dropped.
    if (redZone) Box(dc, 1, 1, right, bottom - u, RGB(255, 0, 0));
    else mark(upper, RGB(200, 0, 100));
  }

  BitBlt(target, bar->x - w - 1, bar->y - h - 1, w + 2, h + 2, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(window, target);
}

void DrawCentreZeroMeterBar(HWND window, MeterBar* bar, float value, uint32_t flags) {
  if ((flags & 0x10) != 0) {
    // Flag 0x10 stores without drawing, and a later call with 0x80 shows that value instead of its
    // own; doubling and halving cancel out.
    g_rememberedCentre.store(value * 2.0f);
    return;
  }
  if ((flags & 0x80) != 0) value = g_rememberedCentre.load() * 0.5f;
  if (window == nullptr || bar == nullptr || bar->x == 0) return;
  const int w = bar->width > 0 ? bar->width : 10;
  const int h = bar->height > 0 ? bar->height : 100;
  const int x = bar->x, y = bar->y;
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  Box(dc, x - w - 1, y - h - 6, x + 1, y + 1, kGround, kGround);
  Line(dc, x, y, x, y - h - 7, RGB(255, 255, 255));
  Line(dc, x - w - 1, y, x, y, RGB(255, 255, 255));
  Line(dc, x - w - 1, y - 1, x - w - 1, y - h - 6, RGB(0, 0, 0));
  Line(dc, x - w - 1, y - h - 6, x, y - h - 6, RGB(0, 0, 0));
  const float m = std::fmax(-53.0f, std::fmin(53.0f, 2.0f * value));
  // The zero line lies 53 percent up. For h = 100 and value 10, m is 20 and the box spans y - 73
  // to y - 53; a negative a puts it below the line.
  const int a = Floor(h * m * 0.01), c = Floor(h * 53 * 0.01);
  Box(dc, x - w, y - a - c, x, y - c, RGB(0, 128, 0), RGB(0, 128, 0));
  // Beyond 41, a value of 20.5, the outer part is painted over in a second colour.
  if (m > 41.0f) Box(dc, x - w, y - a - c, x, y - c - 39, RGB(0, 128, 128), RGB(0, 128, 128));
  if (m < -41.0f) Box(dc, x - w, y - a - c, x, (h / 100) * 41 + y - c, RGB(0, 128, 128), RGB(0, 128, 128));
  ReleaseDC(window, dc);
}

void InstallMeterBarPainter() {
  SetMeterBarPainter([](void* window, MeterBar* bar, float db, uint32_t flags, int32_t clipMark) {
    DrawPeakMeterBar(static_cast<HWND>(window), bar, db, flags, clipMark);
  });
}
