/*
 * Keeps a level bar as a pixel length in bar_ and paints it by taking the lit part from one
 * picture and the rest from another. SetLevel turns a level into pixels and moves the bar, the
 * falloff timer shortens it, and a size change rescales it. Each of these works against length_,
 * the control's extent along the bar. A level change or falloff step invalidates the strip between
 * the old and new ends, and Paint later rebuilds the picture from client_ and bar_ alone.
 */
#include "guikit/legacy/legacy_paint.h"
#include "guikit/legacy/old_meter.h"

#include <algorithm>
#include <cmath>

#include "guikit/legacy/skin_description.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

JN_PeakMeterCtrl::JN_PeakMeterCtrl() : unlit_(static_cast<const CDIB*>(nullptr)), lit_(static_cast<const CDIB*>(nullptr)) {}

JN_PeakMeterCtrl::~JN_PeakMeterCtrl() {
  if (timer_ != -1 && m_hWnd) KillTimer(kFalloffTimer);
}

void JN_PeakMeterCtrl::Setup(int id, int fullScale, const CDIB* unlit, const CDIB* lit, int flags, int left, int top,
                             int right, int bottom) {
  id_ = id;
  fullScale_ = fullScale;
  log_ = (flags & kLogarithmic) != 0;
  // A reversed meter is horizontal by definition, so kReversed alone is enough to measure the
  // length along the width.
  horizontal_ = (flags & (kHorizontal | kReversed)) != 0;
  falloff_ = (flags & kFalloff) != 0;
  reversed_ = (flags & kReversed) != 0;
  centred_ = (flags & kCentred) != 0;
  if (m_hWnd) GetClientRect(&client_);
  const int length = horizontal_ ? client_.right - client_.left : client_.bottom - client_.top;
  if (m_hWnd) length_ = length;
  bar_ = 0;
  const bool cut = CopySkinRect(&unlit_, unlit, left, top, right, bottom) == 1;
  const bool cutLit = CopySkinRect(&lit_, lit, left, top, right, bottom) == 1;
  if (cut && cutLit) {
    if (falloff_ && m_hWnd) {
      SetTimer(kFalloffTimer, kFalloffMs, nullptr);
      timer_ = int(kFalloffTimer);
    }
    // blocks_ at -1 means blocks are off, and SetBlocks ignores its count in that state. Setup
    // therefore has to run with kBlocks before SetBlocks can take effect.
    if ((flags & kBlocks) && blocks_ == -1) blocks_ = 0;
  }
}

void JN_PeakMeterCtrl::SetLength(int length) { length_ = length; }

void JN_PeakMeterCtrl::SetBlocks(int count) {
  if (blocks_ >= 0) blocks_ = count;
}

// With a full scale of 1000 and a length of 200, level 100 gives 20 pixels on the linear scale. In
// decibels it is -20 dB, which lies 30 above the floor of -50 in a span of 50, so the bar is 120
// pixels.
int JN_PeakMeterCtrl::PixelsOf(int level) const {
  // A full scale of 0 (a skin without one) shows nothing rather than
  // dividing by zero.
  if (fullScale_ == 0) return 0;
  // A level past full scale (or raised past it to the next block) fills
  // the meter and no more.
  if (!log_) return int(std::clamp<int64_t>(int64_t(level) * length_ / fullScale_, 0, std::max(length_, 0)));
  if (ceiling_ <= floor_) return 0;
  // Levels of 0 and below have no logarithm and stay at the floor, which gives an empty bar.
  double db = floor_;
  if (level > 0) db = std::clamp(20.0 * std::log10(double(level) / fullScale_), double(floor_), double(ceiling_));
  return int((db - floor_) * length_ / (ceiling_ - floor_));
}

void JN_PeakMeterCtrl::SetLevel(int level) {
  int p = PixelsOf(level);
  // In blocks a level is raised to the end of its block before it becomes pixels. With full scale
  // 100 and 10 blocks the step is 10, so level 25 is shown as 30.
  if (blocks_ > 0 && level > 0) {
    const double step = double(fullScale_) / blocks_;
    const int raised = int(step * (std::floor(level / step) + 1));
    if (raised != level) p = PixelsOf(raised);
  }
  // With falloff on, a level can only lengthen the bar. Shortening is left to the timer, otherwise
  // a peak would vanish with the next lower level.
  if (falloff_ && bar_ >= p) return;
  if (p == bar_) return;
  const int old = bar_;
  bar_ = p;
  InvalidateStrip(old, p);
}

void JN_PeakMeterCtrl::Falloff() {
  if (bar_ <= 0) return;
  const int old = bar_;
  // Each tick takes 5 percent of the length, so a full bar of 200 pixels loses 10. Truncation
  // makes even a very short meter lose at least one pixel per tick, so the bar does reach 0.
  bar_ = std::max(0, int(bar_ - length_ * 0.05));
  if (blocks_ > 0 && bar_ > 0 && blocks_ != 20) {
    const double step = double(fullScale_) / blocks_;
    bar_ = std::min(int(step * (std::floor(bar_ / step) + 1)), std::max(length_, 0));
  }
  InvalidateStrip(old, bar_);
}

