#pragma once
// The equaliser curve on screen: the painter of the curve drawings, the
// plot area of an equaliser dialog's picture control, and the reopening of
// a window where it was. User-interface thread.
#include "effects/eq/eq_curve.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kEqPictureId = 4025;

// The plot area of the dialog's picture control (id 4025): through the
// control's own DC from (0, 0) to its size, through the dialog's DC from
// 30 pixels right of and 10 below its top-left corner; without the control
// x 40..540 and the 190 pixels above the bottom 20 of the client area.
// Left then moves 10 pixels right. False without a dialog window.
bool GetEqPlotArea(HWND dialog, eq::EqPlotArea* area, bool ownDc);

// Puts a curve drawing into `dc` (null: the window's own DC, released
// again): grid lines, labels in the stock GUI font (or `font`), the
// alpha-blended fill when the drawing asks for it, and the curve.
void PaintEqCurve(const eq::EqCurveDrawing& drawing, HWND window, HDC dc, HFONT font);

// Moves the dialog's top-left corner to the stored (x - 0x8000, y - 0x8000)
// when neither is 0 and a strip along the top of the moved window (15
// pixels high, without its rightmost 20) meets the desktop work area less
// 15 pixels at its right and bottom; first makes it topmost when bit
// 0x2000 of "NewVSTiFlags" ("Factors") is set. True when it moved.
bool MoveDialogToStoredPosition(HWND dialog, int x, int y);

// The painter, the plot area, the client size, the transform option and
// the blending of the curve module.
void InstallEqCurvePainter();

}  // namespace rx
