/*
 * Turns a section of the timeline into ruler ticks, labels and grid lines. DrawTimeRuler works out
 * how far left and right labels may reach and hands over to DrawRulerTicksAndGrid, which measures
 * a label, converts its width to samples and has FindRulerStep choose the spacing. That search
 * refills one shared table through BuildRulerScale each time, so an index is good only until the
 * next search or build. Tick flags split the output: non-zero gives ticks and labels, zero gives
 * grid lines.
 */
#include "shell/view/ruler_scale.h"

#include "shell/view/view_skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/project/view_snap.h"
#include "engine/project/viewmap.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "engine/core/time_units.h"
#include "shell/services/track_cursor.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

RulerScaleEntry g_table[kRulerScaleEntries];

// Appends rows in call order and drops those beyond the table's end. Callers must add steps in
// ascending order, because FindRulerStep takes the first one that is long enough.
struct Filler {
  int n = 0;
  void Add(double step, double shortDivisor) {
    if (n < kRulerScaleEntries) g_table[n++] = {step, 1.0, shortDivisor};
  }
};

constexpr COLORREF kRulerColour = 0xEBEBEB;
constexpr COLORREF kGridColour = 0xC0C0C0;

}  // namespace

// Hands out the live array: the pointer stays valid, but the next build overwrites what it points
// to.
const RulerScaleEntry* RulerScaleTable() { return g_table; }

void BuildRulerScale(const ProjektInfo* project) {
  // Rows the unit's branch does not fill keep a step of 1e9 samples, so the search still meets
  // usable values behind the last real step.
  for (auto& e : g_table) e = {1.0e9, 1.0, 10.0};
  const int unit = ProjektTimeUnit(project);
  const double rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100.0;
  Filler f;
  if (unit == kUnitSamples || unit == kUnitMilliseconds) {
    double v = unit == kUnitSamples ? 1.0 : rate * 0.001;
    for (int k = 0; k < kRulerScaleEntries; ++k) {
      switch (k % 3) {
        // A step of one sample gets no short ticks, as nothing lies between two samples.
        case 0: f.Add(v, unit == kUnitSamples && v <= 1.0 ? -1.0 : 10.0); break;
        case 1: f.Add(2 * v, 2); break;
        default:
          f.Add(5 * v, 5);
          // The decade advances after its third row, giving 1, 2, 5, 10, 20, 50 and so on. In
          // milliseconds at 44100 Hz the first rows are 44.1, 88.2 and 220.5 samples.
          v *= 10;
          break;
      }
    }
    return;
  }
  if (unit == kUnitBars) {
    const double beat = SamplesPerBeat(project);
    const double bar = 4 * beat;
    const int n = project != nullptr ? project->pi_TicksPerQuarter : 0;
    if (n > 1) {
      const double tick = beat / n;
      f.Add(tick, -1);
      int remembered[8];
      int r = 0;
      struct Rule { int k; double divisor; };
      static const Rule kRules[] = {{2, 2}, {4, 4}, {5, 5}, {8, 8}, {10, 10}, {16, 2}};
      for (const Rule& rule : kRules) {
        const bool holds = rule.k == 2 ? (n % 2 == 0 && n > 2) : (n > rule.k && n % rule.k == 0);
        if (!holds) continue;
        f.Add(rule.k * tick, rule.divisor);
        remembered[r++] = n / rule.k;
      }
      // The quotients were stored in falling order, so walking backwards keeps the table
      // ascending. With 480 ticks a quarter all six rules hold and leave 240, 120, 96, 60, 48, 30;
      // they are added as 30, 48, 60, 96, 120, 240 ticks, between the 16-tick step and the beat.
      for (int i = r - 1; i >= 0; --i) {
        const int m = remembered[i];
        // Quotients up to 16 would fall among the small steps already added and break the order.
        if (m > 16 && m < n && n % m == 0) f.Add(m * tick, 2);
      }
    }
    f.Add(beat, 2);
    f.Add(2 * beat, 2);
    f.Add(bar, 2);
    f.Add(2 * bar, 2);
    f.Add(4 * bar, 4);
    f.Add(8 * bar, 8);
    for (int b = 16; b <= 512; b *= 2) f.Add(b * bar, 4);
    return;
  }
  if (unit == kUnitFeet40 || unit == kUnitFeet16) {
    const double frame = rate / 30.0;
    // Cut to whole samples: at 44100 Hz a frame is 1470 samples, and a foot 58800 with 40 frames
    // or 23520 with 16.
    const double foot = std::trunc(frame * (unit == kUnitFeet40 ? 40 : 16));
    if (unit == kUnitFeet40) {
      f.Add(frame, 10);
      f.Add(5 * frame, 5);
      f.Add(10 * frame, 10);
    } else {
      f.Add(frame, 10);
      f.Add(4 * frame, 4);
    }
    f.Add(foot, 4);
    f.Add(2 * foot, 2);
    static const double kFeet[][2] = {{5, 5},   {10, 10},  {20, 2},   {50, 5},   {100, 10},
                                      {200, 2}, {500, 5},  {1000, 10}, {2000, 2}, {5000, 5}};
    for (const auto& e : kFeet) f.Add(e[0] * foot, e[1]);
    return;
  }
  int n = unit == kUnitSeconds ? 1 : unit == kUnitCdFrames ? 75 : GetUnitsPerSecond(unit);
  const double d = rate / n;
  f.Add(d, -1);
  static const double kSteps[][2] = {{2, 2},   {5, 5},     {8, 8},     {10, 10}, {20, 2},
                                     {25, 5},  {50, 5},    {100, 10},  {200, 2}, {500, 5}};
  for (const auto& e : kSteps) {
    const int k = static_cast<int>(e[0]);
    // Only steps that divide the second evenly are kept, so that labels meet again at each full
    // second. For 75 CD frames these are 5 and 25.
    if (n % k == 0 && n > k) f.Add(k * d, e[1]);
  }
  const double s = rate, m = 60 * rate, h = 3600 * rate;
  // The columns are count, unit (0 seconds, 1 minutes, 2 hours) and short-tick divisor: {30, 0, 3}
  // is a 30-second step with a short tick every 10 seconds.
  static const double kClock[][3] = {{1, 0, 10}, {2, 0, 2}, {5, 0, 5},  {10, 0, 10}, {30, 0, 3}, {60, 0, 6},
                                     {2, 1, 2},  {5, 1, 5}, {10, 1, 10}, {1, 2, 6},   {2, 2, 2},  {5, 2, 5},
                                     {10, 2, 10}, {20, 2, 2}, {50, 2, 5}, {100, 2, 10}, {200, 2, 2}, {500, 2, 5},
                                     {1000, 2, 10}};
  for (const auto& e : kClock) f.Add(e[0] * (e[1] == 0 ? s : e[1] == 1 ? m : h), e[2]);
}

