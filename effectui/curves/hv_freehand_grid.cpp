/*
 * Works out where the grid lines of both axes fall in pixels and what their labels say. Each grid
 * builder settles a step, derives one label format from it, then walks values outward from zero,
 * skipping those before the visible range and stopping past its far end. Lines therefore come out
 * as zero and upward first, then the negatives downward, not sorted by position. A logarithmic x
 * axis picks its own increments and uses the step only for the format and stepOut.
 */
#include "effectui/curves/hv_freehand_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string Format(const std::string& format, double v) {
  char text[64] = {};
  // The skin's or owner's format has one conversion of a double.
  std::snprintf(text, sizeof text, format.c_str(), v);
  return text;
}

std::string Decimals(int d) { return "%2." + std::to_string(std::max(d, 0)) + "f"; }

bool WholeNumber(double v) { return std::fabs(v - std::round(v)) < 1e-9 * std::max(1.0, std::fabs(v)); }

double Semitone(double v, double reference) {
  const double n = std::round(12.0 * std::log2(v / reference));
  return reference * std::pow(2.0, n / 12.0);
}

// Bounds each walk from zero; steps that fall before the visible range count too, not only the
// lines drawn.
constexpr int kMaxLines = 4000;

}  // namespace

// Starts from a power of ten divided by d, which gives between 1 and 10 divisions, then doubles or
// halves. Width 2 with d = 5 and big = 10 starts at 2 and halves to 0.25, giving 8 divisions.
// Halving runs last, so the minimum count wins if both limits cannot hold. A result of 0 makes the
// builders return no lines.
double FreehandAutoStep(double w, int d, int big) {
  if (!(w > 0) || d <= 0) return 0;
  double step = std::pow(10.0, std::floor(std::log10(d * w))) / d;
  for (int i = 0; i < 64 && w / step > big; ++i) step *= 2;
  for (int i = 0; i < 64 && w / step < d; ++i) step /= 2;
  return step;
}

std::string FreehandXFormat(const FreehandAxis& x, double step) {
  if (step > 10) return "%2.0f";
  if (step > 0 && step < 1) {
    if (x.autoStep) {
      // Starts with digits to spare and drops those the step does not need: 0.25 starts at 3 and
      // stops at 2, because 2.5 is not whole.
      int d = std::max(0, static_cast<int>(-std::floor(std::log10(step)))) + 2;
      while (d > 0 && WholeNumber(std::pow(10.0, d - 1) * step)) --d;
      return Decimals(d);
    }
    return Decimals(std::max(0, static_cast<int>(-std::floor(std::log10(step) + 0.5))) + 1);
  }
  return x.format;
}

std::string FreehandYFormat(const FreehandAxis& y, double step) {
  if (step > 10) return "%2.0f";
  if (step > 0 && step < 1) {
    if (WholeNumber(step * 10)) return Decimals(1);
    return Decimals(std::min(2, std::max(1, static_cast<int>(0.5 - std::log10(step)) + 1)));
  }
  return y.format;
}

std::string FreehandNoteName(double frequency, double reference) {
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  if (!(frequency > 0) || !(reference > 0)) return {};
  // Semitones from A4, then from C0 (A4 is 57 semitones above C0).
  const int n = static_cast<int>(std::lround(12.0 * std::log2(frequency / reference))) + 57;
  // Integer division truncates toward zero, so negative n needs the shift by 11: n = -1 gives
  // octave -1 and the name B, while 57 gives A4.
  const int octave = n >= 0 ? n / 12 : (n - 11) / 12;
  return std::string(kNames[((n % 12) + 12) % 12]) + std::to_string(octave);
}

