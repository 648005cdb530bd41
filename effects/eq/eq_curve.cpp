/*
 * Turns the bands of an equaliser block into a picture of their combined response. ComputeEqCurve
 * designs the block, runs an impulse through each section, takes its spectrum, scales it and folds
 * it into one dB sum; a layout function then converts that sum into grid lines, labels and one
 * level per pixel column. DesignEqBlock drives this sequence and hands the finished drawing to the
 * installed painter. The hooks are the only state kept between calls here, and their entries may
 * be null, so they are tested before use.
 */
#include "effects/eq/eq_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "effects/compute/fft_helpers.h"

namespace rx::eq {

namespace {

constexpr uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

constexpr float kImpulse = 10000.0f;
// An impulse of 10000 that passes unchanged has magnitude 10000 / 4096 = 2.4414 in each bin after
// the division by the length, so this level reads as 0 dB.
constexpr float kReference = kImpulse * (1.0f / kCurveFftLength);
constexpr float kFloor = 0.01f;
// The shelves and passes are normalised as if their unit level were 2.5
// (10000 / 4096 is 2.4414): their flat part reads about -0.2 dB.
constexpr float kPlainLevel = 2.5f;

std::unique_ptr<float[]> Take(size_t n) {
  std::unique_ptr<float[]> p(new (std::nothrow) float[n]);
  if (p) std::fill(p.get(), p.get() + n, 0.0f);
  return p;
}

bool IsPeak(int32_t type) { return type == rx::dsp::EQ_PEAK || type == rx::dsp::EQ_PEAK_TAN; }

// Magnitudes of bins 0..n/2 from the transform's (re, im) pairs into
// elements 0..n/2, front to back (element k is read at 2k and 2k + 1,
// which lie at or after k).
void Magnitudes(float* b, int n, bool rms) {
  for (int k = 0; k <= n / 2; ++k) {
    const double re = b[2 * k], im = b[2 * k + 1];
    // For an impulse of 10000 and n = 4096 the rms form gives 10000 / 64 = 156.25, the plain form
    // 2.4414. The last bin reads elements n and n + 1, hence the two extra floats of the buffer.
    const double p = re * re + im * im;
    b[k] = static_cast<float>(rms ? std::sqrt(p / n) : std::sqrt(p) / n);
  }
}

void AddLine(EqCurveDrawing* d, int x0, int y0, int x1, int y1) {
  // Entries past the limit of 16 are dropped silently. The dialog layout needs at most 7 + 8 = 15
  // lines, so only one more fits.
  if (d->lineCount >= EqCurveDrawing::kMaxLines) return;
  d->lines[d->lineCount++] = {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                              static_cast<int16_t>(y1)};
}

void AddLabel(EqCurveDrawing* d, int x, int y, const char* text) {
  if (d->labelCount >= EqCurveDrawing::kMaxLines) return;
  EqCurveDrawing::Label& l = d->labels[d->labelCount++];
  l.x = static_cast<int16_t>(x);
  l.y = static_cast<int16_t>(y);
  std::snprintf(l.text, sizeof l.text, "%s", text);
}

// The columns of the curve: value i at column x(i) and level y(i), the
// columns between two values interpolated, up to the first value whose
// column lies beyond `lastColumn`. Column j is drawn when j > `drawFrom`
// and j < `drawTo`.
template <class ColumnOf>
void LayColumns(EqCurveDrawing* d, const float* values, int count, float range, float displayDb, int top,
                int bottom, int lastColumn, int drawFrom, int drawTo, ColumnOf columnOf) {
  if (!values || count <= 0) return;
  const double H = bottom - top;
  // A range that is not positive asks for automatic scaling to the largest absolute value; a curve
  // that is zero throughout falls back to 20 dB, which keeps the division in levelOf defined.
  if (!(range > 0.0f)) {
    range = 0.0f;
    for (int i = 0; i < count; ++i) range = std::max(range, std::fabs(values[i]));
    if (!(range > 0.0f)) range = kCurveRangeDb;
  }
  auto levelOf = [&](int i) {
    // Zero lies in the middle and larger values go up: with top 0, height 200, range 20 and no
    // display level, 10 dB gives 100 - 50 = 50. The display level always shifts at 1/40 of the
    // height per dB, whatever the range.
    const double y = top + H / 2.0 - H * values[i] / (2.0 * range) - H * displayDb * 0.025;
    // Clamping would let a NaN through, and converting that to int is undefined, so such values
    // are placed at the top first.
    if (!std::isfinite(y)) return top;
    return static_cast<int>(std::clamp(y, static_cast<double>(top), static_cast<double>(bottom)));
  };
  d->hasCurve = true;
  int x = columnOf(0), y = levelOf(0);
  if (x > lastColumn) return;
  auto put = [&](int column, int level) {
    if (column < 0 || column >= EqCurveDrawing::kMaxColumns) return;
    d->columnY[column] = static_cast<int16_t>(level);
    d->columnDrawn[column] = column > drawFrom && column < drawTo;
    d->columnCount = std::max(d->columnCount, column + 1);
  };
  put(x, y);
  for (int i = 1; i < count; ++i) {
    const int nx = columnOf(i), ny = levelOf(i);
    if (nx > lastColumn) break;
    // High bins crowd together on the logarithmic axis; when several share a column, the last one
    // sets its level.
    if (nx == x) {
      put(nx, ny);
    } else {
      // Low bins lie several columns apart. From column 5 at level 100 to column 8 at 130, this
      // fills 6, 7 and 8 with 110, 120 and 130.
      for (int c = x; c < nx; ++c) put(c + 1, y + (ny - y) * (c - x + 1) / (nx - x));
    }
    x = nx;
    y = ny;
  }
}

}  // namespace

EqCurveHooks& GetEqCurveHooks() {
  static EqCurveHooks hooks;
  return hooks;
}

void ConvertToDecibels(float* values, int n, float reference, float floor) {
  if (!values) return;
  for (int i = 0; i < n; ++i) {
    float v = values[i];
    // The negated test also catches NaN, which a plain v < floor would let pass.
    if (!(v >= floor)) v = floor;
    const float ratio = v / reference;
    values[i] = ratio > 0.0f && std::isfinite(ratio) ? 20.0f * std::log10(ratio) : 20.0f * std::log10(floor);
  }
}

bool SpectrumMagnitudeRms(float* buffer, int n) {
  if (!buffer || n < 2 || RealFFTForwardAlt(buffer, n) != 0) return false;
  Magnitudes(buffer, n, true);
  // Only elements 0 to n/2 hold magnitudes; the leftover transform values behind them are cleared
  // up to n - 1.
  std::fill(buffer + n / 2 + 1, buffer + n, 0.0f);
  return true;
}

bool SpectrumMagnitude(float* buffer, int n) {
  if (!buffer || n < 2 || RealFFTForwardAlt(buffer, n) != 0) return false;
  Magnitudes(buffer, n, false);
  std::fill(buffer + n / 2 + 1, buffer + n, 0.0f);
  return true;
}

bool SpectrumMagnitudePlain(float* buffer, int n) {
  if (!buffer || !RadixFourRealFFT(buffer, n)) return false;
  Magnitudes(buffer, n, false);
  return true;
}

bool ComputeEqCurve(rx::dsp::EqDesignBlock* block, int sampleRate, float* sumDb) {
  if (!block || !sumDb || sampleRate <= 0) return false;
  rx::dsp::DesignEqBlock(block, sampleRate);
  // Work buffers of the pass, taken and freed per call: the transform
  // buffer (with its two extra floats) and the summed levels.
  std::unique_ptr<float[]> work = Take(kCurveFftLength + 10);
  std::unique_ptr<float[]> sum = Take(kCurveFftLength + 10);
  if (!work || !sum) return false;
  // Band ratios are multiplied into the sum, so it starts at 1, which is 0 dB.
  std::fill(sum.get(), sum.get() + kCurveBins, 1.0f);
  const EqCurveHooks& hooks = GetEqCurveHooks();
  // Without the hook the plain transform is used.
  const bool plain = hooks.plainTransform ? hooks.plainTransform() != 0 : true;
  const int count = std::clamp(block->count, 0, 5);
  // The sections as designed, run at input scale 1: the normalisation
  // factor is measured, then stored as the input scale.
  rx::dsp::EqDesignBlock unit = *block;
  // Only the copy is set to 1, so a scale already stored in the block cannot distort the
  // measurement.
  for (int i = 0; i < count; ++i) unit.records[i].inputScale = 1.0f;
  rx::dsp::FillEqSections(&unit, 1);
  for (int i = 0; i < count; ++i) {
    const int32_t type = block->types[i];
    rx::dsp::EqFilterSection s = unit.sections[i];
    float* w = work.get();
    // One impulse followed by zeros yields the section's impulse response, whose spectrum is its
    // frequency response. Channel 0 is enough.
    w[0] = rx::dsp::RunEqSection(s, type, 0, kImpulse);
    for (int n = 1; n < kCurveFftLength; ++n) {
      w[n] = rx::dsp::RunEqSection(s, type, 0, 0.0f);
      // The decaying history is flushed before it turns denormal (every
      // 16 samples is soon enough: it falls by far less than 1e-8 in 16).
      if ((n & 15) == 0)
        for (int h = 6; h < 14; ++h)
          if (std::fabs(s.w[h]) < 1e-30f) s.w[h] = 0.0f;
    }
    // The buffer is reused from band to band, and the previous transform may have left its last
    // pair here.
    w[kCurveFftLength] = w[kCurveFftLength + 1] = 0.0f;
    if (!(plain ? SpectrumMagnitudePlain(w, kCurveFftLength) : SpectrumMagnitude(w, kCurveFftLength))) return false;
    float Z = kPlainLevel;
    // A peak is normalised at the end of the spectrum far from its centre, where its gain should
    // be near unity. At 48000 Hz the border is 6000 Hz: below it bin 2047 serves, otherwise bin 0.
    if (IsPeak(type)) Z = block->records[i].frequency < sampleRate * 0.125f ? w[kCurveValues - 1] : w[0];
    if (!(Z > 0.0f) || !std::isfinite(Z)) Z = kPlainLevel;
    // Scales level Z onto the reference: Z = 2.5 gives 10000 / 10240 = 0.9766, and 2.5 x 0.9766 =
    // 2.4414, or 0 dB.
    const float n = kImpulse / (Z * kCurveFftLength);
    // The bands' levels in dB add: their ratios (each raised to the floor
    // first, as ConvertToDecibels does) multiply, and one logarithm per bin
    // is taken at the end. Five ratios of 0.004 and more stay far from
    // the float range's ends.
    for (int k = 0; k < kCurveBins; ++k) {
      float v = w[k] * n;
      if (!(v >= kFloor)) v = kFloor;
      sum[k] *= v / kReference;
    }
    // Low and high passes keep the input scale the block already had, although their drawn curve
    // uses n.
    if (type != rx::dsp::EQ_LOW_PASS && type != rx::dsp::EQ_HIGH_PASS) block->records[i].inputScale = n;
  }
  // The output is written only after the last band, so a failed transform leaves sumDb untouched.
  for (int k = 0; k < kCurveBins; ++k) {
    const float r = sum[k];
    sumDb[k] = r > 0.0f && std::isfinite(r) ? 20.0f * std::log10(r) : 0.0f;
  }
  return true;
}

void LayOutDialogCurve(const EqPlotArea& a, const float* values, int count, float range, float displayDb,
                       bool memoryDc, EqCurveDrawing* d) {
  if (!d) return;
  *d = EqCurveDrawing{};
  d->left = a.left;
  d->top = a.top;
  d->right = a.right;
  d->bottom = a.bottom;
  d->gridColour = memoryDc ? Rgb(65, 92, 137) : Rgb(0, 128, 0);
  d->curveColour = memoryDc ? Rgb(255, 23, 23) : Rgb(0, 255, 0);
  d->labelColour = Rgb(168, 184, 220);
  // The drawing borrows this array without copying it, so the values must outlive the drawing.
  d->values = values;
  d->valueCount = count;
  // Bin i sits at log10(10 + i) - 1; the offset of 10 keeps bin 0 finite. A plot 700 wide gives
  // about 303 pixels per decade.
  const double S = (a.right - a.left) / (std::log10(2048.0) - 1.0);
  // Whole hertz per bin: below 4096 Hz there is none, and no line.
  const int perBin = a.sampleRate / kCurveFftLength;
  if (perBin > 0) {
    for (int f : {100, 200, 500, 1000, 2000, 5000, 10000}) {
      // At 44100 Hz perBin is 10, so 100 Hz becomes 100 / 10 + 10 = 20 and lies 0.301 x 303, about
      // 91 pixels, from the left.
      const int x = a.left + static_cast<int>((std::log10(static_cast<double>(f) / perBin + 10.0) - 1.0) * S);
      if (x > a.right) continue;
      AddLine(d, x, a.top + 5, x, a.bottom - 5);
      const char* label = f == 100 ? "100 Hz" : f == 1000 ? "1 KHz" : f == 10000 ? "10 KHz" : nullptr;
      if (label) AddLabel(d, std::min(x, a.right - 50) - 14, a.top + 6, label);
    }
  }
  static constexpr struct {
    int db;
    const char* text;
  } kLevels[] = {{0, "  0"}, {5, "  5"}, {10, " 10"}, {15, " 15"}, {-5, "- 5"}, {-10, "-10"}, {-15, "-15"}, {-20, "-20"}};
  for (const auto& l : kLevels) {
    // The scale runs from 20 dB at the top to -20 at the bottom: at height 200, 5 dB lies 75
    // pixels down.
    const int y = a.top + (a.bottom - a.top) * (20 - l.db) / 40;
    AddLine(d, a.left + 10, y, a.right - 10, y);
    AddLabel(d, a.left - 5, y - 8, l.text);
  }
  LayColumns(d, values, count, range, displayDb, a.top, a.bottom, a.right - a.left, a.left, a.right - 10 - a.left,
             [S](int i) { return static_cast<int>((std::log10(10.0 + i) - 1.0) * S) + 5; });
}

void LayOutViewCurve(EqCurveView* v, int width, int height, const float* values, int count, float range,
                     float displayDb, EqCurveDrawing* d) {
  if (!v || !d) return;
  *d = EqCurveDrawing{};
  v->left = 0;
  v->top = 0;
  v->width = static_cast<int16_t>(std::clamp(width, 0, 32767));
  v->height = static_cast<int16_t>(std::clamp(height, 0, 32767));
  v->zero = 0;
  v->gridColour = v->labelColour = Rgb(128, 164, 210);
  v->curveColour = Rgb(0, 0, 255);
  const int left = v->left, top = v->top, right = left + v->width, bottom = top + v->height;
  d->left = static_cast<int16_t>(left);
  d->top = static_cast<int16_t>(top);
  d->right = static_cast<int16_t>(right);
  d->bottom = static_cast<int16_t>(bottom);
  d->gridColour = v->gridColour;
  d->labelColour = v->labelColour;
  d->curveColour = v->curveColour;
  d->values = values;
  d->valueCount = count;
  // The scale is derived only while it is not positive. Once set it survives later calls, so a new
  // width does not change it unless the caller resets it to 0.
  if (!(v->xScale > 0.0f)) v->xScale = static_cast<float>(v->width / (std::log10(2048.0) - 1.0));
  const double lowest = v->lowestHz > 0.0f ? v->lowestHz : 10.0;
  // std::clamp requires its upper bound not to lie below the lower one.
  const double highest = std::max<double>(lowest, v->highestHz);
  for (int f : {100, 200, 500, 1000, 2000, 5000, 10000}) {
    const double fc = std::clamp<double>(f, lowest, highest);
    const int x = left + static_cast<int>((std::log10(fc * v->frequencyFactor + lowest) - std::log10(lowest)) * v->xScale);
    const char* label = f == 100 ? "100 Hz" : f == 1000 ? "1 KHz" : f == 10000 ? "10 KHz" : nullptr;
    AddLine(d, x, top + (label ? 16 : 5), x, bottom - v->bottomMargin - 5);
    if (label) AddLabel(d, std::min(x, right - 50) - 12, top + 5, label);
  }
  static constexpr struct {
    int db;
    const char* text;
  } kLevels[] = {{0, "0 dB"}, {5, "  5"}, {10, " 10"}, {15, " 15"}, {-5, "- 5"}, {-10, "-10"}, {-15, "-15"}};
  const double span = v->upperDb - v->lowerDb;
  for (const auto& l : kLevels) {
    // With limits of -20 and 20 and height 200, 5 dB gives 15 / 40 x 200 = 75. A zero span would
    // divide by zero, so the lines then collapse onto the top.
    const int y = span == 0.0 ? top : static_cast<int>(top - (v->lowerDb + l.db) / span * (v->height - top));
    AddLine(d, left + (std::strstr(l.text, "dB") ? 24 : 20), y, right - 5, y);
    AddLabel(d, left + 5, y - 7, l.text);
  }
  if (v->noCurve) return;
  const double S = v->xScale;
  // The column buffer holds kViewColumns columns.
  const int last = std::min(kViewColumns - 1, static_cast<int>(v->width));
  LayColumns(d, values, count, range, displayDb, top, bottom, last, left, right - 10 - left,
             [S](int i) { return static_cast<int>((std::log10(10.0 + i) - 1.0) * S) + 1; });
}

void DesignEqBlock(rx::dsp::EqDesignBlock* block, void* dialogWindow, int sampleRate, void* paintDc,
                   EqCurveView* view) {
  if (!block) return;
  const EqCurveHooks& hooks = GetEqCurveHooks();
  const bool toView = view && view->window;
  // Without a window the block is designed but not measured; only the drawing path stores
  // normalisation factors as input scales.
  if (!toView && !dialogWindow) {
    rx::dsp::DesignEqBlock(block, sampleRate);
    return;
  }
  std::unique_ptr<float[]> sum = Take(kCurveBins);
  if (!sum || !ComputeEqCurve(block, sampleRate, sum.get())) return;
  auto drawing = std::make_unique<EqCurveDrawing>();
  if (toView) {
    int w = 0, h = 0;
    // A missing hook or size ends the call unpainted, but the block has already been designed and
    // scaled.
    if (!hooks.clientSize || !hooks.clientSize(view->window, &w, &h)) return;
    view->sampleRate = sampleRate;
    LayOutViewCurve(view, w, h, sum.get(), kCurveValues, kCurveRangeDb, block->displayLevel, drawing.get());
  } else {
    EqPlotArea area;
    if (!hooks.plotArea || !hooks.plotArea(dialogWindow, &area, paintDc != nullptr)) return;
    area.sampleRate = sampleRate;
    LayOutDialogCurve(area, sum.get(), kCurveValues, kCurveRangeDb, block->displayLevel, paintDc != nullptr,
                      drawing.get());
  }
  drawing->fill = hooks.canBlend && hooks.canBlend();
  // The drawing and its values are freed on return, so the painter must finish with both during
  // this call.
  if (hooks.paint) hooks.paint(*drawing, toView ? view->window : dialogWindow, toView ? view->paintDc : paintDc,
                               toView ? view->font : nullptr);
}

}  // namespace rx::eq
