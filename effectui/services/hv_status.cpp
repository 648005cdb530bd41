/*
 * Holds a value, an optional end mark and a text, and paints them as a bar over the text. The
 * setters clamp, store and invalidate; SetPos also paints at once and is the one call that permits
 * a partial paint. lastColumn_ records how far the bar on the screen reaches, so whatever changes
 * range, text or colours resets it to force a full repaint.
 */
#include "effectui/services/hv_status.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/gdi/cdc.h"
#include "platform/ui/gdi/cdc_window.h"
#include "platform/ui/gdi/gdi_constants.h"

BEGIN_MESSAGE_MAP(HV_Status, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

double HV_Status::Clamp(double v) const { return std::clamp(v, static_cast<double>(low_), static_cast<double>(high_)); }

void HV_Status::Redraw() {
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void HV_Status::SetRange(int low, int high) {
  low_ = low;
  high_ = std::max(low, high);
  lastColumn_ = kNothingDrawn;
  value_ = Clamp(value_);
  // Clamped only when set, or the -1 that stands for no mark would become a position in the range.
  if (marked_) endMark_ = Clamp(endMark_);
  Redraw();
}

void HV_Status::SetText(const std::string& text) {
  text_ = text;
  lastColumn_ = kNothingDrawn;
  Redraw();
}

void HV_Status::SetValue(double value, double endMark) {
  previous_ = value_;
  value_ = Clamp(value);
  // Tested before clamping, which would turn -1 into the low end. Other negative marks are clamped
  // here, while SetPos takes all of them as no mark.
  marked_ = endMark != -1.0;
  endMark_ = marked_ ? Clamp(endMark) : -1.0;
  Redraw();
}

void HV_Status::Reset() {
  text_.clear();
  value_ = previous_ = low_;
  lastColumn_ = kNothingDrawn;
  marked_ = false;
  endMark_ = -1.0;
  Redraw();
}

void HV_Status::BarSpan(int width, int* left, int* right) const {
  // An empty range counts as 1 wide to avoid dividing by zero. With range 0..100 and width 200,
  // value 25 and mark 75 give 50 to 150, in either order.
  const double span = high_ > low_ ? static_cast<double>(high_ - low_) : 1.0;
  auto x = [&](double v) { return static_cast<int>(std::lround((v - low_) / span * width)); };
  if (marked_) {
    *left = x(std::min(value_, endMark_));
    *right = x(std::max(value_, endMark_));
  } else {
    *left = 0;
    *right = x(value_);
  }
}

bool HV_Status::SetPos(int pos, int end) {
  previous_ = value_;
  value_ = Clamp(pos);
  marked_ = end >= 0;
  endMark_ = marked_ ? Clamp(end) : -1.0;
  growing_ = true;
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    // Paints before returning, so progress shows even while the caller keeps the thread from its
    // message loop. Invalidating without erasing keeps the columns already drawn.
    UpdateWindow();
  }
  return true;
}

void HV_Status::SetColors(COLORREF text, COLORREF bar, COLORREF background) {
  textColour_ = text, barColour_ = bar, background_ = background;
  lastColumn_ = kNothingDrawn;
  Redraw();
}

void HV_Status::OnPaint() {
  CPaintDC dc(this);
  RECT client{};
  GetClientRect(&client);
  const int width = client.right - client.left;
  paintedFirst_ = 0, paintedLast_ = -1;
  const double mark = marked_ ? endMark_ : -1.0;
  // A bar that only grew keeps what is on the screen and adds its new
  // columns; anything else repaints the whole control.
  // Only a paint asked for by a new position may be partial: one for any
  // other reason (uncovered, resized) must draw everything.
  paintedFull_ =
      !(growing_ && (options_ & 1) != 0 && lastColumn_ != kNothingDrawn && previous_ <= value_ && mark < value_);
  growing_ = false;
  if (paintedFull_) {
    lastColumn_ = kNothingDrawn;
    dc.FillSolidRect(&client, background_);
    if (!text_.empty()) {
      dc.SetBkMode(TRANSPARENT);
      dc.SetTextColor(textColour_);
      const CSize eight = dc.GetTextExtent("8", 1), space = dc.GetTextExtent(" ", 1);
      RECT r = client;
      // Centres the line by the height of a digit: 12 in a client of 20 moves the top down by 4.
      r.top += (client.bottom - client.top - eight.cy) / 2;
      r.left += space.cx;
      r.right -= space.cx;
      dc.DrawText(text_.c_str(), static_cast<int>(text_.size()), &r, DT_LEFT | DT_TOP);
    }
  }
  // An empty range would divide by zero in column; background and text are drawn by now.
  if (!(low_ < high_) || value_ < low_ || value_ > high_) return;
  auto column = [&](double v) {
    return client.left + static_cast<int>((v - low_) / (high_ - low_) * width);
  };
  int from, to;  // columns from..to - 1
  if (paintedFull_ && marked_ && value_ <= endMark_ && endMark_ >= low_ && endMark_ <= high_) {
    from = column(value_);
    to = column(endMark_);
    // A stretch of no width still shows one column; at the right edge it is taken from the left,
    // so 200 to 200 becomes 199 to 200.
    if (from == to) {
      if (to < client.right) ++to;
      else --from;
    }
    // A stretch is no prefix of the bar: the next position draws it all.
    if (to > from) {
      CPen pen(PS_SOLID, 1, barColour_);
      CPen* old = dc.SelectObject(&pen);
      const int mode = dc.SetROP2(R2_NOTXORPEN);
      for (int x = from; x < to; ++x) {
        dc.MoveTo(x, client.top);
        dc.LineTo(x, client.bottom);
      }
      dc.SetROP2(mode);
      dc.SelectObject(old);
      paintedFirst_ = from;
      paintedLast_ = to - 1;
    }
    lastColumn_ = kNothingDrawn;
    return;
  } else {
    // This mode inverts: drawing a column twice would restore what was under it, so a partial
    // paint must start just after the last column. With range 0..100 and width 200, value 25 draws
    // 0..49 and value 30 then adds 50..59.
    from = paintedFull_ ? client.left : lastColumn_ + 1;
    to = column(value_);
  }
  // A step too small to reach a new column leaves lastColumn_ as it was, and a later step
  // continues from there.
  if (to <= from) return;
  CPen pen(PS_SOLID, 1, barColour_);
  CPen* old = dc.SelectObject(&pen);
  const int mode = dc.SetROP2(R2_NOTXORPEN);
  for (int x = from; x < to; ++x) {
    dc.MoveTo(x, client.top);
    dc.LineTo(x, client.bottom);
  }
  dc.SetROP2(mode);
  dc.SelectObject(old);
  paintedFirst_ = from;
  paintedLast_ = to - 1;
  lastColumn_ = to - 1;
}
