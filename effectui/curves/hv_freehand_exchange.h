#pragma once
// Moving a curve's values between the owner's array and the curve window's
// columns: loading resamples the part of the array that the visible x range
// shows into the plot columns (interpolating or holding between them),
// reading back turns the columns into array values again (bridging indices
// that share a column), and a reset fills the array with the base level and
// loads it. User-interface thread only.
#include "effectui/curves/hv_freehand_axis.h"
#include "effectui/curves/hv_freehand_curve.h"

enum FreehandExchangeType { kExchangeRead = 1, kExchangeLoad = 2, kExchangeReset = 4 };

// The index range [first, last] of `count` values that the visible x range
// shows, always inside [0, count - 1]; false for no values.
bool FreehandIndexRange(const FreehandAxis& x, int count, int* first, int* last);

// The plot column (0 at the plot's left) that index `index` of `count`
// values loads into on a plot `columns` wide, or -1 when it lies outside
// the visible range or the plot.
int FreehandColumnOfIndex(const FreehandAxis& x, int count, int columns, int index);

// Runs one exchange of `type` (a bit 0x02 or 0x20 loads, 1 reads back, 4
// resets) between `values` (count floats, changed in place for 1 and 4 and
// by a peak follower) and the curve's points for a plot at `plot` (client
// pixels). The x axis' view mapping must be fitted to the plot width.
// Returns 1 when values moved, 0 when the call did nothing (no values or
// points, an empty x total range or y visible range, another type).
int ExchangeFreehandCurve(FreehandCurve& curve, const FreehandAxis& x, const FreehandAxis& y, const RECT& plot,
                          int type, float* values, int count);