// The comparison is strict, so a step exactly as long as the minimum is passed over. With
// milliseconds at 44100 Hz and a minimum of 33075 samples, 500 ms (22050) is too short and 1000 ms
// (44100) is taken.
double FindRulerStep(const ProjektInfo* project, double minimumLength, int* index) {
  BuildRulerScale(project);
  for (int i = 0; i < kRulerScaleEntries - 1; ++i) {
    if (g_table[i].step > minimumLength) {
      if (index != nullptr) *index = i;
      return g_table[i].step;
    }
  }
  if (index != nullptr) *index = kRulerScaleEntries - 2;
  return g_table[kRulerScaleEntries - 2].step;
}

double RoundUpToMultiple(double position, double step) {
  if (position == 0.0 || step <= 0.0) return 0.0;
  // Truncation already rounds negative positions up, so only positive ones need the correction:
  // with step 100, 250 becomes 300 and -250 becomes -200. Negative input occurs when the section
  // starts before the ruler's origin.
  double q = std::trunc(position / step);
  if (position > q * step) q += 1;
  return q * step;
}

int64_t RulerOrigin(const ProjektInfo* project) {
  if (project == nullptr || (project->pi_SnapFlags & kSnapOn) == 0) return 0;
  return project->pi_SnapMode >= 2 && project->pi_SnapMode <= 4 ? project->pi_GridOrigin : 0;
}

int EstimateTextWidth(const char* text) { return text == nullptr ? 0 : 7 * static_cast<int>(std::strlen(text)); }

