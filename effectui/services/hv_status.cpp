#include "effectui/services/hv_status.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/gdi/cdc.h"
#include "platform/ui/gdi/cdc_window.h"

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
  value_ = Clamp(value_);
  if (marked_) endMark_ = Clamp(endMark_);
  Redraw();
}

void HV_Status::SetText(const std::string& text) {
  text_ = text;
  Redraw();
}

void HV_Status::SetValue(double value, double endMark) {
  value_ = Clamp(value);
  marked_ = endMark != -1.0;
  endMark_ = marked_ ? Clamp(endMark) : -1.0;
  Redraw();
}

void HV_Status::Reset() {
  text_.clear();
  value_ = low_;
  marked_ = false;
  endMark_ = -1.0;
  Redraw();
}

void HV_Status::BarSpan(int width, int* left, int* right) const {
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

void HV_Status::OnPaint() {
  CPaintDC dc(this);
  RECT client{};
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(32, 32, 32));
  int left = 0, right = 0;
  BarSpan(client.right - client.left, &left, &right);
  if (right > left) {
    RECT bar{client.left + left, client.top, client.left + right, client.bottom};
    dc.FillSolidRect(&bar, RGB(40, 110, 170));
  }
  if (!text_.empty()) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(230, 230, 230));
    dc.DrawText(text_.c_str(), static_cast<int>(text_.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}
