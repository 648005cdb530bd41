/*
 * Computes one fade side as a vertex per pixel column and draws it with GDI, optionally with a
 * vertical offset mark. The drawing picks the side by the mode bits and leaves all geometry to the
 * two pure functions, so positions can be had without a device context.
 */
#include "shell/objecteditor/fade_preview.h"

#include <algorithm>
#include <cmath>

#include "engine/mixing/fade_gain.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

std::vector<POINT> FadePreviewPoints(const FadeShapeSettings& side, bool fadeIn, int left, int right, int top,
                                     int bottom) {
  std::vector<POINT> points;
  const int width = right - left;
  if (width <= 0 || bottom <= top) return points;
  const bool cosine = (side.Flags & kFadeSideCosine) != 0;
  const double height = bottom - top;
  points.reserve(static_cast<size_t>(width));
  for (int x = left; x < right; ++x) {
    // Dividing by width - 1 puts the last column exactly at 1: from 10 to 111, x = 60 gives 50 /
    // 100 = 0.5. A single column would divide by zero and shows the fade's end instead.
    const double t = width > 1 ? static_cast<double>(x - left) / (width - 1) : 1.0;
    const double gain = std::clamp(fadeIn ? FadeInShapeGain(t, side.LinLog, cosine)
                                          : FadeOutShapeGain(t, side.LinLog, cosine),
                                   0.0, 1.0);
    points.push_back(POINT{x, bottom - static_cast<LONG>(std::lround(gain * height))});
  }
  return points;
}

int FadeOffsetMarkX(bool fadeIn, int left, int right, double r) {
  const double inner = right - left - 2;
  // The mark stays one pixel inside the left edge. For 0 to 102 and ratio 0.25 it stands at 26 for
  // a fade-in and, mirrored, at 76 for a fade-out.
  return left + 1 + static_cast<int>(std::lround((fadeIn ? r : 1.0 - r) * inner));
}

void DrawFadePreview(const FadeShapeSettings& fadeOut, const FadeShapeSettings& fadeIn, unsigned mode, HDC dc,
                     int left, int right, int top, int bottom, double offsetRatio) {
  if (dc == nullptr) return;
  const bool in = (mode & kPreviewFadeIn) != 0;
  const std::vector<POINT> points = FadePreviewPoints(in ? fadeIn : fadeOut, in, left, right, top, bottom);
  HPEN pen = ::CreatePen(PS_SOLID, 1, (mode & kPreviewDim) != 0 ? kFadePreviewDimPen : kFadePreviewPen);
  // The old pen must be selected back before the new one is deleted, since GDI does not delete a
  // pen still in use.
  HGDIOBJ old = ::SelectObject(dc, pen);
  if (!points.empty()) {
    ::MoveToEx(dc, points[0].x, points[0].y, nullptr);
    for (size_t i = 1; i < points.size(); ++i) ::LineTo(dc, points[i].x, points[i].y);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  if (offsetRatio < 0) return;
  HPEN mark = ::CreatePen(in ? PS_DOT : PS_DASH, 1, kFadePreviewDimPen);
  old = ::SelectObject(dc, mark);
  const int x = FadeOffsetMarkX(in, left, right, std::clamp(offsetRatio, 0.0, 1.0));
  ::MoveToEx(dc, x, top, nullptr);
  ::LineTo(dc, x, bottom);
  ::SelectObject(dc, old);
  ::DeleteObject(mark);
}

}  // namespace rx
