// The curve window's scale strips (axis captions and the numbers at the
// grid lines) and the curve markers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/tempo/tempo_setup.h"
#include "effectui/curves/hv_freehand.h"
#include "platform/ui/gdi/gdi_constants.h"

namespace {

// One conversion of f, g or e, with flags, width and precision before it;
// "%%" stands for itself. Anything else could read arguments that are not
// there.
bool NumberFormat(const char* format) {
  if (format == nullptr || *format == '\0') return false;
  int conversions = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    ++p;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == '\0' || std::strchr("fgeFGE", *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

// 1, 2 and 5 times a power of ten: the lines a logarithmic axis numbers.
bool LeadingOneTwoFive(double v) {
  if (!(v > 0)) return false;
  const double m = v / std::pow(10.0, std::floor(std::log10(v) + 1e-9));
  return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6;
}

bool Overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

constexpr int kNumberHeight = 11, kGap = 4;

}  // namespace

void HV_Freehand::SetAxisLabel(int axis, int dx, int dy, const char* text, int size) {
  if (axis != 0 && axis != 1) return;
  AxisCaption& c = captions_[axis];
  c.text = text != nullptr ? text : "";
  c.dx = std::max(dx, 0);
  c.dy = std::max(dy, 0);
  c.size = std::clamp(size, 1, 10);
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

void HV_Freehand::SetAxisFormat(int axis, const char* format) {
  if (axis != 0 && axis != 1) return;
  formats_[axis] = NumberFormat(format) ? format : "";
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

std::vector<std::string> HV_Freehand::AxisNumbers(int axis) const {
  return axis == 0 || axis == 1 ? numbers_[axis] : std::vector<std::string>{};
}

bool HV_Freehand::AddCurveMarker(int curve, int kind, float size, int lift, int shown) {
  if (!Valid(curve) || kind != 0) return false;
  Line& line = curves_[curve];
  line.marked = true;
  line.markerShown = shown != 0;
  line.markerSize = size > 0 ? std::min(size, 10.0f) : 1.0f;
  line.markerLift = std::clamp(lift, 0, 100);
  return true;
}

bool HV_Freehand::MarkerPoint(int curve, POINT* at) const {
  if (!Valid(curve) || curves_[curve].markerAt.x < 0) return false;
  if (at != nullptr) *at = curves_[curve].markerAt;
  return true;
}

void HV_Freehand::DrawScales(CDC& dc, int w, int h) {
  for (int axis = 0; axis < 2; ++axis) {
    captionRects_[axis] = RECT{};
    numbers_[axis].clear();
  }
  const bool anyNumbers = !formats_[0].empty() || !formats_[1].empty();
  if (captions_[0].text.empty() && captions_[1].text.empty() && !anyNumbers) return;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kScaleTextColour);
  // The captions first: the numbers give way to them.
  for (int axis = 0; axis < 2; ++axis) {
    const AxisCaption& c = captions_[axis];
    if (c.text.empty()) continue;
    if (captionFontSize_[axis] != c.size) {
      captionFonts_[axis].DeleteObject();
      (void)captionFonts_[axis].CreateFont(-3 * c.size, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY,
                                           FF_SWISS, "Arial");
      captionFontSize_[axis] = c.size;
    }
    CFont* old = dc.SelectObject(&captionFonts_[axis]);
    const CSize extent = dc.GetTextExtent(c.text.c_str(), static_cast<int>(c.text.size()));
    RECT r{};
    if (axis == 0) {
      r.right = w - 2 - c.dx;
      r.bottom = h - 1 - c.dy;
      r.left = r.right - extent.cx;
      r.top = r.bottom - extent.cy;
    } else {
      r.left = 2 + c.dx;
      r.top = 1 + c.dy;
      r.right = r.left + extent.cx;
      r.bottom = r.top + extent.cy;
    }
    dc.TextOut(r.left, r.top, c.text.c_str(), static_cast<int>(c.text.size()));
    captionRects_[axis] = r;
    dc.SelectObject(old);
  }
  if (!anyNumbers) return;
  if (numberFont_.GetSafeHandle() == nullptr)
    (void)numberFont_.CreateFont(-kNumberHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY,
                                 FF_SWISS, "Arial");
  CFont* old = dc.SelectObject(&numberFont_);
  RECT bottomStrip{0, h, w, h};  // where the x numbers lie, kept clear of the y numbers
  for (int axis = 0; axis < 2; ++axis) {
    if (formats_[axis].empty()) continue;
    const bool notes = axis == 0 && xMode_ == kAxisNotes;
    const bool decades = axis == 0 && xMode_ == kAxisLog;
    const bool factors = axis == 1 && yMode_ != kAxisDb;
    std::vector<double> values = GridValues(axis);
    std::sort(values.begin(), values.end());
    bool any = false;  // whether `last` holds a drawn number
    RECT last{};
    for (double v : values) {
      if (decades && !LeadingOneTwoFive(v)) continue;
      char text[48];
      if (notes) {
        char name[32] = {};
        int32_t cents = 0;
        rx::tempo::FrequencyToNoteName(name, sizeof name, v, 440.0, 0, &cents);
        std::snprintf(text, sizeof text, "%s", name[0] == ' ' ? name + 1 : name);
      } else {
        // Factors between the grid's steps (a seventh of the range) would
        // show six digits under a whole-number format: three tell them apart.
        std::snprintf(text, sizeof text, factors ? "%.3g" : formats_[axis].c_str(), v);
      }
      // A width in the format pads with blanks; the strip places each
      // number by its own extent.
      const char* shown = text;
      while (*shown == ' ') ++shown;
      const int n = static_cast<int>(std::strlen(shown));
      const CSize extent = dc.GetTextExtent(shown, n);
      RECT r{};
      if (axis == 0) {
        const int px = XToPixel(v);
        // Beside its line, so the line never runs through the digits.
        r = RECT{px + 2, h - 1 - extent.cy, px + 2 + extent.cx, h - 1};
        if (r.left < 0 || r.right > w || (any && r.left < last.right + kGap)) continue;
      } else {
        const int py = AxisToPixelY(v);
        // Just above its line.
        r = RECT{2, py - extent.cy, 2 + extent.cx, py};
        // Upwards from the lowest value: each number above the one before.
        if (r.top < 0 || r.bottom > h || (any && r.bottom > last.top - kGap / 2)) continue;
        if (Overlaps(r, bottomStrip)) continue;
      }
      if (Overlaps(r, captionRects_[0]) || Overlaps(r, captionRects_[1])) continue;
      dc.TextOut(r.left, r.top, shown, n);
      numbers_[axis].push_back(shown);
      last = r;
      any = true;
      if (axis == 0) bottomStrip.top = std::min(bottomStrip.top, r.top);
    }
  }
  dc.SelectObject(old);
}

void HV_Freehand::DrawMarker(CDC& dc, Line& line, int w, int h) {
  line.markerAt = POINT{-1, -1};
  const int n = static_cast<int>(line.values.size());
  if (!line.marked || !line.markerShown || n < 2 || (line.style & (kStyleLine | kStyleDots | kStyleOutline | kStyleSteps)) == 0)
    return;
  const auto top = std::max_element(line.values.begin(), line.values.end());
  const double value = static_cast<double>(*top) * line.factor;
  if (yMode_ == kAxisDb && !(value * line.scale > 0)) return;
  const int i = static_cast<int>(top - line.values.begin());
  const int px = XToPixel(axes_[0].min + (axes_[0].max - axes_[0].min) * i / (n - 1));
  if (px < 0 || px >= w) return;
  const int py = ValueToPixelY(value, line.scale) - line.markerLift;
  const int half = std::max(1, static_cast<int>(std::lround(3.5 * line.markerSize)));
  if (py < 0 || py >= h) return;
  const POINT corners[3] = {{px - half, py - half - 1}, {px + half, py - half - 1}, {px, py}};
  CBrush fill(line.colour);
  CPen edge(PS_SOLID, 1, line.colour);
  CBrush* oldBrush = dc.SelectObject(&fill);
  CPen* oldPen = dc.SelectObject(&edge);
  dc.Polygon(corners, 3);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  line.markerAt = POINT{px, py + line.markerLift};
}
