// The curve window's paint of its per-column curves: background, grids
// with labels, markers, legend and help text, the curves, the zoom band,
// all into an off-screen bitmap copied once; the position line XOR-drawn
// on the screen.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effectui/curves/hv_freehand.h"
#include "platform/ui/gdi/cdc_window.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"

namespace {

// Clips the segment to the rectangle's inside (left/top inclusive,
// right/bottom exclusive); false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, const RECT& r) {
  // The segment is start + t * (dx, dy) with t from 0 to 1. A side with negative p is being
  // entered and raises t0; one with positive p is being left and lowers t1. From (0,5) to (10,5)
  // in a rectangle with left 2 and right 8: t0 = -2/-10 = 0.2, t1 = 7/10 = 0.7, so x runs from 2
  // to 7.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - r.left, r.right - 1 - x0, y0 - r.top, r.bottom - 1 - y0};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side: there is no crossing to divide for, and q alone tells whether the
    // segment lies outside.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both ends are computed before the references are overwritten, because the formulas read x0 and
  // y0.
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy, bx = x0 + t1 * dx, by = y0 + t1 * dy;
  x0 = ax, y0 = ay, x1 = bx, y1 = by;
  return true;
}

}  // namespace

bool HV_Freehand::SetMarker(int index, bool on, double value, COLORREF colour) {
  if (index < 0 || index >= 5) return false;
  // The value is in x axis units and is stored unchecked; DrawColumnMarkers passes over it while
  // it lies outside the visible range.
  markers_[index] = Marker{on, value, colour};
  RedrawAll();
  return true;
}

// Stores the settings without asking for a repaint, unlike SetAxisGridLines. One colour pair
// serves both lines and labels here; SetAxisScaleEx takes them apart.
void HV_Freehand::SetAxisAutoScale(int axis, int minDivisions, int maxDivisions, COLORREF scale, COLORREF zero,
                                   int flags) {
  if (axis != 0 && axis != 1) return;
  FreehandAxis& a = axes_[axis];
  a.autoStep = true;
  a.step = 1.0f;
  a.minDivisions = minDivisions;
  a.maxDivisions = maxDivisions;
  a.scale = a.grid = scale;
  a.scale0 = a.grid0 = zero;
  a.flags = flags;
}

void HV_Freehand::SetAxisScale(int axis, double step, COLORREF scale, COLORREF zero, int flags) {
  if (axis != 0 && axis != 1) return;
  FreehandAxis& a = axes_[axis];
  a.autoStep = false;
  a.step = static_cast<float>(step);
  a.scale = a.grid = scale;
  a.scale0 = a.grid0 = zero;
  a.flags = flags;
}

void HV_Freehand::SetAxisScaleEx(int axis, double step, COLORREF grid, COLORREF grid0, COLORREF scale,
                                 COLORREF scale0, int flags) {
  if (axis != 0 && axis != 1) return;
  FreehandAxis& a = axes_[axis];
  a.autoStep = false;
  a.step = static_cast<float>(step);
  a.grid = grid, a.grid0 = grid0, a.scale = scale, a.scale0 = scale0;
  a.flags = flags;
}

void HV_Freehand::SetAxisGridLines(int axis, bool on) {
  if (axis == 0 || axis == 1) axes_[axis].gridLines = on;
  RedrawAll();
}

// The y labels stand in strips that belong to axis 0, so DrawColumnGrid reads their placement from
// axis 0 and not from axis 1. Horizontal 0 is left, 1 centred, other values right; vertical 0
// hangs the label below its line, 1 centres it, other values put it above.
void HV_Freehand::SetAxisNumberFormat(int axis, const char* format, int horizontal, int vertical, int margin) {
  if (axis != 0 && axis != 1) return;
  FreehandAxis& a = axes_[axis];
  a.format = format ? format : "";
  a.labelHorizontal = horizontal;
  a.labelVertical = vertical;
  a.labelMargin = margin;
}