void DrawRulerTicksAndGrid(HDC dc, const ProjektInfo* project, const ViewMapping* m, int tickFlags, int labelRight,
                           int labelLeft) {
  if (project == nullptr || m == nullptr || dc == nullptr || m->vm_Width <= 0) return;
  const int64_t start = m->vm_First, end = m->vm_Last;
  if (end <= start) return;
  // The section's end stands in for the widest label.
  const std::string endText = FormatPositionInProjektUnit(project, end);
  // The estimate is for the program's narrow label font; a wider font the
  // system chose must not make the labels run into each other.
  int labelWidth = EstimateTextWidth(endText.c_str());
  SIZE measured{};
  if (::GetTextExtentPoint32(dc, endText.c_str(), static_cast<int>(endText.size()), &measured)) {
    labelWidth = std::max<int>(labelWidth, measured.cx + 6);
  }
  const double minimum = static_cast<double>(PixelsToLength(m, labelWidth));
  const RulerScaleEntry* t = g_table;
  int index = 0;
  const double step = FindRulerStep(project, minimum, &index);
  // A step below one sample would loop for ever over a long section.
  if (!(step >= 1.0) && ProjektTimeUnit(project) == kUnitSamples) return;
  // Written as a negation so that a NaN step is refused too; the second test limits the work when
  // steps are tiny against the section.
  if (!(step > 0.0) || (end - start) / step > 100000.0) return;
  // A divisor that is not positive yields -1, which makes the tick drawing below return at once.
  const double longStep = t[index].longDivisor > 0 ? step / t[index].longDivisor : -1;
  const double shortStep = t[index].shortDivisor > 0 ? step / t[index].shortDivisor : -1;
  // Ticks, lines and labels all count from the origin: a label names its
  // distance from it, and the ticks between stay in step with the labels.
  const int64_t origin = RulerOrigin(project);
  const double from = static_cast<double>(start - origin), to = static_cast<double>(end - origin);
  const int y = m->vm_Y0;
  if (tickFlags != 0) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, kRulerColour);
    if (pen == nullptr) return;
    HGDIOBJ old = ::SelectObject(dc, pen);
    auto ticks = [&](double interval, int length) {
      if (interval <= 0) return;
      for (double p = RoundUpToMultiple(from, interval); p < to; p += interval) {
        const int x = PositionToPixel(m, static_cast<int64_t>(p) + origin);
        DrawViewLine(dc, x, y - 2, x, y - length, project);
      }
    };
    ticks(shortStep, 4);
    // Drawn after the short ticks, so that a labelled position ends up with the longer line.
    ticks(longStep, 6);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
  HPEN grid = ::CreatePen(PS_DOT, 1, kGridColour);
  HGDIOBJ old = grid != nullptr ? ::SelectObject(dc, grid) : nullptr;
  ::SetTextColor(dc, kRulerColour);
  // Ends one label width before the section does, leaving the last label room; grid lines share
  // this limit.
  for (double p = RoundUpToMultiple(from, step); p < to - minimum; p += step) {
    const int x = PositionToPixel(m, static_cast<int64_t>(p) + origin);
    if (grid != nullptr && tickFlags == 0) DrawViewLine(dc, x, y, x, y + m->vm_Height, project);
    if (tickFlags != 0) {
      const std::string label = FormatPositionInProjektUnit(project, static_cast<int64_t>(p));
      // Only the text shifts to labelLeft; its tick stays at the true position.
      const int at = std::max(x, labelLeft);
      const int room = std::min(m->vm_X0 + m->vm_Width - 2, labelRight) - at;
      // A label cut short or hidden in part reads as another time.
      SIZE size{};
      if (room <= 0 || (::GetTextExtentPoint32(dc, label.c_str(), static_cast<int>(label.size()), &size) &&
                        size.cx > room)) {
        continue;
      }
      DrawFittedText(project, dc, at, y - 16, label.c_str(), room, 0, kRulerColour, 0, -1);
    }
  }
  if (old != nullptr) ::SelectObject(dc, old);
  if (grid != nullptr) ::DeleteObject(grid);
}

void DrawTimeRuler(const ProjektInfo* project, const ViewMapping* m, HDC dc, int tickFlags, uint32_t flags) {
  if (project == nullptr || m == nullptr || dc == nullptr) return;
  // Without a window, drawing is allowed only into a DC the caller owns.
  if (GetProjectViewWindow(project) == nullptr && (flags & kRulerOwnDc) == 0) return;
  const int saved = ::SaveDC(dc);
  ::SetBkMode(dc, TRANSPARENT);
  // Only on the ruler's own call: a lane's grid (tick flags 0) must stay a
  // grid without ticks and labels.
  if (tickFlags != 0 && (GetSkinElementFlags(kSkinRuler) & kSkinFlagRulerTicks) != 0) tickFlags |= kTickSkinRuler;
  // The window's own buttons at the ruler's right end (the tool modes, the
  // window buttons) stand over the labels' row: labels end left of them.
  int labelRight = INT32_MAX;
  const ViewButtonGroups* g = (flags & kRulerOwnDc) == 0 && tickFlags != 0 ? GetViewButtons(const_cast<ProjektInfo*>(project)) : nullptr;
  if (g != nullptr) {
    // The rows the labels occupy; a button counts only if it overlaps them.
    const int top = m->vm_Y0 - 16, bottom = m->vm_Y0 - 2;
    const int middle = m->vm_X0 + m->vm_Width / 2, right = m->vm_X0 + m->vm_Width;
    const auto cover = [&](const ViewButton& b) {
      if (b.height <= 0 || b.width <= 0 || b.y >= bottom || b.y + b.height <= top) return;
      // Buttons in the left half are ignored, since one there would push the limit left and
      // suppress every label to its right.
      if (b.x < middle || b.x >= right) return;
      labelRight = std::min(labelRight, b.x - 2);
    };
    for (const ViewButton& b : g->window) cover(b);
    for (const ViewButton& b : g->headerRow) cover(b);
    for (const auto& kind : g->pane) {
      for (const ViewButton& b : kind) cover(b);
    }
  }
  // A curve window's strip starts under the edge its dialog lays over the
  // window's left columns.
  const int labelLeft = (flags & kRulerOwnDc) != 0 ? m->vm_X0 + kOwnDcLabelInset : INT32_MIN;
  DrawRulerTicksAndGrid(dc, project, m, tickFlags, labelRight, labelLeft);
  ::RestoreDC(dc, saved);
}

}  // namespace rx
