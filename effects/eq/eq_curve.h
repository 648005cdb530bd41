#pragma once
// The equaliser's response curve: each band's real section is fed an
// impulse, its 4096-point spectrum taken in dB and the bands' dB added;
// the sum is laid out as grid lines, labels and one value per pixel column
// for the picture of an equaliser dialog or the rack's curve view.
//
// Computing and laying out are free of any window; the pixels are put on
// screen by the painter the user-interface layer installs (SetEqCurveHooks).
// User-interface thread (the dialogs, the rack); allocates its work buffers
// per call, never on the audio thread.
#include <cstdint>

#include "platform/dsp/eq_design.h"

namespace rx::eq {

inline constexpr int kCurveFftLength = 4096;
inline constexpr int kCurveBins = kCurveFftLength / 2 + 1;  // 2049
inline constexpr int kCurveValues = 2048;                   // the bins drawn
inline constexpr float kCurveRangeDb = 20.0f;               // half the drawn range
inline constexpr int kViewColumns = 698;                    // the view's column buffer

// The plot rectangle of one dialog drawing.
struct EqPlotArea {
  int16_t left = 0, top = 0, right = 0, bottom = 0, margin = 0;
  float scale = 0.0f;  // x pixels per decade of the bin axis
  int32_t sampleRate = 0;
  uint32_t grid = 0, curve = 0;  // 0x00BBGGRR
};

// The curve view of the rack's parametric equaliser module. Written by the
// drawing: the geometry, colours and rate; the caller gives the rest.
struct EqCurveView {
  int16_t left = 0, top = 0, width = 0, height = 0, zero = 0;
  int16_t bottomMargin = 0;
  float lowestHz = 10.0f, highestHz = 22050.0f;
  float lowerDb = -20.0f, upperDb = 20.0f;
  float xScale = 0.0f;           // pixels per decade of the bin axis
  float frequencyFactor = 1.0f;  // Hz to the line axis
  uint32_t gridColour = 0, labelColour = 0, curveColour = 0;
  int32_t sampleRate = 0;
  void* paintDc = nullptr;  // the DC to draw into; null: the window's own
  int32_t noCurve = 0;      // grid only
  void* window = nullptr;   // the view's window; null: design only
  void* font = nullptr;     // null: the stock GUI font
};

// One drawing as the painter puts it on screen: lines, labels, and the
// curve's columns (y of each column of the plot, from `firstColumn`).
struct EqCurveDrawing {
  struct Line {
    int16_t x0, y0, x1, y1;
  };
  struct Label {
    int16_t x, y;
    char text[12];
  };
  static constexpr int kMaxLines = 16, kMaxColumns = 1400;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t gridColour = 0, labelColour = 0, curveColour = 0;
  bool fill = false;   // an alpha-blended bar from the middle to each column
  int alpha = 120;     // of 255
  int lineCount = 0, labelCount = 0;
  Line lines[kMaxLines]{};
  Label labels[kMaxLines]{};
  // Column j lies at x = left + j; its y, and whether it is drawn.
  int columnCount = 0;
  int16_t columnY[kMaxColumns]{};
  bool columnDrawn[kMaxColumns]{};
  bool hasCurve = false;
  // The summed dB values the columns were made of.
  const float* values = nullptr;
  int valueCount = 0;
};

// What the user-interface layer gives the drawing.
struct EqCurveHooks {
  // The plot area of a dialog's picture control (Part of the layout);
  // false without a window.
  bool (*plotArea)(void* dialog, EqPlotArea* area, bool ownDc) = nullptr;
  // A view window's client size.
  bool (*clientSize)(void* window, int* width, int* height) = nullptr;
  // Puts a drawing on screen: into `dc`, or into the window's own DC.
  void (*paint)(const EqCurveDrawing& drawing, void* window, void* dc, void* font) = nullptr;
  // The option "DisableIntelFFTforEQ" (non-zero: the plain transform).
  int (*plainTransform)() = nullptr;
  // Whether the painter can blend (the fill is left out otherwise).
  bool (*canBlend)() = nullptr;
};
EqCurveHooks& GetEqCurveHooks();

// 20 log10(value / reference) for n values in place, a value below the
// floor raised to it first. A ratio that is not positive (a reference not
// above 0, or not a number) gives the floor's level: nothing is asked of
// the user from inside a drawing.
void ConvertToDecibels(float* values, int n, float reference, float floor);

// Magnitudes of the real spectrum of n floats (n a power of two, the
// buffer n + 2 long), in place: element k = 0..n/2 gets bin k's magnitude.
// Rms: sqrt((re^2 + im^2) / n), the rest 0; plain magnitude |X| / n, the
// rest 0; Plain: the same through the radix-4 transform, the rest as the
// transform left them. False for a length without a transform.
bool SpectrumMagnitudeRms(float* buffer, int n);
bool SpectrumMagnitude(float* buffer, int n);
bool SpectrumMagnitudePlain(float* buffer, int n);

// The 4096-point pass: every band of the block (designed with the
// 256-point reference first) through its section, its dB spectrum
// normalised and added into `sumDb` (kCurveBins values). Each band's input
// scale becomes the pass's normalisation factor and its section is filled.
// False when a work buffer could not be had (nothing added then).
bool ComputeEqCurve(rx::dsp::EqDesignBlock* block, int sampleRate, float* sumDb);

// The layouts of the two targets from `count` dB values.
void LayOutDialogCurve(const EqPlotArea& area, const float* values, int count, float range, float displayDb,
                       bool memoryDc, EqCurveDrawing* out);
void LayOutViewCurve(EqCurveView* view, int width, int height, const float* values, int count, float range,
                     float displayDb, EqCurveDrawing* out);

// Designs the block at the rate and draws its curve. With neither a dialog
// window nor a view window: design only. With a view window: into the
// view; else with a dialog window: into the dialog's picture (into
// paintDc when given). A failed computation draws nothing.
void DesignEqBlock(rx::dsp::EqDesignBlock* block, void* dialogWindow, int sampleRate, void* paintDc,
                   EqCurveView* view);

}  // namespace rx::eq