void HV_Freehand::PaintColumns(HDC hdc) {
  CDC screen;
  // The context belongs to the caller, so it is detached again at the end, before `screen` is
  // destroyed.
  screen.Attach(hdc);
  RECT c{};
  GetClientRect(&c);
  const int w = c.right - c.left, h = c.bottom - c.top;
  if (w > 0 && h > 0) {
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, w, h);
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    // The picture (the owner's background under the window) fills the
    // client whatever its own size.
    if (background_.HasBitmap())
      background_.DrawStretched(&memory, c.left, c.top, w, h, 0, 0, background_.GetWidth(), background_.GetHeight());
    else
      memory.FillSolidRect(&c, backgroundColour_);
    axes_[0].UpdateLogMapping(PlotWidth());
    // Cleared here because DrawColumnGrid is skipped when both steps are 0 without automatic
    // steps; DrawColumnScales would otherwise number lines of an earlier paint.
    drawnGrid_[0].clear();
    drawnGrid_[1].clear();
    // While the enlarged editor is open the window shows only its background.
    if (active_) {
      if (axes_[0].step != 0 || axes_[1].step != 0 || axes_[0].autoStep || axes_[1].autoStep)
        DrawColumnGrid(memory);
      // The project's ruler stands in the top strip with x flag 0x20.
      (void)DrawRulerStrip(memory.GetSafeHdc());
      // Captions and in-plot numbers lie under the curves.
      DrawColumnScales(memory);
      // Later calls paint over earlier ones: the curves cover markers, legend and status text, and
      // the peak markers come on top of the curves.
      DrawColumnMarkers(memory);
      DrawColumnLegend(memory);
      DrawStatusText(memory);
      DrawColumnCurves(memory);
      DrawColumnPeakMarkers(memory);
    }
    if (editing_ && editMode_ == kModeZoom && bandStart_.x >= 0) {
      const RECT b = BandRect();
      // FrameRect leaves out the right and bottom coordinates, hence the extra pixel.
      RECT frame{b.left, b.top, b.right + 1, b.bottom + 1};
      CBrush hatch(HS_DIAGCROSS, RGB(255, 255, 255));
      memory.FrameRect(&frame, &hatch);
    }
    screen.BitBlt(0, 0, w, h, &memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory context before both are destroyed, since GDI does not
    // delete a selected bitmap.
    memory.SelectObject(oldBitmap);
  }
  screen.Detach();
}

void HV_Freehand::DrawColumnGrid(CDC& dc) {
  if (scaleFont_.GetSafeHandle() == nullptr) scaleFont_.CreatePointFont(70, "Arial", &dc);
  CFont* oldFont = dc.SelectObject(&scaleFont_);
  dc.SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc.GetTextColor();
  const FreehandAxis& x = axes_[0];
  const FreehandAxis& y = axes_[1];
  const RECT& p = plot_;
  // x: lines across the plot, labels centred in the bottom (or top) strip.
  drawnGrid_[0] = FreehandXGrid(x, lastCount_, p, 440.0);
  const RECT& bottom = y.strips[0].rect;
  const RECT& top = y.strips[1].rect;
  const bool labelsX = y.strips[0].size >= 1 || y.strips[1].size >= 1;
  for (const FreehandGridLine& l : drawnGrid_[0]) {
    CPen pen(PS_SOLID, 1, l.zero ? x.grid0 : x.grid);
    CPen* old = dc.SelectObject(&pen);
    if (x.gridLines) {
      dc.MoveTo(l.pixel, p.top);
      // LineTo leaves out its end point, so this draws down to row p.bottom, the row
      // LayOutFreehand keeps free before the bottom strip.
      dc.LineTo(l.pixel, p.bottom + 1);
    }
    dc.SelectObject(old);
    if (!labelsX || !l.labelled || l.label.empty()) continue;
    const CSize size = dc.GetTextExtent(l.label.c_str(), static_cast<int>(l.label.size()));
    const int left = l.pixel - size.cx / 2;
    const RECT& strip = y.strips[0].size >= 1 ? bottom : top;
    const int rightEdge = (y.strips[0].size >= 1 ? bottom : top).right;
    // A label that would stick out of the strip is dropped whole. When both strips exist the
    // bottom one takes the labels.
    if (left < strip.left || left + size.cx >= rightEdge) continue;
    dc.SetTextColor(l.zero ? x.scale0 : x.scale);
    const int ty = y.strips[0].size >= 1 ? bottom.bottom - 1 - size.cy : top.top + 1;
    dc.TextOut(left, ty, l.label.c_str(), static_cast<int>(l.label.size()));
  }
  // y: lines across the plot, labels in the left (or right) strip.
  drawnGrid_[1] = FreehandYGrid(y, p);
  gridList_.Clear();
  const RECT& leftStrip = x.strips[0].rect;
  const RECT& rightStrip = x.strips[1].rect;
  const bool labelsY = x.strips[0].size >= 1 || x.strips[1].size >= 1;
  for (const FreehandGridLine& l : drawnGrid_[1]) {
    // Recorded whether or not the lines are drawn, so Nearest finds a row even with gridLines off.
    gridList_.Push(l.pixel, static_cast<float>(l.value));
    CPen pen(PS_SOLID, 1, l.zero ? y.grid0 : y.grid);
    CPen* old = dc.SelectObject(&pen);
    if (y.gridLines) {
      dc.MoveTo(p.left, l.pixel);
      dc.LineTo(p.right + 1, l.pixel);
    }
    dc.SelectObject(old);
    if (!labelsY || l.label.empty()) continue;
    const RECT& strip = x.strips[0].size >= 1 ? leftStrip : rightStrip;
    const CSize size = dc.GetTextExtent(l.label.c_str(), static_cast<int>(l.label.size()));
    int ty = x.labelVertical == 0 ? l.pixel : x.labelVertical == 1 ? l.pixel - size.cy / 2 : l.pixel - size.cy;
    if (ty < strip.top || ty + size.cy >= strip.bottom) continue;
    int tx = x.labelHorizontal == 0   ? strip.left + x.labelMargin
             : x.labelHorizontal == 1 ? (strip.left + strip.right - size.cx) / 2 - 1
                                      : strip.right - x.labelMargin - size.cx;
    dc.SetTextColor(l.zero ? y.scale0 : y.scale);
    dc.TextOut(tx, ty, l.label.c_str(), static_cast<int>(l.label.size()));
  }
  // The plot's edges beside the strips.
  if (x.strips[0].size > 0) {
    RECT e{p.left, p.top, p.left + 1, p.bottom};
    dc.FillSolidRect(&e, x.lo == 0 ? x.grid0 : x.grid);
  }
  if (x.strips[1].size > 0) {
    RECT e{p.right, p.top, p.right + 1, p.bottom};
    // When the axis ends at 0 the edge is itself the zero line and takes its colour.
    dc.FillSolidRect(&e, x.hi == 0 ? x.grid0 : x.grid);
  }
  dc.SetTextColor(oldText);
  dc.SelectObject(oldFont);
}