void JN_PeakMeterCtrl::InvalidateStrip(int from, int to) {
  if (!m_hWnd) return;
  RECT r = client_;
  // A centred bar is lit between the middle and its end, so the whole client area is repainted
  // instead of working out a strip.
  if (centred_) {
    InvalidateRect(&r, FALSE);
    return;
  }
  const int lo = std::min(from, to), hi = std::max(from, to);
  if (reversed_) {
    // Reversed bars grow from the right edge: in a client area 200 wide, a change from 50 to 80
    // repaints x from 120 to 150.
    r.left = client_.right - hi, r.right = client_.right - lo;
  } else if (horizontal_) {
    r.left = client_.left + lo, r.right = client_.left + hi;
  } else {
    r.top = client_.bottom - hi, r.bottom = client_.bottom - lo;
  }
  InvalidateRect(&r, FALSE);
}

void JN_PeakMeterCtrl::Paint(HDC dc, const RECT& paint) {
  CDC cdc;
  cdc.Attach(dc);
  // Each part comes 1:1 from the same place of its picture; the pictures'
  // rows count from the bottom for the drawing call.
  auto draw = [&](CDIB& picture, RECT r) {
    r.left = std::max(r.left, paint.left), r.right = std::min(r.right, paint.right);
    r.top = std::max(r.top, paint.top), r.bottom = std::min(r.bottom, paint.bottom);
    if (r.right <= r.left || r.bottom <= r.top || !picture.HasBitmap()) return;
    const int h = std::abs(picture.GetHeight());
    // For a picture 100 rows high, a part ending at row 40 from the top starts at source row 60
    // from the bottom.
    picture.DrawSection(&cdc, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left, h - r.bottom, FALSE);
  };
  // Only the side where the bar ends is changed here. If the bar ends before the paint rectangle,
  // lit becomes inverted, and draw skips it after clipping.
  RECT lit = paint;
  if (horizontal_) {
    if (centred_) {
      const int middle = client_.left + (client_.right - client_.left + 1) / 2;
      lit.left = std::min(middle, client_.left + bar_), lit.right = std::max(middle, client_.left + bar_);
    } else if (reversed_) {
      lit.left = client_.right - bar_;
    } else {
      lit.right = client_.left + bar_;
    }
  } else {
    if (centred_) {
      const int middle = client_.top + client_.bottom / 2;
      lit.top = std::min(middle, client_.bottom - bar_), lit.bottom = std::max(middle, client_.bottom - bar_);
    } else {
      lit.top = client_.bottom - bar_;
    }
  }
  // The centred meter lays the unlit picture down first and the lit part over it, so this order
  // matters. The other layouts draw only the unlit remainder, and the two parts do not overlap.
  if (centred_) {
    draw(unlit_, paint);
  } else if (horizontal_) {
    draw(unlit_, reversed_ ? RECT{paint.left, paint.top, lit.left, paint.bottom}
                           : RECT{lit.right, paint.top, paint.right, paint.bottom});
  } else {
    draw(unlit_, RECT{paint.left, paint.top, paint.right, lit.top});
  }
  draw(lit_, lit);
  // The device context belongs to the caller, so it is detached before cdc goes out of scope.
  cdc.Detach();
}

LRESULT JN_PeakMeterCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  if (HandleSkinPaint(m_hWnd, msg, [this](HDC dc, const RECT& paint) { Paint(dc, paint); }, &painted)) return painted;
  switch (msg) {
    case WM_SIZE: {
      GetClientRect(&client_);
      const int length = horizontal_ ? client_.right - client_.left : client_.bottom - client_.top;
      // The bar keeps its share of the length: 50 of 200 pixels becomes 25 of 100. An old length
      // of 0 or less counts as 1 to avoid dividing by zero.
      const int old = length_ <= 0 ? 1 : length_;
      bar_ = int(int64_t(bar_) * length / old);
      length_ = length;
      break;
    }
    case WM_TIMER:
      if (wParam == kFalloffTimer) {
        Falloff();
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      PostSkinMouseMove(m_hWnd, id_, lParam);
      break;
    case WM_DESTROY:
      if (timer_ != -1) {
        KillTimer(kFalloffTimer);
        // Resetting the mark keeps the destructor from killing the timer a second time.
        timer_ = -1;
      }
      break;
    default:
      break;
  }
  return CStatic::WindowProc(msg, wParam, lParam);
}

void CScaledPeakMeter::SetValue(float value) {
  // The scale's position is used as the level, so its positions must be in the same units as
  // fullScale_.
  if (IsPrepared()) SetLevel(PositionAt(value));
}

}  // namespace rx