std::vector<FreehandGridLine> FreehandXGrid(const FreehandAxis& x, int k, const RECT& plot, double reference,
                                            double* stepOut) {
  std::vector<FreehandGridLine> lines;
  const double total = x.Total();
  if (x.flags == 0 || (x.step == 0 && !x.autoStep) || k == 0 || !(total > 0)) return lines;
  const int n = plot.right - plot.left;
  const double f = (x.lo - x.min) * (k - 1) / total, g = (x.hi - x.min) * (k - 1) / total;
  // Pixels per index over the visible part; the fallback of 1 avoids dividing by zero when both
  // ends fall on the same index.
  const double s = std::floor(f) == std::ceil(g) || g == f ? 1.0 : (n - 1) / (g - f);
  double step = x.autoStep ? FreehandAutoStep(x.Width(), x.minDivisions, x.maxDivisions) : x.step / x.zoom;
  if (stepOut) *stepOut = step;
  if (!(step > 0)) return lines;
  const std::string format = FreehandXFormat(x, step);
  const bool semitones = x.flags == FreehandAxis::kSemitoneGrid;
  const bool log = x.Logarithmic();
  auto column = [&](double v) {
    if (log) return v <= 0 ? static_cast<int>(plot.left) : static_cast<int>(plot.left + std::trunc(x.view.ValueToPixel(v)));
    return static_cast<int>(std::floor(((k - 1) * (v - x.min) / total - f) * s + plot.left + 1));
  };
  if (x.hi >= 0) {
    double v = 0;
    for (int i = 0; i < kMaxLines; ++i) {
      if (v > x.hi) break;
      double shown = v;
      if (log && semitones && v > 0) shown = Semitone(v, reference);
      if (shown >= x.lo) {
        const int c = column(shown);
        if (c > plot.right) break;
        FreehandGridLine line{c, shown, i == 0, true, {}};
        if (semitones) {
          line.label = FreehandNoteName(shown, reference);
        } else {
          if (log) {
            // Labels only values leading with 1, 2 or 5 in their decade: 200 gives 20 and is
            // labelled, 250 gives 25 and is not.
            const double lead = shown > 0 ? std::floor(10 * shown / std::pow(10.0, std::floor(std::log10(shown)))) : 0;
            line.labelled = lead == 10 || lead == 20 || lead == 50;
          }
          if (line.labelled) line.label = Format(format, shown);
        }
        lines.push_back(line);
      }
      // The next value.
      double next;
      if (!log) {
        next = v + step;
      } else if (semitones) {
        if (v == 0) {
          next = Semitone(std::max(x.lo, 1e-9), reference);
        } else {
          const double sv = 12.0 * std::log2(x.hi / reference) - 12.0 * std::log2(std::max(x.lo, 1e-9) / reference);
          // The wider the visible span in semitones, the larger the interval between lines, from
          // one semitone up to an octave. A view of 20 to 20000 spans about 120 semitones, so
          // lines are half an octave apart.
          const double m = sv < 12    ? std::pow(2.0, 1.0 / 12)
                           : sv < 24  ? std::pow(2.0, 1.0 / 6)
                           : sv < 48  ? std::pow(2.0, 1.0 / 4)
                           : sv < 72  ? std::pow(2.0, 1.0 / 3)
                           : sv < 132 ? std::sqrt(2.0)
                                      : 2.0;
          next = v * m;
          if (next <= v) next = v + 1;
          next = Semitone(next, reference);
          if (next <= v) next = Semitone(v * std::pow(2.0, 1.0 / 12), reference);
        }
      } else if (v == 0) {
        next = 10;
      } else {
        const double r = std::log10(std::max(x.hi, 1.0)) - std::log10(std::max(x.lo, 1.0));
        double increment = std::pow(10.0, std::floor(std::log10(v)));
        // Under one visible decade the increment is split by a power of two: for 1000 to 2000, r
        // is about 0.3, the divisor is 4 and lines fall every 250.
        if (v > 10 && r < 1 && r > 0) increment /= std::pow(2.0, std::round(std::log2(1.0 / r)));
        next = v + increment;
        if (next > 1) next = std::trunc(next);
        // Truncation can undo a small increment, as when 20 + 0.625 becomes 20 again; without this
        // the walk would stay on one value until kMaxLines.
        if (next <= v) next = v + 1;
      }
      v = next;
    }
  }
  if (!log)
    for (int i = 1; i < kMaxLines; ++i) {
      const double v = -i * step;
      if (v < x.lo) break;
      const int c = column(v);
      if (c < plot.left) break;
      if (v > x.hi) continue;
      lines.push_back(FreehandGridLine{c, v, false, true, Format(format, v)});
    }
  return lines;
}

std::vector<FreehandGridLine> FreehandYGrid(const FreehandAxis& y, const RECT& plot, double* stepOut) {
  std::vector<FreehandGridLine> lines;
  if (y.flags == 0 || (y.step == 0 && !y.autoStep) || !(y.Width() > 0)) return lines;
  const double q = (plot.bottom - plot.top) / y.Width();
  double step;
  if (y.autoStep) {
    step = FreehandAutoStep(y.Width(), y.minDivisions, y.maxDivisions);
    if ((y.flags & FreehandAxis::kFlagDb) != 0 && step > 0) {
      const double decade = std::pow(10.0, std::floor(std::log10(step)));
      const double m = step / decade;
      // Rounds a decibel step to 1, 2, 5 or 10 times its decade, so 12.5 becomes 10. This comes
      // after the division limits were applied, so the line count can move outside them.
      step = decade * (m < 1.75 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10);
    }
  } else {
    step = y.step / y.zoom;
  }
  if (stepOut) *stepOut = step;
  if (!(step > 0)) return lines;
  const std::string format = FreehandYFormat(y, step);
  auto label = [&](double v) {
    // Only the text is converted to decibels; the line stays at its linear value, so 0.1 is
    // labelled as -20.
    if ((y.flags & FreehandAxis::kFlagReadoutDb) != 0) return Format(format, v > 0 ? 20 * std::log10(v) : 0.0);
    return Format(format, v);
  };
  if (y.hi >= 0)
    for (int i = 0; i < kMaxLines; ++i) {
      const double v = i * step;
      if (v > y.hi) break;
      if (v < y.lo) continue;
      const int row = static_cast<int>(std::floor(plot.bottom - (v - y.lo) * q + 0.5));
      if (row < plot.top) break;
      lines.push_back(FreehandGridLine{row, v, i == 0, true, label(v)});
    }
  for (int i = 1; i < kMaxLines; ++i) {
    const double v = -i * step;
    if (v < y.lo) break;
    const int row = static_cast<int>(std::trunc(plot.bottom - (v - y.lo) * q));
    if (row > plot.bottom) break;
    if (v > y.hi) continue;
    lines.push_back(FreehandGridLine{row, v, false, true, label(v)});
  }
  return lines;
}