void HV_Freehand::DrawColumnCurves(CDC& dc) {
  const int n = pointCount_;
  if (n <= 0) return;
  RECT clip = plot_;
  // ClipSegment also treats right and bottom as exclusive, so with plot_.right at 100 the last
  // column reached is 98.
  clip.right -= 1;
  clip.bottom -= 1;
  // Runs from the last curve to the first, so curve 0 ends up on top.
  for (int ci = std::min(curveCount_, kCurves) - 1; ci >= 0; --ci) {
    Line& line = curves_[ci];
    if (!line.loaded || line.points.size() != static_cast<size_t>(n) || !line.shown || (line.style & 0x0F) == 0)
      continue;
    const bool outline = (line.style & kStyleOutline) != 0;
    const bool dots = (line.style & kStyleDots) != 0;
    // Pass 0 lays the whole outline, pass 1 the curve over it; without an outline the loop starts
    // at pass 1.
    for (int pass = outline ? 0 : 1; pass < 2; ++pass) {
      const bool first = pass == 0;
      CPen pen(PS_SOLID, first ? line.outlineWidth : line.penWidth, first ? line.outlineColour : line.colour);
      CPen selection(PS_SOLID, first ? line.outlineWidth : line.penWidth,
                     first ? line.selectionOutlineColour : line.selectionColour);
      CPen* old = dc.SelectObject(&pen);
      // Unselected segments that join end to start go out as one polyline:
      // a line call per column costs far more.
      run_.clear();
      auto flush = [&] {
        if (run_.size() >= 2) dc.Polyline(run_.data(), static_cast<int>(run_.size()));
        run_.clear();
      };
      bool drawn = false;
      double ex = 0, ey = 0;
      for (int j = 1; j < n; ++j) {
        const int x = plot_.left + j;
        if (x > plot_.right - 1) break;
        const FreehandPoint& pj = line.points[static_cast<size_t>(j)];
        const FreehandPoint& pp = line.points[static_cast<size_t>(j - 1)];
        // After a drawn segment the next starts at its unclipped end. Otherwise it starts in
        // column x itself: a vertical step from the previous row, or a single point when the
        // previous column has no value.
        double x0, y0;
        if (drawn) {
          x0 = ex, y0 = ey;
        } else {
          x0 = x;
          y0 = (pp.flags & kPointNoValue) != 0 ? pj.row : pp.row;
        }
        double x1 = x, y1 = pj.row;
        // Kept before ClipSegment changes x1 and y1, so that the next segment starts from the
        // curve's real point and keeps its slope.
        ex = x1, ey = y1;
        if ((pj.flags & kPointNoValue) != 0 || !ClipSegment(x0, y0, x1, y1, clip)) {
          drawn = false;
          flush();
          continue;
        }
        drawn = true;
        if (dots) {
          dc.SetPixel(static_cast<int>(x0), static_cast<int>(y0), line.colour);
          continue;
        }
        const POINT from{static_cast<int>(x0), static_cast<int>(y0)}, to{static_cast<int>(x1), static_cast<int>(y1)};
        // A selected segment needs the other pen, so the pending run goes out first and the normal
        // pen is put back for the next run.
        if ((pj.flags & kPointSelected) != 0) {
          flush();
          dc.SelectObject(&selection);
          dc.MoveTo(from.x, from.y);
          dc.LineTo(to.x, to.y);
          dc.SelectObject(&pen);
          continue;
        }
        // The start differs from the run's end when clipping moved one of them; joining them would
        // draw a line the curve does not have.
        if (run_.empty() || run_.back().x != from.x || run_.back().y != from.y) {
          flush();
          run_.push_back(from);
        }
        // A line leaves out its end point; the next segment starts there.
        run_.push_back(to);
      }
      // The last run has no break after it to send it out.
      flush();
      dc.SelectObject(old);
    }
  }
}

