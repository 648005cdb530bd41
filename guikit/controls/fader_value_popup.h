#pragma once
// The shuttle of a fader: pressing a side strip of the thumb makes the value
// run at a speed that grows exponentially with the horizontal pull away
// from the grab point, while a popup stretching from the thumb to the
// pointer shows a spring. The record holds the shuttle's numbers, the thumb
// cut in three slices and the popup window; the fader drives it from its
// press, move, timer and release handling.
//
// User-interface thread only.
#include <functional>
#include <memory>

#include "guikit/controls/drop_down.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/small_interfaces.h"

namespace rx {

inline constexpr UINT kQVFaderShuttleTimer = 1638;
inline constexpr UINT kQVFaderShuttlePeriodMs = 40;
inline constexpr COLORREF kQVFaderPopupKey = RGB(255, 0, 255);
inline constexpr BYTE kQVFaderPopupAlpha = 254;
inline constexpr int kQVFaderSpringSegments = 50;

struct QVFaderValuePopup {
  // The popup window is made with the record (a 1 x 1 tool popup of the
  // fader), layered with alpha 254 and the magenta key where the system
  // offers layering. trackWidth is the fader's client width.
  QVFaderValuePopup(CWnd* fader, int trackWidth);
  ~QVFaderValuePopup();
  QVFaderValuePopup(const QVFaderValuePopup&) = delete;
  QVFaderValuePopup& operator=(const QVFaderValuePopup&) = delete;

  // Margins and speed base when given (no speed base: the track width); the
  // slices cut from the thumb picture; units per pixel from the range; the
  // exact value becomes the position.
  void Update(const CQV_DIB* thumb, const RECT* margins, const double* speedBase, int minimum, int maximum,
              int position);
  // The press at `p` (fader client) on a thumb at `thumb` starts the shuttle
  // when it lies in one of the side strips; false otherwise.
  bool Start(POINT p, const RECT& thumb);
  // Speed from the pointer's x (fader client), in value units per second.
  double ComputeSpeed(int pointerX);
  // Seconds since the last call (or the start), from the stopwatch.
  double TakeElapsed();
  // One tick: the exact value runs on and stops at the range ends; the
  // truncated value for the fader.
  int Advance(double seconds, int minimum, int maximum);
  // Where the popup goes, in screen coordinates, for the pointer at screen x
  // and the thumb at `thumbScreen`; sets the side.
  RECT Placement(int pointerScreenX, const RECT& thumbScreen);
  void End();

  // The popup's content: key colour, the slice on the popup's side and, on
  // layered windows, the middle drawn by `drawMiddle` (true: drawn) or else
  // two bars and the spring.
  void Paint(HDC dc, const RECT& client, const std::function<bool(RECT*)>& drawMiddle) const;
  // Zig-zag from (x0, 3) in `segments` steps between y = height - 3 and 3.
  static void DrawSpring(HDC dc, int x0, int x1, int height, int segments);

  bool active = false;
  int thumbLeft = 0, thumbTop = 0;
  int grabX = 0, grabY = 0;
  RECT margins{5, 0, 5, 0};
  int trackWidth = 0;
  int distance = 0;
  double exactValue = 0;
  double speedBase = 0;
  double speed = 0;
  double unitsPerPixel = 0;
  CQVHighPerformanceTimer stopwatch;
  double lastSeconds = 0;
  std::unique_ptr<CQV_LayeredWindow> window;
  bool layered = false;  // the window took the layered style
  CQV_DIB leftSlice, rightSlice, middleSlice;
  bool sideLeft = false;
};

}  // namespace rx
