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
  numberFormats_[axis] = NumberFormat(format) ? format : "";
  RedrawAll();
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

void HV_Freehand::DrawColumnScales(CDC& dc) {
  for (int axis = 0; axis < 2; ++axis) {
    captionRects_[axis] = RECT{};
    numbers_[axis].clear();
  }
  // The plot's last column and row lie one inside its rectangle.
  const int L = plot_.left, T = plot_.top, R = plot_.right - 1, B = plot_.bottom - 1;
  if (R <= L || B <= T) return;
  // Numbers inside the plot only for an axis whose labels have no strip.
  const bool inPlot[2] = {
      !numberFormats_[0].empty() && axes_[1].strips[0].size < 1 && axes_[1].strips[1].size < 1,
      !numberFormats_[1].empty() && axes_[0].strips[0].size < 1 && axes_[0].strips[1].size < 1};
  if (captions_[0].text.empty() && captions_[1].text.empty() && !inPlot[0] && !inPlot[1]) return;
  dc.SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc.SetTextColor(kScaleTextColour);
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
      r.right = R - 2 - c.dx;
      r.bottom = B - 1 - c.dy;
      r.left = r.right - extent.cx;
      r.top = r.bottom - extent.cy;
    } else {
      r.left = L + 2 + c.dx;
      r.top = T + 1 + c.dy;
      r.right = r.left + extent.cx;
      r.bottom = r.top + extent.cy;
    }
    dc.TextOut(r.left, r.top, c.text.c_str(), static_cast<int>(c.text.size()));
    captionRects_[axis] = r;
    dc.SelectObject(old);
  }
  if (!inPlot[0] && !inPlot[1]) {
    dc.SetTextColor(oldText);
    return;
  }
  if (numberFont_.GetSafeHandle() == nullptr)
    (void)numberFont_.CreateFont(-kNumberHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY,
                                 FF_SWISS, "Arial");
  CFont* old = dc.SelectObject(&numberFont_);
  RECT bottomStrip{L, B, R, B};  // where the x numbers lie, kept clear of the y numbers
  for (int axis = 0; axis < 2; ++axis) {
    if (!inPlot[axis]) continue;
    const FreehandAxis& a = axes_[axis];
    const bool notes = axis == 0 && (a.flags & FreehandAxis::kSemitoneGrid) == FreehandAxis::kSemitoneGrid;
    const bool decades = axis == 0 && !notes && a.Logarithmic();
    const bool factors = axis == 1 && (a.flags & FreehandAxis::kFlagDb) == 0;
    // The grid of this paint, left to right or bottom to top.
    std::vector<FreehandGridLine> lines = drawnGrid_[axis];
    std::sort(lines.begin(), lines.end(),
              [](const FreehandGridLine& l, const FreehandGridLine& r) { return l.value < r.value; });
    bool any = false;  // whether `last` holds a drawn number
    RECT last{};
    for (const FreehandGridLine& l : lines) {
      const double v = l.value;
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
        std::snprintf(text, sizeof text, factors ? "%.3g" : numberFormats_[axis].c_str(), v);
      }
      // A width in the format pads with blanks; each number is placed by
      // its own extent.
      const char* shown = text;
      while (*shown == ' ') ++shown;
      const int n = static_cast<int>(std::strlen(shown));
      const CSize extent = dc.GetTextExtent(shown, n);
      RECT r{};
      if (axis == 0) {
        // Beside its line, so the line never runs through the digits.
        r = RECT{l.pixel + 2, B - 1 - extent.cy, l.pixel + 2 + extent.cx, B - 1};
        if (r.left < L || r.right > R || (any && r.left < last.right + kGap)) continue;
      } else {
        // Just above its line, upwards from the lowest value.
        r = RECT{L + 2, l.pixel - extent.cy, L + 2 + extent.cx, l.pixel};
        if (r.top < T || r.bottom > B || (any && r.bottom > last.top - kGap / 2)) continue;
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
  dc.SetTextColor(oldText);
}

void HV_Freehand::DrawColumnPeakMarkers(CDC& dc) {
  const RECT& p = plot_;
  for (int c = std::min(curveCount_, kCurves) - 1; c >= 0; --c) {
    Line& line = curves_[c];
    line.markerAt = POINT{-1, -1};
    if (!line.marked || !line.markerShown || !line.loaded || !line.Visible() || line.points.size() != static_cast<size_t>(pointCount_))
      continue;
    // The highest value is the smallest row among the columns that hold one.
    int best = -1;
    float row = 0;
    for (int i = 0; i < pointCount_; ++i) {
      const FreehandPoint& pt = line.points[static_cast<size_t>(i)];
      if ((pt.flags & kPointNoValue) != 0 || (pt.flags & kPointValued) == 0) continue;
      if (best < 0 || pt.row < row) best = i, row = pt.row;
    }
    if (best < 0) continue;
    const int px = p.left + best, py = static_cast<int>(row);
    if (py < p.top || py >= p.bottom) continue;
    const int half = std::max(1, static_cast<int>(std::lround(3.5 * line.markerSize)));
    const int tip = py - line.markerLift;
    const POINT corners[3] = {{px - half, tip - half - 1}, {px + half, tip - half - 1}, {px, tip}};
    CBrush fill(line.colour);
    CPen edge(PS_SOLID, 1, line.colour);
    CBrush* oldBrush = dc.SelectObject(&fill);
    CPen* oldPen = dc.SelectObject(&edge);
    dc.Polygon(corners, 3);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    line.markerAt = POINT{px, py};
  }
}