void HV_Freehand::DrawColumnMarkers(CDC& dc) {
  const FreehandAxis& x = axes_[0];
  // Written as a negation so that NaN returns too; the width is divided by below.
  if (!(x.Width() > 0)) return;
  for (const Marker& m : markers_) {
    if (!m.on || m.value < x.lo || m.value > x.hi) continue;
    CPen pen(PS_SOLID, 1, m.colour);
    CPen* old = dc.SelectObject(&pen);
    // Adding 0.5 before the cut rounds to the nearest column. With lo 0, width 10, 200 points and
    // the plot at 30, value 2.5 gives 50 + 30 + 0.5, column 80.
    const int column = static_cast<int>((m.value - x.lo) * pointCount_ / x.Width() + plot_.left + 0.5);
    dc.MoveTo(column, plot_.top);
    dc.LineTo(column, plot_.bottom);
    dc.SelectObject(old);
  }
}

CFont* HV_Freehand::LegendFont(CDC& dc) {
  // The plot height in pixels is taken as tenths of a point, held between 7 and 8.5 points: height
  // 60 gives 70, height 200 gives 85. The font is rebuilt just when this number changes.
  const int tenths = std::clamp(PlotHeight(), 70, 85);
  if (legendFont_.GetSafeHandle() == nullptr || legendFontSize_ != tenths) {
    if (legendFont_.GetSafeHandle() != nullptr) legendFont_.DeleteObject();
    legendFont_.CreatePointFont(tenths, "Arial", &dc);
    legendFontSize_ = tenths;
  }
  return &legendFont_;
}

