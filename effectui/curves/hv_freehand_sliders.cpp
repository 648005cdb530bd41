// The curve window's zoom sliders: made on request as children of the
// window, laid out along the plot, kept at the visible range, and their
// drags turned into visible ranges.
#include <algorithm>

#include "effectui/curves/hv_freehand.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

// Makes the slider only if the axis has none; a second call just changes the visibility flag. The
// 1 by 1 window is a placeholder: Layout places it, shows or hides it and applies the start
// fractions while sliderNeedsInit is set.
bool HV_Freehand::CreateSlider(int axis, bool visible) {
  if ((axis != 0 && axis != 1) || !GetSafeHwnd()) return false;
  FreehandAxis& a = axes_[axis];
  if (a.sliderId == 0) {
    // The lowest control id that no child uses.
    UINT id = 1;
    while (::GetDlgItem(m_hWnd, static_cast<int>(id)) != nullptr) ++id;
    if (sliders_[axis].Create(RECT{0, 0, 1, 1}, this, id)) {
      a.sliderId = static_cast<int>(id);
      a.sliderFractions[0] = 0, a.sliderFractions[1] = 1, a.sliderFractions[2] = 0, a.sliderFractions[3] = 1;
      a.sliderNeedsInit = true;
      slidersExist_ = true;
    }
  }
  a.sliderVisible = visible;
  return a.sliderId != 0;
}

bool HV_Freehand::CreateOrientedSlider(int axis, bool visible) {
  if (!CreateSlider(axis, visible)) return false;
  sliders_[axis].SetVertical(axis == 1);
  return true;
}

// Resetting the ids to 0 lets CreateSlider make the sliders again later.
void HV_Freehand::DestroySliders() {
  for (int axis = 0; axis < 2; ++axis) {
    if (axes_[axis].sliderId == 0) continue;
    if (sliders_[axis].GetSafeHwnd()) sliders_[axis].DestroyWindow();
    axes_[axis].sliderId = 0;
  }
  slidersExist_ = false;
}

void HV_Freehand::SyncSlider(int axis) {
  FreehandAxis& a = axes_[axis];
  // Done before the early return, so the mapping stays current for an axis without a slider too.
  a.UpdateLogMapping(PlotWidth());
  if (!slidersExist_ || a.sliderId == 0) return;
  double from, to;
  if (a.Logarithmic()) {
    // A bound of 0 or less has no logarithm, so it is shown at the slider's start.
    from = a.lo > 0 ? a.slider.ValueToPixel(a.lo) : 0;
    to = a.hi > 0 ? a.slider.ValueToPixel(a.hi) : 0;
  } else {
    a.VisibleFractions(&from, &to);
  }
  sliders_[axis].SetWindow(from, to);
}

void HV_Freehand::OnSliderRangeChanged(WPARAM code, HWND slider) {
  if (!slidersExist_) return;
  // The range was already applied by the messages during the drag; the end only announces it.
  if (code == HV_Slider::kDragEnded) {
    Notify(0, kNotifyRange);
    return;
  }
  const int axis = slider == sliders_[1].GetSafeHwnd() ? 1 : slider == sliders_[0].GetSafeHwnd() ? 0 : -1;
  if (axis < 0) return;
  FreehandAxis& a = axes_[axis];
  HV_Slider& s = sliders_[axis];
  const double sign = s.Inverted() ? -1 : 1;
  double a0 = s.Minimum() * sign, a1 = s.Maximum() * sign, b0 = s.Start() * sign, b1 = s.End() * sign;
  if (s.Inverted()) std::swap(a0, a1), std::swap(b0, b1);
  double zoom = b1 != b0 ? (a1 - a0) / (b1 - b0) : a.zoomUpper;
  double f0 = b0, f1 = b1;
  // Outside the zoom limits (the upper one excluded) the slider goes back to the range now
  // visible, and f0 and f1 follow it.
  if (!(a.zoomLower <= zoom && zoom < a.zoomUpper)) {
    zoom = std::clamp(zoom, a.zoomLower, a.zoomUpper);
    a.VisibleFractions(&f0, &f1);
    s.SetWindow(f0, f1);
  }
  a.UpdateLogMapping(PlotWidth());
  double lo = a.lo, hi = a.hi;
  const double total = a.Total();
  if (a.Logarithmic()) {
    const double l = a.slider.PixelToValue(f0), h = a.slider.PixelToValue(f1);
    // With 101 values over 0 to 1000, a window of 200 to 209 gives index 20 twice and is refused;
    // 200 to 215 gives 20 and 21 and is taken.
    const int k = lastCount_;
    // On x the range is taken only when it shows more than one owner value.
    if (axis != 0 || static_cast<int>((k - 1) * (l - a.min) / total) != static_cast<int>((k - 1) * (h - a.min) / total))
      lo = l, hi = h;
  } else {
    lo = a.min + total * f0;
    hi = a.min + total * f1;
  }
  hi = std::clamp(hi, lo, a.max);
  lo = std::clamp(lo, a.min, hi);
  a.lo = lo;
  a.hi = hi;
  a.zoom = zoom;
  // The position is the share of the free travel in percent. With a total of 100 and zoom 4 the
  // travel is 75, so lo 30 above min gives 40. At zoom 1 there is no travel and the position is 0.
  const double travel = total - total / zoom;
  a.position = travel != 0 ? (lo - a.min) / travel * 100 : 0;
  a.UpdateLogMapping(PlotWidth());
  NotifyAll(kNotifyReload);
  RedrawAll();
}
