/*
 * Draws transfer curves, output level over input level in dB from -80 to 0, straight into a
 * dialog's client area, and marks a level as an amplitude band in a project's range. The Locate
 * functions come first: they turn placeholder controls into coordinates and destroy those
 * controls. The draw functions take that place, get a few corner points from the settings or a
 * table, let FinishCurvePoints fill the pixel columns between them, and copy an off-screen picture
 * to the window. No state is kept here between calls, so the caller holds the place and the
 * settings and draws again after the area is repainted.
 */
#include "effectui/dynamics/transfer_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effectui/dynamics/dynamics_values.h"
#include "engine/core/records.h"
#include "engine/import/sampledata.h"
#include "engine/output/play_range.h"
#include "engine/project/projects.h"
#include "platform/ui/gdi/gdi.h"
#include "engine/project/ranges.h"

namespace {

// Ids of the placeholder controls. They resolve only until LocateGraphAndMeters has destroyed the
// controls.
constexpr int kGraphId = 508, kLevelMeterId = 2417, kReductionMeterId = 1037;

struct Look {
  COLORREF margin, background, grid, curve, fill, text;
  int curveWidth;
  BYTE strips;  // alpha of the fill strips
};
constexpr Look kDynamicsLook{RGB(6, 7, 12), RGB(21, 29, 50), RGB(67, 91, 137), RGB(255, 11, 11), RGB(255, 12, 11),
                             RGB(166, 186, 221), 2, 90};
constexpr Look kDistortionLook{RGB(6, 7, 12), RGB(21, 29, 50), RGB(68, 90, 137), RGB(255, 2, 4), RGB(255, 2, 4),
                               RGB(164, 187, 219), 1, 70};

// Client rectangle of a control, converted corner by corner from screen coordinates. A missing
// control gives all zeros, an empty place for which DrawDynamicsCurve draws nothing.
RECT ItemRect(HWND dialog, int id) {
  RECT r{0, 0, 0, 0};
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return r;
  GetWindowRect(item, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void Text(HDC dc, int x, int y, const char* text) { TextOut(dc, x, y, text, static_cast<int>(std::strlen(text))); }

// Moves curve points into the coordinates of a picture whose top left corner lies at (ox, oy) in
// the dialog; 0, 0 keeps client coordinates. Heights are rounded only here, so the interpolation
// before it works on exact values.
std::vector<POINT> Polyline(const std::vector<CurvePoint>& points, int ox, int oy) {
  std::vector<POINT> out;
  out.reserve(points.size());
  for (const CurvePoint& p : points) out.push_back(POINT{p.x - ox, static_cast<LONG>(std::lround(p.y)) - oy});
  return out;
}

// The fill under the curve: one-pixel strips down to `bottom` in the fill
// colour, blended into the picture so the grid shows through.
void FillUnder(HDC dc, const std::vector<POINT>& points, int left, int top, int right, int bottom, const Look& look) {
  // Both edges belong to the area, hence the + 1.
  const int w = right - left + 1, h = bottom - top + 1;
  if (w <= 0 || h <= 0 || points.empty()) return;
  HDC strips = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ oldBitmap = SelectObject(strips, bitmap);
  BitBlt(strips, 0, 0, w, h, dc, left, top, SRCCOPY);
  HPEN pen = CreatePen(PS_SOLID, 1, look.fill);
  HGDIOBJ oldPen = SelectObject(strips, pen);
  // The strips are drawn solid into the copy, so two points in the same column, as at a gate's
  // edge, merely overdraw each other.
  for (const POINT& p : points) {
    if (p.x < left || p.x > right) continue;
    // LineTo leaves out its end point, so ending at h still paints the last row, h - 1. A curve
    // above the plot is cut at its top.
    Line(strips, p.x - left, std::max<int>(p.y, top) - top, p.x - left, h);
  }
  // A GDI object must be out of every device context before it is deleted, so the old pen goes
  // back first.
  SelectObject(strips, oldPen);
  DeleteObject(pen);
  BLENDFUNCTION blend;
  blend.SourceConstantAlpha = look.strips;
  AlphaBlend(dc, left, top, w, h, strips, 0, 0, w, h, blend);
  SelectObject(strips, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(strips);
}

// Can work only once per dialog window: it destroys the controls it measures, so a second call
// would find none and overwrite the settings' meters with places computed from empty rectangles.
// Without settings only the graph's place is taken, yet the meter placeholders are destroyed as
// well.
TransferGraphPlace LocateGraphAndMeters(HWND dialog, DynamicsSettings* settings, bool reductionMeter) {
  const RECT g = ItemRect(dialog, kGraphId);
  TransferGraphPlace place;
  place.left = static_cast<int16_t>(g.left);
  place.top = static_cast<int16_t>(g.top - 3);
  place.right = static_cast<int16_t>(g.right);
  place.bottom = static_cast<int16_t>(g.bottom);
  if (settings != nullptr) {
    const RECT m = ItemRect(dialog, kLevelMeterId);
    settings->input = DynamicsMeter{static_cast<int>(m.left - 1), static_cast<int>(m.bottom), -100.0f, 10, 200};
    // Both level meters share one placeholder; the output stands 36 pixels to the right of the
    // input.
    settings->output = DynamicsMeter{static_cast<int>(m.left + 35), static_cast<int>(m.bottom), -100.0f, 10, 200};
    if (reductionMeter) {
      const RECT r = ItemRect(dialog, kReductionMeterId);
      settings->reduction = DynamicsMeter{static_cast<int>(r.left - 5), static_cast<int>(r.bottom), -100.0f, 10, 150};
    }
  }
  // The placeholders only give places: the graph and the meters are drawn
  // into the dialog there, and a child window, even a hidden one, would
  // keep that drawing out.
  for (int id : {kGraphId, kLevelMeterId, kReductionMeterId})
    if (HWND item = GetDlgItem(dialog, id)) DestroyWindow(item);
  return place;
}

}  // namespace

TransferGraphPlace LocateDynamicsGraph(HWND dialog, DynamicsSettings* settings) {
  return LocateGraphAndMeters(dialog, settings, true);
}

TransferGraphPlace LocateDistortionGraph(HWND dialog, DynamicsSettings* settings) {
  return LocateGraphAndMeters(dialog, settings, false);
}

// The longer side wins, so a place of 200 by 180 becomes 200 by 200 and reaches below the control.
// DynamicsCurvePoints needs the square because it uses one pixel-per-dB scale for both axes.
RECT DynamicsGraphSquare(const TransferGraphPlace& place) {
  const int d = std::max(place.right - place.left, place.bottom - place.top);
  return RECT{place.left, place.top, place.left + d, place.top + d};
}

// Returns only the corners of the curve, in client coordinates and not necessarily sorted by x;
// FinishCurvePoints must run before drawing. Input grows from L to R, output from B up to T. An
// unlisted mode gives no points.
std::vector<CurvePoint> DynamicsCurvePoints(const DynamicsSettings& s, const RECT& square) {
  const int L = square.left, T = square.top, R = square.right, B = square.bottom;
  // Pixels per 20 dB, as the square spans 80 dB. With a side of 200, q is 50; a ratio of 10 gives
  // r = 50, a threshold of -20 gives t = 50 and a gate of -60 gives g = 50.
  const int q = (R - L) / 4;
  // Keeps the logarithm defined for a ratio of zero or below.
  const double ratio = std::max(1e-6, static_cast<double>(s.ratio));
  const int r = static_cast<int>(std::log10(ratio) * q);
  const int t = static_cast<int>(-q * s.threshold * 0.05);
  const int g = (s.gate + 80) * q / 20;
  // A gate at -80 sits on the left edge and counts as off.
  const bool gate = s.gate >= -79;
  std::vector<CurvePoint> p;
  auto add = [&p](int x, double y) { p.push_back(CurvePoint{x, y}); };
  // Below the gate the output lies on the floor. The caller then adds a second point at L + g,
  // which makes the vertical edge.
  auto gateStart = [&] {
    add(L, B);
    add(L + g, B);
  };
  switch (s.mode) {
    case 1:
      if (!gate) {
        // Raised by r until the output reaches the threshold, then straight to 0 dB. With the
        // numbers above: (L, B - 50), (R - 100, T + 50), (R, T).
        add(L, B - r), add(R - r - t, T + t), add(R, T);
      } else {
        gateStart();
        const int y = std::max(B - r - g, T);
        add(L + g, y);
        // The knee is left out when the gate opens at or beyond it; otherwise the line would run
        // back to a point left of the gate. Modes 7, 2 and 3 test the same.
        if (T + t < y) add(R - r - t, T + t);
        add(R, T);
      }
      break;
    case 7: {
      // Height at full input: a ratio of 1 gives T, the plain diagonal, and a ratio of 10 gives
      // 0.76 of the way down to the threshold.
      const double end = T + 0.76 * std::log10(ratio) * t;
      if (!gate) {
        add(L, B), add(R - t, T + t), add(R, end);
      } else {
        gateStart();
        const int y = std::max(B - g, T + t);
        add(L + g, y);
        if (T + t < y) add(R - t, T + t);
        add(R, end);
      }
      break;
    }
    case 2:
      // Lowered by r below the threshold. When r >= g, the lowered line leaves the floor at or
      // right of the gate, so the gate changes nothing.
      if (!gate || r >= g) {
        add(L + r, B), add(R - t, T + t + r), add(R, T);
      } else {
        gateStart();
        const int y = std::clamp(B - g + r, T, B);
        add(L + g, y);
        if (T + t + r < y) add(R - t, T + t + r);
        add(R, T);
      }
      break;
    case 3:
      if (!gate) {
        add(L, B), add(R - t, T + t), add(R, T + t);
      } else {
        gateStart();
        const int y = std::max(B - g, T + t);
        add(L + g, y);
        if (T + t < y) add(R - t, T + t);
        add(R, T + t);
      }
      break;
    case 5:
      if (!gate) {
        // Raised by t, so an input at the threshold already reaches 0 dB and everything above
        // stays there.
        add(L, B - t), add(R - t, T), add(R, T);
      } else {
        gateStart();
        add(L + g, std::max(B - t - g, T)), add(R - t, T), add(R, T);
      }
      break;
    case 4:
      if (!gate) {
        add(L, B), add(R, T);
      } else {
        gateStart();
        add(L + g, B - g), add(R, T);
      }
      break;
    default:
      break;
  }
  return p;
}

// A plot of 200 by 200 pixels for 80 dB: 0.4 dB per column, 2.5 pixels per dB. The table, indexed
// by input amplitude, must hold 32768 entries; null gives the straight diagonal.
std::vector<CurvePoint> DistortionCurvePoints(const int16_t* table, int left, int top) {
  std::vector<CurvePoint> p;
  p.push_back(CurvePoint{left, static_cast<double>(top + 200)});
  if (table == nullptr) {
    p.push_back(CurvePoint{left + 200, static_cast<double>(top)});
    return p;
  }
  for (int k = 0; k < 200; ++k) {
    const double d = -0.4 * (200 - k);
    // Column 150 stands for -20 dB and reads entry 3276.
    const int index = std::clamp(static_cast<int>(std::pow(10.0, d / 20.0) * 32768.0), 0, 32767);
    const double entry = table[index];
    // Zero and negative entries have no logarithm and go to the floor of -80 dB.
    const double o = entry > 0 ? std::max(-80.0, 20.0 * std::log10(entry / 32768.0)) : -80.0;
    p.push_back(CurvePoint{left + k, top - 2.5 * o});
  }
  return p;
}

void FinishCurvePoints(std::vector<CurvePoint>* points) {
  // The sort must be stable: a gate's edge has two points with equal x, and swapping them would
  // turn the step upside down.
  std::stable_sort(points->begin(), points->end(), [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
  std::vector<CurvePoint> out;
  for (size_t i = 0; i < points->size(); ++i) {
    const CurvePoint& a = (*points)[i];
    out.push_back(a);
    if (i + 1 == points->size()) break;
    const CurvePoint& b = (*points)[i + 1];
    // Fills only the columns strictly between two points. With equal x the loop does not run, so
    // the division never sees zero.
    for (int x = a.x + 1; x < b.x; ++x) out.push_back(CurvePoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)});
  }
  *points = std::move(out);
}

void DrawDynamicsCurve(HWND dialog, const TransferGraphPlace& place, const DynamicsSettings& s) {
  if (dialog == nullptr || place.right <= place.left) return;
  const RECT sq = DynamicsGraphSquare(place);
  const int d = sq.right - sq.left, cell = d / 8;
  const int ox = sq.left - 20, oy = sq.top - 20;
  const int w = d + 21, h = d + 21;
  HDC window = GetDC(dialog);
  HDC dc = CreateCompatibleDC(window);
  // Made from the window's context, because a fresh memory context holds a monochrome bitmap and
  // would yield another one.
  HBITMAP bitmap = CreateCompatibleBitmap(window, w, h);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  const Look& look = kDynamicsLook;
  HBRUSH margin = CreateSolidBrush(look.margin), background = CreateSolidBrush(look.background);
  const RECT all{0, 0, w, h};
  FillRect(dc, &all, margin);
  const RECT plot{20, 20, 20 + d, 20 + d};
  FillRect(dc, &plot, background);
  HPEN grid = CreatePen(PS_SOLID, 1, look.grid);
  HGDIOBJ oldPen = SelectObject(dc, grid);
  HFONT font = CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  // Angles are in tenths of a degree: 900 turns the text upright, reading from bottom to top.
  HFONT turned = CreateFont(11, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, look.text);
  for (int i = 0; i <= 9; ++i) {
    const int n = -10 * i;
    if (20 + i * cell <= 20 + d) {
      Line(dc, 20, 20 + i * cell, 20 + d, 20 + i * cell);
      Line(dc, 20 + i * cell, 20, 20 + i * cell, 20 + d);
    }
    // Labels stop at -60, which leaves the lower left corner to "Output".
    if (n >= -69) {
      char label[8];
      std::snprintf(label, sizeof label, "%3d", n);
      Text(dc, 0, 20 + i * cell - 5, label);
      Text(dc, 20 + d - i * cell - 12, 2, label);
    }
  }
  Text(dc, 0, 2, "dB   Input");
  SelectObject(dc, turned);
  Text(dc, 0, 20 + d, "Output");
  SelectObject(dc, font);
  Line(dc, 20, 20 + d, 20 + d, 20);
  std::vector<CurvePoint> points = DynamicsCurvePoints(s, sq);
  FinishCurvePoints(&points);
  const std::vector<POINT> line = Polyline(points, ox, oy);
  FillUnder(dc, line, 20, 20, 20 + d, 20 + d, look);
  HPEN curve = CreatePen(PS_SOLID, look.curveWidth, look.curve);
  SelectObject(dc, curve);
  // An unlisted mode leaves the line empty, and only the grid and diagonal appear.
  if (!line.empty()) ::Polyline(dc, line.data(), static_cast<int>(line.size()));
  BitBlt(window, ox, oy, w, h, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(curve);
  DeleteObject(grid);
  DeleteObject(font);
  DeleteObject(turned);
  DeleteObject(margin);
  DeleteObject(background);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(dialog, window);
}

// The size is fixed; only the place's left and top count. The margins of 28 and 29 pixels hold the
// labels.
void DrawDistortionCurve(HWND dialog, const TransferGraphPlace& place, const int16_t* table) {
  if (dialog == nullptr) return;
  const int left = place.left + 28, top = place.top + 29, right = left + 200, bottom = top + 200;
  const int ox = left - 28, oy = top - 29;
  const int w = right + 17 - ox, h = bottom + 17 - oy;
  const Look& look = kDistortionLook;
  HDC window = GetDC(dialog);
  HDC dc = CreateCompatibleDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(window, w, h);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HBRUSH margin = CreateSolidBrush(look.margin), background = CreateSolidBrush(look.background);
  const RECT all{0, 0, w, h};
  FillRect(dc, &all, margin);
  const RECT plot{left - ox, top - oy, right - ox, bottom - oy};
  FillRect(dc, &plot, background);
  HPEN grid = CreatePen(PS_SOLID, 1, look.grid);
  HGDIOBJ oldPen = SelectObject(dc, grid);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, look.text);
  for (int n = 0; n <= 4; ++n) {
    Line(dc, left - 2 - ox, top + 50 * n - oy, right - ox, top + 50 * n - oy);
    Line(dc, left + 50 * n - ox, top - 2 - oy, left + 50 * n - ox, bottom - oy);
    char label[8];
    std::snprintf(label, sizeof label, "%3d", -20 * n);
    Text(dc, left - 20 - ox, top + 50 * n - 5 - oy, label);
    Text(dc, right - 50 * n - 10 - ox, top - 20 - oy, label);
  }
  Line(dc, left - ox, bottom - oy, right - ox, top - oy);
  std::vector<CurvePoint> points = DistortionCurvePoints(table, left, top);
  FinishCurvePoints(&points);
  FillUnder(dc, Polyline(points, ox, oy), left - ox, top - oy, right - ox, bottom - oy, look);
  // The picture has to be copied before the curve, which is drawn directly on the window in client
  // coordinates and would otherwise be covered.
  BitBlt(window, ox, oy, w, h, dc, 0, 0, SRCCOPY);
  HPEN curve = CreatePen(PS_SOLID, look.curveWidth, look.curve);
  HGDIOBJ oldWindowPen = SelectObject(window, curve);
  const std::vector<POINT> line = Polyline(points, 0, 0);
  ::Polyline(window, line.data(), static_cast<int>(line.size()));
  SelectObject(window, oldWindowPen);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(curve);
  DeleteObject(grid);
  DeleteObject(margin);
  DeleteObject(background);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(dialog, window);
}

// Turns the level into a band symmetric around zero: -6 dB with an si_MaxValue of 32767 gives
// 16422 and -16422. Without a project or its first sample nothing changes.
void ShowDeclipLevelBand(rx::ProjektInfo* project, double levelDb) {
  if (project == nullptr) return;
  rx::SampleInfo* sample = rx::GetProjektSample(project, 0);
  if (sample == nullptr) return;
  const double a = std::pow(10.0, levelDb / 20.0) * sample->si_MaxValue;
  // A level far above full scale still gives a band the range can hold.
  const auto amplitude = static_cast<int32_t>(std::clamp(a, -2147483647.0, 2147483647.0));
  // Works on a copy of the current range, so its other fields stay as they were.
  rx::RangeInfo range = project->pi_RangeInfo;
  range.ri_Top = amplitude;
  // The clamp is symmetric, so this negation cannot overflow.
  range.ri_Bottom = -amplitude;
  rx::ApplyRangeSelection(project, range, 1);
  rx::PushRangeHistory(project);
}

void ShowLevelInRange(rx::ProjektInfo* project, int levelDb) {
  // The order matters: pi_Kind is read only once the pointer has passed the null and validity
  // checks.
  if (project == nullptr || !rx::IsValidPhysicalPI(project) || project->pi_Kind != rx::kProjektWave) return;
  ShowDeclipLevelBand(project, levelDb);
}