// Flag 2 makes at.x the block's right edge, flag 8 makes at.y its lower limit; without them `at`
// is the top left corner. The caller's font, colours and mode are restored at the end.
void HV_Freehand::DrawTextBlock(CDC& dc, const std::string& text, POINT at, int flags, COLORREF colour, int mode,
                                COLORREF back) {
  CFont* oldFont = dc.SelectObject(LegendFont(dc));
  const int oldMode = dc.SetBkMode(mode);
  const COLORREF oldBack = mode == OPAQUE ? dc.SetBkColor(back) : dc.GetBkColor();
  const COLORREF oldText = dc.SetTextColor(colour);
  std::vector<std::string> lines;
  for (size_t from = 0;;) {
    const size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  int width = 0, height = 0;
  for (const std::string& l : lines) {
    const CSize size = dc.GetTextExtent(l.c_str(), static_cast<int>(l.size()));
    width = std::max(width, static_cast<int>(size.cx));
    height = std::max(height, static_cast<int>(size.cy));
  }
  // Text made of empty lines measures 0 high; a digit's height stands in.
  if (height == 0) height = dc.GetTextExtent("8", 1).cy;
  const int x = (flags & 2) != 0 ? at.x - width : at.x;
  int y = (flags & 8) != 0 ? at.y - static_cast<int>(lines.size()) * height : at.y;
  const int top = y;
  for (const std::string& l : lines) {
    dc.TextOut(x, y, l.c_str(), static_cast<int>(l.size()));
    // Lines overlap by one pixel, while flag 8 reserves full heights. Three lines of 12 above 100
    // start at 64, 75 and 86, so the last ends at 98.
    y += height - 1;
  }
  // A stroke repaints at once; the text's place is painted again with it.
  if (editing_ && GetSafeHwnd()) {
    RECT r{x, top, x + width, y + 1};
    InvalidateRect(&r, FALSE);
  }
  dc.SetTextColor(oldText);
  if (mode == OPAQUE) dc.SetBkColor(oldBack);
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
}

void HV_Freehand::DrawColumnLegend(CDC& dc) {
  CFont* oldFont = dc.SelectObject(LegendFont(dc));
  dc.SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc.GetTextColor();
  int x = plot_.left + 2, y = plot_.top;
  for (int c = 0; c < curveCount_; ++c) {
    const Line& line = curves_[c];
    const std::string& text = longLegend_ ? line.longLegend : line.shortLegend;
    if (text.empty()) continue;
    // Two thirds of each colour channel darkens the text against its curve: 240 becomes 160.
    dc.SetTextColor(RGB(GetRValue(line.colour) * 2 / 3, GetGValue(line.colour) * 2 / 3, GetBValue(line.colour) * 2 / 3));
    const CSize size = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()));
    dc.TextOut(x, y, text.c_str(), static_cast<int>(text.size()));
    if (longLegend_)
      y += size.cy - 1;
    else
      x += size.cx + 2;
  }
  dc.SetTextColor(oldText);
  dc.SelectObject(oldFont);
  if (!helpText_.empty())
    DrawTextBlock(dc, helpText_, POINT{plot_.left + 2, plot_.bottom + 1}, 1 | 8, helpColour_, TRANSPARENT, 0);
}

// XOR with white inverts the pixels under the line, so drawing the same column again restores
// them.
void HV_Freehand::XorLine(CDC& dc, int column) {
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* old = dc.SelectObject(&pen);
  const int mode = dc.SetROP2(R2_XORPEN);
  dc.MoveTo(column, plot_.top);
  dc.LineTo(column, plot_.bottom - 1);
  dc.SetROP2(mode);
  dc.SelectObject(old);
  ++positionDraws_;
}

void HV_Freehand::DrawPositionLine(double value, CDC* given) {
  if (editing_) return;
  const FreehandAxis& x = axes_[0];
  if (!(x.lo < value && value < x.hi)) {
    ErasePositionLine(true);
    return;
  }
  const int column = static_cast<int>((value - x.lo) * pointCount_ / x.Width() + plot_.left + 0.5);
  // Drawing the same column again would wipe the line out.
  if (column == positionColumn_) return;
  if (!GetSafeHwnd() && given == nullptr) return;
  CClientDC own(this);
  CDC& dc = given ? *given : own;
  // The old line goes first, which keeps at most one on the screen.
  if (positionColumn_ >= 0) XorLine(dc, positionColumn_);
  XorLine(dc, column);
  positionColumn_ = column;
}

// With `draw` false the column is just forgotten. That suits a screen where the line has already
// been painted over, as another XOR would make it appear.
void HV_Freehand::ErasePositionLine(bool draw) {
  if (positionColumn_ < 0) return;
  if (draw && GetSafeHwnd()) {
    CClientDC dc(this);
    XorLine(dc, positionColumn_);
  }
  positionColumn_ = -1;
}

void HV_Freehand::DrawStatusText(CDC& dc) {
  if (!statusMode_ || statusText_.empty()) return;
  if (editing_) {
    // An edit hides the status text.
    statusText_.clear();
    // The text is emptied before this call, so the repaint it asks for returns at the first test
    // instead of asking again.
    RedrawAll();
    return;
  }
  if (GetSafeHwnd()) KillTimer(kStatusShownTimer);
  DrawTextBlock(dc, statusText_, POINT{plot_.left, plot_.bottom}, 1 | 8, axes_[1].grid, OPAQUE, backgroundColour_);
  statusShown_ = true;
  // Stopped above and started again here, so the 500 ms count from the latest paint of the text.
  if (GetSafeHwnd()) SetTimer(kStatusShownTimer, 500);
}
