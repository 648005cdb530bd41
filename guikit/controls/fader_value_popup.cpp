#include "guikit/controls/fader_value_popup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/win/winapi.h"

namespace rx {

QVFaderValuePopup::QVFaderValuePopup(CWnd* fader, int width) : trackWidth(width), speedBase(width) {
  window = std::make_unique<CQV_LayeredWindow>(fader);
  if (window->GetSafeHwnd() && window->IsLayered())
    layered = window->SetLayeredAttributes(kQVFaderPopupAlpha, kQVFaderPopupKey) != FALSE;
  lastSeconds = stopwatch.Elapsed();
}

QVFaderValuePopup::~QVFaderValuePopup() = default;

void QVFaderValuePopup::Update(const CQV_DIB* thumb, const RECT* newMargins, const double* newSpeedBase,
                               int minimum, int maximum, int position) {
  if (newMargins) margins = *newMargins;
  speedBase = newSpeedBase ? *newSpeedBase : double(trackWidth);
  leftSlice.Free();
  rightSlice.Free();
  middleSlice.Free();
  if (thumb && !thumb->IsEmpty()) {
    const int w = thumb->Width(), h = thumb->Height();
    const int left = std::clamp<int>(margins.left, 0, w);
    const int right = std::clamp<int>(margins.right, 0, w - left);
    if (left > 0) (void)leftSlice.CopySection(*thumb, RECT{0, 0, left, h});
    if (right > 0) (void)rightSlice.CopySection(*thumb, RECT{w - right, 0, w, h});
    if (w - left - right > 0) (void)middleSlice.CopySection(*thumb, RECT{left, 0, w - right, h});
  }
  unitsPerPixel = trackWidth > 0 ? double(maximum - minimum) / trackWidth : 0.0;
  exactValue = position;
}

bool QVFaderValuePopup::Start(POINT p, const RECT& thumb) {
  const RECT inner{thumb.left + margins.left, thumb.top + margins.top, thumb.right - margins.right,
                   thumb.bottom - margins.bottom};
  if (!::PtInRect(&thumb, p) || ::PtInRect(&inner, p)) return false;
  active = true;
  thumbLeft = thumb.left;
  thumbTop = thumb.top;
  grabX = p.x - thumb.left;
  grabY = p.y - thumb.top;
  lastSeconds = stopwatch.Elapsed();
  return true;
}

double QVFaderValuePopup::ComputeSpeed(int pointerX) {
  distance = pointerX - thumbLeft - grabX;
  const double t = std::fabs(std::trunc(distance * unitsPerPixel));
  const double scale = unitsPerPixel * (trackWidth - 3);
  const double base = speedBase * unitsPerPixel;
  // A track of three pixels or less, or an empty range, has no speed: the
  // formula would divide by zero or take the logarithm of nothing.
  if (scale <= 0 || base <= 0) {
    speed = 0;
    return speed;
  }
  const double k = std::log(base) / scale;
  speed = std::exp(t * k) / std::exp(3 * k);
  if (distance < 0) speed = -speed;
  return speed;
}

double QVFaderValuePopup::TakeElapsed() {
  const double now = stopwatch.Elapsed();
  const double elapsed = now - lastSeconds;
  lastSeconds = now;
  return elapsed;
}

int QVFaderValuePopup::Advance(double seconds, int minimum, int maximum) {
  exactValue = std::clamp(exactValue + seconds * speed, double(std::min(minimum, maximum)),
                          double(std::max(minimum, maximum)));
  return int(std::trunc(exactValue));
}

RECT QVFaderValuePopup::Placement(int px, const RECT& thumb) {
  const int thumbWidth = thumb.right - thumb.left;
  const int leftW = leftSlice.IsEmpty() ? 0 : leftSlice.Width();
  const int rightW = rightSlice.IsEmpty() ? 0 : rightSlice.Width();
  RECT r{0, thumb.top, 0, thumb.bottom};
  if (px < thumb.left + grabX) {
    r.left = px - grabX;
    r.right = layered ? thumb.left + leftW : r.left + leftW + grabX;
    sideLeft = true;
  } else {
    r.right = px + (thumbWidth - grabX);
    r.left = layered ? thumb.right - rightW : px - rightW;
    sideLeft = false;
  }
  return r;
}

void QVFaderValuePopup::End() {
  active = false;
  distance = 0;
  speed = 0;
  if (window && window->GetSafeHwnd()) window->ShowWindow(SW_HIDE);
}

void QVFaderValuePopup::Paint(HDC dc, const RECT& client, const std::function<bool(RECT*)>& drawMiddle) const {
  HBRUSH key = ::CreateSolidBrush(kQVFaderPopupKey);
  ::FillRect(dc, &client, key);
  ::DeleteObject(key);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (sideLeft && !leftSlice.IsEmpty()) leftSlice.Draw(dc, 0, 0);
  if (!sideLeft && !rightSlice.IsEmpty()) rightSlice.Draw(dc, width - rightSlice.Width(), 0);
  if (!layered) return;
  RECT middle = sideLeft ? RECT{leftSlice.IsEmpty() ? 0 : leftSlice.Width(), 0, width, height}
                         : RECT{0, 0, width - (rightSlice.IsEmpty() ? 0 : rightSlice.Width()), height};
  if (drawMiddle && drawMiddle(&middle)) return;
  HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
  const RECT a{middle.left, middle.top + 2, middle.left + 3, middle.bottom - 2};
  const RECT b{middle.right - 3, middle.top + 2, middle.right, middle.bottom - 2};
  ::FillRect(dc, &a, black);
  ::FillRect(dc, &b, black);
  ::DeleteObject(black);
  DrawSpring(dc, middle.left, middle.right, height, kQVFaderSpringSegments);
}

void QVFaderValuePopup::DrawSpring(HDC dc, int x0, int x1, int height, int segments) {
  if (x0 >= x1 || segments <= 0) return;
  const int span = x1 - x0;
  ::MoveToEx(dc, x0, 3, nullptr);
  for (int i = 0; i * span / segments < span; ++i)
    ::LineTo(dc, x0 + i * span / segments, (i % 2 == 0) ? height - 3 : 3);
}

}  // namespace rx
