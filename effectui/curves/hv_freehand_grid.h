#pragma once
// Where the curve window's grid lines fall and what their labels say: the
// x lines over the owner's index positions (linear), the decades' steps
// (logarithmic) or semitones (0x82), and the y lines from 0 up and then
// down. Plain computation; any thread.
#include <string>
#include <vector>

#include "effectui/curves/hv_freehand_axis.h"

struct FreehandGridLine {
  int pixel = 0;       // column (x) or row (y), client pixels
  double value = 0;
  bool zero = false;   // drawn with the zero line's pen and colour
  bool labelled = false;
  std::string label;
};

// The automatic step for w visible units between d and D divisions.
double FreehandAutoStep(double width, int minDivisions, int maxDivisions);
// The printf format of x labels for a step: above 10 whole numbers, below 1
// as many decimals as the step needs.
std::string FreehandXFormat(const FreehandAxis& x, double step);
std::string FreehandYFormat(const FreehandAxis& y, double step);
// The note name of a frequency for a reference pitch of A4: "A4", "C#5".
std::string FreehandNoteName(double frequency, double reference);

// The x grid of a plot (client pixels) for an owner count `count`: none
// when the flag word, the step or the count is 0 or the total range empty.
// `step` receives the step used.
std::vector<FreehandGridLine> FreehandXGrid(const FreehandAxis& x, int count, const RECT& plot, double reference,
                                            double* step = nullptr);
// The y grid of a plot: none when the flag word or step is 0 or the range
// empty.
std::vector<FreehandGridLine> FreehandYGrid(const FreehandAxis& y, const RECT& plot, double* step = nullptr);
